// The ".geo" reader (see ui/framework/host/uishapegeometry.h).
#include "ui/framework/host/uishapegeometry.h"

#include <cstring>
#include <new>

#include "base/e_endian.h"
#include "memory/e_heap.h"
#include "text/e_log.h"

namespace {

// Floats one element of an item holds: a triangle's three points, a segment's two; other kinds none.
u32 GeometryFloatsPerElement(u32 kind)
{
    // The answer sizes vertex runs in both the checking and the copying pass, so the two must keep
    // getting it from here. Four triangles take 4 * 6 = 24 floats, four segments 4 * 4 = 16. A
    // kind that yields 0 is still kept as an item, only without vertices.
    switch (kind) {
    case UIShapeItem::kSolid:
    case UIShapeItem::kBitmap:
    case UIShapeItem::kBitmapClipped: return 6;
    case UIShapeItem::kLines: return 4;
    default: return 0;
    }
}

// Rounds up to a multiple of 8 so that each array in the block starts where its pointers can be
// stored: 44 becomes 48, and 48 stays 48.
constexpr u64 GeometryAlign(u64 n) { return (n + 7) & ~u64(7); }

// The file's bytes with every read bounded by its size; the first fault is kept for the log line.
class GeometryFile {
public:
    GeometryFile(const u8* bytes, u32 size) : mBytes(bytes), mSize(size) {}

    // The offset is compared first, so the subtraction cannot go below zero, and no sum is formed
    // that could wrap. With a size of 100, offset 96 fits 4 bytes but not 5, and offset 100 fits
    // only 0.
    bool Fits(u64 offset, u64 bytes) const { return offset <= mSize && bytes <= mSize - offset; }
    u32  Word(u32 offset) const { return EBE::Read32(mBytes + offset); }   // callers checked Fits
    f32  Float(u32 offset) const { return EBE::ReadF32(mBytes + offset); }
    u32  Size() const { return mSize; }

