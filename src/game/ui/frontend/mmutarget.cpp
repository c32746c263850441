// The main menu (see ui/frontend/mmutarget.h).
#include "ui/frontend/mmutarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "font/e_rfont.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "lot/lotlevel.h"
#include "registry/gameregistry.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/soundcontroller.h"
#include "modes/gameflowshared.h"
#include "text/e_log.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/base/uiutf.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/registries/uitexthelpers.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/frontend/crdtarget.h"
#include "ui/frontend/uinames.h"

namespace {

// Runs the main menu as a small state machine driven by the movie: GetVariable and GetLocalizable
// answer its reads, and SetVariable turns its writes into choices, page changes and button
// presses. SetMenuState enters a page and records it in a history that GoUpTree walks back, while
// OnSelect acts on the highlighted entry. One dialog record is shared by the new-game and
// second-player questions, and their callbacks carry on where OnSelect stopped. Update finishes
// closed credits and watches controllers on the players page. A development list, kept in its own
// state beside the page, can start a chosen neighborhood or lot directly.
MMUTarget* sInstance = nullptr;

constexpr s32 kStoryGameKind = 3, kFreePlayGameKind = 4;
constexpr s32 kMemSourceMainMenu = 0;

// The seven entries the menu colours, and the three containers it shows one at a time.
constexpr const char* kEntries[] = {"MMU_Top_Level_Choice_Text_0", "MMU_Top_Level_Choice_Text_1", "MMU_Story_Mode_Text",
                                    "MMU_Freeplay_Text", "MMU_Credits_Text", "MMU_One_Player_Text",
                                    "MMU_Two_Player_Text"};
// Redraw picks the visible container by comparing these pointers, not their text, so the same
// constants must be used on both sides of the comparison.
constexpr const char* kGameplayContainer = "MMU_SELECT_GAMEPLAY_CONTAINER";
constexpr const char* kMainMenuContainer = "MMU_MAIN_MENU_CONTAINER";
constexpr const char* kPlayersContainer = "MMU_NUMBER_OF_PLAYERS_CONTAINER";

// The constructor registers the names in these lists and the handlers match them by text, so a new
// name needs both an entry here and a branch in its handler.
constexpr const char* kGetNames[] = {"MMU_exists", "MMU_GETVAR_CURRENT_STATE",
                                     "MMU_GETVAR_NUMBER_OF_CHOICES_FOR_CURRENT_STATE", "MMU_Is_Dev_Menu_Enabled",
                                     "MMU_Is_Two_Player_Enabled", "MMU_Shorten_Lot_List"};
constexpr const char* kSetNames[] = {
    "MMU_Main_Menu_Choice", "MMU_Gameplay_Menu_Choice", "MMU_Number_Of_Players_Menu_Choice", "MMU_SET_CURRENT_CHOICE",
    "MMU_INCREMENT_CURRENT_CHOICE", "MMU_DECREMENT_CURRENT_CHOICE", "MMU_SET_MENU_STATE", "MMU_GO_UP_TREE",
    "MMU_X_BUTTON", "MMU_CANCEL_BUTTON", "MMU_LEFT_BUTTON", "MMU_RIGHT_BUTTON", "MMU_UP_BUTTON", "MMU_DOWN_BUTTON",
    "MMU_CIRCLE_BUTTON", "MMU_SQUARE_BUTTON", "MMU_SET_DEVMENU_STATE", "MMU_NGH_INDEX", "MMU_LOT_INDEX"};
constexpr const char* kLocalizableNames[] = {
    "MMU_Main_Menu_Text", "MMU_Author_Mode", "MMU_Top_Level_Choice_Text_0", "MMU_Top_Level_Choice_Text_1",
    "MMU_Credits_Text", "MMU_Select_Gameplay_Text", "MMU_Story_Mode_Text", "MMU_Freeplay_Text",
    "MMU_Number_Of_Players_Text", "MMU_One_Or_Two_Player_Text", "MMU_One_Player_Text", "MMU_Two_Player_Text"};

// The development list's items (the handler lists keep the names by pointer).
constexpr const char* kListItemNames[MMUTarget::kListItems] = {
    "MMU_List_0", "MMU_List_1", "MMU_List_2",  "MMU_List_3",  "MMU_List_4",  "MMU_List_5",  "MMU_List_6",  "MMU_List_7",
    "MMU_List_8", "MMU_List_9", "MMU_List_10", "MMU_List_11", "MMU_List_12", "MMU_List_13", "MMU_List_14", "MMU_List_15"};

// Null or text without leading digits gives 0, so a malformed write from the movie selects entry
// or state 0 instead of being rejected.
s32 Number(const char* value) { return value ? s32(std::strtol(value, nullptr, 10)) : 0; }

bool Is(const char* name, const char* known) { return std::strcmp(name, known) == 0; }

// The UI string of the key, as the movie gets it.
char16_t* UIText(const char* key)
{
    RefWString text;
    return uinames::AnswerWide(CurrentGameRegistry().GetUIString(text, key).CStr());
}

} // namespace

MMUTarget* MMUTarget::GetInstance() { return sInstance; }

std::unique_ptr<FlowMainMenu> MMUTarget::Make() { return std::make_unique<MMUTarget>(); }

