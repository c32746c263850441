#include <climits>
#include <vector>

#include "audio/soundscripthandles.h"
#include "audio/soundscriptops.h"
#include "audio_fixture.h"

namespace soundscriptops_test {

using audiotest::AudioFixture;
namespace H = SoundScriptHandles;
namespace Ops = SoundScriptOps;

TEST(SoundInstructionWord, FieldsReadAsSignedBytesAndTheImmediateOverlapsTheLastTwo)
{
    const SoundInstruction in = SoundInstruction::Decode(0x8AFF0180u);
    EXPECT_EQ(in.op, s8(-118));   // opcodes from 0x80 read negative
    EXPECT_EQ(in.a, -1);
    EXPECT_EQ(in.b, 1);
    EXPECT_EQ(in.c, -128);
    EXPECT_EQ(in.immediate, 0x0180);
    const SoundInstruction set = SoundInstruction::Decode(0x050B0037u);
    EXPECT_EQ(set.op, 5);
    EXPECT_EQ(set.a, 11);
    EXPECT_EQ(set.immediate, 0x37);
}

TEST(SoundScriptArithmetic, DivisionRoundsTowardsZeroAndNeverTraps)
{
    const struct {
        s32 a, b, q;
    } cases[] = {
        {7, 2, 3}, {-7, 2, -3}, {7, -2, -3}, {-7, -2, 3},
        {5, 0, 0}, {INT_MIN, 0, 0},            // a zero divisor gives 0
        {INT_MIN, -1, INT_MIN},                // the quotient that does not fit
        {INT_MIN, 1, INT_MIN}, {INT_MAX, -1, -INT_MAX},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ops::Divide(c.a, c.b), c.q) << c.a << " / " << c.b;
}

TEST(SoundScriptArithmetic, RandomInRangeTakesTheUnsignedModuloOfTheSpan)
{
    const struct {
        s32 low, high;
        u32 random;
        s32 value;
    } cases[] = {
        {10, 20, 0, 10}, {10, 20, 9, 19}, {10, 20, 10, 10}, {10, 20, 0xFFFFFFFFu, 15},
        {-5, 5, 7, -5 + 7}, {-5, 5, 13, -2},
        {4, 4, 12345, 4},                          // an empty range gives the low end
        {20, 10, 5, 25},                           // a reversed range: the span wraps to 2^32 - 10
        {INT_MIN, INT_MAX, 0xFFFFFFFFu, INT_MIN + s32(0xFFFFFFFFu % 0xFFFFFFFFu)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Ops::RandomInRange(c.low, c.high, c.random), c.value) << c.low << ".." << c.high << " " << c.random;
}

TEST(SoundScriptChoice, AOneEntryListGivesEntryZeroAndKeepsTheLastPick)
{
    s32 last = 3;
    u32 draws = 0;
    auto draw = [&draws] { ++draws; return 77u; };
    EXPECT_EQ(Ops::ChooseWithoutRepetition(1, last, draw), 0u);
    EXPECT_EQ(last, 3);
    EXPECT_EQ(draws, 1u);
}

TEST(SoundScriptChoice, ARepeatIsDrawnAgainAtMostFourTimes)
{
    // Five draws of the last pick in a row: the fifth stands.
    s32 last = 1;
    std::vector<u32> sequence = {1, 3, 5, 7, 9, 0};
    size_t next = 0;
    auto draw = [&] { return sequence[next++]; };
    EXPECT_EQ(Ops::ChooseWithoutRepetition(2, last, draw), 1u);
    EXPECT_EQ(next, 5u);
    EXPECT_EQ(last, 1);

    // A different entry on the third draw ends the drawing there.
    last = 1;
    sequence = {1, 3, 4, 9};
    next = 0;
    EXPECT_EQ(Ops::ChooseWithoutRepetition(2, last, draw), 0u);
    EXPECT_EQ(next, 3u);
    EXPECT_EQ(last, 0);

    // A first pick from the initial -1 is never a repeat.
    last = -1;
    sequence = {5};
    next = 0;
    EXPECT_EQ(Ops::ChooseWithoutRepetition(3, last, draw), 2u);
    EXPECT_EQ(last, 2);
}

using SoundListByNumber = AudioFixture;

TEST_F(SoundListByNumber, NumbersAreClampedToTheEventsLists)
{
    ERSoundEvent* event = Event(50, {{{1, 1}}, {{2, 2}}, {{3, 3}}});
    ASSERT_NE(event, nullptr);
    const struct {
        s32 number;
        u32 list;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {1000, 2}, {INT_MAX, 2}, {-1, 0}, {INT_MIN, 0}};
    for (const auto& c : cases) {
        const u32 handle = Ops::ListByNumber(*event, c.number);
        EXPECT_EQ(H::ListOf(*event, handle), &event->lists[c.list]) << c.number;
    }
    event->Destroy();

    // Without lists there is nothing to name: none, and the flags then read equal.
    ERSoundEvent* empty = Event(51, {});
    ASSERT_NE(empty, nullptr);
    for (s32 number : {0, 1, -1})
        EXPECT_EQ(Ops::ListByNumber(*empty, number), H::kNone) << number;
    empty->Destroy();
}

using SoundGroups = AudioFixture;

TEST_F(SoundGroups, IdsFromMinusTenTo1024HoldAnOwnerAndOthersAreRefused)
{
    SoundGroupTable table;
    ERSoundEvent* a = Event(52, {});
    ASSERT_NE(a, nullptr);
    for (s32 group : {-10, -1, 0, 1, 1024}) {
        EXPECT_EQ(table.Get(group), nullptr) << group;
        EXPECT_TRUE(table.Set(group, a)) << group;
        EXPECT_EQ(table.Get(group), a) << group;
    }
    for (s32 group : {-11, 1025, INT_MIN, INT_MAX}) {
        EXPECT_FALSE(SoundGroupTable::IsValid(group)) << group;
        EXPECT_FALSE(table.Set(group, a)) << group;
        EXPECT_EQ(table.Get(group), nullptr) << group;
    }
    // Neighbours of the ends are untouched by a refused id.
    EXPECT_EQ(table.Get(1023), nullptr);
    EXPECT_EQ(table.Get(-9), nullptr);
    table.Clear();
    EXPECT_EQ(table.Get(-10), nullptr);
    EXPECT_EQ(table.Get(1024), nullptr);
    a->Destroy();
}

}   // namespace soundscriptops_test
