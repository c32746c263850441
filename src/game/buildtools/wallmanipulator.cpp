// The wall manipulator (see buildtools/wallmanipulator.h).
#include "buildtools/wallmanipulator.h"

#include <algorithm>
#include <cmath>

#include "buildtools/buildbindings.h"
#include "buildtools/buildtoolvisuals.h"
#include "buildtools/buildtoolworld.h"
#include "camera/lotcamera.h"
#include "interactors/interactorinput.h"
#include "interactors/interactormanager.h"
#include "interactors/cursorvisuals.h"
#include "interactors/world/interactorworld.h"
#include "registry/sharedcolours.h"
#include "simulator/navigation/roommanager.h"

namespace {

// What the panel and the HUD hear after every change of the walls.
constexpr u32 kMessageBuildChanged = 145;
constexpr u32 kMessageFundsShown = 252;
constexpr u32 kMessageMeterShown = 236;

constexpr s16 kCategoryOpening = 8;   // a door or window
constexpr s16 kCategoryMouse = 9;
// Wall kinds whose opening object may hold the wall up.
constexpr u16 kOpeningKinds[] = {3, 5, 6, 15, 23, 22};

bool IsDiagonal(u32 edge) { return (edge & TileWalls::kDiagonals) != 0; }

// The object's side of a straight edge: the edge turned into the object's frame.
u32 ObjectSide(u32 edge, s32 direction, u32 extraTurns)
{
    // An even direction is halved into quarter turns: direction 0 gives 4 % 4 = 0 turns, direction
    // 2 gives 3, direction 6 gives 1. Callers pass 2 extra turns for an object on the far side of
    // the edge, which sees the same wall as its opposite side.
    const u32 turns = (u32((8 - direction) / 2) + extraTurns) % 4;
    return TileWalls::RotateMask(edge, turns);
}

// Data field 13's bit for a side: the high nibble marks what the object covers (a new wall may not stand
// there), the low nibble what it needs (the wall may not go).
u32 CoverBit(u32 side)
{
    // A mask that is none of the four straight edges gives 0, so the AND with an object's sides
    // can never match it.
    switch (side) {
    case TileWalls::kEdge1: return 0x800;
    case TileWalls::kEdge8: return 0x400;
    case TileWalls::kEdge2: return 0x100;
    case TileWalls::kEdge4: return 0x200;
    default: return 0;
    }
}

// The same side eight bits lower: kEdge1 covers with 0x800 and needs with 0x8.
u32 NeedBit(u32 side) { return CoverBit(side) >> 8; }

// The neighbour whose objects and buildability a new wall also touches.
TileLocation NeighbourOf(const TileLocation& tile, u32 edge)
{
    // Only kEdge1 looks along x; every other edge, the diagonals too, takes the tile at y - 1.
    return edge == TileWalls::kEdge1 ? TileLocation(tile.GetX() - 1, tile.GetY(), tile.GetLevel())
                                     : TileLocation(tile.GetX(), tile.GetY() - 1, tile.GetLevel());
}

// The two faces of a removed wall: this tile's and the one across the edge (a diagonal: its two sides).
void FacePaints(const RoomManager& rooms, const TileLocation& tile, const TileWalls& walls, u32 edge, u16 out[2])
{
    // A diagonal has both faces on its own tile, in side slots 2 and 4 for kDiagonal16 and 1 and 3
    // for the other one, so the neighbour is not read.
    if (IsDiagonal(edge)) {
        out[0] = walls.GetSidePattern(edge, edge == TileWalls::kDiagonal16 ? 2 : 1);
        out[1] = walls.GetSidePattern(edge, edge == TileWalls::kDiagonal16 ? 4 : 3);
        return;
    }
    out[0] = walls.GetSidePattern(edge, 0);
    TileLocation across = tile;
    TileWalls::StepAcrossEdge(edge, across);
    // Off the grid there is no second face; 0 stands for unpainted, which CommitRemove leaves out
    // of its paint list.
    out[1] = rooms.IsOffGrid(across) ? 0 : rooms.GetTileWalls(across).GetSidePattern(TileWalls::OppositeEdge(edge), 0);
}

// Copies the whole wall array byte for byte, so a failed commit can be undone without tracking
// single segments.
std::vector<u8> Snapshot(const NewArray2D* array)
{
    return std::vector<u8>(array->Data(), array->Data() + array->DataBytes());
}

// Writes back as many bytes as the snapshot took, so the array must still have the size it had
// then.
void Restore(const std::vector<u8>& bytes, NewArray2D* array) { std::copy(bytes.begin(), bytes.end(), array->Data()); }

} // namespace

