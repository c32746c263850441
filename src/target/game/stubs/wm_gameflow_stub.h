// Stand-in for the game flow's process-wide flags that the world manager and the neighbourhood read.
//
// The real words belong to the game shell's flows, which set them; until they come, tests set them here.
// Only the words the world layer reads so far are kept. Application thread only.
#pragma once

#include "base/e_types.h"

class Neighbor;

// A two-word neighbour reference: a member of the game's current family by index, and the neighbour record
// it resolved to (stubs/ngbh_neighborref_stub.cpp resolves it as the real one will: the current family, its
// member at the index, that person's neighbour record).
struct NeighborRef {
    u32       index = 0;
    Neighbor* neighbor = nullptr;

    void             Clear() { index = 0; neighbor = nullptr; }
    static Neighbor* Resolve(NeighborRef& reference);   // null when any step finds nothing
};

struct GameFlowFlags {
    s32 currentFamily = 0;   // the game's current family number
    u32 scenarioA = 0;       // family 1 falls back to the current lot's family; only the household counts
    u32 scenarioB = 0;       // wants and fears suspended; house loading stores the funds directly
    u32 twoPlayer = 0;
    u32 houseOwnClock = 0;   // a house load keeps the house's own clock
    u32 evictionWord = 0;    // cleared by a lot's eviction
    u32 pristineReset = 0;   // a save resets the neighbourhood; an eviction discards and refunds
    NeighborRef playerRef[2];          // players 1 and 2's persons
    u32 playerRefSet[2] = {0, 0};      // each reference's flag
    u32 scenarioMode = 0;              // a save leaves the loaded lot's family where it is
    u32 scenarioProgress = 0;          // a house load keeps the other houses' contents
};

extern GameFlowFlags gGameFlowFlags;
