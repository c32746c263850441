// The player object (see JotAnimation.h).
#include "JotAnimation.h"

#include <new>

#include "JotActionInterpreter.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotCollector.h"
#include "JotMemoryPool.h"
#include "JotObject/JotObject.h"

namespace jotanimation {

// The sets count in 16 bits.
u16 SetCapacity(s32 word) { return word <= 0 ? 0 : word > 0xFFFF ? 0xFFFF : u16(word); }

}   // namespace jotanimation

// Builds the player in pool memory with every capacity taken from the start-up parameters.
// DestroyAfterSweep is the counterpart that gives each of these allocations back.
JotAnimationPoolData* JotAnimationPoolData::Create(const JotInitParams& params)
{
    JotAnimationPoolData* player = new (JotPoolAlloc(sizeof(JotAnimationPoolData))) JotAnimationPoolData();
    // SetCapacity clamps instead of truncating: 70000 becomes 65535, where a plain cast would
    // leave 4464, and -1 becomes 0.
    player->mButtonSet.Init(jotanimation::SetCapacity(params.word[kJotParamButtonSet]));
    player->mInputSet.Init(jotanimation::SetCapacity(params.word[kJotParamInputSet]));
    player->mListenerSet.Init(jotanimation::SetCapacity(params.word[kJotParamListenerSet]));
    player->mNewInstances.Init(params.word[kJotParamNewInstances]);
    player->mButtonInstances.Init(params.word[kJotParamButtonList]);
    // A negative parameter is turned into 0 before the cast; -1 would otherwise ask for 4294967295
    // entries.
    player->mQueue.Init(params.word[kJotParamActionQueue] > 0 ? u32(params.word[kJotParamActionQueue]) : 0);
    player->mRoot.SetState(JotDisplayListState::Create());
    player->mTimers.Init(params.word[kJotParamIntervalTimers]);
    const s32 input = params.word[kJotParamInputQueue];
    player->mInputCapacity = input > 0 ? u32(input) : 0;
    // With capacity 0 no array is allocated, and QueueInputWord refuses each word because 0 >= 0.
    if (player->mInputCapacity)
        player->mInput = static_cast<u32*>(JotPoolAlloc(player->mInputCapacity * u32(sizeof(u32))));
    // Comes last to put the undefined value in the drag target and the value slots, which the rest
    // of the class expects there in place of null.
    player->Reset();
    return player;
}

// The new instance is counted before the old one is released, so setting the same instance again
// cannot drop its last reference. The field already holds the new focus when the release runs.
void JotAnimationPoolData::SetFocus(JotCIH* instance)
{
    JotCIH* old = mFocus;
    mFocus = instance;
    if (instance)
        instance->AddRef(JOT_HERE);
    if (old)
        old->Release(JOT_HERE);
}

void JotAnimationPoolData::SetDragTarget(JotValue* value)
{
    // The undefined value stands for no target and is not counted.
    JotValue* old = mDragTarget;
    mDragTarget = value ? value : JotUndefined();
    if (mDragTarget != JotUndefined())
        mDragTarget->AddRef(JOT_HERE);
    // The undefined value was stored without a reference, so it must not be released either. As in
    // SetFocus, the new target is counted first.
    if (old && old != JotUndefined())
        old->Release(JOT_HERE);
}

// Overwrites the pointers without releasing them, so it may run only when they hold no counted
// reference: on a new player, or after PreDestroy. The input array is kept; only its count goes
// back to 0.
void JotAnimationPoolData::Reset()
{
    mInputMask = nullptr;
    mFocus = nullptr;   // a reset follows PreDestroy, which released it
    mAutoNavigationHold = 0;
    mPointerX = 0;
    mPointerY = 0;
    mInputCount = 0;
    mDragTarget = JotUndefined();   // the sweep took what it held; the undefined value is not counted
    mDrag = JotDragRecord();
    for (JotValue*& slot : mValueSlots)
        slot = JotUndefined();
}

