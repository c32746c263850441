// The house rating: how much of the lot's budget the placed objects use.
//
// Three measures are each turned into a fraction of their limit: the distinct object models (of 500), the
// object instances (of 300) and the memory of the models plus the lot model, in kilobytes above 420 (of
// 1190). Ordered high, middle and low, the fractions make the raw rating high + 0.3 x middle + 0.1 x low; the
// rating is the raw rating clamped to 0..1, and a rating of 1.0 or more means the lot is full. The raw rating
// is the fire-code usage the registry reads. The integer fields hold the three measures rounded.
//
// One rating lives in the play state (`gLotFlowState.rating`, reset with it); the buy and build screens, the
// registry, the game states and the object module (through the lot level's hooks) recompute it. A compute
// without a lot level, or whose lot level has no object manager, changes nothing. The object manager's
// model statistics come through the query the object manager installs with its maker. Application thread only.
#pragma once

#include "base/e_types.h"

class LotObjectManager;

// The object manager's model statistics.
struct ModelStats {
    s32 models = 0;     // distinct object models
    s32 objects = 0;    // object instances
    s32 weighted = 0;   // weighted objects (not rated)
    u32 bytes = 0;      // the models' size in bytes
};

// The rating's abstract base: operations in slot order.
class LotRatingBase {
public:
    virtual ~LotRatingBase() = default;
    virtual s32  Update() = 0;
    virtual void Idle() = 0;

protected:
    u32 mWords[2] = {0, 0};   // kept for the record's layout, not read
};

class HouseRating : public LotRatingBase {
public:
    static constexpr f32 kModelLimit = 500.0f;
    static constexpr f32 kInstanceLimit = 300.0f;
    static constexpr f32 kMemoryLimitKB = 1190.0f;
    static constexpr f32 kMemoryBaseKB = 420.0f;

    // Fills the statistics of an object manager and answers what the manager's query answers.
    using StatsQuery = s32 (*)(LotObjectManager* manager, ModelStats* stats);
    static void SetStatsQuery(StatsQuery query);   // null: none, and a compute finds nothing to rate

    HouseRating() { Reset(); }
    ~HouseRating() override { Clear(); }
    HouseRating(const HouseRating&) = default;
    HouseRating& operator=(const HouseRating&) = default;

    s32  Update() override { return Compute(); }
    void Idle() override {}
    void Reset() {}
    void Clear() {}

    s32  Compute();                          // what the statistics query answered; 0 without a lot level
    bool HasRoom(u32 recompute);             // false when 0 (nothing computed), else rating below 1.0
    void Rate(const ModelStats& stats, u32 lotModelBytes);   // every field from the measures

    f32  GetRating() const { return mRating; }
    f32  GetRawRating() const { return mRawRating; }
    f32  GetFireCodeUsage() const { return mRawRating; }
    f32  GetMemoryFraction() const { return mMemoryFraction; }
    s32  GetMemory() const { return mMemory; }
    f32  GetInstanceFraction() const { return mInstanceFraction; }
    s32  GetInstances() const { return mInstances; }
    f32  GetModelFraction() const { return mModelFraction; }
    s32  GetModels() const { return mModels; }

private:
    f32 mRating = 0.0f;
    f32 mRawRating = 0.0f;
    f32 mMemoryFraction = 0.0f;
    s32 mMemory = 0;
    f32 mInstanceFraction = 0.0f;
    s32 mInstances = 0;
    f32 mModelFraction = 0.0f;
    s32 mModels = 0;
};
