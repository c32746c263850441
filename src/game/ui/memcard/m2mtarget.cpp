// The card selector (see ui/memcard/m2mtarget.h).
#include "ui/memcard/m2mtarget.h"

#include <cstdio>
#include <cstring>

#include "flow/gameflow.h"
#include "hud/h2dtarget.h"
#include "jobs/loadjobs.h"
#include "memcard/memcardflow.h"
#include "registry/gameregistry.h"
#include "resource/e_resource.h"
#include "registry/savegame.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_log.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/cak/caktarget.h"
#include "ui/framework/dialogs/g2dtarget.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/text/jottextmarkup.h"
#include "ui/frontend/uinames.h"
#include "ui/memcard/loadgametarget.h"
#include "ui/memcard/savegametarget.h"

namespace {

// The installed maker lives in a function-local static, which C++ constructs on the first call, so
// an installer that runs during static initialisation still finds a constructed object.
CardFlowMaker& Maker()
{
    static CardFlowMaker maker;
    return maker;
}

constexpr s32 kNewGameChoice = 2;   // the main menu's choice of a new game (0: load)
constexpr s32 kBlockingGlobal = 24;  // the simulation global that forbids saving on quit

// The names the movie reads and writes, with the player digit in front (the lists keep them by pointer).
constexpr const char* kGetNames[] = {"0M2M_exists", "0M2M_swf_boxWidth", "0M2M_swf_boxHeight",
                                     "0M2M_swf_boxHeight2", "0M2M_body_text"};
constexpr const char* kSetNames[] = {"0M2M_DPAD_UP", "0M2M_DPAD_DOWN", "0M2M_X_BUTTON", "0M2M_SELECT_BUTTON",
                                     "0M2M_CANCEL_BUTTON"};
// The body text is listed here and among the get names: GetVariable has no branch for it and
// answers an empty string, while GetLocalizable gives the text itself.
constexpr const char* kLocalizableNames[] = {
    "0M2M_body_text",  "0M2M_item_text0", "0M2M_item_text1", "0M2M_item_text2", "0M2M_item_text3",
    "0M2M_item_text4", "0M2M_item_text5", "0M2M_item_text6", "0M2M_item_text7"};
// This table and the three after it run in parallel: index i in each names a part of row i. There
// are eight rows here but just two card slots, so ShowList hides the rows past mItemCount.
constexpr const char* kItemIds[M2MTarget::kItemTexts] = {"M2M_item0", "M2M_item1", "M2M_item2", "M2M_item3",
                                                         "M2M_item4", "M2M_item5", "M2M_item6", "M2M_item7"};
constexpr const char* kItemButtons[M2MTarget::kItemTexts] = {
    "M2M_item_btn0", "M2M_item_btn1", "M2M_item_btn2", "M2M_item_btn3",
    "M2M_item_btn4", "M2M_item_btn5", "M2M_item_btn6", "M2M_item_btn7"};
constexpr const char* kItemOptions[M2MTarget::kItemTexts] = {"M2M_optbut0", "M2M_optbut1", "M2M_optbut2",
                                                             "M2M_optbut3", "M2M_optbut4", "M2M_optbut5",
                                                             "M2M_optbut6", "M2M_optbut7"};
constexpr const char* kItemTextIds[M2MTarget::kItemTexts] = {
    "M2M_item_text0", "M2M_item_text1", "M2M_item_text2", "M2M_item_text3",
    "M2M_item_text4", "M2M_item_text5", "M2M_item_text6", "M2M_item_text7"};
// Indexed by slot. RefreshBodyAndItems sets mItemCount to kSlots or 0, which keeps its reads
// inside these two entries.
constexpr const char* kSlotTextKeys[M2MTarget::kSlots] = {"ngc_info_cardselect_memcard1",
                                                          "ngc_info_cardselect_memcard2"};

bool Is(const char* name, const char* known) { return std::strcmp(name, known) == 0; }

s32 MemSource() { return UIDB::GetInt("MEM_source"); }

// The main menu's current choice, or -1 while no main menu exists.
s32 MainMenuChoice()
{
    const GameFlow& flow = GameFlow::Get();
    return flow.mainMenuScreen ? flow.mainMenuScreen->GetMainMenuChoice() : -1;
}

// The registry in use (the published one, else the program's own object).
GameRegistry& Registry() { return gGameRegistry ? *gGameRegistry : gTheGameRegistry; }

// Both words go to 0 before a load begins; StartLoadedGame puts the default choice back into word
// 0 once the load is done.
void ClearPlayerChoices()
{
    RegistryPlayWords& words = Registry().GetPlayWords();
    words.familyWord[0] = 0;
    words.familyWord[1] = 0;
}

char* AnswerNumber(s32 value)
{
    // The longest value, -2147483648, takes 11 characters and the terminator, so 16 are enough.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return uinames::AnswerText(text);
}

} // namespace

// Counts for flows made from now on; a flow already running stays. An empty maker brings back the
// built-in LoadGameTarget and SaveGameTarget, because MakeFlow tests it before each use.
void SetCardFlowMaker(CardFlowMaker maker) { Maker() = std::move(maker); }

const CardFlowMaker& GetCardFlowMaker() { return Maker(); }

const char* M2MTarget::DestinationFlow(s32 destination)
{
    switch (destination) {
    case kToMainMenu: return "MainMenu";
    case kToPause: return "Pause";
    // Three destinations share one flow name, so the flow alone does not tell them apart; the
    // owner has to read "MEM_destination" for that.
    case kToGame:
    case kToGameAfterCak:
    case kToCak: return "ingame";
    case kToLoadAccept: return "MainMenuLoadAccept";
    case kToLoadCancel: return "MainMenuLoadCancel";
    case kToBootCheckAccept: return "MainMenuBootCheckAccept";
    case kToBootCheckCancel: return "MainMenuBootCheckCancel";
    case kToPauseSubmenu: return "PAUSE_SUBMENU_GAME";
    default: return nullptr;
    }
}

