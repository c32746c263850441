// Character-slot records: the game registry makes four of them in one block at start-up, together with three
// arrays of four 32-bit words and a 256-unit text buffer (`ObjectRecordBlock`). What the slots hold beyond
// their starting state belongs to the registry; here a record is only built, every word 0 and its character
// description set to the defaults of gender 0.
#pragma once

#include "base/e_types.h"
#include "description/kindescription.h"

struct CharacterSlotRecord {
    static constexpr u32 kSlotsPerBlock = 4;

    u16            shortWords[6];
    u32            leadWords[2];
    KinDescription description;
    u32            word;
    u32            values[14];
    u32            trailWord;
    u32            tailWords[4];

    CharacterSlotRecord();

    // The registry's block of `kSlotsPerBlock` records, each built as above; release with `DestroyBlock`.
    static CharacterSlotRecord* CreateBlock();
    static void                 DestroyBlock(CharacterSlotRecord* block);
};

// The registry's block: the four character-slot records, three arrays of four words and a text buffer, all
// 0 but the descriptions. Made once per program run; null when the memory cannot be had.
struct ObjectRecordBlock {
    static constexpr u32 kWordArrays = 3;
    static constexpr u32 kArrayWords = 4;
    static constexpr u32 kTextUnits = 256;

    CharacterSlotRecord* slots;                       // `CharacterSlotRecord::kSlotsPerBlock` records
    u32                  words[kWordArrays][kArrayWords];
    char16_t             text[kTextUnits];

    static ObjectRecordBlock* Create();
    static void               Destroy(ObjectRecordBlock* block);
};
