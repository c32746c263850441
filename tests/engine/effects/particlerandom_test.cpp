// The particle code's random word table and the manager that owns it.
#include <gtest/gtest.h>

#include <vector>

#include "effects/e_particles.h"

namespace particlerandom_test {

// The minimal standard sequence computed the plain way, for comparison with the 16-bit-halves form.
std::vector<u32> MinimalStandard(u32 seed, u32 count)
{
    std::vector<u32> out;
    u64 x = seed;
    for (u32 i = 0; i < count; ++i) {
        x = x * 16807u % 2147483647u;
        out.push_back(u32(x));
    }
    return out;
}

TEST(ParticleRandom, TheTableIsTheLaggedSumOfAMinimalStandardState)
{
    EParticleRandom random;
    random.Seed(1);
    random.Refill();
    std::vector<u32> state = MinimalStandard(1, 20);
    EXPECT_EQ(state[0], 16807u);
    // Walking the state downwards from the last word, each word adds the one three places above it.
    u32 index = 20;
    for (u32 n = 0; n < 40; ++n) {
        index = index == 0 ? 19 : index - 1;
        state[index] += state[(index + 3) % 20];
        ASSERT_EQ(random.GetWord(n), state[index]) << "word " << n;
    }
    EXPECT_EQ(random.GetCursor(), 0u);
}

TEST(ParticleRandom, DrawsGoThroughTheTableInOrderAndWrapAfter128)
{
    EParticleRandom random;
    random.Refill();
    std::vector<u32> words;
    for (u32 i = 0; i < 128; ++i)
        words.push_back(random.NextWord());
    EXPECT_EQ(random.GetCursor(), 128u);
    EXPECT_EQ(random.NextWord(), words[0]) << "the 129th draw reuses the first word";
    EXPECT_EQ(random.GetCursor(), 1u);
    EXPECT_EQ(random.NextWord(), words[1]);

    random.Refill();
    EXPECT_EQ(random.GetCursor(), 0u);
    EXPECT_NE(random.NextWord(), words[0]) << "a refill makes new words";
}

TEST(ParticleRandom, AWordBecomesAUniformValueFromItsLow23Bits)
{
    const struct {
        u32 word;
        f32 value;
    } cases[] = {
        {0x00000000u, 0.0f},
        {0xFF800000u, 0.0f},          // high bits ignored
        {0x00400000u, 0.5f},
        {0x12600000u, 0.75f},
        {0x007FFFFFu, 1.0f - 1.0f / 8388608.0f},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EParticleRandom::ToUniform(c.word), c.value) << std::hex << c.word;

    EParticleRandom random;
    random.Refill();
    for (u32 i = 0; i < 300; ++i) {
        const f32 r = random.Uniform();
        ASSERT_GE(r, 0.0f);
        ASSERT_LT(r, 1.0f);
    }
}

TEST(ParticleRandom, TheParticleCodeDrawsFromTheManagersTable)
{
    EParticleManager* manager = EParticleManager::Get();
    ASSERT_EQ(manager, gParticleManager);
    EParticleManager::ShutDown();
    EParticleManager::StartUp();   // a fresh start seeds the table again
    manager->RefreshRandomTable();
    EParticleRandom expected;   // seeded as the manager's start seeds
    expected.Refill();
    EXPECT_EQ(manager->GetRandom().GetCursor(), 0u);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(EParticleSystem::Random(), EParticleRandom::ToUniform(expected.GetWord(i))) << i;
    EXPECT_EQ(manager->GetRandom().GetCursor(), 5u);
    manager->RefreshRandomTable();
    EXPECT_EQ(manager->GetRandom().GetCursor(), 0u) << "once a frame the index goes back to 0";
}

} // namespace particlerandom_test
