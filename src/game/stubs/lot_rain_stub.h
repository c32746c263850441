// Stand-in for the character code's rain effect and its global raining flag.
//
// The real effect draws falling rain over the lot for a number of simulated minutes; the lot level makes it
// with (kind, 10.0, duration in minutes, 10.0), advances it by the elapsed simulated minutes and destroys it.
// Until it exists the effect keeps what it was made with and the minutes it was advanced by; `sLive` counts
// effects in existence. The raining flag is the word the carry controller reads. Application thread only.
#pragma once

#include "base/e_types.h"

class RainEffect {
public:
    RainEffect(s32 kind, f32 first, f32 duration, f32 second)
        : kind(kind), first(first), duration(duration), second(second) { ++sLive; }
    ~RainEffect() { --sLive; }
    RainEffect(const RainEffect&) = delete;
    RainEffect& operator=(const RainEffect&) = delete;

    void Update(f32 minutes) { advanced += minutes; ++updates; }

    s32 kind;
    f32 first;
    f32 duration;
    f32 second;
    f32 advanced = 0.0f;
    u32 updates = 0;
    static inline s32 sLive = 0;
};

extern u32 gRaining;   // nonzero while it rains on the lot
