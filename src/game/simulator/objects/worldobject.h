// The interface of every simulation object: the object module, the scheduler, the primitives, autonomy, the
// lot presentation and the user interface all reach an object through it.
//
// Every thing on a lot (furniture, food, doors, stairs, people, simulation controllers) is a simulation
// object. `WorldObject` lists its 164 operations in their fixed slot order and holds no data; its tree-runner
// interface (`ITreeRunner`) is a virtual base, shared with the object's primitive handler. The generic object
// `WorldObjectImpl` implements every operation; the multi-tile part, the door and the person refine some of
// them. `GetImpl` leads from the interface to the object itself.
//
// Contract, for every class:
// - Objects refer to each other by 16-bit id (1-based, 0 none) and look each other up through their owning
//   object module; an operation that looks an object up answers null when the id names no live object.
// - `GetContainerSlot` answers null outside 0 .. `GetContainerSlotCount` - 1. `GetAttribute`,
//   `SetAttribute`, `GetUserSlot` and the default-argument accessors do not check their index: callers stay
//   within the attribute count, the eight default arguments and the routing-slot count.
// - Distances are in tiles (fine units for `GetFineDistanceTo`), computed in 32-bit floats with the same
//   two-step approximate root everywhere.
// - Failures are values (false, null, 0, -1); nothing throws. Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/objects/objectlocation.h"

class Balloon;
class FixedString;
class InteractionTableView;
class ObjectModuleImpl;
class ObjectType;
class QuickDataResFile;
class Recon;
class RefWString;
class RelationshipTable;
class ResourceHolder;
class TableView;
class TileLocation;
class TreeSource;
class TypeAttributes;
class WorldGlobals;
class WorldObjectImpl;

using RelationshipStore = RelationshipTable;

