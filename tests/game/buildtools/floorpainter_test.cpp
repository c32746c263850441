// The floor painter on a room manager of its own: the stick's step, counting and validity of a rectangle and
// of a room, the commit with its events and sounds, a commit the floor check refuses undone in floors and
// walls alike, erasing with its counts, split tiles, and the commands with nothing anchored.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "buildtools/buildtoolworld.h"
#include "buildtools/floorpainter.h"
#include "camera/lotcamera.h"
#include "heap_test_support.h"
#include "simulator/navigation/roommanager.h"
#include "../support/room_builders.h"

namespace floorpainter_test {
namespace {

using InteractorUtil::CountedId;
using Counts = std::vector<std::pair<u32, s32>>;

Counts Pairs(const std::vector<CountedId>& list)
{
    Counts out;
    for (const CountedId& c : list)
        out.push_back({c.id, c.count});
    return out;
}

// The tool's listener (the enter record's `listener` with this as `user`): each event's kind, and the amount
// and the counted patterns of the last build event, which the build catalogue prices.
struct ToolEvents {
    static void Receive(void* user, const void* event)
    {
        auto* self = static_cast<ToolEvents*>(user);
        const auto* base = static_cast<const InteractorEvent*>(event);
        self->kinds.push_back(base->kind);
        if (const auto* build = dynamic_cast<const BuildToolEvent*>(base)) {
            self->amount = build->amount;
            self->counts = build->counts;
        }
    }
    std::vector<s32>       kinds;
    s32                    amount = 0;
    std::vector<CountedId> counts;
};

// The game as the painter sees it: the case's room manager and rooms, four patterns (1 and 2 removable), a
// floor check that answers `buildable`, and the sounds played.
class World : public BuildToolWorld {
public:
    RoomManager* Rooms() override { return rooms.get(); }
    bool RoomTiles(u16 room, std::vector<TileLocation>* out) override
    {
        const auto it = roomTiles.find(room);
        if (room == 0 || it == roomTiles.end())
            return false;
        *out = it->second;
        return true;
    }
    u32  FloorPatternCount() override { return 4; }
    bool IsFloorRemovable(u32 pattern) override { return pattern == 1 || pattern == 2; }
    bool ObjectsAcceptFloor(const TileLocation& tile) override
    {
        return blocked.count({tile.GetY(), tile.GetX()}) == 0;
    }
    bool CanBuildFloors() override { return buildable; }
    void AfterBuildChange() override { ++rebuilds; }
    void PlaySound(u32 id) override { sounds.push_back(id); }

    std::unique_ptr<RoomManager> rooms;
    std::map<u16, std::vector<TileLocation>> roomTiles;
    std::set<std::pair<s32, s32>> blocked;   // tiles (world x, y) with an object that keeps floors off
    bool buildable = true;
    s32  rebuilds = 0;
    std::vector<u32> sounds;
};

// The tile under the lot's points x .. x + 1 by y .. y + 1: a tile keeps its first coordinate along world y.
TileLocation Tile(s32 x, s32 y) { return TileLocation(y, x, TileLocation::kGroundLevel); }

class FloorPainterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        world.rooms = std::make_unique<RoomManager>(12, 12);
        BuildToolWorld::Install(&world);
        // Tiles 1..8 of both axes are the lot's interior; tile (8, 8) may not be built on.
        for (s32 x = 0; x < 12; ++x)
            for (s32 y = 0; y < 12; ++y)
                world.rooms->SetTileFlags(Tile(x, y), x >= 1 && x <= 8 && y >= 1 && y <= 8 ? 1 : 0);
        world.rooms->SetTileFlags(Tile(8, 8), 1 | RoomManager::kTileNotBuildable);
        painter.AttachVisuals();
    }
    void TearDown() override { BuildToolWorld::Install(nullptr); }

    void Enter(u32 pattern, s32 budget, bool paint = true)
    {
        FloorPainterEnterParams params;
        params.user = &panel;
        params.listener = &ToolEvents::Receive;
        params.pattern = pattern;
        params.tileBudget = budget;
        params.paint = paint ? 1 : 0;
        painter.Enter(params);
    }
    // The snapped cursor moved to the point (a frame with the stick at rest and no camera keeps it).
    void CursorAt(f32 x, f32 y)
    {
        painter.targetPosition[0] = x;
        painter.targetPosition[1] = y;
    }
    void Frame() { painter.Update(1.0f / 60.0f); }
    void Press(s32 command) { painter.OnCommandPressed(command, 1.0f); }
    void Anchor(f32 x0, f32 y0, f32 x1, f32 y1)
    {
        CursorAt(x0, y0);
        Press(EICMD_ACCEPT_1);
        CursorAt(x1, y1);
        Frame();
    }
    std::vector<u8> Bytes(const NewArray2D* array) const
    {
        return std::vector<u8>(array->Data(), array->Data() + array->DataBytes());
    }

