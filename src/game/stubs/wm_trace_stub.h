// The call trace of the world manager's stand-ins: each stand-in of the simulator start-up (room scorer,
// room manager, sound controller, ingredient tables) writes one line here for
// every call it gets, so that a test sees the order of calls across them. A test may set an observer that
// runs after each line is written (to look at the globals at that moment). Application thread only.
#pragma once

#include <string>
#include <vector>
#include "base/e_ring.h"

namespace WorldStandIns {
void Record(const std::string& call);
void Reset();                                          // empties the trace and drops the observer

extern ERing<std::string> sTrace;
extern void (*sObserver)(const std::string& call);    // null: none
} // namespace WorldStandIns
