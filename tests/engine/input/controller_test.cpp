/*
 * Feeds raw samples to a controller and checks the buttons, focus layers, sticks, actions and
 * rumble it reports. A frame opens with BeginSample, takes button words and axis values, and is
 * closed by Update; queries then read the finished frame, many of them through a focus handle that
 * decides which claimed buttons are hidden. Held buttons, repeat delays and stick positions carry
 * over to the next frame, so the order of frames inside a test matters. Focus handles, controller
 * numbers, the clock and the frame time are shared by the whole process.
 */
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>
#include "controller_clock.h"
#include "input/e_controller.h"

namespace controller_test {

// A controller whose pad answers and is ready.
struct ReadyController : EController {
    // Only the connected bit is set here. Rumble is accepted straight after construction and
    // refused once a test clears kControllerReady.
    ReadyController() { SetFlagBits(kControllerConnected); }
};

// One frame with the given button samples (and optionally a stick sample), then the frame step.
void Frame(EController& c, std::initializer_list<u32> samples)
{
    // Called once per frame, however many samples follow. Each word is compared with the one
    // before it, and the first with the last word of the previous frame, so edges add up over the
    // frame.
    c.BeginSample(true);
    for (u32 word : samples) {
        c.UpdateButtons(word);
    }
    c.Update();
}

// Runs a frame with no button down and one position for the given stick; axis 0 is x and axis 1 is
// y.
void StickFrame(EController& c, int stick, f32 x, f32 y)
{
    c.BeginSample(true);
    c.UpdateButtons(0);
    c.RecordAxis(stick, 0, x);
    c.RecordAxis(stick, 1, y);
    c.Update();
}


TEST(ControllerButtons, EdgesBetweenSamplesOfOneFrame)
{
    ReadyController c;
    // Pressed in one sample and released in the next: every mask shows it, and the first change was a press.
    Frame(c, { 0, kButtonA, 0 });
    const EControllerState& s = c.GetFrameState();
    // From 0 to A is a press and from A to 0 a release. Down and up gather the buttons seen in
    // that state in any sample, so A is in both and the two masks are not opposites.
    EXPECT_EQ(c.GetPressed(kNoFocus), kButtonA);
    EXPECT_EQ(c.GetReleased(kNoFocus), kButtonA);
    EXPECT_EQ(c.GetDown(kNoFocus), kButtonA);
    EXPECT_TRUE(c.GetUp(kNoFocus) & kButtonA);
    EXPECT_TRUE(s.GetFirstEdge(6));     // A is bit 6
    EXPECT_TRUE(s.GetChanged(6));

    // A press that never reaches a sample does not appear.
    Frame(c, { 0, 0 });
    EXPECT_EQ(c.GetDown(kNoFocus) | c.GetPressed(kNoFocus) | c.GetReleased(kNoFocus), 0u);
    // All 32 bits are up, including those no button in this test uses.
    EXPECT_EQ(c.GetUp(kNoFocus), 0xFFFFFFFFu);
    EXPECT_EQ(c.GetFrameState().changed, 0u);

    // Held into the frame, released and pressed again: the first change was a release.
    Frame(c, { kButtonB });
    Frame(c, { 0, kButtonB });
    // The first sample, 0, is compared with the B left over from the frame before, which makes a
    // release. A clear first edge means a release only together with the changed bit; without that
    // it means no change at all.
    EXPECT_FALSE(c.GetFrameState().GetFirstEdge(7));
    EXPECT_TRUE(c.GetFrameState().GetChanged(7));
    EXPECT_EQ(c.GetPressed(kNoFocus), kButtonB);
    EXPECT_EQ(c.GetReleased(kNoFocus), kButtonB);
}

TEST(ControllerButtons, HeldButtonRepeatsAfterTenThenEveryThreeFrames)
{
    ReadyController c;
    std::vector<int> frames;
    for (int frame = 0; frame < 20; ++frame) {
        Frame(c, { kButtonA });
        // The press itself counts as a repeat at frame 0. The next comes ten frames later, then
        // one every three: 10, 13, 16, 19.
        if (c.GetRepeated(kNoFocus) & kButtonA) {
            frames.push_back(frame);
        }
    }
    EXPECT_EQ(frames, (std::vector<int>{ 0, 10, 13, 16, 19 }));
    // Releasing restarts the delay.
    Frame(c, { 0 });
    // The new press repeats at once, as frame 0 did; one frame later the button is inside the
    // ten-frame delay again.
    Frame(c, { kButtonA });
    EXPECT_TRUE(c.IsRepeatedAll(kButtonA, kNoFocus));
    Frame(c, { kButtonA });
    EXPECT_FALSE(c.IsRepeatedAny(kButtonA, kNoFocus));
}

TEST(ControllerButtons, ConsumingTestsSucceedOncePerFrame)
{
    ReadyController c;
    Frame(c, { kButtonA | kButtonB });
    // X is not pressed, so the test for both fails, and a failed test must consume nothing: if it
    // took A, the next line would fail too.
    EXPECT_FALSE(c.TestAll(c.GetPressed(kNoFocus), true, kButtonA | kButtonX));
    // A alone satisfies this test and is now consumed, so the consuming test for A on the next
    // line is refused.
    EXPECT_TRUE(c.TestAny(c.GetPressed(kNoFocus), true, kButtonA | kButtonX));
    EXPECT_FALSE(c.TestAll(c.GetPressed(kNoFocus), true, kButtonA));
    EXPECT_TRUE(c.TestAll(c.GetPressed(kNoFocus), false, kButtonA));   // a plain test still answers
    Frame(c, { kButtonA | kButtonB });
    // A new frame forgets what was consumed. The buttons are only held now, no longer newly
    // pressed, so the down mask is tested.
    EXPECT_TRUE(c.TestAll(c.GetDown(kNoFocus), true, kButtonA | kButtonB));
}

TEST(ControllerButtons, InjectedInputAndClearedEdges)
{
    ReadyController c;
    c.BeginSample(true);
    // No button word is sampled in this frame; the state comes from the injection alone. A is bit
    // 6 and B bit 7, so the edge lands on bit 7.
    c.InjectPress(kButtonA | kButtonB);
    c.Update();
    EXPECT_EQ(c.GetPressed(kNoFocus), kButtonA | kButtonB);
    EXPECT_EQ(c.GetFrameState().now, kButtonA | kButtonB);
    EXPECT_TRUE(c.GetFrameState().GetFirstEdge(7));    // only the highest bit gets an edge
    EXPECT_FALSE(c.GetFrameState().GetChanged(6));

    c.BeginSample(true);
    // The current word carries over from the frame before, so taking B out of A and B leaves A.
    c.InjectRelease(kButtonB);
    c.Update();
    EXPECT_EQ(c.GetReleased(kNoFocus), kButtonB);
    EXPECT_EQ(c.GetFrameState().now, kButtonA);
    EXPECT_TRUE(c.GetFrameState().GetChanged(7));
    EXPECT_FALSE(c.GetFrameState().GetFirstEdge(7));

    // Clears the edges of both the published frame and the sampling state. HasInput below still
    // answers true, so it does not rest on edges alone.
    c.ClearEdges();
    EXPECT_EQ(c.GetReleased(kNoFocus) | c.GetPressed(kNoFocus), 0u);
    EXPECT_EQ(c.GetSamplingState().released, 0u);
    EXPECT_TRUE(c.HasInput());       // B is still down
}

// Needs a process of its own: focus handles are counted from 2 once a process, never restarted.
TEST(ControllerFocus, LayersOrderByPriorityAndClaimFromBelow)
{
    ReadyController c;
    // Layers are kept in rising priority with the top one last, and a new layer goes above its
    // equals. Pushed last with priority 3, "third" lands in slot 0 and moves the two with priority
    // 5 up to slots 1 and 2.
    const u32 first = c.PushFocus(kButtonA, "first", 5);
    const u32 second = c.PushFocus(kButtonB, "second", 5);
    const u32 third = c.PushFocus(kButtonX, "third", 3);
    EXPECT_EQ(first, 2u);            // 0 and 1 are never handles
    EXPECT_EQ(second, 3u);
    const EFocusStack& stack = c.GetFocusStack();
    ASSERT_EQ(stack.top, 2);
    EXPECT_EQ(stack.layers[0].handle, third);
    EXPECT_EQ(stack.layers[1].handle, first);
    EXPECT_EQ(stack.layers[2].handle, second);

    Frame(c, { kButtonA | kButtonB | kButtonX | kButtonY });
    // A layer loses the buttons claimed by layers above it, never its own. "first" loses B to
    // "second"; "third" loses A and B; a handle not on the stack loses A, B and X. kNoFocus skips
    // the filter.
    struct Case { u32 handle; u32 down; } cases[] = {
        { kNoFocus, kButtonA | kButtonB | kButtonX | kButtonY },
        { second, kButtonA | kButtonB | kButtonX | kButtonY },
        { first, kButtonA | kButtonX | kButtonY },
        { third, kButtonX | kButtonY },
        { 0, kButtonY },             // not a layer: everything claimed is hidden
        { 999, kButtonY },
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.GetDown(k.handle), k.down) << k.handle;
    }

