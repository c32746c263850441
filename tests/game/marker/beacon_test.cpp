// The selection marker: the players' markers, colours, zoom and pulse scale, the bounce, appearance states,
// the position stack and emitter slots, what stops a draw, the once-a-frame update, the emitter switch and
// the order-table record of the second model, and the selected person's states that hide it.
#include "marker_fixture.h"
#include "kin_double.h"

#include "../../support/recording_render_device.h"
#include "simulator/people/person.h"
#include "simulator/people/personkin.h"
#include "simulator/world/markerhooks.h"

namespace beacon_test {

using namespace markertest;

// Drives Beacon through its public methods and reads the results back from the marker, its model
// holder and its emitters. Cases either build a Beacon on the stack or take the per-player ones
// from CreateMarkers, then advance them with Step, which resets the update counter before each
// Update. Frame time, the two-player flag, the cameras and the selection hooks are statics shared
// by the whole process, so the fixtures put them back after each case. The draw cases add a
// recording device and a stubbed player selection, and judge a draw by the holder's counters.
TEST_F(MarkerTest, OneMarkerPerPlayerTheSecondOnlyWithTwoPlayersEachWithFlags0x11)
{
    Beacon::CreateMarkers();
    ASSERT_NE(Beacon::ForPlayer(0), nullptr);
    EXPECT_EQ(Beacon::ForPlayer(1), nullptr) << "one player: no second marker";
    EXPECT_EQ(Beacon::ForPlayer(2), nullptr);
    EXPECT_EQ(Beacon::ForPlayer(-1), nullptr);
    Beacon* first = Beacon::ForPlayer(0);
    gGameFlowFlags.twoPlayer = 1;
    Beacon::CreateMarkers();
    EXPECT_EQ(Beacon::ForPlayer(0), first) << "an existing marker is kept";
    ASSERT_NE(Beacon::ForPlayer(1), nullptr);
    for (s32 player = 0; player < 2; ++player) {
        // The mask keeps only the two bits that make up 0x11, so other bits may differ on a marker
        // that already has a model and emitters. The bare Beacon further down has neither, and
        // there the whole flag word is compared.
        const Beacon* marker = Beacon::ForPlayer(player);
        // Constructed with 0x11; adding the model's two emitters switches them off, which clears nothing more.
        EXPECT_EQ(marker->GetFlags() & (Beacon::kVisible | Beacon::kEmittersShown), 0x11u) << player;
        ASSERT_NE(marker->GetModel(), nullptr);
        EXPECT_EQ(marker->GetModel()->GetModelId(), Beacon::kMarkerModel);
        EXPECT_FLOAT_EQ(marker->GetModel()->height, 0.62f);
        EXPECT_EQ(marker->GetEmitterCount(), 2);
    }
    Beacon fresh;
    EXPECT_EQ(fresh.GetFlags(), 0x11u);
    EXPECT_EQ(fresh.GetMode(), Beacon::kIdle);
    Beacon::DestroyMarkers();
    EXPECT_EQ(Beacon::ForPlayer(0), nullptr);
    EXPECT_EQ(Beacon::ForPlayer(1), nullptr);
}

TEST_F(MarkerTest, EachPlayerHasItsColourRowWithAmbientAtThreeTenths)
{
    // Each ambient value is 0.3 times its colour, for example 0.51 x 0.3 = 0.153 and 1.99 x 0.3 =
    // 0.597. The expected products are written out rather than computed, so a change of the factor
    // shows up here; they are compared with a tolerance because the multiplication rounds.
    struct Case {
        s32 row;
        f32 colour[3], ambient[3];
    };
    const Case cases[] = {
        {0, {0.51f, 1.99f, 0.72f}, {0.153f, 0.597f, 0.216f}},
        {1, {0.51f, 1.22f, 1.99f}, {0.153f, 0.366f, 0.597f}},
    };
    for (const Case& c : cases) {
        Beacon marker;
        marker.SetColorIndex(c.row);
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(marker.GetLights().directionalColour[i], c.colour[i]) << c.row;
            EXPECT_NEAR(marker.GetLights().ambient[i], c.ambient[i], 1e-6f) << c.row;
        }
    }
    gGameFlowFlags.twoPlayer = 1;
    Beacon::CreateMarkers();
    // The third component alone tells the rows apart: 1.99 in row 1 against 0.72 in row 0. A
    // second marker left in the first player's colour would therefore fail here.
    EXPECT_FLOAT_EQ(Beacon::ForPlayer(1)->GetLights().directionalColour[2], 1.99f) << "made in player 2's colour";
}

