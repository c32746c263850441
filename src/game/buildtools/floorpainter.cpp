// The floor painter (see buildtools/floorpainter.h).
#include "buildtools/floorpainter.h"

#include <algorithm>
#include <cmath>

#include "buildtools/buildbindings.h"
#include "buildtools/buildtoolvisuals.h"
#include "buildtools/buildtoolworld.h"
#include "camera/lotcamera.h"
#include "interactors/interactorinput.h"
#include "interactors/interactormanager.h"
#include "interactors/world/interactorworld.h"
#include "lot/lotlevel.h"
#include "registry/sharedcolours.h"
#include "simulator/navigation/roommanager.h"

namespace {

using BuildToolBindings::kAxes;
using BuildToolBindings::kButtons;

constexpr f32 kQuarterTurns[4] = {0.0f, 1.5707964f, 3.1415927f, 4.712389f};
// Masking with this drops kStickDeflected and kStickStep, so a moving stick never makes the tool
// look busy. The masked value is 0 exactly when nothing is anchored, no room is selected and no
// refusal is pending.
constexpr u8 kSelectionFlags = 0x3F;   // every flag but the stick's: the tool's selection state
constexpr u32 kFirstHalf = 1;          // half codes 1 and 2 address the first half floor, the others the second
constexpr u32 kSecondHalf = 3;

// The tile under a point of the lot: a tile keeps its first coordinate along world y, its second along x.
TileLocation TileOf(f32 x, f32 y) { return TileLocation(s32(y), s32(x), TileLocation::kGroundLevel); }

// Linear search on the two tile coordinates only; the level is not compared.
bool Contains(const std::vector<TileLocation>& tiles, s32 x, s32 y)
{
    for (const TileLocation& t : tiles)
        if (t.GetX() == x && t.GetY() == y)
            return true;
    return false;
}

} // namespace

FloorPainter::FloorPainter() { own.reserve(16); }

void FloorPainter::AttachVisuals()
{
    auxWords[0] = 1.0f;
    auxWords[1] = 0.1f;
    // Gives each floor pattern of the catalogue one slot, indexed by the pattern number. The size
    // also serves as the upper bound that Count, Update and EraseTiles test a pattern against
    // before indexing.
    counters.assign(BuildToolWorld::Get().FloorPatternCount(), 0);
    BuildToolVisuals::Attach(this, {kAnchorModel, kCursorModel});
    if (CursorVisuals* visuals = InteractorManager::Instance()->GetCursorVisuals())
        visuals->AppendDrawRecordTo(this, CursorVisuals::MakeOwnRecord(player));
}

void FloorPainter::DetachVisuals()
{
    counters.clear();
    BuildToolVisuals::Detach(this);
}

void FloorPainter::QueueVisuals(CursorVisuals* visuals)
{
    if (visuals)
        visuals->QueueOwnRecord(this);
}

void FloorPainter::TileQuad(f32 x0, f32 y0, f32 x1, f32 y1, f32 height, CursorVertex out[4])
{
    // The texture coordinates run to the size in tiles, so a quad 4 wide and 3 deep gets u = 4 and
    // v = 3. The floor of 1 keeps at least one full repeat on a quad smaller than a tile.
    const f32 u = std::max(1.0f, x1 - x0), v = std::max(1.0f, y1 - y0);
    out[0] = {{x0, y0, height}, {0.0f, 0.0f}};
    out[1] = {{x1, y0, height}, {u, 0.0f}};
    out[2] = {{x0, y1, height}, {0.0f, v}};
    out[3] = {{x1, y1, height}, {u, v}};
}

