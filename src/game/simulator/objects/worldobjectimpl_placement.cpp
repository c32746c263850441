// Where a generic object is, how it is moved there and the tests that decide whether a move is allowed.
//
// An object is parked (at (-16, -16), registered nowhere), on the floor (registered at its tile in the
// object module) or held (data field 26 names the holder, field 14 the record: 0 carried, 1.. a container
// slot). Moving onto an occupied place puts the earlier occupant into the mover's record 0; moving away
// gives the carried object the mover's old place. A failed test leaves its code in `gPlacementResult`.
#include <algorithm>

#include "simulator/core/messagelistener.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/influencesources.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objects/placement.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/tilescans.h"

// Keeps three records of an object's place in step: the tile map's entry, the occupant field of
// the holder's slot, and the object's own fields 14 and 26. PlaceAt and RemoveFromWorld first take
// the object away through MoveTo; PlaceAt then registers it at the target, and both end in
// SetPosition, which brings point, footprint, room and occupants into line. Objects sharing a tile
// form a chain through record 0, and the tile map names only the first of them. The tests enter
// through CanPlaceAt and move nothing, while an applied MoveTo tests nothing, so a caller that
// needs a legal place must ask first.
PlacementResult gPlacementResult;

namespace {

PlacementHooks sPlacementHooks;

constexpr s32 kFieldLastContainer = 2;
// Counts the holder's slots without the carry record, where field 14 counts it: slot 2 is stored
// as 2 here and as 3 there. GetSlotHeight relies on this numbering.
constexpr s32 kFieldLastSlot = 3;
constexpr s32 kFieldWallSides = 5;
constexpr s32 kFieldRoomListener = 7;
constexpr s32 kFieldWallPlacement = 13;
constexpr s32 kFieldSlotIndex = 14;
constexpr s32 kFieldHolder = 26;
constexpr s32 kFieldSize = 27;
constexpr s32 kFieldCapacity = 28;
constexpr s32 kFieldTileRule = 30;
// Bits read here: 0x1 allows ordinary floor, 0x2 special floor on level 1, 0x200 special floor
// above it, 0x400 a footprint that crosses a wall; 0x1000 forbids levels 2 and 3.
constexpr s32 kFieldPlacementBits = 42;
// Outside free placement mode, 0x2 is needed to pick the object up and 0x8 as well to sell it.
constexpr s32 kFieldPickUpBits = 43;
constexpr s32 kFieldBlockedDirections = 53;
constexpr s32 kFieldLayers = 63;

constexpr u16 kStateFaced = 0x100;
constexpr u16 kStateInUse = 0x20;

constexpr s32 kWordFootprintInsets = 77;
constexpr s32 kWordTileSharing = 91;
constexpr s32 kPersonValueInsets = 73;
constexpr s32 kPersonDataFlags = 74;
constexpr s16 kPersonFlagUnblocked = 0x4;   // person operation 67
constexpr u32 kSharingTypeId = 0x437;        // shares any tile

constexpr u32 kMessageRoomChanged = 239;

constexpr s32 kEventWallSides = 6;
constexpr s32 kEventChanged = 9;
constexpr s32 kEventPickedUp = 12;

constexpr s32 kAttributeWallSides = 6;
constexpr s32 kAttributeFaceNotify = 25;

// Tile steps {x, y} for directions 0 to 7: even ones are straight, odd ones diagonal, and (d + 4)
// & 7 is the opposite of d. The ninth entry is the tile itself, which CheckPlacementLimits
// recognises as d == 8.
constexpr s32 kDirectionOffsets[9][2] = {{0, -1}, {1, -1}, {1, 0}, {1, 1}, {0, 1}, {-1, 1}, {-1, 0}, {-1, -1}, {0, 0}};

// The tile wall byte's edges and the directions each closes (bit d: direction d).
constexpr struct {
    u8  edge;
    // A single bit numbered as in kDirectionOffsets: edge 0x1 closes 0x40, bit 6, the step to x -
    // 1.
    u32 direction;
} kWallEdgeDirections[] = {{0x1, 0x40}, {0x2, 0x01}, {0x4, 0x04}, {0x8, 0x10}};

constexpr s32 kFallbackTileX = 4;   // where a free-tile search that ran far off the lot ends
constexpr s32 kFallbackTileY = 14;
// The search gives up once either offset falls below this.
constexpr s32 kSearchReach = -64;

// The shift leaves the low four bits zero, so the OR adds half a tile: tile 4 gives 64 | 8 = 72.
s32 TileCentre(s32 tile) { return (tile << 4) | 8; }

// The tile (x, y) on the lot: false without a room manager or off the lot. Coordinates are plain integers so
// that a search far off the lot never wraps into the tile record's bytes.
bool TileOnLot(s32 x, s32 y)
{
    // The outermost ring of tiles does not count as lot: with a width of 64, x may run from 1 to
    // 62.
    return gRoomManager && x >= 1 && x <= gRoomManager->GetWidth() - 2 && y >= 1 && y <= gRoomManager->GetHeight() - 2;
}

// A fine point holds y in `first` and x in `second`, while tiles are given as (x, y). Each
// conversion in these methods swaps the two, and a new one must do the same.
bool PointOnLot(const FinePoint& point) { return TileOnLot(FineToTile(point.second), FineToTile(point.first)); }

// Whether an object at the point stands on the floor. Without a room manager (no lot loaded) the tile map's
// own grid less its edge ring stands in for the lot, so that registrations are still kept in step.
bool PointOnFloor(const FinePoint& point)
{
    if (gRoomManager)
        return PointOnLot(point);
    const s32 x = FineToTile(point.second), y = FineToTile(point.first);
    return x >= 1 && x <= ObjectModuleImpl::kMapSize - 2 && y >= 1 && y <= ObjectModuleImpl::kMapSize - 2;
}

// Person operation 67: the person stands anywhere and takes no room.
bool IsUnblockedPerson(const WorldObjectImpl* object)
{
    Person* person = object->IsPerson() ? PersonFacetOf(object) : nullptr;
    return person && (person->GetPersonData(kPersonDataFlags) & kPersonFlagUnblocked) != 0;
}

bool Overlap(const FineRect& a, const FineRect& b)
{
    // The comparisons are strict, so rectangles that only share an edge do not overlap: 0 to 16
    // beside 16 to 32 is allowed.
    return a.firstMin < b.firstMax && b.firstMin < a.firstMax && a.secondMin < b.secondMax && b.secondMin < a.secondMax;
}

// Follows a record-0 chain from an object; the guard cuts a chain that loops.
template <class Visit> void ForChain(WorldObjectImpl* first, ObjectModuleImpl* module, Visit visit)
{
    // A chain without a loop cannot be longer than the number of objects, so the bound never cuts
    // a sound one. Without a module only the first object is visited.
    s32 guard = module ? module->Count() + 1 : 1;
    for (WorldObjectImpl* at = first; at && guard-- > 0; at = at->GetRecordZeroOccupant())
        if (!visit(at))
            return;
}

} // namespace

