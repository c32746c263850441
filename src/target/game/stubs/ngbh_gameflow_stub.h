// Stand-in for the game flow's process-wide flags that the neighbourhood and its families read, and for
// the two-word neighbour references the game flow keeps for the players.
//
// The real flags belong to the game shell, which sets them; until it is built, tests set them here. A
// `NeighborRef` names a member of the game's current family by index; `NeighborRef::Resolve` finds that
// member's neighbour record as the real one will (current family, member at the index, neighbour of that
// person id) and stores it in the reference. Application thread only.
#pragma once

#include "base/e_types.h"

class Neighbor;

struct NeighborRef {
    u32       index = 0;
    Neighbor* neighbor = nullptr;

    void             Clear() { index = 0; neighbor = nullptr; }
    static Neighbor* Resolve(NeighborRef& reference);   // null when any step finds nothing
};

struct GameFlowFlags {
    s32         currentFamily = 0;     // the game's current family number
    u32         scenarioA = 0;         // family 1 falls back to the lot's family; value 35 is stashed
    u32         scenarioB = 0;
    u32         twoPlayer = 0;
    NeighborRef playerRef[2];          // players 1 and 2
    u32         playerRefSet[2] = {0, 0};
};

extern GameFlowFlags gGameFlowFlags;
