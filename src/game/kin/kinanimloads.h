// The animation loads that the animation controllers ask for without waiting: one in flight per controller
// at most (its `pendingLoadId`), and one count of them all, which stops the animation of every person that
// is not walking while it is not zero. The count is touched only on the Application thread.
#pragma once

#include "base/e_types.h"

class KinAnimLoads {
public:
    static u32  Count() { return sPending; }
    static bool AnyPending() { return sPending != 0; }
    // Asks the animations set for the animation without waiting and counts it in flight; nothing when one
    // is in flight for this controller already or the id is 0.
    static void Begin(u32 id, u32* pendingLoadId);
    // Whether the controller may go on: true with no load in flight; false while the animations set does not
    // hold the animation yet; once it does, the request's reference is given back, "Async load ended" is
    // logged with the id, the count goes down, the id is cleared and the answer is true.
    static bool Complete(u32* pendingLoadId);
    // Cancels the load in flight, if any: its reference is given back (a load still queued is taken back),
    // the count goes down and the id is cleared. With `log` the abort is written to the log with its id.
    static void Abort(u32* pendingLoadId, bool log);
    static void ResetCount() { sPending = 0; }   // a new lot: no load of the last one is waited for

private:
    static u32 sPending;
};
