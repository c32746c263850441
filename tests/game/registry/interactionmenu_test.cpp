// The interaction menu: entries grouped and tinted for the HUD, the marker made at the cursor and removed
// when the menu closes, the choice of an action and its sounds, and opening on model instances.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "../simulator/objects/placement_fixture.h"
#include "../support/recording_hud_link.h"
#include "../support/recording_object.h"
#include "camera/lotcamera.h"
#include "characters/kininstance.h"
#include "registry/gameregistry.h"
#include "registry/interactionmenu.h"
#include "registry/objecttext.h"
#include "simulator/actionlist.h"
#include "ui_sound_recorder.h"
#include "interactor_tools.h"
#include "recording_tool.h"

using namespace objmtest;

namespace interactionmenu_test {

using Call = RecordingHUDLink::Call;

// What the marker type's trees give the markers the module makes: they may stand on the floor of an indoor
// tile (data field 4 allows slot kind 1, field 42 has 0x1 and 0x2).
class FloorMarker : public RecordingObject {
public:
    using RecordingObject::RecordingObject;
    void ResetState(bool tickNow) override
    {
        RecordingObject::ResetState(tickNow);
        AllowFloor(this);
    }
    static void AllowFloor(WorldObjectImpl* object)
    {
        object->SetObjectData(4, 1);
        object->SetObjectData(42, 0x3);
    }
};

// The menu over a lot with a room manager: the placement and route questions at the cursor are the objects'
// own.
class InteractionMenuTest : public placementtest::PlacementTest {
protected:
    void SetUp() override
    {
        PlacementTest::SetUp();
        ObjectModuleImpl::ObjectMakers makers;
        makers.generic = [](ObjectType* type, ObjectModuleImpl* owner) -> WorldObjectImpl* {
            return new FloorMarker(type, owner);
        };
        ObjectModuleImpl::SetObjectMakers(makers);
        AddType({.typeId = ObjectText::kMarkerTypeId});
        gGameRegistry = &registry;
        gHUDLink = &hud;
        interactor_tools::ResetTools();
        cursor = interactor_tools::Activate(0, kInteractorCursor);
        ASSERT_NE(cursor, nullptr);
        LotCamera::sPlayerCameras[0] = &camera;
        camera.ResetControl();   // direct control: a close event under the cursor tool changes it
        plays = std::make_unique<uisoundtest::PlayRecorder>();
    }
    void TearDown() override
    {
        registry.SetPlayerSelection(0, nullptr);
        gGameRegistry = nullptr;
        gHUDLink = nullptr;
        interactor_tools::ShutdownTools();
        LotCamera::sPlayerCameras[0] = nullptr;
        plays.reset();
        PlacementTest::TearDown();
    }

    // Player 1's selection: a person standing on the ground floor, where it may stand.
    WorldObjectImpl* SelectPerson()
    {
        RecordingPerson* person = PlacePerson(0);
        if (!person)
            return nullptr;
        person->SetLevel(1);
        FloorMarker::AllowFloor(person);
        registry.SetPlayerSelection(0, person);
        return person;
    }
    void PointAt(f32 x, f32 y)
    {
        cursor->position[0] = x;
        cursor->position[1] = y;
    }

    // The objects along the module's chain of live objects.
    s32 LiveCount() const
    {
        s32 n = 0;
        for (WorldObjectImpl* o = module.GetFirstObject(); o; o = o->GetNextObject())
            ++n;
        return n;
    }

    // The sounds the menu asked the UI to play.
    const std::vector<u32>& Sounds() const { return uisoundtest::PlayRecorder::Played(); }
    std::unique_ptr<uisoundtest::PlayRecorder> plays;

    static Action Named(const char16_t* name, u32 actionClass, u32 flags = 0)
    {
        Action action;
        action.name = name;
        action.flags = flags | (actionClass << 12);
        return action;
    }

