// Grabbing objects from the lot into the inventory: an allowed object with room goes in with its colour and
// is accepted; without room the inventory-full dialog comes, and an object the inventory may not take raises
// the refused-object question, whose "yes" restarts the grab tool.
#include "../buildbuy/buildbuy_fixture.h"
#include "../buildbuy/catalogue_fixture.h"
#include "../objecttools/objecttools_fixture.h"
#include "../support/recording_dialog_screen.h"
#include "household/inventory.h"
#include "pdainventory/invtarget.h"
#include "registry/gameoptions.h"
#include "registry/gameregistry.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/cakprogress.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/framework/registries/uiscreenmanager.h"

namespace invgrab_test {

// Hands take-away events straight to the inventory screen and checks what comes back: the accept
// flag in the event, the units held by the active family and the dialogs recorded on the way. The
// setting is reached through global pointers, so SetUp aims them at the registry and at this
// fixture's funds and neighbourhood before it makes the screen, and TearDown drops the screen
// first and then undoes the rest. The test itself answers the recorded dialogs, which lets it
// follow a question through to the grab tool that the answer restarts.
class InventoryGrab : public objecttools_test::ObjectToolTest {
protected:
    void SetUp() override
    {
        ObjectToolTest::SetUp();
        savedRegistry = gGameRegistry;
        savedOptions = gGameOptions;
        gGameRegistry = &gTheGameRegistry;
        gGameOptions = &gTheGameRegistry.GetOptions();
        gWorldGlobals = &globals;
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
        InteractorManagerWorld& before = InteractorManagerWorld::Get();
        // The manager is shut down and started again while this fixture's tool world is installed,
        // so that Init runs against it. The world that was there before goes back straight
        // afterwards, since it is needed for the start alone.
        InteractorManagerWorld::Install(&tools);
        InteractorManager::Instance()->Shutdown();
        InteractorManager::Instance()->Init({1, 2});
        InteractorManagerWorld::Install(&before);
        // Family 1 must exist and be the current one before the screen is made; Held() reads this
        // same family's inventory, so the tests see what the screen stored.
        family = static_cast<CakProgress*>(neighborhood.CreateProgressFamily(1));
        gNeighborhood = &neighborhood;
        gGameFlowFlags.currentFamily = 1;
        screen = std::make_unique<INVTarget>(0);
    }
    void TearDown() override
    {
        screen.reset();
        gNeighborhood = nullptr;
        gGameFlowFlags.currentFamily = 0;
        InteractorManager::Instance()->Shutdown();
        // The options live in the global registry and outlast the fixture, so the flag one test
        // raises is lowered here for the next.
        gTheGameRegistry.GetOptions().enable_all_objects_moveable = 0;
        screens.reset();
        UIDB::Destroy();
        gWorldGlobals = nullptr;
        gGameOptions = savedOptions;
        gGameRegistry = savedRegistry;
        ObjectToolTest::TearDown();
    }
    // An object of colour `colour` (the low byte of its field 55) that the inventory may take or not.
    WorldObjectImpl* Object(s32 id, bool allowed, u8 colour)
    {
        auto* object = Make<objecttools_test::ModelledObject>(id, {{18, 25}});
        if (!object)
            return nullptr;
        object->SetObjectData(8, allowed ? 0x4000 : 0);
        // The high byte is filled with 3 so that a screen using the whole field would be caught:
        // colour 4 is stored as 0x304, or 772, and must still be found in the inventory as 4.
        object->SetObjectData(55, s16(0x300 | colour));
        return object;
    }
    // The grab tool hands the object over; the accept flag the screen wrote back.
    u32 TakeAway(WorldObjectImpl* object)
    {
        // The screen's handler is called directly, so a grab tool need not be running; the screen
        // answers by writing into the event.
        GrabPlaceEvent event(GrabPlaceEvent::kTakeAway, object);
        screen->OnGrabResult(event);
        return event.result;
    }
    static s32 Pending()
    {
        s32 kind = -2;
        return InteractorManager::Instance()->GetPendingRequest(0, &kind) ? kind : -2;
    }
    Inventory& Held() { return *family->GetInventory(); }

