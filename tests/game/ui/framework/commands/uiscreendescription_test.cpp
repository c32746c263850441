// Screens described in the program: the message dialog's text byte for byte, the player's digit on ids and
// "getloc:" names, both passes agreeing, and the descriptions that stop the walk (sent as far as written).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "heap_test_support.h"
#include "ui/framework/commands/uiscreendescriptionloader.h"
#include "ui/framework/commands/uiscreendescriptions.h"
#include "ui/framework/host/jotviewer.h"

namespace uiscreendescription_test {

// Filled by the callFunction entry that SetUp installs, one element for each call: the function's
// name first, then its arguments. It is a global because the lambda captures nothing and so has no
// other way to reach it.
std::vector<std::vector<std::string>> gCalls;

// The expected text for player 0, written by hand, with the digit 0 in front of each MDI id and
// behind each "getloc:". The player 1 text is derived from it in the first test, so a changed
// description needs a change in this one place.
const char kMDIForPlayer0[] =
    "<scrn><scrnid>0MDI</scrnid><plyr>0</plyr><x>0</x><y>0</y><w>640</w><h>448</h><vis>0</vis><subscrn>"
    "<subscrnid>0MDI_swf_container</subscrnid><x>0</x><y>0</y><swf><swfid>0MDI_swf</swfid><x>0</x><y>0</y>"
    "<swffn>q7x_comp_dialogbox.swf</swffn></swf></subscrn><shdr><shdrid>0MDI_icon_bg_shdr</shdrid><type>2D</type>"
    "<x>32</x><y>32</y><w>32</w><h>32</h></shdr><shdr><shdrid>0MDI_icon_shdr</shdrid><type>2D</type><x>32</x>"
    "<y>32</y><w>32</w><h>32</h></shdr><txt><txtid>0MDI_title</txtid><txtalgn>left</txtalgn><strvar>getloc:"
    "0MDI_title</strvar><x>24</x><y>24</y><w>250</w><clr>0x050671</clr><fnt>15</fnt></txt><txt><txtid>0MDI_body"
    "</txtid><strvar>getloc:0MDI_body</strvar><x>24</x><y>38</y><w>250</w><fnt>13</fnt><clr>0x050671</clr></txt>"
    "</scrn>";

class DescriptionTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        // The entries in force are kept before they are replaced, for TearDown to put back. The
        // recorder goes in before the host is created and the list is emptied last, so calls made
        // during creation don't count in a test.
        mSaved = JotViewer::GetPlayerEntries();
        JotPlayerEntries entries = {};
        entries.callFunction = [](const char* name, char*, const char*, u32 count, const char* const* args) {
            std::vector<std::string> call{name};
            call.insert(call.end(), args, args + count);
            gCalls.push_back(call);
        };
        JotViewer::SetPlayerEntries(entries);
        mHost = JotViewer::Create();
        // No movie is loaded in this fixture, so the host is marked by hand as having one.
        // TearDown takes the mark back before it destroys the host.
        mHost->movieLoaded = 1;
        gCalls.clear();
    }
    void TearDown() override
    {
        mHost->movieLoaded = 0;
        // Destroyed while the recorder is still installed, so a call made on the way out goes to
        // gCalls and not to the entries that were in place before the test.
        JotViewer::Destroy();
        JotViewer::SetPlayerEntries(mSaved);
    }
    // Both passes over a description: the written text, and whether the buffer of size + 1 held it exactly.
    static std::string Written(const char* const* d, u32 player, u32* size = nullptr, u32* result = nullptr)
    {
        // One loader does both passes: the first only adds up the size, which then gives the
        // length of the buffer for the second. The player has to be set before the first pass,
        // since the description is sized as it will be written for that player.
        UIScreenDescriptionLoader loader;
        loader.SetPlayer(player);
        loader.ParseScreen(d, UIScreenDescriptionLoader::kSize);
        // Filled with a byte other than zero, so a terminator that was not written shows. For a
        // text of 176 characters the buffer has 177 bytes, and the last of them must have turned
        // from 0x7F to 0.
        std::vector<char> buffer(loader.Size() + 1, '\x7F');
        loader.SetOutput(buffer.data());
        const u32 r = loader.ParseScreen(d, UIScreenDescriptionLoader::kWrite);
        // Read after the write pass, so a second pass that altered the size would fail the
        // callers' comparisons.
        if (size)
            *size = loader.Size();
        if (result)
            *result = r;
        EXPECT_EQ(buffer.back(), '\0') << "the terminator takes the last byte";
        return std::string(buffer.data());
    }
    JotViewer*       mHost = nullptr;
    JotPlayerEntries mSaved{};
};

