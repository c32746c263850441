// The grab and place tools of build and buy mode, and the base they share.
//
// `GrabModeInteractor` (tool kind 2) picks up an object standing on the lot, carries it, turns it, puts it
// down elsewhere or back, or hands it to the tool's owner to be sold or stored. `PlaceModeInteractor` (kind
// 6) puts a newly bought catalogue object into the hand, turns and places it, and after each placement asks
// its owner whether another of the same entry follows. The owner (the buy/build catalogue screen or the
// handheld's inventory screen) activates a tool with an enter record of its kind and hears every outcome
// through the record's listener; prices, funds, dialogs and texts are the owner's.
//
// The base (`GrabPlaceInteractor`) moves the cursor with the main stick, relative to the player's camera;
// while an object is held it keeps the object (with its footprint marker, `HeldObject`) on the tile under the
// cursor, shown valid or invalid by the placement test; while nothing is held it lights the objects under
// the cursor that may be picked up and eases the cursor's height onto the nearest of them. It draws the
// plain cursor (two models in the marker tint) only while nothing is held.
//
// What the tools read and change of the game beyond the objects goes through `ObjectToolWorld`.
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "interactors/interactor.h"
#include "interactors/interactorutil.h"
#include "objecttools/heldobject.h"

class IKinInstance;

// The tools' events (their owner's listener is called with the event's address; the tool reads `result`
// after the call).
class GrabPlaceEvent : public InteractorEvent {
public:
    static constexpr s32 kDropped = 0;
    static constexpr s32 kPutBack = 1;
    static constexpr s32 kTakeAway = 2;
    static constexpr s32 kLeave = 3;

    GrabPlaceEvent(s32 kind, WorldObjectImpl* object = nullptr) : InteractorEvent(kind, 0), object(object) {}

    WorldObjectImpl* object;
    u32 result = 0;        // set nonzero by the owner to accept
};

class PurchaseEvent : public InteractorEvent {
public:
    static constexpr s32 kBought = 0;
    static constexpr s32 kCancelled = 3;

    PurchaseEvent(s32 kind, u32 catalogueId = 0) : InteractorEvent(kind, 0), catalogueId(catalogueId) {}

    u32 result = 0;        // bought: nonzero brings another object of the entry into hand
    u32 catalogueId;
};

// The grab tool's enter record.
class GrabModeEnterParams : public InteractorEnterParams {
public:
    GrabModeEnterParams() : InteractorEnterParams(2, 0) {}

    s16 objectId = 0;      // an object to take into hand at once; 0 none
    u32 usePosition = 0;   // nonzero: the cursor starts at (x, y, z)
    f32 x = 0.0f;
    f32 y = 0.0f;
    f32 z = 0.0f;
};

// The place tool's enter record.
class PlaceModeEnterParams : public InteractorEnterParams {
public:
    PlaceModeEnterParams() : InteractorEnterParams(6, 0) {}

    u32 catalogueId = 0;
    u8  variant = 0;
    u32 keepDirection = 0; // nonzero: the new object faces `direction`
    s16 direction = 0;
    u32 cancellable = 0;   // nonzero: the purchase may be cancelled
};

class GrabPlaceInteractor : public Interactor {
public:
    static constexpr u32 kFootModel = 0x8BC514D2;     // on the floor under the cursor
    static constexpr u32 kPointerModel = 0x4EBB9687;  // half a tile above the cursor's height
    static constexpr f32 kPointerLift = 0.5f;
    static constexpr f32 kNoPick = 3.4e38f;
    static constexpr f32 kQueryTop = 10.0f;           // the pick box runs from the floor to this height
    static constexpr u32 kHighlightPlayer0 = 1;
    static constexpr u32 kHighlightOthers = 8;
    static constexpr s32 kFieldNotPickable = 34;
    static constexpr s32 kFieldContainerId = 26;
    static constexpr s32 kFieldStructural = 16;
    static constexpr s32 kWordLeadOffsets = 11;        // definition word: the lead part's offsets, first coordinate high byte

    // The tool of the kind, bound to the player's controller under the input name once its visuals are
    // attached.
    GrabPlaceInteractor(s32 kind, const char* inputName);

    void  AttachVisuals() override;
    void  DetachVisuals() override;
    void  Enter(const InteractorEnterParams& params) override;
    void  Exit() override;
    void  Update(f32 dt) override;
    void  UpdateHighlights(const std::vector<IKinInstance*>& models) override;
    void  OnCommandReleased(s32 command) override;
    void  OnAnalog(s32 command, f32 value) override;
    void  ConsiderPickCandidate(WorldObjectImpl* candidate) override;   // by its model's bounds
    void  QueueVisuals(CursorVisuals* visuals) override;
    void  DrawVisuals(CursorVisuals* visuals) override;

    void  SetShowCursor(u32 flag) { showCursor = flag; }
    u32   GetShowCursor() const { return showCursor; }
    HeldObject& GetHeld() { return held; }
    void  DiscardHeld();                              // the held object deleted, the cursor shown
    const f32* GetPickTarget() const { return pickTarget; }
    f32   GetPickDistance() const { return pickDistance; }
    s32   GetKind() const { return kind; }
    const char* GetInputName() const { return inputName; }

    // A candidate's bounds {min x, min y, min z, max x, max y, max z}: the nearest horizontal box centre
    // sets the pick target (ties keep the first); only while the plain cursor shows.
    void  ConsiderPickBounds(const f32 bounds[6]);

protected:
    void  NotifyListener(InteractorEvent& event) const;
    // The turn commands (5 clockwise, 6 counter-clockwise) turn the held object; false for other commands.
    bool  TurnHeld(s32 command);
    // The cursor kept so that the held object lies within the lot, then the object and marker moved to the
    // tile under it, shown valid or invalid.
    void  FollowCursor();
    void  KeepHeldOnLot();

    HeldObject held;
    f32   pickTarget[3] = {0.0f, 0.0f, 0.0f};
    f32   pickDistance = kNoPick;
    u32   showCursor = 1;
    InteractorEnterParams params;
    const char* inputName = nullptr;

private:
    s32   kind;
    const char* kindInputName;
};

class GrabModeInteractor : public GrabPlaceInteractor {
public:
    static constexpr const char* kInputName = "Interactor-Grabmode";

    GrabModeInteractor();

    void  Enter(const InteractorEnterParams& params) override;
    void  OnCommandPressed(s32 command, f32 value) override;
    // The HUD menu's pick list chose an object.
    void  ChooseTarget(s16 objectId) override { PickUpById(objectId); }

    void  PickUpById(s16 id);
    const GrabModeEnterParams& GetRecord() const { return record; }

private:
    void  PickUpAtCursor();
    void  TakeAway();

    GrabModeEnterParams record;
};

class PlaceModeInteractor : public GrabPlaceInteractor {
public:
    static constexpr const char* kInputName = "Interactor-Placemode";
    static constexpr s16 kBoughtFromCatalogue = 0x4000;   // data field 8

    PlaceModeInteractor();

    void  Enter(const InteractorEnterParams& params) override;
    void  OnCommandPressed(s32 command, f32 value) override;

    void  BeginPlacing(const PlaceModeEnterParams* params);
    const PlaceModeEnterParams& GetRecord() const { return record; }

private:
    void  Place();
    void  CancelPurchase();

    PlaceModeEnterParams record;
};

// The tool of kind 2 or 6; null for other kinds.
Interactor* MakeObjectTool(s32 kind);