// Works from the snapped ends of the drag. With the anchor at (2.5, 4.5) and the cursor at (5.5,
// 6.5), dx is 3 and dy is 2, so the turn stays 0, the anchor's model goes to (2.375, 4.375) and
// the cursor's to (5.625, 6.625). Before the origin is added, the quad spans x 2 to 6 and y 4 to
// 7, covering both end tiles whole. Only the quad takes the origin offset; the model positions do
// not.
bool FloorPainter::LayoutCursor(f32 originX, f32 originY, FloorCursorLayout* out) const
{
    if ((flags & kAnchored) == 0)
        return false;
    EVector3 from, to;
    InteractorUtil::SnapPoint({anchor[0], anchor[1], 0.0f}, &from, InteractorUtil::kSnapTileCentre);
    InteractorUtil::SnapPoint({targetPosition[0], targetPosition[1], 0.0f}, &to, InteractorUtil::kSnapTileCentre);
    const f32 dx = to.x - from.x, dy = to.y - from.y;
    // The quadrant of the drag: the anchor's model sits on the side away from the cursor and the other way
    // round, both turned a quarter turn a quadrant.
    f32 ax = -kModelShift, ay = -kModelShift, turn = 0.0f;
    // The comparisons put each drag along an axis into exactly one case: dx < 0 with dy = 0 falls
    // here, dx = 0 with dy < 0 in the next, dx > 0 with dy = 0 in the last. The starting values
    // serve dx = 0 with dy >= 0, which includes a drag of no length, and both above 0.
    if (dx < 0.0f && dy >= 0.0f)
        ax = kModelShift, turn = kQuarterTurns[1];
    else if (dx <= 0.0f && dy < 0.0f)
        ax = kModelShift, ay = kModelShift, turn = kQuarterTurns[2];
    else if (dx > 0.0f && dy <= 0.0f)
        ay = kModelShift, turn = kQuarterTurns[3];
    out->anchorModel[0] = from.x + ax, out->anchorModel[1] = from.y + ay, out->anchorModel[2] = kModelHeight;
    out->cursorModel[0] = to.x - ax, out->cursorModel[1] = to.y - ay, out->cursorModel[2] = kModelHeight;
    out->turn = turn;
    TileQuad(std::min(from.x, to.x) - 0.5f + originX, std::min(from.y, to.y) - 0.5f + originY,
             std::max(from.x, to.x) + 0.5f + originX, std::max(from.y, to.y) + 0.5f + originY, kQuadHeight, out->quad);
    return true;
}

void FloorPainter::DrawVisuals(CursorVisuals* visuals)
{
    if (!visuals || GetDrawFlag() == 0)
        return;
    auto model = [&](u32 id, const f32 at[3], f32 turn, const f32 colour[3]) {
        BuildToolVisuals::DrawModel(visuals, this, id, at, turn, colour);
    };
    const f32 originX = gLotLevel ? gLotLevel->GetOriginX() : 0.0f;
    const f32 originY = gLotLevel ? gLotLevel->GetOriginY() : 0.0f;
    FloorCursorLayout layout;
    // An anchored rectangle replaces the whole plain cursor, hence the return below. The room
    // tiles need no handling here, since an anchor and a room selection are never set together.
    if (LayoutCursor(originX, originY, &layout)) {
        model(kAnchorModel, layout.anchorModel, layout.turn, GetMarkerTint());
        model(kCursorModel, layout.cursorModel, layout.turn, CursorVisuals::kGreen);
        visuals->SetFlatMaterial();
        visuals->DrawQuad(layout.quad);
        return;
    }
    const f32 at[3] = {targetPosition[0], targetPosition[1], kModelHeight};
    model(kAnchorModel, at, 0.0f, GetMarkerTint());
    model(kCursorModel, at, 0.0f, GetMarkerTint());
    std::vector<TileLocation> tiles;
    // The room is looked up again at each draw from the snapped cursor, so the highlight follows
    // the cursor into another room while the command is held.
    if ((flags & kRoomSelection) == 0 || !RoomUnderCursor(&tiles))
        return;
    visuals->SetFlatMaterial();
    for (const TileLocation& tile : tiles) {
        CursorVertex quad[4];
        const f32 x = f32(tile.GetX()) + originX, y = f32(tile.GetY()) + originY;
        TileQuad(x, y, x + 1.0f, y + 1.0f, kQuadHeight, quad);
        visuals->DrawQuad(quad);
    }
}