TEST_F(MarkerTest, FullZoomOutScalesTheModelBy2Point25AndTheFullPulseBetweenItsBounds)
{
    ScopedCameraWorld world;
    Beacon::CreateMarkers();
    Beacon& marker = *Beacon::ForPlayer(0);
    Zoom(0, 1.0f);
    Step(marker);
    EXPECT_FLOAT_EQ(marker.GetModel()->scale, 2.25f);
    Zoom(0, 0.0f);
    Step(marker);
    EXPECT_FLOAT_EQ(marker.GetModel()->scale, 1.0f);
    // The scale is linear in the zoom fraction, 1 + 1.25 x fraction, so halfway out gives 1 +
    // 0.625 = 1.625. The two ends alone would not show what happens between them.
    Zoom(0, 0.5f);
    Step(marker);
    EXPECT_FLOAT_EQ(marker.GetModel()->scale, 1.625f);

    // A busy director (state neither 0 nor 8) keeps the scale at 1; state 8 counts as idle.
    Zoom(0, 1.0f);
    for (u32 state : {3u, 8u}) {
        world.directorState[0] = state;
        Step(marker);
        EXPECT_FLOAT_EQ(marker.GetModel()->scale, state == 8 ? 2.25f : 1.0f) << state;
    }
    // The director has to be idle again before the pulse is measured: while it is busy the zoom
    // factor of 2.25 is not applied, and the product checked in the loop below would not hold.
    world.directorState[0] = 0;

    // Appearance state 1 (asked every frame) pulses once its model is in: the pulse swings between 0.8 and
    // 1.25 at 3 a second, turning just past either bound, and multiplies the scale.
    u32 frames = 0;
    // State 1 has to be asked for before each update, since an update takes the request once and
    // falls back to 0. The limit of 120 frames, two seconds at 1/60, turns a pulse that never
    // starts into a failed assertion instead of an endless loop.
    for (; marker.GetPulseOn() == 0 && frames < 120; ++frames) {
        marker.SetAppearance(1);
        Step(marker);
    }
    ASSERT_EQ(marker.GetPulseOn(), 1u);
    f32 low = 10.0f, high = 0.0f;
    // At 3 a second and 1/60 s a frame the pulse moves 0.05 per update, which is the overshoot
    // allowed at either bound below. One way from 0.8 to 1.25 takes about 9 updates, so 120 of
    // them cover several full swings and both extremes are seen.
    for (frames = 0; frames < 120; ++frames) {
        marker.SetAppearance(1);
        Step(marker);
        EXPECT_FLOAT_EQ(marker.GetModel()->scale, 2.25f * marker.GetPulse());
        low = std::min(low, marker.GetPulse());
        high = std::max(high, marker.GetPulse());
    }
    EXPECT_GE(low, 0.8f - 0.05f);
    EXPECT_LT(low, 0.8f);
    EXPECT_GT(high, 1.25f);
    EXPECT_LE(high, 1.25f + 0.05f);
    // Back in state 0 the pulse rests at 1.
    for (frames = 0; marker.GetPulseOn() != 0 && frames < 120; ++frames)
        Step(marker);
    Step(marker);
    EXPECT_FLOAT_EQ(marker.GetPulse(), 1.0f);
}

