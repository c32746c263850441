// The text bubble (`ITBTarget`, screen 65): one short text in an animated speech bubble over the live-mode
// view. A small bubble grows, a bigger one follows, the text panel opens and the text fades in; after a time
// that grows with the length of the text (4 s and 0.025 s a character) the bubble fades out.
//
// The show sequence runs callback by callback: "ITB_bubble_shdr2" grows to 36 -> it shrinks to 24 while
// "ITB_bubble_shdr" grows to 72 -> that one shrinks to 48 while the text panel opens to 495 x 205 -> the text
// fades in (125) and the panel settles to 378 x 137 -> over. The hide (250 to alpha 0) starts only once no
// sequence runs. The time counts from `ShowText`, a thirtieth of a second a `Tick` whatever the frame time,
// and stops at -60 s; nothing is sent before the movie has asked for "ITB_exists", and a text given before
// then shows once it has. The 2D HUD host makes the bubble on the first text, ticks it every frame and
// deletes it once its time is 5 s past. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "ui/framework/targets/uitarget.h"

struct DialogSnapshot;

class ITBTarget : public UITarget {
public:
    static constexpr s32 kScreen = 65;
    static constexpr f32 kStartTime = 15.0f;
    static constexpr f32 kBaseTime = 4.0f;
    static constexpr f32 kTimePerCharacter = 0.025f;
    static constexpr f32 kTick = 1.0f / 30.0f;
    static constexpr f32 kFloor = -60.0f;
    static constexpr s32 kStepDuration = 125;
    static constexpr s32 kHideDuration = 250;
    static constexpr s32 kTextFont = 12;
    static constexpr u32 kTextPanelTexture = 0x63985181;
    static constexpr u32 kBubbleTexture = 0x16E15214;
    enum Step : s32 { kNone = 0, kStart = 1, kBigBubble = 2, kTextPanel = 3, kSettle = 4 };

    ITBTarget();
    ~ITBTarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    void ShowText(const DialogSnapshot& message);   // " " or "_" hides the bubble at once
    void Tick();
    f32  GetTimeLeft() const { return mTimeLeft; }
    void Show() { mWanted = 1; }
    void Hide() { mWanted = 0; }

    // ---- What tests read ----
    s32  IsLoaded() const { return mLoaded; }
    s32  IsShown() const { return mShown; }
    s32  IsWanted() const { return mWanted; }
    s32  IsAnimating() const { return mAnimating; }
    s32  GetStep() const { return mStep; }
    const RefWString& GetText() const { return mText; }

private:
    s32        mLoaded = 0;
    s32        mShown = 0;
    RefWString mText;
    s32        mStep = kNone;
    s32        mAnimating = 0;
    s32        mWanted = 0;
    f32        mTimeLeft = kStartTime;
};
