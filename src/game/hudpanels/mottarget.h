// The motives panel: the per-player side panel of live mode with the eight motives of the player's selected
// person as animated bars with icons, and an optional column of the motives' names.
//
// The 2D HUD host makes one per player with the HUD, shows it while the motives view is open, switches the
// name column, marks it for a person change when the selection changes (`MarkDirty`) and calls `RefreshBars`
// every sixth frame. Each refresh also feeds the player's mode panel: the low-motive alert (indicator 3) and
// the mood meter. A row whose bar animates or trends is read once every five refreshes, a steady row on every
// refresh. While the panel is hidden the levels are still tracked but nothing is sent. Nothing is sent until
// the movie asks for "MOT_exists" (with the player digit). Screen 54 serves player 0, 55 player 1.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class WorldObjectImpl;

class MOTTarget : public UITarget {
public:
    static constexpr s32 kScreens[2] = {54, 55};
    static constexpr s32 kRows = 8;
    static constexpr s32 kTweenTime = 250;
    static constexpr s32 kHoldRefreshes = 4;   // refreshes a changing row is skipped
    static constexpr s32 kMoodMotive = 3;
    // Each row's motive index in the person's motive block, in display order.
    static constexpr u32 kRowMotives[kRows] = {14, 9, 8, 7, 15, 5, 6, 13};
    enum Trend : s32 { kSteady = 0, kRising = 1, kFalling = 2 };

    explicit MOTTarget(s32 player);
    ~MOTTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void Show() { mWantedVisible = 1; }
    void Hide()
    {
        mNamesWanted = 0;
        mWantedVisible = 0;
    }
    void SetNamesVisible(s32 on) { mNamesWanted = on ? 1 : 0; }
    void MarkDirty() { mPersonCheckPending = 1; }
    void RefreshBars();

    // The bar level (0..10) of a motive value (-100..100).
    static s32 LevelOfMotive(s32 motive);

    // ---- State, as the host and tests read it ----
    s32  GetPlayer() const { return mPlayer; }
    bool IsLoaded() const { return mLoaded != 0; }
    bool IsShown() const { return mShown != 0; }
    bool IsWantedVisible() const { return mWantedVisible != 0; }
    s32  GetNamesWanted() const { return mNamesWanted; }
    bool IsPersonCheckPending() const { return mPersonCheckPending != 0; }
    WorldObjectImpl* GetPerson() const { return mPerson; }
    s32  GetCurrentLevel(s32 row) const { return ValidRow(row) ? mCurrentLevel[row] : 0; }
    s32  GetShownLevel(s32 row) const { return ValidRow(row) ? mShownLevel[row] : 0; }
    s32  GetLastFrame(s32 row) const { return ValidRow(row) ? mLastFrame[row] : 0; }
    s32  GetHold(s32 row) const { return ValidRow(row) ? mHold[row] : 0; }
    s32  GetTrend(s32 row) const { return ValidRow(row) ? mTrend[row] : 0; }

private:
    static bool ValidRow(s32 row) { return row >= 0 && row < kRows; }
    s32  GetRowLevel(s32 row);
    void ResetTrend();
    f32  ReadMotive(u32 index) const;
    void Tween(const char* id, const char* callback, u32 alpha);

    JotCommandBuilder mCommands;
    s32 mLoaded = 0;
    s32 mShown = 0;
    s32 mPlayer = 0;
    s32 mNamesTween = 0;
    s32 mNamesWanted = 0;
    s32 mNamesShown = 0;
    s32 mCurrentLevel[kRows] = {};
    s32 mShownLevel[kRows] = {};
    s32 mLastFrame[kRows] = {};
    s32 mHold[kRows] = {};
    s32 mTrendBaseline[kRows] = {};
    s32 mTrend[kRows] = {};
    s32 mPanelTween = 0;
    s32 mWantedVisible = 0;
    WorldObjectImpl* mPerson = nullptr;
    s32 mPersonCheckPending = 1;
};
