// The build and buy catalogue's browsing: the tabs of each mode and the objects each holds, the entries in
// price order, the cell and tab values that wrap, the columns and arrows, the top ratings, locked and new
// entries, closing for good, and the catalogue-open word through a tool start to the end.
#include "catalogue_fixture.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "data/e_rbinary.h"
#include "heap_test_support.h"
#include "quickdata_builders.h"
#include "registry/consoletext.h"
#include "resource/e_resource.h"
#include "resource/e_resourcesets.h"
#include "sample_catalog.h"
#include "stream_test_support.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/unlockregistry.h"
#include "ui/framework/dispatch/uitokens.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "tree_paths.h"

namespace pcttarget_test {

using catalogue_fixture::CatalogueWorld;
using catalogue_fixture::TypeSpec;

// The helpers read the fixture's live catalogue, so a test adds its types, calls Open and only
// then asks for entries. Tabs are chosen by setting the same named values the tests use everywhere
// else, not by calling the catalogue directly.
class PCTTest : public CatalogueWorld {
protected:
    // The type ids of the entries, in order.
    std::vector<u32> EntryIds() const
    {
        // For an object entry the index is the type id itself, so lists of ids can be compared
        // without looking the types up again.
        std::vector<u32> ids;
        for (const CatalogEntry& entry : catalogue->GetEntries())
            ids.push_back(u32(entry.index));
        return ids;
    }
    std::vector<u32> IdsOfTab(u32 tab)
    {
        // Choosing a tab, even the current one, rebuilds the entries and puts the cell back to 0,
        // so the ids returned are fresh but a cell chosen earlier is lost.
        Set("PCT_CurrTab", std::to_string(tab).c_str());
        return EntryIds();
    }
    // `count` seating types priced 10, 20, 30 ... (ids 0x5000 + n).
    void AddSeats(u32 count)
    {
        // Prices rise with n, so the sorted position equals n: entry n has id 0x5000 + n and price
        // 10 * (n + 1), for example entry 14 costs 150.
        for (u32 n = 0; n < count; ++n) {
            TypeSpec seat;
            seat.id = 0x5000 + n;
            seat.price = s16(10 * (n + 1));
            seat.functionFlags = 0x0001;
            AddType(seat);
        }
    }
};

TEST_F(PCTTest, BuyHasNineTabsBuildSevenAndAnotherModeNone)
{
    // Modes 0 and 2 both have the nine buy tabs and answer "0" as their catalogue mode; only mode
    // 1 answers "1". Mode 3 stands for a mode without tabs.
    const struct {
        s32 mode;
        const char* tabs;
        const char* mode1;
    } cases[] = {{0, "9", "0"}, {1, "7", "1"}, {2, "9", "0"}, {3, "0", "0"}};
    // The order of the rows matters: the last one leaves the mode without tabs open, and the
    // checks after the loop run on that catalogue.
    for (const auto& c : cases) {
        Open(c.mode);
        EXPECT_EQ(Ask(*catalogue, "PCT_GetTabCount"), c.tabs) << c.mode;
        EXPECT_EQ(Ask(*catalogue, "PCT_CatalogMode"), c.mode1) << c.mode;
        EXPECT_EQ(Ask(*catalogue, "PCT_exists"), "loaded");
        EXPECT_TRUE(screens->IsScreenOpen(PCTTarget::kScreen));
    }
    // Without tabs the tab values and pages are ignored (no tab count to take them modulo) and nothing starts.
    for (const char* name : {"PCT_CurrTab", "PCT_PAGE_LEFT", "PCT_PAGE_RIGHT"})
        Set(name, "1");
    EXPECT_EQ(catalogue->GetCurrentTab(), 0u);
    EXPECT_EQ(Ask(*catalogue, "PCT_RotateItems"), "") << "no current tab";
    EXPECT_EQ(Ask(*catalogue, "PCT_ShowDesc"), "1");
    // Cleared here so that the two error sounds expected below can come only from the accept and
    // the tool start, one each.
    sounds.Played().clear();
    Set("PCT_Accept", "1");
    Set("PCT_EnterToolMode", "1");
    EXPECT_EQ(sounds.Played(), (std::vector<u32>{PCTTarget::kSoundError, PCTTarget::kSoundError}));
    // A tool start that went through would hide the catalogue, so the absence of a visibility call
    // shows that the refusal came before any hiding.
    EXPECT_TRUE(CallsWith(Take(), {"PCT_SetVisible"}).empty());
}

TEST_F(PCTTest, ObjectsJoinTabsByBuildCategoryElseByFunctionFlags)
{
    // Each function flag bit stands for one buy tab, bit n for tab n. 0x0006 has bits 1 and 2 set,
    // so this one type must appear in tabs 1 and 2.
    TypeSpec both;                     // appliances and surfaces
    both.id = 0x101;
    both.functionFlags = 0x0006;
    TypeSpec fire;                     // build category 5 only: the fire tab, whatever its flags
    fire.id = 0x102;
    fire.buildCategory = 5;
    fire.functionFlags = 0x0001;
    // It carries the same flag as the lead below, so only its position in the group can keep it
    // out of tab 0.
    TypeSpec part;                     // a group's secondary part: never
    part.id = 0x103;
    part.functionFlags = 0x0001;
    part.group = 3;
    part.groupPosition = 0x0100;
    TypeSpec lead;                     // the group's lead (position -1) is listed
    lead.id = 0x104;
    lead.functionFlags = 0x0001;
    lead.group = 3;
    for (const TypeSpec& spec : {both, fire, part, lead})
        AddType(spec);

    Open(0);
    // Three of the four types have flag 0x0001, yet only the lead is listed: the build category
    // takes 0x102 out of the buy tabs and the group position drops 0x103.
    EXPECT_EQ(IdsOfTab(0), (std::vector<u32>{0x104}));
    EXPECT_EQ(IdsOfTab(1), (std::vector<u32>{0x101}));
    EXPECT_EQ(IdsOfTab(2), (std::vector<u32>{0x101}));
    for (u32 tab = 3; tab < 9; ++tab)
        EXPECT_TRUE(IdsOfTab(tab).empty()) << tab;
    Open(1);
    // Build category 5 leads to build tab 5. Tabs 0 to 2 are not asked about here because they
    // list walls, wallpapers and floors from the records, not object types.
    EXPECT_EQ(IdsOfTab(5), (std::vector<u32>{0x102}));
    for (u32 tab : {3u, 4u, 6u})
        EXPECT_TRUE(IdsOfTab(tab).empty()) << tab;
}

TEST_F(PCTTest, EntriesComeByPriceAndEqualPricesInDatabaseOrder)
{
    // Neither the ids nor the prices are in order as added, so a list left in order of adding or
    // sorted by id would fail.
    const u32 ids[] = {0x201, 0x302, 0x103, 0x404};
    const s16 prices[] = {50, 20, 50, 10};
    for (u32 n = 0; n < 4; ++n) {
        TypeSpec spec;
        spec.id = ids[n];
        spec.price = prices[n];
        spec.functionFlags = 0x0001;
        AddType(spec);
    }
    // The expected order of the two types priced 50 is read from the database's own walk, so the
    // test holds whatever order the database keeps and checks only that the price sort is stable.
    std::vector<u32> fifties;
    for (ObjectType* type = database.GetNextType(nullptr); type; type = database.GetNextType(type))
        if (type->GetDefinition().Field16(Objd::kPrice) == 50)
            fifties.push_back(type->GetTypeId());
    Open(0);
    Set("PCT_CurrTab", "0");
    EXPECT_EQ(EntryIds(), (std::vector<u32>{0x404, 0x302, fifties[0], fifties[1]}));
    EXPECT_EQ(Ask(*catalogue, "PCT_GetItemCount"), "4");
}

// The rows run in order on one catalogue, each starting from the state the row before left. There
// are 12 cells, so -1 becomes 11 and 12 becomes 0; there are 9 tabs, so -1 becomes 8 and 9 becomes
// 0. "x" leaves cell 5 alone, and the tab change after it resets the cell to 0. Paging wraps as
// well: left from tab 0 gives 8, and right from 8 gives 0.
TEST_F(PCTTest, CellAndTabValuesWrapAndNonNumbersAreIgnored)
{
    Open(0);
    const struct {
        const char* name;
        const char* value;
        u32 cell;
        u32 tab;
    } cases[] = {
        {"PCT_CurrCell", "-1", 11, 0}, {"PCT_CurrCell", "12", 0, 0}, {"PCT_CurrCell", "5", 5, 0},
        {"PCT_CurrCell", "x", 5, 0},   {"PCT_CurrTab", "-1", 0, 8},  {"PCT_CurrTab", "9", 0, 0},
        {"PCT_CurrTab", "3", 0, 3},    {"PCT_PAGE_RIGHT", "", 0, 4}, {"PCT_CurrTab", "0", 0, 0},
        {"PCT_PAGE_LEFT", "", 0, 8},   {"PCT_PAGE_RIGHT", "", 0, 0},
    };
    for (const auto& c : cases) {
        Set(c.name, c.value);
        EXPECT_EQ(catalogue->GetCurrentCell(), c.cell) << c.name << " " << c.value;
        EXPECT_EQ(catalogue->GetCurrentTab(), c.tab) << c.name << " " << c.value;
    }
    // The tab icons: the current tab's selected icon, the others' normal ones.
    EXPECT_EQ(Bound("PCT_TabIcon0"), CatalogTabs::kBuy[0].selectedIcon);
    // The last row of the table ended on tab 0, which makes tab 1 one of the unselected ones.
    EXPECT_EQ(Bound("PCT_TabIcon1"), CatalogTabs::kBuy[1].icon);
}

// The 12 cells are two columns of six, and the entry under a cell is 6 * scroll column + cell.
// Nineteen entries fill three columns and put one entry in a fourth, so the last scroll column is
// 2, where columns 2 and 3 are in view.
TEST_F(PCTTest, NineteenEntriesScrollByColumnsUntilTheLastIsReached)
{
    AddSeats(19);
    Open(0);
    Set("PCT_CurrTab", "0");
    EXPECT_EQ(Ask(*catalogue, "PCT_ShowArrowL"), "0");
    EXPECT_EQ(Ask(*catalogue, "PCT_ShowArrowR"), "1");
    Set("PCT_CurrCell", "2");
    Set("PCT_DPAD_RIGHT", "");
    // Right first moves the cell within the view, from 2 to 8, one column of six further.
    // Scrolling starts only when the cell is already in the right-hand column.
    EXPECT_EQ(catalogue->GetCurrentCell(), 8u);
    EXPECT_EQ(catalogue->GetScrollColumn(), 0u);
    Set("PCT_DPAD_RIGHT", "");
    EXPECT_EQ(catalogue->GetScrollColumn(), 1u);
    // The cell number stays at 8 while the entry under it changes from 8 to 14, which is why the
    // price below is that of entry 14.
    EXPECT_EQ(catalogue->GetCurrentCell(), 8u);
    EXPECT_EQ(Ask(*catalogue, "PCT_ShowArrowL"), "1");
    EXPECT_EQ(Ask(*catalogue, "PCT_ShowArrowR"), "1");
    EXPECT_EQ(catalogue->GetCurrentPrice(), 150) << "entry 14";
    Set("PCT_DPAD_RIGHT", "");
    EXPECT_EQ(catalogue->GetScrollColumn(), 2u);
    EXPECT_EQ(Ask(*catalogue, "PCT_ShowArrowL"), "1");
    // The last entry, 18, is now in view in cell 6 (18 - 2 * 6), so there is nothing further to
    // the right.
    EXPECT_EQ(Ask(*catalogue, "PCT_ShowArrowR"), "0");
    // Entry 20 does not exist: the cell is empty.
    EXPECT_EQ(catalogue->SelectedEntry(), nullptr);
    // An empty cell gives the text "(null)" and the blank image instead of keeping what the
    // previous entry showed.
    EXPECT_EQ(Text(*catalogue, "PCT_ObjName"), u"(null)");
    EXPECT_EQ(Text(*catalogue, "PCT_ObjCost"), u"(null)");
    EXPECT_EQ(Bound("PCT_MoneyIcon"), PCTTarget::kBlankImage);
    EXPECT_EQ(Bound("PCT_Icon8"), PCTTarget::kBlankImage);
    EXPECT_EQ(Bound("PCT_Icon0"), CatalogEntry::kDefaultImage) << "entry 12 in cell 0";
    EXPECT_EQ(catalogue->GetCurrentPrice(), 0);
    Set("PCT_DPAD_RIGHT", "");
    EXPECT_EQ(catalogue->GetScrollColumn(), 2u) << "past the last column is refused";
    // Up from cell 6 leaves its group of six (scroll 2, which changes nothing); left moves a column back.
    Set("PCT_CurrCell", "6");
    Set("PCT_DPAD_UP", "");
    EXPECT_EQ(catalogue->GetCurrentCell(), 6u);
    Set("PCT_DPAD_DOWN", "");
    EXPECT_EQ(catalogue->GetCurrentCell(), 7u);
    Set("PCT_DPAD_LEFT", "");
    // Left goes from cell 7 to cell 1 without scrolling, the mirror of the move to the right; the
    // next left starts in the left-hand column and therefore scrolls back from 2 to 1.
    EXPECT_EQ(catalogue->GetCurrentCell(), 1u);
    Set("PCT_DPAD_LEFT", "");
    EXPECT_EQ(catalogue->GetScrollColumn(), 1u);
}

// Ratings 0 to 6 carry values, and bit b of the rating flags stands for rating 7 + b. Flag ratings
// come ahead of values, and values come highest first.
TEST_F(PCTTest, TheTopThreeRatingsBindTheirIconsAndShowValuesOfValueRatingsOnly)
{
    TypeSpec rated;
    rated.id = 0x700;
    rated.functionFlags = 0x0001;
    // Together with flag 0x01 this gives rating 7 first, then rating 3 with value 7, then rating 1
    // with value 4. Rating 6 with value 2 comes fourth and is dropped.
    const s16 ratings[7] = {0, 4, 0, 7, 0, 0, 2};
    std::copy(ratings, ratings + 7, rated.ratings);
    rated.ratingFlags = 0x01;
    AddType(rated);
    Open(0);
    Set("PCT_CurrTab", "0");
    EXPECT_EQ(Bound("PCT_MotiveIcon0"), 0xBE9F08EEu);
    EXPECT_EQ(Bound("PCT_MotiveIcon1"), 0xDC5505E4u);
    EXPECT_EQ(Bound("PCT_MotiveIcon2"), 0x73FA9736u);
    EXPECT_EQ(Text(*catalogue, "PCT_MotiveValue0"), u"(null)") << "a flag rating shows no number";
    EXPECT_EQ(Text(*catalogue, "PCT_MotiveValue1"), u"7");
    EXPECT_EQ(Text(*catalogue, "PCT_MotiveValue2"), u"4");
    // Only three ratings are kept, so a fourth slot reads as empty even though this object has a
    // fourth rating.
    EXPECT_EQ(Text(*catalogue, "PCT_MotiveValue3"), u"(null)");
    // Two flag ratings and no values: two icons, ties keep the lower number first.
    TypeSpec flags;
    flags.id = 0x701;
    flags.price = 5;
    flags.functionFlags = 0x0001;
    // 0x28 has bits 3 and 5 set, and 7 + 3 and 7 + 5 give the two ratings.
    flags.ratingFlags = 0x28;   // ratings 10 and 12
    AddType(flags);
    // The catalogue is opened again so that it takes in the type just added.
    Open(0);
    Set("PCT_CurrTab", "0");
    // The test counts on the first type's default price sorting it ahead of this one at 5, which
    // puts the new type in cell 1.
    Set("PCT_CurrCell", "1");
    EXPECT_EQ(Bound("PCT_MotiveIcon0"), PCTTarget::kRatingIcons[10]);
    EXPECT_EQ(Bound("PCT_MotiveIcon1"), PCTTarget::kRatingIcons[12]);
    EXPECT_EQ(Bound("PCT_MotiveIcon2"), PCTTarget::kBlankImage);
}

// Family 1 with an unlock record that lists the types 0x801, 0x802 and 0x803 as items 0, 1 and 2.
class ListingUnlocks : public UnlockRegistry {
public:
    s32 IndexOfId(u32 typeId) const override
    {
        // The position in the unlock record is the distance from 0x801, so 0x802 gives 1; -1 means
        // the type is not listed there.
        return typeId >= 0x801 && typeId <= 0x803 ? s32(typeId - 0x801) : -1;
    }
};

class UnlockFamily : public Family {
public:
    // The table is a member of the family, so the pointer is good only while the family lives.
    UnlockRegistry* GetTable() override { return &unlocks; }
    s32 GetAspirationPoints() override { return 2500; }
    ListingUnlocks unlocks;
};

class FamilyOneNeighborhood : public Neighborhood {
public:
    Family* GetFamilyByNumber(s32 number) const override
    {
        // The method is const but must return a family that can be changed, hence the cast; any
        // number other than 1 has no family.
        return number == 1 ? const_cast<UnlockFamily*>(&family) : nullptr;
    }
    UnlockFamily family;
};

// Puts a family with unlock records behind the global neighborhood, so that the three seating
// types start with known locks and new marks.
class PCTUnlockTest : public PCTTest {
protected:
    void SetUp() override
    {
        PCTTest::SetUp();
        neighborhood = std::make_unique<FamilyOneNeighborhood>();
        // The global only borrows the pointer; the fixture keeps ownership.
        gNeighborhood = neighborhood.get();
        // 0x801 locked; 0x802 and 0x803 unlocked and new.
        neighborhood->family.unlocks.Unlock(CatalogEntry::kUnlockKind, 1);
        neighborhood->family.unlocks.Unlock(CatalogEntry::kUnlockKind, 2);
        for (u32 n = 0; n < 3; ++n) {
            TypeSpec spec;
            spec.id = 0x801 + n;
            spec.price = s16(10 * (n + 1));
            spec.functionFlags = 0x0001;
            // Unlock points are kept in hundreds: 15 here is shown as 1500 in the description.
            spec.unlockPoints = 15;
            AddType(spec);
        }
        // Far more than any of the three prices (10, 20 and 30), so that "cannot be afforded" can
        // only come from the lock.
        globals.funds = 100000;
    }
    void TearDown() override
    {
        // The neighborhood must outlast the base teardown, because a catalogue that ends writes to
        // the unlock record. The global is cleared before the object it points to is destroyed.
        PCTTest::TearDown();
        gNeighborhood = nullptr;
        neighborhood.reset();
    }
    UnlockRegistry& Unlocks() { return neighborhood->family.unlocks; }
    std::unique_ptr<FamilyOneNeighborhood> neighborhood;
};

TEST_F(PCTUnlockTest, ALockedEntryCannotBeAffordedAndItsDescriptionAsksForPoints)
{
    Open(0);
    Set("PCT_CurrTab", "0");
    EXPECT_EQ(Bound("PCT_Overlay0"), PCTTarget::kLockedOverlay);
    EXPECT_EQ(Bound("PCT_Overlay1"), PCTTarget::kNewOverlay);
    EXPECT_EQ(Bound("PCT_Overlay2"), PCTTarget::kNewOverlay);
    EXPECT_EQ(Bound("PCT_Overlay3"), PCTTarget::kBlankImage);
    EXPECT_EQ(Ask(*catalogue, "PCT_GetItemLocked0"), "1");
    EXPECT_EQ(Ask(*catalogue, "PCT_GetItemLocked1"), "0");
    EXPECT_EQ(Ask(*catalogue, "PCT_GetItemLocked5"), "0") << "an empty cell";
    // The selected entry is cell 0, the locked 0x801 at price 10, against funds of 100000.
    EXPECT_EQ(Ask(*catalogue, "PCT_CanAffordObject"), "0") << "whatever the funds";
    // Read for its side effect: asking for a locked entry's description stores the points text
    // that is looked up below, so the returned text is not used.
    Text(*catalogue, "PCT_ObjDescription");
    char16_t money[kUITextUnits] = {};
    UIFormatMoney(1500, money, kUITextUnits, 0);
    const char16_t* points = UIDB::GetString("unlock_aspiration_points");
    // Stops the test on a missing string, since building a std::u16string from a null pointer is
    // undefined.
    ASSERT_NE(points, nullptr);
    EXPECT_EQ(std::u16string(points), u"<COLOR_FFFF0000>" + std::u16string(money));
    char16_t family[kUITextUnits] = {};
    UIFormatMoney(2500, family, kUITextUnits, 0);
    EXPECT_EQ(Text(*catalogue, "PCT_Points"), std::u16string(family));
    gTheGameRegistry.GetOptions().enable_free_items = 1;
    Set("PCT_CurrCell", "0");
    EXPECT_EQ(Ask(*catalogue, "PCT_CanAffordObject"), "1") << "with \"enable_free_items\"";
    // Switched off again so that the checks that follow depend on the other option alone.
    gTheGameRegistry.GetOptions().enable_free_items = 0;
    gTheGameRegistry.GetOptions().enable_object_catalog = 1;
    // The lock state is taken when the entries are built, so the tab is set again to make the new
    // option count.
    Set("PCT_CurrTab", "0");
    EXPECT_EQ(Bound("PCT_Overlay0"), PCTTarget::kBlankImage) << "\"enable_object_catalog\" unlocks everything";
    EXPECT_EQ(Ask(*catalogue, "PCT_CanAffordObject"), "1");
}

// Viewing only notes an entry in a list; the unlock record is changed when the catalogue is
// destroyed. The locked entry in cell 0 is selected by opening the tab but is not noted, because
// it has no new mark.
TEST_F(PCTUnlockTest, ClosingClearsTheNewMarksOfViewedEntriesOnly)
{
    Open(0);
    Set("PCT_CurrTab", "0");
    Set("PCT_CurrCell", "1");
    // Selecting the same cell twice must not note it twice.
    Set("PCT_CurrCell", "1");
    EXPECT_EQ(catalogue->GetSeenNew(), (std::vector<u16>{1}));
    catalogue.reset();
    EXPECT_EQ(Unlocks().IsNew(CatalogEntry::kUnlockKind, 1), 0u);
    EXPECT_EQ(Unlocks().IsNew(CatalogEntry::kUnlockKind, 2), 1u) << "never viewed";
    // Clearing the new mark must leave the entry unlocked.
    EXPECT_EQ(Unlocks().IsUnlocked(CatalogEntry::kUnlockKind, 1), 1u);
}

// The query itself has an effect: once PCT_CancelEnabled has been read, the catalogue is closing
// and refuses browsing, accepting, tool starts and help.
TEST_F(PCTTest, ReadingCancelEnabledClosesForGoodButVisibilityStillChanges)
{
    AddSeats(3);
    Open(0);
    Set("PCT_CurrTab", "0");
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, PCTTarget::kCatalogOpen);
    EXPECT_EQ(Ask(*catalogue, "PCT_CancelEnabled"), "1");
    EXPECT_EQ(catalogue->IsClosing(), 1u);
    sounds.Played().clear();
    // Take hands over the recorded calls and empties the record, so the later check sees only what
    // the refused values cause.
    Take();
    Set("PCT_CurrCell", "2");
    Set("PCT_CurrTab", "1");
    Set("PCT_Accept", "1");
    Set("PCT_EnterToolMode", "1");
    Set("PCT_ShowHelp", "1");
    EXPECT_EQ(catalogue->GetCurrentCell(), 0u);
    EXPECT_EQ(catalogue->GetCurrentTab(), 0u);
    EXPECT_TRUE(sounds.Played().empty()) << "refused silently, not with the error sound";
    EXPECT_TRUE(Take().empty());
    // Hiding still starts the tab's tool (the grab tool), which sets the word to 8.
    Set("PCT_SetVisible", "0");
    EXPECT_EQ(catalogue->IsVisible(), 0u);
    // The tool is asked for here but still waits for the interactor manager, so the test looks at
    // the pending request and not at a running tool.
    EXPECT_EQ(Pending(), kInteractorGrab);
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, PCTTarget::kToolRunning);
    catalogue.reset();
    // The word goes back to 0 when the catalogue is destroyed, even though the tool start had
    // replaced the catalogue's own value.
    EXPECT_EQ(gTheGameRegistry.Leave().catalogOpen, 0u);
}

