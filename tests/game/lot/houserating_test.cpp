// The house rating: the three fractions and how they combine, the rounded fields, computing through the lot
// level's object manager and its hook, and the room test.
#include "lot/houserating.h"

#include <gtest/gtest.h>

#include "../support/rating_stats.h"
#include "lot_fixture.h"
#include "simulator/world/lotflowstate.h"

namespace houserating_test {

// Rate measures models against 500, objects against 300 and bytes against 1190 KB beyond a 420 KB
// base. The raw rating is the highest fraction plus 0.3 of the middle one plus 0.1 of the lowest,
// so three halves give 0.5 + 0.15 + 0.05 = 0.7. The rating itself stops at 1.0, while the raw
// value may pass it.
TEST(HouseRatingMeasures, FractionsOrderedHighMiddleLowMakeTheRating)
{
    struct Case {
        const char* what;
        s32 models, objects;
        u32 bytes, lotModelBytes;
        f32 memoryFraction, instanceFraction, modelFraction, raw, rating;
        s32 memory;
    } cases[] = {
        {"all at half", 250, 150, 1015 * 1024, 0, 0.5f, 0.5f, 0.5f, 0.7f, 0.7f, 595},
        {"580 KB above the base", 0, 0, 1000 * 1024, 0, 580.0f / 1190.0f, 0.0f, 0.0f, 580.0f / 1190.0f, 580.0f / 1190.0f, 580},
        {"below 420 KB no memory counts", 10, 30, 400 * 1024, 0, 0.0f, 0.1f, 0.02f, 0.1f + 0.3f * 0.02f, 0.1f + 0.3f * 0.02f, 0},
        {"the lot model's bytes count too", 100, 240, 1500000, 248576, 1.0820f, 0.8f, 0.2f, 1.3420f, 1.0f, 1288},
        {"one fraction at 1.0 fills the lot", 500, 0, 0, 0, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f, 0},
    };
    for (const auto& c : cases) {
        HouseRating rating;
        ModelStats stats;
        stats.models = c.models;
        stats.objects = c.objects;
        // The weighted count gets a value that no row mentions, so it would show if it leaked into
        // a figure checked below.
        stats.weighted = 999;
        stats.bytes = c.bytes;
        rating.Rate(stats, c.lotModelBytes);
        EXPECT_NEAR(rating.GetMemoryFraction(), c.memoryFraction, 1e-4f) << c.what;
        EXPECT_NEAR(rating.GetInstanceFraction(), c.instanceFraction, 1e-6f) << c.what;
        EXPECT_NEAR(rating.GetModelFraction(), c.modelFraction, 1e-6f) << c.what;
        EXPECT_NEAR(rating.GetRawRating(), c.raw, 1e-4f) << c.what;
        EXPECT_NEAR(rating.GetRating(), c.rating, 1e-5f) << c.what;
        // Memory is in whole KB above the base, rounded: 1500000 + 248576 bytes are 1707.6 KB,
        // less 420 leaves 1287.6, which reads 1288.
        EXPECT_EQ(rating.GetMemory(), c.memory) << c.what;
        EXPECT_EQ(rating.GetInstances(), c.objects) << c.what;
        EXPECT_EQ(rating.GetModels(), c.models) << c.what;
        EXPECT_FLOAT_EQ(rating.GetFireCodeUsage(), rating.GetRawRating()) << c.what;
    }
}

using ratingtest::RatingStats;

class HouseRatingTest : public lottest::LotTest {
protected:
    void SetUp() override
    {
        LotTest::SetUp();
        RatingStats::Install();
    }
    void TearDown() override
    {
        RatingStats::Remove();
        // The computing test leaves this pointing at its local HouseRating, which no longer exists
        // when TearDown runs.
        gLotFlowState.rating = nullptr;
        LotTest::TearDown();
    }
};

TEST_F(HouseRatingTest, WithoutALotLevelNothingIsComputed)
{
    HouseRating rating;
    ModelStats half;
    half.models = 250;
    // A nonzero fraction is put in first, so that a Compute which gives up can be seen to leave
    // the old figures alone instead of clearing them.
    rating.Rate(half, 0);
    EXPECT_EQ(rating.Compute(), 0);
    EXPECT_EQ(RatingStats::calls, 0u);
    EXPECT_FLOAT_EQ(rating.GetModelFraction(), 0.5f) << "unchanged";

    LotLevel withoutManager(0.5f, 0.5f, 1, nullptr, 0, 0, 0, 0);
    EXPECT_EQ(rating.Compute(), 0);
    EXPECT_EQ(RatingStats::calls, 0u) << "no object manager";
}

TEST_F(HouseRatingTest, ComputingAsksTheLotLevelsObjectManager)
{
    LotLevel* level = Make(3);
    ASSERT_NE(level->GetObjectManager(), nullptr);
    HouseRating rating;
    RatingStats::stats.models = 100;
    RatingStats::stats.objects = 240;
    RatingStats::stats.bytes = 1500000 + 248576;
    EXPECT_EQ(rating.Compute(), 77) << "what the statistics answered";
    EXPECT_EQ(RatingStats::asked, level->GetObjectManager());
    EXPECT_EQ(rating.GetMemory(), 1288);
    EXPECT_FLOAT_EQ(rating.GetRating(), 1.0f);
    EXPECT_EQ(rating.Update(), 77) << "Update is Compute";
    EXPECT_EQ(RatingStats::calls, 2u);

    // The rating stands at 1.0 here, so neither call finds room; the call counter tells them
    // apart, since only HasRoom (1) asks for new statistics.
    EXPECT_FALSE(rating.HasRoom(0));
    EXPECT_EQ(RatingStats::calls, 2u) << "HasRoom (0) computes nothing";
    EXPECT_FALSE(rating.HasRoom(1));
    EXPECT_EQ(RatingStats::calls, 3u);
    // Ten models alone rate 10 / 500 = 0.02, so the recompute finds room. That is the fourth call,
    // and the hook below makes the fifth.
    RatingStats::stats = ModelStats{};
    RatingStats::stats.models = 10;
    EXPECT_TRUE(rating.HasRoom(1));

    // The object module reaches it through the lot level's hook, on the play state's rating.
    gLotFlowState.rating = &rating;
    ASSERT_NE(gLotLevelHooks.computeRating, nullptr);
    gLotLevelHooks.computeRating();
    EXPECT_EQ(RatingStats::calls, 5u);
}

} // namespace houserating_test
