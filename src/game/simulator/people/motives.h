// The motive block of a person: 16 motives from -100 to 100, the values they had at the end of the previous
// update, the person they belong to and the tick of that update.
//
// Indices: 0 aspiration meter, 3 mood, 5 energy, 6 comfort, 7 hunger, 8 hygiene, 9 bladder, 11 sleep state
// (below 0 asleep), 13 room, 14 social, 15 fun; 1, 2, 4, 10 and 12 have no rule and are only clamped. Every
// update the person decays them (`DecayTick`, unless its decay switch is on), clamps them and remembers the
// clamped values (`ClampAndRemember`); constants come from the motive tuning (motivetuning.h), scaled by the
// person's aspiration level. A neighbour record keeps a copy of the 32 values while its person is away.
// Application thread only.
#pragma once

#include "base/e_types.h"

class PersonInterface;

class Motives {
public:
    static constexpr u32 kMotives = 16;
    enum Index : u32 {
        kAspiration = 0, kMood = 3, kEnergy = 5, kComfort = 6, kHunger = 7, kHygiene = 8, kBladder = 9,
        kSleepState = 11, kRoom = 13, kSocial = 14, kFun = 15,
    };
    // Person data fields the decay reads.
    static constexpr u32 kActiveTraitField = 3;   // 0 lazy .. 1000 active
    static constexpr u32 kSocialScaleField = 6;

    Motives() = default;

    // Loads the motive tuning when it is not loaded; the 32 values 0.0 and no owner.
    void Reset();
    // One update's decay with the decay factor of the owner's aspiration level, then `ClampAndRemember`, the
    // interest increment (while the owner has no social partner) and the mood. Needs an owner.
    void DecayTick();
    // Each motive 0.0 when the owner's flag bit 2 is set (all but the aspiration meter), clamped to
    // -100..100, and remembered as its last-tick value.
    void ClampAndRemember();

    f32              motives[kMotives] = {};
    f32              lastTick[kMotives] = {};
    PersonInterface* owner = nullptr;
    u32              lastUpdate = 0;
};
