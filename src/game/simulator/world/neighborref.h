// A two-word neighbour reference: an index and the neighbour record it last resolved to. The game flow keeps
// one for each player's person; the neighbourhood, the object module and the relationship panels resolve
// them to neighbour records.
//
// The index means a member of the game's current family for `Resolve`, and a player for
// `ResolveFromSelection`. Both answer null when any step finds nothing (no neighbourhood, no such family, no
// member at the index, no selection, no such neighbour); `Resolve` also stores its answer, null included, in
// the reference, while `ResolveFromSelection` leaves the reference as it was.
// Application thread only.
#pragma once

#include "base/e_types.h"

class Neighbor;

struct NeighborRef {
    u32       index = 0;
    Neighbor* neighbor = nullptr;

    void             Clear() { index = 0; neighbor = nullptr; }

    // The neighbour of the current family's member at the index.
    static Neighbor* Resolve(NeighborRef& reference);
    // The neighbour of the person the player at the index has selected.
    static Neighbor* ResolveFromSelection(const NeighborRef& reference);
};
