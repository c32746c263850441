/*
 * Drives a LotCamera through player input, smoothing and focus following, with a fake world
 * supplying the stick, cursor, person and director state. Input and follow calls change the target
 * values, and SmoothingStep then moves the smoothed values toward them, so most tests set the
 * world, make one call and read one of the two sets. A camera's first smoothing step jumps
 * straight to the target, which is why several tests spend one step before measuring a gradual
 * move. Expected positions come from the orbit at zoom 4 and pitch 6, worked out by hand.
 */
#include "camera_fixture.h"

#include "camera/cameramath.h"

namespace camerafollow_test {

constexpr f32 kTolerance = 0.001f;


TEST_F(CameraTest, TheStickTurnsBySignedSquareAtTheSlowOrFastRate)
{
    struct Case { f32 stick; bool invert; f32 expected; };
    // Exactly 0.8 still turns at the slow rate, 0.64 x 70 / 60 = 0.74667, because the threshold
    // has to be exceeded.
    const Case cases[] = {{0.5f, false, 0.29167f}, {-0.9f, false, -1.35f}, {0.5f, true, -0.29167f},
                          {-0.9f, true, 1.35f},    {0.8f, false, 0.74667f}, {1.0f, false, 1.66667f}};
    for (const Case& c : cases) {
        LotCamera camera(0);
        Prepare(camera);
        // Starting from 180 keeps turns of either sign clear of the wrap at 0 and 360, so a plain
        // difference measures them.
        camera.AddYaw(180.0f);
        world.stickX = c.stick;
        world.invert = c.invert;
        EXPECT_TRUE(camera.TurnInput());
        EXPECT_NEAR(camera.GetTarget().yaw - 180.0f, c.expected, 0.0001f) << c.stick << " " << c.invert;
        EXPECT_EQ(camera.GetNoTurnInput(), 0u);
    }
    LotCamera camera(0);
    world.stickX = 0.0f;
    EXPECT_FALSE(camera.TurnInput());
    EXPECT_EQ(camera.GetNoTurnInput(), 1u);
}

// Half a stick moves the zoom by half a unit per call, and pushing toward negative raises it.
// Pitch follows at once: zoom 9.5 is halfway from 4 to 15, so pitch is halfway from 6 to 35, which
// is 20.5.
TEST_F(CameraTest, TheStickZoomsWithoutTheFrameTime)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.SetZoom(9.0f);
    world.stickY = -0.5f;
    EXPECT_TRUE(camera.ZoomInput());
    EXPECT_NEAR(camera.GetTarget().zoom, 9.5f, kTolerance);
    EXPECT_NEAR(camera.GetTarget().pitch, 20.5f, kTolerance);
    world.stickY = 0.0f;
    EXPECT_FALSE(camera.ZoomInput());
}

TEST_F(CameraTest, SmoothedYawTakesTheShortWayAcrossZero)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.AddYaw(350.0f);
    camera.SmoothingStep(1.0f / 60.0f);   // the first step jumps
    ASSERT_FLOAT_EQ(camera.GetSmoothed().yaw, 350.0f);
    camera.AddYaw(20.0f);                 // target 10
    ASSERT_FLOAT_EQ(camera.GetTarget().yaw, 10.0f);
    camera.SmoothingStep(0.1f);           // rate 2: a fifth of the way from -10 toward 10
    EXPECT_NEAR(camera.GetSmoothed().yaw, 354.0f, kTolerance) << "unwrapped to -10, moved up by 4, wrapped back";
    // From -6 the remaining gap to 10 is 16, so a fifth of it adds 3.2 and gives -2.8, which wraps
    // to 357.2.
    camera.SmoothingStep(0.1f);
    EXPECT_NEAR(camera.GetSmoothed().yaw, 357.2f, kTolerance);
}

TEST_F(CameraTest, ARateTimesFrameTimeAboveOneLandsOnTheTarget)
{
    f32 value = 2.0f;
    // Rate times time is 1.5 here. Without a cap at 1 the value would overshoot to 6.5 and swing
    // around the target on long frames.
    ApproachScalar(value, 5.0f, 3.0f, 0.5f);
    EXPECT_FLOAT_EQ(value, 5.0f);
    ApproachScalar(value, 5.0f, 3.0f, 0.5f);
    EXPECT_FLOAT_EQ(value, 5.0f) << "and stays there";
    f32 near = 1.0f;
    ApproachScalar(near, 1.00005f, 0.0f, 0.0f);
    EXPECT_FLOAT_EQ(near, 1.00005f) << "within 0.0001 it lands whatever the rate";
    EVector3 v{0, 0, 0};
    // The factor 0.5 x 0.2 covers a tenth of the way, so the vector keeps its direction: (0.3,
    // 0.4).
    ApproachVector(v, {3, 4, 0}, 0.5f, 0.2f);
    EXPECT_NEAR(v.x, 0.3f, 1e-5f);
    EXPECT_NEAR(v.y, 0.4f, 1e-5f);
    ApproachVector(v, {3, 4, 0}, 10.0f, 1.0f);
    EXPECT_FLOAT_EQ(v.x, 3.0f);
    EXPECT_FLOAT_EQ(v.y, 4.0f);

    LotCamera camera(0);
    Prepare(camera);
    camera.SetZoom(4.0f);
    // This step uses up the initial jump, so the landing on 10 below comes from the capped rate.
    camera.SmoothingStep(0.01f);
    camera.SetZoom(10.0f);
    camera.SmoothingStep(0.5f);   // zoom rate 3 x 0.5 > 1
    EXPECT_FLOAT_EQ(camera.GetSmoothed().zoom, 10.0f);
}