TEST_F(PCTTest, ATwoPlayerGameRecordsTheCataloguePlayerUntilTheEnd)
{
    // Static so that the hook's lambda can reach it without a capture; it is then cleared because
    // a static keeps its contents if the test is run again in the same process.
    static std::vector<s32> recorded;
    recorded.clear();
    PCTTarget::SetCatalogPlayerHook([](s32 player) { recorded.push_back(player); });
    Open(0, 1);
    EXPECT_TRUE(recorded.empty()) << "a one-player game records none";
    catalogue.reset();
    // Drops anything the end of the first catalogue may have recorded, so that the list below
    // belongs to the two-player run alone.
    recorded.clear();
    gGameFlowFlags.twoPlayer = 1;
    Open(0, 1);
    catalogue.reset();
    // The player's number is recorded on opening, and -1 at the end means no player has the
    // catalogue.
    EXPECT_EQ(recorded, (std::vector<s32>{1, -1}));
    // The hook is a global setting and would go on recording for later tests.
    PCTTarget::SetCatalogPlayerHook(nullptr);
}

// In the floor and wallpaper rows the first number is the price and the third tells whether the
// record is available; in the fence rows the price is the second number.
TEST_F(PCTTest, BuildTabsListTheWallsWallpapersAndFloorsOfTheRecords)
{
    catalogue_fixture::RecordsBlock block;
    block.floors = {{1, 0xF0, 1, u"base"}, {9, 0xF1, 1, u"oak"}, {4, 0xF2, 0, u"off"}, {3, 0xF3, 1, u"tile"}};
    block.wallpapers = {{6, 0xA0, 1, u"stripe"}, {2, 0xA1, 0, u"off"}, {5, 0xA2, 1, u"dots"}};
    block.fences = {{0xC0, 15, 7, u"picket"}, {0xC1, 12, 8, u"iron"}};
    InstallRecords(block);
    Open(1);
    Set("PCT_CurrTab", "0");
    ASSERT_EQ(catalogue->GetEntries().size(), 3u);
    EXPECT_EQ(catalogue->GetEntries()[0].index, CatalogEntry::kPlainWall) << "the plain wall stays first";
    // The fences were given as 15 and then 12, so this order shows that they are sorted by price
    // behind the plain wall.
    EXPECT_EQ(catalogue->GetEntries()[1].GetPrice(), 12);
    EXPECT_EQ(catalogue->GetEntries()[2].GetPrice(), 15);
    EXPECT_EQ(Bound("PCT_Icon0"), CatalogEntry::kPlainWallImage);
    EXPECT_EQ(Ask(*catalogue, "PCT_ShowDesc"), "0");
    EXPECT_EQ(Ask(*catalogue, "PCT_ShowObjDisp2D"), "1");
    EXPECT_EQ(Bound("PCT_ObjDisp2D"), CatalogEntry::kPlainWallImage);
    Set("PCT_CurrTab", "1");
    ASSERT_EQ(catalogue->GetEntries().size(), 2u) << "only available wallpapers";
    // The wallpaper at price 2 is unavailable, so the one at 5 leads although it was given last.
    EXPECT_EQ(Text(*catalogue, "PCT_ObjName"), u"dots");
    EXPECT_EQ(Ask(*catalogue, "PCT_RotateItems"), "3");
    Set("PCT_CurrTab", "2");
    ASSERT_EQ(catalogue->GetEntries().size(), 2u) << "not the first floor, nor one unavailable";
    // The index is the position in the records, not in the list: "tile" at price 3 is record 3 and
    // "oak" at price 9 is record 1.
    EXPECT_EQ(catalogue->GetEntries()[0].index, 3);
    EXPECT_EQ(catalogue->GetEntries()[1].index, 1);
    gTheGameRegistry.GetOptions().show_selector_names = 1;
    EXPECT_EQ(Text(*catalogue, "PCT_ObjName"), u"tile 3");
    gTheGameRegistry.GetOptions().show_selector_names = 0;
    gTheGameRegistry.GetOptions().enable_object_catalog = 1;
    // Setting the tab again rebuilds the list under the new option, which lets in the first floor
    // and the unavailable one as well.
    Set("PCT_CurrTab", "2");
    EXPECT_EQ(catalogue->GetEntries().size(), 4u) << "\"enable_object_catalog\" offers every floor";
}

} // namespace pcttarget_test

