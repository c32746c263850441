// The camera-control primitive through the generic object's dispatcher, driving the real camera director:
// which player's camera a node drives, which shot it takes, the wait for a shot's camera animation, the
// framings (a corner of the model's box, the model's frame, a named frame node, the stack object's tile and
// direction), the director's requests through a whole shot, the query, skip modes, stops and refusals.
// The running person is shown by a real object model over a model resource of the models set; the cases
// that need more than the one part an object model shows frame a presentation of several model parts.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "../../../engine/model/model_test_support.h"
#include "../../support/interaction_builders.h"
#include "../objects/operand_fixture.h"
#include "camera/cameradirector.h"
#include "camera/cameradirectormove.h"
#include "camera/lotcamera.h"
#include "camera_animation_builders.h"
#include "model/e_rmodel.h"
#include "objectmodels/objectmodel.h"
#include "resource_set_drain.h"
#include "resource_test_support.h"
#include "simulator/primitives/cameracontrol.h"
#include "../../support/registry_selection_double.h"
#include "interactor_tools.h"
#include "simulator/world/gameflowflags.h"

namespace cameracontrol_test {

using namespace optest;
using objtest::AddIdTables;
using quicktest::Area;

constexpr s16 kCameraControl = 40;
constexpr s32 Error(s32 code) { return -1000 - code; }

constexpr s16 kMeId = 3;           // a person: its link record names it
constexpr s16 kPlainId = 4;        // a plain object: its link record names nobody
constexpr s16 kStackId = 5;

// Table 402 of the private file: shots 1 to 4; of the global file: shot 1.
constexpr u32 kShotOne = 0x0CA00001;
constexpr u32 kShotFour = 0x0CA00004;
constexpr u32 kGlobalShotOne = 0x0CA10001;
constexpr u32 kShotFrames = 6;

// Each shot's camera stands at its own height: (0, height, 2), looking down.
struct ShotPose {
    u32 animation;
    f32 height;
};
constexpr ShotPose kShotPoses[] = {{kShotOne, 1.0f}, {kShotFour, 4.0f}, {kGlobalShotOne, 7.0f}};

constexpr f32 kDegrees = 57.295776f;
constexpr f32 kStillShotFov = 50.0f / kDegrees;   // the director's view when it is given no camera object

// The person's model: box (0, 0, 0)-(1, 2, 3); frame nodes "LENS" (its own, node 0) and "Seat" (node 1).
constexpr u32 kPersonModel = 0xA100;
// The parts of the several-part presentation, one model each.
constexpr u32 kPartModels = 0xA200;
// A frame-node name that fills the 64 bytes a node keeps for it, leaving no terminator.
constexpr const char* kLongName = "Camera_over_the_left_shoulder_of_whoever_sits_in_the_front_seat_";
static_assert(std::char_traits<char>::length(kLongName) == 64);

// A model resource read from a file with that box and those frame nodes (each with its count of transform
// records), entered in the models set under `id`; null when it was refused.
ERModel* AddModel(u32 id, const f32 (&box)[6], const std::vector<std::pair<const char*, u32>>& nodes)
{
    modeltest::ModelSpec spec;
    std::copy(std::begin(box), std::end(box), spec.box);
    for (const auto& node : nodes)
        spec.sets.push_back(modeltest::StoredSet(node.first, node.second));
    ERModel* model = modeltest::ReadModel(spec);
    if (model)
        gModelSet.AddResource(model, id);
    return model;
}

// The presentation the object manager gives an object: it shows the object's model.
class ModelShown : public InstancePresentation {
public:
    explicit ModelShown(IKinInstance* instance) : instance(instance) {}
    s32 Query(s32) override { return 0; }
    IKinInstance* GetInstance() override { return instance; }
    IKinInstance* instance;
};

// A presentation of several parts, for the framings over more than the one part an object model shows: the
// models in their slots and a matrix of its own.
class PartsShown : public TreePresentation {
public:
    s32 Query(s32) override { return 0; }
    const ERModel*  GetPart(u32 slot) override { return slot < kPartSlots ? parts[slot] : nullptr; }
    const EMatrix4* GetTransformMatrix() override { return &transform; }
    const ERModel*  parts[kPartSlots] = {};
    EMatrix4        transform = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};
};

// Operand bytes 0 to 7 (see the primitive's declaration).
struct Bytes8 {
    u8 command = 0, twoPlayerShot = 0, framing = 0, shot = 0, flagsA = 0, speed = 0, flagsB = 0, animState = 0;
};

// The camera animations' set, caching what it loaded: a request is recorded and left pending until the test
// lets it arrive.
class ShotAnimations : public restest::RecordingSet {
public:
    EResource* Get(u32 id) override
    {
        requests.push_back(id);
        return nullptr;
    }
    // The load completes: resident with the load's one reference.
    EResource* Arrive(u32 id)
    {
        EResource* resource = new EResource();
        AddResource(resource, id);
        return resource;
    }

    std::vector<u32> requests;
};

CameraDirector* sDirectors[2] = {nullptr, nullptr};
f32 sOrigin[2] = {0.0f, 0.0f};

class CameraControlTest : public OperandFixture {
protected:
    void AdjustKins(objtest::Kins& kins) override
    {
        auto& own = kins.sources[treetest::kPrivateFile];
        own.strings = {{401, {"Seat", "Lens", "Other", kLongName}}};
        own.extra = [](Area& image, u32 record) {
            AddIdTables(image, record, {{402, {kShotOne, std::nullopt, 0u, kShotFour}}});
        };
        auto& global = kins.sources[treetest::kGlobalFile];
        global.strings = {{401, {"Nowhere"}}};
        global.extra = [](Area& image, u32 record) { AddIdTables(image, record, {{402, {kGlobalShotOne}}}); };
    }