// ---- Construction and teardown ----------------------------------------------------------------------------

std::unique_ptr<CardSelectorScreen> M2MTarget::Make() { return std::make_unique<M2MTarget>(); }

M2MTarget::M2MTarget() : UITarget(kName)
{
    answeringPlayers = kEitherPlayer;
    autoCloseEnabled = 1;
    UIDialogData::name = kName;
    for (const char* variable : kGetNames)
        RegisterGet(variable);
    for (const char* variable : kSetNames)
        RegisterSet(variable);
    for (const char* variable : kLocalizableNames)
        RegisterLocalizable(variable);
    if (registered && shaderRegistry)
        shaderRegistry->RegisterById("0M2M_icon", kIconShader, kName, 0);
    if (registered && soundRegistry) {
        soundRegistry->Register("M2M_NAVIGATE_SOUND", kNavigateSound, kName);
        soundRegistry->Register("M2M_SELECT_SOUND", kSelectSound, kName);
        soundRegistry->Register("M2M_BADSELECT_SOUND", kBadSelectSound, kName);
    }
    // The callbacks are bound through the UIDialogData base, whose handlers are virtual, so the
    // dialog's calls arrive in this class's OnSelection, OnShown and OnClosed.
    selectionCallback.Bind(static_cast<UIDialogData*>(this), &UIDialogData::OnSelection);
    shownCallback.Bind(static_cast<UIDialogData*>(this), &UIDialogData::OnShown);
    DialogClosedCallback.Bind(static_cast<UIDialogData*>(this), &UIDialogData::OnClosed);

    const s32 source = MemSource();
    mFromCak = source == kFromCak ? 1 : 0;
    mPlayer = UIDB::GetInt("PlayerNumber") == 1 ? 1 : 0;
    // Player 1 gets a filter of its own in a two-player game only. With mPlayer 1 in a one-player
    // game the filter is pushed for, and stored under, index 0; TearDown therefore looks at both
    // indices and not at mPlayer.
    const u32 filterPlayer = gGameFlowFlags.twoPlayer && mPlayer == 1 ? 1 : 0;
    mButtonFilters[filterPlayer] = UIButtonFilter::PushClaimAll(filterPlayer, kName);
    RegisterUpdate(kUpdatePriority);
    if (UIScreenManager* screens = UIScreenManager::Get())
        if (!screens->IsScreenOpen(kScreen))
            screens->LoadScreen(kScreen, u32(mPlayer));
    // Reset before the first step, so that a destination left by an earlier selector is not read
    // as this one's answer.
    UIDB::SetInt("MEM_destination", kNoDestination);

    switch (source) {
    case kFromCak:
        // The step is the ordinary one, while the question is the variant with its own body text.
        // OnSelection goes by the step, so both variants share one set of answers and differ by
        // "MEM_source".
        mStep = kAskSaveBeforeLeaving;
        AskQuestion(kQuestionSaveBeforeCakExit);
        break;
    case kFromMainMenu:
        if (MainMenuChoice() == kNewGameChoice) {
            // The check starts at once: its first flow exists before the first Update.
            StartCardCheck();
        } else {
            // The decision is left to the first Update: mAct makes it call ActOnStep, which starts
            // loading for choice 0 or when there is no main menu.
            mStep = kDecide;
            mAct = 1;
        }
        break;
    case kFromOptions:
        // No question comes first here. The mode differs from mAppliedMode, which starts as
        // kHidden, so the next Update that may apply a mode builds the list.
        mStep = kSaveChoose;
        mMode = kBuildList;
        break;
    case kFromQuit: {
        const GameRegistry& registry = CurrentGameRegistry();
        // One reason is enough to rule out saving: either player's selection blocks, the
        // simulation global is not zero, or the control states fail their test. Missing world
        // globals do not count as a reason.
        const bool blocked = registry.IsPlayerSelectionBlocking(0) || registry.IsPlayerSelectionBlocking(1) ||
                             (gWorldGlobals && gWorldGlobals->GetGlobal(kBlockingGlobal) != 0) ||
                             !registry.TestPlayerControlStates();
        // The step's value is also the question's key in AskQuestion's table, so one choice sets
        // both.
        mStep = blocked ? kAskLeaveWithoutSaving : kAskSaveBeforeLeaving;
        AskQuestion(mStep);
        break;
    }
    default:
        break;   // made without a first action
    }
    // The result stays 0 until a save finishes or the player chooses to go on without one.
    UIDB::SetInt("MEM_result", 0);
    EmptyTexts();
}

M2MTarget::~M2MTarget()
{
    // Input goes back to the create-a-character screen on every way out, also when the selector is
    // deleted before it has handed back.
    if (CAKTarget* cak = LoadJobs::GetCakScreen())
        cak->SetInputEnabled(1);
    // In kFinished, Update has already torn everything down. In any other mode the filter is still
    // pushed and the screen may still be loaded.
    if (mMode != kFinished)
        TearDown();
    if (registered) {
        if (shaderRegistry)
            shaderRegistry->UnregisterGroup(kName);
        if (soundRegistry)
            soundRegistry->UnregisterGroup(kName);
    }
    UnregisterAll();
    mFlow.reset();
    // The dialog screen may still hold this record (a question left open): it lets go before the record goes.
    if (UIDialogScreen* screen = UIDialogScreen::Get())
        screen->Forget(this);
}