TEST_F(MarkerTest, TheUpdateRunsOnceUntilTheDriverResetsItsCounter)
{
    Beacon marker;
    const f32 rest[3] = {1.0f, 2.0f, 3.0f};
    marker.SetRestPosition(rest);
    // In snap mode a single update copies the rest position into the position and returns the mode
    // to idle. That makes it a simple probe for whether an update ran: both the position and the
    // mode tell.
    marker.SetMode(Beacon::kSnap);
    marker.Update(0);
    EXPECT_FLOAT_EQ(marker.position[2], 3.0f);
    const f32 moved[3] = {5.0f, 6.0f, 7.0f};
    marker.SetRestPosition(moved);
    marker.SetMode(Beacon::kSnap);
    marker.Update(0);
    EXPECT_FLOAT_EQ(marker.position[0], 1.0f) << "a second update in the frame does nothing";
    EXPECT_EQ(marker.GetMode(), Beacon::kSnap);
    // Without this reset the pending snap stays pending: the rest position is already 5, 6, 7 and
    // the mode still kSnap, but Update returns without acting on them. Whoever drives the marker
    // must reset the counter before each frame's update.
    marker.ResetUpdateCounter();
    marker.Update(0);
    EXPECT_FLOAT_EQ(marker.position[0], 5.0f);
    EXPECT_EQ(marker.GetMode(), Beacon::kIdle);
}

TEST_F(MarkerTest, SetModeFiveTwiceStartsOneBounce)
{
    Beacon marker;
    marker.position[2] = 2.0f;
    // Entering the bounce takes the current position as the rest position and sets the whole
    // motion, so the position has to be set before the mode. Changing the position afterwards
    // would not move the height the bounce returns to.
    marker.SetMode(Beacon::kBounce);
    EXPECT_FLOAT_EQ(marker.GetRestPosition()[2], 2.0f);
    EXPECT_FLOAT_EQ(marker.velocity[2], -3.0f);
    EXPECT_FLOAT_EQ(marker.acceleration[2], -9.0f);
    EXPECT_FLOAT_EQ(marker.maxSpeed, 25.0f);
    EXPECT_FLOAT_EQ(marker.damping, 0.0f);
    // One update moves the marker away from its starting values. Only then can a restart be
    // noticed: it would put the velocity back to -3 and take the lower, current height as the new
    // rest height in place of 2.0.
    Step(marker);
    const f32 velocity = marker.velocity[2];
    const f32 height = marker.position[2];
    marker.SetMode(Beacon::kBounce);
    EXPECT_FLOAT_EQ(marker.velocity[2], velocity) << "the same mode again starts nothing";
    EXPECT_FLOAT_EQ(marker.GetRestPosition()[2], 2.0f);
    EXPECT_FLOAT_EQ(marker.position[2], height);
}

TEST_F(MarkerTest, ABounceFromRestTurnsOnceBelowAndEndsAtRestOrParksHalfAUnitAbove)
{
    struct Case {
        s32 mode;
        s32 endMode;
        f32 endOffset;
    };
    // Both modes run the same motion and differ in how they finish: kBounce goes idle at the rest
    // height, 1.0, while kBounceAndPark ends parked at 1.0 + 0.5 = 1.5.
    for (const Case& c : {Case{Beacon::kBounce, Beacon::kIdle, 0.0f}, Case{Beacon::kBounceAndPark, Beacon::kParked, 0.5f}}) {
        Beacon marker;
        marker.position[0] = 4.0f;
        marker.position[2] = 1.0f;
        marker.SetMode(c.mode);
        f32 lowest = 10.0f;
        u32 turns = 0, frames = 0;
        bool endedFlag = false;
        for (; frames < 600 && marker.GetMode() == c.mode; ++frames) {
            const f32 before = marker.velocity[2];
            Step(marker);
            lowest = std::min(lowest, marker.position[2]);
            // A turn is a change of the vertical velocity from negative to positive within one
            // update, so the velocity has to be read before Step. Falling faster or slowing on the
            // way up does not count.
            turns += before < 0.0f && marker.velocity[2] > 0.0f ? 1 : 0;
            endedFlag = (marker.GetFlags() & Beacon::kBounceEnded) != 0;
            // The update that ends the bounce is left out of these checks, because it has already
            // changed the mode: it may place the marker above the rest height and it sets the
            // flag. After the loop endedFlag still holds what that last update left.
            if (marker.GetMode() == c.mode) {
                EXPECT_LE(marker.position[2], 1.0f + 1e-6f) << "rising is capped at the rest height";
                EXPECT_FALSE(endedFlag);
            }
        }
        EXPECT_EQ(marker.GetMode(), c.endMode) << c.mode;
        EXPECT_TRUE(endedFlag) << "the ending update sets flag 0x2";
        EXPECT_EQ(turns, 1u);
        EXPECT_EQ(marker.GetBounceCount(), 1);
        EXPECT_FLOAT_EQ(lowest, 0.5f) << "turned at rest - 0.5";
        EXPECT_FLOAT_EQ(marker.position[2], 1.0f + c.endOffset);
        EXPECT_FLOAT_EQ(marker.position[0], 4.0f) << "no horizontal motion";
        EXPECT_GT(frames, 20u);
        Step(marker);
        EXPECT_EQ(marker.GetFlags() & Beacon::kBounceEnded, 0u) << "cleared by the next update";
    }
}

