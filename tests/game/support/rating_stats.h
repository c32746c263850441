// A model-statistics query for the house rating that counts its calls and answers the statistics a test
// gives (installed with `RatingStats::Install`, taken away with `Remove`).
#pragma once

#include "lot/houserating.h"

namespace ratingtest {

struct RatingStats {
    static inline u32 calls = 0;
    static inline ModelStats stats{};
    static inline LotObjectManager* asked = nullptr;

    static s32 Query(LotObjectManager* manager, ModelStats* out)
    {
        ++calls;
        asked = manager;
        *out = stats;
        return 77;
    }
    static void Install()
    {
        calls = 0;
        stats = ModelStats{};
        asked = nullptr;
        HouseRating::SetStatsQuery(&Query);
    }
    static void Remove() { HouseRating::SetStatsQuery(nullptr); }
};

} // namespace ratingtest
