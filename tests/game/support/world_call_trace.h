// The call trace of the world manager's test doubles: each double of the simulator start-up (the sound
// controller, ...) writes one line here for every call it gets, so that a test sees the order of calls across
// them. A test may set an observer that runs after each line is written (to look at the globals at that
// moment). Application thread only.
#pragma once

#include <string>

#include "base/e_ring.h"

namespace WorldStandIns {

inline ERing<std::string> sTrace;
inline void (*sObserver)(const std::string& call) = nullptr;   // null: none

inline void Record(const std::string& call)
{
    sTrace.push_back(call);
    if (sObserver)
        sObserver(call);
}

// Empties the trace and drops the observer.
inline void Reset()
{
    sTrace.clear();
    sObserver = nullptr;
}

} // namespace WorldStandIns
