// Unique ids (see uniqueid.h).
#include "simulator/core/uniqueid.h"

#include <cstdlib>

#include "foundation/timer.h"

u32 MakeUniqueId()
{
    s64 microseconds = 0;
    Timer::GetMicroseconds(&microseconds);
    // Exclusive-or carries a bit that changes in just one source into the id.
    return u32(microseconds) ^ Timer::GetPackedDateTime() ^ u32(std::rand());
}