WallManipulator::WallManipulator()
{
    patterns.reserve(8);
    paints.reserve(8);
}

void WallManipulator::AttachVisuals()
{
    auxWords[0] = 0.5f;
    auxWords[1] = 3.0f;
    BuildToolVisuals::Attach(this, {kRunEndModel, kFreeCursorModel, kRunCursorModel});
}

void WallManipulator::DetachVisuals() { BuildToolVisuals::Detach(this); }

void WallManipulator::QueueVisuals(CursorVisuals* visuals)
{
    if (visuals)
        visuals->QueueShared(this, runEnd);
}

void WallManipulator::DrawVisuals(CursorVisuals* visuals)
{
    if (!visuals)
        return;
    const bool running = (flags & (kAnchored | kRoomMode)) != 0;
    const f32 dx = targetPosition[0] - runEnd[0], dy = targetPosition[1] - runEnd[1];
    // The models turn to face along the run. With no run, or one of zero length, there is no
    // direction to take and the turn stays 0.
    const f32 turn = running && (dx != 0.0f || dy != 0.0f) ? std::atan2(dy, dx) : 0.0f;
    auto model = [&](u32 id, const f32 at[3], const f32 colour[3]) {
        BuildToolVisuals::DrawModel(visuals, this, id, at, turn, colour);
    };
    model(kRunEndModel, runEnd, GetMarkerTint());
    if (!running) {
        model(kFreeCursorModel, targetPosition, GetMarkerTint());
        return;
    }
    model(kRunCursorModel, targetPosition, (flags & kValid) ? CursorVisuals::kGreen : CursorVisuals::kRed);
    visuals->SetFlatMaterial();
    if ((flags & (kValid | kRemoves)) == (kValid | kRemoves))
        DrawRemovalMarkers(visuals);
    // A run of zero length has no strip to draw; the models above are still shown.
    if (targetPosition[0] == runStart[0] && targetPosition[1] == runStart[1])
        return;
    if (flags & kRoomMode) {
        // The anchor and the cursor are opposite corners of the room; the modulo in the loop joins
        // the last corner back to the first.
        const f32 corners[4][2] = {{runStart[0], runStart[1]},
                                   {targetPosition[0], runStart[1]},
                                   {targetPosition[0], targetPosition[1]},
                                   {runStart[0], targetPosition[1]}};
        for (s32 i = 0; i < 4; ++i)
            visuals->DrawWallStrip(corners[i], corners[(i + 1) % 4], kStripHeight, false);
        return;
    }
    visuals->DrawWallStrip(runStart, targetPosition, kStripHeight, IsValidBuild());
}

void WallManipulator::DrawRemovalMarkers(CursorVisuals* visuals)
{
    // One vertical quad along each segment that holds a wall of the kind the tool takes away.
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    // The walls are looked up along the shifted run that UpdateRun validated, while the quads are
    // placed along the unshifted line the player sees.
    const Run run = Run::Between(shiftedFrom, shiftedTo);
    // The longer axis distance is the number of segments, for diagonals as well: (2,2) to (5,5)
    // gives 3, (2,2) to (6,2) gives 4.
    const f32 n = std::max(std::fabs(targetPosition[0] - runStart[0]), std::fabs(targetPosition[1] - runStart[1]));
    if (!rooms || n <= 0.0f)
        return;
    s32 k = 0;
    run.Walk([&](const TileLocation& tile) {
        const TileWalls walls = rooms->GetTileWalls(tile);
        const bool fence = walls.HasSeeThroughWall(run.edge);
        // The remove-only tool marks a wall of either kind, the fence tool just see-through ones
        // and the wall tool just solid ones, as CanRemoveSegment tells them apart.
        const bool marked = (flags & kRemoveOnly)   ? (walls.edges & run.edge) != 0
                            : (flags & kFenceMode) ? fence
                                                   : walls.HasSolidWall(run.edge);
        if (marked) {
            CursorVertex quad[4];
            Run::SegmentQuad(runStart, targetPosition, k, n, kMarkerBottom, kStripHeight, quad);
            visuals->DrawQuad(quad);
        }
        // Counts unmarked tiles too, so that each quad stays at its own place along the run.
        ++k;
        return true;
    });
}

