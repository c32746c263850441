// The generic dialog screen: the one modal box every screen, and the behaviour trees' dialog object, shows
// its questions and notices in.
//
// A `UIDialogData` (ui/base/uidialogdata.h) handed to `ShowDialog` on an idle screen pauses the game, makes
// the cursor tools drop their held input, is copied in and laid out (a title line, the body measured with the
// text markup, an optional icon, up to three options), and screen 47 opens. The movie's first read of
// "G2D_exists" claims the players' buttons and fades the box in; "G2D_show_callback" makes it take input
// (state 3). The answering player moves the highlight with the pad and confirms, cancels (when allowed) or
// lets the time run out; the box then fades out, screen 47 closes, the pause and the filters go, and only
// then the record's selection delegate hears the answer (0, 1, 2, or 3 for cancel and time-out) and, when
// enabled, its closed delegate runs. A box without options runs its shown delegate once faded in and stays
// until its owner closes it. A record asked for while a box is on the way waits (one at a time, the latest
// wins): shown at the next update when the box is taking input, after the box has gone otherwise.
//
// States: 0 idle, 1 screen loading, 2 fading in, 3 shown, 4 close requested, 5 fading out, 6 screen closing.
// The game registry's UI start-up makes the one instance (through the framework's entries), which installs
// itself as the dialog screen the records reach; it goes at the registry's shutdown. A record stays alive and
// in place until its dialog has ended. Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/commands/jotcommandbuilder.h"
#include "ui/framework/targets/uitarget.h"

class EResource;

class G2DTarget : public UITarget, public UIDialogScreen {
public:
    static constexpr const char* kName = "0G2DTarget";
    static constexpr s32 kScreen = 47;
    static constexpr u32 kScreenPlayer = 2;
    static constexpr s32 kBoxWidth = 352;
    static constexpr f32 kTextAreaWidth = 288.0f;
    static constexpr f32 kTextAreaHeight = 200.0f;
    static constexpr f32 kBodyTextSize = 12.0f;
    static constexpr s32 kLinePitch = 30;
    static constexpr s32 kOptionBlockExtra = 22;
    static constexpr s32 kBoxMargin = 24;
    static constexpr s32 kContainerX = 144;
    static constexpr s32 kFadeIn = 175;
    static constexpr s32 kFadeOut = 125;
    static constexpr s32 kMinimumFrames = 45;       // a box without options, the first after creation
    static constexpr s32 kCountedFrames = 46;
    static constexpr s32 kDefaultCloseMs = 60000;
    static constexpr u32 kDefaultIcon = 0x9F93FF74;
    static constexpr u32 kSoundOpen = 0xAE80F928;
    static constexpr u32 kSoundConfirm = 0xCC59742A;
    static constexpr u32 kSoundMove = 0xCB2FA7CD;
    static constexpr u32 kHighlightColour = 0xFFFFFFFF;   // red in the top byte, alpha in the low byte
    static constexpr u32 kPlainColour = 0x050671FF;

    enum State : s32 { kIdle = 0, kLoading = 1, kFadingIn = 2, kShown = 3, kCloseRequested = 4,
                       kFadingOut = 5, kClosing = 6 };

    G2DTarget();
    ~G2DTarget() override;

    // ---- The dialog screen (what records and the game call) ----
    void ShowDialog(UIDialogData* data) override;
    void HideDialog() override;
    void ChangeContinueType(s32 type) override;
    u32  IsDialogBusy() override;
    u32  IsDialogUp() const override { return mDialogUp; }
    u32  IsMovieLoaded() const { return mMovieLoaded; }
    void HideDialogRunCallbacks();
    void ExecuteDialogClosedCallback();
    bool Holds(const UIDialogData* data) const override { return data && (data == mShown || data == mPending); }
    void Forget(const UIDialogData* data) override;

    // ---- The movie ----
    void      SetVariable(const char* name, const char* value) override;
    char*     GetVariable(const char* name) override;
    char16_t* GetLocalizable(const char* name) override;
    void      Update() override;

    // ---- What tests read ----
    s32  GetState() const { return mState; }
    s32  GetSelection() const { return mSelection; }
    s32  GetContinueType() const { return mContinueType; }
    s32  GetCount() const { return mCount; }
    s32  GetPreselection() const { return mPreselection; }
    s32  GetBoxHeight() const { return mBoxHeight; }
    s32  GetBoxHeight2() const { return mBoxHeight2; }
    s32  GetVisibleFrames() const { return mVisibleFrames; }
    s32  GetSavedPlayerNumber() const { return mSavedPlayerNumber; }
    UIDialogData* GetPending() const { return mPending; }
    static G2DTarget* Get();   // the one instance, null while none exists

private:
    void SetupDialogData(UIDialogData* data);
    void LayoutDialog();
    void SendLayout();
    void UpdateSelectionDisplay();
    void FinishHide();
    void RunSelectionCallback();
    void RunShownCallback();
    bool AcceptsInputFrom(const char* value) const;
    void MoveSelection(s32 step);
    void BindIcon(const char* name, EResource* icon);
    bool SameAsShown(const UIDialogData* data) const;
    char* Answer(const char* text) const;

    u32        mDialogUp = 0;
    u32        mMovieLoaded = 0;
    s32        mVisibleFrames = 0;
    UIDialogData* mPending = nullptr;
    UIDialogData* mShown = nullptr;        // the record whose delegates are held
    s32        mAnsweringPlayer = 0;       // 0 player one, 1 player two, 2 either
    s32        mMode = 0;
    s32        mCount = 1;
    s32        mPreselection = 0;
    s32        mContinueType = 0;
    s32        mSelection = 0;
    s32        mFirstFlag = 0;
    u32        mAutoCloseEnabled = 1;
    u32        mAutoCloseFired = 0;
    u32        mCancelAllowed = 1;
    u32        mClosedCallbackEnabled = 0;
    u32        mSelectButtonMode = 0;
    EResource* mIcon = nullptr;
    s16        mIconHeight = 0;
    s16        mIconWidth = 0;
    s32        mBoxHeight = 0;
    s32        mBoxHeight2 = 0;
    f32        mCentre[2] = {320.0f, 224.0f};
    f32        mTextArea[2] = {kTextAreaWidth, kTextAreaHeight};
    f32        mIconSize[2] = {0.0f, 0.0f};
    f32        mTextOrigin[2] = {0.0f, 0.0f};
    RefWString mBodyText;
    RefWString mTitleText;
    RefWString mSelectionText[3];
    const UIDelegate* mSelectionCallback = nullptr;
    const UIDelegate* mShownCallback = nullptr;
    const UIDelegate* mClosedCallback = nullptr;
    s32        mAnsweringPlayers = 1;
    u32        mButtonFilter[2] = {kNoFilter, kNoFilter};
    s32        mAutoCloseReset = 0;        // the automatic-close time, in updates
    s32        mAutoCloseLeft = 0;
    s32        mSavedPlayerNumber = -1;
    s32        mState = kIdle;
    JotCommandBuilder mBuilder;
    s32        mSavedDisableAnalogNavigation = 0;
    s32        mMarkShown[3] = {2, 2, 2};
    s32        mTextColourSent[3] = {2, 2, 2};
    s32        mSelectMarkShown[3] = {2, 2, 2};

    static constexpr u32 kNoFilter = ~0u;
};
