// The wall painter on a room manager of its own: the build-tool state machine with its trace texts, the faces
// of a run counted and painted on the camera's side, sell mode's count and refund, the budget, diagonal runs,
// and the room preview.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "buildtools/buildtools.h"
#include "buildtools/buildtoolworld.h"
#include "buildtools/wallpainter.h"
#include "camera/lotcamera.h"
#include "interactors/interactormanager.h"
#include "simulator/navigation/roommanager.h"
#include "wall_tool_fixture.h"

namespace wallpainter_test {
namespace {

using walltooltest::Counts;
using walltooltest::Pairs;
using walltooltest::Tile;
using Listener = walltooltest::Listener<BuildToolEvent>;

// The game as the painter sees it: the case's room manager and rooms, the lot's wall-face count of a room,
// the split tiles' halves, the free-items switch and what was played.
class World : public BuildToolWorld {
public:
    RoomManager* Rooms() override { return rooms.get(); }
    bool RoomTiles(u16 room, std::vector<TileLocation>* out) override
    {
        const auto it = roomTiles.find(room);
        // Room 0 never has tiles, even if a case should list some. On failure the output list is
        // left as the caller passed it.
        if (room == 0 || it == roomTiles.end())
            return false;
        *out = it->second;
        return true;
    }
    // Looks before indexing, since operator[] on a map would add an entry for an unknown room.
    u32  CountRoomWalls(u16 room) override { return roomWalls.count(room) ? roomWalls[room] : 0; }
    // No tile is ever split here, so the room outputs are left unset and must not be read.
    bool SplitTileRooms(const TileLocation&, u16*, u16*, u32*, u32*) override { return false; }
    bool FreeItems() override { return freeItems; }
    void AfterBuildChange() override { ++rebuilds; }
    void AfterPaintChange() override { ++rebuilds; }
    void PlaySound(u32 id) override { sounds.push_back(id); }

    std::unique_ptr<RoomManager> rooms;
    std::map<u16, std::vector<TileLocation>> roomTiles;
    std::map<u16, u32> roomWalls;
    bool freeItems = false;
    s32  rebuilds = 0;
    std::vector<u32> sounds;
};

class WallPainterTest : public ::testing::Test {
protected:
    // Unlike the wall manipulator's cases, these leave gRoomManager alone; the painter is given
    // its room manager through the installed world.
    void SetUp() override
    {
        world.rooms = walltooltest::MakeInteriorLot();
        BuildToolWorld::Install(&world);
        // A wall on edge 2 of tiles (2..6, 3): seen without a camera its painted faces are the edge-8 faces
        // of tiles (2..6, 2).
        for (s32 x = 2; x <= 6; ++x) {
            TileWalls walls = world.rooms->GetTileWalls(Tile(x, 3));
            walls.AddEdge(TileWalls::kEdge2);
            walls.SetEdgePattern(1, TileWalls::kEdge2);
            world.rooms->SetTileWalls(Tile(x, 3), walls);
        }
        painter.AttachVisuals();
    }
    void TearDown() override { BuildToolWorld::Install(nullptr); }

    // A budget of -1 means no limit. Sell cases pass covering 0, because they strip paint instead
    // of applying it. The 5 is expected back in the commit event's flag.
    void Enter(s32 budget, u32 covering, bool sell = false)
    {
        WallPainterEnterParams params;
        params.user = &listener;
        params.listener = &Listener::Receive;
        params.budget = budget;
        params.covering = covering;
        params.sell = sell ? 1 : 0;
        params.passThrough = 5;
        painter.Enter(params);
    }
    // Sets the snapped target directly. The camera case writes position instead, to go through the
    // snapping as well.
    void CursorAt(f32 x, f32 y)
    {
        painter.targetPosition[0] = x;
        painter.targetPosition[1] = y;
    }
    void Frame() { painter.Update(1.0f / 60.0f); }
    void Press(s32 command) { painter.OnCommandPressed(command, 1.0f); }
    // The press takes the anchor at the first point, and the closing frame counts the faces up to
    // the second. If a run is already anchored, the press asks to finalize that one instead.
    void Stretch(f32 x0, f32 y0, f32 x1, f32 y1)
    {
        CursorAt(x0, y0);
        Press(EICMD_ACCEPT_1);
        CursorAt(x1, y1);
        Frame();
    }
    // Straight edges are read with side 0; the two halves of a diagonal are sides 1 and 3.
    u16 Face(s32 x, s32 y, u32 edge, u32 side = 0) const
    {
        return world.rooms->GetTileWalls(Tile(x, y)).GetSidePattern(edge, side);
    }
    // Changes one face on a copy of the tile's walls and writes the copy back, so the other faces
    // and edges keep their values.
    void SetFace(s32 x, s32 y, u32 edge, u16 paint, u32 side = 0)
    {
        TileWalls walls = world.rooms->GetTileWalls(Tile(x, y));
        walls.SetSidePattern(paint, edge, side);
        world.rooms->SetTileWalls(Tile(x, y), walls);
    }
    bool Valid() const { return (painter.GetFlags() & WallPainter::kValid) != 0; }
    std::string Trace() const { return painter.GetTrace(); }

