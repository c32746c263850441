// The catalogue grid and the customise screen: positions and the rows they show, the scroll indicator, the
// page text, lock and new marks, highlight and selection with the events and the screen they lead to, the
// shaders by focus and gender, and the customise options' fields and mask.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <tuple>
#include <vector>

#include "cak_fixture.h"
#include "household/cakunlockflags.h"
#include "simulator/world/cakprogress.h"
#include "material/e_rshader.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"
#include "ui/cak/caksubscreens.h"
#include "ui/framework/targets/uishaderregistry.h"

namespace caktest {

// A preview whose catalogue lists `count` items with catalogue indexes 10, 11, ... and the flags given.
class ListingPreview : public CakPreviewScene {
public:
    // Logs which category was asked for and answers with the made-up list, so a test can check
    // both the request and what the grid does with the answer.
    u32 ListParts(u32 category, u8* indexes, u8* flags) const override
    {
        categories.push_back(s32(category));
        return List(indexes, flags);
    }
    // Region numbers are logged with 100 added, which keeps them apart from part categories in the
    // one log: region 1 shows up as 101.
    u32 ListTattoos(s32 region, u8* indexes, u8* flags) const override
    {
        categories.push_back(100 + region);
        return List(indexes, flags);
    }
    // Fills at most 600 entries but answers the full count, so the caller has to do its own
    // cutting: with count 700 it writes 600 entries and returns 700.
    u32 List(u8* indexes, u8* flags) const
    {
        const u32 listed = std::min<u32>(count, 600);   // the grid's arrays hold 600
        for (u32 i = 0; i < listed; ++i) {
            indexes[i] = u8(10 + i);
            flags[i] = i < marks.size() ? marks[i] : 0;
        }
        return count;
    }

    u32                      count = 0;
    std::vector<u8>          marks;
    mutable std::vector<s32> categories;
};

// A global, because the hook that reads it captures nothing; it is read at each call, so a test
// can point it at a record after SetUp has run.
CakUnlockFlags* gProgress = nullptr;

class CakGridTest : public CakMovieTest {
protected:
    void SetUp() override
    {
        CakMovieTest::SetUp();
        // A copy of the hooks in place after the base SetUp with one of them replaced, so the
        // others stay as they were.
        CakShellHooks hooks = CakShell::Hooks();   // the shell's unlock flags, as the game installs them
        hooks.unlockFlags = [] { return gProgress; };
        CakShell::Install(hooks);
    }
    // The screen goes first because its dispatcher points at the catalogue, a member of this class
    // and so destroyed before the members of the base. The progress pointer is cleared because it
    // can point at a local of the test body.
    void TearDown() override
    {
        screen.reset();
        gProgress = nullptr;
        CakMovieTest::TearDown();
    }

