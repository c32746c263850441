// Multi-tile parts: the group chain, placement of the whole group, connections between same-type neighbours
// and the saved group fields (see multitileworldobject.h).
#include "simulator/objects/multitileworldobject.h"

#include "simulator/core/recon.h"
#include "simulator/core/tilelocation.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objects/objectlocation.h"
#include "simulator/objects/placement.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/navigation/roommanager.h"

namespace {

// Definition words a part reads.
constexpr s32 kWordTypeIdHigh = 14;
constexpr s32 kWordTypeIdLow = 15;
constexpr s32 kWordLevelOffset = 56;

// Events a part runs (its type's tree for the entry).
constexpr s32 kEventConnections = 8;
constexpr s32 kEventPlacementChanged = 9;   // placement or contents changed
constexpr s32 kEventPlacedNotify = 11;
constexpr s32 kEventRemovedNotify = 12;

// Placement result codes this file sets; 30 and 31 outrank any earlier part's code.
constexpr s32 kResultOffLot = 1;
constexpr s32 kResultContainer = 16;

// Types whose parts never look through the group for a presentation.
constexpr u32 kOwnPresentationTypes[] = {1079, 1081};

// Tile steps (first: tile y, second: tile x) of the eight directions.
constexpr s32 kStepFirst[8] = {-1, -1, 0, 1, 1, 1, 0, -1};
// Read as pairs with `kStepFirst`: direction 2 is {0, 1}, the same tile y and the next tile x.
// Even directions are the four sides, odd ones the four corners.
constexpr s32 kStepSecond[8] = {0, 1, 1, 1, 0, -1, -1, -1};

constexpr u32 kExtensionFlagByte = 9;

// The definition word packs both offsets: the high byte is a signed x, the low byte an unsigned y.
// 0x0102 gives x 1 and y 2; 0xFF00 gives x -1 and y 0.
s32 BaseXOf(const WorldObjectImpl* part) { return s8(u16(part->GetDefinitionWord(Objd::kGroupPosition / 2)) >> 8); }
s32 BaseYOf(const WorldObjectImpl* part) { return u8(u16(part->GetDefinitionWord(Objd::kGroupPosition / 2)) & 0xFF); }

bool IsInsideLot(const FinePoint& point)
{
    // The fine point holds y first, so its members swap on the way to a tile location. The test
    // uses level 1 whatever the level of the part. Without a room manager every point counts as
    // outside, so `CanPlaceAt` fails and `PlaceAt` takes the parts out of the world.
    return gRoomManager && !gRoomManager->IsOnBorder(TileLocation(FineToTile(point.second), FineToTile(point.first), 1));
}

// An offset read from a record: one that cannot lie within the lot map is dropped.
s32 Bounded(s32 offset)
{
    return offset >= -MultiTileWorldObject::kMaxOffset && offset <= MultiTileWorldObject::kMaxOffset ? offset : 0;
}

// Turns (x, y) by the direction r (0, 2, 4, 6 in quarter turns; odd directions give 0, 0).
void Turn(s32 r, s32 x, s32 y, s32* outX, s32* outY)
{
    // The mask lets callers pass a negative direction to undo a turn: -2 becomes 6. Turning (1, 0)
    // by 2 gives (0, 1), and turning that by 6 gives (1, 0) back.
    switch (r & 7) {
    case 0: *outX = x; *outY = y; return;
    case 2: *outX = -y; *outY = x; return;
    case 4: *outX = -x; *outY = -y; return;
    case 6: *outX = y; *outY = -x; return;
    default: *outX = 0; *outY = 0; return;
    }
}

// Calls `visit` with every object on the tile one step in that direction from the point, at the level.
template <class Visit> void ForEachNeighbour(const FinePoint& point, s32 level, s32 direction, Visit visit)
{
    // The direction may exceed 7, as callers add a facing to it; the mask wraps it round.
    const TileLocation tile(FineToTile(point.second) + kStepSecond[direction & 7],
                            FineToTile(point.first) + kStepFirst[direction & 7], level);
    ObjectIterator walk;
    for (WorldObjectImpl* at = walk.Begin(tile, 0); at; at = walk.Next())
        if (at->GetLevel() == level)
            visit(at);
}
} // namespace