    // Declared before the world and so destroyed after it, which lets the grids outlive the room
    // manager that uses them.
    roomtest::GridStorage storage;
    World world;
    Listener listener;
    WallPainter painter;
};

TEST_F(WallPainterTest, TheStateMachineFollowsItsTableWithItsTraceTexts)
{
    Enter(-1, 4);
    EXPECT_EQ(painter.GetFlags(), WallPainter::kPaintMode);
    Press(EICMD_ROOM_PREVIEW);
    // The trace is expected to hold the latest step's text alone, so each check must follow its
    // step before the next command or frame.
    EXPECT_EQ(Trace(), "Enter ROOM PREVIEW\n");
    painter.OnCommandReleased(EICMD_ROOM_PREVIEW);
    EXPECT_EQ(Trace(), "Exit ROOM PREVIEW\n");

    Stretch(3, 2, 3, 7);
    EXPECT_EQ(world.sounds.back(), WallPainter::kSoundAnchor);
    Press(EICMD_ROOM_PREVIEW);   // refused while anchored
    EXPECT_EQ(painter.GetFlags() & WallPainter::kRoomPreview, 0u);
    Press(EICMD_CANCEL);
    // The press only records the request; the anchor is released by the next frame, which writes
    // its own text.
    EXPECT_EQ(Trace(), "Request EXIT\n");
    Frame();
    EXPECT_EQ(Trace(), "Exit ANCHORED/BUY or ACHORED/SELL\n");
    // Releasing a run keeps the tool in use: the anchored flag goes, paint mode stays.
    EXPECT_EQ(painter.GetFlags() & (WallPainter::kAnchored | WallPainter::kPaintMode), WallPainter::kPaintMode);

    // An invalid run (not straight) refuses the finalize and stays anchored.
    Stretch(3, 2, 5, 7);
    // From (3, 2) to (5, 7) the steps are 2 and 5, so the run is neither straight nor diagonal.
    EXPECT_EQ(Trace(), "Enter ANCHORED/BUY\n");
    Press(EICMD_ACCEPT_1);
    EXPECT_EQ(Trace(), "Request Finalize\n");
    Frame();
    EXPECT_EQ(world.sounds.back(), WallPainter::kSoundRefused);
    EXPECT_NE(painter.GetFlags() & WallPainter::kAnchored, 0u);
    // Only the cursor moves. The refused run kept its anchor at (3, 2), so this makes it straight
    // and the next press can finish it.
    CursorAt(3, 7);
    Frame();
    Press(EICMD_ACCEPT_1);
    Frame();
    EXPECT_EQ(Trace(), "Exit ANCHORED/REQUEST FINALIZE\n");
    EXPECT_EQ(world.sounds.back(), WallPainter::kSoundPaint);
    EXPECT_EQ(painter.GetFlags() & WallPainter::kAnchored, 0u);
    EXPECT_EQ(painter.GetAnchor()[1], 7.0f);

    Press(EICMD_ACCEPT_2);   // paint mode has no swap
    Frame();
    EXPECT_EQ(listener.Last(InteractorEvent::kFinish), nullptr);
    // No run is anchored now, so the same command that released a run above leaves the tool.
    Press(EICMD_CANCEL);
    Frame();
    EXPECT_EQ(Trace(), "Exit TOOL\n");
    EXPECT_EQ(painter.GetFlags(), 0u);
    ASSERT_NE(listener.Last(InteractorEvent::kLeave), nullptr);

    Enter(-1, 0, true);
    Press(EICMD_ACCEPT_2);
    Frame();
    EXPECT_EQ(Trace(), "Swap TOOL\n");
    EXPECT_EQ(world.sounds.back(), WallPainter::kSoundSwap);
    EXPECT_EQ(painter.GetFlags(), 0u);
    // The listener was never emptied, but the paint-mode attempt above sent no finish, so this one
    // comes from sell mode.
    ASSERT_NE(listener.Last(InteractorEvent::kFinish), nullptr);
}

TEST_F(WallPainterTest, FacesAlreadyInThePaintAreNeitherCountedNorCharged)
{
    // Of the five faces in the run, this one already has the paint to be applied and the next has
    // another. The count is therefore 5 - 1 = 4, which the budget of 4 just covers.
    SetFace(3, 2, TileWalls::kEdge8, 4);
    SetFace(4, 2, TileWalls::kEdge8, 9);
    Enter(4, 4);
    Stretch(3, 2, 3, 7);
    EXPECT_EQ(painter.GetFaceCount(), 4);
    EXPECT_TRUE(Valid());
    Press(EICMD_ACCEPT_1);
    Frame();
    EXPECT_EQ(painter.GetRemainingBudget(), 0);
    const BuildToolEvent* commit = listener.Last(InteractorEvent::kCommit);
    ASSERT_NE(commit, nullptr);
    EXPECT_EQ(commit->amount, -4);
    EXPECT_EQ(commit->flag, 5u);
    // Lists only coverings that were replaced. The bare faces were painted and charged too, but
    // they had nothing to give back.
    EXPECT_EQ(Pairs(commit->counts), (Counts{{9, 1}}));
    for (s32 x = 2; x <= 6; ++x)
        EXPECT_EQ(Face(x, 2, TileWalls::kEdge8), 4) << x;
    EXPECT_EQ(Face(2, 3, TileWalls::kEdge2), 0) << "the other side is not painted";
}

TEST_F(WallPainterTest, AFaceCountAboveTheBudgetIsInvalidUnlessItemsAreFree)
{
    // The run has five bare faces, so a budget of 2 falls short by three.
    Enter(2, 4);
    Stretch(3, 2, 3, 7);
    EXPECT_FALSE(Valid());
    Press(EICMD_ACCEPT_1);
    Frame();
    EXPECT_EQ(world.sounds.back(), WallPainter::kSoundRefused);
    EXPECT_EQ(Face(3, 2, TileWalls::kEdge8), 0);
    EXPECT_EQ(painter.GetRemainingBudget(), 2);
}

TEST_F(WallPainterTest, WithFreeItemsARunChargesNothing)
{
    world.freeItems = true;
    // The budget would just cover the five faces, so the run is valid either way. What shows the
    // difference is the 5 left afterwards, where a charged run would leave 0.
    Enter(5, 4);
    Stretch(3, 2, 3, 7);
    Press(EICMD_ACCEPT_1);
    Frame();
    EXPECT_EQ(world.sounds.back(), WallPainter::kSoundPaint);
    EXPECT_EQ(Face(6, 2, TileWalls::kEdge8), 4);
    EXPECT_EQ(painter.GetRemainingBudget(), 5);
    EXPECT_EQ(listener.Last(InteractorEvent::kCommit)->amount, 0);
}

TEST_F(WallPainterTest, SellModeCountsPaintedFacesAndReportsThemWithTheBudget)
{
    // Three of the five faces carry paint. The two bare ones are skipped in the count, because
    // there is nothing on them to sell.
    SetFace(2, 2, TileWalls::kEdge8, 7);
    SetFace(3, 2, TileWalls::kEdge8, 7);
    SetFace(5, 2, TileWalls::kEdge8, 8);
    Enter(10, 0, true);
    Stretch(3, 2, 3, 7);
    EXPECT_EQ(painter.GetFaceCount(), 3);
    EXPECT_EQ(listener.events.back().amount, 13) << "the face count plus the remaining budget";
    EXPECT_EQ(Pairs(listener.events.back().counts), (Counts{{7, 2}, {8, 1}}));
    Press(EICMD_ACCEPT_1);
    Frame();
    EXPECT_EQ(world.sounds.back(), WallPainter::kSoundSell);
    for (s32 x = 2; x <= 6; ++x)
        EXPECT_EQ(Face(x, 2, TileWalls::kEdge8), 0) << x;
    // The three faces appear in the reported amount and counts, while the tool's own budget keeps
    // its value through the commit.
    EXPECT_EQ(painter.GetRemainingBudget(), 10);
    EXPECT_EQ(Pairs(listener.Last(InteractorEvent::kCommit)->counts), (Counts{{7, 2}, {8, 1}}));
}

TEST_F(WallPainterTest, TheCursorAngleAndThePaintedSideFollowTheCamera)
{
    LotCamera camera(0);
    Enter(-1, 6);
    painter.SetCamera(&camera);
    // The wall lies at first coordinate 3. An eye at -20 is on its low side and sees the edge-8
    // faces of tile row 2; an eye at 30 is on the other side and sees the edge-2 faces of row 3.
    struct Case {
        f32  eyeX;
        s32  paintedY;    // the tile row whose face gets the paint
        u32  edge;
    } cases[] = {{-20.0f, 2, TileWalls::kEdge8}, {30.0f, 3, TileWalls::kEdge2}};
    f32 angles[2] = {0.0f, 0.0f};
    for (s32 i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        camera.SetFrame({c.eyeX, 4.5f, 10.0f}, {4.5f, 4.5f, 0.0f}, {0.0f, 0.0f, 1.0f});
        painter.position[0] = 3.0f, painter.position[1] = 2.0f;
        Press(EICMD_ACCEPT_1);
        Frame();   // the anchor snaps to (3, 2)
        painter.position[0] = 3.0f, painter.position[1] = 7.0f;
        Frame();
        // Confirms that the frame carried the raw position over into the target, since this case
        // never writes the target itself.
        ASSERT_EQ(painter.targetPosition[1], 7.0f);
        angles[i] = painter.GetCursorAngle();
        Press(EICMD_ACCEPT_1);
        Frame();
        EXPECT_EQ(Face(4, c.paintedY, c.edge), 6) << c.eyeX;
        SetFace(4, c.paintedY, c.edge, 0);
    }
    EXPECT_EQ(std::abs(angles[0]), WallPainter::kQuarterTurn);
    // The run is the same in both cases, so only the camera's side can turn the cursor round.
    EXPECT_EQ(angles[1], -angles[0]);
    // The camera is a local and ends with this case, while the painter lives on in the fixture, so
    // the pointer must be dropped first.
    painter.SetCamera(nullptr);
}

TEST_F(WallPainterTest, ADiagonalRunPaintsTheHalfFacingTheCamera)
{
    for (s32 i = 3; i <= 5; ++i) {
        // Starts from empty walls instead of the tile's own, which also removes the edge that
        // SetUp put on tile (3, 3).
        TileWalls walls;
        walls.AddEdge(TileWalls::kDiagonal32);
        walls.SetEdgePattern(1, TileWalls::kDiagonal32);
        world.rooms->SetTileWalls(Tile(i, i), walls);
    }
    Enter(-1, 3);
    Stretch(3, 3, 6, 6);
    // One face a tile: the half turned away from the viewer is not counted.
    EXPECT_EQ(painter.GetFaceCount(), 3);
    Press(EICMD_ACCEPT_1);
    Frame();
    for (s32 i = 3; i <= 5; ++i) {
        const u16 one = Face(i, i, TileWalls::kDiagonal32, 1), three = Face(i, i, TileWalls::kDiagonal32, 3);
        // The sum alone would also accept 1 and 2, so the next check requires one half to be bare.
        // Together they leave only 3 and 0.
        EXPECT_EQ(one + three, 3) << "one half only, " << i;
        EXPECT_TRUE(one == 0 || three == 0) << i;
    }
}

TEST_F(WallPainterTest, ARoomPreviewCountsTheRoomsFacesAndOutsideARoomIsInvalid)
{
    Enter(-1, 4);
    // This point is on tile (9, 9), and the world has no room tiles listed yet, so the preview
    // finds no room to paint.
    CursorAt(9.5f, 9.5f);
    Press(EICMD_ROOM_PREVIEW);
    Frame();
    EXPECT_FALSE(Valid());
    EXPECT_EQ(painter.GetFaceCount(), 0);
    painter.OnCommandReleased(EICMD_ROOM_PREVIEW);

    // Room 5 holds tiles (2..6, 3) whose edge-2 faces look into it; one already carries the paint.
    for (s32 x = 2; x <= 6; ++x)
        world.rooms->SetRoomId(Tile(x, 3), 5);
    // The world has to know the room as well as the tiles' room ids: this list answers RoomTiles,
    // and the 5 below answers CountRoomWalls.
    world.roomTiles[5] = {Tile(2, 3), Tile(3, 3), Tile(4, 3), Tile(5, 3), Tile(6, 3)};
    world.roomWalls[5] = 5;
    SetFace(4, 3, TileWalls::kEdge2, 4);
    SetFace(5, 3, TileWalls::kEdge2, 2);
    CursorAt(3.5f, 3.5f);
    Press(EICMD_ROOM_PREVIEW);
    Frame();
    EXPECT_TRUE(Valid());
    // Five faces less the one at (4, 3) that already has covering 4.
    EXPECT_EQ(painter.GetFaceCount(), 4);
    // Only the face with covering 2 is reported as replaced; the three bare faces and the one
    // already in the paint are left out.
    EXPECT_EQ(Pairs(listener.events.back().counts), (Counts{{2, 1}}));
    Press(EICMD_ACCEPT_1);
    Frame();
    EXPECT_EQ(world.sounds.back(), WallPainter::kSoundPaint);
    for (s32 x = 2; x <= 6; ++x)
        EXPECT_EQ(Face(x, 3, TileWalls::kEdge2), 4) << x;
    EXPECT_EQ(painter.GetFlags() & WallPainter::kRoomPreview, 0u) << "the preview ends with the commit";
}

TEST_F(WallPainterTest, TheAppMakesItForItsKind)
{
    std::unique_ptr<Interactor> made(MakeBuildTool(kInteractorWallPainter));
    // A null result and a wrong type both come out of the cast as null, so the check covers both.
    EXPECT_NE(dynamic_cast<WallPainter*>(made.get()), nullptr);
}

} // namespace
} // namespace wallpainter_test
