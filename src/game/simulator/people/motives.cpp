// The motive block and its decay (see motives.h).
#include "simulator/people/motives.h"

#include "simulator/people/motivetuning.h"
#include "simulator/people/personinterface.h"
#include "simulator/world/worldglobals.h"

namespace {
constexpr f32 kAspirationFloor = -80.0f;        // the aspiration meter decays no further than this
constexpr f32 kAspirationUpdates = 30.0f * 5.0f;   // the decrement is spread over 150 updates
constexpr u32 kSocialPartnerField = 40;
} // namespace

void Motives::Reset()
{
    MotiveTuning::Get().LoadOnce();
    for (u32 i = 0; i < kMotives; ++i) {
        motives[i] = 0.0f;
        lastTick[i] = 0.0f;
    }
    owner = nullptr;
}

void Motives::DecayTick()
{
    const MotiveTuning& t = MotiveTuning::Get();
    f32* m = motives;
    const f32* p = lastTick;
    // The factor scales the losses only; the energy rates and the sleeping fun multiplier are used
    // as they are.
    const f32 d = t.DecayMultiplier(owner->GetAspirationLevel());
    const bool asleep = m[kSleepState] < 0.0f;

    if (!asleep) {
        m[kEnergy] += t.energyAwake;
    } else {
        m[kEnergy] += t.energyAsleep;
        // With the default wake hour 7 and bedtime 23, sleeping during hours 8 to 22 gains 0.01
        // less energy per update.
        const s32 hour = gWorldGlobals ? gWorldGlobals->GetGlobal(kGlobalHour) : 0;
        if (hour > t.wakeHour && hour < t.bedtimeHour)
            m[kEnergy] -= t.energyDrift;
    }
    // This must come before hunger decays below, or the decay would hide part of the gain. A rise
    // of 40 costs 40 * 0.25 = 10 bladder at factor 1.
    const f32 eaten = m[kHunger] - p[kHunger];
    if (eaten > 0.0f)
        m[kBladder] -= eaten * t.hungerToBladder * d;
    // With the default tuning a trait of 0 loses 0.6, 500 loses 0.5 and 1000 loses 0.4.
    m[kComfort] -= (t.comfortSlope * f32(owner->GetPersonData(kActiveTraitField)) + t.comfortLazy) * d;
    // The loss shrinks with the distance to -100: about 0.29 at 100, half that at 0 and nothing at
    // -100.
    m[kHunger] -= (m[kHunger] + 100.0f) * t.hungerRatio * d;
    if (!asleep)
        m[kSocial] -= (t.socialMultiplier * f32(owner->GetPersonData(kSocialScaleField)) + t.socialBase) * d;
    if (!asleep) {
        m[kFun] -= t.funAwake * d;
        m[kHygiene] -= t.hygieneAwake * d;
        m[kBladder] -= t.bladderAwake * d;
    } else {
        m[kFun] = m[kFun] * t.funAsleep;
        m[kHygiene] -= t.hygieneAsleep * d;
        m[kBladder] -= t.bladderAsleep * d;
    }
    if (m[kAspiration] > kAspirationFloor)
        m[kAspiration] -= t.aspirationDecrement / kAspirationUpdates;

    // Clamping comes first so that the mood is computed from values in range.
    ClampAndRemember();
    if (owner->GetPersonData(kSocialPartnerField) == 0)
        owner->ApplyInterestIncrement(t.interestIncrement);
    owner->ComputeMood();
}

void Motives::ClampAndRemember()
{
    const bool zeroed = owner && owner->GetFlagBit2();
    for (u32 i = 0; i < kMotives; ++i) {
        if (i != kAspiration && zeroed)
            motives[i] = 0.0f;
        if (motives[i] > 100.0f)
            motives[i] = 100.0f;
        if (motives[i] < -100.0f)
            motives[i] = -100.0f;
        lastTick[i] = motives[i];
    }
}
