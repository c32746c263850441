// Disc traces across the lot's tiles (see tilegrid.h).
#include "footprints/tilegrid.h"

#include <algorithm>

#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/tilewalls.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"

namespace {

constexpr s32 kTraceLevel = 1;   // the grids ignore the level; the tile map's objects stand on every level

// Keeps the earliest contact of a trace: `current` is what each sweep writes into (it is not reset between
// sweeps, so an end-point contact counts only when earlier than the last one), `best` the earliest.
struct Contacts {
    SweepHit current;
    SweepHit best;
    bool     hit = false;

    void Take(s32 touched)
    {
        if (!touched)
            return;
        hit = true;
        if (current.t < best.t)
            best = current;
    }
};

// The tile range a sweep from a to b (one world axis) reaches, truncated towards zero.
void Range(f32 a, f32 b, f32 low, f32 high, s32* from, s32* to)
{
    *from = s32(std::min(a, b) + low);
    *to = s32(std::max(a, b) + high);
}

} // namespace

namespace TileGrid {

s32 IsBlockingEdge(s32 tileX, s32 tileY, bool passWalls, u32 edge)
{
    if (!gRoomManager)
        return 0;
    const TileLocation tile(tileX, tileY, kTraceLevel);
    if (gRoomManager->IsOnBorder(tile))
        return 1;
    if (gRoomManager->GetTileFlags(tile) & RoomManager::kTileNotOnLot)
        return passWalls ? 0 : 1;
    if (passWalls)
        return 0;
    const TileWalls walls = gRoomManager->GetTileWalls(tile);
    return walls.HasEdges(edge) && !TileWalls::IsStraddleKind(walls.GetEdgePattern(edge)) ? 1 : 0;
}

s32 TraceSegmentAgainstWalls(Vec2 start, Vec2 end, bool slide, bool passWalls, Vec2* result, f32 radius)
{
    const Vec2 d = {end.x - start.x, end.y - start.y};
    s32 x0, x1, y0, y1;
    Range(start.y, end.y, -radius + 0.01f, radius - 0.01f, &x0, &x1);
    Range(start.x, end.x, -radius + 0.01f, radius - 0.01f, &y0, &y1);
    Contacts contacts;
    for (s32 tx = x0 - 1; tx <= x1 + 1; ++tx) {
        for (s32 ty = y0 - 1; ty <= y1 + 1; ++ty) {
            const f32 X = f32(ty), Y = f32(tx);
            auto wall = [&](Vec2 a, Vec2 b, bool twoSided) {
                contacts.Take(SweepDiscVsSegment(start, d, a, b, contacts.current, twoSided, radius));
            };
            if (d.x > 0.0f) {
                if (IsBlockingEdge(tx, ty, passWalls, TileWalls::kEdge2))
                    wall({X, Y + 1.0f}, {X, Y}, false);
            } else if (IsBlockingEdge(tx, ty, passWalls, TileWalls::kEdge8)) {
                wall({X + 1.0f, Y}, {X + 1.0f, Y + 1.0f}, false);
            }
            if (d.y > 0.0f) {
                if (IsBlockingEdge(tx, ty, passWalls, TileWalls::kEdge1))
                    wall({X, Y}, {X + 1.0f, Y}, false);
            } else if (IsBlockingEdge(tx, ty, passWalls, TileWalls::kEdge4)) {
                wall({X + 1.0f, Y + 1.0f}, {X, Y + 1.0f}, false);
            }
            // Diagonals block whatever their pattern.
            const TileLocation tile(tx, ty, kTraceLevel);
            if (passWalls || !gRoomManager || gRoomManager->IsOnBorder(tile))
                continue;
            const TileWalls walls = gRoomManager->GetTileWalls(tile);
            if (walls.HasEdges(TileWalls::kDiagonal16))
                wall({X, Y + 1.0f}, {X + 1.0f, Y}, true);
            else if (walls.HasEdges(TileWalls::kDiagonal32))
                wall({X, Y}, {X + 1.0f, Y + 1.0f}, true);
        }
    }
    if (!contacts.hit)
        return 0;
    *result = TraceResult(start, end, contacts.best, slide);
    return 1;
}

s32 TraceSegmentAgainstObjects(Vec2 start, Vec2 end, bool slide, Vec2* result, f32 radius)
{
    // In tile axes: x along tile x (world y), y along tile y (world x).
    const Vec2 p = {start.y, start.x};
    const Vec2 d = {end.y - start.y, end.x - start.x};
    s32 x0, x1, y0, y1;
    Range(start.y, end.y, -radius, radius, &x0, &x1);
    Range(start.x, end.x, -radius, radius, &y0, &y1);
    Contacts contacts;
    for (s32 tx = x0; tx <= x1; ++tx) {
        for (s32 ty = y0; ty <= y1; ++ty) {
            ObjectIterator objects;
            for (WorldObjectImpl* object = objects.Begin(TileLocation(tx, ty, kTraceLevel), 0); object;
                 object = objects.Next()) {
                if (!object->IsOnLot() || object->IsPerson() || object->IsPortalWithTypeFlag15())
                    continue;
                FineRect rect;
                object->ComputeFootprint(*object->GetPosition(), &rect);
                const Vec2 lo = {f32(rect.secondMin) / 16.0f, f32(rect.firstMin) / 16.0f};
                const Vec2 hi = {f32(rect.secondMax) / 16.0f, f32(rect.firstMax) / 16.0f};
                contacts.Take(SweepDiscVsRect(p, d, lo, hi, contacts.current, radius));
            }
        }
    }
    if (!contacts.hit)
        return 0;
    // Back to world order.
    std::swap(contacts.best.normal.x, contacts.best.normal.y);
    *result = TraceResult(start, end, contacts.best, slide);
    return 1;
}

} // namespace TileGrid