// Registration comes before the screen is loaded, so the handlers are already in place when the
// movie starts asking for variables.
MMUTarget::MMUTarget() : UITarget(kName)
{
    sInstance = this;
    RegisterUpdate(kUpdatePriority);
    RegisterRender(kRenderPriority);
    for (const char* name : kGetNames)
        RegisterGet(name);
    for (const char* name : kSetNames)
        RegisterSet(name);
    for (const char* name : kLocalizableNames)
        RegisterLocalizable(name);
    for (const char* item : kListItemNames)
        RegisterLocalizable(item);
    if (registered && soundRegistry) {
        soundRegistry->Register("MMU_UI_BROWSE_SAMPLE", kSoundBrowse, kName);
        soundRegistry->Register("MMU_UI_SELECT_SAMPLE", kSoundSelect, kName);
        soundRegistry->Register("MMU_UI_BACK_SAMPLE", kSoundBack, kName);
    }
    // Each front-end service is checked for null before use, so the menu object can be built
    // without a screen manager or a sound registry.
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, 0);
    GameFlow& flow = GameFlow::Get();
    // Only the first player's controller is demanded at the start; the second becomes required in
    // OnSelect when a two-player game is chosen.
    flow.SetControllerRequired(0, true);
    flow.SetControllerRequired(1, false);
    flow.SetDefaultNeighborhoodFile(kDefaultNeighborhood);
    Redraw();
    // The gameplay page is the floor of the history. GoUpTree refuses to remove the last entry, so
    // there is a page to return to.
    mStateHistory.push_back(kGameplay);
    ReleasePlayerPorts();
    // The font is requested only if the font set knows the id. A null mFont then tells the
    // destructor that there is nothing to release.
    if (gFontSet.Contains(GameRegistry::GetDefaultFontId()))
        mFont = gFontSet.GetAsync(GameRegistry::GetDefaultFontId(), nullptr, 0);
}

MMUTarget::~MMUTarget()
{
    // The pointer is cleared only if it still names this object, because a newer menu may have
    // been constructed before this one is destroyed.
    if (sInstance == this)
        sInstance = nullptr;
    // The menu owns the credits object. Here it is deleted at once after the fade is asked for,
    // since no later Update will run to do it.
    if (mCredits) {
        mCredits->FadeOut();
        delete mCredits;
        mCredits = nullptr;
    }
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreen);
    if (registered && soundRegistry)
        soundRegistry->UnregisterGroup(kName);
    UnregisterAll();
    // Pairs with the GetAsync call in the constructor; without the test a menu that took no font
    // would give back a reference it does not hold.
    if (mFont)
        gFontSet.ReleaseById(GameRegistry::GetDefaultFontId());
}

// Both players' ports given back, and player one answering every unassigned port (the menu's own rule:
// whoever presses first is player one).
void MMUTarget::ReleasePlayerPorts()
{
    // Runs in the constructor and again when GoUpTree returns to the gameplay page, so assignments
    // made further down the menu do not survive a return to the top.
    EPlayerPorts::Release(0);
    EPlayerPorts::Release(1);
    if (JotViewer* ui = JotViewer::Get()) {
        ui->filtersEnabled = 0;
        ui->defaultPlayer = 0;
        ui->SetInputEnabled(1);
    }
}

// Reads the option afresh on each call. It gates the circle button, the three development
// commands, the hint text and its drawing.
bool MMUTarget::DevMenuEnabled() const { return gTheGameRegistry.GetOptions().enable_development_menu != 0; }

// ---- Drawing the menu through the movie ---------------------------------------------------------------

void MMUTarget::Redraw()
{
    // While the development list is open the ordinary containers are hidden, and the early return
    // keeps the page code below from showing one again.
    if (mDevMenuState != 0) {
        mBuilder.BeginReflow();
        for (const char* id : {kGameplayContainer, kMainMenuContainer, kPlayersContainer, "MMU_Author_Mode"}) {
            mBuilder.AddId(id, 0);
            mBuilder.SetVisible(false);
        }
        mBuilder.EndReflow();
        return;
    }
    // All seven entries go back to the plain colour first, so the entry chosen before loses its
    // highlight without anyone having to remember which it was.
    mBuilder.BeginReflow();
    for (const char* id : kEntries) {
        mBuilder.AddId(id, 0);
        mBuilder.SetColor(kPlainColour);
    }
    mBuilder.EndReflow();

    const char* shown = nullptr;
    const char* chosen = nullptr;
    switch (mMenuState) {
    case kGameplay:
        shown = kGameplayContainer;
        // A choice that matches no entry leaves chosen null, so nothing is highlighted. SetChoice
        // stores the movie's number unchecked, which makes this case possible.
        chosen = mGameplayChoice == kStory ? "MMU_Story_Mode_Text"
               : mGameplayChoice == kFreePlay ? "MMU_Freeplay_Text"
               : mGameplayChoice == kCreditsChoice ? "MMU_Credits_Text" : nullptr;
        break;
    case kLoadOrNew:
        shown = kMainMenuContainer;
        chosen = mMainMenuChoice == kLoad ? "MMU_Top_Level_Choice_Text_0"
               : mMainMenuChoice == kNewGame ? "MMU_Top_Level_Choice_Text_1" : nullptr;
        break;
    case kPlayers:
        shown = kPlayersContainer;
        chosen = mPlayersChoice == kOnePlayer ? "MMU_One_Player_Text"
               : mPlayersChoice == kTwoPlayers ? "MMU_Two_Player_Text" : nullptr;
        break;
    default:
        break;   // the credits and state 3 change no container
    }
    mBuilder.BeginReflow();
    if (shown)
        for (const char* id : {kGameplayContainer, kMainMenuContainer, kPlayersContainer}) {
            mBuilder.AddId(id, 0);
            // A pointer comparison is enough because shown was set from one of the same three
            // constants the loop runs over.
            mBuilder.SetVisible(id == shown);
        }
    // This must follow the reset to the plain colour above, which would otherwise wipe out the
    // highlight.
    if (chosen) {
        mBuilder.AddId(chosen, 0);
        mBuilder.SetColor(kChosenColour);
    }
    mBuilder.EndReflow();
}

