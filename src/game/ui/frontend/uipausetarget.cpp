// The in-game pause menus (see ui/frontend/uipausetarget.h).
#include "ui/frontend/uipausetarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "registry/gameregistry.h"
#include "simulator/world/objectmodule.h"
#include "modes/gameflowshared.h"
#include "simulator/world/gameflowflags.h"
#include "threads/e_timer.h"
#include "ui/base/uiflowrequest.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/frontend/uinames.h"

namespace {

// The flows of the pick and back codes.
struct FlowCode {
    s32         code;
    const char* flow;
};
// The codes an entry holds for its pick and its back are looked up here. A code without a row
// starts no flow.
constexpr FlowCode kFlows[] = {
    {4, "PAUSE_SUBMENU_WAF"}, {7, "PAUSE_PROGRESS"}, {8, "PAUSE_SUBMENU_CAREER"}, {13, "PAUSE_RELATIONSHIPS"},
    {14, "PAUSE_BUY"},        {15, "PAUSE_BUILD"},   {16, "PAUSE_EYETOY"},         {17, "PAUSE_SUBMENU_GAME"},
    {UIPauseTarget::kBackToGame, "ingame"},
};

// The codes 4, 7, 8 and 13 to 17 are the ones with submenu flows in kFlows, so a new tab needs a
// row there as well.
constexpr UIPauseTarget::Entry kPauseEntries[PAZTarget::kTabs] = {
    {0, "main_wants_fears", PAZTarget::kIconShader, 4, 2, 1, 1},
    {1, "main_progress", PAZTarget::kIconShader, 7, 2, 1, 1},
    {2, "main_career", PAZTarget::kIconShader, 8, 2, 1, 1},
    {3, "main_relationships", PAZTarget::kIconShader, 13, 2, 1, 1},
    {4, "main_catalog_buy", PAZTarget::kIconShader, 14, 2, 1, 1},
    {5, "main_catalog_build", PAZTarget::kIconShader, 15, 2, 1, 1},
    {6, "main_eyetoy", PAZTarget::kIconShader, 16, 2, 1, 1},
    {7, "main_game_options", PAZTarget::kIconShader, 17, 2, 1, 1},
};

// The order has to match the name indices of UIPauseTarget: NameIndex returns a position in this
// table, Setup registers whole ranges of it and BindIcons counts up from the first icon. Moving a
// name here alone would send it to the wrong case.
constexpr const char* kPauseNames[UIPauseTarget::kNameCount] = {
    "PAZ_exists",     "PAZ_GetTabCount",  "PAZ_GetTabIndex", "PAZ_GetEyeToyStatus", "PAZ_GetBuildBuyStatus",
    "PAZ_GetProgressStatus", "PAZ_GetGameStatus", "PAZ_X_BUTTON", "PAZ_CANCEL", "PAZ_DPAD_LEFT",
    "PAZ_DPAD_RIGHT", "PAZ_TabsReady", "PAZ_SetCurrTab", "PAZ_TabSelected", "PAZ_Cancel", "PAZ_TabName",
    "PAZ_Icon0", "PAZ_Icon1", "PAZ_Icon2", "PAZ_Icon3", "PAZ_Icon4", "PAZ_Icon5", "PAZ_Icon6", "PAZ_Icon7",
    "PAZ_Icon8"};

struct SoundName {
    const char* name;
    u32         id;
};
constexpr SoundName kPauseSounds[] = {{"PAZ_SndOpen", 0xE1327588u},
                                      {"PAZ_SndBrowse", 1786385687u},
                                      {"PAZ_SndError", 939794847u},
                                      {"PAZ_SndSelect", 1565877736u},
                                      {"PAZ_SndCancel", 1993874474u}};

// Outlives the screen: the destructor of PAZTarget stores the tab here and the next constructor
// starts from it, so the menu reopens where it was left.
s32 sRememberedTab = 0;

char* Number(s32 value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return uinames::AnswerText(text);
}

} // namespace

u32 PauseMenuMilliseconds()
{
    // One record serves every caller, so the count runs from the first call made with a timer
    // present, not from the opening of a menu. Without a timer the answer is 0.
    static ETimerRecord record;
    static bool started = false;
    if (!gTimer)
        return 0;
    if (!started) {
        gTimer->Reset(&record);
        record.seconds = 0.0f;
        started = true;
    }
    return u32(gTimer->Elapsed(&record) * 1000.0f);
}

// ---- UIPauseTarget ---------------------------------------------------------------------------------------

UIPauseTarget::UIPauseTarget(const char* name, s32 player) : UITarget(name), mPlayer(player == 1 ? 1 : 0) {}