    // The screen in mode 0 on the body menu with the grid opened for its hair entry over `count` items.
    CAKTarget& Grid(u32 count, std::vector<u8> marks = {})
    {
        // The catalogue has to be filled and made the dispatcher's preview before the navigation,
        // since opening the grid is what asks for the list. The events of getting there are thrown
        // away, so a test sees just its own.
        CAKTarget& cak = Make(0);
        catalogue.count = count;
        catalogue.marks = std::move(marks);
        cak.dispatcher.SetPreview(&catalogue);
        Open(5);
        cak.SetVariable("CAK_subnav", "0400");
        cak.SetVariable("CAK_nav", "option4");
        Settle();
        TakeEvents();
        return cak;
    }
    // Gives the item number of each cell, row by row. A cell's item is cell + 4 * (position - 2):
    // at position 1 the first cell gives -4 and at position 2 it gives 0. Numbers below 0 or from
    // the count upwards mean an empty cell.
    std::vector<s32> Shown() const
    {
        std::vector<s32> items;
        for (s32 cell = 0; cell < CAKSelectionTarget::kCells; ++cell)
            items.push_back(screen->selection->ItemOfCell(cell));
        return items;
    }
    std::string GridGet(const char* name)
    {
        char* answer = screen->selection->GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    // Picks the indicator calls out of the movie log and keeps what follows the first space,
    // oldest first. The log goes on growing until it is cleared, so earlier states stay in the
    // answer.
    std::vector<std::string> Indicator() const
    {
        std::vector<std::string> states;
        for (const std::string& call : RecordedMovieCalls::Calls())
            if (call.rfind("SetScrollIndicatorState", 0) == 0)
                states.push_back(call.substr(call.find(' ') + 1));
        return states;
    }

    ListingPreview catalogue;
};

TEST_F(CakGridTest, NineItemsScrollOnceFromRowsBToDToRowsAToD)
{
    CAKTarget& cak = Grid(9);
    EXPECT_EQ(cak.currentScreen, 16);
    EXPECT_EQ(catalogue.categories, std::vector<s32>{2}) << "the hair list";
    EXPECT_EQ(cak.selection->count, 9);
    // Nine items fill three rows of four, and the last position is the row count less one: 3 - 1 =
    // 2.
    EXPECT_EQ(cak.selection->lastPosition, 2);
    EXPECT_EQ(cak.selection->position, 1);
    EXPECT_EQ(Shown(), (std::vector<s32>{-4, -3, -2, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    EXPECT_EQ(Indicator(), std::vector<std::string>{"2"});
    cak.selection->SetVariable("CAK_csl_updateScroll", "1");
    EXPECT_EQ(cak.selection->position, 2);
    EXPECT_EQ(Shown(), (std::vector<s32>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}));
    EXPECT_EQ(Indicator(), (std::vector<std::string>{"2", "1"}));
    cak.selection->SetVariable("CAK_csl_updateScroll", "1");
    EXPECT_EQ(cak.selection->position, 2) << "no further";
    EXPECT_EQ(Indicator().size(), 2u);
    cak.selection->SetVariable("CAK_csl_updateScroll", "0");
    EXPECT_EQ(cak.selection->position, 1);
    cak.selection->SetVariable("CAK_csl_updateScroll", "0");
    EXPECT_EQ(cak.selection->position, 1) << "not before the first";
    cak.selection->SetVariable("CAK_csl_arrowState", "");
    // Four states from six requests: opening the grid, one scroll each way, and the arrow request,
    // which sends the state again unchanged. The two scrolls refused at the ends send nothing.
    EXPECT_EQ(Indicator(), (std::vector<std::string>{"2", "1", "2", "2"}));
}

TEST_F(CakGridTest, TheLastPositionFollowsTheCount)
{
    struct Case {
        u32         count;
        s32         last;
        const char* indicator;
    };
    // The last position is the number of rows less one, but at least 1: 8 items make 2 rows and
    // give 1, 13 make 4 and give 3, and 700 are first cut to 600, which make 150 and give 149. The
    // indicator is "0" where the first position is also the last.
    const Case cases[] = {{0, 1, "0"}, {4, 1, "0"}, {5, 1, "0"}, {8, 1, "0"}, {9, 2, "2"},
                          {13, 3, "2"}, {17, 4, "2"}, {700, 149, "2"}};
    for (const Case& c : cases) {
        RecordedMovieCalls::Calls().clear();
        CAKTarget& cak = Grid(c.count);
        EXPECT_EQ(cak.selection->lastPosition, c.last) << c.count;
        EXPECT_EQ(Indicator(), std::vector<std::string>{c.indicator}) << c.count;
        cak.CloseCurrentScreen();
        Settle();
        screen.reset();
    }
    CAKTarget& cak = Grid(700);
    EXPECT_EQ(cak.selection->count, 600) << "the lists are cut at 600";
    cak.selection->SetVariable("CAK_csl_updateScroll", "1");
    cak.selection->SetVariable("CAK_csl_updateScroll", "1");
    EXPECT_EQ(Indicator().back(), "3") << "between the first and the last position";
}

TEST_F(CakGridTest, ThirteenItemsReachPositionThreeAndNoFurther)
{
    CAKTarget& cak = Grid(13);
    // The grid starts at position 1, so two scrolls reach 3 and the third has nowhere to go. The
    // first cell then holds item 4 * (3 - 2) = 4.
    for (int i = 0; i < 3; ++i)
        cak.selection->SetVariable("CAK_csl_updateScroll", "1");
    EXPECT_EQ(cak.selection->position, 3);
    EXPECT_EQ(Shown().front(), 4);
    EXPECT_EQ(Shown().back(), 19);
}

TEST_F(CakGridTest, PageTextLockMarksAndTheHighlight)
{
    CAKTarget& cak = Grid(9, {CAKSelectionTarget::kLocked, CAKSelectionTarget::kNew, 0});
    EXPECT_EQ(Localized(*cak.selection, "CAK_csl_pageNumStr"), u" ") << "nothing highlighted";
    // One digit for each cell, 1 for a locked item and 2 for a new one. Item 0 sits in the fifth
    // cell at position 1, hence the four leading zeros.
    EXPECT_EQ(GridGet("CAK_csl_getLockState"), "0000120000000000");
    // Row B is the second row and 3 the third column, so this is cell 1 * 4 + 2 = 6, which holds
    // item 6 - 4 = 2; the page text counts from 1 and shows 3.
    cak.selection->SetVariable("CAK_csl_hiliteMove", "B3");
    EXPECT_EQ(cak.selection->highlighted, 2);
    EXPECT_EQ(Localized(*cak.selection, "0CAK_csl_pageNumStr"), u"3/9");
    cak.selection->SetVariable("CAK_csl_hiliteMove", "C3");
    EXPECT_EQ(cak.selection->highlighted, 6);
    EXPECT_EQ(GridGet("CAK_csl_getRectPos"), "C3");
    cak.selection->SetVariable("CAK_csl_hiliteMove", "D4");
    EXPECT_EQ(cak.selection->highlighted, -1) << "item 11 of 9 is no item";
    cak.selection->SetVariable("CAK_csl_hiliteMove", "C3");
    // A1 is a proper cell but empty at position 1; the others fail on row, column, letter case or
    // length.
    for (const char* name : {"A1", "E1", "C5", "C0", "c3", "C33", "", "C"}) {
        cak.selection->SetVariable("CAK_csl_hiliteMove", name);
        EXPECT_EQ(cak.selection->highlighted, -1) << name;
        cak.selection->SetVariable("CAK_csl_hiliteMove", "C3");
    }
    EXPECT_EQ(GridGet("CAK_csl_getRectPos"), "C3") << "a bad name leaves the cell name";
    cak.selection->SetVariable("CAK_csl_hiliteMove", nullptr);
    EXPECT_EQ(cak.selection->highlighted, -1);
}

TEST_F(CakGridTest, SelectingANewItemClearsItsMarkAppliesItAndOpensTheCustomiseScreen)
{
    CakProgress record(1);   // player 1's progress record
    CakUnlockFlags& progress = *record.GetUnlockFlags();
    progress.UnlockItem(0, true);
    // Set before the grid is opened. Index 11 below is the catalogue index of item 1, since the
    // list starts at 10.
    gProgress = &progress;
    ASSERT_NE(progress.GetPartFlags(0, 2, 11) & CakUnlockFlags::kNew, 0) << "the record marks the item new";
    EXPECT_EQ(CakPreviewScene::PartUnlockFlags(0, 2, 11), CakUnlockFlags::kNew) << "the previews' pickers read it";
    EXPECT_EQ(CakPreviewScene::PartUnlockFlags(1, 2, 11), CakUnlockFlags::kNew) << "for both genders";
    CAKTarget& cak = Grid(9, {CAKSelectionTarget::kLocked, CAKSelectionTarget::kNew, 0});

    cak.selection->SetVariable("CAK_csl_select", "B1");
    EXPECT_TRUE(TakeEvents().empty()) << "a locked item changes nothing";
    EXPECT_EQ(cak.currentScreen, 16);

    cak.selection->SetVariable("CAK_csl_select", "Z9");
    cak.selection->SetVariable("CAK_csl_select", "D4");
    EXPECT_TRUE(TakeEvents().empty()) << "no cell, or an empty one";

    // B2 is cell 5 and so item 1, the one marked new. Selecting it clears the mark in two places,
    // the grid's own copy and the progress record for the character's gender.
    cak.selection->SetVariable("CAK_csl_select", "B2");
    Settle();
    const std::vector<std::string> events = TakeEvents();
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.front(), "store");
    EXPECT_NE(std::find(events.begin(), events.end(), "change 18 2 11 0"), events.end());
    EXPECT_EQ(cak.selection->itemFlags[1], 0);
    EXPECT_EQ(GridGet("CAK_csl_getLockState"), "0000100000000000") << "its \"2\" is gone";
    EXPECT_EQ(progress.GetPartFlags(0, 2, 11) & CakUnlockFlags::kNew, 0) << "and the record's mark";
    EXPECT_EQ(CakPreviewScene::PartUnlockFlags(0, 2, 11), 0) << "which the pickers no longer show";
    EXPECT_EQ(CakPreviewScene::PartUnlockFlags(1, 2, 11), CakUnlockFlags::kNew) << "the other gender's stays";
    EXPECT_EQ(GridGet("CAK_csl_getRectPos"), "B2");
    EXPECT_EQ(cak.currentScreen, 17);
    EXPECT_EQ(Text(UIDB::GetString("CAK_cfcModListStr")).size(), 8u) << "the customise options were listed";
}

TEST_F(CakGridTest, TheCellAndTileShadersByFocusAndGender)
{
    CAKTarget& cak = Make(0);
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    for (s32 cell = 0; cell < CAKSelectionTarget::kCells; ++cell) {
        EXPECT_EQ(shaders->GetShaderId(CAKSelectionTarget::kCellShaderNames[cell]),
                  CAKSelectionTarget::kCellShaderIds[cell]) << cell;
        EXPECT_STREQ(shaders->GetGroup(CAKSelectionTarget::kCellShaderNames[cell]), "CAKSelectionTarget");
    }
    EXPECT_EQ(shaders->GetShaderId("CAK_csl_itemShaderC3"), 0xD7D56BB3u);
    EXPECT_EQ(shaders->GetShaderId("CAK_csl_tileShader"), 0x9F93FF74u);
    struct Case {
        s32 screenId, option;
        u32 male, tile;
    };
    const Case cases[] = {{5, 5, 0, 0xD1BEBE7A}, {5, 5, 1, 0xC6B8501B}, {14, 0, 0, 0x91A0D8B5},
                          {14, 0, 1, 0x2EB2EC2F}, {13, 1, 1, 0xB26FCE00}, {9, 2, 0, 0xB4D908D3},
                          {4, 0, 0, 0xB4D908D3}};
    for (const Case& c : cases) {
        // Focus and gender are written straight into the screen, and must be there before Open,
        // which chooses the tile shader from them.
        cak.currentScreen = c.screenId;
        cak.highlightedOption = c.option;
        cak.editors[0].GetWorking().isMale = c.male;
        cak.selection->Open();
        EXPECT_EQ(shaders->GetShaderId("CAK_csl_tileShader"), c.tile) << c.screenId << "/" << c.option;
    }
    EXPECT_EQ(cak.selection->count, 0) << "focus 9 has no list";
    screen.reset();
    EXPECT_EQ(shaders->GetShaderId("CAK_csl_itemShaderA1"), 0u) << "the group goes with the grid";
}

TEST_F(CakGridTest, CellsWithoutAnItemShowTheEmptyCellsTextureAsTheGridScrolls)
{
    gShaderSet.Init("shaders");
    {
        std::vector<ERShader*> cells;
        for (u32 id : CAKSelectionTarget::kCellShaderIds) {
            cells.push_back(new ERShader());
            gShaderSet.AddResource(cells.back(), id);
        }
        ERShader* empty = new ERShader();
        ERTexture* blank = new ERTexture();
        // The shader takes over the reference from new, so the test releases nothing for this
        // texture; the stale one is held by the test and released at the end.
        empty->SetTextureNoRef(blank, 0);
        gShaderSet.AddResource(empty, CAKSelectionTarget::kEmptyCellShader);
        ERTexture* stale = new ERTexture();
        for (ERShader* cell : cells)
            cell->SetTexture(stale, 0);   // what the cells showed before the grid opened

        CAKTarget& cak = Grid(9);
        for (s32 cell = 0; cell < CAKSelectionTarget::kCells; ++cell) {
            ASSERT_EQ(cak.selection->CellShader(cell), cells[size_t(cell)]) << cell;
            // The catalogue here gives no thumbnails: items 0..8 stay without one, as cleared.
            EXPECT_EQ(cells[size_t(cell)]->GetStageTexture(0), blank) << cell;
            EXPECT_EQ(cak.selection->CellTextureId(cell), 0u) << cell;
        }
        cells[12]->SetTexture(stale, 0);
        cak.selection->SetVariable("CAK_csl_updateScroll", "1");
        EXPECT_EQ(cells[12]->GetStageTexture(0), blank) << "item 8 scrolled into D1 without a thumbnail: nothing stale";
        // Back at position 1 the first cell stands for item -4, so the old texture put in here has
        // to be replaced by the blank one.
        cells[0]->SetTexture(stale, 0);
        cak.selection->SetVariable("CAK_csl_updateScroll", "0");
        EXPECT_EQ(cells[0]->GetStageTexture(0), blank);
        screen.reset();
        stale->Release();
    }
    gShaderSet.PurgeAll();
    gShaderSet.Shutdown();
}

TEST_F(CakGridTest, TheTattooEntriesListTheirRegion)
{
    CAKTarget& cak = Make(0);
    catalogue.count = 3;
    cak.dispatcher.SetPreview(&catalogue);
    cak.currentScreen = 9;
    cak.highlightedOption = 1;
    cak.selection->Open();
    EXPECT_EQ(catalogue.categories, std::vector<s32>{101});
    // B3 is item 2, whose catalogue index is 10 + 2 = 12.
    cak.selection->SetVariable("CAK_csl_select", "B3");
    const std::vector<std::string> events = TakeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "change 24 2 12 0"), events.end());
}

TEST_F(CakGridTest, TheCustomiseFieldsAndTheirMask)
{
    struct Case {
        s32 focus, option, field;
    };
    // A field of -1 means there is nothing to change: the focus has no fields (20), the option has
    // none (44/3), or the option lies outside 0 to 7.
    const Case cases[] = {{19, 4, 20}, {38, 6, 19}, {39, 3, 27}, {39, 5, 28}, {40, 4, 30}, {43, 1, 1},
                          {43, 5, 2},  {44, 0, 4},  {44, 1, 6},  {44, 2, 5},  {44, 5, 7},  {45, 0, 9},
                          {45, 1, 11}, {45, 2, 10}, {45, 5, 12}, {47, 3, 14}, {47, 5, 15}, {48, 5, 17},
                          {50, 3, 32}, {50, 5, 33}, {51, 5, 40}, {51, 6, 39}, {52, 5, 37}, {44, 3, -1},
                          {44, 7, -1}, {20, 4, -1}, {45, -1, -1}, {45, 8, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CakFieldForCustomise(c.focus, c.option), c.field) << c.focus << "/" << c.option;

    char mask[9];
    // The mask has one digit for each of eight options and a closing null, hence nine bytes. In
    // focus 45 field 9 belongs to option 0 and field 12 to option 5, so those digits are 1; the
    // last is 1 in all three masks here, although option 7 has no field.
    CakModifierList(
        45, [](s32 field, const void*) { return field == 9 || field == 12; }, nullptr, mask);
    EXPECT_STREQ(mask, "10000101");
    CakModifierList(
        43, [](s32 field, const void*) { return field == 1; }, nullptr, mask);
    EXPECT_STREQ(mask, "01000001") << "an undershirt whose sleeves have choices and whose material has none";
    CakModifierList(
        20, [](s32, const void*) { return true; }, nullptr, mask);
    EXPECT_STREQ(mask, "00000001") << "no fields: only the last";
}

TEST_F(CakGridTest, TheCustomiseScreenReadsTheMaskAndStepsTheSavedFocusesFields)
{
    CAKTarget& cak = Make(0);
    UIDB::SetString("CAK_cfcModListStr", u"10000101");
    char* answer = cak.fashion->GetVariable("CAK_cfc_getModList");
    EXPECT_STREQ(answer, "10000101");
    JotViewer::Free(answer);
    cak.savedFocus = 44;
    cak.BuildModifierList();
    EXPECT_EQ(Text(UIDB::GetString("CAK_cfcModListStr")), u"00000001")
        << "without a catalogue no field offers a choice";

    cak.dispatcher.Post(CakEventChangeFocus(0, 55, 12, 44));
    EXPECT_EQ(cak.fashion->savedFocus, 44);
    TakeEvents();
    // Option 1 of the saved focus 44 is field 6. A step forward is told as 0 and a step back as 1
    // in the number after the field.
    cak.fashion->OnSubnav(17, 1, 1);
    std::vector<std::string> events = TakeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "change 6 0 0 0"), events.end());
    cak.fashion->OnSubnav(17, 1, -1);
    events = TakeEvents();
    EXPECT_NE(std::find(events.begin(), events.end(), "change 6 1 0 0"), events.end());
    for (const auto& [screenId, option, change] : {std::tuple{17, 3, 1}, {17, 1, 0}, {10, 1, 1}, {17, 7, 1}})
        cak.fashion->OnSubnav(screenId, option, change);
    EXPECT_TRUE(TakeEvents().empty()) << "no field, no change, or not the customise screen";
}

} // namespace caktest
