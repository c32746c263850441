// The lot's rain shower as the lot level holds it.
//
// The lot level decides when it rains: it makes a shower with the rain's kind and timing (fade-in, hold and
// fade-out, in the level's own time units: simulated minutes), advances it once a frame by the time passed
// and deletes it when the rain window is over or the lot is unloaded. What a shower is (the particle
// emitters over the lot and the people's carrying mode) sits above the lot, in the characters' weather code,
// which installs its maker (`SetMaker`) at game start; without a maker the lot level rains without a shower.
// Application thread only.
#pragma once

#include "base/e_types.h"

class LotRainShower {
public:
    using Maker = LotRainShower* (*)(s32 kind, f32 fadeIn, f32 hold, f32 fadeOut);

    virtual ~LotRainShower() = default;
    virtual void Update(f32 timeStep) = 0;

    static void           SetMaker(Maker maker) { sMaker = maker; }
    static Maker          GetMaker() { return sMaker; }
    static LotRainShower* Make(s32 kind, f32 fadeIn, f32 hold, f32 fadeOut)
    {
        return sMaker ? sMaker(kind, fadeIn, hold, fadeOut) : nullptr;
    }

private:
    static inline Maker sMaker = nullptr;
};
