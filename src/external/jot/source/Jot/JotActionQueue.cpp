// The action queue (see JotActionQueue.h).
#include "JotActionQueue.h"

#include <new>

#include "JotCollector.h"
#include "JotMemoryPool.h"
#include "JotValue.h"
#include "base/e_endian.h"
#include "sdk_memory.h"

// The indices are set before the early exit, so a queue of capacity 0 reads as empty and, through
// IsFull(), also as full. Adds are then refused before Next() could take a remainder by zero. The
// queue must hold no ring when this runs, since mEntries is overwritten and not freed.
void JotActionQueueC::Init(u32 capacity)
{
    mHead = mTail = 0;
    mCurrent = -1;
    mCapacity = capacity;
    mEntries = nullptr;
    if (capacity == 0)
        return;
    // The pool hands back raw memory, so each slot is constructed in place and starts as kFree
    // with null values. A capacity of 8 allocates 8 slots and queues up to 7 entries.
    mEntries = static_cast<JotQueueEntry*>(JotPoolAlloc(capacity * u32(sizeof(JotQueueEntry))));
    for (u32 i = 0; i < capacity; ++i)
        new (&mEntries[i]) JotQueueEntry();
}

void JotActionQueueC::Free()
{
    // Releasing the entries needs the ring, so it comes before the memory goes. mCapacity is kept
    // until the end because it gives the size for JotPoolFree.
    ClearActions();
    if (mEntries)
        JotPoolFree(mEntries, mCapacity * u32(sizeof(JotQueueEntry)));
    mEntries = nullptr;
    mCapacity = 0;
}

// The slot counts as queued as soon as it is returned, so the caller has to fill it at once. With
// capacity 4 and the tail at 3, slot 3 is handed out and the tail wraps to 0.
JotQueueEntry* JotActionQueueC::Back()
{
    if (IsFull())
        return nullptr;
    JotQueueEntry* entry = &mEntries[mTail];
    mTail = Next(mTail);
    return entry;
}

JotQueueEntry* JotActionQueueC::Front()
{
    if (IsFull())
        return nullptr;
    // With capacity 4 and the head at 0, Prev gives (0 + 4 - 1) % 4 = 3, so the new entry goes
    // into slot 3.
    mHead = Prev(mHead);
    return &mEntries[mHead];
}

namespace jotactionqueue {

// The slot is overwritten without releasing its old contents, so it must hold no counted values.
// The reference taken here is given back by ReleaseEntry.
void FillAction(JotQueueEntry* entry, JotActionBlock* block, JotValue* instance, u32 input, s32 frame)
{
    *entry = JotQueueEntry();
    entry->kind = JotQueueEntry::kAction;
    entry->inputWord = input;
    entry->frameWord = frame;
    entry->block = block;
    entry->target = instance;
    if (instance)
        instance->AddRef(JOT_HERE);
}

void FillFunction(JotQueueEntry* entry, JotValue* context, JotValue* function, u32 count, u32 input)
{
    *entry = JotQueueEntry();
    entry->kind = JotQueueEntry::kFunction;
    entry->inputWord = input;
    // Only the number of arguments is kept in the entry; the values themselves wait on the
    // interpreter's value stack.
    entry->argumentCount = count;
    entry->target = context;
    entry->function = function;
    if (context)
        context->AddRef(JOT_HERE);
    if (function)
        function->AddRef(JOT_HERE);
}

}   // namespace jotactionqueue

bool JotActionQueueC::AddActionBack(JotActionBlock* block, JotValue* instance, u32 input, s32 frame)
{
    JotQueueEntry* entry = Back();
    if (entry)
        jotactionqueue::FillAction(entry, block, instance, input, frame);
    return entry != nullptr;
}

// Entries added at the front run in the reverse of the order they were added: A, then B, leaves B
// ahead of A.
bool JotActionQueueC::AddActionFront(JotActionBlock* block, JotValue* instance, u32 input, s32 frame)
{
    JotQueueEntry* entry = Front();
    if (entry)
        jotactionqueue::FillAction(entry, block, instance, input, frame);
    return entry != nullptr;
}

