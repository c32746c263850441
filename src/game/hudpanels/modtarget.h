// The mode panel: the per-player corner panel of live mode.
//
// It shows the selected person's head, the mood meter, a d-pad whose four clips stand for the HUD's views (up
// skills, left motives, right wants and fears, down collapse) and turn into up and down arrows while a list is
// navigated, the clock and the household money, the aspiration chest, and (player 0 only) the pause and
// fast-forward icons. The 2D HUD host makes one per player with the HUD, shows and hides it, sends it view
// changes and arrow requests (`OnHudEvent`), forwards the indicators of the motives, skills and wants panels,
// and calls `Refresh` every sixth frame; the motives panel feeds the mood meter.
//
// Nothing is sent to the movie until it asks for "MOD_exists" (with the player digit). Screen 52 serves
// player 0, 53 player 1. The money text ("dovrelins") is written only when the funds differ from one cache
// every instance shares, 999999 at program start. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

struct UIRenderCallbackBlock;

class MODTarget : public UITarget {
public:
    static constexpr s32 kScreens[2] = {52, 53};
    static constexpr s32 kTweenTime = 250;
    static constexpr s32 kIconUpdates = 6;        // updates the pause and fast-forward icons stay
    static constexpr s32 kChestUpdates = 120;     // updates the chest shows the aspiration in place of money
    static constexpr s32 kMoodCooldown = 10;      // refreshes before the next mood sound
    static constexpr s32 kWantsAlertRefreshes = 14;   // the wants alert clears once its age passes this
    static constexpr s32 kMoneyUnset = 999999;
    static constexpr u32 kSoundMoodUp = 2629848278u;     // 0x9CC04CD6
    static constexpr u32 kSoundMoodDown = 1922077358u;   // 0x729092AE
    static constexpr u32 kSoundMoodLow = 2525760022u;    // 0x968C0A16
    enum View : s32 { kViewSkills = 2, kViewMotives = 3, kViewWants = 4, kViewCollapsed = 5, kViewNone = 6 };
    enum ClipState : s32 { kIdle = 0, kSelected = 1, kAlert = 2 };

    explicit MODTarget(s32 player);
    ~MODTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void Show() { mWantedVisible = 1; }
    void Hide() { mWantedVisible = 0; }
    bool IsShown() const { return mShown != 0; }
    void SetNamesVisible(s32 on) { mNamesWanted = on ? 1 : 0; }
    void OnHudEvent(s32 code);
    void SetIndicator(s32 kind, s32 on, s32 variant);
    void SetMoodMeter(f32 value, bool animate);   // value 0..10
    void ShowPauseIcon();                          // player 0 only
    void ShowFastForwardIcon();                    // player 0 only
    void Refresh();

    // The mood meter's segment (0..16) for a value.
    static s32 MoodSegment(f32 value);
    // The funds last written to "dovrelins", shared by every mode panel; `ResetSharedMoney` puts back the
    // value the program starts with.
    static s32  GetSharedMoney();
    static void ResetSharedMoney();

    // ---- State, as the host and tests read it ----
    s32  GetPlayer() const { return mPlayer; }
    bool IsLoaded() const { return mLoaded != 0; }
    bool IsWantedVisible() const { return mWantedVisible != 0; }
    // The d-pad entries' clip states (`ClipState`): up is the skills entry, left the motives, right the wants.
    s32  GetUpState() const { return mUp; }
    s32  GetView() const { return mView; }
    bool IsArrowsMode() const { return mArrowsMode != 0; }
    s32  GetClipState(s32 kind) const;             // kind 2 up, 3 left, 4 right, 5 down
    s32  GetLastMoodSegment() const { return mLastMoodSegment; }
    s32  GetMoodCooldown() const { return mMoodCooldown; }
    s32  GetNamesWanted() const { return mNamesWanted; }
    s32  GetChestCountdown() const { return mChestCountdown; }
    s32  GetPauseCountdown() const { return mPauseCountdown; }
    s32  GetFastForwardCountdown() const { return mFastForwardCountdown; }
    u32  GetPauseIconShows() const { return mPauseIconShows; }             // the icon made visible, in all
    u32  GetFastForwardIconShows() const { return mFastForwardIconShows; }

private:
    void  ShowArrows(s32 variant);
    void  SelectView(s32 view);
    void  TweenPanel(const char* id, const char* callback, u32 alpha);
    void  PlayClip(const char* id, const char* label);
    void  AddVisible(const char* id, bool visible);   // an element of the open reflow shown or hidden
    s32   ReadAspiration() const;
    void* DrawHeads(ERenderDevice* device, const UIRenderCallbackBlock* block);

    JotCommandBuilder mCommands;
    s32 mLoaded = 0;
    s32 mShown = 0;
    s32 mPanelTween = 0;
    s32 mWantedVisible = 0;
    s32 mPlayer = 0;
    s32 mWantsAlertAge = 0;
    s32 mRefreshCount = 0;
    s32 mMoodCooldown = 0;
    s32 mArrowsMode = 0;
    s32 mUp = kIdle;
    s32 mLeft = kIdle;
    s32 mRight = kIdle;
    s32 mDown = kSelected;
    s32 mView = kViewCollapsed;
    s32 mLastMoodSegment = 0;
    s32 mPauseCountdown = 0;
    s32 mFastForwardCountdown = 0;
    s32 mChestCountdown = 0;
    s32 mAspiration = 0;
    s32 mAspirationShown = 0;
    s32 mNamesTween = 0;
    s32 mNamesWanted = 0;
    s32 mNamesShown = 0;
    u32 mPauseIconShows = 0;
    u32 mFastForwardIconShows = 0;
};
