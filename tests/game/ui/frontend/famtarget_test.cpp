// The free-play screen through the flow-test harness (the real UI host and player, the root dispatcher, the
// screen manager, the movie double answering screen 68, a recording dialog screen) over a neighbourhood with
// family 22 (three members, house 15), family 23 (no house) and slot 5 (family 25) empty: construction, the
// lot and family lists, entering, evicting and bulldozing, creating, editing, moving in and deleting families,
// cancel with its question, the choices kept within the lists, and the player-name state's calls.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "../../support/recording_dialog_screen.h"
#include "data/e_quickdata.h"
#include "flow/gameflow.h"
#include "registry/gameregistry.h"
#include "simulator/world/family.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/gameflowflags.h"
#include "ui/base/uidb.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uihandlerlist.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/dialogs/g2dtarget.h"
#include "ui/frontend/famtarget.h"
#include "ui/frontend/frontendinstall.h"
#include "screen_fixture.h"
#include "ui_flow_harness.h"

namespace famtarget_test {

using registrytest::Strings;

// SetUp works out this table's length with sizeof when it hands it over, so a row can be added
// here without changing a count elsewhere.
EControllerAction gActions[] = {
    {8, kButtonA}, {7, kButtonB}, {1, kButtonPadUp}, {2, kButtonPadDown}, {3, kButtonPadLeft}, {4, kButtonPadRight},
};

// Sits outside the fixture because the lambda that writes it captures nothing and so cannot reach
// a member. SetUp puts it back to 0, so a later 15 can only come from the running test.
s32 gLot = 0;

// Tests steer the screen by writing the variables its movie would write, then check its state, its
// texts, the calls made to the movie, the questions shown and the flow targets asked for. Lot n
// stands for house 13 + n and family row n for family 20 + n, so lot 2 is house 15 and row 3 is
// family 23.
class FamilyScreenTest : public frontendtest::ScreenTest {
protected:
    void SetUp() override
    {
        RegistryFixture::SetUp();
        // The two money texts cover both sides of 1000: funds of 50 read "$50", and 1234 splits
        // into 1 and 234 and reads "$1,234".
        StartScreens({Strings("NewUIStrings", {{"yes", u"Yes"},
                                                              {"no", u"No"},
                                                              {"ok", u"OK"},
                                                              {"cancel", u"Cancel"},
                                                              {"free_create", u"Create a family"},
                                                              {"free_unoccupied", u"Nobody"},
                                                              {"free_evict_prompt", u"Evict?"},
                                                              {"free_bulldoze_prompt", u"Bulldoze?"},
                                                              {"free_family_delete_prompt", u"Delete?"},
                                                              {"cak_confirm_cancel", u"Leave?"},
                                                              {"twoplayer_need_two_kins", u"Two needed"},
                                                              {"free_not_enough_money", u"Costs <money>, has <money2>"},
                                                              {"money_less_than_1000", u"$<100s>"},
                                                              {"money_greater_than_999", u"$<1000s>,<100s>"}}),
                                     Strings("HouseData", {{"house 15", u"Lake house"}})},
                     "FAM", gActions, sizeof gActions / sizeof gActions[0]);
        // The global points at a member of this fixture, so TearDown has to clear it before the
        // fixture is destroyed.
        gNeighborhood = &neighborhood;
        gGameFlowFlags.twoPlayer = 0;
        GameFlow::Get().Reset();
        gLot = 0;
        FlowStartSettings start;
        // Captures the house number the screen hands to the game flow on entering a lot; no level
        // is loaded for it.
        start.setLotNumber = [](s32 lot) { gLot = lot; };
        GameFlow::Get().SetStartSettings(start);
        housed = neighborhood.CreateNumberedFamily(22);
        ASSERT_NE(housed, nullptr);
        // The lot is given as a house number, not as a row of the lot list: 15 is the list's lot
        // 2.
        housed->SetLot(15);
        for (u32 person : {101u, 102u, 103u})
            housed->AddMember(person);
        // This family gets no SetLot call. That is what sends it to the manage state when it is
        // picked from the family list.
        homeless = neighborhood.CreateNumberedFamily(23);
        ASSERT_NE(homeless, nullptr);
        homeless->AddMember(201);
        homeless->SetMoney(50);
    }
    // Undoes SetUp roughly from the outside in: first the screen, then the globals and flow
    // settings it uses, and the UI host last.
    void TearDown() override
    {
        // The screen goes first because its destructor still takes its names back from the UI, as
        // the construction test checks through "FAM_exists".
        screen.reset();
        gNeighborhood = nullptr;
        gGameFlowFlags.twoPlayer = 0;
        // GameFlow is shared between tests, so default settings replace the ones holding this
        // file's lambda.
        GameFlow::Get().SetStartSettings(FlowStartSettings());
        GameFlow::Get().Reset();
        StopScreens();
    }

