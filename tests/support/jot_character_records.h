// Character records as a relocated movie image holds them, for tests of the player's instances: each record
// in console memory from the player's general pool, big-endian, its pointer words console addresses (what
// relocation leaves), its strings behind it. Records live until the block is destroyed, which must happen
// while the player's pools are up. No test framework here.
#pragma once

#include <cstring>
#include <vector>

#include "Jot.h"
#include "base/e_endian.h"
#include "sdk_memory.h"

namespace jottest {

struct EditTextFields {
    float       bounds[4] = {0, 0, 100, 20};
    s32         font = -1;
    s32         alignment = 0;
    u32         colour = 0xFF000000;
    float       fontHeight = 12;
    const char* initialText = nullptr;
    const char* variable = nullptr;
};

class CharacterRecords {
public:
    CharacterRecords() = default;
    CharacterRecords(const CharacterRecords&) = delete;
    CharacterRecords& operator=(const CharacterRecords&) = delete;
    ~CharacterRecords()
    {
        for (void* block : mBlocks)
            JotFree(block);
    }

    // A record of the type with its fields zero (a shape, sprite, button, morph or static text reads no
    // more when placed).
    const u8* Add(u32 type)
    {
        u8* record = Block(0x40);
        EBE::Write32(record, type);
        return record;
    }

    // A shape or static-text record (type 1 or 10) with its bounds {xmin, ymin, xmax, ymax}.
    const u8* AddWithBounds(u32 type, float xmin, float ymin, float xmax, float ymax)
    {
        u8* record = Block(0x40);
        EBE::Write32(record, type);
        const float bounds[4] = {xmin, ymin, xmax, ymax};
        for (u32 i = 0; i < 4; ++i)
            EBE::WriteF32(record + 0x08 + 4 * i, bounds[i]);
        return record;
    }

    const u8* AddEditText(const EditTextFields& f)
    {
        u8* record = Block(0x40);
        EBE::Write32(record, 2);
        for (u32 i = 0; i < 4; ++i)
            EBE::WriteF32(record + 0x08 + 4 * i, f.bounds[i]);
        EBE::Write32(record + 0x18, u32(f.font));
        EBE::Write32(record + 0x1c, u32(f.alignment));
        EBE::Write32(record + 0x20, f.colour);
        EBE::WriteF32(record + 0x24, f.fontHeight);
        EBE::Write32(record + 0x34, Text(f.initialText));
        EBE::Write32(record + 0x38, Text(f.variable));
        return record;
    }

    // A clip-actions record: {count, pointer to 12-byte records {event mask, key code, stream}} with no
    // streams (placement reads the masks only).
    const u8* AddClipActions(const std::vector<u32>& eventMasks)
    {
        const u32 n = u32(eventMasks.size());
        u8* list = Block(8 + 12 * n);
        EBE::Write32(list, n);
        EBE::Write32(list + 4, n ? ToAddr32(list + 8) : 0);
        for (u32 i = 0; i < n; ++i)
            EBE::Write32(list + 8 + 12 * i, eventMasks[i]);
        return list;
    }

private:
    u8* Block(u32 bytes)
    {
        u8* block = static_cast<u8*>(JotAlloc(bytes));
        std::memset(block, 0, bytes);
        mBlocks.push_back(block);
        return block;
    }

    u32 Text(const char* text)
    {
        if (!text)
            return 0;
        u8* copy = Block(u32(std::strlen(text)) + 1);
        std::memcpy(copy, text, std::strlen(text) + 1);
        return ToAddr32(copy);
    }

    std::vector<void*> mBlocks;
};

}   // namespace jottest
