// Stand-in for the neighbourhood, as far as the simulation globals use it: passing a want/fear event to the
// neighbours whose persons live on the lot.
//
// The real neighbourhood hands the event to every neighbour with a live object on the lot (except the given
// neighbour's person) and answers the greatest result. Until it comes, this one records the events it is
// given and answers 0. The globals reach it through `gNeighborhood`; null means no neighbourhood.
#pragma once

#include <vector>

#include "base/e_types.h"

class Neighbor;

// A want/fear event: what happened (kind), to whom or what (subject), and how much (value).
struct WantFearEvent {
    u16 kind;
    u16 subject;
    u16 value;
};

class Neighborhood {
public:
    s32     PassWantFearEventOnLot(const WantFearEvent& event, Neighbor* except);

    // Stand-in only: the events passed, in order.
    std::vector<WantFearEvent> passedOnLot;
};

extern Neighborhood* gNeighborhood;
