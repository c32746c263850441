// The memory-card machine's states (see memcard/memcardstates.h).
#include "memcard/memcardstates.h"

#include <atomic>

#include "memcard/cardops.h"
#include "memcard/memcardflow.h"
#include "memcard/memcardmessagedialog.h"
#include "memcard/memcardstatemachine.h"
#include "text/e_log.h"
#include "threads/e_backgroundworker.h"

namespace MemCardStates {
namespace {

using M = MemCardStateMachine;
// What a flow state pops with. The numbers run opposite to the mailbox's results (1 success, 2
// failure), so the dispatcher translates them. They match the dialog answers, where the single
// option of a notice gives 2, "go on".
constexpr s32 kFailure = 1;
constexpr s32 kSuccess = 2;

using Dialog = MemoryCardMessageDialog;
constexpr s32 kModeYesNo = Dialog::kModeYesNo, kModeNotice = Dialog::kModeNotice, kModeRetry = Dialog::kModeRetry,
              kModeWait = Dialog::kModeWait, kModeGiveUp = Dialog::kModeGiveUp, kModeError = Dialog::kModeError,
              kModePrompt = Dialog::kModePrompt, kModeFull = Dialog::kModeFull,
              kModeOverwrite = Dialog::kModeOverwrite;

const CardOps& Ops() { return CardOpsSet::Get(); }
s32 Slot() { return MemCardFlow::GetWords().slot; }

// The state starts at 0, which the flows read as no card, so a call that fills nothing in counts
// as an empty slot.
s32 CardState()
{
    s32 state = 0;
    Ops().getCardState(Slot(), &state);
    return state;
}

// The first checks of both check chains: a usable card, room for the save, a card that is not broken.
enum class Finding { kPending, kNoCard, kFull, kBroken, kFine };

// Keeps no progress of its own: on kPending the caller returns and the next frame asks everything
// again from the top, so a card pulled out in between is noticed. The slot passed has to be the
// shared one, since CardState reads that.
Finding CheckCard(s32 slot)
{
    u32 flag = 0;
    if (CardState() == 0)
        return Finding::kNoCard;
    if (Ops().getFreeBlocks(slot, &flag) != 1)
        return Finding::kPending;
    if (flag)
        return Finding::kFull;
    if (Ops().isCardBroken(slot, &flag) != 1)
        return Finding::kPending;
    return flag ? Finding::kBroken : Finding::kFine;
}

// Base of the flows that ask questions. Each flow is a set of numbered steps: Idle does the work
// of the current step, Show raises a box and names the step in which its answer will be read, and
// OnAnswer decides by that step.
class FlowState : public GameState {
public:
    FlowState(s32 stateId, M* machine) : GameState(stateId), mMachine(machine) {}

    // The machine resets the state both when it is entered and when a state it pushed pops back to it; only
    // an entry starts the flow over (a pop back always carries an answer, 1, 2 or 3).
    void Reset() override
    {
        if (GetPoppedValue() != 0)
            return;
        step = 0;
        mTimer = 0.0f;
        OnEnter();
    }
    // A frame handles either an answer or the idle work, so a step chosen in OnAnswer first runs
    // in a later Update.
    void Update(f32 dt) override
    {
        const s32 answer = GetPoppedValue();
        if (answer != 0) {
            // Cleared before the handler runs; left standing, the same answer would be handled
            // again next frame under the new step.
            ClearPoppedValue();
            OnAnswer(answer);
        } else {
            Idle(dt);
        }
    }

protected:
    virtual void OnEnter() {}
    virtual void Idle(f32 dt) { (void)dt; }
    virtual void OnAnswer(s32 answer) { (void)answer; }

    // `nextStep` ties the message to its handling: the flow stays in that step until the dialog
    // state pops and OnAnswer looks at it.
    void Show(M::Group group, s32 code, s32 mode, s32 nextStep)
    {
        mMachine->ShowMessage(group, code, mode);
        step = nextStep;
    }
    // Counts the timer down; true once it has run out.
    bool CountDown(f32 dt)
    {
        // The caller sets mTimer first. From 0.5 with frames of 0.25 the first call gives false
        // and the second true.
        mTimer -= dt;
        return mTimer <= 0.0f;
    }
    f32 TimeInState() const { return owner ? owner->GetTimeInState() : 0.0f; }

