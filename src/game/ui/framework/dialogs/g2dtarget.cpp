// The generic dialog screen (see ui/framework/dialogs/g2dtarget.h).
#include "ui/framework/dialogs/g2dtarget.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hud/h2dtarget.h"
#include "interactors/interactor.h"
#include "interactors/interactormanager.h"
#include "resource/e_resource.h"
#include "simulator/world/gameflowflags.h"
#include "text/e_log.h"
#include "ui/base/uidb.h"
#include "ui/framework/dialogs/dialoganswers.h"
#include "ui/framework/dispatch/uiqdtarget.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/input/jotbuttonfilters.h"
#include "ui/framework/registries/uiscreenmanager.h"
#include "ui/framework/targets/uiframecallbacklist.h"
#include "ui/framework/targets/uishaderregistry.h"
#include "ui/framework/targets/uisoundregistry.h"
#include "ui/framework/text/jottextmarkup.h"

namespace {

// Runs one modal dialog box at a time as a state machine shared between the program and the box's
// movie. ShowDialog copies the request, pauses the game and loads the screen; the movie's
// "G2D_exists" query starts the fade in, and its show callback opens the box to input. A button,
// the countdown or the owner asks for the close, Update starts the fade out, and the hide callback
// unloads the screen. Update then waits for the screen to be gone, cleans up, and runs the owner's
// callbacks or shows the waiting request.
constexpr u32 kAnswerBytes = 128;
constexpr const char* kGroup = "0G2DTarget";
constexpr s64 kUpdatesPerSecond = 60;   // the automatic close steps 1/60 s an update

// The first instance constructed keeps this place; a later one does not replace it, and the
// destructor clears it only for its holder.
G2DTarget* sInstance = nullptr;

using UIDialogAnswers::StripDigit;

u32 Length(const RefWString& text) { return text.Length(); }

// Lengths are compared first, so memcmp never reads past the shorter text, and two empty texts are
// equal without touching their storage.
bool SameText(const RefWString& a, const RefWString& b)
{
    const u32 n = Length(a);
    return n == Length(b) && (n == 0 || std::memcmp(a.CStr(), b.CStr(), n * sizeof(char16_t)) == 0);
}

void PlaySound(u32 id)
{
    if (UISoundRegistry* sounds = UISoundRegistry::Get())
        sounds->Play(id);
}

} // namespace

G2DTarget* G2DTarget::Get() { return sInstance; }

// Registers the names the movie may read, set or ask text for, all with the digit 0. The handlers
// strip that digit, so a new name needs a registration here and a comparison without the digit
// there.
G2DTarget::G2DTarget() : UITarget(kName)
{
    for (const char* name : {"0G2D_exists", "0G2D_swf_boxWidth", "0G2D_swf_boxHeight", "0G2D_swf_boxHeight2"})
        RegisterGet(name);
    for (const char* name : {"0G2D_show_callback", "0G2D_hide_callback", "0G2D_DPAD_UP", "0G2D_DPAD_DOWN",
                             "0G2D_X_BUTTON", "0G2D_SELECT_BUTTON", "0G2D_CANCEL_BUTTON"})
        RegisterSet(name);
    for (const char* name : {"0G2D_title_text", "0G2D_body_text", "0G2D_sel0", "0G2D_sel1", "0G2D_sel2"})
        RegisterLocalizable(name);
    if (registered && shaderRegistry)
        shaderRegistry->RegisterById("0G2D_icon", kDefaultIcon, kGroup, 0);
    mBodyText = u"Default Text";
    mTitleText = u"Default Text";
    for (RefWString& text : mSelectionText)
        text = u"Default Text";
    if (!sInstance)
        sInstance = this;
    UIDialogScreen::Install(this);
}

G2DTarget::~G2DTarget()
{
    UIDialogScreen::Withdraw(this);
    if (sInstance == this)
        sInstance = nullptr;
    // mMovieLoaded is set where the button filters are pushed, so this covers a target destroyed
    // before FinishHide could pop them. Filters left behind would go on claiming the players'
    // buttons.
    if (mMovieLoaded) {
        for (u32 player = 0; player < 2; ++player)
            if (mButtonFilter[player] != kNoFilter) {
                UIButtonFilter::Pop(player, mButtonFilter[player]);
                mButtonFilter[player] = kNoFilter;
            }
        if (UIScreenManager* screens = UIScreenManager::Get())
            screens->UnloadScreen(kScreen);
    }
    if (mIcon) {
        mIcon->Release();
        mIcon = nullptr;
    }
    // A screen taken down with a dialog on the way gives back that dialog's game pause: the count is the
    // whole process's, and the next game would start paused.
    if (mDialogUp)
        H2DTarget::PopGamePause(0);
}

