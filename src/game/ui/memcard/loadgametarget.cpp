// The card flow that loads a saved game (see ui/memcard/loadgametarget.h).
#include "ui/memcard/loadgametarget.h"

#include <memory>

#include "e_application.h"
#include "flow/gameflow.h"
#include "jobs/loadjobs.h"
#include "io/e_cardwork.h"
#include "registry/savegame.h"
#include "registry/settingsblock.h"
#include "simulator/core/nghresfile.h"
#include "ui/base/uidb.h"
#include "ui/memcard/m2mtarget.h"

namespace loadgametarget_cpp {

constexpr u32 kPrivateUserDataTag = 0x55697878u;   // 'Uixx'

// The dialogs of the steps; the two-choice variants (flag 1) come first.
using Dialog = CardFlowTarget::Dialog;
// Holds just the steps whose options differ under flag 1; `FindDialog` takes the rest from
// `kLoadDialogs`. The option order is a contract with `OnSelection`, which goes by index: "delete"
// after a failed load is 1 here and 2 in the other table.
constexpr Dialog kTwoChoiceDialogs[] = {
    {LoadGameTarget::kLoadFailed, "ngc_ok_loadfailed_body", {"retry", "ngc_deletefile", "cancel"}, 3, 0, false, false},
    {LoadGameTarget::kWrongDevice, "ngc_ok_wrongdevice_body", {"retry", "cancel", nullptr}, 2, 0, false, false},
    {LoadGameTarget::kDamaged, "ngc_ok_damaged_body", {"retry", "cancel", nullptr}, 2, 0, false, false},
    {LoadGameTarget::kCorrupt, "ngc_ok_corrupt_body", {"retry", "ngc_format", "cancel"}, 3, 0, false, false},
    {LoadGameTarget::kWrongSave, "ngc_ok_wrongsavedgame_body", {"retry", "ngc_deletefile", "cancel"}, 3, 0, false, false},
    {LoadGameTarget::kFormatFailed, "ngc_ok_badformat_body", {"retry", "cancel", nullptr}, 2, 0, false, true},
};
// After the options come their count, the highlighted one, `hidesSelector` and `followsClosed`.
// The two format questions highlight option 1, "no". Boxes with count 0 get no answer and move on
// through `OnShown`.
constexpr Dialog kLoadDialogs[] = {
    {LoadGameTarget::kChecking, "ngc_info_checkingdata_body", {}, 0, 0, true, false},
    {LoadGameTarget::kConfirm, "ngc_yesno_loadgame_confirm_memcard_body", {"yes", "no", nullptr}, 2, 0, false, false},
    {LoadGameTarget::kLoading, "ngc_info_loadingdata_body", {}, 0, 0, false, false},
    {LoadGameTarget::kLoadFailed, "ngc_ok_loadfailed_body", {"retry", "ngc_continue", "ngc_deletefile"}, 3, 0, false, false},
    {LoadGameTarget::kWrongDevice, "ngc_ok_wrongdevice_body", {"retry", "ngc_continue", "cancel"}, 3, 0, false, false},
    {LoadGameTarget::kDamaged, "ngc_ok_damaged_body", {"retry", "ngc_continue", "cancel"}, 3, 0, false, false},
    {LoadGameTarget::kCorrupt, "ngc_ok_corrupt_body", {"retry", "ngc_continue", "ngc_format"}, 3, 0, false, false},
    {LoadGameTarget::kSettingsUnusable, "ngc_ok_importsamecard_body", {"ok", nullptr, nullptr}, 1, 0, false, false},
    {LoadGameTarget::kWrongSave, "ngc_ok_wrongsavedgame_body", {"retry", "ngc_continue", "ngc_deletefile"}, 3, 0, false, false},
    {LoadGameTarget::kAskFormat, "ngc_yesno_format_body", {"yes", "no", nullptr}, 2, 1, false, true},
    {LoadGameTarget::kAskFormatErase, "ngc_yesno_formaterase_body", {"yes", "no", nullptr}, 2, 1, false, true},
    {LoadGameTarget::kAskCancelFormat, "ngc_yesno_cancelformat_body", {"yes", "no", nullptr}, 2, 0, false, true},
    {LoadGameTarget::kFormatFailed, "ngc_ok_badformat_body", {"retry", "ngc_continue", "cancel"}, 3, 0, false, true},
    {LoadGameTarget::kFormatting, "ngc_info_formatting_body", {}, 0, 0, false, true},
    {LoadGameTarget::kFormatDone, "ngc_ok_goodformat_body", {"ok", nullptr, nullptr}, 1, 0, false, true},
    {LoadGameTarget::kCardRemoved, "ngc_ok_loadgame_memcardremoved_body", {"retry", "cancel", nullptr}, 2, 0, true, true},
    {LoadGameTarget::kDeleting, "ngc_info_checkingdata_body", {}, 0, 0, true, false},
    {LoadGameTarget::kNoSave, "ngc_ok_nosavedgame_body", {"ok", nullptr, nullptr}, 1, 0, false, false},
};

// Null for steps that have no dialog, such as `kRunChecks`; `RaiseStep` then shows nothing.
const Dialog* FindDialog(s32 step, bool twoChoices)
{
    if (twoChoices)
        for (const Dialog& dialog : kTwoChoiceDialogs)
            if (dialog.step == step)
                return &dialog;
    for (const Dialog& dialog : kLoadDialogs)
        if (dialog.step == step)
            return &dialog;
    return nullptr;
}

// The neighbourhood's first part in memory: what a load that read the card leaves behind.
u32 DiscErrorScreens() { return EApplication::sDiscErrorScreens.load(std::memory_order_acquire); }

bool NeighborhoodInMemory() { return gNghResFile && gNghResFile->IsPartLoaded(0); }

} // namespace loadgametarget_cpp

