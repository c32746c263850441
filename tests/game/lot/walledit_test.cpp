// Wall editing through the lot level's wall set over a real room manager and room build: the build limits
// and meters, faces of a room, removing runs and single edges (a door keeps its wall, a split floor gets its
// half's pattern back) and the run highlight's quad.
#include "walls_fixture.h"

#include <cmath>
#include <cstring>

#include "recording_render_device.h"
#include "tile_objects.h"

namespace walltest {
namespace walledit_test {

class WallEditTest : public WallTest {
protected:
    void SetUp() override
    {
        WallTest::SetUp();
        AddPartShaders();
        AddPlainModels();
    }
    WallSet& Walls()
    {
        EXPECT_NE(lot, nullptr);
        EXPECT_NE(lot->GetWalls(), nullptr);
        return *lot->GetWalls();
    }
    // Walls on all four edges of tile (x, y) of `pattern` (a fence kind makes an outdoor cell).
    void Cell(s32 x, s32 y, u16 pattern = 1)
    {
        for (u32 edge : {TileWalls::kEdge1, TileWalls::kEdge2, TileWalls::kEdge4, TileWalls::kEdge8})
            AddWall(x, y, edge, pattern);
    }
    // `count` wall segments on edge 8 in rows 2, 4, ... of a 64 x 64 lot, every `spacing` tiles from x = 1;
    // spacing 1 makes two long runs a row (one each side), spacing 2 two runs a segment.
    void Segments(u32 count, s32 spacing, u16 pattern = 1)
    {
        MakeLot(64, 64);
        const u32 perRow = 60 / u32(spacing);
        for (u32 i = 0; i < count; ++i)
            AddWall(1 + s32(i % perRow) * spacing, 2 + 2 * s32(i / perRow), TileWalls::kEdge8, pattern);
    }
    // Cells `first` .. `first + count - 1` of a 14 x 24 lot: cell i on tile (2 + 2 (i / 10), 2 + 2 (i % 10)),
    // so that the room build (columns first) finds them in order, each a room of its own.
    void Cells(u32 first, u32 count, u16 pattern = 1)
    {
        for (u32 i = first; i < first + count; ++i)
            Cell(2 + 2 * s32(i / 10), 2 + 2 * s32(i % 10), pattern);
    }
    // `fenced` outdoor cells fenced all round, then one walled cell after them: the only indoor room, whose
    // id is fenced + 1.
    void FencedCellsThenARoom(u32 fenced)
    {
        MakeLot(14, 24);
        Cells(0, fenced, 13);
        Cells(fenced, 1);
    }
};

// ---- Build limits and meters -----------------------------------------------------------------------------

TEST_F(WallEditTest, NineteenRoomsMayBuildAndTwentyAreRefusedWhateverTheWalls)
{
    for (const auto& [rooms, allowed] : {std::pair{19u, 1u}, std::pair{20u, 0u}}) {
        MakeLot(14, 24);
        Cells(0, rooms);
        Load();
        EXPECT_EQ(Walls().CanBuild(0), allowed) << rooms << " rooms";
        EXPECT_EQ(Walls().CanBuild(1), allowed) << rooms << " rooms, fences";
        u32 count = 0, highest = 0;
        WallSet::CountIndoorRooms(&highest, &count);
        EXPECT_EQ(count, rooms) << "the build made one indoor room a cell";
        EXPECT_LT(WallSet::sTileCount, WallSet::kTileLimit);
        EXPECT_LT(WallSet::sRunCount, WallSet::kRunLimit);
    }
}

TEST_F(WallEditTest, AHighestRoomIdOfFortyIsRefusedWhileTheMeterShowsMoreThanOne)
{
    struct Case {
        u32 fenced;
        u32 highest;
        u32 allowed;
    };
    for (const Case& c : {Case{38, 39, 1}, Case{39, 40, 0}}) {
        FencedCellsThenARoom(c.fenced);
        Load();
        EXPECT_EQ(Walls().CanBuild(0), c.allowed) << c.fenced << " fenced cells";
        u32 highest = 0, count = 0;
        WallSet::CountIndoorRooms(&highest, &count);
        EXPECT_EQ(count, 1u) << "fenced cells are outdoors";
        EXPECT_EQ(highest, c.highest);
        u32 meterRooms = 99;
        const f32 meter = WallSet::BuildMeter(&meterRooms);
        EXPECT_EQ(meterRooms, 1u);
        if (c.allowed) {
            EXPECT_EQ(meter, 1.0f) << "a highest id of 39 fills the meter exactly";
        } else {
            EXPECT_GT(meter, 1.0f);
        }
    }
}

TEST_F(WallEditTest, WallTilesAndRunsOfACountingBuildRefuseAtTheirLimits)
{
    struct Case {
        u32 segments;
        s32 spacing;
        u32 tiles;
        u32 runs;
        u32 allowed;
    };
    const Case cases[] = {
        {499, 1, 998, 18, 1},   // nine rows: eight of 60 and one of 19
        {500, 1, 1000, 18, 0},
        {249, 2, 498, 498, 1},
        {250, 2, 500, 500, 0},
    };
    for (const Case& c : cases) {
        Segments(c.segments, c.spacing);
        Load();
        EXPECT_EQ(WallSet::sTileCount, c.tiles) << c.segments;
        EXPECT_EQ(WallSet::sRunCount, c.runs) << c.segments;
        // The counting build sees the same walls as the tile walls stand now, not the last build's counts.
        WallSet::sTileCount = 0;
        WallSet::sRunCount = 0;
        EXPECT_EQ(Walls().CanBuild(0), c.allowed) << c.segments << " segments, spacing " << c.spacing;
        EXPECT_EQ(Walls().CanBuild(1), 1u) << "fences are not limited by wall counts";
    }
}

TEST_F(WallEditTest, TheMeterReadsExactlyOneAtEachLimit)
{
    // 1000 wall tiles and 500 runs of the last build.
    for (const auto& [segments, spacing] : {std::pair{500u, 1}, std::pair{250u, 2}}) {
        Segments(segments, spacing);
        Load();
        EXPECT_EQ(WallSet::BuildMeter(nullptr), 1.0f) << segments << " segments";
    }
    // 20 rooms (ids 1..20).
    MakeLot(14, 24);
    Cells(0, 20);
    Load();
    ASSERT_EQ(Walls().CanBuild(0), 0u);   // the rooms are built
    u32 rooms = 0;
    EXPECT_EQ(WallSet::BuildMeter(&rooms), 1.0f);
    EXPECT_EQ(rooms, 20u);
}

TEST_F(WallEditTest, FencesAreLimitedByTheirEdgesAndTheFenceMeterReadsTheLiveFences)
{
    for (const auto& [fences, allowed] : {std::pair{99u, 1u}, std::pair{100u, 0u}}) {
        Segments(fences, 1, 13);
        const s32 before = EIFenceWall::sFenceCount;
        Load();
        EXPECT_EQ(WallSet::CountFenceEdges(), fences);
        EXPECT_EQ(Walls().CanBuild(1), allowed) << fences << " fences";
        EXPECT_EQ(Walls().CanBuild(0), 1u) << "fences are no wall tiles";
        EXPECT_EQ(EIFenceWall::sFenceCount, before + s32(fences));
        EXPECT_FLOAT_EQ(WallSet::FenceMeter(), f32(EIFenceWall::sFenceCount) / 100.0f);
        lot.reset();
        EXPECT_EQ(EIFenceWall::sFenceCount, before);
    }
}

TEST_F(WallEditTest, ARoomsPiecesAreTheFacesOfItsRuns)
{
    MakeLot(8, 8);
    WalledRoom(1, 3, 1);
    MakeRooms();
    Load();
    EXPECT_EQ(Walls().CountRoomPieces(1), 12u);
    EXPECT_EQ(Walls().CountRoomPieces(0), 12u) << "the outside faces";
    EXPECT_EQ(Walls().CountRoomPieces(5), 0u);
    EXPECT_EQ(lot->CountRoomWalls(1), 12u);
}

// ---- Removal ---------------------------------------------------------------------------------------------

class WallRemoval : public WallEditTest {
protected:
    void SetUp() override
    {
        WallEditTest::SetUp();
        objects.Install();
    }
    void TearDown() override
    {
        objects.Remove();
        WallEditTest::TearDown();
    }