// Reached from Update once the screen has closed, or from the destructor if that never happened.
// The flow goes first because it was made with a reference to this selector. The filter handles
// are zeroed after the pop, so a second call does not pop them again.
void M2MTarget::TearDown()
{
    mFlow.reset();
    for (u32 player = 0; player < kSlots; ++player)
        if (mButtonFilters[player]) {
            UIButtonFilter::Pop(player, mButtonFilters[player]);
            mButtonFilters[player] = 0;
        }
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->UnloadScreen(kScreen);
    EmptyTexts();
}

void M2MTarget::EmptyTexts()
{
    mBodyText = RefWString();
    for (RefWString& text : mItemTexts)
        text = RefWString();
}

// ---- The movie ----------------------------------------------------------------------------------------------

char* M2MTarget::GetVariable(const char* variable)
{
    if (!variable)
        return nullptr;
    const char* n = uinames::SkipPlayerDigit(variable);
    if (Is(n, "M2M_exists")) {
        // The movie's question is itself the sign that it is running; IsLoaded reports it from
        // here on.
        mLoaded = true;
        return uinames::AnswerText("loaded");
    }
    if (Is(n, "M2M_swf_boxWidth"))
        return AnswerNumber(kBoxWidth);
    // The 32 extra units are the ones BuildList adds when it centres the container, so the height
    // told to the movie and the container's position have to change together.
    if (Is(n, "M2M_swf_boxHeight"))
        return AnswerNumber(mBoxHeight + 32);
    if (Is(n, "M2M_swf_boxHeight2"))
        return AnswerNumber(mBoxHeight2 + 32);
    return uinames::AnswerText("");
}

char16_t* M2MTarget::GetLocalizable(const char* variable)
{
    if (!variable)
        return nullptr;
    // A hidden selector answers empty texts, so nothing of an old list shows while a flow or a
    // question has the screen.
    if (mMode == kHidden)
        return uinames::AnswerWide(u"");
    const char* n = uinames::SkipPlayerDigit(variable);
    if (Is(n, "M2M_body_text")) {
        // Asking for the body refreshes the item texts as well; requests for the items just read
        // what was last stored.
        RefreshBodyAndItems();
        return uinames::AnswerWide(mBodyText.CStr());
    }
    // The length without the terminator, 13. For the bare prefix, n[13] is the terminator and
    // fails the digit test, so n[14] is read only after a digit was found.
    static constexpr u32 kItemPrefix = sizeof "M2M_item_text" - 1;
    if (std::strncmp(n, "M2M_item_text", kItemPrefix) == 0) {
        const char digit = n[kItemPrefix];
        // Only the eight texts there are: any other digit answers an empty text.
        if (digit >= '0' && digit < char('0' + kItemTexts) && n[kItemPrefix + 1] == 0)
            return uinames::AnswerWide(mItemTexts[digit - '0'].CStr());
    }
    return uinames::AnswerWide(u"");
}

void M2MTarget::SetVariable(const char* variable, const char* value)
{
    (void)value;
    // The write itself is the button press, so the value is not looked at. Presses count only
    // while the mode is kListShown.
    if (!variable || mMode != kListShown)
        return;
    const char* n = uinames::SkipPlayerDigit(variable);
    if (Is(n, "M2M_DPAD_UP")) {
        MoveCursor(-1);
    } else if (Is(n, "M2M_DPAD_DOWN")) {
        MoveCursor(1);
    } else if (Is(n, "M2M_X_BUTTON")) {
        // The slot is asked again at the moment of the press, so a card pulled out since the last
        // drawing cannot be chosen. mListReady refuses presses in the gap between BuildList and
        // ShowList, when the mode already reads kListShown.
        if (!mListReady || !IsItemSelectable(mCursor))
            return;
        mSelectedCard = mCursor;
        mSecondSelection = kSingleSelection;
        UIDB::SetInt("SelectedMemoryCard", mCursor);
        MemCardFlow::GetWords().slot = mCursor;
        // No flow is made here. Hiding sets the mode to kHidden, and the next ApplyMode finds a
        // choosing step with a chosen card and makes the flow from that.
        HideSelector();
    } else if (Is(n, "M2M_CANCEL_BUTTON")) {
        if (!mListReady)
            return;
        // While saving, cancel hands back at once. While loading with no slot chosen, the step
        // becomes kAbort and ApplyMode's kHidden case calls Abort on a later frame. With a slot
        // chosen but no second selection, only the choice is dropped and the list is built again.
        if (mStep == kAskSaveBeforeLeaving || mStep == kAskLeaveWithoutSaving || mStep == kSaveChoose) {
            Abort();
        } else if (mSelectedCard != kNoSelection && mSecondSelection == kNoSelection) {
            ClearSelection();
            HideSelector();
        } else if (mSelectedCard == kNoSelection) {
            mStep = kAbort;
            HideSelector();
            mAct = 1;
        }
    }
}

void M2MTarget::MoveCursor(s32 step)
{
    // With no items the remainder below would divide by zero.
    if (mItemCount <= 0)
        return;
    const s32 previous = mCursor;
    // Wraps at both ends; adding the count lifts the negative remainder C++ gives. With two items,
    // going up from 0: -1 % 2 is -1, plus 2 is 1, and 1 % 2 is 1. The cursor may rest on a slot
    // without a card, which DrawHighlight then colours as bad.
    mCursor = ((mCursor + step) % mItemCount + mItemCount) % mItemCount;
    if (mCursor != previous)
        DrawHighlight();
}

// ---- The card flows' calls ----------------------------------------------------------------------------------