void MMUTarget::RedrawDevList()
{
    // State 1 lists neighborhood files and state 2 lists lots. Any other state gives a count of 0,
    // so calling this after the list is closed hides all of its items.
    const s32 shown = mDevMenuState == 1 ? kNeighborhoodFiles : mDevMenuState == 2 ? mDevLotCount : 0;
    const s32 chosen = mDevMenuState == 1 ? mDevNeighborhoodIndex : mDevLotIndex;
    mBuilder.BeginReflow();
    for (s32 i = 0; i < kListItems; ++i) {
        mBuilder.AddId(kListItemNames[i], 0);
        mBuilder.SetVisible(i < shown);
        // Hidden items get no colour; they receive one when a later call makes them visible.
        if (i < shown)
            mBuilder.SetColor(i == chosen ? kChosenColour : kPlainColour);
    }
    mBuilder.EndReflow();
}

// ---- The movie's reads ----------------------------------------------------------------------------------

char* MMUTarget::GetVariable(const char* name)
{
    if (!name)
        return nullptr;
    const char* n = uinames::SkipPlayerDigit(name);
    char number[16] = "";
    if (Is(n, "MMU_exists")) {
        // This read doubles as the movie's sign of life: asking whether the menu exists marks it
        // as loaded.
        mLoaded = true;
        return uinames::AnswerText("loaded");
    }
    if (Is(n, "MMU_GETVAR_CURRENT_STATE")) {
        std::snprintf(number, sizeof number, "%d", mMenuState);
    } else if (Is(n, "MMU_GETVAR_NUMBER_OF_CHOICES_FOR_CURRENT_STATE")) {
        const s32 count = mMenuState == kLoadOrNew ? 3 : mMenuState == kGameplay || mMenuState == kPlayers ? 2 : 0;
        std::snprintf(number, sizeof number, "%d", count);
    } else if (Is(n, "MMU_Is_Dev_Menu_Enabled")) {
        std::snprintf(number, sizeof number, "%d", DevMenuEnabled() ? 1 : 0);
    } else if (Is(n, "MMU_Is_Two_Player_Enabled")) {
        // Counts the controllers at the moment of the question instead of using
        // mConnectedControllers, which is only refreshed at certain points.
        std::snprintf(number, sizeof number, "%d", CountConnectedControllers() >= 2 ? 1 : 0);
    } else if (Is(n, "MMU_Shorten_Lot_List")) {
        std::snprintf(number, sizeof number, "0");
    }
    return uinames::AnswerText(number);
}

char16_t* MMUTarget::GetLocalizable(const char* name)
{
    if (!name)
        return nullptr;
    const char* n = uinames::SkipPlayerDigit(name);
    // The test compares just the eight characters of the prefix, so every list item is caught here
    // and its number is worked out in DevListText.
    if (std::strncmp(n, "MMU_List", 8) == 0)
        return DevListText(n);
    if (Is(n, "MMU_Main_Menu_Text"))
        return uinames::AnswerWide(u"Main Menu");
    if (Is(n, "MMU_Select_Gameplay_Text"))
        return uinames::AnswerWide(u"Select Gameplay Mode");
    if (Is(n, "MMU_One_Or_Two_Player_Text"))
        return uinames::AnswerWide(u"One Player or Two Player?");
    // With the test option on, this entry shows the option's string in place of the normal label;
    // with it off, the name falls through to the key table below.
    if (Is(n, "MMU_Story_Mode_Text") && gTheGameRegistry.GetOptions().enable_test_text_screen) {
        char16_t wide[sizeof gTheGameRegistry.GetOptions().TEXT_TEST_STRING];
        const GameOptions& options = gTheGameRegistry.GetOptions();
        u32 i = 0;
        // The loop stops one short of the array size, which leaves room for the terminator even if
        // the option's string fills its whole buffer.
        for (; i + 1 < sizeof wide / sizeof wide[0] && options.TEXT_TEST_STRING[i]; ++i)
            wide[i] = char16_t(u8(options.TEXT_TEST_STRING[i]));
        wide[i] = 0;
        return uinames::AnswerWide(wide);
    }
    static constexpr struct {
        const char* name;
        const char* key;
    } kKeys[] = {{"MMU_Top_Level_Choice_Text_0", "front_game_load"}, {"MMU_Top_Level_Choice_Text_1", "front_game_new"},
                 {"MMU_Credits_Text", "front_credits"},              {"MMU_Story_Mode_Text", "front_story"},
                 {"MMU_Freeplay_Text", "front_freeplay"},            {"MMU_One_Player_Text", "front_one_player"},
                 {"MMU_Two_Player_Text", "front_two_player"}};
    for (const auto& entry : kKeys)
        if (Is(n, entry.name))
            return UIText(entry.key);
    // The players page is titled after the mode picked earlier: choice 0 takes the story title,
    // and any other value the free-play one.
    if (Is(n, "MMU_Number_Of_Players_Text"))
        return UIText(mGameplayChoice != 0 ? "front_freeplay" : "front_story");
    return uinames::AnswerWide(u"");
}

