// The registry's camera world over the players' cursor tools, selected persons and pads: what a lot camera
// reads of the interactors (cursor, busy words, kind), of the registry's selected person (attribute 17, person
// data word 30, tile, and its drawn instance's bones and mode word) and of the controllers' right stick, each
// checked directly and through a real lot camera.
#include <gtest/gtest.h>

#include <cmath>

#include "../simulator/world/objectmodule_fixture.h"
#include "interactor_tools.h"
#include "camera/lotcamera.h"
#include "characters/kininstance.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "registry/gameregistry.h"
#include "registry/registrycameraworld.h"
#include "simulator/people/person.h"
#include "recording_tool.h"
#include "threads/e_frameclock.h"

using namespace objmtest;

namespace registrycameraperson_test {

constexpr u32 kPersonType = 0x260;

// A person's drawn instance whose bones stand where the test puts them.
class PosedInstance : public IKinInstance {
public:
    EVector3 GetBonePosition(s32 bone) const override { return bone == 1 ? bone1 : bone == 2 ? bone2 : EVector3{}; }
    EVector3 bone1{}, bone2{};
};

// A presentation showing one instance.
class ShownInstance : public TreePresentation {
public:
    explicit ShownInstance(IKinInstance* instance) : instance(instance) {}
    s32 Query(s32) override { return 1; }
    IKinInstance* GetInstance() override { return instance; }
    IKinInstance* instance;
};

class RegistryCameraPersonTest : public ObjectModuleTest {
protected:
    void SetUp() override
    {
        ObjectModuleTest::SetUp();
        savedFrameTime = EFrameClock::sFrameTime;
        EFrameClock::sFrameTime = 1.0f / 60.0f;
        savedRow = LotCameraTuning::ForPlayer(0);
        interactor_tools::ResetTools();
        direct = Tool(kInteractorDirect);
        ASSERT_NE(direct, nullptr);
        world = dynamic_cast<RegistryCameraWorld*>(LotCameraWorld::Get());
        ASSERT_NE(world, nullptr) << "the registry installs its camera world while it lives";
    }
    void TearDown() override
    {
        if (person)
            person->SetPresentation(nullptr);
        registry.SetPlayerSelection(0, nullptr);
        interactor_tools::ShutdownTools();
        LotCameraTuning::ForPlayer(0) = savedRow;
        EFrameClock::sFrameTime = savedFrameTime;
        ObjectModuleTest::TearDown();
    }

    // A person on tile (3, 5) with room for attribute 17, selected by player 0.
    RecordingPerson* SelectPerson()
    {
        AddType({.typeId = kPersonType, .kind = 2, .objectAttributes = 20});
        person = PlacePerson(7, kPersonType);
        if (!person)
            return nullptr;
        person->SetFinePosition(3 * 16 + 8, 5 * 16 + 8);
        registry.SetPlayerSelection(0, person);
        return person;
    }
    void ShowInstance() { person->SetPresentation(&presentation); }
    // Player 1's recording tool of the kind, made by the manager (active or not).
    static Interactor* Tool(s32 kind) { return InteractorManager::Instance()->GetTool(0, kind); }
    // Player 1's active tool becomes this one (null: none), through a request and the manager's update.
    static s32 KindOf(const Interactor* tool)
    {
        for (s32 kind = 0; kind < InteractorManager::kKindCount; ++kind)
            if (Tool(kind) == tool)
                return kind;
        return kInteractorNone;
    }
    static void Use(const Interactor* tool)
    {
        if (tool)
            ASSERT_EQ(interactor_tools::Activate<Interactor>(0, KindOf(tool)), tool);
        else
            interactor_tools::Deactivate(0);
    }