    // Runs one frame and throws away the calls made while opening, so that what Updates counts
    // afterwards comes from the test's own steps. A test that wants the opening calls must build
    // the screen itself.
    void Make()
    {
        screen = std::make_unique<FAMTarget>();
        flow.Frames(1);
        flow.TakeCalls();
    }
    // The one variable serves every state, so the number's meaning depends on where the screen is:
    // 2 is house 15 in the lot list, family 22 in the family list and "move in" for a managed
    // family.
    void Choose(s32 choice) { Write("FAM_Set_Current_Choice", std::to_string(choice).c_str()); }
    // Taking the calls empties the record, so each count covers only the time since the last take,
    // and other calls made in that time are lost to later checks.
    u32 Updates()
    {
        u32 count = 0;
        for (const uiflow::Call& call : flow.TakeCalls())
            count += call.function == "updateStateFAM" ? 1 : 0;
        return count;
    }
    // The iterators do not convert to s32, so the braces pick the vector's range constructor
    // rather than making a list of two elements. The last entry is the current state.
    std::vector<s32> History() const { return {screen->GetHistory().begin(), screen->GetHistory().end()}; }
    // Lot 2 (house 15) chosen and selected: the occupied lot.
    void ToOccupiedLot()
    {
        Make();
        Choose(2);
        Write("FAM_X_BUTTON");
        // A failed ASSERT leaves only this helper; the calling test carries on from whatever state
        // the screen is in.
        ASSERT_EQ(screen->GetState(), FAMTarget::kOccupiedLot);
    }

    // Members are destroyed in reverse order, which would take the neighbourhood away before the
    // screen. The reset in TearDown prevents that.
    std::unique_ptr<FAMTarget>       screen;
    RecordingDialogScreen            dialogs;
    Neighborhood                     neighborhood;
    // The fixture never deletes these two. Once a test has removed a family, it should look it up
    // by number instead of using the pointer kept here.
    Family*                          housed = nullptr;
    Family*                          homeless = nullptr;
};

TEST_F(FamilyScreenTest, ConstructionRegistersItsPicturesOpensScreen68AndEntersState0)
{
    // Make is not used here because it would drop the very calls this test reads.
    flow.TakeCalls();
    screen = std::make_unique<FAMTarget>();
    const std::vector<uiflow::Call> calls = flow.TakeCalls();
    // Guards the indexing of the first call below; an empty list would otherwise be read out of
    // bounds.
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].args[0], "LoadCustomScreen");
    EXPECT_EQ(calls[0].args[1], "FAM") << "screen 68";
    u32 updates = 0;
    for (const uiflow::Call& call : calls)
        updates += call.function == "updateStateFAM" ? 1 : 0;
    // Opening the screen and entering state 0 together tell the movie once, not once for each.
    EXPECT_EQ(updates, 1u);
    EXPECT_EQ(screen->GetState(), 0);
    EXPECT_EQ(History(), std::vector<s32>{0});
    UIShaderRegistry* shaders = UIShaderRegistry::Get();
    ASSERT_NE(shaders, nullptr);
    EXPECT_EQ(shaders->GetShaderId("FAM_Choose_Lot_Background"), 0xC2BF6784u);
    EXPECT_EQ(shaders->GetShaderId("FAM_Lot_Select_Gold_Ball_Shader"), 0x943CB3F9u);
    // One name is taken from each group of portraits (lot, family row, occupied lot); all three
    // are expected to start on the same picture.
    for (const char* portrait : {"FAM_Lot_00_Head_00_Shader", "FAM_Select_Row_07_Head_03_Shader",
                                 "FAM_Occupied_Head_03_Shader"})
        EXPECT_EQ(shaders->GetShaderId(portrait), 0x9F93FF74u) << portrait;
    ASSERT_NE(UISoundRegistry::Get(), nullptr);
    EXPECT_EQ(UISoundRegistry::Get()->Find("FAM_ERROR"), 0x3804219Fu);
    EXPECT_EQ(Read("FAM_exists"), "loaded");
    EXPECT_EQ(Read("FAM_GETVAR_CURRENT_STATE"), "0");
    screen.reset();
    EXPECT_EQ(Read("FAM_exists"), "<null>");
}

