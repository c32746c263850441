// The face camera: where each selection's face goes, the camera and lights framed from a head, the followed
// orientation, the class shaders, and a draw of a ready and of a busy owner into a recording device (the
// viewport, its clear, the lights, the skinning matrices, the busy box and the current camera given back).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "../../engine/model/model_test_support.h"
#include "../../support/flat_shader.h"
#include "kindraw_fixture.h"
#include "body/kinbody.h"
#include "body/kinlightset.h"
#include "kin/kinfacecamera.h"
#include "material/e_rshader.h"
#include "resource/e_resourcesets.h"
#include "scene/e_istaticmodel.h"

namespace kinfacecamera_test {

using kindraw_test::KinDrawTest;
using restest::kAboveLoader;
using restest::kApplication;
using restest::RunAt;

// The recording device, also keeping the rectangles drawn and the depth clears asked for.
class FaceDevice : public RecordingRenderDevice {
public:
    struct Rect {
        f32 c0[2], c1[2], colour[4];
    };
    // The two unnamed vectors and the last number are not kept. Unlike SetLights and
    // SetMatrixPalette below, this override does not pass the call on to RecordingRenderDevice, so
    // a rectangle shows up only in rects and order.
    void DrawRect(const f32* corner0, const f32* corner1, const f32*, const f32*, const f32* colour, f32) override
    {
        rects.push_back({{corner0[0], corner0[1]}, {corner1[0], corner1[1]}, {colour[0], colour[1], colour[2], colour[3]}});
        order.push_back('R');
    }
    // Only the depth value is kept. The area is dropped, so a test that cares where the clear
    // lands has to look at the camera's viewport instead.
    void FillDepthRect(f32, f32, f32, f32, f32 depth) override
    {
        clears.push_back(depth);
        order.push_back('C');
    }
    // The base class records the lights first, so whatever it keeps of them stays available. The
    // letter only adds their place among the other calls.
    void SetLights(const ELightBlock* lights) override
    {
        RecordingRenderDevice::SetLights(lights);
        order.push_back('L');
    }
    void SetMatrixPalette(const EMatrix4* matrices, u32 count) override
    {
        RecordingRenderDevice::SetMatrixPalette(matrices, count);
        order.push_back('P');
    }
    std::vector<Rect> rects;
    std::vector<f32>  clears;
    // One letter a call, in the order of arrival: R for a rectangle, C for a depth clear, L for
    // lights and P for a matrix palette. Comparing the whole string checks order, repeats and
    // absences in one step.
    std::string       order;
};

class KinFaceCameraTest : public KinDrawTest {
protected:
    void SetUp() override
    {
        KinDrawTest::SetUp();
        // The two-player flag, both selections and both current cameras are globals, so each test
        // starts from a one-player game with nobody selected and no camera current.
        gGameFlowFlags.twoPlayer = 0;
        RegistrySelection::SetPlayerSelection(0, nullptr);
        RegistrySelection::SetPlayerSelection(1, nullptr);
        ECamera::SetCurrent(nullptr);
        EViewCamera::SetCurrentView(nullptr);
    }
    void TearDown() override
    {
        // The tests point these globals at their own persons and local cameras. They go back to
        // null before the base fixture tears down, so no later test starts with a pointer into
        // this one.
        gGameFlowFlags.twoPlayer = 0;
        RegistrySelection::SetPlayerSelection(0, nullptr);
        RegistrySelection::SetPlayerSelection(1, nullptr);
        ECamera::SetCurrent(nullptr);
        EViewCamera::SetCurrentView(nullptr);
        KinDrawTest::TearDown();
    }
    FaceDevice face;
};

TEST_F(KinFaceCameraTest, EachSelectionsFaceHasItsCornerAndTheSecondPlayersNoneInAOnePlayerGame)
{
    Person* first = MakePerson(1, kindraw_test::kTypeId);
    Person* second = MakePerson(2, kindraw_test::kTypeId);
    Person* other = MakePerson(3, kindraw_test::kTypeId);
    ASSERT_TRUE(first && second && other);
    RegistrySelection::SetPlayerSelection(0, first);
    RegistrySelection::SetPlayerSelection(1, second);
    struct Case {
        u32     twoPlayer;
        Person* person;
        bool    shown;
        f32     x, y;
    };
    // In a one-player game the first selection and an unselected person share one corner, and the
    // second selection has none. In a two-player game the second selection takes x 0.841 at the
    // same y, while the first and everybody else move to y 0.096.
    const Case cases[] = {
        {0, first, true, 0.189063f, 0.788627f}, {0, second, false, 0.0f, 0.0f}, {0, other, true, 0.189063f, 0.788627f},
        {1, second, true, 0.841f, 0.788627f},   {1, first, true, 0.189063f, 0.096f}, {1, other, true, 0.189063f, 0.096f},
    };
    for (const Case& c : cases) {
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        // Starting at -1 makes a call that reports a shown face without writing its corner fail
        // the comparisons below.
        f32 x = -1.0f, y = -1.0f;
        ASSERT_EQ(KinFaceCamera::Placement(c.person, &x, &y), c.shown) << "two players " << c.twoPlayer;
        if (c.shown) {
            // Exact comparison holds only while the corners are returned as plain constants. A
            // placement that is calculated would need a tolerance here.
            EXPECT_EQ(x, c.x);
            EXPECT_EQ(y, c.y);
        }
    }
}

TEST_F(KinFaceCameraTest, AHeadIsFramedFromItsSideAndLitFromAboveAndBelowItsFront)
{
    EMatrix4 head;
    EMatrix4::SetIdentity(head);   // side (1, 0, 0), forward (0, 1, 0)
    head.At(3, 0) = 2.0f;
    head.At(3, 1) = 3.0f;
    head.At(3, 2) = 1.6f;
    EVector3 eye, target, up;
    // With the identity rotation each offset stays on one axis. The target is the head's place
    // moved 0.185 along its side, 2.0 + 0.185 = 2.185, and the eye is the target moved 1.25 along
    // forward, 3.0 + 1.25 = 4.25.
    KinFaceCamera::FrameHead(head, &eye, &target, &up);
    EXPECT_NEAR(target.x, 2.185f, 1e-5f);
    EXPECT_NEAR(target.y, 3.0f, 1e-5f);
    EXPECT_NEAR(target.z, 1.6f, 1e-5f);
    EXPECT_NEAR(eye.x, 2.185f, 1e-5f);
    EXPECT_NEAR(eye.y, 4.25f, 1e-5f);
    EXPECT_NEAR(eye.z, 1.6f, 1e-5f);
    // The camera's up is the head's side row, not the world's z, so the picture stays upright
    // relative to the head however the person leans.
    EXPECT_EQ(up.x, 1.0f);
    EXPECT_EQ(up.y, 0.0f);
    EXPECT_EQ(up.z, 0.0f);

    struct Case {
        u32 flags;
        f32 ambient[3];
    };
    // The second case sets both flags and expects the special look's ambient, so that flag has to
    // be tested before the flat one. With neither flag the ambient is an even 0.4.
    const Case cases[] = {{Person::kDisplaySpecialLook, {0.65f, 0.65f, 2.0f}},
                          {Person::kDisplaySpecialLook | Person::kDisplayFlatLight, {0.65f, 0.65f, 2.0f}},
                          {Person::kDisplayFlatLight, {0.8f, 1.8f, 0.65f}},
                          {0, {0.4f, 0.4f, 0.4f}}};
    for (const Case& c : cases) {
        KinLightSet lights;
        KinFaceCamera::FillLights(head, c.flags, &lights);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(lights.ambient[i], c.ambient[i]) << "flags " << c.flags;
        // The flags change the ambient alone: the same two directional lights, and no point light,
        // are expected in all four cases.
        EXPECT_EQ(lights.directionalCount, 2u);
        EXPECT_EQ(lights.pointCount, 0u);
        // Both directions are (-0.24, -1, 1) and (-0.24, -1, -1) brought to unit length: the
        // length is sqrt(0.0576 + 2) = 1.4344, and 0.24 / 1.4344 = 0.1673, 1 / 1.4344 = 0.6971.
        // They run against forward and differ only in the sign of the third axis.
        const f32 expected[2][3] = {{-0.1673f, -0.6971f, 0.6971f}, {-0.1673f, -0.6971f, -0.6971f}};
        const f32 colours[2][3] = {{0.35f, 0.35f, 0.5f}, {0.5f, 0.5f, 0.45f}};
        for (int l = 0; l < 2; ++l)
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(lights.directional[l].direction[i], expected[l][i], 1e-4f) << "light " << l;
                EXPECT_EQ(lights.directional[l].colour[i], colours[l][i]);
            }
    }
    // A head without orientation gives zero directions, not a division by zero.
    EMatrix4 flat{};
    KinLightSet lights;
    KinFaceCamera::FillLights(flat, 0, &lights);
    // A division by zero would leave NaN, which compares unequal to everything, so this check
    // fails on it as well as on a wrong number.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lights.directional[0].direction[i], 0.0f);
}

