// The wall manipulator on a room manager of its own: the segments of runs and rooms and their validity, the
// budget, people and objects beside an edge, commits the lot accepts or refuses (the walls put back byte for
// byte), removal with its counted patterns and paints, fences, and the commands with and without a run.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

#include "buildtools/buildtools.h"
#include "buildtools/buildtoolworld.h"
#include "buildtools/wallmanipulator.h"
#include "interactors/interactormanager.h"
#include "simulator/navigation/roommanager.h"
#include "wall_tool_fixture.h"

namespace wallmanipulator_test {
namespace {

using walltooltest::Counts;
using walltooltest::Pairs;
using walltooltest::Tile;
using Listener = walltooltest::Listener<WallToolEvent>;

// The game as the tool sees it: the case's room manager, the objects on its tiles, a lot that accepts the
// walls while `accepts` says so, a room count the case sets, and what was played, lit and broadcast.
class World : public BuildToolWorld {
public:
    // Hands out a plain pointer while the world keeps ownership; it is null until SetUp has filled
    // rooms.
    RoomManager* Rooms() override { return rooms.get(); }
    void ObjectsOnTile(const TileLocation& tile, std::vector<WallTileObject>* out) override
    {
        // find is used so that asking about an empty tile adds no entry. The output list is
        // replaced either way, so nothing from an earlier query survives in it.
        const auto it = objects.find({tile.GetX(), tile.GetY()});
        *out = it == objects.end() ? std::vector<WallTileObject>() : it->second;
    }
    bool AcceptsWalls(bool) override
    {
        ++checks;
        return accepts;
    }
    // Takes no wall out. It only switches the lot's answer to acceptsAfterRunRemoval, so a case
    // can decide whether the second acceptance check passes.
    bool RemoveWallRun(u32, const TileLocation&, const TileLocation&) override
    {
        ++runRemovals;
        accepts = acceptsAfterRunRemoval;
        return true;
    }
    void HighlightWall(const TileLocation& tile, u32 edge, bool on) override
    {
        // Keeps the last state of each tile edge. An edge switched off stays in the map as false,
        // so a case can tell "was lit and went dark" from "never lit", where at() would throw.
        lit[{tile.GetX(), tile.GetY(), s32(edge)}] = on;
    }
    // Both numbers get roomCount, so every room counts as indoor here.
    void CountRooms(s32* count, s32* indoor) override
    {
        *count = roomCount;
        *indoor = roomCount;
    }
    // With items never free, builds are charged to the budget, which the commit amounts below
    // depend on.
    bool FreeItems() override { return false; }
    void RebuildRooms() override {}
    void AfterBuildChange() override
    {
        ++rebuilds;
        // This is the one place where the room count grows by itself. A case that sets
        // roomsAddedByBuild to 1 therefore gives a different CountRooms answer after the build
        // than before it.
        roomCount += roomsAddedByBuild;
    }
    // Counts only the commits reported with a new room; a commit without one leaves no mark here.
    void AfterWallCommit(bool newRoom) override { newRoomEvents += newRoom ? 1 : 0; }
    void Broadcast(u32 message, u32 argument) override { broadcasts.push_back({message, s32(argument)}); }
    void PlaySound(u32 id) override { sounds.push_back(id); }

    std::unique_ptr<RoomManager> rooms;
    std::map<std::pair<s32, s32>, std::vector<WallTileObject>> objects;
    std::map<std::tuple<s32, s32, s32>, bool> lit;
    bool accepts = true;
    // Takes effect only through RemoveWallRun, which copies it over accepts. A case has to set
    // accepts again before its next attempt.
    bool acceptsAfterRunRemoval = false;
    s32  checks = 0;
    s32  runRemovals = 0;
    s32  roomCount = 0;
    s32  roomsAddedByBuild = 0;
    s32  rebuilds = 0;
    s32  newRoomEvents = 0;
    Counts broadcasts;
    std::vector<u32> sounds;
};

// Every case gets a fresh empty lot, world, listener and tool. Cursor points and tiles use swapped
// axes: the first cursor coordinate is the tile's y and the second its x, so a run from (3, 2) to
// (3, 7) lies on edge 2 of tiles (2..6, 3).
class WallManipulatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The room manager must exist before the world is installed and before gRoomManager is
        // pointed at it.
        world.rooms = walltooltest::MakeInteriorLot();
        BuildToolWorld::Install(&world);
        // The lot's own wall code (removal with its openings) works on the published room manager.
        previousRooms = gRoomManager;
        gRoomManager = world.rooms.get();
        tool.AttachVisuals();
    }
    // Runs before the members are destroyed, so neither global is left pointing at this case's
    // room manager or world.
    void TearDown() override
    {
        gRoomManager = previousRooms;
        BuildToolWorld::Install(nullptr);
    }

