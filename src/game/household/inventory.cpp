// The household's inventory (see household/inventory.h).
#include "household/inventory.h"

#include <algorithm>
#include <utility>

#include "simulator/core/recon.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"

namespace {

// Keeps the household's counted entries in a fixed array of owned slots. Object entries are found
// by id and sub-key, ingredient entries by subtype and id, and both kinds share FirstFreeSlot, Add
// and Remove. Adding raises the count of a matching entry or takes the first free slot; removing
// the last unit deletes the entry and closes the gap. AddById does not test the catalogue or the
// category limit, so a caller asks CanAddById first. Pointers handed out by the finders are
// borrowed and die when their entry is removed or the inventory is cleared or loaded.
constexpr s16 kSpecialBuyCategory = 512;   // a definition's buy category that makes a special item
constexpr s16 kKindCarried = 4;
constexpr s16 kKindCarriedOther = 15;
constexpr s16 kKindIngredient = 8;

// The default lookup ignores the sub-key. Without a database it answers null, so CanAddById
// refuses new entries but still lets held ones grow.
ObjectType* FindInDatabase(u32 id, u8)
{
    return gObjectDatabase ? gObjectDatabase->FindTypeById(id) : nullptr;
}

Inventory::TypeLookup sTypeLookup = &FindInDatabase;

bool KnownCategory(s32 category)
{
    // Relies on the categories being consecutive numbers from object to special; a new one outside
    // that range would be dropped on load.
    return category >= Inventory::kCategoryObject && category <= Inventory::kCategorySpecial;
}

} // namespace

// ---- InventoryItem ------------------------------------------------------------------------------------------

void InventoryItem::CopyData(u8 out[kDataBytes]) const
{
    out[0] = u8(mCategory);
    out[1] = u8(mCount);
    out[2] = mSubKey;
    out[3] = u8(mSubtype);
    // Shifting fixes the byte order whatever the host's own is: 0x12345678 is written as 78 56 34
    // 12.
    for (u32 i = 0; i < 4; ++i)
        out[4 + i] = u8(mId >> (8 * i));
}

bool InventoryItem::Stream(Recon& recon, u32)
{
    const u32 start = recon.GetPosition();
    // One path serves every mode: on a save these copies carry the fields out, on a load they are
    // overwritten and copied back below. The id is streamed straight into its member.
    s8 bytes[4] = {mCategory, mCount, s8(mSubKey), mSubtype};
    for (s8& byte : bytes)
        recon.StreamBytes(&byte, 1);
    recon.StreamWords(&mId, 1);
    // A packed stream may have moved fewer than the eight bytes an entry takes: it moves on to them, in every
    // mode, so that a save and its load take the same room.
    const u32 moved = recon.GetPosition() - start;
    if (moved < kDataBytes) {
        // Zeros go out as filler on a save; on a load the bytes read here are thrown away.
        u8 skipped[kDataBytes] = {};
        recon.StreamBytes(skipped, kDataBytes - moved);
    }
    if (recon.GetMode() == Recon::kLoad) {
        mCategory = bytes[0];
        // Goes through the setter so that a stored count is brought into range: 120 becomes 99 and
        // -5 becomes 0.
        SetCount(bytes[1]);
        mSubKey = u8(bytes[2]);
        mSubtype = bytes[3];
    }
    return recon.GetError() == 0;
}

s8 InventoryItem::SetCategory(s8 category) { return std::exchange(mCategory, category); }
// The clamp has to come before the narrowing to s8, or a count of 300 would wrap to 44 instead of
// stopping at 99.
s8 InventoryItem::SetCount(s32 count) { return std::exchange(mCount, s8(std::clamp(count, 0, kCountLimit))); }
u8 InventoryItem::SetSubKey(u8 subKey) { return std::exchange(mSubKey, subKey); }
s8 InventoryItem::SetSubtype(s8 subtype) { return std::exchange(mSubtype, subtype); }
u32 InventoryItem::SetId(u32 id) { return std::exchange(mId, id); }

// ---- Inventory ----------------------------------------------------------------------------------------------

void Inventory::SetTypeLookup(TypeLookup lookup) { sTypeLookup = lookup ? lookup : &FindInDatabase; }

bool Inventory::Clear()
{
    for (auto& slot : mSlots)
        slot.reset();
    return true;
}

// The entry can be changed through the answer, but the slot still owns it, so the caller must not
// delete it.
InventoryItem* Inventory::GetSlot(s32 index) const
{
    // A negative index is refused like one above the last slot.
    return index >= 0 && index < kSlotCount ? mSlots[index].get() : nullptr;
}

s32 Inventory::CountItems() const
{
    return s32(std::count_if(std::begin(mSlots), std::end(mSlots), [](const auto& slot) { return slot != nullptr; }));
}

