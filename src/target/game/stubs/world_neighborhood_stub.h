// Stand-in for the neighbourhood and its neighbours, as far as the simulation globals and the object module
// use them: passing a want/fear event to the neighbours whose persons live on the lot, finding a neighbour by
// id, a neighbour's person type and relationship values, and marking relationships changed.
//
// The real neighbourhood hands the event to every neighbour with a live object on the lot (except the given
// neighbour's person) and answers the greatest result. Until it comes, this one records the events it is
// given and answers 0. Neighbours are the entries of `neighbors` (id = position + 1; a null entry is an empty
// slot), each with a relationship table of its own. The globals reach it through `gNeighborhood`; null means
// no neighbourhood.
//
// The households are the entries of `families` (owned by whoever put them there), each a `Family` with its
// number, lot, member person ids and flag word; `GetFamilyByNumber` and `GetFamilyForLot` find them as the
// real neighbourhood does, and `RefreshHouseholdFlags` only counts its calls. A family's message operation
// records what it is given and answers 0, as a plain family does.
#pragma once

#include <utility>
#include <vector>

#include "base/e_types.h"
#include "simulator/core/relationshiptable.h"

class WorldObjectImpl;

// One household: its number, the lot it lives on, its members (person ids: the type ids of the persons'
// object types) and its flag word (bits 0..3 each with a setter and a getter).
class Family {
public:
    explicit Family(s32 number, s32 lot = 0) : number(number), lot(lot) {}
    virtual ~Family() = default;
    Family(const Family&) = delete;
    Family& operator=(const Family&) = delete;

    virtual u32 HandleMessage(u32 message, u32 argument);     // a plain family answers 0
    u32     HasMemberObject(const WorldObjectImpl* object) const;   // HasMember of the object's type id
    u32     HasMember(u32 personId) const;
    s32     GetNumber() const { return number; }
    s32     GetLot() const { return lot; }
    void    SetFlagBit(u32 bit, u32 on);                      // bits 0..3; others do nothing
    u32     GetFlagBit(u32 bit) const;                        // 0 or 1; 0 for others

    s32     number;
    s32     lot;
    std::vector<u32> members;
    u32     flags = 0;
    std::vector<std::pair<u32, u32>> messages;                // stand-in: every message handed to it
};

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
    // The first family with the number; for 1, when there is none and scenario flag A of the game flow is
    // set, the family of the current lot.
    Family* GetFamilyByNumber(s32 number) const;
    Family* GetFamilyForLot(s32 lot) const;               // lots up to 12 skip family 1; null when none
    void    RefreshHouseholdFlags() { ++householdRefreshes; }

    std::vector<Neighbor*> neighbors;
    std::vector<Family*> families;
    s32     currentLot = 0;
    u32     householdRefreshes = 0;                       // stand-in: RefreshHouseholdFlags calls

    // Stand-in only: the events passed, in order.
    std::vector<WantFearEvent> passedOnLot;
};

extern Neighborhood* gNeighborhood;
