/*
 * Drives a lot camera's animation state by direct requests, by the tuning row's triggers and by
 * the per-frame update, and checks which state wins and how far the eye is moved. A request first
 * meets the world's block flag and the priorities; the state that stands then decides what
 * ApplyAnimOffset adds to the eye position. The tests write straight into the shared tuning row,
 * which the fixture puts back after each case.
 */
#include "camera_fixture.h"

#include "camera/cameramath.h"

TEST_F(CameraTest, ALowerPriorityStateDoesNotDisplaceTheCurrentOne)
{
    struct Case { s32 current, request, expected; };
    // The priority does not follow the number: 0 holds against 6, yet 6 holds against 3. Equal
    // priority replaces, as with 5 then 6. A request for -1 clears the state, and one past the
    // last state, such as 9, also ends at -1.
    const Case cases[] = {{0, 6, 0}, {0, 1, 1}, {-1, 6, 6}, {6, 0, 0}, {5, 6, 6}, {6, 3, 6}, {3, 6, 6}, {4, -1, -1},
                          {2, 9, -1}};
    for (const Case& c : cases) {
        LotCamera camera(0);
        camera.SetAnimState(c.current);
        ASSERT_EQ(camera.GetAnimState(), c.current);
        camera.SetAnimState(c.request);
        EXPECT_EQ(camera.GetAnimState(), c.expected) << c.current << " then " << c.request;
    }
}

TEST_F(CameraTest, TheBlockFlagLeavesEveryRequestAtNone)
{
    LotCamera camera(0);
    camera.SetAnimState(2);
    // Blocking does not freeze the state: the first request already drops the current 2 to none.
    world.blocked = true;
    for (s32 state = 0; state < kCameraAnimStateCount; ++state) {
        camera.SetAnimState(state);
        EXPECT_EQ(camera.GetAnimState(), -1) << state;
    }
}

TEST_F(CameraTest, APlayingStateAnimationIsNotRestarted)
{
    LotCamera camera(0);
    camera.GetTuning()->playAnimation[5] = 1;
    camera.GetTuning()->playAnimation[6] = 1;
    camera.SetAnimState(5);
    EXPECT_EQ(camera.GetTrackAnimation(), camera.GetStateAnimation(5));
    EXPECT_EQ(camera.GetStateAnimation(5), 0x6F8552F4u);
    camera.SetAnimState(-1);
    // No state is requested here; ApplyAnimOffset itself scans the triggers, so the state changes
    // only once it is called.
    camera.GetTuning()->stateTrigger[6] = 1;   // the trigger scan starts it
    EVector3 out;
    camera.ApplyAnimOffset(&out, {1, 2, 3});
    EXPECT_EQ(camera.GetAnimState(), 6);
    EXPECT_EQ(camera.GetTrackAnimation(), 0xAD04DB0Au);
    camera.GetTuning()->stateTrigger[6] = 0;
    camera.SetAnimState(5);
    EXPECT_EQ(camera.GetTrackAnimation(), 0x6F8552F4u) << "another id starts";
    camera.SetAnimState(-1);
    camera.SetAnimState(5);
    EXPECT_EQ(camera.GetTrackAnimation(), 0x6F8552F4u);
}

TEST_F(CameraTest, TheDefaultTuningGivesNoOffset)
{
    LotCamera camera(0);
    for (s32 state = 0; state < kCameraAnimStateCount; ++state) {
        // Clears the state first, since a request of lower priority than the state before it would
        // be refused and the wrong state tested.
        camera.SetAnimState(-1);
        camera.SetAnimState(state);
        for (s32 frame = 0; frame < 3; ++frame) {
            EVector3 out;
            camera.ApplyAnimOffset(&out, {1, 2, 3});
            EXPECT_FLOAT_EQ(out.x, 1.0f) << state;
            EXPECT_FLOAT_EQ(out.y, 2.0f) << state;
            EXPECT_FLOAT_EQ(out.z, 3.0f) << state;
        }
    }
}

TEST_F(CameraTest, AShakeWandersAlongSegmentsThatJoin)
{
    LotCamera camera(0);
    LotCameraTuning& t = *camera.GetTuning();
    // Slots 0 to 2 bound the x, y and z offsets, so z must stay 0. Slot 3 is the length of a
    // segment in seconds, 30 frames at 1/60 s.
    t.shake[6][0] = 0.1f;
    t.shake[6][1] = 0.1f;
    t.shake[6][2] = 0.0f;
    t.shake[6][3] = 0.5f;
    camera.SetAnimState(6);
    const EVector3 eye{1, 2, 3};
    EVector3 previous = eye;
    f32 largestStep = 0.0f;
    bool moved = false;
    for (s32 frame = 0; frame < 120; ++frame) {   // two seconds: four segments
        EVector3 out;
        camera.ApplyAnimOffset(&out, eye);
        const EVector3 offset = Sub(out, eye);
        EXPECT_FLOAT_EQ(offset.z, 0.0f);
        // The steered direction bends the path, so it may overshoot the random points a little.
        EXPECT_LE(Length(offset), 0.5f);
        largestStep = std::fmax(largestStep, Length(Sub(out, previous)));
        moved = moved || Length(offset) > 0.0f;
        previous = out;
    }
    EXPECT_TRUE(moved);
    // Segments join: the offset never jumps by more than a frame's share of a segment (at most 0.4 long).
    EXPECT_LT(largestStep, 0.4f * 2.0f / 30.0f);

    // Pausing drops the shake instead of holding it, so the first frame afterwards starts at zero
    // offset again.
    world.paused = true;
    EVector3 out;
    camera.ApplyAnimOffset(&out, eye);
    EXPECT_FLOAT_EQ(out.x, eye.x) << "paused: no offset";
    world.paused = false;
    camera.ApplyAnimOffset(&out, eye);
    EXPECT_FLOAT_EQ(out.x, eye.x) << "the shake restarts from zero";
}

TEST_F(CameraTest, TheUpdatePicksTheToolAndPersonStates)
{
    LotCamera camera(0);
    camera.ResetControl();
    world.interactor = true;
    world.busy = true;
    camera.Update();
    EXPECT_EQ(camera.GetAnimState(), 5);
    world.busy = false;
    camera.Update();
    EXPECT_EQ(camera.GetAnimState(), 6);
    world.havePerson = true;
    world.person.hasInstance = true;
    world.person.attribute17 = 1;
    world.person.instanceMode = 1;
    world.person.bone2 = {10, 10, 0};
    camera.Update();
    EXPECT_EQ(camera.GetAnimState(), 4) << "4 has the priority of 6 and replaces it";
    // A second update with nothing changed must keep 4; the tool's request for 6 has equal
    // priority and could otherwise take turns with it.
    camera.Update();
    EXPECT_EQ(camera.GetAnimState(), 4);
    world.person.instanceMode = 0;
    camera.Update();
    EXPECT_EQ(camera.GetAnimState(), 6);
    world.blocked = true;
    camera.Update();
    EXPECT_EQ(camera.GetAnimState(), 6) << "a request for the current state changes nothing";
    // Busy asks for 5, which differs from the current 6, so this time the request reaches the
    // block flag and the state falls to none.
    world.busy = true;
    camera.Update();
    EXPECT_EQ(camera.GetAnimState(), -1);
}