using namespace loadgametarget_cpp;

// Raises no dialog itself: the step is set to `kRestart`, and the first `Update` turns that into
// the checking message.
LoadGameTarget::LoadGameTarget(M2MTarget& selector, s32 slot, u32 flags)
    : CardFlowTarget("LoadGameTarget", selector, slot, flags)
{
    mStep = kRestart;
    RegisterUpdate(kUpdatePriority);
    // With no card selected the entry gets the negated slot: 0 for slot 0, -1 for slot 1.
    if (selector.GetSelectedCard() == -1)
        UIDB::SetInt("MemoryCardRecordSize", -slot);
    mDiscErrors = DiscErrorScreens();
}

LoadGameTarget::~LoadGameTarget() = default;

void LoadGameTarget::RaiseStep(s32 step)
{
    if (const Dialog* dialog = FindDialog(step, (mFlags & kTwoChoiceDialogs) != 0))
        Raise(*dialog);
    // The formatting message: no reset while the card is formatted (the format allows it again).
    if (step == kFormatting)
        AllowReset(0);
}

// Only sets the step. The next `Update` turns `kCardMissing` into the "card removed" dialog,
// without needing `mAdvance`.
void LoadGameTarget::CardGone()
{
    UIDialogData::CloseDialog();
    mStep = kCardMissing;
}

// Moves the flow by at most one step a call. Steps that need no answer are handled first, then the
// disc and card watch may divert the flow, and last the current step is acted on if a callback or
// an earlier step set `mAdvance`.
void LoadGameTarget::Update()
{
    if (mStatus != kRunning || DialogScreenBusy())
        return;
    switch (mStep) {
    case kCardMissing: EnterStep(kCardRemoved); return;
    case kRestart: EnterStep(kChecking); return;
    case kEnd: mStatus = kEndedWithoutResult; return;
    default: break;
    }
    // The message steps are left out because the flow is working on the card or about to, and that
    // work reports a failure itself. `kCardRemoved` is left out because the card is expected to be
    // missing: watching there would close the very dialog that explains it.
    const bool watched = mStep != kChecking && mStep != kLoading && mStep != kFormatting &&
                         mStep != kCardRemoved && mStep != kDeleting;
    if (watched) {
        const u32 errors = DiscErrorScreens();
        if (errors != mDiscErrors) {
            // A disc error came and went meanwhile: everything is checked again.
            UIDialogData::CloseDialog();
            mDiscErrors = errors;
            mStep = kRestart;
            return;
        }
        if (WatchCard(kCardMissing))
            return;
    }
    if (!mAdvance)
        return;
    // Cleared before the step runs, so a step that wants another pass must set it again, as
    // `kDeleting`, `Format` and `BackgroundStep` do.
    mAdvance = 0;
    switch (mStep) {
    case kAskFormat: EnterStep(kAskFormatErase); break;
    case kCorrupt: EnterStep(kAskFormat); break;
    case kAskFormatErase: EnterStep(kFormatting); break;
    case kConfirmed:
        mBackgroundStep = 0;
        EnterStep(kLoading);
        break;
    // The result of the deletion is not looked at; the checks run again on the next update and
    // find out whether a save is still there. The message stays up meanwhile, as its text is the
    // same as that of `kChecking`.
    case kDeleting:
        SaveGame::DeleteSaveFile(mSlot);
        mAdvance = 1;
        mStep = kRunChecks;
        break;
    case kLoading: BackgroundStep(); break;
    case kRunChecks: RunChecks(); break;
    case kFormatting: Format(); break;
    // `RunChecks`, `Format` and `OnSelection` can set these steps without a dialog, leaving
    // `mAdvance` at 1; the dialog is raised here on the next update.
    case kConfirm:
    case kLoadFailed:
    case kAskCancelFormat:
    case kFormatFailed:
    case kFormatDone: RaiseStep(mStep); break;
    default: break;
    }
}