void M2MTarget::SetSelectedCard(s32 slot)
{
    // Only the choice changes: the second selection, the mode and the card flow's own slot word
    // stay as they were.
    mSelectedCard = slot;
    UIDB::SetInt("SelectedMemoryCard", slot);
}

void M2MTarget::HideSelector()
{
    // This overwrites the mode, so a caller that wants another one must set it after the call, as
    // HandBack and the kHandingBack case do.
    mMode = kHidden;
    mBuilder.BeginReflow();
    for (const char* id : {"M2M", "M2M_items", "M2M_body"}) {
        mBuilder.AddId(id, 0);
        mBuilder.SetVisible(false);
    }
    mBuilder.EndReflow();
}

// ---- The list -------------------------------------------------------------------------------------------------

bool M2MTarget::SlotAnswers(s32 slot) const
{
    // Starts at 0, so a query that leaves it untouched reads as no card.
    u32 inserted = 0;
    SaveGame::IsCardInserted(slot, &inserted);
    return inserted != 0;
}

// More than a test: it records the answer in mCardSeen, which Update compares with the slots to
// notice a card put in or taken out. An item outside the two slots is not selectable and records
// nothing.
bool M2MTarget::IsItemSelectable(s32 item)
{
    if (item < 0 || item >= kSlots)
        return false;
    const bool answers = SlotAnswers(item);
    mCardSeen[item] = answers ? 1 : 0;
    return answers;
}

// The body and the items as the step has them: the choosing steps' body and the two slots while no slot is
// chosen, empty otherwise.
void M2MTarget::RefreshBodyAndItems()
{
    const bool choosing = mSelectedCard == kNoSelection;
    const GameRegistry& registry = CurrentGameRegistry();
    if (choosing && mStep == kLoadChoose)
        registry.GetMemCardString(mBodyText, "ngc_loadgame_cardselect_body");
    else if (choosing && mStep == kSaveChoose)
        registry.GetMemCardString(mBodyText, "ngc_savegame_cardselect_body");
    else
        mBodyText = RefWString();
    mItemCount = choosing ? kSlots : 0;
    for (s32 i = 0; i < kItemTexts; ++i) {
        if (i < mItemCount)
            registry.GetMemCardString(mItemTexts[i], kSlotTextKeys[i]);
        else
            mItemTexts[i] = RefWString();
    }
}

// Lays the list out for the current step while it is not yet shown; ShowList makes it visible in a
// later Update. The texts come first, because the body's measured height decides the positions.
void M2MTarget::BuildList()
{
    RefreshBodyAndItems();
    // The cursor starts on the first slot with a card, or on 0 if there is none. The loop may stop
    // before the last slot; DrawHighlight below asks every item, which completes mCardSeen.
    mCursor = 0;
    for (s32 i = 0; i < mItemCount; ++i)
        if (IsItemSelectable(i)) {
            mCursor = i;
            break;
        }
    f32 bodyHeight = 0.0f;
    {
        static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        JotTextMarkup measure;
        // Parsed only to learn how high the body becomes when wrapped at kBodyWidth, the same
        // width the movie's body gets below.
        measure.Parse(0.0f, 0.0f, f32(kBodyWidth), 448.0f, kWhite, 0, mBodyText.CStr(), kBodyTextSize);
        bodyHeight = measure.GetHeight();
    }
    const s32 n = mItemCount;
    // Each item takes 30 units and the list 22 more. A body 40 high with two items gives a total
    // of 122, so mBoxHeight is 146 and mBoxHeight2, which leaves the item rows out, is 62.
    const f32 total = bodyHeight + (n > 0 ? f32(22 + 30 * n) : 0.0f);
    mBoxHeight = s32(total + 24.0f);
    mBoxHeight2 = s32(total - f32(30 * n));

    // Centred on 224, half of the 448 used as height above. With a box height of 146 the body
    // starts at 224 - 73 + 12 = 163, the container at 224 - 89 = 135, and the items, below a body
    // 40 high, at 236.
    const s32 bodyY = 224 - mBoxHeight / 2 + 12;
    mBuilder.BeginReflow();
    mBuilder.AddId("M2M_swf_container", 0);
    mBuilder.SetX(104);
    mBuilder.SetY(224 - (mBoxHeight + 32) / 2);
    mBuilder.AddId("M2M_body", 0);
    mBuilder.SetX(136);
    mBuilder.SetY(bodyY);
    mBuilder.SetWidth(kBodyWidth);
    if (n > 0) {
        mBuilder.AddId("M2M_items", 0);
        mBuilder.SetX(116);
        mBuilder.SetY(s32(f32(bodyY) + bodyHeight + 33.0f));
        for (s32 i = 0; i < n; ++i) {
            mBuilder.AddId(kItemButtons[i], 0);
            mBuilder.SetX(-4);
            mBuilder.SetY(2);
            mBuilder.AddId(kItemOptions[i], 0);
            mBuilder.SetX(44);
            mBuilder.SetY(0);
            mBuilder.AddId(kItemTextIds[i], 0);
            mBuilder.SetX(0);
            mBuilder.SetY(7);
            mBuilder.SetWidth(400);
        }
    }
    mBuilder.EndReflow();
    // Called after EndReflow because it opens a reflow of its own.
    DrawHighlight();
    mBuilder.ReflowMovieAnimation("M2M_swf", "a0", 0);
}

