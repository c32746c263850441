// The card flow that saves the game or checks a card (see ui/memcard/savegametarget.h).
#include "ui/memcard/savegametarget.h"

#include "audio/e_audiodevice.h"
#include "graphics/e_renderer.h"
#include "jobs/loadjobs.h"
#include "io/e_cardwork.h"
#include "registry/gameregistry.h"
#include "registry/savegame.h"
#include "resource/e_resourceloader.h"
#include "sdk_os.h"
#include "sdk_pad.h"
#include "sdk_vi.h"
#include "simulator/core/nghresfile.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "modes/gameflowshared.h"
#include "threads/e_frameclock.h"
#include "ui/base/uidb.h"
#include "ui/memcard/m2mtarget.h"

namespace savegametarget_cpp {

constexpr s32 kNoSpaceResult = -3;   // the card's answer to a write that did not fit

using Dialog = CardFlowTarget::Dialog;
// RaiseStep finds a row by its step, so each step has one row here. The order of the labels
// matters because OnSelection acts on the index of the chosen one. In the kCorrupt row, "retry" is
// 0 and restarts the checks, "ngc_continue" is 1 and goes on without saving, "ngc_format" is 2 and
// leads to kAskFormat. The number after the labels must match how many are given.
constexpr Dialog kSaveDialogs[] = {
    {SaveGameTarget::kChecking, "ngc_info_checkingdata_body", {}, 0, 0, true, false},
    {SaveGameTarget::kWrongDevice, "ngc_ok_wrongdevice_body", {"retry", "ngc_continue", nullptr}, 2, 0, false, false},
    {SaveGameTarget::kDamaged, "ngc_ok_damaged_body", {"retry", "ngc_continue", nullptr}, 2, 0, false, false},
    {SaveGameTarget::kCorrupt, "ngc_ok_corrupt_body", {"retry", "ngc_continue", "ngc_format"}, 3, 0, false, false},
    {SaveGameTarget::kAskOverwrite, "ngc_yesno_overwrite_body", {"yes", "no", nullptr}, 2, 1, false, false},
    {SaveGameTarget::kCardFull, "ngc_ok_nospace_body", {"retry", "ngc_continue", nullptr}, 2, 0, false, false},
    {SaveGameTarget::kAskFormat, "ngc_yesno_format_body", {"yes", "no", nullptr}, 2, 1, false, false},
    {SaveGameTarget::kAskFormatErase, "ngc_yesno_formaterase_body", {"yes", "no", nullptr}, 2, 1, false, true},
    {SaveGameTarget::kAskCancelFormat, "ngc_yesno_cancelformat_body", {"yes", "no", nullptr}, 2, 0, false, true},
    {SaveGameTarget::kFormatFailed, "ngc_ok_badformat_body", {"retry", "ngc_continue", nullptr}, 2, 0, false, true},
    {SaveGameTarget::kFormatting, "ngc_info_formatting_body", {}, 0, 0, false, true},
    {SaveGameTarget::kFormatDone, "ngc_ok_goodformat_body", {"ok", nullptr, nullptr}, 1, 0, false, true},
    {SaveGameTarget::kAboutToSave, "ngc_info_savingdata_body", {}, 0, 0, false, false},
    {SaveGameTarget::kSaveFailed, "ngc_ok_savefailed_body", {"ok", nullptr, nullptr}, 1, 0, false, false},
    {SaveGameTarget::kCardRemoved, "ngc_ok_savegame_memcardremoved_body", {"retry", "cancel", nullptr}, 2, 0, true, false},
};
// Keeps the step and the buttons of the kDamaged row and changes only the body, so OnSelection
// needs no case of its own for it.
constexpr Dialog kBootDamaged = {SaveGameTarget::kDamaged, "ngc_ok_damaged_bootup_body", {"retry", "ngc_continue", nullptr}, 2, 0, false, false};
// The third button arrives in OnSelection as selection 2, which reaches ManageCard only when
// kOfferManage is set, the same flag that makes RaiseStep choose this dialog.
constexpr Dialog kNoSpaceManage = {SaveGameTarget::kCardFull, "ngc_ok_nospace_body", {"retry", "ngc_continue", "ngc_manage_memcard"}, 3, 0, false, false};

// Tells Update in which steps to poll the card. A new step is watched unless it is listed here.
// kSaving counts as watched, but Update handles a lost card differently there.
bool IsWatchedStep(s32 step)
{
    switch (step) {
    case SaveGameTarget::kChecking:
    case SaveGameTarget::kFormatting:
    case SaveGameTarget::kFormat:
    case SaveGameTarget::kAboutToSave:
    case SaveGameTarget::kSaveFailed:
    case SaveGameTarget::kCardRemoved:
    case SaveGameTarget::kEnd: return false;
    default: return true;
    }
}

GameRegistry& PlayRegistry() { return gGameRegistry ? *gGameRegistry : gTheGameRegistry; }

} // namespace savegametarget_cpp