// The sample disc's records (catalog.txt), written by the disc's generator and read back through the binaries
// set while a catalogue lives.
namespace pcttarget_sample_test {

using catalogue_fixture::CatalogueWorld;

// Adds a working binaries set to the catalogue world, so that records can go through the real
// resource reader.
class SampleRecordsTest : public CatalogueWorld {
protected:
    void SetUp() override
    {
        CatalogueWorld::SetUp();
        // The resource heap and the reader have to be in place before a test creates a resource
        // from a stream.
        heaptest::GiveHeap(EHeap::GetResourceHeap(), 1u << 20);
        ERBinary::InstallReader();
        // Remembers whether this fixture started the set, so that teardown does not shut down one
        // that was already running.
        ownsSet = !gBinarySet.IsInitialised();
        if (ownsSet)
            gBinarySet.Init("binaries");
    }
    void TearDown() override
    {
        // The catalogue goes first because it uses the records for as long as it lives; the
        // resource can be released and purged after that, and the set shut down last.
        catalogue.reset();
        // Null when the test created no resource or the reader refused it.
        if (entered) {
            gBinarySet.Release(entered, true);
            gBinarySet.PurgeAll();
        }
        if (ownsSet)
            gBinarySet.Shutdown();
        CatalogueWorld::TearDown();
    }
    bool       ownsSet = false;
    EResource* entered = nullptr;
};

// The path is the whole one: text rows are read, written as resource bytes, read back by the set
// and found by the catalogue under the tables' resource id.
TEST_F(SampleRecordsTest, TheCatalogueOffersTheSampleDiscsFloorsWallpapersAndFencesWhileItLives)
{
    std::vector<sampledisc::CatalogRecordSource> records;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadCatalogSource(treepaths::SampleDiscSources(), &records, &problem)) << problem;
    const streamtest::Bytes stored = sampledisc::CatalogRecordsResource(records);
    // The catalogue looks its records up by this id, so the resource has to be created and added
    // under the same one.
    const u32 id = CatalogRecordTables::ResourceId();
    streamtest::ByteStream stream(stored);
    entered = gBinarySet.Create(&stream, u32(stored.size()), id);
    ASSERT_NE(entered, nullptr) << "the binaries set's reader refused it";
    gBinarySet.AddResource(entered, id);
    // Checked before the catalogue opens, so a failed lookup is not mistaken for an empty
    // catalogue.
    ASSERT_EQ(gBinarySet.FindById(id), entered);

