// The drawing hosts' reader of shape geometry (tests/support/jot_geometry.h): the triangles of a shape as the
// movie source writes them, and every cut or damaged file refused without a read outside it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "jot_geometry.h"
#include "jot_movie_source.h"

namespace jotgeometry_test {

// Checks SolidTriangles against a small two-shape file built in memory. Every test starts from a
// new copy made by Written, whose shapes answer to the ids 1 and 2 in the order they stand in the
// text. The last two tests follow the file's own offsets, from the word at 28 to the record table,
// then to the item table and the item, and overwrite words there through Put before reading the
// box again.
jotsource::Bytes Written()
{
    jotsource::Parsed parsed;
    std::string problem;
    EXPECT_TRUE(jotsource::Parse(R"(
shape box
  fill 0xFF0000FF 0 0 10 0 10 10 0 10
end
shape dot
  fill 0x80FF0000 1 2 3 4 5 6
end
)", &parsed, &problem)) << problem;
    return jotsource::Geometry(parsed.source);
}

// Stores the highest byte first, as Get reads it: 0x7FFFFFFF goes in as 7F FF FF FF. Neither
// helper checks the range, so all four bytes from the offset must lie inside the buffer.
void Put(jotsource::Bytes& b, u32 at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + u32(i)] = u8(v >> (24 - 8 * i));
}
u32 Get(const jotsource::Bytes& b, u32 at)
{
    return u32(b[at]) << 24 | u32(b[at + 1]) << 16 | u32(b[at + 2]) << 8 | b[at + 3];
}

TEST(JotGeometry, AShapeGivesItsFillsAsFannedTrianglesWithTheirColour)
{
    const jotsource::Bytes geo = Written();
    std::vector<jotgeo::Triangle> box, dot, none;
    ASSERT_TRUE(jotgeo::SolidTriangles(geo.data(), u32(geo.size()), 1, &box));
    // The four corners fan out from the first: (0,0) (10,0) (10,10), then (0,0) (10,10) (0,10).
    // That puts x[1] and y[2] of the second triangle at 10.
    ASSERT_EQ(box.size(), 2u);
    EXPECT_EQ(box[0].colour, 0xFF0000FFu);
    EXPECT_FLOAT_EQ(box[1].x[1], 10);
    EXPECT_FLOAT_EQ(box[1].y[2], 10);
    ASSERT_TRUE(jotgeo::SolidTriangles(geo.data(), u32(geo.size()), 2, &dot));
    ASSERT_EQ(dot.size(), 1u);
    EXPECT_EQ(dot[0].colour, 0x80FF0000u);
    EXPECT_FLOAT_EQ(dot[0].x[2], 5);
    EXPECT_FLOAT_EQ(dot[0].y[2], 6);
    EXPECT_FALSE(jotgeo::SolidTriangles(geo.data(), u32(geo.size()), 3, &none));
    EXPECT_TRUE(none.empty());
}

TEST(JotGeometry, EveryCutOfTheFileIsRefusedOrReadWithin)
{
    const jotsource::Bytes geo = Written();
    for (u32 size = 0; size < geo.size(); ++size) {
        // An exact-size copy, so that the sanitizers see a read past its end.
        std::vector<u8> cut(geo.begin(), geo.begin() + size);
        std::vector<jotgeo::Triangle> out;
        // The empty cut goes in as a null pointer with size 0, and the longest cut is one byte
        // short of the whole file.
        EXPECT_FALSE(jotgeo::SolidTriangles(size ? cut.data() : nullptr, size, 2, &out)) << size;
    }
}

TEST(JotGeometry, DamagedWordsAreRefused)
{
    const jotsource::Bytes good = Written();
    const u32 records = Get(good, 28);
    const u32 table = Get(good, records + 8);           // the box's item table
    const u32 item = Get(good, table);
    struct Case {
        const char* what;
        u32         at;
        u32         value;
    };
    // Each case changes one word of an otherwise good file, so a refusal can come only from that
    // word. A vertex array at size - 8 still starts inside the file but has just 8 bytes left.
    const Case cases[] = {
        {"the header text", 0, 0x4A4F5421},
        {"the record table past the end", 28, 0xFFFFFFF0},
        {"an item table past the end", records + 8, 0x7FFFFFFF},
        {"an item past the end", table, u32(good.size())},
        {"a vertex array past the end", item + 8, u32(good.size()) - 8},
        {"a triangle count past the end", item + 4, 0x10000000},
        {"no vertex array", item + 8, 0},
    };
    for (const Case& c : cases) {
        jotsource::Bytes geo = good;
        Put(geo, c.at, c.value);
        std::vector<jotgeo::Triangle> out;
        EXPECT_FALSE(jotgeo::SolidTriangles(geo.data(), u32(geo.size()), 1, &out)) << c.what;
    }
}

TEST(JotGeometry, ItemsSharingVertexDataCannotAskForMoreTrianglesThanTheFileHolds)
{
    jotsource::Bytes geo = Written();
    const u32 records = Get(geo, 28);
    const u32 item = Get(geo, Get(geo, records + 8));
    // A table of 64 entries, every one the box's item, at the end of the file.
    const u32 table = u32(geo.size());
    geo.resize(geo.size() + 4 * 64, 0);
    for (u32 i = 0; i < 64; ++i)
        Put(geo, table + 4 * i, item);
    Put(geo, records + 4, 64);
    Put(geo, records + 8, table);
    std::vector<jotgeo::Triangle> out;
    // The box gives 2 triangles, so 64 entries would ask for 128, which at 24 bytes each is 3072
    // bytes.
    EXPECT_FALSE(jotgeo::SolidTriangles(geo.data(), u32(geo.size()), 1, &out));
    EXPECT_LE(out.size(), geo.size() / 24);
}

}   // namespace jotgeometry_test
