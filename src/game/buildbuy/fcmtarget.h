// The fire-code meter (`FCMTarget`, screen 64): the vertical bar beside the build and buy HUD that shows how
// much of the house's fire-code limit the furnishings use, growing from the bottom under a cap, with a fire
// picture that fades in once the use is above 96 %.
//
// The build and buy HUD makes it, shows and hides it with itself and has it follow the use every frame while
// the HUD is wanted; the HUD deletes it. `Show` lays the bar out at once for the use now (not clamped, so a
// use above 1 draws a bar taller than the track) with the meter off to the right (x 64); the next updates
// slide it in. Once in, each change of the use clamped to 0..100 % tweens the bar and the cap over 6 ms a
// percent and 33 ms more; a change while a tween runs waits for its end and then goes to the newest value.
// All names carry player one's digit; screen 64 is opened for player 0. Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class FCMTarget : public UITarget {
public:
    static constexpr s32 kScreen = 64;
    static constexpr s32 kTrackHeight = 166;   // the bar's height at 100 %
    static constexpr s32 kBase = 326;          // the bar grows up from here
    static constexpr s32 kBottomY = 330;
    static constexpr s32 kOutX = 64;           // off to the right while hidden
    static constexpr s32 kFirePercent = 96;    // the fire shows above this
    static constexpr s32 kTweenDuration = 250;
    static constexpr s32 kFillMsPerPercent = 6;
    static constexpr s32 kFillMsExtra = 33;

    // Where the bar's pieces go for a percentage.
    struct Geometry {
        s32 height;   // "FCM_fullbar", always odd
        s32 barY;
        s32 capY;
    };
    static Geometry GeometryFor(s32 percent);
    // The fire-code use of the current lot, in whole percent (truncated; not clamped).
    static s32 GetFireCodePercent();

    FCMTarget();
    ~FCMTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void Show();
    void Hide() { mWanted = 0; }
    void UpdateFill();
    void SetTargetPercent(s32 percent);   // clamped to 0..100

    // ---- What tests read ----
    u32 IsLoaded() const { return mLoaded; }
    u32 IsVisible() const { return mVisible; }
    u32 IsWanted() const { return mWanted; }
    u32 InTransition() const { return mTransition; }
    u32 IsFireShown() const { return mFireShown; }
    u32 IsFillTweening() const { return mFillTween; }
    s32 GetTargetPercent() const { return mTargetPercent; }
    s32 GetShownPercent() const { return mShownPercent; }

private:
    void TweenFire(u32 alpha, const char* callback);

    u32 mLoaded = 0;
    u32 mVisible = 0;
    u32 mTransition = 0;
    u32 mWanted = 0;
    u32 mFireTween = 0;
    u32 mFireShown = 0;
    u32 mFillTween = 0;
    s32 mTargetPercent = 0;
    s32 mShownPercent = 0;
    JotCommandBuilder mCommands;
};