// ---- Showing ----------------------------------------------------------------------------------------------

bool G2DTarget::SameAsShown(const UIDialogData* data) const
{
    // With no shown record left, as after Forget, the request counts as new even if its texts
    // match.
    if (data != mShown && mShown == nullptr)
        return false;
    if (!SameText(data->bodyText, mBodyText))
        return false;
    for (u32 i = 0; i < 3; ++i)
        if (!SameText(data->selectionText[i], mSelectionText[i]))
            return false;
    // Callbacks are compared by address inside the record, so another record with equal contents
    // still counts as a new request. So does the same record once one of its callbacks has been
    // taken.
    return &data->selectionCallback == mSelectionCallback && &data->shownCallback == mShownCallback &&
           &data->DialogClosedCallback == mClosedCallback && data->preselection == mPreselection &&
           data->number_of_selections == mCount;
}

void G2DTarget::ShowDialog(UIDialogData* data)
{
    if (!data)
        return;
    // The box is in use, so the request waits. Update puts it into the open box if that is still
    // shown, or shows it after the close. Only the pointer is kept, so the record must stay alive
    // until then or be withdrawn with Forget.
    if (mState != kIdle) {
        if (!SameAsShown(data))
            mPending = data;   // a later request replaces an earlier one
        return;
    }
    // 2 is neither of the states 0 and 1 that UpdateSelectionDisplay compares with, so its first
    // call for this dialog sends every row, whatever the last dialog left.
    for (u32 i = 0; i < 3; ++i)
        mMarkShown[i] = mTextColourSent[i] = mSelectMarkShown[i] = 2;
    mPending = nullptr;
    mSelectionCallback = mShownCallback = nullptr;
    mOrphaned = 0;
    mSavedPlayerNumber = -1;   // saved afresh for each dialog, once
    // Balanced by one pop, in FinishHide or, if the target dies first, in the destructor. A
    // request that replaces the shown one in place does not pass here and adds no pause.
    H2DTarget::PushGamePause(0);
    InteractorManager* tools = InteractorManager::Instance();
    if (tools && tools->IsInitialized()) {
        const s32 players = gGameFlowFlags.twoPlayer ? 2 : 1;
        for (s32 player = 0; player < players; ++player)
            if (Interactor* tool = tools->GetInteractor(player, -1))
                tool->ClearInput();
    }
    SetupDialogData(data);
    // Must follow SetupDialogData, which brings the preselection into range.
    mSelection = mPreselection;
    // The time counted in whole updates of 1/60 s (the first update at or past it closes): a float
    // countdown of 1/60 s steps drifts by a whole update over a minute.
    const s64 ms = data->autoCloseMs == -1 ? kDefaultCloseMs : data->autoCloseMs;
    // Rounds up to whole updates: 1500 ms gives 90, and 1510 ms is 90.6 updates and gives 91. Zero
    // or a negative time other than -1 gives 0, which Update treats as no countdown.
    mAutoCloseReset = mAutoCloseLeft = ms <= 0 ? 0 : s32((ms * kUpdatesPerSecond + 999) / 1000);
    if (registered && updateDelegate.IsBound())
        RegisterUpdate(kUpdatePriority);
    if (data->icon) {
        mIconHeight = data->iconHeight;
        mIconWidth = data->iconWidth;
        BindIcon("G2D_icon", data->icon);
    } else {
        BindIcon("G2D_icon", nullptr);
    }
    // Comes before the load because the movie asks for the box heights computed here.
    LayoutDialog();
    // Loading before the screen is asked for: a movie that reads "G2D_exists" inside the load moves on to
    // fading in from here.
    mState = kLoading;
    mDialogUp = 1;
    if (UIScreenManager* screens = UIScreenManager::Get())
        screens->LoadScreen(kScreen, kScreenPlayer);
    PlaySound(kSoundOpen);
}

// Without an icon the name is bound to the default one, which replaces whatever an earlier dialog
// had bound to it.
void G2DTarget::BindIcon(const char* name, EResource* icon)
{
    if (!registered || !shaderRegistry)
        return;
    if (icon)
        shaderRegistry->RegisterResource(name, icon, kGroup, 0);
    else
        shaderRegistry->RegisterById(name, kDefaultIcon, kGroup, 0);
}

