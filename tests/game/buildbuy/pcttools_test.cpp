// The catalogue's tools and their results: the limits the build tools get, a purchase placed three times
// through the place tool's listener until the funds run short and the grab tool follows at its cursor, the
// fire-code warnings of successive placements, the wall and floor tools' charges, refunds and previews, the
// removal tools' cycle, and the single placement of mode 2.
#include "catalogue_fixture.h"

#include "../support/recording_dialog_screen.h"
#include "hud/h2dtarget.h"

namespace pcttools_test {

using catalogue_fixture::CatalogueWorld;
using catalogue_fixture::RecordingBuildTool;
using catalogue_fixture::RecordsBlock;
using catalogue_fixture::TypeSpec;

// Plays both sides of the catalogue: the movie, by setting its variables, and the tools, by
// reporting events to the listener in the record each tool was given. A choice goes from Accept to
// a request to hide, then to a pending tool that RunTools enters; what the tool reports comes back
// as changes to the funds, sounds, recorded events, HUD state and the next pending tool. Build
// records and types are installed before the catalogue is opened, and the fire-code usage is set
// by hand. Recorded lists grow through a test, so they are cleared or drained before a step that
// counts them.
class PCTToolsTest : public CatalogueWorld {
protected:
    // Build mode's records: the floors (the first never offered), the wallpapers and two fence styles.
    void InstallBuildRecords()
    {
        RecordsBlock block;
        // A floor's position in this list is the number the tools use for it, while the
        // catalogue's cells are sorted by price. Base, at 0, is not offered but can still be taken
        // off and refunded.
        block.floors = {{3, 0xF0, 1, u"base"}, {8, 0xF1, 1, u"oak"}, {300, 0xF2, 1, u"marble"}, {0, 0xF3, 1, u"dirt"}};
        block.wallpapers = {{6, 0xA0, 1, u"stripe"}, {300, 0xA1, 1, u"silk"}};
        // The dearer style comes first, so the order by price differs from the order here. The
        // third number identifies the style to the wall tool: 7 is the key of a removal count, 8
        // is read back from the pattern record.
        block.fences = {{0xC0, 15, 7, u"picket"}, {0xC1, 12, 8, u"iron"}};
        InstallRecords(block);
    }
    // The build tool of the kind entered once the catalogue hid itself for its tab (`cell` accepted, or the
    // tab's removal tool without).
    RecordingBuildTool* EnterBuildTool(u32 tab, s32 cell, s32 kind)
    {
        // Stops the tool of an earlier call, so a test can enter one tool after another.
        interactor_tools::Deactivate(0);
        Open(1);
        Set("PCT_CurrTab", std::to_string(tab).c_str());
        // A negative cell selects nothing and also keeps AcceptAndEnter from accepting, which
        // leads to the tab's removal tool.
        if (cell >= 0)
            Set("PCT_CurrCell", std::to_string(cell).c_str());
        AcceptAndEnter(cell >= 0);
        // The same recording tool serves repeated entries and appends a record for each, so
        // callers read back() for the latest one.
        return BuildTool(kind);
    }
    ObjectType* AddSeat(u32 id, s16 price, s16 argument)
    {
        TypeSpec spec;
        spec.id = id;
        spec.price = price;
        spec.argument = argument;
        // This flag lists the type under tab 0, the tab the purchase tests choose.
        spec.functionFlags = 0x0001;
        return AddType(spec);
    }
    // Null unless the active interactor really is the place tool, which is what the tests assert
    // before using its record.
    PlaceModeInteractor* PlaceTool() { return dynamic_cast<PlaceModeInteractor*>(Active(kInteractorPlace)); }
    GrabModeInteractor* GrabTool() { return dynamic_cast<GrabModeInteractor*>(Active(kInteractorGrab)); }
    // One placement reported by the place tool; the continue flag the catalogue wrote back.
    u32 Place(u32 typeId)
    {
        // Only the report is made; no object is placed. The place tool must be active, since its
        // record names the listener. The listener writes result: 1 to keep placing, 0 to stop.
        PurchaseEvent event(PurchaseEvent::kBought, typeId);
        Report(PlaceTool()->GetRecord(), event);
        return event.result;
    }
};

// A budget is the funds divided by the price, rounded down. Price 0 gives the largest s32 and
// removal gives 0, while free items lift the limit for whichever tool is entered.
TEST_F(PCTToolsTest, TheBuildToolsSpendWhatTheFundsBuyAndRemovalNothing)
{
    InstallBuildRecords();
    globals.funds = 1000;
    // Floors offered: oak 8, marble 300, dirt 0 (sorted: dirt, oak, marble).
    RecordingBuildTool* floor = EnterBuildTool(2, 2, kInteractorFloor);
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(floor->floors.size(), 1u);
    EXPECT_EQ(floor->floors.back().tileBudget, 3) << "1000 / 300";
    EXPECT_EQ(floor->floors.back().paint, 1u);
    // Cell 2 is marble, which is also number 2 in the records; the two need not agree, as dirt is
    // cell 0 but record 3.
    EXPECT_EQ(floor->floors.back().pattern, 2u);
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, PCTTarget::kToolRunning);
    EXPECT_EQ(catalogue->GetHUD()->GetMode(), 3);
    floor = EnterBuildTool(2, 0, kInteractorFloor);
    EXPECT_EQ(floor->floors.back().tileBudget, 0x7FFFFFFF) << "a free floor";
    floor = EnterBuildTool(2, -1, kInteractorFloor);
    EXPECT_EQ(floor->floors.back().tileBudget, 0) << "removal";
    EXPECT_EQ(floor->floors.back().paint, 0u);
    EXPECT_EQ(catalogue->GetHUD()->GetMode(), 6);
    RecordingBuildTool* paint = EnterBuildTool(1, 1, kInteractorWallPainter);
    ASSERT_EQ(paint->wallpapers.size(), 1u);
    // Silk at 300 from 1000 covers three pieces; the remaining 100 buys nothing.
    EXPECT_EQ(paint->wallpapers.back().budget, 3);
    EXPECT_EQ(paint->wallpapers.back().sell, 0u);

