// Multi-tile objects: an object larger than one tile is made of several simulation objects, one per tile,
// called parts, that are placed, rotated, picked up, sold and saved as one group.
//
// Every part is a `MultiTileWorldObject`: the generic object (a virtual base) plus the multi-tile interface
// `IMultiTileObject`, which the object's components hand out (kind 3). The parts of a group form a chain:
// the lead is the first part, its lead pointer is empty, every other part points to the lead, and following
// the next parts from the lead visits every part once, in the order they joined.
//
// Each part keeps its base offsets (its x, y and level within the object, in tiles, from its definition)
// and its placed offsets (the same relative to the lead once the lead's facing is applied). A part's fine
// position is the lead origin plus 16 x the placed y offset in the first coordinate and 16 x the placed x
// offset in the second.
//
// Contract:
// - A part made with a lead interface joins the end of that lead's chain; one made without starts its own
//   group. Destroying a part unlinks it first (the next part leads when the lead goes).
// - Placement tests and moves act on the whole group; failures are reported only through the program-wide
//   placement result word (16: a container was given; 1: the origin is off the lot; else the first failing
//   part's code, replaced by a later 30 or 31).
// - A part without a presentation of its own answers with a part of its group: the first that has one,
//   unless the type draws each part alone (connectable types and types 1079 and 1081); a type whose
//   definition's extension record has its flag byte set takes the first part of the same group index
//   (definition word 8, absolute value), and a part with a negative index answers none. Placing a group
//   clears the lifted display bits of the presenting instance and of what its owner holds.
// - Objects of a connectable type (type attribute 8) join same-type neighbours set down beside them and split
//   again when picked up; each part hears (event 8) which of its eight neighbouring tiles hold its group.
// - The saved record is the generic one followed by the group fields (`StreamGroupFields`). Loaded values are
//   bounded: offsets beyond the lot map become 0 and a lead id that names no part, this part or one of its
//   own followers leaves the part leading a group of its own. After a body the generic record found corrupt
//   no group field is read: the part keeps its offsets and its group.
// Application thread only.
#pragma once

#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/objectcomponents.h"

class MultiTileWorldObject;
class Recon;

// The multi-tile interface of a part, one operation a slot.
class IMultiTileObject : public virtual WorldObject {
public:
    virtual void                  InitAfterCreate() = 0;
    virtual IMultiTileObject*     GetLeadPart() = 0;                      // its own when it leads
    virtual IMultiTileObject*     GetNextPart() = 0;                      // null for the last part
    virtual void                  ResetState(bool tickNow) = 0;           // the whole group, from its lead
    virtual void                  UpdatePartOffsets() = 0;
    virtual void                  AfterLoad(s32 version, bool flag) = 0;
    virtual void                  SetDataOnAllParts(s32 field, s16 value) = 0;
    virtual bool                  IsConnectable() = 0;
    virtual void                  JoinAdjacent() = 0;
    virtual void                  LeaveGroup() = 0;
    virtual MultiTileWorldObject* GetMultiTileObject() = 0;
};

class MultiTileWorldObject : public virtual WorldObjectImpl, public IMultiTileObject {
public:
    static constexpr u32 kTypeTag = 0x584D544F;           // 'XMTO'
    // Offsets a loaded record may hold: a part lies within the 64-tile lot map of its lead.
    static constexpr s32 kMaxOffset = 63;

    MultiTileWorldObject(ObjectType* type, IMultiTileObject* lead, ObjectModuleImpl* module);
    ~MultiTileWorldObject() override;

    // ---- IMultiTileObject ----
    void                  InitAfterCreate() override;
    MultiTileWorldObject* GetLeadPart() override { return mLeadPart ? mLeadPart : this; }
    MultiTileWorldObject* GetNextPart() override { return mNextPart; }
    void                  ResetState(bool tickNow) override;
    void                  UpdatePartOffsets() override;
    void                  AfterLoad(s32 version, bool flag) override;
    void                  SetDataOnAllParts(s32 field, s16 value) override;
    bool                  IsConnectable() override { return GetTypeAttribute(8) != 0; }
    void                  JoinAdjacent() override;
    void                  LeaveGroup() override;
    MultiTileWorldObject* GetMultiTileObject() override { return this; }

