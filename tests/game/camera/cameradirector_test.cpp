// The camera director's core over a real lot camera: capture and release of the camera's tuning, camera
// objects and their fields of view, flights, timed holds under a suspended clock, the close-up, refusals and
// the letterbox rule.
#include "camera_fixture.h"

#include <memory>

#include "camera/cameradirector.h"
#include "camera/cameradirectormove.h"
#include "camera_animation_builders.h"
#include "input/e_controllermanager.h"
#include "sdk_pad.h"
#include "sdk_test.h"

namespace cameradirector_test {

// The director gets its time, its suspended flag and its two output calls through callbacks, and
// these globals sit behind them. The callbacks capture nothing and read or write the globals
// directly, so a test moves time by assigning gNow and the next Update sees it. gScreen starts at
// nines so that its first value differs from the zeros a release writes.
f32  gNow = 0.0f;
bool gSuspended = false;
f32  gLight[4] = {};
f32  gScreen[4] = {9, 9, 9, 9};

// Fixture with one lot camera and one director, driven by hand: a test makes a request, sets gNow
// or gSuspended, calls Update and then reads the director's fields and the camera's frame.
class CameraDirectorTest : public CameraTest {
protected:
    void SetUp() override
    {
        CameraTest::SetUp();
        gNow = 0.0f;
        gSuspended = false;
        CameraDirectorClock clock;
        clock.now = [] { return gNow; };
        clock.suspended = [] { return gSuspended; };
        clock.setLightParams = [](f32 a, f32 b, f32 c, f32 d) {
            gLight[0] = a, gLight[1] = b, gLight[2] = c, gLight[3] = d;
        };
        clock.setScreenParams = [](f32 a, f32 b, f32 c, f32 d) {
            gScreen[0] = a, gScreen[1] = b, gScreen[2] = c, gScreen[3] = d;
        };
        // The clock is installed as one whole struct, so the callbacks have to be filled in before
        // this call.
        SetCameraDirectorClock(clock);
        Prepare(camera);
    }
    void TearDown() override
    {
        // With the callbacks emptied first, the release made by the Reset below no longer writes
        // into gLight and gScreen.
        SetCameraDirectorClock(CameraDirectorClock{});
        director.Reset();
        // The player holds on to the skeleton, so it lets go here, before the base teardown and
        // before the members are destroyed.
        director.GetAnimPlayer()->Clear();
        CameraTest::TearDown();
    }

    // Builds an unrotated camera object. Row 3 of the matrix carries the position, and the field
    // of view is in radians, with 0 standing for "not given".
    static CameraObject At(f32 x, f32 y, f32 z, f32 fov)
    {
        CameraObject o;
        EMatrix4::SetIdentity(o.matrix);
        o.matrix.At(3, 0) = x, o.matrix.At(3, 1) = y, o.matrix.At(3, 2) = z;
        o.fieldOfView = fov;
        return o;
    }