TEST_F(CameraTest, SmoothingDisabledJumpsAndTheFocusSpeedIsMeasured)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.SmoothingStep(0.1f);
    LotCamera::Block target = camera.GetTarget();
    target.focus = {1.0f, 0.0f, 0.0f};
    camera.SetTargetBlock(target);
    camera.GetTuning()->smoothingEnabled = 0;
    camera.SmoothingStep(0.1f);
    EXPECT_FLOAT_EQ(camera.GetSmoothed().focus.x, 1.0f);
    // The speed is the smoothed focus's travel divided by the step time: 1 unit in 0.1 s is 10
    // units per second.
    EXPECT_NEAR(camera.GetFocusSpeed(), 10.0f, kTolerance);
}

// While a transition flag is set, the near plane runs from 0.15 instead of 2 up to 3. It reads the
// target zoom: at 8 the fraction is 4/11, giving about 1.19, although the smoothed zoom has
// covered only 3 percent of the way. Arrival triggers a single fade-out and clears both flags,
// which brings the near plane back to 2 + 4/11.
TEST_F(CameraTest, AZoomTransitionEndsWhenTheSmoothedZoomArrives)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.SmoothingStep(0.1f);
    camera.SetZoomTransition(1, 1);
    camera.SetZoom(8.0f);
    camera.SmoothingStep(0.01f);
    EXPECT_EQ(world.fadeOuts, 0u);
    EXPECT_NEAR(camera.GetNearPlane(), 0.15f * 7.0f / 11.0f + 3.0f * 4.0f / 11.0f, kTolerance);
    camera.SmoothingStep(1.0f);
    EXPECT_EQ(world.fadeOuts, 1u);
    EXPECT_GT(camera.GetNearPlane(), 2.0f) << "both flags cleared";
}

// The dead zone value is compared with the squared distance, not the distance. An offset of (0.3,
// 0.2) is 0.36 away, more than 0.2, yet its square of 0.13 keeps the focus still.
TEST_F(CameraTest, APersonInTheDeadZoneWithTheFocusAtRestDoesNotMoveTheFocus)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);   // focus (10, 10), at rest
    world.interactor = true;
    world.havePerson = true;
    world.person.hasInstance = true;
    world.person.bone2 = {10.3f, 10.2f, 0.9f};   // 0.13 squared: inside the 0.2 dead zone at min zoom
    camera.DirectFollow();
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, 10.0f);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.y, 10.0f);

    world.person.bone2 = {10.5f, 10.2f, 0.9f};   // 0.29 squared: outside
    camera.DirectFollow();
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, 10.5f);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.y, 10.2f);
    // Without turn input the yaw keeps the viewing direction from the eye to the new focus.
    const EVector3 toFocus = Sub(camera.GetTarget().focus, camera.GetEye());
    // Yaw 0 looks along the orbit base from (0, 0) to (10, 10), a heading of 45 degrees, so yaw is
    // the heading minus 45. Adding 315 instead keeps the sum positive for headings from 0 up
    // before fmod: heading 90 gives 405, then 45.
    EXPECT_NEAR(camera.GetTarget().yaw, std::fmod(HeadingOf(toFocus) * 57.29578f + 315.0f, 360.0f), kTolerance);
}

TEST_F(CameraTest, DirectFollowUsesTheCursorWithoutAnInstance)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    world.interactor = true;
    world.havePerson = true;
    world.cursorX = 14.0f;
    world.cursorY = 12.0f;
    camera.DirectFollow();
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, 14.0f);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.y, 12.0f);
    world.directorState[0] = 8;
    world.cursorX = 20.0f;
    camera.DirectFollow();
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, 14.0f) << "not during the close-up";
}