// Replaces the whole set at once. A hook left empty makes the two queries below answer false and
// the menu call do nothing.
void Placement::SetHooks(const PlacementHooks& hooks) { sPlacementHooks = hooks; }

bool Placement::IsFreePlacementMode()
{
    return sPlacementHooks.freePlacementMode && sPlacementHooks.freePlacementMode() != 0;
}

bool Placement::GetReferencePoint(FinePoint* out)
{
    return sPlacementHooks.referencePoint && sPlacementHooks.referencePoint(out);
}

void Placement::CloseMenusOwnedBy(WorldObject* object)
{
    if (sPlacementHooks.closeMenusOwnedBy)
        sPlacementHooks.closeMenusOwnedBy(object);
}

// ---- Where the object is -------------------------------------------------------------------------------

void WorldObjectImpl::GetLocation(LocationRecord* out)
{
    out->onFloor = PointOnFloor(mPosition) ? 1 : 0;
    // Off the floor the parked point is reported whatever mPosition holds; GetOwnLocation passes
    // the raw position on instead.
    out->point = out->onFloor ? mPosition : FinePoint{kParkedFineCoordinate, kParkedFineCoordinate};
    out->level = mLevel;
    WorldObjectImpl* outermost = this;
    // Without an owner the guard is 0, so the climb is skipped and the object's own fields answer.
    s32 guard = mOwner ? mOwner->Count() + 1 : 0;
    for (WorldObjectImpl* holder = GetHolder(); holder && guard-- > 0; holder = holder->GetHolder())
        outermost = holder;
    // Container and slot are read from the outermost object reached, not from this one, so
    // something carried reports the place of whatever carries it.
    const s16 container = outermost->GetObjectData(kFieldHolder);
    out->container = container != 0 ? FindObjectById(container) : nullptr;
    // Turns the list index into a slot number without the carry record: 3 becomes 2, while 0
    // (carried) and -1 (not held) both become -1.
    const s16 index = outermost->GetObjectData(kFieldSlotIndex);
    out->slot = index > 0 ? index - 1 : -1;
}

// Gives the object's own registration with the raw list index, 0 being the carry record. That is
// the form Attach takes, so a record read here can be handed straight back to it. MoveTo adds one
// to the slot and must not be given such a record.
void WorldObjectImpl::GetOwnLocation(LocationRecord* out)
{
    const s16 holder = GetObjectData(kFieldHolder);
    out->container = holder != 0 ? FindObjectById(holder) : nullptr;
    out->onFloor = PointOnFloor(mPosition) ? 1 : 0;
    out->slot = GetObjectData(kFieldSlotIndex);
    out->point = mPosition;
    out->level = mLevel;
}

s16 WorldObjectImpl::GetContainerSlotIndex() const
{
    LocationRecord location;
    const_cast<WorldObjectImpl*>(this)->GetLocation(&location);
    // GetLocation climbs to the outermost holder, so this can differ from the object's own field
    // 14.
    return s16(location.slot);
}

void WorldObjectImpl::GetLocationFields(FinePoint* point, s32* level, s16* slot, u32* containerHandle, s32* onFloor)
{
    LocationRecord location;
    // The container's id passes through u16 below so that a negative id is not sign-extended in
    // the 32-bit handle: -1 becomes 65535. A handle of 0 means no container.
    GetLocation(&location);
    *point = location.point;
    *level = location.level;
    *slot = s16(location.slot);
    *containerHandle = location.container ? u32(u16(location.container->GetObjectId())) : 0;
    *onFloor = location.onFloor;
}

// ---- Registration --------------------------------------------------------------------------------------

void WorldObjectImpl::Detach()
{
    // Read first, because the fields cleared at the end are the only way back to the slot or tile
    // that names this object.
    LocationRecord own;
    GetOwnLocation(&own);
    // The holder is asked before the floor: a held object shares its holder's point, so it looks
    // as if it stood on the floor, but the tile entry there is another object's and must stay.
    if (own.container) {
        if (own.slot >= 0 && size_t(own.slot) < own.container->mContainerSlots.size())
            own.container->mContainerSlots[size_t(own.slot)].occupant = 0;
    } else if (own.onFloor && mOwner) {
        // The entry is zeroed without comparing ids. This rests on the rule that an object on the
        // floor with no holder is the one its tile names; others on the tile are held through
        // record 0.
        mOwner->SetTileObjectId(TileLocation(FineToTile(own.point.second), FineToTile(own.point.first), own.level), 0);
    }
    SetObjectData(kFieldHolder, 0);
    SetObjectData(kFieldSlotIndex, -1);
}

// Writes both ends of the link, the slot or tile entry and the object's own fields. It does not
// release an earlier place and leaves mPosition alone, so callers detach first and, where the
// point changes, call SetPosition afterwards.
void WorldObjectImpl::Attach(const LocationRecord& record)
{
    if (record.container) {
        if (record.slot >= 0 && size_t(record.slot) < record.container->mContainerSlots.size())
            record.container->mContainerSlots[size_t(record.slot)].occupant = mId;
        SetObjectData(kFieldSlotIndex, s16(record.slot));
        SetObjectData(kFieldHolder, record.container->GetObjectId());
        mLevel = record.level;
    } else if (record.onFloor) {
        if (mOwner)
            mOwner->SetTileObjectId(
                TileLocation(FineToTile(record.point.second), FineToTile(record.point.first), record.level), mId);
        SetObjectData(kFieldSlotIndex, -1);
        SetObjectData(kFieldHolder, 0);
        mLevel = record.level;
    } else {
        // A record naming neither holder nor floor means parked; Detach also clears any
        // registration the object still has.
        Detach();
    }
}

WorldObjectImpl* WorldObjectImpl::GetOccupantAt(const LocationRecord& record)
{
    // The slot number here leaves out the carry record, unlike the index Attach writes through.
    if (record.container)
        return record.container->GetContainerSlotOccupant(record.slot);
    if (record.level < 1 || record.level > 3 || !mOwner || !PointOnFloor(record.point))
        return nullptr;
    return FindObjectById(mOwner->GetTileObjectId(
        TileLocation(FineToTile(record.point.second), FineToTile(record.point.first), record.level)));
}