// ---- Group chain ----------------------------------------------------------------------------------------

MultiTileWorldObject::MultiTileWorldObject(ObjectType* type, IMultiTileObject* lead, ObjectModuleImpl* module)
    : WorldObjectImpl(type, module)
{
    mPartFacet.owner = this;
    // The pointer must be stored as exactly this interface type. `MultiTileFacetOf` gets it back
    // as an untyped pointer and casts it to the same type; with virtual bases, the address of
    // another base could differ.
    mPartFacet.iface = static_cast<IMultiTileObject*>(this);
    ObjectComponents::SetEntry(*this, ObjectComponents::kMultiTileWord, &mPartFacet);
    JoinGroup(lead);
}

MultiTileWorldObject::~MultiTileWorldObject()
{
    // Unlinking comes first so that no remaining part keeps a pointer to this one. The component
    // entry is then cleared because it refers to a member that is about to go.
    Unlink();
    ObjectComponents::SetEntry(*this, ObjectComponents::kMultiTileWord, nullptr);
}

void MultiTileWorldObject::JoinGroup(IMultiTileObject* lead)
{
    // A part named as lead that follows another hands over to its own lead, so that the chain keeps one lead.
    MultiTileWorldObject* target = lead ? lead->GetMultiTileObject()->GetLeadPart() : nullptr;
    // A part that ends up naming itself becomes a lead. The next pointer is reset below without
    // looking at followers, so a part that is already in a chain must go through `Unlink` first.
    mLeadPart = target != this ? target : nullptr;
    mNextPart = nullptr;
    if (!mLeadPart)
        return;
    MultiTileWorldObject* last = mLeadPart;
    while (last->mNextPart)
        last = last->mNextPart;
    last->mNextPart = this;
}

void MultiTileWorldObject::Unlink()
{
    // When the lead of A, B, C goes, B and C are first pointed at B, then B's own lead pointer is
    // emptied, which is what marks it as the new lead. A part that is not the lead is only cut out
    // of the chain. Offsets are left as they are in both cases.
    if (!mLeadPart) {
        MultiTileWorldObject* next = mNextPart;
        for (MultiTileWorldObject* at = next; at; at = at->mNextPart)
            at->mLeadPart = next;
        if (next)
            next->mLeadPart = nullptr;
    } else {
        for (MultiTileWorldObject* at = mLeadPart; at; at = at->mNextPart)
            if (at->mNextPart == this) {
                at->mNextPart = mNextPart;
                break;
            }
    }
    mLeadPart = nullptr;
    mNextPart = nullptr;
}

MultiTileWorldObject* MultiTileFacetOf(const WorldObjectImpl* object)
{
    // Null comes back both for a null object and for one that has no multi-tile component.
    void* facet = object ? ObjectComponents::Get(*object, 3) : nullptr;
    return facet ? static_cast<IMultiTileObject*>(facet)->GetMultiTileObject() : nullptr;
}

// ---- Set-up, reset and repairs --------------------------------------------------------------------------

void MultiTileWorldObject::InitAfterCreate()
{
    WorldObjectImpl::InitAfterCreate();
    // The base offsets come from the definition, so the generic set-up runs first. The placed
    // offsets are not worked out here: they depend on the lead and its facing.
    mBase[0] = BaseXOf(this);
    mBase[1] = BaseYOf(this);
    mBase[2] = GetDefinitionWord(kWordLevelOffset);
}

// Only the offsets are copied; the chain this part belongs to does not change.
void MultiTileWorldObject::CopyOffsetsFrom(const MultiTileWorldObject& other)
{
    for (s32 i = 0; i < 3; ++i) {
        mBase[i] = other.mBase[i];
        mPlaced[i] = other.mPlaced[i];
    }
}

