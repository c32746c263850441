// The object in a grab or place tool's hand (see objecttools/heldobject.h).
#include "objecttools/heldobject.h"

#include "characters/kininstance.h"
#include "objecttools/objecttoolworld.h"
#include "simulator/core/messagelistener.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objects/multitileworldobject.h"
#include "simulator/objects/objectdata.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/registryselection.h"

namespace {

// Keeps one world object in a tool's hand, with a marker that outlines its footprint part by part.
// PickUp and CreateForPlacement fill the hand and refuse when it is full; Drop, Return and Discard
// empty it and delete the marker. While it is held, the tool lifts the object off its tiles, tests
// the new spot, moves it there and shows the outcome, in that order. Object and marker have to
// stay in step in position, facing and part offsets, so most of the methods act on both.
constexpr s32 kNoSlot = -1;
constexpr s32 kMaxTurnSteps = 8;
constexpr s32 kFieldDirection = ObjectData::kFieldDirection;
constexpr s32 kFieldTurnStep = ObjectData::kFieldRotationStep;

using InteractorUtil::MovingByTool;
using InteractorUtil::SlotPlacement;

WorldObjectImpl* ContainerOf(const SlotPlacement* record)
{
    // A null result means the object goes on the tile itself, and callers then pass kNoSlot
    // instead of the record's slot.
    if (!record || !record->found || !gObjectModule)
        return nullptr;
    return gObjectModule->GetObjectById(record->container);
}

// Every object held in a slot of the object (every part's slots for a group), itself left out.
template <class Visit> void ForEachSlotOccupant(WorldObjectImpl* object, Visit visit)
{
    auto slots = [&](WorldObjectImpl* part) {
        for (s32 i = 0; i < part->GetContainerSlotCount(); ++i)
            if (WorldObjectImpl* occupant = part->GetContainerSlotOccupant(i); occupant && occupant != part)
                visit(occupant);
    };
    if (MultiTileWorldObject* group = object->IsMultiTile() ? MultiTileFacetOf(object) : nullptr) {
        for (MultiTileWorldObject* part = group->GetLeadPart(); part; part = part->GetNextPart())
            slots(part);
        return;
    }
    slots(object);
}

} // namespace

s32 HeldObject::TurnedDirection(s32 direction, bool clockwise)
{
    // Sides are the even directions 0 to 6 and clockwise counts down. Clockwise from 0 gives -2,
    // which wraps to 6; counter-clockwise from 6 gives 8, which wraps to 0.
    const s32 d = clockwise ? direction - 2 : direction + 2;
    if (d < 0)
        return 6;
    if (d > 6)
        return 0;
    return d;
}

// ---- Into the hand -----------------------------------------------------------------------------------------

bool HeldObject::PickUp(s16 id)
{
    // The id may belong to any part of a group; the lead is what gets held.
    WorldObjectImpl* lead = InteractorUtil::GetLeadObject(gObjectModule ? gObjectModule->GetObjectById(id) : nullptr);
    if (!lead || object || !lead->CanPickUp())
        return false;
    // Set before MakeMarker, which does nothing without an object. Position and direction are
    // saved while the object still stands in its place, because Return puts it back from them.
    object = lead;
    pickupPosition = *lead->GetPosition();
    pickupDirection = u16(lead->GetObjectData(kFieldDirection));
    MakeMarker();
    {
        // A single object and what it holds hear that they are taken (entry 12) before they leave the tiles.
        MovingByTool moving;
        if (lead->IsMultiTile())
            lead->RemoveFromWorld();
        else
            lead->NotifyAndRemove(false);
    }
    PlaceMarker(pickupPosition, kLevel);
    if (marker)
        MessageListener::Broadcast(kMessageInHand, u32(marker->GetObjectId()));
    InteractorUtil::RefreshAfterObjectChange(object);
    return true;
}

bool HeldObject::CreateForPlacement(u32 catalogueId, u8 variant, s32 player)
{
    if (object)
        return false;
    // The objects have no catalogue variants yet: every new object shows its type's own look.
    (void)variant;
    WorldObjectImpl* made = InteractorUtil::GetLeadObject(InteractorUtil::CreateObjectOfType(catalogueId));
    if (!made)
        return false;
    // As in PickUp, the object has to be set before the marker is made from its parts and facing.
    object = made;
    pickupPosition = *made->GetPosition();
    pickupDirection = u16(made->GetObjectData(kFieldDirection));
    MakeMarker();
    PlaceMarker(pickupPosition, kLevel);
    if (marker)
        MessageListener::Broadcast(kMessageInHand, u32(marker->GetObjectId()));
    ObjectToolWorld& world = ObjectToolWorld::Get();
    if (world.HasCatalogue() && world.PlacesFixedEntry())
        made->SetAttribute(0, world.SelectionValue(player));
    InteractorUtil::RefreshWallsIfStructural(made);
    return object != nullptr;
}