using namespace savegametarget_cpp;

SaveGameTarget::SaveGameTarget(M2MTarget& selector, s32 slot, u32 flags)
    : CardFlowTarget("SaveGameTarget", selector, slot, flags)
{
    // Starting with mAdvance set makes the first Update raise the checking message. The checks
    // themselves begin only when OnShown reports that message.
    mStep = kChecking;
    mAdvance = 1;
    RegisterUpdate(kUpdatePriority);
    // The sign tells whether a card was selected already: slot 1 gives 2 with a selected card and
    // -1 without one, slot 0 gives 1 or 0.
    UIDB::SetInt("MemoryCardRecordSize", selector.GetSelectedCard() != -1 ? slot + 1 : -slot);
}

SaveGameTarget::~SaveGameTarget()
{
    // A flow deleted in the middle of a save leaves the game as it found it.
    WaitForJob();
    // This must follow the wait, since the job writes its result into this object. After a
    // finished save the flags are clear and the call changes nothing.
    RestoreGame();
}

void SaveGameTarget::RaiseStep(s32 step)
{
    // Stays null for steps without a dialog, such as kRunChecks or kSaving, and then nothing is
    // raised.
    const Dialog* shown = nullptr;
    // The two variants are tested before the table because the table also has a row for their
    // steps.
    if (step == kDamaged && (mFlags & kBootDamagedBody))
        shown = &kBootDamaged;
    else if (step == kCardFull && (mFlags & kOfferManage))
        shown = &kNoSpaceManage;
    else
        for (const Dialog& dialog : kSaveDialogs)
            if (dialog.step == step)
                shown = &dialog;
    if (shown)
        Raise(*shown);
    // The formatting message: no reset while the card is formatted (the format allows it again).
    if (step == kFormatting)
        AllowReset(0);
}

void SaveGameTarget::Update()
{
    if (mStatus != kRunning || DialogScreenBusy())
        return;
    // This test comes before the one of mAdvance, so code that finds the card gone only has to set
    // the step. The flow then rests until the player answers the removal dialog.
    if (mStep == kCardMissing) {
        mAdvance = 0;
        EnterStep(kCardRemoved);
        return;
    }
    // The card watch leaves the card alone while any flow's job works on it.
    if (IsWatchedStep(mStep) && !IsBackgroundCardWork()) {
        // A card lost during the save must not divert the flow, because SaveStep still has to give
        // back the input, the clear switch and the simulation. The loss is only noted, and the
        // last stage of SaveStep reads it.
        if (mStep == kSaving) {
            if (!CardAnswers())
                mCardPulled = 1;
        } else if (WatchCard(kCardMissing)) {
            return;
        }
    }
    if (!mAdvance)
        return;
    // Cleared before the switch so that each step acts once. A case that wants to run again on the
    // next Update sets it anew, as SaveStep does after nearly every stage.
    mAdvance = 0;
    switch (mStep) {
    case kFormat: Format(); break;
    case kSaving: SaveStep(); break;
    // These steps only show their dialog. OnShown or OnSelection picks the next step and sets
    // mAdvance again.
    case kFormatDone:
    case kSaveFailed:
    case kAskFormatErase:
    case kFormatFailed:
    case kAskCancelFormat:
    case kFormatting:
    case kChecking:
    case kAskFormat: RaiseStep(mStep); break;
    case kAboutToSave:
        if (mFlags & kCheckOnly) {
            UIDialogData::CloseDialog();
            mStatus = kDone;
            break;
        }
        // The save does not start here: OnShown moves on to kSaving once the message is up, and
        // SaveStep then begins at stage 0.
        RaiseStep(kAboutToSave);
        mSaveStep = 0;
        mCardPulled = 0;
        break;
    case kEnd: mStatus = kEndedWithoutResult; break;
    case kRunChecks:
        // When the checks fail, RunChecks has already chosen the next step or the status, so
        // nothing is left to do here.
        if (RunChecks()) {
            mStep = kAboutToSave;
            mAdvance = 1;
        }
        break;
    default: break;
    }
}