// Each button claim is popped only if its handle is nonzero, that is, if Setup pushed it. This
// runs after the derived destructor has finished.
UIPauseTarget::~UIPauseTarget()
{
    uinames::CloseScreenTarget(*this, mScreen);
    if (mFilters[0])
        UIButtonFilter::Pop(0, mFilters[0]);
    if (gGameFlowFlags.twoPlayer && mFilters[1])
        UIButtonFilter::Pop(1, mFilters[1]);
}

// Called from the constructor of the concrete menu. The tables are kept by pointer, not copied, so
// they must outlive the target. They are stored first because the SetVariable call near the end
// already looks names up in them.
void UIPauseTarget::Setup(s32 screen, const Entry* entries, s32 entryCount, const char* const* names)
{
    mScreen = screen;
    mEntries = entries;
    mEntryCount = entryCount;
    mNames = names;
    for (s32 i = kExists; i <= kGameStatus; ++i)
        RegisterGet(names[i]);
    for (s32 i = kXButton; i <= kCancel; ++i)
        RegisterSet(names[i]);
    RegisterSet(kTweenIn);
    RegisterSet(kTweenOut);
    RegisterLocalizable(names[kTabName]);
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(screen, u32(mPlayer));
    // In a two-player game both controllers are claimed, although IsOwnPress lets only the owner's
    // presses work the menu.
    mFilters[0] = UIButtonFilter::PushClaimAll(0, kFilterName);
    if (gGameFlowFlags.twoPlayer)
        mFilters[1] = UIButtonFilter::PushClaimAll(1, kFilterName);
    // Binds the icons through the same path the movie uses when it sets this name.
    SetVariable(names[kTabsReady], "1");
    RegisterUpdate(kUpdatePriority);
}

s32 UIPauseTarget::NameIndex(const char* name) const
{
    if (!name || !mNames)
        return -1;
    // The table holds bare names, so "0PAZ_Cancel" and "PAZ_Cancel" give the same index.
    const char* bare = uinames::SkipPlayerDigit(name);
    for (s32 i = 0; i < kNameCount; ++i)
        if (std::strcmp(bare, mNames[i]) == 0)
            return i;
    return -1;
}

// A button's value begins with the digit of the player who pressed it. The constructor keeps
// mPlayer at 0 or 1, so the comparison is with '0' or '1'.
bool UIPauseTarget::IsOwnPress(const char* value) const { return value && value[0] == char('0' + mPlayer); }

const char* UIPauseTarget::FlowOf(s32 code)
{
    for (const FlowCode& entry : kFlows)
        if (entry.code == code)
            return entry.flow;
    return nullptr;
}

void UIPauseTarget::RequestFlow(s32 code)
{
    if (const char* flow = FlowOf(code))
        UIRequestFlowChange(flow);
}

char* UIPauseTarget::GetVariable(const char* name)
{
    // Names that are unknown or have no readable value get an empty text rather than null, unlike
    // GetLocalizable, which returns null for them.
    switch (NameIndex(name)) {
    case kExists:
        return uinames::AnswerText("loaded");
    case kTabCount:
        return Number(mEntryCount);
    case kTabIndex:
        return Number(mCurrentTab);
    case kEyeToyStatus:
        return uinames::AnswerText("0");   // the camera tab is never available
    case kBuildBuyStatus: {
        const GameRegistry& registry = CurrentGameRegistry();
        // With this option set the answer is "1" at once, and neither the busy state nor the
        // players' selections are looked at.
        if (registry.GetOptions().enable_build_buy)
            return uinames::AnswerText("1");
        // Either player's blocking selection refuses both modes, whoever opened the menu.
        const bool refused = (gObjectModule && gObjectModule->IsBusy()) || registry.IsPlayerSelectionBlocking(0) ||
                             registry.IsPlayerSelectionBlocking(1);
        return uinames::AnswerText(refused ? "0" : "1");
    }
    case kProgressStatus:
        return uinames::AnswerText(gGameFlow.freePlay ? "0" : "1");
    case kGameStatus:
        return uinames::AnswerText("1");
    default:
        return uinames::AnswerText("");
    }
}

char16_t* UIPauseTarget::GetLocalizable(const char* name)
{
    if (NameIndex(name) != kTabName)
        return nullptr;
    // A tab outside the table has no key and gives an empty text.
    const char* key = mCurrentTab >= 0 && mCurrentTab < mEntryCount ? mEntries[mCurrentTab].textKey : nullptr;
    if (!key)
        return uinames::AnswerWide(u"");
    RefWString text;
    return uinames::AnswerWide(CurrentGameRegistry().GetPDAString(text, key).CStr());
}