// ---- Moving and the placement test ---------------------------------------------------------------------

bool WorldObjectImpl::MoveTo(const LocationRecord& record, bool apply)
{
    // In this record onFloor means that the object goes somewhere: PlaceAt and CanPlaceAt set it
    // for a container too. Zero takes the object out of its place, which is never refused.
    if (!record.onFloor) {
        if (!apply)
            return true;
        LocationRecord own;
        // Must come before Detach, which wipes the fields this is read from; the carried object
        // needs the old place below.
        GetOwnLocation(&own);
        Detach();
        // The carried object inherits the exact old place: if A stood on a tile carrying B, the
        // tile now names B. A has to be detached before B is attached, or A's Detach would erase
        // the entry just written for B.
        if (WorldObjectImpl* carried = GetRecordZeroOccupant()) {
            carried->Detach();
            carried->Attach(own);
        }
        return true;
    }
    if (apply) {
        LocationRecord target = record;
        ++target.slot;   // the list index: record 0 is the carry record
        // Looked up with the unshifted record, and before Attach overwrites the entry that names
        // the occupant.
        WorldObjectImpl* occupant = GetOccupantAt(record);
        if (occupant == this)
            return true;
        // Has to happen before the mover is attached: detaching the occupant later would clear the
        // entry that by then names the mover.
        if (occupant)
            occupant->Detach();
        Attach(target);
        // The earlier occupant goes into the mover's record 0 and keeps its own point. PlaceAt
        // takes the mover away first, which empties record 0, so nothing already carried is
        // overwritten.
        if (occupant && occupant != this) {
            LocationRecord carried;
            carried.onFloor = 0;
            carried.point = occupant->mPosition;
            carried.container = this;
            carried.slot = 0;
            carried.level = mLevel;
            occupant->Attach(carried);
        }
        return true;
    }
    return TestPlacement(record);
}

// Decides by definition word 91 whether objects may share a tile. An object with bit 2 or 4 wants
// the tile to itself, except that bit 4 accepts a partner with bit 1. A mover with word 1 may join
// an object with word 4, and the reverse works too; a mover with word 0 is refused by an object
// with word 2; two objects with word 0 share freely. The two passes ask first whether those
// present object to the mover, then whether the mover objects to them.
bool WorldObjectImpl::TestSharing(const FinePoint& point, s32 level)
{
    if (!mOwner || !PointOnLot(point))
        return true;
    const TileLocation tile(FineToTile(point.second), FineToTile(point.first), level);
    WorldObjectImpl* first = FindObjectById(mOwner->GetTileObjectId(tile));
    const u16 mine = u16(GetDefinitionWord(kWordTileSharing));
    const u32 myType = mType ? mType->GetTypeId() : 0;
    bool otherExclusive = false, anyBit4 = false;
    ForChain(first, mOwner, [&](WorldObjectImpl* other) {
        const u16 bits = u16(other->GetDefinitionWord(kWordTileSharing));
        if (other != this && (bits & 6) != 0)
            otherExclusive = true;
        if (other != this && (bits & 4) != 0)
            anyBit4 = true;
        return true;
    });
    // Persons and the sharing type skip the objections of those present, but still meet the second
    // pass if their own word has bit 2 or 4.
    if (!IsPerson() && myType != kSharingTypeId && otherExclusive)
        return (mine & 1) != 0 && anyBit4 ? true : gPlacementResult.Fail(11);
    if ((mine & 6) == 0)
        return true;
    s32 counted = 0;
    bool countedBit1 = false;
    ForChain(first, mOwner, [&](WorldObjectImpl* other) {
        if (other == this || other->IsPortalWithoutTypeFlag15() ||
            (other->mType && other->mType->GetTypeId() == kSharingTypeId))
            return true;
        ++counted;
        countedBit1 = countedBit1 || (u16(other->GetDefinitionWord(kWordTileSharing)) & 1) != 0;
        return true;
    });
    // Bit 1 on a single counted object is enough to satisfy a mover with bit 4, even if others on
    // the tile lack it.
    if (counted > 0 && !((mine & 4) != 0 && countedBit1))
        return gPlacementResult.Fail(11);
    return true;
}