void SaveGameTarget::SilentEnd()
{
    UIDialogData::CloseDialog();
    // The next Update that gets past the dialog test turns kEnd into the status
    // kEndedWithoutResult.
    mAdvance = 1;
    mStep = kEnd;
}

void SaveGameTarget::CardGone()
{
    UIDialogData::CloseDialog();
    mStep = kCardMissing;
}

bool SaveGameTarget::RunChecks()
{
    // Returns false in both cases, so that a check can report its problem and leave RunChecks in
    // one statement.
    const auto problem = [this](s32 step) {
        if (mFlags & kSilent)
            SilentEnd();
        else
            EnterStep(step);
        return false;
    };
    // Shared by the three queries below. Each of them answers in two ways: a return of -1 is taken
    // as a missing card, and a nonzero value here as the problem asked about.
    u32 found = 0;
    if (SaveGame::IsWrongDevice(mSlot, &found) == -1)
        return CardGone(), false;
    if (found)
        return problem(kWrongDevice);
    if (SaveGame::HasCardIoError(mSlot, &found) == -1)
        return CardGone(), false;
    if (found)
        return problem(kDamaged);
    if (SaveGame::IsCardBroken(mSlot, &found) == -1)
        return CardGone(), false;
    if (found)
        return problem(kCorrupt);
    const s32 check = SaveGame::CheckCard(mSlot);
    if (check == -1)
        return CardGone(), false;
    // Of the results of CheckCard, 1 passes, -1 is a missing card and -6 a corrupt one. Any other
    // value leads to the offer to format.
    if (check == -6)
        return problem(kCorrupt);
    if (check != 1)
        return problem(kAskFormat);
    u32 exists = 0;
    if (SaveGame::SaveFileExists(mSlot, &exists) == -1)
        return CardGone(), false;
    // With a save already on the card, the test for room is not made. A "yes" to overwriting goes
    // straight to kAboutToSave without coming back through these checks.
    if (exists) {
        if (mFlags & kCheckOnly)
            return true;
        EnterStep(kAskOverwrite);
        return false;
    }
    u32 room = 0, second = 0;
    if (SaveGame::HasRoomForSave(mSlot, &room, &second) == -1)
        return CardGone(), false;
    if (room)
        return true;
    // Tested before the silent path, so that a flow with both kNoSpaceEnds and kSilent reports a
    // full card as kNoSpace and not as a plain end. With the status set, Update does nothing more.
    if (mFlags & kNoSpaceEnds) {
        UIDialogData::CloseDialog();
        mStatus = CardFlow::kNoSpace;
        mStep = kEnd;
        return false;
    }
    return problem(kCardFull);
}

void SaveGameTarget::Format()
{
    mFormatting = 0;
    // The format runs to its end within this one Update, which is why its message had to be on
    // screen first.
    const s32 result = SaveGame::FormatCard(mSlot);
    mFormatted = 1;
    UIDialogData::CloseDialog();
    AllowReset(1);
    s32 next = result == -1 ? kCardMissing : kFormatFailed;
    // A reported success is checked once more on the card itself. A format result of 1 followed by
    // a check of 1 gives kFormatDone, while 1 followed by -6 gives kFormatFailed.
    if (result == 1) {
        mFormatting = 1;
        const s32 check = SaveGame::CheckCard(mSlot);
        next = check == -1 ? kCardMissing : check == 1 ? kFormatDone : kFormatFailed;
    }
    mStep = next;
    // kCardMissing needs no mAdvance, since Update looks for that step first.
    mAdvance = next == kCardMissing ? 0 : 1;
}

