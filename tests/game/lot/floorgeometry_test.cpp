// The floors' geometry on its own: the vertex block of a run field by field, the strip's vertex count and
// texture coordinates for whole and half tiles, the vertex spans a room's runs cover, and the colour
// arithmetic of the lighting.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>
#include <vector>

#include "lot/floorgeometry.h"

namespace floorgeometry_test {

// One vertex gathered from the block's separate arrays. The order of the members matters: x to w
// are filled by one copy of 16 bytes and u, v by one of 8, so nothing may come between them.
struct Vertex {
    f32 x, y, z, w;
    u8  rgba[4];
    f32 u, v;
};

// The vertices of a run's block, read back from its arrays.
std::vector<Vertex> Vertices(const FloorRun& run, f32 originX, f32 originY, bool normals, f32* box = nullptr,
                             std::vector<u8>* bytes = nullptr)
{
    const FloorGeometry::Layout layout = FloorGeometry::LayoutFor(run.VertexCount(), normals);
    // The 0xEE fill and the 64 spare bytes make a write past layout.size visible, and show whether
    // padding was really cleared rather than zero by chance.
    std::vector<u8> block(layout.size + 64, 0xEE);
    f32  scratch[6];
    // False tells WriteRun that the box holds nothing yet, so it may be uninitialised; the first
    // test passes such a box and expects the exact bounds of its one run.
    bool set = false;
    FloorGeometry::WriteRun(run, originX, originY, normals, block.data(), box ? box : scratch, &set);
    std::vector<Vertex> out(layout.vertices);
    for (u32 i = 0; i < layout.vertices; ++i) {
        std::memcpy(&out[i].x, &block[layout.positions + 16 * i], 16);
        std::memcpy(out[i].rgba, &block[layout.colours + 4 * i], 4);
        std::memcpy(&out[i].u, &block[layout.uvs + 8 * i], 8);
    }
    if (bytes)
        *bytes = block;
    return out;
}

TEST(FloorGeometry, AWholeRunIsAStripOfPairsAcrossItsColumns)
{
    // Room 1, row 2, columns 4 to 5. Two tiles have three column edges with a near and a far
    // vertex on each, so six vertices. With an origin of 0.5, x and y come out equal to the vertex
    // column and row.
    const FloorRun run{1, 2, 4, 5};
    f32 box[6];
    const std::vector<Vertex> v = Vertices(run, 0.5f, 0.5f, false, box);
    // Each entry is x, y, u, v. The strip alternates near row (v 0) and far row (v 1), and u
    // begins at -1, half of two tiles, growing by 1 a column.
    const f32 expected[6][4] = {{4, 2, -1, 0}, {4, 3, -1, 1}, {5, 2, 0, 0}, {5, 3, 0, 1}, {6, 2, 1, 0}, {6, 3, 1, 1}};
    ASSERT_EQ(v.size(), 6u);
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_EQ(v[i].x, expected[i][0]) << i;
        EXPECT_EQ(v[i].y, expected[i][1]) << i;
        EXPECT_EQ(v[i].z, 0.0f);
        EXPECT_EQ(v[i].w, 0.0f);
        EXPECT_EQ(v[i].u, expected[i][2]) << i;
        EXPECT_EQ(v[i].v, expected[i][3]) << i;
        for (u8 c : v[i].rgba)
            EXPECT_EQ(c, 0x7F);
    }
    // The minimum x, y, z, then the maximum.
    const f32 expectedBox[6] = {4, 2, 0, 6, 3, 0};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(box[i], expectedBox[i]) << i;
}