// Works from the base offsets each time, so repeated turns add no drift. With the lead at base (0,
// 0) facing 2, a part at base (1, 0) gets placed offsets (0, 1). The lead itself gets 0, 0, 0, and
// the level difference is not turned.
void MultiTileWorldObject::UpdatePartOffsets()
{
    MultiTileWorldObject* lead = GetLeadPart();
    const s32 direction = lead->GetObjectData(ObjectData::kFieldDirection) & 7;
    for (MultiTileWorldObject* part = lead; part; part = part->mNextPart) {
        part->mPlaced[2] = part->mBase[2] - lead->mBase[2];
        Turn(direction, part->mBase[0] - lead->mBase[0], part->mBase[1] - lead->mBase[1], &part->mPlaced[0],
             &part->mPlaced[1]);
    }
}

void MultiTileWorldObject::ResetState(bool tickNow)
{
    if (mLeadPart) {
        mLeadPart->ResetState(tickNow);
        return;
    }
    // Three passes keep the group consistent: every part is reset, then the offsets are renewed
    // from the lead's direction, and only then do the trees run. A tree that looks at another part
    // of its group therefore finds it already reset.
    for (MultiTileWorldObject* part = this; part; part = part->mNextPart)
        part->WorldObjectImpl::ResetState(tickNow);
    UpdatePartOffsets();
    for (MultiTileWorldObject* part = this; part; part = part->mNextPart) {
        part->RunEventTree(TypeAttributes::kEventReset, 0, nullptr);
        // The immediate tick happens only when the caller asks for it and event suppression is 0.
        // The schedule flags follow, after whatever the trees have changed.
        if (tickNow && ObjectEventSuppressSwitch == 0)
            part->TickTree(0);
        part->UpdateScheduleFlags();
    }
}

void MultiTileWorldObject::AfterLoad(s32 version, bool flag)
{
    WorldObjectImpl::AfterLoad(version, flag);
    // Records before version 58 do not hold the placed level offset.
    if (version < 58)
        UpdatePartOffsets();
    // Neighbours of the same type are joined once more after loading, which also sends each part
    // its connection mask.
    if (IsConnectable())
        JoinAdjacent();
}

void MultiTileWorldObject::SetDataOnAllParts(s32 field, s16 value)
{
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart)
        part->SetObjectData(field, value);
}

// ---- Connections between same-type neighbours ----------------------------------------------------------

void MultiTileWorldObject::JoinAdjacent()
{
    if (!IsOnLot())
        return;
    // The step of 2 visits only the four sides; corner neighbours never join groups, though they
    // do count in the mask of `UpdateConnections`.
    for (s32 direction = 0; direction < 8; direction += 2)
        ForEachNeighbour(*GetPosition(), GetLevel(), direction, [this](WorldObjectImpl* neighbour) {
            if (neighbour->GetObjectType() != GetObjectType())
                return;
            // The neighbour's group takes in this one, so its lead stays. If a second neighbour
            // belongs to yet another group, that group then takes in everything joined so far.
            // Neighbours already in the same group are left alone by `MergeGroups`.
            if (MultiTileWorldObject* part = MultiTileFacetOf(neighbour))
                part->MergeGroups(this);
        });
    UpdateGroupConnections();
}

// `other`'s whole group is appended to this part's group; its parts take this group's lead and direction and
// their offsets from where they stand relative to that lead.
void MultiTileWorldObject::MergeGroups(MultiTileWorldObject* other)
{
    MultiTileWorldObject* lead = GetLeadPart();
    MultiTileWorldObject* joining = other->GetLeadPart();
    // Linking a group to itself would close the chain into a ring, and the walks along it would
    // never end.
    if (lead == joining)
        return;
    MultiTileWorldObject* last = lead;
    while (last->mNextPart)
        last = last->mNextPart;
    last->mNextPart = joining;
    const s16 direction = lead->GetObjectData(ObjectData::kFieldDirection);
    const FinePoint origin = *lead->GetPosition();
    for (MultiTileWorldObject* part = joining; part; part = part->mNextPart) {
        part->mLeadPart = lead;
        part->SetObjectData(ObjectData::kFieldDirection, direction);
        const FinePoint at = *part->GetPosition();
        // The lead's own placed offset is added because it need not be 0: a part that took over
        // from a departed lead keeps its old offsets. With the lead at 56 and offset 2, a part at
        // 72 gets (72 - 56 + 32) >> 4 = 3, in the same frame as the rest of the group.
        part->mPlaced[0] = (at.second - origin.second + 16 * lead->mPlaced[0]) >> 4;
        part->mPlaced[1] = (at.first - origin.first + 16 * lead->mPlaced[1]) >> 4;
        // The base offsets are the placed ones turned back by the shared direction, so a later
        // `UpdatePartOffsets` can turn them forward again. The level offsets stay as they were.
        Turn(-direction, part->mPlaced[0], part->mPlaced[1], &part->mBase[0], &part->mBase[1]);
    }
}