    void SetUp() override
    {
        OperandFixture::SetUp();
        // The director plays the shots from the animations set on the camera skeleton; the primitive waits
        // for them in its own set.
        cameraanimtest::CameraSkeleton(shots);
        for (const ShotPose& pose : kShotPoses)
            cameraanimtest::StillShot(shots, pose.animation, kShotFrames, EVector3{0.0f, pose.height, 2.0f}, 0.0f);
        animtest::SetFrame(1);
        animations.Init("camtests");
        CameraControlResourceSet = &animations;
        CameraControlResourceIds[0] = CameraControlResourceIds[1] = 0;
        sDirectors[0] = &directors[0];
        sDirectors[1] = &directors[1];
        sOrigin[0] = sOrigin[1] = 0.0f;
        CameraControl::SetHooks({[](s32 p) { return sDirectors[p]; },
                                 [](f32 out[2]) { out[0] = sOrigin[0], out[1] = sOrigin[1]; }});
        for (s32 p : {0, 1}) {
            cameras[p].ResetControl();
            LotCamera::sPlayerCameras[p] = &cameras[p];
        }

        // The person is shown by an object model bound to its model, placed off the origin.
        gModelSet.Init("models");
        const f32 box[6] = {0.0f, 0.0f, 0.0f, 1.0f, 2.0f, 3.0f};
        ASSERT_NE(AddModel(kPersonModel, box, {{"LENS", 1}, {"Seat", 1}}), nullptr);
        model = std::make_unique<IKinsObjectModel>();
        model->SetModel(kPersonModel, nullptr, 0, nullptr);
        ASSERT_NE(model->GetModel(), nullptr);
        EMatrix4 placed;
        EMatrix4::SetRotationZ(placed, 0.5f);
        EMatrix4::Translate(placed, EVector3{7.0f, 2.0f, 0.0f});
        model->SetMatrix(placed);
        shown = std::make_unique<ModelShown>(model.get());

        me = PlacePerson(kMeId);
        plain = Place(kPlainId);
        stack = Place(kStackId);
        me->SetPresentation(shown.get());
        PushFrame(me, kStackId, {}, 0, source);
        PushFrame(plain, kStackId, {}, 0, source);
    }

    void TearDown() override
    {
        me->SetPresentation(nullptr);
        CameraControl::SetHooks({nullptr, nullptr});
        LotCamera::sPlayerCameras[0] = LotCamera::sPlayerCameras[1] = nullptr;
        CameraControlResourceIds[0] = CameraControlResourceIds[1] = 0;
        CameraControlResourceSet = nullptr;
        animations.Drain();
        animations.Shutdown();
        for (s32 player : {0, 1}) {
            RegistrySelection::SetPlayerSelection(player, nullptr);
            directors[player].Reset();
            directors[player].GetAnimPlayer()->Clear();
        }
        interactor_tools::ShutdownTools();
        gGameFlowFlags = GameFlowFlags{};
        shown.reset();
        model.reset();
        gModelSet.PurgeAll();
        DestroyTableResources(gModelSet);
        gModelSet.Shutdown();
        OperandFixture::TearDown();
    }

    s32 Run(const Bytes8& b, WorldObjectImpl* object = nullptr)
    {
        const s16 operands[4] = {s16(b.command << 8 | b.twoPlayerShot), s16(b.framing << 8 | b.shot),
                                 s16(b.flagsA << 8 | b.speed), s16(b.flagsB << 8 | b.animState)};
        return RunPrimitive(object ? object : me, kCameraControl, operands);
    }
    u32  State(WorldObjectImpl* object = nullptr) { return (object ? object : me)->GetTopFrame()->GetPrimitiveState(); }
    void SetState(u32 state) { me->GetTopFrame()->SetPrimitiveState(state); }
    s16& Temp(s32 index) { return *me->SetDefaultArgument(index, me->GetDefaultArgument(index)); }
    // Every shot's animation resident and cached, as once loaded.
    void AllResident()
    {
        for (u32 id : {kShotOne, kShotFour, kGlobalShotOne})
            animations.Unload(animations.Arrive(id)->GetId(), true);
    }
    // The person shown by a presentation of several parts: each slot's model with that box and those nodes.
    struct PartSpec {
        u32                                          slot;
        f32                                          box[6];
        std::vector<std::pair<const char*, u32>> nodes;
    };
    void ShowParts(const std::vector<PartSpec>& specs)
    {
        for (const PartSpec& spec : specs) {
            parts.parts[spec.slot] = AddModel(kPartModels + spec.slot, spec.box, spec.nodes);
            ASSERT_NE(parts.parts[spec.slot], nullptr);
        }
        me->SetPresentation(&parts);
    }
    // Transform record 0 of frame node `node` of a model.
    static const EModelTransformRecord* NodeRecord(const ERModel* of, u32 node)
    {
        return of->GetTransformSets()[node].FindRecord(0);
    }

    // A director as new (it owns frame effects, which are not copied).
    void RemakeDirector(s32 player)
    {
        std::destroy_at(&directors[player]);
        std::construct_at(&directors[player], player);
    }

