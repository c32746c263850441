// A person's action queue and the rules by which actions enter and leave it.
//
// `ActionQueue` is a ring of ten actions. Its head is the running action while the person is busy (the
// person's running flag); the entries after it are waiting. Entry i (0 = head) lives in ring slot
// (head + i) mod 10; the head and tail counters only grow and their difference is the number of entries.
// Entries move by copying, so an entry's address names its position, not the action.
//
// The queue of a person a player has selected is mirrored, entry by entry, as icons in that player's HUD
// action queue (`gHUDLink`): the queue is attached to HUD queue 0 or 1, or detached (number 255). Only
// shown entries reach the HUD: an entry is shown when it has an icon object, lacks the hidden flag and, when
// it is a front action, is the head. An entry whose icon object has neither an icon id nor an icon resource
// is not sent. Icons are found through a lookup that the game registry installs (`SetIconLookup`).
//
// `PersonActionRules` are the person's operations on its queue (adding with priorities and the limit of five
// shown entries, cancelling, removing, running at once, interrupting). They work on a queue and an
// `ActionQueueOwner`, which names what the rules ask of the person; the person implements it and forwards
// its own operations to the rules. The shared empty action answered when nothing runs and the pair of the
// action running at once with its owner are program-wide. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/action.h"

class ERShader;
class RefWString;
class TreeSource;
class WorldObject;
class WorldObjectImpl;

class ActionQueue {
public:
    static constexpr u32 kCapacity = 10;
    static constexpr u8  kNoHudQueue = 255;
    // An object's icon id; when it is 0, `icon` may receive an icon resource (the caller's reference).
    using IconLookup = u32 (*)(WorldObjectImpl* object, ERShader** icon);

    ActionQueue();                                     // empty and detached from every HUD queue
    ActionQueue(const ActionQueue&) = delete;
    ActionQueue& operator=(const ActionQueue&) = delete;

    static void SetIconLookup(IconLookup lookup);      // null: no entry has an icon

    void    Init();                                    // every entry reset; empty; detached
    bool    InsertAt(const Action& action, s32 position);   // false when full or the position is outside 0..count
    bool    Append(const Action& action);
    bool    RemoveAt(s32 position);                    // false outside the queue
    bool    IsEntryShown(s32 position) const;
    void    ShowEntry(s32 position);
    void    HideEntry(s32 position);
    void    RefreshEntry(s32 position);
    bool    SetEntryName(const RefWString& name, s32 position);
    bool    SetEntryIcon(s32 position, WorldObject* object);
    s32     CountShownEntries() const;                 // runs of shown entries with one unique id count once
    u32     GetShownEntryId(s32 position) const;       // the first shown entry's at or after it; 0 none
    void    Attach(s32 player);                        // only when that player's HUD queue is ready
    void    Detach();

    s32     Count() const { return s32(mTail - mHead); }
    Action* GetEntry(s32 position);                    // null outside the queue
    const Action* GetEntry(s32 position) const;
    bool    IsDetached() const { return mDetached != 0; }
    u8      GetHudQueue() const { return mHudQueue; }
    u32     GetHeadCounter() const { return mHead; }
    u32     GetTailCounter() const { return mTail; }

private:
    Action& Slot(s32 position) { return mEntries[(mHead + u32(position)) % kCapacity]; }
    const Action& Slot(s32 position) const { return mEntries[(mHead + u32(position)) % kCapacity]; }

    Action  mEntries[kCapacity];
    u32     mHead = 0;
    u32     mTail = 0;
    u8      mDetached = 1;
    u8      mHudQueue = kNoHudQueue;
};

// What the queue rules ask of the person that owns the queue.
class ActionQueueOwner {
public:
    virtual ~ActionQueueOwner() = default;
    virtual WorldObjectImpl* GetQueueOwnerObject() = 0;          // the person's own simulation object
    virtual s16  GetQueueOwnerPersonData(u32 index) const = 0;   // person data fields 33 and 71
    virtual void SetQueueOwnerPersonData(u32 index, s16 value) = 0;
    virtual f32  GetQueueOwnerMotive(u32 index) const = 0;       // motives 5, 7 and 9
    virtual bool IsQueueOwnerRunning() const = 0;                // the head is the running action
    // Runs the tree to its end at once on the person, from that source, with that stack object and the four
    // arguments; its boolean result.
    virtual bool RunQueueOwnerTreeImmediate(TreeSource* source, s16 stackObject, s16 tree,
                                            const s16 arguments[4]) = 0;
};

// The person's operations on its queue.
class PersonActionRules {
public:
    static constexpr u32 kRunningPriorityField = 33;   // priority of the running action
    static constexpr u32 kNoInterruptField = 71;       // nonzero: never interrupted
    static constexpr s32 kIdleInteraction = 33;        // the person's own interaction queued after a cancel
    static constexpr s32 kIdlePriority = 50;
    static constexpr s32 kShownLimit = 5;              // shown entries beyond this make the queue full
    static constexpr s32 kRemovedEvent = 4;            // run on the target of a removed entry

    PersonActionRules(ActionQueue& queue, ActionQueueOwner& owner) : mQueue(queue), mOwner(owner) {}

    bool    QueueAction(Action& action);               // true when stored (or run at once)
    bool    RemoveAction(s32 position);                // and the target's event 4 with the person's id
    bool    RemoveFirstWaitingAction();
    bool    CancelAction(u32 uniqueId);                // true when the id was found
    bool    CancelLastAction();
    bool    CancelQueuedActions();
    bool    CancelAllActions();
    s32     CountActions(bool withRunning) const;
    Action* GetQueuedAction(s32 index, bool withRunning);   // null outside the queue
    Action* GetRunningAction();                        // the shared empty action when nothing runs
    WorldObject* GetRunningTarget();                   // null when nothing runs
    WorldObject* GetRunningIcon();
    bool    RunImmediateAction(Action& action);
    bool    ShouldInterrupt();
    const RefWString& GetQueuedActionName(u32 index);  // the running action is skipped; empty outside

    // The action answered when nothing runs: always empty.
    static Action& SharedEmptyAction();
    // The action running at once and the owner it runs for; null while none runs.
    static Action* GetImmediateAction();
    static ActionQueueOwner* GetImmediateOwner();

private:
    s32     FirstWaiting() const { return mOwner.IsQueueOwnerRunning() ? 1 : 0; }
    bool    IsFull(const Action& action, bool front) const;
    s32     FindUniqueId(u32 uniqueId) const;

    ActionQueue&      mQueue;
    ActionQueueOwner& mOwner;
};