    GameRegistry* savedRegistry = nullptr;
    GameOptions*  savedOptions = nullptr;
    buildbuy_fixture::FundsGlobals globals;
    catalogue_fixture::CatalogueToolWorld tools;
    std::unique_ptr<UIScreenManager> screens;
    RecordingDialogScreen dialogs;
    Neighborhood neighborhood;
    CakProgress* family = nullptr;
    std::unique_ptr<INVTarget> screen;
};

TEST_F(InventoryGrab, AnAllowedObjectWithRoomGoesInWithItsColour)
{
    WorldObjectImpl* object = Object(11, true, 4);
    ASSERT_NE(object, nullptr);
    const u32 id = object->GetObjectType()->GetTypeId();
    EXPECT_EQ(TakeAway(object), 1u);
    ASSERT_NE(Held().FindById(id, 4), nullptr);
    EXPECT_EQ(Held().FindById(id, 4)->GetCount(), 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(InventoryGrab, WithoutRoomTheInventoryFullDialogComes)
{
    WorldObjectImpl* object = Object(11, true, 0);
    ASSERT_NE(object, nullptr);
    // 99 units of one type is a full load: the grabbed object would be the hundredth, so it is
    // refused and the count must still be 99 afterwards.
    Held().AddById(object->GetObjectType()->GetTypeId(), 99);
    EXPECT_EQ(TakeAway(object), 0u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].iconId, INVTarget::kInventoryFullIcon);
    // A single selection makes this a notice to dismiss, unlike the two-way question raised for a
    // refused object.
    EXPECT_EQ(dialogs.shown[0].number_of_selections, 1);
    EXPECT_EQ(Held().FindById(object->GetObjectType()->GetTypeId())->GetCount(), 99);
}

TEST_F(InventoryGrab, ARefusedObjectRaisesTheQuestionWhoseYesRestartsTheGrabTool)
{
    WorldObjectImpl* object = Object(11, false, 0);
    ASSERT_NE(object, nullptr);
    screen->StartGrabTool();
    // StartGrabTool leaves a request that the manager acts on in its update; a frame of zero
    // length enters the tool without letting time pass.
    InteractorManager::Instance()->Update(0.0f);
    EXPECT_EQ(TakeAway(object), 0u);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].number_of_selections, 2);
    EXPECT_EQ(dialogs.shown[0].autoCloseEnabled, 0) << "the question does not time out";
    EXPECT_EQ(dialogs.shown[0].iconId, INVTarget::kInventoryFullIcon);
    EXPECT_FALSE(Held().HasId(object->GetObjectType()->GetTypeId()));
    auto* grab = dynamic_cast<GrabModeInteractor*>(InteractorManager::Instance()->GetInteractor(0, kInteractorGrab));
    ASSERT_NE(grab, nullptr);
    const f32 start = grab->position[0];
    // The cursor is moved 3 units off its entry position as a marker: if it is still there the
    // tool was left alone, and if it is back at the start the tool was entered again.
    grab->position[0] = start + 3.0f;
    dialogs.Answer(1);
    EXPECT_EQ(grab->position[0], start + 3.0f) << "\"no\" leaves the tool as it is";
    dialogs.Answer(0);
    EXPECT_EQ(grab->position[0], start) << "\"yes\" starts the tool over where its entry puts the cursor";
    // Starting over reuses the same interactor object, and its record still names this screen as
    // the user that gets the results.
    EXPECT_EQ(InteractorManager::Instance()->GetInteractor(0, kInteractorGrab), grab);
    EXPECT_EQ(grab->GetRecord().user, screen.get());
}

TEST_F(InventoryGrab, EveryObjectMovesWithTheMoveableOptionButNoneInCatalogueMode)
{
    WorldObjectImpl* object = Object(11, false, 0);
    ASSERT_NE(object, nullptr);
    gTheGameRegistry.GetOptions().enable_all_objects_moveable = 1;
    EXPECT_EQ(TakeAway(object), 1u);
    // Catalogue mode outranks the moveable option, which is still on here, so the same object is
    // now refused. The count of 1 at the end comes from the first call.
    gTheGameRegistry.GetOptions().enable_object_catalog = 1;
    EXPECT_EQ(TakeAway(object), 0u);
    // TearDown lowers the moveable flag but not this one, so the test puts it back itself.
    gTheGameRegistry.GetOptions().enable_object_catalog = 0;
    EXPECT_EQ(Held().CountById(object->GetObjectType()->GetTypeId()), 1);
}

// The screen's object menu: the owners of a chain of model instances become its items, in order, and it opens.
TEST_F(InventoryGrab, TheObjectMenuListsTheOwnersOfAChainOfInstancesAndOpens)
{
    auto* lamp = Make<objecttools_test::ModelledObject>(1, {{18, 25}});
    auto* table = Make<objecttools_test::ModelledObject>(2, {{18, 25}});
    ASSERT_TRUE(lamp && table);
    // The menu is given model instances, not objects, so each model must name its owner for the
    // menu to find its way back to the object.
    lamp->model.SetOwnerObject(lamp);
    table->model.SetOwnerObject(table);
    // Held by reference, so the checks below see the screen's own menu change from closed to open.
    const HUDMenuController& menu = screen->GetMenu();
    EXPECT_FALSE(screen->OpenObjectMenu({}));
    EXPECT_EQ(menu.GetState(), HUDMenuController::kClosed) << "an empty chain opens nothing";
    EXPECT_TRUE(screen->OpenObjectMenu({&lamp->model, &table->model}));
    EXPECT_TRUE(menu.HasOwner(lamp));
    EXPECT_TRUE(menu.HasOwner(table));
    const HUDMenuNode* first = menu.GetCurrentLevel() ? menu.GetCurrentLevel()->firstChild : nullptr;
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->owner, lamp) << "in the chain's order";
    ASSERT_NE(first->next, nullptr);
    EXPECT_EQ(first->next->owner, table);
    EXPECT_EQ(first->next->next, nullptr);
    EXPECT_NE(menu.GetState(), HUDMenuController::kClosed) << "opened";
}

} // namespace invgrab_test

