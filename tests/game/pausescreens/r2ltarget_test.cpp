// The relationships panel through the flow-test harness: the list sorted by first and last name without
// family 19, six cells a page with their faces and values, scrolling with the page before kept in the "Old"
// shapes, the selected entry's texts and pictures (married partners and special people), the person without
// relationships, the cells the movie may not pick, and the help summary that leads on to the full help.
#include "pause_fixture.h"

#include "pausescreens/r2ltarget.h"
#include "simulator/core/relationshiptable.h"

namespace r2ltarget_test {

using namespace pausetest;
using registrytest::TextAt;
using registrytest::Word;

// Type ids of the people. The viewer is the person whose relationships the panel lists; kSpecial
// is the one id that has a record in the RelationshipTable element below, and the other tests use
// ids from 0x901 on, which have none.
constexpr u32 kViewer = 0x800;
constexpr u32 kSpecial = 0x850;

// Besides the strings, supplies one relationship record: the person's id at offset 0, the cell
// picture at 4, the large picture at 8 and the description text at 12. The special-person test
// reads all three values back.
std::vector<Element> Texts()
{
    return {Strings("PDAStrings", {{"rel_none_name", u"Nobody"},
                                   {"rel_none_desc", u"No one known"},
                                   {"rel_friend", u"Friend"},
                                   {"rel_bestfriend", u"Best friend"},
                                   {"rel_neutral", u"Acquaintance"},
                                   {"rel_help_title", u"Relationships"},
                                   {"rel_help_summary_body", u"In short"},
                                   {"rel_help_body", u"At length"},
                                   {"header_relationships", u"Relationships"}}),
            Strings("NewUIStrings", {{"ok", u"OK"}, {"close_help", u"Close"}}),
            Element{"RelationshipTable", 24,
                    {{"", {Word(0, kSpecial), Word(4, 0x11), Word(8, 0x22), TextAt(12, u"The mayor")}}}}};
}

class RelationshipsTest : public PauseScreenTest {
protected:
    void SetUp() override
    {
        PauseScreenTest::SetUp();
        Start(Texts(), "R2L");
        viewer = &MakePerson(kViewer, true, u"Viv", u"Viewer");
        // Both players select the same viewer, so a panel opened for either of them shows the same
        // list.
        Select(0, *viewer);
        Select(1, *viewer);
    }
    void DropScreen() override { panel.reset(); }
    void Open(s32 player = 0)
    {
        panel = std::make_unique<R2LTarget>(player);
        flow.Frames(1);
    }
    // Somebody the viewer knows with the daily value (friend 20..49, best friend 50..100, neutral -10..19).
    Neighbor* Known(u32 typeId, std::u16string first, std::u16string last, s32 daily, bool married = false)
    {
        // The relationship is filed under the neighbour record's id, not under the type id passed
        // in. Only the viewer's table is written; the other person's table stays as it is.
        Neighbor* other = RecordOf(MakePerson(typeId, true, first, last));
        RelationshipTable& table = RecordOf(*viewer)->GetRelationshipTable();
        table.Set(u32(other->GetId()), Neighbor::kValueDaily, u32(daily));
        if (married)
            table.Set(u32(other->GetId()), Neighbor::kValueFlags, 1u << 4);
        return other;
    }
    // Nine people: "A1".."A9" with values 1..9 (neutral), made in reverse order.
    void Nine()
    {
        for (s32 i = 9; i >= 1; --i)
            Known(0x900u + u32(i), u"A" + std::u16string(1, char16_t(u'0' + i)), u"Z", i);
    }
    // Builds the name from a pattern that must hold exactly one %d, then asks the localizable
    // handlers. "<null>" stands for no answer at all and so stays distinct from an empty text; the
    // answer is freed here, after it has been copied.
    std::string Cell(const char* pattern, s32 cell)
    {
        char name[32];
        std::snprintf(name, sizeof name, pattern, int(cell));
        char16_t* answer = UIGetLocalizableHandlers()->DispatchLocalizable(name, name);
        std::string text = answer ? Narrow(answer) : "<null>";
        JotViewer::Free(answer);
        return text;
    }
    // The same lookup as Cell for a name that is already complete.
    std::string Named(const char* name)
    {
        char16_t* answer = UIGetLocalizableHandlers()->DispatchLocalizable(name, name);
        std::string text = answer ? Narrow(answer) : "<null>";
        JotViewer::Free(answer);
        return text;
    }

