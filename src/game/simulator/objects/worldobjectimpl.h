// The generic simulation object: the one class that implements every operation of `WorldObject`.
//
// The object module makes a `WorldObjectImpl` for every object that is not a person, a door or a multi-tile
// part, and those classes take it as a virtual base, so its fields and operations are in every simulation
// object. It is its own tree runner (`TreeRunner`, whose primitive-handler operations it provides) and shares
// the one tree-runner interface with `WorldObject`; the most derived class builds the virtual bases once,
// passing the object type and the owning module down.
//
// Contract:
// - An object is made with its type and module (both may be null in tests: definition words then read 0 and
//   module lookups find nothing) and gets its id from the module. It holds a use of its type while it lives.
// - Its 72 data fields are an `ObjectData` block (`GetObjectData`, `SetObjectData`); a write the block
//   ignores changes nothing.
// - Distances use the two-step root of `ApproximateRoot` in 32-bit floats, never the library root, so that
//   every caller sees the same value for the same points.
// - A wait for another object keeps the awaited object, a 32-bit timer advanced by 1/60 a step and a flag;
//   the wait ends when the timer reaches 3.0 or the two objects wait for each other.
// - Tree runs on request (`RunTreeFromSource`, `RunOwnTree`, `RunEventTree`) go through the runner's
//   immediate run and answer its result; a missing tree answers false.
// - The life cycle (set-up, reset, restart, repairs after a load, destruction, age and value) is
//   worldobjectimpl_lifecycle.cpp; a restart always ends a tree error, with or without a main tree.
// - The saved record (`Stream`, worldobjectimpl_stream.cpp) is read from every record version 0 to 97; a
//   record it cannot take is marked corrupt (`IsRecordCorrupt`) and left to the module's record marker.
// - A few operations keep a provisional behaviour (worldobjectimpl_pending.cpp), listed at the end of the
//   class.
// Application thread only.
#pragma once

#include <vector>

#include "simulator/objects/objectdata.h"
#include "simulator/objects/operandbytes.h"
#include "simulator/objects/typeattributes.h"
#include "simulator/objects/worldobject.h"
#include "balloons/balloon.h"

class Action;
class IKinInstance;
class IKinInstanceFlags;
class PersonKin;
class ResFile;
class TreeContext;

// A presentation that shows a drawn instance: an update request refreshes the instance, the
// object-animation primitive plays through the instance's answer, and the camera frames the instance's parts
// and draw matrix (worldobjectimpl_presentation.cpp).
class InstancePresentation : public TreePresentation {
public:
    void RefreshModel() override;
    PrimitiveAnimation* GetPrimitiveAnimation() override;
    const ERModel*  GetPart(u32 slot) override;
    const EMatrix4* GetTransformMatrix() override;
};

class WorldObjectImpl : public virtual WorldObject, public virtual TreeRunner {
public:
    // Bits of the flag word.
    static constexpr u32 kGroupBits = 0x1F;               // SetGroupBits
    static constexpr u32 kFlagRemoving = 0x40;            // Restart takes the object away without a reset
    static constexpr u32 kFlagStarted = 0x80;             // set by the module once the object is made or loaded
    static constexpr u32 kFlagTreeError = 0x100;
    static constexpr u32 kFlagConstructed = 0x200;
    static constexpr u32 kFlagQueuedForKill = 0x1000;

    static constexpr s32 kDefaultArgumentCount = 8;       // the temps
    static constexpr u32 kTempCount = kDefaultArgumentCount;
    // A motive rate as the trees give it, divided by both for the change a step.
    static constexpr f32 kTicksPerSecond = 60.0f;
    static constexpr f32 kStepsPerSecond = 30.0f;
    static constexpr s32 kNoSlot = -1;                    // placement in no container slot
    static constexpr s32 kDefaultAttributeCount = 8;      // when definition word 58 is 0
    static constexpr u32 kTypeTag = 0x584F424A;           // 'XOBJ'
    static constexpr f32 kWaitStep = 1.0f / 60.0f;
    static constexpr f32 kWaitLimit = 3.0f;
    static constexpr s32 kPersonFootprint = 6;            // fine units

    // Categories (definition word 9).
    static constexpr s16 kCategoryPerson = 2;
    static constexpr s16 kCategorySimulation = 7;
    static constexpr s16 kCategoryPortal = 8;

    explicit WorldObjectImpl(ObjectType* type = nullptr, ObjectModuleImpl* module = nullptr);
    ~WorldObjectImpl() override;
    WorldObjectImpl(const WorldObjectImpl&) = delete;
    WorldObjectImpl& operator=(const WorldObjectImpl&) = delete;

    // The distance of a squared length v: 0 for v <= 0, else g = v x 0.05 + 1 improved twice by
    // g = (g + v / g) / 2, all in 32-bit floats.
    static f32 ApproximateRoot(f32 v);

    // ---- Own operations, in slot order ----
    virtual WorldObjectImpl* GetSelf();
    virtual bool             PushTreeOn(WorldObject* other, const s16* arguments, s16 treeId);
    virtual void             Restart(s32 mode);
    virtual void             InitAfterCreate();
    virtual void             ResetState(bool tickNow);
    virtual void             AfterLoad(s32 version, bool flag);
    virtual void             BeforeSave();