char16_t* MMUTarget::DevListText(const char* name) const
{
    // Skips the eight-character prefix and an optional underscore, so "MMU_List_12" and
    // "MMU_List12" both give item 12.
    const char* digits = name + 8;
    if (*digits == '_')
        ++digits;
    const s32 item = s32(std::strtol(digits, nullptr, 10));
    if (mDevMenuState == 1) {
        char16_t wide[32];
        // An item number outside the file table falls back to the first file's name, so the table
        // is not read past its ends.
        Utf8ToUtf16(kNeighborhoodFileNames[item >= 0 && item < kNeighborhoodFiles ? item : 0], wide, 32);
        return uinames::AnswerWide(wide);
    }
    if (mDevMenuState == 2) {
        // The string object must outlive the call below, because CStr points into its text.
        RefWString text;
        return uinames::AnswerWide(
            CurrentGameRegistry().GetHouseDataString(text, LotLevel::GetHouseLevelName(item + 1)).CStr());
    }
    return nullptr;
}

// ---- The movie's commands -------------------------------------------------------------------------------

void MMUTarget::SetChoice(s32* choice, s32* previous, const char* value)
{
    *previous = *choice;
    *choice = Number(value);
    // Drawn after both values are stored, so the highlight follows the new choice.
    Redraw();
}

void MMUTarget::SetCurrentChoice(const char* value)
{
    // Each page has its own choice and previous choice, so returning to a page finds its earlier
    // selection. The credits have none and ignore the command.
    switch (mMenuState) {
    case kLoadOrNew: SetChoice(&mMainMenuChoice, &mPreviousMainMenuChoice, value); break;
    case kGameplay: SetChoice(&mGameplayChoice, &mPreviousGameplayChoice, value); break;
    case kPlayers: SetChoice(&mPlayersChoice, &mPreviousPlayersChoice, value); break;
    default: break;
    }
}

void MMUTarget::StepCurrentChoice(s32 step)
{
    // While the development list is open, left and right must not move the hidden page's
    // highlight.
    if (mDevMenuState != 0)
        return;
    // top is the highest valid index of the page, not the number of entries: 2 on the gameplay
    // page stands for its three entries.
    s32 choice = 0, top = 0;
    switch (mMenuState) {
    case kLoadOrNew: choice = mMainMenuChoice, top = 1; break;
    case kGameplay: choice = mGameplayChoice, top = 2; break;
    case kPlayers: choice = mPlayersChoice, top = 1; break;
    default: return;
    }
    // The choice wraps at both ends. On the gameplay page a step of 1 from 2 gives 3, which is
    // above top and becomes 0; a step of -1 from 0 gives -1 and becomes 2.
    choice += step;
    if (choice > top)
        choice = 0;
    else if (choice < 0)
        choice = top;
    // The number is turned into text because SetCurrentChoice takes values in the form the movie
    // sends them.
    char value[16];
    std::snprintf(value, sizeof value, "%d", choice);
    SetCurrentChoice(value);
}

void MMUTarget::MoveDevEntry(s32 step)
{
    if (mDevMenuState == 1) {
        // Adding the count before the remainder keeps the result from going negative: with 5
        // files, index 0 and step -1 give (0 - 1 + 5) % 5 = 4.
        mDevNeighborhoodIndex = (mDevNeighborhoodIndex + step + kNeighborhoodFiles) % kNeighborhoodFiles;
        RedrawDevList();
    } else if (mDevMenuState == 2 && mDevLotCount > 0) {
        mDevLotIndex = (mDevLotIndex + step + mDevLotCount) % mDevLotCount;
        RedrawDevList();
    }
}

