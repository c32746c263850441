// The wall painter (see buildtools/wallpainter.h).
#include "buildtools/wallpainter.h"

#include <algorithm>
#include <cmath>

#include "buildtools/buildbindings.h"
#include "buildtools/buildtoolvisuals.h"
#include "buildtools/buildtoolworld.h"
#include "interactors/interactorinput.h"
#include "interactors/interactormanager.h"
#include "interactors/cursorvisuals.h"
#include "interactors/world/interactorworld.h"
#include "lot/lotlevel.h"
#include "lot/walls.h"
#include "registry/sharedcolours.h"
#include "simulator/navigation/roommanager.h"

namespace {

// Turns the cursor of a wall tool into a selection of wall faces and writes a covering onto them.
// The command handlers mostly set bits in flags; Update acts on them once a frame, moving the
// cursor, counting the faces, then finalizing, swapping or leaving. Counting sets kValid and
// faceCount, which Finalize and the painting methods rely on, so it has to run first. The preview
// list is shared: it holds the coverings under the selection while counting, and the coverings
// replaced once a commit has painted. Both reach the listener through Send.
EVector3 Point(const f32 p[3]) { return {p[0], p[1], p[2]}; }

// The face of a diagonal that a split tile's half code sees; 0 for a code that names no half.
u32 FaceOfHalf(u32 half)
{
    // The codes pair up by diagonal: 4 and 2 give faces 2 and 4, the two that BothFaces answers
    // for kDiagonal16, while 3 and 1 give faces 1 and 3 of the other diagonal.
    switch (half) {
    case 3: return 1;
    case 1: return 3;
    case 4: return 2;
    case 2: return 4;
    default: return 0;
    }
}

// Both faces of a diagonal.
void BothFaces(u32 edge, u32 out[2])
{
    out[0] = edge == TileWalls::kDiagonal16 ? 2 : 3;
    out[1] = edge == TileWalls::kDiagonal16 ? 4 : 1;
}

} // namespace

// Later clear() calls keep this capacity, so a selection with up to eight entries needs no
// allocation in the per-frame recount; a longer list still grows.
WallPainter::WallPainter() { preview.reserve(8); }

void WallPainter::AttachVisuals()
{
    auxWords[0] = 0.5f;
    auxWords[1] = 3.0f;
    BuildToolVisuals::Attach(this, {kRunEndModel, kFreeCursorModel, kRunCursorModel});
}

void WallPainter::DetachVisuals() { BuildToolVisuals::Detach(this); }

void WallPainter::QueueVisuals(CursorVisuals* visuals)
{
    if (visuals)
        visuals->QueueShared(this, targetPosition);
}

void WallPainter::DrawVisuals(CursorVisuals* visuals)
{
    if (!visuals)
        return;
    auto model = [&](u32 id, const f32 at[3], f32 turn, const f32 colour[3]) {
        BuildToolVisuals::DrawModel(visuals, this, id, at, turn, colour);
    };
    // kValid is the result of the last Update, so the colour tells whether a finalize request
    // would be tried or refused.
    const f32* valid = (flags & kValid) ? CursorVisuals::kGreen : CursorVisuals::kRed;
    // Outside an anchored run Update keeps the anchor equal to the target, so this marker then
    // stands at the cursor.
    model(kRunEndModel, anchor, 0.0f, GetMarkerTint());
    // kRoomPreview and kAnchored exclude each other: OnCommandPressed sets either one only while
    // both are clear.
    if (flags & kRoomPreview) {
        visuals->SetFlatMaterial();
        const u16 room = RoomUnderCursor();
        ERenderDevice* device = CursorVisuals::GetCurrentDevice();
        // Room 0 stands for no room under the cursor, so there is nothing to highlight.
        if (room != 0 && device && gLotLevel && gLotLevel->GetWalls())
            gLotLevel->GetWalls()->DrawRoomHighlight(device, room, 0);
        model(kFreeCursorModel, targetPosition, 0.0f, valid);
        return;
    }
    if ((flags & kAnchored) == 0) {
        model(kFreeCursorModel, targetPosition, 0.0f, GetMarkerTint());
        return;
    }
    const f32 dx = targetPosition[0] - anchor[0], dy = targetPosition[1] - anchor[1];
    const bool moved = dx != 0.0f || dy != 0.0f;
    // The marker is turned to the run's direction plus the quarter turn from UpdateSide. A run
    // along +x has atan2(0, dx) = 0, so its angle is cursorAngle alone. With no length there is no
    // direction and the turn is 0.
    model(kRunCursorModel, targetPosition, moved ? std::atan2(dy, dx) + cursorAngle : 0.0f, valid);
    visuals->SetFlatMaterial();
    // A run of no length must not get through: DrawRunPreview divides by the longer of its two
    // extents.
    if ((flags & kValid) && moved)
        DrawRunPreview(visuals);
    visuals->DrawWallStrip(anchor, targetPosition, kStripHeight, false);
}