void FloorPainter::Enter(const InteractorEnterParams& params)
{
    // Must come first: paint mode, the pattern, the listener and the budget are all read from this
    // record from here on.
    BuildToolBindings::CopyEnterRecord(params, kInteractorFloor, &record);
    player = u32(params.player);
    // The catalogue is the lot's: it may have been loaded since the tool was made.
    counters.assign(BuildToolWorld::Get().FloorPatternCount(), 0);
    InteractorInputSet* inputs = InteractorManager::Instance()->GetInputSet();
    if (inputs) {
        inputs->Init(player, this, u32(std::size(kButtons)), kButtons, u32(std::size(kAxes)), kAxes,
                     "FloorPainter");
        InteractorUtil::AttachCameraInput(s32(player), inputs);
    }
    EVector3 point;
    InteractorUtil::GetCameraFocus(s32(player), &point);
    InteractorUtil::ClampToLot(&point);
    point.z = 0.0f;
    // Two positions are kept: `position` is the free point the stick moves, `targetPosition` its
    // tile centre. Selections and drawing use the snapped one.
    position[0] = point.x, position[1] = point.y, position[2] = point.z;
    EVector3 snapped;
    InteractorUtil::SnapPoint(point, &snapped, InteractorUtil::kSnapTileCentre);
    targetPosition[0] = snapped.x, targetPosition[1] = snapped.y, targetPosition[2] = snapped.z;
    for (f32& value : analog)
        value = 0.0f;
    // Update leaves the cursor where it is for as long as the camera is null.
    camera = nullptr;
    // Counts down with each paint commit, while record.tileBudget keeps the starting value so that
    // AppendBudgetEntry can report the difference. With the default of -1 no paint selection
    // passes CountSelection, not even a room with nothing to change.
    remaining = record.tileBudget;
    flags = 0;
}

void FloorPainter::Exit() { InteractorUtil::ReleaseToolInput(this, s32(player), InteractorManager::Instance()->GetInputSet()); }

void FloorPainter::Update(f32)
{
    for (int i = 0; i < 3; ++i)
        previousPosition[i] = position[i];
    // A stick that has just left the centre steps one tile; held, it moves the cursor freely.
    if (analog[0] == 0.0f && analog[1] == 0.0f)
        flags &= u8(~(kStickDeflected | kStickStep));
    else if ((flags & kStickDeflected) == 0)
        flags |= kStickDeflected | kStickStep;
    else
        flags &= u8(~kStickStep);
    if (camera) {
        EVector3 point{position[0], position[1], position[2]};
        f32 stick[2] = {analog[0], analog[1]};
        // Both moves start from the free position rather than the snapped one, so movements
        // smaller than a tile add up over several frames instead of being lost at each snap.
        if (flags & kStickStep)
            InteractorUtil::MoveCursorOnGrid(&point, stick, camera, InteractorUtil::kSnapTileCentre);
        else
            InteractorUtil::MoveCursorFree(&point, stick, camera, camera->LerpByZoom());
        InteractorUtil::ClampToLot(&point);
        position[0] = point.x, position[1] = point.y, position[2] = point.z;
        EVector3 snapped;
        InteractorUtil::SnapPoint(point, &snapped, InteractorUtil::kSnapTileCentre);
        targetPosition[0] = snapped.x, targetPosition[1] = snapped.y, targetPosition[2] = snapped.z;
    }
    // The list is rebuilt every frame, otherwise the erase preview would append its entries again
    // on each update. In paint mode it stays empty, and the selection event carries only the
    // number of tiles.
    Results()->clear();
    // kInvalid is worked out afresh each frame, and PaintAction relies on the last result instead
    // of counting again. With nothing selected the count is 0 and the flag is cleared, which lets
    // the next press set an anchor.
    if (IsPaintMode()) {
        s32 count = 0;
        if (CountSelection(&count))
            flags &= u8(~kInvalid);
        else
            flags |= kInvalid;
        Send(InteractorEvent::kSelection, count);
        return;
    }
    // Erasing shows what the selection would take off, pattern by pattern.
    std::fill(counters.begin(), counters.end(), 0);
    std::vector<TileLocation> tiles;
    SelectionTiles(&tiles);
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    s32 sum = 0;
    for (const TileLocation& tile : tiles) {
        const u32 pattern = rooms && !rooms->IsOffGrid(tile) ? rooms->GetFloor(tile) : 0;
        if (pattern < counters.size() && BuildToolWorld::Get().IsFloorRemovable(pattern)) {
            ++counters[pattern];
            ++sum;
        }
    }
    AppendCounters();
    Send(InteractorEvent::kSelection, sum);
}

