// The interval timers of the player object: a fixed table of entries made at start-up, one per timer id
// (the slot index), each calling its function every period milliseconds while it is in use. Scripts make
// and clear timers through setInterval and clearInterval; the frame update ticks the table once per movie
// frame with the frame period.
//
// An entry holds a counted reference to its function (its callee), the period and the time left, the
// object the method form calls on (not counted; undefined for the function form) and up to six saved
// arguments, each counted. A due timer fires at most once per frame: after a late frame its time left may
// stay negative and it fires again on the next. The call goes through the interpreter, in a call state of
// its own, on the method form's object (or none), with the saved arguments first on top; a test may put a
// function of its own in `gJotTimerCall` instead.
#pragma once

#include "base/e_types.h"

class JotValue;

constexpr u32 kJotTimerSavedArguments = 6;

struct JotTimerEntry {
    u32       inUse = 0;
    JotValue* callee = nullptr;
    float     period = 0;
    float     timeLeft = 0;
    JotValue* thisObject = nullptr;
    u32       savedCount = 0;
    JotValue** saved = nullptr;     // room for kJotTimerSavedArguments, first extra argument first
};

// Calls a due timer's function on its target with the saved arguments (first argument first).
using JotTimerCallFunction = void (*)(JotValue* function, JotValue* target, JotValue* const* arguments,
                                      u32 count);
// The interpreter puts its call here while it lives (JotCallTimerFunction); null: the interpreter's call all the
// same.
extern JotTimerCallFunction gJotTimerCall;

// The natives of setInterval and clearInterval (the global functions' values carry them). setInterval
// answers the new timer's id, 0 for an undefined first argument or a method found nowhere, the table size
// when the table is full; more than six extra arguments keep the first six. clearInterval answers undefined.
JotValue* JotNativeSetInterval(JotValue* self, int argc);
JotValue* JotNativeClearInterval(JotValue* self, int argc);

class JotTimerTable {
public:
    void    Init(s32 capacity);        // every entry free; 0 or less: no timers
    void    Free();                    // clears every timer, then frees the entries
    // A new timer in the first free slot: its id, or the table size when every slot is in use. More than
    // six arguments keep the first six.
    u32     Set(JotValue* callee, JotValue* thisObject, float period, JotValue* const* arguments, u32 count);
    void    Clear(u32 id);             // a free slot or an id outside the table is left alone
    void    ClearAll();
    // One movie frame: every active timer's time left goes down by the elapsed milliseconds; a due timer
    // that can be called is called and moves on by its period, one that cannot is cleared.
    void    Tick(u32 elapsedMs);
    void    MarkEntries(const char* label) const;

    u32     Capacity() const { return mCapacity; }
    u32     ActiveCount() const { return mActive; }
    const JotTimerEntry* Entry(u32 id) const { return id < mCapacity ? &mEntries[id] : nullptr; }

private:
    JotTimerEntry* mEntries = nullptr;
    u32            mCapacity = 0;
    u32            mActive = 0;
};