void WallPainter::DrawRunPreview(CursorVisuals* visuals)
{
    // The faces of the run as they would look: one vertical quad along each segment that has a wall.
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    EVector3 offset{0.0f, 0.0f, 0.0f};
    const EVector3 from = Point(anchor), to = Point(targetPosition);
    InteractorUtil::WallSideOffset(from, to, camera, &offset);
    // The tiles are looked up from points shifted to the camera's side, while the quads below use
    // the unshifted points. The run is left unordered so that its first tile lies at the anchor,
    // where segment 0 starts.
    const WallToolRun run = WallToolRun::Between({from.x + offset.x, from.y + offset.y, 0.0f},
                                                 {to.x + offset.x, to.y + offset.y, 0.0f});
    // The number of segments: from (10, 5) to (14, 5) it is 4, and from (10, 5) to (13, 8) it is
    // 3, because a diagonal step covers one unit on both axes.
    const f32 n = std::max(std::fabs(to.x - from.x), std::fabs(to.y - from.y));
    s32 k = 0;
    run.Walk([&](const TileLocation& tile) {
        // Ends the preview at the first tile that cannot be built on. Walk has already tested the
        // tile with OnLot, which fails without a room manager, so rooms is not null here.
        if (!WallToolRun::Buildable(tile))
            return false;
        if (rooms->GetTileWalls(tile).HasEdges(run.edge)) {
            CursorVertex quad[4];
            WallToolRun::SegmentQuad(anchor, targetPosition, k, n, kPreviewBottom, kPreviewTop, quad);
            visuals->DrawQuad(quad);
        }
        // Counted for tiles without a wall too; otherwise the quads after a gap would slide back
        // toward the anchor.
        ++k;
        return true;
    });
}

void WallPainter::Enter(const InteractorEnterParams& params)
{
    // Comes first because the mode, covering and budget below are all read from the copied record.
    BuildToolBindings::CopyEnterRecord(params, kInteractorWallPainter, &record);
    // Must be set before WallToolCursor::Enter, which binds the input and finds the camera focus
    // by the tool's player.
    player = u32(params.player);
    WallToolCursor::Enter(*this, "WallPainter", anchor);
    cursorAngle = 0.0f;
    covering = record.covering;
    remaining = record.budget;
    // The budget as last reported to the listener; SendChange sends the difference from it.
    recordedBudget = record.budget;
    faceCount = 0;
    preview.clear();
    // Replaces the whole word, so no request, anchor or stick bit survives from an earlier use of
    // the tool.
    flags = record.sell == 1 ? kSellMode : kPaintMode;
    trace = "";
}

void WallPainter::Exit() { InteractorUtil::ReleaseToolInput(this, s32(player), InteractorManager::Instance()->GetInputSet()); }