TEST_F(DescriptionTest, TheMessageDialogIsSentAsTheWorkedExample)
{
    const UIScreenDescription* mdi = UIFindScreenDescription("MDI");
    ASSERT_NE(mdi, nullptr);
    // Load goes through sizing, writing and sending by itself. The recorded call is the function's
    // name, the verb, the text and a last argument, here "0".
    UIScreenDescriptionLoader().Load(mdi->texts, 0, 0);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], (std::vector<std::string>{"cmdProc", "LoadWidget", kMDIForPlayer0, "0"}));
    // For player 1 every id and "getloc:" name carries a 1; the player element still says 0.
    std::string forPlayer1 = kMDIForPlayer0;
    // The digit stands one past the '>' that is found. A replaced place no longer matches, and
    // "<plyr>0<" and "<x>0<" don't match because no MDI follows their 0. The "getloc:" names have
    // a ':' before the digit, so they need the second loop, where the digit is 7 characters on,
    // the length of "getloc:".
    for (size_t at = 0; (at = forPlayer1.find(">0MDI", at)) != std::string::npos; ++at)
        forPlayer1[at + 1] = '1';
    for (size_t at = 0; (at = forPlayer1.find("getloc:0", at)) != std::string::npos; ++at)
        forPlayer1[at + 7] = '1';
    EXPECT_EQ(Written(mdi->texts, 1), forPlayer1);
    EXPECT_NE(forPlayer1.find("<plyr>0</plyr>"), std::string::npos);
}

TEST_F(DescriptionTest, EveryDescriptionWalksToItsEndForBothPlayersAndThePassesAgree)
{
    // The exact count is held here, so a description added to or dropped from the table has to be
    // noted in this test as well.
    ASSERT_EQ(UIScreenDescriptionCount(), 17u);
    for (u32 i = 0; i < UIScreenDescriptionCount(); ++i) {
        const UIScreenDescription* d = UIScreenDescriptionAt(i);
        for (u32 player : {0u, 1u}) {
            u32 size = 0, result = 0;
            const std::string text = Written(d->texts, player, &size, &result);
            EXPECT_EQ(result, 1u) << d->prefix << " " << player;
            EXPECT_EQ(text.size(), size) << d->prefix << " " << player;
            // The closing tag has 7 characters, so its last occurrence must begin 7 before the
            // end: nothing may follow it.
            EXPECT_EQ(text.rfind("</scrn>"), text.size() - 7) << d->prefix;
        }
    }
    // The index one past the last and an unknown prefix both answer null, which is how a caller
    // learns that there is no such description.
    EXPECT_EQ(UIScreenDescriptionAt(UIScreenDescriptionCount()), nullptr);
    EXPECT_EQ(UIFindScreenDescription("XYZ"), nullptr);
}

TEST_F(DescriptionTest, TheIdsSourcesFilesAndButtonsOthersReferToAreThere)
{
    // Each piece is looked for in the text for player 1. Ids, button variables and "getloc:" names
    // therefore carry a 1, while "qd:" sources, movie file names and button names stand as they
    // are in the description.
    const struct {
        const char* prefix;
        const char* piece;   // in the text written for player 1
    } cases[] = {
        {"M2U", "<strvar>getloc:1MU_Development_Menu</strvar>"},
        {"M2U", "<txtid>1M2U_List_15</txtid>"},
        {"CRD", "<setvar>1CRD_end_credits</setvar>"},
        {"BBH", "<strvar>qd:NewUIStrings::money</strvar>"},
        {"G2D", "<txtid>1G2D_btn2_select</txtid><strvar>qd:NewUIStrings::button_08</strvar>"},
        {"G2D", "<btnname>CANCEL</btnname><setvar>1G2D_CANCEL_BUTTON</setvar>"},
        {"M2M", "<txtid>1M2M_item_btn7</txtid>"},
        {"H2D", "<btnname>PAUSE</btnname><setvar>1H2D_PAUSE</setvar>"},
        {"CXM", "<swffn>q7x_comp_hourglass.swf</swffn>"},
        {"CXM", "<subscrnid>1CXM_text1</subscrnid><x>410</x><y>375</y>"},
        {"CXM", "<shdrid>1CXM_arrow_down</shdrid><type>2D</type><x>616</x><y>416</y><w>16</w><h>16</h><vis>0</vis>"},
        {"MOD", "<strvar>qd:HUDStrings::time</strvar>"},
        {"MOD", "<swffn>q7x_comp_hud_ff.swf</swffn>"},
        {"MOT", "<strvar>qd:NewUIStrings::room</strvar>"},
        {"SKL", "<strvar>qd:PDAStrings::skill_cleaning</strvar>"},
        {"WAF", "<shdrid>1WAF_shdr61</shdrid>"},
        {"WAF", "<mskid>1WAF_mask_bottom</mskid>"},
        {"ACT", "<shdrid>1ACT_shdr17</shdrid>"},
        {"INT", "<strvar>qd:NewUIStrings::callout_goodbye</strvar>"},
        {"FCM", "<shdrid>1FCM_fire</shdrid>"},
        {"ITB", "<strvar>getloc:1ITB_text</strvar>"},
        {"ITB", "<shdrid>1ITB_bubble_shdr2</shdrid><type>2D</type><x>218</x><y>161</y><w>43</w><h>43</h>"},
        {"RMD", "<setvar>1RMD_SELECT_BUTTON</setvar>"},
    };
    for (const auto& c : cases) {
        const UIScreenDescription* d = UIFindScreenDescription(c.prefix);
        ASSERT_NE(d, nullptr) << c.prefix;
        EXPECT_NE(Written(d->texts, 1).find(c.piece), std::string::npos) << c.prefix << " " << c.piece;
    }
}