    gTheGameRegistry.GetOptions().enable_free_items = 1;
    RecordingBuildTool* walls = EnterBuildTool(0, 0, kInteractorWall);
    // The wall tool's mark for no limit is -1, where the painter and the floor tool get
    // 0x7FFFFFFF.
    EXPECT_EQ(walls->walls.back().budget, -1);
    EXPECT_EQ(walls->walls.back().fence, 0u) << "the plain wall";
    EXPECT_EQ(EnterBuildTool(1, 1, kInteractorWallPainter)->wallpapers.back().budget, 0x7FFFFFFF);
    EXPECT_EQ(EnterBuildTool(2, 2, kInteractorFloor)->floors.back().tileBudget, 0x7FFFFFFF);
    EXPECT_EQ(EnterBuildTool(0, -1, kInteractorWall)->walls.back().budget, -1) << "the option wins over removal";
}

TEST_F(PCTToolsTest, APurchaseIsPlacedUntilTheFundsRunShortThenTheGrabToolTakesOverAtTheCursor)
{
    AddSeat(0x600, 300, 58);
    globals.funds = 1000;
    Open(0);
    Set("PCT_CurrTab", "0");
    // Drains the calls made while opening, so the count below covers Accept alone.
    Take();
    Set("PCT_Accept", "1");
    EXPECT_EQ(CallsWith(Take(), {"PCT_SetVisible 0"}).size(), 1u) << "the catalogue asks to be hidden";
    EXPECT_EQ(catalogue->GetToolWithItem(), 1u);
    // Accept only asks to be hidden. The movie's answer is what hides the catalogue, brings up the
    // HUD and leaves the place tool pending.
    Set("PCT_HideCallback", "");
    EXPECT_EQ(catalogue->IsVisible(), 0u);
    EXPECT_EQ(catalogue->GetHUD()->IsWanted(), 1u) << "the HUD is shown";
    EXPECT_EQ(Pending(), kInteractorPlace);
    RunTools();
    ASSERT_NE(PlaceTool(), nullptr);
    EXPECT_EQ(PlaceTool()->GetRecord().catalogueId, 0x600u);
    EXPECT_EQ(PlaceTool()->GetRecord().cancellable, 1u);

    sounds.Played().clear();
    Events().clear();
    // At 300 each the funds go 1000, 700, 400, 100. After the third placement 100 cannot pay for
    // another, so the flag turns 0.
    const u32 expectedContinue[] = {1, 1, 0};
    const s32 expectedFunds[] = {700, 400, 100};
    for (u32 n = 0; n < 3; ++n) {
        // The grab tool has to start from this spot: x and y are compared with its record further
        // down.
        PlaceTool()->position[0] = 4.5f;
        PlaceTool()->position[1] = 7.5f;
        PlaceTool()->position[2] = 1.0f;
        EXPECT_EQ(Place(0x600), expectedContinue[n]) << n;
        EXPECT_EQ(globals.funds, expectedFunds[n]) << n;
    }
    using E = EventRecord;
    // One placement's events in order: 58 is the argument given to AddSeat, and the first two also
    // carry the price.
    const std::vector<E> one = {{19571, 58, 300}, {40917, 58, 300}, {12283, 58, 0}, {38600, 58, 0}};
    std::vector<E> three;
    // The expected list repeats the whole group for each placement, so events gathered by kind
    // would fail.
    for (u32 n = 0; n < 3; ++n)
        three.insert(three.end(), one.begin(), one.end());
    EXPECT_EQ(Events(), three);
    EXPECT_EQ(std::count(sounds.Played().begin(), sounds.Played().end(), PCTTarget::kSoundPurchase), 3);
    EXPECT_EQ(Pending(), kInteractorGrab) << "the grab tool follows the last placement";
    EXPECT_EQ(catalogue->GetHUD()->GetMode(), 1);
    RunTools();
    ASSERT_NE(GrabTool(), nullptr);
    EXPECT_EQ(GrabTool()->GetRecord().usePosition, 1u);
    EXPECT_EQ(GrabTool()->GetRecord().x, 4.5f);
    EXPECT_EQ(GrabTool()->GetRecord().y, 7.5f);

    // Cancelling the grab tool hands the player back and asks for the catalogue.
    sounds.Played().clear();
    // Drains earlier calls, so that the request to show the catalogue must come from the leave
    // event.
    Take();
    GrabPlaceEvent leave(GrabPlaceEvent::kLeave);
    Report(GrabTool()->GetRecord(), leave);
    EXPECT_EQ(Pending(), kInteractorNone);
    EXPECT_EQ(CallsWith(Take(), {"PCT_SetVisible 1"}).size(), 1u);
    EXPECT_EQ(sounds.Played(), (std::vector<u32>{PCTTarget::kSoundToolCancelled}));
    // The HUD steps back once the movie confirms that the catalogue is shown.
    Set("PCT_ShowCallback", "");
    EXPECT_EQ(catalogue->GetHUD()->IsWanted(), 0u);
}

