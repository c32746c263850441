// The name keyboard: its modes and their answers, enter and exit, the row masks from the string table, the
// name's length, typing, deleting, spaces, the 63-unit bound, and saving and restoring a player's names.
#include <gtest/gtest.h>

#include "cak_fixture.h"
#include "ui_test_font.h"

namespace caktest {

// Drives a `K2YTarget` through its named variables and checks the answers, the sounds played and
// the names left in `UIDB`. The mode is read and set through static calls, so a test puts it in
// place with `Mode` before it sends keys. The mode decides which name the keys edit: with the
// first player current, 2 edits `Player1FirstName`, 3 edits `Player1LastName` and 6 edits
// `FamilyName`, while in mode 0 typing does nothing.
class K2YTest : public CakTest {
protected:
    void SetUp() override
    {
        CakTest::SetUp();
        keyboard = std::make_unique<K2YTarget>();
    }
    // The keyboard was made after the base fixture's set-up, so it is destroyed before the base
    // fixture is torn down.
    void TearDown() override
    {
        keyboard.reset();
        CakTest::TearDown();
    }
    // The answer is copied into a string before its buffer goes back through `JotViewer::Free`, so
    // callers own nothing. A null answer reads as "(null)", which keeps it apart from an empty one
    // such as the name length in mode 0.
    std::string Get(const char* name)
    {
        char* answer = keyboard->GetVariable(name);
        std::string text = answer ? answer : "(null)";
        JotViewer::Free(answer);
        return text;
    }
    void Set(const char* name, const char* value = "") { keyboard->SetVariable(name, value); }
    // Puts the keyboard in `mode` whatever it was.
    static void Mode(s32 mode)
    {
        // `SetMode` alone depends on the mode it leaves: from 8, a request for 6 would give 7.
        K2YTarget::Reset();
        K2YTarget::SetMode(mode);
    }

