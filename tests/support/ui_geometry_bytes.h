// Movie shape geometry (".geo") written byte by byte, big-endian, for the UI host's tests and its fuzz
// target's seeds. No test framework here.
//
// Layout written: the 44-byte header, the shape table (at 44), then each shape's item table, its item records
// and their vertices, then the pair table and the cache (-1 words covering bitmap numbers up to the largest).
#pragma once

#include <cstring>
#include <vector>

#include "base/e_endian.h"
#include "base/e_types.h"

namespace geotest {

using Bytes = std::vector<u8>;

struct Item {
    u32              kind = 1;
    u32              count = 0;
    u32              colour = 0xFF000000u;
    u32              bitmapCharacter = 0;
    std::vector<f32> floats{};              // the vertex run; none written when empty
    f32              texture[4] = {0.0f, 0.0f, 1.0f, 1.0f};
};

struct Shape {
    u32               character;
    std::vector<Item> items{};
};

struct Pair {
    u32 character;
    u32 bitmap;
};

struct Layout {
    std::vector<Shape> shapes{};
    std::vector<Pair>  pairs{};
};

// Where the writer put things, for tests that spoil one field.
struct Offsets {
    u32 shapeTable = 0;
    std::vector<u32> itemTables{};   // by shape
    std::vector<u32> items{};        // every item in order
    std::vector<u32> vertices{};     // every item's run (0 for none)
    u32 pairTable = 0;
    u32 cache = 0;
};

inline void Put32(Bytes& b, u32 at, u32 v) { EBE::Write32(b.data() + at, v); }

inline u32 FloatBits(f32 f)
{
    u32 v;
    std::memcpy(&v, &f, 4);
    return v;
}

inline Bytes Write(const Layout& layout, Offsets* where = nullptr)
{
    static const char kText[] = "Jot PCGL geometry file\x1A";
    Bytes g(kText, kText + sizeof kText);   // 24 bytes with the zero
    g.resize(44, 0);
    Offsets at;
    auto reserve = [&g](size_t bytes) {
        const u32 offset = u32(g.size());
        g.resize(g.size() + bytes, 0);
        return offset;
    };
    at.shapeTable = layout.shapes.empty() ? 0 : reserve(12 * layout.shapes.size());
    Put32(g, 24, u32(layout.shapes.size()));
    Put32(g, 28, at.shapeTable);
    for (size_t s = 0; s < layout.shapes.size(); ++s) {
        const Shape& shape = layout.shapes[s];
        const u32 record = at.shapeTable + 12 * u32(s);
        const u32 table = shape.items.empty() ? 0 : reserve(4 * shape.items.size());
        at.itemTables.push_back(table);
        Put32(g, record, shape.character);
        Put32(g, record + 4, u32(shape.items.size()));
        Put32(g, record + 8, table);
        for (size_t i = 0; i < shape.items.size(); ++i) {
            const Item& item = shape.items[i];
            const u32 itemAt = reserve(104);
            at.items.push_back(itemAt);
            Put32(g, table + 4 * u32(i), itemAt);
            Put32(g, itemAt, item.kind);
            Put32(g, itemAt + 4, item.count);
            Put32(g, itemAt + 12, item.colour);
            for (u32 k = 16; k < 80; ++k)
                g[itemAt + k] = u8(0xA5);   // not read by the host
            Put32(g, itemAt + 80, item.bitmapCharacter);
            Put32(g, itemAt + 84, 0x5A5A5A5Au);
            for (u32 t = 0; t < 4; ++t)
                Put32(g, itemAt + 88 + 4 * t, FloatBits(item.texture[t]));
            const u32 run = item.floats.empty() ? 0 : reserve(4 * item.floats.size());
            at.vertices.push_back(run);
            Put32(g, itemAt + 8, run);
            for (size_t f = 0; f < item.floats.size(); ++f)
                Put32(g, run + 4 * u32(f), FloatBits(item.floats[f]));
        }
    }
    u32 highest = 0;
    for (const Pair& p : layout.pairs)
        highest = p.bitmap > highest ? p.bitmap : highest;
    at.pairTable = layout.pairs.empty() ? 0 : reserve(8 * layout.pairs.size());
    for (size_t p = 0; p < layout.pairs.size(); ++p) {
        Put32(g, at.pairTable + 8 * u32(p), layout.pairs[p].character);
        Put32(g, at.pairTable + 8 * u32(p) + 4, layout.pairs[p].bitmap);
    }
    at.cache = layout.pairs.empty() ? 0 : reserve(4 * (size_t(highest) + 1));
    for (u32 c = 0; !layout.pairs.empty() && c <= highest; ++c)
        Put32(g, at.cache + 4 * c, 0xFFFFFFFFu);
    Put32(g, 32, u32(layout.pairs.size()));
    Put32(g, 36, at.pairTable);
    Put32(g, 40, at.cache);
    if (where)
        *where = at;
    return g;
}

// An item of `segments` line segments whose floats count up from `base` in steps of 0.5.
inline Item Lines(u32 segments, f32 base)
{
    Item item;
    item.kind = 6;
    item.count = segments;
    item.colour = 0xFF336699u;
    for (u32 f = 0; f < 4 * segments; ++f)
        item.floats.push_back(base + 0.5f * f32(f));
    return item;
}

// An item of kind 4 filled with the bitmap of `character`: one triangle.
inline Item BitmapFill(u32 character)
{
    Item item;
    item.kind = 4;
    item.count = 1;
    item.bitmapCharacter = character;
    item.floats = {0.0f, 0.0f, 10.0f, 0.0f, 0.0f, 10.0f};
    return item;
}

}   // namespace geotest