TEST_F(MarkerTest, FallAndFlyLandOnTheRestPositionWithALandingVelocity)
{
    for (s32 mode : {s32(Beacon::kFall), s32(Beacon::kFly)}) {
        Beacon marker;
        const f32 rest[3] = {3.0f, 1.0f, 2.0f};
        marker.SetRestPosition(rest);
        marker.SetMode(mode);
        u32 frames = 0;
        // The mode itself ends the loop, and the count only bounds it at 600 updates, ten seconds
        // at 1/60. If the marker never arrives, the mode check that follows fails.
        while (marker.GetMode() == mode && frames++ < 600)
            Step(marker);
        EXPECT_EQ(marker.GetMode(), Beacon::kLanded) << mode;
        for (int i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(marker.position[i], rest[i]) << mode;
            EXPECT_FLOAT_EQ(marker.velocity[i], 0.0f) << mode;
        }
        // Landing zeroes the velocity but keeps the arrival velocity separately, so it can still
        // be read while the mode is kLanded. That mode lasts a single update; the next one goes to
        // idle.
        EXPECT_NE(marker.GetLandingVelocity()[0], 0.0f) << "arrived moving along x: " << mode;
        Step(marker);
        EXPECT_EQ(marker.GetMode(), Beacon::kIdle);
    }
}

TEST_F(MarkerTest, AppearanceStateOneShowsItsModelPulsingThenReturnsToZero)
{
    Beacon::CreateMarkers();
    Beacon& marker = *Beacon::ForPlayer(0);
    marker.SetAppearance(1);
    // At 6 a second this frame time shrinks the pop scale by 0.21 per update, so the first update
    // leaves 1 - 0.21 = 0.79 and the old model is still in place when it is checked.
    EFrameClock::sFrameTime = 0.035f;
    // The pop shrinks the old model at 6 a second before the swap.
    Step(marker);
    EXPECT_EQ(marker.GetAppearance(), 0) << "state 1 is taken once";
    EXPECT_LT(marker.GetPopScale(), 1.0f);
    EXPECT_EQ(marker.GetModel()->GetModelId(), Beacon::kMarkerModel);
    marker.SetAppearance(1);
    u32 frames = 0;
    // The request is repeated in each pass because the update consumes it; without that the marker
    // would head back to state 0 before the swap. The model id is the signal that the swap has
    // happened.
    while (marker.GetModel()->GetModelId() != 0xCBF05EF5u && frames++ < 60) {
        marker.SetAppearance(1);
        Step(marker);
    }
    ASSERT_EQ(marker.GetModel()->GetModelId(), 0xCBF05EF5u);
    EXPECT_EQ(marker.GetEmitterCount(), 1) << "state 1's one emitter";
    EXPECT_NE(marker.GetFlags() & Beacon::kSwitchOn, 0u) << "the swap switches the emitters on";
    // It pops back up; grown in steps that pass 1 (0.16, 0.46, .. 1.36) it turns above 1.2 and shrinks to 1,
    // where the pulse is taken.
    EFrameClock::sFrameTime = 0.05f;
    // A frame of 0.05 s grows the pop scale by 0.3, so 0.16 + 4 x 0.3 = 1.36 passes the turning
    // point of 1.2. The peak has to be collected inside the loop, since the scale has come back
    // down by the time the pulse starts.
    f32 highest = 0.0f;
    for (frames = 0; marker.GetPulseOn() == 0 && frames < 60; ++frames) {
        marker.SetAppearance(1);
        Step(marker);
        highest = std::max(highest, marker.GetPopScale());
    }
    EXPECT_GT(highest, 1.2f);
    EXPECT_EQ(marker.GetPulseOn(), 1u);
    // Left alone it returns to state 0, its model and both emitters.
    for (frames = 0; marker.GetModel()->GetModelId() != Beacon::kMarkerModel && frames < 60; ++frames)
        Step(marker);
    EXPECT_EQ(marker.GetModel()->GetModelId(), Beacon::kMarkerModel);
    EXPECT_EQ(marker.GetEmitterCount(), 2);
    EXPECT_EQ(marker.GetEmitter(0)->GetEmitter()->desc.Flags(), RParticle::kOneModel);
}

