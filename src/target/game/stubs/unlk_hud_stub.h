// Stand-in for the in-game 2D HUD as the item unlock registry uses it: one notice of a newly unlocked item.
//
// The HUD is reached through `gH2DTarget`, null while no HUD exists. The real host queues a notice unless one
// is already pending; until it comes, this one keeps the pending notice the same way and records every
// request it is given (kind, value). Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class H2DTarget {
public:
    struct Notice {
        s32 kind;
        s32 value;
    };

    void    RequestNotice(s32 kind, s32 value);   // queued unless a notice is pending

    // Stand-in only.
    std::vector<Notice> requests;   // every request, in order
    bool    pending = false;        // a queued notice the HUD has not shown yet
    Notice  queued = {0, 0};
};

extern H2DTarget* gH2DTarget;
