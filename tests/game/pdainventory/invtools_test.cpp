// The tools the inventory starts: the records it requests them with (units from the inventory, or unlimited
// with the object catalogue), the counts and picture the movie shows while a build tool runs, what each
// tool's results take from or give back to the inventory, the cycle of removal tools and the exit.
#include <algorithm>

#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "inventory_fixture.h"
#include "simulator/objectdata/objecttype.h"

namespace invtools_test {

using catalogue_fixture::RecordingBuildTool;
using inventory_fixture::InventoryWorld;
using inventory_fixture::RecordsBlock;
using inventory_fixture::TypeSpec;

// Drives the inventory screen through its movie variables and through direct calls, then checks
// which tool is requested, the record it is entered with and what its results do to the held
// units. A typical test stocks the inventory, opens the screen, sets the variables that select an
// item, and calls RunTools so that the requested tool is entered. The test then plays the tool's
// part by handing the enter record and an event to Report. The screen, the held units and the
// global registry's options carry over from step to step, so the order of these calls matters.
class InventoryTools : public InventoryWorld {
protected:
    void SetUp() override
    {
        InventoryWorld::SetUp();
        RecordsBlock block;
        block.floors = {{10, 0x10, 1, u"Floor A"}, {10, 0x11, 1, u"Floor B"}, {10, 0x12, 1, u"Floor C"},
                        {10, 0x13, 1, u"Floor D"}};
        block.wallpapers = {{10, 0x20, 1, u"Paper"}};
        // A fence is selected by its place in this list but returned by its key: fence 1 is the
        // Hedge entry, whose key is 42.
        block.fences = {{0x30, 10, 41, u"Picket"}, {0x31, 10, 42, u"Hedge"}, {0x32, 10, 43, u"Rail"}};
        InstallOffered(block);
    }
    // Null when the object behind kInteractorPlace is not a PlaceModeInteractor, so assert on the
    // result before reading its record.
    PlaceModeInteractor* PlaceTool() { return dynamic_cast<PlaceModeInteractor*>(Active(kInteractorPlace)); }
    // The inventory's build tab with the cell of the build item (subtype, id) selected.
    void SelectBuild(s8 subtype, u32 id)
    {
        // The tab comes first because the search below reads the cells that the tab has filled.
        Set("0INV_current_tab", "1");
        // Without a matching cell nothing is set and the earlier selection stays; with several
        // matches the last one wins.
        for (u32 cell = 0; cell < INVTarget::kCells; ++cell)
            if (screen->GetCell(cell) && screen->GetCell(cell)->GetSubtype() == subtype &&
                screen->GetCell(cell)->GetId() == id)
                Set("0INV_current_cell", std::to_string(cell).c_str());
    }
    // The inventory's object tab holding `count` seats (type 0x900) of the colour.
    void OpenOnSeats(s32 count, u8 colour = 0)
    {
        TypeSpec spec;
        spec.id = 0x900;
        spec.functionFlags = 1;
        AddType(spec);
        // The seats are added before the screen opens, so that the object tab has them to show.
        Held().AddById(0x900, count, colour);
        OpenInventory();
        Set("0INV_current_tab", "0");
    }
    s32 Units(s8 subtype, u32 id)
    {
        // An item that is not held gives 0, so an expected 0 fits both an absent item and one
        // without units.
        const InventoryItem* item = Held().FindBySubtypeAndId(subtype, id);
        return item ? item->GetCount() : 0;
    }
    // The record the running build tool was entered with, and a result sent to its listener.
    // The manager enters a tool again only after another: the running one is put away first.
    static void PutAway()
    {
        // The request only waits until the tools run, so both calls are needed before the same
        // tool can be entered again.
        InteractorManager::Instance()->RequestNone(0);
        RunTools();
    }
    // The vector must hold a record, since back() on an empty one is undefined. The reference
    // points into the vector, and a later entry of the same tool may invalidate it, so use it
    // before running that tool again.
    template <class Record> static const Record& Last(const std::vector<Record>& records) { return records.back(); }
};

TEST_F(InventoryTools, ThePlaceRequestCarriesTheTypeAndColour)
{
    // Colour 5 instead of the default 0, so that a record which lost the colour would fail the
    // variant check.
    OpenOnSeats(2, 5);
    Set("0INV_item_selected", "1");
    // The state changes with the selection itself, before RunTools has entered the tool.
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, INVTarget::kToolRunning);
    RunTools();
    ASSERT_NE(PlaceTool(), nullptr);
    EXPECT_EQ(PlaceTool()->GetRecord().catalogueId, 0x900u);
    EXPECT_EQ(PlaceTool()->GetRecord().variant, 5);
    EXPECT_EQ(PlaceTool()->GetRecord().cancellable, 1u);
}