    GameRegistry     registry;
    RecordingHUDLink  hud;
    RecordingTool* cursor = nullptr;   // player 1's character cursor (kind 0 would be the direct control)
    LotCamera        camera{0};
    InteractionMenu  menu{0};
};

TEST_F(InteractionMenuTest, EntriesGroupByTheTextBeforeTheSlashAndAreTintedByClass)
{
    RecordingObject* marker = PlaceGeneric(0, ObjectText::kMarkerTypeId);
    ActionList list;
    list.PushBackCopy(Named(u"Chat/Joke", 2));
    list.PushBackCopy(Named(u"Sit", 0, Action::kFlagResult2));
    list.PushBackCopy(Named(u"Chat/Hug", 1));
    list.PushBackCopy(Named(u"/Odd", 0));
    list.PushBackCopy(Named(u"Chat/Wave", 4));
    list.PushBackCopy(Named(u"Sit", 3));
    list.PushBackCopy(Named(u"Rest now", 5));
    for (ActionList::Node* node = list.Head(); node; node = node->next)
        node->action.iconObject = marker;

    menu.AddMenuEntries(marker, list);

    struct Expected {
        Call           call;
        std::u16string text;
        u32            flag;
    } expected[] = {
        // The group's label takes its lowest-ranking class: 2, then 1 ranks below it, 4 does not.
        {Call::kPushLevel, u"<COLOR_FF1AAF27>Chat", 0},
        {Call::kAddItem, u"<COLOR_FFF5F500>Joke", 0},
        {Call::kAddItem, u"<COLOR_FF1AAF27>Hug", 0},
        {Call::kAddItem, u"<COLOR_FF807C80>Wave", 0},
        {Call::kPopLevel, u"", 0},
        // Names without a slash group with the names equal to them, on the current level.
        {Call::kAddItem, u"Sit", 1},
        {Call::kAddItem, u"<COLOR_FF911A12>Sit", 0},
        // A slash at the first unit does not split.
        {Call::kAddItem, u"/Odd", 0},
        // Class 5 has no colour: the text stays as it is, spaces included.
        {Call::kAddItem, u"Rest now", 0},
    };
    ASSERT_EQ(hud.calls.size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const RecordingHUDLink::Entry& entry = hud.calls[i];
        EXPECT_EQ(entry.call, expected[i].call) << i;
        EXPECT_EQ(entry.text, expected[i].text) << i;
        EXPECT_EQ(entry.flag, expected[i].flag) << i;
        EXPECT_EQ(entry.player, 0) << i;
        if (entry.call == Call::kPushLevel || entry.call == Call::kAddItem) {
            EXPECT_EQ(entry.object, marker) << i;
            EXPECT_EQ(entry.iconId, ObjectText::kMarkerIconId) << "the level's object and the item's icon object";
        }
    }
    EXPECT_EQ(hud.calls[1].action.name, u"Chat/Joke") << "the item carries its action";
}

TEST_F(InteractionMenuTest, WithoutASelectionTheMenuOpensNothing)
{
    const s32 before = LiveCount();
    EXPECT_EQ(menu.OpenAtCursor(0), 0);
    EXPECT_EQ(LiveCount(), before) << "no marker is made";
    IKinInstance model(PlaceGeneric(0));
    IKinInstance* models[] = {&model};
    EXPECT_EQ(menu.OpenForModels(models, 1), 0);
    EXPECT_TRUE(hud.calls.empty());
}

TEST_F(InteractionMenuTest, TheMarkerStandsAtTheCursorAndGoesWhenTheMenuCloses)
{
    ASSERT_NE(SelectPerson(), nullptr);
    // Cursor 3.7, 5.2 from the lot origin (0, 0): tiles 4 and 5, fine 64 and 80, where the person may stand.
    PointAt(3.7f, 5.2f);
    const s32 before = LiveCount();

    EXPECT_EQ(menu.OpenAtCursor(0), 1) << "no interactions on the marker: nothing to add";
    WorldObjectImpl* marker = menu.GetTarget();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetObjectType()->GetTypeId(), ObjectText::kMarkerTypeId);
    EXPECT_EQ(marker->GetPosition()->second, 64);
    EXPECT_EQ(marker->GetPosition()->first, 80);
    EXPECT_EQ(marker->GetLevel(), 1) << "on the selection's level";
    EXPECT_EQ(LiveCount(), before + 1);

    // Choosing nothing closes the menu: the marker is killed and the camera restores its control mode.
    EXPECT_EQ(menu.Choose(nullptr, nullptr, 0), 1);
    EXPECT_EQ(menu.GetTarget(), nullptr);
    EXPECT_EQ(LiveCount(), before);
    EXPECT_EQ(camera.GetControlMode(), 0) << "the close event follows the active (cursor) interactor";
    EXPECT_EQ(menu.IsClosed(), 0u);
    camera.ResetControl();
    menu.Close();
    EXPECT_EQ(camera.GetControlMode(), 1) << "a menu that is not marked closed does nothing";
}

// Where the selection's route could not end the marker snaps to the tile's centre; where the marker itself
// cannot stand it is deleted again and the menu does not open.
TEST_F(InteractionMenuTest, TheMarkerSnapsWhereThePersonCannotEndARouteAndGoesWhereItCannotStand)
{
    ASSERT_NE(SelectPerson(), nullptr);
    constexpr u8 kNoPersons = 0x10;   // the tile's flag: no person may stand there
    rooms.SetTileFlags(placementtest::Tile(4, 5), kNoPersons);
    PointAt(3.7f, 5.2f);
    ASSERT_EQ(menu.OpenAtCursor(0), 1);
    WorldObjectImpl* marker = menu.GetTarget();
    ASSERT_NE(marker, nullptr);
    EXPECT_EQ(marker->GetPosition()->second, 72) << "x at the tile centre";
    EXPECT_EQ(marker->GetPosition()->first, 88) << "y at the tile centre";
    menu.Cancel();
    rooms.SetTileFlags(placementtest::Tile(4, 5), 0);

    // The lot's outer ring: neither the person nor, at the tile's centre, the marker may stand there.
    const s32 before = LiveCount();
    PointAt(0.2f, 5.2f);
    EXPECT_EQ(menu.OpenAtCursor(0), 0);
    EXPECT_EQ(menu.GetTarget(), nullptr);
    EXPECT_EQ(LiveCount(), before);
    EXPECT_EQ(gPlacementResult.code, 1) << "the marker's own placement test refused it: off the lot";

    // Opening on two models runs the cursor too; its refusal keeps the HUD's menu shut.
    IKinInstance a(PlaceGeneric(0));
    IKinInstance b(PlaceGeneric(0));
    IKinInstance* models[] = {&a, &b};
    EXPECT_EQ(menu.OpenForModels(models, 2), 0);
    EXPECT_TRUE(hud.calls.empty());
    PointAt(3.7f, 5.2f);
    EXPECT_EQ(menu.OpenForModels(models, 2), 1);
    ASSERT_EQ(hud.calls.size(), 1u);
    EXPECT_EQ(hud.calls[0].call, Call::kOpen);
}

