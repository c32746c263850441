// Shared engine types. Sizes are the console's (u32 is 32 bits); see sdk_types.h.
#pragma once

#include "sdk_memory.h"
#include "sdk_types.h"

#define E_ARRAY_COUNT(a) (sizeof(a) / sizeof((a)[0]))