    // The camera animation the director's camera track holds or plays (0: none).
    u32 Playing(s32 player)
    {
        const EAnimTrack* track = directors[player].GetAnimPlayer()->GetTrack(CameraDirector::kAnimationTrack);
        return track && track->IsActive() ? track->animId : 0;
    }
    // The director took the player's camera and was asked for a still shot: no camera object, so it holds no
    // animation, keeps its state and looks through the still shot's field of view.
    ::testing::AssertionResult TookStillShot(s32 player)
    {
        const CameraDirector& d = directors[player];
        if (d.camera != &cameras[player])
            return ::testing::AssertionFailure() << "the director has not taken player " << player << "'s camera";
        if (std::fabs(d.targetFov - kStillShotFov) > 1e-6f || d.relative != 0)
            return ::testing::AssertionFailure() << "no still shot asked for: fov " << d.targetFov * kDegrees;
        if (Playing(player) != 0)
            return ::testing::AssertionFailure() << "an animation is held: " << Playing(player);
        return ::testing::AssertionSuccess();
    }
    // Nothing asked of the director since it was made.
    ::testing::AssertionResult Untouched(s32 player)
    {
        const CameraDirector& d = directors[player];
        if (d.camera != nullptr || d.state != 0 || d.targetFov != 0.0f || Playing(player) != 0)
            return ::testing::AssertionFailure() << "director " << player << " was driven: state " << d.state;
        return ::testing::AssertionSuccess();
    }
    // The director's anchors are the shot frame's matrix and the reference (both null: none).
    void ExpectAnchors(s32 player, const EModelTransformRecord* shotFrame, const EMatrix4* reference,
                       const char* what)
    {
        EXPECT_EQ(directors[player].anchors[0], shotFrame ? &shotFrame->transform : nullptr) << what;
        EXPECT_EQ(directors[player].anchors[1], reference) << what;
    }

    animtest::Resources  shots;   // made first, so the directors holding its animations go before it
    ShotAnimations       animations;
    CameraDirector       directors[2] = {CameraDirector(0), CameraDirector(1)};
    LotCamera            cameras[2] = {LotCamera(0), LotCamera(1)};
    std::unique_ptr<IKinsObjectModel> model;
    std::unique_ptr<ModelShown> shown;
    PartsShown           parts;
    Person*              me = nullptr;
    Scripted*            plain = nullptr;
    Scripted*            stack = nullptr;
};

// ---- Which player, which shot ------------------------------------------------------------------------------

TEST_F(CameraControlTest, TheRunningPersonsPlayerIsDrivenAndEveryoneElseDrivesPlayerZero)
{
    struct Case {
        const char* what;
        bool        plainObject;
        s32         selectedBy;   // -1 nobody
        s32         player;
    } cases[] = {
        {"an object whose link record names nobody", true, 1, 0},
        {"a person who is nobody's selection", false, -1, 0},
        {"player 0's selection", false, 0, 0},
        {"player 1's selection", false, 1, 1},
    };
    for (const Case& c : cases) {
        for (s32 p : {0, 1}) {
            RegistrySelection::SetPlayerSelection(p, p == c.selectedBy ? me : nullptr);
            RemakeDirector(p);
        }
        WorldObjectImpl* runner = c.plainObject ? static_cast<WorldObjectImpl*>(plain) : me;
        runner->GetTopFrame()->SetPrimitiveState(0);
        EXPECT_EQ(Run({}, runner), 2) << c.what;
        EXPECT_TRUE(TookStillShot(c.player)) << c.what;
        ExpectAnchors(c.player, nullptr, nullptr, c.what);
        EXPECT_TRUE(Untouched(1 - c.player)) << c.what;
    }
}

TEST_F(CameraControlTest, TheTwoPlayerShotByteWinsOnlyInATwoPlayerGameAndOnlyWhenSet)
{
    AllResident();
    struct Case {
        u32 twoPlayer;
        u8  twoPlayerShot, shot, flagsA;
        u32 posed;
        f32 height;
    } cases[] = {
        {1, 0, 1, 0, kShotOne, 1.0f},  {1, 4, 1, 0, kShotFour, 4.0f}, {0, 4, 1, 0, kShotOne, 1.0f},
        {0, 0, 4, 0, kShotFour, 4.0f}, {0, 0, 1, 0x04, kGlobalShotOne, 7.0f},   // flag A 0x04: the global list
    };
    for (const Case& c : cases) {
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        RemakeDirector(0);
        SetState(0);
        EXPECT_EQ(Run({.twoPlayerShot = c.twoPlayerShot, .shot = c.shot, .flagsA = c.flagsA}), 2);
        EXPECT_EQ(directors[0].camera, &cameras[0]);
        EXPECT_EQ(directors[0].state, 3) << "a cut holds the animation's first pose";
        EXPECT_EQ(Playing(0), c.posed) << c.twoPlayer << " " << int(c.twoPlayerShot);
        EXPECT_NEAR(directors[0].targetMatrix.At(3, 1), c.height, 1e-4f) << "the pose of that animation";
    }
}

TEST_F(CameraControlTest, AShotWithoutAnAnimationIsAStillShot)
{
    for (u8 shot : {u8(0), u8(2), u8(3), u8(9)}) {   // none; a null entry; a zero id; beyond the list
        RemakeDirector(0);
        SetState(0);
        EXPECT_EQ(Run({.shot = shot}), 2);
        EXPECT_TRUE(TookStillShot(0)) << int(shot);
        EXPECT_EQ(directors[0].state, 0) << "no camera object: the state is left";
        EXPECT_EQ(State(), 1u) << "no framing: straight to the animation step";
        EXPECT_TRUE(animations.requests.empty());
    }
}

// ---- A whole shot -------------------------------------------------------------------------------------------