    std::unique_ptr<K2YTarget> keyboard;
};

// From the last-name modes 3, 5 and 8 the request is overridden and the mode drops by one: 5 asked
// for 2 gives 4. From 0, 1 and 7 the request is taken as it stands.
TEST_F(K2YTest, SetModeGoesBackToTheFirstNameOfALastName)
{
    const std::tuple<s32, s32, s32> cases[] = {{8, 6, 7}, {5, 2, 4}, {3, 4, 2}, {0, 6, 6}, {1, 3, 3}, {7, 2, 2}};
    for (const auto& [current, requested, result] : cases) {
        Mode(current);
        K2YTarget::SetMode(requested);
        EXPECT_EQ(K2YTarget::GetMode(), result) << current << " asked " << requested;
    }
}

TEST_F(K2YTest, TheModeAnswersAndTheTitle)
{
    // Modes share answers: the first-name modes 2, 4 and 7 all give "0" and the last-name modes 3,
    // 5 and 8 all give "1", so the answer tells the kind of name and not the mode.
    const std::pair<s32, std::string> answers[] = {{0, "3"}, {1, "4"}, {2, "0"}, {3, "1"}, {4, "0"},
                                                   {5, "1"}, {6, "2"}, {7, "0"}, {8, "1"}};
    for (const auto& [mode, answer] : answers) {
        Mode(mode);
        EXPECT_EQ(Get("K2Y_mode"), answer) << mode;
    }
    Mode(6);
    EXPECT_EQ(Localized(*keyboard, "K2Y_title"), u"Family name");
    EXPECT_EQ(Localized(*keyboard, "0K2Y_title"), u"Family name");
    Mode(0);
    EXPECT_EQ(Localized(*keyboard, "K2Y_title"), u"");
    EXPECT_EQ(Get("K2Y_exists"), "loaded");
    EXPECT_EQ(Get("K2Y_player_num"), "0");
}

TEST_F(K2YTest, EnterAndExitWalkTheNamesAndPlayTheSelectSound)
{
    struct Case {
        s32         from;
        const char* key;
        s32         to;
    };
    const Case cases[] = {{7, "K2Y_enter", 8}, {2, "K2Y_enter", 3}, {4, "K2Y_enter", 5}, {3, "K2Y_enter", 0},
                          {8, "K2Y_exit", 7},  {6, "K2Y_exit", 1},  {3, "K2Y_exit", 2},  {2, "K2Y_exit", 1}};
    for (const Case& c : cases) {
        Mode(c.from);
        // Cleared for each case, so that the check below sees this key's sound alone.
        sounds->device.calls.clear();
        Set(c.key);
        EXPECT_EQ(K2YTarget::GetMode(), c.to) << c.from << " " << c.key;
        EXPECT_EQ(Played(), std::vector<u32>{K2YTarget::kSoundSelect}) << c.from << " " << c.key;
    }
    Mode(6);
    // Exit leads from 6 to mode 1, which answers "4"; enter on the last name in 3 leads to mode 0,
    // which answers "3".
    Set("K2Y_exit");
    EXPECT_EQ(Get("K2Y_mode"), "4") << "left without finishing";
}

TEST_F(K2YTest, ARowShowsTheKeysOfOneUnitThatAreNotPlaceholders)
{
    EXPECT_EQ(Get("K2Y_kb1_row3"), "111110111011");
    // A key's name holds the board, the row and a two-digit column counted from zero. `k2y_0101`
    // is the single unit "h", so the second place is 1; `k2y_0102` is the third place and gives 0.
    EXPECT_EQ(Get("K2Y_kb0_row1"), "010000000000") << "k2y_0102 is two units long";
    EXPECT_EQ(Get("K2Y_kb2_row0"), "000000000000");
}

TEST_F(K2YTest, TheNameLengthIsItsUnitsOrFifteenWhenItIsWide)
{
    UITestFont font;   // a glyph is half the size wide: 6 at size 12
    Mode(3);
    UIDB::SetString("Player1LastName", u"Smith");
    EXPECT_EQ(Get("K2Y_name_length"), "5");
    // Width decides, not the count: 24 units of 6 make 144 and answer 15, while 23 units make 138
    // and are still counted.
    UIDB::SetString("Player1LastName", u"Abcdefghijklmnopqrstuvwx");   // 144 wide
    EXPECT_EQ(Get("K2Y_name_length"), "15");
    UIDB::SetString("Player1LastName", u"Abcdefghijklmnopqrstuvw");    // 138
    EXPECT_EQ(Get("K2Y_name_length"), "23");
    Mode(0);
    EXPECT_EQ(Get("K2Y_name_length"), "");
}

TEST_F(K2YTest, BackDeletesTheLastUnitOrPlaysTheErrorSound)
{
    Mode(3);
    UIDB::SetString("Player1LastName", u"Smith");
    Set("K2Y_back");
    EXPECT_EQ(Text(UIDB::GetString("Player1LastName")), u"Smit");
    EXPECT_EQ(Played(), std::vector<u32>{K2YTarget::kSoundBack});
    UIDB::SetString("Player1LastName", u"");
    sounds->device.calls.clear();
    Set("K2Y_back");
    EXPECT_EQ(Text(UIDB::GetString("Player1LastName")), u"");
    EXPECT_EQ(Played(), std::vector<u32>{K2YTarget::kSoundError});
}

TEST_F(K2YTest, TypingAndSpacesOnlyWhileANameIsEdited)
{
    Mode(0);
    UIDB::SetString("Player1FirstName", u"Jo");
    Set("K2Y_space");
    Set("K2Y_add", "k2y_0101");
    Set("K2Y_back");
    // In mode 0 the keys are silent, without even the error sound. That "Jo" also survived them
    // shows in the text checked below.
    EXPECT_TRUE(Played().empty());
    Mode(2);
    Set("K2Y_space");
    Set("K2Y_add", "k2y_0101");
    Set("K2Y_add", "k2y_9999");   // no text: nothing
    // A space is stored as an underscore: "Jo" becomes "Jo_", then "Jo_h".
    EXPECT_EQ(Text(UIDB::GetString("Player1FirstName")), u"Jo_h");
    EXPECT_EQ(Played(), (std::vector<u32>{K2YTarget::kSoundSelect, K2YTarget::kSoundSelect}));
}

TEST_F(K2YTest, TypingPastSixtyThreeUnitsIsRefused)
{
    Mode(6);
    UIDB::SetString("FamilyName", std::u16string(62, u'a').c_str());
    Set("K2Y_add", "k2y_0101");
    EXPECT_EQ(Text(UIDB::GetString("FamilyName")).size(), 63u);
    sounds->device.calls.clear();
    Set("K2Y_add", "k2y_0101");
    Set("K2Y_space");
    EXPECT_EQ(Text(UIDB::GetString("FamilyName")), std::u16string(62, u'a') + u"h") << "nothing appended";
    EXPECT_EQ(Played(), (std::vector<u32>{K2YTarget::kSoundError, K2YTarget::kSoundError}));
}

TEST_F(K2YTest, SavedNamesAreTheCurrentPlayersAndGoBackIntoTheSameVariables)
{
    CAKTarget& cak = Make(2, 1);   // its keyboard starts with no saved names
    UIDB::SetString("Player1FirstName", u"Ann");
    UIDB::SetString("Player2FirstName", u"Bea");
    UIDB::SetString("Player2LastName", u"Cole");
    K2YTarget::SaveNames();
    UIDB::SetString("Player2FirstName", u"Typed");
    UIDB::SetString("Player2LastName", u"");
    UIDB::SetString("Player1FirstName", u"Other");
    // Action 301 writes the saved names back, over a typed name and an emptied one alike.
    cak.RunAction(301);
    EXPECT_EQ(Text(UIDB::GetString("Player2FirstName")), u"Bea");
    EXPECT_EQ(Text(UIDB::GetString("Player2LastName")), u"Cole");
    EXPECT_EQ(Text(UIDB::GetString("Player1FirstName")), u"Other") << "the first player's stay as they are";
}

} // namespace caktest