void MMUTarget::SetVariable(const char* name, const char* value)
{
    if (!name)
        return;
    const char* n = uinames::SkipPlayerDigit(name);
    if (Is(n, "MMU_Main_Menu_Choice")) {
        SetChoice(&mMainMenuChoice, &mPreviousMainMenuChoice, value);
    } else if (Is(n, "MMU_Gameplay_Menu_Choice")) {
        SetChoice(&mGameplayChoice, &mPreviousGameplayChoice, value);
    } else if (Is(n, "MMU_Number_Of_Players_Menu_Choice")) {
        SetChoice(&mPlayersChoice, &mPreviousPlayersChoice, value);
    } else if (Is(n, "MMU_SET_CURRENT_CHOICE")) {
        SetCurrentChoice(value);
    } else if (Is(n, "MMU_INCREMENT_CURRENT_CHOICE") || Is(n, "MMU_RIGHT_BUTTON")) {
        StepCurrentChoice(1);
    } else if (Is(n, "MMU_DECREMENT_CURRENT_CHOICE") || Is(n, "MMU_LEFT_BUTTON")) {
        StepCurrentChoice(-1);
    } else if (Is(n, "MMU_SET_MENU_STATE")) {
        SetMenuState(Number(value));
    } else if (Is(n, "MMU_GO_UP_TREE")) {
        GoUpTree();
    } else if (Is(n, "MMU_X_BUTTON")) {
        // Select and cancel act on the ordinary pages only, so with the development list open
        // these buttons do not change the page behind it.
        if (mDevMenuState == 0)
            OnSelect();
    } else if (Is(n, "MMU_CANCEL_BUTTON")) {
        if (mDevMenuState == 0)
            GoUpTree();
    } else if (Is(n, "MMU_UP_BUTTON") || Is(n, "MMU_DOWN_BUTTON")) {
        const s32 step = Is(n, "MMU_UP_BUTTON") ? -1 : 1;
        // On the players page up and down move the choice. Elsewhere they move the development
        // list, and MoveDevEntry does nothing while that list is closed.
        if (mMenuState == kPlayers)
            StepCurrentChoice(step);
        else
            MoveDevEntry(step);
    } else if (Is(n, "MMU_CIRCLE_BUTTON")) {
        if (mDevMenuState == 0 && DevMenuEnabled()) {
            // The list state must be set before Redraw runs, since Redraw hides the ordinary
            // containers only when it finds the list open.
            AdvanceDevMenu();
            Redraw();
        }
    } else if (Is(n, "MMU_SQUARE_BUTTON")) {
        Redraw();
    } else if (Is(n, "MMU_SET_DEVMENU_STATE")) {
        if (DevMenuEnabled()) {
            mPreviousDevMenuState = mDevMenuState;
            mDevMenuState = Number(value);
        }
    } else if (Is(n, "MMU_NGH_INDEX")) {
        if (DevMenuEnabled())
            SetDevNeighborhood(Number(value));
    } else if (Is(n, "MMU_LOT_INDEX")) {
        if (DevMenuEnabled())
            StartDevLot(Number(value));
    }
}

// ---- The menu's states ----------------------------------------------------------------------------------

void MMUTarget::SendMenuState(s32 state)
{
    char value[16];
    std::snprintf(value, sizeof value, "%d", state);
    // The change goes through SetVariable, so a page change begun by the game takes the same path
    // as one sent by the movie.
    SetVariable("MMU_SET_MENU_STATE", value);
}

void MMUTarget::SetMenuState(s32 state)
{
    switch (state) {
    case kLoadOrNew:
        // The old page is saved before it is overwritten; the gameplay case below relies on this
        // to see that it was reached from the credits.
        mPreviousMenuState = mMenuState;
        mMenuState = kLoadOrNew;
        Redraw();
        break;
    case kPlayers:
        mPreviousMenuState = mMenuState;
        mMenuState = kPlayers;
        // Takes the starting count for the page. CheckForTwoPlayer reports only differences from
        // it, and OnSelect uses it to accept or refuse a two-player game.
        mConnectedControllers = CountConnectedControllers();
        Redraw();
        break;
    case kCredits:
        // Credits open only from their own entry and only one at a time. An object still fading
        // out keeps mCredits set and so blocks a second one.
        if (!mCredits && mGameplayChoice == kCreditsChoice) {
            mCredits = new CRDTarget();
            mCredits->Start();
            mPreviousMenuState = mMenuState;
            mMenuState = kCredits;
        }
        break;
    case kGameplay:
        // Open credits fade out and keep their pointer: the close request of their faded-out screen destroys
        // them (dropping the pointer here would leave a live screen nothing ever deletes).
        if (mCredits)
            mCredits->FadeOut();
        mPreviousMenuState = mMenuState;
        mMenuState = kGameplay;
        // After the credits the highlight returns to the story entry instead of staying on the
        // credits entry.
        if (mPreviousMenuState == kCredits)
            mGameplayChoice = kStory;
        Redraw();
        break;
    default:
        break;
    }
    // The flag suppresses just one push. GoUpTree clears it before re-entering an older page, and
    // it is set again straight after.
    if (mRecordHistory)
        mStateHistory.push_back(state);
    mRecordHistory = true;
    // The movie is told mMenuState, the page really in force, which differs from the requested one
    // when the request was not taken.
    char value[16];
    std::snprintf(value, sizeof value, "%d", mMenuState);
    const char* args[] = {value};
    UICallRootFunction("resetState", 1, args);
}

void MMUTarget::GoUpTree()
{
    // The last entry stays, so cancelling on the first page does nothing.
    if (mStateHistory.size() <= 1)
        return;
    // The page being returned to is already at the back of the history after the pop, so it must
    // not be pushed again. From gameplay, load-or-new and players, one step back leaves gameplay
    // and load-or-new, with load-or-new entered.
    mRecordHistory = false;
    mStateHistory.pop_back();
    const s32 back = mStateHistory.back();
    // Coming back to the first page frees both ports, so player one can be settled anew by whoever
    // presses first.
    if (back == kGameplay) {
        ReleasePlayerPorts();
        if (gSoundController)
            gSoundController->ResumeGame();
    }
    SendMenuState(back);
}

