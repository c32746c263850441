/*
 * Checks how a LotCamera derives its values and where it places itself. Zoom is the leading
 * quantity: its fraction between min and max zoom yields pitch, field of view, near plane and
 * cursor scale. Control modes are tested for how they change and when the director blocks them.
 * The placement tests turn focus, zoom, yaw and pitch into an eye position, and SetFrame goes the
 * opposite way, from an eye and a look point back to orbit values.
 */
#include "camera_fixture.h"

#include "camera/cameramath.h"

namespace lotcamera_test {

constexpr f32 kTolerance = 0.001f;


// ---- Zoom, angles and projection ------------------------------------------------------------------------

TEST_F(CameraTest, AddYawMakesOneCorrectionIntoTheTurn)
{
    struct Case { f32 start, delta, expected; };
    // A sum above 360 loses one turn and a negative one gains one: 365 becomes 5 and -5 becomes
    // 355. Exactly 360 is left as it is, so code that reads the yaw must accept 360 as well as 0.
    const Case cases[] = {{355.0f, 10.0f, 5.0f}, {5.0f, -10.0f, 355.0f}, {350.0f, 10.0f, 360.0f}, {90.0f, 45.0f, 135.0f}};
    for (const Case& c : cases) {
        LotCamera camera(0);
        Prepare(camera);
        camera.AddYaw(c.start);
        ASSERT_FLOAT_EQ(camera.GetTarget().yaw, c.start);
        camera.AddYaw(c.delta);
        EXPECT_NEAR(camera.GetTarget().yaw, c.expected, kTolerance) << c.start << " + " << c.delta;
    }
}

// The clamp comes first, then pitch and field of view use the same fraction. Zoom 7.3 is (7.3 - 4)
// / 11 = 0.3, so pitch is 6 + 0.3 x 29 = 14.7 and the field of view 55 + 0.3 x 10 = 58.
TEST_F(CameraTest, SetZoomClampsAndThePitchFollows)
{
    struct Case { f32 zoom, expectedZoom, pitch, fieldOfView; };
    const Case cases[] = {{100.0f, 15.0f, 35.0f, 65.0f}, {0.0f, 4.0f, 6.0f, 55.0f}, {7.3f, 7.3f, 14.7f, 58.0f},
                          {9.5f, 9.5f, 20.5f, 60.0f}};
    for (const Case& c : cases) {
        LotCamera camera(0);
        camera.SetZoom(c.zoom);
        EXPECT_NEAR(camera.GetTarget().zoom, c.expectedZoom, kTolerance) << c.zoom;
        EXPECT_NEAR(camera.GetTarget().pitch, c.pitch, kTolerance) << c.zoom;
        EXPECT_NEAR(camera.GetFieldOfView(), c.fieldOfView, kTolerance) << c.zoom;
    }
}

TEST_F(CameraTest, ZoomFromFieldOfViewIsNotClampedAndTheCursorScaleFollowsTheZoom)
{
    LotCamera camera(0);
    EXPECT_NEAR(camera.SetZoomFromFieldOfView(60.0f), 9.5f, kTolerance);
    EXPECT_NEAR(camera.GetTarget().zoom, 9.5f, kTolerance);
    // 70 degrees is a fraction of 1.5 between 55 and 65, so the zoom becomes 4 + 1.5 x 11 = 20.5,
    // past the max zoom of 15 that SetZoom would enforce.
    EXPECT_NEAR(camera.SetZoomFromFieldOfView(70.0f), 20.5f, kTolerance);
    EXPECT_NEAR(camera.GetFieldOfView(), 65.0f, kTolerance) << "the field of view clamps the fraction";
    camera.SetZoom(12.25f);
    // Zoom 12.25 is a fraction of 0.75, which gives 4 + 0.75 x 4 = 7.
    EXPECT_NEAR(camera.LerpByZoom(), 7.0f, kTolerance);
    // Zoom 26 is a fraction of 2, hence 6 + 2 x 29 = 64.
    EXPECT_NEAR(camera.GetPitchForZoom(26.0f), 64.0f, kTolerance) << "the pitch line is not clamped";
}

// A transition replaces only the near end of the range, 2 by 0.15. At max zoom the far end of 3
// applies either way, so the flag makes no difference there.
TEST_F(CameraTest, NearPlaneFollowsTheZoomAndDropsDuringAZoomTransition)
{
    struct Case { f32 zoom; u32 transition; f32 expected; };
    const Case cases[] = {{4.0f, 0, 2.0f}, {15.0f, 0, 3.0f}, {9.5f, 0, 2.5f}, {4.0f, 1, 0.15f}, {15.0f, 1, 3.0f}};
    for (const Case& c : cases) {
        LotCamera camera(0);
        camera.SetZoom(c.zoom);
        camera.SetZoomTransition(c.transition, 0);
        EXPECT_NEAR(camera.GetNearPlane(), c.expected, kTolerance) << c.zoom << " " << c.transition;
    }
    LotCamera camera(0);
    camera.SetZoomTransition(0, 1);
    EXPECT_NEAR(camera.GetNearPlane(), 0.15f, kTolerance) << "the second flag counts as well";
}

TEST_F(CameraTest, APersonCloseInFrontOfTheLensLowersTheNearPlane)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);   // eye (7.19, 7.19, 1.67) looking at (10, 10, 1.25)
    world.havePerson = true;
    world.interactor = true;
    world.direct = true;
    world.person.hasInstance = true;
    world.person.dataWord30 = 1;
    world.person.bone1 = world.person.bone2 = {8.0f, 8.0f, 1.2f};   // about 1.2 in front of the eye
    EXPECT_NEAR(camera.GetNearPlane(), 0.15f, kTolerance);
    // This point is about 6.8 from the eye. With a near plane of 2 the person matters only within
    // 4, so the zoom's own value stands.
    world.person.bone1 = world.person.bone2 = {12.0f, 12.0f, 1.2f}; // beyond twice the near plane
    EXPECT_NEAR(camera.GetNearPlane(), 2.0f, kTolerance);
    world.person.bone2 = {8.0f, 8.0f, 1.2f};
    world.direct = false;
    EXPECT_NEAR(camera.GetNearPlane(), 2.0f, kTolerance) << "only under direct control";
}

