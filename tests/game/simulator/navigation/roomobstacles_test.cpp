// A room's obstacle rectangles for the route search, built from a real room manager: the frame, the runs of
// tiles outside the room, walls between two tiles of the room, diagonal squares and the margin.
#include "simulator/navigation/roomobstacles.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "../../support/room_builders.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"

namespace roomobstacles_test {

constexpr u16 kRoom = 7;

TileLocation At(s32 x, s32 y) { return TileLocation(x, y, 1); }

class RoomObstaclesTest : public testing::Test {
protected:
    void SetUp() override
    {
        gRoomManager = &rooms;
        // Room 7: tiles x 2..5, y 2..4.
        for (s32 x = 2; x <= 5; ++x)
            for (s32 y = 2; y <= 4; ++y)
                rooms.SetRoomId(At(x, y), kRoom);
    }
    void TearDown() override
    {
        gRoomManager = nullptr;
        Room::SetRegionFill(nullptr);
    }

    RegionRectList Build()
    {
        RegionRectList list;
        BuildRoomObstaclesOnGround(kRoom, list);
        return list;
    }
    // The rectangle with exactly these fine bounds, margin included; -1 none.
    static s32 Find(const RegionRectList& list, s32 y0, s32 x0, s32 y1, s32 x1)
    {
        for (u32 i = 0; i < list.Count(); ++i)
            if (list[i].yMin == y0 && list[i].xMin == x0 && list[i].yMax == y1 && list[i].xMax == x1)
                return s32(i);
        return -1;
    }
    // Whether a rectangle taken back to its built size covers part of the tile's square.
    static bool Covered(const RegionRectList& list, s32 x, s32 y)
    {
        RegionRect square;
        square.Set(y * 16, x * 16, y * 16 + 16, x * 16 + 16, 0);
        for (u32 i = 0; i < list.Count(); ++i) {
            RegionRect built;
            built.Set(list[i].yMin + 3, list[i].xMin + 3, list[i].yMax - 3, list[i].xMax - 3, 0);
            if (built.Overlaps(square))
                return true;
        }
        return false;
    }

