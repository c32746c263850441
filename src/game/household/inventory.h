// The household's inventory: 36 slots of carried things, objects bought or picked up, ingredients for cooking
// and special items.
//
// Each entry (`InventoryItem`) has a category (1 object, 2 ingredient, 3 special item), a count kept in 0..99
// by its setter, a sub-key (the second key of object entries), a subtype (6 for object entries made by
// `AddById`, 1 for entries made by `NewItemForType`, the ingredient type for ingredients) and a 32-bit id.
// Occupied slots stay together at the front: removing an entry moves every later one a slot down. Object
// entries are keyed by (id, sub-key), ingredient entries by (subtype, id); at most 12 entries of a category
// are held.
//
// Stored form (through `Recon`, little-endian, with the household's progress record of version V): the word
// "INV\0"; then for V of 10 or more, per slot a presence byte (1 or 0) and for present entries the four data
// bytes and the u32 id; for V of 9 or less per slot a u32 id, each non-zero one followed by the entry in the
// same form. A load clears the inventory first, keeps each count in 0..99, drops entries of a category other
// than 1..3 and answers false when the stream ran past its buffer. The inventory owns its entries.
// Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"

class ObjectDefinition;
class ObjectType;
class Recon;

class InventoryItem {
public:
    static constexpr u32 kDataBytes = 8;   // category, count, sub-key, subtype, id (also its stored form)
    static constexpr s32 kCountLimit = 99;

    InventoryItem() = default;
    InventoryItem(s8 category, u8 subKey, s8 subtype, u32 id) : mCategory(category), mSubKey(subKey), mSubtype(subtype), mId(id) {}

    // Operations, in slot order.
    virtual void CopyData(u8 out[kDataBytes]) const;   // the data bytes, the id least significant byte first
    virtual bool Stream(Recon& recon, u32 version);    // false when the stream ran past its buffer
    virtual ~InventoryItem() = default;

    s8  GetCategory() const { return mCategory; }
    s8  GetCount() const { return mCount; }
    u8  GetSubKey() const { return mSubKey; }
    s8  GetSubtype() const { return mSubtype; }
    u32 GetId() const { return mId; }
    // Each setter answers the previous value; the count is kept in 0..99.
    s8  SetCategory(s8 category);
    s8  SetCount(s32 count);
    u8  SetSubKey(u8 subKey);
    s8  SetSubtype(s8 subtype);
    u32 SetId(u32 id);

private:
    s8  mCategory = 0;
    s8  mCount = 0;
    u8  mSubKey = 0;
    s8  mSubtype = 0;
    u32 mId = 0;
};

class Inventory {
public:
    static constexpr s32 kSlotCount = 36;
    static constexpr s32 kCategoryLimit = 12;         // entries of one category
    static constexpr s8  kCategoryObject = 1;
    static constexpr s8  kCategoryIngredient = 2;
    static constexpr s8  kCategorySpecial = 3;
    static constexpr s8  kSubtypeAdded = 6;           // object entries made by AddById
    static constexpr s8  kSubtypeForType = 1;         // entries made by NewItemForType
    static constexpr u32 kMarker = 0x00564E49;        // "INV\0" as stored least significant byte first
    static constexpr u32 kSlotFormVersion = 10;       // from this version on: presence bytes

    // The catalogue's object type of (id, sub-key), or null; the default asks the object database by id.
    using TypeLookup = ObjectType* (*)(u32 id, u8 subKey);
    static void SetTypeLookup(TypeLookup lookup);     // null: the default

    Inventory() = default;
    ~Inventory() { Clear(); }
    Inventory(const Inventory&) = delete;
    Inventory& operator=(const Inventory&) = delete;

    bool Clear();                                     // deletes every entry; true
    s32  GetSlotCount() const { return kSlotCount; }
    InventoryItem* GetSlot(s32 index) const;          // null outside 0..35
    s32  CountItems() const;
    s32  CountCategory(s32 category) const;           // 0 for a category other than 1..3
    s32  CountById(u32 id) const;                     // summed over every entry of the id
    bool HasId(u32 id) const;
    s32  GetItemsOfCategory(s32 category, InventoryItem* out, s32 maximum) const;   // the number copied

    // Object entries.
    InventoryItem* FindById(u32 id, u8 subKey = 0) const;
    bool CanAddById(u32 id, s32 count, u8 subKey = 0) const;
    s32  AddById(u32 id, s32 count, u8 subKey = 0);     // see the source for what it answers
    s32  RemoveById(u32 id, s32 count, u8 subKey = 0);  // the count removed

    // Ingredient entries.
    InventoryItem* FindBySubtypeAndId(s8 subtype, u32 id) const;
    bool CanAddIngredient(s8 subtype, u32 id, s32 count) const;
    s32  AddIngredient(s8 subtype, u32 id, s32 count);
    s32  RemoveBySubtypeAndId(s8 subtype, u32 id, s32 count);

    // A new entry for an object type (the caller owns it): null without a definition or when the
    // definition's category is not 1..3.
    static InventoryItem* NewItemForType(const ObjectType* type);
    static s32 CategoryOfDefinition(const ObjectDefinition& definition);   // 0 when none of the three

    bool Stream(Recon& recon, u32 version);

private:
    s32  FirstFreeSlot() const;                       // -1 when full
    s32  Add(InventoryItem* entry, s32 count);        // count into an entry, what AddById answers
    s32  Remove(InventoryItem* entry, s32 count);
    s32  SlotOf(const InventoryItem* entry) const;   // the slot holding the entry, or -1
    void DeleteSlot(s32 slot);

    std::unique_ptr<InventoryItem> mSlots[kSlotCount];
};