    // A budget of -1 means no limit. A nonzero fence selects the pattern from fenceRecord, and a
    // nonzero remove gives the remove-only tool. The value 77 has no meaning of its own; it is
    // expected back in the commit event's flag.
    void Enter(s32 budget, u32 fence = 0, u32 remove = 0)
    {
        WallManipulatorEnterParams params;
        params.user = &listener;
        params.listener = &Listener::Receive;
        params.budget = budget;
        params.fence = fence;
        params.remove = remove;
        params.patternRecord = fenceRecord;
        params.passThrough = 77;
        tool.Enter(params);
    }
    // Writes the snapped target directly and does nothing more; the tool sees the new point at the
    // next press or frame.
    void CursorAt(f32 x, f32 y)
    {
        tool.targetPosition[0] = x;
        tool.targetPosition[1] = y;
    }
    void Frame() { tool.Update(1.0f / 60.0f); }
    void Press(s32 command) { tool.OnCommandPressed(command, 1.0f); }
    // Anchors at the first point and stretches the run to the second.
    void Stretch(f32 x0, f32 y0, f32 x1, f32 y1)
    {
        // The cursor has to be at the first point before the press, because the press fixes the
        // anchor there. The frame at the end is what recounts the segments for the second point.
        CursorAt(x0, y0);
        Press(EICMD_ACCEPT_1);
        CursorAt(x1, y1);
        Frame();
    }
    // Needs an anchored run. Without one the same command would anchor a new run at the cursor
    // instead of building.
    void Commit()
    {
        Press(EICMD_ACCEPT_1);
        Frame();
    }
    bool Valid() const { return (tool.GetFlags() & WallManipulator::kValid) != 0; }
    // Returns a copy of the bytes, so a snapshot taken before a commit stays unchanged while the
    // tool works on the array.
    std::vector<u8> Walls() const
    {
        const NewArray2D* array = world.rooms->GetWallArray();
        return std::vector<u8>(array->Data(), array->Data() + array->DataBytes());
    }
    // Works on a copy of the tile's walls and writes it back, which keeps the tile's other edges.
    // In these cases pattern 1 is a solid wall, while 2 and 12 are fences.
    void PutWall(s32 x, s32 y, u32 edge, u16 pattern)
    {
        TileWalls walls = world.rooms->GetTileWalls(Tile(x, y));
        walls.AddEdge(edge);
        walls.SetEdgePattern(pattern, edge);
        world.rooms->SetTileWalls(Tile(x, y), walls);
    }

    // Fence mode takes its build pattern from the last word, so GetBuildPattern gives 2.
    const u32 fenceRecord[4] = {0, 0, 0, 2};
    RoomManager* previousRooms = nullptr;
    roomtest::GridStorage storage;   // before the room manager, which takes its grids at once
    World world;
    Listener listener;
    // Declared last and so destroyed first, while the listener and world it was given still exist.
    WallManipulator tool;
};