TEST_F(MarkerTest, AppearanceStatesTwoAndThreeReturnToZeroAfterThreeSeconds)
{
    for (s32 state : {2, 3}) {
        Beacon::CreateMarkers();
        Beacon& marker = *Beacon::ForPlayer(0);
        // One request is enough here: unlike state 1, these two states hold by themselves until
        // their timer passes 3 seconds. Thirty updates of 0.1 s reach 3.0, and two more go past
        // it.
        marker.SetAppearance(state);
        EFrameClock::sFrameTime = 0.1f;
        Step(marker, 0, 30);
        EXPECT_EQ(marker.GetAppearance(), state) << "3.0 s reached, not passed";
        EXPECT_EQ(marker.GetModel()->GetModelId(), 0x0CD5495Du);
        Step(marker, 0, 2);
        EXPECT_EQ(marker.GetAppearance(), 0) << state;
        EXPECT_FLOAT_EQ(marker.GetStateTimer(), 0.0f);
        // CreateMarkers keeps a marker that already exists, so without this the pass for state 3
        // would go on with the one used for state 2 instead of a new one.
        Beacon::DestroyMarkers();
    }
}

TEST_F(MarkerTest, StateThreeKeepsTheKeptModelOncePoppedIn)
{
    Beacon::CreateMarkers();
    Beacon& marker = *Beacon::ForPlayer(0);
    marker.SetModel(Beacon::kKeptModel);
    marker.SetAppearance(3);
    Step(marker, 0, 10);
    EXPECT_EQ(marker.GetModel()->GetModelId(), Beacon::kKeptModel);
    EXPECT_FLOAT_EQ(marker.GetPopScale(), 1.0f);
    marker.SetAppearance(2);
    // Thirty updates at 1/60 s are half a second, long enough for the old model to shrink away at
    // 6 a second and be swapped, yet well short of the 3 seconds after which state 2 would end.
    Step(marker, 0, 30);
    EXPECT_EQ(marker.GetModel()->GetModelId(), 0x0CD5495Du) << "state 2 has no such exception";
}

