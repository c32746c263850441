// kFindGoodLocation (opcode 16) of the generic object: puts the stack object (the target) somewhere on the lot,
// or takes it out of the world (see worldobjectimpl.h, "Location search").
//
// Every method picks a start point and level (tile (1, 1)'s corner on level 1, or the reference object's), finds
// a spot with the target's own free-tile search and placement test, and places the target there; people,
// multi-tile parts and doors answer those with their own versions. A spot whose test fails leaves the target
// where it was (false); a turn made before an error or a failed placement stays. The primitive never yields.
#include "simulator/primitives/locationsearch.h"

#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/objectcomponents.h"
#include "simulator/world/objectmodule.h"
#include "foundation/random.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/players.h"
#include "simulator/world/registryselection.h"

namespace {

LocationSearch::CloseActionMenuHook sCloseActionMenu = nullptr;

// Tree error codes of the primitive.
constexpr s16 kErrorNoTarget = 21;         // no stack object; method 5: no group lead of the target
constexpr s16 kErrorNoReference = 23;      // the local names no object
constexpr s16 kErrorNeedsReference = 62;   // methods 3, 4, 5 without a reference; method 5: no lead of it
constexpr s16 kErrorFacing = 83;           // method 2: the turn cannot reach the facing

// Flags (high byte of operand word 1).
constexpr u8 kFlagReference = 0x01;
constexpr u8 kFlagOccupiedTiles = 0x02;
constexpr u8 kFlagUsableOnly = 0x04;

enum Method : u8 {
    kNearestFree = 0, kRemove = 1, kFaceAnchor = 2, kAlongFacing = 3, kAcrossFacing = 4, kAlignGroups = 5,
    kRandomTile = 6,
};

constexpr s32 kStartFine = 16;             // the corner of tile (1, 1)
constexpr s32 kStartLevel = 1;
constexpr s32 kRandomTries = 10;
constexpr u8  kTileNotUsable = 0x20;
constexpr s32 kSpiral = -1;

s32 Direction(WorldObject* object) { return object->GetObjectData(ObjectData::kFieldDirection); }

// The base offset of a type within its object, from definition word 11: x from the high byte (signed), y from
// the low byte.
void BaseOffsetOf(const ObjectType* type, s32* x, s32* y)
{
    const u16 word = type ? u16(type->GetDefinition().Field16(Objd::kGroupPosition)) : 0;
    *x = s8(word >> 8);
    *y = u8(word & 0xFF);
}

// Places the target at the point when its test lets it: true, else false with the target where it was.
bool PlaceTarget(WorldObject* target, const FinePoint& point, s32 level)
{
    if (!target->CanPlaceAt(point, level, nullptr, 0))
        return false;
    target->PlaceAt(point, level, nullptr, 0);
    target->OnPositionChanged();
    return true;
}

// The player whose selection the target's person is, or -1: the first player is asked first.
s32 PlayerSelectingLink(WorldObjectImpl* target)
{
    const ObjectFacet* link = static_cast<const ObjectFacet*>(target->GetLinkRecord());
    if (!link || !link->iface)
        return -1;
    for (s32 player = 0; player < kPlayers; ++player) {
        WorldObjectImpl* selection = RegistrySelection::GetPlayerSelection(player);
        if (selection && static_cast<void*>(PersonFacetOf(selection)) == link->iface)
            return player;
    }
    return -1;
}

} // namespace

void LocationSearch::SetCloseActionMenuHook(CloseActionMenuHook hook) { sCloseActionMenu = hook; }

void LocationSearch::CloseActionMenu(s32 player)
{
    if (sCloseActionMenu)
        sCloseActionMenu(player);
}

