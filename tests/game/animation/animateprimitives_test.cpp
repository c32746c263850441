// The animate primitives through a person of the simulation, its character code's controller and the
// engine's animation player: modes, the asynchronous load with its two log lines, the value-event loop
// forwards and backwards, the tree errors, preloading, the carry and fx overlays, the idle-animate
// primitive's interruptible loop and the resume of a saved run.
#include "animation_fixture.h"

namespace animateprimitives_test {

using namespace animationtest;
using AnimatePrimitivesTest = PersonAnimationTest;

TEST(AnimateOperandsTest, TheModeComesFromByteThreeOrTheFlags)
{
    // With byte 3 at zero the flags decide: 0x01 adds 1 and 0x10 adds 2, so 0x11 gives 3. Any
    // other byte 3 gives its value plus 3 and the flags no longer matter, as the two rows with
    // byte 3 at 2 show. Modes 0 to 6 are effective as they stand, while 9 and 23 fall back to 0.
    const struct {
        u8  subMode, flags;
        s32 mode, effective;
    } cases[] = {
        {0, 0x00, 0, 0}, {0, 0x01, 1, 1}, {0, 0x10, 2, 2}, {0, 0x11, 3, 3}, {1, 0x00, 4, 4},
        {2, 0x00, 5, 5}, {2, 0x11, 5, 5}, {3, 0x00, 6, 6}, {6, 0x00, 9, 0}, {20, 0x00, 23, 0},
    };
    for (const auto& k : cases) {
        Node node;
        node.subMode = k.subMode;
        node.flags = k.flags;
        // The operands travel as four 16-bit words; the node packs them and From unpacks them, so
        // each case is a round trip.
        s16 words[4];
        node.Words(words);
        const AnimateOperands op = AnimateOperands::From(words);
        EXPECT_EQ(op.Mode(), k.mode) << "byte 3 " << int(k.subMode) << " flags " << int(k.flags);
        EXPECT_EQ(animate::Effective(op.Mode()), k.effective);
    }
    // The fields hold different values, so two swapped ones would show. The negative index and
    // event count check that the sign survives the packing, and 0x85 that the top flag bit does.
    Node all{.index = -2, .local = 3, .subMode = 4, .table = 2, .flags = 0x85, .events = -1, .partner = 9};
    s16 words[4];
    all.Words(words);
    const AnimateOperands op = AnimateOperands::From(words);
    EXPECT_EQ(op.index, -2);
    EXPECT_EQ(op.local, 3);
    EXPECT_EQ(op.table, 2);
    EXPECT_EQ(op.flags, 0x85);
    EXPECT_EQ(op.events, -1);
    EXPECT_EQ(op.partner, 9);
}

TEST_F(AnimatePrimitivesTest, AnAnimationNotLoadedYieldsLogsStartAndEndOnceEachAndThenStarts)
{
    Frame frame(1, 0);
    const Node node{.index = 3};
    {
        heaptest::LogCapture log;
        // The first call asks for the load and the second finds it pending. Both yield, but the
        // start line is logged once, because a pending load is not requested again.
        EXPECT_EQ(Animate(node, frame.get()), animate::kYield);
        EXPECT_EQ(Animate(node, frame.get()), animate::kYield) << "still loading";
        EXPECT_EQ(log.Text(), "Async load started: 00000A13\n");
    }
    // The controller remembers the id it waits for, and one load is registered; both are cleared
    // once the animation is found loaded.
    EXPECT_EQ(c->pendingLoadId, kLate);
    EXPECT_EQ(KinAnimLoads::Count(), 1u);
    ERAnim* late = MakeAnim(kLate);
    gAnimationSet.AddRef(late);   // the reference the load's request holds
    {
        heaptest::LogCapture log;
        // This one call notices the loaded animation, logs the end of the load and starts the
        // track. It still yields, since the node is not done until the animation has played out.
        EXPECT_EQ(Animate(node, frame.get()), animate::kYield) << "started, playing";
        EXPECT_NE(log.Text().find("Async load ended: 00000A13\n"), std::string::npos) << log.Text();
        EXPECT_EQ(log.Text().find("Async load started"), std::string::npos);
        EXPECT_NE(log.Text().find("Starting skill: 00000A13\n"), std::string::npos);
    }
    EXPECT_EQ(c->pendingLoadId, 0u);
    EXPECT_EQ(KinAnimLoads::Count(), 0u);
    EXPECT_EQ(Player()->GetTrackAnimId(animate::kTrackMain), kLate);
    EXPECT_EQ(c->saved.runningMainAnimId, kLate);
    EXPECT_EQ(c->saved.animateInProgress, 1u);
    RunToTheEnd();
    // The run is over, so the node ends true and clears its progress mark and the running id; the
    // next call would start a new run.
    EXPECT_EQ(Animate(node, frame.get()), animate::kTrue);
    EXPECT_EQ(c->saved.animateInProgress, 0u);
    EXPECT_EQ(c->saved.runningMainAnimId, 0u);
}

// The value-event loop: the node starts its animation (and yields), then each row the value the animation's
// events queue before the node runs again (-1 none, -2 the animation runs to its end first) and what the
// node gives and stores.
TEST_F(AnimatePrimitivesTest, ValueEventsComeBackInOrderAndTheNodeEndsTrueOnceAllAreBack)
{
    // One call of the node after its start. A result of 0 hands back a value, 2 means nothing to
    // hand back yet, and 1 ends the run.
    struct Step {
        s32 queued;      // -1 none; -2: the animation runs to its end first
        s64 result;
        s16 stored;      // -7: unchanged
    };
    // With two events due, the values 0 and 1 are expected in that order, or 1 and 0 with flag
    // 0x02. In "none came" the animation ends with both outstanding, so the next calls hand out 0,
    // then 1, and the one after ends true. A value 1 arriving while 0 is due is dropped, and 250
    // passes at any time without advancing the expected value.
    const struct {
        const char*       name;
        u8                flags;
        std::vector<Step> steps;
    } cases[] = {
        {"forwards", 0x00, {{0, 0, 0}, {1, 0, 1}, {-1, 2, 1}, {-2, 1, 1}}},
        {"backwards", 0x02, {{1, 0, 1}, {0, 0, 0}, {-2, 1, 0}}},
        {"none came", 0x00, {{-1, 2, -7}, {-2, 0, 0}, {-1, 0, 1}, {-1, 1, 1}}},
        {"one came", 0x00, {{0, 0, 0}, {-2, 0, 1}, {-1, 1, 1}}},
        {"out of order dropped", 0x00, {{1, 2, -7}, {0, 0, 0}, {1, 0, 1}, {-2, 1, 1}}},
        {"250 unchecked", 0x00, {{250, 0, 250}, {0, 0, 0}, {250, 0, 250}, {1, 0, 1}, {-2, 1, 1}}},
    };
    for (const auto& k : cases) {
        Frame frame(2, 0);
        Node node{.index = 1, .flags = k.flags, .events = 2};
        // Clearing the progress mark makes the next call start a new run, even if an earlier case
        // failed halfway.
        c->saved.animateInProgress = 0;
        ASSERT_EQ(Animate(node, frame.get()), animate::kYield) << k.name;
        // The fixture's frames start out filled with -7, so this shows that starting the animation
        // stores nothing.
        EXPECT_EQ(frame->GetArguments()[0], -7) << k.name;
        for (const Step& step : k.steps) {
            // The animation is ended before the call, so the node sees a finished track with
            // values possibly still due.
            if (step.queued == -2)
                RunToTheEnd();
            else if (step.queued >= 0)
                c->eventValues.push_back(u32(step.queued));
            EXPECT_EQ(Animate(node, frame.get()), step.result) << k.name << " after " << step.queued;
            EXPECT_EQ(frame->GetArguments()[0], step.stored) << k.name << " after " << step.queued;
        }
        EXPECT_EQ(c->saved.animateInProgress, 0u) << k.name;
    }
}

TEST_F(AnimatePrimitivesTest, WithFlagTwentyValuesGoToTheLocalOfByteTwo)
{
    Frame frame(1, 3);
    // Flag 0x20 sends the value to a local instead of argument 0. Local 2 needs a frame with at
    // least three locals, which this one has.
    const Node node{.index = 1, .local = 2, .flags = 0x20, .events = 1};
    ASSERT_EQ(Animate(node, frame.get()), animate::kYield);
    c->eventValues.push_back(0);
    EXPECT_EQ(Animate(node, frame.get()), animate::kFalse);
    EXPECT_EQ(frame->GetLocals()[2], 0);
    EXPECT_EQ(frame->GetArguments()[0], -7) << "the argument is left alone";

    Frame small(1, 2);
    // The first run handed back its value but has not ended, so the mark is cleared to let the
    // second frame start afresh.
    c->saved.animateInProgress = 0;
    // The start succeeds although the local does not exist; the index is checked when a value is
    // about to be stored, so the error comes with the first event.
    ASSERT_EQ(Animate(node, small.get()), animate::kYield);
    c->eventValues.push_back(0);
    EXPECT_EQ(Animate(node, small.get()), animate::kError) << "local 2 beyond the frame's two";
    EXPECT_EQ(ErrorCode(), animate::kErrorIndex);
}

TEST_F(AnimatePrimitivesTest, TreeErrorsAndPreloads)
{
    // Flag 0x04 reads the index from an argument, so argument 2 of a frame with two is out of
    // range. Index 9 has no entry and gives error 67 in a normal run, yet with the preload flag
    // 0x80 the same index ends true without an error.
    const struct {
        const char* name;
        Node        node;
        u8          arguments;
        s64         result;
        s16         error;
    } cases[] = {
        {"argument index beyond the frame", {.index = 2, .flags = 0x04}, 2, animate::kError, 8},
        {"missing glob entry", {.index = 9}, 1, animate::kError, 67},
        {"table outside 0-3", {.index = 1, .table = 7}, 1, animate::kError, 67},
        {"table 0 without a tree object", {.index = 1, .table = 0}, 1, animate::kError, 23},
        {"preload of a missing animation", {.index = 9, .flags = 0x80}, 1, animate::kTrue, 0},
        {"preload of a loaded one", {.index = 2, .flags = 0x80}, 1, animate::kTrue, 0},
    };
    for (const auto& k : cases) {
        // Without this the code left by one case would be read as the result of the next, which
        // matters most for the preloads that expect 0.
        persons[0]->ClearErrorCode();
        Frame frame(k.arguments, 0);
        EXPECT_EQ(Animate(k.node, frame.get()), k.result) << k.name;
        EXPECT_EQ(ErrorCode(), k.error) << k.name;
        EXPECT_FALSE(Player()->IsTrackActive(animate::kTrackMainEither)) << k.name << ": nothing started";
    }
    Frame frame(2, 0);
    // The node's index 1 now names this argument, and the 2 in it becomes the animation index; had
    // the node's own index been used, another animation than kWave would play.
    frame->GetArguments()[1] = 2;
    EXPECT_EQ(Animate({.index = 1, .flags = 0x04}, frame.get()), animate::kYield) << "argument 1 names index 2";
    EXPECT_EQ(Player()->GetTrackAnimId(animate::kTrackMain), kWave);
}

TEST_F(AnimatePrimitivesTest, AnInstanceNotReadyYields)
{
    // The readiness check comes before everything else in both primitives, so neither reports an
    // error nor starts a track while the instance is not ready.
    static_cast<KinDouble*>(persons[0]->GetKin())->ready = false;
    Frame frame(1, 0);
    EXPECT_EQ(Animate({.index = 1}, frame.get()), animate::kYield);
    EXPECT_EQ(IdleAnimate({.index = 1}, frame.get()), animate::kYield);
    EXPECT_FALSE(Player()->IsTrackActive(animate::kTrackMainEither));
}

TEST_F(AnimatePrimitivesTest, TheCarryOverlayBlendsInWithItsMaskAndIndexZeroTurnsItsFlagIntoTheStopFlag)
{
    // Byte 3 at 2 gives mode 5, which blends in over 0.6; flag 0x10 alone gives mode 2, which sets
    // the full weight at once. The mask follows the animation: index 4 takes the two-armed one,
    // index 5 the other in either mode.
    const struct {
        s16         index;
        u8          subMode, flags;
        f32         blend;
        const f32*  mask;
    } cases[] = {
        {4, 2, 0x00, 0.6f, kinpose::gBoneMasks.twoArmCarry},   // mode 5, the two-armed carry
        {5, 2, 0x00, 0.6f, kinpose::gBoneMasks.carry},
        {5, 0, 0x10, 0.0f, kinpose::gBoneMasks.carry},         // mode 2: at once
    };
    Frame frame(1, 0);
    for (const auto& k : cases) {
        // Assigning the whole word also wipes the chosen flag left by the previous row. The exact
        // comparison at the end of the loop then shows that the overlay flag was used up and
        // replaced.
        c->flags = animate::kFlagCarryOverlay;
        EXPECT_EQ(Animate({.index = k.index, .subMode = k.subMode, .flags = k.flags}, frame.get()), animate::kTrue);
        const EAnimTrack* track = Player()->GetTrack(animate::kTrackCarry);
        ASSERT_NE(track, nullptr);
        EXPECT_EQ(track->boneWeights, k.mask) << "index " << k.index;
        EXPECT_FLOAT_EQ(track->targetWeight, 1.0f);
        if (k.blend > 0.0f) {
            // A blend starts just above zero, not at zero, and climbs to the target of 1 over the
            // blend duration.
            EXPECT_FLOAT_EQ(track->weight, 0.0001f);
            EXPECT_FLOAT_EQ(track->blendDuration, k.blend);
        } else {
            EXPECT_FLOAT_EQ(track->weight, 1.0f);
        }
        EXPECT_EQ(c->flags, animate::kFlagCarryChosen);
    }
    // Index zero fades the track to 0. With the overlay flag set the stop flag takes its place;
    // with the chosen flag alone, as below, no flag is left.
    c->flags = animate::kFlagCarryOverlay;
    EXPECT_EQ(Animate({.index = 0, .subMode = 2}, frame.get()), animate::kTrue);
    EXPECT_EQ(c->flags, animate::kFlagCarryStopped);
    EXPECT_FLOAT_EQ(Player()->GetTrack(animate::kTrackCarry)->targetWeight, 0.0f);
    c->flags = animate::kFlagCarryChosen;
    EXPECT_EQ(Animate({.index = 0, .subMode = 2}, frame.get()), animate::kTrue);
    EXPECT_EQ(c->flags, 0u) << "without the overlay flag the chosen flag goes";
}

TEST_F(AnimatePrimitivesTest, ModeThreeFadesTheCarryOverlayAndRestoresItWhenTheRunEnds)
{
    Frame frame(1, 0);
    ASSERT_EQ(Animate({.index = 5, .subMode = 2}, frame.get()), animate::kTrue);
    Player()->SetTrackWeightByMask(animate::kTrackCarry, true, 1.0f);
    // Flags 0x11 give mode 3: a main animation that pushes the carry overlay aside while it runs.
    EXPECT_EQ(Animate({.index = 1, .flags = 0x11}, frame.get()), animate::kYield);
    const EAnimTrack* carry = Player()->GetTrack(animate::kTrackCarry);
    // The target is a trace above zero, unlike the exact 0 of a stop, and the cross-fade flag
    // records that the overlay has to come back.
    EXPECT_FLOAT_EQ(carry->targetWeight, 0.0001f);
    EXPECT_NE(c->flags & animate::kFlagCarryCrossFade, 0u);
    RunToTheEnd();
    // The call that ends the run also restores the overlay, blending it back to full weight over
    // 0.2 and clearing the cross-fade flag.
    EXPECT_EQ(Animate({.index = 1, .flags = 0x11}, frame.get()), animate::kTrue);
    EXPECT_FLOAT_EQ(carry->targetWeight, 1.0f);
    EXPECT_FLOAT_EQ(carry->blendDuration, 0.2f);
    EXPECT_EQ(c->flags & animate::kFlagCarryCrossFade, 0u);
}

TEST_F(AnimatePrimitivesTest, TheFxOverlayStartsAndIndexZeroStopsIt)
{
    Frame frame(1, 0);
    // Byte 3 at 1 gives mode 4, the fx overlay. It ends true at once, without waiting for the
    // animation, and flag 0x02 is recorded as the backwards flag.
    EXPECT_EQ(Animate({.index = 2, .subMode = 1, .flags = 0x02}, frame.get()), animate::kTrue);
    const EAnimTrack* fx = Player()->GetTrack(animate::kTrackFx);
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->animId, kWave);
    EXPECT_EQ(fx->boneWeights, kinpose::gBoneMasks.effect);
    EXPECT_NE(c->flags & KinAnimController::kFlagFxBackwards, 0u);
    ASSERT_NE(c->fxAnim, nullptr);
    EXPECT_EQ(*c->fxAnim, kWave);
    EXPECT_EQ(Animate({.index = 0, .subMode = 1}, frame.get()), animate::kTrue);
    // Stopping also drops the controller's pointer to the animation id, so code that reads fxAnim
    // has to expect null.
    EXPECT_EQ(c->fxAnim, nullptr);
    EXPECT_NE(c->flags & animate::kFlagFxStop, 0u);
    EXPECT_FALSE(Player()->IsTrackActive(animate::kTrackFx));
}