// Runs the tests in a fixed order and stops at the first failure, so the order decides which code
// is left when several rules are broken. The slot in the record counts without the carry record.
bool WorldObjectImpl::TestPlacement(const LocationRecord& record)
{
    const FinePoint& point = record.point;
    const s32 level = record.level;
    // Without a room manager every placement is refused, although registration still works then on
    // the tile map's own grid.
    if (!gRoomManager || gRoomManager->IsOnBorder(TileLocation(FineToTile(point.second), FineToTile(point.first), 1)))
        return gPlacementResult.Fail(1);
    const TileLocation ground(FineToTile(point.second), FineToTile(point.first), 1);
    // The flag is read from the level 1 tile whatever level is being tested.
    if (IsPerson() && (gRoomManager->GetTileFlags(ground) & 0x10) != 0 && !IsUnblockedPerson(this))
        return gPlacementResult.Fail(1);
    if (level < 1 || level > 3)
        return gPlacementResult.Fail(2);
    if (!TestSharing(point, level))
        return false;
    const u16 placement = u16(GetObjectData(kFieldPlacementBits));
    if (level >= 2 && (placement & 0x1000) != 0)
        return gPlacementResult.Fail(31);
    if (!IsPerson() &&
        CheckWallPlacement(point, level, GetObjectData(ObjectData::kFieldDirection),
                           GetObjectData(kFieldWallPlacement)) != 1)
        return false;
    const TileLocation tile(ground.GetX(), ground.GetY(), level);
    // Floor and permission bits are matched here. An object with bits 0x3 may stand on either
    // floor on level 1, but on level 2 only on ordinary floor, since special floor there needs
    // 0x200.
    const bool open = gRoomManager->IsSpecialFloor(tile);
    if ((placement & 0x200) == 0 && level > 1 && open)
        return gPlacementResult.Fail(41);
    if ((placement & 0x1) == 0 && !open)
        return gPlacementResult.Fail(level == 1 ? 19 : 42);
    if ((placement & 0x2) == 0 && level == 1 && open)
        return gPlacementResult.Fail(20);
    // Rule 1 demands an outdoor tile and rule 2 an indoor one; other values accept both.
    const s16 tileRule = GetObjectData(kFieldTileRule);
    if (tileRule == 1 && !gRoomManager->IsOutdoors(tile))
        return gPlacementResult.Fail(9);
    if (tileRule == 2 && gRoomManager->IsOutdoors(tile))
        return gPlacementResult.Fail(10);

    // The floor counts as kind 1, so an object needs bit 0 of its kinds word to stand there.
    s32 kind = 1;
    // Neighbours, footprints and walls are checked only for the floor; in a container the slot
    // rules take their place.
    if (!record.container) {
        if (!CheckPlacementLimits(record, level))
            return false;
    } else {
        WorldObjectImpl* container = record.container;
        const BalloonRecordC* slot = container->GetContainerSlot(record.slot);
        if (!slot)
            return gPlacementResult.Fail(13);
        // An object already in this slot passes, so its present place can be tested again.
        if (slot->occupant != 0 && slot->occupant != mId)
            return gPlacementResult.Fail(11);
        // Slots of one kind can be filled side by side only when each has an offset. If the target
        // or an occupied slot of its kind lies at (0, 0), the two exclude each other.
        const bool targetUnplaced = slot->offset[0] == 0.0f && slot->offset[1] == 0.0f;
        for (s32 i = 0; i < container->GetContainerSlotCount(); ++i) {
            const BalloonRecordC* other = container->GetContainerSlot(i);
            if (i == record.slot || other->kind != slot->kind || other->occupant == 0 || other->occupant == mId)
                continue;
            if (targetUnplaced || (other->offset[0] == 0.0f && other->offset[1] == 0.0f))
                return gPlacementResult.Fail(11);
        }
        // A size equal to the capacity still fits.
        if (container->GetObjectData(kFieldCapacity) < GetObjectData(kFieldSize))
            return gPlacementResult.Fail(14);
        // Climbs from the container outwards: finding this object there means it would end up
        // inside something it holds, closing the chain into a loop.
        s32 guard = mOwner ? mOwner->Count() + 1 : 1;
        for (WorldObjectImpl* at = container; at && guard-- > 0; at = at->GetContainer())
            if (at == this)
                return gPlacementResult.Fail(11);
        kind = slot->kind;
    }
    // Kind k is bit k - 1, so kind 3 needs 0x4. The range is checked before the shift because the
    // word has only 16 bits.
    const u16 kinds = u16(GetObjectData(ObjectData::kFieldSlotKinds));
    if (kinds == 0 || kind < 1 || kind > 16 || (kinds & (1u << (kind - 1))) == 0)
        return gPlacementResult.Fail(24);
    return true;
}

// A dry run of MoveTo: nothing moves, though a refusal is written to gPlacementResult and the
// overlap test may run event trees. With a container the point argument is ignored in favour of
// the container's own.
bool WorldObjectImpl::CanPlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot)
{
    LocationRecord record;
    record.onFloor = 1;
    record.container = container ? container->GetImpl() : nullptr;
    record.point = record.container ? *record.container->GetPosition() : point;
    record.slot = record.container ? slot : -1;
    record.level = level;
    return MoveTo(record, false);
}

// Checks the floor around a point for objects in the way. Objects are registered only at their own
// tile but their footprints may reach beyond it, so the eight neighbours are searched as well,
// each with its whole chain. Pairs of objects are judged in three ways: a person moving, a person
// standing there, and objects with bit 2 of field 8, which compare layers instead of rectangles.
bool WorldObjectImpl::CheckPlacementLimits(const LocationRecord& location, s32 level)
{
    if (IsUnblockedPerson(this))
        return true;
    const FinePoint& point = location.point;
    FineRect mine;
    // Computed for the tested point, since mFootprint still describes where the object is now.
    ComputeFootprint(point, &mine);
    const s32 x = FineToTile(point.second), y = FineToTile(point.first);
    Person* person = IsPerson() ? PersonFacetOf(this) : nullptr;
    for (s32 d = 0; d <= 8; ++d) {
        const s32 tx = x + kDirectionOffsets[d][0], ty = y + kDirectionOffsets[d][1];
        if (!TileOnLot(tx, ty) || !mOwner)
            continue;
        WorldObjectImpl* first = FindObjectById(mOwner->GetTileObjectId(TileLocation(tx, ty, level)));
        bool ok = true;
        ForChain(first, mOwner, [&](WorldObjectImpl* other) {
            if (other == this)
                return true;
            bool overlapTest = true;
            if (IsPerson()) {
                if (other->TestField8Bits() || (person && person->GetPendingWord() == other))
                    return true;
            } else if (other->IsPerson()) {
                if (IsUnblockedPerson(other) || TestField8Bits())
                    return true;
            } else if (IsDataField8Bit2Set() || other->IsDataField8Bit2Set()) {
                overlapTest = false;
                // Layers matter only within one tile, so neighbouring tiles are passed over.
                if (d != 8)
                    return true;
                const u16 layersA = u16(GetObjectData(kFieldLayers)), layersB = u16(other->GetObjectData(kFieldLayers));
                const bool bothWall = IsDataField8Bit2Set() && other->IsDataField8Bit2Set();
                // A shared layer bit 1 is always a clash; a shared bit 2 is one unless both
                // objects have bit 2 of field 8. Layers 3 and 2 thus clash when one has that bit
                // but pass when both do, provided their wall sides differ.
                if ((layersA & layersB & 1) != 0 || (!bothWall && (layersA & layersB & 2) != 0))
                    ok = gPlacementResult.Fail(11);
                else if (bothWall && GetWallSideMask() != 0 && GetWallSideMask() == other->GetWallSideMask())
                    ok = gPlacementResult.Fail(22);
                return ok;
            }
            if (!overlapTest)
                return true;
            s16 otherId[4] = {other->GetObjectId(), 0, 0, 0};
            s16 myId[4] = {mId, 0, 0, 0};
            // Either object's tree can accept the overlap by returning true, and the other's runs
            // only if this one's did not. They run before the rectangles are compared, so also for
            // neighbours that do not touch, and during mere tests.
            if (RunEventTree(TypeAttributes::kEventOverlap, 0, otherId) ||
                other->RunEventTree(TypeAttributes::kEventOverlap, 0, myId))
                return true;
            if (Overlap(mine, *other->GetFootprint())) {
                ok = gPlacementResult.Fail(11);
                gPlacementResult.blocker = other;
            }
            return ok;
        });
        if (!ok)
            return false;
    }
    if ((GetObjectData(kFieldPlacementBits) & 0x400) == 0 && FootprintCrossesWall(mine, level))
        return gPlacementResult.Fail(7);
    return true;
}

