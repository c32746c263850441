// The camera-control primitive through the generic object's dispatcher: which player's camera a node drives,
// which shot it takes, the wait for a shot's camera animation, the framings (a corner of the model's box, the
// model's frame, a named frame node, the stack object's tile and direction), the director's operations in
// order through a whole shot, the query, locks, stops and refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "../../support/interaction_builders.h"
#include "../objects/operand_fixture.h"
#include "base/e_endian.h"
#include "camera/lotcamera.h"
#include "resource_test_support.h"
#include "simulator/primitives/cameracontrol.h"
#include "stubs/e_stubtrace.h"
#include "camera/cameradirector.h"
#include "stubs/objm_registry_stub.h"
#include "stubs/unlk_interactors_stub.h"
#include "stubs/wm_gameflow_stub.h"

namespace {

using namespace optest;
using Calls = std::vector<std::string>;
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
        own.strings = {{401, {"Seat", "Lens", "Other"}}};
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
        animations.Init("camtests");
        CameraControlResourceSet = &animations;
        CameraControlResourceIds[0] = CameraControlResourceIds[1] = 0;
        sDirectors[0] = &directors[0];
        sDirectors[1] = &directors[1];
        sOrigin[0] = sOrigin[1] = 0.0f;
        CameraControl::SetHooks({[](s32 p) { return sDirectors[p]; },
                                 [](f32 out[2]) { out[0] = sOrigin[0], out[1] = sOrigin[1]; }});
        LotCamera::sPlayerCameras[0] = &cameras[0];
        LotCamera::sPlayerCameras[1] = &cameras[1];

        me = PlacePerson(kMeId);
        plain = Place(kPlainId);
        stack = Place(kStackId);
        me->SetPresentation(&model);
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
            InteractorManager::Instance()->active[player] = nullptr;
        }
        gGameFlowFlags = GameFlowFlags{};
        EStubTraceLog().clear();   // the directors' making is traced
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
    ModelPart& Part(u32 slot)
    {
        model.present[slot] = true;
        return model.parts[slot];
    }

    // A director as new (it owns frame effects, which are not copied).
    void RemakeDirector(s32 player)
    {
        std::destroy_at(&directors[player]);
        std::construct_at(&directors[player], player);
    }

    ShotAnimations   animations;
    CameraDirector   directors[2] = {CameraDirector(0), CameraDirector(1)};
    LotCamera        cameras[2] = {LotCamera(0), LotCamera(1)};
    ObjectAnimationModel model;
    Person*          me = nullptr;
    Scripted*        plain = nullptr;
    Scripted*        stack = nullptr;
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
            directors[p].calls.clear();
        }
        WorldObjectImpl* runner = c.plainObject ? static_cast<WorldObjectImpl*>(plain) : me;
        runner->GetTopFrame()->SetPrimitiveState(0);
        EXPECT_EQ(Run({}, runner), 2) << c.what;
        EXPECT_EQ(directors[c.player].calls, (Calls{"SetCamera", "SetTargets", "SetStillShot"})) << c.what;
        EXPECT_TRUE(directors[1 - c.player].calls.empty()) << c.what;
        EXPECT_EQ(directors[c.player].camera, &cameras[c.player]) << c.what;
    }
}

TEST_F(CameraControlTest, TheTwoPlayerShotByteWinsOnlyInATwoPlayerGameAndOnlyWhenSet)
{
    AllResident();
    struct Case {
        u32 twoPlayer;
        u8  twoPlayerShot, shot, flagsA;
        u32 posed;
    } cases[] = {
        {1, 0, 1, 0, kShotOne},  {1, 4, 1, 0, kShotFour}, {0, 4, 1, 0, kShotOne},
        {0, 0, 4, 0, kShotFour}, {0, 0, 1, 0x04, kGlobalShotOne},   // flag A 0x04: the global file's list
    };
    for (const Case& c : cases) {
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        RemakeDirector(0);
        SetState(0);
        EXPECT_EQ(Run({.twoPlayerShot = c.twoPlayerShot, .shot = c.shot, .flagsA = c.flagsA}), 2);
        EXPECT_EQ(directors[0].calls, (Calls{"SetCamera", "SetTargets", "PoseFromAnimation"}));
        EXPECT_EQ(directors[0].animation, c.posed) << c.twoPlayer << " " << int(c.twoPlayerShot);
    }
}

