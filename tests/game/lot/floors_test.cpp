// The floors built through the lot level's load: runs from painted tiles, split tiles, outdoor rooms, the
// run budget and the build's limits, the vertex lighting and the draws.
#include "floors_fixture.h"

#include <algorithm>
#include <cstring>

#include "recording_render_device.h"
#include "tile_objects.h"
#include "scene/e_level.h"
#include "scene/e_ordertable.h"
#include "sdk_test.h"

namespace floortest {
namespace floors_test {

// Pattern number that leaves a tile without floor. MakeLot paints pattern 0, so the helpers below
// repaint the whole lot with 255 before a test adds its own tiles.
constexpr u8 kNoFloor = 255;

// Base of most tests here. They call SmallLot first, then paint or split tiles, then MakeRooms,
// then Load, because the load builds the floors from whatever is painted by then.
class FloorBuild : public FloorTest {
protected:
    // An 8 x 8 lot (tiles 1..6 can carry floors) with the patterns given; every tile outdoors, no floor.
    void SmallLot(const std::vector<PatternSpec>& patterns = {{}, {}, {}})
    {
        SetPatterns(patterns);
        MakeLot(8, 8);
        for (s32 x = 0; x < 8; ++x)
            PaintRow(x, 0, 7, kNoFloor, 0);
        // The room lists are reduced to one tile for room 0. This follows the repainting and comes
        // before the test's own painting, so the rooms that MakeRooms sees come from the test's
        // tiles.
        roomTiles.clear();
        roomTiles[0].push_back(TileLocation(0, 0, 1));
    }
};

// A vertex position in the floor plane, where x is the column and y the row, the reverse of the
// (x, y) order used to paint tiles.
struct Position {
    f32 x, y;
};

// Reads the positions out of a run's vertex block. They start at offset 0 with a stride of 16
// bytes, of which the first 8 are copied, so vertex 2 is read from byte 32.
std::vector<Position> Positions(const FloorRunGeometry& g)
{
    std::vector<Position> out(g.vertices);
    for (u32 i = 0; i < g.vertices; ++i)
        std::memcpy(&out[i], g.block + 16 * i, sizeof(Position));
    return out;
}

// Returns the colour bytes of a run, four a vertex with alpha last. Where they start depends on
// the vertex count and on whether the run has normals, so the offset comes from the layout. Six
// vertices give 24 bytes, and vertex v begins at byte 4 * v.
std::vector<u8> Colours(const FloorRunGeometry& g)
{
    const FloorGeometry::Layout l = FloorGeometry::LayoutFor(g.vertices, g.normals != 0);
    return std::vector<u8>(g.block + l.colours, g.block + l.colours + 4 * g.vertices);
}

TEST_F(FloorBuild, AWholeRunBecomesOneBatchOfTheRoomsFloorInTheLevel)
{
    SmallLot();
    PaintRow(2, 4, 5, 1, 1);
    MakeRooms();
    Load();
    EIFloor* floor = EIFloor::FindFloor(1);
    ASSERT_NE(floor, nullptr);
    EXPECT_EQ(EIFloor::GetFloorCount(), 1u) << "rooms without floored tiles get no floor";
    EXPECT_EQ(floor->level, level);
    EXPECT_EQ(level->GetRoomInstance(1), floor) << "the floor stands for its room";
    // Both bits are masked but one is expected, so this also checks that the model bit is clear.
    EXPECT_EQ(floor->flags & (EInstance::kRoomInstance | EInstance::kModel), EInstance::kRoomInstance);
    s32 kind = 0;
    EXPECT_STREQ(floor->GetTypeName(&kind), "I'm an EIFloor obj");
    EXPECT_EQ(kind, 2);
    EXPECT_STREQ(floor->GetClassName(), "EIFloor");

    ASSERT_EQ(BatchCount(floor), 1u);
    const FloorBatch* batch = floor->batches;
    EXPECT_NE(batch->list, nullptr);
    EXPECT_EQ(batch->shader, gShaderSet.FindById(kShaderBase + 1));
    ASSERT_EQ(batch->runCount, 1u);
    const FloorRunGeometry& g = batch->firstRun[0];
    // The run's fields are room, row, first column and last column, the last one inclusive.
    EXPECT_EQ(g.run, (FloorRun{1, 2, 4, 5}.Pack()));
    // N whole tiles in a row take 2N + 2 vertices, here 2 * 2 + 2 = 6.
    ASSERT_EQ(g.vertices, 6u);
    const std::vector<Position> p = Positions(g);
    // The strip zigzags between vertex rows 2 and 3 and moves one column on after each pair. Tiles
    // 4 and 5 therefore reach vertex column 6.
    const Position expected[6] = {{4, 2}, {4, 3}, {5, 2}, {5, 3}, {6, 2}, {6, 3}};
    for (u32 i = 0; i < 6; ++i) {
        EXPECT_EQ(p[i].x, expected[i].x) << i;
        EXPECT_EQ(p[i].y, expected[i].y) << i;
    }
    for (u8 c : Colours(g))
        EXPECT_EQ(c, 0x7F) << "unlit until the level pre-draws the floor";
    // The box holds the three minima, then the three maxima. Its height is zero because the floor
    // is flat.
    const f32 box[6] = {4, 2, 0, 6, 3, 0};
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(floor->bounds[i], box[i]) << i;
    // Spans are counted in vertices, not tiles. One row of tiles touches two vertex rows, so tile
    // row 2 with tiles 4 to 5 gives columns 4 to 6 on rows 2 and 3.
    ASSERT_EQ(floor->spanCount, 2u);
    EXPECT_EQ((std::vector<u32>{floor->spans[0].row, floor->spans[0].first, floor->spans[0].last}),
              (std::vector<u32>{2, 4, 6}));
    EXPECT_EQ((std::vector<u32>{floor->spans[1].row, floor->spans[1].first, floor->spans[1].last}),
              (std::vector<u32>{3, 4, 6}));

    // Starting from -1 shows that Locate writes both results.
    s16 onFloor = -1, room = -1;
    floor->Locate(0, &onFloor, &room);
    EXPECT_EQ(onFloor, 1);
    EXPECT_EQ(room, 1);
}

// Follows one shader's reference count through build, destroy and rebuild: 2, then 1, then 2
// again. A batch that kept its reference would leave the count at 2 after the floors are gone.
TEST_F(FloorBuild, DestroyingTheFloorsTakesThemOutOfTheLevelAndLetsGoOfTheShaders)
{
    SmallLot();
    PaintRow(2, 1, 3, 1, 1);
    PaintRow(3, 1, 3, 2, 1);
    MakeRooms();
    Load();
    EResource* shader = gShaderSet.FindById(kShaderBase + 1);
    ASSERT_NE(shader, nullptr);
    EXPECT_EQ(shader->GetRefCount(), 2u) << "the set's and the batch's";
    ASSERT_NE(EIFloor::FindFloor(1), nullptr);
    EIFloor::DestroyFloors();
    EXPECT_EQ(EIFloor::FindFloor(1), nullptr);
    EXPECT_EQ(EIFloor::GetFloorCount(), 0u);
    EXPECT_FALSE(EIFloor::IsPoolCreated());
    EXPECT_EQ(level->GetRoomInstance(1), nullptr);
    EXPECT_EQ(shader->GetRefCount(), 1u);

    lot->RebuildWallsAndFloors();
    ASSERT_NE(EIFloor::FindFloor(1), nullptr) << "a rebuild builds them again";
    // The two painted rows carry different patterns, so each is a run of its own.
    EXPECT_EQ(RunsOf(EIFloor::FindFloor(1)).size(), 2u);
    EXPECT_EQ(shader->GetRefCount(), 2u);
}

// Row 3 reads: tiles 1 and 2 in pattern 1, tile 3 split from pattern 1 to pattern 2, tiles 4 and 5
// in pattern 2. The first half matches the open run and extends it, and the second half opens the
// next run.
TEST_F(FloorBuild, ASplitTileEndsOneRunWithItsFirstHalfAndStartsTheNextWithItsSecond)
{
    SmallLot();
    PaintRow(3, 1, 2, 1, 1);
    Split(3, 3, 2, 1, 1, 1);   // the half towards x - 1 has pattern 2 and comes second
    PaintRow(3, 4, 5, 2, 1);
    MakeRooms();
    Load();
    EIFloor* floor = EIFloor::FindFloor(1);
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(BatchCount(floor), 2u);
    const FloorBatch* second = floor->batches;   // newest first: pattern 2
    const FloorBatch* first = second->next;
    ASSERT_EQ(first->runCount, 1u);
    ASSERT_EQ(second->runCount, 1u);
    const FloorRunGeometry& a = first->firstRun[0];
    const FloorRunGeometry& b = second->firstRun[0];
    // The half flags are or-ed into a column number: kHalfFar on the last column when a run ends
    // in a first half, kHalfNear on the first column when it starts with a second half.
    EXPECT_EQ(a.run, (FloorRun{1, 3, 1, 3 | FloorRun::kHalfFar}.Pack()));
    EXPECT_EQ(b.run, (FloorRun{1, 3, 3 | FloorRun::kHalfNear, 5}.Pack()));
    // Three whole tiles would take 8 vertices. A half tile at one end drops one of them, which
    // leaves 7.
    EXPECT_EQ(a.vertices, 7u) << "2N + 1 with a whole start";
    EXPECT_EQ(b.vertices, 7u) << "2N + 1 with a whole end";
    // The two triangles share the diagonal from (3, 3) to (4, 4) in vertex terms.
    const std::vector<Position> pa = Positions(a), pb = Positions(b);
    EXPECT_EQ(pa.back().x, 4.0f);
    EXPECT_EQ(pa.back().y, 4.0f);
    EXPECT_EQ(pb.front().x, 3.0f);
    EXPECT_EQ(pb.front().y, 3.0f);
    // Spans follow the room and not the pattern, so the two runs join into columns 1 to 6 on each
    // of the two vertex rows.
    EXPECT_EQ(floor->spanCount, 2u) << "one room span for the whole row";
}

// A split tile's first half is drawn in its own pattern: when it differs from the run open in its row (or no
// run is open, after a tile without floor), the open run ends with the tile before and the first half is a run
// of its own, one triangle.
struct PatternRun {
    // Pattern number as painted, 1 or 2, which Runs works out from the batch's shader.
    u32      pattern;
    FloorRun run;
    // Runs are compared in packed form, so the half flags count as well as the columns.
    bool operator==(const PatternRun& o) const { return pattern == o.pattern && run.Pack() == o.run.Pack(); }
};

class FloorSplitRow : public FloorBuild {
protected:
    // Row 3: tiles 1..2 of pattern `before`, tile 3 split (first the half towards x + 1, pattern 2, then the
    // half towards x - 1, pattern 1), tiles 4..5 of pattern 1; every run of room 1's floor, sorted by pattern
    // and first column.
    std::vector<PatternRun> Runs(u8 before)
    {
        SmallLot();
        PaintRow(3, 1, 2, before, 1);
        Split(3, 3, 1, 1, 2, 1);
        PaintRow(3, 4, 5, 1, 1);
        MakeRooms();
        Load();
        std::vector<PatternRun> runs;
        const EIFloor* floor = EIFloor::FindFloor(1);
        // A run does not record its pattern, so it is taken from the batch: the shader of pattern
        // 2 gives 2 and any other gives 1.
        for (const FloorBatch* b = floor ? floor->batches : nullptr; b; b = b->next)
            for (u32 i = 0; i < b->runCount; ++i)
                runs.push_back({b->shader == gShaderSet.FindById(kShaderBase + 2) ? 2u : 1u,
                                FloorRun::Unpack(b->firstRun[i].run)});
        // Batches come newest first. Sorting makes the expected lists independent of the order in
        // which the batches were built.
        std::sort(runs.begin(), runs.end(), [](const PatternRun& a, const PatternRun& b) {
            return a.pattern != b.pattern ? a.pattern < b.pattern : a.run.FirstColumn() < b.run.FirstColumn();
        });
        return runs;
    }
    static void ExpectRuns(const std::vector<PatternRun>& runs, const std::vector<PatternRun>& expected)
    {
        // A size mismatch returns from here, before the loop could index past the shorter list.
        ASSERT_EQ(runs.size(), expected.size());
        for (size_t i = 0; i < runs.size(); ++i)
            EXPECT_TRUE(runs[i] == expected[i]) << i << ": pattern " << runs[i].pattern << ", run " << std::hex
                                                << runs[i].run.Pack();
        for (const PatternRun& r : runs) {
            // The column getters leave out the half flags, so a run stored as 3 to 3 | kFar
            // matches. A run that starts at 3 and goes on to 5 does not.
            if (r.run.FirstColumn() == 3 && r.run.LastColumn() == 3) {
                EXPECT_EQ(r.run.VertexCount(), 3u) << "the lone first half is one triangle";
            }
        }
    }
    static constexpr u8 kFar = FloorRun::kHalfFar, kNear = FloorRun::kHalfNear;
};

TEST_F(FloorSplitRow, AFirstHalfUnlikeTheOpenRunEndsItAndIsARunOfItsOwnPattern)
{
    // The run of tiles 1 and 2 ends at column 2, because the first half of tile 3 has pattern 2.
    // The second half has pattern 1 again but cannot rejoin that run, so it opens a new one that
    // reaches column 5.
    ExpectRuns(Runs(1), {{1, {1, 3, 1, 2}}, {1, {1, 3, 3 | kNear, 5}}, {2, {1, 3, 3, 3 | kFar}}});
}

TEST_F(FloorSplitRow, AFirstHalfAfterTilesWithoutFloorIsDrawn)
{
    // With tiles 1 and 2 bare there is no run to close, and the first half must still come out as
    // a run. Compared with the previous test, only the run of columns 1 to 2 is gone.
    ExpectRuns(Runs(kNoFloor), {{1, {1, 3, 3 | kNear, 5}}, {2, {1, 3, 3, 3 | kFar}}});
}

TEST_F(FloorBuild, AlternatingPatternsGiveOneRunATileAndOneRoomSpan)
{
    SmallLot();
    // Odd columns get pattern 2 and even ones pattern 1, so no two neighbours can share a run.
    for (s32 y = 1; y <= 6; ++y)
        Paint(2, y, u8(1 + y % 2), 1);
    MakeRooms();
    Load();
    EIFloor* floor = EIFloor::FindFloor(1);
    ASSERT_NE(floor, nullptr);
    const std::vector<FloorRun> runs = RunsOf(floor);
    ASSERT_EQ(runs.size(), 6u);
    for (const FloorRun& r : runs)
        EXPECT_EQ(r.Tiles(), 1u);
    ASSERT_EQ(floor->spanCount, 2u);
    // Tiles 1 to 6 end at vertex column 7. The change of pattern at each tile does not cut the
    // room's span.
    EXPECT_EQ(floor->spans[0].first, 1);
    EXPECT_EQ(floor->spans[0].last, 7);
}

TEST_F(FloorBuild, OutdoorRoomsDrawTheirRunsInRoomZerosFloor)
{
    SmallLot();
    PaintRow(1, 1, 3, 1, 0);
    PaintRow(4, 1, 3, 1, 5);
    PaintRow(5, 2, 3, 1, 5);
    PaintRow(6, 1, 2, 2, 1);
    // Rooms 0 and 5 are the outdoor ones. Room 1 stays indoors and keeps its own floor.
    MakeRooms({0, 5});
    Load();
    EXPECT_EQ(EIFloor::FindFloor(5), nullptr);
    EIFloor* outdoors = EIFloor::FindFloor(0);
    ASSERT_NE(outdoors, nullptr);
    EXPECT_EQ(outdoors->GetMergedRoomCount(), 1u);
    EXPECT_EQ(outdoors->merged[0], 5u);
    u32 fromFive = 0;
    // A merged run keeps its own room number, so room 5's two rows can still be told apart inside
    // room 0's floor.
    for (const FloorRun& r : RunsOf(outdoors))
        fromFive += r.room == 5;
    EXPECT_EQ(fromFive, 2u);
    EIFloor* indoors = EIFloor::FindFloor(1);
    ASSERT_NE(indoors, nullptr);
    EXPECT_EQ(indoors->GetMergedRoomCount(), 0u) << "an indoor room takes no other room's runs";
    EXPECT_EQ(RunsOf(indoors).size(), 1u);
}

// Pattern 2 has the kind that draws no floor. Tiles 3 and 4 use it in the middle of a row that
// belongs to room 1 throughout, so the pattern alone makes the gap.
TEST_F(FloorBuild, PatternsOfTheNoFloorKindAndUnknownRoomsAreLeftOut)
{
    PatternSpec none;
    none.kind = EIFloor::kNoFloorKind;
    SmallLot({{}, {}, none});
    PaintRow(2, 1, 2, 1, 1);
    PaintRow(2, 3, 4, 2, 1);
    PaintRow(2, 5, 6, 1, 1);
    MakeRooms();
    Load();
    EIFloor* floor = EIFloor::FindFloor(1);
    ASSERT_NE(floor, nullptr);
    const std::vector<FloorRun> runs = RunsOf(floor);
    ASSERT_EQ(runs.size(), 2u) << "the kind-10 tiles break the run";
    EXPECT_EQ(floor->spanCount, 4u) << "and the room span: two stretches on each of two vertex rows";
}

// ---- Objects that cover the floor -------------------------------------------------------------------------

class FloorCovering : public FloorBuild {
protected:
    void SetUp() override
    {
        FloorBuild::SetUp();
        objects.Install();
    }
    // The objects are removed before the base class tears down the lot, the reverse of the set-up
    // order.
    void TearDown() override
    {
        objects.Remove();
        FloorBuild::TearDown();
    }