    roomtest::GridStorage storage;   // before the room manager, which takes its grids at once
    World world;
    ToolEvents panel;
    FloorPainter painter;
};

TEST_F(FloorPainterTest, ASixTileRectangleNeedsABudgetOfSixAndLeavesNothing)
{
    struct Case {
        s32  budget;
        bool invalid;
    } cases[] = {{5, true}, {6, false}};
    for (const Case& c : cases) {
        Enter(3, c.budget);
        Anchor(2.5f, 3.5f, 4.5f, 4.5f);
        EXPECT_EQ(panel.kinds.back(), InteractorEvent::kSelection);
        s32 count = 0;
        EXPECT_EQ(painter.CountSelection(&count), !c.invalid);
        EXPECT_EQ(count, 6);
        EXPECT_EQ((painter.GetFlags() & FloorPainter::kInvalid) != 0, c.invalid) << c.budget;
        Press(EICMD_CANCEL);
    }
    world.sounds.clear();
    Press(EICMD_ACCEPT_1);   // anchored again at the cursor
    CursorAt(2.5f, 3.5f);    // stretched back over the anchor: the same six tiles
    Frame();
    Press(EICMD_ACCEPT_1);
    EXPECT_EQ(painter.GetRemainingBudget(), 0);
    EXPECT_EQ(painter.GetFlags() & 0x3F, 0);
    for (s32 x = 2; x <= 4; ++x)
        for (s32 y = 3; y <= 4; ++y)
            EXPECT_EQ(world.rooms->GetFloor(Tile(x, y)), 3) << x << "," << y;
    EXPECT_EQ(world.rooms->GetFloor(Tile(5, 4)), 0);
    EXPECT_EQ(world.sounds, (std::vector<u32>{FloorPainter::kSoundAnchor, FloorPainter::kSoundPaint}));
    EXPECT_EQ(world.rebuilds, 1);
}

// The painted tile is the one under the cursor: its first coordinate from the point's y, its second from x.
TEST_F(FloorPainterTest, ARectangleTakesItsFirstTileCoordinateFromThePointsY)
{
    Enter(3, 10);
    Anchor(2.5f, 6.5f, 3.5f, 6.5f);
    Press(EICMD_ACCEPT_1);
    EXPECT_EQ(world.rooms->GetFloor(TileLocation(6, 2, TileLocation::kGroundLevel)), 3);
    EXPECT_EQ(world.rooms->GetFloor(TileLocation(6, 3, TileLocation::kGroundLevel)), 3);
    EXPECT_EQ(world.rooms->GetFloor(TileLocation(2, 6, TileLocation::kGroundLevel)), 0);
    EXPECT_EQ(world.rooms->GetFloor(TileLocation(3, 6, TileLocation::kGroundLevel)), 0);
    EXPECT_EQ(painter.GetRemainingBudget(), 8);
}

TEST_F(FloorPainterTest, TilesOfThePatternAlreadyCountNothingARectangleIsInvalidARoomValid)
{
    for (s32 x = 2; x <= 3; ++x)
        for (s32 y = 2; y <= 3; ++y)
            world.rooms->SetFloor(Tile(x, y), 2);
    world.rooms->SetRoomId(Tile(2, 2), 9);
    world.roomTiles[9] = {Tile(2, 2), Tile(2, 3), Tile(3, 2), Tile(3, 3)};
    Enter(2, 100);
    Anchor(2.5f, 2.5f, 3.5f, 3.5f);
    EXPECT_NE(painter.GetFlags() & FloorPainter::kInvalid, 0);
    world.sounds.clear();
    Press(EICMD_ACCEPT_1);
    EXPECT_EQ(world.sounds, std::vector<u32>{FloorPainter::kSoundRefused});
    Press(EICMD_CANCEL);

    CursorAt(2.5f, 2.5f);
    Press(EICMD_ROOM_PREVIEW);
    Frame();
    EXPECT_EQ(painter.GetFlags() & FloorPainter::kInvalid, 0) << "a room of nothing to change is valid";
    world.sounds.clear();
    panel.kinds.clear();
    Press(EICMD_ACCEPT_1);
    EXPECT_EQ(world.sounds, std::vector<u32>{FloorPainter::kSoundPaint});
    EXPECT_TRUE(panel.kinds.empty()) << "nothing painted, nothing reported";
    EXPECT_EQ(painter.GetRemainingBudget(), 100);
}

