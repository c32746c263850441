// The object in a grab or place tool's hand, with its footprint marker.
//
// An object comes into hand by `PickUp` (one standing on the lot, which passes its grab test) or by
// `CreateForPlacement` (a new object of a catalogue entry). While it is held a footprint marker outlines its
// tiles: a group of parts of the footprint tile type (0x437, which shares any tile), one for each part of
// the object, with the object's part offsets, direction and turn step, each flagged 0x80, registered with
// the object module and attached to the lot so that it has a model. The object leaves the hand by `Drop`
// (put down where it stands), `Return` (put back where and as it was picked up) or `Discard` (deleted); the
// marker goes with it.
//
// Every lift, move, turn and deletion of the held object runs with the moving-by-tool flag up, so that the
// room manager writes no walls meanwhile. Failures leave the objects' placement code (`gPlacementResult`)
// as the objects' own tests set it. Application thread only.
#pragma once

#include "base/e_types.h"
#include "interactors/world/interactorobjects.h"
#include "simulator/objects/objectlocation.h"

class MultiTileWorldObject;
class WorldObjectImpl;

class HeldObject {
public:
    static constexpr u32 kMarkerTypeId = 0x437;
    static constexpr u32 kMarkerFlag = 0x80;
    static constexpr u32 kMessageInHand = 222;     // broadcast with the marker lead's id
    static constexpr s32 kLevel = 1;

    static constexpr u32 kSoundPickedUp = 0x66DEDE72;
    static constexpr u32 kSoundDropped = 0x80E1A9CD;
    static constexpr u32 kSoundRotated = 0x735AADB9;
    static constexpr u32 kSoundRefused = 0x6E2778B7;

    HeldObject() = default;
    HeldObject(const HeldObject&) = delete;
    HeldObject& operator=(const HeldObject&) = delete;

    // The lead part of the object with the id comes into hand when it passes its grab test; false (the
    // grab test's code left) otherwise.
    bool  PickUp(s16 id);
    // A new object of the catalogue entry, in the variant, comes into hand (its attribute 0 from the player's
    // selection while the catalogue places a fixed entry); false when one is held already or none was made.
    bool  CreateForPlacement(u32 catalogueId, u8 variant, s32 player);
    bool  Drop();                 // put down on the tile under it: false (refused sound) keeps it in hand
    void  Return();               // back to where and as it was picked up
    bool  Discard();              // deleted; false when the object may not be deleted (it stays where it is)
    void  Rotate(bool clockwise); // a quarter turn, with the marker

    // ---- The per-frame steps of the tool ----------------------------------------------------------------
    void  RemoveFromWorld();                                           // object and marker off their tiles
    // The placement test of the object at the position (moved to its tile centre) with the slot record.
    bool  TestAt(FinePoint* position, InteractorUtil::SlotPlacement* record);
    // The object to the position (into the record's container when it says found) once its move test
    // passes there, then the marker.
    void  MoveTo(const FinePoint& position, const InteractorUtil::SlotPlacement* record);
    void  ShowState(bool valid);                                       // the object's valid or invalid look

    WorldObjectImpl* GetObject() const { return object; }
    MultiTileWorldObject* GetMarker() const { return marker; }
    const FinePoint& GetPickupPosition() const { return pickupPosition; }
    u16   GetPickupDirection() const { return pickupDirection; }
    bool  IsHolding() const { return object != nullptr; }

    // The first direction a quarter turn gives: clockwise d - 2, else d + 2, wrapped to 0..6.
    static s32 TurnedDirection(s32 direction, bool clockwise);

private:
    bool  MakeMarker();                  // a part for each part of the object, not placed yet
    void  PlaceMarker(const FinePoint& at, s32 level);
    void  CopyOffsetsToMarker();
    void  DeleteMarker();
    void  TurnOneStep();

    WorldObjectImpl*      object = nullptr;     // the lead part of a multi-tile object
    MultiTileWorldObject* marker = nullptr;     // the marker group's lead
    FinePoint             pickupPosition = {kParkedFineCoordinate, kParkedFineCoordinate};
    u16                   pickupDirection = 0;
};
