// Stand-in for the memory-card machine's flow requests as the in-game state and the live-mode start use
// them: `Request` starts a flow of a kind (it answers the kind when taken, 0 when another flow is pending)
// and `GetResult` answers how the last flow of that kind ended (1 done, 2 failed, 3 cut short by a quit to
// the menu; 0 while it runs or for another kind).
//
// The real machine comes with the memory-card work; until then a request is recorded and taken at once, and
// the result of each kind is what a test puts in `sResults` (0: still running). Application thread only.
#pragma once

#include <map>
#include <vector>

#include "base/e_types.h"

namespace MemCardFlow {
s32 Request(s32 kind);
s32 GetResult(s32 kind);
extern std::vector<s32>   sRequests;   // stand-in: every kind asked for, in order
extern std::map<s32, s32> sResults;    // stand-in: the result each kind answers
void Reset();                          // stand-in: no requests, every result 0
} // namespace MemCardFlow
