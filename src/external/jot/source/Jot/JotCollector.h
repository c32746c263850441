// The collector: a stop-the-world mark-and-sweep over the value pool that reclaims the cycles reference
// counting cannot (instances and their members, functions and their prototypes, frame stacks).
//
// It runs only on request, at the end of a player update, and once more as a full sweep at reset and
// shutdown. Roots are the value-pool cells with a non-zero lock count and what the player object and the
// registered-class table hold. Marking keeps its own work stack (from the general pool, grown as needed), so
// the depth of the object graph never becomes the depth of the native stack: each value's MarkGCPointers
// hands the values it references to the mark function, which marks them and queues them for their own
// MarkGCPointers. One thread; nothing else runs meanwhile.
#pragma once

#include "base/e_types.h"

class JotValue;

// The mark function every MarkGCPointers calls for each value it references. The label names the reference
// (a member name, "__proto__", a field name) and is for tracing only. The value passed is never null.
using JotMarkFunction = void (*)(JotValue* owner, JotValue* value, const char* label);
extern JotMarkFunction gJotMarkFunction;

// Hands a referenced value to the current mark function (nothing when the value is null or no collection runs).
inline void JotMarkReference(JotValue* owner, JotValue* value, const char* label)
{
    if (value && gJotMarkFunction)
        gJotMarkFunction(owner, value, label);
}

void JotCollectGarbage();          // one mark-and-sweep collection
void JotCollectAll();              // every value-pool cell dies: reset and shutdown
// The collector's mark function: a value whose mark bit is clear gets it and is queued for its
// MarkGCPointers; a marked value is left alone, which ends cycles.
void JotMarkValue(JotValue* owner, JotValue* value, const char* label);
// Marks what the player object holds and the registered-class table's members.
void JotMarkPlayerRoots();

// The deepest the mark work stack grew in the last collection (for inspection).
u32  JotMarkStackHighWater();