void M2MTarget::DrawHighlight()
{
    mBuilder.BeginReflow();
    for (s32 i = 0; i < mItemCount; ++i) {
        const bool selectable = IsItemSelectable(i);
        const bool cursor = i == mCursor;
        // Two independent facts give four colours: whether the cursor is on the item and whether
        // its slot has a card. The slots are asked anew, so each drawing also brings mCardSeen up
        // to date.
        const u32  rgb = cursor ? (selectable ? kCursorColour : kCursorBadColour)
                                : (selectable ? kItemColour : kItemBadColour);
        mBuilder.AddId(kItemButtons[i], 0);
        mBuilder.SetVisible(cursor);
        mBuilder.AddId(kItemTextIds[i], 0);
        // Colour goes in the upper three bytes and full alpha in the lowest: 0xFF0000 becomes
        // 0xFF0000FF.
        mBuilder.SetColorAlpha(rgb << 8 | 0xFFu);
    }
    mBuilder.EndReflow();
}

void M2MTarget::ShowList()
{
    // A question still open is closed before the list takes its place.
    UIDialogData::CloseDialog();
    mBuilder.BeginReflow();
    for (const char* id : {"M2M", "M2M_items", "M2M_body"}) {
        mBuilder.AddId(id, 0);
        mBuilder.SetVisible(true);
    }
    // All eight rows are set, not just those in use: with two items, rows 2 to 7 are hidden
    // explicitly.
    for (s32 i = 0; i < kItemTexts; ++i) {
        mBuilder.AddId(kItemIds[i], 0);
        mBuilder.SetVisible(i < mItemCount);
    }
    mBuilder.EndReflow();
    DrawHighlight();
    mListReady = 1;
}

// ---- The frame step -------------------------------------------------------------------------------------------

void M2MTarget::Update()
{
    if (mMode == kFinished)
        return;
    // While the generic dialog is neither idle nor fully shown, the whole step waits, the flow's
    // status included, so no answer or question lands in the middle of a change.
    if (const G2DTarget* box = G2DTarget::Get())
        if (box->GetState() != G2DTarget::kIdle && box->GetState() != G2DTarget::kShown)
            return;

    const UIDialogScreen* dialogScreen = UIDialogScreen::Get();
    // A mode is applied once, when it differs from the last one applied, and not while a dialog is
    // up. Code elsewhere can thus set mMode at any time and leave the screen work to this point.
    if ((!dialogScreen || dialogScreen->IsDialogUp() == 0) && mMode != mAppliedMode)
        ApplyMode();

    // After the hand-back nothing else runs: the selector waits until its screen is closed, then
    // tears down and becomes kFinished. Without a screen manager the screen counts as closed.
    if (mMode == kWaitForClose) {
        const UIScreenManager* screens = UIScreenManager::Get();
        if (!screens || !screens->IsScreenOpen(kScreen)) {
            TearDown();
            mMode = kFinished;
        }
        return;
    }

    if (mAct) {
        // Cleared before the call, because ActOnStep may set it again: StartLoading without a card
        // leaves kNoCardForLoad with mAct set, and the next pass asks the question.
        mAct = 0;
        ActOnStep();
    }
    // The step stays kLoadDone afterwards. Once the hand-back has been applied, the kWaitForClose
    // return above keeps this from being reached again.
    if (mStep == kLoadDone)
        StartLoadedGame();
    // Putting a card in answers the load question without a button: it closes and the list comes
    // up. The question about saving without a card has no such shortcut and waits for its answer.
    if (mStep == kAskLoadWithoutCard && mMode != kBuildList && (SlotAnswers(0) || SlotAnswers(1))) {
        UIDialogData::CloseDialog();
        ClearPlayerChoices();
        mStep = kLoadChoose;
        mMode = kBuildList;
    }
    if (mMode == kListShown && mListReady && mSelectedCard == kNoSelection &&
        (mStep == kLoadChoose || mStep == kSaveChoose)) {
        // Compared with what the last drawing saw. If mCardSeen is {1, 0} and both slots now
        // answer, the list is built again, with new colours and the cursor back on the first card.
        // Loading with both slots empty asks a question instead; saving keeps the list.
        const s32 present[kSlots] = {SlotAnswers(0) ? 1 : 0, SlotAnswers(1) ? 1 : 0};
        if (mStep == kLoadChoose && !present[0] && !present[1]) {
            mStep = kAskLoadWithoutCard;
            AskQuestion(kAskLoadWithoutCard);
        } else if (present[0] != mCardSeen[0] || present[1] != mCardSeen[1]) {
            mMode = kBuildList;
        }
    }
    // Read last, so a flow that ApplyMode or ActOnStep made in this pass already has its status
    // read here.
    if (mFlow)
        ReadFlowStatus();
}

void M2MTarget::ApplyMode()
{
    // Kept in a local because the calls below change mMode; mAppliedMode has to record the mode
    // that was applied, not the one that follows it.
    const s32 mode = mMode;
    if (mode == kBuildList)
        BuildList();
    else if (mode == kListShown)
        ShowList();
    mAppliedMode = mode;
    switch (mode) {
    case kBuildList:
        // Building and showing take separate passes: the new mode differs from mAppliedMode, so a
        // later Update calls ShowList. Until then mListReady keeps the choice and cancel buttons
        // off.
        mMode = kListShown;
        mListReady = 0;
        break;
    case kListShown:
        mListReady = 1;
        break;
    case kHandingBack: {
        HideSelector();
        UIDialogData::CloseDialog();
        const s32 destination = UIDB::GetInt("MEM_destination");
        // A destination without a flow name requests nothing, but the selector still goes on to
        // wait for its screen to close.
        if (const char* flow = DestinationFlow(destination)) {
            if (destination == kToCak)
                if (CAKTarget* cak = LoadJobs::GetCakScreen())
                    cak->SetInputEnabled(1);
            UIRequestFlowChange(flow);
        }
        mMode = kWaitForClose;
        break;
    }
    // Hidden is where a pending decision is carried out: an abort, a flow for the chosen slot, or,
    // in a choosing step with nothing chosen, the list again. In kLoadChoose with slot 1 chosen,
    // this makes a load flow on slot 1.
    case kHidden:
        if (mStep == kAbort) {
            Abort();
        } else if (mStep == kLoadChoose || mStep == kSaveChoose) {
            if (mSelectedCard != kNoSelection) {
                if (!mFlow) {
                    if (mStep == kLoadChoose)
                        MakeFlow(CardFlowKind::kLoad, GetCardInUse(), kLoadFlags);
                    else
                        MakeFlow(CardFlowKind::kSave, GetCardInUse(),
                                 MemSource() == kFromCak ? kSaveFromCakFlags : kSaveFlags);
                }
            } else {
                mMode = kBuildList;
            }
        }
        break;
    default:
        break;
    }
}

