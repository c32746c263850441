// The credits screen (screen 42): a backdrop, four team pictures, a hidden photo and a box the game fills with
// scrolling text.
//
// The main menu makes it when the credits are chosen and calls `Start`: the screen opens and fades in over
// 250 ms; its end ("CRD_show_callback") starts the roll. The roll's text is the UI strings "creditsblock0" ..
// "creditsblock9", read one after the other (then "creditsblock0" again) into a buffer of 5377 UTF-16 code
// units. The render callback of the box's custom shape "0CRD_credits_box" lays the visible lines out with the
// text markup at size 14, fades them towards the box's upper and lower edges and moves them up at one box
// height in ten seconds: five times as fast while the first player holds R, not at all while L is held (no
// controller: the normal speed). The movie's "CRD_end_credits" or "CRD_X_BUTTON" starts a 250 ms fade-out
// whose end ("CRD_hide_callback") asks the main menu to delete it (`MMUTarget::RequestCloseCredits`).
//
// Toggling player cheat 9 while the credits run shows the photo "CRD_photo", which slides from x 640 to
// x -1600 over 3600 frames and then goes; toggling it again hides it at once.
//
// A line too wide for the box is cut at its last blank or "|", the rest becoming the next line; a line with
// neither is drawn as it is, overflowing the box. A block that would not fit behind the unread text is cut to
// fit. Only one credits screen exists at a time (the scroll position is shared). Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class ERenderDevice;
class RefWString;
struct UIRenderCallbackBlock;

class CRDTarget : public UITarget {
public:
    static constexpr const char* kName = "0CRDTarget";
    static constexpr s32 kScreen = 42;
    static constexpr s32 kFade = 250;
    static constexpr u32 kBackgroundAlpha = 119;
    static constexpr u32 kTextCapacity = 5377;   // UTF-16 code units, the terminator included
    static constexpr f32 kTextSize = 14.0f;
    static constexpr u32 kBlocks = 10;
    static constexpr u32 kPhotoCheat = 9;
    static constexpr s32 kPhotoFrames = 3600;
    static constexpr s32 kPhotoStartX = 640;
    static constexpr s32 kPhotoEndX = -1600;
    static constexpr s32 kPhotoY = 24;
    static constexpr u32 kFastButton = 0x8;   // R
    static constexpr u32 kStopButton = 0x4;   // L
    static constexpr u32 kBackgroundShader = 0x20B8427Du;
    static constexpr u32 kTeamShaders[4] = {0x303F738Cu, 0xA9362236u, 0xDE3112A0u, 0x40558703u};

    CRDTarget();
    ~CRDTarget() override;

    void Start();     // opens the screen and fades it in, unless it is open or fading
    void FadeOut();   // only while open and no fade runs

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;   // the photo

    // The render callback of "0CRD_credits_box": the box's corners on the stage and its colour transform.
    void* DrawCreditsBox(ERenderDevice* device, const UIRenderCallbackBlock* block);

    void BeginRoll();
    void EndRoll();

    bool IsOpen() const { return mScreenOpen; }
    bool IsFading() const { return mTweenRunning; }
    bool IsLoaded() const { return mLoaded; }
    bool IsRunning() const { return mRunning; }
    bool IsDone() const { return mDone; }
    bool IsPhotoShown() const { return mPhotoShown; }
    s32  GetPhotoFrames() const { return mPhotoFrames; }
    u32  GetNextBlock() const { return mNextBlock; }
    f32  GetLineHeight() const { return mLineHeight; }
    // The unread text from the topmost visible line on; null before the first draw of a roll.
    const char16_t* GetUnreadText() const { return mText ? mText.get() + mRead : nullptr; }
    u32             GetBufferedLength() const;   // the text in the buffer, the read part included

    static f32  GetScrollPosition() { return sScrollPosition; }
    static void SetScrollPosition(f32 y) { sScrollPosition = y; }

    // Where the blocks' texts come from: the UI strings of the current game registry, unless another source
    // is set (null puts the registry back).
    using BlockSource = void (*)(RefWString& out, const char* key);
    static void SetBlockSource(BlockSource source) { sBlockSource = source; }

private:
    void LoadFirstBlock();
    u32  AppendNextBlock();   // the code units appended
    f32  OpacityAt(f32 y, f32 top, f32 bottom) const;
    f32  RollSpeed(f32 boxHeight) const;
    void ShowPhoto();
    void HidePhoto();

    static f32         sScrollPosition;   // y of the topmost visible line (stage units, growing downwards)
    static BlockSource sBlockSource;

    bool mLoaded = false;
    bool mScreenOpen = false;
    bool mTweenRunning = false;
    bool mActive = false;
    s32  mPhotoFrames = 0;
    bool mPhotoShown = false;
    bool mDone = false;
    bool mRunning = false;
    f32  mFadeFraction = 0.4f;
    f32  mSpeedFactor = 1.0f;
    u32  mNextBlock = 0;
    f32  mLineHeight = 0.0f;
    std::unique_ptr<char16_t[]> mText;   // kTextCapacity units while a roll has drawn
    u32  mRead = 0;                      // index of the topmost visible line's first unit
    bool mLastCheatState = false;
    JotCommandBuilder mBuilder;
};
