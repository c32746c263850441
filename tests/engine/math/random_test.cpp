// The engine's two random generators: the float generator and the console C library's rand.
#include <gtest/gtest.h>

#include "math/e_random.h"

namespace random_test {

// Both generators are back in the state a run starts with (1), whatever an earlier case drew.
class CLibRand : public testing::Test {
protected:
    void SetUp() override
    {
        ECLibRandSeed(1);
        ERandomFloatSeed(1);
    }
};

TEST_F(CLibRand, FromItsStartStateDrawsTheConsoleLibrarySequence)
{
    // rand before any srand: the state starts at 1. The second and fourth states have their top bit set,
    // which the answer drops.
    const u32 expected[] = {1103527590u, 377401575u, 662824084u, 1147902781u, 2035015474u};
    for (u32 value : expected)
        EXPECT_EQ(ECLibRand(), value);
}

TEST_F(CLibRand, SeedingRestartsTheSequenceFromTheSeed)
{
    ECLibRandSeed(0);
    EXPECT_EQ(ECLibRand(), 12345u);
    EXPECT_EQ(ECLibRand(), 1406932606u);

    ECLibRandSeed(1);
    EXPECT_EQ(ECLibRand(), 1103527590u);

    // The product wraps at 32 bits; the new state 3191464396 has its top bit set, which the answer drops
    // but the next step keeps.
    ECLibRandSeed(0xFFFFFFFFu);
    EXPECT_EQ(ECLibRand(), 1043980748u);
    EXPECT_EQ(ECLibRand(), 288979989u);
}

TEST_F(CLibRand, TheFloatGeneratorKeepsItsOwnState)
{
    ECLibRandSeed(99);
    ECLibRand();
    EXPECT_EQ(ERandomFloat(), 16838.0f / 32768.0f);
    EXPECT_EQ(ERandomFloat(), 8484.0f / 32768.0f);
    ECLibRandSeed(0);
    EXPECT_EQ(ECLibRand(), 12345u) << "drawing floats does not move rand's state";
    EXPECT_EQ(ERandomFloat(), 13074.0f / 32768.0f);

    ERandomFloatSeed(1);
    EXPECT_EQ(ERandomFloat(), 16838.0f / 32768.0f) << "seeding with 1 restarts the float sequence";
}

} // namespace random_test