TEST(FloorGeometry, TheBlockHoldsFourArraysOn32ByteBoundariesNormalsOnlyWhenAsked)
{
    struct Case {
        u32  vertices;
        bool normals;
        u32  colours, uvs, normalsAt, size;
    };
    // The columns after the flag are the offsets of colours, uvs and normals, then the size. The
    // normals offset is given even when there are none, and then equals the size: 192 for six
    // vertices, against a size of 224 once 24 bytes of normals are padded to 32.
    const Case cases[] = {
        {6, false, 96, 128, 192, 192},   // 96 bytes of positions, 24 of colours padded to 32, 48 of uvs to 64
        {6, true, 96, 128, 192, 224},
        {3, true, 64, 96, 128, 160},     // 48 bytes of positions padded to 64
        {8, false, 128, 160, 224, 224},  // every array already a multiple of 32
    };
    for (const Case& c : cases) {
        const FloorGeometry::Layout l = FloorGeometry::LayoutFor(c.vertices, c.normals);
        EXPECT_EQ(l.positions, 0u);
        EXPECT_EQ(l.colours, c.colours) << c.vertices;
        EXPECT_EQ(l.uvs, c.uvs) << c.vertices;
        EXPECT_EQ(l.normals, c.normalsAt) << c.vertices;
        EXPECT_EQ(l.size, c.size) << c.vertices << " " << c.normals;
    }

    std::vector<u8> bytes;
    const FloorRun run{0, 3, 1, 2};
    Vertices(run, 0.0f, 0.0f, true, nullptr, &bytes);
    const FloorGeometry::Layout l = FloorGeometry::LayoutFor(run.VertexCount(), true);
    // A normal is four signed bytes, here pointing straight up: z is 127, the largest value, and
    // the rest are 0.
    for (u32 i = 0; i < l.vertices; ++i) {
        EXPECT_EQ(bytes[l.normals + 4 * i + 0], 0);
        EXPECT_EQ(bytes[l.normals + 4 * i + 1], 0);
        EXPECT_EQ(bytes[l.normals + 4 * i + 2], 127);
        EXPECT_EQ(bytes[l.normals + 4 * i + 3], 0);
    }
    // Six vertices use 24 bytes of colours from offset 96, so bytes 120 to 127 are the padding
    // before the uvs at 128.
    for (u32 at = l.colours + 4 * l.vertices; at < l.uvs; ++at)
        EXPECT_EQ(bytes[at], 0) << "the padding is cleared";
    EXPECT_EQ(bytes[l.size], 0xEE) << "nothing is written past the block";
}

TEST(FloorGeometry, TextureUStartsAtMinusHalfTheTilesAndHalfTilesDropAVertex)
{
    struct Case {
        u8  first, last;
        u32 vertices;
        f32 firstU, lastU;
    };
    // An odd count rounds its half down: three tiles start at -1 and end at 2, while four run from
    // -2 to 2. A whole run has two vertices for each tile plus two, and a half tile at either end
    // takes one away: 8, then 7, then 6 with both ends halved. The texture range is the same with
    // or without halves.
    const Case cases[] = {
        {3, 3, 4, 0, 1},
        {3, 5, 8, -1, 2},
        {3, 6, 10, -2, 2},
        {3 | FloorRun::kHalfNear, 5, 7, -1, 2},
        {3, 5 | FloorRun::kHalfFar, 7, -1, 2},
        {3 | FloorRun::kHalfFar, 5 | FloorRun::kHalfNear, 6, -1, 2},
        {5 | FloorRun::kHalfNear, 5, 3, 0, 1},   // a lone second half at the end of a row
        {5, 3, 0, 0, 0},                         // no tiles: no vertices
    };
    for (const Case& c : cases) {
        const FloorRun run{0, 1, c.first, c.last};
        EXPECT_EQ(run.VertexCount(), c.vertices) << int(c.first) << ".." << int(c.last);
        // A run whose last column lies before its first gives an empty vector, on which front and
        // back would be undefined, so the loop skips the u checks.
        const std::vector<Vertex> v = Vertices(run, 0.0f, 0.0f, false);
        if (v.empty())
            continue;
        EXPECT_EQ(v.front().u, c.firstU) << int(c.first) << ".." << int(c.last);
        EXPECT_EQ(v.back().u, c.lastU) << int(c.first) << ".." << int(c.last);
    }
}