TEST_F(CameraControlTest, ACutWaitsForItsAnimationThenPlaysItAndAnswersOnceTheDirectorIsOnItsWay)
{
    EXPECT_EQ(Run({.shot = 1}), 2) << "the animation is requested";
    EXPECT_EQ(animations.requests, (std::vector<u32>{kShotOne}));
    EXPECT_EQ(CameraControlResourceIds[0], kShotOne);
    EXPECT_EQ(Run({.shot = 1}), 2) << "not ready yet";
    EXPECT_EQ(animations.requests.size(), 1u) << "asked only once";
    EXPECT_TRUE(Untouched(0));

    EResource* loaded = animations.Arrive(kShotOne);
    EXPECT_EQ(Run({.shot = 1}), 2);
    EXPECT_EQ(loaded->GetRefCount(), 0) << "the load's reference is given back; the set keeps it cached";
    EXPECT_EQ(CameraControlResourceIds[0], 0u);
    EXPECT_EQ(directors[0].camera, &cameras[0]);
    EXPECT_EQ(directors[0].state, 3);
    EXPECT_EQ(Playing(0), kShotOne) << "the shot's first pose is held";
    ExpectAnchors(0, nullptr, nullptr, "no framing");
    EXPECT_EQ(State(), 1u);

    // The director cuts to the pose on its next frame.
    directors[0].Update();
    EXPECT_EQ(directors[0].state, 1);
    EXPECT_NEAR(cameras[0].GetEye().y, 1.0f, 1e-3f) << "the camera stands where the shot's camera does";

    EXPECT_EQ(Run({.shot = 1}), 2);
    EXPECT_EQ(directors[0].state, 6) << "the shot's animation plays";
    EXPECT_EQ(Playing(0), kShotOne) << "the record names the animation it starts with";
    EXPECT_EQ(directors[0].letterbox, 1u);
    EXPECT_EQ(directors[0].animationOption, 0u);
    EXPECT_EQ(directors[0].pendingState, 1) << "held, not released, after it";
    EXPECT_NE(directors[0].eventSource, nullptr) << "its markers are the shot's events";
    EXPECT_EQ(State(), 2u);

    EXPECT_EQ(Run({.shot = 1}), 2) << "the director is still playing";
    u32 frame = 1;
    while (directors[0].state == 6 && frame < 100) {
        animtest::SetFrame(++frame);
        directors[0].Update();
    }
    ASSERT_EQ(directors[0].state, 1) << "the animation has run out";
    EXPECT_EQ(Run({.shot = 1}), 1);
    EXPECT_EQ(State(), 0u);
}

TEST_F(CameraControlTest, AFramedShotWaitsForTheDirectorBeforeItsAnimation)
{
    AllResident();
    const Bytes8 shot{.framing = 9, .shot = 4, .flagsA = 0x80 | 0x08, .flagsB = 0x20};
    EXPECT_EQ(Run(shot), 2);
    EXPECT_EQ(State(), 3u);
    EXPECT_EQ(directors[0].state, 3);
    EXPECT_EQ(Run(shot), 2) << "the director is busy with the cut";
    EXPECT_EQ(State(), 3u);
    directors[0].Update();
    ASSERT_EQ(directors[0].state, 1);
    EXPECT_EQ(Run(shot), 2);
    EXPECT_EQ(State(), 1u);
    EXPECT_EQ(Run(shot), 2);
    EXPECT_EQ(directors[0].state, 6);
    EXPECT_EQ(Playing(0), kShotFour);
    EXPECT_EQ(directors[0].letterbox, 0u) << "flag A 0x80";
    EXPECT_EQ(directors[0].animationOption, 1u) << "flag A 0x08";
    EXPECT_EQ(directors[0].pendingState, 2) << "flag B 0x20: released after the hold";
    EXPECT_EQ(State(), 2u);
}

TEST_F(CameraControlTest, EarlyAnswerAndTheEndsOfTheWait)
{
    AllResident();
    directors[0].SetCamera(&cameras[0], false);
    SetState(1);
    EXPECT_EQ(Run({.shot = 1, .flagsA = 0x20}), 1) << "true as soon as the animation has started";
    EXPECT_EQ(directors[0].state, 6);
    EXPECT_EQ(State(), 2u);

    SetState(1);
    EXPECT_EQ(Run({}), 1) << "no animation to start";
    EXPECT_EQ(State(), 0u);

    for (s32 free : {0, 8}) {
        SetState(3);
        directors[0].state = free;
        EXPECT_EQ(Run({}), 1) << "the director is already free again";
        EXPECT_EQ(State(), 0u);
    }
    SetState(7);
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(State(), 0u);
}

// ---- Framings -------------------------------------------------------------------------------------------------

TEST_F(CameraControlTest, TheModelsOwnFrameFramesTheShotOnAnIdentityNodeAtTheObjectModelsDrawMatrix)
{
    const EMatrix4* drawn = model->GetDrawMatrixPointer();
    ASSERT_NEAR(drawn->At(3, 0), 7.0f, 1e-6f) << "the model stands where it was placed";
    CameraControl::GetShotFrameNode(0).transform.At(0, 0) = 5.0f;
    EXPECT_EQ(Run({.framing = 9}), 2);
    ExpectAnchors(0, &CameraControl::GetShotFrameNode(0), drawn, "the model's frame");
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    for (s32 i = 0; i < 16; ++i)
        EXPECT_EQ(CameraControl::GetShotFrameNode(0).transform.m[i], identity.m[i]) << i;
    EXPECT_EQ(State(), 3u);
}