TEST_F(AnimatePrimitivesTest, IdleAnimateIndexZeroMarksTheCurrentTrackAnInterruptibleLoop)
{
    Frame frame(1, 0);
    EXPECT_EQ(IdleAnimate({.index = 2}, frame.get()), animate::kTrue);
    EXPECT_EQ(Player()->GetTrackAnimId(animate::kTrackMainIdle), kWave);
    EAnimTrack* current = Player()->GetTrack(KinAnimController::kTrackCurrent);
    ASSERT_NE(current, nullptr);
    // Sets the track's time to an odd value and keeps a copy; a restart by the next call would
    // overwrite it.
    const f32 time = current->time = 17.0f;
    EXPECT_EQ(IdleAnimate({.index = 2}, frame.get()), animate::kTrue) << "the id already plays";
    EXPECT_EQ(Player()->GetTrack(KinAnimController::kTrackCurrent), current);
    EXPECT_EQ(current->time, time) << "not restarted";

    EXPECT_EQ(IdleAnimate({.index = 0}, frame.get()), animate::kTrue);
    // Index zero starts nothing here. It rewrites the mask of the track already playing: the low
    // byte becomes 0x20 and bit 0x10000 is set.
    EXPECT_EQ(current->mask & 0xFF, 0x20u);
    EXPECT_NE(current->mask & 0x10000, 0u);
    EXPECT_NE(c->flags & animate::kFlagIdleInterruptible, 0u);
    // Choosing a real animation again takes the interruptible state back.
    EXPECT_EQ(IdleAnimate({.index = 1}, frame.get()), animate::kTrue);
    EXPECT_EQ(c->flags & animate::kFlagIdleInterruptible, 0u);
}