TEST(FloorGeometry, AHalfTileKeepsItsLoneVertexOnTheFlaggedEdge)
{
    struct Case {
        FloorRun run;
        Vertex   lone;          // x, y, u, v checked
        bool     atStart;
    };
    // Near puts the lone vertex on the tile's own row (y 2, v 0), far on the next one (y 3, v 1).
    // A half at the start gives it the left edge, x 5; a half at the end gives it the right edge
    // of column 6, x 7.
    const Case cases[] = {
        {{0, 2, 5 | FloorRun::kHalfNear, 5}, {5, 2, 0, 0, {}, 0, 0}, true},
        {{0, 2, 5 | FloorRun::kHalfFar, 5}, {5, 3, 0, 0, {}, 0, 1}, true},
        {{0, 2, 6, 6 | FloorRun::kHalfNear}, {7, 2, 0, 0, {}, 1, 0}, false},
        {{0, 2, 6, 6 | FloorRun::kHalfFar}, {7, 3, 0, 0, {}, 1, 1}, false},
    };
    for (const Case& c : cases) {
        // One half tile is a single triangle of three vertices. The lone vertex comes first when
        // the half starts the run and last when it ends it, which decides where the pair is found
        // below.
        const std::vector<Vertex> v = Vertices(c.run, 0.5f, 0.5f, false);
        ASSERT_EQ(v.size(), 3u);
        const Vertex& lone = c.atStart ? v.front() : v.back();
        EXPECT_EQ(lone.x, c.lone.x);
        EXPECT_EQ(lone.y, c.lone.y);
        EXPECT_EQ(lone.u, c.lone.u);
        EXPECT_EQ(lone.v, c.lone.v);
        // The pair is the whole edge on the other side of the triangle.
        const Vertex& pairNear = c.atStart ? v[1] : v[0];
        const Vertex& pairFar = c.atStart ? v[2] : v[1];
        EXPECT_EQ(pairNear.x, pairFar.x);
        // The same in all four cases: x 6 is the right edge of column 5 for the start halves and
        // the left edge of column 6 for the end halves.
        EXPECT_EQ(pairNear.x, 6.0f);
        EXPECT_EQ(pairFar.y - pairNear.y, 1.0f);
    }
}

// The vertex (row, column) set of a room's runs, straight from the strips.
std::set<std::pair<u32, u32>> StripSet(const std::vector<FloorRun>& runs)
{
    // A set, because neighbouring runs share vertices and only coverage is compared.
    std::set<std::pair<u32, u32>> out;
    for (const FloorRun& run : runs) {
        u8 rows[200], columns[200];
        const u32 n = FloorGeometry::StripVertices(run, rows, columns, 200);
        for (u32 i = 0; i < n; ++i)
            out.insert({rows[i], columns[i]});
    }
    return out;
}

// The same kind of set from the spans, whose last column is inclusive. Comparing it with StripSet
// shows which vertices the spans miss or add.
std::set<std::pair<u32, u32>> SpanSet(const std::vector<FloorVertexSpan>& spans)
{
    std::set<std::pair<u32, u32>> out;
    for (const FloorVertexSpan& s : spans)
        for (u32 c = s.first; c <= s.last; ++c)
            out.insert({s.row, c});
    return out;
}

std::vector<FloorVertexSpan> Spans(const std::vector<FloorRun>& runs, u32 capacity = 650, bool* full = nullptr)
{
    // Sized to the full capacity for BuildVertexSpans to write into, then cut down to the count it
    // returns.
    std::vector<FloorVertexSpan> out(capacity);
    bool f = false;
    const u32 n = FloorGeometry::BuildVertexSpans(runs.data(), u32(runs.size()), out.data(), capacity, &f);
    out.resize(n);
    if (full)
        *full = f;
    return out;
}

