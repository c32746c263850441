// The context menu of a player in live mode (`CXMTarget`, screen 50 for player 0, 51 for player 1): the name
// of the object whose interactions are listed, three lines of choices (above the cursor, under it, below
// it), up and down arrows when more lie above or below, and the object's icon. It holds no list and takes no
// input: the player's interaction menu (`HUDMenuController`) owns the entries and pushes the visible lines
// with `SetChoices`. On its own it shows a prompt while the player steers the selected person directly (the
// name of what the person is aimed at and the text of "csm_more"), and an hourglass while the person waits.
//
// The list shows in a tween of 100 and hides in one of 250; while it shows the player's mode panel shows
// its arrows (event 1 through the host), and leaves them as it hides (event 4). A list opened by the prompt
// ignores hide requests and closes when the prompt's condition lapses. Player 0's list and hourglass sit at
// x -320 in a two-player game (the list at 0 while player 0's catalogue is open).
//
// The 2D HUD host makes one a player with the HUD and destroys it with the HUD; `ForPlayer` answers the
// player's instance (null when none). What the panel asks of the host goes through `CXMHost`. Application
// thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "ui/framework/targets/uitarget.h"

// What the context menu asks of the 2D HUD host: the mode panel's arrows and the relationship notice's up
// arrow of the same player.
class CXMHost {
public:
    virtual ~CXMHost() = default;
    virtual void SetModeArrows(s32 player, s32 on) = 0;
    virtual void SetNoticeArrowUp(s32 player, s32 on) = 0;

protected:
    CXMHost() = default;
    CXMHost(const CXMHost&) = default;
    CXMHost& operator=(const CXMHost&) = default;
};

class CXMTarget : public UITarget {
public:
    static constexpr s32 kPlayers = 2;
    static constexpr s32 kScreens[kPlayers] = {50, 51};
    static constexpr s32 kChoices = 6;
    static constexpr s32 kShownChoices = 3;
    static constexpr s32 kShowDuration = 100;
    static constexpr s32 kHideDuration = 250;
    static constexpr s32 kFont = 11;
    static constexpr s32 kSecondPlayerShift = -320;   // player 0's x in a two-player game
    static constexpr u32 kBlankIcon = 0x9F93FF74;
    static constexpr s16 kWaitingState = 3;
    static constexpr s32 kWaitingMode = 1;
    static constexpr s32 kDirectToolKind = 0;

    // The player whose catalogue is open (-1 none), as the game flow records it; installed by the flow.
    using CatalogPlayerSource = s32 (*)();
    static void SetCatalogPlayerSource(CatalogPlayerSource source);

    CXMTarget(s32 player, CXMHost* host);
    ~CXMTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void Show();                                   // wanted visible, not as the prompt
    void Hide();                                   // not wanted, unless the prompt opened the list
    bool IsShown() const { return mShown != 0; }
    // The name and three lines (an empty text hides its line) and the two arrows; nothing changed sends
    // nothing.
    void SetChoices(const RefWString& name, const RefWString& above, const RefWString& current,
                    const RefWString& below, s32 upArrow, s32 downArrow);
    void SetIconVisible(s32 visible);

    static CXMTarget* ForPlayer(s32 player);

    // ---- What tests read ----
    s32  GetPlayer() const { return mPlayer; }
    s32  IsLoaded() const { return mLoaded; }
    s32  IsWanted() const { return mWantedVisible; }
    s32  IsListTweenRunning() const { return mListTween; }
    s32  IsOpenedAsPrompt() const { return mOpenedAsPrompt; }
    s32  IsHourglassShown() const { return mHourglassShown; }
    s32  IsHourglassTweenRunning() const { return mHourglassTween; }
    s32  GetUpArrow() const { return mUpArrow; }
    s32  GetDownArrow() const { return mDownArrow; }
    s32  IsIconVisible() const { return mIconVisible; }
    const RefWString& GetObjectName() const { return mName; }
    const RefWString& GetChoice(s32 index) const { return mChoices[index < 0 || index >= kChoices ? 0 : index]; }

private:
    void  StepList();
    void  StepPrompt();
    void  StepHourglass();
    char* Answer(const char* text) const;

    s32        mLoaded = 0;
    s32        mShown = 0;
    s32        mPlayer = 0;
    s32        mWantedVisible = 0;
    s32        mListTween = 0;
    s32        mOpenedAsPrompt = 0;
    s32        mHourglassWanted = 0;
    s32        mHourglassTween = 0;
    s32        mHourglassShown = 0;
    RefWString mName;
    RefWString mChoices[kChoices];
    s32        mUpArrow = 0;
    s32        mDownArrow = 0;
    s32        mIconVisible = 1;
    CXMHost*   mHost = nullptr;
};