TEST_F(FloorPainterTest, ATilePaintsOnlyWhenItsFlagsMaskedWith33AreOneAndItsObjectsAllow)
{
    world.blocked.insert({5, 5});
    world.rooms->SetFloor(Tile(5, 6), 1);
    world.blocked.insert({5, 6});
    struct Case {
        s32  x, y;
        u32  pattern;
        bool paints;
    } cases[] = {
        {2, 2, 3, true}, {0, 0, 3, false}, {8, 8, 3, false}, {5, 5, 3, false}, {5, 5, 0, true}, {5, 6, 0, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(painter.CanPaintTile(Tile(c.x, c.y), c.pattern), c.paints) << c.x << "," << c.y << " " << c.pattern;

    // Erasing is never blocked by an object.
    Enter(0, 0, false);
    Anchor(5.5f, 6.5f, 5.5f, 6.5f);
    Press(EICMD_ACCEPT_1);
    EXPECT_EQ(world.rooms->GetFloor(Tile(5, 6)), 0);
}

TEST_F(FloorPainterTest, ARefusedPaintLeavesFloorsAndWallsExactlyAsBefore)
{
    // A diagonal wall splits tile (3, 3): painting it writes the half floors into its wall cell.
    TileWalls diagonal;
    diagonal.AddEdge(TileWalls::kDiagonal32);
    diagonal.SetPatternForSide(1, 1);
    world.rooms->SetTileWalls(Tile(3, 3), diagonal);
    world.rooms->SetFloor(Tile(3, 3), RoomManager::kFloorSplit);
    world.rooms->SetFloor(Tile(2, 2), 1);
    const std::vector<u8> floors = Bytes(world.rooms->GetFloorArray());
    const std::vector<u8> walls = Bytes(world.rooms->GetWallArray());

    world.buildable = false;
    Enter(3, 100);
    Anchor(2.5f, 2.5f, 4.5f, 4.5f);
    world.sounds.clear();
    panel.kinds.clear();
    Press(EICMD_ACCEPT_1);
    EXPECT_EQ(Bytes(world.rooms->GetFloorArray()), floors);
    EXPECT_EQ(Bytes(world.rooms->GetWallArray()), walls) << "the split tile's half floors are restored too";
    EXPECT_EQ(world.sounds, std::vector<u32>{FloorPainter::kSoundRefused});
    EXPECT_TRUE(panel.kinds.empty());
    EXPECT_EQ(world.rebuilds, 0);
    EXPECT_EQ(painter.GetRemainingBudget(), 100);

    // Accepted, the split tile takes the pattern on both halves and counts once.
    world.buildable = true;
    Anchor(2.5f, 2.5f, 4.5f, 4.5f);
    Press(EICMD_ACCEPT_1);
    const TileWalls after = world.rooms->GetTileWalls(Tile(3, 3));
    EXPECT_EQ(after.GetPatternForSide(1), 3);
    EXPECT_EQ(after.GetPatternForSide(3), 3);
    EXPECT_EQ(world.rooms->GetFloor(Tile(3, 3)), RoomManager::kFloorSplit);
    EXPECT_EQ(painter.GetRemainingBudget(), 91);
    EXPECT_EQ(Pairs(painter.GetResults()), (Counts{{1, 2}})) << "pattern 1 replaced on a tile and a half";
}

TEST_F(FloorPainterTest, ErasingReportsTheRemovablePatternsInPatternOrder)
{
    world.rooms->SetFloor(Tile(2, 2), 2);
    world.rooms->SetFloor(Tile(3, 2), 1);
    world.rooms->SetFloor(Tile(4, 2), 2);
    world.rooms->SetFloor(Tile(5, 2), 3);   // not removable
    Enter(0, 0, false);
    Anchor(2.5f, 2.5f, 5.5f, 2.5f);
    EXPECT_EQ(Pairs(painter.GetResults()), (Counts{{1, 1}, {2, 2}}));
    Frame();
    EXPECT_EQ(panel.kinds.back(), InteractorEvent::kSelection);
    EXPECT_EQ(Pairs(panel.counts), (Counts{{1, 1}, {2, 2}})) << "the selection the listener prices";

    Press(EICMD_ACCEPT_1);
    EXPECT_EQ(world.rooms->GetFloor(Tile(2, 2)), 0);
    EXPECT_EQ(world.rooms->GetFloor(Tile(5, 2)), 3);
    EXPECT_EQ(Pairs(painter.GetResults()), (Counts{{1, 1}, {2, 2}}));
    EXPECT_EQ(panel.kinds.back(), InteractorEvent::kCommit);
    EXPECT_EQ(world.sounds.back(), FloorPainter::kSoundErase);

    // Nothing left to take off: amount 0 and an empty list.
    Anchor(2.5f, 2.5f, 5.5f, 2.5f);
    EXPECT_TRUE(painter.GetResults().empty());
    panel.amount = -1;
    Frame();
    EXPECT_EQ(panel.kinds.back(), InteractorEvent::kSelection);
    EXPECT_EQ(panel.amount, 0);
    EXPECT_TRUE(panel.counts.empty());
}

TEST_F(FloorPainterTest, ARoomSelectionPaintsOnlyTheHalvesOfASplitTileInsideTheRoom)
{
    // Room 4, along world y (the tiles' first coordinate): the tiles under (5, 2) and (5, 3), and the half of
    // the split tile under (5, 4) toward (5, 3).
    TileWalls diagonal;
    diagonal.AddEdge(TileWalls::kDiagonal32);
    world.rooms->SetTileWalls(Tile(5, 4), diagonal);
    world.rooms->SetFloor(Tile(5, 4), RoomManager::kFloorSplit);
    world.rooms->SetRoomId(Tile(5, 2), 4);
    world.roomTiles[4] = {Tile(5, 2), Tile(5, 3), Tile(5, 4)};
    Enter(3, 100);
    CursorAt(5.5f, 2.5f);
    Press(EICMD_ROOM_PREVIEW);
    Frame();
    Press(EICMD_ACCEPT_1);
    const TileWalls after = world.rooms->GetTileWalls(Tile(5, 4));
    EXPECT_EQ(after.GetPatternForSide(1), 3) << "the half toward the room";
    EXPECT_EQ(after.GetPatternForSide(3), 0) << "the half beyond it";
    EXPECT_EQ(world.rooms->GetFloor(Tile(5, 2)), 3);
    EXPECT_EQ(painter.GetRemainingBudget(), 97);
    EXPECT_EQ(painter.GetFlags() & 0x3F, 0);
}

TEST_F(FloorPainterTest, CommandsWithNothingAnchored)
{
    Enter(2, 10, false);
    panel.kinds.clear();
    world.sounds.clear();
    Press(EICMD_ACCEPT_2);
    EXPECT_EQ(panel.kinds, std::vector<s32>{InteractorEvent::kFinish});
    EXPECT_EQ(world.sounds, std::vector<u32>{FloorPainter::kSoundFinish});
    EXPECT_EQ(painter.GetResults().back().id, 2u);
    EXPECT_EQ(painter.GetResults().back().count, 0) << "remaining - budget";
    Press(EICMD_CANCEL);
    EXPECT_EQ(panel.kinds.back(), InteractorEvent::kLeave);

    // Paint mode: command 1 does nothing; during the room selection cancel does nothing, releasing ends it.
    Enter(2, 10, true);
    panel.kinds.clear();
    Press(EICMD_ACCEPT_2);
    EXPECT_TRUE(panel.kinds.empty());
    Press(EICMD_ROOM_PREVIEW);
    Press(EICMD_CANCEL);
    EXPECT_NE(painter.GetFlags() & FloorPainter::kRoomSelection, 0);
    painter.OnCommandReleased(EICMD_ROOM_PREVIEW);
    EXPECT_EQ(painter.GetFlags() & 0x3F, 0);
}

TEST_F(FloorPainterTest, ATapMovesTheCursorOneTileAndAHeldStickMovesItFreely)
{
    Enter(2, 10);
    LotCamera camera(0);
    painter.position[0] = 4.5f, painter.position[1] = 4.5f;
    painter.OnAnalog(EICMD_CURSOR_TRANSLATE_X, 0.2f);
    painter.SetCamera(&camera);
    Frame();
    EXPECT_NE(painter.GetFlags() & FloorPainter::kStickStep, 0);
    const f32 stepped = std::hypot(painter.position[0] - 4.5f, painter.position[1] - 4.5f);
    EXPECT_NEAR(stepped, 1.0f, 0.01f) << "one tile from the first frame of the tap";
    const f32 x = painter.position[0], y = painter.position[1];
    Frame();
    EXPECT_EQ(painter.GetFlags() & FloorPainter::kStickStep, 0);
    const f32 free = std::hypot(painter.position[0] - x, painter.position[1] - y);
    EXPECT_GT(free, 0.0f);
    EXPECT_LT(free, 0.5f) << "held, the cursor glides";
    painter.OnCommandReleased(EICMD_CURSOR_TRANSLATE_X);
    Frame();
    EXPECT_EQ(painter.GetFlags() & (FloorPainter::kStickStep | FloorPainter::kStickDeflected), 0);
    painter.SetCamera(nullptr);
}

TEST_F(FloorPainterTest, TheAnchoredCursorDrawsBothModelsOutsideTheDragAndTheDraggedQuad)
{
    Enter(2, 10);
    FloorCursorLayout layout;
    EXPECT_FALSE(painter.LayoutCursor(0.0f, 0.0f, &layout)) << "nothing anchored";
    Anchor(2.5f, 2.5f, 0.5f, 3.5f);
    ASSERT_TRUE(painter.LayoutCursor(0.0f, 0.0f, &layout));
    EXPECT_FLOAT_EQ(layout.anchorModel[0], 2.625f);
    EXPECT_FLOAT_EQ(layout.anchorModel[1], 2.375f);
    EXPECT_FLOAT_EQ(layout.anchorModel[2], 0.1f);
    EXPECT_FLOAT_EQ(layout.cursorModel[0], 0.375f);
    EXPECT_FLOAT_EQ(layout.cursorModel[1], 3.625f);
    EXPECT_FLOAT_EQ(layout.cursorModel[2], 0.1f);
    EXPECT_FLOAT_EQ(layout.turn, 1.5707964f);
    const f32 expected[4][4] = {{0, 2, 0, 0}, {3, 2, 3, 0}, {0, 4, 0, 2}, {3, 4, 3, 2}};   // x, y, u, v
    for (s32 i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(layout.quad[i].position[0], expected[i][0]) << i;
        EXPECT_FLOAT_EQ(layout.quad[i].position[1], expected[i][1]) << i;
        EXPECT_FLOAT_EQ(layout.quad[i].uv[0], expected[i][2]) << i;
        EXPECT_FLOAT_EQ(layout.quad[i].uv[1], expected[i][3]) << i;
    }
    // The lot's origin offset moves the quad, not the models.
    ASSERT_TRUE(painter.LayoutCursor(0.5f, 0.25f, &layout));
    EXPECT_FLOAT_EQ(layout.quad[0].position[0], 0.5f);
    EXPECT_FLOAT_EQ(layout.quad[0].position[1], 2.25f);
    EXPECT_FLOAT_EQ(layout.anchorModel[0], 2.625f);

    // The other quadrants of the drag, and a drag of nothing.
    struct Case {
        f32 x, y;
        f32 ax, ay, turn;
    } cases[] = {
        {4.5f, 4.5f, 2.375f, 2.375f, 0.0f}, {2.5f, 2.5f, 2.375f, 2.375f, 0.0f},
        {0.5f, 0.5f, 2.625f, 2.625f, 3.1415927f}, {4.5f, 1.5f, 2.375f, 2.625f, 4.712389f},
    };
    for (const Case& k : cases) {
        CursorAt(k.x, k.y);
        ASSERT_TRUE(painter.LayoutCursor(0.0f, 0.0f, &layout));
        EXPECT_FLOAT_EQ(layout.anchorModel[0], k.ax) << k.x << "," << k.y;
        EXPECT_FLOAT_EQ(layout.anchorModel[1], k.ay) << k.x << "," << k.y;
        EXPECT_FLOAT_EQ(layout.turn, k.turn) << k.x << "," << k.y;
    }
}

} // namespace
} // namespace floorpainter_test