TEST_F(MarkerTest, AFifthPushAndAPopOfAnEmptyStackDoNothing)
{
    Beacon marker;
    marker.SetOwner(7);
    const f32 rest[3] = {9.0f, 9.0f, 9.0f};
    marker.SetRestPosition(rest);
    marker.PopPosition();
    EXPECT_EQ(marker.GetOwner(), 7u) << "an empty stack leaves owner and rest alone";
    EXPECT_FLOAT_EQ(marker.GetRestPosition()[0], 9.0f);
    Beacon source;
    // Owners 101 to 105 and x values 1 to 5 make each pushed entry recognisable. The stack holds
    // four, so the fifth push is dropped rather than overwriting the top, and the first pop
    // answers 104 and 4. A pop writes the owner and the rest position.
    for (u32 i = 1; i <= 5; ++i) {
        source.position[0] = f32(i);
        source.SetOwner(100 + i);
        marker.PushPosition(source);
    }
    EXPECT_EQ(marker.GetStackCount(), 4u);
    marker.PopPosition();
    EXPECT_EQ(marker.GetOwner(), 104u) << "the fifth was not stored";
    EXPECT_FLOAT_EQ(marker.GetRestPosition()[0], 4.0f);
    // Three entries are left at this point, 101 to 103. If clearing kept them, the next pop would
    // change the owner to 103 instead of leaving 104.
    marker.ClearPositions();
    marker.PopPosition();
    EXPECT_EQ(marker.GetOwner(), 104u);
}

TEST_F(MarkerTest, AThirdEmitterIsNotAddedAndAMissingEffectAddsNone)
{
    Beacon marker;
    marker.AddEmitter(0xDEAD);
    EXPECT_EQ(marker.GetEmitterCount(), 0) << "no such effect resident";
    marker.AddEmitter(kEffects[0]);
    marker.AddEmitter(kEffects[1]);
    ASSERT_EQ(marker.GetEmitterCount(), 2);
    EIEmitterInstance* first = marker.GetEmitter(0);
    EIEmitterInstance* second = marker.GetEmitter(1);
    // The count is taken once both slots are filled. It shows that the third request is refused
    // before an emitter is created, where the slot checks alone would miss one that was created
    // and then left over.
    const s32 live = globalpsys->emitters->GetCount();
    marker.AddEmitter(kEffects[2]);
    EXPECT_EQ(marker.GetEmitterCount(), 2);
    EXPECT_EQ(marker.GetEmitter(0), first);
    EXPECT_EQ(marker.GetEmitter(1), second);
    EXPECT_EQ(globalpsys->emitters->GetCount(), live) << "no emitter made for the third";
    EXPECT_STREQ(first->GetEmitter()->name, "beacon_emitter");
    // Removed, they go to the particle system to finish, stopped.
    ELocalEmitter* handed = first->GetEmitter();
    marker.RemoveEmitters();
    EXPECT_EQ(marker.GetEmitterCount(), 0);
    EXPECT_EQ(marker.GetEmitter(0), nullptr);
    EXPECT_NE(handed->flags & ELocalEmitter::kEmissionStopped, 0u);
    EXPECT_NE(handed->flags & EIEmitterInstance::kReleased, 0u);
}

TEST_F(MarkerTest, TheEmitterSwitchFollowsItsArgumentThroughHidingAndShowing)
{
    Beacon marker;
    marker.AddEmitter(kEffects[0]);
    ASSERT_EQ(marker.GetEmitterCount(), 1);
    ELocalEmitter* emitter = marker.GetEmitter(0)->GetEmitter();
    EXPECT_EQ(emitter->flags & ELocalEmitter::kActive, 0u) << "an added emitter starts switched off";
    marker.SetEmitterSwitch(1);
    EXPECT_NE(emitter->flags & ELocalEmitter::kActive, 0u);
    EXPECT_NE(marker.GetFlags() & Beacon::kSwitchOn, 0u);
    marker.SetVisible(0);
    EXPECT_EQ(emitter->flags & ELocalEmitter::kActive, 0u) << "hiding switches off";
    EXPECT_NE(marker.GetFlags() & Beacon::kSwitchSaved, 0u) << "and saves the switch";
    EXPECT_EQ(marker.GetFlags() & Beacon::kVisible, 0u);
    marker.SetVisible(1);
    EXPECT_NE(emitter->flags & ELocalEmitter::kActive, 0u) << "showing restores the saved switch";
    // The second round starts with the switch off while the first round had saved it as on. Hiding
    // must save the current state each time, or the old value would switch the emitter on again
    // when the marker is shown.
    marker.SetEmitterSwitch(0);
    marker.SetVisible(0);
    marker.SetVisible(1);
    EXPECT_EQ(emitter->flags & ELocalEmitter::kActive, 0u) << "a switch that was off stays off";
    // The argument means shown: 0 hides the emitters and 1 shows them, whatever the method's name
    // suggests. This visibility bit is separate from the active bit that the switch controls.
    marker.SetEmittersHidden(0);
    EXPECT_EQ(emitter->flags & ELocalEmitter::kVisible, 0u);
    EXPECT_EQ(marker.GetFlags() & Beacon::kEmittersShown, 0u);
    marker.SetEmittersHidden(1);
    EXPECT_NE(emitter->flags & ELocalEmitter::kVisible, 0u);
}

