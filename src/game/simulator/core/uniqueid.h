// Unique 32-bit ids for new object-database entries (new user types).
//
// The id mixes the low word of the microsecond clock, the packed calendar time of the console clock and the
// C library's random number, so two ids made in one run are unlikely to repeat; it can still be 0 or an id
// in use, and callers check. Application thread.
#pragma once

#include "base/e_types.h"

u32 MakeUniqueId();