// Copies the record into the target, logging bad values and correcting the count, the preselection
// and the continue type of a box without options. Both a new dialog and an in-place replacement go
// through here, so anything meant to happen once per dialog belongs in ShowDialog.
void G2DTarget::SetupDialogData(UIDialogData* data)
{
    mMode = data->mode;
    if (u32(mMode) > 3)
        ELog("G2DTarget::SetupDialogData - bad mode <%d>\n", mMode);
    mAnsweringPlayers = data->answeringPlayers;
    // The value works as a set of players: 1 is the first player, 2 the second and 3 both. Player
    // index 2 then stands for either in AcceptsInputFrom, and "PlayerNumber" is left alone.
    if (mAnsweringPlayers == 3) {
        mAnsweringPlayer = 2;
    } else {
        // Saved once a dialog: a record that replaces the shown one in place must not lose the value from
        // before the first.
        if (mSavedPlayerNumber == -1)
            mSavedPlayerNumber = UIDB::GetInt("PlayerNumber");
        if (mAnsweringPlayers == 1) {
            mAnsweringPlayer = 0;
            UIDB::SetInt("PlayerNumber", 0);
        } else if (mAnsweringPlayers == 2) {
            mAnsweringPlayer = 1;
            UIDB::SetInt("PlayerNumber", 1);
        }
    }
    mCount = data->number_of_selections;
    if (u32(mCount) > 3) {
        // Logged, and held to the three options the box has: a larger count would let the highlight reach
        // 3, which every owner reads as cancel.
        ELog("G2DTarget::SetupDialogData - invalid number_of_selections <%d>\n", mCount);
        mCount = mCount < 0 ? 0 : 3;
    }
    mContinueType = data->continueType;
    // A box without options has nothing to select, so its continue type is forced to 1.
    if (mCount == 0 && mContinueType != 1) {
        ELog("G2DTarget::SetupDialogData - No input dialog w/continueType <%d> is INCORRECT\n", mContinueType);
        mContinueType = 1;
    }
    mPreselection = data->preselection;
    // With three options a preselection of 5 becomes 2 and one of -4 becomes 0. A box without
    // options skips the check, as there is no row to highlight.
    if (mCount > 0 && (mPreselection >= mCount || mPreselection < 0)) {
        ELog("G2DTarget::SetupDialogData - preselected value <%d> out of range for <%d> items\n", mPreselection,
             mCount);
        mPreselection = mPreselection < 0 ? 0 : mCount - 1;   // never the cancel value
    }
    if (u32(mContinueType) > 3)
        ELog("G2DTarget::SetupDialogData - invalid continue type <%d>\n", mContinueType);
    mFirstFlag = data->firstFlag ? 1 : 0;
    mAutoCloseEnabled = data->autoCloseEnabled ? 1 : 0;
    mCancelAllowed = data->cancelAllowed ? 1 : 0;
    mClosedCallbackEnabled = data->closedCallbackEnabled ? 1 : 0;
    mSelectButtonMode = data->selectButtonMode ? 1 : 0;
    mAutoCloseFired = 0;
    mBodyText = data->bodyText;
    mTitleText = data->titleText;
    for (s32 i = 0; i < 3; ++i) {
        mSelectionText[i] = data->selectionText[i];
        if (mSelectionText[i].IsEmpty() && mCount > i)
            ELog("G2DTarget::SetupDialogData - selection %d required, but no text provided\n", i);
    }
    // The target holds one reference to its current icon. It is given back here on replacement, or
    // by FinishHide or the destructor.
    if (mIcon)
        mIcon->Release();
    mIcon = data->icon;
    mIconHeight = mIconWidth = 0;
    if (mIcon) {
        mIconHeight = data->iconHeight;
        mIconWidth = data->iconWidth;
        mIcon->AddRef();
        BindIcon("0G2D_icon", mIcon);
    }
    // Texts are copied, but these four pointers lead into the owner's record. The owner must keep
    // the record until the dialog has ended, or call Forget before it goes away.
    mShown = data;
    mClosedCallback = &data->DialogClosedCallback;
    mSelectionCallback = &data->selectionCallback;
    mShownCallback = &data->shownCallback;
}

// ---- Layout -----------------------------------------------------------------------------------------------

