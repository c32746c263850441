// Pattern lookups (see walllookups.h).
#include "lot/walllookups.h"

namespace {

PatternTable gFloorPatterns = {nullptr, 0, 0};
PatternTable gWallPatterns = {nullptr, 0, 0};

u32 Word(const PatternTable& table, s32 pattern, u32 word)
{
    // Checking `word` against the record length matters as much as the pattern check: without it,
    // a short record would answer with a word of the following one.
    if (!table.words || pattern < 0 || u32(pattern) >= table.count || word >= table.recordWords)
        return 0;
    // With five-word records, word 3 of pattern 2 is at index 13.
    return table.words[u32(pattern) * table.recordWords + word];
}

} // namespace

void WallLookups::SetFloorPatterns(const PatternTable& table) { gFloorPatterns = table; }

// Copies the pointer, not the words, so the array must stay alive while lookups use it.
void WallLookups::SetWallPatterns(const PatternTable& table) { gWallPatterns = table; }

u32 WallLookups::GetFloorPatternShaderId(s32 pattern) { return Word(gFloorPatterns, pattern, kFloorShaderWord); }

u32 WallLookups::GetFloorPatternKind(s32 pattern) { return Word(gFloorPatterns, pattern, kFloorKindWord); }

u32 WallLookups::GetFloorPatternCount() { return gFloorPatterns.words ? gFloorPatterns.count : 0; }

u32 WallLookups::GetWallPaintShaderId(s32 pattern) { return Word(gWallPatterns, pattern, kWallShaderWord); }