TEST_F(KinFaceCameraTest, TheFollowedOrientationTurnsAtItsRateAndJumpsOnLargeTurns)
{
    EMatrix4 from;
    EMatrix4::SetIdentity(from);
    // A rotation about z written by rows: the side row is (cos, sin) and the forward row (-sin,
    // cos), so a positive angle turns x towards y.
    auto Turned = [](f32 angle) {
        EMatrix4 m;
        EMatrix4::SetIdentity(m);
        m.At(0, 0) = std::cos(angle), m.At(0, 1) = std::sin(angle);
        m.At(1, 0) = -std::sin(angle), m.At(1, 1) = std::cos(angle);
        return m;
    };
    // The inverse of Turned: the forward row is (-sin, cos), so negating its first element gives
    // atan2(sin, cos), the angle itself.
    auto ForwardAngle = [](const EMatrix4& m) { return std::atan2(-m.At(1, 0), m.At(1, 1)); };
    struct Case {
        f32 angle, frameTime, speed, expected;
    };
    // The step is frame time x speed x 0.15707964 radians, nine degrees a second at speed 1. The
    // first case moves 0.0785 of 0.2 and the second 0.1571 of 0.2. In the third the step of 0.1571
    // exceeds the 0.1 left, so the target is taken without overshoot. The fourth is 28.6 degrees,
    // past the limit, and ignores its tiny frame time.
    const Case cases[] = {
        {0.2f, 0.5f, 1.0f, 0.5f * 0.15707964f},   // a part of the way at the turn rate
        {0.2f, 0.5f, 2.0f, 0.15707964f},          // faster with the simulation
        {0.1f, 1.0f, 1.0f, 0.1f},                 // the rate reaches it: taken at once
        {0.5f, 0.01f, 1.0f, 0.5f},                // beyond 27 degrees it jumps
        {0.00005f, 0.01f, 1.0f, 0.00005f},        // settled
    };
    for (const Case& c : cases) {
        EMatrix4 out;
        // The start is the identity, at angle 0, so the angle of the result is exactly the amount
        // turned in this one call.
        KinFaceCamera::FollowOrientation(from, Turned(c.angle), c.frameTime, c.speed, &out);
        EXPECT_NEAR(ForwardAngle(out), c.expected, 1e-4f) << "angle " << c.angle;
    }
}

