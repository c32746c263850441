// Stand-in for the in-game 2D HUD as the game registry uses it: refreshing a player's motive panel when the
// player's selection changes.
//
// The HUD is reached through `gH2DTarget`, null while no HUD exists. Until the HUD comes, the host records
// each refresh (player and person).
#pragma once

#include <vector>

#include "base/e_types.h"

class WorldObjectImpl;

class H2DTarget {
public:
    struct Refresh {
        s32              player;
        WorldObjectImpl* person;
    };
    void    RefreshMotives(s32 player, WorldObjectImpl* person);
    std::vector<Refresh> refreshes;
};

extern H2DTarget* gH2DTarget;
