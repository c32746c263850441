/*
 * Keeps a person's pending actions in order, mirrors the visible ones in the HUD, and decides what
 * may join, leave or interrupt. The storage half moves entries by copying and tells the HUD when
 * they come and go; the rules half works on it and asks the owner for priority, motives and
 * running state. QueueAction runs an action at once, refuses it, or places it at the head, behind
 * the running action or at the tail. Cancelling removes a waiting entry but marks a running or
 * kept one, and ShouldInterrupt reads that mark. The immediate action sits in two statics shared
 * by all owners.
 */
#include "simulator/people/actionqueue.h"

#include <algorithm>

#include "material/e_rshader.h"
#include "simulator/actiontest.h"
#include "simulator/objectdata/interactiontable.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/objectstateguard.h"
#include "ui/base/hudlink.h"

namespace {

ActionQueue::IconLookup sIconLookup = nullptr;

// The action running at once and its owner; one at a time.
Action*           sImmediateAction = nullptr;
ActionQueueOwner* sImmediateOwner = nullptr;

// All three place an action before the ordinary waiting ones and deny it the room-making in
// IsFull; kFlagFront also keeps it out of the HUD until it is the head.
constexpr u32 kFrontFlags = Action::kFlagFront | Action::kFlagQueuedAsFront | Action::kFlagAtHead;
constexpr s16 kRunningPriorityLeftByTree = -100;   // a tree that leaves this asks for 0 afterwards
constexpr f32 kDesperateMotive = -99.0f;
constexpr u32 kUrgentMotives[] = {7, 9, 5};         // hunger, bladder, energy

// The shown entries from head to tail, a run of one unique id counting once; `skip` (position, entry) leaves
// an entry out as if it were gone.
template <class Skip> s32 CountShownRuns(const ActionQueue& queue, Skip skip)
{
    // Only neighbours are compared, and entries left out do not end a run: shown ids 5, 5, 7, 5
    // give 3, while 5, hidden 7, 5 give 1.
    s32 runs = 0;
    bool any = false;
    u32 last = 0;
    for (s32 i = 0; i < queue.Count(); ++i) {
        const Action& entry = *queue.GetEntry(i);
        if (!queue.IsEntryShown(i) || skip(i, entry))
            continue;
        if (!any || entry.uniqueId != last)
            ++runs;
        any = true;
        last = entry.uniqueId;
    }
    return runs;
}

} // namespace

// ---- The queue ----------------------------------------------------------------------------------------

ActionQueue::ActionQueue() { Init(); }

// With no lookup set, ShowEntry gets neither an id nor a shader and adds nothing to the HUD.
void ActionQueue::SetIconLookup(IconLookup lookup) { sIconLookup = lookup; }

void ActionQueue::Init()
{
    for (Action& entry : mEntries)
        entry.Reset();
    mHead = 0;
    mTail = 0;
    mDetached = 1;
}

Action* ActionQueue::GetEntry(s32 position)
{
    return position >= 0 && position < Count() ? &Slot(position) : nullptr;
}

const Action* ActionQueue::GetEntry(s32 position) const
{
    return position >= 0 && position < Count() ? &Slot(position) : nullptr;
}

bool ActionQueue::InsertAt(const Action& action, s32 position)
{
    const s32 count = Count();
    if (count >= s32(kCapacity) || position < 0 || position > count)
        return false;
    // Copying starts at the tail so that no entry is overwritten before it has moved: inserting at
    // 1 with three entries copies 2 to 3, then 1 to 2.
    for (s32 i = count; i > position; --i)
        Slot(i).CopyFrom(Slot(i - 1));
    Action& stored = Slot(position);
    stored.CopyFrom(action);
    ++mTail;
    if (stored.uniqueId == 0)
        stored.AssignUniqueId();
    ShowEntry(position);
    return true;
}

bool ActionQueue::Append(const Action& action) { return InsertAt(action, Count()); }