void FloorPainter::OnCommandPressed(s32 command, f32)
{
    // Taken once before the switch, so every case decides on the state as it was when the command
    // arrived.
    const u8 selection = flags & kSelectionFlags;
    switch (command) {
    case EICMD_ACCEPT_1:
        if (IsPaintMode())
            PaintAction();
        else
            EraseAction();
        break;
    case EICMD_ACCEPT_2:
        // Finishing by this command exists in erase mode only, and only with no selection open.
        // The budget entry goes in before Send, because Send puts the result list into the event.
        if (IsEraseMode() && selection == 0) {
            AppendBudgetEntry();
            Send(InteractorEvent::kFinish, 0);
            BuildToolWorld::Get().PlaySound(kSoundFinish);
        }
        break;
    case EICMD_ROOM_PREVIEW:
        // Ignored while a rectangle is anchored, which keeps the two kinds of selection exclusive.
        // The anchor is stored here too, but the tiles of a room selection come from the cursor's
        // current position.
        if (selection == 0) {
            flags |= kRoomSelection | (IsPaintMode() ? kPaintAnchor : kEraseAnchor);
            std::copy(targetPosition, targetPosition + 3, anchor);
        }
        break;
    case EICMD_CANCEL:
        // With nothing selected the tool asks to leave; with an anchor, cancel only drops the
        // rectangle. During a room selection it does nothing, as that one ends when its command is
        // released or the room is committed.
        if (selection == 0) {
            AppendBudgetEntry();
            Send(InteractorEvent::kLeave, 0);
        } else if (flags & kAnchored) {
            flags &= u8(~kSelectionFlags);
            Results()->clear();
        }
        break;
    default: break;
    }
}

void FloorPainter::OnCommandReleased(s32 command)
{
    // A released axis is stored as 0, so Update sees the stick centred and the next deflection
    // counts as a new tap.
    if (StoreAxis(command, 0.0f) || command != EICMD_ROOM_PREVIEW)
        return;
    // The test matters because a commit may already have ended the room selection while the
    // command was still held. If a rectangle has been anchored since, the release must not remove
    // it.
    if (flags & kRoomSelection) {
        flags &= u8(~kSelectionFlags);
        Results()->clear();
    }
}

void FloorPainter::OnAnalog(s32 command, f32 value) { StoreAxis(command, value); }

bool FloorPainter::CanPaintTile(const TileLocation& tile, u32 pattern) const
{
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    // Comparing the masked value with the interior flag tests two bits at once: flags of 1 pass,
    // 33 fails because the tile is not buildable, and 0 or 32 fail because it is not interior.
    if (!rooms || rooms->IsOffGrid(tile) || (rooms->GetTileFlags(tile) & kPaintableMask) != RoomManager::kTileInterior)
        return false;
    // Pattern 0 skips the objects on the tile, since nothing is laid under them. EraseTiles passes
    // 0 for this reason.
    return pattern == 0 || BuildToolWorld::Get().ObjectsAcceptFloor(tile);
}

bool FloorPainter::CountSelection(s32* count) const
{
    *count = 0;
    const u8 selection = flags & kSelectionFlags;
    // No selection is valid with a count of 0, so an idle cursor does not raise kInvalid.
    if ((selection & (kAnchored | kRoomSelection)) == 0)
        return true;
    std::vector<TileLocation> tiles;
    SelectionTiles(&tiles);
    *count = CountChanges(tiles);
    if (IsEraseMode())
        return *count > 0;
    // A room may be committed with nothing to change; a rectangle needs at least one tile.
    if (selection & kRoomSelection)
        return *count <= remaining;
    // With 10 tiles left to pay for, a rectangle that changes 10 passes, while one that changes 12
    // or none is refused.
    return *count > 0 && *count <= remaining;
}

s32 FloorPainter::CountChanges(const std::vector<TileLocation>& tiles) const
{
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    s32 count = 0;
    for (const TileLocation& tile : tiles) {
        if (!rooms || rooms->IsOffGrid(tile))
            continue;
        const u32 current = rooms->GetFloor(tile);
        // A tile that already has the chosen pattern costs nothing: a 3 by 3 rectangle with two
        // such tiles counts at most 7.
        if (current != record.pattern && CanPaintTile(tile, current))
            ++count;
    }
    return count;
}