// With max equal to min the zoom fraction would be 0 / 0. It has to answer 0, so that each derived
// value takes its min zoom end instead of turning into NaN.
TEST_F(CameraTest, AnEmptyZoomRangeAnswersTheMinZoomValues)
{
    LotCamera camera(0);
    LotCameraTuning& t = *camera.GetTuning();
    t.maxZoom = 2.0f;
    t.ResetCurrent();   // max zoom raised to min zoom: the range is empty
    ASSERT_FLOAT_EQ(t.maxZoom, t.minZoom);
    camera.SetZoom(4.0f);
    EXPECT_FLOAT_EQ(camera.GetZoomFraction(), 0.0f);
    EXPECT_FLOAT_EQ(camera.GetFieldOfView(), 55.0f);
    EXPECT_FLOAT_EQ(camera.GetNearPlane(), 2.0f);
    EXPECT_FLOAT_EQ(camera.GetPitchForZoom(4.0f), 6.0f);
    EXPECT_FLOAT_EQ(camera.LerpByZoom(), 4.0f);
    EXPECT_FLOAT_EQ(RemapClamped(1.0f, 2.0f, 4.0f, 4.0f, 4.0f), 1.0f) << "hi equal to lo answers a";
}

// The last argument is mapped from the range lo to hi onto a to b. Halfway, 9.5 gives 0.2 + 0.5 x
// 0.8 = 0.6.
TEST_F(CameraTest, RemapClampedClampsAtBothEndsWithoutAMargin)
{
    EXPECT_FLOAT_EQ(RemapClamped(0.2f, 1.0f, 4.0f, 15.0f, 3.0f), 0.2f);
    EXPECT_FLOAT_EQ(RemapClamped(0.2f, 1.0f, 4.0f, 15.0f, 16.0f), 1.0f);
    EXPECT_FLOAT_EQ(RemapClamped(0.2f, 1.0f, 4.0f, 15.0f, 4.0f), 0.2f);
    EXPECT_FLOAT_EQ(RemapClamped(0.2f, 1.0f, 4.0f, 15.0f, 15.0f), 1.0f);
    EXPECT_NEAR(RemapClamped(0.2f, 1.0f, 4.0f, 15.0f, 9.5f), 0.6f, 1e-6f);
}

// ---- Control modes ---------------------------------------------------------------------------------------