    // ---- WorldObject ----
    s32              Kill() override;
    s32              GetAttributeCount() const override { return mAttributeCount; }
    f32              GetTravelDistanceTo(WorldObject* other) override;
    f32              GetDistanceTo(WorldObject* other) override;
    f32              GetDistanceToPoint(const FinePoint& point) override;
    f32              GetWeightedDistanceTo(WorldObject* other) override;
    f32              GetFineDistanceTo(WorldObject* other) override;
    bool             IsPortal() override;
    bool             IsPortalWithoutTypeFlag15() override;
    bool             IsPortalWithTypeFlag15() override;
    Balloon*         GetBalloons() override { return mBalloons.data(); }
    Balloon*         GetFirstBalloon() { return mBalloons.empty() ? nullptr : &mBalloons.front(); }   // null: none
    void             SetGroupBits(u32 value) override;
    u32              GetGroupBits() const override { return mFlags & kGroupBits; }
    void             SetFlags(u32 mask, bool on) override;
    bool             TestFlags(u32 mask) const override { return (mFlags & mask) != 0; }
    void             UpdateScheduleFlags() override;
    bool             IsFreeStanding() const override { return !IsInContainer(); }
    void             RequestGameEvent(u32 value, s32 kind) override;
    bool             HasField51AndIsNotPortal() const override;
    WorldObject*     GetHookObject() override { return nullptr; }
    void             SetAuxiliaryWord(u32 value) override { mSpareWords[1] = value; }
    void             QueueKill(bool clean) override;
    bool             IsEntryEnabled(s32 index) const override;
    s64              UpdateWait(s32 operandCode) override;
    bool             TickWait() override;
    WorldObject*     GetWaitTarget() const override { return mAwaited; }
    void             ClearWaitTarget() override { mAwaited = nullptr; }
    u32              GetWaitFlag() const override { return mWaiting; }
    bool             StartWait(s32 operandCode) override;
    bool             RunTreeFromSource(TreeSource* source, s16 stackObject, const char* name, s16* arguments) override;
    bool             RunOwnTree(const char* name) override;
    bool             RunEventTree(s32 event, s16 stackObject, s16* arguments) override;
    void             ExpandTokens(RefWString& text, StackFrame* frame, s16* neighborId, ObjectType** type, bool placeholders) override;
    void             ReportTreeError(s16 code) override;
    void             ReportTreeAssert() override;
    void             Rotate(s32 steps) override;
    void             RemoveFromWorld() override;
    bool             CanPlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override;
    void             PlaceAt(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override;
    bool             IsSame(WorldObject* other) override { return other == this; }
    bool             CanPlaceOnTile(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override;
    void             PlaceAndNotify(const FinePoint& point, s32 level, WorldObject* container, s32 slot) override;
    bool             CanPickUp() override;
    void             NotifyAndRemove(bool leave) override;
    bool             CanSell() override;
    bool             GetStoredPair(f32* a, f32* b) const override;
    void             SetStoredPair(f32 a, f32 b) override;
    void             PeekStoredPair(f32* a, f32* b) const override;
    void             ClearStoredPair() override { mPairSet = 0; }
    bool             FindFreeTileNear(const FreeTileSearch& search, FinePoint* out) override;
    void             ArrangeObjects(s32 mode, s16 idA, const FinePoint& point, s32 level, s16 idB) override;
    void             GetLocationFields(FinePoint* point, s32* level, s16* slot, u32* containerHandle, s32* onFloor) override;
    bool             IsOnLot() const override;
    bool             CheckPlacementLimits(const LocationRecord& location, s32 level) override;
    void             ComputeFootprint(const FinePoint& point, FineRect* out) override;
    void             OnPositionChanged() override {}
    TypeAttributes*  GetTypeAttributes() override { return &mTypeAttributes; }
    s16              GetTypeAttribute(s32 n) override;
    void             SetLevel(s32 level) override { mLevel = level; }
    bool             IsDataField8Bit5Set() const override { return HasFieldBits(8, 0x20); }
    void             SetObjectData(s32 field, s16 value) override { mData.Set(field, value); }
    s16*             SetDefaultArgument(s32 index, s16 value) override;
    void             SetAttribute(s32 index, s16 value) override { mAttributes[index] = value; }
    u32              GetZero() const override { return 0; }
    void             DoNothing65() override {}
    WorldObject*     GetGroupLeadOrSelf() override;
    s16              GetTypeDefinitionWord61() const override;
    ResourceHolder*  GetResourceHolder() override;
    bool             IsDataField60Set() const override { return GetObjectData(60) != 0; }
    bool             IsScheduleBit1Set() const override;
    void             SetScheduleBit1(bool on) override;
    s16              GetSleepTicks() const override;
    void             SetSleepTicks(s16 ticks) override;
    void             WakeInModule() override;
    FineRect*        GetFootprint() override { return &mFootprint; }
    s16              GetObjectData(s32 field) const override { return mData.Get(field); }
    bool             IsObjectDataSet(s32 field) const override { return mData.Has(field); }
    s16              GetDefaultArgument(s32 index) const override { return mDefaultArguments[index]; }
    s16              GetAttribute(s32 index) const override { return mAttributes[index]; }
    ObjectModuleImpl* GetOwnerModule() const override { return mOwner; }
    TableView*       GetTypeTable129() override;
    TableView*       GetTypeTable130() override;
    bool             TestWord46OrField8Bit10() const override;
    s32              GetWallSideMask() const override;
    bool             IsCategory14() const override { return GetCategory() == 14; }
    s32              GetContainerSlotCount() const override;
    BalloonRecordC*   GetContainerSlot(s32 index) override;
    WorldObjectImpl* GetContainerSlotOccupant(s32 index) override;
    f32              GetSlotHeight(s32 index) override;
    WorldObjectImpl* GetContainer() override;
    bool             IsInContainer() const override { return GetContainerId() != 0; }
    s16              GetContainerId() const override { return GetObjectData(26); }
    s16              GetContainerSlotIndex() const override;
    void             RestartOccupants() override;
    WorldObjectImpl* GetRecordZeroOccupant() override;
    WorldObjectImpl* GetHolder() override;
    u16              GetRoomId() const override { return u16(GetObjectData(29)); }
    const u8*        GetDefinitionData() const override { return mDefinition; }
    s16              GetCategory() const override { return GetDefinitionWord(kWordCategory); }
    void             GetCategoryName(char* out) const override;
    s16              GetObjectId() const override { return mId; }
    void             SetPosition(const FinePoint& point, s32 level) override;
    void             GetPositionCopy(FinePoint* out) const override { *out = mPosition; }
    FinePoint*       GetPosition() override { return &mPosition; }
    void             GetPositionOfLead(FinePoint* out) override { *out = mPosition; }
    s32              GetLevel() const override { return mLevel; }
    void             GetTileLocation(TileLocation* out) const override;
    InteractionTableView* GetTypeExtraResource() override;
    ObjectType*      GetObjectType() const override { return mType; }
    ObjectType*      GetObjectTypeAlias() const override { return mType; }
    TreeSource*      GetTypeTreeSource() const override;
    QuickDataResFile* GetTypeResource() override;
    s32              GetFootprintSize() override;
    bool             IsMultiTile() const override { return GetDefinitionWord(kWordGroup) != 0; }
    s16              GetDataField8() const override { return GetObjectData(8); }
    s16              GetDataField13() const override { return GetObjectData(13); }
    RelationshipStore* GetRelationshipStore() override { return mRelationships; }
    WorldObjectImpl* FindObjectAtTile(const FinePoint& point, s32 level, bool preferFlagged) override;
    s32              GetUserSlotCount() const override { return s32(mRoutingSlots.size()); }
    RoutingSlot*  GetUserSlot(s32 index) override { return &mRoutingSlots[size_t(index)]; }
    s32              GetValue() override;
    s16              GetDataField49() const override { return GetObjectData(49); }
    WorldGlobals*    GetWorldGlobals() override;
    void             GetDisplayName(FixedString* out) override;
    s32              GetAgeMinutes() override;
    bool             HasFreeExtraEntry() override;
    s16              GetTypeDefinitionWord69() const override { return GetDefinitionWord(kWordTileKind); }
    bool             IsTypeKind6() const override { return GetTypeDefinitionWord69() == 6; }
    bool             HasWallPlacementBits() override;
    bool             IsDataField40Bit10Set() const override { return HasFieldBits(40, 0x400); }
    s16              GetDataField51() const override { return GetObjectData(51); }
    s16              GetDataField16() const override { return GetObjectData(16); }
    bool             IsSelectable() override;
    bool             HasInteractions() const override;
    bool             IsDataField15Set() const override { return GetObjectData(15) != 0; }
    bool             IsDataField39Positive() const override { return GetObjectData(39) > 0; }
    bool             IsDataField8Bit9Set() const override { return HasFieldBits(8, 0x200); }
    bool             IsDataField40Bit5Set() const override { return HasFieldBits(40, 0x20); }
    bool             IsDataField8Bit11Set() const override { return HasFieldBits(8, 0x800); }
    bool             IsDataField8Bit14Set() const override { return HasFieldBits(8, 0x4000); }
    bool             SetDataField8Bit14(bool on) override;
    bool             IsDataField8Bit2Set() const override { return HasFieldBits(8, 0x4); }
    bool             TestField8Bits() const override;
    bool             HasTypeAttribute26() override { return GetTypeAttribute(26) != 0; }
    WorldObjectImpl* FindObjectById(s16 id) override;
    WorldObjectImpl* GetNextObject() override { return mNext; }
    WorldObjectImpl* GetFirstObject() override;
    u32              GetRotatedMask() const override;
    bool             IsPerson() const override { return GetCategory() == kCategoryPerson; }
    bool             IsCategory12() const override { return GetCategory() == 12; }
    u8               GetDataField55Byte() const override { return u8(GetObjectData(55)); }
    u8               SetDataField55(s16 value) override;
    bool             IsWholeObjectOnLot() override;
    void             GetTileSpan(s32* x, s32* y) override;
    bool             TakeChanged() override;
    void             MarkChanged() override { mChanged = 1; }
    void             Stream(Recon* stream, s32 version, bool creating) override;
    u32              GetTypeTag() const override { return kTypeTag; }
    void             StreamContainerSlots(Recon* stream, s32 version) override;
    void             StreamPosition(Recon* stream, s32 version) override;
    void             DoNothing161() override {}
    const char*      GetTypeWord5() const override;
    s32              GetDebugName(char* out, s32 capacity) override;
    WorldObjectImpl* GetImpl() override { return this; }

    // ---- Tree runner and primitive handler ----
    s32              RunTick(u32 tick) override;          // the object's tick (TickTree)
    void             OnFramePopped() override {}
    s32              ResumeFrame(StackFrame* frame) override { return StepFrom(frame); }
    s32              TickTree(u32 tick) { return RunTick(tick); }

    // ==== Primitive dispatch and operand access (primitivedispatch.cpp, operands.cpp) ====================
    // The dispatcher runs the handler of an opcode; an opcode the generic object does not handle (the
    // person's own, those whose primitives are not built yet, any outside 0 to 67) is tree error 5.
    // Primitives read and write 16-bit values through operands (scope, value); the stack object is the
    // object named by the top frame. `ResolveOperand` answers 1 with the value (and, when the scope has one,
    // the 16-bit cell that holds it; for a motive scope, when asked, the motive's float), or -1 after a tree
    // error in the common way (code stored and reported, the value output untouched). A null location means
    // the caller only reads. `WriteOperand` stores a new value through the cell a resolve of the same
    // operand found; data fields (scopes 3 and 4) go through `ObjectData::Set`, whose cell then replaces the
    // location; scope 42 accepts any write and stores nothing; every other scope, and a cell-less global,
    // neighbourhood value or neighbour field, is error 9. Nothing here throws or allocates.
    enum OperandScope : s32 {
        kScopeMyAttribute = 0, kScopeStackAttribute = 1, kScopeMyField = 3, kScopeStackField = 4,
        kScopeGlobal = 6, kScopeLiteral = 7, kScopeTemp = 8, kScopeArgument = 9, kScopeStackObjectId = 10,
        kScopeIndirectTemp = 11, kScopeAdvertRange = 12, kScopeStackTemp = 13, kScopeMyMotive = 14,
        kScopeStackMotive = 15, kScopeStackSlotOccupant = 16, kScopeStackMotiveByTemp = 17,
        kScopeMyPersonData = 18, kScopeStackPersonData = 19, kScopeMySlotOccupant = 20,
        kScopeStackDefinition = 21, kScopeStackAttributeByArgument = 22, kScopeRoom = 23,
        kScopeNeighborValue = 24, kScopeLocal = 25, kScopeCodedConstant = 26, kScopeStackArray = 27,
        kScopeAdvertCode = 28, kScopeAdvertBase = 29, kScopeMyPersonDataByTemp = 30,
        kScopeStackPersonDataByTemp = 31, kScopeNeighborPersonData = 32, kScopeCareer = 33,
        kScopeNeighborhoodWord = 34, kScopeStackTypeFlag = 35, kScopeMyTypeArray = 36,
        kScopeStackTypeArray = 37, kScopeNeighborDefinition = 38, kScopeZero = 39, kScopeHouseholdFlagA = 40,
        kScopeHouseholdFlagB = 41, kScopeDiscard = 42, kScopePersonRecordNine = 43,
        kScopePersonRecordZero = 44, kScopeConstant = 45, kScopeNeighborField = 46, kScopeActionQueue = 47,
    };
    // Tree error codes of the operands and the dispatcher.
    enum OperandError : s16 {
        kErrorTemp = 2, kErrorOpcode = 5, kErrorAttribute = 6, kErrorField = 7, kErrorIndex = 8,
        kErrorScope = 9, kErrorStackObject = 10, kErrorStackObjectValue = 15, kErrorNoStackObject = 21,
        kErrorMotive = 26, kErrorSlot = 27, kErrorNotPerson = 28, kErrorPersonData = 33,
        kErrorDefinition = 35, kErrorRoomMissing = 40, kErrorRoomValue = 41, kErrorConstant = 47,
        kErrorArray = 50, kErrorNeighbor = 56, kErrorCareer = 58, kErrorCareerValue = 59,
        kErrorNeighborhoodIndex = 61, kErrorGlobal = 64, kErrorTypeArray = 65,
    };
    s64              ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) override;
    // Word 0 the sound resource's id; the high byte of word 2 flags (0xFF none; 0x02 the stack object's).
    s64              PrimPlaySound(StackFrame* frame, const s16 operands[4]);
    s64              PrimKillSounds(StackFrame* frame, const s16 operands[4]);   // word 0 nonzero: the stack object's
    s64              ResolveOperand(s32 scope, s32 value, s16** location, f32** motive, s16* out, u32* extra);
    s64              GetOperand(s32 scope, s32 value, s16** location, f32** motive, s16* out);
    s64              WriteOperand(s32 scope, s32 value, s16** location, s16 newValue);
    // The short operand code c: 0 my data field 11; 1 the stack object id; 2..9 temps 0..7; 10..17 locals
    // 0..7; 18..25 arguments 0..7; any other c the literal c - 126.
    static void      DecodeShortOperand(u32 code, s16* scope, s16* value);
    static s32       RoundToNearest(f64 value);           // halves away from zero
    WorldObjectImpl* GetStackObject();                    // the top frame's stack object, or null

private:
    struct OperandCell {
        s16  error = 0;
        s16* cell = nullptr;
        s16  value = 0;
        f32* motive = nullptr;
    };
    OperandCell      ResolveCell(s32 scope, s32 value, bool wantMotive);

public:
    // ==== End of primitive dispatch and operand access ================================================

    // ==== Expression primitive (primitives/expression.cpp) =============================================
    // Operand words 0 and 1 the left and right values; operand bytes 5 the operator (0 to 17), 6 and 7 the
    // left and right scopes. Answers the test of a comparison or bit test, true after a write, or -1 after
    // tree error 1 (operator), 13 (bit number above 16), 19 (left side not writable) or 38 (division or
    // modulo by zero), or an operand's own error.
    s64              PrimExpression(StackFrame* frame, const s16 operands[4]);
    // ==== End of expression primitive ==================================================================

    // ==== Waiting, random numbers, breakpoints and update requests (primitives/idleupdate.cpp) ==========
    // kIdle: word 0 the index of the frame argument that counts the ticks down; an object that may sleep
    // (`CanSleep`) is put to sleep in the scheduler for all but the last tick, any other counts the argument
    // down itself; yield until the count is spent, then true. Error 8: the index is not an argument.
    s64              PrimIdle(StackFrame* frame, const s16 operands[4]);
    // kRandom: words 0, 1 the destination (value, scope), 2, 3 the range; writes a draw modulo the range.
    // Error 4: range 0; error 19: a destination with neither a 16-bit cell nor a motive.
    s64              PrimRandom(StackFrame* frame, const s16 operands[4]);
    // kTreeBreak: reads the operand of words 0, 1 (value, scope) and answers true; it changes nothing.
    s64              PrimTreeBreak(StackFrame* frame, const s16 operands[4]);
    // kUpdate: word 0 the target (0 me, 1 the stack object), word 1 what to refresh: 0 nothing, 1 message
    // 238 with the target's id, 2 its room's score, 3 its model, 4 the lot worth. Error 3: a word outside
    // those values; error 21: no stack object.
    s64              PrimUpdate(StackFrame* frame, const s16 operands[4]);
    // True when the scheduler may skip the object while it idles: not a person, data field 25 clear and no
    // route goal in progress.
    bool             CanSleep();
    // Whether a route towards one of the object's goals is in progress, which keeps it awake while idling.
    // The generic object has none.
    virtual bool     HasActiveRouteGoal() const { return false; }
    // ==== End of waiting, random numbers, breakpoints and update requests ==============================

    // ==== Distance, direction and object checks (primitives/objectchecks.cpp) ==========================
    // The measured object of kDistanceTo and kDirectionTo is the one an operand names (by default my data
    // field 11, my own id); the other end is always the stack object.
    // kDistanceTo: word 0 the destination temp (error 2 from 8 up); word 1 bit 0x100 take the measured
    // object from the operand (scope = low byte of word 1, value = word 2), bit 0x200 measure in fine units
    // instead of tiles. The temp gets the distance truncated, or -1 when either object is missing.
    s64              PrimDistanceTo(StackFrame* frame, const s16 operands[4]);
    // kDirectionTo: words 0, 1 the destination (value, scope); word 2 high-byte bit 0x01 take the measured
    // object from the operand (scope = low byte of word 2, value = word 3). Writes the direction 0..7 from
    // the measured object to the stack object. Error 23: no measured object; error 21: no stack object.
    s64              PrimDirectionTo(StackFrame* frame, const s16 operands[4]);
    // kCheckObject: words 0, 1 the object id (value, scope), word 2 the question: 0 a player directs it, 1
    // it exists, 2 it is a person, 3 a neighbour has that id, 4 temp 0 := how many of its neighbour's
    // relationships fall in kind temp 0 (error 20 unless temp 0 is 1 to 9). Any other question: false.
    s64              PrimCheckObject(StackFrame* frame, const s16 operands[4]);
    // Opcode 54: true in a one-player game with the camera accessory connected.
    s64              PrimAccessoryQuery(StackFrame* frame, const s16 operands[4]);
    // The direction 0..7 of a step (da, db) in the two fine coordinates; 3 for no step.
    static s32       DirectionOfStep(s64 da, s64 db);
    // Whether a player has the person selected and directs it with an idle cursor tool (interactor kind 0).
    static bool      IsDirectedByAPlayer(const WorldObjectImpl* person);
    // ==== End of distance, direction and object checks =================================================

    // ---- Object creation and fire (primitives/objectcreation.cpp, primitives/fire.cpp) ----
    s64              PrimCreateObject(StackFrame* frame, const s16 operands[4]);    // opcode 42
    s64              PrimPreloadObject(StackFrame* frame, const s16 operands[4]);   // opcode 51: 2 while loading
    s64              PrimDropOnto(StackFrame* frame, const s16 operands[4]);        // opcode 43
    s64              PrimBurn(StackFrame* frame, const s16 operands[4]);            // opcode 9
    // A person's spot when its own is refused: the first tile around the position's tile, on the lot, whose
    // corner takes the object (tried (0, -1), (0, 1), (-1, 0), (1, 0), (-1, -1), (1, 1), (1, -1), (-1, 1)).
    static bool      PlaceNearby(WorldObjectImpl* object, FinePoint* position, s32 level, WorldObject* container, s32 slot);
    // One fire object at the centre of the object's tile and level; false without object or type, when a
    // fire is already on the tile or when the fire cannot be placed there (it is deleted again).
    static bool      SpawnFireAt(WorldObjectImpl* object, ObjectType* fireType);
    static constexpr u32 kFireTypeId = 0x24C95F99;
    // Whether the object can burn: it is flammable (data field 40 flag 0x20), as the fire primitive reads it.
    virtual bool     CanBurn() const { return IsDataField40Bit5Set(); }
    // A fire of the type at the object (SpawnFireAt): no second fire where one burns; true when one was placed.
    bool             SetOnFire(ObjectType* fireType) { return SpawnFireAt(this, fireType); }

    // ==== Location search (primitives/locationsearch.cpp) ===============================================
    // kFindGoodLocation: puts the stack object (the target) somewhere on the lot or takes it out. Word 0 high
    // byte the method (0 and 7-255 nearest free tile, 1 remove, 2 face the anchor, 3 and 4 along or across
    // the reference's facing, 5 aligned with the reference's group, 6 random tile), low byte the local that
    // holds the reference object's id; word 1 high byte flags (0x01 a reference object gives the start point
    // and level, else tile (1, 1)'s corner on level 1; 0x02 tiles that hold an object may be used; 0x04
    // usable tiles only). True when placed (or removed), false when no spot passed its test; -1 after error
    // 21 (no target or no target lead), 23 (the local names no object), 52 (local index out of range), 62
    // (method 3, 4 or 5 without a reference, or no reference lead) or 83 (method 2 cannot reach the facing).
    s64              PrimFindGoodLocation(StackFrame* frame, const s16 operands[4]);
    // ==== End of location search =======================================================================

    // ==== Object iteration and functional search (primitives/objectsearch.cpp) ===========================
    // kSetToNext: reads an id from the target (the stack object id; word 2 high-byte flag 0x80: the operand of
    // scope = low byte of word 2, value = low byte of word 3) and stores the next item of the kind in bits 0-3
    // of word 2's high byte: 0 object of the list, 1 person, 2 object that is no person, 3 part of the
    // current object's group (wrapping), 4 object in id order of the type whose 32-bit id words 0 (high) and
    // 1 hold, 5 neighbour id, 6 object whose data field 59 is the frame's argument 0, 7 neighbour of the type
    // of words 0-1, 8 object on the current object's tile (wrapping), 9 object on a tile beside the centre
    // object (named by the local in word 3's high byte) in its room, 10 career id, 11 entry of the
    // neighbourhood's id list (wrapping), 12 object on the lot. Flag 0x40 keeps whole objects on the lot
    // (kinds 0, 2, 3, 4, 6, 8, 9). True when it stored an item; false at the end, for kinds 1, 3, 4, 5 and
    // 7 after storing 0. Errors: 8 (kind 6 without arguments, kind 9 local out of range), 10 (no centre
    // object), 19 (a target without a 16-bit cell), 30 (kinds 13 to 15).
    s64              PrimSetToNext(StackFrame* frame, const s16 operands[4]);
    // kFindFunctionalObject: among the live objects whose type has a tree for function word 0 (and whose
    // data field 25 is not above 0 and field 8 lacks bit 0x200), the best by rating (the function's rating
    // field, 50 for function 8, put in my data field 66, which the entry's guard tree may change or zero)
    // less 3 per tile of distance, at least 1; the first in list order on a tie. It becomes the frame's stack
    // object: true; false when none or for a function without a rating. A tree error while a guard runs (which
    // may have restarted me) ends the search: -1.
    s64              PrimFindFunctionalObject(StackFrame* frame, const s16 operands[4]);
    // ==== End of object iteration and functional search ================================================

    // ==== Tree calls (primitives/treecalls.cpp) ==========================================================
    // All three work on the frame's stack object (error 21 without one).
    // kCallNamedTree: word 0 the id of a string table of tree names, word 1 its file (1 the global file, 2
    // the semi-global and 3 the private file of the frame's tree source; any other value the running tree's
    // scope: a private tree looks in the private file, then the semi-global one, a semi-global tree the other
    // way round), word 2 high byte the name's entry, low byte the mode: 0 run the tree at once here, 1 run it
    // at once on the stack object, 2 push it here and answer 3, and on the node's next run the called tree's
    // result. The tree is the stack object's type's tree of that name; no name or no tree answers false.
    // Errors: 44 no name and no table in the last file looked at; 45 a bad file selection, a missing file or
    // a bad mode.
    s64              PrimCallNamedTree(StackFrame* frame, const s16 operands[4]);
    // kCallFunctionalTree: word 0 the function 0 to 14, whose entry of the stack object's tree table is
    // pushed here (answer 3; the runner branches on its return). Any other function, an entry without a
    // tree or a failed push answers false.
    s64              PrimCallFunctionalTree(StackFrame* frame, const s16 operands[4]);
    // The entry of a type's tree table that holds the tree of function 0 to 14; -1 for any other function.
    static s32       FunctionTreeEntry(s32 function);
    // kPushAction: queues an interaction of an offering object for the stack object, which must be a person
    // (error 28). Word 0 high byte the interaction (flag 0x40: the temp that holds it, error 2 above 7), low
    // byte the argument (flag 0x02: local) that holds the offering object's id (error 8 or 52 out of range,
    // 23 no such object, 31 no interaction table, 22 no such interaction); word 1 high byte the priority
    // (0 inherited: 1, or a running person's own data field 33; 1, 2, 3 give 100, 2, 50; any other error
    // 46), low byte flags (0x01 the icon object from the local in word 2's high byte, 0x04, 0x08, 0x10, 0x20
    // set action flags 0x02, 0x40, 0x20, 0x8000). A front action for a person running nothing is error 76.
    // True when the person's queue took the action.
    s64              PrimPushAction(StackFrame* frame, const s16 operands[4]);
    // The target's side of a chosen action (the interaction menu's choice, handed on by the player's cursor
    // tool): an action whose target is this object and whose performer is a person goes to that person's
    // queue under the queue's own rules (Person::QueueAction). False for an action aimed at another object,
    // one performed by no person, and one the queue refuses.
    bool             SubmitAction(const Action& action);
    enum TreeCallError : s16 {
        kErrorNoOfferingObject = 23, kErrorNoInteraction = 22, kErrorNoInteractionTable = 31,
        kErrorNoTreeNames = 44, kErrorTreeCall = 45, kErrorPriorityMode = 46, kErrorLocalIndex = 52,
        kErrorFrontWhileIdle = 76,
    };
    // ==== End of tree calls ============================================================================

    // ==== Camera control (primitives/cameracontrol.cpp) ==================================================
    // kCameraControl: drives the lot camera of the player whose selection my link record's person is (else
    // player 0) through that player's camera director. Operand bytes: 0 the command (0 cut, 1 move, 2 stop,
    // 3 hand back), 1 the shot in a two-player game (0: byte 3), 2 the framing (0 none, 1-8 a corner of my
    // model's box, 9 my model's frame, 10+ the named frame node of string table 401, each on the stack
    // object's tile and direction instead under flag A 0x10), 3 the shot (entry of table 402), 4 flags A,
    // 5 the speed, 6 flags B, 7 the camera's animation state + 2. Yields while a shot's camera animation loads
    // and while the director moves; true when the shot is over, false when refused; -1 after error 21 (flag
    // A 0x10 without a stack object).
    s64              PrimCameraControl(StackFrame* frame, const s16 operands[4]);
    // ==== End of camera control =========================================================================

    // ==== Relationships (primitives/relationships.cpp) ===================================================
    // The parties by mode: 0 me and the stack object, 1 the stack object and me, 2 the stack object and the
    // other id, 3 the other id and the stack object (the first keeps the table, the second is the key). Two
    // people use their neighbour records' tables keyed by neighbour id; other objects the first one's own
    // table keyed by object id; neighbour mode (flag 0x02) takes the ids as neighbour ids. A key with no
    // value at the index grows to it (new values 0), or the answer is false with flag 0x01. Errors: 21 a
    // party missing or a mode above 3, 28 neighbour mode 0 or 1 from an object that is no person.
    // kRelationship: word 0 high byte 0 read, else write; low byte the index; word 1 high byte the argument
    // that receives or gives the value (error 8 out of range), low byte the mode, the other id argument 0;
    // word 2 high byte the flags.
    s64              PrimRelationship(StackFrame* frame, const s16 operands[4]);
    // kRelationship2: word 0 high byte the index, low byte the mode; word 1 high byte the flags (0x04
    // write), low byte the local that holds the other id (error 52 out of range); words 2 (high byte) and 3
    // the value's operand (error 19 for a read into one without a cell). Index 2 between people: error 87.
    s64              PrimRelationship2(StackFrame* frame, const s16 operands[4]);
    // ==== End of relationships =========================================================================

    // ==== Money, type, motive and door tests (primitives/questions.cpp) ==================================
    // kBudget: word 0 high byte the amount's source (0 literal, 1 argument, 2 local, else the scope in the
    // low byte), word 1 its value; word 2 flags 0x01 test only, 0x02 income; word 3 high byte the ledger
    // category (error 57 from 9). True when the amount is income or within the funds (pending included);
    // unless testing, the household then pays it (funds capped at 999999). False otherwise, nothing paid.
    s64              PrimBudget(StackFrame* frame, const s16 operands[4]);
    // kTestObjectType: words 0 (high half) and 1 a type id; words 2 and 3 (high byte) the object's id
    // operand (error 23 no object). True when the object's type, or its type's definition record, answers
    // that id; false for another or no type.
    s64              PrimTestObjectType(StackFrame* frame, const s16 operands[4]);
    // kFind5WorstMotives: word 2 whose motives (1 the stack object's, 2 nobody's, else mine; error 10
    // without a person), word 3 below 3 (error 30). Temps 0 to 4 := the five lowest of motives 5, 6, 7,
    // 8, 9, 13, 14 and 15, lowest first.
    s64              PrimFind5WorstMotives(StackFrame* frame, const s16 operands[4]);
    // Opcode 19, the door test: word 0 and word 1 (high byte) the door's id operand; word 1 low byte the
    // people it looks at (1 not a player's own, 2 a player's own, 3 one a player directs, else all); temp 0
    // the distance limit in fine units (0: 28). True when a person in one of the door's two rooms stands
    // within the limit and 30 degrees of the door's axis and faces the door within 30 degrees, or stands
    // closer than 6 to its centre. False for an object that is no portal, a door without its other part, or
    // when the search meets a person whose person data 74 has flag 0x4 first. No such object: -1 without
    // an error code, which stops the tick.
    s64              PrimMakeNewCharacter(StackFrame* frame, const s16 operands[4]);
    // ==== End of money, type, motive and door tests ====================================================

    // ==== Memory (primitives/memory.cpp) =========================================================
    // kMemory: one of the eight memories 0..7 of a pair of neighbours (A's view of B). Word 0 high byte the
    // operation (0 read, 1 set, 2 raise, 3 lower, both limited to 0..7, 4 find the first memory at 7, any
    // other nothing), low byte the pair (0 me and the stack object, 1 the reverse, 2 the stack object and
    // local L, 3 the reverse; L the local in word 2's high byte); word 1 high byte the index (flag 0x01: the
    // temp that holds it), low byte flags (0x02: the pair are neighbour ids, not person objects); word 2 low
    // byte and word 3 the value operand (scope, value), which a read and a find write. Errors: 2 index temp
    // 8 or more; 19 a read or find into an operand without a 16-bit location; 20 index 8 or more (not for a
    // find), a set above 7 or below 0, a pair above 3; 21 no stack object or no object named by L; 28 a
    // missing person; 52 L not below the frame's local count.
    s64              PrimMemory(StackFrame* frame, const s16 operands[4]);
    // ==== End of memory ================================================================================

    // ==== HUD (primitives/hud.cpp) =======================================================================
    // Each reads operand A (scope byte 2, value word 0) and operand B (scope byte 6, value word 2). Without
    // a HUD each answers false at once, and an operand that cannot be resolved gives false after its error.
    // kHUDCreate: byte 3 the mode (error 75 for 0), B the sub-mode; I must be a person (error 28), the own
    // character of player 0, or of player 1 in a two-player game (else false); sets the HUD's mode for that
    // player and writes the player into A (error 19 without a 16-bit location).
    s64              PrimHUDCreate(StackFrame* frame, const s16 operands[4]);
    // kHUDAddItem: byte 3 the item, byte 7 the mode: 0 write the item into B (error 19 without a location),
    // 1 nothing, 2 bar B's range from temps 0 and 1 (error 75 for a bar above 5), 3 bar 5's score curves from
    // string set temp 0 of the stack object's type's private file (error 75 for another bar, 21 without a
    // stack object), 4 to 7 animate element item + 1 with 1 to 4; error 20 above 7. False when the HUD
    // refuses.
    s64              PrimHUDAddItem(StackFrame* frame, const s16 operands[4]);
    // kHUDManage: runs HUD command byte 3 (0 show, 1 hide, 2 end the mode) with A and B; true.
    s64              PrimHUDManage(StackFrame* frame, const s16 operands[4]);
    // kHUDData: byte 3 = 1 stores B as bar A's value; any other reads bar A's percentage into B (error 19
    // without a location). False when the HUD refuses the bar.
    s64              PrimHUDData(StackFrame* frame, const s16 operands[4]);
    // ==== End of HUD ===================================================================================

    // Passive influences, wants and fears (primitives/influencewants.cpp, operands described there)
    s64              PrimPassiveInfluence(StackFrame* frame, const s16 operands[4]);
    s64              PrimSetMotiveDelta(StackFrame* frame, const s16 operands[4]);      // objects that are not persons
    s64              PrimAnimateNew(StackFrame* frame, const s16 operands[4]);          // objects that are not persons
    s64              PrimWantsAndFearsNotify(StackFrame* frame, const s16 operands[4]);
    s64              PrimChangeWantFearTree(StackFrame* frame, const s16 operands[4]);

    // ==== Object animation, particle and room-light primitives (primitives/animationeffects.cpp) ========
    // kAnimateObject: word 0 high byte flags (0x01 the stack object instead of me, 0x02 no event local, 0x04
    // prepare instead of play, 0x08 with prepare: wait for the object of the short operand in word 3's high
    // byte, else no wait target), low byte the local that receives animation events; words 1, 2 the
    // animation (scope, value). Play answers the model's result (0 an event was written to the local, 2
    // loading or running, 1 ended); prepare true when ready, false while loading. Error 21: no stack object
    // or no object model; 52: the event local is not below the frame's local count.
    s64              PrimAnimateObject(StackFrame* frame, const s16 operands[4]);
    // kStartParticleEffect: words 0, 1 and words 2, 3 two 32-bit values handed to my character's animation
    // controller; true when it started the effect. Error 28: I am no person.
    s64              PrimStartParticleEffect(StackFrame* frame, const s16 operands[4]);
    // kRoomEffect: word 0 high byte the effect, low byte flags (0x01 every other room, 0x02 the stack
    // object's room); word 1 high and low bytes the scopes of A (word 2) and B (word 3), read as floats.
    // Effects: 0 the room's colour := A / 512; 1 channel A (0 red, 1 green, 2 blue; error 13 from 3.0 up)
    // := B / 512; 2 nothing; 3, 4 the lot level's effect mode on, off; others false. A room outside every
    // room answers false; error 40: the room scorer has no such room.
    s64              PrimRoomEffect(StackFrame* frame, const s16 operands[4]);
    // ==== End of object animation, particle and room-light primitives ==================================

    // ==== Dialog, debug text, inventory, goal and wake-up primitives (primitives/householdrequests.cpp) ==
    // kShowString: word 0 a string table of the running tree's file, word 1 the entry; a non-empty entry is
    // sent as "type name : text" with message 231 (HouseholdRequests::GetShownLine). Always true.
    s64              PrimShowString(StackFrame* frame, const s16 operands[4]);
    // kDialog: the eight bytes of the dialog object (dialog.h), bytes 0, 2, 3, 4 and 6 at 255 taking temps
    // 4, 0, 2, 3 and 1 plus 1. A closed dialog (modal-screen word not 4) puts its answer into the temp of byte
    // 7's bits 4-6 and answers the word, which goes back to 4. Otherwise the dialog is shown when a person of
    // the lot may see one and, unless it is a message or bubble, no player's control object is busy (modal
    // classes 0 with selections and 4 set temp 0 := 0 when refused): modal classes answer 4 (hold) once
    // shown, everything else true. The dispatcher's form has no preview.
    s64              PrimDialog(StackFrame* frame, const s16 operands[4], bool preview);
    s64              PrimDialog(StackFrame* frame, const s16 operands[4]) { return PrimDialog(frame, operands, false); }
    // kInventoryCommand: byte 4 the command (low six bits; 0x80 object id 0), words 1 and 3 the object id and
    // count (scopes bytes 1 and 5) on the household's inventory: 0 test, 1 count into temp 0, 3 add and 4
    // remove (temp 0 := what did not fit, the count removed), 5 clear; others false. False without an
    // inventory. Errors 77 I have no person, 79 test or count of id 0, 78 add or remove of fewer than 1.
    s64              PrimInventoryCommand(StackFrame* frame, const s16 operands[4]);
    // kCompleteGoal: only with word 0 and byte 4 zero (else true); word 1 (scope byte 5) goal G of set byte
    // 7 of the household's goal lists, byte 6 flags 0x01 test, 0x02 announce on the HUD (4, hold, while
    // another notice is pending). Completes G (false when it already was), unlocking items G for set 1.
    // False without goal lists; error 73: G outside the set.
    s64              PrimCompleteGoal(StackFrame* frame, const s16 operands[4]);
    // kNotifyStackObject: ends the wait of the stack object's base frame: kIdle (its countdown argument and
    // sleep counter 0), kIdleForInput (its argument 0), kIdleAnimate (the person's animation wait 0). Errors
    // 21 no stack object, 8 the argument is not one of the frame's, 28 kIdleAnimate on no person.
    s64              PrimNotifyStackObject(StackFrame* frame, const s16 operands[4]);
    // The non-empty text of entry `index` of string table `tableId` in a resource file, or null;
    // `tableFound` tells whether the table exists.
    static const char* FindFileString(s32 fileId, u16 tableId, u32 index, bool* tableFound);
    // ==== End of dialog, debug text, inventory, goal and wake-up primitives ==============================

    // ==== User-interface primitives (primitives/userinterface.cpp) =======================================
    // kSetBalloon: the first balloon of the stack object (word 0 bit 0; error 21 without one) or mine; no
    // balloon: true. Word 1 high byte the icon kind (priority 2 for kind 4, 0 for 10, else 1), low byte the
    // index (plus temp 0 with word 3 flag 0x1000); word 2 the display time (0 hide, 0xFFFF for ever, else
    // ticks, or loops with flag 0x800); word 3 low byte the effect, flags 0x100 the flag word, 0x200 the
    // secondary icon, 0x400 backwards, 0x2000 a countdown of temp 0 ticks (500 when not positive). A balloon
    // showing with a higher priority stays (a hide marks it, kind code bit 0x20). Kind 7 shows a type's icon:
    // index 0 the stack object's, 1 that of the neighbour whose person is the stack object, 2 that of the
    // object in local (word 0 & 0x7E0) >> 1 (error 52 when it is not a local); kind 9 below 20 shows icon id
    // = index; any other the icon id table's. No object or icon id 0: true, nothing shown. Always true.
    s64              PrimSetBalloon(StackFrame* frame, const s16 operands[4]);
    // kMakeActionString: entry (word 2 high byte) of string table word 0 of the private file of the frame's
    // tree source, tokens expanded. While a menu is gathered it becomes a menu entry (parameters: the
    // expanded neighbour id, else the stack object; my data field 50 its result; the frame's locals);
    // otherwise the name of my person's running action. Inside an immediate run outside gathering: nothing.
    // Always true.
    s64              PrimMakeActionString(StackFrame* frame, const s16 operands[4]);
    // kUserEvent: the first run sets global 11 to 1 and yields; the second needs the stack object (error 23),
    // reads word 0 (a literal, or the local with word 2 high-byte flag 0x20), broadcasts message 264 unless
    // flag 0x40, and yields; then true.
    s64              PrimUserEvent(StackFrame* frame, const s16 operands[4]);
    // kTutorial: word 0 high byte 0 claims the tutorial for me (false while anyone has it), 1 releases my
    // claim (false when it is not mine); error 54 for any other value.
    s64              PrimTutorial(StackFrame* frame, const s16 operands[4]);
    s64              PrimUIEffect(StackFrame* frame, const s16 operands[4]);   // true
    // ==== End of user-interface primitives =============================================================

    // ==== Grabbing, dropping, snapping and killing objects (primitives/grabsnap.cpp) ==============
    // kGrab: the stack object goes into my container slot 0; false without one or when the slot refuses it.
    // While I have a registered presentation, its instance is drawn lifted (display bits 0x40 and 0x80, and
    // 0x100 when word 0's high byte is 1), and so is every object stacked on it.
    s64              PrimGrab(StackFrame* frame, const s16 operands[4]);
    // kDrop: what my container slot 0 holds goes onto the floor one tile in front of me, at my level; false
    // when I hold nothing or the tile refuses it.
    s64              PrimDrop(StackFrame* frame, const s16 operands[4]);
    // kSnap: moves me to a place the stack object S defines. Word 1 the mode: 0 S's routing slot whose number
    // the frame argument of index word 0 holds, 3 S's routing slot word 0, 4 the module's global routing slot
    // word 0, 2 the floor tile in front of S, 1 inside S (slot 0). A routing slot names one of S's container
    // slots or a floor place at its offset turned with S; its flag 0x800 skips the approach tests and 0x1000
    // turns me with S (by the number of its lowest direction bit 0-6). Word 2 flags: 0x01 keep where I am
    // drawn (my character's visual offset takes up the move), 0x02 ask a person in the way to step aside,
    // 0x04 test my footprint in a container against the walls. My data field 52 := 0, or on failure 1 (the
    // person in the way agreed to step aside) or 2 (the place is off the usable lot); field 54 := the
    // object in the way (0 none). Errors: 21 no S, 8 argument index out of range, 27 slot number out of
    // range, 32 S lacks the container slot, 36 another mode.
    s64              PrimSnap(StackFrame* frame, const s16 operands[4]);
    // kKillObject: word 0 the object (0 me, 1 the stack object, 2 none; error 9 for any other), word 1 high
    // byte flags 0x01 go on after killing myself, 0x02 leave the object's flag 0x1000 set. The object module
    // takes the object out of the world and deletes it after the object pass (`QueueKill`). Killing myself
    // in an ordinary tick yields once, so that my tree ends there, then answers true; false when there is no
    // such object (nothing changes).
    s64              PrimKillObject(StackFrame* frame, const s16 operands[4]);
    // Moves me to a place (a point and level on the floor, or a container's slot) with a new direction:
    // kResultTrue when placed, kResultFalse when refused (why: the placement result and my data field 54), or
    // kResultError after error 32 for a slot other than 0 that the container lacks, before anything moved.
    // Unless `skipApproach`, a place on the lot's edge ring or off the lot is refused with placement result 1,
    // as is a step within my room through a wall or a blocking object; `footprintCheck` refuses a container
    // place where my footprint, turned to the new direction, crosses a wall. A person is turned to the new
    // direction unless the container slot has flag 0x02.
    s64              SnapTo(const FinePoint& point, s32 level, WorldObject* container, s32 slot, bool skipApproach,
                            s32 direction, bool footprintCheck);
    enum SnapError : s16 { kErrorKillTarget = 9, kErrorNoContainerSlot = 32, kErrorSnapMode = 36 };
    // ==== End of grabbing, dropping, snapping and killing objects =======================================

    // ==== Generic person call (primitives/generickincall.cpp) ===========================================
    // kGenericKinCall: word 0 the selector of a game service that reads and writes temps 0 to 4 and the
    // frame's stack object (swaps of seats and selections, neighbours moving in, screens, PDA messages and
    // ringtones, HUD popups, simulator globals). Unless a selector says otherwise it answers true. Errors: 5
    // a retired selector (0, 8, 9, 17, 18, 29), 42 one not defined (7, 23, 28, below 0, above 49), and the
    // selectors' own (10, 20, 21, 28, 56, 77). Selector 22 is `RequestGameEvent` (kind temp 0, value temp
    // 1), defined with it: it writes the in-game flow's request words.
    s64              PrimGenericKinCall(StackFrame* frame, const s16 operands[4]);
    // ==== End of generic person call ===================================================================

    // ---- Plain access for the object module and the object's own code ----
    void             SetObjectId(s16 id) { mId = id; }
    void             SetNextObject(WorldObjectImpl* next) { mNext = next; }
    u32              GetFlags() const { return mFlags; }
    s16              GetDefinitionWord(s32 word) const;   // 0 without a definition
    ObjectData&      GetData() { return mData; }
    const ObjectData& GetData() const { return mData; }
    f32              GetWaitTimer() const { return mWaitTimer; }
    // The routing slot of the index (0 and up), the list grown with default slots to reach it: a step-aside
    // marker takes its goal so.
    RoutingSlot&  EnsureUserSlot(s32 index)
    {
        if (mRoutingSlots.size() <= size_t(index))
            mRoutingSlots.resize(size_t(index) + 1);
        return mRoutingSlots[size_t(index)];
    }

    // ---- Location and placement (worldobjectimpl_placement.cpp) ----
    // The room at a fine point: the tile's room, or for a tile of no room the neighbour that the tile's
    // diagonal wall puts the point with; 0xFFFB off the lot.
    virtual u16      GetRoomAtFinePoint(const FinePoint& point, s32 level);
    void             GetLocation(LocationRecord* out);    // outward: through the carry chain, parked off the lot
    void             GetOwnLocation(LocationRecord* out); // own: holder (field 26) and record index (field 14)
    void             Detach();                            // out of the holder's record or off the tile map
    void             Attach(const LocationRecord& record);   // slot = the holder's list index
    WorldObjectImpl* GetOccupantAt(const LocationRecord& record);   // slot = the public index
    // Moves to the record (apply) or tests the move (writing the placement result when it fails).
    bool             MoveTo(const LocationRecord& record, bool apply);
    // ---- Tile block mask (worldobjectimpl_placement.cpp) ----
    // The directions in which a tile is closed, as an eight-direction mask (bit d: direction d), for object
    // creation and the route planner: the tile's walls (edge 0x1 closes direction 6, 0x2 direction 0, 0x4
    // direction 2, 0x8 direction 4) and the turned blocking mask (`GetRotatedMask`) of every object registered
    // at the tile or carried down its record-0 chain whose data field 53 is nonzero; the whole mask is then
    // turned right by `rotation` eighths (taken mod 8). 0 for a tile off the lot or without a room manager.
    static u32       GetTileBlockMask(const TileLocation& tile, s32 rotation);
    // ---- end of tile block mask ----

    // ---- Life cycle: creation date, age and value (worldobjectimpl_lifecycle.cpp) ----
    // While set (it is at start), `AfterLoad` restarts the objects of types whose trees changed since the
    // save.
    static u32       sRestartChangedTypes;
    virtual void     StampCreationDate();                 // fields 45, 46, 47, 24, 21 from the clock
    virtual void     UpdateValueAndAge();                 // the module's daily update: age, then value loss
    virtual void     ResetRunnerState();                  // the scenario reset: back to the bought state
    void             UpdateAge();                         // fields 18 (years) and 48 (months) from the clock
    // ---- end of life cycle ----

    // ---- Provisional behaviour until the object's life cycle, placement and record come
    // (worldobjectimpl_pending.cpp) ----
    virtual void     ForgetObject(s16 id);                // an object of that id has gone
    virtual void     RefreshAgainstRooms();               // the rooms of the lot changed
    virtual void     RefreshTile();                       // the scenario reset refreshes the object's tile
    void             ReplaceAttributes(s32 count);        // a new zero-filled attribute table of that size
    // Whether the neighbourhood keeps the object when its lot is evicted, or removes it (persons always go).
    enum EvictionRule : s32 { kEvictionOther = 0, kEvictionKeep = 1, kEvictionRemove = 2 };
    virtual s32      GetEvictionRule();
    bool             IsKeptOnEviction() { return !IsPerson() && GetEvictionRule() == kEvictionKeep; }
    bool             IsRemovedOnEviction() { return IsPerson() || GetEvictionRule() == kEvictionRemove; }
    // What the interaction tests ask of a person, answered here until the person comes: the neighbour id
    // under which the neighbourhood keeps the person, the value a state guard records, a kind value (2: the
    // current interaction of the object's second component counts), the person's value of a number, its
    // current action, visitor flag and the tree context of its test trees. The generic object has none.
    // A person keeps its neighbour id in its own person data, which its saved record carries; it answers
    // these two from there, so that what the neighbourhood sets is what the person's own code reads.
    virtual s32      GetNeighborId() const { return mNeighborId; }
    virtual void     SetNeighborId(s32 id) { mNeighborId = id; }
    virtual s32      GetGuardValue() { return 0; }
    virtual s32      GetKindValue() { return 0; }
    virtual s32      GetValueByNumber(s32) { return 0; }
    virtual Action*  GetCurrentAction() { return nullptr; }
    virtual bool     IsVisitor() { return false; }
    virtual TreeContext* GetTreeContext() { return nullptr; }

protected:
    // Definition words read here.
    static constexpr s32 kWordGroupIndex = 8;
    static constexpr s32 kWordCategory = 9;
    static constexpr s32 kWordGroup = 10;
    static constexpr s32 kWordInteractionsA = 39;
    static constexpr s32 kWordInteractionsB = 40;
    static constexpr s32 kWordUseFlag = 46;
    static constexpr s32 kWordAttributeCount = 58;
    static constexpr s32 kWord61 = 61;
    static constexpr s32 kWordEnableBase = 64;
    static constexpr s32 kWordFootprint = 67;
    static constexpr s32 kWordTileKind = 69;

    bool             HasFieldBits(s32 field, u16 bits) const { return (u16(GetObjectData(field)) & bits) != 0; }
    // Ends a wait that has an awaited object: true when it is over (mutual, or the timer at 3.0).
    bool             FinishWaitStep();
    s16              ShortOperandObjectId(s32 operandCode);   // the id the short operand names
    // The object the short operand names, or null (and no wait) when it names none or this object.
    WorldObjectImpl* FindWaitTarget(s32 operandCode);
    void             BeginWaitFor(WorldObjectImpl* other);   // timer 0, flag set
    void             EndWait() { mWaiting = 0; mWaitTimer = 0.0f; }   // the awaited object stays
    // Life cycle (worldobjectimpl_lifecycle.cpp).
    void             ClearWaitState();                    // no awaited object, flag and timer clear
    void             ResetRunnerToMainTree();             // the main tree again, or waiting without one
    void             RestartOnSpot();                     // event 3, fields 62 and 8, main tree
    // ---- Routing-slot resource (worldobjectimpl_lifecycle.cpp) ----
    // The resource file of the type that holds its resources of ids below 1000 (shared false: the type's own
    // file) or of 1000 and above (shared true: the file the type shares with the other types of its
    // semi-global file); null when there is none.
    virtual ResFile* GetTypeResourceFile(bool shared);
    // ---- end of routing-slot resource ----

    std::vector<BalloonRecordC>  mContainerSlots;           // record 0 carries; 1.. the numbered slots
    std::vector<RoutingSlot> mRoutingSlots;
    std::vector<Balloon>        mBalloons;

private:
    // ---- Placement helpers (worldobjectimpl_placement.cpp) ----
    bool             TestPlacement(const LocationRecord& record);
    bool             TestSharing(const FinePoint& point, s32 level);
    void             RefreshFacingMarks(s32 x, s32 y, s32 level);   // the object registered at the tile
    void             RefreshFacingMarksInFront(s32 x, s32 y, s32 level, s32 direction);
    void             UpdateWallSideBits();
    void             SetTileKindMark(s32 x, s32 y, bool on);

    // The tree-error report's view of the object.
    class ErrorView;

    s16*               mAttributes = nullptr;
    s32                mAttributeCount = 0;
    s16*               mEnableTable = nullptr;
    s16                mEnableCount = 0;
    s16                mDefaultArguments[kDefaultArgumentCount] = {};
    ObjectData         mData;
    ObjectModuleImpl*  mOwner;
    WorldObjectImpl*   mNext = nullptr;
    RelationshipStore* mRelationships = nullptr;
    s16                mId = 0;
    FinePoint          mPosition = {0, 0};
    FineRect           mFootprint;
    s32                mLevel = 1;
    u32                mFlags = kFlagConstructed;
    const u8*          mDefinition = nullptr;
    ObjectType*        mType;
    TypeAttributes     mTypeAttributes;
    u32                mSpareWords[2] = {0, 0};             // the second is the auxiliary word
    u32                mPairSet = 0;
    f32                mPair[2] = {0.0f, 0.0f};
    WorldObject*       mAwaited = nullptr;
    s16                mAwaitedId = 0;                      // the awaited object's id, to notice it going
    f32                mWaitTimer = 0.0f;
    u32                mWaiting = 0;
    u32                mChanged = 0;
    s32                mNeighborId = 0;

    // ---- Presentation instance and its display flags (worldobjectimpl_presentation.cpp) ----
public:
    // The object's drawn instance: the one its presentation shows, or null. A multi-tile part without one
    // looks through its group.
    virtual IKinInstance* GetPresentationInstance();
    // After a placement: the instance's flag word loses bits 0x40 and 0x80 and the instance is told it moved
    // (it places itself again); then the object in container slot 0 of its owner, the one in slot 0 of that,
    // and so on, each have their own instance take the same word and be told. Nothing without an instance or
    // when the instance's owner names a related object that has a definition.
    static void           PropagateInstanceFlags(IKinInstance* instance);
    // The objects stacked on the base (its container slot 0's occupant, that one's, and so on) have their own
    // instances take the flag word and be told they moved.
    static void           ShareDisplayFlagsWithStack(WorldObjectImpl* base, u32 flags);
    // The definition record of the related object an instance's owner names (`relatedId`), or null (no owner,
    // no related id, no such object).
    static const u8*      RelatedDefinitionOf(const IKinInstance* instance);
    // The character instance the registry's factory made for the object (a person's), or null, and beside it
    // the instance's flags interface (through which the cursor tools and the registry reach the instance):
    // both recorded as the factory makes it, both cleared as the registry forgets the object or the person
    // lets go of it.
    PersonKin*            GetCharacterInstance() const { return mCharacterInstance; }
    IKinInstanceFlags*    GetInstanceFlags() const { return mInstanceFlags; }
    void                  SetCharacterInstance(PersonKin* instance);

private:
    PersonKin*            mCharacterInstance = nullptr;
    IKinInstanceFlags*    mInstanceFlags = nullptr;
    // ---- end of presentation instance ----

    // ---- Saved record (worldobjectimpl_stream.cpp) ----
public:
    // True when the last load of the object's record met what it cannot take (a refused tree stack, a slot
    // count the bytes left cannot hold): the rest of the record was not read, and the module's record marker
    // skips it. Subclasses that append fields read nothing more then.
    bool             IsRecordCorrupt() const { return mRecordCorrupt; }

    // ---- doors: a subclass whose appended fields cannot be taken marks the whole record ----
protected:
    void             MarkRecordCorrupt() { mRecordCorrupt = true; }
    // ---- end doors ----

private:
    // Attributes, default arguments and data fields (stored item 2).
    void             StreamAttributesAndFields(Recon& stream, s32 version, bool resize);
    void             StreamEnableTable(Recon& stream, bool resize);

    bool               mRecordCorrupt = false;
};
