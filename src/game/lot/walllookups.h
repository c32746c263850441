// Pattern lookups: floor and wall pattern numbers to shader ids.
//
// The game registry keeps the floor and wall pattern tables (counted arrays of pattern records, read from
// quick data into words) and hands them here. A floor pattern's shader id is word 3 of its record, a wall
// pattern's paint shader id word 2 (0: no paint); both are ids in the "shaders" resource set. A floor
// pattern's kind is word 4 (kind 10: the pattern draws no floor). A number
// outside the table (negative, at or beyond its count, or no table at all) answers 0, as does a record too
// short to hold the word. Application thread only.
#pragma once

#include "base/e_types.h"

struct PatternTable {
    const u32* words;        // the records one after another
    u32        count;        // records
    u32        recordWords;  // words in one record
};

namespace WallLookups {

constexpr u32 kFloorShaderWord = 3;
constexpr u32 kFloorKindWord = 4;
constexpr u32 kWallShaderWord = 2;

// The tables in use (a null `words` or a zero count: none). The registry owns the words.
void SetFloorPatterns(const PatternTable& table);
void SetWallPatterns(const PatternTable& table);

u32 GetFloorPatternShaderId(s32 pattern);
u32 GetFloorPatternKind(s32 pattern);   // word 4 of the record
u32 GetFloorPatternCount();             // 0 without a table
u32 GetWallPaintShaderId(s32 pattern);

} // namespace WallLookups
