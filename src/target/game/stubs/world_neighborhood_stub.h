// Stand-in for the neighbourhood and its households, as far as the simulation globals, the object module
// and the neighbour records use them: passing want/fear events to neighbours, finding neighbours by id and
// walking them, the households and their members, and marking relationships changed.
//
// The real neighbourhood hands an event to the neighbours concerned and answers the greatest result. Until
// it comes, this one records the events it is given and answers 0. Neighbours are the entries of
// `neighbors` (id = position + 1; a null entry is an empty slot; the records are the real ones of
// simulator/world/neighbor.h, owned by the test that puts them there), households the entries of `families`.
// The world reaches it through `gNeighborhood`; null means no neighbourhood.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/world/neighbor.h"

// A household: its number and its members' person ids.
class Family {
public:
    s32     GetNumber() const { return number; }
    s32     HasMember(u32 personId) const;         // 1 when a member, else 0

    s32              number = 0;
    std::vector<u32> members;
};

class Neighborhood {
public:
    s32       PassWantFearEvent(const WantFearEvent& event, Neighbor* except);
    s32       PassWantFearEventOnLot(const WantFearEvent& event, Neighbor* except);
    Neighbor* GetNeighborById(s32 id) const;        // null when id < 1, beyond the list, or an empty slot
    s32       NextNeighborId(s32 id) const;         // the next occupied id after id; 0 at the end
    void      MarkRelationshipsChanged(Neighbor* neighbor);
    void      ForgetNeighbor(Neighbor* neighbor) { NeighborList::Forget(neighbors, neighbor); }
    s32       GetFamilyCount() const { return s32(families.size()); }
    Family*   GetFamilyAt(s32 index) const;         // null outside the list
    Family*   GetFamilyByNumber(s32 number) const;  // the first with the number, or null

    std::vector<Neighbor*> neighbors;
    std::vector<Family*>   families;

    // Stand-in only: the events passed, in order, and the records marked changed.
    std::vector<WantFearEvent> passedOnLot;
    std::vector<std::pair<WantFearEvent, Neighbor*>> passed;
    std::vector<Neighbor*> markedChanged;
};

extern Neighborhood* gNeighborhood;