bool ActionQueue::RemoveAt(s32 position)
{
    const s32 count = Count();
    if (position < 0 || position >= count)
        return false;
    const bool wasShown = IsEntryShown(position);
    // This must come before the entries move, because the HUD finds the entry by the address of
    // its slot, which may soon hold another action.
    HideEntry(position);
    if (position > 0) {
        for (s32 i = position; i + 1 < count; ++i)
            Slot(i).CopyFrom(Slot(i + 1));
        --mTail;
    } else {
        ++mHead;
    }
    // A front action that waited behind a shown head takes its place in the HUD.
    if (position == 0 && Count() > 0) {
        Action& head = Slot(0);
        // Until now IsEntryShown refused this front action for not being at position 0. Clearing
        // kFlagHidden also reveals one that QueueAction hid because the queue was full.
        if ((head.flags & Action::kFlagFront) && wasShown) {
            head.flags &= ~Action::kFlagHidden;
            ShowEntry(0);
        }
    }
    return true;
}

bool ActionQueue::IsEntryShown(s32 position) const
{
    const Action* entry = GetEntry(position);
    if (!entry || !entry->iconObject || (entry->flags & Action::kFlagHidden))
        return false;
    return !(entry->flags & Action::kFlagFront) || position == 0;
}

void ActionQueue::ShowEntry(s32 position)
{
    if (gHUDLink)
        mDetached = 0;
    // IsEntryShown also guarantees an iconObject, which the lookup below dereferences.
    if (mDetached || !gHUDLink || !IsEntryShown(position))
        return;
    Action& entry = Slot(position);
    ERShader* icon = nullptr;
    const u32 iconId = sIconLookup ? sIconLookup(entry.iconObject->GetImpl(), &icon) : 0;
    if (iconId == 0 && !icon)
        return;
    gHUDLink->AddQueuedAction(mHudQueue, &entry, entry.GetName(), iconId, icon, GetShownEntryId(position));
    if (icon)
        icon->Release();
}

void ActionQueue::HideEntry(s32 position)
{
    if (!mDetached && gHUDLink && position >= 0 && position < Count())
        gHUDLink->RemoveQueuedAction(mHudQueue, &Slot(position));
}

void ActionQueue::RefreshEntry(s32 position)
{
    if (IsEntryShown(position))
        ShowEntry(position);
    else
        HideEntry(position);
}

bool ActionQueue::SetEntryName(const RefWString& name, s32 position)
{
    Action* entry = GetEntry(position);
    if (!entry)
        return false;
    entry->SetName(name);
    return true;
}

bool ActionQueue::SetEntryIcon(s32 position, WorldObject* object)
{
    Action* entry = GetEntry(position);
    if (!entry)
        return false;
    if (entry->iconObject == object)
        return true;
    entry->SetIconObject(object);
    RefreshEntry(position);
    return true;
}

s32 ActionQueue::CountShownEntries() const
{
    return CountShownRuns(*this, [](s32, const Action&) { return false; });
}

u32 ActionQueue::GetShownEntryId(s32 position) const
{
    for (s32 i = position < 0 ? 0 : position; i < Count(); ++i)
        if (IsEntryShown(i))
            return Slot(i).uniqueId;
    return 0;
}

void ActionQueue::Attach(s32 player)
{
    if (!gHUDLink || !gHUDLink->IsActionQueueReady(player))
        return;
    // ShowEntry sends to mHudQueue, so the number has to be set before the loop.
    mHudQueue = u8(player);
    mDetached = 0;
    gHUDLink->RefreshActionQueue(player);
    for (s32 i = 0; i < Count(); ++i)
        ShowEntry(i);
}

void ActionQueue::Detach()
{
    if (mDetached)
        return;
    // The refresh needs the old number, so mHudQueue is cleared after it.
    if (gHUDLink)
        gHUDLink->RefreshActionQueue(mHudQueue);
    mHudQueue = kNoHudQueue;
    mDetached = 1;
}