void MultiTileWorldObject::LeaveGroup()
{
    // A remaining member must be picked before `Unlink`, which clears both pointers. When this
    // part leads, the next one is taken, and it becomes the new lead.
    MultiTileWorldObject* other = mLeadPart ? mLeadPart : mNextPart;
    Unlink();
    // The part may still stand on its tile here, but it is out of the chain, so the others no
    // longer count it in their masks. This part then updates too and hears a mask of 0.
    if (other)
        other->UpdateGroupConnections();
    if (IsOnLot())
        UpdateGroupConnections();
}

void MultiTileWorldObject::UpdateGroupConnections()
{
    if (!IsOnLot())
        return;
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart)
        part->UpdateConnections();
}

void MultiTileWorldObject::UpdateConnections()
{
    if (!IsOnLot())
        return;
    u16 mask = 0;
    // Bit k is counted from the part's own facing, so the mask keeps its meaning when the object
    // turns. With facing 2, bit 0 stands for direction 2. Group members at k = 0 and k = 4 give 1
    // + 16 = 17; all eight tiles give 255.
    const s32 facing = GetObjectData(ObjectData::kFieldDirection);
    for (s32 k = 0; k < 8; ++k)
        ForEachNeighbour(*GetPosition(), GetLevel(), k + facing, [this, k, &mask](WorldObjectImpl* neighbour) {
            if (IsSame(neighbour))
                mask = u16(mask | (1u << k));
        });
    s16 arguments[4] = {s16(mask), 0, 0, 0};
    RunEventTree(kEventConnections, 0, arguments);
}

// Any part of the group counts as the same object, whichever part is asked. Both pointers are
// compared as `WorldObject`, the common base.
bool MultiTileWorldObject::IsSame(WorldObject* other)
{
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart)
        if (other == static_cast<WorldObject*>(part))
            return true;
    return false;
}

// ---- Placement of the group ------------------------------------------------------------------------------

FinePoint MultiTileWorldObject::OriginFor(const FinePoint& point) const
{
    // The coordinates cross over: the first takes the y offset, the second the x offset. For
    // placed offsets x 1 and y 2, the point (72, 40) has its origin at (40, 24), and `PartPoint`
    // leads from there back to (72, 40).
    return FinePoint{point.first - 16 * mPlaced[1], point.second - 16 * mPlaced[0]};
}

FinePoint MultiTileWorldObject::PartPoint(const FinePoint& origin) const
{
    return FinePoint{origin.first + 16 * mPlaced[1], origin.second + 16 * mPlaced[0]};
}

void MultiTileWorldObject::TurnGroup(s32 steps)
{
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart)
        part->SetObjectData(ObjectData::kFieldDirection,
                            s16((part->GetObjectData(ObjectData::kFieldDirection) + steps) & 7));
    // The lead's direction decides all placed offsets, so they are renewed after the directions
    // have changed. Turning by -steps brings back the earlier offsets, as the base offsets are
    // untouched.
    UpdatePartOffsets();
}

