// Selling from the catalogue's grab tool: the object held by the real grab tool on the real object module is
// offered for sale when the inventory allows it (else for deletion); "yes" sells it at its sale value and
// discards it, "no" leaves it in hand. Also what the HUD shows of an object coming into hand.
#include "../objecttools/objecttools_fixture.h"
#include "../support/recording_dialog_screen.h"
#include "buildbuy_fixture.h"
#include "catalogue_fixture.h"
#include "buildbuy/catalogueworld.h"
#include "hudmenu/hudmenucontroller.h"

namespace pctsell_test {

class PCTSellTest : public objecttools_test::ObjectToolTest {
protected:
    void SetUp() override
    {
        ObjectToolTest::SetUp();
        savedRegistry = gGameRegistry;
        savedOptions = gGameOptions;
        gGameRegistry = &gTheGameRegistry;
        gGameOptions = &gTheGameRegistry.GetOptions();
        gWorldGlobals = &globals;
        InteractorManagerWorld& before = InteractorManagerWorld::Get();
        InteractorManagerWorld::Install(&tools);
        InteractorManager::Instance()->Shutdown();
        InteractorManager::Instance()->Init({1, 2});
        InteractorManagerWorld::Install(&before);
    }
    void TearDown() override
    {
        catalogue.reset();
        InteractorManager::Instance()->Shutdown();
        gTheGameRegistry.GetOptions().enable_free_items = 0;
        gWorldGlobals = nullptr;
        gGameOptions = savedOptions;
        gGameRegistry = savedRegistry;
        ObjectToolTest::TearDown();
    }
    // An object of the price standing on tile (x, y) that the grab tool may pick up; `allowed` sets the
    // inventory's flag (bit 0x4000 of its field 8).
    objecttools_test::ModelledObject* Object(s32 id, s16 price, bool allowed)
    {
        auto* object = Make<objecttools_test::ModelledObject>(id, {{18, price}});
        if (!object)
            return nullptr;
        object->SetObjectData(43, 2 | 8);
        object->SetObjectData(23, 2);
        object->SetObjectData(8, allowed ? 0x4000 : 0);
        object->PlaceAt(placementtest::Centre(4 + id, 5), 1, nullptr, -1);
        object->model.SetOwnerObject(object);
        object->model.SetBox(f32(4 + id), 5.0f, 0.0f, f32(5 + id), 6.0f, 1.0f);
        return object;
    }
    // The catalogue's grab tool (the buy tab's tool), holding the object, asked to take it away.
    GrabModeInteractor* TakeAway(s32 id)
    {
        catalogue.reset();
        interactor_tools::Deactivate(0);
        catalogue = std::make_unique<PCTTarget>(0, 0);
        catalogue->SetVariable("PCT_CurrTab", "0");
        catalogue->SetVariable("PCT_EnterToolMode", "1");
        catalogue->SetVariable("PCT_HideCallback", "");
        InteractorManager::Instance()->Update(0.0f);
        auto* grab = dynamic_cast<GrabModeInteractor*>(InteractorManager::Instance()->GetInteractor(0, kInteractorGrab));
        if (!grab)
            return nullptr;
        grab->PickUpById(s16(id));
        if (!grab->GetHeld().IsHolding())
            return nullptr;
        sounds.Played().clear();
        grab->OnCommandPressed(EICMD_ACCEPT_2, 1.0f);
        return grab;
    }

    GameRegistry* savedRegistry = nullptr;
    GameOptions*  savedOptions = nullptr;
    buildbuy_fixture::FundsGlobals globals;
    catalogue_fixture::CatalogueToolWorld tools;
    uisoundtest::PlayRecorder sounds;
    RecordingDialogScreen dialogs;
    std::unique_ptr<PCTTarget> catalogue;
};

TEST_F(PCTSellTest, YesSellsTheHeldObjectAtItsSaleValueAndNoKeepsItInHand)
{
    ASSERT_NE(Object(1, 300, true), nullptr);
    globals.funds = 1000;
    GrabModeInteractor* grab = TakeAway(1);
    ASSERT_NE(grab, nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].number_of_selections, 2);
    EXPECT_EQ(dialogs.shown[0].preselection, 1);
    EXPECT_EQ(dialogs.shown[0].continueType, 1);
    EXPECT_EQ(dialogs.shown[0].autoCloseEnabled, 0) << "no time-out";
    EXPECT_EQ(sounds.Played().front(), PCTTarget::kSoundQuestion);
    EXPECT_EQ(catalogue->IsDialogOpen(), 1u);
    dialogs.Answer(1);
    EXPECT_TRUE(grab->GetHeld().IsHolding()) << "\"no\" keeps it held";
    EXPECT_EQ(globals.funds, 1000);
    EXPECT_EQ(catalogue->IsDialogOpen(), 0u);

    grab->OnCommandPressed(EICMD_ACCEPT_2, 1.0f);
    sounds.Played().clear();
    dialogs.Answer(0);
    EXPECT_EQ(globals.funds, 1000 + 225) << "three quarters of the price";
    EXPECT_FALSE(grab->GetHeld().IsHolding());
    EXPECT_EQ(module.GetObjectById(1), nullptr);
    EXPECT_EQ(sounds.Played().front(), PCTTarget::kSoundSale);
}

