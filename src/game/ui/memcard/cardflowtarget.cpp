// What the card flows share (see ui/memcard/cardflowtarget.h).
#include "ui/memcard/cardflowtarget.h"

#include "e_system.h"
#include "input/e_controller.h"
#include "input/e_controllermanager.h"
#include "jobs/loadjobs.h"
#include "io/e_cardwork.h"
#include "registry/gameregistry.h"
#include "registry/savegame.h"
#include "resource/e_resourceloader.h"
#include "text/e_log.h"
#include "sync/e_sync.h"
#include "ui/framework/dialogs/g2dtarget.h"
#include "ui/memcard/m2mtarget.h"

namespace cardflowtarget_cpp {

constexpr s32 kHighestBodySlot = 7;   // the selected card a dialog body is looked up for

} // namespace cardflowtarget_cpp

using namespace cardflowtarget_cpp;

// The selector is held by reference and used as late as the destructor, through `ReleaseInput`, so
// it must outlive the flow.
CardFlowTarget::CardFlowTarget(const char* name, M2MTarget& selector, s32 slot, u32 flags)
    : UITarget(name), mSelector(selector), mSlot(slot), mFlags(flags)
{
    answeringPlayers = kEitherPlayer;
    UIDialogData::name = name;
    // The callbacks are bound through the `UIDialogData` base; `OnSelection` and `OnShown` are
    // overridden by the concrete flow, so its versions run.
    selectionCallback.Bind(static_cast<UIDialogData*>(this), &UIDialogData::OnSelection);
    shownCallback.Bind(static_cast<UIDialogData*>(this), &UIDialogData::OnShown);
    DialogClosedCallback.Bind(static_cast<UIDialogData*>(this), &UIDialogData::OnClosed);
}

CardFlowTarget::~CardFlowTarget()
{
    WaitForJob();
    ReleaseInput();
    UnregisterAll();
    if (UIDialogScreen* screen = UIDialogScreen::Get())
        screen->Forget(this);
}

// The step is stored before its dialog is raised, so a callback of that dialog already finds the
// new step in `mStep`.
void CardFlowTarget::EnterStep(s32 step)
{
    mStep = step;
    RaiseStep(step);
}

void CardFlowTarget::Cancel(s32 endStep)
{
    if (mFlags & kCancelEnds) {
        mAdvance = 0;
        mStatus = CardFlow::kCancelled;
    } else {
        mStep = endStep;
    }
}

bool CardFlowTarget::DialogScreenBusy()
{
    const G2DTarget* box = G2DTarget::Get();
    return box && box->GetState() != G2DTarget::kIdle && box->GetState() != G2DTarget::kShown;
}

// Fills the inherited dialog fields and shows them. A dialog marked `followsClosed` leaves the
// closing to whoever came before, as `Format` does for its result boxes.
void CardFlowTarget::Raise(const Dialog& dialog)
{
    if (dialog.hidesSelector)
        mSelector.HideSelector();
    if (!dialog.followsClosed)
        UIDialogData::CloseDialog();
    const GameRegistry& registry = CurrentGameRegistry();
    const s32 selected = mSelector.GetSelectedCard();
    if (selected >= 0 && selected <= kHighestBodySlot)
        registry.GetMemCardString(bodyText, dialog.body);
    else
        bodyText = RefWString();
    // Every option slot is rewritten, so a shorter dialog keeps nothing of the one before: the two
    // options of "format" after the three of "corrupt" leave slot 2 empty.
    for (s32 i = 0; i < kMaxSelections; ++i) {
        if (i < dialog.count)
            registry.GetMemCardString(selectionText[i], dialog.options[i]);
        else
            selectionText[i] = RefWString();
    }
    number_of_selections = dialog.count;
    preselection = dialog.preselection;
    mode = 3;
    firstFlag = 0;
    autoCloseEnabled = 0;
    iconHeight = 0;
    iconWidth = 0;
    if (dialog.count > 0) {
        continueType = 0;
        cancelAllowed = 1;
        answeringPlayers = mSelector.GetPlayer() == 1 ? 2 : 1;
    } else {
        continueType = 1;
        cancelAllowed = 0;
    }
    UIDialogData::ShowDialog();
}

bool CardFlowTarget::CardAnswers() const
{
    u32 inserted = 0;
    SaveGame::IsCardInserted(mSlot, &inserted);
    return inserted != 0;
}

// Example on slot 0: the card vanishes, so the flow goes to `missingStep`. "Retry" there sets
// `mTryOtherSlot`; if the card is still missing at the next watch, slot 1 is selected and
// `mSwitched` set. A card in slot 1 clears both marks, none there gives status 8.
bool CardFlowTarget::WatchCard(s32 missingStep)
{
    if (CardAnswers()) {
        mTryOtherSlot = 0;
        mSwitched = 0;
        return false;
    }
    if (mTryOtherSlot) {
        // Swaps 0 and 1, so the slot has to be one of these two.
        mSlot = 1 - mSlot;
        mSelector.SetSelectedCard(mSlot);
        mTryOtherSlot = 0;
        mSwitched = 1;
    } else if (mSwitched) {
        mSwitched = 0;
        UIDialogData::CloseDialog();
        mStatus = kCardLostTwice;
    } else {
        UIDialogData::CloseDialog();
        mAdvance = 0;
        mStep = missingStep;
    }
    return true;
}

// The job casts the argument back to the concrete flow class, which relies on `CardFlowTarget`
// being its first base, at the same address. A refused job leaves `mJobPosted` false, so the
// destructor does not wait for it.
bool CardFlowTarget::PostJob(void (*job)(uintptr_t), const char* name)
{
    mJobPosted = LoadJobs::PostJob(job, reinterpret_cast<uintptr_t>(this), name);
    return mJobPosted;
}

void CardFlowTarget::WaitForJob()
{
    // The job writes into this flow: it must have ended before the flow goes.
    if (!mJobPosted)
        return;
    while (!LoadJobs::IsDone()) {
        ETimedEvent wait;
        wait.Sleep(LoadJobs::kPollMilliseconds);
    }
    mJobPosted = false;
    SetBackgroundCardWork(0);
}

bool CardFlowTarget::PollJob() { return LoadJobs::PollLoadJob(); }

// `mGrabbed` is set even without a controller, so that `ReleaseInput` still restores the prefetch
// word. A second grab before the release would overwrite the kept word with 0.
void CardFlowTarget::GrabInput(const char* layerName)
{
    mGrabbed = true;
    if (gResourceLoader) {
        mSavedPrefetch = gResourceLoader->GetClientWord();
        gResourceLoader->SetClientWord(0);
    }
    if (EController* controller = EPlayerPorts::GetController(mSelector.GetPlayer()))
        mInputGrab = controller->PushFocus(kGrabAll, layerName, kGrabPriority);
}

// Does nothing unless a grab is open, so the normal end of the job and the destructor can both
// call it.
void CardFlowTarget::ReleaseInput()
{
    if (!mGrabbed)
        return;
    mGrabbed = false;
    if (mInputGrab)
        if (EController* controller = EPlayerPorts::GetController(mSelector.GetPlayer()))
            controller->PopFocus(mInputGrab);
    mInputGrab = 0;
    if (gResourceLoader)
        gResourceLoader->SetClientWord(mSavedPrefetch);
}

void CardFlowTarget::AllowReset(u32 allowed)
{
    if (gSystem)
        gSystem->SetResetAllowed(allowed);
}
