// The build and buy HUD: each tool mode's name, the price and the piggy bank sent only when they change (the
// price kept from the start but sent only once the movie has asked), the funds written to "dovrelins" only
// when they change for any HUD and only with player one's selection, and the show and hide fades with the fire-code meter beside them.
#include "buildbuy_fixture.h"
#include "buildbuy/bbhtarget.h"
#include "buildbuy/fcmtarget.h"
#include "../registry/registry_fixture.h"
#include "foundation/fixedstring.h"
#include "registry/consoletext.h"
#include "simulator/people/person.h"
#include "simulator/world/registryselection.h"
#include "ui/framework/registries/uitexthelpers.h"

namespace bbhtarget_test {

using buildbuy_fixture::BuildBuyWorld;
using buildbuy_fixture::Calls;

// Plays the movie's part towards the HUD, asking for its variables and reporting finished fades,
// then checks the recorded movie calls and the text left in UIDB. Take() hands over the calls made
// so far and starts afresh, so a test drops the setup's calls before judging its own. The price
// and the fades wait until the movie has asked for "0BBH_exists", which Load() does. The last
// funds written are static and shared by the HUDs, so they are reset before a test relies on them.
// The second fixture runs the same HUD on the registry's real text tables.
std::u16string UIDBText(const char* name)
{
    const char16_t* text = UIDB::GetString(name);
    return text ? std::u16string(text) : std::u16string();
}

class BBHTest : public BuildBuyWorld {
protected:
    void SetUp() override
    {
        BuildBuyWorld::SetUp();
        // The value outlives a HUD: if an earlier test had left the same funds behind, UpdateMoney
        // would see no change and write nothing.
        BBHTarget::ResetSharedFunds();
        hud = std::make_unique<BBHTarget>(1);
        Take();   // the screens' loads
    }
    void TearDown() override
    {
        // The HUD closes its screens when it goes, so it must go while the world's screen manager
        // still stands.
        hud.reset();
        BBHTarget::ResetSharedFunds();
        BuildBuyWorld::TearDown();
    }
    // The answer does not matter here; the question is what marks the movie as loaded.
    void Load() { Ask(*hud, "0BBH_exists"); }