void MMUTarget::ResetMenuState(bool reset)
{
    // The count is refreshed whether or not a reset is asked for; only a reset ends the wait for
    // player two and moves to the players page.
    mConnectedControllers = CountConnectedControllers();
    if (reset) {
        mWaitingForSecondPlayer = false;
        SendMenuState(kPlayers);
    }
}

void MMUTarget::OnSelect()
{
    GameFlow& flow = GameFlow::Get();
    switch (mMenuState) {
    case kGameplay:
        if (mGameplayChoice == kStory || mGameplayChoice == kFreePlay) {
            const bool freePlay = mGameplayChoice == kFreePlay;
            // The mode is written both to the flow's game kind and to the shared free-play flag.
            // The development menu later reads the flag to choose its route.
            flow.gameKind = freePlay ? kFreePlayGameKind : kStoryGameKind;
            gGameFlow.freePlay = freePlay ? 1 : 0;
            SendMenuState(kLoadOrNew);
        } else if (mGameplayChoice == kCreditsChoice && !mCredits) {
            SendMenuState(kCredits);
        }
        break;
    case kLoadOrNew:
        // Loading leaves the menu at once, while a new game needs a confirmed question first; its
        // answer leads on to the players page.
        if (mMainMenuChoice == kLoad) {
            flow.newGame = 0;
            SetDefaultPlayerNames();
            UIDB::SetInt("MEM_source", kMemSourceMainMenu);
            UIRequestFlowChange("SlotSelect");
        } else if (mMainMenuChoice == kNewGame) {
            AskNewGame();
        }
        break;
    case kPlayers: {
        // With two players chosen but at most one controller counted, the press is ignored before
        // any game setting is changed.
        if (mPlayersChoice != kOnePlayer && mConnectedControllers <= 1)
            return;
        flow.SetTwoPlayerGame(mPlayersChoice == kTwoPlayers);
        const bool secondPresent = EPlayerPorts::IsAssigned(1) != 0;
        if (mPlayersChoice == kOnePlayer) {
            // A port taken by a second player must be given up before a one-player game starts,
            // and its controller is no longer required.
            if (secondPresent) {
                flow.SetControllerRequired(1, false);
                if (JotViewer* ui = JotViewer::Get()) {
                    // Replaces the 0 set by ReleasePlayerPorts, under which player one answered
                    // for every unassigned port.
                    ui->defaultPlayer = -1;
                    ui->filtersEnabled = 0;
                }
                EPlayerPorts::Release(1);
            }
            StartGame();
        } else if (mPlayersChoice == kTwoPlayers) {
            if (secondPresent) {
                StartGame();
            } else {
                // The game does not start here. The flag makes Update poll for player two, and the
                // closing of the dialog decides whether StartGame runs.
                flow.SetControllerRequired(1, true);
                mWaitingForSecondPlayer = true;
                AskSecondPlayer();
            }
        }
        break;
    }
    // On the credits page select works like cancel, so either button leads back up the history and
    // starts the fade.
    default:
        if (mCredits && mGameplayChoice == kCreditsChoice)
            SetVariable("MMU_CANCEL_BUTTON", "0");
        break;
    }
}

void MMUTarget::SetDefaultPlayerNames()
{
    static constexpr const char* kNames[][2] = {{"Player1FirstName", "default_player1_first_name"},
                                                {"Player1LastName", "default_player1_last_name"},
                                                {"Player2FirstName", "default_player2_first_name"},
                                                {"Player2LastName", "default_player2_last_name"}};
    // Loading, a confirmed new game and a direct start on a lot all call this first, so names left
    // from an earlier session are replaced by the defaults.
    UIDB::SetInt("PlayerNumber", 0);
    UIDB::SetInt("CAK_mode", 0);
    for (const auto& name : kNames) {
        RefWString text;
        UIDB::SetString(name[0], CurrentGameRegistry().GetUIString(text, name[1]).CStr());
    }
}

void MMUTarget::StartGame()
{
    // A new game goes through the slot selection first; any other main-menu choice goes directly
    // to the "CAK_" flow.
    if (mMainMenuChoice == kNewGame) {
        UIDB::SetInt("MEM_source", kMemSourceMainMenu);
        UIRequestFlowChange("SlotSelect");
    } else {
        UIRequestFlowChange("CAK_");
    }
}

// ---- The dialogs ----------------------------------------------------------------------------------------

// The menu's one dialog record set for a question or a notice: no title, no automatic close.
void MMUTarget::PrepareDialog(s32 selections, s32 continueType, s32 cancelAllowed, s32 closedCallbackEnabled)
{
    // The record is shared, so these fields are rewritten for every question. The caller must
    // still set the body text and the selection and closed callbacks before showing it.
    mDialog.number_of_selections = selections;
    mDialog.continueType = continueType;
    mDialog.autoCloseEnabled = 0;
    mDialog.cancelAllowed = cancelAllowed;
    mDialog.closedCallbackEnabled = closedCallbackEnabled;
    mDialog.titleText = u"";
    // Clears the answers of the previous question, so a dialog with fewer selections keeps none of
    // the old labels.
    for (RefWString& text : mDialog.selectionText)
        text = u"";
    mDialog.shownCallback.Bind(this, &MMUTarget::OnDialogShown);
}