    // Declaration order matters: the skeleton is built from resources, so resources must be
    // constructed first. Destruction runs the other way, so the director and the camera go before
    // the resources.
    animtest::Resources resources;
    ERCharacter*       skeleton = cameraanimtest::CameraSkeleton(resources);
    LotCamera          camera{0};
    CameraDirector director{0};
};

TEST_F(CameraDirectorTest, BusyMeansAStateOtherThanZeroAndEight)
{
    // The states as these tests reach them: 0 released, 1 holding a frame, 2 timed hold, 3 cut
    // waiting for the next update, 5 flight, 6 animation playing, 7 return to the player, 8
    // close-up.
    for (s32 s = 0; s <= 8; ++s) {
        director.state = s;
        EXPECT_EQ(director.IsBusy(), s != 0 && s != 8) << s;
    }
}

TEST_F(CameraDirectorTest, BeginWritesTheNearPlanesAndReleaseRestoresTheTuning)
{
    LotCameraTuning* tuning = camera.GetTuning();
    // A copy by value, because tuning points at the camera's live settings, which the director
    // overwrites from here on.
    const LotCameraTuning before = *tuning;
    director.SetCamera(&camera, false);
    EXPECT_EQ(tuning->nearPlaneMax, 0.6f) << "near plane at max zoom";
    EXPECT_EQ(tuning->nearPlaneMin, 0.5f) << "near plane at min zoom";
    // The director works in radians and the tuning in degrees; 57.295776 is the number of degrees
    // in a radian. The tolerance of 0.2 radians is wide, about 11 degrees, so this pins the unit
    // and rough size rather than the exact value.
    EXPECT_NEAR(director.capturedFov, before.minFieldOfView / 57.295776f, 0.2f);

    // 80 degrees goes in as about 1.396 radians and must come out as 80 in the tuning. The maximum
    // alone is moved; the minimum keeps its captured value.
    director.SetFieldOfView(80.0f / 57.295776f);
    EXPECT_NEAR(tuning->maxFieldOfView, 80.0f, 1e-4f);
    EXPECT_EQ(tuning->minFieldOfView, before.minFieldOfView);
    EXPECT_NEAR(camera.GetTarget().zoom, 15.0f, 1e-4f) << "the widest view is the farthest zoom";

    // Release has to undo both kinds of change, the near planes written on taking the camera and
    // the field of view written afterwards, or the lot camera would keep the director's tuning.
    director.Release();
    EXPECT_EQ(tuning->nearPlaneMax, before.nearPlaneMax);
    EXPECT_EQ(tuning->nearPlaneMin, before.nearPlaneMin);
    EXPECT_EQ(tuning->maxFieldOfView, before.maxFieldOfView);
    EXPECT_EQ(tuning->minFieldOfView, before.minFieldOfView);
    EXPECT_EQ(camera.GetAnimState(), -1);
    // Release also writes fixed values through the two output callbacks: four zeros for the
    // screen, and 0, 0, 1, 0.15 for the light.
    EXPECT_EQ((std::vector<f32>(gScreen, gScreen + 4)), (std::vector<f32>{0, 0, 0, 0}));
    EXPECT_EQ((std::vector<f32>(gLight, gLight + 4)), (std::vector<f32>{0, 0, 1.0f, 0.15f}));
    EXPECT_EQ(director.state, 0);
    EXPECT_EQ(director.camera, nullptr);
}

TEST_F(CameraDirectorTest, ACameraObjectWithoutFieldOfViewUses45DegreesAndNoObject50)
{
    const CameraObject object = At(1, 2, 3, 0.0f);
    // No camera has been taken in this test. The request still stores its target and moves to
    // state 3, since the camera is not needed until the update.
    director.SetCameraObject(&object);
    EXPECT_NEAR(director.targetFov * 57.295776f, 45.0f, 1e-4f);
    EXPECT_EQ(director.state, 3);
    // The state is forced away from 3 so that a null request which wrongly set it to 3 again would
    // show.
    director.state = 1;
    director.SetCameraObject(nullptr);
    EXPECT_NEAR(director.targetFov * 57.295776f, 50.0f, 1e-4f);
    EXPECT_EQ(director.state, 1) << "no object leaves the state";
    // A field of view above 0 is taken unchanged, so this one can be compared exactly, without the
    // degree conversion.
    const CameraObject wide = At(0, 0, 0, 1.0f);
    director.SetCameraObject(&wide);
    EXPECT_EQ(director.targetFov, 1.0f);
}

TEST_F(CameraDirectorTest, ACameraObjectIsTakenOnTheNextUpdateAndHeld)
{
    director.SetCamera(&camera, false);
    const CameraObject object = At(4, 5, 6, 0.0f);
    // The request just records the target and enters state 3. The camera itself moves in Update,
    // which then goes on to state 1.
    director.SetCameraObject(&object);
    director.Update();
    EXPECT_EQ(director.state, 1);
    // The camera takes the object's position as its eye (its own height rule places z).
    EXPECT_NEAR(camera.GetEye().x, 4.0f, 1e-4f);
    EXPECT_NEAR(camera.GetEye().y, 5.0f, 1e-4f);
}

TEST_F(CameraDirectorTest, ASpeedTwoFlightOverFourUnitsLastsTwoSecondsAndArrives)
{
    director.SetCamera(&camera, false);
    EVector3 eye, focus, up;
    // The flight starts from the camera's own frame, rebuilt as a matrix, so that the target
    // differs from it by nothing but the 4 units added along x.
    camera.GetFrame(&eye, &focus, &up);
    EMatrix4 start;
    EMatrix4::SetLookAt(start, eye, focus, up);
    CameraObject object;
    object.matrix = start;
    object.matrix.At(3, 0) += 4.0f;
    // The field of view is matched to the camera's, since a change of view can lengthen a flight
    // too. With it equal, the distance alone sets the time.
    object.fieldOfView = camera.GetFieldOfView() / 57.295776f;
    // With false the last number is a speed, so 4 units at speed 2 give a duration of 2 seconds.
    director.MoveToCameraObject(&object, false, 2.0f);
    EXPECT_EQ(director.state, 5);
    EXPECT_NEAR(director.moveDuration, 2.0f, 1e-3f);
    gNow = 1.0f;
    director.Update();
    EXPECT_EQ(director.state, 5);
    // At the end time one update puts the camera on the target. The state is expected back at 1
    // after one more update, so code that waits for the end of a flight must allow for that extra
    // frame.
    gNow = 2.0f;
    director.Update();
    EXPECT_NEAR(camera.GetEye().x, eye.x + 4.0f, 1e-3f);
    director.Update();
    EXPECT_EQ(director.state, 1) << "the flight is over";
}

TEST_F(CameraDirectorTest, AFlightOfSpeedZeroArrivesAtOnce)
{
    director.SetCamera(&camera, false);
    const CameraObject object = At(7, 8, 9, 0.0f);
    // Speed 0 gives a duration of 0 instead of a division by zero, and a single update both
    // arrives and clears the moving flag.
    director.MoveToCameraObject(&object, false, 0.0f);
    EXPECT_EQ(director.moveDuration, 0.0f);
    director.Update();
    EXPECT_NEAR(camera.GetEye().x, 7.0f, 1e-4f);
    EXPECT_EQ(director.moving, 0u);
}

TEST_F(CameraDirectorTest, ATimedHoldDoesNotRunDownWhileTheClockIsSuspended)
{
    director.SetCamera(&camera, false);
    // gNow stays at 0 through this whole test, so the hold runs down by a step per update and not
    // by reading the time. Only the suspended flag keeps it from doing so.
    director.HoldFor(0.05f);
    gSuspended = true;
    for (int i = 0; i < 10; ++i)
        director.Update();
    EXPECT_EQ(director.state, 2);
    EXPECT_EQ(director.holdTime, 0.05f);
    gSuspended = false;
    // Two updates must leave some of the 0.05 seconds and the third must use it up, so with equal
    // steps one step lies between about 0.0167 and 0.025 seconds.
    director.Update();
    director.Update();
    EXPECT_EQ(director.state, 2);
    director.Update();
    EXPECT_EQ(director.state, 0) << "released once below 0";
    EXPECT_EQ(camera.GetAnimState(), -1);
}

TEST_F(CameraDirectorTest, RequestsAreRefusedWhileLockedOrAfterASkipAndSkipIsNotRequestedInModeZero)
{
    const CameraObject object = At(1, 1, 1, 0.0f);
    // The lock refuses the cut, the stop and the letterbox change alike. The letterbox flag starts
    // at 1, so a value still at 1 after SetLetterbox(false) shows the refusal.
    director.lock = CameraDirector::kLockBit;
    director.SetCameraObject(&object);
    EXPECT_EQ(director.state, 0);
    EXPECT_FALSE(director.Stop());
    director.SetLetterbox(false);
    EXPECT_EQ(director.letterbox, 1u) << "the letterbox flag stays while locked";
    director.lock = 0;
    // The skip mode refuses requests by itself: the lock is already clear here, yet the state
    // stays 0.
    director.skipMode = 2;
    director.SetCameraObject(&object);
    EXPECT_EQ(director.state, 0);
    // Mode 0 brings requests back and at the same time turns skipping off, so the same cut now
    // goes through.
    director.skipMode = 0;
    EXPECT_FALSE(director.SkipRequested());
    director.SetCameraObject(&object);
    EXPECT_EQ(director.state, 3);
}

TEST_F(CameraDirectorTest, TheCloseUpSetsTheZoomRangeShowsTheBlurAndIsNotBusy)
{
    LotCameraTuning* tuning = camera.GetTuning();
    // Read before the director takes the camera, since tuning is live and the close-up replaces
    // both limits.
    const f32 minZoom = tuning->minZoom, maxZoom = tuning->maxZoom;
    director.SetCamera(&camera, false);
    director.StartCloseUp();
    EXPECT_EQ(tuning->minZoom, 2.25f);
    EXPECT_EQ(tuning->maxZoom, 4.0f);
    EXPECT_EQ(director.state, 8);
    EXPECT_FALSE(director.IsBusy());
    // The close-up uses the first effect of the director's group. It is still in the fading-in
    // state because no effect update has run, but a fade-in time of 0 means the first one
    // completes it.
    const EMotionBlurEffect& blur = *director.GetEffects()->GetFirst();
    EXPECT_EQ(blur.state, EEffectObject::kFadingIn);
    EXPECT_EQ(blur.fadeInTime, 0.0f);
    EXPECT_EQ(blur.target.colorOffset, 0.12f);
    EXPECT_EQ(blur.target.previousFrameBlendAmount, 0.5f);
    EXPECT_EQ(blur.target.downSampleLevel, 0);
    // Stop must put back the zoom range saved by the close-up, or the player would be left between
    // 2.25 and 4.
    EXPECT_TRUE(director.Stop());
    EXPECT_EQ(tuning->minZoom, minZoom);
    EXPECT_EQ(tuning->maxZoom, maxZoom);
    EXPECT_EQ(director.state, 0);
}

} // namespace cameradirector_test

