// The player's random numbers: seeding, the first draws and the refill of the whole state.
#include "JotRandom.h"

#include <gtest/gtest.h>

namespace jotrandom_test {

TEST(JotRandom, TheFirstWordAfterASeedIsTheTwisterOutputOfThatFill)
{
    struct Case {
        u32 seed;
        u32 first;
    };
    const Case cases[] = {
        {2, 0x9C1459BAu},   // an even seed fills like the odd one above it
        {3, 0x9C1459BAu},
        {7, 0xD2CB11FEu},
    };
    for (const Case& c : cases) {
        JotRandom generator;
        generator.Seed(c.seed);
        EXPECT_EQ(generator.Next(), c.first) << "seed " << c.seed;
    }
}

TEST(JotRandom, AGeneratorNeverSeededSeedsWith4357AndRefillsAt625)
{
    JotRandom fresh;
    JotRandom seeded;
    seeded.Seed(JotRandom::kFirstSeed);
    u32 word = 0;
    for (u32 i = 1; i <= 625; ++i) {
        word = fresh.Next();
        ASSERT_EQ(word, seeded.Next()) << "draw " << i;
    }
    EXPECT_EQ(word, 0x8472D5CFu);   // the first word of the second refill
}

TEST(JotRandom, SeedingAgainRestartsTheSequence)
{
    JotRandom generator;
    generator.Seed(7);
    const u32 a = generator.Next();
    const u32 b = generator.Next();
    EXPECT_NE(a, b);
    generator.Seed(7);
    EXPECT_EQ(generator.Next(), a);
    EXPECT_EQ(generator.Next(), b);
}

} // namespace jotrandom_test