    // An object of category `kind` and type `typeId` on the tile, facing `facing` (eighths of a turn) with
    // blocked-sides word `sides`.
    void Stand(s32 x, s32 y, s16 kind, u32 typeId, s16 facing, s16 sides)
    {
        objmtest::TypeSpec spec;
        spec.typeId = typeId;
        spec.kind = kind;
        recording::RecordingObject* object = objects.Stand(x, y, spec);
        ASSERT_NE(object, nullptr);
        object->SetObjectData(1, facing);
        object->SetObjectData(13, sides);
    }
    bool HasEdge(s32 x, s32 y, u32 edge) const { return WallsAt(x, y).HasEdges(edge); }

    lottest::TileObjects objects;
};

TEST_F(WallRemoval, ARunWhoseMiddleTileHoldsADoorKeepsThatTilesWall)
{
    MakeLot(8, 8);
    for (s32 x = 1; x <= 3; ++x)
        AddWall(x, 3, TileWalls::kEdge8, x == 2 ? 3 : 1);
    Stand(2, 3, WorldObjectImpl::kCategoryPortal, 0x0D00A001, 0, 4);
    MakeRooms();
    Load();
    ASSERT_EQ(Walls().GetRuns(0).size(), 1u);
    EXPECT_EQ(WallSet::RemoveRunWalls(*Walls().GetRuns(0)[0]), 0x0D00A001u) << "the door's type id";
    EXPECT_FALSE(HasEdge(1, 3, TileWalls::kEdge8));
    EXPECT_TRUE(HasEdge(2, 3, TileWalls::kEdge8));
    EXPECT_FALSE(HasEdge(3, 3, TileWalls::kEdge8));
    EXPECT_FALSE(HasEdge(3, 4, TileWalls::kEdge2)) << "the far face goes with the wall";
    EXPECT_TRUE(HasEdge(2, 4, TileWalls::kEdge2));
}

TEST_F(WallRemoval, AnOpeningObjectKeepsTheWallOnlyWhenItsTurnedBlockedSidesCoverTheEdge)
{
    struct Case {
        s16  kind;
        s16  facing;
        s16  sides;
        u16  pattern;
        bool kept;
    };
    // Facing f turns edge 8 by ((8 - f) / 2) mod 4 quarter turns: 0 -> 8 (bit 4), 2 -> 4 (bit 2),
    // 4 -> 2 (bit 1), 6 -> 1 (bit 8).
    const Case cases[] = {
        {8, 0, 4, 3, true},   {8, 2, 2, 5, true},    {8, 4, 1, 6, true},   {8, 6, 8, 15, true},
        {8, 0, 2, 3, false},  {8, 2, 4, 3, false},   {8, 0, 4, 22, true},  {8, 0, 4, 23, true},
        {8, 0, 4, 1, false},  // a plain wall: the object is not asked
        {4, 0, 4, 3, false},  // not a door or window
    };
    u32 type = 0x0D00B000;
    for (const Case& c : cases) {
        MakeLot(8, 8);
        AddWall(3, 3, TileWalls::kEdge8, c.pattern);
        Stand(3, 3, c.kind, ++type, c.facing, c.sides);
        TileWalls walls = WallsAt(3, 3);
        const u32 id = WallSet::RemoveWallEdge(TileLocation(3, 3, 1), walls, TileWalls::kEdge8);
        EXPECT_EQ(HasEdge(3, 3, TileWalls::kEdge8), c.kept) << "kind " << c.kind << " facing " << c.facing;
        EXPECT_EQ(id, c.kept ? type : 0u);
        objects.module.Shutdown();
        objects.module.Init();
    }
}

TEST_F(WallRemoval, RemovingADiagonalFromASplitFloorGivesTheTileItsHalfsPattern)
{
    struct Case {
        u32 edge;
        u32 sides[2];
        u8  expected;
    };
    // Diagonal 32 keeps the pattern of side 3, diagonal 16 that of side 4.
    for (const Case& c : {Case{TileWalls::kDiagonal32, {1, 3}, 9}, Case{TileWalls::kDiagonal16, {2, 4}, 9}}) {
        MakeLot(8, 8);
        const TileLocation at(4, 4, 1);
        TileWalls walls;
        walls.AddEdge(c.edge);
        walls.SetEdgePattern(1, c.edge);
        walls.SetPatternForSide(5, c.sides[0]);
        walls.SetPatternForSide(9, c.sides[1]);
        rooms->SetTileWalls(at, walls);
        rooms->SetFloor(at, RoomManager::kFloorSplit);
        MakeRooms();
        Load();
        EXPECT_TRUE(Walls().RemoveWallsBetween(c.edge, at, at)) << c.edge;
        EXPECT_FALSE(HasEdge(4, 4, c.edge));
        EXPECT_EQ(rooms->GetFloor(at), c.expected) << c.edge;
    }
}

TEST_F(WallRemoval, AOneTileRunIsFoundOnlyWhenBothQueryTilesAreThatTile)
{
    struct Case {
        TileLocation p, q;
        bool         found;
    };
    const TileLocation at(5, 5, 1), next(6, 5, 1), before(4, 5, 1);
    for (const Case& c : {Case{at, at, true}, Case{at, next, false}, Case{before, at, false}, Case{next, next, false}}) {
        MakeLot(10, 10);
        AddWall(5, 5, TileWalls::kEdge8);
        MakeRooms();
        Load();
        EXPECT_EQ(Walls().RemoveWallsBetween(TileWalls::kEdge8, c.p, c.q), c.found)
            << c.p.GetX() << ", " << c.q.GetX();
        EXPECT_EQ(HasEdge(5, 5, TileWalls::kEdge8), !c.found);
    }
}

TEST_F(WallRemoval, ARunIsFoundByAnyTwoOfItsTilesOnItsOwnEdgeList)
{
    MakeLot(10, 10);
    for (s32 x = 1; x <= 4; ++x)
        AddWall(x, 3, TileWalls::kEdge8);
    AddWall(7, 3, TileWalls::kEdge8);
    MakeRooms();
    Load();
    EXPECT_FALSE(Walls().RemoveWallsBetween(TileWalls::kEdge4, TileLocation(2, 3, 1), TileLocation(3, 3, 1)))
        << "no edge-4 run there";
    EXPECT_FALSE(Walls().RemoveWallsBetween(TileWalls::kEdge8, TileLocation(2, 3, 1), TileLocation(7, 3, 1)))
        << "two runs";
    EXPECT_TRUE(lot->RemoveWallRun(TileWalls::kEdge8, TileLocation(3, 3, 1), TileLocation(2, 3, 1)));
    for (s32 x = 1; x <= 4; ++x)
        EXPECT_FALSE(HasEdge(x, 3, TileWalls::kEdge8)) << x;
    EXPECT_TRUE(HasEdge(7, 3, TileWalls::kEdge8));
    // The edge-2 faces on row 4 are the same walls: their run is empty now, and the lot level accepts.
    EXPECT_TRUE(lot->AcceptsWalls(0));
}

// ---- Highlight -------------------------------------------------------------------------------------------

TEST_F(WallEditTest, WallSegmentEndsStandInFrontOfTheFaceAndPastTheEndTiles)
{
    struct Case {
        u32 edge, side;
        f32 a[2], b[2];   // from A = (0, 0) and B = (2, 0) or (0, 2) (straight) / (2, 2) or (2, -2) (diagonal)
        f32 expectA[2], expectB[2];
    };
    const f32 m = 0.05f / std::sqrt(2.0f);
    const Case cases[] = {
        {8, 0, {0, 0}, {0, 2}, {0.45f, -0.55f}, {0.45f, 2.55f}},
        {2, 0, {0, 0}, {0, 2}, {-0.45f, -0.55f}, {-0.45f, 2.55f}},
        {4, 0, {0, 0}, {2, 0}, {-0.55f, 0.45f}, {2.55f, 0.45f}},
        {1, 0, {0, 0}, {2, 0}, {-0.55f, -0.45f}, {2.55f, -0.45f}},
        // Corners (-0.5, -0.5) and (2.5, 2.5); m = (1, -1) x 0.05 / |(1, -1)|, +m on side 1, -m on side 3.
        {32, 1, {0, 0}, {2, 2}, {-0.5f + m, -0.5f - m}, {2.5f + m, 2.5f - m}},
        {32, 3, {0, 0}, {2, 2}, {-0.5f - m, -0.5f + m}, {2.5f - m, 2.5f + m}},
        // Corners (-0.5, 0.5) and (2.5, -2.5); m = (-1, -1) x 0.05 / |(-1, -1)|, +m on side 2.
        {16, 2, {0, 0}, {2, -2}, {-0.5f - m, 0.5f - m}, {2.5f - m, -2.5f - m}},
        {16, 4, {0, 0}, {2, -2}, {-0.5f + m, 0.5f + m}, {2.5f + m, -2.5f + m}},
    };
    for (const Case& c : cases) {
        f32 a[3] = {c.a[0], c.a[1], 7.0f}, b[3] = {c.b[0], c.b[1], 7.0f};
        WallSet::WallSegmentEnds(c.edge, c.side, a, b);
        for (u32 i = 0; i < 2; ++i) {
            EXPECT_NEAR(a[i], c.expectA[i], 1e-5f) << "edge " << c.edge << " side " << c.side << " A" << i;
            EXPECT_NEAR(b[i], c.expectB[i], 1e-5f) << "edge " << c.edge << " side " << c.side << " B" << i;
        }
        EXPECT_EQ(a[2], 0.0f);
        EXPECT_EQ(b[2], 0.0f);
    }
}

TEST_F(WallEditTest, ARunsHighlightIsOneGreenRecordQuadThreeHighInFrontOfItsFaces)
{
    MakeLot(8, 8);
    WalledRoom(1, 3, 1);
    MakeRooms();
    Load();
    // The room's edge-8 run: tiles (1..3, 3), faces at world x = 3.5 + 0.45, along y from 1.5 - 0.55 to
    // 3.5 + 0.55, moved 0.04 into the room.
    const WallRun* run = nullptr;
    for (const WallRun* r : Walls().GetRuns(0))
        run = r->room == 1 ? r : run;
    ASSERT_NE(run, nullptr);
    RecordingRenderDevice device;
    device.BeginList(0);
    EXPECT_EQ(WallSet::DrawRunHighlight(*run, &device), 3u);
    ASSERT_EQ(device.GetCalls().size(), 1u);
    EXPECT_EQ(device.GetCalls()[0].op, RecordedCall::kDrawVertexStrip);
    EXPECT_EQ(device.GetCalls()[0].value, 4u) << "one four-vertex primitive";
    const std::vector<u8>& bytes = device.GetPrimitiveVertices();
    ASSERT_EQ(bytes.size(), 4u * sizeof(ERenderVertex));
    struct Expected {
        f32 x, y, z, s, t;
    };
    const Expected expected[4] = {{3.91f, 0.95f, 3.0f, 1.0f, 3.0f}, {3.91f, 4.05f, 3.0f, 1.0f, 0.0f},
                                  {3.91f, 0.95f, 0.0f, 0.0f, 3.0f}, {3.91f, 4.05f, 0.0f, 0.0f, 0.0f}};
    for (u32 i = 0; i < 4; ++i) {
        ERenderVertex v;
        std::memcpy(&v, bytes.data() + i * sizeof v, sizeof v);
        EXPECT_NEAR(v.position[0], expected[i].x, 1e-5f) << i;
        EXPECT_NEAR(v.position[1], expected[i].y, 1e-5f) << i;
        EXPECT_EQ(v.position[2], expected[i].z) << i;
        EXPECT_EQ(v.position[3], 1.0f);
        EXPECT_EQ(v.uv[0], expected[i].s) << i;
        EXPECT_EQ(v.uv[1], expected[i].t) << i;
        const s32 second[4] = {0, 127, 0, 255};
        EXPECT_EQ(std::memcmp(v.normal, second, sizeof second), 0) << i;
        for (u32 c : v.colour)
            EXPECT_EQ(c, 128u) << i;
    }
}

TEST_F(WallEditTest, ARoomsHighlightPreparesOnceAndSumsTheSegmentsOfItsRuns)
{
    MakeLot(8, 8);
    WalledRoom(1, 3, 1);
    AddWall(5, 5, TileWalls::kEdge8);
    MakeRooms();
    Load();
    RecordingRenderDevice device;
    device.BeginList(0);
    EXPECT_EQ(Walls().DrawRoomHighlight(&device, 1, 0), 12u);
    u32 strips = 0, textures = 0;
    for (const RecordedCall& call : device.GetCalls()) {
        strips += call.op == RecordedCall::kDrawVertexStrip ? 1 : 0;
        textures += call.op == RecordedCall::kSetTexture ? 1 : 0;
        if (call.op == RecordedCall::kSetDepthState) {
            EXPECT_EQ(call.value, 0x010201u) << "depth tested, not written";
        }
    }
    EXPECT_EQ(strips, 4u) << "one quad a run";
    EXPECT_EQ(textures, 1u) << "prepared once";
    EXPECT_EQ(device.GetCalls()[0].op, RecordedCall::kSetTexture) << "the preparation comes first";
    EXPECT_EQ(Walls().DrawRoomHighlight(&device, 9, 0), 0u) << "a room without walls";
    // The lone wall at (5, 5) is outdoors on both sides: one segment a face.
    EXPECT_EQ(Walls().DrawRoomHighlight(nullptr, 0, 0), 12u + 2u);
}

} // namespace walltest

} // namespace walledit_test