// Builds a square around the point and then moves each side by its own inset. The insets are
// stored for direction 0 and turn with the object.
void WorldObjectImpl::ComputeFootprint(const FinePoint& point, FineRect* out)
{
    const s32 half = (IsUnblockedPerson(this) ? 0 : GetFootprintSize()) / 2;
    // A point loaded from a card may lie anywhere in 32 bits: the corners wrap as the console's did.
    auto offset = [](s32 at, s32 by) { return s32(u32(at) + u32(by)); };
    out->firstMax = offset(point.first, half);
    out->secondMax = offset(point.second, half);
    out->firstMin = offset(point.first, -half);
    out->secondMin = offset(point.second, -half);
    const s32 direction = GetObjectData(ObjectData::kFieldDirection);
    const u16 insetWord = u16(GetDefinitionWord(kWordFootprintInsets));
    // Persons carry a second word, used only in the even directions.
    const u16 personWord = IsPerson() && direction % 2 == 0 ? u16(GetValueByNumber(kPersonValueInsets)) : 0;
    if (insetWord == 0 && personWord == 0)
        return;
    s32 inset[4];
    // The person's part is subtracted, so a side can move outwards: 1 in the definition and 3 in
    // the person's word give -2.
    for (s32 i = 0; i < 4; ++i)
        inset[i] = s32((insetWord >> (4 * i)) & 0xF) - s32((personWord >> (4 * i)) & 0xF);
    // For insets {1, 2, 0, 0}, direction 0 gives r = 4, raising firstMin by 1 and lowering
    // secondMax by 2. Direction 2 gives r = 3, so the same insets lower secondMax by 1 and
    // firstMax by 2.
    const s32 r = (8 - direction % 8) / 2;
    out->firstMin = offset(out->firstMin, inset[r % 4]);
    out->secondMax = offset(out->secondMax, -inset[(r + 1) % 4]);
    out->firstMax = offset(out->firstMax, -inset[(r + 2) % 4]);
    out->secondMin = offset(out->secondMin, inset[(r + 3) % 4]);
}

// ---- Placing and removing ------------------------------------------------------------------------------

void WorldObjectImpl::RefreshFacingMarks(s32 x, s32 y, s32 level)
{
    // Sets or clears state bit 0x100 on all objects of a tile, depending on whether an object with
    // type attribute 26 on a straight neighbour faces it. The answer is worked out afresh from the
    // tile map, so registrations must be up to date before the call.
    if (!mOwner || !TileOnLot(x, y))
        return;
    WorldObjectImpl* object = FindObjectById(mOwner->GetTileObjectId(TileLocation(x, y, level)));
    if (!object)
        return;
    bool faced = false;
    for (s32 d = 0; d < 8 && !faced; d += 2) {
        const s32 nx = x + kDirectionOffsets[d][0], ny = y + kDirectionOffsets[d][1];
        if (!TileOnLot(nx, ny))
            continue;
        ForChain(FindObjectById(mOwner->GetTileObjectId(TileLocation(nx, ny, level))), mOwner,
                 [&](WorldObjectImpl* other) {
                     // Objects with bit 2 of field 8 are looked through; the first other object in
                     // the chain decides for that neighbour and ends the walk.
                     if (other->IsDataField8Bit2Set())
                         return true;
                     // A neighbour in direction d faces back when its direction is the opposite
                     // one: for d = 2 it must be 6.
                     faced = other->HasTypeAttribute26() &&
                             other->GetObjectData(ObjectData::kFieldDirection) == ((d + 4) & 7);
                     return false;
                 });
    }
    ForChain(object, mOwner, [&](WorldObjectImpl* at) {
        const u16 state = u16(at->GetObjectData(ObjectData::kFieldState));
        const u16 next = faced ? u16(state | kStateFaced) : u16(state & ~kStateFaced);
        // The event tree runs only when the bit really changes, so repeated refreshes of one tile
        // stay silent.
        if (next != state) {
            at->SetObjectData(ObjectData::kFieldState, s16(next));
            if (at->GetTypeAttribute(kAttributeFaceNotify) != 0)
                at->RunEventTree(kEventChanged, 0, nullptr);
        }
        return true;
    });
}

// Refreshes the tile an object looks at. Called with the old tile and direction once the object
// has left or turned, it drops the mark; called with the new ones, it sets it.
void WorldObjectImpl::RefreshFacingMarksInFront(s32 x, s32 y, s32 level, s32 direction)
{
    const s32 d = direction & 7;
    RefreshFacingMarks(x + kDirectionOffsets[d][0], y + kDirectionOffsets[d][1], level);
}

void WorldObjectImpl::UpdateWallSideBits()
{
    if (GetTypeAttribute(kAttributeWallSides) == 0)
        return;
    const u16 old = u16(GetObjectData(kFieldWallSides));
    // The low six bits are rebuilt from nothing, so off the lot they all end up clear.
    u16 bits = u16(old & ~0x3F);
    const s32 x = FineToTile(mPosition.second), y = FineToTile(mPosition.first);
    if (TileOnLot(x, y)) {
        // Turns the walls into the object's own frame. The double modulo keeps the count within 0
        // to 3: direction 2 gives -1 and then 3.
        const s32 turns = ((-GetObjectData(ObjectData::kFieldDirection) / 2) % 4 + 4) % 4;
        const u32 mask = TileWalls::RotateMask(gRoomManager->GetTileWalls(TileLocation(x, y, mLevel)).edges, u32(turns));
        // The middle two bits swap on the way into the field: mask 0x2 is stored as 0x04 and mask
        // 0x4 as 0x02.
        if (mask & 1)
            bits |= 0x01;
        if (mask & 2)
            bits |= 0x04;
        if (mask & 4)
            bits |= 0x02;
        if (mask & 8)
            bits |= 0x08;
    }
    if (bits != old) {
        SetObjectData(kFieldWallSides, s16(bits));
        RunEventTree(kEventWallSides, 0, nullptr);
    }
}

void WorldObjectImpl::SetTileKindMark(s32 x, s32 y, bool on)
{
    // The bounds are the whole grid, edge ring included, unlike TileOnLot. A parked object's tile
    // is negative and drops out here.
    if (!gRoomManager || x < 0 || y < 0 || x >= gRoomManager->GetWidth() || y >= gRoomManager->GetHeight())
        return;
    const TileLocation tile(x, y, 1);
    const u8 flags = gRoomManager->GetTileFlags(tile);
    gRoomManager->SetTileFlags(tile, on ? u8(flags | 0x8) : u8(flags & ~0x8));
}