TEST_F(PCTToolsTest, PlacementsWarnOfTheFireCodeOnceAThresholdAndStopAtTheLimit)
{
    RecordingDialogScreen dialogs;
    AddSeat(0x610, 1, 0);
    // At a price of 1 the money cannot run out, so a stop can only come from the fire code.
    globals.funds = 1000000;
    Open(0);
    Set("PCT_CurrTab", "0");
    AcceptAndEnter();
    ASSERT_NE(PlaceTool(), nullptr);
    const struct {
        f32 usage;
        u32 keepPlacing;
        u32 warning;   // 0 none, else the text number shown on the next update
        // The steps build on each other, as the catalogue remembers what it has warned of. 0.70
        // raises warning 2 and 0.90 does not repeat it; 0.96 raises warning 3; 0.98 raises none
        // but counts as over full; 1.0 raises warning 1 and ends the placing.
        u32 overFull;
    } steps[] = {{0.60f, 1, 0, 0}, {0.70f, 1, 2, 0}, {0.90f, 1, 0, 0}, {0.96f, 1, 3, 0}, {0.98f, 1, 0, 1},
                 {1.0f, 0, 1, 1}};
    for (const auto& step : steps) {
        SetUsage(step.usage);
        dialogs.Reset();
        sounds.Played().clear();
        EXPECT_EQ(Place(0x610), step.keepPlacing) << step.usage;
        // Copied before Update, which clears the warning once it is shown.
        const PCTTarget::FireWords words = catalogue->GetFireWords();
        EXPECT_EQ(words.warning1, step.warning == 1 ? 1u : 0u) << step.usage;
        EXPECT_EQ(words.warning2, step.warning == 2 ? 1u : 0u) << step.usage;
        EXPECT_EQ(words.warning3, step.warning == 3 ? 1u : 0u) << step.usage;
        EXPECT_EQ(words.overFull, step.overFull) << step.usage;
        // Both sides are conditions: the variable must read "0" exactly in the steps that raise a
        // warning.
        EXPECT_EQ(Ask(*catalogue, "PCT_CancelEnabled") == "0", step.warning != 0) << "a pending warning blocks";
        // The placement only marks the warning; the dialog appears on this update.
        catalogue->Update();
        EXPECT_EQ(dialogs.shown.size(), step.warning ? 1u : 0u) << step.usage;
        if (step.warning) {
            EXPECT_EQ(sounds.Played().back(), PCTTarget::kSoundError);
            EXPECT_EQ(dialogs.shown[0].number_of_selections, 1);
            EXPECT_EQ(catalogue->IsDialogOpen(), 1u);
            dialogs.Answer(0);
            EXPECT_EQ(catalogue->IsDialogOpen(), 0u);
        }
        const PCTTarget::FireWords after = catalogue->GetFireWords();
        EXPECT_EQ(after.warning1 + after.warning2 + after.warning3, 0u) << "shown once";
    }
}

