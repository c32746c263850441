// The passive-influence grid and the coverage of a source (see influencemap.h).
#include "simulator/navigation/influencemap.h"

#include <algorithm>
#include <cmath>

#include "simulator/core/tilelocation.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/navigation/roommanager.h"

InfluenceMap* gInfluenceMap = nullptr;

namespace {

constexpr u8  kShapeCount = 5;            // shapes 5 and above cover nothing
constexpr f32 kCoveragePi = 3.14159f;     // the value the coverage has always used
constexpr s32 kMaxPoints = 6;

enum Shape : u8 { kWedge60 = 0, kWedge120 = 1, kHalfHexagon = 2, kHexagon = 3, kSquare = 4 };

// The facing angle in degrees of a direction: 0 points toward growing tile x, 90 toward growing tile y.
constexpr s32 kFacingDegrees[8] = {270, 315, 0, 45, 90, 135, 180, 225};
// One tile's step (x, y) along each direction.
constexpr s32 kDirectionSteps[8][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}};

const InfluenceArea* AreaOf(InfluenceSource* source)
{
    switch (source->GetKind()) {
    case InfluenceSource::kEmitter: return &static_cast<EmitterSource*>(source)->area;
    case InfluenceSource::kListener: return &static_cast<ListenerSource*>(source)->area;
    default: return nullptr;
    }
}

} // namespace

InfluenceMap::InfluenceMap(s32 width, s32 height)
    : mWidth(std::max(width, 0)), mHeight(std::max(height, 0)), mCells(size_t(mWidth) * size_t(mHeight))
{
    gInfluenceMap = this;
}

InfluenceMap::~InfluenceMap()
{
    // Only the current grid clears the pointer: a room manager that makes its new grid before deleting the
    // old one keeps the new one current.
    if (gInfluenceMap == this)
        gInfluenceMap = nullptr;
}

InfluenceMap::Cell* InfluenceMap::CellAt(s32 x, s32 y)
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return nullptr;
    return &mCells[size_t(x) * size_t(mHeight) + size_t(y)];
}

void InfluenceMap::Register(InfluenceSource* source)
{
    if (!source->GetCells().empty())
        Unregister(source);
    ComputeCoverage(source);
    for (const InfluenceTile& tile : source->GetCells())
        if (Cell* cell = CellAt(tile.x, tile.y))
            cell->push_back(source);
}

void InfluenceMap::Unregister(InfluenceSource* source)
{
    for (const InfluenceTile& tile : source->GetCells()) {
        Cell* cell = CellAt(tile.x, tile.y);
        if (!cell)
            continue;
        auto found = std::find(cell->begin(), cell->end(), source);
        if (found != cell->end())
            cell->erase(found);
    }
    source->GetCells().clear();
}

void InfluenceMap::ClearCells()
{
    for (Cell& cell : mCells)
        cell.clear();
}

void InfluenceMap::ComputeCoverage(InfluenceSource* source)
{
    source->GetCells().clear();
    const InfluenceArea* area = AreaOf(source);
    WorldObjectImpl* owner = source->GetOwner();
    if (!area || !owner)
        return;
    const FinePoint& position = *owner->GetPosition();
    const s32 tx = position.second / 16, ty = position.first / 16;
    if (!CellAt(tx, ty))
        return;
    const u16 room = owner->GetRoomId();
    const s32 direction = owner->GetObjectData(ObjectData::kFieldDirection) & 7;
    const s32 facing = kFacingDegrees[direction];
    const s32 radius = s8(area->radius);

    s32 angles[kMaxPoints];
    s32 count = 0;
    bool centre = true;
    switch (area->shape) {
    case kWedge60:
        angles[count++] = facing + 30;
        angles[count++] = facing - 30;
        break;
    case kWedge120:
        angles[count++] = facing + 60;
        angles[count++] = facing;
        angles[count++] = facing - 60;
        break;
    case kHalfHexagon:
        centre = false;
        for (s32 offset : {90, 30, -30, -90})
            angles[count++] = facing + offset;
        break;
    case kHexagon:
        centre = false;
        for (s32 angle : {180, 120, 60, 0, -60, -120})
            angles[count++] = angle;
        break;
    case kSquare:
        FillSquare(source, tx, ty, direction, radius, room);
        return;
    default:
        return;
    }
    static_assert(kShapeCount == kSquare + 1);

    if (radius <= 0) {
        FillRow(source, ty, tx, tx, room);
        return;
    }
    f32 points[kMaxPoints + 1][2];
    s32 n = 0;
    if (centre) {
        points[n][0] = f32(tx) + 0.5f;
        points[n][1] = f32(ty) + 0.5f;
        ++n;
    }
    for (s32 i = 0; i < count; ++i, ++n) {
        s32 degrees = angles[i];
        if (degrees > 359)
            degrees %= 360;
        const f32 radians = f32(degrees) * kCoveragePi / 180.0f;
        points[n][0] = f32(tx) + f32(radius) * std::cos(radians) + 0.5f;
        points[n][1] = f32(ty) + f32(radius) * std::sin(radians) + 0.5f;
    }
    FillPolygon(source, points, n, room);
}