void MMUTarget::AskNewGame()
{
    PrepareDialog(2, 0, 0, 0);
    // The order matters: index 0 is "no" and index 1 is "yes", and OnNewGameAnswer goes on only
    // for 1.
    CurrentGameRegistry().GetUIString(mDialog.selectionText[0], "no");
    CurrentGameRegistry().GetUIString(mDialog.selectionText[1], "yes");
    CurrentGameRegistry().GetMemCardString(mDialog.bodyText, "ngc_newgame_body");
    mDialog.selectionCallback.Bind(this, &MMUTarget::OnNewGameAnswer);
    // Replaces the closed callback that an earlier second-player question may have left in the
    // shared record, so closing this one cannot lead to OnSecondPlayerDialogClosed.
    mDialog.DialogClosedCallback.Bind(&mDialog, &UIDialogData::OnClosed);
    mDialog.ShowDialog();
}

void MMUTarget::OnNewGameAnswer(s32 selection)
{
    if (selection != 1)
        return;   // "no", or cancelled: the menu stays as it is
    // Nothing about the new game is written until this point, so a refusal leaves the flow and the
    // player names untouched.
    GameFlow& flow = GameFlow::Get();
    flow.newGame = 1;
    flow.authorMode = 0;
    SetDefaultPlayerNames();
    RegistryPlayWords& words = gTheGameRegistry.GetPlayWords();
    words.familyWord[0] = 1;
    words.familyWord[1] = 0;
    // Moves on to the players page, where the choice of one or two players starts the game.
    ResetMenuState(true);
}

void MMUTarget::AskSecondPlayer()
{
    PrepareDialog(0, 1, 1, 1);   // a box without input, until player two takes a port or player one gives up
    CurrentGameRegistry().GetUIString(mDialog.bodyText, "front_two_player_press_start");
    // The box offers no selections, but the shared record may still hold OnNewGameAnswer, so a
    // callback that does nothing takes its place.
    mDialog.selectionCallback.Bind(this, &MMUTarget::OnDialogIgnored);
    mDialog.DialogClosedCallback.Bind(this, &MMUTarget::OnSecondPlayerDialogClosed);
    mDialog.ShowDialog();
}

void MMUTarget::OnSecondPlayerDialogClosed()
{
    // The port decides the outcome, not the way the box was closed: if player two holds a port the
    // game starts, otherwise the demand for a second controller made in OnSelect is withdrawn.
    if (EPlayerPorts::IsAssigned(1))
        StartGame();
    else
        GameFlow::Get().SetControllerRequired(1, false);
    // Ends the polling in Update, which then goes back to watching the number of controllers.
    mWaitingForSecondPlayer = false;
}

void MMUTarget::OnDialogIgnored(s32 selection) { (void)selection; }

void MMUTarget::OnDialogShown() {}

void MMUTarget::PollSecondPlayer()
{
    // Either event only closes the box; the closed callback then looks at the port again and
    // starts the game or gives up.
    bool close = EPlayerPorts::IsAssigned(1) != 0;
    if (!close)
        if (EController* controller = JotButtonFilters::GetPlayerController(0))
            close = controller->TestAction(kSecondPlayerCancelAction, controller->GetPressed(kNoFocus),
                                           controller->GetDown(kNoFocus), false);
    if (close)
        mDialog.CloseDialog();
}

// ---- The frame ------------------------------------------------------------------------------------------

s32 MMUTarget::CountConnectedControllers()
{
    s32 count = 0;
    for (s32 port = 0; port < kControllerPorts; ++port)
        if (const EController* controller = EControllerManager::GetController(port))
            if ((controller->GetFlags() & kControllerPresent) == kControllerPresent)
                ++count;
    return count;
}

void MMUTarget::CheckForTwoPlayer()
{
    const s32 count = CountConnectedControllers();
    // The movie is told only when the count changes, for example from 1 to 2, and not on every
    // frame.
    if (count == mConnectedControllers)
        return;
    mConnectedControllers = count;
    UICallRootFunction("checkForTwoPlayer", 0, nullptr);
}

void MMUTarget::Update()
{
    // Credits are destroyed here, on the menu's own update, once their close request has been
    // raised.
    if (mCloseCreditsRequest) {
        CRDTarget* credits = mCredits;
        // The pointer is cleared before GoUpTree runs, because entering the gameplay page would
        // otherwise call FadeOut on a deleted object. If cancel had already led back there, the
        // history holds one entry and GoUpTree does nothing.
        mCredits = nullptr;
        mCloseCreditsRequest = false;
        delete credits;
        GoUpTree();
    }
    if (mMenuState == kPlayers) {
        // While the second-player question is open only its own end is watched; changes in the
        // controller count are not reported to the movie until it closes.
        if (mWaitingForSecondPlayer)
            PollSecondPlayer();
        else
            CheckForTwoPlayer();
    }
}

