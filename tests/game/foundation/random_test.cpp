// The game's random numbers: its own generator on the swappable seed, and draws from the C library's.
#include <gtest/gtest.h>

#include "case_reset.h"
#include "foundation/random.h"
#include "math/e_random.h"

namespace random_test {

// The seed goes back to 0, as a fresh process has it, after each case.
void ForgetSeed() { Random::SetSeed(0); }
const bool kSeedReset = casereset::AfterEachCase(&ForgetSeed);

TEST(Random, NextFromSeedZeroGivesTheHighBitsAndKeepsTheLowWordAsSeed)
{
    struct Step {
        u32 result;
        u32 seedAfter;
    };
    const Step steps[] = {{0u, 12345u}, {207868892u, 3554416254u}, {4275480324u, 2802067423u}};
    EXPECT_EQ(Random::GetSeed(), 0u) << "the seed is 0 until something sets it";
    for (const Step& step : steps) {
        EXPECT_EQ(Random::Next(), step.result);
        EXPECT_EQ(Random::GetSeed(), step.seedAfter);
    }
}

TEST(Random, ASeedSetIsTheSeedReadAndTheSequenceGoesOnFromIt)
{
    Random::SetSeed(3554416254u);
    EXPECT_EQ(Random::GetSeed(), 3554416254u);
    EXPECT_EQ(Random::Next(), 4275480324u);
    // Swapping a seed out and back in resumes the same sequence.
    const u32 saved = Random::GetSeed();
    Random::SetSeed(7);
    Random::Next();
    Random::SetSeed(saved);
    EXPECT_EQ(Random::Next(), 1853937253u);
}

TEST(Random, BelowDrawsFromTheLibraryGeneratorAndLeavesTheSeedAlone)
{
    Random::SetSeed(555);
    ECLibRandSeed(1);
    EXPECT_EQ(Random::Below(1000), 590u) << "1103527590 mod 1000";
    EXPECT_EQ(Random::Below(0x80000000u), 377401575u) << "below the range: the draw itself";
    EXPECT_EQ(Random::Below(1), 0u);
    EXPECT_EQ(Random::GetSeed(), 555u);
    EXPECT_EQ(ECLibRand(), 1147902781u) << "three draws came from the shared generator";
}

TEST(Random, BelowZeroAnswersZeroWithoutDrawing)
{
    ECLibRandSeed(1);
    EXPECT_EQ(Random::Below(0), 0u);
    EXPECT_EQ(ECLibRand(), 1103527590u);
}

} // namespace random_test