void InfluenceMap::FillRow(InfluenceSource* source, s32 y, s32 x1, s32 x2, u16 room)
{
    if (y < 0 || y >= mHeight || x2 < 0 || x1 >= mWidth || !gRoomManager)
        return;
    x1 = std::max(x1, 0);
    x2 = std::min(x2, mWidth - 1);
    for (s32 x = x1; x <= x2; ++x)
        if (gRoomManager->GetRoomId(TileLocation(x, y, 1)) == room)
            source->GetCells().push_back({x, y});
}

// Fills the convex polygon row by row from its topmost point: the left chain follows the points forward,
// the right chain backward. Each row covers the tiles between the two chains' x at the row's start; a chain
// whose next point lies on the current row steps onto it and takes its x and the slope of its next edge
// (the chains step in turn, one point each, the right chain first), and when a chain steps onto the point
// where the other stands the row is filled once more, with the x that chain had, and the fill ends. So a
// narrow wedge of radius 1 facing growing x covers its owner's tile and the one in front whether its far
// corners round onto the next row or stay on the owner's.
void InfluenceMap::FillPolygon(InfluenceSource* source, const f32 (*points)[2], s32 count, u16 room)
{
    s32 top = 0;
    for (s32 i = 1; i < count; ++i)
        if (points[i][1] < points[top][1])
            top = i;
    struct Chain {
        s32 at;
        s32 step;
        f32 x;
        f32 slope;
    };
    Chain chains[2] = {{top, 1, 0.0f, 0.0f}, {top, count - 1, 0.0f, 0.0f}};
    auto next = [count](const Chain& chain) { return (chain.at + chain.step) % count; };
    auto setEdge = [&](Chain& chain) {
        const s32 to = next(chain);
        chain.x = points[chain.at][0];
        const f32 dy = points[to][1] - points[chain.at][1];
        chain.slope = dy != 0.0f ? (points[to][0] - points[chain.at][0]) / dy : 0.0f;
    };
    setEdge(chains[0]);
    setEdge(chains[1]);

    f32 bottom = points[0][1];
    for (s32 i = 1; i < count; ++i)
        bottom = std::max(bottom, points[i][1]);
    s32 row = s32(points[top][1]);
    // Every row steps each chain at most once round the polygon; the guard only bounds a fill whose
    // points are not convex.
    for (s32 rows = s32(bottom) - row + 2; rows > 0; --rows) {
        bool met = false;
        for (s32 steps = 2 * count; steps > 0 && !met;) {
            bool stepped = false;
            for (s32 c = 1; c >= 0 && !met; --c) {
                Chain& chain = chains[c];
                if (s32(points[next(chain)][1]) != row)
                    continue;
                chain.at = next(chain);
                stepped = true;
                --steps;
                if (chain.at == chains[1 - c].at)
                    met = true;
                else
                    setEdge(chain);
            }
            if (!stepped)
                break;
        }
        FillRow(source, row, s32(chains[0].x), s32(chains[1].x), room);
        if (met)
            return;
        chains[0].x += chains[0].slope;
        chains[1].x += chains[1].slope;
        ++row;
    }
}

void InfluenceMap::FillSquare(InfluenceSource* source, s32 tx, s32 ty, s32 direction, s32 radius, u16 room)
{
    if (!gRoomManager)
        return;
    const s32 half = (radius + 1) / 2;
    const s32 cx = tx + half * kDirectionSteps[direction][0];
    const s32 cy = ty + half * kDirectionSteps[direction][1];
    for (s32 x = cx - half; x <= cx + half; ++x)
        for (s32 y = cy - half; y <= cy + half; ++y)
            if (CellAt(x, y) && gRoomManager->GetRoomId(TileLocation(x, y, 1)) == room)
                source->GetCells().push_back({x, y});
}