// The tests run in a fixed order and the first problem found decides the dialog. An answer of -1
// from a card query means the card is gone. `found` can be reused because each later query is
// reached only while it is 0.
void LoadGameTarget::RunChecks()
{
    u32 found = 0;
    if (SaveGame::IsWrongDevice(mSlot, &found) == -1)
        return CardGone();
    if (found)
        return EnterStep(kWrongDevice);
    if (SaveGame::HasCardIoError(mSlot, &found) == -1)
        return CardGone();
    if (found)
        return EnterStep(kDamaged);
    if (SaveGame::IsCardBroken(mSlot, &found) == -1)
        return CardGone();
    if (found)
        return EnterStep(kCorrupt);
    // -1 is a missing card, -6 a corrupt one, and only 1 has the save file looked for. Other
    // values leave `exists` at 0 and are handled like a card without a saved game.
    const s32 check = SaveGame::CheckCard(mSlot);
    if (check == -1)
        return CardGone();
    if (check == -6)
        return EnterStep(kCorrupt);
    u32 exists = 0;
    if (check == 1) {
        if (SaveGame::SaveFileExists(mSlot, &exists) == -1)
            return CardGone();
    }
    if (exists) {
        u32 unusable = 0;
        if (SaveGame::CheckSaveFile(mSlot, &unusable) == -1)
            return CardGone();
        if (unusable)
            return EnterStep(kWrongSave);
        // Flags of 19 (16 + 2 + 1) lack bit 8 and skip this. With the bit set, any result but 1
        // counts as unusable settings.
        if ((mFlags & kCheckSettings) && SaveGame::LoadSettings(mSlot) != 1)
            return EnterStep(kSettingsUnusable);
        // The player is asked once: after a "yes", a retry following a failed load passes the
        // checks and goes straight to loading.
        mStep = mConfirmed ? kConfirmed : kConfirm;
        mAdvance = 1;
        return;
    }
    if (mFlags & kTwoChoiceDialogs)
        return EnterStep(kNoSave);
    UIDialogData::CloseDialog();
    mStatus = kGoOnWithoutLoading;
}

// Runs inside `Update`, which waits for the format to end. The dialog is closed here because the
// result boxes are marked `followsClosed`, and resets are allowed again whatever the result. A
// format reported good still has to pass `CheckCard` with 1 to count as done.
void LoadGameTarget::Format()
{
    const s32 result = SaveGame::FormatCard(mSlot);
    UIDialogData::CloseDialog();
    AllowReset(1);
    if (result == 1) {
        const s32 check = SaveGame::CheckCard(mSlot);
        mStep = check == -1 ? kCardMissing : check == 1 ? kFormatDone : kFormatFailed;
    } else {
        mStep = result == -1 ? kCardMissing : kFormatFailed;
    }
    mAdvance = 1;
}

// Three phases, one per update: wait until the worker is free and post the job, wait for its end,
// then act on the result. Setting `mAdvance` at the bottom keeps `Update` calling; the last phase
// returns before that.
void LoadGameTarget::BackgroundStep()
{
    switch (mBackgroundStep) {
    case 0:
        if (PollJob()) {
            GrabInput("BackGroundLoadGrabControl");
            SetBackgroundCardWork(1);
            // Zeroed before posting: a refused job leaves the done flag set without running, so
            // the flow then ends up in the load-failed dialog instead of reading an old success.
            mLoadResult = 0;
            PostJob(&LoadJob, "load a saved game");
            mBackgroundStep = 1;
        }
        break;
    case 1:
        if (PollJob()) {
            mJobPosted = false;
            SetBackgroundCardWork(0);
            ReleaseInput();
            mBackgroundStep = 2;
        }
        break;
    default:
        UIDialogData::CloseDialog();
        mBackgroundStep = 0;
        if (mLoadResult == 1) {
            mStatus = kDone;
            return;
        }
        EnterStep(kLoadFailed);
        return;
    }
    mAdvance = 1;
}

