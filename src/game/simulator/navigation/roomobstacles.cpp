// Room obstacle rectangles (see roomobstacles.h).
#include "simulator/navigation/roomobstacles.h"

#include <algorithm>
#include <set>
#include <utility>

#include "simulator/navigation/door.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/world/objectmodule.h"

namespace {

// Turns the room ids, tile flags and walls of the grid into the solid rectangles of one room, in
// fine units at 16 to a tile. BuildRoomObstacles finds the box of the room's tiles, frames it,
// scans it row by row with RoomTiles deciding which tiles belong, and grows the rectangles at the
// very end. InstallRoomObstacles hooks FillRoom into Room, which then calls it when its cached
// list is empty. Rectangle corners are passed y before x, while tiles are asked as x, y.
constexpr u8 kTileNotOnLot = 0x10;
constexpr s32 kGround = 1;

// Portal tiles are gathered once at construction, so the scan can ask In about the same tile many
// times without walking the objects again.
class RoomTiles {
public:
    RoomTiles(const RoomManager& rooms, u16 room) : mRooms(rooms), mRoom(room)
    {
        // Tiles where a portal stands whose partner part is in the room belong to it.
        for (WorldObjectImpl* object = gObjectModule ? gObjectModule->GetFirstObject() : nullptr; object;
             object = object->GetNextObject()) {
            if (object->GetCategory() != WorldObjectImpl::kCategoryPortal || !object->IsPortalWithTypeFlag15())
                continue;
            IDoor* door = DoorFacetOf(object);
            IDoor* partner = door ? door->GetPartner() : nullptr;
            Door* part = partner ? partner->GetDoor() : nullptr;
            if (part && part->GetRoomId() == mRoom) {
                const FinePoint& at = *object->GetPosition();
                // The position holds y first; the pair is turned round to match the {x, y} that In
                // looks up.
                mPortalTiles.insert({FineToTile(at.second), FineToTile(at.first)});
            }
        }
    }

    bool In(s32 x, s32 y) const
    {
        const TileLocation tile(x, y, kGround);
        // The range test must come first: GetTileFlags reads the grid without one.
        if (mRooms.IsOffGrid(tile) || (mRooms.GetTileFlags(tile) & kTileNotOnLot))
            return false;
        const u16 id = mRooms.GetRoomId(tile);
        return id == mRoom || id == RoomManager::kSplitTileRoom || mPortalTiles.count({x, y}) != 0;
    }

private:
    const RoomManager&          mRooms;
    u16                         mRoom;
    std::set<std::pair<s32, s32>> mPortalTiles;
};

void AddTiles(RegionRectList& out, s32 y0, s32 x0, s32 y1, s32 x1)
{
    RegionRect rect;
    // The corners (2, 3, 3, 4) stand for the tile x 3, y 2 and give y 32 to 48, x 48 to 64.
    rect.Set(y0 * 16, x0 * 16, y1 * 16, x1 * 16, RegionRect::kBlocked);
    out.PushBack(rect);
}

void AddFine(RegionRectList& out, s32 y0, s32 x0, s32 y1, s32 x1)
{
    RegionRect rect;
    rect.Set(y0, x0, y1, x1, RegionRect::kBlocked);
    out.PushBack(rect);
}

// The list's first rectangle that overlaps the square of the tile, or -1.
s32 OverlappingRect(const RegionRectList& list, s32 x, s32 y)
{
    RegionRect square;
    square.Set(y * 16, x * 16, y * 16 + 16, x * 16 + 16, 0);
    for (u32 i = 0; i < list.Count(); ++i)
        if (list[i].Overlaps(square))
            return s32(i);
    return -1;
}

void FillRoom(Room& room, RegionRectList& cache) { BuildRoomObstaclesOnGround(room.GetId(), cache); }

} // namespace