TEST_F(PCTToolsTest, ClosingAfterPurchasesOverTheFullWarningSetsTheHostsFirePending)
{
    AddSeat(0x612, 1, 0);
    globals.funds = 1000;
    const struct {
        f32 usageAtClose;
        s32 pending;
    } cases[] = {{0.97f, 1}, {0.90f, 0}};
    for (const auto& c : cases) {
        // Declared inside the loop so each case starts with a fresh host. It must outlive the
        // catalogue, which reports to it while being destroyed.
        H2DTarget host;
        SetUsage(0.96f);   // opened above both thresholds: the next placement over 0.95 is over full
        Open(0);
        Set("PCT_CurrTab", "0");
        // Ends the place tool left active by the previous case.
        interactor_tools::Deactivate(0);
        AcceptAndEnter();
        ASSERT_NE(PlaceTool(), nullptr);
        Place(0x612);
        EXPECT_EQ(catalogue->GetFireWords().overFull, 1u);
        SetUsage(c.usageAtClose);
        // Over full alone does not decide it: the usage is read again at closing, so 0.97 sets the
        // flag and 0.90 leaves it at 0.
        catalogue.reset();
        EXPECT_EQ(host.firePending, c.pending) << c.usageAtClose;
    }
}

TEST_F(PCTToolsTest, ACatalogueOpenedAboveAThresholdDoesNotWarnForItAgain)
{
    AddSeat(0x611, 1, 0);
    globals.funds = 1000;
    // Set before Open, because the catalogue notes on opening which thresholds are already passed.
    // The placement then finds warnedHigh set and raises no warning 2.
    SetUsage(0.7f);
    Open(0);
    Set("PCT_CurrTab", "0");
    AcceptAndEnter();
    Place(0x611);
    EXPECT_EQ(catalogue->GetFireWords().warnedHigh, 1u);
    EXPECT_EQ(catalogue->GetFireWords().warning2, 0u);
}