void G2DTarget::LayoutDialog()
{
    // Computes sizes only and sends nothing, so it can run before the movie exists. The centre is
    // that of a 640 by 448 screen.
    mCentre[0] = 320.0f;
    mCentre[1] = 224.0f;
    mTextArea[0] = kTextAreaWidth;
    mTextArea[1] = kTextAreaHeight;
    mTextOrigin[0] = mCentre[0] - mTextArea[0] * 0.5f;
    mTextOrigin[1] = mCentre[1] - mTextArea[1] * 0.5f;
    mIconSize[0] = mIconSize[1] = 0.0f;
    if (mIcon) {
        mIconSize[0] = f32(mIconWidth);
        mIconSize[1] = f32(mIconHeight);
        // The icon and a gap of 8 come off the body's width: an icon 32 wide leaves 40 less for
        // text.
        mTextArea[0] -= f32(mIconWidth) + 8.0f;
    }
    f32 bodyHeight = 0.0f;
    {
        static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        JotTextMarkup measure;
        // Measured at the narrowed width, since that decides how many lines the body wraps to.
        measure.Parse(0.0f, 0.0f, mTextArea[0], mTextArea[1], kWhite, 0, mBodyText.CStr(), kBodyTextSize);
        bodyHeight = measure.GetHeight();
    }
    // The row is as tall as the taller of body and icon, so a short text cannot make the box cut
    // into its icon.
    mTextArea[1] = bodyHeight > mIconSize[1] ? bodyHeight : mIconSize[1];
    f32 height = mTextArea[1];
    if (!mTitleText.IsEmpty()) {
        mTextOrigin[1] += f32(kLinePitch);
        height += f32(kLinePitch);
    }
    if (mCount > 0)
        height += f32(mCount * kLinePitch + kOptionBlockExtra);
    mBoxHeight = s32(height + f32(kBoxMargin));
    // Leaves out the option rows and the margin but keeps kOptionBlockExtra, which is part of the
    // height whenever there are options.
    mBoxHeight2 = s32(height - f32(mCount * kLinePitch));
}

// Places every part from the numbers LayoutDialog left, so that must have run for the same texts
// and icon. The parts go out as one reflow.
void G2DTarget::SendLayout()
{
    mBuilder.BeginReflow();
    mBuilder.AddId("G2D_swf_container", 0);
    mBuilder.SetX(kContainerX);
    // Centres the box on 224 using the same height plus 32 that the movie is told: a mBoxHeight of
    // 100 gives 224 - 66 = 158.
    mBuilder.SetY(224 - (mBoxHeight + 32) / 2);
    static const char* const kOptions[3] = {"G2D_option0", "G2D_option1", "G2D_option2"};
    // All three rows are sent, not only those in use, so rows of a longer dialog replaced in place
    // are hidden.
    for (s32 i = 0; i < 3; ++i) {
        mBuilder.AddId(kOptions[i], 0);
        mBuilder.SetVisible(mCount > i);
    }
    const s32 titleY = 224 - mBoxHeight / 2 + 12;
    mBuilder.AddId("G2D_title", 0);
    mBuilder.SetX(s32(mTextOrigin[0]));
    mBuilder.SetY(titleY);
    mBuilder.SetWidth(s32(kTextAreaWidth));
    // Replaces the height LayoutDialog chose. A body without a title moves up to the title's line.
    // It is derived from titleY each time, so repeated calls do not add up.
    mTextOrigin[1] = f32(mTitleText.IsEmpty() ? titleY : titleY + kLinePitch);
    mBuilder.AddId("G2D_icon", 0);
    // The icon is placed by its centre, hence the half sizes; the texts are placed by their left
    // edge.
    mBuilder.SetX(s32(mTextOrigin[0] + mIconSize[0] * 0.5f));
    mBuilder.SetY(s32(mTextOrigin[1] + mIconSize[1] * 0.5f));
    mBuilder.SetWidth(s32(mIconSize[0]));
    mBuilder.SetHeight(s32(mIconSize[1]));
    mBuilder.AddId("G2D_body", 0);
    mBuilder.SetX(s32(mIconSize[0] > 0.0f ? mTextOrigin[0] + mIconSize[0] + 8.0f : mTextOrigin[0]));
    mBuilder.SetY(s32(mTextOrigin[1]));
    mBuilder.SetWidth(s32(mTextArea[0]));
    if (mCount > 0) {
        const f32 tallest = mIconSize[1] > mTextArea[1] ? mIconSize[1] : mTextArea[1];
        mBuilder.AddId("G2D_options", 0);
        // Comes to 320 - 160 - 32 + 28 = 156.
        mBuilder.SetX(s32(mCentre[0] - 160.0f - 32.0f + 28.0f));
        mBuilder.SetY(s32(mTextOrigin[1] + tallest + 33.0f));
        static const char* const kTexts[3] = {"G2D_text0", "G2D_text1", "G2D_text2"};
        for (s32 i = 0; i < mCount && i < 3; ++i) {
            mBuilder.AddId(kTexts[i], 0);
            mBuilder.SetColorAlpha(mSelection == i ? kHighlightColour : kPlainColour);
        }
    }
    mBuilder.EndReflow();
    // Called after EndReflow because it opens a reflow of its own on the same builder.
    UpdateSelectionDisplay();
}

