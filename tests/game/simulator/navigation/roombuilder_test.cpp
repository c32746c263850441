// Room building: rooms flooded between walls, groups joined through see-through walls, tiles a diagonal
// wall splits between two rooms, the outdoor flood, the lot bounding box and the message that ends a build.
#include <gtest/gtest.h>

#include <vector>

#include "../../support/room_builders.h"
#include "simulator/core/messagelistener.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/world/worldmanager.h"

namespace roombuilder_test {

// Fixes the third coordinate at 1, so the tests below vary only x and y.
TileLocation At(s32 x, s32 y) { return TileLocation(x, y, 1); }

constexpr u8 kSolid = 1;
constexpr u8 kFence = 2;   // see-through
// The id the grid holds for a tile whose two halves belong to different rooms. The ids of those
// two rooms are kept by the scorer, not in the grid.
constexpr u16 kSplit = RoomManager::kSplitTileRoom;

template <typename F> void Edit(RoomManager& rooms, s32 x, s32 y, F change)
{
    // Works on a copy and writes the whole cell back, so successive edits of one cell add up. The
    // pointer is dereferenced untested, so (x, y) must be a tile that has a cell.
    WallCell cell = *rooms.GetWallCell(At(x, y));
    change(cell);
    rooms.SetWallCell(At(x, y), cell);
}

// The wall between (x, y) and (x + 1, y), written into both cells as the manager keeps it.
void WallRight(RoomManager& rooms, s32 x, s32 y, u8 kind)
{
    // The kind is kept only by the cell on the far side, in byte 2. For the wall right of (9, 11),
    // cell (10, 11) gets edge 1 and the kind.
    Edit(rooms, x + 1, y, [&](WallCell& c) { c.bytes[0] |= TileWalls::kEdge1; c.bytes[2] = kind; });
    // The near cell gets the edge bit alone. In the same example (9, 11) gets edge 4, and a reader
    // that wants the kind must look across the edge.
    Edit(rooms, x, y, [&](WallCell& c) { c.bytes[0] |= TileWalls::kEdge4; });
}

// The wall between (x, y) and (x, y + 1).
void WallBelow(RoomManager& rooms, s32 x, s32 y, u8 kind)
{
    // Same scheme one row down: edge 2 pairs with byte 3, where edge 1 pairs with byte 2, so a
    // cell can hold both walls with different kinds.
    Edit(rooms, x, y + 1, [&](WallCell& c) { c.bytes[0] |= TileWalls::kEdge2; c.bytes[3] = kind; });
    Edit(rooms, x, y, [&](WallCell& c) { c.bytes[0] |= TileWalls::kEdge8; });
}

// Walls round the box x0..x1, y0..y1.
void Box(RoomManager& rooms, s32 x0, s32 y0, s32 x1, s32 y1, u8 kind)
{
    // The top wall is written as the wall below row y0 - 1, so a box needs a row above it and a
    // column to its left. Box(10, 20, 12, 21) puts walls between rows 19 and 20 and between rows
    // 21 and 22.
    for (s32 x = x0; x <= x1; ++x) {
        WallBelow(rooms, x, y0 - 1, kind);
        WallBelow(rooms, x, y1, kind);
    }
    for (s32 y = y0; y <= y1; ++y) {
        WallRight(rooms, x0 - 1, y, kind);
        WallRight(rooms, x1, y, kind);
    }
}

// Members are built in declaration order and destroyed in reverse, so the storage outlives the
// manager and the scorer goes first. BuildRooms is never handed the scorer: its existence during
// the build is enough for the rooms to be registered in it.
class RoomBuildTest : public testing::Test {
protected:
    // A member of this name hides the namespace function inside the class, so the call has to be
    // qualified to reach the free function.
    void WallRight(s32 x, s32 y, u8 kind) { roombuilder_test::WallRight(rooms, x, y, kind); }
    void WallBelow(s32 x, s32 y, u8 kind) { roombuilder_test::WallBelow(rooms, x, y, kind); }
    void Box(s32 x0, s32 y0, s32 x1, s32 y1, u8 kind) { roombuilder_test::Box(rooms, x0, y0, x1, y1, kind); }
    void Diagonal(s32 x, s32 y, u8 bit, u8 kind)
    {
        // Assigns the edge mask instead of adding to it, so edges written into this cell earlier
        // are lost while the neighbours keep their side. Call it after the walls around the tile
        // are in place.
        Edit(rooms, x, y, [&](WallCell& c) { c.bytes[0] = bit; c.bytes[3] = kind; });
    }
    // The box x 10..11, y 10..11, its corner (10, 10) cut by diagonal 0x10 of that kind: the half at edges
    // 0x1 and 0x2 lies outside, the half at 0x4 and 0x8 inside.
    void CutBox(u8 diagonalKind)
    {
        // None of these six walls touches cell (10, 10). The box is closed at that corner by the
        // diagonal alone, so the diagonal's kind decides how inside and outside relate.
        WallRight(9, 11, kSolid);
        WallBelow(10, 11, kSolid);
        WallBelow(11, 11, kSolid);
        WallRight(11, 10, kSolid);
        WallRight(11, 11, kSolid);
        WallBelow(11, 9, kSolid);
        Diagonal(10, 10, TileWalls::kDiagonal16, diagonalKind);
    }
    u16 Id(s32 x, s32 y) const { return rooms.GetRoomId(At(x, y)); }
    u8  Flags(s32 x, s32 y) const { return rooms.GetTileFlags(At(x, y)); }
    // A missing room answers 0xFFFF, since 0 is a real group, that of the outside.
    u16 Group(s32 id) const
    {
        const Room* room = scorer.FindRoom(id);
        return room ? room->GetGroup() : 0xFFFF;
    }