    // Raising moves a layer above its equals; popping closes the gap.
    EXPECT_EQ(c.RaiseFocus(first), 2);
    EXPECT_EQ(stack.layers[1].handle, second);
    EXPECT_EQ(c.RaiseFocus(third), 0);      // the layers above it have higher priority
    // The 2 is not the slot of the popped layer, which was 1. Afterwards "first" moves down into
    // slot 1 and the vacated slot 2 gets handle 0.
    EXPECT_EQ(c.PopFocus(second), 2);
    EXPECT_EQ(stack.top, 1);
    EXPECT_EQ(stack.layers[1].handle, first);
    EXPECT_EQ(stack.layers[2].handle, 0u);
    // Both calls answer -1 for a handle that is no longer on the stack.
    EXPECT_EQ(c.PopFocus(second), -1);
    EXPECT_EQ(c.RaiseFocus(second), -1);
}

TEST(ControllerFocus, WithoutLayersEveryHandleSeesEverything)
{
    ReadyController c;
    Frame(c, { kButtonA | kButtonStart });
    // With no layer there is no claim, so even a handle that was never given out hides nothing.
    for (u32 handle : { kNoFocus, 0u, 7u }) {
        EXPECT_EQ(c.GetDown(handle), kButtonA | kButtonStart) << handle;
    }
}