namespace cameradirector_test {

// The same number appears below as the four bytes 00 00 51 07, most significant byte first, the
// form PlayCameraAnimationFor takes.
constexpr u32 kShot = 0x5107;

TEST_F(CameraDirectorTest, ACameraObjectIsTakenRelativeToTheAnchorsAndTheAnchorsClear)
{
    director.SetCamera(&camera, false);
    EMatrix4 object, reference;
    EMatrix4::SetTranslation(object, EVector3{10.0f, 0.0f, 0.0f});
    EMatrix4::SetTranslation(reference, EVector3{0.0f, 5.0f, 0.0f});
    // The target is the shot carried through both anchors. With plain translations that is a sum:
    // x is 1 + 10 = 11, y is 0 + 5 = 5, and z stays 2.
    director.SetTargets(&object, &reference);
    const CameraObject shot = At(1.0f, 0.0f, 2.0f, 0.0f);
    director.SetCameraObject(&shot);
    EXPECT_FLOAT_EQ(director.targetMatrix.At(3, 0), 11.0f);
    EXPECT_FLOAT_EQ(director.targetMatrix.At(3, 1), 5.0f);
    EXPECT_FLOAT_EQ(director.targetMatrix.At(3, 2), 2.0f);
    EXPECT_EQ(director.state, 3);

    // One missing anchor is replaced by the director's own identity so that the other can still
    // apply. With both missing, the two pointers are cleared instead.
    director.SetTargets(nullptr, &reference);
    EXPECT_EQ(director.anchors[0], &director.ownIdentity) << "no object: the own identity stands in";
    EXPECT_EQ(director.anchors[1], &reference);
    director.SetTargets(nullptr, nullptr);
    EXPECT_EQ(director.anchors[0], nullptr);
    EXPECT_EQ(director.anchors[1], nullptr);
}

// The anchors' holder lets go of them before they go: every director anchored on that holder's matrices keeps
// them where they were; a director anchored elsewhere, or on matrices nobody holds, is left alone.
TEST_F(CameraDirectorTest, AnchorsWhoseHolderLetsGoAreHeldWhereTheyWere)
{
    // The holder is nothing but an address to compare, so two plain ints are enough to play two
    // different holders.
    int holder = 0, otherHolder = 0;
    // Allocated separately so that the test can destroy the matrices midway and show that the
    // director no longer reads them.
    auto object = std::make_unique<EMatrix4>();
    auto reference = std::make_unique<EMatrix4>();
    EMatrix4::SetTranslation(*object, EVector3{10.0f, 0.0f, 0.0f});
    EMatrix4::SetTranslation(*reference, EVector3{0.0f, 5.0f, 0.0f});
    CameraDirector other(1), unheld(1);
    director.SetCamera(&camera, false);   // taking a camera clears the anchors: it comes first
    director.SetTargets(object.get(), reference.get(), &holder);
    other.SetTargets(object.get(), reference.get(), &otherHolder);
    // No holder is passed here, and the object is null, so this director has its own identity for
    // one anchor and a matrix nobody answers for as the other.
    unheld.SetTargets(nullptr, reference.get());
    {
        // This director names the same holder and is destroyed at the end of the block. Whatever
        // LetGoOf walks must have dropped it by then, or the call below would touch a dead object.
        CameraDirector gone(1);   // a director destroyed before the holder lets go is not reached
        gone.SetTargets(object.get(), reference.get(), &holder);
    }
    // A null holder must not match directors that were given none, such as unheld.
    CameraDirector::LetGoOf(nullptr);
    EXPECT_EQ(director.anchors[0], object.get()) << "no holder: nothing happens";
    // The matrices are still alive at this point, as they must be: LetGoOf copies them into
    // heldAnchors and turns the anchor pointers to those copies.
    CameraDirector::LetGoOf(&holder);
    object.reset();
    reference.reset();
    EXPECT_EQ(director.anchors[0], &director.heldAnchors[0]);
    EXPECT_EQ(director.anchors[1], &director.heldAnchors[1]);
    EXPECT_EQ(director.anchorHolder, nullptr);
    EXPECT_FLOAT_EQ(director.heldAnchors[0].At(3, 0), 10.0f);
    EXPECT_FLOAT_EQ(director.heldAnchors[1].At(3, 1), 5.0f);
    const CameraObject shot = At(1.0f, 0.0f, 2.0f, 0.0f);
    // The real matrices are gone, so 1 + 10 = 11 and 0 + 5 = 5 can come from the held copies
    // alone.
    director.SetCameraObject(&shot);
    EXPECT_FLOAT_EQ(director.targetMatrix.At(3, 0), 11.0f) << "the shot is framed on the held anchors";
    EXPECT_FLOAT_EQ(director.targetMatrix.At(3, 1), 5.0f);
    EXPECT_EQ(other.anchorHolder, &otherHolder) << "another holder's director keeps following its own";
    EXPECT_EQ(unheld.anchors[0], &unheld.ownIdentity) << "the own identity is never copied";
    // These two were left alone by LetGoOf and still point at the destroyed matrices, so their
    // anchors are cleared before anything could follow them.
    other.SetTargets(nullptr, nullptr);
    unheld.SetTargets(nullptr, nullptr);
}

// The pose stays on the side of the anchor where the camera stands.
TEST_F(CameraDirectorTest, AHeldAnimationPoseIsMirroredOntoTheCamerasSide)
{
    cameraanimtest::StillShot(resources, kShot, 10, EVector3{3.0f, 1.0f, 2.0f}, 0.0f);
    // The pose sits at x = 3. A camera at x = 5 is on the same side and the pose is kept; a camera
    // at x = -5 is on the other side, so x is negated to -3 while y stays 1.
    struct Case {
        f32  cameraX;
        u32  mirrored;
        f32  targetX;
    } cases[] = {{5.0f, 0u, 3.0f}, {-5.0f, 1u, -3.0f}};
    for (const Case& c : cases) {
        // The frame is set before the pose is requested because the side is judged from where the
        // camera stands at that moment.
        camera.SetFrame(EVector3{c.cameraX, -4.0f, 3.0f}, EVector3{0.0f, 0.0f, 0.0f}, EVector3{0.0f, 0.0f, 1.0f});
        director.SetCamera(&camera, true);
        // A held pose goes the same way as a cut: state 3 with the target stored, then the update
        // places the camera.
        ASSERT_TRUE(director.HoldAnimationPose(kShot)) << c.cameraX;
        EXPECT_EQ(director.state, 3);
        EXPECT_EQ(director.mirrored, c.mirrored) << c.cameraX;
        EXPECT_NEAR(director.targetMatrix.At(3, 0), c.targetX, 1e-4f) << c.cameraX;
        EXPECT_NEAR(director.targetMatrix.At(3, 1), 1.0f, 1e-4f);
        EXPECT_NEAR(director.targetFov, 45.0f / 57.295776f, 1e-5f) << "no camera node: 45 degrees";
        director.Update();
        EXPECT_EQ(director.state, 1);
        EXPECT_NEAR(camera.GetEye().x, c.targetX, 1e-3f) << "the camera takes the pose";
        // Gives the camera back so that the next case takes it afresh from its own starting frame.
        director.Release();
    }
}

TEST_F(CameraDirectorTest, AnimationRequestsFailWithoutSkeletonCameraOrAnimation)
{
    // The shot is loaded first, so the refusals that follow come from the missing camera, the
    // wrong number and the lock, and not from an absent animation.
    cameraanimtest::StillShot(resources, kShot, 10, EVector3{3.0f, 1.0f, 2.0f}, 0.0f);
    EXPECT_FALSE(director.PlayCameraAnimation(kShot, 0, false)) << "no camera";
    director.SetCamera(&camera, false);
    EXPECT_FALSE(director.PlayCameraAnimation(0x999, 0, false)) << "no such animation";
    EXPECT_EQ(director.state, 0) << "the state is left as it was";
    director.lock = CameraDirector::kLockBit;
    EXPECT_FALSE(director.HoldAnimationPose(kShot)) << "locked";
    director.lock = 0;
    director.GetAnimPlayer()->Clear();   // lets go of the skeleton before it goes
    resources.Release();
    // Built after the resources are released, so this director finds no skeleton to bind; it does
    // have a camera, which leaves the skeleton as the missing piece.
    CameraDirector unbound{1};
    unbound.SetCamera(&camera, false);
    EXPECT_FALSE(unbound.SkeletonBound());
    EXPECT_FALSE(unbound.PlayCameraAnimation(kShot, 0, false)) << "no skeleton";
}

TEST_F(CameraDirectorTest, APlayedAnimationRunsOutThenHoldsAndReleasesWhenAsked)
{
    cameraanimtest::StillShot(resources, kShot, 6, EVector3{3.0f, 1.0f, 2.0f}, 0.0f);
    director.SetCamera(&camera, false);
    const u8 reference[4] = {0x00, 0x00, 0x51, 0x07};
    ASSERT_TRUE(director.PlayCameraAnimationFor(reference, 7, true));
    EXPECT_EQ(director.state, 6);
    // The request already fixes what comes after the animation: the timed hold, state 2, with 5
    // seconds on it.
    EXPECT_EQ(director.pendingState, 2) << "released after the hold";
    EXPECT_FLOAT_EQ(director.holdTime, 5.0f);
    EXPECT_EQ(director.animationOption, 7u);
    EXPECT_NE(director.eventSource, nullptr);
    s32 frames = 0;
    // The frame number has to advance along with Update for the animation to move on. The limit of
    // 100 makes an animation that does not end fail the test instead of hanging it.
    for (u32 frame = 1; director.state == 6 && frames < 100; ++frame, ++frames) {
        animtest::SetFrame(frame);
        director.Update();
    }
    EXPECT_LT(frames, 100) << "the animation finishes";
    EXPECT_EQ(director.state, 1);
    // The event source is dropped when the animation ends, so no more camera events can be read
    // from it.
    EXPECT_EQ(director.eventSource, nullptr);
    EXPECT_NEAR(camera.GetEye().x, 3.0f, 1e-3f);
    // The director rests in state 1 for one frame before it takes up the pending state, so two
    // updates separate the last animated frame from the timed hold.
    director.Update();
    EXPECT_EQ(director.state, 2) << "the pending state follows";
}

TEST_F(CameraDirectorTest, TheReturnToThePlayerFliesBackAndReleases)
{
    director.SetCamera(&camera, false);
    EXPECT_TRUE(director.ReturnToPlayer(true, false, 1.0f));
    EXPECT_EQ(director.state, 7);
    EXPECT_EQ(director.moving, 1u);
    director.lock = CameraDirector::kLockBit;
    // The refused request leaves the flight already under way untouched; it carries on once the
    // lock is cleared.
    EXPECT_FALSE(director.ReturnToPlayer(true, false, 1.0f)) << "locked";
    director.lock = 0;
    // The time jumps past the end of the flight. The checks follow two updates, which covers
    // arriving and then releasing.
    gNow = 2.0f;
    director.Update();
    director.Update();
    EXPECT_EQ(director.state, 0);
    EXPECT_EQ(director.camera, nullptr) << "released";
    EXPECT_EQ(camera.GetAnimState(), -1);
}

// The shot word: a cut or a flight to a frame (camera object or animation pose) holds a shot, which its own
// camera animation keeps and the release, the stop and the return to the player end; a request refused, a
// flight to nothing and an animation played on its own hold none.
TEST_F(CameraDirectorTest, ACutOrFlightToAFrameHoldsAShotUntilReleaseStopOrReturn)
{
    cameraanimtest::StillShot(resources, kShot, 6, EVector3{3.0f, 1.0f, 2.0f}, 0.0f);
    const CameraObject object = At(1.0f, 2.0f, 3.0f, 0.0f);
    const u8 reference[4] = {0x00, 0x00, 0x51, 0x07};
    using Step = bool (*)(CameraDirector&, const CameraObject&, const u8*);
    // Each row makes a request, says whether it holds a shot, and names the step that ends it. The
    // lambdas capture nothing, so they convert to plain function pointers and get the director,
    // the object and the bytes as arguments.
    const struct {
        const char* what;
        Step        request;
        bool        shot;     // held after the request
        Step        end;      // then this, and no shot is held
    } cases[] = {
        {"cut to a camera object",
         [](CameraDirector& d, const CameraObject& o, const u8*) { d.SetCameraObject(&o); return true; }, true,
         [](CameraDirector& d, const CameraObject&, const u8*) { d.Release(); return true; }},
        {"flight to a camera object",
         [](CameraDirector& d, const CameraObject& o, const u8*) { d.MoveToCameraObject(&o, true, 1.0f); return true; },
         true, [](CameraDirector& d, const CameraObject&, const u8*) { return d.Stop(); }},
        {"cut to a pose, then its animation",
         [](CameraDirector& d, const CameraObject&, const u8* r) {
             // The pose comes first and is what holds the shot; the animation then keeps it.
             // Played without the pose, as in a later row, the same animation holds none.
             return d.HoldAnimationPose(kShot) && d.PlayCameraAnimationFor(r, 0, false);
         },
         true, [](CameraDirector& d, const CameraObject&, const u8*) { return d.ReturnToPlayer(true, false, 1.0f); }},
        {"flight to a pose",
         [](CameraDirector& d, const CameraObject&, const u8*) { return d.MoveToAnimationPose(kShot, 1.0f, 0.0f); },
         true, [](CameraDirector& d, const CameraObject&, const u8*) { d.Reset(); return true; }},
        {"an animation played on its own",
         [](CameraDirector& d, const CameraObject&, const u8* r) { return d.PlayCameraAnimationFor(r, 0, false); },
         false, [](CameraDirector& d, const CameraObject&, const u8*) { d.Release(); return true; }},
        {"a flight to nothing",
         [](CameraDirector& d, const CameraObject&, const u8*) { d.MoveToCameraObject(nullptr, true, 1.0f); return true; },
         false, [](CameraDirector& d, const CameraObject&, const u8*) { d.Release(); return true; }},
        {"a cut while locked",
         [](CameraDirector& d, const CameraObject& o, const u8*) {
             // Locked for the length of the request alone, so that the update and the ending step
             // run on an unlocked director.
             d.lock = CameraDirector::kLockBit;
             d.SetCameraObject(&o);
             d.lock = 0;
             return true;
         },
         false, [](CameraDirector& d, const CameraObject&, const u8*) { d.Release(); return true; }},
    };
    for (const auto& c : cases) {
        director.SetCamera(&camera, true);
        EXPECT_FALSE(director.HoldsShot()) << c.what << ": taking the camera is no shot";
        ASSERT_TRUE(c.request(director, object, reference)) << c.what;
        EXPECT_EQ(director.HoldsShot(), c.shot) << c.what;
        // gNow stays at 0, so the one-second flights are still under way after this update, and
        // the cuts have been taken.
        director.Update();
        EXPECT_EQ(director.HoldsShot(), c.shot) << c.what << ": the next frame keeps it";
        EXPECT_TRUE(c.end(director, object, reference)) << c.what;
        EXPECT_FALSE(director.HoldsShot()) << c.what << ": ended";
        // Needed after the row that ends with a return to the player: that flight is still running
        // and would otherwise carry over into the next case.
        director.Release();
    }
}

TEST_F(CameraDirectorTest, StoppingButKeepingTheCloseUpLeavesTheBlurAndIdles)
{
    director.SetCamera(&camera, false);
    director.StartCloseUp();
    ASSERT_EQ(director.state, 8);
    // This stop gives up the camera, which is why a second call finds none and returns false, but
    // it leaves the blur showing.
    EXPECT_TRUE(director.StopKeepingCloseUp());
    EXPECT_EQ(director.state, 0);
    EXPECT_FALSE(director.GetEffects()->GetFirst()->IsOff()) << "the close-up blur stays";
    EXPECT_EQ(director.savedMinZoom, 0.0f);
    EXPECT_FALSE(director.StopKeepingCloseUp()) << "no camera any more";
}

} // namespace cameradirector_test

