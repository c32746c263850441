// Set-up of neighbour values: the banded random person values and the relationship ranges read from the
// global source's behaviour constants.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "../../support/tree_source_fixture.h"
#include "foundation/random.h"
#include "simulator/world/neighbor.h"
#include "simulator/objectdata/behaviorconstants.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/typemapset.h"
#include "simulator/world/relationshiptuning.h"

namespace neighborsetup_test {

// These tests cover three stages of setting up neighbours: dealing random person values, the state
// of a new record, and reading relationship ranges from behaviour constants. The value tests share
// this list of fields and depend on seeding the generator just before each run. The order of the
// list matters, because the replay picks fields by their position in it. The range tests build a
// global file with a chosen number of constants and compare the tuning before and after the read.
constexpr s32 kFields[] = {46, 47, 48, 49, 50, 51, 52, 53, 54, 55, 76, 77, 78, 79};

TEST(NeighborPersonValuesTest, FourteenFieldsGetThreeThreeFiveThreeValuesOfTheBands)
{
    for (u32 seed : {0u, 1u, 12345u, 0xDEADBEEFu}) {
        Random::SetSeed(seed);
        s16 data[Neighbor::kPersonDataFields];
        // The filler -7 lies outside 0 to 1000, so a field that was never written can be told from
        // one that was.
        std::fill(std::begin(data), std::end(data), s16(-7));
        Neighbor::RandomizePersonValues(data);
        s32 bands[4] = {};
        for (s32 field : kFields) {
            const s32 v = data[field];
            ASSERT_GE(v, 0) << seed << " field " << field;
            ASSERT_LE(v, 1000) << seed << " field " << field;
            // The bands are 0 to 299, 300 to 499, 500 to 799 and 800 to 1000; a value of 650, for
            // example, counts in band 2.
            ++bands[v < 300 ? 0 : v < 500 ? 1 : v < 800 ? 2 : 3];
        }
        EXPECT_EQ(bands[0], 3) << seed;
        EXPECT_EQ(bands[1], 3) << seed;
        EXPECT_EQ(bands[2], 5) << seed;
        // The four counts add up to 3 + 3 + 5 + 3 = 14, one value for each listed field.
        EXPECT_EQ(bands[3], 3) << seed;
        for (s32 field = 0; field < Neighbor::kPersonDataFields; ++field) {
            if (std::find(std::begin(kFields), std::end(kFields), field) == std::end(kFields)) {
                EXPECT_EQ(data[field], -7) << "field " << field << " is not one of the fourteen";
            }
        }
    }
}

TEST(NeighborPersonValuesTest, TheDealFollowsTheDrawsAndVariesWithTheSeed)
{
    // Replaying the generator: the values in drawn order go to the picked positions of the remaining list.
    Random::SetSeed(77);
    std::vector<s32> values;
    // Each band is its low plus a remainder below its width. The last width is 201 so that 800 +
    // 200 = 1000 can be reached.
    const s32 lows[] = {0, 300, 500, 800}, widths[] = {300, 200, 300, 201}, counts[] = {3, 3, 5, 3};
    // All fourteen values are drawn before the first position is. Mixing the two kinds of draw
    // would use the random sequence differently and give another deal.
    for (s32 band = 0; band < 4; ++band)
        for (s32 n = 0; n < counts[band]; ++n)
            values.push_back(s32(Random::Next() % u32(widths[band])) + lows[band]);
    std::vector<s32> remaining(std::begin(kFields), std::end(kFields));
    s16 expected[Neighbor::kPersonDataFields] = {};
    for (size_t next = 0; next < values.size(); ++next) {
        // The divisor shrinks with the list: 14 for the first pick, 13 for the second, down to 1.
        const size_t r = Random::Next() % remaining.size();
        expected[remaining[r]] = s16(values[next]);
        // The last entry fills the gap, so the order of the list changes. If the first pick is
        // position 0, field 79 moves there and a second pick of 0 gives 79. Erasing in order would
        // give 47 and break the match.
        remaining[r] = remaining.back();
        remaining.pop_back();
    }

    // The same seed is set again so that the function sees the sequence the replay has just used
    // up.
    Random::SetSeed(77);
    s16 data[Neighbor::kPersonDataFields] = {};
    Neighbor::RandomizePersonValues(data);
    for (s32 field : kFields)
        EXPECT_EQ(data[field], expected[field]) << "field " << field;
    Neighbor::RandomizePersonValues(nullptr);   // nothing to fill
}

TEST(NewNeighborRecordTest, ANewRecordStartsEmptyWithItsFlagWordSetAndOwnsItsExtraState)
{
    {
        // The record lives in an inner scope, so its destruction, with the extra state it owns,
        // also happens within the test.
        Neighbor record;
        EXPECT_EQ(record.IsStale(), 1u) << "the flag word";
        EXPECT_EQ(record.GetId(), 0);
        EXPECT_STREQ(record.GetName(), "");
        for (u32 i = 0; i < Motives::kMotives; ++i) {
            EXPECT_EQ(record.GetMotives().motives[i], 0.0f) << i;
            EXPECT_EQ(record.GetMotives().lastTick[i], 0.0f) << i;
        }
        for (s32 i = 0; i < WantsFears::kPoolSize; ++i) {
            EXPECT_FALSE(record.GetWantsFears().GetEntry(i).IsActive()) << i;
            EXPECT_EQ(record.GetWantsFears().GetEntry(i).GetWantId(), 0) << i;
        }
        // This has to be fatal, since the loop below reads through the pointer.
        ASSERT_NE(record.GetExtraState(), nullptr);
        for (u8 byte : record.GetExtraState()->bytes)
            EXPECT_EQ(byte, 0);
        for (u32 i = 0; i < Neighbor::kReservedBytes; ++i)
            EXPECT_EQ(record.GetReservedBlock()[i], 0) << i;
        EXPECT_EQ(record.GetTrailWord(), 0u);
        EXPECT_EQ(record.GetWord(), 0u);
    }
}

class RelationshipRangesTest : public treetest::TreeSourceFixture {
protected:
    void TearDown() override
    {
        // The loaded ranges are kept between calls, so without the reset a later test would see
        // the values of this file.
        ResetRelationshipTuning();
        treetest::TreeSourceFixture::TearDown();
    }