TEST_F(CameraControlTest, ABoxCornerOfTheObjectModelLooksFromTheScaledCornerAtTheBoxCentre)
{
    // The object model's one part is its model, whose box is (0, 0, 0)-(1, 2, 3).
    struct Case {
        u8       framing;
        EVector3 eye;
    } cases[] = {{8, {3.0f, 6.0f, 9.0f}}, {1, {0.0f, 0.0f, 0.0f}}, {2, {3.0f, 0.0f, 0.0f}}, {7, {0.0f, 6.0f, 9.0f}}};
    for (const Case& c : cases) {
        SetState(0);
        EXPECT_EQ(Run({.framing = c.framing}), 2);
        ExpectAnchors(0, &CameraControl::GetShotFrameNode(0), model->GetDrawMatrixPointer(), "a box corner");
        EVector3 eye, target, up;
        EMatrix4::GetLookAt(CameraControl::GetShotFrameNode(0).transform, eye, target, up);
        EXPECT_FLOAT_EQ(eye.x, c.eye.x) << int(c.framing);
        EXPECT_FLOAT_EQ(eye.y, c.eye.y) << int(c.framing);
        EXPECT_FLOAT_EQ(eye.z, c.eye.z) << int(c.framing);
        // The view runs from the eye towards the centre (1.5, 3, 4.5).
        const EVector3 toCentre{1.5f - eye.x, 3.0f - eye.y, 4.5f - eye.z};
        const f32 length = std::sqrt(toCentre.x * toCentre.x + toCentre.y * toCentre.y + toCentre.z * toCentre.z);
        EXPECT_NEAR(target.x - eye.x, toCentre.x / length, 1e-5f) << int(c.framing);
        EXPECT_NEAR(target.y - eye.y, toCentre.y / length, 1e-5f) << int(c.framing);
        EXPECT_NEAR(target.z - eye.z, toCentre.z / length, 1e-5f) << int(c.framing);
    }
}

TEST_F(CameraControlTest, TheBoxIsTheUnionOfThePartsBoxes)
{
    ShowParts({{0, {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f}, {}}, {25, {-1.0f, 0.5f, 0.0f, 0.0f, 2.0f, 0.5f}, {}}});
    EXPECT_EQ(Run({.framing = 8}), 2);
    ExpectAnchors(0, &CameraControl::GetShotFrameNode(0), &parts.transform, "the parts' box");
    const EMatrix4& frame = CameraControl::GetShotFrameNode(0).transform;
    EXPECT_FLOAT_EQ(frame.At(3, 0), 3.0f);
    EXPECT_FLOAT_EQ(frame.At(3, 1), 6.0f);
    EXPECT_FLOAT_EQ(frame.At(3, 2), 3.0f);
    SetState(0);
    EXPECT_EQ(Run({.framing = 1}), 2);
    EXPECT_FLOAT_EQ(frame.At(3, 0), -3.0f);
    EXPECT_FLOAT_EQ(frame.At(3, 1), 0.0f);
    EXPECT_FLOAT_EQ(frame.At(3, 2), 0.0f);
}

TEST_F(CameraControlTest, AnObjectModelWithoutABoundModelFramesOnAnIdentityNodeInsteadOfAnUndefinedView)
{
    model->ReleaseModel();
    ASSERT_EQ(shown->GetPart(0), nullptr) << "no part to take a box from";
    CameraControl::GetShotFrameNode(0).transform.At(2, 2) = 0.0f;
    EXPECT_EQ(Run({.framing = 3}), 2);
    ExpectAnchors(0, &CameraControl::GetShotFrameNode(0), model->GetDrawMatrixPointer(), "the centre of no box");
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    for (s32 i = 0; i < 16; ++i)
        EXPECT_EQ(CameraControl::GetShotFrameNode(0).transform.m[i], identity.m[i]) << i;
}

TEST_F(CameraControlTest, ANamedFrameNodeOfTheObjectModelIsItsOwnNodeMatchedIgnoringCase)
{
    const ERModel* bound = model->GetModel();
    struct Case {
        u8                           framing, flagsA;
        const EModelTransformRecord* node;
    } cases[] = {
        {12, 0, NodeRecord(bound, 0)},   // "Lens": the model's node 0, "LENS"
        {11, 0, nullptr},                // "Seat" is its node 1: not the one of slot 0
        {10, 0, nullptr},                // the table's strings count from 1: name 0 is none
        {15, 0, nullptr},                // beyond the string table
        {12, 0x02, nullptr},             // the global file's table has no name 2
    };
    for (const Case& c : cases) {
        SetState(0);
        RemakeDirector(0);
        EXPECT_EQ(Run({.framing = c.framing, .flagsA = c.flagsA}), 2);
        EXPECT_TRUE(TookStillShot(0)) << int(c.framing);
        ExpectAnchors(0, c.node, c.node ? model->GetDrawMatrixPointer() : nullptr, "a named node");
        EXPECT_EQ(State(), c.node ? 3u : 1u) << int(c.framing);
    }
}