// Runs on the worker with the flow as its argument. With `kSkipCardRead` both `loaded` and
// `result` stay 1, so success is reported unless the second read fails.
void LoadGameTarget::LoadJob(uintptr_t argument)
{
    LoadGameTarget& flow = *reinterpret_cast<LoadGameTarget*>(argument);
    u32 loaded = 1;
    s32 result = 1;
    if (!(flow.mFlags & kSkipCardRead)) {
        NghResFile::ResetPart1Checksums();
        result = SaveGame::LoadAll(flow.mSlot);
        if (result == 1)
            GameFlow::ApplyLoadedNeighborhood();
        else if (gNghResFile)
            gNghResFile->ClearAll();
        if (result != 1)
            loaded = 0;
    }
    if (result == 1 && (flow.mFlags & kSecondRead) && !NeighborhoodInMemory()) {
        // The second way: a file object of its own reads the card's image, the settings and the parts.
        // Held on the heap: its save cache is larger than a worker's stack.
        auto file = std::make_unique<NghResFile>();
        if (!file->FindUserDataHandler(kPrivateUserDataTag))
            file->AddUserDataHandler({kPrivateUserDataTag, nullptr, nullptr, nullptr});
        SettingsBlock settings;
        // The reads stop at the first failure, and any failure turns the whole load into a failed
        // one.
        if (file->LoadCacheFromCard(flow.mSlot) != kNghOk || settings.LoadFromCard(flow.mSlot) != 1 ||
            file->OpenNamed(kNghCardFileName, flow.mSlot) != kNghOk)
            loaded = 0;
    }
    // The result must be stored before `FinishJob`: once the done flag is set, the application
    // thread may read it and delete the flow, so nothing after that may touch `flow`.
    flow.mLoadResult = loaded;
    LoadJobs::FinishJob();
}

// `selection` is the option's index in the dialog table in use. Cases that leave `mStep` alone
// rely on `mAdvance` to have the next `Update` act on the same step.
void LoadGameTarget::OnSelection(s32 selection)
{
    mAdvance = 1;
    const bool twoChoices = (mFlags & kTwoChoiceDialogs) != 0;
    // Qualified because both `UIDialogData` and `CardFlow` have a `kCancelled`; the latter is the
    // status 6.
    const bool cancelled = selection == UIDialogData::kCancelled;
    switch (mStep) {
    case kConfirm:
        if (selection == 0) {
            mConfirmed = 1;
            mStep = kConfirmed;
        } else {
            mStep = kEnd;
        }
        break;
    case kLoadFailed:
    case kWrongSave:
        // With flag 1 the options are retry, delete, cancel; without it retry, continue, delete.
        // So index 1 deletes in the first case and goes on without loading in the second.
        if (selection == 0)
            mStep = kRestart;
        else if (cancelled)
            mStep = kEnd;
        else if (selection == (twoChoices ? 1 : 2))
            EnterStep(kDeleting);
        else if (twoChoices)
            Cancel(kEnd);
        else
            mStatus = kGoOnWithoutLoading;
        break;
    case kWrongDevice:
    case kDamaged:
    case kFormatFailed:
        if (selection == 0)
            mStep = kRestart;
        else if (cancelled)
            mStep = kEnd;
        else if (!twoChoices && selection == 1)
            mStatus = kGoOnWithoutLoading;
        else
            Cancel(kEnd);
        break;
    case kCorrupt:
        if (selection == 0)
            mStep = kRestart;
        else if (cancelled)
            mStep = kEnd;
        else if (twoChoices && selection == 2)
            Cancel(kEnd);
        else if (!twoChoices && selection == 1)
            mStatus = kGoOnWithoutLoading;
        // else: "format", acted on by the next update
        break;
    case kAskFormat:
    case kAskFormatErase:
        // "Yes" keeps the step, and `Update` leads from the first question to the erase question
        // and then to formatting. Any other answer asks whether to cancel the format.
        if (selection != 0)
            mStep = kAskCancelFormat;
        break;
    case kAskCancelFormat:
        // Anything but "yes" sets `kCorrupt` with `mAdvance` at 1, so the next update goes
        // straight on to the format question without showing the corrupt dialog again.
        if (selection == 0)
            Cancel(kEnd);
        else
            mStep = kCorrupt;
        break;
    // The new card goes through all checks again.
    case kFormatDone: mStep = kRunChecks; break;
    case kCardRemoved:
        if (selection == 0) {
            // Lets `WatchCard` move to the other slot if this one is still empty when the checks
            // are about to run.
            mTryOtherSlot = 1;
            mStep = kRestart;
        } else {
            mStep = kEnd;
        }
        break;
    case kNoSave: mStatus = CardFlow::kCancelled; break;
    // The "ok" of `kSettingsUnusable` lands here and ends the flow with status 2.
    default: mStep = kEnd; break;
    }
}

// Work starts only once its message has faded in. Deleting and formatting hold up the application
// thread, so the text has to be on screen before they begin.
void LoadGameTarget::OnShown()
{
    switch (mStep) {
    case kLoading:
    case kFormatting:
    case kDeleting: mAdvance = 1; break;
    case kChecking:
        // The checks run while the checking message is on screen.
        mAdvance = 1;
        mStep = kRunChecks;
        break;
    default: break;
    }
}