TEST(ControllerFocus, ChangingTheStackHidesThatFrame)
{
    ReadyController c;
    Frame(c, { kButtonA });
    // Pushing a layer blanks the current frame for every handle, kNoFocus included, although this
    // layer claims nothing. Input shows again only after the next frame step, so code that changes
    // the stack must not expect to read buttons in the same frame.
    const u32 handle = c.PushFocus(0, "menu", 1);
    EXPECT_EQ(c.GetDown(kNoFocus), 0u);
    EXPECT_EQ(c.GetPressed(handle), 0u);
    EXPECT_EQ(c.GetUp(kNoFocus), 0u);    // ready: up cleared too
    Frame(c, { kButtonA });
    EXPECT_EQ(c.GetDown(handle), kButtonA);
    // Popping blanks the frame in the same way.
    c.PopFocus(handle);
    EXPECT_EQ(c.GetDown(kNoFocus), 0u);
}

TEST(ControllerFocus, ThirtyTwoLayersFit)
{
    ReadyController c;
    for (int i = 0; i < kMaxFocusLayers; ++i) {
        // Priorities cycle through 0, 1 and 2, so most layers are inserted in the middle of the
        // stack and not just added on top.
        ASSERT_NE(c.PushFocus(0, "layer", u32(i % 3)), 0u) << i;
    }
    // A full stack answers 0, which is never a valid handle, and leaves the layers alone: the top
    // index stays 31, the last of 32.
    EXPECT_EQ(c.PushFocus(0, "one too many", 0), 0u);
    EXPECT_EQ(c.GetFocusStack().top, 31);
    for (int i = 1; i <= c.GetFocusStack().top; ++i) {
        EXPECT_LE(c.GetFocusStack().layers[i - 1].priority, c.GetFocusStack().layers[i].priority);
    }
}

TEST(ControllerFocus, ClaimsAndActionClaims)
{
    ReadyController c;
    EControllerAction map[] = { { 4, kButtonX }, { 9, kButtonY | kButtonZ } };
    c.SetActionMap(map, 2);
    const u32 low = c.PushFocus(0, "low", 1);
    const u32 high = c.PushFocus(kButtonA, "high", 2);
    Frame(c, { kButtonA | kButtonB | kButtonX | kButtonY | kButtonZ });
    // SetClaim replaces the mask: B is hidden from "low" and A shows again. Unlike a push or pop,
    // it works on the current frame without blanking it.
    c.SetClaim(high, kButtonB);
    EXPECT_EQ(c.GetDown(low), kButtonA | kButtonX | kButtonY | kButtonZ);
    // The claim goes from B to A and B, then to A alone.
    c.AddClaim(high, kButtonA);
    c.RemoveClaim(high, kButtonB);
    EXPECT_EQ(c.GetClaimedAbove(low), kButtonA);
    const u32 ids[] = { 4, 9 };
    // Each id is turned into its buttons through the action map and added to the claim: 4 brings
    // X, 9 brings Y and Z. Releasing 9 takes only those two away again.
    c.ClaimActions(high, ids, 2);
    EXPECT_EQ(c.GetClaimedAbove(low), kButtonA | kButtonX | kButtonY | kButtonZ);
    c.ReleaseAction(high, 9);
    EXPECT_EQ(c.GetClaimedAbove(low), kButtonA | kButtonX);
    c.AddClaim(12345, kButtonB);        // unknown handle: nothing happens
    EXPECT_EQ(c.GetClaimedAbove(low), kButtonA | kButtonX);
}