// ---- The footprint marker ----------------------------------------------------------------------------------

bool HeldObject::MakeMarker()
{
    // Without the marker's type the object is still held and can be moved, but Rotate does
    // nothing, since it needs the marker.
    ObjectType* type = gObjectDatabase ? gObjectDatabase->FindTypeById(kMarkerTypeId) : nullptr;
    if (!type || !gObjectModule || !object)
        return false;
    MultiTileWorldObject* group = object->IsMultiTile() ? MultiTileFacetOf(object) : nullptr;
    MultiTileWorldObject* outlined = group ? group->GetLeadPart() : nullptr;
    const s16 direction = object->GetObjectData(kFieldDirection);
    const s16 step = object->GetObjectData(kFieldTurnStep);
    // The body runs at least once, so a single object gets one marker part and a group of three
    // gets three, each with the offsets of the part it outlines.
    do {
        // Made by the object module's maker of group parts, chained after the previous marker part.
        WorldObjectImpl* made = gObjectModule->CreateObject(type, marker);
        MultiTileWorldObject* part = MultiTileFacetOf(made);
        // A part that did not enter the object module is deleted directly, and the loop ends.
        // Parts made before it stay as a shorter marker.
        if (!part || gObjectModule->InsertObject(made, 0) == 0) {
            delete made;
            break;
        }
        made->InitAfterCreate();
        RegistrySelection::AttachObjectToLot(made);
        if (!marker)
            marker = part;
        if (outlined)
            part->CopyOffsetsFrom(*outlined);
        // The marker turns with the object: the same facing and the same step.
        part->SetObjectData(kFieldDirection, direction);
        part->SetObjectData(kFieldTurnStep, step);
        part->SetFlags(kMarkerFlag, true);
        outlined = outlined ? outlined->GetNextPart() : nullptr;
    } while (outlined);
    return marker != nullptr;
}

void HeldObject::PlaceMarker(const FinePoint& at, s32 level)
{
    if (!marker)
        return;
    MovingByTool moving;
    // If the spot is refused, the marker is left as it is, off the lot when it was lifted
    // beforehand.
    if (marker->CanPlaceAt(at, level, nullptr, kNoSlot))
        marker->PlaceAt(at, level, nullptr, kNoSlot);
}

void HeldObject::CopyOffsetsToMarker()
{
    MultiTileWorldObject* group = object && object->IsMultiTile() ? MultiTileFacetOf(object) : nullptr;
    if (!group || !marker)
        return;
    MultiTileWorldObject* part = marker->GetLeadPart();
    // Both chains are walked together and the shorter one ends the loop, which covers a marker
    // that was cut short when it was made.
    for (MultiTileWorldObject* at = group->GetLeadPart(); at && part; at = at->GetNextPart(), part = part->GetNextPart())
        part->CopyOffsetsFrom(*at);
}

void HeldObject::DeleteMarker()
{
    if (marker && gObjectModule)
        gObjectModule->KillObject(marker->GetObjectId());
    marker = nullptr;
}

// ---- Out of the hand ---------------------------------------------------------------------------------------

bool HeldObject::Drop()
{
    ObjectToolWorld& world = ObjectToolWorld::Get();
    // A refusal changes nothing: object and marker stay in the hand. On success the object remains
    // in the world and just the hold on it is given up.
    if (!object || !InteractorUtil::PutDownInPlace(object)) {
        world.PlaySound(kSoundRefused);
        return false;
    }
    object = nullptr;
    DeleteMarker();
    world.PlaySound(kSoundDropped);
    return true;
}

void HeldObject::Return()
{
    if (!object)
        return;
    {
        MovingByTool moving;
        // Turned back first, so that the test and the part offsets below work with the facing the
        // object had when it was taken.
        InteractorUtil::TurnObjectTo(pickupDirection, object);
    }
    // The test is of an object off its tiles (one standing on the lot never passes it), so it is lifted
    // first.
    RemoveFromWorld();
    SlotPlacement record;
    // The test gets a copy because it takes the point by address; the object itself goes back to
    // the saved position.
    FinePoint at = pickupPosition;
    // The test is run for the slot it records as much as for its answer. The object is put back
    // even when it fails; the answer just decides whether the part offsets are updated.
    const bool passed = InteractorUtil::CanPlace(object, &at, &record);
    if (passed && object->IsMultiTile())
        if (MultiTileWorldObject* group = MultiTileFacetOf(object))
            group->UpdatePartOffsets();
    WorldObjectImpl* container = ContainerOf(&record);
    {
        MovingByTool moving;
        object->PlaceAt(pickupPosition, kLevel, container, container ? record.slot : kNoSlot);
    }
    InteractorUtil::RefreshAfterObjectChange(object);
    InteractorUtil::SetObjectModelsState(object, true);
    DeleteMarker();
    object = nullptr;
}

