// The catalogue's texts from the registry's string tables: the tab's name and the tool callout, the locked
// entry's message, the help page of each state, the fire-code warnings' bodies, and the sell and delete
// questions.
#include "../registry/registry_fixture.h"
#include "../support/recording_dialog_screen.h"
#include "buildbuy/pcttarget.h"
#include <cstring>
#include "catalogue_fixture.h"
#include "lot/houserating.h"
#include "registry/gameoptions.h"
#include "simulator/world/lotflowstate.h"

namespace pcttexts_test {

using catalogue_fixture::TypeSpec;

// Stands up the game's registry over in-memory string tables and reads the texts back from a real
// PCTTarget in two ways: by asking it for a localizable by name, and by looking at what the
// recording dialog screen was last shown. SetUp installs the globals and the UI; each test then
// creates its own catalogue, after adding the types it wants listed. The tests drive the catalogue
// with variables alone, so the order of the calls is the state under test: a tab is chosen first,
// then an entry or the help. TearDown takes the catalogue down before the globals it was created
// over.
class PCTTexts : public registrytest::RegistryFixture {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        std::vector<std::pair<std::string, std::u16string>> pda = {
            {"cat_tab_seating", u"Seating"},          {"cat_tab_walls", u"Walls"},
            {"inv_callout_grab_mode", u"Grab"},       {"inv_callout_tool_mode", u"Tool"},
            {"cat_locked_msg", u"Locked"},            {"cat_sell_dialog_title", u"Sell?"},
            {"inv_add_reject_delete_title", u"Delete?"}};
        // Each help title's text is the key without "_title", so a dialog's title tells which page
        // was chosen. The iterator pair widens the key one char at a time, which holds for plain
        // ASCII.
        for (const char* key : {"cat_buy_help", "cat_build_cat_help", "cat_grab_help", "cat_build_help",
                                "cat_removal_help"})
            pda.push_back({std::string(key) + "_title", std::u16string(key, key + std::strlen(key))});
        gGameRegistry = &WithUIText(
            {registrytest::Strings("PDAStrings", pda),
             registrytest::Strings("NewUIStrings", {{"firecode_dialog_title", u"Fire code"},
                                                    {"firecode_text_1", u"one"},
                                                    {"firecode_text_2", u"two"},
                                                    {"firecode_text_3", u"three"},
                                                    {"ok", u"OK"},
                                                    {"yes", u"Yes"},
                                                    {"no", u"No"},
                                                    {"close_help", u"Close"}})});
        gGameOptions = &gGameRegistry->GetOptions();
        // The fire-code test needs a full house to be refused, so building past the limit is
        // switched off explicitly.
        gGameOptions->enable_build_past_fire_code = 0;
        gObjectDatabase = &database;
        gWorldGlobals = &globals;
        recorder = std::make_unique<RecordedMovieCalls>();
        UIDB::Create();
        screens = std::make_unique<UIScreenManager>();
    }
    void TearDown() override
    {
        // The catalogue goes first, while the screens, the UIDB and the world globals still exist;
        // the rest follows in the reverse order of SetUp.
        catalogue.reset();
        screens.reset();
        UIDB::Destroy();
        recorder.reset();
        gWorldGlobals = nullptr;
        gObjectDatabase = nullptr;
        RegistryFixture::TearDown();
        // These hooks are static and would outlive the fixture, so empty ones are put back for the
        // tests that follow.
        RegistrySelection::SetHooks(RegistrySelectionHooks{});
        RegistrySelection::SetObjectHooks(RegistrySelection::RegistryObjectHooks{});
        gQuickDataSet.PurgeAll();
        gQuickDataSet.Shutdown();
    }
    std::u16string Text(const char* name)
    {
        // The caller owns the returned buffer: the text is copied out before the buffer is freed.
        // A null answer becomes "(null)", so a missing text shows up as a failed comparison.
        char16_t* answer = catalogue->GetLocalizable(name);
        std::u16string text = answer ? answer : u"(null)";
        JotViewer::Free(answer);
        return text;
    }
    // back() on an empty vector is undefined, so having no dialog yields a marker that matches no
    // title.
    std::u16string LastTitle() const { return dialogs.shown.empty() ? u"(none)" : dialogs.shown.back().titleText; }

    ObjectDatabase database;
    // AddType is handed a bare pointer to these bytes, so they live in the fixture and stay valid
    // through the test body and TearDown.
    std::vector<u8> record;
    buildbuy_fixture::FundsGlobals globals;
    std::unique_ptr<RecordedMovieCalls> recorder;
    std::unique_ptr<UIScreenManager>    screens;
    RecordingDialogScreen dialogs;
    std::unique_ptr<PCTTarget> catalogue;
};