void M2MTarget::ActOnStep()
{
    switch (mStep) {
    case kNoCardForLoad:
        mStep = kAskLoadWithoutCard;
        AskQuestion(kAskLoadWithoutCard);
        break;
    case kNoCardForSave:
        mStep = kAskSaveWithoutCard;
        AskQuestion(kAskSaveWithoutCard);
        break;
    case kDecide: {
        // -1, no main menu, is treated like the load choice. For a new game this point means that
        // the card check is over, so the accepting destination is set.
        const s32 choice = MainMenuChoice();
        if (choice == -1 || choice == 0) {
            StartLoading();
        } else if (choice == kNewGameChoice) {
            mStep = kCheckAccepted;
            UIDB::SetInt("MEM_destination", kToBootCheckAccept);
            mMode = kHandingBack;
        }
        break;
    }
    default:
        break;
    }
}

// ---- Card flows -------------------------------------------------------------------------------------------------

void M2MTarget::MakeFlow(CardFlowKind kind, s32 slot, u32 flags)
{
    // An installed maker goes before the built-in flows. The flow gets this selector by reference,
    // so it must not outlive it. Callers make sure mFlow is empty first, since the assignment
    // would destroy a running flow.
    if (const CardFlowMaker& maker = GetCardFlowMaker())
        mFlow = maker(kind, slot, flags, *this);
    else if (kind == CardFlowKind::kLoad)
        mFlow = std::make_unique<LoadGameTarget>(*this, slot, flags);
    else
        mFlow = std::make_unique<SaveGameTarget>(*this, slot, flags);
}

void M2MTarget::ReadFlowStatus()
{
    const s32 status = mFlow->GetStatus();
    switch (status) {
    case CardFlow::kRunning:
        break;
    case CardFlow::kDone:
        FlowDone();
        break;
    case CardFlow::kGoOnWithoutSaving:
        // In the card check and while saving, going on without a save counts as success, so a save
        // skipped this way also reports "MEM_result" 1.
        if (mStep == kCardCheck || mStep == kSaveChoose)
            FlowDone();
        else
            FlowEnded();
        break;
    case CardFlow::kCancelled:
        mFlow.reset();
        Abort();
        break;
    case CardFlow::kCardLostTwice:
        mFlow.reset();
        if (mStep == kLoadChoose) {
            mStep = kNoCardForLoad;
        } else if (mStep == kSaveChoose) {
            mStep = kNoCardForSave;
        } else {
            // The check begins again at slot 0. The return matters: ClearSelection below would
            // wipe the slot that StartCardCheck has just chosen.
            StartCardCheck();
            return;
        }
        HideSelector();
        mAct = 1;
        ClearSelection();
        break;
    case CardFlow::kEndedWithoutResult:
    case CardFlow::kGoOnWithoutLoading:
    case CardFlow::kNoCardAtStart:
    case CardFlow::kNoSpace:
        // Stored before FlowEnded, which compares the two slots' results to decide how the check
        // goes on.
        if (mStep == kCardCheck && mSelectedCard >= 0 && mSelectedCard < kSlots)
            mCardResults[mSelectedCard] = status;
        FlowEnded();
        break;
    default:
        // Not a status a flow gives: the flow is taken as ended, never used as a number.
        ELog("M2MTarget: card flow status %d taken as the end of the flow\n", status);
        FlowEnded();
        break;
    }
}

void M2MTarget::FlowDone()
{
    // The flow goes before the step is handled; the status was already copied by ReadFlowStatus.
    mFlow.reset();
    switch (mStep) {
    case kLoadChoose:
        mStep = kLoadDone;
        HideSelector();
        break;
    case kCardCheck:
        // kDecide with mAct set brings ActOnStep back on the next pass, which accepts the new game
        // when that is the menu's choice.
        mAct = 1;
        ClearSelection();
        mStep = kDecide;
        break;
    case kSaveChoose: {
        UIDB::SetInt("MEM_result", 1);
        const s32 source = MemSource();
        if (source == kFromCak) {
            UIDB::SetInt("MEM_destination", kToGameAfterCak);
        } else if (source == kFromOptions) {
            UIDB::SetInt("MEM_destination", kToPauseSubmenu);
        } else if (source == kFromQuit) {
            // Only quitting clears the neighborhood: the other two sources go back to a game that
            // still uses it.
            ReleaseNeighborhood();
            UIDB::SetInt("MEM_destination", kToMainMenu);
        }
        HandBack();
        break;
    }
    default:
        break;
    }
}

