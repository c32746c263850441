// Stand-in for the settings of the behaviour-tree interpreter's profiling and of the people's autonomy that
// the option registry names and edits (the code that reads them comes later; it keeps these globals and their
// initial values). The interpreter's node limit is its own (simulator/interpreter/treerunner.h).
//
// The interpreter's profiling settings: on/off, the primitive and tick thresholds in milliseconds, trace only
// instead of a tree assertion. The autonomy's: scaled choice of the next action, the scoring dump and the
// number of top scores it prints. Application thread only.
#pragma once

#include "base/e_types.h"

extern u32 tree_kin_prim_profiling_on;           // 0
extern f32 tree_kin_prim_threshhold;             // 20.0 ms
extern f32 tree_kin_tick_threshold;              // 50.0 ms
extern u32 tree_kin_prim_trace_only;             // 1
extern u32 use_scaled_interaction_choices;       // 1
extern u32 dump_person_interaction_scores;       // 0
extern s16 dump_person_interaction_count;        // 10