TEST_F(MarkerTest, EmittersSitAtTheMarkerHeightGrowWithTheScaleUpTo3Point5)
{
    ScopedCameraWorld world;
    Beacon marker;
    marker.EnsureModel();
    ASSERT_EQ(marker.GetEmitterCount(), 2);
    marker.position[0] = 2.0f;
    marker.position[1] = 3.0f;
    marker.position[2] = 1.0f;
    Step(marker);
    const ELocalEmitter* emitter = marker.GetEmitter(0)->GetEmitter();
    EXPECT_FLOAT_EQ(emitter->matrix[12], 2.0f);
    EXPECT_FLOAT_EQ(emitter->matrix[13], 3.0f);
    // Before any zoom is set the scale is 1 and nothing is lifted, so the emitter sits at the
    // marker's z plus the base height: 1.0 + 0.62 = 1.62.
    EXPECT_FLOAT_EQ(emitter->matrix[14], 1.62f);
    EXPECT_FLOAT_EQ(emitter->scale, 1.0f);
    Zoom(0, 1.0f);
    Step(marker);
    // Half the 0.5-high model times 1.25 more.
    EXPECT_FLOAT_EQ(emitter->matrix[14], 1.62f + 0.25f * 1.25f);
    EXPECT_FLOAT_EQ(emitter->scale, 2.25f);
    marker.SetPulse(1);
    Step(marker, 0, 12);
    EXPECT_LE(emitter->scale, 3.5f);
}

// ---- Draw ----------------------------------------------------------------------------------------------

struct MarkerDrawTest : MarkerTest {
    void SetUp() override
    {
        MarkerTest::SetUp();
        sSelection[0] = sSelection[1] = nullptr;
        RegistrySelectionHooks hooks{};
        // The lambda captures nothing and so can only read a static, which is why the selection
        // array is a static member. Masking with 1 keeps any player number inside its two entries.
        hooks.getPlayerSelection = [](s32 player) { return sSelection[player & 1]; };
        RegistrySelection::SetHooks(hooks);
    }
    void TearDown() override
    {
        RegistrySelection::SetHooks(RegistrySelectionHooks{});
        // The array outlives the fixture object, so a pointer left in it would reach the next case
        // after the selected object is gone.
        sSelection[0] = sSelection[1] = nullptr;
        MarkerTest::TearDown();
    }
    RecordingRenderDevice device;
    static inline WorldObjectImpl* sSelection[2] = {nullptr, nullptr};   // each player's selected object
};

TEST_F(MarkerDrawTest, NothingIsDrawnForAHiddenMarkerOrOneWithoutModel)
{
    ScopedCameraWorld world;
    Beacon marker;
    marker.Draw(&device);   // no holder yet
    marker.EnsureModel();
    marker.SetVisible(0);
    marker.Draw(&device);
    EXPECT_EQ(marker.GetModel()->draws, 0u);
    marker.SetVisible(1);
    // The holder stays in place but has no resource behind this id, which is a different reason
    // not to draw than the missing holder at the top. The final draw with a resident model shows
    // that the earlier zeros came from these conditions.
    marker.SetModel(0xBAD);   // not resident
    marker.Draw(&device);
    EXPECT_EQ(marker.GetModel()->draws, 0u);
    marker.SetModel(Beacon::kMarkerModel);
    marker.Draw(&device);
    EXPECT_EQ(marker.GetModel()->draws, 1u);
    EXPECT_EQ(marker.GetModel()->spinEnabled, 1u) << "the selection marker spins and bobs";
    EXPECT_EQ(marker.GetModel()->bobEnabled, 1u);
}