class WorldObject : public virtual ITreeRunner {
public:
    virtual s32              Kill() = 0;                                        // the module's answer
    virtual s32              GetAttributeCount() const = 0;
    virtual f32              GetTravelDistanceTo(WorldObject* other) = 0;
    virtual f32              GetDistanceTo(WorldObject* other) = 0;             // tiles
    virtual f32              GetDistanceToPoint(const FinePoint& point) = 0;    // tiles
    virtual f32              GetWeightedDistanceTo(WorldObject* other) = 0;
    virtual f32              GetFineDistanceTo(WorldObject* other) = 0;         // fine units
    virtual bool             IsPortal() = 0;
    virtual bool             IsPortalWithoutTypeFlag15() = 0;
    virtual bool             IsPortalWithTypeFlag15() = 0;
    virtual Balloon*         GetBalloons() = 0;                                 // the first of the balloon list
    virtual void             SetGroupBits(u32 value) = 0;
    virtual u32              GetGroupBits() const = 0;
    virtual void             SetFlags(u32 mask, bool on) = 0;
    virtual bool             TestFlags(u32 mask) const = 0;                           // any mask bit set
    virtual void             UpdateScheduleFlags() = 0;
    virtual bool             IsFreeStanding() const = 0;
    virtual void             RequestGameEvent(u32 value, s32 kind) = 0;
    virtual bool             HasField51AndIsNotPortal() const = 0;
    virtual WorldObject*     GetHookObject() = 0;
    virtual void             SetAuxiliaryWord(u32 value) = 0;
    virtual void             QueueKill(bool clean) = 0;
    virtual bool             IsEntryEnabled(s32 index) const = 0;
    virtual s64              UpdateWait(s32 operandCode) = 0;                   // 1 over, 2 waiting, -1 nothing to wait for
    virtual bool             TickWait() = 0;                                    // true: the wait is over
    virtual WorldObject*     GetWaitTarget() const = 0;
    virtual void             ClearWaitTarget() = 0;
    virtual u32              GetWaitFlag() const = 0;
    virtual bool             StartWait(s32 operandCode) = 0;                    // false: nothing to wait for
    virtual bool             RunTreeFromSource(TreeSource* source, s16 stackObject, const char* name, s16* arguments) = 0;
    virtual bool             RunOwnTree(const char* name) = 0;
    virtual bool             RunEventTree(s32 event, s16 stackObject, s16* arguments) = 0;
    virtual void             ExpandTokens(RefWString& text, StackFrame* frame, s16* neighborId, ObjectType** type, bool placeholders) = 0;
    virtual void             ReportTreeError(s16 code) = 0;                     // also the primitive handler's
    virtual void             ReportTreeAssert() = 0;
    virtual void             Rotate(s32 steps) = 0;
    virtual void             RemoveFromWorld() = 0;
    virtual bool             CanPlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) = 0;
    virtual void             PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) = 0;
    virtual bool             IsSame(WorldObject* other) = 0;
    virtual bool             CanPlaceOnTile(const FinePoint& point, s32 level, WorldObject* container, s32 slot) = 0;
    virtual void             PlaceAndNotify(const FinePoint& point, s32 level, WorldObject* container, s32 slot) = 0;
    virtual bool             CanPickUp() = 0;
    virtual void             NotifyAndRemove(bool leave) = 0;
    virtual bool             CanSell() = 0;
    // The stored float pair is the object's explicit position (tile x, tile y as the lot draws it, the lot
    // origin included) where it stands off its tile; the object model's placement takes it over the tile.
    virtual bool             GetStoredPair(f32* a, f32* b) const = 0;                 // the set flag
    virtual void             SetStoredPair(f32 a, f32 b) = 0;
    virtual void             PeekStoredPair(f32* a, f32* b) const = 0;
    virtual void             ClearStoredPair() = 0;
    virtual bool             FindFreeTileNear(const FreeTileSearch& search, FinePoint* out) = 0;
    virtual void             ArrangeObjects(s32 mode, s16 idA, const FinePoint& point, s32 level, s16 idB) = 0;
    virtual void             GetLocationFields(FinePoint* point, s32* level, s16* slot, u32* containerHandle, s32* onFloor) = 0;
    virtual bool             IsOnLot() const = 0;
    virtual bool             CheckPlacementLimits(const LocationRecord& location, s32 level) = 0;
    virtual void             ComputeFootprint(const FinePoint& point, FineRect* out) = 0;
    virtual void             OnPositionChanged() = 0;
    virtual TypeAttributes*  GetTypeAttributes() = 0;
    virtual s16              GetTypeAttribute(s32 n) = 0;                       // the tree of event n, 0 none
    virtual void             SetLevel(s32 level) = 0;
    virtual bool             IsDataField8Bit5Set() const = 0;
    virtual void             SetObjectData(s32 field, s16 value) = 0;
    virtual s16*             SetDefaultArgument(s32 index, s16 value) = 0;
    virtual void             SetAttribute(s32 index, s16 value) = 0;
    virtual u32              GetZero() const = 0;
    virtual void             DoNothing65() = 0;
    virtual WorldObject*     GetGroupLeadOrSelf() = 0;
    virtual s16              GetTypeDefinitionWord61() const = 0;
    virtual ResourceHolder*  GetResourceHolder() = 0;
    virtual bool             IsDataField60Set() const = 0;
    virtual bool             IsScheduleBit1Set() const = 0;
    virtual void             SetScheduleBit1(bool on) = 0;
    virtual s16              GetSleepTicks() const = 0;
    virtual void             SetSleepTicks(s16 ticks) = 0;
    virtual void             WakeInModule() = 0;
    virtual FineRect*        GetFootprint() = 0;
    virtual s16              GetObjectData(s32 field) const = 0;
    virtual bool             IsObjectDataSet(s32 field) const = 0;
    virtual s16              GetDefaultArgument(s32 index) const = 0;
    virtual s16              GetAttribute(s32 index) const = 0;
    virtual ObjectModuleImpl* GetOwnerModule() const = 0;
    virtual TableView*       GetTypeTable129() = 0;
    virtual TableView*       GetTypeTable130() = 0;
    virtual bool             TestWord46OrField8Bit10() const = 0;
    virtual s32              GetWallSideMask() const = 0;
    virtual bool             IsCategory14() const = 0;
    virtual s32              GetContainerSlotCount() const = 0;
    virtual BalloonRecordC*   GetContainerSlot(s32 index) = 0;
    virtual WorldObject*     GetContainerSlotOccupant(s32 index) = 0;
    virtual f32              GetSlotHeight(s32 index) = 0;
    virtual WorldObject*     GetContainer() = 0;
    virtual bool             IsInContainer() const = 0;
    virtual s16              GetContainerId() const = 0;
    virtual s16              GetContainerSlotIndex() const = 0;
    virtual void             RestartOccupants() = 0;
    virtual WorldObject*     GetRecordZeroOccupant() = 0;
    virtual WorldObject*     GetHolder() = 0;
    virtual u16              GetRoomId() const = 0;
    virtual const u8*        GetDefinitionData() const = 0;                           // the big-endian definition words
    virtual s16              GetCategory() const = 0;
    virtual void             GetCategoryName(char* out) const = 0;
    virtual s16              GetObjectId() const = 0;
    virtual void             SetPosition(const FinePoint& point, s32 level) = 0;
    virtual void             GetPositionCopy(FinePoint* out) const = 0;
    virtual FinePoint*       GetPosition() = 0;
    virtual void             GetPositionOfLead(FinePoint* out) = 0;
    virtual s32              GetLevel() const = 0;
    virtual void             GetTileLocation(TileLocation* out) const = 0;
    virtual InteractionTableView* GetTypeExtraResource() = 0;
    virtual ObjectType*      GetObjectType() const = 0;
    virtual ObjectType*      GetObjectTypeAlias() const = 0;
    virtual TreeSource*      GetTypeTreeSource() const = 0;
    virtual QuickDataResFile* GetTypeResource() = 0;
    virtual s32              GetFootprintSize() = 0;
    virtual bool             IsMultiTile() const = 0;
    virtual s16              GetDataField8() const = 0;
    virtual s16              GetDataField13() const = 0;
    virtual RelationshipStore* GetRelationshipStore() = 0;
    virtual WorldObject*     FindObjectAtTile(const FinePoint& point, s32 level, bool preferFlagged) = 0;
    virtual s32              GetUserSlotCount() const = 0;
    virtual RoutingSlot*  GetUserSlot(s32 index) = 0;
    virtual s32              GetValue() = 0;
    virtual s16              GetDataField49() const = 0;
    virtual WorldGlobals*    GetWorldGlobals() = 0;
    virtual void             GetDisplayName(FixedString* out) = 0;
    virtual s32              GetAgeMinutes() = 0;
    virtual bool             HasFreeExtraEntry() = 0;
    virtual s16              GetTypeDefinitionWord69() const = 0;
    virtual bool             IsTypeKind6() const = 0;
    virtual bool             HasWallPlacementBits() = 0;
    virtual bool             IsDataField40Bit10Set() const = 0;
    virtual s16              GetDataField51() const = 0;
    virtual s16              GetDataField16() const = 0;
    virtual bool             IsSelectable() = 0;
    virtual bool             HasInteractions() const = 0;
    virtual bool             IsDataField15Set() const = 0;
    virtual bool             IsDataField39Positive() const = 0;
    virtual bool             IsDataField8Bit9Set() const = 0;
    virtual bool             IsDataField40Bit5Set() const = 0;
    virtual bool             IsDataField8Bit11Set() const = 0;
    virtual bool             IsDataField8Bit14Set() const = 0;
    virtual bool             SetDataField8Bit14(bool on) = 0;
    virtual bool             IsDataField8Bit2Set() const = 0;
    virtual bool             TestField8Bits() const = 0;
    virtual bool             HasTypeAttribute26() = 0;
    virtual WorldObject*     FindObjectById(s16 id) = 0;
    virtual WorldObject*     GetNextObject() = 0;
    virtual WorldObject*     GetFirstObject() = 0;
    virtual u32              GetRotatedMask() const = 0;
    virtual bool             IsPerson() const = 0;
    virtual bool             IsCategory12() const = 0;
    virtual u8               GetDataField55Byte() const = 0;
    virtual u8               SetDataField55(s16 value) = 0;                     // the low byte it had
    virtual bool             IsWholeObjectOnLot() = 0;
    virtual void             GetTileSpan(s32* x, s32* y) = 0;
    virtual bool             TakeChanged() = 0;
    virtual void             MarkChanged() = 0;
    virtual void             Stream(Recon* stream, s32 version, bool creating) = 0;
    virtual u32              GetTypeTag() const = 0;                                  // four characters, first in the high byte
    virtual void             StreamContainerSlots(Recon* stream, s32 version) = 0;
    virtual void             StreamPosition(Recon* stream, s32 version) = 0;
    virtual void             DoNothing161() = 0;
    virtual const char*      GetTypeWord5() const = 0;
    virtual s32              GetDebugName(char* out, s32 capacity) = 0;         // the length written
    virtual WorldObjectImpl* GetImpl() = 0;
};