void SaveGameTarget::SetClearSwitch(u32 on)
{
    if (!gRenderer)
        return;
    f32 rgb[3] = {0.0f, 0.0f, 0.0f};
    u32 alpha = 0;
    // The present colour and alpha are read and written back unchanged, so only the switch
    // differs. Without a renderer the flag below stays as it was.
    gRenderer->GetClearColor(rgb, &alpha);
    gRenderer->SetClearColor(rgb, alpha, on);
    mClearSwitchOff = on ? 0 : 1;
}

void SaveGameTarget::RestoreGame()
{
    // Resumes only a pause made by SaveStep, so a simulation that was already paused stays paused.
    // Each part has its own flag that is cleared after use, which lets both SaveStep and the
    // destructor call this.
    if (mPausedHere && gWorldGlobals)
        gWorldGlobals->Resume();
    mPausedHere = 0;
    if (mLotViewHeld)
        gGameFlow.lotView = mSavedLotView;
    mLotViewHeld = 0;
    if (mClearSwitchOff)
        SetClearSwitch(1);
}

void SaveGameTarget::SaveStep()
{
    // One stage runs per Update. Stages 4 and 8 do nothing but let an Update pass, and stage 11 is
    // the default case.
    switch (mSaveStep) {
    case 0: {
        mStartTime = EClock::Now();
        // The value must be kept before it is set to 0 below, and mLotViewHeld tells RestoreGame
        // that there is something to put back.
        mSavedLotView = gGameFlow.lotView;
        mLotViewHeld = 1;
        gGameFlow.lotView = 0;
        if (gWorldGlobals && !gWorldGlobals->IsPaused()) {
            gWorldGlobals->Pause();
            mPausedHere = 1;
        }
        EPlayerRumble& rumble = PlayRegistry().GetRumble();
        if (rumble.IsInitialised())
            rumble.StopAll();
        // The current house is stored only with a world to store: without one the neighbourhood would
        // empty the house in memory and write nothing in its place.
        if (!(mFlags & kFromCak) && gWorldManager) {
            // The preparation and the pending funds come before SaveHouse, so that whatever they
            // change is in place when the house is stored.
            gWorldManager->PrepareForSave();
            if (gWorldGlobals)
                gWorldGlobals->ApplyPendingFunds();
            if (gNeighborhood && gNghResFile)
                gNeighborhood->SaveHouse(*gNghResFile);
        }
        mOutcome = 0;
        mSaveStep = 3;
        break;
    }
    case 3:
        if (PollJob()) {
            // A flow can save again after a retry, so the result of an earlier attempt is dropped.
            mSaveResult = 0;
            GrabInput("BackGroundSaveGrabControl");
            if (gAudioDevice)
                gAudioDevice->StopStream();
            if (gResourceLoader)
                gResourceLoader->Flush();
            if (!(mFlags & kFromCak))
                SetClearSwitch(0);
            mSaveStep = 4;
        }
        break;
    case 4: mSaveStep = 5; break;
    case 5:
        // Marked before the job is posted and unmarked only after PollJob reports its end, so that
        // the card watch in Update never polls the card while the worker uses it.
        SetBackgroundCardWork(1);
        PostJob(&SaveJob, "save the game");
        mSaveStep = 7;
        break;
    case 7:
        if (PollJob()) {
            mJobPosted = false;
            SetBackgroundCardWork(0);
            mSaveStep = 8;
        }
        break;
    case 8: mSaveStep = 9; break;
    case 9:
        if (mClearSwitchOff)
            SetClearSwitch(1);
        ReleaseInput();
        mSaveStep = 10;
        break;
    case 10:
        RestoreGame();
        // Only a result of 1 counts as saved, and only then does the slot become the selected
        // card.
        if (mSaveResult == 1) {
            UIDB::SetInt("SelectedMemoryCard", mSlot);
            mOutcome = 1;
        }
        mSaveStep = 11;
        break;
    default:
        // The saving message stays at least 3 s: the frames go on while it waits.
        if (EClock::Now() - mStartTime < kLeastSavingSeconds)
            break;
        UIDialogData::CloseDialog();
        AllowReset(1);
        mSaveStep = 0;
        // A successful save wins over a noted card loss. Otherwise a result of -1 or a lost card
        // gives the save-failed dialog.
        if (mOutcome) {
            mStatus = kDone;
        } else if (mSaveResult == -1 || mCardPulled) {
            mStep = kSaveFailed;
            mAdvance = 1;
        } else {
            // A full card is explained as such; any other failure is the damaged-card dialog.
            EnterStep(mSaveResult == kNoSpaceResult ? kCardFull : kDamaged);
        }
        // Leaves without the line after the switch, so that the mAdvance chosen for the next step
        // stands.
        return;
    }
    mAdvance = 1;
}