TEST(ControllerSticks, ClaimingAStickHidesOnlyThatStick)
{
    ReadyController c;
    const u32 low = c.PushFocus(0, "game", 1);
    // Claiming one direction is enough to hide the whole stick: "low" reads exactly 0 on both axes
    // of stick 0, though only left is claimed.
    const u32 high = c.PushFocus(kButtonStick0Left, "menu", 2);
    c.BeginSample(true);
    c.UpdateButtons(0);
    c.RecordAxis(0, 0, 0.5f);
    c.RecordAxis(0, 1, -0.25f);
    c.RecordAxis(1, 0, 0.75f);
    c.Update();
    EXPECT_EQ(c.GetStick(0, 0, low), 0.0f);
    EXPECT_EQ(c.GetStick(0, 1, low), 0.0f);
    EXPECT_TRUE(c.IsStickClaimed(0, low));
    EXPECT_FALSE(c.IsStickClaimed(1, low));
    EXPECT_EQ(c.GetStick(1, 0, low), 0.75f);
    EXPECT_EQ(c.GetStick(0, 0, high), 0.5f);
    EXPECT_EQ(c.GetStick(0, 1, kNoFocus), -0.25f);
}

TEST(ControllerSticks, FarthestSampleWinsAndCrossingsAreFlagged)
{
    ReadyController c;
    StickFrame(c, 0, 0.5f, 0.0f);
    c.BeginSample(true);
    c.RecordAxis(0, 0, 0.7f);       // 0.2 from last frame
    // Distance is measured from the last frame's 0.5, not from the sample before. The 0.6 that
    // follows is only 0.1 away, so the last sample does not replace 0.1.
    c.RecordAxis(0, 0, 0.1f);       // 0.4 away: wins
    c.RecordAxis(0, 0, 0.6f);
    c.Update();
    const EControllerState& s = c.GetFrameState();
    EXPECT_FLOAT_EQ(s.axis[0], 0.1f);
    // The delta is 0.1 - 0.5 = -0.4. Both values are positive, so no crossing of zero is flagged
    // until the move to -0.3 below.
    EXPECT_FLOAT_EQ(s.axisDelta[0], -0.4f);
    EXPECT_EQ(s.axisCrossed[0], 0u);
    EXPECT_FLOAT_EQ(c.GetPreviousStick(0, 0, kNoFocus), 0.5f);

    StickFrame(c, 0, -0.3f, 0.0f);
    EXPECT_EQ(c.GetFrameState().axisCrossed[0], 1u);
    EXPECT_EQ(c.GetFrameState().axisCrossed[1], 1u);     // resting at 0 counts as touching it
}

TEST(ControllerSticks, MovementThresholdSwapAndScale)
{
    ReadyController c;
    StickFrame(c, 1, 0.2f, 0.4f);
    StickFrame(c, 1, 0.3f, 0.4f);
    // Only x moved, by 0.3 - 0.2 = 0.1, which lies above 0.05 and below 0.2.
    EXPECT_TRUE(c.StickMoved(1, kNoFocus, 0.05f));
    EXPECT_FALSE(c.StickMoved(1, kNoFocus, 0.2f));
    StickFrame(c, 1, 0.3f, 0.4f);
    EXPECT_TRUE(c.StickMoved(1, kNoFocus, 0.0f));       // threshold 0: always moved
    EXPECT_TRUE(c.StickMoved(0, kNoFocus, 0.0f));

    // With the swap, axis 0 reads the stored y, 0.4, and gets its scale of -1; axis 1 reads the
    // stored x, 0.3, unscaled. Once the swap is off, the scale shows on axis 1.
    c.SetAxisSwap(1, 1);
    c.SetAxisScale(1, 1, -1);        // belongs to the stored y slot, whichever axis reads it
    EXPECT_FLOAT_EQ(c.GetStick(1, 0, kNoFocus), -0.4f);
    EXPECT_FLOAT_EQ(c.GetStick(1, 1, kNoFocus), 0.3f);
    c.SetAxisSwap(1, 0);
    EXPECT_FLOAT_EQ(c.GetStick(1, 1, kNoFocus), -0.4f);
    // No button is down here, so a deflected stick is enough for HasInput.
    EXPECT_TRUE(c.HasInput());
}