    // The global file holds constants 306 with value i at position i, `count` of them.
    void LoadWithConstants(s32 count)
    {
        LoadTrees({}, [count](objtest::Kins& kins) {
            std::vector<s16> values;
            for (s32 i = 0; i < count; ++i)
                values.push_back(s16(100 + i));
            kins.sources[size_t(treetest::kGlobalFile)].constants.push_back({306u, values});
        });
    }
};

TEST_F(RelationshipRangesTest, PairsComeFromConsecutiveConstantsWithSevenAndEightSwapped)
{
    LoadWithConstants(20);
    // The filler -1 is not among the constants 100 to 119, so a pair that was not written stays
    // visible.
    RelationshipTuning tuning = {{-1, -1, -1, -1, -1, -1, -1, -1, -1, -1},
                                 {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1}, {-1, -1}};
    ASSERT_TRUE(Neighbor::LoadRelationshipRanges(tuning));
    EXPECT_EQ(tuning.low[0], -1) << "pair 0 is left alone";
    EXPECT_EQ(tuning.high[0], -1);
    // Pair k takes positions 2k - 2 and 2k - 1. Pair 1 gets 100 and 101, pair 6 gets 110 and 111,
    // and pair 9 gets 116 and 117.
    for (s32 k : {1, 2, 3, 4, 5, 6, 9}) {
        EXPECT_EQ(tuning.low[k], 100 + 2 * k - 2) << k;
        EXPECT_EQ(tuning.high[k], 100 + 2 * k - 1) << k;
    }
    // By the plain rule pair 7 would get 112 and 113, but those go to pair 8, and pair 7 takes 114
    // and 115.
    EXPECT_EQ(tuning.low[7], 114);
    EXPECT_EQ(tuning.high[7], 115);
    EXPECT_EQ(tuning.low[8], 112);
    EXPECT_EQ(tuning.high[8], 113);
    // The last two constants are crossed as well: position 19 goes to the first threshold and
    // position 18 to the second.
    EXPECT_EQ(tuning.threshold[0], 119) << "threshold B goes with pair 9";
    EXPECT_EQ(tuning.threshold[1], 118) << "threshold A goes with pair 8";

    // The classification's first use loads them.
    ResetRelationshipTuning();
    // The values were reset just before, so 112 can only come from a fresh read of the constants.
    EXPECT_EQ(LoadRelationshipTuning().low[8], 112);
}

// One disc a test: the quick-data set keeps a released image cached by id, so a second disc written in the
// same process would be read as the first.
class TooFewConstantsTest : public RelationshipRangesTest, public testing::WithParamInterface<s32> {};

TEST_P(TooFewConstantsTest, WithoutTwentyConstantsTheRangesStayAsTheyWere)
{
    const s32 count = GetParam();
    LoadWithConstants(count);
    // The constants are looked up directly first, so that a failed load below is due to their
    // number and not to a missing file or id.
    TypeMapSet* cache = gObjectDatabase->GetResFileCache(GetGlobalResFileIndex());
    QdBcon* constants = cache ? cache->GetConstants(306) : nullptr;
    ASSERT_NE(constants, nullptr);
    ASSERT_EQ(constants->GetCount(), u32(count)) << "the count is read as the builder wrote it";
    // The starting values differ from the constants, which begin at 100, so even a partial write
    // before the count is checked would be noticed.
    RelationshipTuning tuning = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {11, 12, 13, 14, 15, 16, 17, 18, 19, 20}, {5, 6}};
    const RelationshipTuning before = tuning;
    EXPECT_FALSE(Neighbor::LoadRelationshipRanges(tuning));
    EXPECT_TRUE(std::equal(std::begin(before.low), std::end(before.low), std::begin(tuning.low)));
    EXPECT_TRUE(std::equal(std::begin(before.high), std::end(before.high), std::begin(tuning.high)));
    EXPECT_EQ(tuning.threshold[0], 5);
    EXPECT_EQ(tuning.threshold[1], 6);
}

// With 5 constants most pairs are missing. With 18 all nine pairs are there but no thresholds, and
// with 19 only the last threshold is missing.
INSTANTIATE_TEST_SUITE_P(Counts, TooFewConstantsTest, testing::Values(5, 18, 19));

TEST_F(RelationshipRangesTest, WithoutADatabaseNothingIsLoaded)
{
    // No trees are loaded in this test, so there is no database to take constants from.
    RelationshipTuning untouched = {};
    EXPECT_FALSE(Neighbor::LoadRelationshipRanges(untouched));
}

} // namespace neighborsetup_test
