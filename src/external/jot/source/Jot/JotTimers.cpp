// Interval timers (see JotTimers.h).
#include "JotTimers.h"

#include <new>

#include "JotActionInterpreter.h"
#include "JotCollector.h"
#include "JotMemoryPool.h"
#include "JotObject/JotScriptFunction.h"
#include "JotValue.h"

// Keeps timers in a fixed array whose slot index is the timer's id, so an id is handed out again
// once its slot is free. Set takes counted references that Clear gives back, and Tick counts the
// entries down, then calls or clears the due ones. mActive follows inUse through Set and Clear and
// lets Tick stop before the end of the array. Init allocates each slot's argument array once, and
// timers reuse it until Free.
JotTimerCallFunction gJotTimerCall = nullptr;

namespace jottimers {

// Whether a due timer's function can be called: a native function, or a script function whose defining
// instance is still live (a timer whose instance was unloaded is cleared when it comes due).
bool Callable(const JotValue* callee)
{
    if (!callee || !callee->IsDefined())
        return false;
    if (callee->GetType() == kJotTypeNativeFunction)
        return true;
    const JotScriptFunctionBase* function = JotAsScriptFunction(const_cast<JotValue*>(callee));
    return function && JotScriptFunctionCallable(function);
}

}   // namespace jottimers

void JotTimerTable::Init(s32 capacity)
{
    mCapacity = capacity > 0 ? u32(capacity) : 0;
    mActive = 0;
    if (!mCapacity)
        return;
    mEntries = static_cast<JotTimerEntry*>(JotPoolAlloc(mCapacity * u32(sizeof(JotTimerEntry))));
    for (u32 i = 0; i < mCapacity; ++i) {
        // Pool memory is raw storage, so each entry is constructed in place; its defaults mark the
        // slot free.
        JotTimerEntry* entry = new (&mEntries[i]) JotTimerEntry();
        entry->saved = static_cast<JotValue**>(JotPoolAlloc(kJotTimerSavedArguments * u32(sizeof(JotValue*))));
    }
}

void JotTimerTable::Free()
{
    ClearAll();
    // mCapacity still holds Init's value here: it bounds the loop and gives the sizes handed back
    // to the pool.
    for (u32 i = 0; i < mCapacity; ++i)
        JotPoolFree(mEntries[i].saved, kJotTimerSavedArguments * u32(sizeof(JotValue*)));
    if (mEntries)
        JotPoolFree(mEntries, mCapacity * u32(sizeof(JotTimerEntry)));
    mEntries = nullptr;
    mCapacity = 0;
    mActive = 0;
}

u32 JotTimerTable::Set(JotValue* callee, JotValue* thisObject, float period, JotValue* const* arguments, u32 count)
{
    u32 id = 0;
    while (id < mCapacity && mEntries[id].inUse)
        ++id;
    if (id == mCapacity)
        return mCapacity;
    JotTimerEntry& entry = mEntries[id];
    entry.inUse = 1;
    ++mActive;
    // Not counted; a null object is stored as undefined, which Tick turns back into a null target.
    entry.thisObject = thisObject ? thisObject : JotUndefined();
    entry.callee = callee;
    if (callee)
        callee->AddRef(JOT_HERE);
    entry.period = period;
    entry.timeLeft = period;
    entry.savedCount = 0;
    for (u32 i = 0; i < count && i < kJotTimerSavedArguments; ++i) {
        if (arguments[i])
            arguments[i]->AddRef(JOT_HERE);
        // A null argument keeps its place so that later ones do not shift; Clear tests for it.
        entry.saved[entry.savedCount++] = arguments[i];
    }
    return id;
}

void JotTimerTable::Clear(u32 id)
{
    if (id >= mCapacity || !mEntries[id].inUse)
        return;
    JotTimerEntry& entry = mEntries[id];
    // The slot is marked free before any release, so a nested Clear of the same id returns at
    // once.
    entry.inUse = 0;
    --mActive;
    JotValue* callee = entry.callee;
    entry.callee = nullptr;
    entry.thisObject = nullptr;
    while (entry.savedCount > 0) {
        JotValue* argument = entry.saved[--entry.savedCount];
        if (argument)
            argument->Release(JOT_HERE);
    }
    if (callee)
        callee->Release(JOT_HERE);
}

void JotTimerTable::ClearAll()
{
    for (u32 i = 0; i < mCapacity; ++i)
        Clear(i);
}

void JotTimerTable::Tick(u32 elapsedMs)
{
    const u32 active = mActive;
    u32 seen = 0;
    for (u32 id = 0; id < mCapacity && seen < active; ++id) {
        JotTimerEntry& entry = mEntries[id];
        if (!entry.inUse)
            continue;
        ++seen;
        entry.timeLeft -= float(elapsedMs);
        // Exactly 0 is not yet due: with period 100 and 33 ms ticks the time left goes 67, 34, 1,
        // -32, so the fourth tick fires and leaves 68.
        if (!(entry.timeLeft < 0.0f))
            continue;
        if (!jottimers::Callable(entry.callee)) {
            Clear(id);
            continue;
        }
        JotValue* target = entry.thisObject != JotUndefined() ? entry.thisObject : nullptr;
        (gJotTimerCall ? gJotTimerCall : JotCallTimerFunction)(entry.callee, target, entry.saved,
                                                                        entry.savedCount);
        // The call may have cleared this very timer.
        if (entry.inUse)
            entry.timeLeft += entry.period;
    }
}

void JotTimerTable::MarkEntries(const char* label) const
{
    for (u32 i = 0; i < mCapacity; ++i) {
        const JotTimerEntry& entry = mEntries[i];
        if (!entry.inUse)
            continue;
        // Marks just the references the entry counts, so thisObject is left out.
        JotMarkReference(nullptr, entry.callee, label);
        for (u32 a = 0; a < entry.savedCount; ++a)
            JotMarkReference(nullptr, entry.saved[a], label);
    }
}