s64 WorldObjectImpl::PrimFindGoodLocation(StackFrame* frame, const s16 operands[4])
{
    WorldObjectImpl* target = FindObjectById(frame->GetStackObject());
    if (!target) {
        RaiseError(kErrorNoTarget);
        return kResultError;
    }
    const u8 method = u8(u16(operands[0]) >> 8);
    const u8 localIndex = u8(operands[0]);
    const u8 flags = u8(u16(operands[1]) >> 8);

    FinePoint start = {kStartFine, kStartFine};
    s32 level = kStartLevel;
    WorldObjectImpl* reference = nullptr;
    if (flags & kFlagReference) {
        if (localIndex >= frame->GetLocalCount()) {
            RaiseError(kErrorLocalIndex);
            return kResultError;
        }
        reference = FindObjectById(frame->GetLocals()[localIndex]);
        if (!reference) {
            RaiseError(kErrorNoReference);
            return kResultError;
        }
        start = *reference->GetPosition();
        level = reference->GetLevel();
    }

    FreeTileSearch search;
    search.hasPoint = 1;
    search.point = start;
    search.level = level;
    search.avoidRegisteredObjects = (flags & kFlagOccupiedTiles) ? 0 : 1;
    search.usableTilesOnly = (flags & kFlagUsableOnly) ? 1 : 0;
    FinePoint found = {0, 0};

    switch (method) {
    case kRemove: {
        if (target->IsMultiTile()) {
            auto* part = static_cast<IMultiTileObject*>(ObjectComponents::Get(*target, 3));
            if (part && part->IsConnectable())
                part->LeaveGroup();
        }
        target->RemoveFromWorld();
        const s32 player = PlayerSelectingLink(target);
        if (player >= 0)
            LocationSearch::CloseActionMenu(player);
        return kResultTrue;
    }
    case kFaceAnchor: {
        WorldObjectImpl* anchor = reference ? reference : this;
        const s32 facing = (Direction(anchor) + 5) % 8;
        target->Rotate(((facing - Direction(target) + 8) % 8) / 2);
        if (Direction(target) != facing) {
            RaiseError(kErrorFacing);
            return kResultError;
        }
        return PlaceTarget(target, *anchor->GetPosition(), anchor->GetLevel()) ? kResultTrue : kResultFalse;
    }
    case kAlongFacing:
    case kAcrossFacing: {
        if (!reference) {
            RaiseError(kErrorNeedsReference);
            return kResultError;
        }
        search.pattern = method == kAlongFacing ? Direction(reference) : (Direction(reference) + 2) % 8;
        search.sameRoom = 1;
        if (!target->FindFreeTileNear(search, &found))
            return kResultFalse;
        return PlaceTarget(target, found, level) ? kResultTrue : kResultFalse;
    }
    case kAlignGroups: {
        if (!reference) {
            RaiseError(kErrorNeedsReference);
            return kResultError;
        }
        const s32 k = ((Direction(reference) % 8) - Direction(target) + 8) % 8;
        if (k > 0)
            target->Rotate(k / 2);
        WorldObject* referenceLead = reference->GetGroupLeadOrSelf();
        if (!referenceLead) {
            RaiseError(kErrorNeedsReference);
            return kResultError;
        }
        WorldObject* targetLead = target->GetGroupLeadOrSelf();
        if (!targetLead) {
            RaiseError(kErrorNoTarget);
            return kResultError;
        }
        const s32 leadLevel = referenceLead->GetLevel();
        FinePoint point;
        referenceLead->GetPositionCopy(&point);
        s32 referenceX, referenceY, targetX, targetY;
        BaseOffsetOf(referenceLead->GetObjectType(), &referenceX, &referenceY);
        BaseOffsetOf(targetLead->GetObjectType(), &targetX, &targetY);
        const s32 ex = targetX - referenceX, ey = targetY - referenceY;
        // The layout difference turned by k eighths; an odd k leaves no whole quarter turn, so no shift.
        s32 dx = 0, dy = 0;
        switch (k) {
        case 0: dx = ex; dy = ey; break;
        case 2: dx = -ey; dy = ex; break;
        case 4: dx = -ex; dy = -ey; break;
        case 6: dx = ey; dy = -ex; break;
        default: break;
        }
        point.second += 16 * dx;
        point.first += 16 * dy;
        return PlaceTarget(target, point, leadLevel) ? kResultTrue : kResultFalse;
    }
    case kRandomTile: {
        const s32 width = gRoomManager ? gRoomManager->GetWidth() : 0;
        const s32 height = gRoomManager ? gRoomManager->GetHeight() : 0;
        // A lot without tiles has nowhere to draw from.
        if (width <= 0 || height <= 0)
            return kResultFalse;
        ObjectModuleImpl* module = target->GetOwnerModule();
        for (s32 attempt = 0; attempt < kRandomTries; ++attempt) {
            const s32 x = s32(Random::Next() % u32(width));
            const s32 y = s32(Random::Next() % u32(height));
            const TileLocation tile(x, y, level);
            if ((flags & kFlagUsableOnly) && (gRoomManager->GetTileFlags(tile) & kTileNotUsable))
                continue;
            if (!(flags & kFlagOccupiedTiles) && module && module->GetTileObjectId(tile) != 0)
                continue;
            if (PlaceTarget(target, FinePoint{y * 16, x * 16}, level))
                return kResultTrue;
        }
        return kResultFalse;
    }
    default: {
        search.pattern = kSpiral;
        search.sameRoom = 1;
        bool any = target->FindFreeTileNear(search, &found);
        if (!any) {
            search.sameRoom = 0;
            any = target->FindFreeTileNear(search, &found);
        }
        if (!any)
            return kResultFalse;
        return PlaceTarget(target, found, level) ? kResultTrue : kResultFalse;
    }
    }
}