TEST_F(FamilyScreenTest, Lot2IsHouse15AndEnteringItPlaysTheChosenFamily)
{
    // Cleared first, so that the 22 checked further down must have been written by selecting the
    // lot.
    gGameFlowFlags.currentFamily = 0;
    Make();
    EXPECT_EQ(Text("FAM_Lot_02_Name_Text"), u"Lake house");
    EXPECT_EQ(Read("FAM_GETVAR_FAM_HAS_HOUSE_2"), "1") << "family 22 lives in a house";
    EXPECT_EQ(Read("FAM_GETVAR_FAM_HAS_HOUSE_3"), "0") << "family 23 does not";
    EXPECT_EQ(Read("FAM_GETVAR_FAM_HAS_HOUSE_5"), "0") << "no family 25";
    Choose(2);
    EXPECT_EQ(screen->GetLotChoice(), 2);
    Write("FAM_X_BUTTON");
    EXPECT_EQ(screen->GetState(), FAMTarget::kOccupiedLot);
    // Covers both the choice and the selection, since nothing has taken the calls since Make: the
    // two steps together give a single update.
    EXPECT_EQ(Updates(), 1u);
    EXPECT_EQ(screen->GetChosenFamily(), housed);
    EXPECT_EQ(GameFlow::Get().chosenFamily, 22);
    EXPECT_EQ(gGameFlowFlags.currentFamily, 22) << "live play's household: its funds and its people";
    EXPECT_EQ(gGameRegistry->GetPlayWords().familyWord[0], 22);
    EXPECT_EQ(gGameRegistry->GetPlayWords().familyWord[1], 22);
    Flows();
    // No option is chosen after the state change, so the button takes the occupied lot's first
    // one.
    Write("FAM_X_BUTTON");   // enter
    // The flow receives the house number 15, not the list's lot number 2.
    EXPECT_EQ(gLot, 15);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kInLevel});
}

TEST_F(FamilyScreenTest, TheLotsMoneyLineIsTheFamilysFundsOrTheLotsPrice)
{
    housed->SetMoney(1234);
    Make();
    // The lot is only chosen, not selected: the money line already follows the choice.
    Choose(2);
    EXPECT_EQ(Text("FAM_Selected_Family_Money_Text"), u"$1,234") << "occupied: the family's funds";
    Choose(1);
    EXPECT_EQ(Text("FAM_Selected_Family_Money_Text"), u"$0") << "empty: the lot's price (no house file here)";
    EXPECT_EQ(Text("FAM_Selected_Family_Name_Text"), u"Nobody");
}

// The family keeps its lot here and loses only its members, so it is the member count that decides
// between the two states.
TEST_F(FamilyScreenTest, AnOccupiedLotWhoseFamilyHasNoMembersCountsAsUnoccupied)
{
    for (u32 person : {101u, 102u, 103u})
        housed->RemoveMember(person);
    Make();
    Choose(2);
    Write("FAM_X_BUTTON");
    EXPECT_EQ(screen->GetState(), FAMTarget::kUnoccupiedLot);
}