void MultiTileWorldObject::Rotate(s32 amount)
{
    const FinePoint point = *GetPosition();
    const s32 level = GetLevel();
    // The mask turns a negative amount into the equal forward turn: a step of 2 and an amount of
    // -1 give 6.
    const s32 steps = (GetObjectData(ObjectData::kFieldRotationStep) * amount) & 7;
    if (steps == 0)
        return;
    // Position and level were copied above because this call acts on the object they are read
    // from. A connectable part also leaves its group here, so only that part is turned. Otherwise
    // the whole group turns about this part, whose point stays the same.
    RemoveFromWorld();
    TurnGroup(steps);
    // A turn that does not fit is undone, unless the group is parked off the lot.
    if (!CanPlaceAt(point, level, nullptr, 0) && IsInsideLot(point))
        TurnGroup(-steps);
    if (CanPlaceAt(point, level, nullptr, 0))
        PlaceAt(point, level, nullptr, 0);
}

bool MultiTileWorldObject::CanPlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot)
{
    if (container) {
        gPlacementResult.code = kResultContainer;
        return false;
    }
    // The point belongs to the part that was asked, not to the lead. Going through the origin
    // gives the same result whichever part of the group is asked.
    const FinePoint origin = OriginFor(point);
    const s32 originLevel = level - mPlaced[2];
    if (!IsInsideLot(origin)) {
        gPlacementResult.code = kResultOffLot;
        return false;
    }
    bool failed = false;
    s32 code = 0;
    // The loop goes on after a failure because a later 30 or 31 still replaces the code. Failures
    // of 5, 7 and 30 report 30; 5 and 7 report 5; 30 and then 31 report 31.
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart) {
        if (part->CanPlacePartAt(part->PartPoint(origin), originLevel + part->mPlaced[2], slot))
            continue;
        if (!failed || gPlacementResult.code == 30 || gPlacementResult.code == 31)
            code = gPlacementResult.code;
        failed = true;
    }
    // Tests of later parts may have overwritten the shared result word, so the chosen code is
    // written back at the end.
    if (failed)
        gPlacementResult.code = code;
    return !failed;
}

bool MultiTileWorldObject::CanPlacePartAt(const FinePoint& point, s32 level, s32 slot)
{
    // The qualified call is needed: a plain `CanPlaceAt` would come back to the group test and
    // recurse without end. A derived class can replace this test for single parts while the group
    // loop stays the same.
    return WorldObjectImpl::CanPlaceAt(point, level, nullptr, slot);
}

void MultiTileWorldObject::PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot)
{
    const FinePoint origin = OriginFor(point);
    const s32 originLevel = level - mPlaced[2];
    // Only this part's point decides between placing and removing. The placement tests are not
    // repeated here, so callers that need them run `CanPlaceAt` first, as `Rotate` does.
    const bool onLot = IsInsideLot(point);
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart) {
        if (onLot)
            part->WorldObjectImpl::PlaceAt(part->PartPoint(origin), originLevel + part->mPlaced[2], container, slot);
        else
            part->WorldObjectImpl::RemoveFromWorld();
    }
    PropagateInstanceFlags(GetPresentationInstance());
    // A second pass, so that each tree runs when all parts have reached their new places.
    // Connectable parts look for neighbours after that, since joining reads the new positions.
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart)
        part->RunEventTree(kEventPlacementChanged, 0, nullptr);
    if (IsConnectable())
        JoinAdjacent();
}

void MultiTileWorldObject::RemoveFromWorld()
{
    // A connectable part goes alone; any other part takes its whole group.
    if (IsConnectable())
        LeaveGroup();
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart) {
        // The event runs before its part is taken out, so the tree still finds that part in place.
        // Parts earlier in the chain are already gone by then.
        part->RunEventTree(TypeAttributes::kEventRemoved, 0, nullptr);
        part->WorldObjectImpl::RemoveFromWorld();
    }
}

bool MultiTileWorldObject::CanPlaceOnTile(const FinePoint& point, s32 level, WorldObject*, s32)
{
    const FinePoint origin = mLeadPart ? OriginFor(point) : point;
    const s32 originLevel = mLeadPart ? level - mPlaced[2] : level;
    // All parts must pass, and the first refusal ends the test. The container and slot are
    // ignored, and no result code is chosen among the parts as in `CanPlaceAt`.
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart)
        if (!part->WorldObjectImpl::CanPlaceOnTile(part->PartPoint(origin), originLevel + part->mPlaced[2], nullptr, 0))
            return false;
    return true;
}