void WallPainter::Update(f32)
{
    preview.clear();
    for (int i = 0; i < 3; ++i)
        previousPosition[i] = position[i];
    // Has to run before Move, which takes the step bit worked out here.
    WallToolCursor::UpdateStick(*this, &flags, kStickDeflected, kStickStep);
    faceCount = 0;
    // Validity is earned anew each frame: only CountRoomFaces and CountRunFaces set the bit again.
    flags &= ~kValid;

    if (flags & kRoomPreview) {
        // The cursor stays; the room is the one under the tile centre beneath it.
        if (camera) {
            EVector3 centre;
            InteractorUtil::SnapPoint(Point(position), &centre, InteractorUtil::kSnapTileCentre);
            targetPosition[0] = centre.x, targetPosition[1] = centre.y, targetPosition[2] = centre.z;
        }
        // With the anchor on the target there is no run left over when the room preview ends.
        std::copy(targetPosition, targetPosition + 3, anchor);
        CountRoomFaces();
    } else {
        WallToolCursor::Move(*this, (flags & kSnapNext) != 0, (flags & kStickStep) != 0, anchor);
        // Move does nothing without a camera, so the request is kept until a frame that could
        // carry it out.
        if (camera)
            flags &= ~kSnapNext;
        if (flags & kAnchored) {
            UpdateSide();
            CountRunFaces();
        } else {
            // Until a run is anchored the anchor follows the cursor.
            std::copy(targetPosition, targetPosition + 3, anchor);
        }
    }

    // Placed after the counting, since Finalize trusts this frame's kValid and faceCount. After a
    // commit the count is 0, so the selection event below reports an empty selection.
    if (flags & kFinalizeRequested)
        Finalize();
    // SwapTool clears the whole flag word, so an exit requested in the same frame is dropped and
    // the selection below is sent as in paint mode.
    if (flags & kSwapRequested)
        SwapTool();
    // With 6 faces selected and 10 remaining, paint mode sends 6 and sell mode 16.
    Send(InteractorEvent::kSelection, IsSellMode() ? faceCount + remaining : faceCount);
    if (flags & kExitRequested)
        ExitRequest();
}

void WallPainter::OnCommandPressed(s32 command, f32)
{
    switch (command) {
    case EICMD_ACCEPT_1:
        // The first press anchors; a press with a run anchored or a room previewed asks for the
        // commit. kSnapNext makes the next Move put the anchor on a grid point and take one step
        // from it.
        if ((flags & (kAnchored | kRoomPreview)) == 0) {
            flags |= kAnchored | kSnapNext;
            std::copy(targetPosition, targetPosition + 3, anchor);
            BuildToolWorld::Get().PlaySound(kSoundAnchor);
            Trace("Enter ANCHORED/BUY\n");
        } else {
            flags |= kFinalizeRequested;
            Trace("Request Finalize\n");
        }
        break;
    case EICMD_ACCEPT_2:
        // Dropping the anchor keeps the next Update from counting a run just before it swaps.
        // Paint mode ignores this command.
        if (IsSellMode()) {
            flags &= ~kAnchored;
            flags |= kSwapRequested;
        }
        break;
    case EICMD_ROOM_PREVIEW:
        if ((flags & (kAnchored | kRoomPreview)) == 0) {
            flags |= kRoomPreview;
            Trace("Enter ROOM PREVIEW\n");
        }
        break;
    // Only a request: ExitRequest decides whether it drops the anchor or leaves the tool.
    case EICMD_CANCEL:
        flags |= kExitRequested;
        Trace("Request EXIT\n");
        break;
    default: break;
    }
}

void WallPainter::OnCommandReleased(s32 command)
{
    // StoreAxis comes first so that a released axis goes back to 0. The preview bit is tested too
    // because Finalize may have ended the preview while the command was still held.
    if (StoreAxis(command, 0.0f) || command != EICMD_ROOM_PREVIEW || (flags & kRoomPreview) == 0)
        return;
    flags &= ~kRoomPreview;
    Trace("Exit ROOM PREVIEW\n");
}

void WallPainter::OnAnalog(s32 command, f32 value) { StoreAxis(command, value); }