TEST(ControllerActions, EntriesOfOneIdAreAlternatives)
{
    ReadyController c;
    // Id 7 has two entries, A with B as a chord or X alone. The ids are out of order on purpose,
    // because SetActionMap has to sort them.
    EControllerAction map[] = {
        { 9, kButtonStart }, { 7, kButtonA | kButtonB }, { 0, kButtonY }, { 7, kButtonX }, { 3, kButtonZ },
    };
    c.SetActionMap(map, 5);
    for (int i = 1; i < 5; ++i) {
        EXPECT_LE(map[i - 1].id, map[i].id);     // sorted in the caller's table
    }
    // The mask joins the buttons of every entry with this id, so it cannot tell a chord from an
    // alternative.
    EXPECT_EQ(c.ActionMask(7), kButtonA | kButtonB | kButtonX);
    EXPECT_EQ(c.ActionMask(0), 0u);              // id 0 is never found
    EXPECT_EQ(c.ActionMask(8), 0u);

    struct Case {
        std::initializer_list<u32> before;   // the frame before
        std::initializer_list<u32> samples;
        bool pressed;
        bool held;
    } cases[] = {
        { { 0 }, { kButtonX }, true, true },
        { { 0 }, { kButtonA | kButtonB }, true, true },
        { { kButtonA }, { kButtonA | kButtonB }, true, true },   // B completes the chord
        { { 0 }, { kButtonA }, false, false },
        { { kButtonA | kButtonB }, { kButtonA | kButtonB }, false, true },
        { { 0 }, { kButtonY }, false, false },
    };
    // The "before" frame sets what is already held, so a case does not depend on the one before
    // it. From A to A with B, the chord is complete and B is new, so the action counts as pressed;
    // A alone leaves it incomplete.
    for (const Case& k : cases) {
        Frame(c, k.before);
        Frame(c, k.samples);
        EXPECT_EQ(c.IsActionPressed(7, kNoFocus), k.pressed);
        EXPECT_EQ(c.IsActionHeld(7, kNoFocus), k.held);
    }

    Frame(c, { kButtonX });
    Frame(c, { 0 });
    EXPECT_TRUE(c.IsActionReleased(7, kNoFocus));
    EXPECT_TRUE(c.IsActionUp(7, kNoFocus));
    EXPECT_FALSE(c.IsActionUp(3, kNoFocus) && c.IsActionHeld(3, kNoFocus));

    Frame(c, { kButtonX });
    // Asks for consumption, so the same question fails on the next line. IsActionRepeated still
    // answers true afterwards, since a press frame counts as a repeat.
    EXPECT_TRUE(c.TestAction(7, c.GetPressed(kNoFocus), c.GetDown(kNoFocus), true));
    EXPECT_FALSE(c.TestAction(7, c.GetPressed(kNoFocus), c.GetDown(kNoFocus), true));
    EXPECT_TRUE(c.IsActionRepeated(7, kNoFocus));
    EXPECT_FALSE(c.IsActionPressed(99, kNoFocus));
}

TEST(ControllerRumble, RefusedUnlessReadyAndActive)
{
    ReadyController c;
    // Nothing has been started yet; the answer of 0 does not stop the start on the next line.
    EXPECT_EQ(c.HasRumble(), 0u);
    EXPECT_EQ(c.RumbleBoth(0.5f, 0.25f, 1.0f, 2.0f), 1u);
    EXPECT_EQ(c.IsRumbling0(), 1u);
    EXPECT_EQ(c.IsRumbling1(), 1u);
    EXPECT_EQ(c.StopRumble(), 1u);
    EXPECT_EQ(c.IsRumbling0() | c.IsRumbling1(), 0u);
    // Stopping clears the remaining time as well as the strength.
    EXPECT_EQ(c.GetRumbleTime(1), 0.0f);

    // Not ready: starting and stopping are refused, but the timed form keeps its time.
    c.ClearFlagBits(kControllerReady);
    EXPECT_EQ(c.SetRumble0(1.0f), 0u);
    EXPECT_EQ(c.Rumble1(1.0f, 3.0f), 0u);
    // A time left over does not mean the motor runs: the strength stays 0.
    EXPECT_EQ(c.GetRumbleTime(1), 3.0f);
    EXPECT_EQ(c.GetRumbleStrength(1), 0.0f);
    EXPECT_EQ(c.StopRumble0(), 0u);
    EXPECT_EQ(c.SetRumbleBoth(1.0f, 1.0f), 0u);
}

