// Help boxes: the texts by key from "NewUIStrings" or "PDAStrings", the one button, who answers, a second
// show refused while the box is open, a box its owner closed that can show again, and a key too long.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../../registry/registry_fixture.h"
#include "../../../support/recording_dialog_screen.h"
#include "ui/framework/dialogs/helpdialogdata.h"

namespace helpdialog_test {

using registrytest::Str;
using registrytest::Strings;

// Keeps the selections in the order they arrive, so a test can check both the value passed and how
// many calls were made; an empty list means the box was never answered.
class Listener : public HelpDialogListener {
public:
    void OnHelpDialogClosed(s32 selection) override { heard.push_back(selection); }
    std::vector<s32> heard;
};

class HelpTest : public registrytest::RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // Both tables hold the same two keys with different texts, so the title shown tells which
        // table was read. The button texts stand in "NewUIStrings" alone: a button looked up in
        // the PDA table would come out empty.
        gGameRegistry = &WithUIText({Strings("NewUIStrings", {{"cak_hint_title", u"Hint"},
                                                               {"cak_hint_body", u"Pick a face"},
                                                               {"close_help", u"Close"},
                                                               {"got_it", u"Got it"}}),
                                     Strings("PDAStrings", {{"cak_hint_title", u"PDA hint"},
                                                            {"cak_hint_body", u"PDA body"}})});
    }

    // Members are destroyed in reverse order, so the help box goes before the listener and the
    // screen it was shown with.
    RecordingDialogScreen screen;
    Listener              listener;
    HelpDialogData        help;
};

TEST_F(HelpTest, ShowByKeyTakesTheTitleAndBodyOfTheKeyAndTheCloseButton)
{
    // The key is a stem: "cak_hint" leads to the texts "cak_hint_title" and "cak_hint_body".
    ASSERT_EQ(help.ShowByKey(1, "cak_hint", &listener, 1, nullptr), 1u);
    ASSERT_EQ(screen.shown.size(), 1u);
    const DialogSnapshot& shown = screen.shown[0];
    EXPECT_EQ(shown.titleText, u"Hint");
    EXPECT_EQ(shown.bodyText, u"Pick a face");
    EXPECT_EQ(shown.selectionText[0], u"Close");
    EXPECT_EQ(shown.selectionText[1], u"");
    EXPECT_EQ(shown.number_of_selections, 1);
    EXPECT_EQ(shown.continueType, 0);
    EXPECT_EQ(shown.mode, 3);
    EXPECT_EQ(shown.firstFlag, 1);
    EXPECT_EQ(shown.autoCloseEnabled, 1);
    EXPECT_EQ(shown.autoCloseMs, -1) << "the screen's 60 seconds";
    EXPECT_EQ(shown.answeringPlayers, 2) << "player argument 1: player two only";
    EXPECT_EQ(help.selectButtonMode, 1) << "without a button key select also confirms";
    EXPECT_STREQ(help.name, "Help Dialog");
    EXPECT_EQ(help.ShowByKey(0, "cak_hint", &listener, 1, nullptr), 0u) << "a second show while open";
    EXPECT_EQ(screen.shown.size(), 1u);

    // The answer goes through to the listener unchanged, though 3 is no button of this one-button
    // box, and it also clears the open state that refused the show above.
    screen.Answer(3);   // the time ran out
    EXPECT_EQ(listener.heard, std::vector<s32>{3});
    EXPECT_EQ(help.open, 0u);
    screen.Reset();
    EXPECT_EQ(help.ShowByKey(0, "cak_hint", nullptr, 0, "got_it"), 1u);
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(screen.shown[0].titleText, u"PDA hint") << "strings flag 0: the PDA table";
    EXPECT_EQ(screen.shown[0].bodyText, u"PDA body");
    EXPECT_EQ(screen.shown[0].selectionText[0], u"Got it") << "the button always from the UI strings";
    EXPECT_EQ(screen.shown[0].answeringPlayers, 1);
    EXPECT_EQ(help.selectButtonMode, 0) << "with a button key select does nothing";
}

TEST_F(HelpTest, ABoxItsOwnerClosedCanShowAgain)
{
    ASSERT_EQ(help.ShowByKey(0, "cak_hint", &listener, 1, nullptr), 1u);
    // Proves the box counts as open before its owner closes it; otherwise the last show would
    // prove nothing.
    EXPECT_EQ(help.ShowByKey(0, "cak_hint", &listener, 1, nullptr), 0u);
    help.CloseDialog();
    screen.Reset();   // the screen has let go of the record: no selection callback ran
    EXPECT_EQ(help.ShowByKey(0, "cak_hint", &listener, 1, nullptr), 1u) << "not open for ever";
    EXPECT_TRUE(listener.heard.empty());
}

TEST_F(HelpTest, AKeyLongerThan249CharactersIsRefused)
{
    const std::string fits(249, 'k');
    const std::string tooLong(250, 'k');
    // The refused key comes first on purpose: the show after it succeeds only if the refusal left
    // the box not open. 249 and 250 are the two sides of the limit.
    EXPECT_EQ(help.ShowByKey(0, tooLong.c_str(), &listener, 1, nullptr), 0u);
    EXPECT_TRUE(screen.shown.empty());
    EXPECT_EQ(help.ShowByKey(0, fits.c_str(), &listener, 1, nullptr), 1u);
    ASSERT_EQ(screen.shown.size(), 1u);
    EXPECT_EQ(screen.shown[0].titleText, u"") << "an absent key gives an empty text";
}

} // namespace helpdialog_test
