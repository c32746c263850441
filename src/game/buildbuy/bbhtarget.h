// The build and buy HUD (`BBHTarget`, screen 41): the small display that stands in for the catalogue while one
// of its tools runs, with the tool's name, the price of what the tool would buy, sell or remove (a piggy bank
// beside it when there is one), the household funds and the fire-code meter (buildbuy/fcmtarget.h).
//
// The catalogue makes one with itself, shows it when it hides itself and hides it when it comes back, feeds
// it the tool's mode, the price and the piggy bank, calls `UpdateMoney` every frame while it is visible and
// deletes it with itself. Showing and hiding fade "BBH" over 250 ms and wait for the movie: a request that
// comes during a fade takes effect on the first update after it. The funds reach the movie through the UI
// text variable "dovrelins", rebuilt only when the funds differ from the last ones written by any HUD (one
// value for the process, 999999 at first) and only while player one has somebody selected. All names carry
// player one's digit and screen 41 is opened for player 0, whichever player the catalogue serves.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class FCMTarget;

class BBHTarget : public UITarget {
public:
    static constexpr s32 kScreen = 41;
    static constexpr s32 kModes = 8;
    static constexpr s32 kTweenDuration = 250;
    static constexpr s32 kPriceFont = 12;
    static constexpr s32 kModeFont = 16;
    static constexpr s32 kMoneyFont = 12;
    static constexpr s32 kNoFundsYet = 999999;
    static constexpr u32 kPiggyImage = 0x8556ECAF;
    static constexpr u32 kTagImage = 0x12AE0EEC;
    // The "PDAStrings" key of each tool mode: place, grab, wall, floor, wallpaper and the three removals.
    static const char* const kModeKeys[kModes];

    explicit BBHTarget(u32 player);
    ~BBHTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void Show() { mWanted = 1; }
    void Hide() { mWanted = 0; }
    u32  IsVisible() const { return mVisible; }
    void SetPrice(s32 price);
    void SetPiggyVisible(u32 visible);
    void SetMode(s32 mode);
    void UpdateMoney();

    // The funds last written to "dovrelins" by any HUD; `ResetSharedFunds` puts back the first value.
    static s32  GetSharedFunds();
    static void ResetSharedFunds();

    // ---- What tests read ----
    u32        IsLoaded() const { return mLoaded; }
    u32        IsWanted() const { return mWanted; }
    u32        InTransition() const { return mTransition; }
    u32        GetPlayer() const { return mPlayer; }
    s32        GetPrice() const { return mPrice; }
    u32        IsPiggyVisible() const { return mPiggyVisible; }
    s32        GetMode() const { return mMode; }
    FCMTarget* GetMeter() const { return mMeter; }

private:
    u32        mLoaded = 0;
    u32        mVisible = 0;
    u32        mTransition = 0;
    u32        mWanted = 0;
    u32        mPlayer = 0;
    s32        mPrice = 0;
    u32        mPiggyVisible = 0;
    s32        mMode = 0;
    FCMTarget* mMeter = nullptr;
    JotCommandBuilder mCommands;
};
