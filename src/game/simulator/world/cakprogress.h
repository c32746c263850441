// The player family record: the neighbourhood's family record of a player's own household, which adds the
// player's progress to a plain family (simulator/world/family.h).
//
// Beside the family's own fields it keeps the household's inventory (household/inventory.h), the unlock
// flags of the body-parts catalogue (household/cakunlockflags.h), 25 signed 16-bit values, the 64-word table
// of unlocked items (`UnlockRegistry`, simulator/world/unlockregistry.h; the behaviour trees read its new
// marks of kinds 2 and 4 through operand scopes 40 and 41, and kind 2 holds one entry per house whose mark
// means that the house's intro camera is still to be shown), a 32-bit flag word, the household's goal lists
// and its aspiration points.
//
// The neighbourhood stores it as a 'FAMI' chunk whose id is the family number with bit 0x4000 set
// (`GetChunkId`); a load of a chunk with that bit makes one of these. Its record, with the family record's
// version v: the family's own fields, the inventory, the table, the unlock flags (from v 16 on; an older
// record resets them), the 25 values as u16 and, from v 18 on, the flag word as a u32 (older: 0). A load
// that runs past the record fails it.
//
// The goal lists and the aspiration points are not stored: the goals are the sets a caller gives (a set of
// goals, each complete or not); completing a goal of set 1 unlocks the catalogue items of the goal's index,
// marked new. Application thread only.
#pragma once

#include <vector>

#include "household/cakunlockflags.h"
#include "household/inventory.h"
#include "simulator/world/family.h"
#include "simulator/world/unlockregistry.h"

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

    std::vector<std::vector<u8>> sets;   // a caller sizes the sets; 1 marks a complete goal
};

class CakProgress : public Family {
public:
    static constexpr s32 kValueCount = 25;
    static constexpr u32 kFirstFlagWordVersion = 18;   // records before it hold no flag word

    explicit CakProgress(s32 familyNumber = -1);
    ~CakProgress() override;

    s32             GetChunkId(s32 number) const override { return number | kProgressChunkBit; }
    void            Reset();                           // the family's values, then every progress field
    void            Stream(Recon& recon, u32 version) override;

    Inventory*      GetInventory() override { return &mInventory; }
    UnlockRegistry* GetTable() override { return &mTable; }
    s32             GetValue(s32 index) const override;               // 0 outside 0..24
    bool            GetValuePointer(s32 index, s16** out) override;   // false with null outside 0..24
    CakUnlockFlags* GetUnlockFlags() override { return &mUnlockFlags; }
    u32             GetFlagWord() const override { return mFlagWord; }
    void            SetFlagWord(u32 value) override { mFlagWord = value; }

    GoalList*       GetGoalList() override { return &mGoals; }
    s32             GetAspirationPoints() override { return mAspirationPoints; }
    void            SetAspirationPoints(s32 points) { mAspirationPoints = points; }

private:
    Inventory       mInventory;
    CakUnlockFlags  mUnlockFlags;
    s16             mValues[kValueCount] = {};
    UnlockRegistry  mTable;
    u32             mFlagWord = 0;
    GoalList        mGoals;
    s32             mAspirationPoints = 0;
};