TEST_F(KinFaceCameraTest, TheClassShadersAreTakenOnceAndGivenBackOnce)
{
    // The held shaders belong to the class, not to one camera, so a test that left them loaded
    // would upset the counts below.
    ASSERT_FALSE(KinFaceCamera::HoldsShaders());
    gShaderSet.Init("shaders");
    for (u32 id : KinFaceCamera::kShaders)
        mattest::AddFlatShader(id);
    EResource* shaders[2] = {gShaderSet.FindById(KinFaceCamera::kShaders[0]), gShaderSet.FindById(KinFaceCamera::kShaders[1])};
    ASSERT_TRUE(shaders[0] && shaders[1]);
    // The counts are read after both lookups, so a reference the lookup itself might take is
    // already in the baseline and only LoadShaders can account for the difference.
    const u16 before[2] = {shaders[0]->GetRefCount(), shaders[1]->GetRefCount()};
    // The second round calls LoadShaders while the shaders are held. The count must still be one
    // above the baseline, or the single release later could not balance it.
    for (u32 round = 0; round < 2; ++round) {
        KinFaceCamera::LoadShaders();
        EXPECT_TRUE(KinFaceCamera::HoldsShaders());
        for (u32 i = 0; i < 2; ++i)
            EXPECT_EQ(shaders[i]->GetRefCount(), before[i] + 1) << "shader " << i << ", start " << round;
    }
    // The second release finds nothing held and must leave the counts alone. Going one lower would
    // take away a reference that belongs to somebody else.
    for (u32 round = 0; round < 2; ++round) {
        KinFaceCamera::ReleaseShaders();
        EXPECT_FALSE(KinFaceCamera::HoldsShaders());
        for (u32 i = 0; i < 2; ++i)
            EXPECT_EQ(shaders[i]->GetRefCount(), before[i]) << "shader " << i << ", shutdown " << round;
    }
    // The camera has given its references back by now, so the resources can be destroyed before
    // the set itself is shut down.
    DestroyTableResources(gShaderSet);
    gShaderSet.Shutdown();
    KinFaceCamera::LoadShaders();   // without the shaders set: nothing held
    EXPECT_FALSE(KinFaceCamera::HoldsShaders());
}

