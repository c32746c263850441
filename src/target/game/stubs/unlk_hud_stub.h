// Stand-in for the in-game 2D HUD as the item unlock registry and the game registry use it: one notice of a
// newly unlocked item, and the refresh of a player's motive panel when the player's selection changes.
//
// The HUD is reached through `gH2DTarget`, null while no HUD exists. The real host queues a notice unless one
// is already pending; until it comes, this one keeps the pending notice the same way and records every
// request it is given (kind, value), and records each motive refresh (player and person). Application thread
// only.
#pragma once

#include <vector>

#include "base/e_types.h"

class WorldObjectImpl;

class H2DTarget {
public:
    struct Notice {
        s32 kind;
        s32 value;
    };
    struct Refresh {
        s32              player;
        WorldObjectImpl* person;
    };

    void    RequestNotice(s32 kind, s32 value);                // queued unless a notice is pending
    void    RefreshMotives(s32 player, WorldObjectImpl* person);

    // Stand-in only.
    std::vector<Notice>  requests;    // every request, in order
    bool    pending = false;          // a queued notice the HUD has not shown yet
    Notice  queued = {0, 0};
    std::vector<Refresh> refreshes;   // every motive refresh, in order
};

extern H2DTarget* gH2DTarget;
