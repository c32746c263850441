// Doors: the door component, the portal scores a door keeps, the cost search between doors, the wall
// patterns a door writes, its placement rules and its saved scores (see door.h).
#include "simulator/navigation/door.h"

#include "simulator/core/recon.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/portalscores.h"
#include "simulator/objects/placement.h"
#include "simulator/world/objectmodule.h"
#include "simulator/navigation/roommanager.h"

namespace {

constexpr s32 kWordWallPattern = 46;
constexpr s32 kWordSpare81 = 81;

// Placement result codes a door sets.
constexpr s32 kResultNotCentre = 3;
constexpr s32 kResultNotPlainWall = 22;

// Record versions.
constexpr s32 kFirstScoreVersion = 15;
constexpr s32 kFirstFloatScoreVersion = 38;
constexpr s32 kFirstMarkedWallsVersion = 52;

bool IsTileCentre(s32 fine) { return ((fine & ~0xF) | 8) == fine; }

// The tile's wall record; empty without a room manager.
} // namespace

// ---- The door component ----------------------------------------------------------------------------------

Door::Door(ObjectType* type, IMultiTileObject* lead, ObjectModuleImpl* module)
    : WorldObjectImpl(type, module), MultiTileWorldObject(type, lead, module)
{
    mDoorFacet.owner = this;
    mDoorFacet.iface = static_cast<IDoor*>(this);
    ObjectComponents::SetEntry(*this, ObjectComponents::kLotModelWord, &mDoorFacet);
}

Door::~Door() { ObjectComponents::SetEntry(*this, ObjectComponents::kLotModelWord, nullptr); }

IDoor* DoorFacetOf(const WorldObjectImpl* object)
{
    return object ? static_cast<IDoor*>(ObjectComponents::Get(*object, 6)) : nullptr;
}

IDoor* Door::GetPartner()
{
    // The walk goes round the group from this part: the parts after it, then the lead and those before it.
    for (MultiTileWorldObject* at = GetNextPart() ? GetNextPart() : GetLeadPart(); at != this;
         at = at->GetNextPart() ? at->GetNextPart() : at->GetLeadPart()) {
        if (at->GetTypeAttribute(TypeAttributes::kEventDoorPassage) != 0)
            if (IDoor* partner = DoorFacetOf(at))
                return partner;
    }
    return nullptr;
}

s16 Door::GetWallPattern() { return GetDefinitionWord(kWordWallPattern); }

s16 Door::GetDefinitionWord81() { return GetDefinitionWord(kWordSpare81); }

// ---- Scores ----------------------------------------------------------------------------------------------

f32 Door::GetScore(s32 routeId) const
{
    if (routeId < 1 || routeId > s32(mScores.size()))
        return 0.0f;
    return mScores[size_t(routeId) - 1];
}

void Door::SetScore(s32 routeId, f32 value)
{
    // Route ids come from data field 6, which trees can write: an id outside the route-id range would grow
    // the scores past what a saved record may hold, so it is not written.
    if (routeId < 1 || routeId > kMaxRouteId)
        return;
    if (s32(mScores.size()) < routeId)
        mScores.resize(size_t(routeId), kNotComputed);
    mScores[size_t(routeId) - 1] = value;
}

void Door::FillScores(f32 value)
{
    for (f32& score : mScores)
        score = value;
}

f32 Door::GetCostTo(Door* x, Door* y)
{
    ObjectModule* module = x->GetOwnerModule();
    s32 route = x->GetObjectData(kFieldRouteId);
    if (route == 0) {
        route = PortalScores::NewRouteId(module);
        if (route == 0)
            return kNoWay;   // every route id is taken: nothing may be written for route id 0
        x->SetObjectData(kFieldRouteId, s16(route));
        PortalScores::SetAll(module, kNotComputed, route);
    }
    if (route < 1 || route > kMaxRouteId)
        return kNoWay;   // a route id a tree wrote outside the range: no score holds it
    if (x->GetScoreCount() < route || x->GetScore(route) == kNotComputed) {
        // Best first from x over the doors: through a room to any door of it, or across to the partner.
        PortalScores::SetAll(module, kNoWay, route);
        x->SetScore(route, 0.0f);
        std::vector<Door*> open{x};
        while (!open.empty()) {
            // The lowest score; scanning from the back, so of equal scores the one added last is taken.
            size_t best = open.size() - 1;
            for (size_t i = open.size() - 1; i-- > 0;)
                if (open[i]->GetScore(route) < open[best]->GetScore(route))
                    best = i;
            Door* current = open[best];
            open.erase(open.begin() + s64(best));
            IDoor* partnerFacet = current->GetPartner();
            Door* partner = partnerFacet ? partnerFacet->GetDoor() : nullptr;
            const f32 here = current->GetScore(route);
            for (s32 i = 0, n = PortalScores::DoorCount(module); i < n; ++i) {
                Door* door = PortalScores::DoorAt(module, i);
                if (!door || (door->GetRoomId() != current->GetRoomId() && door != partner))
                    continue;
                if (!(here < door->GetScore(route)))
                    continue;
                const f32 through = (here + current->GetDistanceTo(door)) + 1.0f;
                if (through < door->GetScore(route)) {
                    door->SetScore(route, through);
                    open.push_back(door);
                }
            }
        }
    }
    return y->GetScore(route);
}