TEST_F(CameraTest, ControlModeTwoSwapsAndABusyDirectorBlocksChanges)
{
    LotCamera camera(0);
    Prepare(camera);
    ASSERT_EQ(camera.GetControlMode(), 1) << "direct control by default";
    camera.SetControlMode(0);
    EXPECT_EQ(camera.GetControlMode(), 0);
    EXPECT_EQ(camera.GetPreviousControlMode(), 1);
    // Mode 2 is never stored; it exchanges the current and previous modes. From current 0 and
    // previous 1 it gives 1 and 0, and a second call swaps them back.
    camera.SetControlMode(2);
    EXPECT_EQ(camera.GetControlMode(), 1);
    camera.SetControlMode(2);
    EXPECT_EQ(camera.GetControlMode(), 0) << "2 twice returns to the first mode";

    for (u32 state : {1u, 3u, 6u}) {
        world.directorState[0] = state;
        camera.SetControlMode(2);
        EXPECT_EQ(camera.GetControlMode(), 0) << "director state " << state;
    }
    // The blocked calls above must have left the previous mode untouched too, or this swap would
    // not arrive at 1.
    world.directorState[0] = 8;
    camera.SetControlMode(2);
    EXPECT_EQ(camera.GetControlMode(), 1) << "the close-up does not count as busy";
}

TEST_F(CameraTest, ApplyControlModeFollowsTheActiveInteractor)
{
    struct Case { s32 event; bool direct; s32 start; s32 expected; };
    // Events 0, 3 and 4 take the mode from the interactor: 1 under direct control, otherwise 0.
    // Event 8 gives 0 even with direct control on. The remaining events change nothing, and their
    // start mode is the opposite of what the interactor would give, so a wrongly handled event
    // shows.
    const Case cases[] = {{0, true, 0, 1}, {3, false, 1, 0}, {4, true, 0, 1}, {8, true, 1, 0},
                          {1, true, 0, 0}, {1, false, 1, 1}, {2, true, 0, 0}, {5, true, 0, 0},
                          {6, true, 0, 0}, {7, true, 0, 0}, {42, true, 0, 0}};
    for (const Case& c : cases) {
        LotCamera camera(0);
        Prepare(camera);
        camera.SetControlMode(c.start);
        const s32 previous = camera.GetPreviousControlMode();
        world.direct = c.direct;
        camera.ApplyControlMode(c.event);
        EXPECT_EQ(camera.GetControlMode(), c.expected) << "event " << c.event;
        // The previous mode must survive, because a later SetControlMode(2) would return to it.
        EXPECT_EQ(camera.GetPreviousControlMode(), previous) << "event " << c.event;
    }
}

// ---- Placement --------------------------------------------------------------------------------------------

TEST_F(CameraTest, AFullViewResetLooksAtTheOrbitBaseEndFromTheMinZoom)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    // At pitch 6 and zoom 4 the eye is 3.978 back horizontally, or 2.813 on each axis, and 0.418
    // up: 10 - 2.813 = 7.187 and 1.25 + 0.418 = 1.668.
    EXPECT_NEAR(camera.GetEye().x, 7.187f, kTolerance);
    EXPECT_NEAR(camera.GetEye().y, 7.187f, kTolerance);
    EXPECT_NEAR(camera.GetEye().z, 1.668f, kTolerance);
    const EVector3& focus = camera.GetSmoothed().focus;
    EXPECT_FLOAT_EQ(focus.x, 10.0f);
    EXPECT_FLOAT_EQ(focus.y, 10.0f);
    EXPECT_FLOAT_EQ(focus.z, 1.25f);
    // The view camera looks from the eye to the focus.
    const EMatrix4& view = camera.GetView()->GetViewMatrix();
    const f32 f[3] = {10.0f, 10.0f, 1.25f};
    // The point is multiplied as a row vector, with the translation in elements 12 to 14. The sign
    // of the depth depends on the handedness of view space, so only its size is checked.
    const f32 z = f[0] * view.m[2] + f[1] * view.m[6] + f[2] * view.m[10] + view.m[14];
    const f32 x = f[0] * view.m[0] + f[1] * view.m[4] + f[2] * view.m[8] + view.m[12];
    EXPECT_NEAR(std::fabs(z), 4.0f, kTolerance) << "the focus lies on the axis, zoom away";
    EXPECT_NEAR(x, 0.0f, kTolerance);
}

TEST_F(CameraTest, AViewResetWithAYawKeepsTheFocus)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    camera.ResetView(90.0f);
    EXPECT_FLOAT_EQ(camera.GetTarget().yaw, 90.0f);
    // Yaw 90 turns the eye a quarter counter-clockwise: from (-, -) of the focus to (+, -).
    EXPECT_NEAR(camera.GetEye().x, 12.813f, kTolerance);
    EXPECT_NEAR(camera.GetEye().y, 7.187f, kTolerance);
}