// A shot framed on an object model follows the model's draw matrix and its model's frame node. The model can
// go while the shot runs (its object destroyed) or show another model (a graphic change): the director then
// holds the shot where the model last was, in copies of its own, and never reads the gone matrices.
TEST_F(CameraControlTest, AShotFramedOnAnObjectModelHoldsWhereTheModelWasWhenTheModelGoesOrChanges)
{
    const f32 box[6] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    ASSERT_NE(AddModel(kPartModels, box, {}), nullptr);
    for (const bool destroyed : {true, false}) {
        SCOPED_TRACE(destroyed ? "the model destroyed" : "the model given another model");
        if (!model) {
            model = std::make_unique<IKinsObjectModel>();
            model->SetModel(kPersonModel, nullptr, 0, nullptr);
            EMatrix4 placed;
            EMatrix4::SetTranslation(placed, EVector3{7.0f, 2.0f, 0.0f});
            model->SetMatrix(placed);
            shown = std::make_unique<ModelShown>(model.get());
            me->SetPresentation(shown.get());
        }
        SetState(0);
        RemakeDirector(0);
        const EModelTransformRecord* node = NodeRecord(model->GetModel(), 0);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Run({.framing = 12}), 2);
        ExpectAnchors(0, node, model->GetDrawMatrixPointer(), "the model's node");
        const s32 heldRefs = gModelSet.GetTable().Find(kPersonModel)->GetRefCount();
        const EMatrix4 nodeMatrix = node->transform;
        const EMatrix4 drawMatrix = *model->GetDrawMatrixPointer();
        directors[0].Update();
        const EMatrix4 target = directors[0].targetMatrix;

        if (destroyed) {
            me->SetPresentation(nullptr);
            shown.reset();
            model.reset();
        } else {
            model->SetModelId(kPartModels);
            ASSERT_EQ(model->GetModel()->GetId(), kPartModels);
        }
        // The shot's model, unused now, goes with its frame nodes.
        EResource* gone = gModelSet.GetTable().Find(kPersonModel);
        ASSERT_NE(gone, nullptr);
        ASSERT_EQ(gone->GetRefCount(), heldRefs - 1) << "the object model no longer holds it";
        gModelSet.GetTable().Remove(kPersonModel);
        gone->Destroy();
        EXPECT_EQ(directors[0].anchors[0], &directors[0].heldAnchors[0]) << "the node is held in a copy";
        EXPECT_EQ(directors[0].anchors[1], &directors[0].heldAnchors[1]) << "the draw matrix is held in a copy";
        for (s32 i = 0; i < 16; ++i) {
            EXPECT_EQ(directors[0].heldAnchors[0].m[i], nodeMatrix.m[i]) << i;
            EXPECT_EQ(directors[0].heldAnchors[1].m[i], drawMatrix.m[i]) << i;
        }
        for (u32 frame = 0; frame < 3; ++frame)
            directors[0].Update();
        for (s32 i = 0; i < 16; ++i)
            EXPECT_FLOAT_EQ(directors[0].targetMatrix.m[i], target.m[i]) << i;
        directors[0].Reset();
        if (!destroyed) {
            me->SetPresentation(nullptr);
            shown.reset();
            model.reset();
        }
        ASSERT_NE(AddModel(kPersonModel, box, {{"LENS", 1}, {"Seat", 1}}), nullptr);
    }
}

TEST_F(CameraControlTest, ANamedFrameNodeIsTheSlotsOwnNodeWithATransformRecord)
{
    const f32 unit[6] = {0.0f, 0.0f, 0.0f, 1.0f, 1.0f, 1.0f};
    auto part = [&](u32 slot, std::vector<std::pair<const char*, u32>> nodes) {
        PartSpec spec{slot, {}, std::move(nodes)};
        std::copy(std::begin(unit), std::end(unit), spec.box);
        return spec;
    };
    ShowParts({
        part(0, {{"LENS", 1}}),
        part(1, {{"Seat", 1}, {"seat", 0}}),               // node 0 is slot 0's; its own has no record
        part(2, {{"x", 1}, {"y", 1}, {"Seat", 2}}),
        part(3, {{"a", 1}, {"b", 1}, {"c", 1}, {kLongName, 1}}),
        part(5, {{"Other", 1}}),                           // fewer nodes than its slot: none of its own
    });
    struct Case {
        u8                           framing, flagsA;
        const EModelTransformRecord* node;
    } cases[] = {
        {11, 0, NodeRecord(parts.parts[2], 2)},   // "Seat": slot 2's node 2, the first with a record
        {12, 0, NodeRecord(parts.parts[0], 0)},   // "Lens"
        {13, 0, nullptr},                         // "Other": only slot 5's node 0
        {14, 0, NodeRecord(parts.parts[3], 3)},   // a name of the whole 64 bytes
        {11, 0x02, nullptr},                      // "Nowhere" of the global file
    };
    for (const Case& c : cases) {
        SetState(0);
        RemakeDirector(0);
        EXPECT_EQ(Run({.framing = c.framing, .flagsA = c.flagsA}), 2);
        ExpectAnchors(0, c.node, c.node ? &parts.transform : nullptr, "a named node");
        EXPECT_EQ(State(), c.node ? 3u : 1u) << int(c.framing);
    }
}

TEST_F(CameraControlTest, NoFramingOrNothingShownSetsNoTargets)
{
    for (u8 framing : {u8(0), u8(0xFF)}) {   // none; a negative framing means nothing
        SetState(0);
        EXPECT_EQ(Run({.framing = framing}), 2);
        ExpectAnchors(0, nullptr, nullptr, "no framing");
    }
    ModelShown nothing(nullptr);   // a presentation that shows no instance has no matrix
    for (TreePresentation* presentation : {static_cast<TreePresentation*>(nullptr),
                                           static_cast<TreePresentation*>(&nothing)}) {
        me->SetPresentation(presentation);
        for (u8 framing : {u8(9), u8(1), u8(12)}) {
            SetState(0);
            EXPECT_EQ(Run({.framing = framing}), 2);
            ExpectAnchors(0, nullptr, nullptr, "no model");
            EXPECT_EQ(State(), 1u);
        }
    }
}