TEST(FloorGeometry, VertexSpansListTheCornersOfARoomsRunsRowByRow)
{
    // Tile row 2 touches vertex rows 2 and 3, and tile columns 4 to 5 touch vertex columns 4 to 6,
    // one more than the tiles in each direction.
    const std::vector<FloorVertexSpan> single = Spans({{1, 2, 4, 5}});
    ASSERT_EQ(single.size(), 2u);
    EXPECT_EQ((std::vector<u32>{single[0].row, single[0].first, single[0].last}), (std::vector<u32>{2, 4, 6}));
    EXPECT_EQ((std::vector<u32>{single[1].row, single[1].first, single[1].last}), (std::vector<u32>{3, 4, 6}));

    struct Case {
        const char*           what;
        std::vector<FloorRun> runs;
        std::vector<std::vector<u32>> spans;
    };
    // Spans come sorted by vertex row, then by column. In the first case vertex row 3 is the far
    // row of columns 4 to 5 and the near row of columns 5 to 7, so 4 to 6 and 5 to 8 join into one
    // span, 4 to 8. Listing it once keeps a shared vertex from appearing twice.
    const Case cases[] = {
        {"adjacent rows share their middle vertex row", {{1, 2, 4, 5}, {1, 3, 5, 7}},
         {{2, 4, 6}, {3, 4, 8}, {4, 5, 8}}},
        {"a gap between rows emits both rows of the first", {{1, 2, 4, 5}, {1, 5, 1, 1}},
         {{2, 4, 6}, {3, 4, 6}, {5, 1, 2}, {6, 1, 2}}},
        {"two runs of one row with a gap", {{1, 2, 1, 2}, {1, 2, 5, 5}}, {{2, 1, 3}, {2, 5, 6}, {3, 1, 3}, {3, 5, 6}}},
        {"touching runs of one row merge", {{1, 2, 1, 2}, {1, 2, 3, 4}}, {{2, 1, 5}, {3, 1, 5}}},
        {"a near half start widens the far vertex row by the column before it", {{1, 2, 4 | FloorRun::kHalfNear, 5}},
         {{2, 4, 6}, {3, 3, 6}}},
        {"a far half start widens the near vertex row by the column before it", {{1, 2, 4 | FloorRun::kHalfFar, 5}},
         {{2, 3, 6}, {3, 4, 6}}},
        {"a half start at column 0 stays at column 0", {{1, 2, 0 | FloorRun::kHalfFar, 1}}, {{2, 0, 2}, {3, 0, 2}}},
        {"a far half end leaves its last column to the far row", {{1, 2, 4, 5 | FloorRun::kHalfFar}},
         {{2, 4, 5}, {3, 4, 6}}},
    };
    for (const Case& c : cases) {
        const std::vector<FloorVertexSpan> got = Spans(c.runs);
        std::vector<std::vector<u32>> flat;
        for (const FloorVertexSpan& s : got)
            flat.push_back({s.row, s.first, s.last});
        EXPECT_EQ(flat, c.spans) << c.what;
    }
}

// Every vertex a strip uses is lit. The only others are on the row a half-tile start widens: the strip starts
// that row at column a + 1, the span at a - 1.
TEST(FloorGeometry, SpansCoverEveryVertexTheStripsUse)
{
    // Each pair of start and end flags is tried with widths 1 to 3. At width 1 both flags land on
    // the same tile, the tightest case.
    const u8 flags[] = {0, FloorRun::kHalfNear, FloorRun::kHalfFar};
    for (u8 start : flags)
        for (u8 end : flags)
            for (u8 width = 1; width <= 3; ++width) {
                // The second and third runs lie in the row after the first, so vertex row 5 has to
                // merge the first run's far edge with the near edges of both.
                const std::vector<FloorRun> runs = {
                    {1, 4, u8(10 | start), u8((10 + width - 1) | end)},
                    {1, 5, 3, u8(3 + width)},
                    {1, 5, u8(12 | end), 13},
                };
                const std::set<std::pair<u32, u32>> spans = SpanSet(Spans(runs));
                const std::set<std::pair<u32, u32>> strips = StripSet(runs);
                std::set<std::pair<u32, u32>> extra;
                for (const auto& vertex : spans)
                    if (!strips.count(vertex))
                        extra.insert(vertex);
                for (const auto& vertex : strips)
                    EXPECT_TRUE(spans.count(vertex)) << "flags " << int(start) << "/" << int(end) << " width "
                                                     << int(width) << ": " << vertex.first << "," << vertex.second;
                // An upper limit, not a list that must occur: another run's strip may use some of
                // these vertices, and then they aren't extra.
                std::set<std::pair<u32, u32>> allowed;
                // The first run starts at column 10 of row 4, the third (with `end` as its start) at 12 of row 5.
                if (start == FloorRun::kHalfFar)
                    allowed = {{4, 9}, {4, 10}};
                else if (start == FloorRun::kHalfNear)
                    allowed = {{5, 9}, {5, 10}};
                // The third run starts at column 12, so its widened row begins at 11 while the
                // strip starts there at 13. A far half widens its near row, 5; a near half its far
                // row, 6.
                if (end == FloorRun::kHalfFar)
                    allowed.insert({{5, 11}, {5, 12}});
                else if (end == FloorRun::kHalfNear)
                    allowed.insert({{6, 11}, {6, 12}});
                for (const auto& vertex : extra)
                    EXPECT_TRUE(allowed.count(vertex)) << "flags " << int(start) << "/" << int(end) << " width "
                                                       << int(width) << ": " << vertex.first << "," << vertex.second;
            }
}