TEST_F(CameraTest, TheDefaultFootprintIsARectangleCentredOnTheFocus)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    const EVector3* q = camera.GetFootprint();
    EVector3 centre{0, 0, 0};
    for (s32 i = 0; i < 4; ++i)
        centre = Add(centre, Scale(q[i], 0.25f));
    EXPECT_NEAR(centre.x, 10.0f, kTolerance);
    EXPECT_NEAR(centre.y, 10.0f, kTolerance);
    // Corners 0 and 1 form the near edge, 2 and 3 the far one. The default offsets of 0.5 and -0.5
    // put the edges 1.0 apart, and both are 1.25 wide.
    EXPECT_NEAR(Length(Sub(q[0], q[3])), 1.0f, kTolerance) << "along the view";
    EXPECT_NEAR(Length(Sub(q[0], q[1])), 1.25f, kTolerance) << "across the view";
    EXPECT_NEAR(Length(Sub(q[1], q[2])), 1.0f, kTolerance);
    EXPECT_NEAR(Length(Sub(q[2], q[3])), 1.25f, kTolerance);
    // The near edge lies toward the eye.
    EXPECT_LT(q[0].x + q[1].x, q[2].x + q[3].x);
}

TEST_F(CameraTest, AFrameTheOrbitGaveGivesBackItsOrbitValues)
{
    LotCamera camera(0);
    Prepare(camera);
    const EVector3 focus{10.0f, 10.0f, 1.25f};
    const EVector3 eye = OrbitEye({0, 0, 0}, {10, 10, 0}, focus, 4.0f, 0.0f, 6.0f);
    camera.SetFrame(eye, focus, {0, 0, 1});
    EXPECT_NEAR(camera.GetTarget().yaw, 0.0f, kTolerance);
    EXPECT_NEAR(camera.GetTarget().pitch, 6.0f, kTolerance);
    EXPECT_NEAR(camera.GetTarget().zoom, 4.0f, kTolerance);

    // Yaw 200 shows that the recovered angle is brought into the positive turn instead of coming
    // out as -160. Pitch 20 differs from the 19.18 that zoom 9 would give, so it must be read from
    // the frame.
    const EVector3 turned = OrbitEye({0, 0, 0}, {10, 10, 0}, focus, 9.0f, 200.0f, 20.0f);
    camera.SetFrame(turned, focus, {0, 0, 1});
    EXPECT_NEAR(camera.GetTarget().yaw, 200.0f, 0.01f);
    EXPECT_NEAR(camera.GetTarget().pitch, 20.0f, 0.01f);
    EXPECT_NEAR(camera.GetTarget().zoom, 9.0f, kTolerance);
    EXPECT_NEAR(camera.GetEye().x, turned.x, kTolerance) << "placed from the frame";
}

// Equal points give a direction of zero length, which has no heading or pitch. The camera holds
// non-default angles beforehand, so falling back to defaults would fail as well.
TEST_F(CameraTest, AFrameWhoseLookEqualsItsEyeKeepsTheAngles)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(30.0f);
    camera.SetZoom(9.5f);
    const f32 yaw = camera.GetTarget().yaw, pitch = camera.GetTarget().pitch;
    camera.SetFrame({3, 3, 3}, {3, 3, 3}, {0, 0, 1});
    EXPECT_FLOAT_EQ(camera.GetTarget().yaw, yaw);
    EXPECT_FLOAT_EQ(camera.GetTarget().pitch, pitch);
    EXPECT_FALSE(std::isnan(camera.GetEye().x));
}

TEST_F(CameraTest, LookAtPointJumpsTheOrbitOntoThePoint)
{
    LotCamera camera(0);
    Prepare(camera);
    camera.ResetView(LotCamera::kNoYaw);
    // No smoothing step follows, so the eye must already stand at the new point minus 2.813 on
    // each axis, with the zoom kept.
    camera.LookAtPoint({20.0f, 30.0f, 1.25f});
    EXPECT_NEAR(camera.GetEye().x, 17.187f, kTolerance);
    EXPECT_NEAR(camera.GetEye().y, 27.187f, kTolerance);
    EXPECT_NEAR(camera.GetTarget().zoom, 4.0f, kTolerance);
}

} // namespace lotcamera_test