s32 Inventory::CountCategory(s32 category) const
{
    if (!KnownCategory(category))
        return 0;
    // Counts entries, not units: three entries of 99 each count as 3. The category limit is
    // measured this way.
    return s32(std::count_if(std::begin(mSlots), std::end(mSlots),
                             [category](const auto& slot) { return slot && slot->GetCategory() == category; }));
}

s32 Inventory::CountById(u32 id) const
{
    // Sums units over every sub-key: 4 under sub-key 0 and 3 under sub-key 1 give 7.
    s32 total = 0;
    for (const auto& slot : mSlots)
        if (slot && slot->GetId() == id)
            total += slot->GetCount();
    return total;
}

bool Inventory::HasId(u32 id) const
{
    return std::any_of(std::begin(mSlots), std::end(mSlots), [id](const auto& slot) { return slot && slot->GetId() == id; });
}

s32 Inventory::GetItemsOfCategory(s32 category, InventoryItem* out, s32 maximum) const
{
    s32 copied = 0;
    // Entries are copied by value, so changing the copies does not touch the inventory. A null
    // output array gives 0.
    for (const auto& slot : mSlots)
        if (out && copied < maximum && slot && slot->GetCategory() == category)
            out[copied++] = *slot;
    return copied;
}

InventoryItem* Inventory::FindById(u32 id, u8 subKey) const
{
    // Only id and sub-key are compared; the category takes no part.
    for (const auto& slot : mSlots)
        if (slot && slot->GetId() == id && slot->GetSubKey() == subKey)
            return slot.get();
    return nullptr;
}

bool Inventory::CanAddById(u32 id, s32 count, u8 subKey) const
{
    if (id == 0 || count < 1)
        return false;
    // A held entry needs no catalogue lookup and no new slot, only room in its count: with 95
    // held, 4 more fit and 5 do not.
    if (const InventoryItem* entry = FindById(id, subKey))
        return entry->GetCount() + count <= InventoryItem::kCountLimit;
    const ObjectType* type = sTypeLookup(id, subKey);
    if (!type || !type->GetDefinition().GetRecord())
        return false;
    // The limit is tested for the category the definition gives. Three categories of 12 entries
    // add up to the 36 slots.
    if (CountCategory(CategoryOfDefinition(type->GetDefinition())) >= kCategoryLimit)
        return false;
    return count <= InventoryItem::kCountLimit;
}

s32 Inventory::AddById(u32 id, s32 count, u8 subKey)
{
    if (id == 0 || count < 1)
        return 0;
    InventoryItem* entry = FindById(id, subKey);
    if (!entry) {
        const s32 slot = FirstFreeSlot();
        if (slot < 0)
            return 0;
        // The new entry starts with a count of 0, and Add below brings in the units. Its category
        // is object whatever the type's definition says.
        mSlots[slot] = std::make_unique<InventoryItem>(kCategoryObject, subKey, kSubtypeAdded, id);
        entry = mSlots[slot].get();
    }
    return Add(entry, count);
}

s32 Inventory::RemoveById(u32 id, s32 count, u8 subKey) { return Remove(FindById(id, subKey), count); }

InventoryItem* Inventory::FindBySubtypeAndId(s8 subtype, u32 id) const
{
    for (const auto& slot : mSlots)
        if (slot && slot->GetSubtype() == subtype && slot->GetId() == id)
            return slot.get();
    return nullptr;
}

bool Inventory::CanAddIngredient(s8 subtype, u32 id, s32 count) const
{
    if (count < 1)
        return false;
    if (const InventoryItem* entry = FindBySubtypeAndId(subtype, id))
        return entry->GetCount() + count <= InventoryItem::kCountLimit;
    // Only the limits are tested here; AddIngredient also refuses a new entry when its subtype is
    // 0 or no slot is free.
    return CountCategory(kCategoryIngredient) < kCategoryLimit && count <= InventoryItem::kCountLimit;
}

s32 Inventory::AddIngredient(s8 subtype, u32 id, s32 count)
{
    if (count < 1)
        return 0;
    InventoryItem* entry = FindBySubtypeAndId(subtype, id);
    if (!entry) {
        const s32 slot = FirstFreeSlot();
        // These tests apply to a new entry only; a held one is raised even when its category is
        // full.
        if (CountCategory(kCategoryIngredient) >= kCategoryLimit || slot < 0 || subtype == 0)
            return 0;
        mSlots[slot] = std::make_unique<InventoryItem>(kCategoryIngredient, u8(0), subtype, id);
        entry = mSlots[slot].get();
    }
    return Add(entry, count);
}

s32 Inventory::RemoveBySubtypeAndId(s8 subtype, u32 id, s32 count) { return Remove(FindBySubtypeAndId(subtype, id), count); }

