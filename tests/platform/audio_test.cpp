// Audio output: DMA callbacks timed by the buffer length, and the mixer that keeps the DMA going.
#include <gtest/gtest.h>

#include "case_reset.h"
#include "sdk_ai.h"
#include "sdk_test.h"

namespace audio_test {

u32 gRounds;
void CountRound() { ++gRounds; }
void ForgetRounds() { gRounds = 0; }
// The second case expects exactly 4 rounds, so the 9 counted by the first must be gone before it
// starts.
const bool kRoundsReset = casereset::AfterEachCase(&ForgetRounds);

alignas(32) u8 gBuffer[1280];

TEST(Audio, ABufferRaisesTheDmaInterruptEachTimeItHasPlayed)
{
    AIInit(nullptr);
    EXPECT_EQ(AIRegisterDMACallback(CountRound), nullptr);
    AIInitDMA(reinterpret_cast<uintptr_t>(gBuffer), 1280);   // 10 ms at 32 kHz stereo
    AIStartDMA();
    // 320 stereo pairs last 10 ms, so 95 ms holds nine whole buffers; the tenth is half played and
    // raises nothing.
    SubAdvanceTime(OSMillisecondsToTicks(95));
    EXPECT_EQ(gRounds, 9u);
    AIStopDMA();
    SubAdvanceTime(OSMillisecondsToTicks(100));
    EXPECT_EQ(gRounds, 9u) << "stopped";
}

TEST(Audio, TheMixerDrivesTheDmaAndHandsItsCallbackToWhoeverTakesOver)
{
    AXInit();
    AXSetMode(AX_MODE_DPL2);
    MIXInit();
    MIXSetSoundMode(MIX_SOUND_MODE_DPL2);
    EXPECT_EQ(AXGetMode(), AX_MODE_DPL2);
    EXPECT_EQ(MIXGetSoundMode(), MIX_SOUND_MODE_DPL2);
    SubAdvanceTime(OSMillisecondsToTicks(52));
    EXPECT_EQ(SubGetCallCount("AX frame"), 10u) << "a frame every 5 ms";

    // Registration returns the previous callback, kept here so the mixer can be put back below.
    AIDCallback mixer = AIRegisterDMACallback(CountRound);
    ASSERT_NE(mixer, nullptr);
    // Four rounds in 20 ms show the DMA still running on the mixer's 5 ms buffers after the
    // callback changed hands.
    SubAdvanceTime(OSMillisecondsToTicks(20));
    EXPECT_EQ(gRounds, 4u);
    EXPECT_EQ(SubGetCallCount("AX frame"), 10u) << "the mixer's callback is no longer called";
    EXPECT_EQ(AIRegisterDMACallback(mixer), CountRound);
    AXInit();
    EXPECT_EQ(SubGetCallCount("AIStartDMA"), 1u) << "a second AXInit starts nothing";
}

} // namespace audio_test
