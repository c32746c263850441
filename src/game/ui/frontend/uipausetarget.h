// The in-game pause menus: a row of tabs the player browses with the d-pad and picks with X.
//
// `UIPauseTarget` holds the menu's logic over a table of entries (each tab's text key, icon, the flow a pick
// requests and the flow cancel requests) and a table of the menu's variable names; `PAZTarget` is the pause
// menu of live play (screen 44, eight tabs). The movie answers the tab count, the current tab, the
// availability flags and the tab's name from here; browsing waits for the opening tween and is limited to
// one step each 200 ms of the engine timer; a pick or cancel starts the closing tween, at whose end the
// chosen flow is requested. Only the presses of the menu's own player count (the value's first character is
// the player digit). The menu pushes a "PauseMenu" button filter claiming every action for player 1 (and
// player 2 in a two-player game) while it lives.
//
// The in-game state makes `PAZTarget` for the player who paused (through the maker the front end installs,
// modes/pausescreens.h) and deletes it when a pick or cancel has taken the game elsewhere; the next menu opens
// on the tab this one closed on. Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "modes/pausescreens.h"
#include "ui/framework/targets/uitarget.h"

class UIPauseTarget : public UITarget, public PauseMenuScreen {
public:
    // One tab: its index, its "PDAStrings" text key, its icon shader, the flow code a pick requests (0: the
    // tab cannot be picked) and the one cancel requests (0: cannot be cancelled).
    struct Entry {
        s32         index;
        const char* textKey;
        u32         iconShader;
        s32         action;
        s32         back;
        s32         flagA;
        s32         flagB;
    };

    // The menu's names by their position in its name table.
    enum Name : s32 {
        kExists = 0, kTabCount, kTabIndex, kEyeToyStatus, kBuildBuyStatus, kProgressStatus, kGameStatus,
        kXButton, kCancelButton, kDpadLeft, kDpadRight, kTabsReady, kSetCurrTab, kTabSelected, kCancel,
        kTabName, kIcon0, kNameCount = kIcon0 + 9
    };
    static constexpr s32 kIcons = 9;
    static constexpr u32 kPlaceholderShader = 0x9F93FF74u;
    static constexpr u32 kBrowseMilliseconds = 200;
    static constexpr s32 kLeaving = 2;
    static constexpr s32 kBackToGame = 2;
    static constexpr const char* kFilterName = "PauseMenu";
    static constexpr const char* kTweenIn = "PAZ_tween_in";
    static constexpr const char* kTweenOut = "PAZ_tween_out";

    ~UIPauseTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;

    s32 GetPlayer() const override { return mPlayer; }

    // The flow a code requests, null for codes that request nothing.
    static const char* FlowOf(s32 code);

    // ---- What tests read ----
    s32 GetCurrentTab() const { return mCurrentTab; }
    s32 GetLeaveState() const { return mLeaveState; }
    u32 IsInputEnabled() const { return mInputEnabled; }
    u32 IsCancelChosen() const { return mCancelChosen; }

protected:
    UIPauseTarget(const char* name, s32 player);
    // The end of the derived constructor: the tables, the names registered, the screen opened for the player,
    // the button filters pushed, the icons bound and the update registered.
    void Setup(s32 screen, const Entry* entries, s32 entryCount, const char* const* names);

    s32 mCurrentTab = 0;

private:
    s32  NameIndex(const char* name) const;   // -1 when not in the table
    bool IsOwnPress(const char* value) const;
    void Browse(s32 target);
    void BindIcons();
    void RequestFlow(s32 code);

    s32                mPlayer = 0;
    s32                mLeaveState = 1;
    u32                mLastBrowse = 0;   // engine timer milliseconds at the last accepted browse
    bool               mBrowsed = false;  // a browse has been accepted since the menu opened
    u32                mInputEnabled = 0;
    u32                mCancelChosen = 1;
    s32                mScreen = -1;
    const Entry*       mEntries = nullptr;
    s32                mEntryCount = 0;
    const char* const* mNames = nullptr;
    u32                mFilters[2] = {0, 0};
};

class PAZTarget : public UIPauseTarget {
public:
    static constexpr const char* kName = "0PAZTarget";
    static constexpr s32 kScreen = 44;
    static constexpr s32 kTabs = 8;
    static constexpr u32 kIconShader = 0x7B923E43u;

    explicit PAZTarget(s32 player);
    ~PAZTarget() override;

    static std::unique_ptr<PauseMenuScreen> Make(s32 player);
    static const char* ScreenName() { return "0PAZ"; }
    static s32  GetRememberedTab();                // the tab the next menu opens on
    static void SetRememberedTab(s32 tab);         // tests and a new game: where the next menu opens
};

// Reads the engine timer in whole milliseconds (0 without a timer): the pause menus' browse limit.
u32 PauseMenuMilliseconds();