TEST_F(FamilyScreenTest, ATwoPlayerGameNeedsTwoMembersToPlay)
{
    // Three members less two leaves one, just below what two players need.
    housed->RemoveMember(102);
    housed->RemoveMember(103);
    gGameFlowFlags.twoPlayer = 1;
    ToOccupiedLot();
    Flows();
    Write("FAM_X_BUTTON");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].bodyText, u"Two needed");
    // A single option makes this a notice: there is nothing to decide, and no flow is asked for.
    EXPECT_EQ(dialogs.shown[0].number_of_selections, 1);
    EXPECT_TRUE(Flows().empty());
}

TEST_F(FamilyScreenTest, EvictingEmptiesTheLotWithTheHistoryBackToTheLotChoice)
{
    ToOccupiedLot();
    Choose(1);   // evict
    Write("FAM_X_BUTTON");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].bodyText, u"Evict?");
    EXPECT_EQ(dialogs.shown[0].number_of_selections, 2);
    EXPECT_EQ(dialogs.shown[0].selectionText[0], u"Yes");
    EXPECT_EQ(dialogs.shown[0].selectionText[2], u"Cancel") << "filled, not offered";
    EXPECT_TRUE(dialogs.shown[0].titleText.empty());
    // "Yes" is option 0 in this question, so 1 declines. The delete and leave questions list "No"
    // first and have it the other way round.
    dialogs.Answer(1);   // "no"
    EXPECT_EQ(screen->GetState(), FAMTarget::kOccupiedLot);
    // The recording screen can answer the same question again, so both outcomes are tried without
    // asking twice.
    dialogs.Answer(0);
    EXPECT_EQ(screen->GetState(), FAMTarget::kUnoccupiedLot);
    // State 2 takes the place of the occupied state instead of being added after it. With {0,
    // occupied, 2}, cancel would lead back to an occupied lot that no longer has a family.
    EXPECT_EQ(History(), (std::vector<s32>{0, 2}));
    EXPECT_EQ(screen->GetChosenFamily(), nullptr);
    Write("FAM_CANCEL_BUTTON");
    EXPECT_EQ(screen->GetState(), FAMTarget::kPickLot) << "cancel goes back to the lot choice";

    Choose(1);   // house 14: nobody lives there
    Write("FAM_X_BUTTON");
    ASSERT_EQ(screen->GetState(), FAMTarget::kUnoccupiedLot);
    Choose(1);   // bulldoze
    Write("FAM_X_BUTTON");
    // The eviction question is still in the record, so the new one is the second entry.
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].bodyText, u"Bulldoze?");
    flow.TakeCalls();
    dialogs.Answer(0);
    EXPECT_EQ(screen->GetState(), FAMTarget::kUnoccupiedLot) << "bulldozing stays";
    EXPECT_EQ(Updates(), 1u) << "the answered question is told to the movie";
}

TEST_F(FamilyScreenTest, TheFamilyListStopsAtItsEndsAndAnEmptySlotMakesANewFamily)
{
    Make();
    Write("FAM_X_BUTTON");   // lot 0: unoccupied
    ASSERT_EQ(screen->GetState(), FAMTarget::kUnoccupiedLot);
    Write("FAM_X_BUTTON");   // move a family in: the family list
    ASSERT_EQ(screen->GetState(), FAMTarget::kSelectFamily);
    // Ten presses are more than the seven steps from row 0 to row 7, so the extra ones show that
    // this list stops where the lot list wraps.
    for (s32 i = 0; i < 10; ++i)
        Write("FAM_DPAD_DOWN");
    EXPECT_EQ(screen->GetFamilyChoice(), 7);
    for (s32 i = 0; i < 10; ++i)
        Write("FAM_DPAD_UP");
    EXPECT_EQ(screen->GetFamilyChoice(), 0);
    EXPECT_EQ(Text("FAM_Select_Family_05_Text"), u"Create a family");
    EXPECT_EQ(Text("FAM_Select_Money_05_Text"), u"");
    EXPECT_EQ(Text("FAM_Select_Address_02"), u"Lake house") << "family 22 lives in lot 2";
    EXPECT_EQ(Text("FAM_Select_Address_03"), u"");
    Choose(5);
    Flows();
    Write("FAM_X_BUTTON");
    Family* made = neighborhood.GetFamilyByNumber(25);
    ASSERT_NE(made, nullptr);
    // The lot chosen at the start is remembered through the family list: lot 0 is house 13.
    EXPECT_EQ(UIDB::GetInt("CAK_lotnumber"), 13);
    EXPECT_EQ(GameFlow::Get().chosenFamily, 25);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kCreateFamily});
}