// Sends only what differs from the last state sent. Moving from row 0 to row 1 updates those two
// and leaves row 2 alone. A selection outside the rows, such as a cancel, clears all highlights.
void G2DTarget::UpdateSelectionDisplay()
{
    static const char* const kMarks[3] = {"G2D_btn0", "G2D_btn1", "G2D_btn2"};
    static const char* const kSelectMarks[3] = {"G2D_btn0_select", "G2D_btn1_select", "G2D_btn2_select"};
    static const char* const kTexts[3] = {"G2D_text0", "G2D_text1", "G2D_text2"};
    mBuilder.BeginReflow();
    for (s32 i = 0; i < 3; ++i) {
        const s32 s = mSelection == i ? 1 : 0;
        // The two sets of marks have separate records of what was sent, as the mode decides which
        // set is in use.
        s32& sent = mSelectButtonMode ? mSelectMarkShown[i] : mMarkShown[i];
        if (sent != s) {
            sent = s;
            mBuilder.AddId(mSelectButtonMode ? kSelectMarks[i] : kMarks[i], 0);
            mBuilder.SetVisible(s != 0);
        }
    }
    for (s32 i = 0; i < 3; ++i) {
        const s32 s = mSelection == i ? 1 : 0;
        if (mTextColourSent[i] != s) {
            mTextColourSent[i] = s;
            mBuilder.AddId(kTexts[i], 0);
            mBuilder.SetColorAlpha(s ? kHighlightColour : kPlainColour);
        }
    }
    mBuilder.EndReflow();
}

// ---- Closing ----------------------------------------------------------------------------------------------

void G2DTarget::HideDialog()
{
    // Closes without telling the owner of a selection: the selection and shown callbacks are
    // dropped, and the closed callback stays only if the record enabled it. The box fades out from
    // the next updates.
    if (mState != kShown) {
        ELog("G2DTarget::HideDialog - can only hide when dialog is visible\n");
        return;
    }
    if (!mClosedCallbackEnabled)
        mClosedCallback = nullptr;
    mState = kCloseRequested;
    mShownCallback = mSelectionCallback = nullptr;
}

// Closes like HideDialog but leaves the callbacks in place, so the owner hears of mSelection once
// the screen is gone. Set mSelection before calling it.
void G2DTarget::HideDialogRunCallbacks()
{
    if (mState != kShown) {
        ELog("G2DTarget::HideDialogRunCallbacks - can only hide when dialog is not visible\n");
        return;
    }
    mState = kCloseRequested;
}

// Lets an owner destroy its record while the target still knows it. The box itself can go on, as
// its texts are copies and its icon has its own reference.
void G2DTarget::Forget(const UIDialogData* data)
{
    if (!data)
        return;
    if (mPending == data)
        mPending = nullptr;
    if (mShown != data)
        return;
    mShown = nullptr;
    mSelectionCallback = mShownCallback = mClosedCallback = nullptr;
    // A box taking input fades out now; one still on its way in fades out once it is in; one on its way out
    // ends as usual, with nothing left to call.
    if (mState == kShown)
        mState = kCloseRequested;
    else if (mState == kLoading || mState == kFadingIn)
        mOrphaned = 1;
}

// Changing a box without options to type 0 is the signal to close it. An invalid type is logged
// and still stored.
void G2DTarget::ChangeContinueType(s32 type)
{
    if (u32(type) > 3)
        ELog("G2DTarget::ChangeContinueType - invalid continue type <%d>\n", type);
    if (mCount == 0 && type == 0)
        HideDialogRunCallbacks();
    mContinueType = type;
    ELog("G2DTarget::ChangeContinueType - # of inputs <%d>, continueType set to <%d>\n", mCount, type);
}

// Asking has an effect: a box that is taking input starts to close. The answer is still 1 then,
// and becomes 0 once the box has closed and no request is waiting.
u32 G2DTarget::IsDialogBusy()
{
    if (mState == kShown)
        HideDialogRunCallbacks();
    return mState != kIdle || mPending ? 1 : 0;
}

