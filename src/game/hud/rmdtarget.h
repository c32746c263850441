// The reward display (`RMDTarget`, screen 67): the full-screen notice of a reward in live mode (a recipe, a
// fashion, a location, a congratulation or an object) with a turning 3D model of it, a title plate and a
// button plate each sized to its text.
//
// The 2D HUD host makes one when a reward notice is pending and no dialog is up, and deletes it on the update
// after the display reported its end. While it lives the display holds a game pause and a claim-all button
// filter of each player (button action 7 left free). It fades in over 250 ms, waits for SELECT or for its
// time (60 s of frame time once shown, 1 s while the process-wide fast-close flag is set), fades out over
// 250 ms and closes. Nothing it sends waits for the movie except the time, which counts only once the movie
// has asked for "RMD_exists". Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "ui/framework/targets/uitarget.h"

class RMDTarget : public UITarget {
public:
    static constexpr s32 kScreen = 67;
    static constexpr s32 kLoadArgument = 2;
    static constexpr s32 kKinds = 6;
    static constexpr s32 kTweenDuration = 250;
    static constexpr f32 kTimeout = 60.0f;
    static constexpr f32 kFastTimeout = 1.0f;
    static constexpr u32 kFreeAction = 7;   // left to the screens below while the display claims the rest
    static constexpr s32 kTextFont = 14;
    static constexpr f32 kLayoutWidth = 640.0f;
    static constexpr u32 kBackgroundTexture = 0xAE12E3C2;
    static constexpr u32 kPlateLeftTexture = 1266355356;
    static constexpr u32 kPlateMiddleTexture = 2836578587;
    static constexpr u32 kPlateRightTexture = 893746994;
    enum State : s32 { kCreated = 0, kShowing = 1, kShown = 2, kHiding = 3, kClosed = 4 };

    // What each reward kind shows and plays.
    struct Kind {
        const char* titleKey;
        const char* buttonKey;
        u32         soundId;
        u32         modelId;
    };
    static const Kind kKindTable[kKinds];

    // Where the plates go for texts of these laid-out widths.
    struct Plates {
        s32 title = 0;            // t: the title plate's inner width
        s32 titleContainerX = 0;
        s32 titleMiddleX = 0;     // "RMD_title_A2"
        s32 titleMiddleHeight = 0;
        s32 titleRightX = 0;      // "RMD_title_A3"
        s32 titleTextWidth = 0;
        s32 button = 0;           // b: the button plate's inner width
        s32 buttonContainerX = 0;
        s32 buttonMiddleX = 0;    // "RMD_btn_A2"
        s32 buttonMiddleHeight = 0;
        s32 buttonRightX = 0;     // "RMD_btn_A3"
        s32 buttonTextWidth = 0;
    };
    static Plates PlatesFor(f32 titleWidth, f32 buttonWidth);

    // Set by whoever wants reward notices over quickly (1 s instead of 60).
    static bool sFastClose;

    RMDTarget(s32 kind, s32 value);   // a kind outside 0..5 shows kind 0's texts and model
    ~RMDTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void LayoutPlates();
    void Show();
    void Hide();
    void Close();

    // ---- What tests read ----
    s32 GetState() const { return mState; }
    s32 IsLoaded() const { return mLoaded; }
    s32 GetKind() const { return mKind; }
    s32 GetValue() const { return mValue; }
    f32 GetTimeLeft() const { return mTimeLeft; }
    s32 IsTimedOut() const { return mTimedOut; }
    s32 HoldsPause() const { return mPauseHeld; }
    u32 GetFilter(s32 player) const { return player == 0 || player == 1 ? mFilter[player] : 0; }
    const RefWString& GetTitle() const { return mTitle; }
    const RefWString& GetButtonText() const { return mButtonText; }

private:
    void ReleaseHeld();   // the filters and the pause, each once

    s32        mLoaded = 0;
    s32        mScreenOpen = 0;   // screen 67 asked for and not closed yet
    s32        mState = kCreated;
    u32        mFilter[2] = {};
    s32        mPauseHeld = 0;
    s32        mKind = 0;
    s32        mValue = 0;
    RefWString mTitle;
    RefWString mButtonText;
    f32        mTimeLeft = kTimeout;
    s32        mTimedOut = 0;
};