TEST_F(InteractionMenuTest, ChoosingQueuesOnlyActionsOfLiveObjectsAndPlaysTheirSound)
{
    WorldObjectImpl* person = PlacePerson(0);
    RecordingObject* chair = PlaceGeneric(0);
    RecordingObject gone;
    Action sit;
    sit.actor = person;
    sit.target = chair;
    Action lost;
    lost.actor = person;
    lost.target = &gone;

    EXPECT_EQ(menu.Choose(chair, &lost, 0), 0) << "the target is not live";
    EXPECT_TRUE(cursor->queued.empty());
    EXPECT_EQ(menu.Choose(chair, &sit, 0), 1);
    ASSERT_EQ(cursor->queued.size(), 1u);
    EXPECT_EQ(cursor->queued[0].target, chair);
    cursor->queueAnswer = 0;
    EXPECT_EQ(menu.Choose(chair, &sit, 1), 0) << "the cursor tool did not queue it";
    EXPECT_EQ(Sounds(), (std::vector<u32>{InteractionMenu::kSoundRefused, InteractionMenu::kSoundChosen,
                                          InteractionMenu::kSoundRefused}));
    EXPECT_EQ(camera.GetControlMode(), 0) << "closed after the choice";

    // Without an object module nothing can be queued, and no sound plays.
    gObjectModule = nullptr;
    cursor->queueAnswer = 1;
    EXPECT_EQ(menu.Choose(chair, &sit, 0), 0);
    EXPECT_EQ(Sounds().size(), 3u);
    gObjectModule = &module;
}

TEST_F(InteractionMenuTest, AnActionQueuedOnTheMarkerKeepsItWhenTheMenuCloses)
{
    WorldObjectImpl* person = SelectPerson();
    ASSERT_NE(person, nullptr);
    PointAt(3.7f, 5.2f);
    ASSERT_EQ(menu.OpenAtCursor(0), 1);
    WorldObjectImpl* marker = menu.GetTarget();
    ASSERT_NE(marker, nullptr);
    const s32 count = LiveCount();
    Action walk;
    walk.actor = person;
    walk.target = marker;
    EXPECT_EQ(menu.Choose(marker, &walk, 1), 1);
    EXPECT_EQ(menu.GetTarget(), nullptr);
    EXPECT_EQ(LiveCount(), count) << "the person walks to the marker: it stays";
    EXPECT_EQ(camera.GetControlMode(), 0);
}

// Backing out of the HUD menu drops the marker made at the cursor and restores the camera, as choosing
// nothing does; a plain close of a menu that was not chosen from does nothing.
TEST_F(InteractionMenuTest, CancellingDropsTheMarkerAndClosesTheMenu)
{
    ASSERT_NE(SelectPerson(), nullptr);
    PointAt(3.7f, 5.2f);
    const s32 before = LiveCount();
    ASSERT_EQ(menu.OpenAtCursor(0), 1);
    ASSERT_NE(menu.GetTarget(), nullptr);
    menu.Close();
    EXPECT_NE(menu.GetTarget(), nullptr) << "not chosen from: a close does nothing";
    camera.ResetControl();
    menu.Cancel();
    EXPECT_EQ(menu.GetTarget(), nullptr);
    EXPECT_EQ(LiveCount(), before);
    EXPECT_EQ(camera.GetControlMode(), 0);
    EXPECT_TRUE(Sounds().empty()) << "a cancel plays nothing of its own";
}

TEST_F(InteractionMenuTest, TheCursorTargetIsTheCursorToolsTarget)
{
    RecordingObject* chair = PlaceGeneric(0);
    cursor->target = chair;
    EXPECT_EQ(menu.GetCursorTarget(), chair);
    interactor_tools::Deactivate(0);
    EXPECT_EQ(menu.GetCursorTarget(), nullptr);
}

TEST(CursorFineCoordsTest, WholeTilesRoundedHalfUpInFineUnits)
{
    struct Case {
        f32 cursor, origin;
        s16 fine;
    } cases[] = {
        {3.7f, 0.5f, 48}, {3.0f, 0.5f, 48}, {2.9f, 0.5f, 32}, {0.5f, 0.5f, 0}, {40.2f, 0.0f, 640},
        {1.0e9f, 0.0f, 32752}, {-1.0e9f, 0.0f, -32752},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GameRegistry::CursorToFine(c.cursor, c.origin), c.fine) << c.cursor;
}

} // namespace interactionmenu_test