void BuildRoomObstacles(u16 roomId, RegionRectList& out)
{
    const RoomManager* rooms = gRoomManager;
    if (!rooms)
        return;
    const s32 width = rooms->GetWidth(), height = rooms->GetHeight();
    s32 minX = 0, maxX = -1, minY = 0, maxY = -1;
    bool found = false;
    // Split tiles carry 65531 instead of the room's id, so they do not stretch the box here.
    for (s32 y = 1; y <= height - 2; ++y)
        for (s32 x = 1; x <= width - 2; ++x)
            if (rooms->GetRoomId(TileLocation(x, y, kGround)) == roomId) {
                if (!found) {
                    minX = maxX = x;
                    minY = maxY = y;
                    found = true;
                }
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
                minY = std::min(minY, y);
                maxY = std::max(maxY, y);
            }
    if (found) {
        // Widening by one tile brings split and portal tiles beside the room into the scan. It
        // stops at 1 and size - 2: on a 39-wide grid, columns 5 to 37 become 4 to 37.
        if (minX - 1 >= 1) --minX;
        if (maxX + 1 <= width - 2) ++maxX;
        if (minY - 1 >= 1) --minY;
        if (maxY + 1 <= height - 2) ++maxY;

        // The frame lies one tile outside the box and still on the grid. For columns 4 to 9 the
        // left strip is fine x 48 to 64, the right one 160 to 176.
        AddTiles(out, minY - 1, minX - 1, maxY + 2, minX);       // left
        AddTiles(out, minY - 1, maxX + 1, maxY + 2, maxX + 2);   // right
        AddTiles(out, minY - 1, minX - 1, minY, maxX + 2);       // top
        AddTiles(out, maxY + 1, minX - 1, maxY + 2, maxX + 2);   // bottom

        const RoomTiles tiles(*rooms, roomId);
        for (s32 y = minY; y <= maxY; ++y)
            for (s32 x = minX; x <= maxX;) {
                if (tiles.In(x, y)) {
                    const TileWalls walls = rooms->GetTileWalls(TileLocation(x, y, kGround));
                    // A wall becomes a rectangle without thickness that the margin later makes 6
                    // units thick: the edge between y 5 and y 6 at x 5 ends as y 93 to 99, x 77 to
                    // 99.
                    if (walls.HasEdges(TileWalls::kEdge8) &&
                        !TileWalls::IsStraddleKind(walls.GetEdgePattern(TileWalls::kEdge8)) && tiles.In(x, y + 1))
                        AddTiles(out, y + 1, x, y + 1, x + 1);
                    if (walls.HasEdges(TileWalls::kEdge4) &&
                        !TileWalls::IsStraddleKind(walls.GetEdgePattern(TileWalls::kEdge4)) && tiles.In(x + 1, y))
                        AddTiles(out, y, x + 1, y + 1, x + 1);
                    const s32 fy = y * 16, fx = x * 16;
                    // Squares at both ends and the middle are enough: once grown they span -3 to
                    // 5, 4 to 12 and 11 to 19 of the tile, so they overlap and leave no gap.
                    if (walls.HasEdges(TileWalls::kDiagonal32)) {
                        AddFine(out, fy, fx, fy + 2, fx + 2);
                        AddFine(out, fy + 14, fx + 14, fy + 16, fx + 16);
                        AddFine(out, fy + 7, fx + 7, fy + 9, fx + 9);
                    } else if (walls.HasEdges(TileWalls::kDiagonal16)) {
                        AddFine(out, fy + 14, fx, fy + 16, fx + 2);
                        AddFine(out, fy, fx + 14, fy + 2, fx + 16);
                        AddFine(out, fy + 7, fx + 7, fy + 9, fx + 9);
                    }
                    ++x;
                    continue;
                }
                // A block added on an earlier row may reach down to this one; it is stepped over
                // instead of being added again.
                const s32 covering = OverlappingRect(out, x, y);
                if (covering >= 0) {
                    // Skip to the covering rectangle's x-end, in tiles rounded up.
                    const s32 end = (out[u32(covering)].xMax + 15) >> 4;
                    x = std::max(end, x + 1);
                    continue;
                }
                s32 xEnd = x + 1;
                while (xEnd <= maxX && !tiles.In(xEnd, y))
                    ++xEnd;
                // The run grows downward while none of its columns meets the room, so one
                // rectangle can stand for several rows.
                s32 yEnd = y + 1;
                for (; yEnd <= maxY; ++yEnd) {
                    bool inRoom = false;
                    for (s32 c = x; c < xEnd && !inRoom; ++c)
                        inRoom = tiles.In(c, yEnd);
                    if (inRoom)
                        break;
                }
                AddTiles(out, y, x, yEnd, xEnd);
                x = xEnd;
            }
    }
    // Growing must wait until the scan is over: a rectangle grown earlier would reach 3 units into
    // the neighbouring tiles and OverlappingRect would report them as covered.
    for (u32 i = 0; i < out.Count(); ++i) {
        RegionRect& rect = out[i];
        rect.Set(rect.yMin - kRouteMargin, rect.xMin - kRouteMargin, rect.yMax + kRouteMargin,
                 rect.xMax + kRouteMargin, rect.value);
    }
}

void BuildRoomObstaclesOnGround(u16 roomId, RegionRectList& out, s32 /*level*/) { BuildRoomObstacles(roomId, out); }

// Until this has run, Room::GetRegionRects answers an empty list; the next request after it fills
// the list.
void InstallRoomObstacles() { Room::SetRegionFill(&FillRoom); }