TEST_F(InventoryTools, PlacingAnObjectHeldTwiceUsesBothUnitsThenHandsOverToTheGrabTool)
{
    // Half use stays below the full use at which placing hands over to the grab tool at once.
    SetUsage(0.5f);
    OpenOnSeats(2);
    Set("0INV_item_selected", "1");
    RunTools();
    ASSERT_NE(PlaceTool(), nullptr);
    PurchaseEvent first(PurchaseEvent::kBought, 0x900);
    Report(PlaceTool()->GetRecord(), first);
    // One of two units is used, 2 - 1 = 1, so the answer is 1 and the grab tool is not requested
    // yet.
    EXPECT_EQ(first.result, 1u);
    EXPECT_EQ(Held().CountById(0x900), 1);
    EXPECT_EQ(Pending(), -2);
    PurchaseEvent second(PurchaseEvent::kBought, 0x900);
    Report(PlaceTool()->GetRecord(), second);
    // The last unit turns the answer to 0, removes the item from the inventory and brings the
    // request for the grab tool.
    EXPECT_EQ(second.result, 0u);
    EXPECT_FALSE(Held().HasId(0x900));
    EXPECT_EQ(Pending(), kInteractorGrab);
}

TEST_F(InventoryTools, AtFullUsePlacingStartsTheGrabToolAtOnce)
{
    TypeSpec spec;
    spec.id = 0x900;
    spec.functionFlags = 1;
    // Made without OpenInventory, since PlaceFromInventory is called directly with a type and
    // needs no selected cell.
    screen = std::make_unique<INVTarget>(0);
    SetUsage(1.0f);
    screen->PlaceFromInventory(AddType(spec), 0);
    EXPECT_EQ(Pending(), kInteractorGrab);
}

TEST_F(InventoryTools, TheWallRequestCarriesTheFenceAndItsUnits)
{
    // The amounts differ, 6 fences and 9 plain walls, so the budget shows which of the two it was
    // taken from.
    Held().AddIngredient(INVTarget::kFence, 1, 6);
    Held().AddIngredient(INVTarget::kWallTool, INVTarget::kWallToolId, 9);
    OpenInventory();
    SelectBuild(INVTarget::kFence, 1);
    Set("0INV_item_selected", "1");
    RunTools();
    const WallManipulatorEnterParams& fence = Last(BuildTool(kInteractorWall)->walls);
    EXPECT_EQ(fence.fence, 1u);
    EXPECT_EQ(fence.remove, 0u);
    ASSERT_NE(fence.patternRecord, nullptr);
    EXPECT_EQ(fence.patternRecord[3], 42u) << "the fence's key in the fourth word";
    // This value names what is being spent: fence 1 here, kWallToolId for the plain wall below.
    // The wall events in the later tests carry the same id in their flag.
    EXPECT_EQ(fence.passThrough, 1u);
    EXPECT_EQ(fence.budget, 6);
    EXPECT_EQ(Get("INV_BLD_display_info"), "1");
    EXPECT_EQ(Ui("INV_BLD_item_count"), u"6");
    EXPECT_EQ(Bound("InvBldItem"), 0xDED7B027u);
    // Without a style: the plain wall's units and no style index.
    PutAway();
    screen->StartWallTool(nullptr, 0);
    RunTools();
    const WallManipulatorEnterParams& wall = Last(BuildTool(kInteractorWall)->walls);
    EXPECT_EQ(wall.fence, 0u);
    EXPECT_EQ(wall.passThrough, INVTarget::kWallToolId);
    EXPECT_EQ(wall.budget, 9);
    // With the object catalogue the walls are unlimited.
    gTheGameRegistry.GetOptions().enable_object_catalog = 1;
    PutAway();
    screen->StartWallTool(nullptr, 0);
    RunTools();
    // The wall record marks unlimited units with -1, while the floor record uses the largest s32,
    // 0x7FFFFFFF. The 9 held units no longer count.
    EXPECT_EQ(Last(BuildTool(kInteractorWall)->walls).budget, -1);
}

