// Stand-in inventory of the lot presentation (see stubs/lotp_inventory_stub.h).
#include "stubs/lotp_inventory_stub.h"

#include <algorithm>

namespace {
// Keeps family inventories as slots of item counts, findable by family id. Each inventory adds its
// own address to this list when constructed and removes it when destroyed, so the list owns
// nothing and holds only living inventories.
std::vector<Inventory*> gInventories;   // newest last
} // namespace

Inventory::Inventory(s32 familyId, s32 slotCount) : familyId(familyId), slotCount(slotCount)
{
    gInventories.push_back(this);
}

Inventory::~Inventory() { gInventories.erase(std::find(gInventories.begin(), gInventories.end(), this)); }

Inventory* Inventory::ForFamily(s32 familyId)
{
    // Searching from the back lets a newer inventory hide an older one with the same family id
    // until it is destroyed.
    for (auto it = gInventories.rbegin(); it != gInventories.rend(); ++it)
        if ((*it)->familyId == familyId)
            return *it;
    return nullptr;
}

s32 Inventory::AddById(s16 objectId, s32 count)
{
    for (Item& item : items) {
        if (count <= 0)
            break;
        if (item.objectId != objectId)
            continue;
        // With one slot holding 90, adding 120 puts 9 here, then 99 and 12 into new slots; with no
        // free slot, 111 is returned.
        const s32 taken = std::min(count, kSlotLimit - item.count);
        item.count += taken;
        count -= taken;
    }
    while (count > 0 && s32(items.size()) < slotCount) {
        const s32 taken = std::min(count, kSlotLimit);
        items.push_back({objectId, taken});
        count -= taken;
    }
    return count;
}

s32 Inventory::RemoveById(s16 objectId, s32 count)
{
    s32 removed = 0;
    for (Item& item : items) {
        if (item.objectId != objectId || removed >= count)
            continue;
        const s32 taken = std::min(count - removed, item.count);
        item.count -= taken;
        removed += taken;
    }
    // Drained slots are erased only after the loop, which keeps its iteration valid and frees them
    // for AddById.
    items.erase(std::remove_if(items.begin(), items.end(), [](const Item& item) { return item.count <= 0; }),
                items.end());
    return removed;
}

bool Inventory::FindById(s16 objectId) const
{
    return std::any_of(items.begin(), items.end(), [objectId](const Item& item) { return item.objectId == objectId; });
}

s32 Inventory::CountById(s16 objectId) const
{
    s32 total = 0;
    for (const Item& item : items)
        total += item.objectId == objectId ? item.count : 0;
    return total;
}
