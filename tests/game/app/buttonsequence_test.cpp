// The button-sequence detector against the registry's own cheat table.
#include <gtest/gtest.h>

#include <vector>

#include "app/buttonsequence.h"
#include "input/e_controller.h"
#include "registry/gameregistry.h"
#include "sdk_os.h"
#include "sdk_test.h"
#include "threads/e_timer.h"

namespace buttonsequence_test {

constexpr u16 kPadA = 0x0100, kPadB = 0x0200, kPadX = 0x0400, kPadY = 0x0800;
constexpr u16 kPadL = 0x0040, kPadR = 0x0020, kPadZ = 0x0010, kPadUp = 0x0008;
constexpr u16 kPadLeft = 0x0001, kPadRight = 0x0002;
constexpr u16 kStart = 0x1000;   // outside the sequence-button mask

// Sequence 2 of the table: six presses.
const std::vector<u16> kSixPresses = {kPadZ, kPadL, kPadLeft, kPadRight, kPadX, kPadY};

class ButtonSequenceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The detector keeps no table of its own: the mask and the sequences come from the
        // registry passed with the press, so the table must be built first.
        registry.BuildCheatTable();
        detector.Clear();
    }

    // Presses the buttons 100 ms apart from `start`; the answers of each press.
    std::vector<bool> Enter(const std::vector<u16>& presses, f32 start = 5000.0f, f32 gap = 100.0f)
    {
        std::vector<bool> answers;
        for (size_t i = 0; i < presses.size(); ++i)
            answers.push_back(detector.OnPress(presses[i], start + f32(i) * gap, registry));
        return answers;
    }

    GameRegistry           registry;
    ButtonSequenceDetector detector;
};

TEST_F(ButtonSequenceTest, TheRegistryTableHoldsTheMaskTheSequencesAndTheirButtons)
{
    // Entry 0 is the mask of accepted buttons, followed by sequences of six presses and then one
    // button set per sequence. Sequence 2 starts at 1 + 2 * 6 = 13 and ends at 18. The sets start
    // at 1 + 66, after eleven sequences, so its set is entry 69.
    const u16* table = registry.GetCheatTable();
    EXPECT_NE(table[0] & kPadZ, 0);
    EXPECT_EQ(table[0] & kStart, 0);
    EXPECT_EQ(table[1 + 2 * 6 + 5], kPadY);
    EXPECT_EQ(table[1 + 66 + 2], kPadZ | kPadL | kPadLeft | kPadRight | kPadX | kPadY);
}

TEST_F(ButtonSequenceTest, AnExactSequenceTogglesItsOptionOnceAndEmptiesTheRing)
{
    const std::vector<bool> answers = Enter(kSixPresses);
    EXPECT_EQ(answers, (std::vector<bool>{false, false, false, false, false, true}));
    // The bit number is the index of the sequence. The match empties the ring, so the same presses
    // must be entered in full to toggle the option back.
    EXPECT_EQ(registry.GetCheatBits(), 1u << 2);
    EXPECT_EQ(detector.GetRingPosition(), 0);
    for (u32 i = 0; i < ButtonSequenceDetector::kRingSize; ++i)
        EXPECT_EQ(detector.GetRing()[i], 0) << i;
    // Entered again, the option goes off.
    Enter(kSixPresses, 9000.0f);
    EXPECT_EQ(registry.GetCheatBits(), 0u);
}

TEST_F(ButtonSequenceTest, ShortSequencesEndAtTheirFirstZeroAndTheComparisonMayWrap)
{
    // Sequence 0 is L, R, Up, Up, A: five presses.
    struct Case {
        // In both cases the match starts at slot 2 and reads slots 2, 3, 4, 5 and 0. With two
        // stray presses the final A is the seventh press and overwrites the B in slot 0; in the
        // other case the A has been in slot 0 since the first press, and the second Up completes
        // the sequence.
        const char*       what;
        std::vector<u16>  presses;
        std::vector<bool> answers;
    } cases[] = {
        {"after two stray presses, the ring wrapping", {kPadB, kPadB, kPadL, kPadR, kPadUp, kPadUp, kPadA},
         {false, false, false, false, false, false, true}},
        // The comparison runs on past the newest press into the oldest: an A entered first completes it.
        {"wrapping into the oldest press", {kPadA, kPadX, kPadL, kPadR, kPadUp, kPadUp},
         {false, false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This registry hides the fixture's, so the options start at 0 in each case and a toggle
        // cannot undo the one before.
        GameRegistry registry;
        registry.BuildCheatTable();
        detector.Clear();
        std::vector<bool> answers;
        for (size_t i = 0; i < c.presses.size(); ++i)
            answers.push_back(detector.OnPress(c.presses[i], 30000.0f + f32(i) * 100.0f, registry));
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(registry.GetCheatBits(), 1u << 0);
    }
}

TEST_F(ButtonSequenceTest, WhatStartsANewRing)
{
    struct Case {
        const char* what;
        u16         interruption;   // pressed after the first three presses
        f32         lateGap;        // the gap before the fourth press
    } cases[] = {
        {"two buttons in one frame", u16(kPadA | kPadB), 100.0f},
        {"a button outside the mask", kStart, 100.0f},
        {"no button at all", 0, 100.0f},
        {"a pause of 1.1 s", 0xFFFF, 1100.0f},
        {"a pause of exactly a second", 0xFFFF, 1000.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GameRegistry registry;
        registry.BuildCheatTable();
        detector.Clear();
        f32 now = 20000.0f;
        for (size_t i = 0; i < 3; ++i, now += 100.0f)
            EXPECT_FALSE(detector.OnPress(kSixPresses[i], now, registry));
        // 0xFFFF stands for no interrupting press; those cases test the pause alone.
        if (c.interruption != 0xFFFF) {
            EXPECT_FALSE(detector.OnPress(c.interruption, now, registry));
        }
        // The loop has already added 100 ms after the third press. For a gap of 1000 the third
        // press is at 20200, now is 20300, and adding 900 puts the fourth at 21200. A pause of
        // exactly 1000 ms already starts a new ring.
        now += c.lateGap - 100.0f;
        for (size_t i = 3; i < 6; ++i, now += 100.0f)
            EXPECT_FALSE(detector.OnPress(kSixPresses[i], now, registry));
        EXPECT_EQ(registry.GetCheatBits(), 0u) << "no match";
        // The late press began the new ring: it and the two after it are all that is there.
        EXPECT_EQ(detector.GetRing()[0], kSixPresses[3]);
        EXPECT_EQ(detector.GetRingPosition(), 3);
        EXPECT_EQ(detector.GetRing()[3], 0);
    }
}

TEST_F(ButtonSequenceTest, PressesAreReadFromTheControllerOnTheTimersClock)
{
    ASSERT_NE(gTimer, nullptr);
    // This form of OnPress takes no registry and uses the global one, which is put back at the end
    // for the tests that follow.
    GameRegistry* previous = gGameRegistry;
    gGameRegistry = &registry;
    EController controller;
    detector.StartTimer();
    SubAdvanceTime(OSMillisecondsToTicks(1500));
    bool matched = false;
    for (u16 button : kSixPresses) {
        controller.ClearButtons();
        controller.InjectPress(button);
        controller.Update();
        matched = detector.OnPress(controller);
        // 200 ms stays below the one-second limit, so the six presses share one ring.
        SubAdvanceTime(OSMillisecondsToTicks(200));
    }
    EXPECT_TRUE(matched);
    EXPECT_EQ(registry.GetCheatBits(), 1u << 2);
    gGameRegistry = previous;
}

} // namespace buttonsequence_test