// Moves the object without testing the place. The old tile is dealt with completely before the new
// one is registered, and events run last, when registration, position and marks already agree.
void WorldObjectImpl::PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot)
{
    WorldObjectImpl* holder = container ? container->GetImpl() : nullptr;
    // In a container the holder's level replaces the one passed in.
    if (holder)
        level = holder->GetLevel();
    const s32 oldX = FineToTile(mPosition.second), oldY = FineToTile(mPosition.first), oldLevel = mLevel;
    const s32 oldDirection = GetObjectData(ObjectData::kFieldDirection);
    LocationRecord away;
    away.onFloor = 0;
    // Leaving is a move of its own: it hands the old place to whatever was carried, so a carried
    // object stays behind.
    MoveTo(away, true);
    // After the move, so that the search from the tile in front no longer finds this object.
    if (HasTypeAttribute26())
        RefreshFacingMarksInFront(oldX, oldY, oldLevel, oldDirection);
    if (IsTypeKind6())
        SetTileKindMark(oldX, oldY, false);

    LocationRecord target;
    target.onFloor = 1;
    target.container = holder;
    target.point = holder ? *holder->GetPosition() : point;
    target.slot = holder ? slot : -1;
    target.level = level;
    MoveTo(target, true);
    SetObjectData(kFieldLastContainer, holder ? holder->GetObjectId() : 0);
    SetObjectData(kFieldLastSlot, s16(target.slot));   // -1 on the floor
    // Follows the registration because SetPosition climbs the containers to learn whether a person
    // holds the object.
    SetPosition(target.point, level);

    const s32 x = FineToTile(mPosition.second), y = FineToTile(mPosition.first);
    RefreshFacingMarks(x, y, mLevel);
    if (HasTypeAttribute26())
        RefreshFacingMarksInFront(x, y, mLevel, GetObjectData(ObjectData::kFieldDirection));
    UpdateWallSideBits();
    const bool single = !IsMultiTile();
    if (single)
        RunEventTree(kEventChanged, 0, nullptr);
    if (holder)
        holder->RunEventTree(kEventChanged, 0, nullptr);
    // Comes after the clearing above, so that a move within one tile leaves the mark set.
    if (IsTypeKind6())
        SetTileKindMark(x, y, true);
    if (single)
        PropagateInstanceFlags(GetPresentationInstance());   // set down: drawn unlifted, with what it holds
}

void WorldObjectImpl::PlaceAndNotify(const FinePoint& point, s32 level, WorldObject* container, s32 slot)
{
    PlaceAt(point, level, container, slot);
    if (IsMultiTile())
        return;
    // The placed event waits until PlaceAt has finished, so its tree sees the object in its new
    // place; the occupants of its slots are told as well.
    RunEventTree(TypeAttributes::kEventPlaced, 0, nullptr);
    for (s32 i = 0; i < GetContainerSlotCount(); ++i)
        if (WorldObjectImpl* occupant = GetContainerSlotOccupant(i); occupant && occupant != this)
            occupant->RunEventTree(TypeAttributes::kEventPlaced, 0, nullptr);
}

void WorldObjectImpl::RemoveFromWorld()
{
    // Runs while the object is still in place, so that its tree can use the position and
    // container.
    if (!IsMultiTile())
        RunEventTree(TypeAttributes::kEventRemoved, 0, nullptr);
    const s32 oldX = FineToTile(mPosition.second), oldY = FineToTile(mPosition.first), oldLevel = mLevel;
    const s32 oldDirection = GetObjectData(ObjectData::kFieldDirection);
    // Has to be read before MoveTo clears the link to it.
    WorldObjectImpl* oldContainer = GetContainer();
    LocationRecord away;
    away.onFloor = 0;
    MoveTo(away, true);
    SetObjectData(kFieldLastContainer, 0);
    SetObjectData(kFieldLastSlot, -1);
    SetPosition({kParkedFineCoordinate, kParkedFineCoordinate}, 1);
    // A parked object lies on no tile, so RefreshFacingMarks cannot reach it and the bit is
    // cleared directly, without an event.
    SetObjectData(ObjectData::kFieldState, s16(u16(GetObjectData(ObjectData::kFieldState)) & ~kStateFaced));
    if (HasTypeAttribute26())
        RefreshFacingMarksInFront(oldX, oldY, oldLevel, oldDirection);
    // Told only now, when its slot is already empty.
    if (oldContainer)
        oldContainer->RunEventTree(kEventChanged, 0, nullptr);
    if (IsTypeKind6())
        SetTileKindMark(oldX, oldY, false);
}

void WorldObjectImpl::NotifyAndRemove(bool)
{
    if (!IsMultiTile()) {
        // The object and its occupants hear of the pick-up while they are still together and in
        // place; RemoveFromWorld then sends its own event.
        RunEventTree(kEventPickedUp, 0, nullptr);
        for (s32 i = 0; i < GetContainerSlotCount(); ++i)
            if (WorldObjectImpl* occupant = GetContainerSlotOccupant(i); occupant && occupant != this)
                occupant->RunEventTree(kEventPickedUp, 0, nullptr);
    }
    RemoveFromWorld();
}

void WorldObjectImpl::SetPosition(const FinePoint& point, s32 level)
{
    FootprintGrid* geometry = gRoomManager ? gRoomManager->GetFootprintGeometry() : nullptr;
    // Must precede the change of mPosition, as removal takes the object only off the cells it
    // covers now.
    if (!IsPerson() && geometry)
        geometry->RemoveObjectFootprint(this);
    const FinePoint old = mPosition;
    mPosition = point;
    mLevel = level;
    // A person, or anything held by one at any depth, stays out of the footprint grid.
    bool heldByPerson = IsPerson();
    s32 guard = mOwner ? mOwner->Count() + 1 : 1;
    for (WorldObjectImpl* at = GetContainer(); at && !heldByPerson && guard-- > 0; at = at->GetContainer())
        heldByPerson = at->IsPerson();
    if (!heldByPerson && geometry)
        geometry->UpdateObjectFootprint(this);
    ComputeFootprint(point, &mFootprint);
    const u16 room = GetRoomAtFinePoint(point, level);
    const u16 oldRoom = u16(GetObjectData(ObjectData::kFieldRoom));
    if (room != oldRoom) {
        SetObjectData(ObjectData::kFieldRoom, s16(room));
        // Listeners of both rooms are told, the one left and the one entered.
        if (GetObjectData(kFieldRoomListener) != 0) {
            MessageListener::Broadcast(kMessageRoomChanged, oldRoom);
            MessageListener::Broadcast(kMessageRoomChanged, room);
        }
    }
    // Occupants share the holder's point and level, and each call passes them on to its own
    // occupants, so a whole stack moves together.
    for (s32 i = 0; i < GetContainerSlotCount(); ++i)
        if (WorldObjectImpl* occupant = GetContainerSlotOccupant(i); occupant && occupant != this)
            occupant->SetPosition(point, level);
    // A change of level alone does not reach these two updates. Negative coordinates mean the
    // object is being parked, so menus that belong to it are closed.
    if (point.first != old.first || point.second != old.second) {
        if (point.first < 0 || point.second < 0)
            Placement::CloseMenusOwnedBy(this);
        if (InfluenceSources::sInstance)
            InfluenceSources::sInstance->RebuildSourcesForObject(this);
    }
}