TEST_F(InventoryTools, TheFloorAndWallpaperRequestsCarryTheirUnits)
{
    Held().AddIngredient(INVTarget::kFloor, 3, 12);
    // Id 0 is a real item, the only wallpaper installed, so 0 must not be taken to mean that
    // nothing is selected.
    Held().AddIngredient(INVTarget::kWallpaper, 0, 4);
    OpenInventory();
    SelectBuild(INVTarget::kFloor, 3);
    Set("0INV_item_selected", "1");
    RunTools();
    const FloorPainterEnterParams& floor = Last(BuildTool(kInteractorFloor)->floors);
    EXPECT_EQ(floor.pattern, 3u);
    EXPECT_EQ(floor.tileBudget, 12);
    EXPECT_EQ(floor.paint, 1u);
    // The record points at the screen's own list, which the floor tool fills while it runs, so the
    // list has to outlive the run.
    EXPECT_EQ(floor.results, &screen->GetFloorDeltas());
    EXPECT_EQ(Bound("InvBldItem"), 0x743236FBu);
    // No PutAway is needed here, because the wallpaper tool differs from the floor tool that is
    // running.
    SelectBuild(INVTarget::kWallpaper, 0);
    Set("0INV_item_selected", "1");
    RunTools();
    const WallPainterEnterParams& paper = Last(BuildTool(kInteractorWallPainter)->wallpapers);
    EXPECT_EQ(paper.sell, 0u);
    EXPECT_EQ(paper.covering, 0u);
    EXPECT_EQ(paper.budget, 4);
    EXPECT_EQ(Bound("InvBldItem"), 0x40A0D40Cu);
    gTheGameRegistry.GetOptions().enable_object_catalog = 1;
    // A second argument of 1 turns painting off, which gives the same paint value of 0 that the
    // removal cycle uses.
    screen->StartFloorTool(nullptr, 1);
    RunTools();
    EXPECT_EQ(Last(BuildTool(kInteractorFloor)->floors).tileBudget, 0x7FFFFFFF);
    EXPECT_EQ(Last(BuildTool(kInteractorFloor)->floors).paint, 0u);
}

TEST_F(InventoryTools, GrabModeOnTheBuildTabRemovesWallsEvenWithAFloorSelected)
{
    Held().AddIngredient(INVTarget::kFloor, 3, 12);
    OpenInventory();
    SelectBuild(INVTarget::kFloor, 3);
    Set("0INV_grab_mode", "1");
    RunTools();
    const WallManipulatorEnterParams& wall = Last(BuildTool(kInteractorWall)->walls);
    EXPECT_EQ(wall.remove, 1u);
    EXPECT_EQ(wall.fence, 0u);
    // The tab decides what grab mode starts: wall removal on the build tab, the grab tool on the
    // object tab. The mode is set again after the switch so that it is handled with the new tab.
    Set("0INV_current_tab", "0");
    Set("0INV_grab_mode", "1");
    EXPECT_EQ(Pending(), kInteractorGrab);
}

