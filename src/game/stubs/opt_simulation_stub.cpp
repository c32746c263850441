// Stand-in: the interpreter's profiling and the autonomy's settings with their initial values.
#include "stubs/opt_simulation_stub.h"

u32 tree_kin_prim_profiling_on = 0;
f32 tree_kin_prim_threshhold = 20.0f;
f32 tree_kin_tick_threshold = 50.0f;
u32 tree_kin_prim_trace_only = 1;
u32 use_scaled_interaction_choices = 1;
u32 dump_person_interaction_scores = 0;
s16 dump_person_interaction_count = 10;