TEST_F(FamilyScreenTest, AFamilyWithoutAHouseIsManagedAndEditedInCreateACharacter)
{
    Make();
    Write("FAM_X_BUTTON");
    Write("FAM_X_BUTTON");
    Choose(3);   // family 23
    // Choosing the row is enough to set the first player's word; the edit further down is checked
    // for both players.
    EXPECT_EQ(gGameRegistry->GetPlayWords().familyWord[0], 23) << "the choice sets the players' family";
    Write("FAM_X_BUTTON");
    EXPECT_EQ(screen->GetState(), FAMTarget::kManageFamily);
    EXPECT_EQ(screen->GetChosenFamily(), homeless);
    Flows();
    Write("FAM_X_BUTTON");   // edit
    EXPECT_EQ(gGameRegistry->GetPlayWords().familyWord[0], 23);
    EXPECT_EQ(gGameRegistry->GetPlayWords().familyWord[1], 23);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kCreateFamily});
}

TEST_F(FamilyScreenTest, AFamilyThatCannotPayIsToldThePriceAndItsFunds)
{
    Make();
    Write("FAM_X_BUTTON");
    Write("FAM_X_BUTTON");
    Choose(3);
    Write("FAM_X_BUTTON");
    // In the manage state the options are 0 for edit, 1 for delete and 2 for move in.
    Choose(2);   // move in
    Write("FAM_X_BUTTON");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].bodyText, u"Costs $0, has $50") << "the price and the funds filled in";
    EXPECT_EQ(dialogs.shown[0].selectionText[0], u"OK");
    // A string built from a null pointer is undefined behaviour, so a missing entry has to end the
    // test here.
    ASSERT_NE(UIDB::GetString("dovrelinsP2"), nullptr);
    EXPECT_EQ(std::u16string(UIDB::GetString("dovrelinsP2")), u"$50") << "the funds";
    ASSERT_NE(UIDB::GetString("dovrelins"), nullptr);
    EXPECT_EQ(std::u16string(UIDB::GetString("dovrelins")), u"$0") << "the lot's price (no house file here)";
    EXPECT_EQ(Text("FAM_Select_Money_03_Text"), u"$50");
    EXPECT_EQ(screen->GetState(), FAMTarget::kManageFamily);
}

TEST_F(FamilyScreenTest, DeletingAFamilyAsksNoYesRemovesItAndGoesBack)
{
    Make();
    Write("FAM_X_BUTTON");
    Write("FAM_X_BUTTON");
    Choose(3);
    Write("FAM_X_BUTTON");
    // The path so far is lot choice, unoccupied lot, family list, managed family. The deletion
    // must take off only the last of these.
    ASSERT_EQ(History(), (std::vector<s32>{0, 2, 4, 3}));
    Choose(1);   // delete
    Write("FAM_X_BUTTON");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].bodyText, u"Delete?");
    EXPECT_EQ(dialogs.shown[0].selectionText[0], u"No");
    EXPECT_EQ(dialogs.shown[0].selectionText[1], u"Yes");
    dialogs.Answer(0);   // "no"
    EXPECT_NE(neighborhood.GetFamilyByNumber(23), nullptr);
    dialogs.Answer(1);   // "yes"
    // Looked up by number, because the fixture's own pointer to this family may no longer be
    // valid.
    EXPECT_EQ(neighborhood.GetFamilyByNumber(23), nullptr);
    EXPECT_EQ(screen->GetChosenFamily(), nullptr);
    EXPECT_EQ(screen->GetState(), FAMTarget::kSelectFamily) << "one state back";
    EXPECT_EQ(History(), (std::vector<s32>{0, 2, 4}));
}