TEST_F(PCTSellTest, AnObjectTheInventoryRefusesIsOfferedForDeletionWithoutPayment)
{
    ASSERT_NE(Object(1, 300, false), nullptr);
    globals.funds = 1000;
    GrabModeInteractor* grab = TakeAway(1);
    ASSERT_NE(grab, nullptr);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    dialogs.Answer(0);
    EXPECT_FALSE(grab->GetHeld().IsHolding());
    EXPECT_EQ(module.GetObjectById(1), nullptr);
    EXPECT_EQ(globals.funds, 1000);
    // With "enable_free_items" anything may be sold, and the sale pays nothing.
    ASSERT_NE(Object(2, 300, false), nullptr);
    gTheGameRegistry.GetOptions().enable_free_items = 1;
    dialogs.Reset();
    grab = TakeAway(2);
    ASSERT_NE(grab, nullptr);
    dialogs.Answer(0);
    EXPECT_EQ(module.GetObjectById(2), nullptr);
    EXPECT_EQ(globals.funds, 1000);
}

TEST_F(PCTSellTest, TheHudShowsTheSaleValueOfAnObjectComingIntoHand)
{
    auto* allowed = Object(1, 300, true);
    auto* refused = Object(2, 300, false);
    catalogue = std::make_unique<PCTTarget>(0, 0);
    BBHTarget* hud = catalogue->GetHUD();
    JotViewer::Free(hud->GetVariable("0BBH_exists"));
    catalogue->OnGrabSelectionChanged(allowed);
    EXPECT_EQ(hud->GetPrice(), 225);
    EXPECT_EQ(hud->IsPiggyVisible(), 1u);
    catalogue->OnGrabSelectionChanged(refused);
    EXPECT_EQ(hud->GetPrice(), 0);
    EXPECT_EQ(hud->IsPiggyVisible(), 0u);
    catalogue->OnGrabSelectionChanged(nullptr);
    EXPECT_EQ(hud->IsPiggyVisible(), 1u);
}

TEST_F(PCTSellTest, SeveralObjectsUnderTheCursorFillThePlayersMenuWithTheirOwners)
{
    auto* lamp = Object(1, 300, true);
    auto* table = Object(2, 100, true);
    ASSERT_TRUE(lamp && table);
    HUDMenuController menu;
    HUDMenuController::Publish(0, &menu);
    catalogue = std::make_unique<PCTTarget>(0, 0);
    menu.Bind(catalogue.get(), 0);
    EXPECT_EQ(catalogue->ShowPickMenu({}), 0u);
    EXPECT_EQ(catalogue->ShowPickMenu({&lamp->model, &table->model}), 1u);
    EXPECT_TRUE(menu.HasOwner(lamp));
    EXPECT_TRUE(menu.HasOwner(table));
    EXPECT_NE(menu.GetState(), HUDMenuController::kClosed) << "opened";
    catalogue.reset();
    HUDMenuController::Publish(0, nullptr);
    // Without a menu controller there is no pick list.
    catalogue = std::make_unique<PCTTarget>(0, 0);
    EXPECT_EQ(catalogue->ShowPickMenu({&lamp->model}), 0u);
}

// The game's world for the grab and place tools hands what the real grab tool picks up, and the pick list
// under its cursor, to the live catalogue of the tool's player; without a catalogue, or for the other player,
// nothing reaches one.
TEST_F(PCTSellTest, TheGrabToolReachesTheLiveCatalogueThroughTheGamesWorld)
{
    auto* allowed = Object(1, 300, true);
    auto* other = Object(2, 100, true);
    ASSERT_TRUE(allowed && other);
    CatalogueObjectWorld& world = CatalogueObjectWorld::Get();
    ObjectToolWorld::Install(&world);
    EXPECT_FALSE(world.HasCatalogue());
    EXPECT_FALSE(world.PlacesFixedEntry());

    catalogue = std::make_unique<PCTTarget>(0, 0);
    EXPECT_TRUE(world.HasCatalogue());
    EXPECT_FALSE(world.PlacesFixedEntry()) << "buy mode";
    catalogue->SetVariable("PCT_CurrTab", "0");
    catalogue->SetVariable("PCT_EnterToolMode", "1");
    catalogue->SetVariable("PCT_HideCallback", "");
    InteractorManager::Instance()->Update(0.0f);
    auto* grab = dynamic_cast<GrabModeInteractor*>(InteractorManager::Instance()->GetInteractor(0, kInteractorGrab));
    ASSERT_NE(grab, nullptr);
    BBHTarget* hud = catalogue->GetHUD();
    JotViewer::Free(hud->GetVariable("0BBH_exists"));
    hud->SetPiggyVisible(0);
    grab->PickUpById(1);
    ASSERT_TRUE(grab->GetHeld().IsHolding());
    EXPECT_EQ(hud->GetPrice(), 225) << "the sale value of the object in hand";
    EXPECT_EQ(hud->IsPiggyVisible(), 1u);

    // Player 1's tool does not reach player 0's catalogue.
    HUDMenuController menu;
    HUDMenuController::Publish(0, &menu);
    HUDMenuController::Publish(1, &menu);
    catalogue.reset();
    catalogue = std::make_unique<PCTTarget>(2, 0);
    menu.Bind(catalogue.get(), 0);
    EXPECT_TRUE(world.PlacesFixedEntry()) << "the single placement";
    world.OfferPickList(1, {&allowed->model, &other->model});
    EXPECT_FALSE(menu.HasOwner(allowed));
    world.OfferPickList(0, {&allowed->model, &other->model});
    EXPECT_TRUE(menu.HasOwner(allowed));
    EXPECT_TRUE(menu.HasOwner(other));
    catalogue.reset();
    HUDMenuController::Publish(0, nullptr);
    HUDMenuController::Publish(1, nullptr);
    EXPECT_FALSE(world.HasCatalogue());
    ObjectToolWorld::Install(nullptr);
}

} // namespace pctsell_test