TEST_F(KinFaceCameraTest, AReadyOwnersFaceIsPosedClearedLitAndTheCurrentCameraGivenBack)
{
    EKin* kin = ReadyKin();
    ASSERT_NE(kin, nullptr);
    RegistrySelection::SetPlayerSelection(0, person);
    EViewCamera lot;
    // Makes this camera the current one before the draw. Without it the checks at the end of the
    // first draw could not tell a restored camera from one that was never replaced.
    lot.Apply(nullptr);
    KinFaceCamera* camera = kin->GetFaceCamera();
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->GetOwner(), kin);
    EXPECT_EQ(camera->GetPerson(), person);

    kin->DrawHead(&face);
    EXPECT_EQ(camera->GetViewportX(), 0.189063f);
    EXPECT_EQ(camera->GetViewportY(), 0.788627f);
    // The four numbers are left, top, right and bottom, as fractions of the screen: 0.189063 +
    // 0.0845 = 0.273563 for the right edge and 0.788627 + 0.124 = 0.912627 for the bottom.
    const f32* viewport = camera->GetViewport();
    EXPECT_NEAR(viewport[2] - viewport[0], 0.0845f, 1e-6f);
    EXPECT_NEAR(viewport[3] - viewport[1], 0.124f, 1e-6f);
    // The pose's matrices, the viewport's depth cleared, the lights, the matrices again for the glasses.
    EXPECT_EQ(face.order, "PCLP");
    EXPECT_EQ(face.clears, std::vector<f32>{1.0f});
    EXPECT_TRUE(face.rects.empty());
    EXPECT_EQ(ECamera::GetCurrent(), &lot) << "the display goes on with its own camera";
    EXPECT_EQ(EViewCamera::GetCurrentView(), &lot);

    // With the body suppressed the viewport is still cleared and lit.
    face.order.clear();
    kin->SetBodyDrawSuppressed(true);
    kin->DrawHead(&face);
    EXPECT_EQ(face.order, "PCLP");

    // The second player's selection in a one-player game: nothing at all.
    RegistrySelection::SetPlayerSelection(0, nullptr);
    // The person is unselected for player one first, so that the only selection left is the one
    // that has no corner in a one-player game.
    RegistrySelection::SetPlayerSelection(1, person);
    face.order.clear();
    kin->DrawHead(&face);
    // An empty string also rules out the pose's matrices and the depth clear, so the placement has
    // to be decided before the device is touched.
    EXPECT_EQ(face.order, "");
}

// A body with a part in every slot, each part's one entry drawn with (its slot + 1) as its draw parameter: the
// face's parts go in their order, then the skinning matrices again, then the glasses; with body drawing
// suppressed only the matrices and the glasses.
TEST_F(KinFaceCameraTest, TheFacesPartsDrawInTheirOrderThenTheGlassesAfterTheMatricesAgain)
{
    constexpr u32 kFirstModel = 0x7A00;
    std::vector<std::unique_ptr<EIStaticModel>> models;
    EIStaticModel* parts[kKinSlots] = {};
    for (u32 slot = 0; slot < kKinSlots; ++slot) {
        modeltest::ModelSpec spec;
        spec.bones = {-1};
        // The draw parameter is what identifies a part in the recorded calls. Seen takes the 1 off
        // again to get back to the slot.
        spec.entries.push_back({modeltest::Entry(0, {0, 0, 0}, {}, false, f32(slot + 1))});
        ERModel* model = modeltest::ReadModel(spec);
        ASSERT_NE(model, nullptr);
        gModelSet.AddResource(model, kFirstModel + slot);
        // The set has the model by now, so the reference that came with reading it is dropped. The
        // instance below finds the model by its id.
        model->Release();
        models.push_back(std::make_unique<EIStaticModel>());
        models.back()->SetModel(kFirstModel + slot, nullptr, 0, nullptr);
        ASSERT_NE(models.back()->GetModel(), nullptr) << slot;
        // The raw pointers stay good while the vector grows, because growing moves the unique_ptrs
        // and not the instances they own.
        parts[slot] = models.back().get();
    }
    EMatrix4 bones[3];
    // The draw parameters (slots + 1) and 'P' for the matrices, in the order the device saw them.
    auto Seen = [this]() {
        std::vector<int> seen;
        // Other kinds of recorded call are passed over. 'P' is stored as its character code, 80,
        // which is clear of the slot numbers expected below, the highest being 19.
        for (const RecordedCall& call : device.GetCalls())
            if (call.op == RecordedCall::kSetFloatOption)
                seen.push_back(int(call.number) - 1);
            else if (call.op == RecordedCall::kSetMatrixPalette)
                seen.push_back('P');
        return seen;
    };
    struct Case {
        bool             suppressed;
        std::vector<int> seen;
    };
    // Every slot holds a model, so the slots missing from the list, such as 8 and 10 to 17, show
    // that the face leaves those parts out on purpose. Slot 0 is the glasses.
    const Case cases[] = {
        {false, {1, 18, 2, 3, 4, 5, 6, 19, 7, 9, 'P', 0}},
        {true, {'P', 0}},
    };
    for (const Case& c : cases) {
        device.ClearCalls();
        KinFaceCamera::DrawParts(&device, parts, c.suppressed, bones, 3);
        EXPECT_EQ(Seen(), c.seen) << "suppressed " << c.suppressed;
    }
    // Empty slots are skipped; without glasses nothing follows the matrices.
    parts[18] = parts[0] = nullptr;
    // Slot 18 drops out of second place and slot 0 from the end, with the rest unmoved. The
    // matrices are still set again although no glasses follow.
    device.ClearCalls();
    KinFaceCamera::DrawParts(&device, parts, false, bones, 3);
    EXPECT_EQ(Seen(), (std::vector<int>{1, 2, 3, 4, 5, 6, 19, 7, 9, 'P'}));
    models.clear();
}

