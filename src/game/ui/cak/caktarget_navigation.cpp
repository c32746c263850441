// The create-a-character screen's navigation: the movies report "CAK_nav" and "CAK_subnav", the screen looks
// the current screen up in the navigation table, whose entries name another screen, a special step or an
// action of the action table, and prompts continue the chain with the player's answer (see
// ui/cak/caktarget.h).
#include <cstdlib>
#include <cstring>

#include "audio/e_audiodevice.h"
#include "registry/gameregistry.h"
#include "simulator/world/soundcontroller.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"
#include "ui/base/uiutf.h"
#include "ui/cak/cakanswers.h"
#include "ui/cak/cakshell.h"
#include "ui/cak/caksubscreens.h"
#include "ui/cak/caktarget.h"
#include "ui/cak/k2ytarget.h"
#include "ui/framework/registries/uiscreenmanager.h"

namespace {

// The rows below list eight options; the last two places are filled with 0, so options 8 and 9
// pass the number check in `OnNav` but lead to no step.
constexpr s32 kNavOptions = 10;
constexpr s32 kCancelMusicMode = 3;
constexpr s32 kCancelPendingMusicMode = 32;
constexpr s32 kPersonalityBudget = 25;

// `next`, `prev` and `option[n]` are steps as `RunAction` takes them, with 0 for nothing.
// `remember` 1 makes the screen the target of step 259 (`returnScreen`) as soon as an option is
// reported on it.
struct NavRecord {
    s32 screen, next, prev, remember;
    s32 option[kNavOptions];
};

// Screens 16 and 17 have `remember` 0, so `returnScreen` still names the screen they were reached
// from, and 259 leads back there even after going from one to the other. Sample row: on screen 4,
// option 0 opens screen 5 while option 5 runs action 269.
constexpr NavRecord kNavigation[] = {
    {3, 0, 260, 1, {0, 0, 0, 0, 264, 266, 264, 0}},
    {4, 0, 267, 1, {5, 10, 20, 21, 268, 269, 0, 0}},
    {5, 0, 4, 1, {0, 0, 271, 272, 273, 273, 274, 4}},
    {6, 0, 275, 1, {0, 0, 0, 276, 0, 0, 0, 0}},
    {8, 0, 277, 1, {0, 0, 0, 0, 0, 278, 0, 0}},
    {9, 0, 279, 1, {280, 280, 280, 281, 0, 0, 0, 0}},
    {10, 0, 282, 1, {13, 12, 14, 11, 287, 0, 0, 0}},
    {11, 0, 10, 1, {290, 290, 290, 291, 10, 0, 0, 0}},
    {12, 0, 10, 1, {292, 292, 292, 10, 0, 0, 0, 0}},
    {13, 0, 10, 1, {293, 293, 293, 293, 10, 0, 0, 0}},
    {14, 0, 10, 1, {294, 294, 10, 0, 0, 0, 0, 0}},
    {16, 0, 259, 0, {0, 0, 0, 0, 0, 0, 0, 0}},
    {17, 0, 296, 0, {0, 0, 0, 0, 0, 0, 0, 297}},
    {20, 0, 4, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
    {21, 0, 4, 1, {298, 0, 0, 0, 0, 0, 0, 0}},
    {23, 299, 300, 1, {0, 0, 0, 0, 0, 0, 0, 0}},
    {24, 0, 303, 1, {304, 305, 306, 258, 0, 0, 0, 0}},
};

// The step that follows an action: `onTrue` or `onFalse` by the result of its work or, for an
// action that asks, by the player's answer, where "yes" takes `onTrue`.
struct ActionRecord {
    s32 action, onTrue, onFalse;
};

// Chains run until a screen, a special step or a prompt. "prev" on screen 10 runs 282; in mode 1
// that is true and gives 283, true again gives 284, which asks: "yes" is 258 (finish), "no" is 10,
// the screen already shown. In mode 5, 283 is false and 285 asks instead, with "yes" going through
// 286 to screen 24.
constexpr ActionRecord kActions[] = {
    {260, 261, 263}, {261, 262, 3},   {262, 24, 24},   {263, 257, 3},   {264, 265, 3},   {265, 3, 3},
    {266, 4, 4},     {267, 3, 3},     {268, 23, 23},   {269, 258, 270}, {270, 24, 24},   {271, 6, 6},
    {272, 8, 8},     {273, 16, 16},   {274, 9, 9},     {275, 5, 5},     {276, 5, 5},     {277, 5, 5},
    {278, 5, 5},     {279, 5, 11},    {280, 16, 16},   {281, 5, 11},    {282, 283, 4},   {283, 284, 285},
    {284, 258, 10},  {285, 286, 10},  {286, 24, 24},   {287, 4, 288},   {288, 258, 289}, {289, 24, 24},
    {290, 16, 16},   {291, 9, 9},     {292, 16, 16},   {293, 16, 16},   {294, 16, 16},   {295, 17, 259},
    {296, 16, 16},   {297, 259, 5},   {298, 4, 21},    {299, 4, 4},     {300, 301, 302}, {301, 4, 4},
    {302, 23, 23},   {303, 257, 24},  {304, 3, 24},    {305, 10, 10},   {306, 307, 24},  {307, 24, 24},
};
static_assert(sizeof(kActions) / sizeof(kActions[0]) == 48, "the action table has 48 records");

const NavRecord* FindNav(s32 screen)
{
    for (const NavRecord& record : kNavigation)
        if (record.screen == screen)
            return &record;
    return nullptr;
}

const ActionRecord* FindAction(s32 action)
{
    for (const ActionRecord& record : kActions)
        if (record.action == action)
            return &record;
    return nullptr;
}

// Option targets after which no -1 is pushed (the catalogue grid keeps one level).
bool KeepsOneLevel(s32 target)
{
    // Apart from 16 itself, these are actions whose two outcomes are both screen 16. A new action
    // that opens the grid has to be added here as well, or its history gets an extra -1.
    for (s32 t : {16, 273, 280, 290, 292, 293, 294})
        if (t == target)
            return true;
    return false;
}

// Pairs whose option is not written into the history.
bool Excluded(s32 screen, s32 target)
{
    // Options chosen on screens 3 and 24 leave no trace in the history, whatever their target.
    if (screen == 3 || screen == 24)
        return true;
    // Each pair is screen, then target step. They must follow the navigation table: if a row's
    // target is renumbered there and not here, its option starts to be recorded.
    constexpr s32 kPairs[][2] = {{4, 269},  {5, 4},   {6, 276},  {8, 278},  {9, 281},  {10, 287}, {11, 10},
                                 {12, 10},  {13, 10}, {14, 10},  {17, 17},  {17, 297}, {21, 298}, {23, 299}};
    for (const auto& pair : kPairs)
        if (pair[0] == screen && pair[1] == target)
            return true;
    return false;
}

// Two decimal characters, the first possibly '-'; false when they are not.
bool TwoDigits(const char* text, s32* out)
{
    // A '-' counts as a leading zero, so "-1" reads as 01 and is then negated to -1, while "12"
    // gives 12. The result lies in -9..99. Two characters are read without a length check, so the
    // caller must have made sure they exist.
    const bool negative = text[0] == '-';
    const char a = negative ? '0' : text[0];
    const char b = text[1];
    if (a < '0' || a > '9' || b < '0' || b > '9')
        return false;
    const s32 value = (a - '0') * 10 + (b - '0');
    *out = negative ? -value : value;
    return true;
}

} // namespace

// ---- Focus -------------------------------------------------------------------------------------------------

s32 CAKTarget::FocusOf(s32 screen, s32 option)
{
    // Options beyond a screen's range count on from its last one, as the ranges do.
    switch (screen) {
    case 3: {
        // Options 4 and 6 share focus 6. An option outside 0..6 gives 0, for which
        // `PostFocusChange` posts nothing.
        constexpr s32 kGenetics[] = {2, 3, 4, 5, 6, 7, 6};
        return option >= 0 && option <= 6 ? kGenetics[option] : 0;
    }
    // From here on the focus is the screen's first number plus the option: option 2 on screen 4 is
    // 11, option 4 on screen 5 is 19. `ViewForFocus` and the tests on `savedFocus` depend on these
    // numbers, so shifting a base means changing them too.
    case 4: return 9 + option;
    case 5: return 15 + option;
    case 6: return 23 + option;
    case 8: return 27 + option;
    case 10: return 33 + option;
    case 11: return 50 + option;
    case 12: return 43 + option;
    case 13: return 38 + option;
    case 14: return 47 + option;
    // The grid has a single focus whatever is highlighted, so it says nothing of the part being
    // edited; `savedFocus` keeps that.
    case 16: return 1;
    case 17: return 55 + option;
    case 9: return 63 + option;
    case 24: return 67 + option;
    default: return 0;
    }
}

s32 CAKTarget::GetFocus() const { return FocusOf(currentScreen, highlightedOption); }

s32 CAKTarget::ViewForFocus(s32 focus)
{
    struct Range {
        s32 first, last, view;
    };
    // The ranges are inclusive and cover 0 to 70 without gaps or overlaps, so their order does not
    // affect the result. A focus outside them gets view 21.
    constexpr Range kViews[] = {
        {0, 1, 21},   {2, 8, 48},   {9, 14, 21},  {15, 15, 22}, {16, 18, 21}, {19, 19, 8},  {20, 20, 14},
        {21, 22, 21}, {23, 24, 0},  {25, 25, 2},  {26, 26, 21}, {27, 32, 35}, {33, 33, 8},  {34, 34, 0},
        {35, 35, 2},  {36, 37, 21}, {38, 38, 8},  {39, 39, 15}, {40, 40, 16}, {41, 41, 14}, {42, 42, 21},
        {43, 46, 0},  {47, 47, 2},  {48, 48, 3},  {49, 49, 2},  {50, 50, 0},  {51, 51, 7},  {52, 52, 0},
        {53, 54, 21}, {55, 56, 0},  {57, 57, 45}, {58, 62, 21}, {63, 64, 0},  {65, 65, 2},  {66, 66, 21},
        {67, 67, 49}, {68, 68, 50}, {69, 69, 51}, {70, 70, 52},
    };
    for (const Range& range : kViews)
        if (focus >= range.first && focus <= range.last)
            return range.view;
    return 21;
}

void CAKTarget::PostFocusChange()
{
    const s32 focus = GetFocus();
    // Screens without a case in `FocusOf`, such as 20, 21 and 23, have focus 0 and leave the last
    // posted focus in force.
    if (focus == 0)
        return;
    // On screens 16 and 17 the view comes from the focus the grid was opened from, while the event
    // still carries the screen's own focus. Opened from screen 5 with option 4 highlighted,
    // `savedFocus` is 19, so the event has view 8 and focus 1.
    const bool grid = currentScreen == 16 || currentScreen == 17;
    const s32 view = ViewForFocus(grid ? savedFocus : focus);
    dispatcher.Post(CakEventChangeFocus(view, focus, u32(previousFocus), u32(savedFocus)));
}

// ---- Navigation --------------------------------------------------------------------------------------------

void CAKTarget::PushOption(s32 option)
{
    // Making room before the push keeps the history at 64 entries at most; the newest ones, at the
    // back, survive.
    if (s32(optionHistory.size()) >= kHistoryCap)
        optionHistory.erase(optionHistory.begin());
    optionHistory.push_back(option);
}

void CAKTarget::OnNav(const char* value)
{
    if (!value || currentScreen == 0)
        return;
    const NavRecord* record = FindNav(currentScreen);
    if (!record)
        return;
    if (std::strcmp(value, "next") == 0) {
        if (record->next != 0)
            RunAction(record->next);
        return;
    }
    if (std::strcmp(value, "prev") == 0) {
        if (record->prev != 0)
            RunAction(record->prev);
        return;
    }
    if (std::strncmp(value, "option", 6) != 0)
        return;
    // Set before any step runs, because the step may already change `currentScreen`.
    if (record->remember == 1)
        returnScreen = currentScreen;
    if (std::strlen(value) <= 6)
        return;
    // Both "option4" and "option_4" are accepted and mean option 4.
    const char* digits = value[6] == '_' ? value + 7 : value + 6;
    // Only plain decimal numbers 0..9 name an option: a sign ("option-1") or anything else does nothing.
    if (*digits < '0' || *digits > '9')
        return;
    char* end = nullptr;
    const long number = std::strtol(digits, &end, 10);
    // The upper bound protects the `option` array: "option12" parses as 12 and is dropped here.
    if (number < 0 || number > 9)
        return;
    const s32 option = s32(number);
    const s32 target = record->option[option];
    // The history is written before `RunAction`, while `currentScreen` is still the screen the
    // option belongs to. Option 0 on screen 4 (target 5) pushes 0 and then -1; option 4 on screen
    // 5 (target 273) pushes just 4.
    if (!Excluded(currentScreen, target)) {
        PushOption(option);
        if (!KeepsOneLevel(target))
            PushOption(-1);
    }
    if (target != 0)
        RunAction(target);
}

void CAKTarget::OnSubnav(const char* value)
{
    // Four characters: the option in two decimals, then the signed change in two ("-1", "00", "01").
    if (!value || std::strlen(value) < 4 || currentScreen == 0)
        return;
    s32 option = 0, change = 0;
    // "0301" is option 3 with change 1, and "02-1" is option 2 with change -1. A negative option
    // or a character that is no digit drops the whole report.
    if (!TwoDigits(value, &option) || option < 0 || !TwoDigits(value + 2, &change))
        return;
    // The focus is posted just when the highlight moves, so repeated changes on one option do not
    // post it again. It goes out before the sub-screen handles the change.
    if (option != highlightedOption) {
        highlightedOption = option;
        PostFocusChange();
    }
    // One sub-screen may serve two screens, such as 6 and 8, which is why the screen number is
    // passed along. On screens without a case the report moves the highlight and does no more.
    CakSubScreen* sub = nullptr;
    switch (currentScreen) {
    case 6: case 8: sub = morph.get(); break;
    case 10: case 17: sub = fashion.get(); break;
    case 20: sub = personal.get(); break;
    case 24: sub = roommate.get(); break;
    case 5: sub = body.get(); break;
    case 3: sub = genetics.get(); break;
    default: break;
    }
    if (sub)
        sub->OnSubnav(currentScreen, option, change);
}

// True means no screen is current any more, including when there was none to begin with. False
// means the screen manager is absent or does not have the screen open yet; `GoToScreen` then gives
// up its change.
bool CAKTarget::CloseCurrentScreen()
{
    if (currentScreen == 0)
        return true;
    UIScreenManager* screens = UIScreenManager::Get();
    if (!screens || !screens->IsScreenOpen(currentScreen))
        return false;
    screens->UnloadScreen(currentScreen);
    // The number is kept here before `currentScreen` is cleared, as it would be lost otherwise.
    closingScreen = currentScreen;
    currentScreen = 0;
    return true;
}

void CAKTarget::GoToScreen(s32 screen)
{
    UIScreenManager* screens = UIScreenManager::Get();
    // Table steps that name the screen already shown end here, which is how a "no" answer simply
    // leaves the player where they are.
    if (screen == currentScreen || (screens && screens->IsScreenOpen(screen)))
        return;
    // Must be read before the close: `CloseCurrentScreen` sets `currentScreen` to 0, and the focus
    // would then be 0 too.
    previousFocus = GetFocus();
    // Coming back from 17 to the grid keeps the focus of the screen that first opened it. Without
    // the test, `savedFocus` would become one of screen 17's own numbers and the view would
    // change.
    if (screen == 16 && currentScreen != 17)
        savedFocus = previousFocus;
    if (!CloseCurrentScreen())
        return;
    currentScreen = screen;
    if (screens)
        screens->LoadScreen(screen, u32(playerNumber));
    // Reset before the post, so the event describes the new screen's first option: arriving on
    // screen 4 posts focus 9 with view 21.
    highlightedOption = 0;
    PostFocusChange();
}

void CAKTarget::GoToStartScreen()
{
    // Calls `GoToScreen` directly and not through `RunAction`, so `inputEnabled` has no say in it.
    const s32 mode = GetMode();
    GoToScreen(mode == 3 ? 24 : mode == 1 || mode == 5 ? 10 : 3);
}

// ---- Steps and actions -------------------------------------------------------------------------------------

void CAKTarget::RunAction(s32 step)
{
    // The gate for the whole chain, as each following step comes through here again. An open
    // prompt or notice and a finished session both turn input off, and steps are then dropped, not
    // queued.
    if (!inputEnabled)
        return;
    // Tested first, so that 257, 258 and 259 are the special steps left and everything lower is a
    // screen number. A 0 would count as a screen; the navigation callers filter it out and the
    // action table holds none.
    if (step > kStepReturn)
        RunFlowAction(step);
    else if (step == kStepFinish)
        Finish();
    else if (step == kStepReturn)
        GoToScreen(returnScreen);
    else if (step == kStepCancel)
        Cancel();
    else
        GoToScreen(step);
}

void CAKTarget::Finish()
{
    CommitHousehold();
    UIRequestFlowChange("SlotSelect");
    // Nothing in the navigation turns input on again except a closing prompt or notice, so further
    // reports from the movies cannot start a step while the flow changes.
    inputEnabled = 0;
}

void CAKTarget::Cancel()
{
    if (gAudioDevice)
        gAudioDevice->StopStream();
    if (CakShell::Hooks().setPendingMusicModes)
        CakShell::Hooks().setPendingMusicModes(kCancelPendingMusicMode);
    if (gSoundController)
        gSoundController->SetMusicMode(kCancelMusicMode);
    // The result is not looked at: the flow is requested even when the screen could not be closed.
    CloseCurrentScreen();
    // Mode 3 is left for "Freeplay"; in the other modes the flow depends on the UI variable
    // "PlayerNumber", not on the member `playerNumber`.
    if (GetMode() == 3) {
        UIRequestFlowChange("Freeplay");
        return;
    }
    const s32 player = UIDB::GetInt("PlayerNumber");
    if (player == 0)
        UIRequestFlowChange("CAKBackoutP1");
    else if (player == 1)
        UIRequestFlowChange("CAKBackoutP2");
}

// Does one action's work and then runs the step its result selects, which may be another action,
// so a chain is a recursion through `RunAction`. The value returned is this action's own result,
// not that of the steps after it.
bool CAKTarget::RunFlowAction(s32 action)
{
    const ActionRecord* record = FindAction(action);
    if (!record)
        return false;
    bool prompted = false, ended = false;
    const bool result = RunActionWork(action, &prompted, &ended);
    // A prompted action goes on later from `OnPromptAnswer`; an ended one follows neither of its
    // table steps.
    if (prompted || ended)
        return result;
    // After a notice input is off, so the step is dropped here.
    const s32 next = result ? record->onTrue : record->onFalse;
    if (next != 0)
        RunAction(next);
    return result;
}

bool CAKTarget::RunActionWork(s32 action, bool* prompted, bool* ended)
{
    const s32 mode = GetMode();
    // The false returned here chooses no step, since `prompted` stops the chain. The action is
    // passed on so that the answer picks from this same record.
    auto ask = [&](const char* key) {
        ShowPrompt(action, key);
        *prompted = true;
        return false;
    };
    switch (action) {
    case 260: return mode == 4;
    case 261: return ask("cak_genetics_exit_prompt");
    case 262:
        dispatcher.SetMode(3);
        // Frees the slot of the character being given up; `AddHouseholdMember` can then hand it
        // out again.
        flags &= ~(1u << currentSlot);
        RebuildSlotBody();
        ResetUsedPreviewFades();
        return true;
    case 263: return ask("cak_genetics_exit_prompt");
    case 264:
        // `kReturned` is set by action 267, on the way back from screen 4. The warning thus comes
        // once the player has been further on; before that, 265 generates at once.
        if (genetics && (genetics->flags & CGETarget::kReturned))
            return ask("cak_genetics_gen2_warning");
        return true;
    case 265:
        if (genetics)
            genetics->Generate();
        return false;
    case 266:
        if (genetics)
            genetics->flags &= ~CGETarget::kMayRegenerate;
        ResetUsedPreviewFades();
        return true;
    case 267:
        if (genetics)
            genetics->flags |= CGETarget::kReturned;
        // Both outcomes of action 267 are screen 3, so the flag is in place before that screen
        // opens.
        ResetUsedPreviewFades();
        return true;
    case 268:
        K2YTarget::SetMode(UIDB::GetInt("PlayerNumber") == 1 ? 4 : 2);
        // The names are saved before screen 23 opens, so that action 301 can bring them back if
        // the player cancels there.
        K2YTarget::SaveNames();
        return true;
    case 269:
        // Mode 0 goes on to finish. Mode 4 answers false, which leads through 270 to mode 3 and
        // screen 24. In the other modes the chain ends here.
        if (mode == 0)
            return true;
        if (mode == 4) {
            const char16_t* last = UIDB::GetString(playerNumber != 0 ? "Player2LastName" : "Player1LastName");
            // The player's last name becomes the family name just once, while none is set and the
            // name is not empty. At most 255 units are copied, leaving room for the terminator;
            // `AddHouseholdMember` gives it to later members.
            if (familyName[0] == 0 && last && last[0]) {
                u32 n = 0;
                for (; last[n] && n + 1 < kFamilyNameUnits; ++n)
                    familyName[n] = last[n];
                familyName[n] = 0;
            }
            return false;
        }
        *ended = true;
        return false;
    case 270:
    case 289:
        dispatcher.SetMode(3);
        RebuildSlotBody();
        ResetUsedPreviewFades();
        return true;
    case 271:
    case 272:
        if (morph)
            morph->BeginEdit();
        return true;
    case 273:
    case 280:
    case 290:
    case 292:
    case 293:
    case 294:
        if (selection)
            selection->Open();
        return false;
    case 274:
    case 291:
        if (tattoo)
            tattoo->Undress();
        return true;
    case 275:
    case 277:
        if (morph)
            morph->CancelEdit();
        return true;
    case 276:
    case 278:
        if (morph)
            morph->AcceptEdit();
        return true;
    case 279:
    case 281:
        if (tattoo)
            tattoo->Redress();
        // Screen 9 is reached from 5 (action 274) or from 11 (action 291). Here the mode decides
        // the way back: 11 in modes 1 and 5, otherwise 5.
        return mode != 1 && mode != 5;
    case 282: return mode == 1 || mode == 5;
    case 283: return mode == 1;
    case 284:
    case 285: return ask("cak_genetics_exit_prompt");
    case 286:
        dispatcher.SetMode(3);
        dispatcher.Post(CakEventResetKin(s32(Current()->isMale)));
        RebuildSlotBody();
        ResetUsedPreviewFades();
        return true;
    case 287: return mode != 1 && mode != 5;
    case 288: return mode == 1;
    case 295: BuildModifierList(); return true;
    case 296:
        dispatcher.Post(CakEventResetKin(s32(Current()->isMale)));
        return true;
    // Focus 19 is option 4 of screen 5. In mode 0 that case goes to screen 5 by number; the others
    // go back to `returnScreen`.
    case 297: return !(mode == 0 && savedFocus == 19);
    case 298: {
        bool notice = false;
        const bool result = PersonalityBudget(&notice);
        // The notice turns input off, so the false step (screen 21) is dropped; the player is on
        // that screen already.
        if (notice)
            ShowNotice("cak_personality_pts_prompt");
        return result;
    }
    case 299: ApplyPlayerNames(); return true;
    case 300: return ask("cak_confirm_cancel");
    case 301: RestorePlayerNames(); return true;
    case 302: {
        const s32 player = UIDB::GetInt("PlayerNumber");
        if (player == 0)
            K2YTarget::SetMode(2);
        else if (player == 1)
            K2YTarget::SetMode(4);
        return true;
    }
    case 303: return ask("car_exit_prompt");
    case 304: return AddHouseholdMember();
    case 305:
        dispatcher.SetMode(5);
        // The slot is selected before the gender is read, because `Current()` goes by
        // `currentSlot`.
        SelectSlot(roommate ? roommate->selectedSlot : 0);
        UIDB::SetInt("CAK_gender", Current()->isMale != 0 ? 1 : 0);
        ResetUsedPreviewFades();
        return true;
    case 306: return ask("car_delete_kin_prompt");
    case 307: {
        const s32 member = roommate ? roommate->selectedSlot : 0;
        // The range test keeps the shift and the flag bits to the four household slots.
        if (member >= 0 && member < kSlots)
            flags &= ~(1u << member);
        if (roommate)
            roommate->DeleteMember();
        *ended = true;
        return true;
    }
    default: return false;
    }
}

void CAKTarget::BuildModifierList()
{
    char list[9];
    // `savedFocus` and not the current focus is used, since the grid's own focus of 1 does not
    // tell which part is edited. The editor travels as a plain pointer because the callback
    // captures nothing.
    CakModifierList(
        savedFocus,
        [](s32 field, const void* editor) { return static_cast<const CakEditController*>(editor)->HasChoices(field); },
        &editors[currentSlot], list);
    char16_t wide[9];
    Utf8ToUtf16(list, wide, 9);
    UIDB::SetString("CAK_cfcModListStr", wide);
}

// The traits must add up to exactly 25. With 24 the result is false and a notice is wanted; with
// 26 it is false without one. Without the personal sub-screen the traits count as 0, which also
// asks for the notice.
bool CAKTarget::PersonalityBudget(bool* notice)
{
    constexpr s32 kMostPoints = 10;
    s32 values[CAKPersonalTarget::kTraits] = {};
    s32 sum = 0;
    for (s32 trait = 0; trait < CAKPersonalTarget::kTraits; ++trait) {
        values[trait] = personal ? personal->GetTrait(trait) : 0;
        // The values come from the movie as sent: one outside a trait's range never reaches the person,
        // whatever the sum.
        if (values[trait] < 0 || values[trait] > kMostPoints)
            return false;
        sum += values[trait];
    }
    // All traits have been read and checked by now, so the person gets either the full set or no
    // change at all.
    if (sum == kPersonalityBudget) {
        KinDescription* kin = Current();
        for (s32 trait = 0; trait < CAKPersonalTarget::kTraits; ++trait)
            kin->personality[trait] = u8(values[trait]);
        return true;
    }
    *notice = sum < kPersonalityBudget;
    return false;
}

bool CAKTarget::AddHouseholdMember()
{
    s32 slot = 0;
    // Finds the lowest free slot: with slots 0 and 2 in use, the new member gets slot 1.
    while (slot < kSlots && (flags & (1u << slot)))
        ++slot;
    // A full household is refused before the mode or the slot changes, and the false result leads
    // back to screen 24.
    if (slot == kSlots)
        return false;
    dispatcher.SetMode(4);
    SelectSlot(slot);
    RefWString first, last;
    CakAnswers::UIText("default_player1_first_name", first);
    if (familyName[0] == 0)
        CakAnswers::UIText("default_player1_last_name", last);
    // The family name wins over the default last name, which is looked up just when no family name
    // is set. A text that is not found gives an empty name.
    editors[slot].SetNames(first.Length() ? first.CStr() : u"", familyName[0] ? familyName
                                                            : (last.Length() ? last.CStr() : u""));
    // Action 266 clears this again when the player goes on from screen 3 to screen 4.
    if (genetics)
        genetics->flags |= CGETarget::kMayRegenerate;
    UIDB::SetInt("CAK_gender", 0);
    return true;
}

void CAKTarget::ApplyPlayerNames()
{
    const bool second = playerNumber != 0;
    editors[currentSlot].SetNames(UIDB::GetString(second ? "Player2FirstName" : "Player1FirstName"),
                                  UIDB::GetString(second ? "Player2LastName" : "Player1LastName"));
}

void CAKTarget::RestorePlayerNames() { K2YTarget::RestoreNames(); }

// ---- Prompts and notices -----------------------------------------------------------------------------------

void CAKTarget::OpenDialog(const char* key, bool question)
{
    // Stays off until `OnPromptAnswer` or `OnNoticeClosed` turns it on, so the movies cannot
    // navigate behind the dialog.
    inputEnabled = 0;
    RefWString body;
    CakAnswers::UIText(key, body);
    // A question offers "yes" and "no" with "no" highlighted; a notice its one "ok", highlighted.
    prompt.number_of_selections = question ? 2 : 1;
    // The same dialog data serves each prompt and notice, so old texts are cleared; a notice would
    // otherwise still hold the "no" of an earlier question.
    for (RefWString& text : prompt.selectionText)
        text = RefWString();
    CakAnswers::UIText(question ? "yes" : "ok", prompt.selectionText[0]);
    if (question)
        CakAnswers::UIText("no", prompt.selectionText[1]);
    prompt.preselection = question ? 1 : 0;
    prompt.continueType = 1;
    prompt.bodyText = body;
    prompt.titleText = RefWString();
    prompt.closedCallbackEnabled = 0;
    // Bound anew each time for the same reason: a notice must not run the answer handler of the
    // last question.
    if (question)
        prompt.selectionCallback.Bind(this, &CAKTarget::OnPromptAnswer);
    else
        prompt.selectionCallback.Bind(this, &CAKTarget::OnNoticeClosed);
    prompt.shownCallback.Bind(this, &CAKTarget::OnPromptShown);
    prompt.DialogClosedCallback.Bind(&prompt, &UIDialogData::OnClosed);
    if (playerNumber == 0)
        prompt.answeringPlayers = 1;
    else if (playerNumber == 1)
        prompt.answeringPlayers = 2;
}

void CAKTarget::ShowPrompt(s32 action, const char* key)
{
    OpenDialog(key, true);
    // Stored before the dialog is shown, so the answer handler finds the action however soon it is
    // called.
    pendingPromptAction = action;
    prompt.ShowDialog();
}

void CAKTarget::OnPromptAnswer(s32 choice)
{
    // Has to come before `RunAction`, which drops steps while input is off.
    inputEnabled = 1;
    const ActionRecord* record = FindAction(pendingPromptAction);
    // Cleared before the next step runs, since that step may ask in turn and store its own action.
    pendingPromptAction = 0;
    if (!record)
        return;
    // Closed before the chain goes on, because a further prompt would fill and show this same
    // dialog data.
    prompt.CloseDialog();
    // Choice 0 is "yes"; any other value counts as "no".
    RunAction(choice == 0 ? record->onTrue : record->onFalse);
}

void CAKTarget::ShowNotice(const char* key)
{
    OpenDialog(key, false);
    prompt.ShowDialog();
}

// No step follows a notice: the player stays on the screen with input on again.
void CAKTarget::OnNoticeClosed(s32)
{
    inputEnabled = 1;
    prompt.CloseDialog();
}