    M*  mMachine;
    f32 mTimer = 0.0f;
};

// ---- 0: the dispatcher ----------------------------------------------------------------------------------

class Dispatcher : public GameState {
public:
    Dispatcher(M* machine) : GameState(M::kDispatcher), mMachine(machine) {}

    // Handles a flow's return first and a new request second. A request of kind 5 becomes lastKind
    // 5 and pushes the save state; when that pops 2, the result becomes 1 and GetResult(5) hands
    // it out.
    void Update(f32 dt) override
    {
        (void)dt;
        MemCardFlow::Mailbox& mail = MemCardFlow::GetMailbox();
        const s32 popped = GetPoppedValue();
        if (popped == kSuccess || popped == kFailure) {
            mail.result = popped == kSuccess ? MemCardFlow::kResultSuccess : MemCardFlow::kResultFailure;
            // Done for kind 7 as well: a failed live save suspends the main machine to show its
            // message.
            MemCardFlow::SuspendMain(false);
            ClearPoppedValue();
        }
        if (mail.request == 0)
            return;
        // Recorded before the quit check, so the requester polling with this kind receives the
        // quitting result.
        mail.lastKind = mail.request;
        mail.request = 0;
        if (MemCardFlow::QuitToMenuRequested()) {
            mail.result = MemCardFlow::kResultQuitting;
            if (MemoryCardMessageDialog* dialog = mMachine->GetDialog())
                dialog->Close();
            MemCardFlow::SuspendMain(false);
            return;
        }
        // -1 stands for no state, since 0 is the dispatcher's own id. A kind without a flow
        // returns before the main machine is suspended.
        s32 first = -1;
        switch (mail.lastKind) {
        case 1: first = M::kLoad; break;
        case 2: first = M::kReloadHouse; break;
        case 3: first = M::kSaveRetries; break;
        case 4: first = M::kSaveRequest; break;
        case 5: first = M::kSave; break;
        case 7: first = M::kSaveRetriesLive; break;
        case 8: first = M::kSettingsReload; break;
        default: break;
        }
        if (first < 0)
            return;
        // The game runs on while a save of kind 7 writes the card.
        if (mail.lastKind != 7)
            MemCardFlow::SuspendMain(true);
        PushState(first);
    }

private:
    M* mMachine;
};

// ---- 1: card check --------------------------------------------------------------------------------------

class CardCheck : public FlowState {
public:
    // Opens with a notice (step 1), then offers cancel or continue (step 2). Continuing shows the
    // busy box (step 6), mounts the card and looks for the file, and reports it found (step 5,
    // success) or not (step 4, failure). Cancelling leads to the retry question (step 3).
    CardCheck(M* machine) : FlowState(M::kCardCheck, machine) {}

protected:
    void OnEnter() override { Show(M::kGroupB, 17, kModeNotice, 1); }
    void Idle(f32 dt) override
    {
        (void)dt;
        // The busy box stays up for a minimum time before the card is mounted, and this step does
        // not go through the card check below.
        if (step == 6) {
            if (TimeInState() < kBusyDisplaySeconds)
                return;
            Ops().mountCard(Slot());
            u32 exists = 0;
            Ops().queryFile(Slot(), &exists);
            if (exists)
                Show(M::kGroupA, 4, kModeError, 5);
            else
                Show(M::kGroupA, 3, kModeError, 4);
            return;
        }
        // Reached in a frame without an answer. Step 1 has nothing more to show; step 3 after
        // "retry", or step 0 after answer 3, brings the checking message back.
        if (CardState() == 0)
            PopState(kFailure);
        else if (step != 1)
            Show(M::kGroupB, 10, kModeWait, 2);
    }
    // The meaning of 1 depends on the box. In step 2 it is "cancel" and raises the retry question;
    // in step 3 it is "retry", which changes nothing here and lets Idle show the checking message
    // again. "Cancel" in step 3 is 2 and falls to the default, a failure.
    void OnAnswer(s32 answer) override
    {
        if (answer == 3) {
            step = 0;
        } else if (answer == 1) {
            if (step == 1 || step == 2)
                Show(M::kGroupB, 6, kModeRetry, 3);
            else if (step != 3)
                PopState(kFailure);
        } else if (answer == 2) {
            switch (step) {
            case 1: Show(M::kGroupB, 10, kModeWait, 2); break;
            case 2:
                if (MemoryCardMessageDialog* dialog = mMachine->GetDialog())
                    dialog->ShowBusy();   // stays up until the next message replaces it
                step = 6;
                break;
            case 5: PopState(kSuccess); break;
            default: PopState(kFailure); break;
            }
        }
    }
};

// ---- 2: load --------------------------------------------------------------------------------------------

class Load : public FlowState {
public:
    Load(M* machine) : FlowState(M::kLoad, machine) {}

protected:
    // Steps 0 and 12 run the check chain, 8 loads, 13 waits briefly and succeeds. A query that
    // does not return 1 ends the frame with the step unchanged, so the whole chain is asked again
    // next time.
    void Idle(f32 dt) override
    {
        const s32 slot = Slot();
        if (step == 0 || step == 12) {
            switch (CheckCard(slot)) {
            case Finding::kPending: return;
            case Finding::kNoCard: return Show(M::kGroupA, 6, kModeError, 1);
            case Finding::kFull: return Show(M::kGroupA, 24, kModeFull, 10);
            case Finding::kBroken: return Show(M::kGroupA, 1, kModeError, 2);
            case Finding::kFine: break;
            }
            // The flag's sense changes from call to call: nonzero is the bad case for
            // isFileMissing, checkSaveFile and loadSettings, while zero is the bad case for
            // queryFile and accessSaveFile.
            u32 flag = 0;
            if (Ops().isFileMissing(slot, &flag) != 1)
                return;
            if (flag)
                return Show(M::kGroupA, 2, kModeError, 3);
            if (Ops().queryFile(slot, &flag) != 1)
                return;
            if (!flag)
                return Show(M::kGroupA, 5, kModeError, 4);
            if (Ops().accessSaveFile(slot, &flag) != 1)
                return;
            if (!flag)
                return Show(M::kGroupA, 5, kModeError, 5);
            if (Ops().checkSaveFile(slot, &flag) != 1)
                return;
            if (flag)
                return Show(M::kGroupA, 5, kModeError, 11);
            // Unlike the queries above, this sets the step to 0, so a chain entered at step 12
            // also goes on from there.
            if (Ops().loadSettings(slot, &flag) != 1) {
                step = 0;
                return;
            }
            if (flag)
                return Show(M::kGroupA, 8, kModeError, 6);
            // The load itself waits for the next idle frame. The timer set here only starts to run
            // in step 13, after the load.
            step = 8;
            mTimer = kShortWait;
        } else if (step == 8) {
            if (Ops().loadFromCard(slot) == 1)
                step = 13;
            else
                Show(M::kGroupA, 9, kModeError, 7);
        } else if (step == 13) {
            if (CountDown(dt))
                PopState(kSuccess);
        }
    }
    void OnAnswer(s32 answer) override
    {
        // Only the full-card box (step 10) leads to another try; its single "retry" answers 2,
        // which in the other steps closes an error and fails the flow.
        if (step == 10)
            step = 0;                                   // the check chain runs again
        else if (answer == 2 || answer == 1)
            PopState(kFailure);
    }
};

// ---- 3: reload the current house ------------------------------------------------------------------------

class ReloadHouse : public FlowState {
public:
    ReloadHouse(M* machine) : FlowState(M::kReloadHouse, machine) {}

protected:
    // One timer spans the reload: step 8 runs it down to half of kShortWait, step 9 reloads the
    // house in a frame of its own, and step 10 lets the rest run out before popping.
    void Idle(f32 dt) override
    {
        switch (step) {
        case 0:
            step = 8;
            mTimer = kShortWait;
            break;
        case 8:
            mTimer -= dt;
            // Only the step changes; the timer is not set again, so step 10 continues from what is
            // left.
            if (mTimer <= kShortWait / 2)
                step = 9;
            break;
        case 9:
            Ops().reloadCurrentHouse();
            step = 10;
            break;
        case 10:
            if (CountDown(dt))
                PopState(kSuccess);
            break;
        default: break;
        }
    }
    void OnAnswer(s32 answer) override
    {
        if (step == 12)
            step = 0;
        else if (answer == 2)
            PopState(kFailure);
    }
};

// ---- 4: finish ------------------------------------------------------------------------------------------

class Finish : public GameState {
public:
    Finish() : GameState(M::kFinish) {}
    // Without a popped value it clears both chosen slots and succeeds at once. With one it passes
    // the outcome on, where anything but 1 counts as success.
    void Update(f32 dt) override
    {
        (void)dt;
        const s32 popped = GetPoppedValue();
        ClearPoppedValue();
        if (popped == 0) {
            MemCardFlow::GetWords().chosenSlot[0] = MemCardFlow::GetWords().chosenSlot[1] = 0;
            PopState(kSuccess);
        } else {
            PopState(popped == kFailure ? kFailure : kSuccess);
        }
    }
};

// ---- 5: choose the save slot ----------------------------------------------------------------------------

class SaveRequest : public FlowState {
public:
    SaveRequest(M* machine) : FlowState(M::kSaveRequest, machine) {}

protected:
    // Asks nothing: the first idle frame clears both chosen slots, marks the current slot as used
    // and succeeds.
    void Idle(f32 dt) override
    {
        (void)dt;
        MemCardFlow::Words& words = MemCardFlow::GetWords();
        words.chosenSlot[0] = words.chosenSlot[1] = 0;
        // An index other than 0 selects the second flag, so the access stays inside the two
        // entries whatever slotIndex holds.
        words.slotUse[words.slotIndex == 0 ? 0 : 1] = 1;
        PopState(kSuccess);
    }
    void OnAnswer(s32 answer) override { PopState(answer == kSuccess ? kSuccess : kFailure); }
};

// ---- 6: save with format --------------------------------------------------------------------------------

// The Background save of the save-with-format flow: its own done and success flags.
std::atomic<bool> sSaveDone{true};
// Meaningful only once sSaveDone reads true; until then the job may still be writing the card.
std::atomic<bool> sSaveOk{false};
// A plain word handed to the Background thread: it is set before the job is posted and must not
// change while the job runs.
s32 sSaveSlot = 0;

// Runs on the Background thread. The outcome is stored before the done flag, whose release pairs
// with the acquire in step 10, so whoever sees the save done also sees how it ended.
void SaveJob()
{
    sSaveOk.store(Ops().writeAll(sSaveSlot) == 1, std::memory_order_relaxed);
    sSaveDone.store(true, std::memory_order_release);
}

class SaveWithFormat : public FlowState {
public:
    SaveWithFormat(M* machine) : FlowState(M::kSaveWithFormat, machine) {}

protected:
    // Step 0 checks the card, 9 posts the write, 10 polls for its end and 11 waits briefly before
    // succeeding. The remaining steps set here wait for the answer to a box.
    void Idle(f32 dt) override
    {
        const s32 slot = Slot();
        MemCardFlow::Words& words = MemCardFlow::GetWords();
        switch (step) {
        case 0: {
            switch (CheckCard(slot)) {
            case Finding::kPending: return;
            case Finding::kNoCard: return Show(M::kGroupB, 3, kModeYesNo, 1);
            case Finding::kFull: return Show(M::kGroupA, 23, kModeFull, 13);
            case Finding::kBroken: return Show(M::kGroupA, 1, kModeError, 2);
            case Finding::kFine: break;
            }
            u32 flag = 0;
            u32 exists = 0;
            if (Ops().queryFile(slot, &exists) != 1)
                return;
            // Once the player has accepted the notice of step 6, skipFileCheck is 1 and the
            // repeated pass goes straight on to the write instead of raising the same notice.
            if (exists && !words.skipFileCheck) {
                if (Ops().checkSaveFile(slot, &flag) != 1)
                    return;
                return flag ? Show(M::kGroupB, 1, kModeOverwrite, 7) : Show(M::kGroupB, 2, kModeNotice, 6);
            }
            // A card without our save file is written as it is: formatting it would erase every other
            // game's saves on it. The write creates the file.
            step = 9;
            break;
        }
        case 9:
            // The game may run on while the Background thread writes; saveRunning marks that time.
            MemCardFlow::SuspendMain(false);
            words.saveRunning = 1;
            sSaveSlot = slot;
            // Slot and both flags are set before the post. Clearing the done flag afterwards could
            // wipe out the mark of a job that had already finished, and step 10 would wait
            // forever.
            sSaveOk.store(false, std::memory_order_relaxed);
            sSaveDone.store(false, std::memory_order_release);
            if (!gBackgroundWorker || gBackgroundWorker->PostCall(SaveJob) != 1) {
                ELog("memory card: the Background worker refused the save; the save failed\n");
                // No job will run, so the flow marks itself done; with sSaveOk still false, step
                // 10 takes the ordinary failure path.
                sSaveDone.store(true, std::memory_order_release);
            }
            step = 10;
            break;
        case 10:
        case 15:
            // Polled once a frame, so the application thread does not block on the card.
            if (!sSaveDone.load(std::memory_order_acquire))
                return;
            words.saveRunning = 0;
            if (sSaveOk.load(std::memory_order_relaxed)) {
                step = 11;
                mTimer = kShortWait;
            } else {
                // Undoes the resume of step 9, so the game stands still behind the error message.
                MemCardFlow::SuspendMain(true);
                Show(M::kGroupA, 10, kModeError, 12);
            }
            break;
        case 11:
            if (CountDown(dt))
                PopState(kSuccess);
            break;
        default: break;
        }
    }
    void OnAnswer(s32 answer) override
    {
        MemCardFlow::Words& words = MemCardFlow::GetWords();
        switch (step) {
        case 1:
        case 5:
        // Goes back to the card checks instead of the write, so a card changed or cleared while
        // the box was up is examined again.
        case 13: step = 0; break;
        case 6:
            if (answer == kSuccess) {
                words.skipFileCheck = 1;            // the save overwrites the file that is there
                step = 0;
            } else {
                PopState(kFailure);
            }
            break;
        case 7:
            if (answer == kSuccess)
                step = 9;
            else
                PopState(kFailure);
            break;
        default: PopState(kFailure); break;
        }
    }
};

// ---- 7 and 9: save with retries -------------------------------------------------------------------------

class SaveRetries : public FlowState {
public:
    // One class serves two ids: state 7 drives save state 8 and state 9 drives save state 10. The
    // pushed state does the write; this one counts failures and asks the player.
    SaveRetries(s32 stateId, s32 saveState, M* machine) : FlowState(stateId, machine), mSaveState(saveState) {}

protected:
    void Idle(f32 dt) override
    {
        (void)dt;
        if (step == 0) {
            // Step 1 keeps the next idle frame from pushing the save again and marks the coming
            // value as the save's outcome, not a dialog answer.
            PushState(mSaveState);
            step = 1;
        }
    }
    // Step 1 reads the save's result, step 2 the "ok" of a failure message, step 3 the choice
    // between cancel (1) and retry (2).
    void OnAnswer(s32 answer) override
    {
        MemCardFlow::Words& words = MemCardFlow::GetWords();
        if (step == 1) {
            if (answer == kSuccess)
                return PopState(kSuccess);
            // The live save ran beside the game, so the game is halted before the message appears.
            // It stays halted during further tries until the dispatcher gets the final result.
            if (id == M::kSaveRetriesLive)
                MemCardFlow::SuspendMain(true);
            if (CardState() != 0) {
                // Only failures with a card in the slot count. If kMaxRetries were 3, the first
                // three would show the plain message and the fourth would offer to give up.
                if (++words.retries > kMaxRetries)
                    Show(M::kGroupB, 12, kModeGiveUp, 3);
                else
                    Show(M::kGroupA, 7, kModeError, 2);
            } else {
                Show(M::kGroupA, 18, kModeError, 2);
            }
        } else if (step == 3 && answer == kFailure) {
            // Reports the slot states to the game flow before the failure is popped.
            MemCardFlow::GiveUp();
            PopState(kFailure);
        } else {
            step = 0;                               // the save is pushed again
        }
    }