void FloorPainter::SelectionTiles(std::vector<TileLocation>* out) const
{
    out->clear();
    // With neither flag set the list stays empty, so callers need no separate test for an idle
    // cursor.
    if (flags & kAnchored)
        RectangleTiles(out);
    else if (flags & kRoomSelection)
        RoomUnderCursor(out);
}

void FloorPainter::RectangleTiles(std::vector<TileLocation>* out) const
{
    // Inclusive from the anchor's tile to the cursor's, whichever way the rectangle was stretched: the first
    // tile coordinate over the points' y, the second over their x.
    const TileLocation from = TileOf(std::min(anchor[0], targetPosition[0]), std::min(anchor[1], targetPosition[1]));
    // An anchor at (5.5, 2.5) with the cursor at (3.5, 4.5) gives the tiles (2, 3) to (4, 5), nine
    // in all. The ends are put in order for each axis separately, so a drag in any direction
    // yields the same rectangle.
    const TileLocation to = TileOf(std::max(anchor[0], targetPosition[0]), std::max(anchor[1], targetPosition[1]));
    for (s32 first = from.GetX(); first <= to.GetX(); ++first)
        for (s32 second = from.GetY(); second <= to.GetY(); ++second)
            out->push_back(TileLocation(first, second, TileLocation::kGroundLevel));
}

bool FloorPainter::RoomUnderCursor(std::vector<TileLocation>* out) const
{
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    if (!rooms)
        return false;
    const u16 room = rooms->GetRoomId(TileOf(targetPosition[0], targetPosition[1]));
    // Room id 0 and a room without tiles both count as no room. The list is filled only through
    // RoomTiles, so a caller that ignores the result must pass in an empty vector.
    return room != 0 && BuildToolWorld::Get().RoomTiles(room, out) && !out->empty();
}

void FloorPainter::PaintAction()
{
    const u8 selection = flags & kSelectionFlags;
    // The first press only sets the anchor; a second press commits the rectangle. An open room
    // selection skips this step, so there a single press commits.
    if (selection == 0) {
        flags |= kAnchored | kPaintAnchor;
        std::copy(targetPosition, targetPosition + 3, anchor);
        BuildToolWorld::Get().PlaySound(kSoundAnchor);
        return;
    }
    if ((selection & (kAnchored | kRoomSelection)) == 0 || (selection & kInvalid)) {
        BuildToolWorld::Get().PlaySound(kSoundRefused);
        return;
    }
    flags |= kCommitTried;
    // Update uses the counters only in erase mode, so here they would still hold the patterns
    // replaced by the previous paint commit.
    std::fill(counters.begin(), counters.end(), 0);
    const s32 painted = Commit((selection & kRoomSelection) != 0, false);
    // A refused commit returns 0 but has already counted the patterns it replaced before being
    // undone. Sending nothing for 0 keeps those counts from the listener.
    if (painted > 0) {
        AppendCounters();
        Send(InteractorEvent::kCommit, painted);
    }
    // A refusal leaves the budget as it was, but unlike a refused erase it still drops the
    // selection.
    remaining -= painted;
    flags &= u8(~kSelectionFlags);
}

void FloorPainter::EraseAction()
{
    const u8 selection = flags & kSelectionFlags;
    if (selection == 0) {
        flags |= kAnchored | kEraseAnchor;
        std::copy(targetPosition, targetPosition + 3, anchor);
        BuildToolWorld::Get().PlaySound(kSoundAnchor);
        return;
    }
    if (selection & kRoomSelection)
        Results()->clear();
    if ((selection & (kAnchored | kRoomSelection)) == 0 || (selection & kInvalid)) {
        BuildToolWorld::Get().PlaySound(kSoundRefused);
        return;
    }
    flags |= kCommitTried;
    std::fill(counters.begin(), counters.end(), 0);
    // Takes out the preview entries of the last Update; otherwise the commit event would list them
    // next to the patterns really removed.
    Results()->clear();
    // A refused erase keeps the selection for another try.
    if (Commit((selection & kRoomSelection) != 0, true) < 0)
        return;
    flags &= u8(~kSelectionFlags);
    AppendCounters();
    // The amount is 0 because the result list tells what was taken off, pattern by pattern.
    // Erasing leaves the remaining budget alone.
    Send(InteractorEvent::kCommit, 0);
}

