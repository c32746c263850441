// The interpreter's profiling settings, which the option registry names and edits: profiling on or off, the
// primitive and tick thresholds in milliseconds, and trace only instead of a tree assertion; and the primitive
// profiling counters. Application thread only.
#pragma once

#include "base/e_types.h"

extern u32 tree_kin_prim_profiling_on;   // 0
extern f32 tree_kin_prim_threshhold;     // 20.0 ms
extern f32 tree_kin_tick_threshold;      // 50.0 ms
extern u32 tree_kin_prim_trace_only;     // 1

// The primitive profiling counters: while profiling is on, the tree runner counts every primitive it runs.
// The game registry clears them at every game start. Nothing in the running game reads them: they are there
// for a debugging session to look at.
namespace PrimitiveProfiling {
void Reset();
void CountPrimitive();
u32  GetPrimitiveCount();
} // namespace PrimitiveProfiling