void WallPainter::UpdateSide()
{
    // A run of no length has no side, so the angle of the last real run stays.
    if (targetPosition[0] == anchor[0] && targetPosition[1] == anchor[1])
        return;
    const bool cameraSide = InteractorUtil::WallSideOffset(Point(anchor), Point(targetPosition), camera, nullptr);
    // Reversing a run flips this value, and with it the sign of the quarter turn for the same
    // cameraSide. From (4, 4) to (7, 4) it is true and to (1, 4) false; with cameraSide true the
    // turns are then +kQuarterTurn and -kQuarterTurn.
    const bool beyond = targetPosition[1] > anchor[1] || (targetPosition[1] == anchor[1] && targetPosition[0] > anchor[0]);
    cursorAngle = cameraSide == beyond ? kQuarterTurn : -kQuarterTurn;
}

u16 WallPainter::RoomUnderCursor() const
{
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    if (!rooms)
        return 0;
    // A tile keeps its first coordinate along world y.
    const TileLocation tile{s32(targetPosition[1]), s32(targetPosition[0]), TileLocation::kGroundLevel};
    // World x 12.7, y 5.2 gives tile (5, 12). The grid test comes before the lookup, and 0 is the
    // answer for no room.
    return rooms->IsOffGrid(tile) ? 0 : rooms->GetRoomId(tile);
}

bool WallPainter::RunFacesNow(RunFaces* out) const
{
    const EVector3 from = Point(anchor), to = Point(targetPosition);
    // Only lines along x, y or an exact diagonal map to one edge kind for the whole run; anything
    // else has no faces to paint.
    if ((from.x == to.x && from.y == to.y) || !WallToolRun::IsStraightOrDiagonal(from, to))
        return false;
    const bool cameraSide = InteractorUtil::WallSideOffset(from, to, camera, nullptr);
    // Ordered, so that the run is the same whichever way the player dragged it.
    out->run = WallToolRun::Between(from, to, true);
    if (out->run.direction == TileLocation::kSameTile)
        return false;
    out->face = 0;
    // May rewrite the edge, the face and both end tiles. The direction is not worked out again, so
    // Walk relies on both ends having moved alike.
    InteractorUtil::FlipWallSide(&out->run.edge, cameraSide ? 0 : 1, &out->face, &out->run.first, &out->run.last);
    return true;
}

// The callback gets a copy of the tile's walls by reference, an edge and a side, and answers
// whether it changed the copy. False comes back only when there is no room or no tile list, before
// any callback has run.
template <typename Fn> bool WallPainter::VisitRoomFaces(Fn&& fn)
{
    BuildToolWorld& world = BuildToolWorld::Get();
    RoomManager* rooms = world.Rooms();
    const u16 room = RoomUnderCursor();
    std::vector<TileLocation> tiles;
    if (!rooms || room == 0 || !world.RoomTiles(room, &tiles))
        return false;
    std::vector<TileLocation> splitSeen;
    for (const TileLocation& tile : tiles) {
        TileWalls walls = rooms->GetTileWalls(tile);
        if (!walls.HasAnyEdge())
            continue;
        if (walls.HasDiagonal()) {
            // A split tile may be listed once for each half: its faces count once.
            if (std::any_of(splitSeen.begin(), splitSeen.end(), [&](const TileLocation& t) { return t.SameTile(tile); }))
                continue;
            splitSeen.push_back(tile);
        }
        bool changed = false;
        for (u32 edge = TileWalls::FirstEdge(walls.edges); edge != 0; edge = TileWalls::NextEdge(walls.edges, edge)) {
            // A straight edge has one face toward the room, side 0; a diagonal's sides are worked
            // out below.
            u32 sides[2] = {0, 0};
            u32 count = 1;
            if (edge & TileWalls::kDiagonals) {
                u16 firstRoom = 0, secondRoom = 0;
                u32 firstHalf = 0, secondHalf = 0;
                count = 0;
                // Without a record of the two halves' rooms, both faces are taken as belonging to
                // this room.
                if (!world.SplitTileRooms(tile, &firstRoom, &secondRoom, &firstHalf, &secondHalf)) {
                    BothFaces(edge, sides);
                    count = 2;
                } else {
                    if (firstRoom == room) {
                        if (const u32 face = FaceOfHalf(firstHalf)) {
                            sides[count++] = face;
                        } else {
                            BothFaces(edge, sides);
                            count = 2;
                        }
                    }
                    // If the halves lie in rooms 3 and 5, the painted room is 5 and the second
                    // half's code is 2, then sides becomes {4} and count 1.
                    if (secondRoom != firstRoom && secondRoom == room && count < 2)
                        if (const u32 face = FaceOfHalf(secondHalf))
                            sides[count++] = face;
                }
            }
            // The call stands before the || on purpose: the other way round, the first change
            // would short-circuit the calls for the remaining faces.
            for (u32 i = 0; i < count; ++i)
                changed = fn(walls, edge, sides[i]) || changed;
        }
        // Written once for all of the tile's edges, and not at all for a visitor that only counts.
        if (changed)
            rooms->SetTileWalls(tile, walls);
    }
    return true;
}

