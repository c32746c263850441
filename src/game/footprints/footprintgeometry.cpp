// The per-tile footprint lists (see footprintgeometry.h).
#include "footprints/footprintgeometry.h"

#include <algorithm>
#include <utility>

#include "footprints/tilegrid.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

constexpr s32 kWordGroupOffset = 11;  // high byte along tile x, low byte along tile y
constexpr f32 kReachRadius = 0.1f;

// 4 s + 4 quarter tiles, kept in a byte: sizes of 63 and more would wrap round to a tiny margin.
u8 SizeMargin(s32 size) { return u8(std::clamp(4 * size + 4, 0, 255)); }

s32 FineToTileIndex(s32 fine) { return fine / 16; }   // truncating towards zero, as the console did

} // namespace

void FootprintGeometry::Cell::AddUnique(WorldObjectImpl* object)
{
    if (std::find(mObjects.begin(), mObjects.end(), object) == mObjects.end())
        mObjects.push_back(object);
}

void FootprintGeometry::Cell::Remove(const WorldObjectImpl* object)
{
    auto at = std::find(mObjects.begin(), mObjects.end(), object);
    if (at != mObjects.end())
        mObjects.erase(at);
}

void FootprintGeometry::Cell::ClearCell() { std::vector<WorldObjectImpl*>().swap(mObjects); }

FootprintGeometry::FootprintGeometry(u32 width, u32 height)
    : mWidth(width), mHeight(height), mCells(size_t(width) * size_t(height))
{
}

FootprintGeometry::Cell* FootprintGeometry::CellAt(s32 tileX, s32 tileY)
{
    if (tileX < 0 || tileY < 0 || u32(tileX) >= mWidth || u32(tileY) >= mHeight)
        return nullptr;
    return &mCells[size_t(tileX) * mHeight + size_t(tileY)];
}

const FootprintGeometry::Cell* FootprintGeometry::CellAt(s32 tileX, s32 tileY) const
{
    return const_cast<FootprintGeometry*>(this)->CellAt(tileX, tileY);
}

void FootprintGeometry::Clear()
{
    for (Cell& cell : mCells)
        cell.ClearCell();
}

s32 FootprintGeometry::CheckObject(WorldObjectImpl*) const { return 1; }

void FootprintGeometry::Validate() const {}

std::unique_ptr<FootprintGrid> FootprintGeometry::Make(s32 width, s32 height)
{
    return std::make_unique<FootprintGeometry>(u32(std::max(width, 0)), u32(std::max(height, 0)));
}

void FootprintGeometry::GetFootprintRect(WorldObjectImpl* object, const FootprintPart* part, FineRect* out) const
{
    FootprintPart own;
    if (part && part->ownFootprint) {
        own = *part;
    } else {
        // The object's size in tiles beyond its first, along tile x (s0) and tile y (s1).
        s32 spanX = 1, spanY = 1;
        object->GetTileSpan(&spanX, &spanY);
        own.margins[0] = 8;
        own.margins[1] = SizeMargin(spanX - 1);
        own.margins[2] = SizeMargin(spanY - 1);
        own.margins[3] = 8;
    }
    // Around the centre of one tile (-8..8).
    s32 hi0 = 4 * own.margins[2] + 8, hi1 = 4 * own.margins[1] + 8;
    s32 lo0 = -8 - 4 * own.margins[0], lo1 = -8 - 4 * own.margins[3];
    const u16 group = u16(object->GetDefinitionWord(kWordGroupOffset));
    const s32 along1 = (own.offset[0] - s8(group >> 8)) * 16, along0 = (own.offset[1] - s8(group & 0xFF)) * 16;
    lo1 += along1;
    hi1 += along1;
    lo0 += along0;
    hi0 += along0;
    if (!object->IsPerson()) {
        const s32 facing = object->GetObjectData(ObjectData::kFieldDirection);
        const s32 l0 = lo0, h0 = hi0, l1 = lo1, h1 = hi1;
        if (facing == 2) {          // (c0, c1) -> (c1, -c0)
            lo0 = l1, hi0 = h1, lo1 = -h0, hi1 = -l0;
        } else if (facing == 4) {   // (c0, c1) -> (-c0, -c1)
            lo0 = -h0, hi0 = -l0, lo1 = -h1, hi1 = -l1;
        } else if (facing == 6) {   // (c0, c1) -> (-c1, c0)
            lo0 = -h1, hi0 = -l1, lo1 = l0, hi1 = h0;
        }
    }
    const FinePoint* at = object->GetPosition();
    out->firstMin = std::max(lo0 + at->first, 0);
    out->firstMax = std::min(hi0 + at->first, s32(mHeight * 16));
    out->secondMin = std::max(lo1 + at->second, 0);
    out->secondMax = std::min(hi1 + at->second, s32(mWidth * 16));
}