void WallManipulator::Enter(const InteractorEnterParams& params)
{
    // The record is copied before anything reads it; the lines below and later Send work from this
    // copy.
    BuildToolBindings::CopyEnterRecord(params, kInteractorWall, &record);
    player = u32(params.player);
    flags = 0;
    buildPattern = kPlainWall;
    if (record.fence != 0) {
        flags |= kFenceMode;
        if (record.patternRecord)
            buildPattern = record.patternRecord[3];
    }
    // Remove-only wins over fence mode when the record asks for both.
    if (record.remove != 0) {
        flags |= kRemoveOnly | kRemoves;
        flags &= ~kFenceMode;
    }
    // Two copies of the budget: remaining moves with each commit, recordedBudget holds the value
    // last reported, and SendChange sends the difference.
    remaining = record.budget;
    recordedBudget = record.budget;
    segments = 0;
    runResult = 0;
    patterns.clear();
    paints.clear();
    third.clear();
    WallToolCursor::Enter(*this, "WallManipulator", runStart);
    std::copy(runStart, runStart + 3, runEnd);
}

void WallManipulator::Exit()
{
    // The lights are set in the world, not in the tool, so they must be put out before the tool
    // goes.
    ClearHighlights();
    InteractorUtil::ReleaseToolInput(this, s32(player), InteractorManager::Instance()->GetInputSet());
}

// The order matters: the last frame's lights and counts go first, the cursor moves, the run is
// validated at the new position, and only then are the requests noted by the command handlers
// carried out. A commit thus works on the run of this very frame.
void WallManipulator::Update(f32)
{
    for (int i = 0; i < 3; ++i)
        previousPosition[i] = position[i];
    WallToolCursor::UpdateStick(*this, &flags, kStickDeflected, kStickStep);
    ClearHighlights();
    patterns.clear();
    WallToolCursor::Move(*this, (flags & kSnapNext) != 0, (flags & kStickStep) != 0, runStart);
    // The snap request stays up until a frame that has a camera.
    if (camera)
        flags &= ~kSnapNext;

    // While idle, both run points follow the cursor. Room mode relies on this: its first corner is
    // simply where the cursor stood in the last idle frame, as the room command sets no start
    // itself.
    if ((flags & (kAnchored | kRoomMode)) == 0) {
        segments = 0;
        flags &= ~kValid;
        std::copy(targetPosition, targetPosition + 3, runStart);
        std::copy(targetPosition, targetPosition + 3, runEnd);
    } else {
        UpdateRun();   // the run end stays on the anchor
    }

    if (flags & kCommitRequested)
        Commit();
    // Finish zeroes the flags, so a release asked for in the same frame is dropped and the
    // listener hears just one closing event.
    if (flags & kFinishRequested)
        Finish();
    // Sent every frame, also when the run is invalid. After a successful commit the amount is 0,
    // because SendChange has reset the segments.
    Send(InteractorEvent::kSelection, segments);
    patterns.clear();
    if (flags & kReleaseRequested)
        Release();
}

void WallManipulator::OnCommandPressed(s32 command, f32)
{
    switch (command) {
    case EICMD_ACCEPT_1:
        // The first press anchors the run at the cursor, the next one asks for the commit. In room
        // mode the rectangle already has its corner, so the first press commits.
        if ((flags & (kAnchored | kRoomMode)) == 0) {
            flags |= kAnchored | kSnapNext;
            std::copy(targetPosition, targetPosition + 3, runStart);
            BuildToolWorld::Get().PlaySound(kSoundAnchor);
        } else {
            flags |= kCommitRequested;
        }
        break;
    case EICMD_ACCEPT_2:
        if (flags & kRemoveOnly) {
            flags &= ~kAnchored;
            flags |= kFinishRequested;
        }
        break;
    case EICMD_ROOM_PREVIEW:
        // An anchored run cannot turn into a room; it has to be committed or cancelled first.
        if ((flags & kAnchored) == 0)
            flags |= kRoomMode;
        break;
    case EICMD_CANCEL: flags |= kReleaseRequested; break;
    default: break;
    }
}

void WallManipulator::OnCommandReleased(s32 command)
{
    // A released axis command is stored as 0, so that the cursor does not keep drifting, and needs
    // no further handling.
    if (StoreAxis(command, 0.0f))
        return;
    if (command == EICMD_ROOM_PREVIEW)
        flags &= ~kRoomMode;
}

void WallManipulator::OnAnalog(s32 command, f32 value) { StoreAxis(command, value); }