// The help page depends on the mode, on whether the catalogue is shown and on the tool behind it.
// Mode 0 gives the buy page when shown and the grab page when hidden; mode 1 gives its catalogue
// page when shown, and when hidden the build page for an accepted entry or the removal page
// without one.
TEST_F(PCTTexts, TabNamesCalloutsAndHelpPagesByState)
{
    catalogue = std::make_unique<PCTTarget>(0, 0);
    catalogue->SetVariable("PCT_CurrTab", "0");
    EXPECT_EQ(Text("PCT_TabName"), u"Seating");
    EXPECT_EQ(Text("PCT_PlaceButton"), u"Grab");
    catalogue->SetVariable("PCT_ShowHelp", "1");
    EXPECT_EQ(LastTitle(), u"cat_buy_help");
    // Answers the open dialog before the next page is asked for.
    dialogs.Answer(0);
    catalogue->SetVariable("PCT_SetVisible", "0");
    catalogue->SetVariable("PCT_ShowHelp", "1");
    EXPECT_EQ(LastTitle(), u"cat_grab_help");
    dialogs.Answer(0);

    // Without this reset the new catalogue would be constructed before the assignment destroyed
    // the old one, and two would exist at once.
    catalogue.reset();
    catalogue = std::make_unique<PCTTarget>(1, 0);
    catalogue->SetVariable("PCT_CurrTab", "0");
    EXPECT_EQ(Text("PCT_TabName"), u"Walls");
    EXPECT_EQ(Text("PCT_PlaceButton"), u"Tool");
    catalogue->SetVariable("PCT_ShowHelp", "1");
    EXPECT_EQ(LastTitle(), u"cat_build_cat_help");
    dialogs.Answer(0);
    catalogue->SetVariable("PCT_Accept", "1");       // the plain wall: a tool with an entry
    catalogue->SetVariable("PCT_HideCallback", "");
    catalogue->SetVariable("PCT_ShowHelp", "1");
    EXPECT_EQ(LastTitle(), u"cat_build_help");
    dialogs.Answer(0);
    // Shown again first, so that tool mode is entered from the catalogue with no entry accepted,
    // which is the removal case.
    catalogue->SetVariable("PCT_ShowCallback", "");
    catalogue->SetVariable("PCT_EnterToolMode", "1");
    catalogue->SetVariable("PCT_HideCallback", "");
    catalogue->SetVariable("PCT_ShowHelp", "1");
    EXPECT_EQ(LastTitle(), u"cat_removal_help");
}

TEST_F(PCTTexts, ALockedEntryShowsTheLockedMessage)
{
    TypeSpec spec;
    spec.id = 0x801;
    spec.functionFlags = 1;
    spec.unlockPoints = 15;
    record = spec.Record();
    database.AddType(record.data(), "type", "file", nullptr, 1, nullptr);
    catalogue = std::make_unique<PCTTarget>(0, 0);
    catalogue->SetVariable("PCT_CurrTab", "0");
    EXPECT_EQ(Text("PCT_ObjDescription"), u"?") << "unlocked: its catalogue text (a type without texts has \"?\")";
    // Lock it by hand: the unlock record of family 1 is the neighbourhood's, which this world lacks.
    const_cast<CatalogEntry&>(catalogue->GetEntries()[0]).locked = 1;
    // The lock is looked at on each request: changing the entry is enough, with no new choice of
    // tab.
    EXPECT_EQ(Text("PCT_ObjDescription"), u"Locked");
}

TEST_F(PCTTexts, FireCodeWarningsNameTheirText)
{
    // The text of an Accept refused at the limit.
    HouseRating rating;
    ModelStats full;
    // Models at the limit itself bring the usage to 1.0, the point where Accept is refused.
    full.models = HouseRating::kModelLimit;
    rating.Rate(full, 0);
    gLotFlowState.rating = &rating;
    TypeSpec spec;
    spec.id = 0x900;
    spec.functionFlags = 1;
    record = spec.Record();
    database.AddType(record.data(), "type", "file", nullptr, 1, nullptr);
    catalogue = std::make_unique<PCTTarget>(0, 0);
    catalogue->SetVariable("PCT_CurrTab", "0");
    ASSERT_GE(gGameRegistry->GetFireCodeUsage(1), 1.0f);
    // Without a selected entry, Accept would say nothing about the fire code.
    ASSERT_NE(catalogue->SelectedEntry(), nullptr);
    catalogue->SetVariable("PCT_Accept", "1");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].titleText, u"Fire code");
    // Each warning body has a word of its own, so this proves that firecode_text_3 was picked.
    EXPECT_EQ(dialogs.shown[0].bodyText, u"three");
    EXPECT_EQ(dialogs.shown[0].selectionText[0], u"OK");
    EXPECT_EQ(dialogs.shown[0].autoCloseEnabled, 0);
    // The rating is a local, while the catalogue lives on until TearDown, so the global lets go of
    // it here.
    gLotFlowState.rating = nullptr;
}

} // namespace pcttexts_test