TEST_F(KinFaceCameraTest, ABusyOwnerShowsABoxInItsPlayersColour)
{
    EKin* ready = ReadyKin(1);
    ASSERT_NE(ready, nullptr);
    // Kept under its own name because the loop below needs the ready person as the other player's
    // selection.
    Person* readyPerson = person;
    Person* busyPerson = MakePerson(2, kindraw_test::kTypeId);
    ASSERT_NE(busyPerson, nullptr);
    busyPerson->SetFlags(WorldObjectImpl::kFlagStarted, true);
    RunAt(kAboveLoader);   // the initialisation job stays queued: the owner is busy
    kins.push_back(std::make_unique<EKin>(busyPerson));
    EKin* busy = kins.back().get();
    ASSERT_TRUE(busy->IsBusy());

    struct Case {
        u32     twoPlayer;
        Person* first;
        Person* second;
        f32     left, top;
        f32     colour[3];
    };
    // The first and third cases differ in corner but not in colour, and the second changes the
    // colour with the player, so the colour follows the selection and not the place on the screen.
    const Case cases[] = {
        {0, busyPerson, readyPerson, 0.189063f, 0.788627f, {0.86f, 0.86f, 0.16f}},
        {1, readyPerson, busyPerson, 0.841f, 0.788627f, {0.86f, 0.16f, 0.16f}},
        {1, busyPerson, readyPerson, 0.189063f, 0.096f, {0.86f, 0.86f, 0.16f}},
    };
    EViewCamera lot;
    for (const Case& c : cases) {
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        RegistrySelection::SetPlayerSelection(0, c.first);
        RegistrySelection::SetPlayerSelection(1, c.second);
        // Applied anew for each case, so the camera check at the end of the loop tests this draw
        // and not an earlier one.
        lot.Apply(nullptr);
        face.rects.clear();
        face.order.clear();
        busy->DrawHead(&face);
        ASSERT_EQ(face.rects.size(), 1u) << "two players " << c.twoPlayer;
        EXPECT_EQ(face.order, "CR") << "cleared, then the box; no pose";
        const FaceDevice::Rect& r = face.rects[0];
        // The box is wider than the viewport by 0.005 on each side, 0.0845 + 2 x 0.005 = 0.0945,
        // while its top and height are the viewport's own.
        EXPECT_NEAR(r.c0[0], c.left - 0.005f, 1e-6f);
        EXPECT_NEAR(r.c0[1], c.top, 1e-6f);
        EXPECT_NEAR(r.c1[0] - r.c0[0], 0.0945f, 1e-6f);
        EXPECT_NEAR(r.c1[1] - r.c0[1], 0.124f, 1e-6f);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(r.colour[i], c.colour[i]);
        EXPECT_EQ(r.colour[3], 1.0f);
        EXPECT_EQ(ECamera::GetCurrent(), &lot);
    }
    // The initialisation held back above is run to its end while its owner still exists. Only then
    // does the thread return to the application's priority.
    gKinDataSet.WaitForJobs();
    RunAt(kApplication);
}

} // namespace kinfacecamera_test