void MultiTileWorldObject::EventToPartsAndOccupants(s32 event)
{
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart) {
        part->RunEventTree(event, 0, nullptr);
        // Only objects held directly in a slot hear the event, not what those objects hold in
        // turn. Empty slots are passed over.
        for (s32 slot = 0; slot < part->GetContainerSlotCount(); ++slot)
            if (WorldObject* held = part->GetContainerSlotOccupant(slot))
                held->RunEventTree(event, 0, nullptr);
    }
}

void MultiTileWorldObject::PlaceAndNotify(const FinePoint& point, s32 level, WorldObject* container, s32 slot)
{
    WorldObjectImpl::PlaceAndNotify(point, level, container, slot);
    // The event follows the generic placement, and joining comes last, so the event reaches the
    // group as it was before new neighbours are added.
    EventToPartsAndOccupants(kEventPlacedNotify);
    if (IsConnectable())
        JoinAdjacent();
}

void MultiTileWorldObject::NotifyAndRemove(bool leave)
{
    // Leaving first keeps the event to this part and what it holds. Without `leave`, or for a type
    // that is not connectable, the whole group hears it.
    if (leave && IsConnectable())
        LeaveGroup();
    EventToPartsAndOccupants(kEventRemovedNotify);
    WorldObjectImpl::NotifyAndRemove(false);
}

bool MultiTileWorldObject::CanPickUp()
{
    // One part that refuses holds back the whole group; `CanSell` follows the same rule.
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart)
        if (!part->WorldObjectImpl::CanPickUp())
            return false;
    return true;
}

bool MultiTileWorldObject::CanSell()
{
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart)
        if (!part->WorldObjectImpl::CanSell())
            return false;
    return true;
}

// ---- Queries of the group --------------------------------------------------------------------------------

void MultiTileWorldObject::GetPositionOfLead(FinePoint* out)
{
    // Gives the average position of all parts, not the lead's own: parts at 24 and 40 give 32. The
    // sums are 64-bit so that they cannot overflow, and the count is at least 1 because the chain
    // always holds its lead.
    s64 first = 0, second = 0, count = 0;
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart, ++count) {
        first += part->GetPosition()->first;
        second += part->GetPosition()->second;
    }
    out->first = s32(first / count);
    out->second = s32(second / count);
}

void MultiTileWorldObject::GetTileSpan(s32* x, s32* y)
{
    *x = 1;
    *y = 1;
    // The span is the largest definition offset plus 1 on each axis, and at least 1. Parts at x 0
    // and 1 with y 0 give 2 by 1. It reads the definition rather than `mBase`, which `MergeGroups`
    // rewrites, so joined neighbours do not widen it.
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart) {
        if (BaseXOf(part) + 1 > *x)
            *x = BaseXOf(part) + 1;
        if (BaseYOf(part) + 1 > *y)
            *y = BaseYOf(part) + 1;
    }
}

bool MultiTileWorldObject::HasExtensionFlag() const
{
    const u8* extension =
        gObjectDatabase ? gObjectDatabase->GetDefinitionExtension(GetDefinitionData(), kExtensionFlagByte + 1) : nullptr;
    // The request above asks for one more than the index, so that byte 9 is covered. Without a
    // database or an extension record the flag counts as not set.
    return extension && extension[kExtensionFlagByte] != 0;
}

