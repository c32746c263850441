// Stand-in for the neighbourhood and its neighbours, as far as the simulation globals and the object module
// use them: passing a want/fear event to the neighbours whose persons live on the lot, finding a neighbour by
// id, a neighbour's person type and relationship values, and marking relationships changed.
//
// The real neighbourhood hands the event to every neighbour with a live object on the lot (except the given
// neighbour's person) and answers the greatest result. Until it comes, this one records the events it is
// given and answers 0. Neighbours are the entries of `neighbors` (id = position + 1; a null entry is an empty
// slot), each with a relationship table of its own. The globals reach it through `gNeighborhood`; null means
// no neighbourhood.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/core/relationshiptable.h"

class Neighbor {
public:
    u32     GetPersonId() const { return personId; }     // the type id of the person's object type
    RelationshipTableInterface* GetRelationships() { return &relationships; }

    u32     personId = 0;
    RelationshipTable relationships;
    u32     relationshipsChanged = 0;                     // stand-in: MarkRelationshipsChanged calls
};

// A want/fear event: what happened (kind), to whom or what (subject), and how much (value).
struct WantFearEvent {
    u16 kind;
    u16 subject;
    u16 value;
};

class Neighborhood {
public:
    s32     PassWantFearEventOnLot(const WantFearEvent& event, Neighbor* except);
    Neighbor* GetNeighborById(s32 id) const;              // null when id < 1, beyond the list, or an empty slot
    void    MarkRelationshipsChanged(Neighbor* neighbor);

    std::vector<Neighbor*> neighbors;

    // Stand-in only: the events passed, in order.
    std::vector<WantFearEvent> passedOnLot;
};

extern Neighborhood* gNeighborhood;