// With smoothing off nothing softens a jump of the target, so the follow itself advances in steps:
// the focus covers 0.6 of the 2 units to the cursor.
TEST_F(CameraTest, UnsmoothedDirectFollowStepsTowardAFarCursor)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    camera.GetTuning()->smoothingEnabled = 0;
    world.interactor = true;
    world.havePerson = true;
    world.cursorX = 12.0f;
    world.cursorY = 10.0f;
    camera.DirectFollow();
    EXPECT_NEAR(camera.GetTarget().focus.x, 10.6f, kTolerance);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.z, 0.0f);

    // Close by the camera swings: the focus lands on the cursor and the eye stays on the zoom circle.
    world.cursorX = camera.GetTarget().focus.x + 0.3f;
    world.cursorY = camera.GetTarget().focus.y + 0.2f;
    camera.DirectFollow();
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, world.cursorX);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.y, world.cursorY);
}

TEST_F(CameraTest, ASnapWithThePersonOffTheLotReturnsToThePreviousModeAndLeavesTheView)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.SetControlMode(0);
    // Going to 0 and back to 1 leaves 0 as the previous mode. Without this round trip there would
    // be no different mode for the failed snap to return to.
    camera.SetControlMode(1);   // previous mode 0
    camera.ResetView(LotCamera::kNoYaw);
    const EVector3 eye = camera.GetEye();
    world.interactor = true;
    world.havePerson = true;
    world.person.hasInstance = true;
    world.person.bone2 = {70.0f, 10.0f, 0.0f};
    // Zero keeps the bounds check active; the person at x = 70 must count as off the lot for the
    // snap to be refused.
    camera.SetBoundsCheckOff(0);
    camera.SnapToTarget();
    EXPECT_EQ(camera.GetControlMode(), 0);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, 10.0f);
    EXPECT_FLOAT_EQ(camera.GetEye().x, eye.x);

    // On the lot the focus goes onto the person at the focus height.
    world.person.bone2 = {20.0f, 30.0f, 0.0f};
    camera.SnapToTarget();
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, 20.0f);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.y, 30.0f);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.z, 1.25f);
}

TEST_F(CameraTest, ASnapOutsideThePlayPutsTheFocusOnThePersonsTile)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    world.interactor = true;
    world.havePerson = true;
    world.inPlay = false;
    world.person.hasInstance = true;
    world.person.bone2 = {0.2f, 0.3f, 0.0f};   // too near the origin: the tile location stands in
    world.person.tileX = 5.0f;
    world.person.tileY = 6.0f;
    camera.SnapToTarget();
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, 5.0f);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.y, 6.0f);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.z, 1.25f) << "placed: the follow keeps the focus height";
    EXPECT_LT(camera.GetSmoothed().focus.x, 10.0f) << "the smoothed focus sets off toward the person";
}

// The new focus shares the eye's x and height, so the only correct view direction is (0, 1, 0).
// The smoothed focus must match the target after one UpdateView, with no gradual approach.
TEST_F(CameraTest, TargetModeFourKeepsTheEyeAndTurnsToTheNewFocusAtOnce)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    const EVector3 eye = camera.GetEye();
    LotCamera::Block target = camera.GetTarget();
    target.focus = {7.187f, 12.0f, 1.668f};   // straight along +y from the eye
    camera.SetTargetBlock(target);
    camera.SetTargetMode(4, nullptr, nullptr);
    camera.UpdateView();
    EXPECT_NEAR(camera.GetEye().x, eye.x, kTolerance);
    EXPECT_NEAR(camera.GetEye().y, eye.y, kTolerance);
    EXPECT_NEAR(camera.GetEye().z, eye.z, kTolerance);
    EXPECT_NEAR(camera.GetRig()->GetDirection().x, 0.0f, kTolerance);
    EXPECT_NEAR(camera.GetRig()->GetDirection().y, 1.0f, kTolerance);
    EXPECT_FLOAT_EQ(camera.GetSmoothed().focus.y, 12.0f);
}


// Reports a position and direction fixed at construction, so the expected eye and view direction
// can be worked out by hand.
struct FixedObject : CameraTargetObject {
    EVector3 position, direction;
    FixedObject(EVector3 p, EVector3 d) : position(p), direction(d) {}
    EVector3 GetPosition() const override { return position; }
    EVector3 GetDirection() const override { return direction; }
};