// ---- The person's rules -------------------------------------------------------------------------------

Action& PersonActionRules::SharedEmptyAction()
{
    static Action empty;
    // Whoever was handed it may have written into it: it is empty again whenever it is answered.
    empty.Reset();
    return empty;
}

Action* PersonActionRules::GetImmediateAction() { return sImmediateAction; }

ActionQueueOwner* PersonActionRules::GetImmediateOwner() { return sImmediateOwner; }

s32 PersonActionRules::CountActions(bool withRunning) const
{
    const s32 count = mQueue.Count();
    return !withRunning && mOwner.IsQueueOwnerRunning() && count > 0 ? count - 1 : count;
}

Action* PersonActionRules::GetQueuedAction(s32 index, bool withRunning)
{
    if (index < 0)
        return nullptr;
    return mQueue.GetEntry(withRunning ? index : index + FirstWaiting());
}

// The result is not null, so callers read its fields directly. With nothing running they get the
// shared empty action, and what they write there is lost when it is next answered.
Action* PersonActionRules::GetRunningAction()
{
    Action* head = mOwner.IsQueueOwnerRunning() ? mQueue.GetEntry(0) : nullptr;
    return head ? head : &SharedEmptyAction();
}

WorldObject* PersonActionRules::GetRunningTarget() { return GetRunningAction()->target; }

WorldObject* PersonActionRules::GetRunningIcon() { return GetRunningAction()->iconObject; }

const RefWString& PersonActionRules::GetQueuedActionName(u32 index)
{
    // The test on index matters for huge values: 0xFFFFFFFF converts to -1, and with FirstWaiting
    // at 1 that would name the entry at position 0.
    Action* entry = mQueue.GetEntry(s32(index) + FirstWaiting());
    return entry && index < ActionQueue::kCapacity ? entry->GetName() : RefWString::Empty;
}

// A nonzero kNoInterruptField vetoes everything; otherwise one reason is enough. The comparisons
// are strict: a waiting action of equal priority does not interrupt by its priority, nor does a
// motive at exactly -99.
bool PersonActionRules::ShouldInterrupt()
{
    if (mOwner.GetQueueOwnerPersonData(kNoInterruptField) != 0)
        return false;
    const Action* running = GetRunningAction();
    if ((running->flags & Action::kFlagCancelRequested) && !(running->flags & Action::kFlagKept))
        return true;
    if (const Action* waiting = mQueue.GetEntry(FirstWaiting())) {
        if (waiting->priority > mOwner.GetQueueOwnerPersonData(kRunningPriorityField) ||
            (waiting->flags & Action::kFlagFront))
            return true;
    }
    for (u32 motive : kUrgentMotives)
        if (mOwner.GetQueueOwnerMotive(motive) < kDesperateMotive)
            return true;
    const Action* head = mQueue.GetEntry(0);
    return head && (head->flags & Action::kFlagAtHead);
}

bool PersonActionRules::IsFull(const Action& action, bool front) const
{
    // A count equal to the limit still passes, so one more run can be added beyond it.
    if (mQueue.CountShownEntries() <= kShownLimit)
        return false;
    if (front)
        return true;
    // Would dropping the waiting shown entries of lower priority (not kept) bring it down to the limit?
    const s32 firstWaiting = FirstWaiting();
    // Nothing is dropped here. This predicts the removal loop in QueueAction, so both must use the
    // same test for which entries go.
    const s32 left = CountShownRuns(mQueue, [&](s32 i, const Action& entry) {
        return i >= firstWaiting && entry.priority < action.priority && !(entry.flags & Action::kFlagKept);
    });
    return left > kShownLimit;
}