TEST(FloorGeometry, SpansStopWhenTheBufferIsFull)
{
    // Row 2 has two separate runs on two vertex rows, four spans, and row 9 adds two, six in all.
    // A buffer of exactly six isn't reported as full; one of five is, since the last span has no
    // place.
    const std::vector<FloorRun> runs = {{1, 2, 1, 2}, {1, 2, 5, 5}, {1, 9, 1, 1}};
    bool full = false;
    EXPECT_EQ(Spans(runs, 6, &full).size(), 6u);
    EXPECT_FALSE(full);
    const std::vector<FloorVertexSpan> cut = Spans(runs, 5, &full);
    EXPECT_TRUE(full);
    EXPECT_EQ(cut.size(), 5u) << "the spans written before the limit stay";
}

TEST(FloorGeometry, ColourChannelsTruncateAndSaturate)
{
    struct Case {
        f32 bias, scale, sum;
        u8  expected;
    };
    // The channel is bias + scale * sum, clamped to 0 to 255 and cut to an integer without
    // rounding: 10 + 128 * 0.999 = 137.87 gives 137, and 200 + 128 gives 255.
    const Case cases[] = {
        {64.0f, 128.0f, 0.0f, 64},   {64.0f, 128.0f, 0.5f, 128}, {10.0f, 128.0f, 0.999f, 137},
        {200.0f, 128.0f, 1.0f, 255}, {0.0f, 128.0f, 100.0f, 255}, {-5.0f, 0.0f, 0.0f, 0},
        {254.9f, 0.0f, 0.0f, 254},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloorGeometry::ColourChannel(c.bias, c.scale, c.sum), c.expected) << c.bias << " " << c.sum;
}

TEST(FloorGeometry, PointLightsFallOffWithTheEstimateAndFaceTheFloor)
{
    struct Case {
        f32 light[3];
        f32 range;
        f32 column, row;
        f32 expected;
    };
    // The weight is the falloff (range / distance)^2, held to at most 1, times the cosine between
    // the light's direction and straight up. The fifth light is offset by 3, 4 and 12, so its
    // distance is 13: within range 26 the falloff is 1 and the cosine 12/13 remains. The last case
    // has distance zero and must give 0 instead of dividing by it.
    const Case cases[] = {
        {{2, 3, 2}, 4.0f, 2, 3, 1.0f},           // straight above, within range
        {{2, 3, 2}, 1.0f, 2, 3, 0.25f},          // (range / distance)^2
        {{5, 7, 0}, 10.0f, 2, 3, 0.0f},          // level with the floor: no lambert
        {{2, 3, -2}, 10.0f, 2, 3, 0.0f},         // below the floor
        {{5, 7, 12}, 26.0f, 2, 3, 12.0f / 13.0f},
        {{2, 3, 0}, 10.0f, 2, 3, 0.0f},          // at the vertex itself
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FloorGeometry::PointLightWeight(c.light, c.range, c.column, c.row), c.expected, 1e-6f)
            << c.light[0] << "," << c.light[1] << "," << c.light[2];
}

TEST(FloorGeometry, ARunPacksIntoOneWordRoomFirst)
{
    const FloorRun run{5, 12, 3 | FloorRun::kHalfFar, 9 | FloorRun::kHalfNear};
    // A byte each, from the top: room 05, row 0C (12), first column 83, last column 49. The flags
    // sit in the top two bits of a column byte, far as 0x80 and near as 0x40, which leaves six
    // bits, 0 to 63, for the column itself.
    EXPECT_EQ(run.Pack(), 0x050C8349u);
    // Unpacking the literal rather than the result of Pack keeps the two directions independent,
    // so matching errors in both can't cancel out.
    const FloorRun back = FloorRun::Unpack(0x050C8349u);
    EXPECT_EQ(back.room, 5);
    EXPECT_EQ(back.row, 12);
    EXPECT_EQ(back.FirstColumn(), 3u);
    EXPECT_EQ(back.StartFlag(), FloorRun::kHalfFar);
    EXPECT_EQ(back.LastColumn(), 9u);
    EXPECT_EQ(back.EndFlag(), FloorRun::kHalfNear);
}

} // namespace floorgeometry_test