TEST_F(FamilyScreenTest, CancelInState0AsksBeforeLeavingFreePlay)
{
    Make();
    Flows();
    // State 0 is the first in the history, so cancel has no earlier state to return to and asks
    // about leaving instead.
    Write("FAM_CANCEL_BUTTON");
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].bodyText, u"Leave?");
    EXPECT_EQ(dialogs.shown[0].selectionText[0], u"No");
    // Unlike the eviction question, which fills a third text with "Cancel", this one leaves it
    // blank.
    EXPECT_EQ(dialogs.shown[0].selectionText[2], u"") << "nothing filled beyond the two options";
    dialogs.Answer(0);
    EXPECT_TRUE(Flows().empty());
    dialogs.Answer(1);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kCAKBackoutP1});
}

TEST_F(FamilyScreenTest, ChoicesOutsideTheListsAreNotTaken)
{
    Make();
    // The lots run from 0 to 3, so 4 is the first value past the end and -1 the first before the
    // start. The choice begins at 0 and has to stay there.
    for (s32 value : {4, 9, -1}) {
        Choose(value);
        EXPECT_EQ(screen->GetLotChoice(), 0) << value;
    }
    Write("FAM_DPAD_UP");
    EXPECT_EQ(screen->GetLotChoice(), 3) << "the lot list wraps";
    Write("FAM_DPAD_DOWN");
    EXPECT_EQ(screen->GetLotChoice(), 0);
    Write("FAM_X_BUTTON");
    Write("FAM_X_BUTTON");
    // The family rows run from 0 to 7, so 8 is the first one refused.
    Choose(8);
    EXPECT_EQ(screen->GetFamilyChoice(), 0);
    Write("FAM_Set_Menu_State", "9");
    EXPECT_EQ(screen->GetState(), FAMTarget::kSelectFamily) << "no state 9";
}

TEST_F(FamilyScreenTest, CreateACharacterComingBackUnsavedDropsTheEmptyNewFamily)
{
    Make();
    Write("FAM_X_BUTTON");
    Write("FAM_X_BUTTON");
    Choose(5);
    Write("FAM_X_BUTTON");
    ASSERT_NE(neighborhood.GetFamilyByNumber(25), nullptr);
    flow.TakeCalls();
    // Stands for the way to the create-a-character screen: the movie's screen is removed while the
    // target object lives on to be resumed.
    screen->CloseScreen();
    bool removed = false;
    for (const uiflow::Call& call : flow.TakeCalls())
        removed = removed || (call.function == "cmdProc" && call.args[0] == "RemoveScreen");
    EXPECT_TRUE(removed);
    screen->Resume(true);
    EXPECT_EQ(neighborhood.GetFamilyByNumber(25), nullptr) << "dropped";

    // Resume goes by the flow's chosen family, so it is pointed at the housed one to show that the
    // dropping is limited to an empty, homeless family.
    GameFlow::Get().chosenFamily = 22;
    screen->Resume(true);
    EXPECT_EQ(neighborhood.GetFamilyByNumber(22), housed) << "a family with a house stays";
}

TEST_F(FamilyScreenTest, TheInstalledMakerGivesThePlayerNameStateTheRealScreen)
{
    InstallFrontEndScreens();
    std::unique_ptr<FlowFreePlayScreen> made = GameFlow::MakeFreePlayScreen();
    // The cast also gives null when the maker returned nothing, so one check covers both a missing
    // and a wrong screen.
    ASSERT_NE(dynamic_cast<FAMTarget*>(made.get()), nullptr);
    made.reset();
    // The maker is kept statically and would otherwise stay installed for the tests that follow.
    GameFlow::SetFreePlayMaker(nullptr);
}