void WallPainter::CountRoomFaces()
{
    const u16 room = RoomUnderCursor();
    if (room == 0)
        return;
    // Starts from the room's wall count and takes off the faces that already wear the covering: 12
    // walls with 3 of them done leave 9 to pay for.
    s32 count = s32(BuildToolWorld::Get().CountRoomWalls(room));
    if (!VisitRoomFaces([&](TileWalls& walls, u32 edge, u32 side) {
            const u16 paint = walls.GetSidePattern(edge, side);
            if (paint == covering)
                --count;
            else if (paint != 0 && (!IsSellMode() || walls.HasSolidWall(edge)))
                InteractorUtil::CountEntry(&preview, paint);
            return false;
        }))
        return;
    // Set even when the budget is too small, so the listener still learns the size of the
    // selection.
    faceCount = count;
    // With 10 remaining, 10 faces are valid and 11 are not. Sell mode and a negative budget have
    // no upper limit.
    if (count != 0 && (IsSellMode() || remaining < 0 || count <= remaining))
        flags |= kValid;
}

void WallPainter::CountRunFaces()
{
    RunFaces faces;
    if (!RunFacesNow(&faces))
        return;
    const RoomManager* rooms = BuildToolWorld::Get().Rooms();
    const u32 edge = faces.run.edge;
    s32 count = 0;
    bool over = false;
    faces.run.Walk([&](const TileLocation& tile) {
        const TileWalls walls = rooms->GetTileWalls(tile);
        // A gap in the wall is passed over and does not end the run.
        if (!walls.HasSolidWall(edge))
            return true;
        const u16 paint = walls.GetSidePattern(edge, u32(faces.face));
        if (!IsSellMode()) {
            count += paint != covering ? 1 : 0;
            // The walk stops at the first face beyond the budget: with 4 remaining it ends at a
            // count of 5, however long the run is. Faces already wearing the covering cost
            // nothing.
            over = remaining >= 0 && count > remaining;
            return !over;
        }
        if (paint != 0) {
            ++count;
            InteractorUtil::CountEntry(&preview, paint);
        }
        return true;
    });
    faceCount = count;
    if (!over && count > 0)
        flags |= kValid;
}

void WallPainter::Finalize()
{
    // The selection's coverings make way for the replaced ones, which PaintRun and PaintRoom
    // collect for the commit event.
    preview.clear();
    bool ok = false;
    if (flags & kValid) {
        if (flags & kRoomPreview)
            ok = PaintRoom();
        else
            ok = PaintRun(IsSellMode() ? 0 : covering);
    }
    // Cleared whether or not the paint went through. A refusal leaves kAnchored set, so the player
    // can go on adjusting the same run.
    flags &= ~(kRoomPreview | kFinalizeRequested);
    BuildToolWorld& world = BuildToolWorld::Get();
    if (!ok) {
        world.PlaySound(kSoundRefused);
        return;
    }
    world.PlaySound(IsSellMode() ? kSoundSell : kSoundPaint);
    std::copy(targetPosition, targetPosition + 3, anchor);
    flags &= ~kAnchored;
    Trace("Exit ANCHORED/REQUEST FINALIZE\n");
    // Sent last, when the budget and preview hold the result of the commit.
    SendChange(InteractorEvent::kCommit);
}