    Person* viewer = nullptr;
    std::unique_ptr<R2LTarget> panel;
};

// Four people are known but three are listed. The two Bobs force the comparison on to the last
// name, and their creation order is the reverse of the expected one.
TEST_F(RelationshipsTest, EntriesSortByFirstThenLastNameWithoutFamilyNineteen)
{
    Known(0x901, u"Bob", u"Young", 10);
    Known(0x902, u"Al", u"Smith", 30);
    Known(0x903, u"Bob", u"Adams", 60);
    Known(0x904, u"Hidden", u"Member", 5);
    Family* hidden = hood.CreateFamily();
    // Membership of a family numbered 19 is what hides the person; the relationship itself is set
    // like the others.
    hidden->SetNumber(19);
    hidden->AddMember(0x904);
    Open();
    ASSERT_EQ(panel->GetEntryCount(), 3);
    EXPECT_EQ(Narrow(std::u16string(panel->GetEntry(0).firstName.CStr())), "Al");
    EXPECT_EQ(panel->GetEntry(1).personId, 0x903u) << "Bob Adams before Bob Young";
    EXPECT_EQ(panel->GetEntry(2).personId, 0x901u);
    EXPECT_EQ(panel->GetCurrentCell(), 0) << "the first entry is selected";
    EXPECT_EQ(Named("R2L_FullName"), "Al Smith");
    // An ordinary person has no description record and answers a single space, not null and not an
    // empty text.
    EXPECT_EQ(Named("R2L_Description"), " ");
    EXPECT_EQ(Named("R2L_RelationshipValue"), "30");
    EXPECT_EQ(Named("R2L_RelationshipLevel"), "Friend");
    EXPECT_EQ(Shader("R2L_RelationshipLevelIcon"), 0x7515FCF3u);
    EXPECT_EQ(Shader("R2L_RelationshipLevelMarriageIcon"), pausescreens::kBlankTexture);
    // The faces follow the level bands: 60 falls in 50 to 100 for the best friend, while Bob
    // Young's 10 falls in -10 to 19 and gives the neutral face in cell 2.
    EXPECT_EQ(Shader("R2L_IconFace1"), 0x7FFEE5CCu) << "Bob Adams: best friend";
    EXPECT_EQ(Shader("R2L_IconFace2"), 0x816BCC00u);
    EXPECT_EQ(Cell("R2L_IconText%d", 2), "10");
    // Three entries fill cells 0 to 2, so cell 3 is the first without an entry and gives no
    // answer.
    EXPECT_EQ(Cell("R2L_IconText%d", 3), "<null>");
    EXPECT_EQ(Read("R2L_ShowRelationshipIcon"), "1");
    EXPECT_EQ(Named("R2L_Title"), "Relationships");
}

// Nine entries at six a page give page 0 with six and page 1 with three. The selection is an index
// into the whole list, so a scroll shifts it by a page: cell 2 becomes entry 8 and comes back as
// 2.
TEST_F(RelationshipsTest, NineEntriesShowSixThenScrollToThreeKeepingTheFirstPageAsTheOldOne)
{
    Nine();
    Open();
    EXPECT_EQ(Read("R2L_ShowArrowR"), "1");
    EXPECT_EQ(Read("R2L_ShowArrowL"), "0");
    for (s32 cell = 0; cell < 6; ++cell)
        EXPECT_EQ(Cell("R2L_IconText%d", cell), std::to_string(cell + 1)) << cell;
    EXPECT_EQ(Cell("R2L_OldIconText%d", 0), "<null>") << "no page before";
    Write("R2L_CurrCell", "2");
    EXPECT_EQ(panel->GetCurrentCell(), 2);
    // The value 3 scrolls right and 1 scrolls left; other values, such as 2 at the end of this
    // test, are ignored.
    Write("R2L_Scroll", "3");
    EXPECT_EQ(panel->GetCurrentPage(), 1);
    EXPECT_EQ(panel->GetPreviousPage(), 0);
    EXPECT_EQ(panel->GetCurrentCell(), 8) << "the selection moves six on";
    EXPECT_EQ(Named("R2L_FullName"), "A9 Z");
    // Cell c of page 1 is entry 6 + c, whose value is c + 7: the cells read 7, 8 and 9.
    for (s32 cell = 0; cell < 3; ++cell)
        EXPECT_EQ(Cell("R2L_IconText%d", cell), std::to_string(cell + 7)) << cell;
    EXPECT_EQ(Cell("R2L_IconText%d", 3), "<null>");
    EXPECT_EQ(Shader("R2L_IconFace3"), pausescreens::kBlankTexture);
    // The "Old" shapes follow the previous page, so they still hold entries 0 to 5 with values 1
    // to 6, all within the neutral band.
    for (s32 cell = 0; cell < 6; ++cell) {
        EXPECT_EQ(Cell("R2L_OldIconText%d", cell), std::to_string(cell + 1)) << cell;
        EXPECT_EQ(Shader(("R2L_OldIconFace" + std::to_string(cell)).c_str()), 0x816BCC00u) << cell;
    }
    EXPECT_EQ(Read("R2L_ShowArrowL"), "1");
    EXPECT_EQ(Read("R2L_ShowArrowR"), "0");
    Write("R2L_Scroll", "3");
    EXPECT_EQ(panel->GetCurrentPage(), 1) << "nothing further right";
    Write("R2L_Scroll", "1");
    EXPECT_EQ(panel->GetCurrentPage(), 0);
    EXPECT_EQ(panel->GetPreviousPage(), 1);
    EXPECT_EQ(panel->GetCurrentCell(), 2);
    Write("R2L_Scroll", "2");
    EXPECT_EQ(panel->GetCurrentPage(), 0) << "other values do nothing";
}

// Seven people make a second page with one entry. Cell 3 selected on the first page becomes index
// 9 after the scroll, past the last entry 6; the selection is not pulled back, and its texts and
// pictures have to cope with no entry.
TEST_F(RelationshipsTest, ScrollingPastTheLastEntryBlanksTheSelection)
{
    for (s32 i = 7; i >= 1; --i)
        Known(0x900u + u32(i), u"A" + std::u16string(1, char16_t(u'0' + i)), u"Z", 30);
    Open();
    Write("R2L_CurrCell", "3");
    Write("R2L_Scroll", "3");
    EXPECT_EQ(panel->GetCurrentCell(), 9);
    EXPECT_EQ(Read("R2L_ShowRelationshipIcon"), "0");
    EXPECT_EQ(Shader("R2L_RelationshipLevelIcon"), pausescreens::kBlankTexture);
    EXPECT_EQ(Shader("R2L_Person2D"), pausescreens::kBlankTexture);
    EXPECT_EQ(Named("R2L_FullName"), "<null>");
    EXPECT_EQ(Named("R2L_RelationshipLevel"), "<null>");
    // The value answers with an empty text here, while the name and level give no answer at all.
    EXPECT_EQ(Named("R2L_RelationshipValue"), "");
}

// Sorting puts "A Spouse" in cell 0 ahead of B2 to B6. The marriage picture replaces the face in
// that cell, but the level icon keeps the best-friend face earned by the value 80.
TEST_F(RelationshipsTest, AMarriedPartnerShowsTheMarriageFaceOnlyOnTheCurrentPage)
{
    for (s32 i = 6; i >= 2; --i)
        Known(0x900u + u32(i), u"B" + std::u16string(1, char16_t(u'0' + i)), u"Z", 0);
    Known(0x901, u"A", u"Spouse", 80, true);
    // The seventh entry; without it there would be one page only and the scroll below would do
    // nothing.
    Known(0x910, u"C", u"Last", 0);
    Open();
    EXPECT_EQ(Shader("R2L_IconFace0"), R2LTarget::kMarriageTexture);
    EXPECT_EQ(Shader("R2L_RelationshipLevelMarriageIcon"), R2LTarget::kMarriageTexture);
    EXPECT_EQ(Shader("R2L_RelationshipLevelIcon"), 0x7FFEE5CCu);
    Write("R2L_Scroll", "3");
    EXPECT_EQ(Shader("R2L_OldIconFace0"), 0x7FFEE5CCu) << "the level face on the page before";
}

// The type id matches the record in Texts, so the cell shows the picture at offset 4, the large
// view the one at 8, and the description comes from the record instead of the single space.
TEST_F(RelationshipsTest, ASpecialPersonTakesItsPicturesAndDescriptionFromItsRecord)
{
    Known(kSpecial, u"Mayor", u"Town", 30);
    Open();
    EXPECT_EQ(Shader("R2L_Icon0"), 0x11u);
    EXPECT_EQ(Shader("R2L_Person2D"), 0x22u);
    EXPECT_EQ(Named("R2L_Description"), "The mayor");
}

TEST_F(RelationshipsTest, APersonWithoutRelationshipsReadsTheNoneTexts)
{
    Open();
    EXPECT_EQ(panel->GetEntryCount(), 0);
    EXPECT_EQ(Named("R2L_FullName"), "Nobody");
    EXPECT_EQ(Named("R2L_Description"), "No one known");
    EXPECT_EQ(Read("R2L_ShowArrowL"), "0");
    EXPECT_EQ(Read("R2L_ShowArrowR"), "0");
    // Six cells with four shapes each, so every current and old picture and face is checked for
    // the blank texture.
    for (s32 cell = 0; cell < 6; ++cell)
        for (const char* pattern : {"R2L_Icon%d", "R2L_IconFace%d", "R2L_OldIcon%d", "R2L_OldIconFace%d"}) {
            char name[32];
            std::snprintf(name, sizeof name, pattern, int(cell));
            EXPECT_EQ(Shader(name), pausescreens::kBlankTexture) << name;
        }
}

TEST_F(RelationshipsTest, CellsOutsideTheSixAreIgnored)
{
    Nine();
    Open();
    // Starts from 4 rather than 0, so that an ignored write can be told from one that resets the
    // selection. 6 is the first value past the last cell and -1 the first below it.
    Write("R2L_CurrCell", "4");
    for (const char* value : {"6", "-1"}) {
        Write("R2L_CurrCell", value);
        EXPECT_EQ(panel->GetCurrentCell(), 4) << value;
    }
    panel->SetVariable("1R2L_CurrCell", "5");
    EXPECT_EQ(panel->GetCurrentCell(), 5) << "the player digit is taken off";
}

// Follows the cancel gate through both dialogs: closed while the summary is up, open again once it
// is dismissed, closed during the full help, and open at the end, when the cancel finally leads to
// the pause menu.
TEST_F(RelationshipsTest, TheSummaryHelpLeadsToTheFullHelpOnlyOnItsButton)
{
    Known(0x901, u"Al", u"Smith", 30);
    Open(1);
    // Drops any request made while opening, so the later checks on Flows() see only the cancels.
    flow.TakeFlowRequests();
    Write("R2L_ShowHelp");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    const DialogSnapshot& summary = dialogs.shown[0];
    EXPECT_EQ(Narrow(summary.bodyText), "In short");
    EXPECT_EQ(Narrow(summary.titleText), "Relationships");
    EXPECT_EQ(Narrow(summary.selectionText[0]), "OK");
    EXPECT_EQ(summary.number_of_selections, 1);
    EXPECT_EQ(summary.mode, 3);
    // The answering players form a bit mask: player index 1 gives 1 << 1, which is 2.
    EXPECT_EQ(panel->GetSummary().answeringPlayers, 2) << "player 1's panel: only player two answers";
    EXPECT_EQ(panel->GetSummary().cancelAllowed, 1);
    EXPECT_EQ(Read("R2L_CancelEnabled"), "0");
    Write("R2L_Cancel");
    EXPECT_TRUE(Flows().empty()) << "refused while the summary is up";
    dialogs.Answer(3);
    EXPECT_EQ(dialogs.shown.size(), 1u) << "cancelled or timed out: no full help";
    EXPECT_EQ(Read("R2L_CancelEnabled"), "1");
    Write("R2L_ShowHelp");
    dialogs.Answer(0);
    // The count includes the first summary that was dismissed, the second one and the full help,
    // which is therefore at index 2.
    ASSERT_EQ(dialogs.shown.size(), 3u);
    EXPECT_EQ(Narrow(dialogs.shown[2].bodyText), "At length");
    EXPECT_EQ(Narrow(dialogs.shown[2].selectionText[0]), "Close");
    EXPECT_EQ(Read("R2L_CancelEnabled"), "0") << "while the full help is up";
    dialogs.Answer(0);
    Write("R2L_Cancel");
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kPause});
}

} // namespace r2ltarget_test