bool HeldObject::Discard()
{
    bool deleted = false;
    // With an empty hand this returns false, but a leftover marker is still deleted.
    if (object) {
        MovingByTool moving;
        deleted = InteractorUtil::DeleteObject(object);
    }
    object = nullptr;
    DeleteMarker();
    return deleted;
}

// ---- Turning -----------------------------------------------------------------------------------------------

void HeldObject::TurnOneStep()
{
    // Both pointers are used unchecked, so the caller has to make sure that object and marker
    // exist. Single objects in the slots turn along; multi-tile ones keep their facing.
    object->Rotate(1);
    marker->Rotate(1);
    ForEachSlotOccupant(object, [](WorldObjectImpl* held) {
        if (!held->IsMultiTile())
            held->Rotate(1);
    });
}

void HeldObject::Rotate(bool clockwise)
{
    if (!object || !marker)
        return;
    ObjectToolWorld& world = ObjectToolWorld::Get();
    world.PlaySound(kSoundRotated);
    const s32 d = TurnedDirection(object->GetObjectData(kFieldDirection), clockwise);
    if (marker->GetObjectData(kFieldDirection) == d)
        return;
    // Copied by value because the object is about to leave its tiles, and both the test and the
    // marker need the old spot.
    const FinePoint remembered = *object->GetPosition();
    {
        MovingByTool moving;
        RemoveFromWorld();
        // Both senses use the same Rotate(1), so the target facing is what ends the loop. The
        // limit of 8 stops it if the marker does not reach that facing.
        for (s32 step = 0; step < kMaxTurnSteps && marker->GetObjectData(kFieldDirection) != d; ++step)
            TurnOneStep();
        SlotPlacement record;
        record.turn = world.TurnsIntoSlot(object->GetObjectType()) ? 1 : 0;
        FinePoint at = remembered;
        // If the turned object does not fit, it stays off its tiles for now, and the next
        // FollowCursor tries again at the cursor's tile.
        if (InteractorUtil::CanPlace(object, &at, &record)) {
            WorldObjectImpl* container = ContainerOf(&record);
            object->PlaceAt(at, kLevel, container, container ? record.slot : kNoSlot);
            if (MultiTileWorldObject* group = object->IsMultiTile() ? MultiTileFacetOf(object) : nullptr)
                group->UpdatePartOffsets();
        }
    }
    // The marker returns to the remembered spot even when the object could not. Its offsets are
    // copied afterwards, because the turn may have changed those of the group.
    PlaceMarker(remembered, object->GetLevel());
    CopyOffsetsToMarker();
    if (IKinInstance* model = object->GetPresentationInstance())
        model->NotifyMoved();
}

// ---- The per-frame steps -----------------------------------------------------------------------------------

void HeldObject::RemoveFromWorld()
{
    MovingByTool moving;
    // The lot checks let this be called repeatedly, as Rotate and FollowCursor do, without
    // removing something already lifted.
    if (object && object->IsOnLot())
        object->RemoveFromWorld();
    if (marker && marker->IsOnLot())
        marker->RemoveFromWorld();
}

bool HeldObject::TestAt(FinePoint* position, SlotPlacement* record)
{
    return InteractorUtil::CanPlace(object, position, record);
}

void HeldObject::MoveTo(const FinePoint& position, const SlotPlacement* record)
{
    if (!object)
        return;
    WorldObjectImpl* container = ContainerOf(record);
    const s32 slot = container ? record->slot : kNoSlot;
    // This check is separate from TestAt: an object that failed the tool's test can still be moved
    // here and shown as invalid. If this check refuses too, the object is not placed, but the
    // marker still tries to follow.
    if (object->CanPlaceAt(position, kLevel, container, slot)) {
        MovingByTool moving;
        object->PlaceAt(position, kLevel, container, slot);
    }
    PlaceMarker(position, kLevel);
}

void HeldObject::ShowState(bool valid) { InteractorUtil::SetObjectModelsState(object, valid); }