bool PersonActionRules::QueueAction(Action& action)
{
    Interaction* entry = action.GetInteraction();
    if (!entry)
        return false;
    if (entry->GetFlag(Interaction::kFlagRunsAtOnce))
        return RunImmediateAction(action);
    // Only the tail is compared, by icon object and interaction: after A, a second A is refused,
    // but after A, B it is accepted. An empty queue asks for position -1 and gets null.
    if (!entry->GetFlag(Interaction::kFlagRepeatable)) {
        const Action* last = mQueue.GetEntry(mQueue.Count() - 1);
        if (last && last->iconObject == action.iconObject && last->interaction == action.interaction)
            return false;
    }

    const s32 priority = action.priority;
    action.AssignUniqueId();
    const bool front = (action.flags & kFrontFlags) != 0;
    if ((action.flags & Action::kFlagFront) && (action.flags & Action::kFlagTakesRunningName))
        action.name = GetRunningAction()->GetName();

    if (IsFull(action, front)) {
        // Going over the shown limit hides a kept action instead of refusing it; InsertAt can
        // still refuse it at kCapacity.
        if (!(action.flags & Action::kFlagKept))
            return false;
        action.flags |= Action::kFlagHidden;
    }

    if (action.flags & Action::kFlagAtHead)
        return mQueue.InsertAt(action, 0);
    // Unlike kFlagAtHead, which goes before even the running action, the other front flags leave
    // position 0 to it.
    if (front)
        return mQueue.InsertAt(action, mOwner.IsQueueOwnerRunning() && mQueue.Count() > 0 ? 1 : 0);

    // An ordinary action drops the waiting ones it outranks, so priorities never rise towards the tail.
    for (s32 i = mQueue.Count() - 1; i >= FirstWaiting(); --i) {
        // Walking from the tail means a removal does not shift the positions still to visit. With
        // unkept 50, 20, 10 waiting and a new 30, the 10 and the 20 go and 50, 30 remain; equal
        // priorities stay.
        const Action& waiting = *mQueue.GetEntry(i);
        if (waiting.priority < priority && !(waiting.flags & Action::kFlagKept))
            RemoveAction(i);
    }
    // Here an immediate action's tree has queued something for the same person. sImmediateAction
    // points at the caller's own Action, so that caller gets the queued action's contents back.
    // The name is taken first because CopyFrom overwrites it.
    if (sImmediateAction && sImmediateOwner == &mOwner) {
        if (action.flags & Action::kFlagTakesRunningName)
            action.name = sImmediateAction->GetName();
        sImmediateAction->CopyFrom(action);
    }
    return mQueue.Append(action);
}

bool PersonActionRules::RemoveAction(s32 position)
{
    const Action* entry = mQueue.GetEntry(position);
    // The target is read before RemoveAt, which may copy another entry over this slot; its tree
    // runs afterwards, when the queue no longer holds the action.
    WorldObject* target = entry ? entry->target : nullptr;
    if (!mQueue.RemoveAt(position))
        return false;
    if (target) {
        WorldObjectImpl* person = mOwner.GetQueueOwnerObject();
        target->RunEventTree(kRemovedEvent, person ? person->GetObjectId() : 0, nullptr);
    }
    return true;
}

bool PersonActionRules::RemoveFirstWaitingAction() { return RemoveAction(FirstWaiting()); }

// Where entries share an id, the one nearest the head is found.
s32 PersonActionRules::FindUniqueId(u32 uniqueId) const
{
    for (s32 i = 0; i < mQueue.Count(); ++i)
        if (mQueue.GetEntry(i)->uniqueId == uniqueId)
            return i;
    return -1;
}