// ---- Runs ---------------------------------------------------------------------------------------------

void WallManipulator::RectangleSides(Run sides[4]) const
{
    const EVector3 corners[4] = {{runStart[0], runStart[1], 0.0f},
                                 {targetPosition[0], runStart[1], 0.0f},
                                 {targetPosition[0], targetPosition[1], 0.0f},
                                 {runStart[0], targetPosition[1], 0.0f}};
    for (s32 i = 0; i < 4; ++i)
        sides[i] = Run::Between(corners[i], corners[(i + 1) % 4]);
}

// Counts the segments a commit would really change; a solid wall already standing on the line adds
// nothing, so it costs nothing.
s32 WallManipulator::CountAddable(const Run& run) const
{
    s32 count = 0;
    run.Walk([&](const TileLocation& tile) {
        count += CanAddSegment(tile, run.edge) ? 1 : 0;
        return true;
    });
    return count;
}

void WallManipulator::UpdateRun()
{
    // Validity is earned anew each frame; the early returns below leave the run invalid.
    flags &= ~kValid;
    if (flags & kRoomMode) {
        Run sides[4];
        RectangleSides(sides);
        s32 count = 0;
        for (const Run& side : sides) {
            const s32 n = CountAddable(side);
            // One side without a single addable segment refuses the whole room, and the total
            // drops to 0 so that nothing is priced.
            if (n == 0) {
                count = 0;
                break;
            }
            count += n;
        }
        segments = count;
        flags |= kBuilds;
        // A negative budget means no limit. Sides of 4, 3, 4 and 3 segments make 14, which needs a
        // remaining budget of at least 14.
        if (count > 0 && (remaining < 0 || count <= remaining))
            flags |= kValid;
        return;
    }
    const EVector3 from{runStart[0], runStart[1], runStart[2]};
    const EVector3 to{targetPosition[0], targetPosition[1], targetPosition[2]};
    // A line that is neither along an axis nor an exact diagonal has no segments; it is reported
    // as -1 without asking ValidateRun.
    if (!Run::IsStraightOrDiagonal(from, to)) {
        segments = 0;
        runResult = -1;
        return;
    }
    EVector3 offset{0.0f, 0.0f, 0.0f};
    InteractorUtil::WallSideOffset(from, to, camera, &offset);
    // Both ends get the same offset, so the run keeps its length and direction. The shifted ends
    // are kept because Commit and the markers use them again.
    shiftedFrom = {from.x + offset.x, from.y + offset.y, from.z};
    shiftedTo = {to.x + offset.x, to.y + offset.y, to.z};
    runResult = ValidateRun(shiftedFrom, shiftedTo);
    if (runResult < 0)
        return;
    if (runResult == 0) {
        if ((flags & kRemoveOnly) == 0)
            flags |= kValid;
        flags |= kBuilds;
        flags &= ~kRemoves;
        if (flags & kRemoveOnly)
            flags |= kRemoves;
        return;
    }
    flags |= kValid;
    if ((flags & kRemoveOnly) == 0) {
        flags |= kRemoves;
        flags &= ~kBuilds;
    }
}