// Changes the live arrays first, then asks whether the lot's floor can still be built, and copies
// the saved bytes back if not. Returns the number of tiles painted. An erase that goes through
// returns 0, so its refusal is -1 to tell the two apart; a refused paint returns 0.
s32 FloorPainter::Commit(bool room, bool erase)
{
    BuildToolWorld& world = BuildToolWorld::Get();
    RoomManager* rooms = world.Rooms();
    const NewArray2D* floors = rooms ? rooms->GetFloorArray() : nullptr;
    const NewArray2D* walls = rooms ? rooms->GetWallArray() : nullptr;
    if (!floors || !walls || !floors->Data() || !walls->Data()) {
        world.PlaySound(kSoundRefused);
        return erase ? -1 : 0;
    }
    // Painting or erasing a split tile writes its half floors into the wall cells, so a refused change must
    // put the walls back as well as the floors.
    const std::vector<u8> floorsBefore(floors->Data(), floors->Data() + floors->DataBytes());
    const std::vector<u8> wallsBefore(walls->Data(), walls->Data() + walls->DataBytes());

    std::vector<TileLocation> tiles;
    if (room)
        RoomUnderCursor(&tiles);
    else
        RectangleTiles(&tiles);
    s32 changed = 0;
    if (erase)
        EraseTiles(tiles);
    else
        changed = PaintTiles(tiles, room);

    // Has to follow the change, since it is the new floor that must pass. On refusal the function
    // returns before AfterBuildChange, so nothing is rebuilt for a change that was undone.
    if (!world.CanBuildFloors()) {
        std::copy(floorsBefore.begin(), floorsBefore.end(), floors->Data());
        std::copy(wallsBefore.begin(), wallsBefore.end(), walls->Data());
        world.PlaySound(kSoundRefused);
        return erase ? -1 : 0;
    }
    if (record.pattern != 0)
        world.PlaySound(kSoundPaint);
    else if (erase || room)
        world.PlaySound(kSoundErase);   // a rectangle painted with the empty floor plays nothing
    world.AfterBuildChange();
    return changed;
}

s32 FloorPainter::PaintTiles(const std::vector<TileLocation>& tiles, bool room)
{
    RoomManager* rooms = BuildToolWorld::Get().Rooms();
    s32 changed = 0;
    for (const TileLocation& tile : tiles) {
        if (rooms->IsOffGrid(tile) || !CanPaintTile(tile, record.pattern))
            continue;
        TileWalls walls = rooms->GetTileWalls(tile);
        if (!walls.HasDiagonal()) {
            // SetFloor hands back the pattern it replaced, so one call both paints and tells
            // whether anything changed. Painting 12 over tiles holding 0, 7, 7 and 12 returns 3
            // changed tiles and counts pattern 7 twice; the empty floor is not counted.
            const u32 before = rooms->SetFloor(tile, u8(record.pattern));
            if (before != record.pattern) {
                Count(before);
                ++changed;
            }
            continue;
        }
        bool any = false;
        if (!room) {
            any = PaintHalf(&walls, kFirstHalf);
            // PaintHalf stands on the left of the `||` so that it always runs. The other way
            // round, a change in the first half would leave the second unpainted.
            any = PaintHalf(&walls, kSecondHalf) || any;
        } else {
            // Only the halves inside the room: the first half lies toward the neighbour before the tile
            // along the first coordinate, the second toward the one after it.
            const bool diagonal16 = (walls.edges & TileWalls::kDiagonal16) != 0;
            std::vector<TileLocation> members;
            RoomUnderCursor(&members);
            const bool before = Contains(members, tile.GetX() - 1, tile.GetY());
            const bool after = Contains(members, tile.GetX() + 1, tile.GetY());
            // A tile whose neighbours on both sides belong to the room gets both halves painted.
            // Without the neighbour before it, only the second half is painted, whether or not the
            // one after it is a member.
            if (before) {
                any = PaintHalf(&walls, diagonal16 ? 2 : 1);
                if (after)
                    any = PaintHalf(&walls, diagonal16 ? 4 : 3) || any;
            } else {
                any = PaintHalf(&walls, diagonal16 ? 4 : 3);
            }
        }
        // `walls` is a copy, so the painted halves reach the grid only through this write. The
        // floor cell is then marked as split, and the old value SetFloor returns is ignored
        // because PaintHalf has already counted the halves.
        rooms->SetTileWalls(tile, walls);
        rooms->SetFloor(tile, RoomManager::kFloorSplit);
        // A split tile counts once however many halves changed. Painting 9 over two halves of 3
        // adds 1 here but 2 to the counter of pattern 3, so the reported counts can add up to more
        // than the painted tiles.
        if (any)
            ++changed;
    }
    return changed;
}