    std::unique_ptr<BBHTarget> hud;
    Person                     person;
};

TEST_F(BBHTest, TheHudOpensItsScreenForPlayerOneAndMakesItsMeter)
{
    EXPECT_EQ(hud->GetPlayer(), 1u);
    EXPECT_TRUE(screens->IsScreenOpen(BBHTarget::kScreen));
    ASSERT_NE(hud->GetMeter(), nullptr);
    EXPECT_TRUE(screens->IsScreenOpen(FCMTarget::kScreen));
    EXPECT_EQ(Ask(*hud, "0BBH_exists"), "loaded");
    EXPECT_EQ(Ask(*hud, "0BBH_other"), "");
    EXPECT_EQ(Text(*hud, "0BBH_money"), u"");
    // The meter belongs to the HUD, so dropping the HUD has to remove both screens.
    hud.reset();
    EXPECT_TRUE(screens->IsScreenRemoving(BBHTarget::kScreen));
    EXPECT_TRUE(screens->IsScreenRemoving(FCMTarget::kScreen));
}

TEST_F(BBHTest, SetPriceSendsOnlyOnceLoadedAndOnAChange)
{
    hud->SetPrice(250);
    EXPECT_EQ(hud->GetPrice(), 250) << "kept for the movie to read once it is in";
    EXPECT_TRUE(Take().empty()) << "nothing sent before the movie asked";
    Load();
    char16_t kept[kUIMoneyUnits] = {};
    // The expected text comes from the same formatter, so this test does not depend on the money
    // patterns in use.
    UIFormatMoney(250, kept, kUIMoneyUnits, 1);
    EXPECT_EQ(Text(*hud, "0BBH_price"), std::u16string(kept)) << "the text the show's reflow has the movie read";
    // The comparison is with the kept price, not with what was sent: the movie has to read 250 by
    // itself, and repeating it brings no command.
    hud->SetPrice(250);
    EXPECT_TRUE(Take().empty()) << "the kept price is not sent again";
    hud->SetPrice(300);
    hud->SetPrice(300);
    Calls calls = Take();
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_EQ(CallsWith(calls, {"Reflow", "<id>0BBH_price</id><fnt>12</fnt>"}).size(), 1u)
        << testing::PrintToString(calls);
    EXPECT_EQ(hud->GetPrice(), 300);
    // The text is the money with its symbol, as the UI formats it.
    char16_t expected[kUIMoneyUnits] = {};
    UIFormatMoney(300, expected, kUIMoneyUnits, 1);
    EXPECT_EQ(Text(*hud, "0BBH_price"), std::u16string(expected));
}

TEST_F(BBHTest, TheSameModeOrPiggyStateTwiceSendsOneCommand)
{
    // There is no Load() before this: unlike the price, the mode and the piggy bank are sent
    // without waiting for the movie.
    hud->SetMode(3);
    hud->SetMode(3);
    hud->SetMode(0);
    hud->SetPiggyVisible(1);
    hud->SetPiggyVisible(1);
    const Calls calls = Take();
    EXPECT_EQ(CallsWith(calls, {"Reflow", "<id>0BBH_mode</id><fnt>16</fnt>"}).size(), 2u);
    EXPECT_EQ(CallsWith(calls, {"Reflow", "<id>0BBH_piggy</id><vis>1</vis>"}).size(), 1u);
    // Two modes and one piggy state; the repeated values added nothing.
    EXPECT_EQ(calls.size(), 3u);
}

TEST_F(BBHTest, TheFundsAreWrittenOnlyWithPlayerOnesSelectionAndOnlyWhenTheyChange)
{
    globals.funds = 1500;
    hud->UpdateMoney();
    EXPECT_EQ(UIDBText("dovrelins"), u"") << "nobody selected";
    // The shared value must stay unset while nobody is selected. Had 1500 been stored here, the
    // update after the selection would see no change and the text would never be written.
    EXPECT_EQ(BBHTarget::GetSharedFunds(), BBHTarget::kNoFundsYet);
    // Index 0 is player one's selection, whichever player the HUD itself was made for.
    gTheGameRegistry.SetPlayerSelection(0, &person);
    Take();
    hud->UpdateMoney();
    char16_t buffer[kUIMoneyUnits] = {};
    FixedWString expected(buffer, s32(kUIMoneyUnits));
    FormatMoney(1500, expected, 0);
    EXPECT_EQ(UIDBText("dovrelins"), std::u16string(expected.CStr()));
    EXPECT_EQ(CallsWith(Take(), {"Reflow", "<id>0BBH_money</id><fnt>12</fnt>"}).size(), 1u);
    // A new HUD with the funds unchanged rebuilds nothing: the last value is every HUD's.
    UIDB::SetString("dovrelins", u"kept");
    // The text was replaced by a marker first, so a rewrite of the same 1500 would show even
    // though the amount is equal.
    hud = std::make_unique<BBHTarget>(0);
    Take();
    hud->UpdateMoney();
    EXPECT_EQ(UIDBText("dovrelins"), u"kept");
    EXPECT_TRUE(CallsWith(Take(), {"BBH_money"}).empty());
    globals.funds = 1200;
    hud->UpdateMoney();
    EXPECT_EQ(BBHTarget::GetSharedFunds(), 1200);
    // A real change, from 1500 to 1200, overwrites the marker, which shows that the new HUD does
    // write funds.
    EXPECT_NE(UIDBText("dovrelins"), u"kept");
}

TEST_F(BBHTest, TheShowFadesInWithThePriceFontForgetsThePiggyAndShowsTheMeter)
{
    SetUsage(0.625f);
    hud->SetPiggyVisible(1);
    hud->Show();
    // Show() only records the wish and Update() starts the fade, so a show asked for too early is
    // carried out by the first Update() after the load.
    hud->Update();
    EXPECT_TRUE(CallsWith(Take(), {"Tween"}).empty()) << "nothing before the movie asked";
    Load();
    hud->Update();
    Calls calls = Take();
    // The HUD is made visible and the price set in one command, ahead of the fade.
    EXPECT_EQ(CallsWith(calls, {"Reflow", "<id>0BBH</id><vis>1</vis><id>0BBH_price</id><fnt>12</fnt>"}).size(), 1u)
        << testing::PrintToString(calls);
    EXPECT_EQ(CallsWith(calls, {"Tween", "<id>0BBH</id><dur>250</dur>", "0BBH_show_callback", "<alpha>100</alpha>"})
                  .size(),
              1u);
    EXPECT_EQ(CallsWith(calls, {"Reflow", "<id>0FCM</id><vis>1</vis><x>64</x>", "<h>103</h><y>275</y>"}).size(), 1u)
        << "the meter laid out";
    // If the old state were remembered, the SetPiggyVisible(1) below would count as a repeat and
    // send nothing.
    EXPECT_EQ(hud->IsPiggyVisible(), 0u) << "forgotten";
    EXPECT_EQ(hud->GetMeter()->IsWanted(), 1u);
    hud->SetPiggyVisible(1);
    EXPECT_EQ(CallsWith(Take(), {"Reflow", "<id>0BBH_piggy</id><vis>1</vis>"}).size(), 1u) << "sent again";
    // A hide during the fade waits for its callback.
    hud->Hide();
    // The show fade is still running, so the hide stays pending; the callback below ends the fade,
    // and the next Update() starts the hide.
    hud->Update();
    EXPECT_TRUE(Take().empty());
    hud->SetVariable("0BBH_show_callback", "");
    EXPECT_EQ(hud->IsVisible(), 1u);
    hud->Update();
    calls = Take();
    EXPECT_EQ(CallsWith(calls, {"Tween", "<id>0BBH</id>", "0BBH_hide_callback", "<alpha>0</alpha>"}).size(), 1u);
    EXPECT_EQ(hud->GetMeter()->IsWanted(), 0u);
    hud->SetVariable("0BBH_hide_callback", "");
    // The HUD is switched off only when the hide callback arrives; until then it must stay visible
    // for the fade to be seen.
    EXPECT_EQ(CallsWith(Take(), {"Reflow", "<id>0BBH</id><vis>0</vis>"}).size(), 1u);
    EXPECT_EQ(hud->IsVisible(), 0u);
}

TEST_F(BBHTest, TheMoneyUpdateFillsTheMeterOnlyWhileTheHudIsWanted)
{
    SetUsage(0.25f);
    Load();
    hud->Show();
    hud->Update();
    FCMTarget& meter = *hud->GetMeter();
    // The meter is a movie of its own: it needs its own load question, an update to start its show
    // fade and the callback that ends it before it can be tested for bar changes.
    Ask(meter, "0FCM_exists");
    meter.Update();
    meter.SetVariable("0show_callback_FCM", "");
    Take();
    SetUsage(0.625f);
    // No Update() follows, so no hide has started yet; being unwanted is enough to keep the meter
    // from being filled.
    hud->Hide();
    hud->UpdateMoney();
    EXPECT_TRUE(CallsWith(Take(), {"FCM_fullbar"}).empty());
    hud->Show();
    hud->UpdateMoney();
    // The change from 0.25 to 0.625 was not used up by the skipped update, so the bar still moves
    // once the HUD is wanted again.
    EXPECT_EQ(CallsWith(Take(), {"Tween", "<id>0FCM_fullbar</id><dur>255</dur>"}).size(), 1u);
}

} // namespace bbhtarget_test