    roomtest::GridStorage storage;
    RoomManager rooms;
    RoomScorer scorer;
};

TEST_F(RoomBuildTest, AnEmptyLotIsOneOutdoorRoomZero)
{
    rooms.BuildRooms(0);
    const Room* room = scorer.FindRoom(0);
    ASSERT_NE(room, nullptr);
    // 39 x 39 tiles less the outermost ring. Ring tiles answer room id 0 as well, but the room's
    // tile list does not count them.
    EXPECT_EQ(room->GetTiles().size(), 37u * 37u);
    EXPECT_EQ(scorer.FindRoom(1), nullptr);
    for (s32 x = 0; x < 39; ++x)
        for (s32 y = 0; y < 39; ++y) {
            const bool ring = x == 0 || y == 0 || x == 38 || y == 38;
            EXPECT_EQ(Id(x, y), 0) << x << ", " << y;
            // Ring tiles carry the outdoor bit alone, while inner tiles of the outside carry all
            // three low bits.
            EXPECT_EQ(Flags(x, y), ring ? RoomManager::kTileOutdoors : 0x7) << x << ", " << y;
        }
    EXPECT_EQ(rooms.GetLotMinX(), 0);
    EXPECT_EQ(rooms.GetLotMaxX(), 38);
    EXPECT_EQ(rooms.GetLotMinY(), 0);
    EXPECT_EQ(rooms.GetLotMaxY(), 38);
}

TEST_F(RoomBuildTest, ABuildClearsTheFlagsItOwnsAndKeepsTheOthers)
{
    // 0xFF loses 0x80 and the three low bits, which leaves 0x78, and the build then sets 0x7
    // again, giving 0x7F. On the ring, 0x83 loses all its bits and gains only 0x4.
    rooms.SetTileFlags(At(5, 5), 0xFF);
    rooms.SetTileFlags(At(0, 5), 0x83);
    rooms.BuildRooms(0);
    EXPECT_EQ(Flags(5, 5), 0x7F) << "0x80 cleared, 0x8 to 0x40 kept, 1, 2 and 4 set anew";
    EXPECT_EQ(Flags(0, 5), RoomManager::kTileOutdoors) << "the ring: only 4";
}

TEST_F(RoomBuildTest, ClosedSquaresMakeRoomsThatSolidWallsKeepIndoorsAndFencesJoinToTheOutside)
{
    struct Case {
        const char* what;
        u8          kind;
        u16         group;
        u8          flags;
    };
    // The same box with two kinds. Both make room 1, but the solid one is a group of its own and
    // only has flag 0x1, while the fenced one falls into group 0 and takes the flags of the
    // outside.
    const Case cases[] = {{"solid walls", kSolid, 1, 0x1}, {"a fence", kFence, 0, 0x7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both cases use one manager, so every cell is emptied first and the second build sees
        // only its own walls.
        for (s32 x = 0; x < 39; ++x)
            for (s32 y = 0; y < 39; ++y)
                rooms.SetWallCell(At(x, y), WallCell());
        Box(10, 20, 12, 21, c.kind);
        rooms.BuildRooms(0);
        for (s32 x = 10; x <= 12; ++x)
            for (s32 y = 20; y <= 21; ++y) {
                EXPECT_EQ(Id(x, y), 1) << x << ", " << y;
                EXPECT_EQ(Flags(x, y), c.flags) << x << ", " << y;
            }
        // The tiles just left and just right of the box show that the room id stops at its walls.
        EXPECT_EQ(Id(9, 20), 0);
        EXPECT_EQ(Id(13, 21), 0);
        ASSERT_NE(scorer.FindRoom(1), nullptr);
        EXPECT_EQ(scorer.FindRoom(1)->GetTiles().size(), 6u);
        EXPECT_EQ(Group(1), c.group);
        EXPECT_EQ(Group(0), 0);
        // The six tiles of the 3 x 2 box are taken out of the outside's 1369, so no tile is listed
        // in both rooms.
        EXPECT_EQ(scorer.FindRoom(0)->GetTiles().size(), 37u * 37u - 6u);
        EXPECT_EQ(scorer.FindRoom(2), nullptr);
    }
}

TEST_F(RoomBuildTest, ADiagonalBetweenTwoRoomsLeavesItsTileSplitWithBothRoomsRegistered)
{
    CutBox(kSolid);
    rooms.BuildRooms(0);

    EXPECT_EQ(Id(10, 10), kSplit);
    u16 first = 0, second = 0;
    u32 firstHalf = 0, secondHalf = 0;
    // Asserted, not just expected, because the four values checked below are filled in only when
    // the tile is registered as split.
    ASSERT_TRUE(scorer.GetSplitTileRooms(At(10, 10), &first, &second, &firstHalf, &secondHalf));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(firstHalf, 4u) << "the outside reached the half at edges 0x1 and 0x2";
    EXPECT_EQ(second, 1);
    EXPECT_EQ(secondHalf, 2u);
    // GetRoomId returned the split marker for this tile. GetRoomIdAt resolves it through the
    // scorer to a real room.
    EXPECT_EQ(rooms.GetRoomIdAt(At(10, 10)), 0) << "the room registered first";
    for (const auto& [x, y] : {std::pair{11, 10}, std::pair{10, 11}, std::pair{11, 11}})
        EXPECT_EQ(Id(x, y), 1) << x << ", " << y;
    ASSERT_NE(scorer.FindRoom(1), nullptr);
    EXPECT_EQ(scorer.FindRoom(1)->GetTiles().size(), 4u) << "three tiles and the half";
    // The split tile belongs to the tile lists of both rooms, unlike a whole tile, which has one
    // owner.
    EXPECT_TRUE(scorer.FindRoom(1)->ContainsTile(At(10, 10)));
    EXPECT_TRUE(scorer.FindRoom(0)->ContainsTile(At(10, 10)));
    EXPECT_EQ(Flags(11, 11) & RoomManager::kTileOutdoors, 0) << "a solid diagonal keeps the outdoors out";
}

TEST_F(RoomBuildTest, ADiagonalInsideOneRoomLeavesThatRoomsIdAndNoRegistryEntry)
{
    Box(10, 10, 12, 12, kSolid);
    // The second pass replaces the first diagonal, because Diagonal overwrites the mask, and
    // builds again over the ids and flags the first pass left.
    for (const u8 bit : {TileWalls::kDiagonal16, TileWalls::kDiagonal32}) {
        SCOPED_TRACE(int(bit));
        Diagonal(11, 11, u8(bit), kSolid);   // the middle tile: both halves open into the room
        rooms.BuildRooms(0);
        EXPECT_EQ(Id(11, 11), 1);
        // The outputs may be null when only the answer is wanted. It is false because both halves
        // were reached by room 1, so the tile keeps a plain id.
        EXPECT_FALSE(scorer.GetSplitTileRooms(At(11, 11), nullptr, nullptr, nullptr, nullptr));
        EXPECT_EQ(scorer.FindRoom(2), nullptr);
        EXPECT_EQ(scorer.FindRoom(1)->GetTiles().size(), 10u) << "eight tiles, and the split one once a half";
    }
}

TEST_F(RoomBuildTest, ADiagonalFenceJoinsTheRoomsOnItsHalvesIntoOneGroup)
{
    CutBox(kFence);
    rooms.BuildRooms(0);
    // A see-through diagonal joins the groups, not the rooms: the tile stays split between rooms 0
    // and 1, and only the group of room 1 becomes that of the outside.
    EXPECT_EQ(Id(10, 10), kSplit);
    EXPECT_EQ(Group(1), 0);
    EXPECT_EQ(Flags(11, 11) & RoomManager::kTileOutdoors, RoomManager::kTileOutdoors);
}

TEST_F(RoomBuildTest, WallsStoredOnOneSideOfTheirEdgeNeverKeepTheBuildGoing)
{
    // Two diagonal tiles of the outside, (20, 20) and (21, 20), over a walled box below them: the diagonal
    // cells lost the box's top wall (saved data may hold that), so the box's flood is let into them from
    // below while the outside's is kept out from above. The box's flood passes through them, and ends.
    Box(20, 21, 21, 22, kSolid);
    // Overwriting the mask drops edge 8 of this cell, while (20, 21) below keeps its edge 2. That
    // leaves the box's top wall stored on one side only.
    Diagonal(20, 20, TileWalls::kDiagonal16, kSolid);
    Diagonal(21, 20, TileWalls::kDiagonal16, kSolid);
    rooms.BuildRooms(0);
    EXPECT_EQ(Id(20, 21), 1);
    EXPECT_EQ(Id(21, 22), 1);
    EXPECT_EQ(Flags(20, 21) & RoomManager::kTileInterior, RoomManager::kTileInterior) << "the build finished";
}

TEST_F(RoomBuildTest, TwoBuildsWithoutEditsGiveTheSameIdsAndGroups)
{
    Box(5, 5, 8, 8, kSolid);
    Box(20, 20, 22, 25, kFence);
    Box(30, 5, 31, 6, kSolid);
    // Box(30, 5, 31, 6) is two tiles wide, and a fence on both of its rows parts column 30 from
    // column 31.
    WallRight(30, 5, kFence);   // split in two rooms that see each other
    WallRight(30, 6, kFence);
    CutBox(kSolid);

    auto snapshot = [&] {
        std::vector<u32> out;
        // Id and flags share one number, the id in the low 16 bits and the flags above, so a
        // change in either makes the snapshots differ.
        for (s32 x = 0; x < 39; ++x)
            for (s32 y = 0; y < 39; ++y)
                out.push_back(Id(x, y) | (u32(Flags(x, y)) << 16));
        // Runs past the six rooms expected here. Unused ids give 0xFFFF, so an extra room in the
        // second build would show up as well.
        for (s32 id = 0; id < 10; ++id)
            out.push_back(Group(id));
        return out;
    };
    rooms.BuildRooms(0);
    const std::vector<u32> once = snapshot();
    // Starts from the ids, flags and registered rooms of the first build, so anything left over
    // and not reset would change the result.
    rooms.BuildRooms(0);
    EXPECT_EQ(snapshot(), once);
    // Rooms in discovery order (x-major): the outside, the square, the cut box, the fenced box, the halves.
    const struct {
        s32 x, y;
        u16 id, group;
    } rooms_[] = {{1, 1, 0, 0}, {6, 6, 1, 1}, {11, 11, 2, 2}, {21, 21, 3, 0}, {30, 6, 4, 5}, {31, 5, 5, 5}};
    // Id and group part where a fence joins rooms: room 3 is in the outside's group 0, and rooms 4
    // and 5 share group 5.
    for (const auto& r : rooms_) {
        EXPECT_EQ(Id(r.x, r.y), r.id) << r.x << ", " << r.y;
        EXPECT_EQ(Group(r.id), r.group) << r.id;
    }
}

TEST_F(RoomBuildTest, TilesOffTheLotNeverWidenTheBoundingBox)
{
    for (s32 x = 0; x < 39; ++x)
        for (s32 y = 0; y < 39; ++y)
            rooms.SetTileFlags(At(x, y), RoomManager::kTileNotOnLot);
    rooms.BuildRooms(0);
    // With no tile on the lot the limits keep an inverted range, minimum 39 and maximum -1, which
    // no tile can lie in. That is why (20, 20) counts as outside.
    EXPECT_EQ(rooms.GetLotMinX(), 39);
    EXPECT_EQ(rooms.GetLotMaxX(), -1);
    EXPECT_EQ(rooms.GetLotMinY(), 39);
    EXPECT_EQ(rooms.GetLotMaxY(), -1);
    EXPECT_TRUE(rooms.IsOutsideLotBounds(At(20, 20)));

    for (s32 x = 4; x <= 9; ++x)
        for (s32 y = 6; y <= 7; ++y)
            rooms.SetTileFlags(At(x, y), 0);
    // A second flag beside the off-lot one must not bring the tile back into the box, or the
    // maximum would become 30.
    rooms.SetTileFlags(At(30, 30), RoomManager::kTileNotOnLot | RoomManager::kTileNotBuildable);
    // The limits are worked out afresh in each build, from the inverted range of the last one to
    // the 6 x 2 patch just put on the lot.
    rooms.BuildRooms(0);
    EXPECT_EQ(rooms.GetLotMinX(), 4);
    EXPECT_EQ(rooms.GetLotMaxX(), 9);
    EXPECT_EQ(rooms.GetLotMinY(), 6);
    EXPECT_EQ(rooms.GetLotMaxY(), 7);
}

// Records the argument of each rooms-built message in order of arrival. Constructing it is enough
// to be reached by broadcasts, so it must exist before the build it is to observe.
class RoomsBuiltListener : public MessageListener {
public:
    u32 HandleMessage(u32 message, u32 argument) override
    {
        if (message == kMsgRoomsBuilt)
            arguments.push_back(argument);
        // The answer RoomManager also gives to messages it does not take.
        return 0;
    }
    std::vector<u32> arguments;
};

TEST_F(RoomBuildTest, ABuildEndsWithMessage236CarryingTheLevelAsGiven)
{
    RoomsBuiltListener listener;
    rooms.BuildRooms(0);
    rooms.BuildRooms(2);
    // One message for each build, in order, with the argument passed through unchanged.
    EXPECT_EQ(listener.arguments, (std::vector<u32>{0, 2}));
}

// Without a scorer of the test's own: the world manager's shutdown deletes the active one.
TEST(RoomBuildWorld, TheWorldManagersRebuildAndMessage145BuildTheRooms)
{
    roomtest::GridStorage storage;
    RoomManager rooms;
    Box(rooms, 5, 5, 6, 6, kSolid);
    WorldManager* world = WorldManager::Create();
    ASSERT_NE(world, nullptr);
    RoomManager* saved = gRoomManager;
    // The world manager's rebuild works on the global manager, so the test's own is put there for
    // the calls below.
    gRoomManager = &rooms;
    world->RebuildRoomsAndWorth();
    EXPECT_EQ(rooms.GetRoomId(At(5, 5)), 1);
    // Plants a wrong id, so the last check can only pass if the broadcast really built the rooms
    // again.
    rooms.SetRoomId(At(5, 5), 7);
    EXPECT_EQ(MessageListener::Broadcast(kMsgRebuildRooms, 0), 1u);
    EXPECT_EQ(rooms.GetRoomId(At(5, 5)), 1);
    gRoomManager = saved;   // the test's manager is not the world manager's to delete
    WorldManager::Destroy(world);
}

TEST(RoomBuildAlone, AManagerWithoutAScorerStillNumbersItsRooms)
{
    roomtest::GridStorage storage;
    RoomManager rooms;
    // Stops the test if a scorer is still active, since the build would then use that one and
    // prove nothing about running without.
    ASSERT_EQ(RoomScorer::GetActive(), nullptr);
    Box(rooms, 3, 3, 4, 4, kSolid);
    rooms.BuildRooms(0);
    EXPECT_EQ(rooms.GetRoomId(At(3, 3)), 1);
    EXPECT_EQ(rooms.GetRoomId(At(2, 3)), 0);
    EXPECT_EQ(RoomScorer::GetActive(), nullptr) << "the build's own scorer is gone";
}

} // namespace roombuilder_test
