// Stand-in for create-a-character's progress family: a family whose 'FAMI' chunk id is its number with bit
// 0x4000 set, so that a load tells it from a plain family, and which keeps the household's flag table.
//
// `FamilyFlagTable` holds two bits an entry in six categories of 32, 208, 24, 32, 32 and 128 entries
// (category 2: one entry per house, set while the house's intro camera is still to be shown); `Test` and
// `Set` act on the second of the two bits; an index or category out of range tests false and sets nothing.
// The behaviour trees read categories 2 and 4 through operand scopes 40 and 41.
//
// It keeps the household's inventory (household/inventory.h), saved with it: its record is the family's
// own fields followed by the inventory's stored form, the front of the whole progress record (the flag
// table, goals and unlocks that follow it there are not saved yet). A load whose inventory runs past the
// record fails the record.
//
// It also keeps the household's goal lists (`GoalList`): goal sets 0 and up, each a number of goals that are
// complete or not; completing a goal of set 1 unlocks the catalogue items of the goal's index
// (`CakProgress::UnlockItem`).
//
// Create-a-character sits above the world; until it is built, this one adds no progress of its own: its
// four progress queries answer 0 like a plain family's, its aspiration points are what a caller set, its
// flag table starts clear, its goal sets are the ones a test gives, none of them is saved, and an unlock is
// only recorded. Application thread only.
#pragma once

#include <vector>

#include "household/inventory.h"
#include "simulator/core/recon.h"
#include "simulator/core/reconlimits.h"
#include "simulator/world/family.h"
#include "base/e_ring.h"

class FamilyFlagTable {
public:
    static constexpr s32 kCategoryCount = 6;
    static constexpr s32 kCategorySizes[kCategoryCount] = {32, 208, 24, 32, 32, 128};

    static s32 GetCount(s32 category)               // 0 for a category out of range
    {
        return category >= 0 && category < kCategoryCount ? kCategorySizes[category] : 0;
    }
    bool Test(s32 category, s32 index) const
    {
        const u8* entry = Entry(category, index);
        return entry && (*entry & kTestedBit) != 0;
    }
    void Set(s32 category, s32 index, bool value)
    {
        u8* entry = const_cast<u8*>(Entry(category, index));
        if (entry)
            *entry = u8(value ? *entry | kTestedBit : *entry & ~kTestedBit);
    }

private:
    static constexpr u8 kTestedBit = 0x2;
    static constexpr s32 kTotal = 32 + 208 + 24 + 32 + 32 + 128;

    const u8* Entry(s32 category, s32 index) const
    {
        if (index < 0 || index >= GetCount(category))
            return nullptr;
        s32 first = 0;
        for (s32 c = 0; c < category; ++c)
            first += kCategorySizes[c];
        return &mEntries[first + index];
    }

    u8 mEntries[kTotal] = {};
};

// The household's goal sets; a set or index out of range counts no goal, tests incomplete and marks nothing.
class GoalList {
public:
    s32  GetCount(s32 set) const { return set >= 0 && set < s32(sets.size()) ? s32(sets[size_t(set)].size()) : 0; }
    bool IsComplete(s32 set, s32 index) const
    {
        return index >= 0 && index < GetCount(set) && sets[size_t(set)][size_t(index)] != 0;
    }
    void MarkComplete(s32 set, s32 index)
    {
        if (index >= 0 && index < GetCount(set))
            sets[size_t(set)][size_t(index)] = 1;
    }

    std::vector<std::vector<u8>> sets;   // stand-in: a test sizes the sets; 1 marks a complete goal
};

class CakProgress : public Family {
public:
    s32 GetChunkId(s32 number) const override { return number | kProgressChunkBit; }
    FamilyFlagTable* GetFlagTable() override { return &mFlags; }
    GoalList*        GetGoalList() override { return &mGoals; }
    Inventory*       GetInventory() override { return &mInventory; }
    void Stream(Recon& recon, u32 version) override
    {
        Family::Stream(recon, version);
        if (recon.GetError() != 0)
            return;
        if (!mInventory.Stream(recon, version) && recon.GetMode() == Recon::kLoad && recon.GetError() == 0)
            ReconLimits::FailShort(recon);
    }

    // The household's aspiration points. Stand-in: the value last set (not saved), 0 at first.
    s32  GetAspirationPoints() override { return mAspirationPoints; }
    void SetAspirationPoints(s32 points) { mAspirationPoints = points; }

    // Unlocks every catalogue item with that id. Stand-in: records the id.
    static void UnlockItem(s32 itemId) { sUnlockedItems.push_back(itemId); }
    static inline ERing<s32> sUnlockedItems;

private:
    FamilyFlagTable mFlags;
    GoalList        mGoals;
    Inventory       mInventory;
    s32             mAspirationPoints = 0;
};
