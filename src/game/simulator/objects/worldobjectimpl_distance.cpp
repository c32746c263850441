// Distances between simulation objects and the arrangement of one object against another (see
// worldobjectimpl.h).
//
// Every distance goes through one approximate root in 32-bit floats (a start guess and two refinements),
// never the library root: autonomy, routing and the primitives compare these values with each other and
// with tuning thresholds, so they must be the same wherever they are computed.
#include "simulator/objects/worldobjectimpl.h"

#include "simulator/core/tilelocation.h"
#include "simulator/navigation/portalscores.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/world/objectmodule.h"
#include "simulator/navigation/roommanager.h"

namespace {

constexpr f32 kFineUnitsPerTileSquared = 256.0f;   // 16 fine units a tile
constexpr f32 kPenaltyFrom = 5.0f;                  // tiles: nearer objects are never penalised
constexpr f32 kStepTiles = 2.0f;
constexpr f32 kBlockedTilePenalty = 5.0f;
constexpr f32 kOtherRoomPenalty = 10.0f;
constexpr u8  kTileNoPerson = 0x10;

f32 FineDistance(const FinePoint& a, const FinePoint& b)
{
    const f32 d1 = f32(a.first - b.first);
    const f32 d2 = f32(a.second - b.second);
    return d1 * d1 + d2 * d2;
}

// The remainder of a division that keeps the sign of the dividend, as the console's integer division does.
s32 Remainder(s32 value, s32 divisor) { return value % divisor; }

} // namespace

f32 WorldObjectImpl::ApproximateRoot(f32 v)
{
    if (!(v > 0.0f))
        return 0.0f;
    f32 g = v * 0.05f + 1.0f;
    g = (g + v / g) * 0.5f;
    g = (g + v / g) * 0.5f;
    return g;
}

f32 WorldObjectImpl::GetDistanceToPoint(const FinePoint& point)
{
    return ApproximateRoot(FineDistance(mPosition, point) / kFineUnitsPerTileSquared);
}

f32 WorldObjectImpl::GetDistanceTo(WorldObject* other) { return GetDistanceToPoint(*other->GetPosition()); }

f32 WorldObjectImpl::GetTravelDistanceTo(WorldObject* other)
{
    // Objects in different rooms are as far apart as the route through the doors between them.
    if (GetRoomId() == other->GetRoomId())
        return GetDistanceTo(other);
    return PortalScores::GetTravelDistance(mOwner, this, other);
}

f32 WorldObjectImpl::GetFineDistanceTo(WorldObject* other)
{
    // A person stands on its point; any other object's position is its tile corner, so its centre lies 8
    // fine units further on both axes. An object held by a person counts as a person.
    auto centre = [](WorldObject* object) {
        FinePoint point = *object->GetPosition();
        WorldObject* container = object->GetContainer();
        const bool person = object->IsPerson() || (container && container->IsPerson());
        if (!person) {
            point.first += 8;
            point.second += 8;
        }
        return point;
    };
    return ApproximateRoot(FineDistance(centre(this), centre(other)));
}

f32 WorldObjectImpl::GetWeightedDistanceTo(WorldObject* other)
{
    const f32 distance = GetDistanceTo(other);
    if (distance < kPenaltyFrom)
        return distance;
    const FinePoint target = *other->GetPosition();
    const f32 step1 = f32(target.first - mPosition.first) * kStepTiles / distance;
    const f32 step2 = f32(target.second - mPosition.second) * kStepTiles / distance;
    // The walk ends once it reaches or passes the target on the second axis, or on the first when the two
    // share the second coordinate.
    const bool alongFirst = target.second == mPosition.second;
    const f32 end = f32(alongFirst ? target.first : target.second);
    const f32 step = alongFirst ? step1 : step2;
    const u16 room = GetRoomId();
    f32 at1 = f32(mPosition.first);
    f32 at2 = f32(mPosition.second);
    f32 penalty = 0.0f;
    // The distance bounds the walk: two tiles a step, so it ends after about distance / 2 steps.
    for (s32 guard = s32(distance) + 2; guard > 0; --guard) {
        at1 += step1;
        at2 += step2;
        const f32 now = alongFirst ? at1 : at2;
        if (step >= 0.0f ? now >= end : now <= end)
            break;
        if (!gRoomManager)
            continue;
        const TileLocation tile(FineToTile(s32(at2)), FineToTile(s32(at1)), 1);
        const u8 flags = gRoomManager->IsOffGrid(tile) ? 0 : gRoomManager->GetTileFlags(tile);
        if ((flags & kTileNoPerson) != 0)
            penalty += kBlockedTilePenalty;
        else if (gRoomManager->GetRoomId(tile) != room)
            penalty += kOtherRoomPenalty;
    }
    return distance + penalty;
}

void WorldObjectImpl::ArrangeObjects(s32 mode, s16 idA, const FinePoint& point, s32 level, s16 idB)
{
    WorldObjectImpl* a = FindObjectById(idA);
    WorldObjectImpl* b = FindObjectById(idB);
    switch (mode) {
    case 1: {
        if (!a || !b)
            return;
        // A turns to face the opposite way from B when the rotation step is two.
        const s32 dA = a->GetObjectData(1), dB = b->GetObjectData(1);
        a->Rotate(Remainder(Remainder(dB + 5, 8) - dA + 8, 8) / 2);
        a->PlaceAt(point, level, nullptr, 0);
        return;
    }
    case 2: {
        if (!a)
            return;
        MultiTileWorldObject* part = MultiTileFacetOf(a);
        if (a->IsMultiTile() && part && part->IsConnectable())
            part->LeaveGroup();
        a->RemoveFromWorld();
        return;
    }
    case 3:
        if (!a)
            return;
        a->PlaceAt(point, level, nullptr, 0);
        a->OnPositionChanged();
        return;
    case 4:
        if (a)
            a->PlaceAt(point, level, nullptr, 0);
        return;
    case 5: {
        if (!a || !b)
            return;
        // A turns to face the same way as B when the rotation step is two.
        const s32 turn = Remainder(Remainder(b->GetObjectData(1), 8) - a->GetObjectData(1) + 8, 8);
        if (turn > 0)
            a->Rotate(turn / 2);
        a->PlaceAt(point, level, nullptr, 0);
        return;
    }
    default:
        return;
    }
}
