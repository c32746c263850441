// The cursor tools' questions about the lot and the players, on a real room manager, lot level, registry
// camera directors and the tools the interactor manager holds.
#include <gtest/gtest.h>

#include <memory>

#include "camera/cameradirector.h"
#include "heap_test_support.h"
#include "interactors/world/interactorworld.h"
#include "lot/lotlevel.h"
#include "registry/gameregistry.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "interactor_tools.h"
#include "interactors/interactormanager.h"
#include "simulator/world/gameflowflags.h"
#include "../../support/room_builders.h"

namespace interactorworld_test {

// A room manager of the given size published for the case.
class LotBoundsTest : public ::testing::Test {
protected:
    void SetUp() override { heaptest::GiveMainHeap(); }
    // The fixture's members are destroyed after TearDown, so the global is cleared while the room
    // manager it points to still exists.
    void TearDown() override { gRoomManager = nullptr; }
    // Can be called several times in one case. The new manager is built before the assignment
    // deletes the old one, and the global is pointed at it straight after, so nothing may use
    // gRoomManager between the two lines.
    void Lot(s32 alongX, s32 alongY)
    {
        rooms = std::make_unique<RoomManager>(alongX, alongY);
        gRoomManager = rooms.get();
    }
    roomtest::GridStorage gridStorage;
    std::unique_ptr<RoomManager> rooms;
};

// The corner is the point less the lot's origin, rounded to the nearest whole number on each axis.
// In the first row 12.6 - 10 = 2.6 gives 3 and 21.2 - 20 = 1.2 gives 1. An exact 2.5 must give 3,
// which rounding halves to even would not. With origin 0.5 the same point is 2.0 and 1.99 from the
// origin, and both give 2.
TEST_F(LotBoundsTest, GridCornersRoundHalvesUpFromTheLotOrigin)
{
    struct Case {
        f32 originX, originY;
        EVector3 point;
        s32 ix, iy;
    };
    const Case cases[] = {
        {10.0f, 20.0f, {12.6f, 21.2f, 0.0f}, 3, 1},
        {0.0f, 0.0f, {2.5f, 2.49f, 0.0f}, 3, 2},
        {0.5f, 0.5f, {2.5f, 2.49f, 0.0f}, 2, 2},
    };
    for (const Case& c : cases) {
        // The y origin is passed before the x origin. The first row, with 10 and 20, would fail if
        // the two were exchanged. The lot level lasts for one turn of the loop only.
        LotLevel lot(c.originY, c.originX, 1, nullptr, 0, 0, 0, 0);
        ASSERT_EQ(gLotLevel, &lot);
        s32 ix = -1, iy = -1;
        InteractorUtil::PointToGridCorner(c.point, &ix, &iy);
        EXPECT_EQ(ix, c.ix) << c.point.x;
        EXPECT_EQ(iy, c.iy) << c.point.y;
        // The 7 in z is a mark: snapping fills x and y from the corner with the origin added back,
        // and must leave the height to the caller.
        EVector3 snapped = {0.0f, 0.0f, 7.0f};
        InteractorUtil::SnapToGridCorner(&snapped, c.point);
        EXPECT_FLOAT_EQ(snapped.x, f32(c.ix) + c.originX);
        EXPECT_FLOAT_EQ(snapped.y, f32(c.iy) + c.originY);
        EXPECT_FLOAT_EQ(snapped.z, 7.0f) << "z not written";
    }
    // The last lot level went out of scope with the loop, so the origin counts as 0 and 2.5 gives
    // 3 again, where the row with origin 0.5 gave 2.
    s32 ix = -1, iy = -1;
    InteractorUtil::PointToGridCorner({2.5f, 2.49f, 0.0f}, &ix, &iy);
    EXPECT_EQ(ix, 3) << "no lot level: origin 0";
    EXPECT_EQ(iy, 2);
}

// The allowed range runs from 1 to the size less 1 on each axis, both ends included. On a 30 by 20
// lot that is 1..29 and 1..19, so 29.0 is inside and 29.01 is not. The lot that is not square also
// catches exchanged axes: y = 25 would pass against the x size.
TEST_F(LotBoundsTest, ClampingKeepsTheCursorOneTileInsideTheGrid)
{
    struct Case {
        s32 alongX, alongY;
        EVector3 in;
        f32 x, y;
        bool outside;
    };
    const Case cases[] = {
        {30, 20, {0.5f, 25.0f, 0.0f}, 1.0f, 19.0f, true},
        {40, 40, {0.2f, 50.0f, 0.0f}, 1.0f, 39.0f, true},
        {30, 20, {29.0f, 10.0f, 0.0f}, 29.0f, 10.0f, false},
        {30, 20, {29.01f, 10.0f, 0.0f}, 29.0f, 10.0f, true},
        {40, 40, {1.0f, 39.0f, 0.0f}, 1.0f, 39.0f, false},
        {40, 40, {0.99f, 20.0f, 0.0f}, 1.0f, 20.0f, true},
    };
    for (const Case& c : cases) {
        Lot(c.alongX, c.alongY);
        SCOPED_TRACE(testing::Message() << c.in.x << ", " << c.in.y << " on " << c.alongX << " x " << c.alongY);
        EXPECT_EQ(InteractorUtil::IsOutsideLot(c.in), c.outside);
        EVector3 p = c.in;
        InteractorUtil::ClampToLot(&p);
        EXPECT_FLOAT_EQ(p.x, c.x);
        EXPECT_FLOAT_EQ(p.y, c.y);
    }
    // Only the global is cleared here; the fixture still owns the manager. Each of the three
    // questions needs an answer of its own without one: the point unchanged, not outside, and room
    // 0.
    gRoomManager = nullptr;
    EVector3 p = {-5.0f, 99.0f, 0.0f};
    InteractorUtil::ClampToLot(&p);
    EXPECT_FLOAT_EQ(p.x, -5.0f) << "no room manager: unchanged";
    EXPECT_FALSE(InteractorUtil::IsOutsideLot(p));
    EXPECT_EQ(InteractorUtil::GetRoomAt(TileLocation(3, 3, 1)), 0);
}

// The tile's own room word holds only the marker kSplitTileRoom, so the answer has to come from
// the scorer's records of that tile. Two are added, for room 3 and then room 7, and 3 is returned.
TEST_F(LotBoundsTest, ATileSplitByADiagonalWallIsInTheRoomOfItsFirstHalf)
{
    Lot(20, 20);
    const TileLocation split(8, 8, 1), plain(9, 8, 1);
    rooms->SetRoomId(split, RoomManager::kSplitTileRoom);
    rooms->SetRoomId(plain, 5);
    // This must be asked before the scorer below exists: the manager already holds room 5 for the
    // tile, yet the answer is 0. Nothing hands the scorer over explicitly, so constructing it is
    // enough for GetRoomAt to use it.
    EXPECT_EQ(InteractorUtil::GetRoomAt(plain), 0) << "no room scorer";
    RoomScorer scorer;
    scorer.GetOrCreateRoom(3);
    scorer.GetOrCreateRoom(7);
    scorer.AddSplitTile(split, 3, 1);
    scorer.AddSplitTile(split, 7, 3);
    EXPECT_EQ(InteractorUtil::GetRoomAt(split), 3);
    EXPECT_EQ(InteractorUtil::GetRoomAt(plain), 5);
}

// ---- The players ---------------------------------------------------------------------------------------

class PlayersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        interactor_tools::ResetTools();
        savedTwoPlayer = gGameFlowFlags.twoPlayer;
    }
    void TearDown() override
    {
        interactor_tools::ResetTools();
        gGameFlowFlags.twoPlayer = savedTwoPlayer;
    }
    u32 savedTwoPlayer = 0;
};