    s32 mSaveState;
};

// ---- 8 and 10: save -------------------------------------------------------------------------------------

class Save : public FlowState {
public:
    // Serves both save states, told apart by `id`: 10 writes once and reports, while 8 checks for
    // room, writes, and shows its own messages.
    Save(s32 stateId, M* machine) : FlowState(stateId, machine) {}

protected:
    void Idle(f32 dt) override
    {
        const s32 slot = Slot();
        // Shows no box of its own; a failure goes back to the retry state, which suspends the game
        // and tells the player.
        if (id == M::kSaveLive && step == 0) {
            // The live-game save writes the chosen slot and reports how the write went.
            const s32 target = MemCardFlow::GetWords().chosenSlot[0];
            PopState(Ops().saveToCard(target, 0) == 1 ? kSuccess : kFailure);
            // Moves off step 0, so another idle frame would not write a second time.
            step = 1;
            return;
        }
        switch (step) {
        case 0: {
            u32 full = 0;
            if (Ops().getFreeBlocks(slot, &full) != 1)
                return;
            if (full)
                return Show(M::kGroupA, 24, kModeFull, 11);
            // The write is left to the next idle frame, once the room check has passed.
            step = 8;
            break;
        }
        case 8:
            if (Ops().saveToCard(slot, 0) == 1) {
                step = 9;
                mTimer = kShortWait;
            } else {
                // Step 7 is not among the steps OnAnswer repeats, so closing this message ends the
                // save as a failure.
                Show(M::kGroupA, 10, kModeError, 7);
            }
            break;
        case 9:
            if (CountDown(dt))
                PopState(kSuccess);
            break;
        default: break;
        }
    }
    void OnAnswer(s32 answer) override
    {
        // The "retry" of the full-card box answers 2 in step 11 and repeats the room check.
        if (answer == kSuccess && (step == 1 || step == 11))
            step = 0;
        else
            PopState(kFailure);
    }
};

// ---- 11: prompt -----------------------------------------------------------------------------------------

class Prompt : public FlowState {
public:
    Prompt(M* machine) : FlowState(M::kPrompt, machine) {}

protected:
    void Idle(f32 dt) override
    {
        (void)dt;
        if (step == 0)
            Show(M::kGroupB, 9, kModePrompt, 1);
    }
    // Pops the bare answer: "yes" gives 1 and "no" gives 2, the same numbers as kFailure and
    // kSuccess. The state that pushed the prompt has to read it as a choice, not an outcome.
    void OnAnswer(s32 answer) override { PopState(answer); }
};

// ---- 13: settings reload --------------------------------------------------------------------------------

class SettingsReload : public GameState {
public:
    SettingsReload() : GameState(M::kSettingsReload) {}
    // The whole flow takes one Update and shows no box of its own.
    void Update(f32 dt) override
    {
        (void)dt;
        Ops().reloadSettings(Slot());
        PopState(kSuccess);
    }
};

// ---- 14: message dialog ---------------------------------------------------------------------------------

// The box itself is the generic dialog screen's, updated and drawn with the UI; the state waits for its answer.
class DialogState : public GameState {
public:
    DialogState(M* machine) : GameState(M::kDialog), mMachine(machine) {}
    // Entering the state raises the box, so mode and message must already be set; ShowMessage sees
    // to that order. Showing also drops an answer left from an earlier box.
    void Reset() override
    {
        if (MemoryCardMessageDialog* dialog = mMachine->GetDialog())
            dialog->Show();
    }
    void Update(f32) override
    {
        MemoryCardMessageDialog* dialog = mMachine->GetDialog();
        // The machine's Shutdown deletes the dialog before the states; popping a failure keeps the
        // flow below from waiting for an answer that cannot come.
        if (!dialog)
            return PopState(kFailure);
        // 0 means the player has not chosen yet. Any other value is popped unchanged and reaches
        // the OnAnswer of the flow that asked.
        if (const s32 answer = dialog->TakeAnswer())
            PopState(answer);
    }
    // Closes the box when the state ends, also when it ends without an answer.
    void Shutdown() override
    {
        if (MemoryCardMessageDialog* dialog = mMachine->GetDialog())
            dialog->Close();
    }

private:
    M* mMachine;
};

} // namespace

// Returns a new state, which Startup adds to the machine. An id without a state, such as 12, gives
// null, so the registration order may list only ids handled here.
GameState* Create(s32 id, MemCardStateMachine* machine)
{
    switch (id) {
    case M::kDispatcher: return new Dispatcher(machine);
    case M::kCardCheck: return new CardCheck(machine);
    case M::kLoad: return new Load(machine);
    case M::kReloadHouse: return new ReloadHouse(machine);
    case M::kFinish: return new Finish();
    case M::kSaveRequest: return new SaveRequest(machine);
    case M::kSaveWithFormat: return new SaveWithFormat(machine);
    case M::kSaveRetries: return new SaveRetries(M::kSaveRetries, M::kSave, machine);
    case M::kSave: return new Save(M::kSave, machine);
    case M::kSaveRetriesLive: return new SaveRetries(M::kSaveRetriesLive, M::kSaveLive, machine);
    case M::kSaveLive: return new Save(M::kSaveLive, machine);
    case M::kPrompt: return new Prompt(machine);
    case M::kSettingsReload: return new SettingsReload();
    case M::kDialog: return new DialogState(machine);
    default: return nullptr;
    }
}

} // namespace MemCardStates