TEST_F(DescriptionTest, IdsButtonVariablesAndGetlocNamesTakeThePlayersDigit)
{
    // Tags and values are separate strings and a null ends the list. The description gives 1 as
    // its player and is written for player 1, yet the expected text has 0 there: that element's
    // value is not taken from either.
    const char* const test[] = {"<scrn>", "<scrnid>", "TST", "</scrnid>", "<plyr>", "1", "</plyr>", "<txt>",
                                "<txtid>", "TST_a", "</txtid>", "<strvar>", "getloc:TST_a", "</strvar>", "</txt>",
                                "<btn>", "<btnname>", "SELECT", "</btnname>", "<setvar>", "TST_X_BUTTON",
                                "</setvar>", "</btn>", "</scrn>", nullptr};
    const std::string expected = "<scrn><scrnid>1TST</scrnid><plyr>0</plyr><txt><txtid>1TST_a</txtid><strvar>"
                                 "getloc:1TST_a</strvar></txt><btn><btnname>SELECT</btnname><setvar>1TST_X_BUTTON"
                                 "</setvar></btn></scrn>";
    // Checks the hand-written text itself, so that the 176 compared with the loader's size below
    // is a number counted independently of the loader.
    ASSERT_EQ(expected.size(), 176u);
    u32 size = 0;
    EXPECT_EQ(Written(test, 1, &size), expected);
    EXPECT_EQ(size, 176u);
    UIScreenDescriptionLoader().Load(test, 1, 1);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0], (std::vector<std::string>{"cmdProc", "LoadWidget", expected, "1"}));
    // A scroll pane's id and a qd: source take no digit.
    const char* const pane[] = {"<scrn>", "<spane>", "<spaneid>", "P", "</spaneid>", "</spane>", "<txt>",
                                "<strvar>", "qd:NewUIStrings::money", "</strvar>", "</txt>", "</scrn>", nullptr};
    EXPECT_EQ(Written(pane, 1), "<scrn><spane><spaneid>P</spaneid></spane><txt><strvar>qd:NewUIStrings::money"
                                "</strvar></txt></scrn>");
}

TEST_F(DescriptionTest, AnInvalidDescriptionStopsTheWalkAndIsSentAsFarAsWritten)
{
    // In order: an unknown tag, of which nothing is written; a closing tag where a value is due; a
    // second value; a value between two elements; and a list that ends inside an element. The
    // expected text holds what came before the faulty string.
    const struct {
        std::vector<const char*> texts;
        const char*              written;
    } cases[] = {
        {{"<scrn>", "<foo>", "1", "</foo>", "</scrn>", nullptr}, "<scrn>"},
        {{"<scrn>", "<x>", "</x>", "</scrn>", nullptr}, "<scrn><x>"},
        {{"<scrn>", "<x>", "1", "2", "</x>", "</scrn>", nullptr}, "<scrn><x>1"},
        {{"<scrn>", "<x>", "1", "</x>", "3", "</scrn>", nullptr}, "<scrn><x>1</x>"},
        {{"<scrn>", "<x>", "1", nullptr}, "<scrn><x>1"},   // ended inside an element
    };
    for (const auto& c : cases) {
        // The result starts at 1, so the 0 expected below must have come from the walk.
        u32 size = 0, result = 1;
        EXPECT_EQ(Written(c.texts.data(), 0, &size, &result), c.written);
        EXPECT_EQ(result, 0u) << c.written;
        EXPECT_EQ(size, std::string(c.written).size()) << "the sizing pass stops at the same place";
    }
    gCalls.clear();
    // A failed walk does not hold back the call: the part written so far is sent. Index 2 is the
    // text, after the function's name and the verb.
    UIScreenDescriptionLoader().Load(cases[0].texts.data(), 0, 0);
    ASSERT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(gCalls[0][2], "<scrn>");
    // A description that does not start with a screen does nothing.
    const char* const notAScreen[] = {"<txt>", "x", "</txt>", nullptr};
    UIScreenDescriptionLoader loader;
    // Here not even the first tag is counted, unlike the cases above, where "<scrn>" had been
    // accepted before the walk stopped.
    EXPECT_EQ(loader.ParseScreen(notAScreen, UIScreenDescriptionLoader::kSize), 0u);
    EXPECT_EQ(loader.Size(), 0u);
}

} // namespace uiscreendescription_test