bool WallPainter::PaintRun(u32 paint)
{
    RunFaces faces;
    if (!RunFacesNow(&faces))
        return false;
    BuildToolWorld& world = BuildToolWorld::Get();
    // With free items nothing is charged, as for a whole room.
    if (!IsSellMode() && remaining >= 0 && !world.FreeItems()) {
        // Tested before anything is charged or painted, so a refusal changes neither the budget
        // nor the walls.
        if (faceCount > remaining)
            return false;
        remaining -= faceCount;
    }
    RoomManager* rooms = world.Rooms();
    const u32 edge = faces.run.edge;
    const u32 side = u32(faces.face);
    faces.run.Walk([&](const TileLocation& tile) {
        TileWalls walls = rooms->GetTileWalls(tile);
        // Tiles without this edge, or not buildable, are left alone and the walk goes on behind
        // them.
        if (!walls.HasEdges(edge) || !WallToolRun::Buildable(tile))
            return true;
        const u16 before = walls.GetSidePattern(edge, side);
        // Records the covering that comes off. Painting a face with what it already wears replaces
        // nothing; in sell mode paint is 0, so every covered face counts.
        if (before != 0 && (IsSellMode() || before != paint))
            InteractorUtil::CountEntry(&preview, before);
        walls.SetSidePattern(u16(paint), edge, side);
        rooms->SetTileWalls(tile, walls);
        return true;
    });
    // Called once, after the whole run has been written.
    world.AfterPaintChange();
    return true;
}

bool WallPainter::PaintRoom()
{
    BuildToolWorld& world = BuildToolWorld::Get();
    std::vector<TileLocation> tiles;
    const u16 room = RoomUnderCursor();
    // The list itself is not used here, as VisitRoomFaces fetches its own; asking for it first
    // finds a failure before the budget is touched.
    if (room == 0 || !world.RoomTiles(room, &tiles))
        return false;
    if (remaining >= 0 && !world.FreeItems()) {
        if (IsSellMode()) {
            remaining = 0;
        } else {
            if (faceCount > remaining)
                return false;
            remaining -= faceCount;
        }
    }
    VisitRoomFaces([&](TileWalls& walls, u32 edge, u32 side) {
        const u16 before = walls.GetSidePattern(edge, side);
        // Answering false keeps a tile whose faces all wear the covering from being written back.
        if (before == covering)
            return false;
        walls.SetSidePattern(u16(covering), edge, side);
        if (before != 0 && walls.HasSolidWall(edge))
            InteractorUtil::CountEntry(&preview, before);
        return true;
    });
    world.AfterBuildChange();
    return true;
}

void WallPainter::ExitRequest()
{
    // The first cancel only drops the anchored run and the tool stays open; leaving takes another
    // one with nothing anchored.
    if (flags & kAnchored) {
        flags &= ~(kAnchored | kExitRequested);
        Trace("Exit ANCHORED/BUY or ACHORED/SELL\n");
        return;
    }
    flags = 0;
    Trace("Exit TOOL\n");
    SendChange(InteractorEvent::kLeave);
}

void WallPainter::SwapTool()
{
    flags = 0;
    Trace("Swap TOOL\n");
    BuildToolWorld::Get().PlaySound(kSoundSwap);
    SendChange(InteractorEvent::kFinish);
}

void WallPainter::Send(s32 kind, s32 amount)
{
    if (!record.listener)
        return;
    BuildToolEvent event(kind, 0);
    event.flag = record.passThrough;
    event.amount = amount;
    event.counts = preview;
    // The event lives on this stack frame, so the pointer is good only for the duration of the
    // call.
    record.listener(record.user, &event);
}

void WallPainter::SendChange(s32 kind)
{
    // The amount is the budget change since the last report: from 20 down to 14 it is -6. A tool
    // without a limit reports 0. Send reads the preview and both budgets, so they are reset only
    // afterwards.
    Send(kind, remaining < 0 ? 0 : remaining - recordedBudget);
    preview.clear();
    faceCount = 0;
    recordedBudget = remaining;
}

// Allocated with new: the caller takes over the object.
Interactor* MakeWallPainter() { return new WallPainter(); }