    roomtest::GridStorage storage;
    RoomManager rooms;
};

TEST_F(RoomObstaclesTest, FramesTheRoomOneTileOutAndCoversWhatIsNotInIt)
{
    const RegionRectList list = Build();
    // Bounds x 1..6, y 1..5 after growing by one tile; the frame is one more tile out, in tiles then fine.
    ASSERT_GE(list.Count(), 4u);
    EXPECT_EQ(Find(list, 0 * 16 - 3, 0 * 16 - 3, 7 * 16 + 3, 1 * 16 + 3), 0) << "left";
    EXPECT_EQ(Find(list, 0 * 16 - 3, 7 * 16 - 3, 7 * 16 + 3, 8 * 16 + 3), 1) << "right";
    EXPECT_EQ(Find(list, 0 * 16 - 3, 0 * 16 - 3, 1 * 16 + 3, 8 * 16 + 3), 2) << "top";
    EXPECT_EQ(Find(list, 6 * 16 - 3, 0 * 16 - 3, 7 * 16 + 3, 8 * 16 + 3), 3) << "bottom";
    for (u32 i = 0; i < list.Count(); ++i)
        EXPECT_EQ(list[i].value, RegionRect::kBlocked);
    for (s32 x = 1; x <= 6; ++x)
        for (s32 y = 1; y <= 5; ++y) {
            const bool inRoom = x >= 2 && x <= 5 && y >= 2 && y <= 4;
            EXPECT_EQ(Covered(list, x, y), !inRoom) << x << ", " << y;
        }
    // The row above the room is one greedy run along x.
    EXPECT_GE(Find(list, 16 - 3, 16 - 3, 32 + 3, 7 * 16 + 3), 0);
}

TEST_F(RoomObstaclesTest, ADoorKindBetweenTwoRoomTilesLeavesNoLineAndASolidWallDoes)
{
    // The wall between (3, 3) and (4, 3): the line x = 64, y 48..64, grown by the margin.
    rooms.SetTileWalls(At(3, 3), roomtest::Walls(0, 0, 5, 0));
    EXPECT_EQ(Find(Build(), 48 - 3, 64 - 3, 64 + 3, 64 + 3), -1) << "a door kind";
    rooms.SetTileWalls(At(3, 3), roomtest::Walls(0, 0, 1, 0));
    const RegionRectList solid = Build();
    EXPECT_GE(Find(solid, 48 - 3, 64 - 3, 64 + 3, 64 + 3), 0) << "a solid wall: 6 units thick";
    // Between (3, 3) and (3, 4): the line y = 64.
    rooms.SetTileWalls(At(3, 3), roomtest::Walls(0, 0, 0, 1));
    EXPECT_GE(Find(Build(), 64 - 3, 48 - 3, 64 + 3, 64 + 3), 0);
}

TEST_F(RoomObstaclesTest, ASplitTileIsWalkableInEveryRoomAndAnOffLotTileInNone)
{
    rooms.SetRoomId(At(6, 3), 65531);
    RegionRectList list = Build();
    EXPECT_FALSE(Covered(list, 6, 3));
    EXPECT_TRUE(Covered(list, 6, 2));
    rooms.SetTileFlags(At(3, 3), 0x10);
    list = Build();
    EXPECT_TRUE(Covered(list, 3, 3)) << "a tile off the lot is never in the room";
}

TEST_F(RoomObstaclesTest, ADiagonalGivesExactlyThreeSquaresOnItsLine)
{
    const u32 plain = Build().Count();
    TileWalls walls;
    walls.AddEdge(TileWalls::kDiagonal32);
    walls.SetEdgePattern(1, TileWalls::kDiagonal32);
    rooms.SetTileWalls(At(3, 3), walls);
    const RegionRectList list = Build();
    EXPECT_EQ(list.Count(), plain + 3);
    const s32 fy = 48, fx = 48;
    EXPECT_GE(Find(list, fy - 3, fx - 3, fy + 2 + 3, fx + 2 + 3), 0);
    EXPECT_GE(Find(list, fy + 14 - 3, fx + 14 - 3, fy + 16 + 3, fx + 16 + 3), 0);
    EXPECT_GE(Find(list, fy + 7 - 3, fx + 7 - 3, fy + 9 + 3, fx + 9 + 3), 0);

    walls = TileWalls();
    walls.AddEdge(TileWalls::kDiagonal16);
    walls.SetEdgePattern(1, TileWalls::kDiagonal16);
    rooms.SetTileWalls(At(3, 3), walls);
    const RegionRectList other = Build();
    EXPECT_EQ(other.Count(), plain + 3);
    EXPECT_GE(Find(other, fy + 14 - 3, fx - 3, fy + 16 + 3, fx + 2 + 3), 0);
    EXPECT_GE(Find(other, fy - 3, fx + 14 - 3, fy + 2 + 3, fx + 16 + 3), 0);
}

TEST_F(RoomObstaclesTest, RectanglesAlreadyInTheListAreKeptAndGrownToo)
{
    RegionRectList list;
    RegionRect before;
    before.Set(10, 20, 30, 40, 5);
    ASSERT_TRUE(list.PushBack(before));
    BuildRoomObstacles(kRoom, list);
    EXPECT_EQ(list[0].yMin, 7);
    EXPECT_EQ(list[0].xMin, 17);
    EXPECT_EQ(list[0].yMax, 33);
    EXPECT_EQ(list[0].xMax, 43);
    EXPECT_EQ(list[0].value, 5);
}

TEST_F(RoomObstaclesTest, TheRoomRecordBuildsItsListOnceThroughTheInstalledFill)
{
    RoomScorer scorer;
    Room* room = scorer.GetOrCreateRoom(kRoom);
    ASSERT_NE(room, nullptr);
    EXPECT_TRUE(room->GetRegionRects().IsEmpty()) << "nothing installed";
    InstallRoomObstacles();
    const u32 count = room->GetRegionRects().Count();
    EXPECT_EQ(count, Build().Count());
    rooms.SetTileWalls(At(3, 3), roomtest::Walls(0, 0, 1, 0));
    EXPECT_EQ(room->GetRegionRects().Count(), count) << "kept until the room clears it";
    room->ClearRegionCache();
    EXPECT_EQ(room->GetRegionRects().Count(), count + 1);
}

} // namespace roomobstacles_test