    Open(1);
    Set("PCT_CurrTab", "2");
    std::vector<std::u16string> floors;
    for (const CatalogEntry& entry : catalogue->GetEntries())
        floors.push_back(entry.GetName());
    EXPECT_EQ(floors, (std::vector<std::u16string>{u"Blue carpet", u"Checker tiles", u"Oak boards"}))
        << "by price, neither the bare ground nor a floor not offered";
    // The icon's id is made from the text "catalog_floor_" followed by the floor's name, so
    // renaming a floor changes its icon.
    EXPECT_EQ(Bound("PCT_Icon0"), EResourceNameToId("catalog_floor_Blue carpet"));
    Set("PCT_CurrTab", "1");
    EXPECT_EQ(catalogue->GetEntries().size(), 3u);
    Set("PCT_CurrTab", "0");
    ASSERT_EQ(catalogue->GetEntries().size(), 3u);
    EXPECT_EQ(catalogue->GetEntries()[1].GetName(), u"Iron railing");
    EXPECT_EQ(catalogue->GetEntries()[1].GetFenceStyleId(), 8u);
    catalogue.reset();
    // The tables are shared and reached through Get, so they can still be asked after the
    // catalogue has gone; a count of 0 shows that it emptied them.
    EXPECT_EQ(CatalogRecordTables::Get()->Count(CatalogRecordTables::kFloors), 0u) << "given back with the catalogue";
}

