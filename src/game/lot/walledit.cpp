// Wall editing: build limits and meters, room highlights and wall removal (see lot/walls.h).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "lot/lotlevel.h"
#include "lot/wallparts.h"
#include "lot/walls.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/navigation/tilewalls.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectmodule.h"

namespace {

constexpr u16 kSplitFloor = RoomManager::kFloorSplit;

bool IsFencePattern(u32 pattern) { return TileWalls::IsSeeThroughKind(pattern); }

// Door and window kinds: single-tile openings and the two-tile opening.
bool IsOpeningPattern(u32 pattern)
{
    return pattern == 3 || pattern == 5 || pattern == 6 || pattern == 15 || pattern == 23 || pattern == 22;
}

// The run list of each edge's runs that `RemoveWallsBetween` searches.
s32 RemovalList(u32 edge)
{
    switch (edge) {
    case TileWalls::kEdge1: return 3;
    case TileWalls::kEdge2: return 2;
    case TileWalls::kEdge4: return 1;
    case TileWalls::kEdge8: return 0;
    case TileWalls::kDiagonal16: return 5;
    case TileWalls::kDiagonal32: return 7;
    default: return -1;
    }
}

s32 Sign(s32 v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

// Calls visit(tile) for each tile of a run from its start to its end inclusive, one step at a time toward
// the end; stops early when visit answers false.
template <typename Visit> void WalkRun(const WallRun& run, Visit&& visit)
{
    const s32 dx = Sign(run.end.GetX() - run.start.GetX()), dy = Sign(run.end.GetY() - run.start.GetY());
    const s32 steps = std::max(std::abs(run.end.GetX() - run.start.GetX()), std::abs(run.end.GetY() - run.start.GetY()));
    for (s32 i = 0; i <= steps; ++i)
        if (!visit(TileLocation(run.start.GetX() + i * dx, run.start.GetY() + i * dy, run.start.GetLevel())))
            return;
}

bool SameTile(const TileLocation& a, const TileLocation& b) { return a.GetX() == b.GetX() && a.GetY() == b.GetY(); }

// The world point of a tile at floor height: the axes swapped, the lot origin added.
void WorldPoint(const TileLocation& tile, f32 out[3])
{
    out[0] = f32(tile.GetY()) + (gLotLevel ? gLotLevel->GetOriginY() : LotLevel::kOriginDefault);
    out[1] = f32(tile.GetX()) + (gLotLevel ? gLotLevel->GetOriginX() : LotLevel::kOriginDefault);
    out[2] = 0.0f;
}

// Scales (x, y) to `length`; a zero vector stays zero.
void Normalise2(f32 v[2], f32 length)
{
    const f32 m = std::sqrt(v[0] * v[0] + v[1] * v[1]);
    if (m == 0.0f)
        return;
    v[0] *= length / m;
    v[1] *= length / m;
}

// The device state of a highlight batch: no texture, the world at the identity, translucent, depth tested
// without writes (the highlight never hides what is drawn after it).
void PrepareHighlightBatch(ERenderDevice* device)
{
    device->SetTexture(nullptr, 0);
    device->SetIdentityMatrix();
    device->SetBlendState(1, 2, 1, 0);
    device->SetDepthState(1, 2, 1);
}

} // namespace

// ---- Limits and meters -----------------------------------------------------------------------------------

void WallSet::CountIndoorRooms(u32* highest, u32* count)
{
    *highest = 0;
    *count = 0;
    RoomScorer* scorer = RoomScorer::GetActive();
    if (!scorer)
        return;
    scorer->ForEachRoom([&](Room& room) {
        if (room.GetTiles().empty() || room.IsOutdoors())
            return;
        *highest = std::max<u32>(*highest, room.GetId());
        ++*count;
    });
}

u32 WallSet::CountFenceEdges()
{
    if (!gRoomManager)
        return 0;
    u32 fences = 0;
    const s32 w = gRoomManager->GetWidth(), h = gRoomManager->GetHeight();
    for (s32 x = 1; x <= w - 2; ++x)
        for (s32 y = 1; y <= h - 2; ++y) {
            const TileWalls walls = gRoomManager->GetTileWalls(TileLocation(x, y, 1));
            // Edges 1 and 2 are the neighbours' edges 4 and 8: each fence is counted once.
            for (u32 bit = TileWalls::FirstEdge(walls.edges); bit != 0; bit = TileWalls::NextEdge(walls.edges, bit))
                if (bit != TileWalls::kEdge1 && bit != TileWalls::kEdge2 && IsFencePattern(walls.GetEdgePattern(bit)))
                    ++fences;
        }
    return fences;
}

u32 WallSet::CanBuild(u32 fences)
{
    if (gRoomManager)
        gRoomManager->BuildRooms(0);
    u32 highest = 0, rooms = 0;
    CountIndoorRooms(&highest, &rooms);
    if (highest >= kRoomIdLimit || rooms >= kRoomLimit)
        return 0;
    if (fences != 0)
        return CountFenceEdges() < kFenceEdgeLimit ? 1 : 0;
    Counters counters;
    BuildStraightRuns(true, false, counters);
    BuildStraightRuns(false, false, counters);
    BuildDiagonalRuns(false, counters);
    return counters.runs < kRunLimit && counters.tiles < kTileLimit ? 1 : 0;
}

f32 WallSet::BuildMeter(u32* roomCount)
{
    u32 highest = 0, rooms = 0;
    CountIndoorRooms(&highest, &rooms);
    if (roomCount)
        *roomCount = rooms;
    const f32 parts[4] = {f32(sTileCount) / f32(kTileLimit), f32(sRunCount) / f32(kRunLimit),
                          f32(highest) / f32(kRoomIdLimit - 1), f32(rooms) / f32(kRoomLimit)};
    return *std::max_element(std::begin(parts), std::end(parts));
}

f32 WallSet::FenceMeter() { return f32(EIFenceWall::sFenceCount) / f32(kFenceEdgeLimit); }

u32 WallSet::CountRoomPieces(u16 room) const
{
    const auto it = mRoomRuns.find(room);
    if (it == mRoomRuns.end())
        return 0;
    u32 faces = 0;
    for (const WallRun* run : it->second)
        for (const EIWallPart* piece : run->pieces)
            faces += piece ? 1 : 0;
    return faces;
}

// ---- Highlight -------------------------------------------------------------------------------------------

void WallSet::WallSegmentEnds(u32 edge, u32 side, f32 a[3], f32 b[3])
{
    // The moves of A and B (world x, y) by edge: straight faces stand 0.45 from the tile centres and reach
    // 0.55 past the end tiles' centres; diagonal faces start on the corners.
    struct Ends {
        u32 edge;
        f32 a[2], b[2];
    };
    static const Ends kEnds[6] = {
        {TileWalls::kEdge8, {0.45f, -0.55f}, {0.45f, 0.55f}},    {TileWalls::kEdge4, {-0.55f, 0.45f}, {0.55f, 0.45f}},
        {TileWalls::kEdge1, {-0.55f, -0.45f}, {0.55f, -0.45f}},  {TileWalls::kEdge2, {-0.45f, -0.55f}, {-0.45f, 0.55f}},
        {TileWalls::kDiagonal32, {-0.5f, -0.5f}, {0.5f, 0.5f}},  {TileWalls::kDiagonal16, {-0.5f, 0.5f}, {0.5f, -0.5f}},
    };
    a[2] = b[2] = 0.0f;
    const Ends* ends = nullptr;
    for (const Ends& e : kEnds)
        if (e.edge == edge)
            ends = &e;
    if (!ends)
        return;
    for (u32 i = 0; i < 2; ++i) {
        a[i] += ends->a[i];
        b[i] += ends->b[i];
    }
    if ((edge & TileWalls::kDiagonals) == 0)
        return;
    // A diagonal face stands a twentieth of a tile off the corner line, on its side's half.
    f32 m[2] = {b[1] - a[1], -(b[0] - a[0])};
    Normalise2(m, 0.05f);
    const bool ahead = (edge == TileWalls::kDiagonal32 && side == 1) || (edge == TileWalls::kDiagonal16 && side == 2);
    const f32 s = ahead ? 1.0f : -1.0f;
    for (f32* p : {a, b}) {
        p[0] += s * m[0];
        p[1] += s * m[1];
    }
}

u32 WallSet::DrawRunHighlight(const WallRun& run, ERenderDevice* device)
{
    f32 a[3], b[3];
    WorldPoint(run.start, a);
    WorldPoint(run.end, b);
    WallSegmentEnds(run.edge, run.side, a, b);
    const u32 segments = a[0] != b[0] ? u32(std::fabs(b[0] - a[0])) : u32(std::fabs(b[1] - a[1]));

    // In front of the face: the normal of the face line, turned toward the face's own side.
    f32 n[2] = {b[0] - a[0], b[1] - a[1]};
    Normalise2(n, 1.0f);
    f32 normal[2] = {-n[1], n[0]};
    if (run.edge == TileWalls::kEdge2 || run.edge == TileWalls::kEdge4 || run.side == 1 || run.side == 2)
        normal[0] = -normal[0], normal[1] = -normal[1];
    for (f32* p : {a, b}) {
        p[0] += 0.04f * normal[0];
        p[1] += 0.04f * normal[1];
    }
    const f32 length = std::sqrt((b[0] - a[0]) * (b[0] - a[0]) + (b[1] - a[1]) * (b[1] - a[1]));
    const f32 repeat = std::max(1.0f, std::floor(length));

    if (!device)
        return segments;
    auto* quad = static_cast<ERenderVertex*>(device->AllocScratch(4 * sizeof(ERenderVertex), 32));
    if (!quad)
        return segments;
    struct Corner {
        const f32* at;
        f32        z, s, t;
    };
    const Corner corners[4] = {{a, kHighlightHeight, 1.0f, repeat}, {b, kHighlightHeight, 1.0f, 0.0f},
                               {a, 0.0f, 0.0f, repeat}, {b, 0.0f, 0.0f, 0.0f}};
    for (u32 i = 0; i < 4; ++i) {
        ERenderVertex v;
        std::memset(&v, 0, sizeof v);
        v.position[0] = corners[i].at[0];
        v.position[1] = corners[i].at[1];
        v.position[2] = corners[i].z;
        v.position[3] = 1.0f;
        // The record's second group holds (0, 127, 0, 255) (the device reads its first three bytes as the
        // normal); the fourth group is the drawn colour, mid grey at half alpha.
        const s32 second[4] = {0, 127, 0, 255};
        std::memcpy(v.normal, second, sizeof second);
        v.uv[0] = corners[i].s;
        v.uv[1] = corners[i].t;
        for (u32& c : v.colour)
            c = 128;
        quad[i] = v;
    }
    device->DrawVertexStrip(quad, 4);
    return segments;
}

u32 WallSet::DrawRoomHighlight(ERenderDevice* device, u16 room, u32 parameter) const
{
    (void)parameter;
    if (device)
        PrepareHighlightBatch(device);
    const auto it = mRoomRuns.find(room);
    if (it == mRoomRuns.end())
        return 0;
    u32 segments = 0;
    for (const WallRun* run : it->second)
        segments += DrawRunHighlight(*run, device);
    return segments;
}

// ---- Removal ---------------------------------------------------------------------------------------------

bool WallSet::FindOpeningObject(const TileLocation& tile, u32 edge, u32* id)
{
    ObjectIterator objects;
    for (WorldObjectImpl* object = objects.Begin(tile, 0); object; object = objects.Next()) {
        if (object->GetCategory() != WorldObjectImpl::kCategoryPortal)
            continue;
        const u32 turns = ((8u - u32(u16(object->GetObjectData(1)))) >> 1) & 3u;
        const u32 e = TileWalls::RotateMask(edge, turns);
        const u32 blocked = u16(object->GetDataField13());
        const bool covers = (e == TileWalls::kEdge1 && (blocked & 8)) || (e == TileWalls::kEdge8 && (blocked & 4)) ||
                            (e == TileWalls::kEdge2 && (blocked & 1)) || (e == TileWalls::kEdge4 && (blocked & 2));
        if (!covers)
            continue;
        if (id)
            *id = (u32(u16(object->GetDefinitionWord(14))) << 16) | u16(object->GetDefinitionWord(15));
        return true;
    }
    return false;
}

u32 WallSet::RemoveWallEdge(const TileLocation& tile, TileWalls& walls, u32 edge)
{
    if (!gRoomManager)
        return 0;
    u32 id = 0;
    if ((walls.edges & edge) != 0 && IsOpeningPattern(walls.GetEdgePattern(edge)) && FindOpeningObject(tile, edge, &id))
        return id;
    if ((edge & TileWalls::kDiagonals) != 0 && gRoomManager->GetFloor(tile) == kSplitFloor)
        gRoomManager->SetFloor(tile, u8(walls.GetPatternForSide(edge == TileWalls::kDiagonal16 ? 4 : 3)));
    walls.RemoveEdge(edge);
    gRoomManager->SetTileWalls(tile, walls);
    return 0;
}

u32 WallSet::RemoveRunWalls(const WallRun& run)
{
    if (!gRoomManager)
        return 0;
    u32 blocking = 0;
    WalkRun(run, [&](const TileLocation& tile) {
        if (gRoomManager->IsOffGrid(tile))
            return false;
        TileWalls walls = gRoomManager->GetTileWalls(tile);
        const u32 id = RemoveWallEdge(tile, walls, run.edge);
        if (blocking == 0)
            blocking = id;
        return true;
    });
    return blocking;
}

bool WallSet::RemoveWallsBetween(u32 edge, const TileLocation& p, const TileLocation& q)
{
    const s32 list = RemovalList(edge);
    if (list < 0)
        return false;
    for (const WallRun* run : mRuns[list]) {
        if (run->edge != edge)
            continue;
        bool hasP = false, hasQ = false;
        WalkRun(*run, [&](const TileLocation& tile) {
            hasP = hasP || SameTile(tile, p);
            hasQ = hasQ || SameTile(tile, q);
            return !(hasP && hasQ);
        });
        if (hasP && hasQ) {
            RemoveRunWalls(*run);
            return true;
        }
    }
    return false;
}