// ---- The stick mask and the skip --------------------------------------------------------------------------

namespace cameradirector_test {

// Player 0 on port 0, whose pad the case moves; the controllers read the pads once a frame.
class DirectorControllerTest : public CameraDirectorTest {
protected:
    void SetUp() override
    {
        CameraDirectorTest::SetUp();
        ASSERT_NE(gControllerManager, nullptr);
        // The controllers are initialised and the port assigned before any frame is read, because
        // the controller is fetched through the player's port below.
        ASSERT_EQ(gControllerManager->Init(), 1u);
        EPlayerPorts::Assign(0, 0);
        Pad(0, 0, 0, 0);
        // Two frames at rest, so that the current and the previous stick readings are both neutral
        // and no move is seen between them.
        Frames(2);
        pad = EPlayerPorts::GetController(0);
        ASSERT_NE(pad, nullptr);
    }
    void TearDown() override
    {
        director.Reset();   // gives the mask back while the port is still assigned
        EPlayerPorts::Release(0);
        CameraDirectorTest::TearDown();
    }

    // Fills in a raw status for port 0 with no error, so that the pad counts as present. Nothing
    // reads it until the next controller update, so Frames has to follow before a new position
    // shows.
    static void Pad(s8 stickX, s8 stickY, s8 cX, s8 cY)
    {
        PADStatus status = {};
        status.stickX = stickX;
        status.stickY = stickY;
        status.substickX = cX;
        status.substickY = cY;
        status.err = PAD_ERR_NONE;
        SubPadSetStatus(0, status);
    }
    static void Frames(int n)
    {
        for (int i = 0; i < n; ++i)
            gControllerManager->Update();
    }
    // top is the index of the uppermost layer and -1 when there is none, so adding 1 gives the
    // number of layers.
    u32 Layers() const { return u32(pad->GetFocusStack().top + 1); }