TEST_F(AnimatePrimitivesTest, ASaveMadeMidRunResumesAtTheSavedFractionOfTheSameId)
{
    // A cursor of 25 giving 0.25 puts the length of kWave at 100 cursor units, so 400 would be 4.0
    // and is held at 1.0. The last row saves another id than the one index 2 names, so the
    // animation starts from 0.
    const struct {
        u32 resumeId;
        s32 cursor;
        f32 fraction;
    } cases[] = {{kWave, 25, 0.25f}, {kWave, 400, 1.0f}, {kWalk, 25, 0.0f}};
    for (const auto& k : cases) {
        Frame frame(1, 0);
        // Builds by hand the state a loaded save leaves: no run in progress, but a resume pending
        // with its id and event cursor.
        c->saved.animateInProgress = 0;
        c->saved.resumePending = 1;
        c->saved.resumeAnimId = k.resumeId;
        c->events.mainCursor = k.cursor;
        EXPECT_EQ(Animate({.index = 2}, frame.get()), animate::kYield);
        EXPECT_NEAR(Player()->GetTrackFraction(animate::kTrackMain), k.fraction, 1e-5f) << k.resumeId << " " << k.cursor;
        // The request is used up whether or not the id matched, so a later start does not jump
        // again.
        EXPECT_EQ(c->saved.resumePending, 0u);
        // On a match the cursor is kept as saved, even the 400 beyond the end, so events before it
        // are not due again; on a mismatch it goes back to 0.
        EXPECT_EQ(c->events.mainCursor, k.resumeId == kWave ? k.cursor : 0);
        // Index zero in the plain mode stops the main animation, so the next row starts from a
        // quiet track.
        EXPECT_EQ(Animate({.index = 0}, frame.get()), animate::kTrue) << "stopped";
    }
}

} // namespace animateprimitives_test