TEST_F(PCTToolsTest, WallsAreRefundedByStyleAndChargedByTheSegment)
{
    InstallBuildRecords();
    globals.funds = 1000;
    sounds.Played().clear();
    RecordingBuildTool* tool = EnterBuildTool(0, -1, kInteractorWall);
    ASSERT_EQ(tool->walls.size(), 1u);
    EXPECT_EQ(tool->walls[0].remove, 1u);
    WallToolEvent removal(InteractorEvent::kCommit, 0);
    removal.counts = {{1, 3}, {7, 2}};   // three plain segments, two pieces of the style priced 15
    Report(tool->walls.back(), removal);
    // Three plain segments at 1 and two pieces at 15 give back 33.
    EXPECT_EQ(globals.funds, 1033);
    EXPECT_EQ(sounds.Played().back(), PCTTarget::kSoundRefund);

    // The style priced 12 (entries: the plain wall, 12, 15).
    tool = EnterBuildTool(0, 1, kInteractorWall);
    ASSERT_EQ(tool->walls.size(), 2u);
    EXPECT_EQ(tool->walls.back().fence, 1u);
    ASSERT_NE(tool->walls.back().patternRecord, nullptr);
    EXPECT_EQ(tool->walls.back().patternRecord[3], 8u);
    // The refund counts towards the next budget: 1033 / 12 is 86 segments.
    EXPECT_EQ(tool->walls.back().budget, 1033 / 12);
    Ask(*catalogue->GetHUD(), "0BBH_exists");
    WallToolEvent preview(InteractorEvent::kSelection, 0);
    // A selection only previews: two segments at 12 show 24 on the HUD, and an amount of 0 takes
    // the price away again. The funds move on a commit.
    preview.amount = 2;
    Report(tool->walls.back(), preview);
    EXPECT_EQ(catalogue->GetHUD()->GetPrice(), 24);
    EXPECT_EQ(catalogue->GetHUD()->IsPiggyVisible(), 1u);
    preview.amount = 0;
    Report(tool->walls.back(), preview);
    EXPECT_EQ(catalogue->GetHUD()->GetPrice(), 0);
    EXPECT_EQ(catalogue->GetHUD()->IsPiggyVisible(), 0u);
    Events().clear();
    WallToolEvent build(InteractorEvent::kCommit, 0);
    build.amount = 5;
    Report(tool->walls.back(), build);
    // Five segments at 12 cost 60, charged at once, with a single event for the whole commit.
    EXPECT_EQ(globals.funds, 1033 - 60);
    EXPECT_EQ(sounds.Played().back(), PCTTarget::kSoundPurchase);
    EXPECT_EQ(Events(), (std::vector<EventRecord>{{1023, 0, 0}}));
}

TEST_F(PCTToolsTest, FloorsTakenOffAreRefundedAtTheirOwnPrices)
{
    InstallBuildRecords();
    globals.funds = 100;
    RecordingBuildTool* tool = EnterBuildTool(2, -1, kInteractorFloor);
    BuildToolEvent removal(InteractorEvent::kCommit, 0);
    // The flag marks the commit as a removal, priced floor by floor from the counts; the painting
    // commit below leaves it unset and is priced by its amount.
    removal.flag = 1;
    removal.counts = {{0, 4}, {1, 1}};   // prices 3 and 8
    sounds.Played().clear();
    Report(tool->floors.back(), removal);
    // Four at 3 and one at 8 give back 20.
    EXPECT_EQ(globals.funds, 120);
    EXPECT_EQ(sounds.Played(), (std::vector<u32>{PCTTarget::kSoundRefund}));
    // Painting oak (8) over six tiles.
    tool = EnterBuildTool(2, 1, kInteractorFloor);
    BuildToolEvent paint(InteractorEvent::kCommit, 0);
    paint.amount = 6;
    Report(tool->floors.back(), paint);
    // Six tiles at 8 cost 48, which leaves 72.
    EXPECT_EQ(globals.funds, 120 - 48);
}