bool JotActionQueueC::AddFunctionBack(JotValue* context, JotValue* function, u32 count, u32 input)
{
    JotQueueEntry* entry = Back();
    if (entry)
        jotactionqueue::FillFunction(entry, context, function, count, input);
    return entry != nullptr;
}

bool JotActionQueueC::AddFunctionFront(JotValue* context, JotValue* function, u32 count, u32 input)
{
    JotQueueEntry* entry = Front();
    if (entry)
        jotactionqueue::FillFunction(entry, context, function, count, input);
    return entry != nullptr;
}

void JotActionQueueC::ReleaseEntry(JotQueueEntry& entry)
{
    // Both pointers are saved and the slot is blanked before either release, so code run by a
    // release finds a free slot and not a half-released entry.
    JotValue* target = entry.target;
    JotValue* function = entry.function;
    entry = JotQueueEntry();
    if (target)
        target->Release(JOT_HERE);
    if (function)
        function->Release(JOT_HERE);
}

bool JotActionQueueC::RemoveActionFor(const JotValue* instance)
{
    for (u32 slot = mHead; slot != mTail; slot = Next(slot)) {
        JotQueueEntry& entry = mEntries[slot];
        // Instances are matched by pointer. The slot being run is passed over, so a script can
        // drop its instance's other queued action without losing its own entry.
        if (entry.kind != JotQueueEntry::kAction || entry.target != instance || s32(slot) == mCurrent)
            continue;
        ReleaseEntry(entry);
        if (slot == mHead) {
            mHead = Next(mHead);
        } else if (slot < mTail) {
            // The entries after it, up to the tail, move back one slot.
            for (u32 s = slot; Next(s) != mTail; s = Next(s)) {
                // With head 1, tail 5 and slot 2, entries 3 and 4 move to slots 2 and 3 and the
                // tail becomes 4. mCurrent follows the entry it names when that entry moves.
                mEntries[s] = mEntries[Next(s)];
                if (s32(Next(s)) == mCurrent)
                    mCurrent = s32(s);
            }
            mTail = Prev(mTail);
            // The last entry was copied down with its reference, so the leftover copy is blanked
            // and not released.
            mEntries[mTail] = JotQueueEntry();
        } else {
            // The ring wraps past the end and the entry lies after the head: the entries from the head up to
            // it move forward one slot.
            for (u32 s = slot; s != mHead; s = Prev(s)) {
                // With capacity 8, head 5, tail 2 and slot 7, entries 6 and 5 move to slots 7 and
                // 6 and the head becomes 6. Moving this side leaves the wrapped entries in slots 0
                // and 1 alone.
                mEntries[s] = mEntries[Prev(s)];
                if (s32(Prev(s)) == mCurrent)
                    mCurrent = s32(s);
            }
            mEntries[mHead] = JotQueueEntry();
            mHead = Next(mHead);
        }
        return true;
    }
    return false;
}

void JotActionQueueC::ClearActions()
{
    if (mCapacity == 0)
        return;
    // Releasing a value may run code that looks at the queue: each entry is taken off before its values go.
    while (mHead != mTail) {
        JotQueueEntry& entry = mEntries[mHead];
        mHead = Next(mHead);
        ReleaseEntry(entry);
    }
    mHead = mTail = 0;
    // With head and tail equal and no current slot, IsLive() is false for every slot, which is how
    // a run in progress notices the clear.
    mCurrent = -1;
}

// Entries stay in the ring while they run, so the one being run is marked too.
void JotActionQueueC::MarkEntries(const char* label) const
{
    for (u32 slot = mHead; mCapacity && slot != mTail; slot = Next(slot)) {
        JotMarkReference(nullptr, mEntries[slot].target, label);
        JotMarkReference(nullptr, mEntries[slot].function, label);
    }
}

const u8* JotActionBlockStream(const JotActionBlock* block)
{
    // A null block and a zero address word both end as null. The word is converted from big-endian
    // before the console address is turned into a native pointer.
    const u32 address = block ? EBE::Read32(block->streamWord) : 0;
    return address ? static_cast<const u8*>(FromAddr32(address)) : nullptr;
}
