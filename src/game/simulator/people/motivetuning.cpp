// Motive and autonomy tuning (see motivetuning.h).
#include "simulator/people/motivetuning.h"

#include "simulator/objectdata/interactiontable.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/tuningtable.h"

#include <cstdio>

namespace {

// The interaction tables sit below the people code and ask their attenuation through this hook.
f32 AutonomyAttenuation(u32 isVisitor, u32 code) { return AutonomyTuning::Get().GetAttenuation(isVisitor != 0, code); }

} // namespace

s32 TuningHolder::GetResFile() const { return GetGlobalResFileIndex(); }

void TuningHolder::Load()
{
    TuningTable* table = TuningTable::New();
    if (table) {
        // The reference is held across the load and the reads. ReadValues copies plain numbers
        // out, so the holder keeps nothing of the table after Release.
        table->AddRef();
        const s32 file = GetResFile();
        if (file != -1)
            table->Load(u32(file), GetTableId());
        // The values are read even when there is no file to load, so work that an override does
        // after reading, such as Derive, still takes place.
        ReadValues(*table);
        table->Release();
    }
    // The holder counts as loaded even if no table or file was found, so LoadOnce does not try
    // again.
    mLoaded = true;
}

void TuningHolder::LoadFrom(const TuningTable& table)
{
    ReadValues(table);
    mLoaded = true;
}

MotiveTuning& MotiveTuning::Get()
{
    // The object is built on the first call, and its constructor runs Derive, so the derived rates
    // already match the default constants before a table is read.
    static MotiveTuning sTuning;
    return sTuning;
}

void MotiveTuning::ReadValues(const TuningTable& t)
{
    // The order follows the AspirationLevel values, because the loop below uses the level as index
    // into the names, the defaults and the multipliers.
    static const char* const kLevels[4] = {"red", "green", "gold", "platinum"};
    energySpan = t.GetValue("energy span", 180.0f);
    // The cast drops the fraction, so a table value of 16.9 gives 16 hours.
    wakeHours = s32(t.GetValue("wake hours", 16.0f));
    wakeHour = s32(t.GetValue("wake hour", 7.0f));
    energyDrift = t.GetValue("energy drift", 0.01f);
    hungerToBladder = t.GetValue("hunger to bladder multiplier", 0.25f);
    comfortActive = t.GetValue("comfort decrement active", 0.4f);
    comfortLazy = t.GetValue("comfort decrement lazy", 0.6f);
    hungerRatio = t.GetValue("hunger decrement ratio", 0.0014285714f);
    socialBase = t.GetValue("social decrement base", 0.1f);
    socialMultiplier = t.GetValue("social decrement multiplier", 0.0004f);
    funAwake = t.GetValue("ent decrement, awake", 0.25f);
    funAsleep = t.GetValue("ent multiplier, asleep", 0.5f);
    hygieneAwake = t.GetValue("hyg decrement, awake", 0.15f);
    hygieneAsleep = t.GetValue("hyg decrement, asleep", 0.1f);
    bladderAwake = t.GetValue("bladder decrement, awake", 0.3f);
    bladderAsleep = t.GetValue("bladder decrement, asleep", 0.2f);
    sleepiness = t.GetValue("sleepiness multiplier", 0.001f);
    interestIncrement = t.GetValue("interest increment", 0.7f);
    aspirationDecrement = t.GetValue("aspiration decrement", 0.1f);
    static const f32 kDecay[4] = {1.0f, 1.0f, 0.75f, 0.25f};
    static const f32 kSatisfaction[4] = {0.75f, 1.0f, 1.25f, 1.5f};
    static const f32 kCost[4] = {1.25f, 1.0f, 1.0f, 0.5f};
    // The longest key, the platinum satisfaction one, has 50 characters and fits with room to
    // spare.
    char name[80];
    for (s32 level = 0; level < 4; ++level) {
        std::snprintf(name, sizeof name, "%s aspiration motive decay multiplier", kLevels[level]);
        decayMultiplier[level] = t.GetValue(name, kDecay[level]);
        std::snprintf(name, sizeof name, "%s aspiration motive satisfaction multiplier", kLevels[level]);
        satisfactionMultiplier[level] = t.GetValue(name, kSatisfaction[level]);
        std::snprintf(name, sizeof name, "%s aspiration motive cost multiplier", kLevels[level]);
        costMultiplier[level] = t.GetValue(name, kCost[level]);
    }
    aspirationPointsPerMeterPoint = t.GetValue("aspiration points per meter point", 1.0f);
    // This has to follow the reads, since the derived rates are computed from the fields just
    // filled.
    Derive();
}

void MotiveTuning::Derive()
{
    // The defaults give 7 + 16 = 23, the upper end of the hours in which DecayTick slows the
    // energy gain of a sleeper.
    bedtimeHour = wakeHour + wakeHours;
    sleepHours = 24 - wakeHours;
    // A table that sets 0 or 24 wake hours would divide by zero; the energy rate of that half then stays 0.
    energyAwake = wakeHours != 0 ? -(energySpan / f32(wakeHours)) / 30.0f : 0.0f;
    // With the defaults a waking update costs 180 / 16 / 30 = 0.375 energy and a sleeping one
    // restores 180 / 8 / 30 = 0.75.
    energyAsleep = sleepHours != 0 ? (energySpan / f32(sleepHours)) / 30.0f : 0.0f;
    // The defaults give (0.4 - 0.6) / 1000 = -0.0002, so the comfort loss falls as the active
    // trait rises.
    comfortSlope = (comfortActive - comfortLazy) / 1000.0f;
}

AutonomyTuning& AutonomyTuning::Get()
{
    static AutonomyTuning sTuning;
    // The static initialiser installs the hook once, on the first call of Get. The comma
    // expression is there only to give the variable a value.
    static const bool sHooked = (SetAttenuationSource(&AutonomyAttenuation), true);
    (void)sHooked;
    return sTuning;
}

f32 AutonomyTuning::GetAttenuation(bool visitor, u32 code) const
{
    // Codes other than 2, 3 and 4 give 0, for visitors and family alike.
    switch (code) {
    case 2: return visitor ? visitorLowAttenuation : lowAttenuation;
    case 3: return visitor ? visitorModerateAttenuation : moderateAttenuation;
    case 4: return visitor ? visitorHighAttenuation : highAttenuation;
    default: return 0.0f;
    }
}

void AutonomyTuning::ReadValues(const TuningTable& t)
{
    minScoreFamily = t.GetValue("min autonomy score for family", 0.2f);
    minScoreVisitors = t.GetValue("min autonomy score for visitors", 0.05f);
    lowAttenuation = t.GetValue("low attenuation", 0.002f);
    moderateAttenuation = t.GetValue("moderate attenuation", 0.02f);
    highAttenuation = t.GetValue("high attenuation", 0.1f);
    visitorLowAttenuation = t.GetValue("visitor low attenuation", 0.002f);
    visitorModerateAttenuation = t.GetValue("visitor moderate attenuation", 0.02f);
    visitorHighAttenuation = t.GetValue("visitor high attenuation", 0.1f);
    minScoreSitting = t.GetValue("min autonomy score for sitting", 0.2f);
    randomSelectionCount = s32(t.GetValue("random selection count", 10.0f));
    functionalDistanceAttenuation = t.GetValue("functional distance attenuation", 3.0f);
}