// The tool names come from the "PDAStrings" table of the registry's texts, the money texts from its patterns.
namespace bbhtarget_text_test {

class BBHTexts : public registrytest::RegistryFixture {
protected:
    void TearDown() override
    {
        // Taken down in the reverse of the order in which the test builds them: the HUD before its
        // screens, and the recorder last, so that calls made while closing still have somewhere to
        // go.
        hud.reset();
        screens.reset();
        UIDB::Destroy();
        recorder.reset();
        RegistryFixture::TearDown();
        // The registry's start hooked the selection into itself: its hooks go with it.
        RegistrySelection::SetHooks(RegistrySelectionHooks{});
        RegistrySelection::SetObjectHooks(RegistrySelection::RegistryObjectHooks{});
        gQuickDataSet.PurgeAll();
        gQuickDataSet.Shutdown();
    }
    std::unique_ptr<RecordedMovieCalls> recorder;
    std::unique_ptr<UIScreenManager>    screens;
    std::unique_ptr<BBHTarget>          hud;
    buildbuy_fixture::FundsGlobals      globals;
    Person                              person;
};

TEST_F(BBHTexts, EachModeShowsItsToolsNameThePriceItsSymbolAndTheFundsTheirs)
{
    std::vector<std::pair<std::string, std::u16string>> texts;
    // Each tool text ends in its mode's digit, so a key paired with the wrong mode gives a visibly
    // different answer.
    for (s32 mode = 0; mode < BBHTarget::kModes; ++mode)
        texts.push_back({BBHTarget::kModeKeys[mode], u"tool " + std::u16string(1, char16_t(u'0' + mode))});
    // Patterns with and without the symbol are both supplied, so the results below show which kind
    // the price and the funds use.
    gGameRegistry = &WithUIText({registrytest::Strings("PDAStrings", texts),
                                 registrytest::Strings("NewUIStrings", {{"money_less_than_1000", u"$<100s>"},
                                                                        {"money_greater_than_999", u"$<1000s>,<100s>"},
                                                                        {"money_less_than_1000_no_symbol", u"<100s>"},
                                                                        {"money_greater_than_999_no_symbol",
                                                                         u"<1000s>,<100s>"}})});
    recorder = std::make_unique<RecordedMovieCalls>();
    UIDB::Create();
    screens = std::make_unique<UIScreenManager>();
    hud = std::make_unique<BBHTarget>(0);
    // The mode number indexes the key table, so the keys are spelled out here in order; swapping
    // two would show the wrong tool's name.
    const char* keys[] = {"cat_mode_place",     "cat_mode_grab",        "cat_tool_wall",         "cat_tool_floor",
                          "cat_tool_wallpaper", "cat_tool_wall_remove", "cat_tool_floor_remove",
                          "cat_tool_wallpaper_remove"};
    for (s32 mode = 0; mode < BBHTarget::kModes; ++mode) {
        EXPECT_STREQ(BBHTarget::kModeKeys[mode], keys[mode]);
        hud->SetMode(mode);
        char16_t* answer = hud->GetLocalizable("0BBH_mode");
        EXPECT_EQ(std::u16string(answer), u"tool " + std::u16string(1, char16_t(u'0' + mode))) << mode;
        // The answer is a buffer handed to the caller, who must free it through JotViewer.
        JotViewer::Free(answer);
    }
    // One past the last of the eight keys: the answer is an empty text that still has to be freed,
    // not a null pointer.
    hud->SetMode(8);
    char16_t* answer = hud->GetLocalizable("0BBH_mode");
    EXPECT_EQ(std::u16string(answer), u"") << "another mode names nothing";
    JotViewer::Free(answer);

    // The price with its symbol; the funds without it, into "dovrelins".
    JotViewer::Free(hud->GetVariable("0BBH_exists"));
    hud->SetPrice(300);
    answer = hud->GetLocalizable("0BBH_price");
    // 300 is below 1000, so the pattern "$<100s>" applies and gives "$300".
    EXPECT_EQ(std::u16string(answer), u"$300");
    JotViewer::Free(answer);
    BBHTarget::ResetSharedFunds();
    globals.funds = 1500;
    gWorldGlobals = &globals;
    gGameRegistry->SetPlayerSelection(0, &person);
    hud->UpdateMoney();
    // 1500 splits into 1 and 500, and "<1000s>,<100s>" without the symbol joins them as "1,500".
    EXPECT_EQ(std::u16string(UIDB::GetString("dovrelins")), u"1,500");
    // The selection and the globals point at members of this fixture, so both are cleared before
    // those members are destroyed.
    gGameRegistry->SetPlayerSelection(0, nullptr);
    gWorldGlobals = nullptr;
    BBHTarget::ResetSharedFunds();
}

} // namespace bbhtarget_text_test