    EController* pad = nullptr;
};

TEST_F(DirectorControllerTest, TheLeftStickIsHiddenFromThePlayerWhileTheDirectorHoldsTheCamera)
{
    // The game's layer has priority 10, below the mask's 100, so the mask is placed over it and
    // can hide input from it.
    const u32 game = pad->PushFocus(0, "the game's own layer", 10);
    Pad(90, 0, 90, 0);
    Frames(2);
    ASSERT_GT(pad->GetStick(0, 0, game), 0.5f) << "the pad's stick reaches the game";
    const u32 before = Layers();

    director.SetCamera(&camera, false);
    const CameraObject object = At(1, 1, 1, 0.0f);
    director.SetCameraObject(&object);
    ASSERT_NE(director.stickMask, 0u);
    EXPECT_EQ(Layers(), before + 1);
    const EFocusLayer& top = pad->GetFocusStack().layers[pad->GetFocusStack().top];
    EXPECT_EQ(top.handle, director.stickMask);
    EXPECT_EQ(top.claimed, 0xF0000u) << "the left stick's four directions";
    EXPECT_EQ(top.priority, 100u);
    // What a layer may see is checked after a controller update, so a frame has to pass once the
    // mask is pushed, and again once it is removed.
    Frames(1);
    EXPECT_EQ(pad->GetStick(0, 0, game), 0.0f) << "the left stick is hidden from the layer below";
    EXPECT_GT(pad->GetStick(1, 0, game), 0.5f) << "the C stick is not";
    EXPECT_GT(pad->GetStick(0, 0, director.stickMask), 0.5f) << "the mask's own layer still sees it";

    // A second request must reuse the mask. Were another layer pushed while one handle is kept,
    // the release would leave the left stick hidden.
    director.SetCameraObject(&object);
    EXPECT_EQ(Layers(), before + 1) << "one mask however many requests";

    director.Release();
    EXPECT_EQ(director.stickMask, 0u);
    EXPECT_EQ(Layers(), before);
    Frames(1);
    EXPECT_GT(pad->GetStick(0, 0, game), 0.5f) << "given back on release";
    pad->PopFocus(game);
}

TEST_F(DirectorControllerTest, APlayerWithoutAPortIsNotMasked)
{
    // Takes back the port assigned in SetUp, so the director has no controller to mask.
    EPlayerPorts::Release(0);
    director.SetCamera(&camera, false);
    const CameraObject object = At(1, 1, 1, 0.0f);
    director.SetCameraObject(&object);
    EXPECT_EQ(director.state, 3) << "the request itself goes ahead";
    EXPECT_EQ(director.stickMask, 0u);
    EXPECT_EQ(Layers(), 0u);
}

// Skipping: in skip mode 1 a move of either stick by 0.2 or more since the last frame sends the camera back to
// the player at speed 5 and refuses every later request.
TEST_F(DirectorControllerTest, MovingAStickSkipsTheShotOnlyWhenSkippingIsAllowed)
{
    // A raw 90 is well over the 0.2 needed and a raw 10 is under it. The last two rows move both
    // sticks, so that the mode or the lock is the one thing that prevents the skip.
    struct Case {
        const char* what;
        s32         skipMode;
        u32         lock;
        s8          stickX, cX;
        bool        skipped;
    } cases[] = {
        {"the left stick, hidden from the game but read through the mask", 1, 0, 90, 0, true},
        {"the C stick", 1, 0, 0, 90, true},
        {"a small move", 1, 0, 10, 10, false},
        {"skipping not allowed", 0, 0, 90, 90, false},
        {"a locked director", 1, CameraDirector::kLockBit, 90, 90, false},
    };
    for (const Case& c : cases) {
        Pad(0, 0, 0, 0);
        // Clears what the previous case left. After a skipped case the director refuses requests,
        // and without this the cut below would not be taken.
        director.Reset();
        camera.SetFrame(EVector3{20.0f, -20.0f, 3.0f}, EVector3{0.0f, 0.0f, 0.0f}, EVector3{0.0f, 0.0f, 1.0f});
        director.SetCamera(&camera, true);
        const CameraObject object = At(1, 1, 1, 0.0f);
        director.SetCameraObject(&object);
        // Both readings that the skip compares are brought to rest, or the sticks' return to the
        // centre from the previous case would itself count as a move.
        Frames(2);
        director.skipMode = c.skipMode;
        director.Update();
        ASSERT_EQ(director.state, 1) << c.what << ": holding the object, sticks at rest";
        // Locked after the object has been taken, since a locked director would have refused it.
        director.lock = c.lock;

        Pad(c.stickX, 0, c.cX, 0);
        // Exactly one frame: the skip looks at the change since the last frame, and after a second
        // one the stick would be held still and show no change.
        Frames(1);
        EXPECT_EQ(director.SkipRequested(), c.skipped) << c.what;
        director.Update();
        if (c.skipped) {
            EXPECT_EQ(director.skipMode, CameraDirector::kSkipped) << c.what;
            EXPECT_EQ(director.state, 7) << c.what << ": returning to the player";
            // The expected time is worked out from the director's own start and target with speed
            // 5, so the check does not depend on where the return flight leads.
            EXPECT_NEAR(director.moveDuration,
                        CameraMoveDuration(director.startMatrix, director.targetMatrix, director.startFov,
                                           director.targetFov, 5.0f, false),
                        1e-4f)
                << c.what << ": at speed 5";
            director.SetCameraObject(&object);
            EXPECT_EQ(director.state, 7) << c.what << ": a skipped director refuses";
        } else {
            EXPECT_EQ(director.skipMode, c.skipMode) << c.what;
            EXPECT_EQ(director.state, 1) << c.what;
        }
        director.lock = 0;
    }
}

} // namespace cameradirector_test