bool FloorPainter::PaintHalf(TileWalls* walls, u32 side)
{
    const u32 before = walls->SetPatternForSide(u16(record.pattern), side);
    // The half already had the pattern, so nothing is counted and the tile is not charged for it.
    if (before == record.pattern)
        return false;
    Count(before);
    return true;
}

void FloorPainter::EraseTiles(const std::vector<TileLocation>& tiles)
{
    BuildToolWorld& world = BuildToolWorld::Get();
    RoomManager* rooms = world.Rooms();
    const u32 patterns = u32(counters.size());
    // The bound is tested first, so a floor value outside the catalogue counts as not removable
    // and is left in place.
    auto removable = [&](u32 pattern) { return pattern < patterns && world.IsFloorRemovable(pattern); };
    for (const TileLocation& tile : tiles) {
        if (rooms->IsOffGrid(tile) || !CanPaintTile(tile, 0))
            continue;
        TileWalls walls = rooms->GetTileWalls(tile);
        if (!walls.HasDiagonal()) {
            const u32 pattern = rooms->GetFloor(tile);
            if (removable(pattern)) {
                rooms->SetFloor(tile, 0);
                Count(pattern);
            }
            continue;
        }
        bool any = false;
        // Each half is judged by its own pattern, so one may be cleared while the other keeps a
        // floor that cannot be removed.
        for (u32 side : {kFirstHalf, kSecondHalf}) {
            const u32 pattern = walls.GetPatternForSide(side);
            if (removable(pattern)) {
                walls.SetPatternForSide(0, side);
                Count(pattern);
                any = true;
            }
        }
        // The tile is written back only when a half was cleared; otherwise both its wall cell and
        // its floor cell stay untouched.
        if (any) {
            rooms->SetTileWalls(tile, walls);
            rooms->SetFloor(tile, RoomManager::kFloorSplit);
        }
    }
}

void FloorPainter::Count(u32 pattern)
{
    // The empty floor is no pattern to report, and a value beyond the catalogue would index past
    // the end of the counters.
    if (pattern != 0 && pattern < counters.size())
        ++counters[pattern];
}

// Adds one entry for each pattern with a count, in ascending order. It neither clears the list nor
// resets the counters, so callers do both beforehand.
void FloorPainter::AppendCounters()
{
    for (u32 pattern = 0; pattern < counters.size(); ++pattern)
        if (counters[pattern] != 0)
            Results()->push_back({pattern, counters[pattern]});
}

// The number is 0 or below, the tiles painted since Enter with a minus sign: a budget of 20 with
// 14 left gives -6.
void FloorPainter::AppendBudgetEntry() { Results()->push_back({record.pattern, remaining - record.tileBudget}); }

void FloorPainter::Send(s32 kind, s32 amount)
{
    if (!record.listener)
        return;
    // The event lives on the stack, so the listener may use the pointer only during the call. The
    // result list must be complete by now, since later entries do not reach this event.
    BuildToolEvent event(kind, 0);
    event.flag = IsEraseMode() ? 1 : 0;
    event.amount = amount;
    event.counts = *Results();
    record.listener(record.user, &event);
}

// Returns a new heap object and keeps no pointer to it, so its lifetime is up to the caller.
Interactor* MakeFloorPainter() { return new FloorPainter(); }
