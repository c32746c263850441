// Stand-in for what the game registry's start runs that later work builds: the interpreter's primitive
// profiling state.
//
// Until it comes, it records its call in the stand-in trace ("ResetPrimitiveProfiling") and does no more.
// Application thread only.
#pragma once

#include "base/e_types.h"

// The interpreter's primitive profiling state, reset at every start.
void ResetPrimitiveProfiling();