void G2DTarget::RunSelectionCallback()
{
    if (const UIDelegate* callback = mSelectionCallback) {
        // Cleared before the call, because the callback may show a new dialog that sets this
        // member again. Clearing it afterwards would lose the new dialog's callback.
        mSelectionCallback = nullptr;
        if (callback->IsBound())   // an owner may leave a delegate unbound: nothing to tell
            callback->Call<void, s32>(mSelection);
    }
}

// Runs at most once per setup, and SetVariable calls it only for a box without options.
void G2DTarget::RunShownCallback()
{
    if (const UIDelegate* callback = mShownCallback) {
        mShownCallback = nullptr;
        if (callback->IsBound())
            callback->Call<void>();
    }
}

// Takes the pointer whether or not the callback is enabled, so a second call finds null and only
// logs.
void G2DTarget::ExecuteDialogClosedCallback()
{
    const UIDelegate* callback = mClosedCallback;
    if (callback && mClosedCallbackEnabled) {
        ELog("G2DTarget::ExecuteDialogClosedCallback - executing callback\n");
        mClosedCallback = nullptr;
        if (callback->IsBound())
            callback->Call<void>();
    } else if (callback) {
        ELog("G2DTarget::ExecuteDialogClosedCallback - ignored, DialogClosedCallback is disabled\n");
        mClosedCallback = nullptr;
    } else {
        ELog("G2DTarget::ExecuteDialogClosedCallback - ignored, DialogClosedCallback is null (taken/inactive)\n");
    }
}

void G2DTarget::FinishHide()
{
    if (mState != kClosing)
        return;
    // Idle before any callback runs, so that a callback can show a new dialog at once instead of
    // having it wait.
    mState = kIdle;
    if (!mClosedCallbackEnabled)
        mClosedCallback = nullptr;
    // Puts back the value saved when the movie asked for "G2D_exists".
    UIDB::SetInt("DisableAnalogNavigation", mSavedDisableAnalogNavigation);
    // Clearing mDialogUp keeps the destructor from popping the game pause a second time.
    mMovieLoaded = mDialogUp = 0;
    for (u32 player = 0; player < 2; ++player)
        if (mButtonFilter[player] != kNoFilter) {
            UIButtonFilter::Pop(player, mButtonFilter[player]);
            mButtonFilter[player] = kNoFilter;
        }
    mBodyText = mTitleText = RefWString();
    for (RefWString& text : mSelectionText)
        text = RefWString();
    BindIcon("G2D_icon", nullptr);
    if (mIcon) {
        mIcon->Release();
        mIcon = nullptr;
    }
    if (registered && updateDelegate.IsBound() && updateList)
        updateList->Unregister(&updateDelegate);
    H2DTarget::PopGamePause(0);
}

// ---- Input ------------------------------------------------------------------------------------------------

bool G2DTarget::AcceptsInputFrom(const char* value) const
{
    // The movie sends the pressing player's digit as the value. "1" is refused when player 0 must
    // answer and accepted when either may. A box without options takes no button, which also keeps
    // MoveSelection from dividing by a zero count.
    if (mCount == 0 || !value || (value[0] != '0' && value[0] != '1'))
        return false;
    const s32 digit = value[0] - '0';
    return mAnsweringPlayer == 2 || digit == mAnsweringPlayer;
}

void G2DTarget::MoveSelection(s32 step)
{
    // Each accepted press restarts the automatic close, even when the highlight stays where it is.
    mAutoCloseLeft = mAutoCloseReset;
    const s32 before = mSelection;
    const s32 next = mSelection + step;
    // Wraps at both ends: of three options, down from 2 gives 3 % 3 = 0 and up from 0 gives -1,
    // which becomes 2. A single option stays put, without sound.
    mSelection = next == -1 ? mCount - 1 : next % mCount;
    if (mSelection != before) {
        UpdateSelectionDisplay();
        PlaySound(kSoundMove);
    }
}