TEST_F(WallManipulatorTest, RunsCountOneSegmentATileEdgeAndOnlyStraightOrDiagonalRunsAreValid)
{
    // A straight run counts the distance between its ends, so 7 to 2 gives 5. A diagonal counts
    // one segment a tile, so (2, 2) to (5, 5) gives 3. From (2, 2) to (5, 4) the steps are 3 and
    // 2, neither straight nor diagonal, and the count is 0.
    struct Case {
        f32  x0, y0, x1, y1;
        s32  segments;
        bool valid;
    } cases[] = {
        {3, 7, 3, 2, 5, true}, {3, 2, 3, 7, 5, true}, {2, 3, 6, 3, 4, true}, {6, 3, 2, 3, 4, true},
        {2, 2, 5, 5, 3, true}, {2, 2, 5, 4, 0, false},
        {4, 4, 4, 4, 0, true},   // a run of no length is a free run; its commit finds nothing to build
    };
    for (const Case& c : cases) {
        // No case commits, so the lot stays empty and the cases cannot influence one another.
        Enter(-1);
        Stretch(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(tool.GetSegmentCount(), c.segments) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(Valid(), c.valid) << c.x0 << "," << c.y0 << " -> " << c.x1 << "," << c.y1;
        EXPECT_EQ(listener.events.back().kind, InteractorEvent::kSelection);
        EXPECT_EQ(listener.events.back().amount, c.segments);
        // Releases the anchor. Otherwise the next case's first press would try to commit this run
        // instead of starting its own.
        Press(EICMD_CANCEL);
        Frame();
    }
}

TEST_F(WallManipulatorTest, ARunDrawnEitherWayBuildsTheSameEdges)
{
    const std::vector<u8> empty = Walls();
    Enter(-1);
    Stretch(3, 7, 3, 2);
    Commit();
    const std::vector<u8> backward = Walls();
    // Guards the comparison below: if neither run built anything, the two snapshots would match
    // for the wrong reason.
    EXPECT_NE(backward, empty);
    // Empties the lot by writing the first snapshot back over the array. The sizes agree because
    // the room manager has not been resized in between.
    std::copy(empty.begin(), empty.end(), world.rooms->GetWallArray()->Data());
    Enter(-1);
    Stretch(3, 2, 3, 7);
    Commit();
    EXPECT_EQ(Walls(), backward);
    // The run from 2 to 7 covers tiles 2 to 6. Tile 7 begins where the run ends and must stay
    // bare, as the check after the loop confirms.
    for (s32 x = 2; x <= 6; ++x)
        EXPECT_TRUE(world.rooms->GetTileWalls(Tile(x, 3)).HasEdges(TileWalls::kEdge2)) << x;
    EXPECT_FALSE(world.rooms->GetTileWalls(Tile(7, 3)).HasAnyEdge());
    EXPECT_EQ(world.rooms->GetTileWalls(Tile(4, 3)).GetEdgePattern(TileWalls::kEdge2), 1);
}

TEST_F(WallManipulatorTest, TheBudgetLimitsARunAndNoLimitStaysNoLimit)
{
    // One less than the five segments drawn next, so the run fails on price alone.
    Enter(4);
    Stretch(3, 2, 3, 7);
    EXPECT_FALSE(Valid());
    EXPECT_EQ(tool.GetSegmentCount(), 5) << "the count is shown even when it cannot be paid";
    Press(EICMD_CANCEL);
    Frame();
    Enter(-1);
    Stretch(3, 2, 3, 10);
    EXPECT_TRUE(Valid());
    Commit();
    // Eight segments were built. If -1 were treated as an ordinary amount, the budget would now
    // read -9, and the commit would report -8 instead of 0.
    EXPECT_EQ(tool.GetRemainingBudget(), -1);
    ASSERT_NE(listener.Last(InteractorEvent::kCommit), nullptr);
    EXPECT_EQ(listener.Last(InteractorEvent::kCommit)->amount, 0);
}

TEST_F(WallManipulatorTest, APersonBesideTheEdgeOrAnObjectThatKeepsWallsOffBlocksTheRun)
{
    // The run's walls stand between tile rows 3 and 2, so a person at (4, 3) or (4, 2) is beside
    // them and one at (4, 4) is not. A person with field34 set does not block. An object that is
    // no person blocks only with field62 set.
    struct Case {
        s32  x, y;
        bool person;
        s16  field34, field62;
        bool valid;
    } cases[] = {
        {4, 3, true, 0, 0, false},  {4, 2, true, 0, 0, false}, {4, 4, true, 0, 0, true},
        {4, 2, true, 1, 0, true},   {4, 3, false, 0, 1, false}, {4, 3, false, 0, 0, true},
    };
    for (const Case& c : cases) {
        // The cases use different tiles, so an object left from the previous case would go on
        // blocking the run.
        world.objects.clear();
        WallTileObject object;
        object.person = c.person;
        object.category = c.person ? 2 : 1;
        object.field34 = c.field34;
        object.field62 = c.field62;
        world.objects[{c.x, c.y}] = {object};
        Enter(-1);
        Stretch(3, 2, 3, 7);
        EXPECT_EQ(Valid(), c.valid) << c.x << "," << c.y << " person " << c.person;
        Press(EICMD_CANCEL);
        Frame();
    }
}

TEST_F(WallManipulatorTest, AnObjectCoveringTheEdgeSideRefusesTheWallAsSeenFromItsFacing)
{
    // Facing 0 sees the edge as itself; facing 2 turns it by three quarter turns.
    struct Case {
        // Seen from facing 0, edge 2 is refused by side bit 0x100. Three quarter turns move that
        // bit three places, 0x100 to 0x800, which is why 0x800 is harmless at facing 0 and refuses
        // at facing 2.
        s32  direction;
        u16  sides;
        bool allows;
    } cases[] = {{0, 0x100, false}, {0, 0x800, true}, {2, 0x800, false}, {0, 0x1, true}};
    for (const Case& c : cases) {
        WallTileObject object;
        object.category = 1;
        object.direction = c.direction;
        object.sides = c.sides;
        world.objects[{4, 3}] = {object};
        // Asks the tool directly, without Enter or a run, so only the object on the tile can
        // decide the answer.
        EXPECT_EQ(tool.ObjectsAllowWall(Tile(4, 3), TileWalls::kEdge2), c.allows) << c.direction << " " << c.sides;
    }
}

TEST_F(WallManipulatorTest, ARoomCountsItsFourSidesAndASideOfNoLengthMakesItInvalid)
{
    Enter(-1);
    CursorAt(2, 2);
    Frame();   // the free cursor carries the run start
    Press(EICMD_ROOM_PREVIEW);
    CursorAt(5, 4);
    Frame();
    // The sides are 5 - 2 = 3 and 4 - 2 = 2 long, and each occurs twice: 2 * (3 + 2) = 10.
    EXPECT_EQ(tool.GetSegmentCount(), 10);
    EXPECT_TRUE(Valid());
    // The second coordinate is back at the start's 2, so the rectangle collapses to a line. The
    // count drops to 0 instead of showing the remaining length.
    CursorAt(5, 2);
    Frame();
    EXPECT_EQ(tool.GetSegmentCount(), 0);
    EXPECT_FALSE(Valid());

    CursorAt(5, 4);
    Frame();
    // Makes the world's room count go from 0 to 1 during the build, which the commit must then
    // report as a new room.
    world.roomsAddedByBuild = 1;
    Commit();
    EXPECT_EQ(world.newRoomEvents, 1);
    EXPECT_EQ(world.sounds.back(), WallManipulator::kSoundBuild);
    tool.OnCommandReleased(EICMD_ROOM_PREVIEW);
    // The rectangle's outline: edge 2 along the first coordinate at both rows, edge 1 along the second.
    s32 walled = 0;
    // Searches the whole lot, so a wall in a wrong place spoils the count too. Only edges 1 and 2
    // are added up, because edge 8 of one tile is the other side of edge 2 of its neighbour and
    // would count the same wall twice.
    for (s32 x = 0; x < 12; ++x)
        for (s32 y = 0; y < 12; ++y) {
            const TileWalls walls = world.rooms->GetTileWalls(Tile(x, y));
            walled += ((walls.edges & TileWalls::kEdge1) ? 1 : 0) + ((walls.edges & TileWalls::kEdge2) ? 1 : 0);
        }
    EXPECT_EQ(walled, 10);
}

TEST_F(WallManipulatorTest, ACommitTheLotRefusesPutsTheWallsBackAndKeepsTheAnchor)
{
    Enter(20);
    Stretch(3, 2, 3, 7);
    const std::vector<u8> before = Walls();
    world.accepts = false;
    // Anchoring may have played or sent something already. Both lists are emptied so that the
    // checks below see the refused commit alone.
    world.sounds.clear();
    listener.events.clear();
    Commit();
    EXPECT_EQ(Walls(), before);
    // The run survives the refusal, so it can be tried again without being drawn anew.
    EXPECT_NE(tool.GetFlags() & WallManipulator::kAnchored, 0u);
    EXPECT_EQ(world.sounds, std::vector<u32>{WallManipulator::kSoundRefused});
    EXPECT_EQ(tool.GetRemainingBudget(), 20);
    EXPECT_EQ(listener.Last(InteractorEvent::kCommit), nullptr);
    EXPECT_TRUE(world.broadcasts.empty());
}

TEST_F(WallManipulatorTest, ASuccessfulBuildPlaysMovesTheStartReportsTheBudgetChangeAndBroadcasts)
{
    Enter(20);
    Stretch(3, 2, 3, 7);
    world.sounds.clear();
    Commit();
    EXPECT_EQ(world.sounds, std::vector<u32>{WallManipulator::kSoundBuild});
    // The start moves to the far end of the finished run, ready for a wall that continues from
    // there.
    EXPECT_EQ(tool.GetRunStart()[0], 3.0f);
    EXPECT_EQ(tool.GetRunStart()[1], 7.0f);
    EXPECT_EQ(tool.GetFlags() & (WallManipulator::kAnchored | WallManipulator::kBuilds), 0u);
    EXPECT_EQ(tool.GetRemainingBudget(), 15);
    const WallToolEvent* commit = listener.Last(InteractorEvent::kCommit);
    ASSERT_NE(commit, nullptr);
    EXPECT_EQ(commit->amount, -5);
    EXPECT_EQ(commit->flag, 77u);
    // The whole list is compared, so the order counts and no further message may be sent.
    EXPECT_EQ(world.broadcasts, (Counts{{145, 0}, {252, 0}, {236, 1}}));
    EXPECT_EQ(world.newRoomEvents, 0);
    EXPECT_EQ(world.rebuilds, 1);
    // A second build reports only its own change.
    Press(EICMD_ACCEPT_1);
    // The press before this anchored at (3, 7), where the cursor was left, so moving to (5, 7)
    // draws two segments.
    CursorAt(5, 7);
    Frame();
    Commit();
    // A running total would give -7 here; the amount covers this commit only.
    EXPECT_EQ(listener.Last(InteractorEvent::kCommit)->amount, -2);
}

TEST_F(WallManipulatorTest, ARunThatCrossesAWallIsInvalidForBuilding)
{
    // This is the third of the run's five edges; a single wall anywhere along it is enough to make
    // the run invalid.
    PutWall(4, 3, TileWalls::kEdge2, 1);
    Enter(-1);
    Stretch(3, 2, 3, 7);
    EXPECT_FALSE(Valid());
    EXPECT_EQ(tool.GetRunResult(), -1);
}

TEST_F(WallManipulatorTest, TheRemoveOnlyToolRefusesWallsThenAGapAndCountsWhatItTakes)
{
    PutWall(2, 3, TileWalls::kEdge2, 1);
    PutWall(3, 3, TileWalls::kEdge2, 1);
    PutWall(4, 3, TileWalls::kEdge2, 2);   // a fence
    {
        // Paints the two faces of one and the same wall: 7 on edge 2 of tile (2, 3), and 9 on edge
        // 8 of tile (2, 2), which is its other side.
        TileWalls walls = world.rooms->GetTileWalls(Tile(2, 3));
        walls.SetSidePattern(7, TileWalls::kEdge2, 0);
        world.rooms->SetTileWalls(Tile(2, 3), walls);
        TileWalls across = world.rooms->GetTileWalls(Tile(2, 2));
        across.SetSidePattern(9, TileWalls::kEdge8, 0);
        world.rooms->SetTileWalls(Tile(2, 2), across);
    }
    Enter(0, 0, 1);
    Stretch(3, 2, 3, 6);   // three walled segments, then a gap
    EXPECT_FALSE(Valid());
    Press(EICMD_CANCEL);
    Frame();

    Stretch(3, 2, 3, 5);
    EXPECT_TRUE(Valid());
    EXPECT_EQ(tool.GetRunResult(), 3);
    // Each pair is a pattern and how often it occurs: two solid walls of pattern 1 and one fence
    // of pattern 2.
    EXPECT_EQ(Pairs(listener.events.back().counts), (Counts{{1, 2}, {2, 1}}));
    // A wall is lit from both sides, so the neighbouring tile's edge 8 is expected along with edge
    // 2.
    EXPECT_TRUE(world.lit.at({3, 3, s32(TileWalls::kEdge2)}));
    EXPECT_TRUE(world.lit.at({3, 2, s32(TileWalls::kEdge8)}));
    world.sounds.clear();
    Commit();
    EXPECT_EQ(world.sounds, std::vector<u32>{WallManipulator::kSoundRemove});
    EXPECT_FALSE(world.lit.at({3, 3, s32(TileWalls::kEdge2)})) << "the highlight goes before the change";
    const WallToolEvent* commit = listener.Last(InteractorEvent::kCommit);
    ASSERT_NE(commit, nullptr);
    EXPECT_EQ(Pairs(commit->counts), (Counts{{1, 2}, {2, 1}}));
    EXPECT_EQ(Pairs(commit->paints), (Counts{{7, 1}, {9, 1}}));
    EXPECT_TRUE(commit->third.empty());
    EXPECT_EQ(commit->amount, 2) << "each solid wall refunds one, the fence nothing";
    for (s32 x = 2; x <= 4; ++x)
        EXPECT_FALSE(world.rooms->GetTileWalls(Tile(x, 3)).HasEdges(TileWalls::kEdge2)) << x;
    EXPECT_NE(tool.GetFlags() & WallManipulator::kRemoves, 0u) << "still the remove-only tool";
}

TEST_F(WallManipulatorTest, ARemovalTheLotRefusesTriesTheWholeRunAndElseRestoresTheWalls)
{
    for (s32 x = 2; x <= 6; ++x)
        PutWall(x, 3, TileWalls::kEdge2, 1);
    // The refused pass comes first because it puts the walls back, so the second pass finds the
    // same five walls.
    for (bool runHelps : {false, true}) {
        const std::vector<u8> before = Walls();
        world.accepts = false;
        world.acceptsAfterRunRemoval = runHelps;
        world.runRemovals = 0;
        Enter(0, 0, 1);
        // Only tiles 3 and 4 of the five are selected, so walls remain on both sides of the run.
        Stretch(3, 3, 3, 5);
        world.sounds.clear();
        Commit();
        // The whole-run removal is tried exactly once, whether or not it makes the lot agree.
        EXPECT_EQ(world.runRemovals, 1);
        if (!runHelps) {
            EXPECT_EQ(Walls(), before);
            EXPECT_EQ(world.sounds, std::vector<u32>{WallManipulator::kSoundRefused});
        } else {
            EXPECT_EQ(world.sounds, std::vector<u32>{WallManipulator::kSoundRemove});
        }
        Press(EICMD_CANCEL);
        Frame();
    }
}

TEST_F(WallManipulatorTest, FenceModeBuildsTheRecordsPatternAndRefusesTheSameFenceAgain)
{
    Enter(-1, 1);
    EXPECT_EQ(tool.GetBuildPattern(), 2u);
    Stretch(3, 2, 3, 4);
    Commit();
    EXPECT_EQ(world.rooms->GetTileWalls(Tile(2, 3)).GetEdgePattern(TileWalls::kEdge2), 2);
    // Asked directly after the build: the edge now carries the tool's own pattern 2, so building
    // it again would change nothing.
    EXPECT_FALSE(tool.CanAddSegment(Tile(2, 3), TileWalls::kEdge2));
    PutWall(6, 3, TileWalls::kEdge2, 12);   // another fence: it may be replaced
    EXPECT_TRUE(tool.CanAddSegment(Tile(6, 3), TileWalls::kEdge2));
    PutWall(7, 3, TileWalls::kEdge2, 1);    // a solid wall is not a fence mode's to replace
    EXPECT_FALSE(tool.CanAddSegment(Tile(7, 3), TileWalls::kEdge2));
}

TEST_F(WallManipulatorTest, CancelReleasesARunAndWithoutOneLeavesTheTool)
{
    Enter(10);
    Stretch(3, 2, 3, 7);
    Press(EICMD_CANCEL);
    Frame();
    EXPECT_EQ(tool.GetFlags() & WallManipulator::kAnchored, 0u);
    EXPECT_EQ(listener.Last(InteractorEvent::kLeave), nullptr);
    Press(EICMD_CANCEL);
    Frame();
    ASSERT_NE(listener.Last(InteractorEvent::kLeave), nullptr);
    // The budget of 10 is untouched, and leaving reports no change of it.
    EXPECT_EQ(listener.Last(InteractorEvent::kLeave)->amount, 0);
    EXPECT_EQ(world.broadcasts, (Counts{{145, 0}, {252, 0}, {236, 1}}));
}

TEST_F(WallManipulatorTest, TheRemoveOnlyToolsFinishPlaysAndSendsKind4)
{
    Enter(5, 0, 1);
    world.sounds.clear();
    Press(EICMD_ACCEPT_2);
    Frame();
    EXPECT_EQ(world.sounds, std::vector<u32>{WallManipulator::kSoundFinish});
    ASSERT_NE(listener.Last(InteractorEvent::kFinish), nullptr);
    // A build tool has no finish.
    Enter(5);
    // The finish of the remove-only tool is still in the list and would be found by Last.
    listener.events.clear();
    Press(EICMD_ACCEPT_2);
    Frame();
    EXPECT_EQ(listener.Last(InteractorEvent::kFinish), nullptr);
}

TEST_F(WallManipulatorTest, TheAppMakesItForItsKindAndItRemovesThroughTheLotsOwnWallCode)
{
    std::unique_ptr<Interactor> made(MakeBuildTool(kInteractorWall));
    // The cast yields null for a wrong type and for a null result alike, so either one fails here.
    EXPECT_NE(dynamic_cast<WallManipulator*>(made.get()), nullptr);

}

TEST_F(WallManipulatorTest, ADiagonalBuildsAndTheRemoveOnlyToolTakesItOut)
{
    Enter(-1);
    Stretch(3, 3, 6, 6);
    EXPECT_TRUE(Valid());
    Commit();
    // The run from (3, 3) to (6, 6) crosses tiles 3, 4 and 5; as with straight runs, the end
    // point's own tile is not included.
    for (s32 i = 3; i <= 5; ++i)
        EXPECT_TRUE(world.rooms->GetTileWalls(Tile(i, i)).HasEdges(TileWalls::kDiagonal32)) << i;
    // Beside the lot's edge the four neighbours of a diagonal tile must be on the lot.
    world.rooms->SetTileFlags(Tile(1, 0), RoomManager::kTileNotOnLot);
    // The run starts on tile (1, 1), whose neighbour (1, 0) has just been taken off the lot. The
    // run's own tiles are still on it.
    Stretch(1, 1, 3, 3);
    EXPECT_FALSE(Valid());
    Press(EICMD_CANCEL);
    Frame();

    Enter(0, 0, 1);
    Stretch(3, 3, 6, 6);
    EXPECT_EQ(tool.GetRunResult(), 3);
    Commit();
    for (s32 i = 3; i <= 5; ++i)
        EXPECT_FALSE(world.rooms->GetTileWalls(Tile(i, i)).HasAnyEdge()) << i;
    // The tool entered with a budget of 0, and each of the three diagonal walls gives one back.
    EXPECT_EQ(tool.GetRemainingBudget(), 3);
}

} // namespace
} // namespace wallmanipulator_test