void M2MTarget::FlowEnded()
{
    mFlow.reset();
    switch (mStep) {
    case kLoadChoose:
        // A load that ended without a game returns to the decision, where StartLoading looks at
        // the slots afresh and offers the list or the no-card question.
        mAct = 1;
        ClearSelection();
        mStep = kDecide;
        break;
    case kCardCheck:
        // The silent check takes slot 0 and then slot 1, and judges after slot 1. No card in
        // either asks the player. Otherwise a check with dialogs runs on slot 0 if it had a card,
        // else on slot 1: with kNoCardAtStart for slot 0 and kNoSpace for slot 1, it runs on slot
        // 1.
        if (mSelectedCard == 1) {
            if (mCardResults[0] == CardFlow::kNoCardAtStart && mCardResults[1] == CardFlow::kNoCardAtStart) {
                mStep = kAskNoCardForNewGame;
                AskQuestion(kAskNoCardForNewGame);
                UIDB::SetInt("SelectedMemoryCard", 1);
            } else {
                mSelectedCard = mCardResults[0] != CardFlow::kNoCardAtStart ? 0 : 1;
                MakeFlow(CardFlowKind::kSave, mSelectedCard, kDialogCheckFlags);
                UIDB::SetInt("SelectedMemoryCard", mSelectedCard);
            }
        } else {
            mSelectedCard = 1;
            mSecondSelection = kSingleSelection;
            UIDB::SetInt("SelectedMemoryCard", 1);
            if (!mFlow)
                MakeFlow(CardFlowKind::kSave, 1, kSilentCheckFlags);
        }
        break;
    case kSaveChoose:
        Abort();
        break;
    default:
        // The choice must be dropped before the list is built, since RefreshBodyAndItems gives no
        // items while a slot is chosen.
        ClearSelection();
        if (mStep == kLoadDone)
            mStep = kLoadChoose;
        mMode = kBuildList;
        break;
    }
}

void M2MTarget::StartCardCheck()
{
    mSelectedCard = 0;
    // Results of an earlier round must not count in the comparison FlowEnded makes after slot 1.
    mCardResults[0] = mCardResults[1] = 0;
    mStep = kCardCheck;
    mSecondSelection = kSingleSelection;
    UIDB::SetInt("SelectedMemoryCard", 0);
    if (!mFlow)
        MakeFlow(CardFlowKind::kSave, 0, kSilentCheckFlags);
}

void M2MTarget::StartLoading()
{
    ReleaseNeighborhood();
    ClearPlayerChoices();
    // Needed for the branch without a card, where ActOnStep turns kNoCardForLoad into the
    // question. For kLoadChoose it has no effect there.
    mAct = 1;
    if (SlotAnswers(0) || SlotAnswers(1)) {
        mMode = kBuildList;
        mStep = kLoadChoose;
    } else {
        mStep = kNoCardForLoad;
        HideSelector();
    }
}

void M2MTarget::StartLoadedGame()
{
    RegistryPlayWords& words = Registry().GetPlayWords();
    words.familyWord[0] = mDefaultChoice;
    words.familyWord[1] = 0;
    H2DTarget::ResetPanels();
    ClearIcon();
    UIDB::SetInt("MEM_destination", kToLoadAccept);
    HandBack();
}

void M2MTarget::Abort()
{
    // Only kSaveChoose takes the saving branch; OnSelection sets that step before calling here
    // when a save question is declined. Cancelling a new game leaves the neighborhood alone, while
    // giving up a load clears it.
    if (mStep != kSaveChoose) {
        if (MainMenuChoice() == kNewGameChoice) {
            UIDB::SetInt("MEM_destination", kToBootCheckCancel);
        } else {
            ReleaseNeighborhood();
            UIDB::SetInt("MEM_destination", kToLoadCancel);
        }
    } else {
        UIDB::SetInt("MEM_result", 0);
        // Every abort names a destination, so that the owner always leaves the screen.
        UIDB::SetInt("MEM_destination", MemSource() == kFromCak ? kToCak : kToPauseSubmenu);
    }
    HandBack();
}

void M2MTarget::HandBack()
{
    HideSelector();
    // Set after HideSelector, which has just made the mode kHidden.
    mMode = kHandingBack;
}

// The record holds a reference to its icon: clearing the field gives it back.
void M2MTarget::ClearIcon()
{
    if (icon) {
        EResource* held = icon;
        // Emptied before the release, so the record does not point at a resource it has already
        // given back.
        icon = nullptr;
        held->Release();
    }
    iconHeight = 0;
    iconWidth = 0;
}

void M2MTarget::ClearSelection()
{
    // kNoSelection is 255, not -1: -1 is kSingleSelection and would make GetCardInUse return the
    // second selection. The published "SelectedMemoryCard" is left as it is.
    mSelectedCard = kNoSelection;
    mSecondSelection = kNoSelection;
}

void M2MTarget::ReleaseNeighborhood()
{
    if (gNghResFile)
        gNghResFile->ClearAll();
}

// ---- Questions ----------------------------------------------------------------------------------------------------