InventoryItem* Inventory::NewItemForType(const ObjectType* type)
{
    if (!type || !type->GetDefinition().GetRecord())
        return nullptr;
    const s32 category = CategoryOfDefinition(type->GetDefinition());
    if (!KnownCategory(category))
        return nullptr;
    // The new entry has a count of 0, so the caller sets one. It is not placed in any slot.
    return new InventoryItem(s8(category), 0, kSubtypeForType, type->GetTypeId());
}

s32 Inventory::CategoryOfDefinition(const ObjectDefinition& definition)
{
    // The buy category outranks the kind: a definition of the ingredient kind with this buy
    // category is a special item.
    if (definition.Field16(Objd::kBuyCategory) == kSpecialBuyCategory)
        return kCategorySpecial;
    switch (definition.Field16(Objd::kKind)) {
    case kKindCarried:
    case kKindCarriedOther:
        return kCategoryObject;
    case kKindIngredient:
        return kCategoryIngredient;
    default:
        return 0;
    }
}

bool Inventory::Stream(Recon& recon, u32 version)
{
    const u32 mode = recon.GetMode();
    if (mode != Recon::kLoad && mode != Recon::kSave && mode != Recon::kMeasure)
        return false;
    u8 marker[4] = {'I', 'N', 'V', 0};
    recon.StreamBytes(marker, 4);   // read on a load, never checked

    // Measuring and saving share this path, so they agree on the size. The presence form is
    // written whatever the version. Two entries take 4 + 36 + 2 * 8 = 56 bytes when the stream
    // adds no padding.
    if (mode != Recon::kLoad) {
        for (auto& slot : mSlots) {
            u8 present = slot ? 1 : 0;
            recon.StreamBytes(&present, 1);
            if (slot)
                slot->Stream(recon, version);
        }
        return true;
    }

    Clear();
    bool sound = true;
    // Counts kept entries apart from the stored position, so empty or dropped ones leave no gap:
    // entries stored in slots 0 and 5 land in 0 and 1.
    s32 filled = 0;
    for (s32 i = 0; i < kSlotCount; ++i) {
        std::unique_ptr<InventoryItem> entry;
        if (version >= kSlotFormVersion) {
            u8 present = 0;
            recon.StreamBytes(&present, 1);
            if (present != 1)
                continue;
            entry = std::make_unique<InventoryItem>();
        } else {
            u32 id = 0;
            recon.StreamWords(&id, 1);
            if (id == 0)
                continue;
            // The leading id serves only to tell that an entry follows. The load below then reads
            // all its fields, the id included, over these starting values.
            entry = std::make_unique<InventoryItem>(kCategoryObject, u8(0), kSubtypeAdded, id);
        }
        // The entry's Stream call must stay left of the &&. The other way round, one failure would
        // skip the reads of later entries and leave the stream in the wrong place.
        sound = entry->Stream(recon, version) && sound;
        // Entries of no known category could never be found again: a corrupt save loses them.
        if (KnownCategory(entry->GetCategory()))
            mSlots[filled++] = std::move(entry);
    }
    return sound && recon.GetError() == 0;
}

s32 Inventory::FirstFreeSlot() const
{
    // As occupied slots stay at the front, the index found is also the number of entries.
    for (s32 i = 0; i < kSlotCount; ++i)
        if (!mSlots[i])
            return i;
    return -1;
}

s32 Inventory::Add(InventoryItem* entry, s32 count)
{
    const s32 sum = entry->GetCount() + count;
    entry->SetCount(sum);
    // The answer changes meaning at the limit. With 95 held, adding 3 answers 3; adding 10 stores
    // 99 and answers 6, the part that did not fit.
    return sum > InventoryItem::kCountLimit ? sum - InventoryItem::kCountLimit : count;
}

s32 Inventory::Remove(InventoryItem* entry, s32 count)
{
    if (!entry)
        return 0;
    const s32 held = entry->GetCount();
    // Taking 5 or 9 from a count of 5 deletes the entry and answers 5; taking 2 leaves 3 and
    // answers 2. After the deletion the entry pointer is dead, which is why the count was read
    // first.
    if (held - count < 1) {
        DeleteSlot(SlotOf(entry));
        return held;
    }
    entry->SetCount(held - count);
    return count;
}

s32 Inventory::SlotOf(const InventoryItem* entry) const
{
    // Compares addresses, not keys, so it finds this very entry. The -1 for an entry not held is
    // ignored by DeleteSlot.
    for (s32 i = 0; i < kSlotCount; ++i)
        if (entry && mSlots[i].get() == entry)
            return i;
    return -1;
}

void Inventory::DeleteSlot(s32 slot)
{
    if (slot < 0)
        return;
    // The first move destroys the entry being removed, and each later one fills the slot just
    // emptied, which keeps the order.
    for (s32 i = slot; i + 1 < kSlotCount; ++i)
        mSlots[i] = std::move(mSlots[i + 1]);
    // Needed when the last slot itself is removed, as the loop then does not run.
    mSlots[kSlotCount - 1].reset();
}
