// What the two card flows (loading a game: loadgametarget.h, saving one: savegametarget.h) share: the card
// selector that made them, the slot they work on, their step and the advance mark that has the next `Update`
// act on the step, the dialog they raise through the generic dialog screen, the card watch that follows a
// card pulled out or swapped, and the one background job each runs on the Background worker.
//
// Dialogs: body and option texts are keys of the "MemCardStrings" table (the option words too); a question
// has "mode" 3, no automatic close, cancel allowed and is answered by the selector's player; an information
// box has no options, continue type 1 and no cancel. The body is looked up only while the selector has a slot
// (0 to 7) selected. The flow's `OnSelection` gets the option (3: cancelled), its `OnShown` the fade-in of a
// box without options.
//
// The background job: the flow posts it through the load jobs' done flag (`LoadJobDone`) and reads its result
// only after the worker has set the flag; while it runs the engine's background-card-work flag is set. A flow
// deleted while its job runs waits for the job first, and leaves the flag cleared. Application thread only,
// except the job.
#pragma once

#include <cstdint>

#include "base/e_types.h"
#include "ui/base/uidialogdata.h"
#include "ui/framework/targets/uitarget.h"
#include "ui/memcard/cardflow.h"

class M2MTarget;

class CardFlowTarget : public UITarget, public UIDialogData, public CardFlow {
public:
    static constexpr u32 kCancelEnds = 16;   // creation flag of both flows: every cancel ends with status 6

    s32 GetStatus() override { return mStatus; }
    s32 GetStep() const { return mStep; }
    s32 GetSlot() const { return mSlot; }
    u32 GetFlags() const { return mFlags; }
    u32 GetInputGrab() const { return mInputGrab; }

    // A dialog of a step: its body key, its option keys (none: an information box), the option highlighted,
    // whether it hides the selector first and whether it opens straight after a closed dialog (else the
    // current dialog is closed first).
    struct Dialog {
        s32         step;
        const char* body;
        const char* options[kMaxSelections];
        s32         count;
        s32         preselection;
        bool        hidesSelector;
        bool        followsClosed;
    };
protected:
    static constexpr u32 kGrabPriority = 100;
    static constexpr u32 kGrabAll = 0xFFFFFFFFu;

    CardFlowTarget(const char* name, M2MTarget& selector, s32 slot, u32 flags);
    ~CardFlowTarget() override;

    virtual void RaiseStep(s32 step) = 0;   // the step's dialog
    void EnterStep(s32 step);               // step := step and its dialog
    // Cancelling: with flag 16 the flow ends with status 6 (nothing more acted on), else it goes to its end
    // step.
    void Cancel(s32 endStep);

    // Nothing may happen while the generic dialog screen is between its idle and shown states.
    static bool DialogScreenBusy();
    void Raise(const Dialog& dialog);
    // The card watch: true when the frame stops here. A missing card switches once to the other slot after a
    // "retry" that asked for it, ends the flow with status 8 when it is missing there too, and otherwise
    // closes the dialog and goes to `missingStep`.
    bool WatchCard(s32 missingStep);
    bool CardAnswers() const;

    // The background job: posted with this flow as its argument; false when the worker refused it (the done
    // flag is then set and nothing ran).
    bool PostJob(void (*job)(uintptr_t), const char* name);
    static bool PollJob();            // a 16 ms wait, then the done flag
    void WaitForJob();                // a flow going away waits for its job; the card-work flag cleared
    // The player's input grabbed, the loader's prefetch word kept and set to 0; and both given back.
    void GrabInput(const char* layerName);
    void ReleaseInput();
    // The System's reset-allowed flag.
    static void AllowReset(u32 allowed);

    M2MTarget& mSelector;
    s32        mStatus = kRunning;
    u32        mTryOtherSlot = 0;
    u32        mSwitched = 0;
    s32        mSlot;
    s32        mStep = 0;
    u32        mAdvance = 0;
    u32        mFlags;
    u32        mInputGrab = 0;
    u32        mSavedPrefetch = 0;
    bool       mGrabbed = false;
    bool       mJobPosted = false;    // a job was posted whose end this flow has not seen yet
};