TEST(ControllerRumble, TimersRunDownWithTheFrameTime)
{
    ReadyController c;
    // UpdateRumble takes this much off a timer per call, so 0.5 lasts two calls. These values are
    // exact in binary, which allows plain equality below.
    SetControllerFrameTime(0.25f);
    ASSERT_EQ(c.Rumble0(1.0f, 0.5f), 1u);
    ASSERT_EQ(c.SetRumble1(0.5f), 1u);      // no timer: runs until stopped
    c.UpdateRumble();
    EXPECT_EQ(c.GetRumbleTime(0), 0.25f);
    EXPECT_EQ(c.IsRumbling0(), 1u);
    c.UpdateRumble();
    EXPECT_EQ(c.GetRumbleTime(0), 0.0f);
    EXPECT_EQ(c.IsRumbling0(), 0u);
    EXPECT_EQ(c.IsRumbling1(), 1u);

    // Pause keeps both channels for ResumeRumble.
    ASSERT_EQ(c.Rumble0(0.75f, 2.0f), 1u);
    c.PauseRumble();
    EXPECT_EQ(c.IsRumbling0() | c.IsRumbling1(), 0u);
    c.ResumeRumble();
    EXPECT_EQ(c.GetRumbleStrength(0), 0.75f);
    EXPECT_EQ(c.GetRumbleTime(0), 2.0f);
    EXPECT_EQ(c.GetRumbleStrength(1), 0.5f);
    // Channel 1 comes back with a time of 0, which still means no time limit.
    EXPECT_EQ(c.GetRumbleTime(1), 0.0f);
}

// Needs a process of its own: controllers are numbered once a process, and only the first four keep an
// activity time.
TEST(ControllerRumble, IdleAfterThirtySecondsWithoutAHeldButton)
{
    ReadyController c;
    // Restarted before the first frame so that the activity times below count from 0.
    ResetControllerClock();
    Frame(c, { kButtonA });
    SetControllerClock(1.0f);
    Frame(c, { kButtonA });        // held beyond its press frame: stamps 1.0
    EXPECT_EQ(EController::GetActivityTime(c.GetIndex()), 1.0f);
    // 31 - 1 = 30 seconds since the stamp, and the limit itself still counts as active; at 31.5
    // the gap is 30.5 and the controller is idle.
    SetControllerClock(31.0f);
    Frame(c, { 0 });
    EXPECT_EQ(c.IsActive(), 1u);   // exactly 30 seconds
    SetControllerClock(31.5f);
    Frame(c, { 0 });
    EXPECT_EQ(c.IsActive(), 0u);
    EXPECT_EQ(c.Rumble0(1.0f, 1.0f), 0u);
    // A refusal for being idle keeps no time, unlike a refusal for not being ready.
    EXPECT_EQ(c.GetRumbleTime(0), 0.0f);

    // A press alone does not wake it; holding does.
    Frame(c, { kButtonB });
    EXPECT_EQ(c.IsActive(), 0u);
    Frame(c, { kButtonB });
    EXPECT_EQ(c.IsActive(), 1u);
    EXPECT_EQ(c.SetRumble0(1.0f), 1u);
}

TEST(ControllerSampling, ResetSamplingReportsNothingDown)
{
    ReadyController c;
    Frame(c, { kButtonA });
    c.ClearFlagBits(kControllerConnected);
    // Stands in for BeginSample: no sample follows, and Update publishes the emptied state, so the
    // A held in the last frame is gone.
    c.ResetSampling();
    c.Update();
    EXPECT_EQ(c.GetDown(kNoFocus), 0u);
    EXPECT_EQ(c.GetUp(kNoFocus), 0xFFFFFFFFu);    // not ready: every button up
    EXPECT_FALSE(c.HasInput());
}

} // namespace controller_test