void G2DTarget::SetVariable(const char* name, const char* value)
{
    if (!name)
        return;
    const char* n = StripDigit(name);
    // Buttons count only while the box is fully in, so presses during a fade are ignored. The two
    // tween callbacks below do not use this check.
    const bool accepted = mState == kShown && AcceptsInputFrom(value);
    if (std::strcmp(n, "G2D_X_BUTTON") == 0) {
        if (accepted) {
            PlaySound(kSoundConfirm);
            HideDialogRunCallbacks();
        }
    } else if (std::strcmp(n, "G2D_SELECT_BUTTON") == 0) {
        if (accepted && mSelectButtonMode) {
            PlaySound(kSoundConfirm);
            HideDialogRunCallbacks();
        }
    } else if (std::strcmp(n, "G2D_CANCEL_BUTTON") == 0) {
        if (accepted && mCancelAllowed) {
            // Set before the close so that the selection callback receives the cancel value
            // instead of the highlighted row.
            mSelection = UIDialogData::kCancelled;
            HideDialogRunCallbacks();
        }
    } else if (std::strcmp(n, "G2D_DPAD_UP") == 0) {
        if (accepted)
            MoveSelection(-1);
    } else if (std::strcmp(n, "G2D_DPAD_DOWN") == 0) {
        if (accepted)
            MoveSelection(1);
    } else if (std::strcmp(n, "G2D_show_callback") == 0) {
        // An owner that called Forget during the load or fade in gets its box closed as soon as
        // the fade in ends; its callbacks are already null.
        mState = mOrphaned ? kCloseRequested : kShown;
        if (mCount == 0)
            RunShownCallback();
    } else if (std::strcmp(n, "G2D_hide_callback") == 0) {
        // Only a fade out that Update started may unload the screen. Update finishes the close
        // when the screen manager reports it gone.
        if (mState == kFadingOut) {
            mState = kClosing;
            if (UIScreenManager* screens = UIScreenManager::Get())
                screens->UnloadScreen(kScreen);
        }
    }
}

char* G2DTarget::Answer(const char* text) const { return UIDialogAnswers::Text(text, kAnswerBytes); }

char* G2DTarget::GetVariable(const char* name)
{
    if (!name)
        return nullptr;
    const char* n = StripDigit(name);
    char number[16];
    // More than a query: the movie asks this when it has loaded, and the answer starts the dialog.
    // Buttons are claimed for each player, analog navigation is saved and set to 0, and the layout
    // is sent before the box is revealed.
    if (std::strcmp(n, "G2D_exists") == 0) {
        mMovieLoaded = 1;
        mButtonFilter[0] = mButtonFilter[1] = kNoFilter;
        const s32 players = gGameFlowFlags.twoPlayer ? 2 : 1;
        for (s32 player = 0; player < players; ++player) {
            const u32 handle = UIButtonFilter::PushClaimAll(u32(player), kGroup);
            // A zero handle means no filter was pushed, so it is stored as kNoFilter and never
            // popped.
            mButtonFilter[player] = handle ? handle : kNoFilter;
        }
        mSavedDisableAnalogNavigation = UIDB::GetInt("DisableAnalogNavigation");
        UIDB::SetInt("DisableAnalogNavigation", 0);
        SendLayout();
        mBuilder.BeginReflow();
        mBuilder.AddId("G2D", 0);
        mBuilder.SetVisible(true);
        // Visible but fully transparent first, so the tween to 255 starts from nothing. When it
        // ends, "G2D_show_callback" comes back through SetVariable and opens the box to input.
        mBuilder.SetAlpha(0);
        mBuilder.EndReflow();
        mBuilder.BeginTween("G2D", kFadeIn, 0, "G2D_show_callback", 0);
        mBuilder.SetAlpha(255);
        mBuilder.EndTween();
        mState = kFadingIn;
        return Answer("loaded");
    }
    if (std::strcmp(n, "G2D_swf_boxWidth") == 0) {
        std::snprintf(number, sizeof number, "%i", kBoxWidth);
        return Answer(number);
    }
    if (std::strcmp(n, "G2D_swf_boxHeight") == 0) {
        // The same 32 that SendLayout adds when centring; change both together.
        std::snprintf(number, sizeof number, "%i", mBoxHeight + 32);
        return Answer(number);
    }
    if (std::strcmp(n, "G2D_swf_boxHeight2") == 0) {
        std::snprintf(number, sizeof number, "%i", mCount == 0 ? 0 : mBoxHeight2 + 32);
        return Answer(number);
    }
    ELog("G2DTarget::GetVariable - <%s> not found\n", name);
    // An unknown name is answered with an empty text, not null.
    return Answer("");
}