// ---- Walls -------------------------------------------------------------------------------------------------

namespace {

// Where a part meets a wall when it stands at a fine point and level: its pattern, its wall-edge mask and
// its tile. None for a part without a pattern or a mask, or on the grid's outermost ring.
struct WallSpot {
    u16 pattern = 0;
    u32 mask = 0;
    s32 x = 0;
    s32 y = 0;
    s32 level = 0;
};

bool WallSpotOf(MultiTileWorldObject* part, const FinePoint& at, s32 level, WallSpot* out)
{
    out->pattern = u16(part->GetDefinitionWord(kWordWallPattern));
    out->mask = u32(part->GetWallSideMask());
    out->x = FineToTile(at.second);
    out->y = FineToTile(at.first);
    out->level = level;
    return gRoomManager && out->pattern != 0 && out->mask != 0 &&
           !gRoomManager->IsOnBorder(TileLocation(out->x, out->y, level));
}

// Sets the pattern on the spot's edges when the tile's record has a wall on every one of them.
void SetPatternAt(const WallSpot& spot, u16 pattern)
{
    TileWalls walls = TileWallsAt(spot.x, spot.y, spot.level);
    if (!walls.HasEdges(spot.mask))
        return;
    walls.SetEdgePattern(pattern, spot.mask);
    gRoomManager->SetTileWalls(TileLocation(spot.x, spot.y, spot.level), walls);
}

} // namespace

void Door::MarkWallEdges()
{
    WallSpot spot;
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->GetNextPart())
        if (WallSpotOf(part, *part->GetPosition(), part->GetLevel(), &spot))
            SetPatternAt(spot, spot.pattern);
}

// ---- Placement ---------------------------------------------------------------------------------------------

void Door::PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot)
{
    MultiTileWorldObject::PlaceAt(point, level, container, slot);
    MarkWallEdges();
    PortalScores::ResetAll(GetOwnerModule());
}

void Door::RemoveFromWorld()
{
    // The walls go back to plain before the parts leave, while each part still stands on its tile.
    WallSpot spot;
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->GetNextPart())
        if (WallSpotOf(part, *part->GetPosition(), part->GetLevel(), &spot))
            SetPatternAt(spot, u16(kPlainWall));
    MultiTileWorldObject::RemoveFromWorld();
    PortalScores::ResetAll(GetOwnerModule());
}

bool Door::CanPlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot)
{
    if (!IsLead()) {
        const s32* placed = GetPlacedOffsets();
        const FinePoint origin{point.first - 16 * placed[1], point.second - 16 * placed[0]};
        return GetLeadPart()->CanPlaceAt(origin, level - placed[2], container, slot);
    }
    if (!MultiTileWorldObject::CanPlaceAt(point, level, container, slot))
        return false;
    WallSpot spot;
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->GetNextPart()) {
        const s32* placed = part->GetPlacedOffsets();
        const FinePoint at{point.first + 16 * placed[1], point.second + 16 * placed[0]};
        if (WallSpotOf(part, at, level + placed[2], &spot) &&
            TileWallsAt(spot.x, spot.y, spot.level).GetEdgePattern(spot.mask) != kPlainWall)
            return gPlacementResult.Fail(kResultNotPlainWall);
    }
    if (!IsTileCentre(point.first) || !IsTileCentre(point.second))
        return gPlacementResult.Fail(kResultNotCentre);
    return true;
}

// ---- Saved record ------------------------------------------------------------------------------------------

void Door::Stream(Recon* stream, s32 version, bool creating)
{
    MultiTileWorldObject::Stream(stream, version, creating);
    if (stream->GetMode() == Recon::kLoad && IsRecordCorrupt())
        return;
    StreamScores(stream, version);
}

void Door::StreamScores(Recon* stream, s32 version)
{
    if (version < kFirstScoreVersion)
        return;
    const bool load = stream->GetMode() == Recon::kLoad;
    u32 count = u32(mScores.size());
    stream->StreamWords(&count, 1);
    if (load) {
        // One score a route id: a count beyond the route-id range is no door's.
        if (count > u32(kMaxRouteId)) {
            MarkRecordCorrupt();
            return;
        }
        mScores.resize(count, 0.0f);
    }
    if (version >= kFirstFloatScoreVersion) {
        stream->StreamFloats(mScores.data(), count);
        return;
    }
    // Older records held whole numbers that no longer mean anything: read and dropped.
    for (f32& score : mScores) {
        s32 dropped = 0;
        stream->StreamLongs(&dropped, 1);
        if (load)
            score = 0.0f;
    }
}

void Door::AfterLoad(s32 version, bool flag)
{
    MultiTileWorldObject::AfterLoad(version, flag);
    // Records before version 52 were saved before doors wrote their pattern into the walls.
    if (version < kFirstMarkedWallsVersion)
        MarkWallEdges();
}