TEST_F(CameraTest, TargetModesAimAtTheDirectorsObjects)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    // b points straight up, so a view direction of +x in mode 3 can only come from the two
    // positions.
    FixedObject a({5, 5, 2}, {0, 1, 0}), b({9, 5, 2}, {0, 0, 1});

    camera.SetTargetMode(1, &a, nullptr);   // orbit around the object
    camera.UpdateView();
    // At zoom 4 and pitch 6 the eye stands 4 x cos 6 = 3.978 back, which is 2.813 on each axis
    // along the diagonal, and 4 x sin 6 = 0.418 up. The height starts from the object's 2, not
    // from the focus height.
    EXPECT_NEAR(camera.GetEye().x, 5.0f - 2.813f, kTolerance);
    EXPECT_NEAR(camera.GetEye().z, 2.418f, kTolerance);

    camera.SetTargetMode(2, &a, nullptr);   // from the object along its direction
    camera.UpdateView();
    EXPECT_NEAR(camera.GetEye().x, 5.0f, kTolerance);
    EXPECT_NEAR(camera.GetRig()->GetDirection().y, 1.0f, kTolerance);

    camera.SetTargetMode(3, &a, &b);        // from one object to the other
    camera.UpdateView();
    EXPECT_NEAR(camera.GetEye().y, 5.0f, kTolerance);
    EXPECT_NEAR(camera.GetRig()->GetDirection().x, 1.0f, kTolerance);
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, 9.0f);
}

// Bits 1, 2, 4 and 8 stand for left, right, above and below; 0 means inside.
TEST_F(CameraTest, TheSafeBoxOutcodeNamesTheEdgesCrossed)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    // The focus sits in the middle of the screen: above the safe box (y < 0.6).
    EXPECT_EQ(camera.IsOutsideSafeBox({10.0f, 10.0f, 1.25f}), 4u);
    // A point below the focus projects into the lower middle of the screen.
    EXPECT_EQ(camera.IsOutsideSafeBox({10.0f, 10.0f, 0.69f}), 0u);
    EXPECT_EQ(camera.IsOutsideSafeBox({10.0f, 10.0f, -0.5f}), 8u) << "below the box";
    // The offset (-2.12, 2.12) is 3 units square to the diagonal view. The height stays at 0.69,
    // known to be inside vertically, so only a side bit can appear.
    EXPECT_EQ(camera.IsOutsideSafeBox({7.88f, 12.12f, 0.69f}), 1u) << "far to the left";
    EXPECT_EQ(camera.IsOutsideSafeBox({12.12f, 7.88f, 0.69f}), 2u) << "far to the right";
    EXPECT_EQ(camera.IsOutsideSafeBox({0.0f, 0.0f, 0.0f}), 0xFu) << "behind the eye";
}

TEST_F(CameraTest, CursorFollowPullsTheFocusByTheCursorsOvershoot)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.SetControlMode(0);
    camera.ResetView(LotCamera::kNoYaw);
    // The corners run round a parallelogram. (14, 6) lies 2 beyond the edge x = 12 but exactly on
    // the line x + y = 20 of the edge from (12, 8) to (8, 12), so a single edge pushes, and only
    // along x.
    const EVector3 box[4] = {{12, 8, 0}, {8, 12, 0}, {8, 8, 0}, {12, 4, 0}};
    camera.SetCursorBox(box);
    world.interactor = true;
    world.cursorX = 10.0f;
    world.cursorY = 8.5f;   // inside
    camera.CursorFollow();
    EXPECT_FLOAT_EQ(camera.GetTarget().focus.x, 10.0f);
    world.cursorX = 14.0f;
    world.cursorY = 6.0f;   // beyond the edge from (12, 8) to (12, 4)
    camera.CursorFollow();
    EXPECT_NEAR(camera.GetTarget().focus.x, 10.0f + 2.0f * 0.6f, kTolerance);
    EXPECT_NEAR(camera.GetTarget().focus.y, 10.0f, kTolerance);
    EXPECT_FLOAT_EQ(camera.GetLastCursor().x, 14.0f);
}

TEST_F(CameraTest, TheCursorBoxLiesOnTheGroundInFrontOfTheCamera)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    EVector3 cursor{40.0f, 40.0f, 0.0f};
    // The default of 1 lets the cursor roam; clearing it is what makes UpdateCursorBox pull the
    // passed cursor into the box.
    CameraCursorTuning::Shared().cursorMayLeaveBox = 0;
    camera.UpdateCursorBox(&cursor);
    EXPECT_FLOAT_EQ(CameraCursorTuning::Shared().boxVerticalMargin, 0.5f);
    const EVector3* box = camera.GetCursorBox();
    for (s32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(box[i].z, 0.0f) << i;
        // The view runs along the (1, 1) diagonal, so x + y grows with depth and serves as a
        // distance ahead of the eye.
        EXPECT_GT(box[i].x + box[i].y, camera.GetEye().x + camera.GetEye().y) << "ahead of the eye " << i;
    }
    EXPECT_LT(cursor.x + cursor.y, 80.0f) << "clamped into the box";
    EVector3 again = cursor;
    camera.UpdateCursorBox(&again);
    EXPECT_NEAR(again.x, cursor.x, kTolerance) << "a point of the box stays";
}

} // namespace camerafollow_test