void UIPauseTarget::SetVariable(const char* name, const char* value)
{
    if (!name)
        return;
    const char* bare = uinames::SkipPlayerDigit(name);
    if (std::strcmp(bare, kTweenIn) == 0) {
        // Until the opening animation reports its end here, browsing, picking and cancelling are
        // ignored.
        mInputEnabled = 1;
        return;
    }
    if (std::strcmp(bare, kTweenOut) == 0) {
        // The flow is requested only now, when the closing animation has ended. The press merely
        // recorded in mCancelChosen which of the two was meant: 0 leads to the entry's action
        // code, 1 to its back code.
        SetVariable(mNames[mCancelChosen == 0 ? kTabSelected : kCancel], "");
        return;
    }
    const s32 index = NameIndex(name);
    // Null when the current tab lies outside the table; picks, cancels and flow requests then do
    // nothing.
    const Entry* entry = mCurrentTab >= 0 && mCurrentTab < mEntryCount ? &mEntries[mCurrentTab] : nullptr;
    switch (index) {
    case kDpadLeft:
    case kDpadRight:
        if (IsOwnPress(value))
            Browse(index == kDpadLeft ? mCurrentTab - 1 : mCurrentTab + 1);
        break;
    case kXButton:
        // An action of 0 marks an entry that can't be picked. Accepting the press switches input
        // off, so a later press can't change the choice while the menu is leaving.
        if (IsOwnPress(value) && mInputEnabled && entry && entry->action != 0) {
            mCancelChosen = 0;
            mLeaveState = kLeaving;
            mInputEnabled = 0;
        }
        break;
    case kCancelButton:
        if (IsOwnPress(value) && mInputEnabled && entry && entry->back != 0) {
            mLeaveState = kLeaving;
            mInputEnabled = 0;
            mCancelChosen = 1;
        }
        break;
    case kSetCurrTab:
        // An empty table would make the remainder below divide by zero. A null value selects tab
        // 0.
        if (mEntryCount > 0) {
            // A tab from the movie outside the table is brought into it; a negative value counts back from the
            // end (the remainder is kept non-negative, so "-3" of eight tabs is tab 5).
            const s32 tab = value ? s32(std::strtol(value, nullptr, 10)) % mEntryCount : 0;
            mCurrentTab = tab < 0 ? tab + mEntryCount : tab;
        }
        break;
    case kTabSelected:
        if (entry)
            RequestFlow(entry->action);
        break;
    case kCancel:
        if (entry)
            RequestFlow(entry->back);
        break;
    case kTabsReady:
        BindIcons();
        break;
    default:
        break;
    }
}

void UIPauseTarget::Browse(s32 target)
{
    if (!mInputEnabled || mEntryCount <= 0)
        return;
    const u32 now = PauseMenuMilliseconds();
    // Steps that come sooner than kBrowseMilliseconds after the last accepted one are dropped. The
    // unsigned difference stays right when the counter wraps, and mBrowsed lets the first step
    // through, since mLastBrowse holds no real time yet.
    if (mBrowsed && now - mLastBrowse < kBrowseMilliseconds)
        return;
    mLastBrowse = now;
    mBrowsed = true;
    char value[16];
    // Wraps at both ends: with eight tabs, -1 becomes 7 and 8 becomes 0.
    std::snprintf(value, sizeof value, "%d", (target < 0 ? mEntryCount - 1 : target) % mEntryCount);
    SetVariable(mNames[kSetCurrTab], value);
}

void UIPauseTarget::BindIcons()
{
    if (!registered || !shaderRegistry)
        return;
    // Icon slots past the last entry get the placeholder picture, so every slot name is bound.
    // Registering under the target's name lets CloseScreenTarget drop them as one group.
    for (s32 i = 0; i < kIcons; ++i)
        shaderRegistry->RegisterById(mNames[kIcon0 + i], i < mEntryCount ? mEntries[i].iconShader : kPlaceholderShader,
                                     name, 0);
}

// ---- PAZTarget -------------------------------------------------------------------------------------------

PAZTarget::PAZTarget(s32 player) : UIPauseTarget(kName, player)
{
    // Set before Setup registers the names through which the movie can ask for the tab.
    mCurrentTab = sRememberedTab;
    if (registered && soundRegistry)
        for (const SoundName& sound : kPauseSounds)
            soundRegistry->Register(sound.name, sound.id, kName);
    Setup(kScreen, kPauseEntries, kTabs, kPauseNames);
}

// The tab is saved here, before the base destructor closes the screen.
PAZTarget::~PAZTarget() { sRememberedTab = mCurrentTab; }

std::unique_ptr<PauseMenuScreen> PAZTarget::Make(s32 player) { return std::make_unique<PAZTarget>(player); }

s32 PAZTarget::GetRememberedTab() { return sRememberedTab; }

// A tab outside 0 to kTabs - 1 falls back to 0, the first tab. This affects the next menu made,
// not one already open, which overwrites the value when it is destroyed.
void PAZTarget::SetRememberedTab(s32 tab) { sRememberedTab = tab >= 0 && tab < kTabs ? tab : 0; }