const char* MMUTarget::GetHintText() const
{
    // The hint belongs to the closed list; once the list is open, or with the option off, there is
    // no key to advertise.
    if (!DevMenuEnabled() || mDevMenuState != 0)
        return "";
    const GameFlow& flow = GameFlow::Get();
    // Author mode is tested first, so the free-play flag changes the hint only when author mode is
    // on.
    if (!flow.authorMode)
        return "Press O Key for Development Menu";
    if (gGameFlow.freePlay)
        return "Press O Key for AuthorMode with Freeplay Menu";
    return "Press O Key for Author Mode Menu";
}

void MMUTarget::Render(ERenderDevice* device)
{
    if (!DevMenuEnabled() || !device)
        return;
    // The font is looked up on each draw because it was requested asynchronously; until it can be
    // found, nothing is drawn.
    ERFont* font = static_cast<ERFont*>(gFontSet.FindById(GameRegistry::GetDefaultFontId()));
    if (!font)
        return;
    font->SetSize(1, kHintSize, 1.0f);
    font->Prepare();
    font->SetColour(1.0f, 1.0f, 1.0f, 1.0f);
    font->DrawUtf8Text(device, GetHintText(), EVector2{kHintX, kHintY}, ERFont::kLeft, ERFont::kTop, nullptr,
                       nullptr, 0, nullptr, true);
}

// ---- The development menu -------------------------------------------------------------------------------

void MMUTarget::AdvanceDevMenu()
{
    // The caller redraws the page afterwards; this method itself hides only the menu's own entry
    // and fills the list.
    mBuilder.BeginReflow();
    mBuilder.AddId("MMU_Development_Menu", 0);
    mBuilder.SetVisible(false);
    mBuilder.EndReflow();
    mPreviousDevMenuState = mDevMenuState;
    // The list opens on the neighborhood files. Choosing one there moves it on to state 2, the
    // lots.
    mDevMenuState = 1;
    RedrawDevList();
}

void MMUTarget::SetDevNeighborhood(s32 index)
{
    // Only the fixed files: the movie's index never names another path.
    if (index < 0 || index >= kNeighborhoodFiles) {
        ELog("MMUTarget::SetDevNeighborhood - index <%d> out of range\n", index);
        return;
    }
    GameFlow& flow = GameFlow::Get();
    // The file is set before either route below is taken, so both an author-mode start and a later
    // choice of lot use the new neighborhood.
    flow.SetDefaultNeighborhoodFile(kNeighborhoodFileNames[index]);
    mDevNeighborhoodIndex = index;
    // Author mode with free play needs no lot, so it starts immediately and the list of lots is
    // skipped. StartAuthorFreePlay has set the list state to 0, so the redraw hides the items.
    if (flow.authorMode && gGameFlow.freePlay) {
        StartAuthorFreePlay();
        RedrawDevList();
        return;
    }
    mPreviousDevMenuState = mDevMenuState;
    mDevMenuState = 2;
    RedrawDevList();
}

void MMUTarget::StartDevLot(s32 index)
{
    // Valid values run from -1 to kLotCount - 1, where -1 stands for the entry highlighted in the
    // list.
    if (index < -1 || index >= kLotCount) {
        ELog("MMUTarget::StartDevLot - index <%d> out of range\n", index);
        return;
    }
    // Indices count from 0 and lots from 1: index 0 starts lot 1, and index -1 with the highlight
    // on 4 starts lot 5.
    StartOnLot(index == -1 ? mDevLotIndex + 1 : index + 1);
    mPreviousDevMenuState = mDevMenuState;
    // The state is cleared before both redraws, so the first hides the list items and the second
    // brings back the ordinary page.
    mDevMenuState = 0;
    RedrawDevList();
    Redraw();
}

void MMUTarget::StartOnLot(s32 lot)
{
    GameFlow& flow = GameFlow::Get();
    flow.gameStarting = 1;
    flow.newGame = 1;
    // This route bypasses the players page, so the game is set to one player here rather than
    // keeping an earlier choice.
    flow.SetTwoPlayerGame(false);
    UIDB::SetInt("MEM_source", kMemSourceMainMenu);
    SetDefaultPlayerNames();
    const s32 skipTo = gTheGameRegistry.GetOptions().skip_to_lot;
    // The skip_to_lot option wins over the requested lot when it lies within 1 and kLotCount. With
    // the option at 0 and lot 3 requested, lot 3 is used.
    flow.SetStartLotNumber(skipTo >= 1 && skipTo <= kLotCount ? skipTo : lot);
    // A new game started straight on a lot lets that lot's intro play. Only the change of house allows intros
    // otherwise, and this road onto a lot never passes it: without this a story lot whose family has its
    // intro pending would open with the camera already at the player. Create-a-character still clears the
    // word as it enters live play, so a family made there starts without the shot.
    gTheGameRegistry.Live().introAllowed = 1;
    UIRequestFlowChange("HUD_");
}

void MMUTarget::StartAuthorFreePlay()
{
    GameFlow& flow = GameFlow::Get();
    // Sets the same start flags as StartOnLot but no lot number, and goes to the "CAK_" flow
    // instead of directly into play.
    flow.gameStarting = 1;
    flow.newGame = 1;
    flow.SetTwoPlayerGame(false);
    UIRequestFlowChange("CAK_");
    mPreviousDevMenuState = mDevMenuState;
    mDevMenuState = 0;
}