    // An object whose type's definition word 91 holds `word`, standing on the tile.
    void Stand(s32 x, s32 y, u16 word)
    {
        objmtest::TypeSpec spec;
        // The type id varies with the word, so objects with different words in one test do not
        // share a type.
        spec.typeId = 0x700 + word;
        spec.wallFlags = word;
        ASSERT_NE(objects.Stand(x, y, spec), nullptr);
    }

    lottest::TileObjects objects;
};

TEST_F(FloorCovering, ObjectsWithWord91Bits1Or2CoverTheirTile)
{
    SmallLot();
    // Bits 1 and 2 have the values 2 and 4. The last word, 0xFFF9, has every bit set except those
    // two, which shows that no other bit covers a tile.
    const std::pair<u16, bool> cases[] = {{0, false}, {1, false}, {2, true}, {4, true}, {6, true}, {8, false},
                                          {0xFFF9, false}};
    // Each case stands on its own tile of row 1, so an earlier object cannot affect a later
    // answer.
    s32 y = 1;
    for (const auto& [word, covered] : cases) {
        Stand(1, y, word);
        EXPECT_EQ(EIFloor::IsTileCovered(TileLocation(1, y, 1)), covered) << "word " << word;
        ++y;
    }
    EXPECT_FALSE(EIFloor::IsTileCovered(TileLocation(2, 1, 1))) << "no object";
}

TEST_F(FloorCovering, ACoveredTileGetsNoFloorAndBreaksTheRun)
{
    SmallLot();
    PaintRow(2, 1, 5, 1, 1);
    Stand(2, 3, 2);
    Stand(2, 5, 1);   // not a covering object
    // The count needs only the painted tiles and the objects, so it can be taken before the rooms
    // are made and the lot is loaded. It has to agree with the runs built below.
    EXPECT_EQ(EIFloor::CountRuns(), 2u);
    MakeRooms();
    Load();
    const std::vector<FloorRun> runs = RunsOf(EIFloor::FindFloor(1));
    ASSERT_EQ(runs.size(), 2u);
    std::vector<std::pair<u32, u32>> columns;
    for (const FloorRun& r : runs)
        columns.push_back({r.FirstColumn(), r.LastColumn()});
    EXPECT_EQ(columns, (std::vector<std::pair<u32, u32>>{{1, 2}, {4, 5}}));
}

// ---- Budget and limits ------------------------------------------------------------------------------

class FloorLimits : public FloorTest {
protected:
    // A 64 x 64 lot whose first `runs` floorable tiles alternate between patterns 1 and 2 in `room`.
    void Alternating(u32 runs, u16 room = 1)
    {
        SetPatterns({{}, {}, {}});
        MakeLot(64, 64);
        for (s32 x = 0; x < 64; ++x)
            PaintRow(x, 0, 63, kNoFloor, 0);
        roomTiles.clear();
        roomTiles[0].push_back(TileLocation(0, 0, 1));
        // Fills 62 tiles a row from (1, 1) and leaves the edge tiles bare: k = 61 lands on (1, 62)
        // and k = 62 on (2, 1). Neighbours in a row differ in pattern, so each tile is one run and
        // `runs` is the exact run count.
        for (u32 k = 0; k < runs; ++k)
            Paint(s32(1 + k / 62), s32(1 + k % 62), u8(1 + k % 2), room);
    }
};

// The limit is strict: 399 runs pass and 400 do not. No load is needed, as both functions work
// from the painted tiles.
TEST_F(FloorLimits, ThePainterBudgetAllowsFewerThanFourHundredRuns)
{
    const std::pair<u32, bool> cases[] = {{399, true}, {400, false}, {1, true}, {0, true}};
    for (const auto& [runs, allowed] : cases) {
        Alternating(runs);
        EXPECT_EQ(EIFloor::CountRuns(), runs);
        EXPECT_EQ(EIFloor::CanBuildFloors(), allowed) << runs;
    }
}

TEST_F(FloorLimits, TheBuildStopsAtTheSixHundredFortyNinthRun)
{
    Alternating(700);
    MakeRooms();
    Load();
    EIFloor* floor = EIFloor::FindFloor(1);
    ASSERT_NE(floor, nullptr);
    // Of the 700 runs painted, the last 51 are dropped, while the floor under construction
    // survives.
    EXPECT_EQ(RunsOf(floor).size(), 649u);
    EXPECT_EQ(floor->level, level) << "the floor keeps what it built and is added";
}

TEST_F(FloorLimits, TheTwentyFifthFloorIsNotBuilt)
{
    SetPatterns({{}, {}});
    MakeLot(8, 8);
    for (s32 x = 0; x < 8; ++x)
        PaintRow(x, 0, 7, kNoFloor, 0);
    roomTiles.clear();
    roomTiles[0].push_back(TileLocation(0, 0, 1));
    // One tile for each of 26 rooms, six to a row: room 7 is at (2, 1) and room 26 at (5, 2). Room
    // 0 has no floored tile, so it does not use up a place in the pool.
    for (u16 room = 1; room <= 26; ++room)
        Paint(1 + (room - 1) / 6, 1 + (room - 1) % 6, 1, room);
    MakeRooms();
    Load();
    EXPECT_EQ(EIFloor::GetFloorCount(), EIFloor::kPoolFloors);
    EXPECT_NE(EIFloor::FindFloor(24), nullptr);
    EXPECT_EQ(EIFloor::FindFloor(25), nullptr);
    EXPECT_EQ(EIFloor::FindFloor(26), nullptr);
}

// Each room has its own row, so the scan meets room 1, then room 45, then room 2. Room 2 is a
// valid room, and its missing floor shows that the scan stops at the limit instead of skipping one
// room.
TEST_F(FloorLimits, ALightRoomBeyondTheTablesStopsTheScanInOrder)
{
    SetPatterns({{}, {}});
    MakeLot(8, 8);
    for (s32 x = 0; x < 8; ++x)
        PaintRow(x, 0, 7, kNoFloor, 0);
    roomTiles.clear();
    roomTiles[0].push_back(TileLocation(0, 0, 1));
    PaintRow(1, 1, 3, 1, 1);
    PaintRow(2, 1, 3, 1, 45);
    PaintRow(3, 1, 3, 1, 2);
    PaintRow(4, 1, 3, 1, 40 + 256 + 1);   // a room id whose low byte names room 41, not room 1
    MakeRooms();
    Load();
    EXPECT_NE(EIFloor::FindFloor(1), nullptr) << "scanned before the limit";
    EXPECT_EQ(RunsOf(EIFloor::FindFloor(1)).size(), 1u);
    EXPECT_EQ(EIFloor::FindFloor(2), nullptr) << "scanned after it";
    EXPECT_EQ(EIFloor::FindFloor(45), nullptr);
}

TEST_F(FloorLimits, TooManyVertexSpansStopTheFloorsInOrder)
{
    SetPatterns({{}, {}});
    MakeLot(64, 64);
    for (s32 x = 0; x < 64; ++x)
        PaintRow(x, 0, 63, kNoFloor, 0);
    roomTiles.clear();
    roomTiles[0].push_back(TileLocation(0, 0, 1));
    PaintRow(1, 1, 5, 1, 1);
    // Room 2 on every third tile: its spans never touch, two vertex rows of about twenty a row.
    for (s32 x = 3; x < 60; ++x)
        for (s32 y = 1; y < 62; y += 3)
            Paint(x, y, 1, 2);
    // Room 3 is as small as room 1 and would fit by itself, so its absence comes from the stop at
    // room 2.
    PaintRow(61, 1, 5, 1, 3);
    MakeRooms();
    Load();
    EXPECT_NE(EIFloor::FindFloor(1), nullptr);
    EXPECT_EQ(EIFloor::FindFloor(2), nullptr) << "its spans do not fit";
    EXPECT_EQ(EIFloor::FindFloor(3), nullptr) << "nothing after the limit";
}

// ---- Lighting and drawing -----------------------------------------------------------------------------

class FloorLight : public FloorBuild {
protected:
    // Room 1's ambient light at a grey level; the grid rebuilt from the level's lights.
    void RoomAmbient(f32 grey)
    {
        EIAmbLight* light = lot->GetRoomLight(1);
        ASSERT_NE(light, nullptr);
        light->intensity = 1.0f;
        light->colour[0] = light->colour[1] = light->colour[2] = grey;
        // Without the rebuild the grid would still hold the light's values from before this
        // change.
        level->lightGrid.Rebuild(level->instanceList, level->GetRoomCount());
    }
};

// A vertex byte is pass colour times grey times 128, cut off at 255. So 1 * 0.5 gives 64, 1 * 1
// gives 128, and 8 * 0.5 would give 512 and ends at 255.
TEST_F(FloorLight, RoomAmbientAloneGivesEveryVertexHalfItsColour)
{
    struct Case {
        f32 passColour;
        f32 grey;
        u8  expected;
    };
    const Case cases[] = {{1.0f, 0.5f, 64}, {1.0f, 1.0f, 128}, {8.0f, 0.5f, 255}, {1.0f, 0.0f, 0}};
    for (const Case& c : cases) {
        PatternSpec p;
        for (u32 i = 0; i < 3; ++i)
            p.ambient[i] = p.diffuse[i] = c.passColour;
        SmallLot({{}, p});
        PaintRow(2, 1, 4, 1, 1);
        // The split tile brings a half tile into the lighting pass as well, so more than
        // whole-tile strips is checked.
        Split(3, 2, 1, 1, 1, 1);
        PaintRow(3, 3, 3, 1, 1);
        MakeRooms();
        Load();
        RoomAmbient(c.grey);
        EIFloor* floor = EIFloor::FindFloor(1);
        ASSERT_NE(floor, nullptr);
        // The counters keep running across cases, so the values before the pre-draw are subtracted
        // afterwards.
        const u32 flushes = SubGetCallCount("DCFlushRange"), syncs = SubGetCallCount("PPCSync");
        floor->PreDraw();
        const std::vector<FloorRun> runs = RunsOf(floor);
        EXPECT_EQ(SubGetCallCount("DCFlushRange") - flushes, runs.size()) << "one flush a run";
        EXPECT_EQ(SubGetCallCount("PPCSync") - syncs, 1u) << "one sync a lighting pass";
        for (const FloorBatch* b = floor->batches; b; b = b->next)
            for (u32 r = 0; r < b->runCount; ++r) {
                const std::vector<u8> colours = Colours(b->firstRun[r]);
                // Every fourth byte is alpha, which stays at 128 whatever the light.
                for (size_t i = 0; i < colours.size(); ++i)
                    EXPECT_EQ(colours[i], i % 4 == 3 ? 128 : c.expected)
                        << "pass " << c.passColour << " grey " << c.grey << " byte " << i;
            }
        // The next case builds a new lot in the same test. The floors go before the lot they
        // belong to, as in TearDown, and the recorded splits and room tiles are emptied so they do
        // not carry over.
        EIFloor::DestroyFloors();
        lot.reset();
        splits.clear();
        roomTiles.clear();
    }
}

// Locate callback for the test's light: it reports level 1, room 1 whatever it is asked, so the
// light counts for the room under test.
void InRoomOne(u32, s32, s16* floor, s16* room)
{
    *floor = 1;
    *room = 1;
}

TEST_F(FloorLight, PointLightsAddTheirShareAtEachVertex)
{
    SmallLot();
    PaintRow(2, 4, 5, 1, 1);
    MakeRooms();
    Load();
    // With the ambient light at zero, the colours come from the point light alone.
    RoomAmbient(0.0f);
    EIPointLight light;
    light.colour[0] = light.colour[1] = light.colour[2] = 0.5f;
    light.intensity = 1.0f;
    // Very wide beside the one or two units to the vertices, so the expected shares depend on the
    // angle alone.
    light.outerRadius = 400.0f;
    light.locate = InRoomOne;
    const f32 above[3] = {5.0f, 2.0f, 1.0f};   // over vertex (row 2, column 5)
    light.SetPosition(above);
    level->AddListed(&light);
    level->lightGrid.Rebuild(level->instanceList, level->GetRoomCount());
    EIFloor* floor = EIFloor::FindFloor(1);
    ASSERT_NE(floor, nullptr);
    floor->PreDraw();
    const FloorRunGeometry& g = floor->batches->firstRun[0];
    const std::vector<u8> colours = Colours(g);
    // Strip order: (2, 4) (3, 4) (2, 5) (3, 5) (2, 6) (3, 6). Straight below the light the share is 0.5;
    // one vertex away 0.5 / sqrt 2, one diagonal step away 0.5 / sqrt 3 (the light is one unit up).
    const u8 expected[6] = {45, 36, 64, 45, 45, 36};
    for (u32 v = 0; v < 6; ++v) {
        EXPECT_NEAR(colours[4 * v], expected[v], 1) << v;
        EXPECT_EQ(colours[4 * v], colours[4 * v + 2]) << v;
        EXPECT_EQ(colours[4 * v + 3], 128) << v;
    }
    // The light is a local variable, so it must leave the level's list and the grid before the
    // test returns. Otherwise both could still refer to it during TearDown.
    level->UnlinkInstance(&light);
    level->lightGrid.Rebuild(level->instanceList, level->GetRoomCount());
}

// The device calls of a draw, with the material alpha.
class FloorDevice : public RecordingRenderDevice {
public:
    void SetOpacity(f32 opacity) override { opacities.push_back(opacity); }
    std::vector<f32> opacities;
};

TEST_F(FloorLight, RainFadesOnlyThePassesThatBlendAsOneZeroZeroZero)
{
    PatternSpec rain;
    // Pattern 1 gets the blend that rain fades. Pattern 2 keeps the default one and serves as the
    // control.
    rain.blend = {1, 0, 0, 0};
    SmallLot({{}, rain, {}});
    PaintRow(2, 1, 2, 1, 1);
    PaintRow(2, 3, 4, 2, 1);
    MakeRooms();
    Load(8);   // a house whose own rain window never opens
    SetMinute(590);
    lot->Update();
    SetMinute(600);
    lot->StartRain();
    SetMinute(613);
    lot->Update();
    ASSERT_FLOAT_EQ(lot->GetRainIntensity(), 0.4f);
    EIFloor* floor = EIFloor::FindFloor(1);
    ASSERT_NE(floor, nullptr);
    ASSERT_EQ(BatchCount(floor), 2u);

    FloorDevice device;
    floor->DrawTileBatches(&device);
    // The faded pass takes the rain intensity itself as its opacity, 0.4, and not the remainder
    // 0.6.
    EXPECT_EQ(device.opacities, (std::vector<f32>{1.0f, 0.4f})) << "pattern 2's batch first, then pattern 1's";
    u32 lists = 0, flag8 = 0;
    for (const RecordedCall& c : device.GetCalls()) {
        lists += c.op == RecordedCall::kCallList;
        flag8 += c.op == RecordedCall::kDisableStates && c.value == 8;
    }
    EXPECT_EQ(lists, 2u);
    EXPECT_EQ(flag8, 2u);

    // A second device keeps this pass's calls apart from those recorded above.
    FloorDevice pass;
    ERenderContext context;
    context.device = &pass;
    floor->DrawRoomPass(&context);
    std::vector<u32> modes;
    u32 passes = 0, calls = 0;
    for (const RecordedCall& c : pass.GetCalls()) {
        if (c.op == RecordedCall::kSetBlendMode)
            modes.push_back(c.value);
        passes += c.op == RecordedCall::kSetPassState && c.object == nullptr;
        calls += c.op == RecordedCall::kCallList;
    }
    // The recorded value packs the draw mode with its first number from bit 16 up, so (2, 0, 0)
    // reads as 2 << 16.
    EXPECT_EQ(modes, (std::vector<u32>{2u << 16, 0u})) << "draw mode (2, 0, 0), then (0, 0, 0)";
    // The pass state is set once, to null, and both batches' lists are then called under it.
    EXPECT_EQ(passes, 1u) << "no shader pass";
    EXPECT_EQ(calls, 2u);
    EXPECT_TRUE(pass.opacities.empty()) << "the room pass sets no alpha";
}

} // namespace floortest

} // namespace floors_test
