// The room manager: resizing, its three stored grids, walls shared between neighbours, the shift of the
// lot, the architecture value, split tiles and its messages.
#include "simulator/navigation/roommanager.h"

#include <gtest/gtest.h>

#include <vector>

#include "../../support/memory_resfile.h"
#include "../../support/room_builders.h"
#include "footprints/footprintgeometry.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objects/placement.h"
#include "simulator/world/worldmanager.h"
#include "interactors/interactormanager.h"

namespace roommanager_test {

using recontest::MemoryResFile;

// The resource type under which the floors, walls and flags grids are stored, told apart by their
// chunk ids.
constexpr u32 kArry = MakeResType("Arry");

TileLocation At(s32 x, s32 y) { return TileLocation(x, y, 1); }

// Each test starts with a 39 x 39 manager and no room scorer. The storage is declared first, so it
// is built before the manager and destroyed after it.
class RoomManagerTest : public testing::Test {
protected:
    void TearDown() override
    {
        // These two settings are global and would leak into later tests. TearDown also runs when a
        // failed assertion ends a test early, so the tests need not restore them on every path.
        gSuppressWallWrites = 0;
        Placement::SetHooks(PlacementHooks{});
    }

    // Puts one 'Arry' chunk of that element size and shape into the file.
    static void PutGrid(MemoryResFile& file, s16 id, s32 elementSize, s32 width, s32 height, u8 fill = 0)
    {
        NewArray2D grid(elementSize, width, height, RefString(""));
        grid.Fill(fill);
        // A fatal assertion only returns from this helper, and the calling test carries on. It
        // also requires the function to return void.
        ASSERT_EQ(grid.SaveAsResource(file, kArry, id, 1), 0);
    }
    static void PutHouse(MemoryResFile& file, s32 width, s32 height)
    {
        // Floors and flags take one byte a tile, walls eight. The floor value 4 is what a loading
        // test looks for afterwards.
        PutGrid(file, RoomManager::kFloorsChunk, 1, width, height, 4);
        PutGrid(file, RoomManager::kWallsChunk, 8, width, height);
        PutGrid(file, RoomManager::kFlagsChunk, 1, width, height);
    }

