// Stand-in for a family's inventory of the lot presentation (`Inventory`): slots of items, each an object id
// and a count of at most 99.
//
// `AddById` fills the slots that hold the id up to 99, then empty slots, and answers what did not fit;
// `RemoveById` takes from the slots of the id, first slot first, empties the slots it drains and answers the
// count it removed; `Clear` empties every slot. The real inventory belongs to the lot presentation and is
// found by the family id of the household; until it comes, an inventory is made for a family id by a test,
// has `slotCount` slots and `ForFamily` finds the one made last for an id. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class Inventory {
public:
    static constexpr s32 kSlotLimit = 99;

    struct Item {
        s16 objectId;
        s32 count;
    };

    explicit Inventory(s32 familyId, s32 slotCount = 16);
    ~Inventory();
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    static Inventory* ForFamily(s32 familyId);   // null: the family has none

    s32  AddById(s16 objectId, s32 count);       // what did not fit
    s32  RemoveById(s16 objectId, s32 count);    // the count removed
    void Clear() { items.clear(); }
    bool FindById(s16 objectId) const;
    s32  CountById(s16 objectId) const;          // summed over the slots

    s32               familyId;
    s32               slotCount;
    std::vector<Item> items;                     // the filled slots, in order
};