void SaveGameTarget::SaveJob(uintptr_t argument)
{
    SaveGameTarget& flow = *reinterpret_cast<SaveGameTarget*>(argument);
    // Runs on the worker. The result is stored before FinishJob, so it is there when PollJob sees
    // the job as ended.
    flow.mSaveResult = SaveGame::SaveAll(flow.mSlot, 1, 0);
    LoadJobs::FinishJob();
}

void SaveGameTarget::ManageCard()
{
    // The console's own card manager: the game resets into the console menu.
    VISetBlack(TRUE);
    // The black setting takes effect at a retrace after the flush, so the two waits let the
    // picture go dark before the reset.
    VIFlush();
    VIWaitForRetrace();
    VIWaitForRetrace();
    PADRecalibrate(kAllPads);
    if (gAudioDevice)
        gAudioDevice->Shutdown();
    mAdvance = 0;
    OSResetSystem(1, 0, TRUE);
}

void SaveGameTarget::OnSelection(s32 selection)
{
    // Most answers lead to a step that must act on the next Update. The exceptions clear this
    // again themselves.
    mAdvance = 1;
    const bool cancelled = selection == UIDialogData::kCancelled;
    switch (mStep) {
    case kWrongDevice:
    case kDamaged:
    case kCardFull:
    case kCorrupt:
    case kFormatFailed:
        // A retry goes through every check from the start, since the player may have put in
        // another card.
        if (selection == 0)
            mStep = kChecking;
        else if (selection == 1)
            mStatus = kGoOnWithoutSaving;
        else if (cancelled)
            Cancel(kEnd);
        else if (mStep == kCorrupt)
            mStep = kAskFormat;
        else if (mStep == kCardFull && (mFlags & kOfferManage))
            ManageCard();
        break;
    case kAskOverwrite:
        // Anything but "yes", including backing out of the dialog, cancels, so that an existing
        // save is overwritten only on a clear answer.
        if (selection == 0)
            mStep = kAboutToSave;
        else
            Cancel(kEnd);
        break;
    // Formatting takes two "yes" answers in a row. A "no" to either question asks whether to
    // cancel, and a "no" there returns to the first question, not to the one that was refused.
    case kAskFormat: mStep = selection == 0 ? kAskFormatErase : kAskCancelFormat; break;
    case kAskFormatErase: mStep = selection == 0 ? kFormatting : kAskCancelFormat; break;
    case kAskCancelFormat:
        if (selection == 0)
            Cancel(kEnd);
        else
            mStep = kAskFormat;
        break;
    // A fresh card still has to pass the other checks, such as the one for room.
    case kFormatDone: mStep = kChecking; break;
    case kCardRemoved:
        if (selection != 0) {
            Cancel(kEnd);
        } else if (mFlags & kRetryAfterRemovalEnds) {
            mAdvance = 0;
            mStatus = kCardLostTwice;
        } else {
            mStep = kChecking;
            mTryOtherSlot = 1;
        }
        break;
    default: mStep = kEnd; break;
    }
}

void SaveGameTarget::OnShown()
{
    // Moves the flow on once the message of the step is up, so the player sees it before the work
    // behind it begins.
    switch (mStep) {
    case kFormatting:
        mFormatting = 0;
        mAdvance = 1;
        mStep = kFormat;
        break;
    case kChecking:
        // This happens before any check is made, so a missing card ends the flow with its own
        // status and not with the removal dialog.
        if ((mFlags & kCardRequired) && !CardAnswers()) {
            UIDialogData::CloseDialog();
            mAdvance = 0;
            mStatus = kNoCardAtStart;
            break;
        }
        mAdvance = 1;
        mStep = kRunChecks;
        break;
    case kAboutToSave:
        mAdvance = 1;
        mStep = kSaving;
        break;
    default: break;
    }
}
