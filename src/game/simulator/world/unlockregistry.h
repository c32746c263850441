// The item unlock registry: the player's unlocked and new flags of six kinds of unlockable items, and the
// table of kind-5 items (the object files of the object data) that unlock when the player's score reaches
// their threshold.
//
// The flags are one block of 64 16-bit words (1024 bits), saved with the player's progress record. Item i of
// kind k owns two bits counted from bit 0 of the kind's first word: bit 2i (unlocked) and bit 2i + 1 (new,
// not yet seen by the player); within a word, bit b is 1 << b. Capacities and first words:
//   kind 0: 32 items from word 0, 1: 208 from 31, 2: 24 from 4, 3: 32 from 7, 4: 32 from 11, 5: 128 from 15.
// Any other kind holds no item; an index outside a kind's capacity is ignored (reads answer 0, writes do
// nothing). Words 57 to 63 belong to no item.
//
// The kind-5 table is one for the whole program: `LoadResFileTable` fills it once at game start from the
// "ResFile" element of the "KinsObjects" quick data, at most 128 entries {type id, threshold}; entry i
// describes kind-5 item i and entries beyond the loaded ones are {0, 0}. `UnlockByValue` unlocks every kind-5
// item whose threshold the value (in hundredths) has reached and tells the 2D HUD about the last one, when it
// runs on the Application thread.
//
// Stored form (through the Recon stream): for a record version above 16, the 64 words as 16-bit values;
// version 16 and below stored 39 words of an older layout, which are read and dropped (every flag 0).
#pragma once

#include "base/e_types.h"

class Recon;

class UnlockRegistry {
public:
    static constexpr u32 kWords = 64;
    static constexpr s32 kKinds = 6;
    static constexpr s32 kTableKind = 5;
    static constexpr u32 kTableEntries = 128;
    static constexpr u32 kOldWords = 39;          // the block's size up to version 16
    static constexpr u32 kLastOldVersion = 16;
    static constexpr s32 kNoticeKind = 5;         // the HUD notice of a newly unlocked kind-5 item

    // One kind-5 item: the object type id of its file and the score (in hundreds) that unlocks it.
    struct TableEntry {
        u32 id = 0;
        s16 threshold = 0;
    };

    UnlockRegistry();
    virtual ~UnlockRegistry();

    virtual s32  IndexOfId(u32 id) const;               // the first kind-5 item with that table id, or -1
    virtual void Clear();                               // every flag 0
    virtual s32  Capacity(s32 kind) const;              // 0 for an unknown kind
    virtual s32  CountUnlocked(s32 kind) const;
    virtual u32  IsUnlocked(s32 kind, s32 index) const;
    virtual void Unlock(s32 kind, s32 index);           // sets the unlocked bit, then marks the item new
    virtual void UnlockByValue(s32 value);
    virtual u32  IsNew(s32 kind, s32 index) const;
    virtual void SetNew(s32 kind, s32 index, u32 flag);
    virtual void Stream(Recon& recon, u32 version);

    u16  GetWord(u32 word) const { return word < kWords ? mWords[word] : 0; }

    // Fills the kind-5 table from the object data (see above); an earlier table is replaced.
    static void LoadResFileTable();
    static const TableEntry& GetTableEntry(u32 index);  // {0, 0} outside the table
    static u32  GetTableCount();                        // the entries the last load filled
    static void ForgetResFileTable();                   // empties the table, as before the first load

private:
    // The word and bit of an item's unlocked bit; false for an unknown kind or an index outside it.
    static bool Locate(s32 kind, s32 index, u32* word, u32* bit);
    u32  TestBit(s32 kind, s32 index, u32 offset) const;
    void ChangeBit(s32 kind, s32 index, u32 offset, u32 on);

    u16 mWords[kWords];
};