void M2MTarget::AskQuestion(Question question)
{
    struct Shape {
        Question    question;
        const char* body;
        // Entries past count are null and are not read; their texts are emptied instead.
        const char* selections[kMaxSelections];
        s32         count;
        s32         preselection;
        s32         closedCallback;
        bool        hides;
    };
    // For leaving without saving, the preselection is 1, "no", so a hasty confirmation does not
    // lose the game. The three rows with closedCallback 0 hand back from OnSelection itself and do
    // not depend on OnClosed.
    static constexpr Shape kShapes[] = {
        {kAskNoCardForNewGame, "ngc_boot_nomemcard_body", {"retry", "ngc_continue", nullptr}, 2, 0, 1, false},
        {kAskLoadWithoutCard, "ngc_yesno_loadgame_continue_nomem_body", {"retry", "cancel", nullptr}, 2, 0, 1, true},
        {kAskSaveWithoutCard, "ngc_yesno_loadgame_continue_nomem_body", {"retry", "cancel", nullptr}, 2, 0, 1, true},
        {kQuestionSaveBeforeCakExit, "ngc_yesno_savebeforecasexit_body", {"yes", "no", "cancel"}, 3, 0, 0, false},
        {kAskSaveBeforeLeaving, "ngc_yesno_savebeforequit_body", {"yes", "no", "cancel"}, 3, 0, 0, false},
        {kAskLeaveWithoutSaving, "ngc_yesno_nosavebeforequit_body", {"yes", "no", nullptr}, 2, 1, 0, false},
    };
    const Shape* shape = nullptr;
    for (const Shape& candidate : kShapes)
        if (candidate.question == question)
            shape = &candidate;
    // An unknown question leaves the dialog and the list untouched.
    if (!shape)
        return;
    if (shape->hides)
        HideSelector();
    // The selector is its own dialog record, so an open dialog is closed before the fields it was
    // shown with are overwritten.
    UIDialogData::CloseDialog();
    const GameRegistry& registry = CurrentGameRegistry();
    registry.GetMemCardString(bodyText, shape->body);
    for (s32 i = 0; i < kMaxSelections; ++i) {
        if (i < shape->count)
            registry.GetMemCardString(selectionText[i], shape->selections[i]);
        else
            selectionText[i] = RefWString();
    }
    number_of_selections = shape->count;
    preselection = shape->preselection;
    // This is the dialog record's field, not the selector's mMode.
    mode = 3;
    continueType = 0;
    ClearIcon();
    firstFlag = 0;
    autoCloseEnabled = 0;
    cancelAllowed = 1;
    closedCallbackEnabled = shape->closedCallback;
    // Only the player who opened the selector may answer: player 0 gives 1 and player 1 gives 2.
    answeringPlayers = mPlayer == 1 ? 2 : 1;
    UIDialogData::ShowDialog();
}

void M2MTarget::OnSelection(s32 selection)
{
    // By default the next Update acts on the step chosen here; branches that have already done the
    // work, or leave it to OnClosed, clear this again.
    mAct = 1;
    const s32 source = MemSource();
    const bool cancelled = selection == kCancelled;
    switch (mStep) {
    case kAskNoCardForNewGame:
        if (selection == 0) {
            StartCardCheck();
            mAct = 0;
        } else if (selection == 1) {
            // "Continue" accepts the new game without a card, through kDecide. Cancelling sets
            // kAbort instead, and OnClosed then calls Abort.
            mStep = kDecide;
            ClearSelection();
        } else if (cancelled) {
            mStep = kAbort;
            mAct = 0;
        }
        break;
    // The load and save questions share these answers. "Retry" brings the list if a card is in by
    // now; otherwise the no-card step makes ActOnStep ask again, so the question returns until a
    // card appears or the player declines.
    case kAskLoadWithoutCard:
    case kLoadChoose:
    case kAskSaveWithoutCard:
    case kSaveChoose: {
        const bool load = mStep == kAskLoadWithoutCard || mStep == kLoadChoose;
        if (selection == 0) {
            if (SlotAnswers(0) || SlotAnswers(1)) {
                mMode = kBuildList;
                mStep = load ? kLoadChoose : kSaveChoose;
            } else {
                mStep = load ? kNoCardForLoad : kNoCardForSave;
                HideSelector();
            }
        } else if (selection == 1 || cancelled) {
            if (load) {
                mStep = kAbort;
            } else {
                // Abort chooses its destination by the step: with kAskSaveWithoutCard it would
                // take the loading branch and clear the neighborhood.
                mStep = kSaveChoose;
                Abort();
            }
        }
        break;
    }
    case kAskSaveBeforeLeaving:
        if (selection == 0) {
            mMode = kBuildList;
            mStep = kSaveChoose;
        } else if (selection == 1) {
            // "No" still reports 1: the result tells the owner to go on leaving, not that
            // something was written. Cancelling reports 0 and returns to where the player came
            // from.
            UIDB::SetInt("MEM_result", 1);
            if (source == kFromCak) {
                UIDB::SetInt("MEM_destination", kToGameAfterCak);
            } else if (source == kFromQuit) {
                ReleaseNeighborhood();
                UIDB::SetInt("MEM_destination", kToMainMenu);
            }
            HandBack();
        } else if (selection == 2 || cancelled) {
            UIDB::SetInt("MEM_result", 0);
            UIDB::SetInt("MEM_destination", source == kFromCak ? kToCak : kToPauseSubmenu);
            HandBack();
        }
        break;
    case kAskLeaveWithoutSaving:
        // The question is about leaving without saving, so "yes" gives up the game and clears the
        // neighborhood, while "no" and cancel go back to the pause submenu.
        if (selection == 0) {
            ReleaseNeighborhood();
            UIDB::SetInt("MEM_destination", kToMainMenu);
            HandBack();
        } else if (selection == 1 || cancelled) {
            UIDB::SetInt("MEM_destination", kToPauseSubmenu);
            HandBack();
        }
        break;
    default:
        break;
    }
}

void M2MTarget::OnShown() {}

void M2MTarget::OnClosed()
{
    // Finishes the answers that wait for the dialog to be gone. Other steps need nothing here,
    // which lets AskQuestion and ShowList close a dialog without side effects on them.
    if (mStep == kAbort) {
        Abort();
    } else if (mStep == kCheckAccepted) {
        UIDB::SetInt("MEM_destination", kToBootCheckAccept);
        HandBack();
    }
}