TEST_F(InventoryTools, AWallResultReturnsFencesByKeyPaperByIndexAndPortalsByType)
{
    Held().AddIngredient(INVTarget::kWallTool, INVTarget::kWallToolId, 10);
    Held().AddIngredient(INVTarget::kDoorOrWindow, 0xD00, 2);
    OpenInventory();
    screen->StartWallTool(nullptr, 0);
    RunTools();
    WallToolEvent result(InteractorEvent::kCommit, 0);
    result.flag = INVTarget::kWallToolId;
    // In a commit the amount is a change to the held units: 10 - 4 = 6.
    result.amount = -4;
    // Pairs of fence key and change: 42 gives three units to fence 1, 99 belongs to no installed
    // fence, and 41 has nothing to return.
    result.counts = {{42, 3}, {99, 5}, {41, 0}};
    // Wallpaper goes by index without a lookup: index 4 gains 2 units although only paper 0 is
    // installed, and a change of 0 leaves index 1 at none.
    result.paints = {{4, 2}, {1, 0}};
    // The type id is used directly, and the change takes one of the two held: 2 - 1 = 1.
    result.third = {{0xD00, -1}};
    Report(Last(BuildTool(kInteractorWall)->walls), result);
    EXPECT_EQ(Units(INVTarget::kWallTool, INVTarget::kWallToolId), 6);
    EXPECT_EQ(Units(INVTarget::kFence, 1), 3) << "key 42 is fence record 1";
    EXPECT_EQ(Units(INVTarget::kWallpaper, 4), 2);
    EXPECT_EQ(Units(INVTarget::kWallpaper, 1), 0);
    EXPECT_EQ(Units(INVTarget::kDoorOrWindow, 0xD00), 1);
    // Units left while the tool runs.
    WallToolEvent left(InteractorEvent::kSelection, 0);
    // In a selection event the amount is the number left, not a change, so 5 is shown as it
    // stands.
    left.amount = 5;
    Report(Last(BuildTool(kInteractorWall)->walls), left);
    EXPECT_EQ(screen->GetToolItemCount(), 5);
    EXPECT_EQ(Ui("INV_BLD_item_count"), u"5");
}

TEST_F(InventoryTools, FloorUsesWaitUntilTheToolEnds)
{
    Held().AddIngredient(INVTarget::kFloor, 3, 12);
    OpenInventory();
    screen->StartFloorTool(nullptr, 0);
    RunTools();
    const FloorPainterEnterParams& record = Last(BuildTool(kInteractorFloor)->floors);
    // The entries for one floor add up: -7 + 2 = -5, so the 12 held units become 7 when the tool
    // leaves.
    record.results->push_back({3, -7});
    record.results->push_back({3, 2});
    BuildToolEvent commit(InteractorEvent::kCommit, 0);
    Report(record, commit);
    EXPECT_EQ(Units(INVTarget::kFloor, 3), 12) << "a floor result never touches the inventory";
    BuildToolEvent leave(InteractorEvent::kLeave, 0);
    Report(record, leave);
    EXPECT_EQ(Units(INVTarget::kFloor, 3), 7);
    // The list must be empty after it is applied, or the next leave would apply the same changes
    // again.
    EXPECT_TRUE(screen->GetFloorDeltas().empty());
}

// Each finish event only makes a request, and the RunTools after it enters the next tool: wall,
// wallpaper removal, floor removal, wall removal.
TEST_F(InventoryTools, FinishingCyclesTheRemovalTools)
{
    OpenInventory();
    screen->StartWallTool(nullptr, 0);
    RunTools();
    WallToolEvent finishWall(InteractorEvent::kFinish, 0);
    finishWall.flag = INVTarget::kWallToolId;
    Report(Last(BuildTool(kInteractorWall)->walls), finishWall);
    RunTools();
    const WallPainterEnterParams& paper = Last(BuildTool(kInteractorWallPainter)->wallpapers);
    EXPECT_EQ(paper.sell, 1u);
    EXPECT_EQ(paper.budget, 0) << "removal has no units";
    BuildToolEvent finishPaper(InteractorEvent::kFinish, 0);
    Report(paper, finishPaper);
    RunTools();
    const FloorPainterEnterParams& floor = Last(BuildTool(kInteractorFloor)->floors);
    EXPECT_EQ(floor.paint, 0u);
    BuildToolEvent finishFloor(InteractorEvent::kFinish, 0);
    Report(floor, finishFloor);
    RunTools();
    // The size proves that the wall tool was entered again; otherwise Last would return the record
    // of the first run.
    ASSERT_EQ(BuildTool(kInteractorWall)->walls.size(), 2u);
    EXPECT_EQ(Last(BuildTool(kInteractorWall)->walls).remove, 1u);
}

