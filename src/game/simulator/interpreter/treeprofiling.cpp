// The interpreter's profiling settings with their initial values, and the primitive profiling counters (see
// simulator/interpreter/treeprofiling.h).
#include "simulator/interpreter/treeprofiling.h"

u32 tree_kin_prim_profiling_on = 0;
f32 tree_kin_prim_threshhold = 20.0f;
f32 tree_kin_tick_threshold = 50.0f;
u32 tree_kin_prim_trace_only = 1;

namespace {
u32 sPrimitivesCounted;
} // namespace

void PrimitiveProfiling::Reset() { sPrimitivesCounted = 0; }
void PrimitiveProfiling::CountPrimitive() { ++sPrimitivesCounted; }
u32  PrimitiveProfiling::GetPrimitiveCount() { return sPrimitivesCounted; }
