// The engine's random number generator: one linear congruential state word for the whole program.
//
// The state starts at 1 and nothing but the generator changes it, so a run draws the same sequence every
// time (the first value is 16838 / 32768). The state is not locked: two threads drawing at once may get
// the same number.
#pragma once

#include "base/e_types.h"

f32     ERandomFloat();          // in [0, 1), in steps of 1/32768
f32     ERandomSignedFloat();    // 2 x ERandomFloat() - 1, in [-1, 1)