// The objects' catalogue words of catalog.txt, as the generator writes them into the definitions: the buy
// tabs hold the sample objects by category, cheapest first, with their ratings.
TEST_F(SampleRecordsTest, TheBuyTabsHoldTheSampleObjectsByCategoryAndPrice)
{
    std::vector<sampledisc::ObjectSource> objects;
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectSources(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    // This second reader only adds to objects already in the list, matching rows by name, so it
    // has to run after the first.
    ASSERT_TRUE(sampledisc::ReadObjectCatalogue(treepaths::SampleDiscSources(), &objects, &problem)) << problem;
    for (const sampledisc::ObjectSource& object : objects) {
        EXPECT_FALSE(object.catalogueWords.empty()) << object.name << " is offered";
        // The definition starts as zeros and receives only the type id and the catalogue words,
        // each written big-endian at its own offset.
        std::vector<u8> definition(Objd::kBytes, 0);
        quicktest::WriteBE32(definition, Objd::kTypeId, object.typeId);
        for (const auto& [offset, value] : object.catalogueWords)
            quicktest::WriteBE16(definition, offset, value);
        // Each definition has its own allocation, so the address given to the database stays the
        // same when the vector of records grows.
        records.push_back(std::make_unique<std::vector<u8>>(definition));
        database.AddType(records.back()->data(), "type", "file", nullptr, 1, nullptr);
    }
    Open(0);
    // Reads the entries at the time of the call, so the same lambda serves each tab chosen below.
    auto ids = [&] {
        std::vector<std::pair<s32, s32>> out;   // type id's last byte, price
        for (const CatalogEntry& entry : catalogue->GetEntries())
            out.push_back({entry.index & 0xFF, entry.GetPrice()});
        return out;
    };
    Set("PCT_CurrTab", "0");
    EXPECT_EQ(ids(), (std::vector<std::pair<s32, s32>>{{0x03, 80}, {0x06, 150}, {0x08, 220}, {0x01, 300}}))
        << "seating: the chair, the bench, the armchair, the bed";
    EXPECT_EQ(catalogue->GetCurrentPrice(), 80);
    // The top ratings belong to the selected entry, which is cell 0 after a tab change, here the
    // cheapest seat.
    EXPECT_EQ(catalogue->GetTopRatingIndex()[0], 1) << "the chair's comfort";
    EXPECT_EQ(catalogue->GetTopRatingValue()[0], 3);
    Set("PCT_CurrTab", "1");
    EXPECT_EQ(ids(), (std::vector<std::pair<s32, s32>>{{0x09, 180}, {0x07, 200}, {0x02, 600}}))
        << "appliances: the counter, the grill, the fridge";
    EXPECT_EQ(catalogue->GetTopRatingIndex()[0], 7) << "the counter's cooking flag first";
    Set("PCT_CurrTab", "3");
    EXPECT_EQ(ids(), (std::vector<std::pair<s32, s32>>{{0x04, 250}, {0x05, 300}})) << "plumbing";
    Set("PCT_CurrTab", "2");
    EXPECT_EQ(ids(), (std::vector<std::pair<s32, s32>>{{0x09, 180}})) << "surfaces: the counter, in both its tabs";

    // A row naming no object of objects.txt is refused.
    std::vector<sampledisc::ObjectSource> none;
    // With an empty object list, the first row that names an object has nothing to match, so the
    // same file that was accepted above now fails.
    EXPECT_FALSE(sampledisc::ReadObjectCatalogue(treepaths::SampleDiscSources(), &none, &problem));
    EXPECT_NE(problem.find("no object"), std::string::npos) << problem;
}

// The "text" rows of catalog.txt: an object's catalogue name and description, refused naming the line when
// malformed, naming no object or naming one twice.
TEST(SampleCatalogTexts, TextRowsGiveTheirObjectsNamesAndDescriptionsAndBadRowsAreRefused)
{
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's catalog.txt.
    const std::filesystem::path dir =
        std::filesystem::path(testing::TempDir()) / ("catalog-texts-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    auto objects = [] {
        std::vector<sampledisc::ObjectSource> out(2);
        out[0].name = "bed";
        out[1].name = "cot";
        return out;
    };
    // The stream is a temporary that is closed at the end of the statement, so the text is on disk
    // before the reader opens the file.
    std::ofstream(dir / "catalog.txt") << "# texts\ntext\tcot\tTravel cot\tFolds away.\n";
    std::vector<sampledisc::ObjectSource> read = objects();
    std::string problem;
    ASSERT_TRUE(sampledisc::ReadObjectCatalogue(dir.string(), &read, &problem)) << problem;
    EXPECT_TRUE(read[0].catalogueName.empty() && read[0].catalogueDescription.empty()) << "the bed has none";
    EXPECT_EQ(read[1].catalogueName, u"Travel cot");
    EXPECT_EQ(read[1].catalogueDescription, u"Folds away.");
    std::vector<sampledisc::CatalogRecordSource> records;
    // Both readers go over the same file, so each has to let the other's kinds of row pass.
    EXPECT_TRUE(sampledisc::ReadCatalogSource(dir.string(), &records, &problem)) << "the records' reader passes it";

    // The control character's literal is split in two because a hex escape takes in as many hex
    // digits as follow, and the "e" and "d" after it would count.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"no description", "text\tbed\tBed\n"},
        {"an empty name", "text\tbed\t\tA bed.\n"},
        {"a text not printable", "text\tbed\tBed\tA b\x01" "ed.\n"},
        {"a field too many", "text\tbed\tBed\tA bed.\tmore\n"},
        {"no such object", "text\tsofa\tSofa\tA sofa.\n"},
        {"given twice", "text\tbed\tBed\tA bed.\ntext\tbed\tBed\tAgain.\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::ofstream(dir / "catalog.txt", std::ios::trunc) << c.text;
        // A fresh list for each case, so that a name set by an earlier row cannot make a later one
        // look like a repeat.
        read = objects();
        problem.clear();
        EXPECT_FALSE(sampledisc::ReadObjectCatalogue(dir.string(), &read, &problem));
        // The problem names the row at fault: for a repeated text that is the second row, since
        // the first is valid by itself; the other cases have one row.
        const std::string line =
            std::string("catalog.txt:") + (std::string(c.what) == "given twice" ? "2" : "1") + ": ";
        EXPECT_NE(problem.find(line), std::string::npos) << problem;
    }
    std::filesystem::remove_all(dir);
}

} // namespace pcttarget_sample_test