std::vector<FootprintPart> FootprintGeometry::PartsOf(WorldObjectImpl* object) const
{
    // Only the lead of a group registers, and only on the lot. Every object has its tree-runner interface
    // and a model answer here; the simulation's models carry no part footprints of their own yet, so the
    // model is one part standing for the default footprint.
    if (!object || object->GetGroupLeadOrSelf() != object || !object->IsOnLot())
        return {};
    return {FootprintPart{}};
}

template <class Visit> void FootprintGeometry::ForEachTile(const FineRect& rect, Visit visit)
{
    for (s32 x = FineToTileIndex(rect.secondMin); x <= FineToTileIndex(rect.secondMax - 1); ++x)
        for (s32 y = FineToTileIndex(rect.firstMin); y <= FineToTileIndex(rect.firstMax - 1); ++y)
            if (Cell* cell = CellAt(x, y))
                visit(x, y, *cell);
}

template <class Visit> void FootprintGeometry::ForEachPartRect(WorldObjectImpl* object, Visit visit)
{
    bool defaultDone = false;
    for (const FootprintPart& part : PartsOf(object)) {
        // Among the parts without their own footprint only the first counts: it is the default footprint.
        if (!part.ownFootprint && std::exchange(defaultDone, true))
            continue;
        FineRect rect;
        GetFootprintRect(object, &part, &rect);
        visit(rect);
    }
}

void FootprintGeometry::UpdateObjectFootprint(WorldObjectImpl* object)
{
    CheckObject(object);
    ForEachPartRect(object, [&](const FineRect& rect) {
        const FinePoint* at = object->GetPosition();
        const Vec2 from = {f32(at->first) / 16.0f, f32(at->second) / 16.0f};
        ForEachTile(rect, [&](s32 x, s32 y, Cell& cell) {
            Vec2 stop;
            const Vec2 centre = {f32(y) + 0.5f, f32(x) + 0.5f};
            if (!TileGrid::TraceSegmentAgainstWalls(from, centre, false, false, &stop, kReachRadius))
                cell.AddUnique(object);
        });
    });
}

void FootprintGeometry::RemoveObjectFootprint(WorldObjectImpl* object)
{
    ForEachPartRect(object, [&](const FineRect& rect) {
        ForEachTile(rect, [&](s32, s32, Cell& cell) { cell.Remove(object); });
    });
}

void FootprintGeometry::ForgetObject(const WorldObjectImpl* object)
{
    for (Cell& cell : mCells)
        cell.Remove(object);
}

void FootprintGeometry::GetInteractionRect(WorldObjectImpl* target, Interaction*, s32 out[4])
{
    // The target's default footprint: a directed person uses the target's interactions from inside it.
    FineRect rect;
    GetFootprintRect(target, nullptr, &rect);
    out[0] = rect.secondMax;
    out[1] = rect.firstMax;
    out[2] = rect.secondMin;
    out[3] = rect.firstMin;
}