// In a two-player game a question about player 1 looks at player 0's tool, and the other numbers
// tried (0, 4 and -1) look at player 1's. Kinds 0, 1 and 7 count as live mode; 2, 3 and 6 do not,
// and neither does having no tool. In a one-player game the answer is true whatever the number.
TEST_F(PlayersTest, TheOtherPlayerIsInLiveModeWithTheCursorTheDirectControlOrSocialMode)
{
    gGameFlowFlags.twoPlayer = 0;
    for (s32 player = -1; player < 6; ++player)
        EXPECT_TRUE(InteractorUtil::IsOtherPlayerInLiveMode(player)) << "one-player game, player " << player;

    gGameFlowFlags.twoPlayer = 1;
    struct Case {
        s32 kind;
        bool live;
    };
    const Case cases[] = {{0, true}, {1, true}, {7, true}, {2, false}, {3, false}, {6, false}};
    for (const Case& c : cases) {
        ASSERT_NE(interactor_tools::Activate<Interactor>(1, c.kind), nullptr) << c.kind;
        for (s32 player : {0, 4, -1})
            EXPECT_EQ(InteractorUtil::IsOtherPlayerInLiveMode(player), c.live) << "player 1's kind " << c.kind;
        EXPECT_FALSE(InteractorUtil::IsOtherPlayerInLiveMode(1)) << "player 0 has no tool";
        ASSERT_NE(interactor_tools::Activate<Interactor>(0, c.kind), nullptr) << c.kind;
        EXPECT_EQ(InteractorUtil::IsOtherPlayerInLiveMode(1), c.live) << "player 0's kind " << c.kind;
        // Both tools go at the end of each row, because the next row first expects player 0 to
        // have none.
        interactor_tools::Deactivate(0);
        interactor_tools::Deactivate(1);
    }
    EXPECT_FALSE(InteractorUtil::IsOtherPlayerInLiveMode(0)) << "no tools at all";
}

TEST_F(PlayersTest, APlayerIsBusyWhileItsCameraDirectorDrivesTheCamera)
{
    ASSERT_EQ(gGameRegistry, nullptr);
    EXPECT_FALSE(InteractorUtil::IsPlayerBusy(0)) << "no directors yet";
    gTheGameRegistry.CreateCameraDirectors();
    CameraDirector* director = gTheGameRegistry.GetCameraDirector(1);
    ASSERT_NE(director, nullptr);
    struct Case {
        s32 state;
        bool busy;
    };
    for (const Case& c : {Case{0, false}, Case{8, false}, Case{1, true}, Case{5, true}}) {
        director->state = c.state;
        EXPECT_EQ(InteractorUtil::IsPlayerBusy(1), c.busy) << "state " << c.state;
        EXPECT_FALSE(InteractorUtil::IsPlayerBusy(0)) << "player 0's director is idle";
    }
    director->state = 0;
    EXPECT_FALSE(InteractorUtil::IsPlayerBusy(2));
    EXPECT_FALSE(InteractorUtil::IsPlayerBusy(-1));
    // The directors belong to the program-wide registry and would outlive this case, whose first
    // check expects that there are none yet.
    gTheGameRegistry.DeleteCameraDirectors();
}

}  // namespace interactorworld_test
