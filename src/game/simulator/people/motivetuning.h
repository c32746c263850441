// Motive and autonomy tuning: the constants that drive motive decay, the aspiration multipliers and the
// autonomy chooser, read once from named tuning tables of the global resource file.
//
// A `TuningHolder` names one tuning table by id; its `Load` reads every key with the default below it, so a
// missing file, table or key leaves the default and loading never fails. Each holder is a program-wide
// object (`MotiveTuning::Get`, `AutonomyTuning::Get`); the motive tuning is loaded by the first motive block
// reset, the autonomy tuning by the first person set-up, and neither is reloaded afterwards. Until a load
// the values hold their defaults. Application thread only.
#pragma once

#include "base/e_types.h"

class TuningTable;

class TuningHolder {
public:
    explicit TuningHolder(s16 tableId) : mTableId(tableId) {}
    virtual ~TuningHolder() = default;
    TuningHolder(const TuningHolder&) = delete;
    TuningHolder& operator=(const TuningHolder&) = delete;

    virtual s32  GetResFile() const;                 // the global resource file index; -1 before the database loads
    virtual s16  GetTableId() const { return mTableId; }
    virtual void Load();                             // reads the table, then marks the holder loaded
    void         LoadFrom(const TuningTable& table);    // reads every key from that table; marks the holder loaded

    bool         IsLoaded() const { return mLoaded; }
    void         LoadOnce() { if (!mLoaded) Load(); }

protected:
    virtual void ReadValues(const TuningTable& table) = 0;   // every key with its default

private:
    s16  mTableId;
    bool mLoaded = false;
};

// Aspiration levels read from the aspiration meter.
enum AspirationLevel : s32 { kAspirationRed = 0, kAspirationGreen = 1, kAspirationGold = 2, kAspirationPlatinum = 3 };

class MotiveTuning : public TuningHolder {
public:
    static constexpr s16 kTableId = 1;
    static MotiveTuning& Get();

    MotiveTuning() : TuningHolder(kTableId) { Derive(); }

    // Decay, satisfaction and cost multipliers of an aspiration level; 1.0 outside 0..3.
    f32 DecayMultiplier(s32 level) const { return ByLevel(decayMultiplier, level); }
    f32 SatisfactionMultiplier(s32 level) const { return ByLevel(satisfactionMultiplier, level); }
    f32 CostMultiplier(s32 level) const { return ByLevel(costMultiplier, level); }

    f32 energySpan = 180.0f;
    s32 wakeHours = 16;
    s32 wakeHour = 7;
    f32 energyDrift = 0.01f;
    f32 hungerToBladder = 0.25f;
    f32 comfortActive = 0.4f;
    f32 comfortLazy = 0.6f;
    f32 hungerRatio = 0.0014285714f;
    f32 socialBase = 0.1f;
    f32 socialMultiplier = 0.0004f;
    f32 funAwake = 0.25f;
    f32 funAsleep = 0.5f;
    f32 hygieneAwake = 0.15f;
    f32 hygieneAsleep = 0.1f;
    f32 bladderAwake = 0.3f;
    f32 bladderAsleep = 0.2f;
    f32 sleepiness = 0.001f;                  // kept; no rule reads it
    f32 interestIncrement = 0.7f;
    f32 aspirationDecrement = 0.1f;
    f32 decayMultiplier[4] = {1.0f, 1.0f, 0.75f, 0.25f};
    f32 satisfactionMultiplier[4] = {0.75f, 1.0f, 1.25f, 1.5f};
    f32 costMultiplier[4] = {1.25f, 1.0f, 1.0f, 0.5f};
    f32 aspirationPointsPerMeterPoint = 1.0f;

    // Derived once after loading.
    s32 bedtimeHour = 0;                      // wake hour + wake hours
    s32 sleepHours = 0;                       // kept; no rule reads it
    f32 energyAwake = 0.0f;                   // energy per update awake
    f32 energyAsleep = 0.0f;                  // energy per update asleep
    f32 comfortSlope = 0.0f;                  // (active - lazy) / 1000

protected:
    void ReadValues(const TuningTable& table) override;

private:
    static f32 ByLevel(const f32 (&values)[4], s32 level) { return level >= 0 && level < 4 ? values[level] : 1.0f; }
    void Derive();
};

class AutonomyTuning : public TuningHolder {
public:
    static constexpr s16 kTableId = 2;
    static AutonomyTuning& Get();

    AutonomyTuning() : TuningHolder(kTableId) {}

    // The attenuation of a code for family members or visitors: code 2 low, 3 moderate, 4 high; 0 else.
    f32 GetAttenuation(bool visitor, u32 code) const;

    f32 minScoreFamily = 0.2f;
    f32 minScoreVisitors = 0.05f;
    f32 lowAttenuation = 0.002f;
    f32 moderateAttenuation = 0.02f;
    f32 highAttenuation = 0.1f;
    f32 visitorLowAttenuation = 0.002f;
    f32 visitorModerateAttenuation = 0.02f;
    f32 visitorHighAttenuation = 0.1f;
    f32 minScoreSitting = 0.1f;          // the table's default is 0.2; 0.1 holds only until the table is read
    s32 randomSelectionCount = 10;
    f32 functionalDistanceAttenuation = 3.0f;

protected:
    void ReadValues(const TuningTable& table) override;
};