// Gives up the values the player holds while they still exist, ahead of the sweep. The storage of
// the lists, sets and queue is left for DestroyAfterSweep. SetFocus and SetDragTarget are used
// here, not plain assignments, because they release the old value.
void JotAnimationPoolData::PreDestroy()
{
    mNewInstances.ReleaseAll();
    mButtonInstances.Clear();
    mButtonSet.RemoveAll();
    mListenerSet.RemoveAll();
    mInputSet.RemoveAll();
    mQueue.ClearActions();
    mTimers.ClearAll();
    SetFocus(nullptr);
    mInputMask = nullptr;
    SetDragTarget(nullptr);
}

void JotAnimationPoolData::NewDisplayListState()
{
    mRoot.Abandon();
    mRoot.SetState(JotDisplayListState::Create());
}

// Frees storage only and relies on PreDestroy having run: mQueue.Free() clears the queue first,
// and an entry still in it would release a value the sweep may already have taken.
void JotAnimationPoolData::DestroyAfterSweep()
{
    mRoot.Abandon();
    mNewInstances.Free();
    mButtonInstances.Free();
    mButtonSet.Free();
    mListenerSet.Free();
    mInputSet.Free();
    mQueue.Free();
    mTimers.Free();
    if (mInput)
        JotPoolFree(mInput, mInputCapacity * u32(sizeof(u32)));
    mInput = nullptr;
    // The object was built with placement new, so its destructor is called by hand and its memory
    // goes back to the pool. The caller's pointer is dead after this.
    this->~JotAnimationPoolData();
    JotPoolFree(this, sizeof(JotAnimationPoolData));
}

// Reports the values the player holds to the collector, each under a label naming the field it
// came from. The lists, sets, queue and timers walk their own entries.
void JotAnimationPoolData::MarkGCPointers()
{
    JotMarkReference(nullptr, mFocus, "JotAnimationPoolData::pFocusButton");
    JotMarkReference(nullptr, mInputMask, "JotAnimationPoolData::pInputMask");
    JotMarkReference(nullptr, mDragTarget, "JotAnimationPoolData::dragTarget");
    mNewInstances.MarkEntries("JotAnimationPoolData::apNewInsts");
    mButtonInstances.MarkEntries("JotAnimationPoolData::aButtonInstanceList");
    mButtonSet.MarkMembers("JotAnimationPoolData::buttonSet");
    mListenerSet.MarkMembers("JotAnimationPoolData::listenerSet");
    mInputSet.MarkMembers("JotAnimationPoolData::inputSet");
    if (JotDisplayListState* levels = mRoot.State()) {
        JotMarkReference(nullptr, levels->Head(), "JotAnimationPoolData::root");
        // The levels are chained through Next() from First(); the list's Head() is reported
        // separately above.
        for (JotCIH* level = levels->First(); level; level = level->Next())
            JotMarkReference(nullptr, level, "JotAnimationPoolData::levels");
    }
    mQueue.MarkEntries("JotAnimationPoolData::actionQueue");
    mTimers.MarkEntries("JotAnimationPoolData::aIntervalTimers");
}

// Starts instances placed since the last call: a button with no state yet gets state 1, and a
// sprite still at frame -1 gets its first tick. One that has already started, such as a sprite at
// frame 0, is left alone.
void JotAnimationPoolData::_tickNewInsts()
{
    // The count is read again each turn: an advance may place instances, which join the end of the list.
    for (u32 i = 0; i < mNewInstances.Count(); ++i) {
        JotCIH* instance = mNewInstances.At(i);
        JotCharacterInst* data = instance->Data();
        if (!instance->IsDefined() || !data)
            continue;
        if (instance->GetType() == kJotTypeButton && static_cast<JotButtonInst*>(data)->stateMask == 0)
            instance->SetButtonState(1);
        else if (instance->GetType() == kJotTypeSprite && static_cast<JotTimelineInst*>(data)->currentFrame == -1)
            instance->Tick();
    }
    // Released only after the loop, so the list keeps its references while the advances run.
    mNewInstances.ReleaseAll();
}