// The free-play screen with the sample disc's movies: the root movie loads the screen's (q7x_fam.txt) on
// "_level6" when screen 68 opens and the dialog box's (q7x_g2d.txt) for the question; the pad's presses reach
// the screen and the box only through them.
class FamilyScreenMovieTest : public FamilyScreenTest {
protected:
    void SetUp() override
    {
        FamilyScreenTest::SetUp();
        flow.UseDouble("");
        std::string problem;
        ASSERT_TRUE(flow.AddMovie("q7x_fam", &problem, "FAM")) << problem;
        ASSERT_TRUE(flow.AddMovie("q7x_g2d", &problem)) << problem;
        uiflow::AllowDirections();
        box = std::make_unique<G2DTarget>();
    }
    void TearDown() override
    {
        // The screen goes before the dialog box, and both before the base takes the UI down. The
        // base's own reset then finds an empty pointer, which does no harm.
        screen.reset();
        box.reset();
        FamilyScreenTest::TearDown();
    }
    void PressAndWait(u16 button, u32 frames = 4)
    {
        // The button is down on one frame and up on the next, so each call is a separate press;
        // the frames after it give the movie time to pass the press on.
        flow.Run({{flow.Frame() + 1, 0, button}, {flow.Frame() + 2, 0, 0}}, 2);
        flow.Frames(frames);
    }
    void RunUntilBox(s32 state)
    {
        // The limit of 300 frames turns a box that never gets there into a failed check instead of
        // an endless loop.
        for (int i = 0; i < 300 && box->GetState() != state; ++i)
            flow.Frames(1);
        ASSERT_EQ(box->GetState(), state);
    }
    // The screen, given the frames its movie needs to load.
    void OpenScreen()
    {
        screen = std::make_unique<FAMTarget>();
        // Gives up quietly after 60 frames, so each caller has to check IsLoaded before pressing
        // anything.
        for (int i = 0; i < 60 && !screen->IsLoaded(); ++i)
            flow.Frames(1);
    }
    std::unique_ptr<G2DTarget> box;
};

TEST_F(FamilyScreenMovieTest, TheLotChoiceCancelAndTheLeavingQuestionThroughTheMovies)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    OpenScreen();
    ASSERT_TRUE(screen->IsLoaded()) << "the screen's movie did not load";
    // Two presses take the choice from lot 0 to lot 2, through the movie instead of a written
    // variable.
    PressAndWait(PAD_BUTTON_DOWN);
    PressAndWait(PAD_BUTTON_DOWN);
    EXPECT_EQ(screen->GetLotChoice(), 2) << "the movie's choice";
    PressAndWait(PAD_BUTTON_A);
    EXPECT_EQ(screen->GetState(), FAMTarget::kOccupiedLot) << "house 15: family 22";
    PressAndWait(PAD_BUTTON_B);
    EXPECT_EQ(screen->GetState(), FAMTarget::kPickLot) << "cancel goes back";
    // Empties the recorded flow targets, so that the check at the end sees only what the answer
    // caused.
    Flows();
    PressAndWait(PAD_BUTTON_B);
    EXPECT_EQ(box->IsDialogUp(), 1u) << "the leaving question";
    RunUntilBox(G2DTarget::kShown);
    EXPECT_EQ(Text("0G2D_body_text"), u"Leave?");
    PressAndWait(PAD_BUTTON_DOWN);   // the box's, not the screen's
    // "No" is option 0 and "Yes" option 1, so this one step down is what makes the next press
    // leave free play.
    EXPECT_EQ(box->GetSelection(), 1);
    EXPECT_EQ(screen->GetState(), FAMTarget::kPickLot);
    PressAndWait(PAD_BUTTON_A);   // "yes"
    // The answer's effect is read only after the box has finished closing.
    RunUntilBox(G2DTarget::kIdle);
    EXPECT_EQ(Flows(), std::vector<s32>{FlowGotoTarget::kCAKBackoutP1});
}

TEST_F(FamilyScreenMovieTest, TheMoviesFunctionOnTheRootGoesWithTheScreen)
{
    if (!uiflow::Harness::PlayerRunsScripts())
        GTEST_SKIP() << "the player does not run the movies' scripts yet";
    OpenScreen();
    ASSERT_TRUE(screen->IsLoaded()) << "the screen's movie did not load";
    EXPECT_NE(uiflow::RootVariable("updateStateFAM"), "") << "published while the screen is up";
    // Once the screen has gone its movie is unloaded: a later screen's first call must not reach code that
    // lived in it.
    screen.reset();
    // The movie is not expected to be gone at once; these frames let the unloading finish before
    // the root is looked at.
    flow.Frames(10);
    EXPECT_EQ(uiflow::RootVariable("updateStateFAM"), "");
}

} // namespace famtarget_test