TEST_F(MarkerDrawTest, TheSecondModelIsDrawnOnceAFrameInlineOrThroughTheOrderTable)
{
    ScopedCameraWorld world;
    Beacon marker;
    marker.EnsureModel();
    marker.SetSecondModel(kSecondModel);
    LotCamera::sPlayerCameras[0] = &cameras[0];
    marker.Draw(&device);
    EXPECT_EQ(marker.GetModel()->secondDraws, 1u) << "an idle director: drawn with the marker";
    world.directorState[0] = 2;
    marker.Draw(&device);
    EXPECT_EQ(marker.GetModel()->secondDraws, 1u) << "a busy director: left to the order table";
    EXPECT_EQ(marker.GetModel()->draws, 2u) << "the marker itself is drawn either way";
    ERenderContext context;
    context.device = &device;
    // A non-null value is put in first so that the clearing can be seen after the callback. The
    // callback is called by hand with the marker's own record, standing in for the order table
    // when it reaches that entry.
    context.lastLightSet = &marker.GetLights();
    marker.GetRecord().callback(&context, const_cast<EOrderRecord*>(&marker.GetRecord()));
    EXPECT_EQ(marker.GetModel()->secondDraws, 2u);
    EXPECT_EQ(context.lastLightSet, nullptr) << "the context's cached state is cleared";
    EXPECT_EQ(marker.GetRecord().sortKey, 1024u);
}

// The selected person's busy state word: in states 1, 2, 5, 6, 8 and 9 the marker of that person's player
// draws nothing; in every other state it draws, and the other player's marker is not affected.
struct PersonStateCase {
    u32  state;
    bool drawn;
};
// GoogleTest finds this overload by argument-dependent lookup, so it has to stay in the namespace
// of PersonStateCase. Failure messages then give the state number instead of the raw bytes of the
// struct.
void PrintTo(const PersonStateCase& c, std::ostream* out) { *out << "state " << c.state; }

class MarkerPersonState : public MarkerDrawTest, public ::testing::WithParamInterface<PersonStateCase> {};

TEST_P(MarkerPersonState, TheSelectedPersonsStateDecidesWhetherItsPlayersMarkerIsDrawn)
{
    const PersonStateCase& c = GetParam();
    ScopedCameraWorld world;
    Person person;
    person.Init();
    ASSERT_NE(person.GetKin(), nullptr);
    person.GetKin()->markerState = c.state;
    sSelection[1] = &person;
    // Only the second marker is given player 1; the other keeps player 0, whose selection is null.
    // Drawing both in one case shows that the state is looked up per player and does not hide
    // markers in general.
    Beacon second, first;
    second.SetPlayer(1);
    second.EnsureModel();
    first.EnsureModel();
    second.Draw(&device);
    first.Draw(&device);
    EXPECT_EQ(second.GetModel()->draws, c.drawn ? 1u : 0u);
    EXPECT_EQ(first.GetModel()->draws, 1u) << "player 1 has no person selected";
    sSelection[1] = nullptr;
}

INSTANTIATE_TEST_SUITE_P(States, MarkerPersonState,
                         ::testing::Values(PersonStateCase{0, true}, PersonStateCase{1, false},
                                           PersonStateCase{2, false}, PersonStateCase{3, true},
                                           PersonStateCase{4, true}, PersonStateCase{5, false},
                                           PersonStateCase{6, false}, PersonStateCase{7, true},
                                           PersonStateCase{8, false}, PersonStateCase{9, false},
                                           PersonStateCase{10, true}),
                         [](const ::testing::TestParamInfo<PersonStateCase>& info) {
                             // The number makes each name unique, for example State5, and letters
                             // and digits are all GoogleTest accepts in a parameter name.
                             return "State" + std::to_string(info.param.state);
                         });

} // namespace beacon_test