// Turns by whole rotation steps; an object whose step is 0 cannot turn. The mask wraps both ways:
// direction 0 with step 2 and steps -1 gives -2 & 7 = 6.
void WorldObjectImpl::Rotate(s32 steps)
{
    const s16 step = GetObjectData(ObjectData::kFieldRotationStep);
    if (steps == 0 || step == 0)
        return;
    const s32 oldDirection = GetObjectData(ObjectData::kFieldDirection);
    SetObjectData(ObjectData::kFieldDirection, s16((oldDirection + step * steps) & 7));
    if (HasTypeAttribute26()) {
        const s32 x = FineToTile(mPosition.second), y = FineToTile(mPosition.first);
        // The tile faced before the turn loses its mark and the one faced now gains it, so both
        // are refreshed after the new direction is stored.
        RefreshFacingMarksInFront(x, y, mLevel, oldDirection);
        RefreshFacingMarksInFront(x, y, mLevel, GetObjectData(ObjectData::kFieldDirection));
    }
    // The wall bits are relative to the object's facing, so a turn changes them even on the same
    // tile.
    UpdateWallSideBits();
}

// ---- The build tools' tests ----------------------------------------------------------------------------

bool WorldObjectImpl::CanPlaceOnTile(const FinePoint& point, s32 level, WorldObject* container, s32 slot)
{
    gPlacementResult.Clear();
    const s32 x = FineToTile(point.second), y = FineToTile(point.first);
    if (!TileOnLot(x, y) || !gRoomManager->CanBuildAt(TileLocation(x, y, 1)))
        return gPlacementResult.Fail(1);
    if (!CanPlaceAt(point, level, container, slot))
        return false;
    // Only the exact centre of a tile is accepted, 8 on both axes; this refusal leaves no code.
    if ((point.first & 15) != 8 || (point.second & 15) != 8)
        return false;
    WorldObjectImpl* holder = container ? container->GetImpl() : nullptr;
    const BalloonRecordC* record = holder ? holder->GetContainerSlot(slot) : nullptr;
    // Slots of kinds 5 to 7 are open to the build tools only in free placement mode.
    if (Placement::IsFreePlacementMode() || !holder || !record || record->kind < 5 || record->kind > 7)
        return true;
    return gPlacementResult.Fail(11);
}

// Applies to the object and, by recursion, to everything in its slots: one occupant that must stay
// keeps the whole stack. The Clear in a nested call loses nothing, since a failure returns at
// once.
bool WorldObjectImpl::CanPickUp()
{
    gPlacementResult.Clear();
    if (Placement::IsFreePlacementMode())
        return true;
    if ((GetObjectData(kFieldPickUpBits) & 0x2) == 0)
        return gPlacementResult.Fail(37);
    if (GetObjectData(ObjectData::kFieldInUse) > 0 || HasFieldBits(ObjectData::kFieldState, kStateInUse))
        return gPlacementResult.Fail(38);
    for (s32 i = 0; i < GetContainerSlotCount(); ++i)
        if (WorldObjectImpl* occupant = GetContainerSlotOccupant(i); occupant && occupant != this && !occupant->CanPickUp())
            return false;
    const TileLocation tile(FineToTile(mPosition.second), FineToTile(mPosition.first), 1);
    const bool inGrid = gRoomManager && mPosition.first >= 0 && mPosition.second >= 0 &&
                        FineToTile(mPosition.second) < gRoomManager->GetWidth() &&
                        FineToTile(mPosition.first) < gRoomManager->GetHeight();
    // An object outside the grid, such as a parked one, has no tile to ask and passes.
    if (inGrid && !gRoomManager->CanBuildAt(tile))
        return gPlacementResult.Fail(39);
    return true;
}

bool WorldObjectImpl::CanSell()
{
    if (Placement::IsFreePlacementMode())
        return true;
    // Only CanPickUp leaves a code; a missing sell bit or an occupied slot returns false without
    // one.
    if (!CanPickUp() || (GetObjectData(kFieldPickUpBits) & 0x8) == 0)
        return false;
    for (s32 i = 0; i < GetContainerSlotCount(); ++i)
        if (GetContainerSlot(i)->occupant != 0)
            return false;
    return true;
}