// The cycle runs from walls to wallpaper to floors and back to walls. Each finish leaves the next
// tool pending, and RunTools has to enter it before its record can be read.
TEST_F(PCTToolsTest, FinishingARemovalToolStartsTheNextInTheCycle)
{
    InstallBuildRecords();
    RecordingBuildTool* walls = EnterBuildTool(0, -1, kInteractorWall);
    InteractorEvent finish(InteractorEvent::kFinish, 0);
    Report(walls->walls.back(), finish);
    RunTools();
    RecordingBuildTool* painter = BuildTool(kInteractorWallPainter);
    ASSERT_EQ(Active(kInteractorWallPainter), painter);
    ASSERT_EQ(painter->wallpapers.size(), 1u);
    EXPECT_EQ(painter->wallpapers.back().sell, 1u);
    Report(painter->wallpapers.back(), finish);
    RunTools();
    RecordingBuildTool* floor = BuildTool(kInteractorFloor);
    ASSERT_EQ(Active(kInteractorFloor), floor);
    EXPECT_EQ(floor->floors.back().paint, 0u);
    Report(floor->floors.back(), finish);
    RunTools();
    // The cycle returns to the same wall tool, which now holds a second record, again for removal.
    ASSERT_EQ(Active(kInteractorWall), walls);
    EXPECT_EQ(walls->walls.size(), 2u);
    EXPECT_EQ(walls->walls.back().remove, 1u);
}

TEST_F(PCTToolsTest, TheSinglePlacementChargesEvenWithFreeItemsAndHandsOverToTheGrabTool)
{
    AddSeat(PCTTarget::kSinglePlacementType, 50, 0);
    globals.funds = 1000;
    gTheGameRegistry.GetOptions().enable_free_items = 1;
    Open(2);
    Take();
    // Mode 2 needs no choice and no Accept: once the tabs are ready the catalogue asks to be
    // hidden and the place tool follows.
    Set("PCT_TabsReady", "1");
    EXPECT_EQ(CallsWith(Take(), {"PCT_SetVisible 0"}).size(), 1u);
    RunTools();
    ASSERT_NE(PlaceTool(), nullptr);
    EXPECT_EQ(PlaceTool()->GetRecord().catalogueId, PCTTarget::kSinglePlacementType);
    EXPECT_EQ(PlaceTool()->GetRecord().cancellable, 0u);
    sounds.Played().clear();
    // It stops after one placement although 950 would pay for more.
    EXPECT_EQ(Place(PCTTarget::kSinglePlacementType), 0u);
    // The 50 is taken despite the free items option, and no purchase sound goes with it.
    EXPECT_EQ(globals.funds, 950);
    // The single placement is over, so the catalogue carries on in mode 0.
    EXPECT_EQ(catalogue->GetMode(), 0);
    EXPECT_EQ(std::count(sounds.Played().begin(), sounds.Played().end(), PCTTarget::kSoundPurchase), 0);
    EXPECT_EQ(Pending(), kInteractorGrab);
}

TEST_F(PCTToolsTest, ASinglePlacementAtLowFundsLeavesThemAtZero)
{
    AddSeat(PCTTarget::kSinglePlacementType, 300, 0);
    globals.funds = 100;
    Open(2);
    Set("PCT_TabsReady", "1");
    RunTools();
    ASSERT_NE(PlaceTool(), nullptr);
    Place(PCTTarget::kSinglePlacementType);
    // A price of 300 against 100 does not stop the placement; the funds end at 0 and not at -200.
    EXPECT_EQ(globals.funds, 0);
}

TEST_F(PCTToolsTest, AToolStillRunningAfterItsCatalogueHasGoneReportsToNobody)
{
    AddSeat(0x620, 10, 0);
    globals.funds = 1000;
    Open(0);
    Set("PCT_CurrTab", "0");
    AcceptAndEnter();
    ASSERT_NE(PlaceTool(), nullptr);
    // The tool stays active and keeps its record, whose listener no longer has a catalogue to
    // report to.
    catalogue.reset();
    Events().clear();
    PurchaseEvent bought(PurchaseEvent::kBought, 0x620);
    Report(PlaceTool()->GetRecord(), bought);
    // The result stays 0, so the tool is told to stop, and the price of 10 is not taken.
    EXPECT_EQ(bought.result, 0u);
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(globals.funds, 1000);
}

} // namespace pcttools_test
