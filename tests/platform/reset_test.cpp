/*
 * Presses and releases a simulated reset button, and restarts the system with a changed memory
 * card. OnReset records its calls in globals that the button cases read back, so those counts must
 * start at zero in every case. The restart ends the process, so it runs in a death test's child,
 * and the parent then mounts the same card directory to see what was saved.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "case_reset.h"
#include "scratch_dir.h"
#include "sdk_card.h"
#include "sdk_os.h"
#include "sdk_test.h"
#include "sub_host.h"
#include "sub_internal.h"

namespace reset_test {

int  gCalls;
bool gHeldInCallback;
bool gInInterrupt;

void ForgetCalls()
{
    gCalls = 0;
    gHeldInCallback = gInInterrupt = false;
}
// The initialiser runs for its side effect, handing ForgetCalls over before the tests start. The
// interrupt case relies on it, expecting a count of 0 without clearing anything itself.
const bool kCallsReset = casereset::AfterEachCase(&ForgetCalls);

void OnReset()
{
    ++gCalls;
    gHeldInCallback = OSGetResetButtonState() != FALSE;
    gInInterrupt = SubInInterrupt();
}

void OtherCallback() {}

TEST(ResetButton, EachEdgeTakesTheInstalledCallbackOnce)
{
    EXPECT_EQ(OSSetResetCallback(OnReset), nullptr);
    EXPECT_FALSE(OSGetResetButtonState());

    SubPressResetButton();
    EXPECT_EQ(gCalls, 1);
    EXPECT_TRUE(gHeldInCallback);
    EXPECT_TRUE(gInInterrupt);
    EXPECT_TRUE(OSGetResetButtonState());

    SubPressResetButton();   // already down: no edge
    SubReleaseResetButton(); // the callback was taken by the press
    EXPECT_EQ(gCalls, 1);
    EXPECT_FALSE(OSGetResetButtonState());

    EXPECT_EQ(OSSetResetCallback(OnReset), nullptr) << "the press took the callback out";
    SubReleaseResetButton(); // already up: no edge
    EXPECT_EQ(gCalls, 1);
    SubPressResetButton();
    EXPECT_EQ(gCalls, 2);
    EXPECT_EQ(OSSetResetCallback(OtherCallback), nullptr);
    EXPECT_EQ(OSSetResetCallback(nullptr), OtherCallback);
}

TEST(ResetButton, AnEdgeWhileInterruptsAreDisabledWaitsForThem)
{
    OSSetResetCallback(OnReset);
    BOOL level = OSDisableInterrupts();
    SubPressResetButton();
    EXPECT_EQ(gCalls, 0);
    // The held-back edge is delivered inside this call, since the count is checked straight after
    // it.
    OSRestoreInterrupts(level);
    EXPECT_EQ(gCalls, 1);
}

void ResetWithAChangedCard(const std::string& cards)
{
    SubConfig().cardsDir = cards;
    static u8 work[CARD_WORKAREA_SIZE];
    CARDMount(0, work, nullptr);
    CARDFileInfo info;
    CARDCreate(0, "kept", CARD_SECTOR_SIZE, &info);
    OSResetSystem(1, 0, FALSE);
}

TEST(ResetSystemDeath, AResetWritesTheCardsLogsItsKindAndEndsTheProcess)
{
    // The death test's child runs this body again: it must find the parent's directory, not make its own.
    const char* inherited = std::getenv("RESET_TEST_CARDS");
    std::string cards = inherited ? inherited : MakeScratchDir("resetcards");
    // Set before the death test starts its child, which inherits the environment and so finds the
    // same directory.
    setenv("RESET_TEST_CARDS", cards.c_str(), 1);
    EXPECT_EXIT(ResetWithAChangedCard(cards), testing::ExitedWithCode(0), "hot reset \\(kind 1\\), code 0");
    // ResetWithAChangedCard set this only in the child, whose memory is separate from the
    // parent's.
    SubConfig().cardsDir = cards;
    static u8 work[CARD_WORKAREA_SIZE];
    ASSERT_EQ(CARDMount(0, work, nullptr), CARD_RESULT_READY);
    CARDFileInfo info;
    EXPECT_EQ(CARDOpen(0, "kept", &info), CARD_RESULT_READY) << "the card was written before the reset";
    CARDUnmount(0);
}

} // namespace reset_test