// A zero or null answer means "none". `generic` has to call the `WorldObjectImpl` version on each
// part: the overridden one would search the group again from there and never end.
template <class Answer, class Generic> Answer MultiTileWorldObject::PresentingAnswer(Answer own, Generic generic)
{
    if (own)
        return own;
    if (!HasExtensionFlag()) {
        // Connectable groups and the two types that draw each part alone answer only for themselves.
        const u32 typeValue =
            (u32(u16(GetDefinitionWord(kWordTypeIdHigh))) << 16) | u16(GetDefinitionWord(kWordTypeIdLow));
        if (IsConnectable())
            return Answer{};
        for (u32 kind : kOwnPresentationTypes)
            if (typeValue == kind)
                return Answer{};
        for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart)
            if (Answer answer = generic(part))
                return answer;
        return Answer{};
    }
    // The flagged types draw a group per index: the first part of the same index answers.
    const s32 index = GetDefinitionWord(kWordGroupIndex);
    // A negative index marks a part that does not look for an answer through the group; only its
    // own, tried at the start, counts.
    if (index < 0)
        return Answer{};
    for (MultiTileWorldObject* part = GetLeadPart(); part; part = part->mNextPart) {
        const s32 partIndex = part->GetDefinitionWord(kWordGroupIndex);
        // A part's index matches with either sign, so a part of index -2 can still answer for
        // index 2.
        if (partIndex != index && -partIndex != index)
            continue;
        if (Answer answer = generic(part))
            return answer;
    }
    return Answer{};
}

s32 MultiTileWorldObject::QueryPresentation(s32 argument)
{
    return PresentingAnswer(WorldObjectImpl::QueryPresentation(argument),
                            [argument](MultiTileWorldObject* part) { return part->WorldObjectImpl::QueryPresentation(argument); });
}

IKinInstance* MultiTileWorldObject::GetPresentationInstance()
{
    return PresentingAnswer(WorldObjectImpl::GetPresentationInstance(),
                            [](MultiTileWorldObject* part) { return part->WorldObjectImpl::GetPresentationInstance(); });
}

// ---- Saved group fields ----------------------------------------------------------------------------------

void MultiTileWorldObject::Stream(Recon* stream, s32 version, bool creating)
{
    WorldObjectImpl::Stream(stream, version, creating);
    // A body the generic record found corrupt stopped short of its end: the bytes that follow are not this
    // part's fields, and the module's record marker skips them with the rest of the record.
    if (IsRecordCorrupt())
        return;
    StreamGroupFields(stream, version);
}

void MultiTileWorldObject::StreamGroupFields(Recon* stream, s32 version)
{
    // The stream works on copies, so saving leaves the part unchanged and loaded values are
    // checked before they reach the fields. The lead is stored as an object id, with 0 for a part
    // that leads.
    s32 placed[3] = {mPlaced[0], mPlaced[1], mPlaced[2]};
    s32 base[3] = {mBase[0], mBase[1], mBase[2]};
    s16 leadId = mLeadPart ? mLeadPart->GetObjectId() : 0;
    stream->StreamLongs(placed, 2);
    // The version decides which fields are in the record, in fixed order. Version 57 holds placed
    // x and y, three base offsets and the lead id, but no placed level. Before 40 the base offsets
    // are absent too, and the part keeps those it has.
    if (version >= 58)
        stream->StreamLongs(&placed[2], 1);
    if (version >= 40)
        stream->StreamLongs(base, 3);
    stream->StreamShorts(&leadId, 1);
    if (stream->GetMode() != Recon::kLoad)
        return;

    for (s32 i = 0; i < 3; ++i) {
        // Offsets from -63 to 63 are kept; 64 becomes 0.
        mPlaced[i] = Bounded(placed[i]);
        if (version >= 40)
            mBase[i] = Bounded(base[i]);
    }
    // The lead was loaded before its parts. A lead that is missing, is this part or already follows it would
    // break the chain: the part then leads a group of its own.
    MultiTileWorldObject* lead = leadId != 0 && stream->GetError() == 0 ? MultiTileFacetOf(FindObjectById(leadId)) : nullptr;
    // `GetLeadPart` gives this part both for itself as a lead and for its followers, so one test
    // covers both cases.
    if (lead && lead->GetLeadPart() == this)
        lead = nullptr;
    // A part already under the right lead keeps its place in the chain; joining again would move
    // it to the end.
    if (lead == GetLeadPart() && mLeadPart)
        return;
    if (lead || mLeadPart) {
        // Unlinking comes first because `JoinGroup` empties the next pointer. Any followers stay
        // together under the next part instead of being cut off. With no lead found, the part ends
        // up alone in its own group.
        Unlink();
        JoinGroup(lead);
    }
}
