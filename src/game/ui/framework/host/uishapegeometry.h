// A movie's shape geometry (its ".geo" file) read into the host's own records.
//
// The movie package's bytes are read-only and big-endian, and the player keeps a shape's handle in a 32-bit
// word, so the file is read field by field into records in console memory (one block from MainHeap): every
// shape with its items, every item's vertices as host-order floats, the bitmap pairs, and the bitmap cache the
// host fills as it loads bitmaps. The cache and the items' linked bitmap entries live in these records, never
// in the file.
//
// Stored form, big-endian, offsets from the file's start:
//   0   24 bytes: "Jot PCGL geometry file", 0x1A, 0x00
//   24  shape count (s32; 0 or less: none)      28  shape-table offset
//   32  pair count (s32; 0 or less: none)       36  pair-table offset
//   40  bitmap-cache offset (one i32 per bitmap number, -1 in the file)
//   shape record, 12 bytes: {character u32, item count s32, item-table offset}; the item table holds one u32
//     offset per item, none of them 0
//   item record, 104 bytes: {kind, count, vertex offset (0: none), ARGB colour, 64 bytes not read, bitmap
//     character at 80, linked entry at 84 (not read), four texture floats at 88}
//   vertices: kinds 1, 4 and 5 hold count triangles of three (x, y) f32 pairs; kind 6 count segments of four
//     f32 (x0, y0, x1, y1); any other kind's vertices are not read
//   pair, 8 bytes: {character u32, bitmap number u32}
// A file is refused (no geometry, one log line) when any offset, count or vertex run lies outside it, a
// character number is 65,536 or more, or the cache (which covers the bitmap numbers up to the largest one
// in the pairs) does not lie inside it. Its shapes, items and vertex runs may not add up to more bytes than
// the file holds (shared or overlapping runs could otherwise make a small file ask for any amount of
// memory). Application thread only.
#pragma once

#include "base/e_types.h"

struct UIShapeItem {
    static constexpr u32 kSolid = 1;
    static constexpr u32 kBitmap = 4;
    static constexpr u32 kBitmapClipped = 5;
    static constexpr u32 kLines = 6;

    u32        kind;
    u32        count;             // triangles (kinds 1, 4, 5) or segments (kind 6)
    u32        colour;            // ARGB, alpha in the top byte
    u32        bitmapCharacter;   // kinds 4 and 5
    u32        linkedEntry;       // kinds 4 and 5: the bitmap entry the host linked, kNoEntry before
    f32        texture[4];        // kinds 4 and 5
    const f32* vertices;          // host-order floats, null for none
    u32        vertexFloats;      // 6 a triangle, 4 a segment; 0 when there are none

    bool IsBitmap() const { return kind == kBitmap || kind == kBitmapClipped; }
};

struct UIShapeRecord {
    u32          character;
    u32          itemCount;
    UIShapeItem* items;
};

struct UIBitmapPair {
    u32 character;
    u32 bitmap;
};

class UIShapeGeometry {
public:
    static constexpr char kText[] = "Jot PCGL geometry file\x1A";
    static constexpr u32  kTextBytes = 24;            // the text, 0x1A and the zero byte
    static constexpr u32  kHeaderBytes = 44;
    static constexpr u32  kShapeBytes = 12;
    static constexpr u32  kItemBytes = 104;
    static constexpr u32  kPairBytes = 8;
    static constexpr u32  kCharacterLimit = 65536;    // character numbers are below this
    static constexpr u32  kNoEntry = 0xFFFFFFFFu;

    // Null (with one log line naming the movie) when the bytes are no valid geometry file; a file that does
    // not begin with the header text gives null without a line, as a movie without geometry does.
    static UIShapeGeometry* Read(const u8* bytes, u32 size, const char* movie);
    static void             Destroy(UIShapeGeometry* geometry);   // null ignored

    u32                  ShapeCount() const { return mShapeCount; }
    UIShapeRecord*       Shape(u32 index) const { return index < mShapeCount ? &mShapes[index] : nullptr; }
    u32                  PairCount() const { return mPairCount; }
    const UIBitmapPair*  Pair(u32 index) const { return index < mPairCount ? &mPairs[index] : nullptr; }
    const UIBitmapPair*  FindPair(u32 character) const;           // the first in file order, or null
    u32                  CacheCount() const { return mCacheCount; }
    s32*                 CacheFor(u32 bitmap) { return bitmap < mCacheCount ? &mCache[bitmap] : nullptr; }
    void                 ForgetEntry(s32 entry);                  // every cache word naming it becomes -1
    u32                  HighestCharacter() const { return mHighestCharacter; }   // of the shapes; 0 when none

private:
    UIShapeGeometry() = default;

    u32            mShapeCount = 0;
    UIShapeRecord* mShapes = nullptr;
    u32            mPairCount = 0;
    UIBitmapPair*  mPairs = nullptr;
    u32            mCacheCount = 0;
    s32*           mCache = nullptr;
    u32            mHighestCharacter = 0;
};
