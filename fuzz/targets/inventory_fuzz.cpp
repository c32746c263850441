// The household inventory: any bytes loaded as its stored form, of the old (ids) or the current (presence
// bytes) version, packed or not, into an inventory that already holds entries (a load clears them). What
// loads keeps its limits (at most 36 entries kept together at the front, counts 0..99, categories 1..3);
// what loads without the stream's error is saved again and must load back to the same entries.
//
// Input: one option byte (bit 0: packed; bit 1: the old version), then the stream.
#include <vector>

#include "fuzz_recon.h"
#include "fuzz_target.h"
#include "household/inventory.h"
#include "simulator/core/recon.h"

namespace {

constexpr u32 kOldVersion = 9;
constexpr u32 kVersion = 10;

std::vector<u8> Take(const Inventory& inventory)
{
    std::vector<u8> entries;
    bool ended = false;
    for (s32 i = 0; i < inventory.GetSlotCount(); ++i) {
        const InventoryItem* item = inventory.GetSlot(i);
        if (!item) {
            ended = true;
            continue;
        }
        if (ended)
            fuzz::Fail("an entry after an empty slot");
        if (item->GetCount() < 0 || item->GetCount() > 99)
            fuzz::Fail("a count outside 0..99");
        if (item->GetCategory() < 1 || item->GetCategory() > 3)
            fuzz::Fail("an entry of no known category");
        u8 data[InventoryItem::kDataBytes];
        item->CopyData(data);
        entries.insert(entries.end(), data, data + InventoryItem::kDataBytes);
    }
    if (inventory.GetSlot(-1) || inventory.GetSlot(inventory.GetSlotCount()))
        fuzz::Fail("a slot outside 0..35");
    return entries;
}

void Input(const u8* data, size_t size)
{
    if (size == 0)
        return;
    const bool packed = (data[0] & 1) != 0;
    const u32 version = (data[0] & 2) ? kOldVersion : kVersion;
    Inventory inventory;
    inventory.AddById(40, 5);
    inventory.AddIngredient(3, 7, 2);
    const s32 error = fuzz::LoadByStream(inventory, data + 1, size - 1, version, packed);
    if (error != 0 && error != kReconErrorShort)
        fuzz::Fail("a load reported a code it does not give");
    const std::vector<u8> loaded = Take(inventory);
    if (error != 0)
        return;
    const fuzz::Bytes saved = fuzz::SaveByStream(inventory, kVersion, packed);
    Inventory again;
    if (fuzz::LoadByStream(again, saved.data(), saved.size(), kVersion, packed) != 0)
        fuzz::Fail("a saved inventory does not load back");
    if (Take(again) != loaded)
        fuzz::Fail("a saved inventory loads back different");
    // Removing every entry leaves nothing behind.
    while (InventoryItem* first = again.GetSlot(0)) {
        const s32 before = again.CountItems();
        if (first->GetCategory() == 2 && first->GetSubtype() != 1)
            again.RemoveBySubtypeAndId(first->GetSubtype(), first->GetId(), 100);
        else
            again.RemoveById(first->GetId(), 100, first->GetSubKey());
        if (again.CountItems() >= before)
            fuzz::Fail("removing the first entry's keys removed nothing");
    }
}

void Seeds(const fuzz::Seeds& out)
{
    Inventory inventory;
    inventory.AddById(0x01020304, 60, 2);
    inventory.AddIngredient(4, 90, 12);
    inventory.AddById(7, 99);
    for (bool packed : {false, true}) {
        fuzz::Bytes input = {u8(packed ? 1 : 0)};
        const fuzz::Bytes saved = fuzz::SaveByStream(inventory, kVersion, packed);
        input.insert(input.end(), saved.begin(), saved.end());
        out.Add(packed ? "inventory-packed" : "inventory", input);
    }
    recontest::LE old;
    old.u8v(2).raw({'I', 'N', 'V', 0});
    for (u32 slot = 0; slot < 36; ++slot) {
        old.u32v(slot % 5 == 1 ? 300 + slot : 0);
        if (slot % 5 == 1)
            old.raw({1, u8(slot), 0, 6}).u32v(300 + slot);
    }
    out.Add("old-ids", old.bytes);
}

} // namespace

const fuzz::Target gFuzzTarget = {.setUp = nullptr, .input = Input, .seeds = Seeds};
