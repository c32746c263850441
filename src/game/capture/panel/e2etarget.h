// The camera-capture panel (`E2ETarget`, screen 36): the HUD panel the pause menu opens for taking pictures
// with the camera. The player steps through ten modes with the d-pad, changes the four picture settings, picks
// a fun frame, a filter and a picture slot, captures a still picture into the process container, saves it into
// the slot, and may save the game before leaving.
//
// All camera work is the capture back end's (capture/eyecapture.h): the panel turns the movie's commands into
// back-end calls, keeps what the movie shows, asks its questions through its dialog records and draws the
// current picture into the movie's callback shape "E2E_renderCallback". One panel exists at a time; the
// back end's device-lost callback reaches it through the static instance.
//
// Without a camera (always on this console) the panel is unplugged from its construction: it shows the
// "eye_unplugged" message, tries to reopen the camera every frame, draws nothing, and confirming the message
// while the camera is still missing calls the movie's "E2E_Shutdown". Application thread only.
#pragma once

#include "base/e_types.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/dialogs/helpdialogdata.h"
#include "ui/framework/targets/uitarget.h"

struct UIRenderCallbackBlock;

class E2ETarget : public UITarget {
public:
    static constexpr s32 kScreen = 36;
    static constexpr s32 kModeCount = 10;
    static constexpr f32 kHueStep = 0.025f;
    static constexpr f32 kStep = 0.1f;           // saturation, brightness and exposure
    static constexpr f32 kMovieWidth = 640.0f;   // movie units of the callback shape's corners
    static constexpr f32 kMovieHeight = 448.0f;
    static constexpr u32 kTabIconsFirst[2] = {0x3cad6d9b, 0x1ad58e7b};   // the settings tab
    static constexpr u32 kTabIconsOther[2] = {0x14ba681c, 0xa41c9893};
    enum TopState : s32 { kSettings = 0, kCapture = 1, kProcessing = 2 };

    explicit E2ETarget(s32 player);
    ~E2ETarget() override;

    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    // The end of a game save the panel started (the in-game state calls it whatever the card flow said).
    void OnGameSaveDone();

    static E2ETarget* Get() { return sInstance; }
    // The back end's device-lost callback: the current panel is unplugged and says so.
    static void OnDeviceLost();
    // "E2E_renderCallback": the picture into the shape, when there is one to show.
    void* RenderCallback(ERenderDevice* device, const UIRenderCallbackBlock* block);

    // The mode's text ("Capture Mode" .. "Not Used Mode"); empty outside 0..9.
    static const char16_t* ModeText(s32 mode);

    // ---- What tests read ----
    s32 GetMode() const { return mMode; }
    s32 GetTopState() const { return mTopState; }
    s32 GetPreviousTopState() const { return mPreviousTopState; }
    s32 GetSlot() const { return mSlotSel; }
    s32 GetFunFrame() const { return mFunFrameSel; }
    s32 GetFilter() const { return mFilterSel; }
    s32 GetSaveStatus() const { return mSaveStatus; }
    u32 IsUnplugged() const { return mUnplugged; }
    u32 IsLoaded() const { return mLoaded; }
    u32 IsFrameReady() const { return mFrameReady; }
    u32 PictureTaken() const { return mPictureTaken; }
    s32 GetPlayer() const { return s32(mPlayer); }
    u32 GetFilterHandle(s32 player) const { return player == 0 || player == 1 ? mButtonFilter[player] : 0; }
    const f32* GetSnapshot() const { return mSnapshot; }
    static f32 ShownHue() { return sShownHue; }
    static f32 ShownSaturation() { return sShownSaturation; }
    static f32 ShownBrightness() { return sShownBrightness; }
    static f32 ShownExposure() { return sShownExposure; }
    const UIDialogData& GetSettingsDialog() const { return mSettingsDialog; }
    const UIDialogData& GetExitDialog() const { return mExitDialog; }

private:
    bool OpenCamera();
    void ReopenCamera();
    void ShowUnpluggedDialog();
    void OnUnpluggedDialogDone(s32 selection);
    void ChangeMainState(s32 state);
    void UpdateContainers();
    void ShowModeTexts();
    void StepValue(s32 direction);   // d-pad right +1, left -1
    void OnXButton();
    void FrameCapture();
    void SettingsSave();
    void OnSaveSettingsPrompt(s32 selection);
    void StartGameSave();
    void ShowSaveBeforeExitPrompt();
    void OnSaveBeforeExitPrompt(s32 selection);
    void SetTabIcons(const char* name, const char* value);
    void SetSetting(const char* name, const char* value);
    void SetNumber(const char* name, s32 value);   // a command with a "%d" value, as the movie would send it
    void ClearFilter();
    void ClearFunFrame();
    static void RefreshShownSettings();

    static E2ETarget* sInstance;
    static f32        sShownHue;
    static f32        sShownSaturation;
    static f32        sShownBrightness;
    static f32        sShownExposure;

    u32            mLoaded = 0;
    u32            mFrameReady = 0;
    u32            mUnplugged = 0;
    u32            mPlayer = 0;
    u32            mButtonFilter[2] = {};
    s32            mMode = 0;
    s32            mModeCount = kModeCount;
    s32            mFunFrameCount = 0;
    s32            mSlotCount = 0;
    s32            mFilterCount = 0;
    s32            mFunFrameSel = -1;
    s32            mSlotSel = 0;
    s32            mFilterSel = -1;
    f32            mSnapshot[4] = {};   // hue, saturation, brightness, exposure
    s32            mTopState = kCapture;
    s32            mPreviousTopState = kCapture;
    s32            mSaveStatus = 0;
    UIDialogData   mSettingsDialog;
    UIDialogData   mExitDialog;
    HelpDialogData mHelpDialog;
    u32            mPictureTaken = 0;
    u32            mScreenOpen = 0;
};