TEST_F(InventoryTools, LeavingAToolEndsItByExit)
{
    Held().AddIngredient(INVTarget::kWallTool, INVTarget::kWallToolId, 10);
    OpenInventory();
    SelectBuild(INVTarget::kWallTool, INVTarget::kWallToolId);
    Set("0INV_item_selected", "1");
    RunTools();
    EXPECT_EQ(Get("INV_BLD_display_info"), "1");
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, INVTarget::kToolRunning);
    EXPECT_EQ(Get("0INV_exit_place_mode"), "0");
    WallToolEvent leave(InteractorEvent::kLeave, 0);
    leave.flag = INVTarget::kWallToolId;
    // The leave event brings a last change of its own, 10 - 3 = 7, which must be booked before the
    // tool is gone.
    leave.amount = -3;
    Report(Last(BuildTool(kInteractorWall)->walls), leave);
    EXPECT_EQ(Units(INVTarget::kWallTool, INVTarget::kWallToolId), 7) << "the last result is applied";
    EXPECT_EQ(Get("INV_BLD_display_info"), "0");
    EXPECT_EQ(Ui("INV_BLD_item_count"), u"0");
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, INVTarget::kBrowsing);
    EXPECT_EQ(Ui("Item_Count00"), u" ") << "the cells are cleared";
    EXPECT_EQ(Bound("0InvItem_00"), 0u);
    EXPECT_EQ(Pending(), -1) << "the player's tool is put away";
    // Reading the variable clears it, so the first read gives 1 and the second 0, and the movie
    // sees the exit once.
    EXPECT_EQ(Get("0INV_exit_place_mode"), "1");
    EXPECT_EQ(Get("0INV_exit_place_mode"), "0");
}

TEST_F(InventoryTools, LeavingThePlaceToolAlsoExits)
{
    OpenOnSeats(1);
    Set("0INV_item_selected", "1");
    RunTools();
    // A cancelled purchase is how the place tool leaves, and it has to raise the same exit as a
    // build tool's leave event.
    PurchaseEvent leave(PurchaseEvent::kCancelled, 0x900);
    Report(PlaceTool()->GetRecord(), leave);
    EXPECT_EQ(Get("0INV_exit_place_mode"), "1");
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, INVTarget::kBrowsing);
    EXPECT_TRUE(Held().HasId(0x900)) << "nothing was placed";
}

} // namespace invtools_test

namespace invtools_test {

TEST_F(InventoryTools, TheGrabModeLayerTakesTheStickAandBAndThePadUnlessEverythingMoves)
{
    ASSERT_NE(gControllerManager, nullptr);
    ASSERT_EQ(gControllerManager->Init(), 1u);
    EPlayerPorts::Assign(0, 0);
    EController* controller = EPlayerPorts::GetController(0);
    ASSERT_NE(controller, nullptr);
    // The depth before the push: the layer must sit exactly one above it and be gone again at the
    // end of each round.
    const s32 before = controller->GetFocusStack().top;
    for (u32 moveable : {0u, 1u}) {
        // Set before the push, because the option decides which buttons the layer claims.
        gTheGameRegistry.GetOptions().enable_all_objects_moveable = moveable;
        OpenInventory();
        screen->PushGrabModeFilter();
        ASSERT_NE(screen->GetGrabFilterHandle(), 0u);
        const EFocusStack& stack = controller->GetFocusStack();
        ASSERT_EQ(stack.top, before + 1);
        const EFocusLayer& layer = stack.layers[stack.top];
        EXPECT_EQ(layer.priority, 100u);
        const u32 pad = kButtonPadUp | kButtonPadRight | kButtonPadDown | kButtonPadLeft;
        EXPECT_EQ(layer.claimed, kButtonStick0Group | kButtonA | kButtonB | (moveable ? 0u : pad));
        // The rounds remove the layer in two ways: the first pops it, the second closes the screen
        // while the layer is still pushed.
        if (moveable) {
            Close();   // the layer goes with the screen
        } else {
            screen->PopGrabModeFilter();
            EXPECT_EQ(screen->GetGrabFilterHandle(), 0u);
        }
        EXPECT_EQ(controller->GetFocusStack().top, before);
    }
    // The port assignment is not part of the fixture, so it is given back for the tests that
    // follow.
    EPlayerPorts::Release(0);
}

} // namespace invtools_test