TEST_F(CameraControlTest, AShotWithoutAnAnimationIsAStillShot)
{
    for (u8 shot : {u8(0), u8(2), u8(3), u8(9)}) {   // none; a null entry; a zero id; beyond the list
        directors[0].calls.clear();
        SetState(0);
        EXPECT_EQ(Run({.shot = shot}), 2);
        EXPECT_EQ(directors[0].calls, (Calls{"SetCamera", "SetTargets", "SetStillShot"})) << int(shot);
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
    EXPECT_TRUE(directors[0].calls.empty());

    EResource* loaded = animations.Arrive(kShotOne);
    EXPECT_EQ(Run({.shot = 1}), 2);
    EXPECT_EQ(loaded->GetRefCount(), 0) << "the load's reference is given back; the set keeps it cached";
    EXPECT_EQ(CameraControlResourceIds[0], 0u);
    EXPECT_EQ(directors[0].calls, (Calls{"SetCamera", "SetTargets", "PoseFromAnimation"}));
    EXPECT_EQ(directors[0].shotFrame, nullptr);
    EXPECT_EQ(State(), 1u);

    EXPECT_EQ(Run({.shot = 1}), 2);
    EXPECT_EQ(directors[0].calls.back(), "PlayCameraAnimationFor");
    EXPECT_EQ(directors[0].pendingEvent, 1);
    ASSERT_NE(directors[0].shotRecord, nullptr);
    EXPECT_EQ(EBE::Read32(directors[0].shotRecord), kShotOne) << "the shot's record starts with its animation id";
    EXPECT_EQ(State(), 2u);

    EXPECT_EQ(Run({.shot = 1}), 2) << "the director is still at 6";
    directors[0].state = 1;
    EXPECT_EQ(Run({.shot = 1}), 1);
    EXPECT_EQ(State(), 0u);
}

TEST_F(CameraControlTest, AFramedShotWaitsForTheDirectorBeforeItsAnimation)
{
    AllResident();
    const Bytes8 shot{.framing = 9, .shot = 4, .flagsA = 0x80 | 0x08, .flagsB = 0x20};
    EXPECT_EQ(Run(shot), 2);
    EXPECT_EQ(State(), 3u);
    directors[0].state = 3;
    EXPECT_EQ(Run(shot), 2) << "the director is busy with the cut";
    EXPECT_EQ(State(), 3u);
    directors[0].state = 2;
    EXPECT_EQ(Run(shot), 2);
    EXPECT_EQ(State(), 1u);
    EXPECT_EQ(Run(shot), 2);
    EXPECT_EQ(directors[0].pendingEvent, 0) << "flag A 0x80";
    EXPECT_EQ(directors[0].flags[0], 1u);
    EXPECT_EQ(directors[0].flags[1], 1u);
    EXPECT_EQ(State(), 2u);
}

TEST_F(CameraControlTest, EarlyAnswerAndTheEndsOfTheWait)
{
    AllResident();
    SetState(1);
    EXPECT_EQ(Run({.shot = 1, .flagsA = 0x20}), 1) << "true as soon as the animation has started";
    EXPECT_EQ(State(), 2u);

    SetState(1);
    EXPECT_EQ(Run({}), 1) << "no animation to start";
    EXPECT_EQ(State(), 0u);

    for (u32 free : {0u, 8u}) {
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

TEST_F(CameraControlTest, TheModelsOwnFrameFramesTheShotOnAnIdentityNode)
{
    model.transform.At(3, 0) = 7.0f;
    CameraControl::GetShotFrameNode(0).matrix.At(0, 0) = 5.0f;
    EXPECT_EQ(Run({.framing = 9}), 2);
    EXPECT_EQ(directors[0].shotFrame, &CameraControl::GetShotFrameNode(0));
    EXPECT_EQ(directors[0].reference, &model.transform);
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    for (s32 i = 0; i < 16; ++i)
        EXPECT_EQ(CameraControl::GetShotFrameNode(0).matrix.m[i], identity.m[i]) << i;
    EXPECT_EQ(State(), 3u);
}

TEST_F(CameraControlTest, ABoxCornerLooksFromTheScaledCornerAtTheBoxCentre)
{
    Part(4).hasBounds = true;
    Part(4).bounds = {{0.0f, 0.0f, 0.0f}, {1.0f, 2.0f, 3.0f}};
    Part(6).hasFrameNodes = true;   // a part without bounds adds nothing to the box
    struct Case {
        u8       framing;
        EVector3 eye;
    } cases[] = {{8, {3.0f, 6.0f, 9.0f}}, {1, {0.0f, 0.0f, 0.0f}}, {2, {3.0f, 0.0f, 0.0f}}, {7, {0.0f, 6.0f, 9.0f}}};
    for (const Case& c : cases) {
        SetState(0);
        EXPECT_EQ(Run({.framing = c.framing}), 2);
        EXPECT_EQ(directors[0].shotFrame, &CameraControl::GetShotFrameNode(0));
        EXPECT_EQ(directors[0].reference, &model.transform);
        EVector3 eye, target, up;
        EMatrix4::GetLookAt(CameraControl::GetShotFrameNode(0).matrix, eye, target, up);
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

TEST_F(CameraControlTest, TheBoxIsTheUnionOfThePartsBounds)
{
    Part(0).hasBounds = true;
    Part(0).bounds = {{0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f}};
    Part(25).hasBounds = true;
    Part(25).bounds = {{-1.0f, 0.5f, 0.0f}, {0.0f, 2.0f, 0.5f}};
    EXPECT_EQ(Run({.framing = 8}), 2);
    const EMatrix4& frame = CameraControl::GetShotFrameNode(0).matrix;
    EXPECT_FLOAT_EQ(frame.At(3, 0), 3.0f);
    EXPECT_FLOAT_EQ(frame.At(3, 1), 6.0f);
    EXPECT_FLOAT_EQ(frame.At(3, 2), 3.0f);
    SetState(0);
    EXPECT_EQ(Run({.framing = 1}), 2);
    EXPECT_FLOAT_EQ(frame.At(3, 0), -3.0f);
    EXPECT_FLOAT_EQ(frame.At(3, 1), 0.0f);
    EXPECT_FLOAT_EQ(frame.At(3, 2), 0.0f);
}

TEST_F(CameraControlTest, AModelWithoutBoundsFramesOnAnIdentityNodeInsteadOfAnUndefinedView)
{
    CameraControl::GetShotFrameNode(0).matrix.At(2, 2) = 0.0f;
    EXPECT_EQ(Run({.framing = 3}), 2);
    EXPECT_EQ(directors[0].shotFrame, &CameraControl::GetShotFrameNode(0));
    EMatrix4 identity;
    EMatrix4::SetIdentity(identity);
    for (s32 i = 0; i < 16; ++i)
        EXPECT_EQ(CameraControl::GetShotFrameNode(0).matrix.m[i], identity.m[i]) << i;
}

TEST_F(CameraControlTest, ANamedFrameNodeIsTheSlotsOwnNodeMatchedIgnoringCase)
{
    Part(0).hasFrameNodes = true;
    Part(0).frameNodes = {{"LENS", {}}};
    Part(1).hasFrameNodes = true;
    Part(1).frameNodes = {{"seat", {}}, {"Seat", {}}};
    Part(5).hasFrameNodes = true;
    Part(5).frameNodes = {{"Other", {}}};   // fewer nodes than its slot: it has none of its own
    struct Case {
        u8                    framing, flagsA;
        const ModelFrameNode* node;
    } cases[] = {
        {11, 0, &model.parts[1].frameNodes[1]},   // "Seat": slot 1's node 1, not its node 0
        {12, 0, &model.parts[0].frameNodes[0]},   // "Lens"
        {13, 0, nullptr},                         // "Other": only slot 5's node 0
        {10, 0, nullptr},                         // the table's strings count from 1: name 0 is none
        {14, 0, nullptr},                         // beyond the string table
        {11, 0x02, nullptr},                      // "Nowhere" of the global file
    };
    for (const Case& c : cases) {
        SetState(0);
        directors[0].calls.clear();
        EXPECT_EQ(Run({.framing = c.framing, .flagsA = c.flagsA}), 2);
        EXPECT_EQ(directors[0].calls, (Calls{"SetCamera", "SetTargets", "SetStillShot"}));
        EXPECT_EQ(directors[0].shotFrame, c.node) << int(c.framing);
        EXPECT_EQ(directors[0].reference, c.node ? &model.transform : nullptr) << int(c.framing);
        EXPECT_EQ(State(), c.node ? 3u : 1u) << int(c.framing);
    }
}

TEST_F(CameraControlTest, NoFramingOrNoModelSetsNoTargets)
{
    for (u8 framing : {u8(0), u8(0xFF)}) {   // none; a negative framing means nothing
        SetState(0);
        EXPECT_EQ(Run({.framing = framing}), 2);
        EXPECT_EQ(directors[0].shotFrame, nullptr);
        EXPECT_EQ(directors[0].reference, nullptr);
    }
    me->SetPresentation(nullptr);
    SetState(0);
    EXPECT_EQ(Run({.framing = 9}), 2);
    EXPECT_EQ(directors[0].shotFrame, nullptr);
    EXPECT_EQ(State(), 1u);
}

TEST_F(CameraControlTest, TheStackObjectFramesTheShotOnItsTileTurnedByItsDirection)
{
    sOrigin[0] = 0.5f;
    sOrigin[1] = 0.25f;
    *stack->GetPosition() = FinePoint{40, 72};   // tile x 72 / 16 = 4, y 40 / 16 = 2
    stack->SetObjectData(1, 2);                   // a quarter turn
    EXPECT_EQ(Run({.framing = 1, .flagsA = 0x10}), 2);
    EXPECT_EQ(directors[0].shotFrame, &CameraControl::GetShotFrameNode(0));
    EXPECT_EQ(directors[0].reference, &CameraControl::GetReferenceMatrix(0));
    const f32 expected[16] = {-1, 0, 0, 0, 0, -1, 0, 0, 0, 0, 1, 0, 2.25f, 4.5f, 0, 1};
    for (s32 i = 0; i < 16; ++i)
        EXPECT_NEAR(CameraControl::GetReferenceMatrix(0).m[i], expected[i], 1e-6f) << i;
    EXPECT_EQ(CameraControl::GetShotFrameNode(0).matrix.m[0], 1.0f) << "an identity shot frame";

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
    EXPECT_TRUE(directors[0].calls.empty());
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
        f32 speedValue, duration;
    } cases[] = {
        {0xF8, 0x02 | 0x08, 32, -2.0f, 2.0f},   // a quarter of -8; temp 0 sixteenths
        {6, 0x08, 0, 6.0f, -1.0f},              // temp 0 not above 0
        {6, 0, 40, 6.0f, -1.0f},                // no duration flag
    };
    for (const Case& c : cases) {
        SetState(0);
        Temp(0) = c.temp0;
        Temp(1) = 5;
        EXPECT_EQ(Run({.command = 1, .shot = 1, .speed = c.speed, .flagsB = u8(c.flagsB | 0x10)}), 2);
        EXPECT_EQ(directors[0].calls.back(), "MoveByAnimation");
        EXPECT_EQ(directors[0].animation, kShotOne);
        EXPECT_FLOAT_EQ(directors[0].speed, c.speedValue);
        EXPECT_FLOAT_EQ(directors[0].duration, c.duration);
        EXPECT_EQ(directors[0].flags[0], (c.flagsB & 0x02) ? 1u : 0u);
        EXPECT_EQ(Temp(1), 1) << "moved to a shot";
    }
    directors[0].state = 2;
    EXPECT_EQ(Run({.command = 1, .shot = 1, .flagsB = 0x10}), 2);
    EXPECT_EQ(Temp(1), 0) << "every run with the flag clears it first";

    SetState(0);
    EXPECT_EQ(Run({.command = 1, .flagsB = 0x10}), 2);
    EXPECT_EQ(directors[0].calls.back(), "MoveToStillShot");
    EXPECT_EQ(Temp(1), 0) << "no shot moved to";
}

TEST_F(CameraControlTest, AStopAlsoStopsTheOtherPlayersDirectorInFamilyModeOrWhenItAwaitsAReset)
{
    struct Case {
        u32  twoPlayer, familyMode, pendingReset;
        bool otherStopped;
    } cases[] = {{1, 1, 0, true}, {1, 0, 1, true}, {1, 0, 0, false}, {0, 1, 1, false}};
    for (const Case& c : cases) {
        gGameFlowFlags.twoPlayer = c.twoPlayer;
        gGameFlowFlags.familyMode = c.familyMode;
        RemakeDirector(0);
        RemakeDirector(1);
        directors[1].pendingReset = c.pendingReset;
        SetState(0);
        EXPECT_EQ(Run({.command = 2}), 2);
        EXPECT_EQ(directors[0].calls, (Calls{"Stop"}));
        EXPECT_EQ(directors[1].calls, c.otherStopped ? Calls{"Stop"} : Calls{});
        EXPECT_EQ(State(), 3u);
    }
    sDirectors[1] = nullptr;
    gGameFlowFlags.familyMode = 1;
    SetState(0);
    EXPECT_EQ(Run({.command = 2}), 2) << "no other director to stop";
}

TEST_F(CameraControlTest, LocksAreSetClearedAndRefused)
{
    directors[0].lock = CameraDirector::kLocked;
    EXPECT_EQ(Run({}), 0) << "a locked director";
    EXPECT_TRUE(directors[0].calls.empty());

    EXPECT_EQ(Run({.flagsB = 0x01}), 2) << "flag B 0x01 unlocks first";
    EXPECT_EQ(directors[0].lock, 0u);

    directors[0].lock = CameraDirector::kLocked;
    SetState(0);
    EXPECT_EQ(Run({.command = 3, .speed = 8, .flagsB = 0x02}), 2) << "a hand-back unlocks";
    EXPECT_EQ(directors[0].calls.back(), "ReturnToPlayer");
    EXPECT_FLOAT_EQ(directors[0].speed, 2.0f);
    EXPECT_EQ(State(), 3u);

    SetState(0);
    EXPECT_EQ(Run({.flagsA = 0x01}), 2);
    EXPECT_EQ(directors[0].lock, 1u);
    SetState(0);
    EXPECT_EQ(Run({.flagsA = 0x01, .flagsB = 0x01}), 2) << "the unlock comes after the lock";
    EXPECT_EQ(directors[0].lock, 0u);
}

// ---- The query and the refusals -------------------------------------------------------------------------------

TEST_F(CameraControlTest, TheQueryAsksWhetherThePlayersCameraIsFree)
{
    RegistrySelection::SetPlayerSelection(1, me);
    struct Case {
        u32  mine, firstPlayers;
        s32  answer;
    } cases[] = {{8, 3, 1}, {0, 3, 1}, {3, 2, 1}, {3, 0, 0}, {1, 1, 0}};
    for (const Case& c : cases) {
        directors[1].state = c.mine;
        directors[0].state = c.firstPlayers;
        SetState(3);
        EXPECT_EQ(Run({.flagsA = 0x40 | 0x01}), c.answer) << c.mine << " " << c.firstPlayers;
        EXPECT_EQ(State(), c.answer ? 0u : 3u);
        EXPECT_EQ(directors[1].lock, 0u) << "a query changes nothing else";
        EXPECT_TRUE(directors[1].calls.empty());
    }
}

TEST_F(CameraControlTest, AnOpenSelectionToolRefusesTheShotOfASelectedPersonUnlessExempted)
{
    Interactor tool(1);
    InteractorManager::Instance()->active[0] = &tool;
    RegistrySelection::SetPlayerSelection(0, me);
    EXPECT_EQ(Run({.flagsA = 0x80}), 0);
    EXPECT_TRUE(directors[0].calls.empty());
    EXPECT_EQ(Run({.flagsA = 0x80, .flagsB = 0x04}), 2);
    Interactor other(0);
    InteractorManager::Instance()->active[0] = &other;
    SetState(0);
    EXPECT_EQ(Run({.flagsA = 0x80}), 2) << "a tool of another kind";
    InteractorManager::Instance()->active[0] = &tool;
    RegistrySelection::SetPlayerSelection(0, nullptr);
    SetState(0);
    EXPECT_EQ(Run({.flagsA = 0x80}), 2) << "nobody's selection";
}

TEST_F(CameraControlTest, AnUnknownCommandIsRefusedAndClearsTheStage)
{
    EXPECT_EQ(Run({.command = 5}), 0);
    EXPECT_EQ(State(), 0u);
    EXPECT_TRUE(directors[0].calls.empty());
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

} // namespace