TEST_F(CameraControlTest, TheStackObjectFramesTheShotOnItsTileTurnedByItsDirection)
{
    sOrigin[0] = 0.5f;
    sOrigin[1] = 0.25f;
    *stack->GetPosition() = FinePoint{40, 72};   // tile x 72 / 16 = 4, y 40 / 16 = 2
    stack->SetObjectData(1, 2);                   // a quarter turn
    EXPECT_EQ(Run({.framing = 1, .flagsA = 0x10}), 2);
    ExpectAnchors(0, &CameraControl::GetShotFrameNode(0), &CameraControl::GetReferenceMatrix(0), "the stack object");
    const f32 expected[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 2.25f, 4.5f, 0, 1};
    for (s32 i = 0; i < 16; ++i)
        EXPECT_NEAR(CameraControl::GetReferenceMatrix(0).m[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(CameraControl::GetShotFrameNode(0).transform.m[0], 1.0f) << "an identity shot frame";

    *stack->GetPosition() = FinePoint{-8, 4000};   // column 250 lies off the tile range: 0; row -8 / 16 = 0
    stack->SetObjectData(1, 0);
    SetState(0);
    EXPECT_EQ(Run({.framing = 1, .flagsA = 0x10}), 2);
    EXPECT_FLOAT_EQ(CameraControl::GetReferenceMatrix(0).At(3, 0), 0.25f);
    EXPECT_FLOAT_EQ(CameraControl::GetReferenceMatrix(0).At(3, 1), 0.5f);
}

TEST_F(CameraControlTest, FramingTheStackObjectWithoutOneIsError21AfterTheResourceWait)
{
    CameraControlResourceIds[0] = kShotOne;
    me->GetTopFrame()->SetStackObject(0);
    EXPECT_EQ(Run({.framing = 1, .flagsA = 0x10}), 2) << "the pending resource is waited for first";
    animations.Arrive(kShotOne);
    EXPECT_EQ(Run({.framing = 1, .flagsA = 0x10}), Error(21));
    EXPECT_TRUE(Untouched(0));
    SetState(0);
    EXPECT_EQ(Run({.command = 3, .flagsA = 0x10}), 2) << "a hand-back has no targets to find";
}

// ---- Moves, stops, hand-backs -------------------------------------------------------------------------------

TEST_F(CameraControlTest, AMoveTakesTheSpeedAndDurationAndReportsInTemp1)
{
    AllResident();
    struct Case {
        u8  speed, flagsB;
        s16 temp0;
        f32 speedValue, duration;   // duration -1: none, the move goes at the speed
    } cases[] = {
        {0xF8, 0x02 | 0x08, 32, -2.0f, 2.0f},   // a quarter of -8; temp 0 sixteenths
        {6, 0x08, 0, 6.0f, -1.0f},              // temp 0 not above 0
        {6, 0, 40, 6.0f, -1.0f},                // no duration flag
        {8, 0x02, 0, 2.0f, -1.0f},              // a quarter of 8
    };
    for (const Case& c : cases) {
        RemakeDirector(0);
        // Far from the shot's camera, so the distance decides how long a move at a speed lasts.
        cameras[0].SetFrame(EVector3{0.0f, -40.0f, 3.0f}, EVector3{0.0f, 0.0f, 0.0f}, EVector3{0.0f, 0.0f, 1.0f});
        SetState(0);
        Temp(0) = c.temp0;
        Temp(1) = 5;
        EXPECT_EQ(Run({.command = 1, .shot = 1, .speed = c.speed, .flagsB = u8(c.flagsB | 0x10)}), 2);
        const CameraDirector& d = directors[0];
        EXPECT_EQ(d.state, 5) << "flying to the shot's first pose";
        EXPECT_EQ(Playing(0), kShotOne);
        EXPECT_NEAR(d.targetMatrix.At(3, 1), 1.0f, 1e-4f);
        EXPECT_EQ(d.moving, 1u);
        if (c.duration > 0.0f) {
            EXPECT_FLOAT_EQ(d.moveDuration, c.duration);
        } else {
            const f32 dx = d.targetMatrix.At(3, 0) - d.startMatrix.At(3, 0);
            const f32 dy = d.targetMatrix.At(3, 1) - d.startMatrix.At(3, 1);
            const f32 dz = d.targetMatrix.At(3, 2) - d.startMatrix.At(3, 2);
            const f32 distance = std::sqrt(dx * dx + dy * dy + dz * dz);
            ASSERT_GT(distance, 10.0f);
            EXPECT_NEAR(d.moveDuration, distance / c.speedValue, 1e-3f) << int(c.speed);
        }
        EXPECT_EQ(Temp(1), 1) << "moved to a shot";
    }
    directors[0].state = 2;
    EXPECT_EQ(Run({.command = 1, .shot = 1, .flagsB = 0x10}), 2);
    EXPECT_EQ(Temp(1), 0) << "every run with the flag clears it first";

    RemakeDirector(0);
    SetState(0);
    EXPECT_EQ(Run({.command = 1, .flagsB = 0x10}), 2);
    EXPECT_TRUE(TookStillShot(0)) << "a move to the still shot";
    EXPECT_EQ(directors[0].moving, 0u) << "no camera object to fly to";
    EXPECT_EQ(Temp(1), 0) << "no shot moved to";
}

TEST_F(CameraControlTest, AStopAlsoStopsTheOtherPlayersDirectorInFamilyModeOrWhenItAwaitsAState)
{
    struct Case {
        u32  twoPlayer, familyMode;
        s32  pendingState;
        bool otherStopped;
    } cases[] = {{1, 1, 0, true}, {1, 0, 1, true}, {1, 0, 0, false}, {0, 1, 1, false}};
    for (const Case& c : cases) {
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        gGameFlowFlags.familyMode = c.familyMode;
        for (s32 p : {0, 1}) {
            RemakeDirector(p);
            directors[p].SetCamera(&cameras[p], false);
            directors[p].HoldFor(10.0f);
        }
        directors[1].pendingState = c.pendingState;
        SetState(0);
        EXPECT_EQ(Run({.command = 2}), 2);
        EXPECT_EQ(directors[0].state, 0) << "stopped";
        EXPECT_EQ(directors[0].camera, nullptr) << "and the camera given back";
        EXPECT_EQ(directors[1].state, c.otherStopped ? 0 : 2) << c.twoPlayer << c.familyMode << c.pendingState;
        EXPECT_EQ(directors[1].camera, c.otherStopped ? nullptr : &cameras[1]);
        EXPECT_EQ(State(), 3u);
    }
    sDirectors[1] = nullptr;
    gGameFlowFlags.familyMode = 1;
    SetState(0);
    EXPECT_EQ(Run({.command = 2}), 2) << "no other director to stop";
}

TEST_F(CameraControlTest, SkipModesAreSetClearedAndASkippedDirectorRefuses)
{
    directors[0].skipMode = CameraDirector::kSkipped;
    EXPECT_EQ(Run({}), 0) << "a skipped shot";
    EXPECT_TRUE(Untouched(0));

    EXPECT_EQ(Run({.flagsB = 0x01}), 2) << "flag B 0x01 clears the skip mode first";
    EXPECT_EQ(directors[0].skipMode, 0);
    EXPECT_TRUE(TookStillShot(0));

    // The camera is away from where the director took it: the hand-back flies it back.
    cameras[0].SetFrame(EVector3{30.0f, -30.0f, 3.0f}, EVector3{30.0f, 0.0f, 0.0f}, EVector3{0.0f, 0.0f, 1.0f});
    directors[0].skipMode = CameraDirector::kSkipped;
    SetState(0);
    EXPECT_EQ(Run({.command = 3, .speed = 8, .flagsB = 0x02}), 2) << "a hand-back clears it";
    const CameraDirector& d = directors[0];
    EXPECT_EQ(d.skipMode, 0);
    EXPECT_EQ(d.state, 7) << "returning to the player";
    EXPECT_EQ(d.recomputeReturn, 1u) << "flag B 0x02";
    ASSERT_GT(d.moveDuration, 0.0f);
    EXPECT_NEAR(d.moveDuration, CameraMoveDuration(d.startMatrix, d.targetMatrix, d.startFov, d.targetFov, 2.0f, false),
                1e-4f)
        << "at a quarter of 8";
    EXPECT_EQ(State(), 3u);

    SetState(0);
    EXPECT_EQ(Run({.flagsA = 0x01}), 2);
    EXPECT_EQ(directors[0].skipMode, CameraDirector::kSkipAllowed) << "flag A 0x01 lets the player skip";
    SetState(0);
    EXPECT_EQ(Run({.flagsA = 0x01, .flagsB = 0x01}), 2) << "the clearing comes after the setting";
    EXPECT_EQ(directors[0].skipMode, 0);
}

// ---- The query and the refusals -------------------------------------------------------------------------------

TEST_F(CameraControlTest, TheQueryAsksWhetherThePlayersCameraIsFree)
{
    RegistrySelection::SetPlayerSelection(1, me);
    struct Case {
        s32 mine, firstPlayers;
        s32 answer;
    } cases[] = {{8, 3, 1}, {0, 3, 1}, {3, 2, 1}, {3, 0, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        directors[1].state = c.mine;
        directors[0].state = c.firstPlayers;
        SetState(3);
        EXPECT_EQ(Run({.flagsA = 0x40 | 0x01}), c.answer) << c.mine << " " << c.firstPlayers;
        EXPECT_EQ(State(), c.answer ? 0u : 3u);
        EXPECT_EQ(directors[1].skipMode, 0) << "a query changes nothing else";
        EXPECT_EQ(directors[1].state, c.mine);
        EXPECT_EQ(directors[1].camera, nullptr);
    }
}

TEST_F(CameraControlTest, AnOpenSelectionToolRefusesTheShotOfASelectedPersonUnlessExempted)
{
    ASSERT_NE(interactor_tools::Activate(0, kInteractorCursor), nullptr);
    RegistrySelection::SetPlayerSelection(0, me);
    EXPECT_EQ(Run({.flagsA = 0x80}), 0);
    EXPECT_TRUE(Untouched(0));
    EXPECT_EQ(Run({.flagsA = 0x80, .flagsB = 0x04}), 2);
    ASSERT_NE(interactor_tools::Activate<Interactor>(0, kInteractorDirect), nullptr);
    SetState(0);
    EXPECT_EQ(Run({.flagsA = 0x80}), 2) << "a tool of another kind";
    ASSERT_NE(interactor_tools::Activate(0, kInteractorCursor), nullptr);
    RegistrySelection::SetPlayerSelection(0, nullptr);
    SetState(0);
    EXPECT_EQ(Run({.flagsA = 0x80}), 2) << "nobody's selection";
}

TEST_F(CameraControlTest, AnUnknownCommandIsRefusedAndClearsTheStage)
{
    EXPECT_EQ(Run({.command = 5}), 0);
    EXPECT_EQ(State(), 0u);
    EXPECT_TRUE(Untouched(0));
    EXPECT_EQ(Run({.command = 0xFF}), 0);
}

TEST_F(CameraControlTest, TheAnimationStateByteSwitchesTheLotCamera)
{
    EXPECT_EQ(Run({.animState = 5}), 2);
    EXPECT_EQ(cameras[0].GetAnimState(), 3);
    SetState(0);
    EXPECT_EQ(Run({.command = 5, .animState = 0x81}), 0) << "switched before the command is looked at";
    EXPECT_EQ(cameras[0].GetAnimState(), -1) << "-129 is no state: none";
    cameras[0].SetAnimState(2);
    EXPECT_EQ(Run({.command = 5}), 0);
    EXPECT_EQ(cameras[0].GetAnimState(), 2) << "a zero byte switches nothing";
}

TEST_F(CameraControlTest, WithoutADirectorNothingIsDriven)
{
    sDirectors[0] = nullptr;
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(Run({.flagsA = 0x40}), 0);
    EXPECT_EQ(cameras[0].GetAnimState(), -1);
}

} // namespace cameracontrol_test