char16_t* G2DTarget::GetLocalizable(const char* name)
{
    if (!name)
        return nullptr;
    const char* n = StripDigit(name);
    const RefWString* text = nullptr;
    if (std::strcmp(n, "G2D_title_text") == 0) {
        text = &mTitleText;
    } else if (std::strcmp(n, "G2D_body_text") == 0) {
        // The number follows the seven characters of the prefix, so "G2D_sel2" gives row 2. An
        // index out of range is logged and answered with row 0.
        text = &mBodyText;
    } else if (std::strncmp(n, "G2D_sel", 7) == 0) {
        const long index = std::strtol(n + 7, nullptr, 10);
        if (index < 0 || index > 2)
            ELog("G2DTarget::GetVariable - BAD Selection number <%s>\n", name);
        text = &mSelectionText[index == 1 || index == 2 ? index : 0];
    } else {
        ELog("G2DTarget::GetLocalizable - <%s> not found\n", name);
    }
    // For an unknown name the pointer is still null, which gives the movie an empty text.
    return UIDialogAnswers::Localizable(text);
}

// ---- The frame --------------------------------------------------------------------------------------------

void G2DTarget::Update()
{
    switch (mState) {
    case kClosing: {
        // Tried again on each update until the screen is closed; cleaning up earlier would end the
        // dialog while its movie is still there.
        if (UIScreenManager* screens = UIScreenManager::Get())
            if (!screens->IsScreenClosed(kScreen))
                return;
        // Read now because a new dialog shown by the selection callback overwrites mCount.
        const u32 hadOptions = mCount > 0;
        FinishHide();
        // The ended dialog's closed callback is taken before the selection callback runs: a selection
        // callback that shows a new dialog at once must not have that dialog's callback run, nor lose this one.
        const UIDelegate* closed = mClosedCallback;
        const u32 closedEnabled = mClosedCallbackEnabled;
        mClosedCallback = nullptr;
        mShown = nullptr;
        if (hadOptions) {
            RunSelectionCallback();
            // Only 0 and 1 are restored, as -1 marks that nothing was saved.
            if (mSavedPlayerNumber == 0 || mSavedPlayerNumber == 1) {
                UIDB::SetInt("PlayerNumber", mSavedPlayerNumber);
                mSavedPlayerNumber = -1;
            }
        }
        // The idle check matters when the selection callback has already shown a dialog: that one
        // stays, and a request made after it waits its turn. When a waiting dialog is shown here,
        // the ended one's closed callback is not run.
        if (mPending && mState == kIdle) {
            UIDialogData* next = mPending;
            ShowDialog(next);
            JotCommandBuilder oneShot;
            oneShot.ReflowMovieAnimation("G2D_swf", "a0", 0);
            mPending = nullptr;
        } else if (closed) {
            if (closedEnabled) {
                ELog("G2DTarget::ExecuteDialogClosedCallback - executing callback\n");
                if (closed->IsBound())
                    closed->Call<void>();
            } else {
                ELog("G2DTarget::ExecuteDialogClosedCallback - ignored, DialogClosedCallback is disabled\n");
            }
        } else {
            ELog("G2DTarget::ExecuteDialogClosedCallback - ignored, DialogClosedCallback is null (taken/inactive)\n");
        }
        break;
    }
    case kCloseRequested:
        // A box without options is held until mVisibleFrames reaches kMinimumFrames. The count
        // goes on here because the shown state no longer advances it.
        if (mCount == 0 && mVisibleFrames <= kMinimumFrames - 1) {
            ++mVisibleFrames;
            break;
        }
        mState = kFadingOut;
        // The state moves on only when this tween's callback arrives through SetVariable.
        mBuilder.BeginTween("G2D", kFadeOut, 0, "G2D_hide_callback", 0);
        mBuilder.SetAlpha(0);
        mBuilder.EndTween();
        break;
    case kShown:
        // A waiting request takes over the open box in place: same movie, no fade and no second
        // game pause.
        if (mPending) {
            UIDialogData* next = mPending;
            SetupDialogData(next);
            LayoutDialog();
            SendLayout();
            mPending = nullptr;
            break;
        }
        // Stops at kCountedFrames, so a box left open does not count without end.
        if (mVisibleFrames < kCountedFrames)
            ++mVisibleFrames;
        // Only a box with options closes by itself. When the count runs out, the owner gets the
        // cancel value through the selection callback, and mAutoCloseFired keeps it from happening
        // twice.
        if (mCount > 0 && mAutoCloseEnabled && !mAutoCloseFired && mAutoCloseLeft > 0) {
            --mAutoCloseLeft;
            if (mAutoCloseLeft <= 0) {
                mSelection = UIDialogData::kCancelled;
                mAutoCloseFired = 1;
                HideDialogRunCallbacks();
            }
        }
        break;
    // Loading and both fades wait here for the movie's own calls, and idle has nothing to do.
    default:
        break;
    }
}