    // Returns false so that a check can report and leave in one statement. Read decides by Why(),
    // not by the checks' results, so a refusal that skipped this call would go unnoticed.
    bool Fail(const char* why)
    {
        if (!mWhy)
            mWhy = why;
        return false;
    }
    const char* Why() const { return mWhy; }

private:
    const u8*   mBytes;
    u32         mSize;
    const char* mWhy = nullptr;
};

// What the records need, counted by the checking pass.
struct GeometryCounts {
    u32 shapes = 0;
    u64 items = 0;
    u64 floats = 0;
    u32 pairs = 0;
    u32 cache = 0;
    u32 highestCharacter = 0;
};

// Adds an item's floats to the totals once its record and vertex run are known to lie inside the
// file. An item without a vertex offset, or of a kind without vertices, passes with its count
// unread, and the copying pass gives it none either.
bool CheckItem(GeometryFile& file, u32 item, GeometryCounts* counts)
{
    if (item == 0 || !file.Fits(item, UIShapeGeometry::kItemBytes))
        return file.Fail("an item record lies outside the file");
    const u32 perElement = GeometryFloatsPerElement(file.Word(item));
    const u32 vertices = file.Word(item + 8);
    if (vertices == 0 || perElement == 0)
        return true;
    // Widened before multiplying, because a count near the top of the u32 range times 6 would wrap
    // to a small number and pass the bounds check.
    const u64 floats = u64(file.Word(item + 4)) * perElement;
    if (!file.Fits(vertices, floats * 4))
        return file.Fail("a vertex run lies outside the file");
    counts->floats += floats;
    return true;
}

bool CheckShapes(GeometryFile& file, GeometryCounts* counts)
{
    const s32 shapes = s32(file.Word(24));
    if (shapes <= 0)
        return true;
    const u32 table = file.Word(28);
    if (table == 0 || !file.Fits(table, u64(shapes) * UIShapeGeometry::kShapeBytes))
        return file.Fail("the shape table lies outside the file");
    counts->shapes = u32(shapes);
    for (u32 s = 0; s < u32(shapes); ++s) {
        const u32 record = table + s * UIShapeGeometry::kShapeBytes;
        const u32 character = file.Word(record);
        if (character >= UIShapeGeometry::kCharacterLimit)
            return file.Fail("a shape's character number is 65536 or more");
        if (character > counts->highestCharacter)
            counts->highestCharacter = character;
        const s32 items = s32(file.Word(record + 4));
        // Such a shape stays in the table with no items. Its item-table offset is not looked at,
        // here or in the copying pass, so it may hold anything.
        if (items <= 0)
            continue;
        const u32 itemTable = file.Word(record + 8);
        if (itemTable == 0 || !file.Fits(itemTable, u64(items) * 4))
            return file.Fail("an item table lies outside the file");
        for (u32 i = 0; i < u32(items); ++i)
            if (!CheckItem(file, file.Word(itemTable + 4 * i), counts))
                return false;
        counts->items += u32(items);
    }
    // Shared or overlapping tables and runs are the only way to claim more than the file holds.
    if (counts->items * UIShapeGeometry::kItemBytes > file.Size() || counts->floats * 4 > file.Size())
        return file.Fail("its items and vertices add up to more than the file");
    return true;
}

// Works out the cache's length from the pairs, as the file does not state it: bitmap numbers 3 and
// 7 need words 0 to 7, so 8 words or 32 bytes must fit at the cache offset. Without pairs the
// offset is not checked and the cache stays empty.
bool CheckPairs(GeometryFile& file, GeometryCounts* counts)
{
    const s32 pairs = s32(file.Word(32));
    if (pairs <= 0)
        return true;
    const u32 table = file.Word(36);
    if (table == 0 || !file.Fits(table, u64(pairs) * UIShapeGeometry::kPairBytes))
        return file.Fail("the pair table lies outside the file");
    // Held in 64 bits so that adding 1 to bitmap number 0xFFFFFFFF gives a huge length that is
    // refused, not 0.
    u64 highest = 0;
    for (u32 p = 0; p < u32(pairs); ++p) {
        const u32 bitmap = file.Word(table + p * UIShapeGeometry::kPairBytes + 4);
        if (bitmap > highest)
            highest = bitmap;
    }
    const u32 cache = file.Word(40);
    if (cache == 0 || !file.Fits(cache, (highest + 1) * 4))
        return file.Fail("the bitmap cache lies outside the file");
    counts->pairs = u32(pairs);
    counts->cache = u32(highest + 1);
    return true;
}

} // namespace