    roomtest::GridStorage storage;
    RoomManager rooms;
};

// ---- Size ----

TEST_F(RoomManagerTest, ResizeTakesSizesFromEightToSixtyFourAndKeepsEverythingOtherwise)
{
    EXPECT_EQ(rooms.GetWidth(), 39);
    rooms.SetFloor(At(3, 3), 6);
    // Kept to compare addresses: the same pointer after a resize means that the grid was not
    // replaced.
    NewArray2D* floors = rooms.GetFloorArray();
    EXPECT_EQ(rooms.Resize(39, 39, 0), 1) << "the current size";
    EXPECT_EQ(rooms.GetFloorArray(), floors);
    EXPECT_EQ(rooms.GetFloor(At(3, 3)), 6);

    // One below and one above the range, for each dimension in turn. A refused size must leave
    // sizes, grid and contents as they were.
    for (const auto& [w, h] : {std::pair{7, 39}, std::pair{65, 39}, std::pair{39, 7}, std::pair{39, 65}}) {
        EXPECT_EQ(rooms.Resize(w, h, 0), 0) << w << " x " << h;
        EXPECT_EQ(rooms.GetWidth(), 39);
        EXPECT_EQ(rooms.GetHeight(), 39);
        EXPECT_EQ(rooms.GetFloorArray(), floors);
        EXPECT_EQ(rooms.GetFloor(At(3, 3)), 6);
    }
    EXPECT_EQ(rooms.Resize(8, 8, 0), 1);
    EXPECT_EQ(rooms.GetWidth(), 8);
    EXPECT_EQ(rooms.GetHeight(), 8);
    EXPECT_EQ(rooms.GetFloor(At(3, 3)), 0) << "without keep the grids start empty";
    EXPECT_EQ(rooms.GetInfluenceMap()->GetWidth(), 8);
    EXPECT_EQ(rooms.GetFootprintGeometry(), nullptr) << "no footprint lists without their maker";
    // The maker is a static setting shared by all managers, so it is set for a single resize and
    // taken away right after it.
    RoomManager::SetFootprintMaker(&FootprintGeometry::Make);
    // The size has to differ from the current one, because a resize to the same size leaves the
    // grids alone. Unequal sides also show that width and height are not swapped.
    EXPECT_EQ(rooms.Resize(9, 8, 0), 1);
    RoomManager::SetFootprintMaker(nullptr);
    auto footprints = static_cast<FootprintGeometry*>(rooms.GetFootprintGeometry());
    ASSERT_TRUE(footprints);
    EXPECT_EQ(footprints->GetWidth(), 9u);
    EXPECT_EQ(footprints->GetHeight(), 8u);
    // The upper limit itself is accepted, as 8 x 8 was above.
    EXPECT_EQ(rooms.Resize(64, 64, 0), 1);
}

TEST_F(RoomManagerTest, ShrinkingWithKeepClearsTheNewLastColumnAndRowAndTheEdgesPointingIntoThem)
{
    for (s32 x = 0; x < 39; ++x)
        for (s32 y = 0; y < 39; ++y) {
            WallCell cell;
            // All four edges on every tile, so each edge that the resize has to remove is present
            // beforehand.
            cell.bytes[0] = 0xF;
            cell.bytes[2] = 1;
            rooms.SetWallCell(At(x, y), cell);
            // The value tells where a tile came from: (29, 29) holds 58. The largest sum, 76, fits
            // in a byte.
            rooms.SetFloor(At(x, y), u8(x + y));
        }
    ASSERT_EQ(rooms.Resize(30, 30, 1), 1);
    EXPECT_EQ(rooms.GetFloor(At(29, 29)), 58) << "the 30 x 30 corner is kept";
    for (s32 i = 0; i < 30; ++i) {
        EXPECT_TRUE(rooms.GetWallCell(At(29, i))->IsEmpty()) << i;
        EXPECT_TRUE(rooms.GetWallCell(At(i, 29))->IsEmpty()) << i;
    }
    // Column 29 and row 29 are now empty, so an edge toward them would be a wall stored on one
    // side only. Dropping edge 4 from 0xF leaves 0xB, and dropping edge 8 leaves 0x7.
    for (s32 i = 0; i < 28; ++i) {
        EXPECT_EQ(rooms.GetWallCell(At(28, i))->Edges(), 0xB) << "edge 4 of column 28 goes, " << i;
        EXPECT_EQ(rooms.GetWallCell(At(i, 28))->Edges(), 0x7) << "edge 8 of row 28 goes, " << i;
    }
    // The corner tile borders both the cleared column and the cleared row, so it loses both edges:
    // 0xF less 0x4 and 0x8 is 0x3. The loop above stops at 27 for this reason.
    EXPECT_EQ(rooms.GetWallCell(At(28, 28))->Edges(), 0x3);
    EXPECT_EQ(rooms.GetWallCell(At(5, 5))->Edges(), 0xF);
}

// ---- Stored grids ----

TEST_F(RoomManagerTest, OldHousesOfSixtyFourTilesLoadAsThirtyNineAndNewerOnesKeepTheirSize)
{
    // The reduction needs both conditions, a version up to 80 and a size of 64. Version 81 keeps
    // 64, and version 80 keeps 50.
    const struct {
        u32 version;
        s32 size;
        s32 loaded;
    } cases[] = {{80, 64, 39}, {81, 64, 64}, {0, 64, 39}, {80, 50, 50}};
    for (const auto& c : cases) {
        // A fresh manager for each case, so the size read back comes from this file and not from
        // the load before.
        RoomManager loaded;
        MemoryResFile file;
        PutHouse(file, c.size, c.size);
        ASSERT_EQ(loaded.LoadArrays(file, c.version), 0) << c.version;
        EXPECT_EQ(loaded.GetWidth(), c.loaded) << c.version;
        EXPECT_EQ(loaded.GetHeight(), c.loaded) << c.version;
        EXPECT_EQ(loaded.GetInfluenceMap()->GetWidth(), c.loaded) << c.version;
        // The room id grid is not in the file, so its last tile is read to show that it was given
        // the loaded size too.
        EXPECT_EQ(loaded.GetRoomId(At(c.loaded - 1, c.loaded - 1)), 0) << "room ids of the loaded size";
        EXPECT_EQ(loaded.GetFloor(At(10, 10)), 4) << c.version;
    }
}

TEST_F(RoomManagerTest, SavedCellsLoadBackByteForByte)
{
    // Eight different bytes, 0xA0 to 0xA7, so a swapped, shifted or lost byte would make the
    // comparison fail.
    WallCell cell;
    for (u8 i = 0; i < 8; ++i)
        cell.bytes[i] = u8(0xA0 + i);
    rooms.SetWallCell(At(4, 7), cell);
    rooms.SetFloor(At(4, 7), 255);
    rooms.SetTileFlags(At(4, 7), 0x30);
    // Unequal sides would expose width and height being exchanged on the way through the file.
    // With keep set, the cell written at (4, 7) survives, being clear of the last column and row.
    ASSERT_EQ(rooms.Resize(40, 20, 1), 1);
    MemoryResFile file;
    ASSERT_EQ(rooms.StreamArrays(file), 0);

    RoomManager loaded;
    ASSERT_EQ(loaded.LoadArrays(file, 97), 0);
    EXPECT_EQ(loaded.GetWidth(), 40);
    EXPECT_EQ(loaded.GetHeight(), 20);
    EXPECT_EQ(*loaded.GetWallCell(At(4, 7)), cell);
    EXPECT_EQ(loaded.GetFloor(At(4, 7)), 255);
    EXPECT_EQ(loaded.GetTileFlags(At(4, 7)), 0x30);
}

// A file that refuses to take one chunk id.
class RefusingFile : public MemoryResFile {
public:
    explicit RefusingFile(s16 refused) : refused(refused) {}
    s32 AddResource(ResourceBlob* blob, u32 type, s16 id, const FixedString& name, u32 flags) override
    {
        if (id == refused) {
            // The refusal is switched on for this one call and off again, so chunks before and
            // after it are stored normally.
            refuseAdd = kResFileNoMemory;
            const s32 result = MemoryResFile::AddResource(blob, type, id, name, flags);
            refuseAdd = kResFileOk;
            return result;
        }
        return MemoryResFile::AddResource(blob, type, id, name, flags);
    }
    s16 refused;
};

TEST_F(RoomManagerTest, AFailedWallsChunkStopsTheSaveBeforeTheFlags)
{
    RefusingFile file(RoomManager::kWallsChunk);
    // The file's error code comes back to the caller unchanged. The two checks below fix the order
    // of writing: floors first, then walls, then flags.
    EXPECT_EQ(rooms.StreamArrays(file), kResFileNoMemory);
    EXPECT_NE(file.FindResource(kArry, RoomManager::kFloorsChunk, nullptr), nullptr);
    EXPECT_EQ(file.FindResource(kArry, RoomManager::kFlagsChunk, nullptr), nullptr) << "chunk 8 is not written";
}

TEST_F(RoomManagerTest, AHouseWhoseGridsDisagreeIsRefusedAndTheOldGridsStay)
{
    struct Grid {
        s32 elementSize, width, height;
    };
    // Each row breaks a rule of loading: element sizes of 1, 8 and 1 byte for floors, walls and
    // flags, the same shape for all three, and both sides from 8 to 64.
    const struct {
        const char* what;
        Grid floors, walls, flags;
    } cases[] = {
        // 20 bytes of walls stored one byte a tile: read as cells they would run past the block.
        {"walls at element size 1", {1, 10, 10}, {1, 10, 2}, {1, 10, 10}},
        {"walls at element size 1, same shape", {1, 10, 10}, {1, 10, 10}, {1, 10, 10}},
        {"floors of two bytes", {2, 10, 10}, {8, 10, 10}, {1, 10, 10}},
        {"flags of eight bytes", {1, 10, 10}, {8, 10, 10}, {8, 10, 10}},
        {"walls narrower", {1, 10, 10}, {8, 9, 10}, {1, 10, 10}},
        {"flags shorter", {1, 10, 10}, {8, 10, 10}, {1, 10, 9}},
        {"seven wide", {1, 7, 10}, {8, 7, 10}, {1, 7, 10}},
        {"sixty-five high", {1, 10, 65}, {8, 10, 65}, {1, 10, 65}},
    };
    // Contents that differ from what the files hold, floor 3 against 1, so even a partly applied
    // load would be noticed.
    rooms.SetFloor(At(6, 6), 3);
    // A wall on edge 1 is also stored as edge 4 of (5, 6), so both cells are checked after each
    // refusal.
    rooms.SetTileWalls(At(6, 6), roomtest::Walls(1, 0, 0, 0));
    for (const auto& c : cases) {
        MemoryResFile file;
        PutGrid(file, RoomManager::kFloorsChunk, c.floors.elementSize, c.floors.width, c.floors.height, 1);
        PutGrid(file, RoomManager::kWallsChunk, c.walls.elementSize, c.walls.width, c.walls.height, 0xFF);
        PutGrid(file, RoomManager::kFlagsChunk, c.flags.elementSize, c.flags.width, c.flags.height, 1);
        EXPECT_EQ(rooms.LoadArrays(file, 97), kResFileBadChunk) << c.what;
        EXPECT_EQ(rooms.GetWidth(), 39) << c.what;
        EXPECT_EQ(rooms.GetWallArray()->GetElementSize(), 8) << c.what;
        EXPECT_EQ(rooms.GetWallArray()->GetRows(), 39) << c.what;
        EXPECT_EQ(rooms.GetFloor(At(6, 6)), 3) << c.what;
        EXPECT_TRUE(rooms.HasWallEdges(At(6, 6), TileWalls::kEdge1)) << c.what;
        EXPECT_TRUE(rooms.HasWallEdges(At(5, 6), TileWalls::kEdge4)) << c.what;
    }
    // With only the floors chunk present the load must fail as a whole, and the floors that could
    // be read must not be taken over.
    MemoryResFile missing;
    PutGrid(missing, RoomManager::kFloorsChunk, 1, 10, 10);
    EXPECT_NE(rooms.LoadArrays(missing, 97), 0) << "a missing chunk";
    EXPECT_EQ(rooms.GetFloor(At(6, 6)), 3);
}

// ---- Walls ----

TEST_F(RoomManagerTest, AWallIsStoredInBothCellsItSeparatesAndGoesFromBoth)
{
    // Edges 4 and 8 are the ones whose kind and flags a tile does not hold itself: they live in
    // the cell to the right or below, under that cell's edge 1 or 2.
    const struct {
        u32 edge;
        s32 nx, ny;        // the neighbour across it
        u32 neighbourEdge;
        s32 kindByte;      // where the neighbour keeps the kind
        s32 faceByte;      // the neighbour's face toward itself, cleared with the wall
        s32 flagShift;     // the flags' place in the neighbour's byte 1
    } cases[] = {
        {TileWalls::kEdge4, 11, 10, TileWalls::kEdge1, 2, 4, 0},
        {TileWalls::kEdge8, 10, 11, TileWalls::kEdge2, 3, 5, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.edge);
        TileWalls walls;
        walls.AddEdge(c.edge);
        walls.SetEdgePattern(7, c.edge);
        walls.SetEdgeFlags(3, c.edge);
        rooms.SetTileWalls(At(10, 10), walls);
        // Points into the grid, so the checks after later writes see the current bytes without
        // fetching the cell again.
        WallCell* neighbour = rooms.GetWallCell(At(c.nx, c.ny));
        EXPECT_TRUE(rooms.HasWallEdges(At(c.nx, c.ny), c.neighbourEdge));
        EXPECT_EQ(neighbour->bytes[c.kindByte], 7);
        // Byte 1 holds two bits for each edge: edge 1 in the lowest two, edge 2 in the next two.
        EXPECT_EQ((neighbour->bytes[1] >> c.flagShift) & 3, 3);
        // Reading puts the record together from both cells, so kind and flags come back although
        // (10, 10) itself only holds the edge bit.
        const TileWalls read = rooms.GetTileWalls(At(10, 10));
        EXPECT_TRUE(read.HasEdges(c.edge));
        EXPECT_EQ(read.GetEdgePattern(c.edge), 7);
        EXPECT_EQ(read.GetEdgeFlags(c.edge), 3u);

        // A changed wall replaces its flags rather than adding to them.
        walls.SetEdgeFlags(1, c.edge);
        rooms.SetTileWalls(At(10, 10), walls);
        // Goes from 3 to 1. Merging the new flags into the old would have left 3.
        EXPECT_EQ((neighbour->bytes[1] >> c.flagShift) & 3, 1);
        EXPECT_EQ(rooms.GetTileWalls(At(10, 10)).GetEdgeFlags(c.edge), 1u);

        neighbour->bytes[c.faceByte] = 44;   // the neighbour's covering of the wall
        walls.RemoveEdge(c.edge);
        // Removing the edge has to clean up the neighbour as well: its edge bit, its covering of
        // the wall and the flag bits.
        rooms.SetTileWalls(At(10, 10), walls);
        EXPECT_FALSE(rooms.HasWallEdges(At(c.nx, c.ny), c.neighbourEdge));
        EXPECT_EQ(neighbour->bytes[c.faceByte], 0);
        EXPECT_EQ((neighbour->bytes[1] >> c.flagShift) & 3, 0) << "no flags stay behind";
        EXPECT_FALSE(rooms.GetTileWalls(At(10, 10)).HasAnyEdge());
    }
}

TEST_F(RoomManagerTest, OwnEdgesKeepTheirFlagsInTheirOwnCellAndADiagonalReplacesTheMask)
{
    // The four arguments are the kinds of edges 1, 2, 4 and 8, with 0 for no wall. Edges 1 and 2
    // are the tile's own, so everything about them stays in its cell.
    TileWalls walls = roomtest::Walls(5, 6, 0, 0);
    walls.SetEdgeFlags(2, TileWalls::kEdge1);
    walls.SetEdgeFlags(1, TileWalls::kEdge2);
    walls.SetSidePattern(61, TileWalls::kEdge1, 0);
    rooms.SetTileWalls(At(10, 10), walls);
    const WallCell* cell = rooms.GetWallCell(At(10, 10));
    EXPECT_EQ(cell->bytes[0], 0x3);
    // Flags 2 for edge 1 stay in place and flags 1 for edge 2 move up two bits, which together
    // make 6.
    EXPECT_EQ(cell->bytes[1], 0x2 | (0x1 << 2));
    EXPECT_EQ(cell->bytes[2], 5);
    EXPECT_EQ(cell->bytes[3], 6);
    EXPECT_EQ(cell->bytes[4], 61);
    // The tiles to the left and above still receive the edge bit, so the walls can be seen from
    // either side.
    EXPECT_TRUE(rooms.HasWallEdges(At(9, 10), TileWalls::kEdge4));
    EXPECT_TRUE(rooms.HasWallEdges(At(10, 9), TileWalls::kEdge8));

    walls = roomtest::Walls(0, 6, 0, 0);
    walls.SetEdgeFlags(1, TileWalls::kEdge2);
    rooms.SetTileWalls(At(10, 10), walls);
    // The new record has no edge 1, so its two bits fall to 0 while edge 2's flags remain, leaving
    // 4.
    EXPECT_EQ(cell->bytes[1], 0x1 << 2) << "edge 1's flags went with it";
    EXPECT_FALSE(rooms.HasWallEdges(At(9, 10), TileWalls::kEdge4));

    // A turned record is stored in the lot's frame.
    TileWalls turned = roomtest::Walls(9, 0, 0, 0);
    turned.Rotate(1);   // edge 1 becomes the record's edge 2
    rooms.SetTileWalls(At(20, 20), turned);
    // Turning the record does not turn the stored cell: the wall is back on edge 1, with its kind
    // in byte 2.
    EXPECT_EQ(rooms.GetWallCell(At(20, 20))->bytes[0], 0x1);
    EXPECT_EQ(rooms.GetWallCell(At(20, 20))->bytes[2], 9);

    // A diagonal uses the same bytes for other things. Its kind goes to byte 3, the patterns of
    // sides 2 and 4 to bytes 2 and 4, and the two side coverings to bytes 6 and 7.
    TileWalls diagonal;
    diagonal.AddEdge(TileWalls::kDiagonal16);
    diagonal.SetEdgePattern(8, TileWalls::kDiagonal16);
    diagonal.SetSidePattern(31, TileWalls::kDiagonal16, 2);
    diagonal.SetSidePattern(32, TileWalls::kDiagonal16, 4);
    diagonal.SetPatternForSide(41, 2);
    diagonal.SetPatternForSide(42, 4);
    rooms.SetTileWalls(At(30, 30), diagonal);
    const WallCell* d = rooms.GetWallCell(At(30, 30));
    EXPECT_EQ(d->bytes[0], 0x10);
    EXPECT_EQ(d->bytes[2], 41);
    EXPECT_EQ(d->bytes[3], 8);
    EXPECT_EQ(d->bytes[4], 42);
    EXPECT_EQ(d->bytes[6], 31);
    EXPECT_EQ(d->bytes[7], 32);
    // The limit is worked out from the cell next door: (31, 30) has no walls itself, but its left
    // neighbour is the diagonal tile.
    const TileWalls beside = rooms.GetTileWalls(At(31, 30));
    EXPECT_FALSE(beside.CanAddEdge(TileWalls::kEdge1)) << "the neighbour across edge 1 has a diagonal";
}

TEST_F(RoomManagerTest, WallsAreNotWrittenWhileSuppressedAndOffGridTilesReadEmpty)
{
    // While this is non-zero a write is dropped completely, in the tile and in its neighbours. The
    // same call after the reset shows that nothing else held it back.
    gSuppressWallWrites = 1;
    rooms.SetTileWalls(At(10, 10), roomtest::Walls(1, 1, 1, 1));
    EXPECT_TRUE(rooms.GetWallCell(At(10, 10))->IsEmpty());
    EXPECT_TRUE(rooms.GetWallCell(At(11, 10))->IsEmpty());
    gSuppressWallWrites = 0;
    rooms.SetTileWalls(At(10, 10), roomtest::Walls(1, 1, 1, 1));
    EXPECT_EQ(rooms.GetWallCell(At(10, 10))->Edges(), 0xF);

    rooms.SetTileWalls(At(-1, 5), roomtest::Walls(1, 0, 0, 0));
    // Edge 1 of the off-grid tile (39, 5) is shared with (38, 5), which is on the grid. The write
    // must not leave half a wall there.
    rooms.SetTileWalls(At(39, 5), roomtest::Walls(1, 0, 0, 0));
    EXPECT_FALSE(rooms.HasAnyWall(At(38, 5)));
    EXPECT_FALSE(rooms.GetTileWalls(At(39, 5)).HasAnyEdge());
    EXPECT_EQ(rooms.GetRoomId(At(-1, 0)), 0);
}

// ---- Shift ----

TEST_F(RoomManagerTest, AShiftMovesTheGridsEmptiesTheRingAndRebuildsTheRooms)
{
    WorldManager* world = WorldManager::Create();
    ASSERT_NE(world, nullptr);
    // A shift that moves the lot ends in a rebuild of the rooms, so both globals are pointed at
    // this test's objects before any message is sent.
    gWorldManager = world;
    gRoomManager = &rooms;
    for (s32 x = 0; x < 39; ++x)
        for (s32 y = 0; y < 39; ++y) {
            rooms.SetTileFlags(At(x, y), RoomManager::kTileNotOnLot);
            // Every tile is walled on all four sides, so lost edges are easy to tell and no two
            // inner tiles share a room after the rebuild.
            rooms.SetWallCell(At(x, y), WallCell{{0xF, 0, 1, 1, 0, 0, 0, 0}});
        }
    for (s32 x = 3; x <= 5; ++x)
        rooms.SetTileFlags(At(x, 4), 0);   // the lot: (3..5, 4)
    rooms.SetFloor(At(5, 5), 9);
    rooms.SetRoomId(At(5, 5), 12);

    // The message counts as handled, with an answer of 1, even though nothing moves.
    EXPECT_EQ(rooms.HandleMessage(kMsgShiftLot, ShiftArgument(0, 0)), 1u);
    EXPECT_EQ(rooms.GetFloor(At(5, 5)), 9) << "a shift of nothing changes nothing";
    EXPECT_EQ(rooms.GetLotMaxX(), 0) << "and builds no rooms";
    EXPECT_EQ(rooms.GetWallCell(At(0, 5))->Edges(), 0xF);

    EXPECT_EQ(rooms.HandleMessage(kMsgShiftLot, ShiftArgument(1, 0)), 1u);
    // Contents move by the amount given, so the floor at x 5 lands at x 6 and its old place takes
    // the empty floor of x 4.
    EXPECT_EQ(rooms.GetFloor(At(6, 5)), 9);
    EXPECT_EQ(rooms.GetFloor(At(5, 5)), 0);
    // The rooms were built again: every interior tile is walled round, so each is a room of its own,
    // numbered x-major from the ring's room 0.
    EXPECT_EQ(rooms.GetRoomId(At(6, 5)), 5 * 37 + 4);
    // The outermost ring ends up without walls on all four sides of the grid, whatever was moved
    // onto it.
    for (s32 i = 0; i < 39; ++i) {
        EXPECT_TRUE(rooms.GetWallCell(At(0, i))->IsEmpty()) << i;
        EXPECT_TRUE(rooms.GetWallCell(At(38, i))->IsEmpty()) << i;
        EXPECT_TRUE(rooms.GetWallCell(At(i, 0))->IsEmpty()) << i;
        EXPECT_TRUE(rooms.GetWallCell(At(i, 38))->IsEmpty()) << i;
        EXPECT_EQ(rooms.GetFloor(At(0, i)), 0) << "column 0 has no source";
    }
    // Each tile beside the ring loses just the edge that points into it, from 0xF: edge 1 at x 1
    // leaves 0xE, edge 4 at x 37 leaves 0xB, edge 2 at y 1 leaves 0xD and edge 8 at y 37 leaves
    // 0x7.
    EXPECT_EQ(rooms.GetWallCell(At(1, 5))->Edges(), 0xE) << "no edge into the ring";
    EXPECT_EQ(rooms.GetWallCell(At(37, 5))->Edges(), 0xB);
    EXPECT_EQ(rooms.GetWallCell(At(5, 1))->Edges(), 0xD);
    EXPECT_EQ(rooms.GetWallCell(At(5, 37))->Edges(), 0x7);
    // The flags moved and the emptied ring and column 0 lost flag 0x10; the build marked the interior (and
    // the ring outdoors; the walled tiles stay indoors).
    EXPECT_EQ(rooms.GetTileFlags(At(6, 4)), RoomManager::kTileInterior);
    // The lot's tiles moved from x 3..5 to 4..6, so (3, 4) now has the off-lot flag that came from
    // (2, 4).
    EXPECT_EQ(rooms.GetTileFlags(At(3, 4)), RoomManager::kTileNotOnLot | RoomManager::kTileInterior);
    EXPECT_EQ(rooms.GetTileFlags(At(0, 20)), RoomManager::kTileOutdoors);
    // The emptied ring lost its off-lot flag and therefore counts for the bounding box, which
    // stretches to the edges of the grid.
    EXPECT_EQ(rooms.GetLotMinX(), 0);
    EXPECT_EQ(rooms.GetLotMaxX(), 38);
    EXPECT_EQ(rooms.GetLotMaxY(), 38);

    // Up and left: y is the high half of the argument.
    EXPECT_EQ(rooms.HandleMessage(kMsgShiftLot, ShiftArgument(-1, -2)), 1u);
    // The marker was at (6, 5), and adding (-1, -2) gives (5, 3).
    EXPECT_EQ(rooms.GetFloor(At(5, 3)), 9);
    gWorldManager = nullptr;
    gRoomManager = nullptr;
    WorldManager::Destroy(world);
}

// ---- Worth ----

TEST_F(RoomManagerTest, ArchitectureAddsWallCoveringsFloorsAndEightyPercentOfFencePrices)
{
    // Prices for the cases below: a fence entry gives price and kind, a wall or floor entry gives
    // pattern and price.
    roomtest::BuildSets sets;
    sets.Fence(100, 2);
    sets.Fence(500, 12);
    sets.Wall(2, 30);
    sets.Wall(3, 40);
    sets.Floor(4, 60);
    sets.Floor(5, 25);
    // Starts true so that the false expected for an empty lot has to be written by the call.
    bool has = true;
    EXPECT_EQ(rooms.ComputeArchitectureValue(&has), 0u);
    EXPECT_FALSE(has);

    const struct {
        const char* what;
        void (*build)(RoomManager&);
        u32 value;
        bool has;
    } cases[] = {
        {"a fence of kind 2", [](RoomManager& r) { r.SetTileWalls(At(5, 5), roomtest::Walls(0, 0, 2, 0)); }, 80, true},
        {"a fence of a kind without an entry", [](RoomManager& r) { r.SetTileWalls(At(5, 5), roomtest::Walls(0, 0, 13, 0)); }, 0, true},
        {"a plain wall with its two coverings",
         [](RoomManager& r) {
             // The wall itself counts 1, the covering on this tile's face 30 and the one on the
             // neighbour's face 40, 71 in all.
             TileWalls walls = roomtest::Walls(0, 0, 1, 0);
             walls.SetSidePattern(2, TileWalls::kEdge4, 0);
             r.SetTileWalls(At(5, 5), walls);
             r.GetWallCell(At(6, 5))->bytes[4] = 3;   // the other side's covering
         },
         1 + 30 + 40, true},
        {"a wall that takes no covering price", [](RoomManager& r) {
             // A wall of kind 3 counts 1 like a plain one, but its covering of 30 is left out.
             TileWalls walls = roomtest::Walls(0, 0, 3, 0);
             walls.SetSidePattern(2, TileWalls::kEdge4, 0);
             r.SetTileWalls(At(5, 5), walls);
         }, 1, true},
        {"a floor", [](RoomManager& r) { r.SetFloor(At(5, 5), 4); }, 60, true},
        {"a floor on an unbuildable tile", [](RoomManager& r) {
             // The flag takes the whole tile out of the sum, so there is no value and the lot
             // counts as having nothing built.
             r.SetFloor(At(5, 5), 4);
             r.SetTileFlags(At(5, 5), RoomManager::kTileNotBuildable);
         }, 0, false},
        {"a split floor: half of each half's price", [](RoomManager& r) {
             // Whole-number halves are added: 60 / 2 is 30, 25 / 2 is 12, and the diagonal fence
             // gives 80 percent of 500, halved to 200. The total is 242.
             TileWalls diagonal;
             diagonal.AddEdge(TileWalls::kDiagonal32);
             diagonal.SetEdgePattern(12, TileWalls::kDiagonal32);
             diagonal.SetPatternForSide(4, 1);
             diagonal.SetPatternForSide(5, 3);
             r.SetTileWalls(At(5, 5), diagonal);
             r.SetFloor(At(5, 5), RoomManager::kFloorSplit);
         }, 30 + 12 + 500 * 8 / 10 / 2, true},
    };
    for (const auto& c : cases) {
        RoomManager lot;
        c.build(lot);
        // Starts as the opposite of the expected answer, so a call that left it untouched would
        // fail.
        bool found = !c.has;
        EXPECT_EQ(lot.ComputeArchitectureValue(&found), c.value) << c.what;
        EXPECT_EQ(found, c.has) << c.what;
    }
    EXPECT_EQ(FenceValueOfKind(1), 1);
    EXPECT_EQ(FenceValueOfKind(2), 80);
    // Kind 14 has no entry and is worth 0. Such a fence still counts as something built, as the
    // case with kind 13 shows.
    EXPECT_EQ(FenceValueOfKind(14), 0);
}

TEST_F(RoomManagerTest, SpecialFloorsAndBuildableTilesFollowTheFloorSetAndTheFreePlacementFlag)
{
    // The last argument decides: floors given 8 or 9 are special, the one given 7 is not.
    roomtest::BuildSets sets;
    sets.Floor(1, 10, 8);
    sets.Floor(2, 10, 9);
    sets.Floor(3, 10, 7);
    // Floor 0 and a floor missing from the set, 200, both answer false.
    const std::pair<u8, bool> floors[] = {{0, false}, {1, true}, {2, true}, {3, false}, {200, false}};
    for (const auto& [floor, special] : floors) {
        rooms.SetFloor(At(4, 4), floor);
        EXPECT_EQ(rooms.IsSpecialFloor(At(4, 4)), special) << u32(floor);
    }
    rooms.SetTileFlags(At(4, 4), RoomManager::kTileNotBuildable);
    EXPECT_FALSE(rooms.CanBuildAt(At(4, 4)));
    EXPECT_TRUE(rooms.CanBuildAt(At(4, 5)));
    PlacementHooks hooks;
    hooks.freePlacementMode = [] { return 1u; };
    Placement::SetHooks(hooks);
    // The tile's flag is still set. Free placement overrides it and does not clear it.
    EXPECT_TRUE(rooms.CanBuildAt(At(4, 4)));
}

// ---- Rooms and messages ----

TEST_F(RoomManagerTest, ASplitTileAnswersTheRoomRegisteredFirst)
{
    const TileLocation split = At(8, 8);
    rooms.SetRoomId(split, RoomManager::kSplitTileRoom);
    rooms.SetRoomId(At(9, 8), 5);
    // The grid holds 5 here, but GetRoomIdAt answers 0 as long as there is no scorer, even for a
    // tile that is not split.
    EXPECT_EQ(rooms.GetRoomIdAt(At(9, 8)), 0) << "no room scorer";
    {
        // Constructing the scorer makes it the one the manager asks, and the block ends its life
        // before the manager's.
        RoomScorer scorer;
        scorer.GetOrCreateRoom(3);
        scorer.GetOrCreateRoom(7);
        // The order of these two calls decides the answer: room 3 is registered first, so
        // GetRoomIdAt gives 3.
        scorer.AddSplitTile(split, 3, 1);
        scorer.AddSplitTile(split, 7, 3);
        EXPECT_EQ(rooms.GetRoomIdAt(split), 3);
        EXPECT_EQ(rooms.GetRoomIdAt(At(9, 8)), 5);
        // Resolving the id does not change the grid, which keeps the split marker.
        EXPECT_EQ(rooms.GetRoomId(split), RoomManager::kSplitTileRoom);
    }
}

TEST_F(RoomManagerTest, RoomsAreBuiltOnMessage145AndOnlyThatAndTheShiftAreHandled)
{
    // Only x 2..7 and y 3..9 are on the lot, so the bounding box shows whether the message really
    // ran a build.
    for (s32 x = 0; x < 39; ++x)
        for (s32 y = 0; y < 39; ++y)
            rooms.SetTileFlags(At(x, y), (x >= 2 && x <= 7 && y >= 3 && y <= 9) ? 0 : RoomManager::kTileNotOnLot);
    EXPECT_EQ(rooms.HandleMessage(kMsgRebuildRooms, 0), 1u);
    EXPECT_EQ(rooms.GetLotMinX(), 2);
    EXPECT_EQ(rooms.GetLotMaxX(), 7);
    EXPECT_EQ(rooms.GetLotMinY(), 3);
    EXPECT_EQ(rooms.GetLotMaxY(), 9);
    // A shift by nothing needs no world manager, which this test does not set up.
    EXPECT_EQ(rooms.HandleMessage(kMsgShiftLot, ShiftArgument(0, 0)), 1u);
    for (u32 other : {0u, 144u, 146u, 257u, 259u, 1012u})
        EXPECT_EQ(rooms.HandleMessage(other, 0), 0u) << other;
    // The manager receives broadcasts from its construction on, with no separate registration.
    EXPECT_EQ(MessageListener::Broadcast(kMsgRebuildRooms, 0), 1u) << "the manager listens";
}

TEST_F(RoomManagerTest, BorderTestsUseTheGridSize)
{
    // Off-grid tiles count as on the border as well. Distance 0 gives the same answers as the
    // border test, and distance 1 takes in one more tile on each side, x 1 and x 37.
    const struct {
        s32 x, y;
        bool offGrid, onBorder, near1, near2;
    } cases[] = {
        {-1, 5, true, true, true, true},   {0, 5, false, true, true, true},   {1, 5, false, false, false, true},
        {2, 5, false, false, false, false}, {36, 5, false, false, false, false}, {37, 5, false, false, false, true},
        {38, 5, false, true, true, true},  {39, 5, true, true, true, true},   {5, 38, false, true, true, true},
    };
    for (const auto& c : cases) {
        const TileLocation tile = At(c.x, c.y);
        EXPECT_EQ(rooms.IsOffGrid(tile), c.offGrid) << c.x << "," << c.y;
        EXPECT_EQ(rooms.IsOnBorder(tile), c.onBorder) << c.x << "," << c.y;
        EXPECT_EQ(rooms.IsNearBorder(tile, 0), c.near1) << c.x << "," << c.y;
        EXPECT_EQ(rooms.IsNearBorder(tile, 1), c.near2) << c.x << "," << c.y;
    }
}

TEST(RoomManagerLifecycleTest, CreateAndDestroyPublishTheManager)
{
    roomtest::GridStorage storage;
    // Creation is only shown if the global was empty before, so a manager left by another test
    // stops this one.
    ASSERT_EQ(gRoomManager, nullptr);
    CreateRoomManager();
    ASSERT_NE(gRoomManager, nullptr);
    EXPECT_EQ(gRoomManager->GetWidth(), 39);
    EXPECT_EQ(gRoomManager->GetHeight(), 39);
    EXPECT_NE(gRoomManager->GetWallArray(), nullptr);
    DestroyRoomManager();
    EXPECT_EQ(gRoomManager, nullptr);
    // A second destroy finds the pointer already null and must do nothing.
    DestroyRoomManager();
    EXPECT_EQ(gRoomManager, nullptr);
}

} // namespace roommanager_test