    GameRegistry        registry;
    RegistryCameraWorld* world = nullptr;   // the registry's own
    RecordingPerson*    person = nullptr;
    PosedInstance       instance;
    ShownInstance       presentation{&instance};
    Interactor*         direct = nullptr;   // player 1's direct control
    f32                 savedFrameTime = 0.0f;
    LotCameraTuning     savedRow;
};

TEST_F(RegistryCameraPersonTest, TheSelectedPersonsWordsTileAndInstanceAnswerForItsPlayerOnly)
{
    CameraPerson seen;
    EXPECT_FALSE(world->GetPerson(0, &seen)) << "no selection";
    f32 x = -1.0f, y = -1.0f;
    EXPECT_FALSE(world->PersonTile(0, &x, &y));
    ASSERT_NE(SelectPerson(), nullptr);
    ASSERT_GT(person->GetAttributeCount(), 17);
    person->SetAttribute(17, 4);
    person->SetPersonData(30, 9);

    ASSERT_TRUE(world->GetPerson(0, &seen));
    EXPECT_EQ(seen.attribute17, 4);
    EXPECT_EQ(seen.dataWord30, 9);
    EXPECT_EQ(seen.tileX, 3.0f);
    EXPECT_EQ(seen.tileY, 5.0f);
    EXPECT_FALSE(seen.hasInstance) << "no presentation shows an instance";
    EXPECT_FALSE(world->GetPerson(1, &seen)) << "player 1 selected nobody";

    // A person whose objects hold the default 8 attributes has no attribute 17: it reads 0.
    ObjectType* small = AddType({.typeId = kPersonType + 1, .kind = 2});
    RecordingPerson* other = PlacePerson(8, small->GetTypeId());
    ASSERT_NE(other, nullptr);
    ASSERT_EQ(other->GetAttributeCount(), 8);
    registry.SetPlayerSelection(1, other);
    ASSERT_TRUE(world->GetPerson(1, &seen));
    EXPECT_EQ(seen.attribute17, 0);
    registry.SetPlayerSelection(1, nullptr);

    instance.bone1 = {1.0f, 2.0f, 3.0f};
    instance.bone2 = {4.0f, 5.0f, 6.0f};
    instance.modeWord = 1;
    ShowInstance();
    ASSERT_TRUE(world->GetPerson(0, &seen));
    EXPECT_TRUE(seen.hasInstance);
    EXPECT_EQ(seen.bone1.x, 1.0f);
    EXPECT_EQ(seen.bone1.z, 3.0f);
    EXPECT_EQ(seen.bone2.x, 4.0f);
    EXPECT_EQ(seen.bone2.y, 5.0f);
    EXPECT_EQ(seen.instanceMode, 1);

    // The cursor is set to the person's tile in cursor units: the tile plus the registry's lot origin, which
    // the interaction menus' fine conversion takes back to the same tile.
    ASSERT_TRUE(world->PersonTile(0, &x, &y));
    EXPECT_EQ(x, 3.0f + registry.GetLotOrigin()[0]);
    EXPECT_EQ(y, 5.0f + registry.GetLotOrigin()[1]);
    EXPECT_EQ(GameRegistry::CursorToFine(x, registry.GetLotOrigin()[0]), 3 * 16);
}

TEST_F(RegistryCameraPersonTest, AttributeSeventeenAndModeOneEnterTheCamerasStateFourAndLeaveIt)
{
    ASSERT_NE(SelectPerson(), nullptr);
    ShowInstance();
    LotCamera camera(0);
    camera.ResetControl();
    struct Case {
        s16  attribute;
        s32  mode;
        s32  state;
    } cases[] = {{1, 1, 4}, {0, 1, 6}, {1, 1, 4}, {1, 0, 6}, {1, 2, 6}};
    for (const Case& c : cases) {
        person->SetAttribute(17, c.attribute);
        instance.modeWord = c.mode;
        camera.Update();
        EXPECT_EQ(camera.GetAnimState(), c.state) << c.attribute << " " << c.mode;
    }
}

// A person's bones close in front of the lens lower the near plane, but only with its data word 30 set and the
// direct tool active.
TEST_F(RegistryCameraPersonTest, BonesCloseBeforeTheLensLowerTheNearPlaneUnderTheDirectToolAndWordThirty)
{
    ASSERT_NE(SelectPerson(), nullptr);
    ShowInstance();
    LotCamera camera(0);
    camera.ResetControl();
    camera.ResetView(LotCamera::kNoYaw);
    const EVector3 eye = camera.GetView()->GetEyePosition();
    const EVector3 look = camera.GetTarget().focus;
    EVector3 ahead{look.x - eye.x, look.y - eye.y, look.z - eye.z};
    const f32 length = std::sqrt(ahead.x * ahead.x + ahead.y * ahead.y + ahead.z * ahead.z);
    ahead = {ahead.x / length, ahead.y / length, ahead.z / length};
    // Bone 1 one unit before the eye (within twice the near plane at min zoom); bone 2 far behind the focus.
    instance.bone1 = {eye.x + ahead.x, eye.y + ahead.y, eye.z + ahead.z};
    instance.bone2 = {eye.x + 30.0f * ahead.x, eye.y + 30.0f * ahead.y, eye.z + 30.0f * ahead.z};
    struct Case {
        s16         word30;
        Interactor* tool;
        f32         near;
    } cases[] = {{1, direct, 0.15f}, {0, direct, 2.0f}, {1, nullptr, 2.0f}};
    Interactor* social = Tool(kInteractorSocial);
    for (const Case& c : cases) {
        person->SetPersonData(30, c.word30);
        Use(c.tool);
        EXPECT_NEAR(camera.GetNearPlane(), c.near, 1e-5f) << c.word30 << " " << (c.tool != nullptr);
    }
    Use(social);
    person->SetPersonData(30, 1);
    EXPECT_NEAR(camera.GetNearPlane(), 2.0f, 1e-5f) << "the social tool is not the direct one";
}

TEST_F(RegistryCameraPersonTest, TheActiveToolsCursorBusyWordsAndKindAreTheCamerasInteractor)
{
    f32 x = 0.0f, y = 0.0f;
    EXPECT_FALSE(world->HasInteractor(0));
    EXPECT_FALSE(world->GetCursor(0, &x, &y));
    world->SetCursor(0, 1.0f, 1.0f);   // nothing to move

    direct->position[0] = 3.5f;
    direct->position[1] = 4.25f;
    Use(direct);
    EXPECT_TRUE(world->HasInteractor(0));
    EXPECT_FALSE(world->HasInteractor(1));
    ASSERT_TRUE(world->GetCursor(0, &x, &y));
    EXPECT_EQ(x, 3.5f);
    EXPECT_EQ(y, 4.25f);
    LotCamera camera(0);
    camera.ResetControl();
    const EVector3 cursor = camera.GetCursorPoint();
    EXPECT_EQ(cursor.x, 3.5f);
    EXPECT_EQ(cursor.y, 4.25f);
    EXPECT_EQ(cursor.z, 1.25f) << "the tuning's focus height";

    // The busy words are a recording tool's (the character cursor's kind here).
    RecordingTool* standIn = AsRecordingTool(Tool(kInteractorCursor));
    ASSERT_NE(standIn, nullptr);
    Use(standIn);
    struct Busy {
        u32  first, second;
        bool busy;
    } busy[] = {{0, 0, false}, {1, 0, true}, {0, 2, true}};
    for (const Busy& b : busy) {
        standIn->busy[0] = b.first;
        standIn->busy[1] = b.second;
        EXPECT_EQ(world->InteractorBusy(0), b.busy) << b.first << b.second;
        EXPECT_EQ(camera.IsToolBusy(), b.busy) << b.first << b.second;
    }
    Use(direct);
    EXPECT_FALSE(world->InteractorBusy(0)) << "the direct control has no busy words";

    Interactor* social = Tool(kInteractorSocial);
    Interactor* other = Tool(kInteractorWall);
    struct Kind {
        Interactor* tool;
        bool        direct, directOrSocial;
    } kinds[] = {{direct, true, true}, {social, false, true}, {other, false, false}};
    for (const Kind& k : kinds) {
        Use(k.tool);
        EXPECT_EQ(world->InteractorIsDirect(0), k.direct) << KindOf(k.tool);
        EXPECT_EQ(world->InteractorIsDirectOrSocial(0), k.directOrSocial) << KindOf(k.tool);
        camera.ApplyControlMode(0);
        EXPECT_EQ(camera.GetControlMode(), k.direct ? 1 : 0) << KindOf(k.tool);
    }

    // A full view reset moves the tool's cursor onto the selected person's tile.
    Use(direct);
    ASSERT_NE(SelectPerson(), nullptr);
    camera.ResetView(LotCamera::kNoYaw);
    EXPECT_EQ(direct->position[0], 3.0f + registry.GetLotOrigin()[0]);
    EXPECT_EQ(direct->position[1], 5.0f + registry.GetLotOrigin()[1]);
}

TEST_F(RegistryCameraPersonTest, TheRightStickIsReadThroughTheCamerasInputFocus)
{
    ASSERT_NE(gControllerManager, nullptr);
    ASSERT_EQ(gControllerManager->Init(), 1u);
    EXPECT_EQ(world->RightStickX(0, 0), 0.0f) << "no controller bound to player 0";
    EPlayerPorts::Assign(0, 0);
    EController* controller = EPlayerPorts::GetController(0);
    ASSERT_NE(controller, nullptr);
    const u32 menu = controller->PushFocus(kButtonStick1Group, "menu", 10);
    ASSERT_NE(menu, 0u);
    auto frame = [&](f32 x, f32 y) {
        controller->BeginSample(true);
        controller->UpdateButtons(0);
        controller->RecordAxis(1, 0, x);
        controller->RecordAxis(1, 1, y);
        controller->RecordAxis(0, 0, 0.75f);   // the main stick is not the camera's
        controller->Update();
    };
    frame(0.0f, 0.0f);   // the frame of the push reports nothing
    frame(0.5f, -0.25f);
    EXPECT_EQ(world->RightStickX(0, menu), 0.5f) << "the claiming layer reads the stick";
    EXPECT_EQ(world->RightStickY(0, menu), -0.25f);
    EXPECT_EQ(world->RightStickX(0, 0), 0.0f) << "no input focus: a layer claims the stick";
    EXPECT_EQ(world->RightStickX(1, menu), 0.0f) << "player 1 has no controller";

    // Through the camera: a half deflection turns by 0.25 x 70 / 60 degrees, the vertical axis zooms.
    LotCamera camera(0);
    camera.ResetControl();
    camera.ResetView(LotCamera::kNoYaw);
    const f32 yaw = camera.GetTarget().yaw, zoom = camera.GetTarget().zoom;
    EXPECT_FALSE(camera.TurnInput()) << "without the focus handle the claimed stick reads 0";
    camera.SetInputFocus(menu);
    EXPECT_TRUE(camera.TurnInput());
    EXPECT_NEAR(camera.GetTarget().yaw, yaw + 0.25f * 70.0f / 60.0f, 1e-4f);
    EXPECT_TRUE(camera.ZoomInput());
    EXPECT_NEAR(camera.GetTarget().zoom, zoom + 0.25f, 1e-5f) << "the stick pulled back zooms out";

    controller->PopFocus(menu);
    controller->ResetSampling();
    controller->Update();
    EPlayerPorts::Release(0);
}

} // namespace registrycameraperson_test