s32 WallManipulator::ValidateRun(const EVector3& from, const EVector3& to)
{
    segments = 0;
    const Run run = Run::Between(from, to);
    // Cursor still on the anchor: there is nothing to test, and the result is a free run of 0
    // segments.
    if (run.direction == TileLocation::kSameTile)
        return 0;
    if (!Run::OnLot(run.first))
        return -1;
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    s32 walled = 0;
    bool refused = false;
    run.Walk([&](const TileLocation& tile) {
        // A diagonal needs all four neighbours of each tile on the lot, so it cannot run through a
        // tile at the lot's border.
        if (IsDiagonal(run.edge)) {
            static const s32 kAround[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
            for (const auto& d : kAround)
                if (!Run::OnLot(TileLocation(tile.GetX() + d[0], tile.GetY() + d[1], tile.GetLevel())))
                    refused = true;
        }
        if (refused || !CanBuildAt(tile, run.edge) || !ObjectsAllowWall(tile, run.edge)) {
            refused = true;
            return false;
        }
        ++segments;
        const TileWalls walls = rooms->GetTileWalls(tile);
        if ((walls.edges & run.edge) == 0) {
            // Once a walled segment has been counted, an open one refuses the run.
            refused = walled > 0;
            return !refused;
        }
        // Any wall already on the line refuses a building run here; building over fences or beside
        // standing walls is left to room mode, which counts with CanAddSegment instead.
        if ((flags & kRemoveOnly) == 0) {
            refused = true;
            return false;
        }
        InteractorUtil::CountEntry(&patterns, walls.GetEdgePattern(run.edge));
        BuildToolWorld::Get().HighlightWall(tile, run.edge, true);
        highlighted.push_back({tile, run.edge});
        // A straight wall has a second face on the tile across the edge. Both pieces are lit, and
        // both are noted so that ClearHighlights can put them out.
        if (!IsDiagonal(run.edge)) {
            TileLocation across = tile;
            TileWalls::StepAcrossEdge(run.edge, across);
            const u32 opposite = TileWalls::OppositeEdge(run.edge);
            BuildToolWorld::Get().HighlightWall(across, opposite, true);
            highlighted.push_back({across, opposite});
        }
        ++walled;
        return true;
    });
    if (refused) {
        segments = 0;
        return -1;
    }
    // The budget limits only runs without walls, since taking away costs nothing. With 3 remaining
    // and 4 segments the run is invalid, but segments stays 4 and the listener still hears it.
    if (walled == 0 && segments > 0 && remaining >= 0 && remaining < segments)
        return -1;
    return walled;
}

// ---- Segment tests ------------------------------------------------------------------------------------

bool WallManipulator::CanBuildAt(const TileLocation& tile, u32 edge) const
{
    // Without an edge there is no tile across, so only the tile itself is tested.
    if (edge == 0)
        return Run::Buildable(tile);
    TileLocation across = tile;
    TileWalls::StepAcrossEdge(edge, across);
    std::vector<WallTileObject> objects;
    // A wall touches both tiles, so both must be buildable and free of blocking objects. An object
    // whose field34 is not 0 never blocks here.
    for (const TileLocation& t : {tile, across}) {
        if (!Run::Buildable(t))
            return false;
        BuildToolWorld::Get().ObjectsOnTile(t, &objects);
        for (const WallTileObject& object : objects)
            if (object.field34 == 0 && (object.person || object.field62 > 0))
                return false;
    }
    return true;
}

bool WallManipulator::ObjectsAllowWall(const TileLocation& tile, u32 edge) const
{
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    if (!Run::Buildable(tile) || !rooms->GetTileWalls(tile).CanAddEdge(edge))
        return false;
    std::vector<WallTileObject> objects;
    BuildToolWorld::Get().ObjectsOnTile(tile, &objects);
    const bool straight = edge == TileWalls::kEdge1 || edge == TileWalls::kEdge2;
    // The lambda reads objects by reference: called again after the list is refilled for the
    // neighbour, it tests the neighbour's objects.
    auto covered = [&](u32 extraTurns) {
        for (const WallTileObject& object : objects)
            if (!object.person && (object.sides & CoverBit(ObjectSide(edge, object.direction, extraTurns))) != 0)
                return true;
        return false;
    };
    // A diagonal cuts through the middle of the tile, so the covered sides do not matter: any
    // object outside kCategoryMouse refuses it.
    if (IsDiagonal(edge)) {
        for (const WallTileObject& object : objects)
            if (object.category != kCategoryMouse)
                return false;
    } else if (straight && covered(0)) {
        return false;
    }
    const TileLocation neighbour = NeighbourOf(tile, edge);
    if (!Run::Buildable(neighbour))
        return false;
    if (!straight)
        return true;
    BuildToolWorld::Get().ObjectsOnTile(neighbour, &objects);
    // Seen from the neighbour the edge is the opposite side, hence the two extra quarter turns.
    return !covered(2);
}

bool WallManipulator::CanAddSegment(const TileLocation& tile, u32 edge) const
{
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    if (!Run::OnLot(tile))
        return false;
    const TileWalls walls = rooms->GetTileWalls(tile);
    // A standing wall is addable only as a replacement. The wall tool may replace a fence but not
    // a solid wall; the fence tool may replace a fence of another pattern, as CanRemoveSegment
    // turns down solid walls in fence mode.
    if ((walls.edges & edge) != 0) {
        const u16 pattern = walls.GetEdgePattern(edge);
        if (flags & kFenceMode) {
            if (TileWalls::IsSeeThroughKind(pattern) && pattern == buildPattern)
                return false;
            if (!CanRemoveSegment(tile, edge))
                return false;
        } else if (!TileWalls::IsSeeThroughKind(pattern)) {
            return false;
        }
    }
    return CanBuildAt(tile, edge) && ObjectsAllowWall(tile, edge);
}

bool WallManipulator::CanRemoveSegment(const TileLocation& tile, u32 edge) const
{
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    if (!Run::OnLot(tile))
        return false;
    const TileWalls walls = rooms->GetTileWalls(tile);
    if ((walls.edges & edge) == 0)
        return false;
    const u16 pattern = walls.GetEdgePattern(edge);
    const bool seeThrough = TileWalls::IsSeeThroughKind(pattern);
    // The fence tool takes only see-through walls and the plain wall tool only solid ones; the
    // remove-only tool passes both tests.
    if ((flags & kFenceMode) && !seeThrough)
        return false;
    if ((flags & (kFenceMode | kRemoveOnly)) == 0 && seeThrough)
        return false;
    if (!Run::Buildable(tile))
        return false;
    // For a diagonal the objects' needs and the tile across are not examined.
    if (IsDiagonal(edge))
        return true;
    std::vector<WallTileObject> objects;
    BuildToolWorld::Get().ObjectsOnTile(tile, &objects);
    // An opening holds the wall only if the wall's own pattern is one of the opening kinds;
    // otherwise a door or window on the tile does not keep it.
    const bool openingKind = std::find(std::begin(kOpeningKinds), std::end(kOpeningKinds), pattern) != std::end(kOpeningKinds);
    for (const WallTileObject& object : objects) {
        const bool needs = (object.sides & NeedBit(ObjectSide(edge, object.direction, 0))) != 0;
        if (object.category == kCategoryOpening) {
            if (openingKind && needs)
                return false;
            break;   // what stands behind the opening is not examined
        }
        if (!object.person && needs)
            return false;
    }
    TileLocation across = tile;
    TileWalls::StepAcrossEdge(edge, across);
    if (!Run::Buildable(across))
        return false;
    BuildToolWorld::Get().ObjectsOnTile(across, &objects);
    // Openings are skipped on the far side; other objects there are tested with their side turned
    // by half a turn.
    for (const WallTileObject& object : objects)
        if (!object.person && object.category != kCategoryOpening &&
            (object.sides & NeedBit(ObjectSide(edge, object.direction, 2))) != 0)
            return false;
    return true;
}

// ---- Commit -------------------------------------------------------------------------------------------

bool WallManipulator::AddSegment(const TileLocation& tile, u32 edge)
{
    if (!CanAddSegment(tile, edge))
        return false;
    RoomManager* rooms = BuildToolWorld::Get().Rooms();
    TileWalls walls = rooms->GetTileWalls(tile);
    if ((walls.edges & edge) != 0 && walls.GetEdgePattern(edge) == buildPattern)
        return true;
    // walls is a local copy, so these changes count only once SetTileWalls writes it back.
    walls.AddEdge(edge);   // a diagonal's half floors go with it
    walls.SetEdgePattern(u16(buildPattern), edge);
    walls.SetSidePattern(0, edge, 0);
    rooms->SetTileWalls(tile, walls);
    TileLocation across = tile;
    TileWalls::StepAcrossEdge(edge, across);
    // The new wall's far face belongs to the tile across and is made bare there too, or an old
    // pattern would show on it. At the grid's border there is no such tile.
    if (!IsDiagonal(edge) && !rooms->IsOffGrid(across)) {
        TileWalls other = rooms->GetTileWalls(across);
        other.SetSidePattern(0, TileWalls::OppositeEdge(edge), 0);
        rooms->SetTileWalls(across, other);
    }
    return true;
}

bool WallManipulator::AddRun(const Run& run)
{
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    // Diagonals keep two tiles from the grid's border, straight walls one. On a grid 64 wide that
    // allows x from 2 to 61 and from 1 to 62.
    const s32 margin = IsDiagonal(run.edge) ? 2 : 1;
    bool ok = true;
    run.Walk([&](const TileLocation& tile) {
        const bool inner = tile.GetX() >= margin && tile.GetY() >= margin &&
                           tile.GetX() < rooms->GetWidth() - margin && tile.GetY() < rooms->GetHeight() - margin;
        if (!inner || !rooms->GetTileWalls(tile).CanAddEdge(run.edge)) {
            // An existing wall of the run is passed over; anything else spoils the build.
            if (!inner || (rooms->GetTileWalls(tile).edges & run.edge) == 0) {
                // The tiles before this one are already written, so the caller must restore its
                // snapshot when this returns false.
                ok = false;
                return false;
            }
        }
        AddSegment(tile, run.edge);
        return true;
    });
    return ok;
}

// All or nothing: the segments are counted and held against the budget before the first write,
// then every run is written and the lot checks the result. The budget is charged only after that
// check.
bool WallManipulator::CommitBuild(const Run* runs, s32 count)
{
    BuildToolWorld& world = BuildToolWorld::Get();
    NewArray2D* wallArray = world.Rooms()->GetWallArray();
    const std::vector<u8> before = Snapshot(wallArray);
    s32 n = 0;
    for (s32 i = 0; i < count; ++i) {
        // Counted before anything is built, because a finished segment is no longer addable and
        // would be missing from the price.
        const s32 side = CountAddable(runs[i]);
        if (side == 0)
            return false;
        n += side;
    }
    const bool limited = remaining >= 0 && !world.FreeItems();
    if (limited && n > remaining)
        return false;
    for (s32 i = 0; i < count; ++i)
        if (!AddRun(runs[i])) {
            Restore(before, wallArray);
            return false;
        }
    if (!world.AcceptsWalls((flags & kFenceMode) != 0)) {
        // The walls go back first and the rooms are rebuilt from them; the other way round the
        // rooms would still follow the refused walls.
        Restore(before, wallArray);
        world.RebuildRooms();
        return false;
    }
    if (limited)
        remaining -= n;
    world.AfterBuildChange();
    return true;
}

bool WallManipulator::CommitRemove()
{
    BuildToolWorld& world = BuildToolWorld::Get();
    RoomManager* rooms = world.Rooms();
    // The lights go out while the wall pieces they belong to still exist.
    ClearHighlights();
    patterns.clear();   // the frame's count of the run's walls gives way to what is taken out
    NewArray2D* wallArray = rooms->GetWallArray();
    const std::vector<u8> before = Snapshot(wallArray);
    const Run run = Run::Between(shiftedFrom, shiftedTo);
    s32 removed = 0, refund = 0;
    run.Walk([&](const TileLocation& tile) {
        TileWalls walls = rooms->GetTileWalls(tile);
        // Segments that are open or must stay are passed over, and the walk goes on; only a run
        // that yields nothing at all fails.
        if ((walls.edges & run.edge) == 0 || !CanRemoveSegment(tile, run.edge))
            return true;
        const u16 pattern = walls.GetEdgePattern(run.edge);
        const bool fence = TileWalls::IsSeeThroughKind(pattern);
        u16 faces[2];
        // The faces are read before the removal, since the far one comes from the room manager's
        // live walls.
        FacePaints(*rooms, tile, walls, run.edge, faces);
        world.RemoveWallSegment(tile, walls, run.edge);
        ++removed;
        if (flags & kFenceMode) {
            // Only fences of the tool's own pattern go back into the budget; others are listed by
            // pattern for the listener. Of 5 fences, 3 of them the tool's own, 3 are refunded and
            // 2 listed.
            if (pattern == buildPattern)
                ++refund;
            else
                InteractorUtil::CountEntry(&patterns, pattern);
            return true;
        }
        // The remove-only tool lists a fence by its pattern and gives no segment back for it; a
        // solid wall is listed as kPlainWall and refunded.
        if ((flags & kRemoveOnly) && fence) {
            InteractorUtil::CountEntry(&patterns, pattern);
            return true;
        }
        if (flags & kRemoveOnly)
            InteractorUtil::CountEntry(&patterns, kPlainWall);
        for (u16 paint : faces)
            if (paint != 0)
                InteractorUtil::CountEntry(&paints, paint);
        ++refund;
        return true;
    });
    // Both lists are emptied as well. Update never clears paints, so paints left from a refused
    // removal would travel with the next successful commit.
    auto fail = [&]() {
        Restore(before, wallArray);
        world.RebuildRooms();
        patterns.clear();
        paints.clear();
        return false;
    };
    if (removed == 0)
        return fail();
    // Rebuilt before CountRooms, so that the count fits the walls that are left.
    world.RebuildRooms();
    s32 roomCount = 0, indoor = 0;
    world.CountRooms(&roomCount, &indoor);
    const bool fences = (flags & kFenceMode) != 0;
    // With 19 indoor rooms the lot still checks the walls; from 20 on the check is skipped and the
    // removal stands.
    if (indoor < kIndoorRoomsChecked && !world.AcceptsWalls(fences)) {
        // The lot may take the whole wall run out where a part of it would leave a structure it refuses.
        Restore(before, wallArray);
        if (!world.RemoveWallRun(run.edge, run.first, run.last) || !world.AcceptsWalls(fences))
            return fail();
    }
    // An unlimited budget must stay negative: adding a refund of 3 to -1 would turn it into a
    // limit of 2.
    if (remaining >= 0)
        remaining += refund;
    world.AfterBuildChange();
    return true;
}

void WallManipulator::Commit()
{
    BuildToolWorld& world = BuildToolWorld::Get();
    // Cleared first, so that a refused commit is not tried again every frame.
    flags &= ~kCommitRequested;
    bool ok = false;
    bool removing = false;
    s32 roomsBefore = 0, indoor = 0;
    if ((flags & kValid) && world.Rooms() && world.Rooms()->GetWallArray() && world.Rooms()->GetWallArray()->Data()) {
        world.CountRooms(&roomsBefore, &indoor);
        // Tested before kBuilds, because UpdateRun sets kBuilds for rooms too and the single
        // shifted run is not theirs.
        if (flags & kRoomMode) {
            Run sides[4];
            RectangleSides(sides);
            ok = CommitBuild(sides, 4);
        } else if (flags & kBuilds) {
            const Run run = Run::Between(shiftedFrom, shiftedTo);
            ok = CommitBuild(&run, 1);
        } else if (flags & kRemoves) {
            removing = true;
            ok = CommitRemove();
        }
    }
    // A refusal keeps the anchor and the mode, so the player can move on from the same start.
    if (!ok) {
        world.PlaySound(kSoundRefused);
        return;
    }
    s32 roomsAfter = 0;
    world.CountRooms(&roomsAfter, &indoor);
    // The room count from before the commit serves here: a higher one now means the walls have
    // closed off a new room.
    world.AfterWallCommit(roomsAfter > roomsBefore);
    world.PlaySound(removing ? kSoundRemove : kSoundBuild);
    std::copy(targetPosition, targetPosition + 3, runStart);
    flags &= ~(kAnchored | kBuilds | kRoomMode | kValid);
    // The remove-only tool keeps kRemoves, which Enter gave it for its whole stay.
    if ((flags & kRemoveOnly) == 0)
        flags &= ~kRemoves;
    SendChange(InteractorEvent::kCommit);
}

void WallManipulator::Release()
{
    // The first cancel only drops the anchored run and the tool stays; a cancel with nothing
    // anchored leaves the tool, also from room mode.
    if (flags & kAnchored) {
        flags &= ~(kAnchored | kBuilds | kReleaseRequested);
        if ((flags & kRemoveOnly) == 0)
            flags &= ~kRemoves;
        return;
    }
    flags = 0;
    SendChange(InteractorEvent::kLeave);
}

void WallManipulator::Finish()
{
    flags = 0;
    BuildToolWorld::Get().PlaySound(kSoundFinish);
    SendChange(InteractorEvent::kFinish);
}

void WallManipulator::ClearHighlights()
{
    for (const auto& lit : highlighted)
        BuildToolWorld::Get().HighlightWall(lit.first, lit.second, false);
    highlighted.clear();
}

void WallManipulator::Send(s32 kind, s32 amount)
{
    if (!record.listener)
        return;
    WallToolEvent event(kind, 0);
    // The frame's selection event carries 0 here and leaves the paints out; commit, leave and
    // finish events carry the pass-through word and both extra lists.
    event.flag = kind == InteractorEvent::kSelection ? 0 : record.passThrough;
    event.amount = amount;
    event.counts = patterns;
    if (kind != InteractorEvent::kSelection) {
        event.paints = paints;
        event.third = third;
    }
    record.listener(record.user, &event);
}

void WallManipulator::SendChange(s32 kind)
{
    // The amount is the change since the last report: with 20 recorded, building 6 segments sends
    // -6, and a refund of 4 after that sends 4. Without a limit it is 0. The lists and
    // recordedBudget are reset only after Send has used them.
    Send(kind, remaining < 0 ? 0 : remaining - recordedBudget);
    patterns.clear();
    paints.clear();
    third.clear();
    segments = 0;
    recordedBudget = remaining;
    BuildToolWorld& world = BuildToolWorld::Get();
    world.Broadcast(kMessageBuildChanged, 0);
    world.Broadcast(kMessageFundsShown, 0);
    world.Broadcast(kMessageMeterShown, 1);
}

// The caller owns the new object and has to delete it.
Interactor* MakeWallManipulator() { return new WallManipulator(); }