    // ---- Creation and fire: a group that asks to be set down with its lead on a tile centre ----
    // A tree that creates such a group moves the position to the tile centre, places it and then tells the
    // group that placement ended; fire does not spread over its parts. No group asks by itself: a class of
    // group that needs it answers true.
    virtual bool          WantsCentredPlacement() { return false; }
    virtual void          EndCentredPlacement() {}
    // ---- end creation and fire ----

    // ---- WorldObject operations that act on the group ----
    void     Rotate(s32 amount) override;
    void     RemoveFromWorld() override;
    bool     CanPlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override;
    void     PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override;
    bool     IsSame(WorldObject* other) override;
    bool     CanPlaceOnTile(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override;
    void     PlaceAndNotify(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override;
    bool     CanPickUp() override;
    void     NotifyAndRemove(bool leave) override;
    bool     CanSell() override;
    void     GetPositionOfLead(FinePoint* out) override;
    void     GetTileSpan(s32* x, s32* y) override;
    void     Stream(Recon* stream, s32 version, bool creating) override;
    u32      GetTypeTag() const override { return kTypeTag; }

    // ---- Presentation: a part without one of its own answers with a part of its group ----
    s32           QueryPresentation(s32 argument) override;
    IKinInstance* GetPresentationInstance() override;
    // Whether the definition's extension record has its flag byte (byte 9) set: the parts then stand for
    // their group index, here and in the interactions the registry gathers for a part.
    bool          HasExtensionFlag() const;

    // The group fields of the saved record, after the generic record.
    void     StreamGroupFields(Recon* stream, s32 version);

    // Offsets in tiles: x, y, level.
    const s32* GetBaseOffsets() const { return mBase; }
    const s32* GetPlacedOffsets() const { return mPlaced; }
    bool     IsLead() const { return mLeadPart == nullptr; }
    // Takes the base and placed offsets of another part (a footprint marker part copies the part of the
    // object it outlines, so that the marker covers the object's tiles).
    void     CopyOffsetsFrom(const MultiTileWorldObject& other);

protected:
    // One part's own placement test at its point, without a container: the generic test.
    virtual bool CanPlacePartAt(const FinePoint& point, s32 level, s32 slot);

private:
    void     JoinGroup(IMultiTileObject* lead);     // appended to the end of the lead's chain
    void     Unlink();                             // out of the chain; the next part leads when the lead goes
    void     MergeGroups(MultiTileWorldObject* neighbour);   // this part's group joins the neighbour's
    void     UpdateGroupConnections();             // every part of this part's group
    void     UpdateConnections();                  // event 8 with the mask of neighbouring group members
    void     EventToPartsAndOccupants(s32 event);
    // The lead origin when this part stands at the point: the point less 16 x this part's placed offsets.
    FinePoint OriginFor(const FinePoint& point) const;
    FinePoint PartPoint(const FinePoint& origin) const;   // the origin plus 16 x this part's placed offsets
    void     TurnGroup(s32 steps);                 // data field 1 of every part, then the placed offsets
    // This part's own answer when it has one (not none), else the answer of the part of the group that
    // presents for it; `generic` gives a part's own answer.
    template <class Answer, class Generic> Answer PresentingAnswer(Answer own, Generic generic);

    MultiTileWorldObject* mNextPart = nullptr;
    MultiTileWorldObject* mLeadPart = nullptr;      // null when this part leads
    s32                   mBase[3] = {0, 0, 0};
    s32                   mPlaced[3] = {0, 0, 0};
    ObjectFacet           mPartFacet;
};

// The multi-tile part of an object (from its components), or null.
MultiTileWorldObject* MultiTileFacetOf(const WorldObjectImpl* object);
