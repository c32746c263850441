// The ".geo" reader: shapes, items and their big-endian floats read into the host's records, pairs and the
// cache, and every file whose offsets, counts, runs or character numbers do not fit refused with one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

#include "heap_test_support.h"
#include "jot_movie_source.h"
#include "ui/framework/host/uishapegeometry.h"
#include "ui_geometry_bytes.h"

namespace uishapegeometry_test {

using geotest::Bytes;

// The fixture owns at most one geometry, the last one a test read through Read. A refused read
// leaves null there, so the teardown runs after accepted and refused files alike.
class ShapeGeometryTest : public heaptest::WithMainHeap {
protected:
    // The result replaces mGeometry without destroying what was there. A test that has read one
    // file successfully must destroy that geometry before it reads the next.
    UIShapeGeometry* Read(const Bytes& b) { return mGeometry = UIShapeGeometry::Read(b.data(), u32(b.size()), "m"); }
    void TearDown() override { UIShapeGeometry::Destroy(mGeometry); }
    UIShapeGeometry* mGeometry = nullptr;
};

// The characters are out of order, 6 before 2, so a highest character of 6 has to come from
// comparing the records and not from taking the last one. Several tests spoil a copy of this file.
geotest::Layout TwoShapes()
{
    geotest::Layout layout;
    layout.shapes.push_back({6, {geotest::Lines(45, 1.25f)}});
    geotest::Item solid;
    solid.count = 2;
    solid.colour = 0x80102030u;
    // Two triangles of three corners with x and y each make 12 floats, which is the vertexFloats
    // the reader must derive from a count of 2.
    solid.floats = {0, 0, 1, 0, 1, 1, 0, 0, 1, 1, 0, 1};
    layout.shapes.push_back({2, {solid}});
    return layout;
}

TEST_F(ShapeGeometryTest, ShapesAndItemsAreReadFieldByFieldWithTheirBigEndianFloats)
{
    ASSERT_NE(Read(geotest::Write(TwoShapes())), nullptr);
    ASSERT_EQ(mGeometry->ShapeCount(), 2u);
    EXPECT_EQ(mGeometry->HighestCharacter(), 6u);
    const UIShapeRecord* six = mGeometry->Shape(0);
    EXPECT_EQ(six->character, 6u);
    ASSERT_EQ(six->itemCount, 1u);
    const UIShapeItem& lines = six->items[0];
    EXPECT_EQ(lines.kind, 6u);
    EXPECT_EQ(lines.count, 45u);
    EXPECT_EQ(lines.colour, 0xFF336699u);
    // A line segment takes two points of two floats, so 45 segments give 45 * 4 = 180 floats.
    ASSERT_EQ(lines.vertexFloats, 180u);
    // The run starts at 1.25 and climbs by 0.5 to 90.75. These values are exact in binary, so
    // plain equality holds and one wrongly swapped or shifted float shows at its index.
    for (u32 f = 0; f < 180; ++f)
        ASSERT_EQ(lines.vertices[f], 1.25f + 0.5f * f32(f)) << f;
    EXPECT_EQ(lines.linkedEntry, UIShapeGeometry::kNoEntry) << "the file's word at 84 is not read";
    const UIShapeItem& solid = mGeometry->Shape(1)->items[0];
    EXPECT_EQ(solid.kind, 1u);
    EXPECT_EQ(solid.colour, 0x80102030u);
    ASSERT_EQ(solid.vertexFloats, 12u);
    EXPECT_EQ(solid.vertices[2], 1.0f);
    EXPECT_EQ(mGeometry->PairCount(), 0u);
}

TEST_F(ShapeGeometryTest, PairsAndATexturedItemAreReadAndTheCacheStartsEmpty)
{
    geotest::Layout layout;
    layout.shapes.push_back({4, {geotest::BitmapFill(12)}});
    // Characters 12 and 13 share bitmap 3. The cache is sized by the highest bitmap number and not
    // by the number of pairs: 3 + 1 = 4 words for three pairs.
    layout.pairs = {{12, 3}, {13, 3}, {14, 1}};
    ASSERT_NE(Read(geotest::Write(layout)), nullptr);
    const UIShapeItem& item = mGeometry->Shape(0)->items[0];
    EXPECT_TRUE(item.IsBitmap());
    EXPECT_EQ(item.bitmapCharacter, 12u);
    EXPECT_EQ(item.texture[2], 1.0f);
    EXPECT_EQ(mGeometry->PairCount(), 3u);
    // FindPair searches by character number and hands back the record in the table itself, so its
    // pointer can be compared with that of Pair(1).
    EXPECT_EQ(mGeometry->FindPair(13), mGeometry->Pair(1));
    EXPECT_EQ(mGeometry->FindPair(20), nullptr);
    EXPECT_EQ(mGeometry->CacheCount(), 4u) << "bitmap numbers 0 to 3";
    for (u32 b = 0; b < 4; ++b)
        EXPECT_EQ(*mGeometry->CacheFor(b), -1);
    // The cache is indexed by bitmap number, and 4 is the first number past its end. The answer
    // there is null, so callers have to check before they dereference.
    EXPECT_EQ(mGeometry->CacheFor(4), nullptr);
    *mGeometry->CacheFor(3) = 7;
    *mGeometry->CacheFor(1) = 7;
    // Two bitmaps hold entry 7 at this point, so the search must go on after its first match and
    // put every word with that entry back to -1.
    mGeometry->ForgetEntry(7);
    EXPECT_EQ(*mGeometry->CacheFor(3), -1);
    EXPECT_EQ(*mGeometry->CacheFor(1), -1);
}

TEST_F(ShapeGeometryTest, AFileWithoutTheHeaderTextIsNoGeometryAndLogsNothing)
{
    Bytes b = geotest::Write(TwoShapes());
    b[4] = 'X';
    heaptest::LogCapture log;
    EXPECT_EQ(Read(b), nullptr);
    // The ten bytes still hold the spoilt one. Both reads fail on the header text, which is
    // silent, unlike the refusals below that log a line.
    EXPECT_EQ(Read(Bytes(b.begin(), b.begin() + 10)), nullptr);
    EXPECT_EQ(log.Text(), "");
}

TEST_F(ShapeGeometryTest, CountsOfZeroOrLessHoldNothing)
{
    Bytes b = geotest::Write(TwoShapes());
    // Counts are signed: 0xFFFFFFFF is -1 and means no shapes. The table offset set next lies far
    // outside the file, so the read succeeds only if the count is looked at first.
    geotest::Put32(b, 24, 0xFFFFFFFFu);
    geotest::Put32(b, 28, 0xFFFFFF00u);   // not read with no shapes
    ASSERT_NE(Read(b), nullptr);
    EXPECT_EQ(mGeometry->ShapeCount(), 0u);
}

// Each case spoils one field of a sound file; every one is refused with one line and no geometry.
TEST_F(ShapeGeometryTest, FilesWhoseOffsetsCountsOrNumbersDoNotFitAreRefused)
{
    geotest::Layout layout = TwoShapes();
    // TwoShapes has no pairs. One is added so that the pair table and the cache exist and can be
    // spoilt.
    layout.pairs = {{12, 3}};
    // The writer reports where it put each table, so a case can hit a field by its offset: a shape
    // record has its character at 0, item count at 4 and item table at 8, with the next record at
    // 12. An item has its count at 4 and its vertex offset at 8.
    geotest::Offsets at;
    const Bytes sound = geotest::Write(layout, &at);
    // Offsets such as size - 8 start inside the file but leave too little room behind them: a
    // shape record alone needs 12 bytes. They catch a check that looks only at where a table
    // starts.
    const u32 size = u32(sound.size());
    // Some of the large counts also overflow a 32-bit size. 0x40000000 segments of 16 bytes are
    // 2^34 bytes, which wraps to 0 and would seem to fit if the product were not checked.
    struct Case {
        const char*                 what;
        std::function<void(Bytes&)> spoil;
    } cases[] = {
        {"header cut short", [](Bytes& b) { b.resize(40); }},
        {"shape table outside", [&](Bytes& b) { geotest::Put32(b, 28, size - 8); }},
        {"shape count too large", [&](Bytes& b) { geotest::Put32(b, 24, 0x7FFFFFFFu); }},
        {"shape table at 0", [&](Bytes& b) { geotest::Put32(b, 28, 0); }},
        {"character 65536", [&](Bytes& b) { geotest::Put32(b, at.shapeTable, 65536); }},
        {"character 2^32-1", [&](Bytes& b) { geotest::Put32(b, at.shapeTable + 12, 0xFFFFFFFFu); }},
        {"item table outside", [&](Bytes& b) { geotest::Put32(b, at.shapeTable + 8, size); }},
        {"item count too large", [&](Bytes& b) { geotest::Put32(b, at.shapeTable + 4, 0x40000000u); }},
        {"item offset 0", [&](Bytes& b) { geotest::Put32(b, at.itemTables[0], 0); }},
        {"item record outside", [&](Bytes& b) { geotest::Put32(b, at.itemTables[1], size - 100); }},
        {"vertex run outside", [&](Bytes& b) { geotest::Put32(b, at.items[0] + 8, size - 16); }},
        {"segment count too large", [&](Bytes& b) { geotest::Put32(b, at.items[0] + 4, 0x40000000u); }},
        {"pair table outside", [&](Bytes& b) { geotest::Put32(b, 36, size - 4); }},
        {"pair count too large", [&](Bytes& b) { geotest::Put32(b, 32, 0x10000000u); }},
        {"cache outside", [&](Bytes& b) { geotest::Put32(b, 40, size - 8); }},
        {"cache at 0", [&](Bytes& b) { geotest::Put32(b, 40, 0); }},
        {"bitmap number beyond the cache", [&](Bytes& b) { geotest::Put32(b, at.pairTable + 4, 0xFFFFFFFFu); }},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh copy, so a refusal can only come from the one field it
        // spoils.
        Bytes b = sound;
        c.spoil(b);
        // A capture made inside the loop holds this case's text alone, which the count of one line
        // break below depends on.
        heaptest::LogCapture log;
        UIShapeGeometry* g = UIShapeGeometry::Read(b.data(), u32(b.size()), "menus/FAM");
        EXPECT_EQ(g, nullptr) << c.what;
        // Normally null. If a spoilt file were accepted by mistake, the expectation above would
        // record it and the geometry would still be freed.
        UIShapeGeometry::Destroy(g);
        EXPECT_NE(log.Text().find("UI: the geometry of menus/FAM is refused"), std::string::npos) << c.what;
        EXPECT_EQ(std::count(log.Text().begin(), log.Text().end(), '\n'), 1) << c.what;
    }
    // The control for the whole table: without it, a fault in the sound file itself would make
    // every case pass.
    EXPECT_NE(Read(sound), nullptr) << "the unspoilt file reads";
}

// The movie writer's geometry (the sample disc's movies) reads as its source describes: one solid item a fill,
// fanned from the fill's first point.
TEST_F(ShapeGeometryTest, TheMovieWritersGeometryReadsBackAsItsSource)
{
    const char* source = "stage 640 448 30 0xFF000000\n"
                         "shape card\n"
                         "  fill 0xE0182848 0 0 240 0 240 56 0 56\n"
                         "  fill 0xFFF0C040 0 52 240 52 240 56\n"
                         "end\n"
                         "movie\n  frame\n    place 1 card\n  end\nend\n";
    jotsource::Parsed parsed;
    std::string why;
    ASSERT_TRUE(jotsource::Parse(source, &parsed, &why)) << why;
    ASSERT_NE(Read(jotsource::Geometry(parsed.source)), nullptr);
    ASSERT_EQ(mGeometry->ShapeCount(), 1u);
    const UIShapeRecord* card = mGeometry->Shape(0);
    EXPECT_EQ(card->character, 1u);
    ASSERT_EQ(card->itemCount, 2u);
    EXPECT_EQ(card->items[0].kind, 1u);
    EXPECT_EQ(card->items[0].count, 2u) << "four points fan into two triangles";
    EXPECT_EQ(card->items[0].colour, 0xE0182848u);
    // A fan of n points gives n - 2 triangles, each starting at the first point: 0,0 240,0 240,56
    // and then 0,0 240,56 0,56.
    const f32 first[12] = {0, 0, 240, 0, 240, 56, 0, 0, 240, 56, 0, 56};
    ASSERT_EQ(card->items[0].vertexFloats, 12u);
    for (u32 f = 0; f < 12; ++f)
        EXPECT_EQ(card->items[0].vertices[f], first[f]) << f;
    EXPECT_EQ(card->items[1].count, 1u);
    EXPECT_EQ(mGeometry->PairCount(), 0u);
}

// Bitmap fills and lines of a movie source read back as the host's bitmap and line items: a bitmap fill's
// rectangle as the two triangles whose corners the texture pattern names (bottom-left, top-left, top-right;
// top-right, bottom-right, bottom-left), its bitmap character and texture floats, and the bitmap paired with
// its own number in a cache of -1 words; a line fill's segments as they are.
TEST_F(ShapeGeometryTest, BitmapFillsAndLinesOfAMovieSourceReadBackAsItsSource)
{
    // The shape uses tile before the bitmap is defined, so names must be resolved after the whole
    // source is read. Characters are numbered in source order, panel 1 and tile 2.
    const char* source = "stage 640 448 30 0xFF000000\n"
                         "shape panel\n"
                         "  bitmapfill tile 0xFFFFFFFF 10 20 138 148 0.25 0.5 0.75 1\n"
                         "  line 0xFF00FF00 0 0 40 0 40 0 40 30\n"
                         "  bitmapfill tile 0x80FFFFFF 0 0 8 8\n"
                         "end\n"
                         "bitmap tile 2 2\n"
                         "  row 0xFFFF0000 0xFF00FF00\n"
                         "  row 0xFF0000FF 0xFFFF0000\n"
                         "end\n"
                         "movie\n  frame\n    place 1 panel\n  end\nend\n";
    jotsource::Parsed parsed;
    std::string why;
    ASSERT_TRUE(jotsource::Parse(source, &parsed, &why)) << why;
    ASSERT_NE(Read(jotsource::Geometry(parsed.source)), nullptr);
    ASSERT_EQ(mGeometry->ShapeCount(), 1u);
    const UIShapeRecord* panel = mGeometry->Shape(0);
    ASSERT_EQ(panel->itemCount, 3u);
    const UIShapeItem& picture = panel->items[0];
    EXPECT_EQ(picture.kind, UIShapeItem::kBitmap);
    EXPECT_EQ(picture.count, 2u);
    EXPECT_EQ(picture.colour, 0xFFFFFFFFu);
    EXPECT_EQ(picture.bitmapCharacter, 2u) << "the bitmap is the second character";
    EXPECT_EQ(picture.linkedEntry, UIShapeGeometry::kNoEntry);
    const f32 texture[4] = {0.25f, 0.5f, 0.75f, 1.0f};
    for (u32 k = 0; k < 4; ++k)
        EXPECT_EQ(picture.texture[k], texture[k]) << k;
    // The rectangle 10 20 138 148 is left, top, right and bottom. Its first triangle is 10,148
    // 10,20 138,20 and its second 138,20 138,148 10,148.
    const f32 corners[12] = {10, 148, 10, 20, 138, 20, 138, 20, 138, 148, 10, 148};
    ASSERT_EQ(picture.vertexFloats, 12u);
    for (u32 f = 0; f < 12; ++f)
        EXPECT_EQ(picture.vertices[f], corners[f]) << f;
    const UIShapeItem& lines = panel->items[1];
    EXPECT_EQ(lines.kind, UIShapeItem::kLines);
    EXPECT_EQ(lines.count, 2u);
    EXPECT_EQ(lines.colour, 0xFF00FF00u);
    const f32 segments[8] = {0, 0, 40, 0, 40, 0, 40, 30};
    ASSERT_EQ(lines.vertexFloats, 8u);
    for (u32 f = 0; f < 8; ++f)
        EXPECT_EQ(lines.vertices[f], segments[f]) << f;
    EXPECT_EQ(panel->items[2].colour, 0x80FFFFFFu);
    const f32 whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
    for (u32 k = 0; k < 4; ++k)
        EXPECT_EQ(panel->items[2].texture[k], whole[k]) << "the whole picture by default";
    // Two fills use tile, but a bitmap gets one pair however often it is drawn.
    ASSERT_EQ(mGeometry->PairCount(), 1u);
    EXPECT_EQ(mGeometry->Pair(0)->character, 2u);
    EXPECT_EQ(mGeometry->Pair(0)->bitmap, 2u);
    // The only bitmap number is 2, yet words 0 and 1 exist as well because the cache is indexed
    // directly.
    ASSERT_EQ(mGeometry->CacheCount(), 3u) << "bitmap numbers 0 to 2";
    for (u32 b = 0; b < 3; ++b)
        EXPECT_EQ(*mGeometry->CacheFor(b), -1) << b;
}

// The writer refuses what it cannot write: a picture of the wrong size or of more than 256 colours, a bitmap fill
// without its rectangle, a line cut short.
TEST_F(ShapeGeometryTest, TheMovieSourceRefusesMalformedBitmapsAndFills)
{
    // The width of 300 is within the allowed 1 to 1024 and the row is complete, so the 300
    // different colours are the only thing wrong.
    std::string many = "bitmap big 300 1\n  row";
    for (u32 i = 0; i < 300; ++i)
        many += " " + std::to_string(0xFF000000u + i);
    many += "\nend\n";
    const struct {
        std::string source;
        const char* problem;
    } cases[] = {
        {"bitmap b 2 2\n  row 1 2\nend\n", "rows of 2"},
        {"bitmap b 2 1\n  row 1 2 3\nend\n", "a bitmap holds rows"},
        {"bitmap b 0 1\nend\n", "each 1 to 1024"},
        {many, "more than 256 colours"},
        {"shape s\n  bitmapfill b 0xFFFFFFFF 0 0 8\nend\nbitmap b 1 1\n  row 1\nend\n", "a bitmapfill wants"},
        {"shape s\n  bitmapfill nothing 0xFFFFFFFF 0 0 8 8\nend\n", "no character is named"},
        {"shape s\n  line 0xFFFFFFFF 0 0 8\nend\n", "a line wants"},
        {"shape s\n  lines 0xFFFFFFFF 0 0 8 8\nend\n", "fill, bitmapfill or line"},
    };
    for (const auto& c : cases) {
        jotsource::Parsed parsed;
        std::string why;
        EXPECT_FALSE(jotsource::Parse(c.source, &parsed, &why)) << c.source;
        // Checking the reason as well as the failure keeps a case from passing because the parser
        // stumbled over something else.
        EXPECT_NE(why.find(c.problem), std::string::npos) << why;
    }
}

// A run shared by two items counts twice: once the runs add up to more than the file holds, it is refused.
TEST_F(ShapeGeometryTest, VertexRunsAddingUpToMoreThanTheFileAreRefused)
{
    geotest::Layout layout;
    layout.shapes.push_back({1, {geotest::Lines(40, 0.0f), geotest::Lines(1, 0.0f)}});
    geotest::Offsets at;
    Bytes b = geotest::Write(layout, &at);
    // The rest of the test depends on this size. A segment takes 16 bytes, so the first run is 40
    // * 16 = 640 bytes: one claim of it plus 16 bytes fits the file, two claims of 1280 do not.
    ASSERT_LT(b.size(), 2u * 640u);
    // The second item now points at the first item's run and claims 16 bytes of it, for a sum of
    // 656.
    geotest::Put32(b, at.items[1] + 8, at.vertices[0]);
    ASSERT_NE(Read(b), nullptr) << "a shared run within the file's size";
    // The next Read overwrites the pointer, so this geometry has to be freed here or it would
    // leak.
    UIShapeGeometry::Destroy(mGeometry);
    mGeometry = nullptr;
    // Each run still lies inside the file on its own. Only the sum of both can reveal the problem.
    geotest::Put32(b, at.items[1] + 4, 40);   // now both claim the 640-byte run
    heaptest::LogCapture log;
    EXPECT_EQ(Read(b), nullptr);
    EXPECT_TRUE(log.Contains("add up to more than the file"));
}

} // namespace uishapegeometry_test