// Works in two passes over the same bytes: the first checks every offset and adds up the sizes,
// the second copies into one block of exactly that size. The second pass does no checks of its
// own, so any new field it reads must first be covered by CheckShapes, CheckItem or CheckPairs.
UIShapeGeometry* UIShapeGeometry::Read(const u8* bytes, u32 size, const char* movie)
{
    if (!bytes || size < kTextBytes || std::memcmp(bytes, kText, kTextBytes) != 0)
        return nullptr;
    GeometryFile file(bytes, size);
    GeometryCounts counts;
    if (size < kHeaderBytes)
        file.Fail("the header is cut short");
    else if (CheckShapes(file, &counts))
        CheckPairs(file, &counts);
    if (file.Why()) {
        ELog("UI: the geometry of %s is refused: %s\n", movie ? movie : "?", file.Why());
        return nullptr;
    }

    // One block: the object, the shapes, the items, the pairs, the cache, then the floats.
    const u64 shapesAt = GeometryAlign(sizeof(UIShapeGeometry));
    const u64 itemsAt = GeometryAlign(shapesAt + u64(counts.shapes) * sizeof(UIShapeRecord));
    const u64 pairsAt = GeometryAlign(itemsAt + counts.items * sizeof(UIShapeItem));
    const u64 cacheAt = GeometryAlign(pairsAt + u64(counts.pairs) * sizeof(UIBitmapPair));
    const u64 floatsAt = GeometryAlign(cacheAt + u64(counts.cache) * sizeof(s32));
    const u64 total = floatsAt + counts.floats * sizeof(f32);
    // A total beyond 32 bits is turned down before the cast, which would otherwise cut it to a
    // smaller block than the copying pass fills. It shares the log line with a failed allocation.
    u8* block = total <= 0xFFFFFFFFu ? static_cast<u8*>(EHeap::GetMainHeap()->Alloc(u32(total))) : nullptr;
    if (!block) {
        ELog("UI: no memory for the geometry of %s (%llu bytes)\n", movie ? movie : "?",
             static_cast<unsigned long long>(total));
        return nullptr;
    }
    // The object sits at the very start of the block, which is why Destroy can hand the object's
    // own pointer to Free and release all the arrays with it.
    UIShapeGeometry* g = new (block) UIShapeGeometry();
    g->mShapeCount = counts.shapes;
    g->mShapes = reinterpret_cast<UIShapeRecord*>(block + shapesAt);
    g->mPairCount = counts.pairs;
    g->mPairs = reinterpret_cast<UIBitmapPair*>(block + pairsAt);
    g->mCacheCount = counts.cache;
    g->mCache = reinterpret_cast<s32*>(block + cacheAt);
    g->mHighestCharacter = counts.highestCharacter;
    // Both cursors run on across all shapes, so each shape's items, and each item's floats, are
    // one contiguous stretch of the shared arrays.
    UIShapeItem* nextItem = reinterpret_cast<UIShapeItem*>(block + itemsAt);
    f32* nextFloat = reinterpret_cast<f32*>(block + floatsAt);

    const u32 shapeTable = file.Word(28);
    for (u32 s = 0; s < counts.shapes; ++s) {
        const u32 record = shapeTable + s * kShapeBytes;
        const s32 items = s32(file.Word(record + 4));
        UIShapeRecord& shape = g->mShapes[s];
        shape.character = file.Word(record);
        shape.itemCount = items > 0 ? u32(items) : 0;
        shape.items = shape.itemCount ? nextItem : nullptr;
        for (u32 i = 0; i < shape.itemCount; ++i) {
            const u32 at = file.Word(file.Word(record + 8) + 4 * i);
            UIShapeItem& item = *nextItem++;
            item.kind = file.Word(at);
            item.count = file.Word(at + 4);
            item.colour = file.Word(at + 12);
            item.bitmapCharacter = file.Word(at + 80);
            item.linkedEntry = kNoEntry;
            for (u32 t = 0; t < 4; ++t)
                item.texture[t] = file.Float(at + 88 + 4 * t);
            const u32 vertices = file.Word(at + 8);
            const u32 perElement = GeometryFloatsPerElement(item.kind);
            // The same test as in CheckItem, so the floats copied add up to the number counted.
            // The product cannot wrap here, since a run of that many floats was found to fit in
            // the file.
            item.vertexFloats = vertices && perElement ? item.count * perElement : 0;
            item.vertices = item.vertexFloats ? nextFloat : nullptr;
            for (u32 f = 0; f < item.vertexFloats; ++f)
                *nextFloat++ = file.Float(vertices + 4 * f);
        }
    }
    for (u32 p = 0; p < counts.pairs; ++p) {
        const u32 at = file.Word(36) + p * kPairBytes;
        g->mPairs[p] = {file.Word(at), file.Word(at + 4)};
    }
    // The file's own cache words are not copied; every bitmap number starts with no entry.
    for (u32 c = 0; c < counts.cache; ++c)
        g->mCache[c] = -1;
    return g;
}

void UIShapeGeometry::Destroy(UIShapeGeometry* geometry)
{
    if (!geometry)
        return;
    geometry->~UIShapeGeometry();
    EHeap::GetMainHeap()->Free(geometry);
}

// When a character is listed twice the later pair is not returned, though its bitmap number still
// counted towards the cache's length.
const UIBitmapPair* UIShapeGeometry::FindPair(u32 character) const
{
    for (u32 p = 0; p < mPairCount; ++p)
        if (mPairs[p].character == character)
            return &mPairs[p];
    return nullptr;
}

// Goes through the whole cache without stopping at the first match, since several bitmap numbers
// may hold the same entry.
void UIShapeGeometry::ForgetEntry(s32 entry)
{
    for (u32 c = 0; c < mCacheCount; ++c)
        if (mCache[c] == entry)
            mCache[c] = -1;
}
