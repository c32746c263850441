// The house rating (see lot/houserating.h).
#include "lot/houserating.h"

#include <algorithm>
#include <functional>

#include "lot/lotlevel.h"
#include "model/e_rmodel.h"

namespace {

// Scores how full the lot is from its memory, object and model counts. Compute gathers the counts
// through the installed query and passes them to Rate, which fills the members that HasRoom then
// tests.
HouseRating::StatsQuery sStatsQuery = nullptr;

s32 Round(f32 value) { return s32(value + 0.5f); }

} // namespace

void HouseRating::SetStatsQuery(StatsQuery query) { sStatsQuery = query; }

// Returns the query's own answer, or 0 without one; the rating itself is left in the members.
s32 HouseRating::Compute()
{
    if (!gLotLevel || !gLotLevel->GetObjectManager())
        return 0;
    ModelStats stats;
    const s32 answer = sStatsQuery ? sStatsQuery(gLotLevel->GetObjectManager(), &stats) : 0;
    const ERModel* lotModel = gLotLevel->GetLotModel();
    Rate(stats, lotModel ? lotModel->GetSize() : 0);
    return answer;
}

bool HouseRating::HasRoom(u32 recompute)
{
    if (recompute == 0)
        return false;
    Compute();
    // The rating is clamped to 1, so a lot at or over the limit fails this strict test.
    return mRating < 1.0f;
}

void HouseRating::Rate(const ModelStats& stats, u32 lotModelBytes)
{
    const f32 bytes = f32(stats.bytes) + f32(lotModelBytes);
    const f32 kilobytes = std::max(bytes / 1024.0f - kMemoryBaseKB, 0.0f);
    mMemoryFraction = kilobytes / kMemoryLimitKB;
    mInstanceFraction = f32(stats.objects) / kInstanceLimit;
    mModelFraction = f32(stats.models) / kModelLimit;
    mMemory = Round(kilobytes);
    mInstances = Round(f32(stats.objects));
    mModels = Round(f32(stats.models));

    f32 order[3] = {mMemoryFraction, mInstanceFraction, mModelFraction};
    // Largest first, so the fullest resource counts whole: 0.5, 0.8 and 0.2 give 0.8 + 0.15 + 0.02
    // = 0.97.
    std::sort(order, order + 3, std::greater<f32>());
    mRawRating = order[0] + 0.3f * order[1] + 0.1f * order[2];
    mRating = std::clamp(mRawRating, 0.0f, 1.0f);
}
