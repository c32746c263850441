// The interpreter's profiling settings with their initial values (see simulator/interpreter/treeprofiling.h).
#include "simulator/interpreter/treeprofiling.h"

u32 tree_kin_prim_profiling_on = 0;
f32 tree_kin_prim_threshhold = 20.0f;
f32 tree_kin_tick_threshold = 50.0f;
u32 tree_kin_prim_trace_only = 1;