// Tries tiles outwards from a start point until one is free and CanPlaceAt accepts it. Pattern -1
// walks a spiral, 0 and 4 go along y, 2 and 6 along x.
bool WorldObjectImpl::FindFreeTileNear(const FreeTileSearch& search, FinePoint* out)
{
    const s32 pattern = search.pattern;
    if (!gRoomManager)
        return false;
    // ---- location search: a pattern that names no walk (an odd direction, say) tries the start tile alone;
    // its offsets would never advance, so the search ends there instead of asking the same tile for ever ----
    const bool walks = pattern == -1 || pattern == 0 || pattern == 2 || pattern == 4 || pattern == 6;
    const s32 width = gRoomManager->GetWidth(), height = gRoomManager->GetHeight();
    FinePoint start = search.point;
    s32 level = search.level;
    if (!search.hasPoint) {
        level = 1;
        // With no point given the search starts at the reference point or, when there is none on
        // the lot, at the lot's middle, and always on level 1.
        if (!Placement::GetReferencePoint(&start) || !PointOnLot(start))
            start = {TileCentre(height / 2), TileCentre(width / 2)};
    }
    const s32 startX = std::clamp(FineToTile(start.second), 1, width - 2);
    const s32 startY = std::clamp(FineToTile(start.first), 1, height - 2);
    const u16 startRoom = gRoomManager->GetRoomId(TileLocation(startX, startY, level));
    // Counts misses in a row, as any tile on the lot resets it; this lets the walk leave the lot
    // and come back in on another side.
    const s32 offLotLimit = (width + height) * 4;
    s32 offLot = 0;
    s32 dx = 0, dy = 0;
    for (;;) {
        const s32 x = startX + dx, y = startY + dy;
        if (!TileOnLot(x, y)) {
            if (++offLot >= offLotLimit)
                return false;
        } else {
            offLot = 0;
            const TileLocation tile(x, y, level);
            // Tiles split by a diagonal wall (0x10 or 0x20) are never free; the other conditions
            // apply only when the search asks for them.
            const bool free = (gRoomManager->GetTileWalls(tile).edges & 0x30) == 0 &&
                              !(search.avoidRegisteredObjects && mOwner && mOwner->GetTileObjectId(tile) != 0) &&
                              !(search.sameRoom && gRoomManager->GetRoomId(tile) != startRoom) &&
                              !(search.usableTilesOnly && !gRoomManager->CanBuildAt(tile));
            const FinePoint centre = {TileCentre(y), TileCentre(x)};
            if (free && CanPlaceAt(centre, level, nullptr, -1)) {
                *out = centre;
                return true;
            }
        }
        if (!walks)   // location search: the start tile was the only one
            return false;
        if (pattern == -1) {
            // Spirals around the start: (0, 0), (-1, 0), (-1, 1), (0, 1), (1, 1), (1, 0), (1, -1),
            // (0, -1), (-1, -1), then out to (-2, -1).
            if (dx < dy) {
                if (dy < -dx)
                    ++dy;
                else
                    ++dx;
            } else if (-dx < dy) {
                --dy;
            } else {
                --dx;
            }
        } else if (pattern == 2 || pattern == 6) {
            // Alternates between the two sides, moving outwards: 0, 1, -1, 2, -2.
            dx = dx > 0 ? -dx : 1 - dx;
        } else {
            dy = dy > 0 ? -dy : 1 - dy;
        }
        // Ends with the fixed tile x 4, y 14, the point {232, 72}. It is returned without having
        // been tested.
        if (dx < kSearchReach || dy < kSearchReach) {
            *out = {TileCentre(kFallbackTileY), TileCentre(kFallbackTileX)};
            return true;
        }
    }
}

// ---- Rooms and heights ---------------------------------------------------------------------------------

u16 WorldObjectImpl::GetRoomAtFinePoint(const FinePoint& point, s32 level)
{
    const s32 x = FineToTile(point.second), y = FineToTile(point.first);
    // A parked object therefore gets this value as its room.
    if (!TileOnLot(x, y))
        return RoomManager::kSplitTileRoom;
    const u16 room = gRoomManager->GetRoomId(TileLocation(x, y, level));
    if (room != RoomManager::kSplitTileRoom)
        return room;
    // A tile cut by a diagonal wall has no single room, so the half holding the point is found and
    // a neighbour on that side answers for it.
    const u32 walls = gRoomManager->GetTileWalls(TileLocation(x, y, level)).edges;
    const s32 fx = point.second & 15, fy = point.first & 15;
    s32 first[2] = {x, y}, second[2] = {x, y};
    if (walls & 0x10) {
        // Wall 0x10 divides the tile along fx + fy = 16: the point (3, 5) lies on the low side and
        // looks to x - 1 and y - 1, while (12, 9) looks to x + 1 and y + 1.
        if (fx < 16 - fy) {
            first[0] = x - 1, second[1] = y - 1;
        } else {
            first[0] = x + 1, second[1] = y + 1;
        }
    } else if (walls & 0x20) {
        if (fx < fy) {
            first[0] = x - 1, second[1] = y + 1;
        } else {
            first[0] = x + 1, second[1] = y - 1;
        }
    }
    if (!TileOnLot(first[0], first[1]))
        return RoomManager::kSplitTileRoom;
    const u16 firstRoom = gRoomManager->GetRoomId(TileLocation(first[0], first[1], level));
    // The second neighbour is asked only when the first is itself split.
    if (firstRoom != RoomManager::kSplitTileRoom || !TileOnLot(second[0], second[1]))
        return firstRoom;
    return gRoomManager->GetRoomId(TileLocation(second[0], second[1], level));
}

// ---- What closes a tile ---------------------------------------------------------------------------------

u32 WorldObjectImpl::GetTileBlockMask(const TileLocation& tile, s32 rotation)
{
    if (!gRoomManager || gRoomManager->IsOnBorder(tile))
        return 0;
    // Only the four edges count here; the diagonal bits are masked off.
    const u8 walls = gRoomManager->GetTileWalls(tile).edges & 0xF;
    u32 mask = 0;
    for (const auto& [edge, direction] : kWallEdgeDirections)
        if (walls & edge)
            mask |= direction;
    if (gObjectModule)
        ForChain(gObjectModule->GetObjectById(gObjectModule->GetTileObjectId(tile)), gObjectModule,
                 [&mask](WorldObjectImpl* object) {
                     if (object->GetObjectData(kFieldBlockedDirections) != 0)
                         mask |= object->GetRotatedMask();
                     return true;
                 });
    // A rotation is a turn within eight bits, so any count is taken mod 8 (no shift reaches the word's width).
    const u32 turn = u32(rotation) & 7;
    // Rotates right within eight bits: with a turn of 2, direction 2 (0x04) moves to 0x01 and
    // direction 0 (0x01) wraps to 0x40.
    if (turn != 0)
        mask = ((mask >> turn) | (mask << (8 - turn))) & 0xFF;
    return mask;
}

// Adds the slot's own height to that of each slot its holders stand in: a slot of height 2 on an
// object that sits in a slot of height 3 gives 5.
f32 WorldObjectImpl::GetSlotHeight(s32 index)
{
    if (index < 0 || index >= GetContainerSlotCount())
        return 0.0f;
    f32 height = 0.0f;
    WorldObjectImpl* at = this;
    s32 slot = index;
    s32 guard = mOwner ? mOwner->Count() + 1 : 1;
    while (at && guard-- > 0) {
        const BalloonRecordC* record = at->GetContainerSlot(slot);
        if (!record)
            break;
        height += record->height;
        WorldObjectImpl* next = at->GetContainer();
        // Read from the current object before moving up, since it names the slot that object
        // occupies in the next container.
        slot = at->GetObjectData(kFieldLastSlot);
        at = next;
    }
    return height;
}