bool PersonActionRules::CancelAction(u32 uniqueId)
{
    const s32 position = FindUniqueId(uniqueId);
    if (position < 0)
        return false;
    Action& entry = *mQueue.GetEntry(position);
    if (position == 0 && mOwner.IsQueueOwnerRunning()) {
        entry.flags |= Action::kFlagCancelRequested;
        // A kept running action is only marked: its priority stays, and ShouldInterrupt does not
        // count the mark.
        if (entry.flags & Action::kFlagKept)
            return true;
        mOwner.SetQueueOwnerPersonData(kRunningPriorityField, 0);
        // The mark set above already makes this true for an unkept action, so it is false only
        // when kNoInterruptField is nonzero.
        if (ShouldInterrupt())
            return true;
        // Nothing else will take over: the person's own idle interaction is queued to end the running one.
        WorldObjectImpl* person = mOwner.GetQueueOwnerObject();
        Action idle(person, person, kIdleInteraction, kIdlePriority);
        // Without an icon object IsEntryShown refuses the entry, so it stays out of the HUD.
        idle.SetIconObject(nullptr);
        QueueAction(idle);
        return true;
    }
    if (entry.flags & Action::kFlagKept)
        entry.flags |= Action::kFlagCancelRequested;
    else
        RemoveAction(position);
    return true;
}

bool PersonActionRules::CancelLastAction()
{
    const s32 last = mQueue.Count() - 1;
    if (last < 0)
        return false;
    // An entry right behind one flagged kFlagAtHead cannot be cancelled this way. A single entry
    // asks for position -1, gets null and passes.
    const Action* before = mQueue.GetEntry(last - 1);
    if (before && (before->flags & Action::kFlagAtHead))
        return false;
    return CancelAction(mQueue.GetEntry(last)->uniqueId);
}

// Say positions 1 and 3 of four entries share an id. At i = 3 the cancel removes position 1, three
// are left, and the next i is min(2, 2) = 2, where the old position 3 now sits.
bool PersonActionRules::CancelQueuedActions()
{
    // A cancel may remove an earlier entry of the same id: the walk goes on from what is left.
    for (s32 i = mQueue.Count() - 1; i >= FirstWaiting(); i = std::min(i - 1, mQueue.Count() - 1))
        if (!CancelAction(mQueue.GetEntry(i)->uniqueId))
            return false;
    return true;
}

bool PersonActionRules::CancelAllActions()
{
    // The waiting ones go first: cancelling the running action may queue an idle one, which this
    // walk would otherwise cancel again. Its result is dropped, so the answer speaks for the
    // running action alone.
    CancelQueuedActions();
    const u32 running = GetRunningAction()->uniqueId;
    return CancelAction(running);
}

bool PersonActionRules::RunImmediateAction(Action& action)
{
    WorldObjectImpl* person = mOwner.GetQueueOwnerObject();
    WorldObjectImpl* target = action.target ? action.target->GetImpl() : nullptr;
    // The guard gives the tested objects' temporaries back when the run is over.
    ObjectStateGuard guard(person, target);
    ActionTest::Test(guard, action, 0, 1, 1, nullptr);
    // The statics hold one immediate action, so a second is refused while one runs, whoever owns
    // it.
    if (!(action.flags & Action::kFlagPassed) || sImmediateAction || !target)
        return false;

    sImmediateAction = &action;
    sImmediateOwner = &mOwner;
    const s16 before = mOwner.GetQueueOwnerPersonData(kRunningPriorityField);
    mOwner.SetQueueOwnerPersonData(kRunningPriorityField, s16(action.priority));
    mOwner.RunQueueOwnerTreeImmediate(target->GetTypeTreeSource(), target->GetObjectId(), action.tree,
                                      action.arguments);
    // With 50 in the field before the run, whatever the tree leaves there is replaced by 50,
    // except -100, which gives 0.
    const s16 after = mOwner.GetQueueOwnerPersonData(kRunningPriorityField);
    mOwner.SetQueueOwnerPersonData(kRunningPriorityField, after == kRunningPriorityLeftByTree ? 0 : before);
    // The pointer is to the caller's action and must not outlive this call, since QueueAction
    // would copy into it.
    sImmediateAction = nullptr;
    sImmediateOwner = nullptr;
    // An id copied in from an action the tree queued must survive, so that the caller can find
    // that entry by it.
    if (action.uniqueId == 0)
        action.AssignUniqueId();
    return true;
}