// Runs the queued entries from head to tail without taking them off; mCurrent marks the one in
// progress and the final ClearActions releases them all. Without an interpreter the entries are
// dropped unrun.
void JotAnimationPoolData::RunActionQueue()
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (!mQueue.IsEmpty() && interpreter) {
        // The tail is read again each turn: entries queued by a run are run in the same pass.
        for (u32 slot = mQueue.Head(); slot != mQueue.Tail(); slot = mQueue.NextSlot(slot)) {
            mQueue.SetCurrent(s32(slot));
            // Copied because the ring may change while the script runs. The copy takes no
            // reference of its own.
            const JotQueueEntry entry = *mQueue.EntryAt(slot);
            // Set for each entry, so one queued outside input handling gets kJotNullInput and not
            // the event of the entry before it.
            interpreter->SetEventWord(entry.inputWord);
            if (entry.kind == JotQueueEntry::kAction) {
                JotCIH* instance = static_cast<JotCIH*>(entry.target);
                bool skip = !instance || !instance->IsDefined() || instance->GetType() == kJotTypeLevelPlaceholder;
                // A negative frame word ties the action to a frame: -5 runs only while the
                // instance is at frame 5. A word of 0 or more is not checked.
                if (!skip && entry.frameWord < 0 && instance->Data() &&
                    (instance->GetType() == kJotTypeSprite || instance->GetType() == kJotTypeMovie))
                    skip = static_cast<JotTimelineInst*>(instance->Data())->currentFrame != -entry.frameWord;
                if (!skip) {
                    // A call state of its own, as every entry into script from native code has: the
                    // registers the stream stores and a value it throws and leaves uncaught go with the run,
                    // so that nothing it made stays held by the player-wide register frame.
                    JotCIH* root = JotCIH::GetLevelRoot(instance);
                    const u32 saved = interpreter->PushCallState();
                    interpreter->runStream(JotActionBlockStream(entry.block), instance, -1,
                                           root ? root->Data() : nullptr);
                    interpreter->PopCallState(saved);
                    // Instances the script placed are started before the next entry runs, so later
                    // scripts find them set up.
                    _tickNewInsts();
                }
            } else if (entry.kind == JotQueueEntry::kFunction) {
                // A queued call: its arguments were pushed when it was queued.
                JotValue* context = entry.target ? entry.target : JotUndefined();
                // If the push fails the call is skipped, along with the matching pop.
                // gJotScriptTops.thisTop mirrors the top of this stack, so it is updated after
                // both the push and the pop.
                if (interpreter->ThisStack().Push(context)) {
                    gJotScriptTops.thisTop = context;
                    const u32 save = interpreter->PushCallState();
                    interpreter->callFunction(context, entry.function, entry.argumentCount);
                    interpreter->PopCallState(save);
                    interpreter->ThisStack().Pop();
                    gJotScriptTops.thisTop = interpreter->ThisStack().Top();
                }
            }
            if (interpreter->Values().Count() != 0)
                interpreter->Values().Pop();
            // With capacity 8, head 6 and tail 2 there are 4 entries; slot 1 is live because (1 +
            // 8 - 6) % 8 = 3 is below 4.
            if (!mQueue.IsLive(slot))
                break;   // the queue was cleared or shortened while the entry ran
        }
        mQueue.SetCurrent(-1);
        _tickNewInsts();
    }
    mQueue.ClearActions();
}

// True only when the word was stored. A full array refuses it, and so does a repeat of the last
// word: A, A, B, A is kept as A, B, A.
bool JotAnimationPoolData::QueueInputWord(u32 word)
{
    if (mInputCount >= mInputCapacity)
        return false;
    if (mInputCount > 0 && mInput[mInputCount - 1] == word)
        return false;
    mInput[mInputCount++] = word;
    return true;
}
