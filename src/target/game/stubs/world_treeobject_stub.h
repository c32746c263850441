// Stand-in for the simulation objects, as far as the simulation clock, the lookup-error report and the object
// module use them. Each object is a real tree runner (the interpreter's `TreeRunner`) with its frame stack.
//
// The clock uses an object's id, its tree runner's error code, one tree tick, the tree error and assertion
// reports, and the interpreter's interrupt flag and dialog mode word. The reports are the interpreter's
// generic ones (`TreeErrors`), counted here; an object's restart (mode 0) pushes its `mainTree` from
// `mainTreeSource` again. The object module uses the rest: the
// link of its object list, the object's type and definition, its fine position and level, its facet record,
// its containment slots, its object data fields and flag word, its top tree frame, its control interface and
// the notifications it sends to objects (removal, forgetting an id, the daily update, rooms, trees, the
// object's own record in a saved house).
//
// The real classes come with the simulation objects; until then an object's tick is whatever its `onTick`
// does (by default its tree's tick when it has frames or waits, else a tick that asks the pass to go on), a
// primitive answers what `onPrimitive` says (true by default), every call the module makes is written to
// the object's `log` (or counted) so that tests see the order, and an object's saved record is its fine
// position, level, data field 26 and `savedExtra` further values. Objects made by the module are counted in
// `sLiveCount` so that tests see them destroyed; an object made with a type holds a use of it in the
// database (`gObjectDatabase`) while it lives.
//
// The interaction menus and availability tests reach an object through its `WorldObject` interface and ask it
// for its temporaries, its guard value, its type's interaction table, tree source and group lead, a person's
// value by number, current action, visitor flag and tree context; the stand-in answers plain values set by
// the test, and a tree context runs trees through its `onRun` (by default a tree passes). Application thread
// only.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "base/e_types.h"
#include "simulator/core/tilelocation.h"
#include "simulator/interpreter/treeerrors.h"
#include "simulator/interpreter/treerunner.h"
#include "simulator/world/objectcomponents.h"

class Action;
class EResourceSet;
class InteractionTableView;
class ObjectModuleImpl;
class ObjectType;
class Recon;
class TreeSource;
class WorldObjectImpl;

// The interface every simulation object answers; callers that hold it reach the object itself through it.
class WorldObject {
public:
    virtual ~WorldObject() = default;
    virtual WorldObjectImpl* GetImpl() = 0;
};

// The tree context of a person's test trees: its runner, the object whose data field 50 receives a test's
// result and whose temporaries the tests may use, and the parameter object.
class TreeContext {
public:
    struct Run {
        TreeSource* source;
        s16         objectId;
        s16         tree;
        bool        withParameters;
        s16         parameters[4];
    };

    WorldObjectImpl* GetContextObject() const { return contextObject; }
    WorldObjectImpl* GetParameterObject() const { return parameterObject; }
    // Runs the tree to completion at once on the object of that id (parameters null: none); its boolean result.
    u32     RunImmediate(TreeSource* source, s16 objectId, s16 tree, const s16* parameters)
    {
        Run run{source, objectId, tree, parameters != nullptr, {0, 0, 0, 0}};
        for (u32 i = 0; parameters && i < 4; ++i)
            run.parameters[i] = parameters[i];
        runs.push_back(run);
        return onRun ? onRun(runs.back()) : 1;
    }

    // Stand-in only: what a run does (by default the tree passes), and every run, in order.
    std::function<u32(const Run& run)> onRun;
    std::vector<Run> runs;
    WorldObjectImpl* contextObject = nullptr;
    WorldObjectImpl* parameterObject = nullptr;
};

// One containment slot of an object: the held object's id, 0 when empty.
struct ContainmentSlot {
    s16     kind = 0;
    s16     heldId = 0;
};

class WorldObjectImpl : public WorldObject, public TreeRunner, public TreeErrorObject {
public:
    // Object flag bits the world layer uses.
    static constexpr u32 kFlagRemoving = 0x40;
    static constexpr u32 kFlagStarted = 0x80;
    static constexpr u32 kFlagQueuedForKill = 0x1000;
    static constexpr s32 kDataFieldCount = 64;

    WorldObjectImpl();                                           // a bare object, as the clock's tests make
    WorldObjectImpl(ObjectType* type, ObjectModuleImpl* module);  // an object of a type, not yet placed
    ~WorldObjectImpl() override;
    WorldObjectImpl(const WorldObjectImpl&) = delete;
    WorldObjectImpl& operator=(const WorldObjectImpl&) = delete;

    // Plain queries and settings.
    s16         GetObjectId() const override { return mObjectId; }
    void        SetObjectId(s16 id) { mObjectId = id; }          // the object module names its objects
    ObjectType* GetObjectType() const { return mType; }
    const u8*   GetDefinitionData() const;                       // the type's 'OBJD' record, or null
    s16         GetDefinitionField(u32 offset) const;            // 0 without a record
    WorldObjectImpl* GetNextObject() const { return mNext; }
    void        SetNextObject(WorldObjectImpl* next) { mNext = next; }
    ObjectModuleImpl* GetModule() const { return mModule; }
    ObjectComponents& GetComponents() { return mComponents; }
    const ObjectComponents& GetComponents() const { return mComponents; }
    TreeRunner& GetTreeRunner() { return *this; }

    s16*        GetPosition() { return mFine; }                  // fine position pair: y, then x
    void        SetFinePosition(s16 fineX, s16 fineY) { mFine[0] = fineY; mFine[1] = fineX; }
    TileLocation GetTileLocation() const;                        // {fine x / 16, fine y / 16, level}
    s32         GetLevel() const { return mLevel; }
    void        SetLevel(s32 level) { mLevel = level; }
    bool        IsOnLot() const { return mFine[0] >= 16 && mFine[1] >= 16; }

    s16         GetCategory() const;                             // the definition's kind
    bool        IsPerson() const { return GetCategory() == 2; }
    bool        IsMultiTile() const;                             // the definition's group number is nonzero
    s16         GetRoomId() const { return GetDataField(29); }

    void        SetFlags(u32 mask, u32 on) override;
    bool        TestFlags(u32 mask) const override { return (mFlags & mask) != 0; }
    u32         GetFlags() const { return mFlags; }
    s16         GetDataField(s32 field) const;                   // 0 outside the block
    void        SetDataField(s32 field, s16 value);              // nothing outside the block

    s32         GetNeighborId() const { return neighborId; }
    void        SetNeighborId(s32 id) { neighborId = id; }      // the neighbourhood names the person's record
    s32         GetCurrentValue() const;                         // field 41, halved while field 15 is nonzero
    s32         GetCatalogCategory() const { return catalogCategory; }
    bool        CountsAsStructure() const;

    // The interaction table of the type: whether there is one and its entry count.
    bool        HasInteractionTable() const { return interactionCount >= 0; }
    s32         GetInteractionCount() const { return interactionCount; }

    // Containment.
    WorldObjectImpl* GetContainer() const;                       // the object named by field 26, or null
    s32         GetContainmentSlotCount() const { return s32(slots.size()); }
    ContainmentSlot* GetContainmentSlot(s32 index);              // null outside
    void        DetachFromContainer();
    s16         PlaceAtFineCoords(const s16* fine, s32 level);   // the room id

    // Trees and frames.
    u32         TestTypeResource(s32 value) const;               // the type's yes or no for a value
    s16         FindTree(const char* name) const;                // the tree id, -1 when the type has none
    using TreeRunner::RunTreeImmediate;
    u32         RunTreeImmediate(s16 tree, const s16 arguments[4]);   // stand-in: a named tree run at once
    void        RunEntry(s32 entry, s32 a, s32 b);
    u32         TickTree(u32 tickCounter);        // 0: the object pass must end at once

    // The interpreter's questions: primitives, reports and what the tree assertion names.
    s64         ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) override;
    void        ReportTreeError(s16 code) override;
    void        OnFramePopped() override {}
    s32         ResumeFrame(StackFrame* frame) override { return StepFrom(frame); }
    void        ReportTreeAssert() override;
    void        GetDisplayName(FixedString& out) const override;     // empty, as the generic object's
    void        GetDebugName(FixedString& out) const override;       // debugName, or "object <id>"
    bool        GetDebugNameOfObject(s16 id, FixedString& out) const override;
    void        Restart(s32 mode) override;

    // Control interface and notifications.
    void        ControlReset();
    void        ControlStart(u32 argument);
    void        ControlStop(u32 argument);
    void        ControlAfterLoad(u32 version, u32 flag);
    void        ControlBeforeSave();
    void        FillDerivedFields();
    void        PrepareRemoval();
    void        StopInteractions();
    void        ForgetObject(s16 id);
    void        DailyUpdate();
    void        RefreshAgainstRooms();
    void        Stream(Recon& stream, u32 version, u32 minimal);

    // What the interaction menus and availability tests ask.
    WorldObjectImpl* GetImpl() override { return this; }
    s16         GetTemporary(s32 i) const { return i >= 0 && i < 8 ? temporaries[i] : 0; }
    void        SetTemporary(s32 i, s16 value)
    {
        if (i >= 0 && i < 8)
            temporaries[i] = value;
    }
    s32         GetGuardValue() const { return guardValue; }
    InteractionTableView* GetInteractionTable() const { return interactionTable; }
    s32         GetKindValue() const { return kindValue; }
    bool        HasGroupId() const { return IsMultiTile(); }
    s16         GetLeadParameterFlag() const;                  // 'OBJD' byte 122 of the type's group lead
    bool        HasDataFlag200() const { return (GetDataField(8) & 0x200) != 0; }
    s32         GetValueByNumber(s32 number) const;            // 0 for a number without a value
    Action*     GetCurrentAction() const { return currentAction; }
    bool        IsVisitor() const { return visitor; }
    TreeContext* GetTreeContext() const { return treeContext; }
    TreeSource* GetTreeSource() const;                         // the type's, or null

    // What a lot's eviction and the scenario reset ask and do: whether the object stays when its lot is
    // evicted or goes (persons always go), its per-tile refresh, its tree runner's reset and a new attribute
    // array of a number of 16-bit entries (zero-filled).
    enum EvictionRule : s32 { kEvictionOther = 0, kEvictionKeep = 1, kEvictionRemove = 2 };
    bool        IsKeptOnEviction() const { return !IsPerson() && EvictionRule() == kEvictionKeep; }
    bool        IsRemovedOnEviction() const { return IsPerson() || EvictionRule() == kEvictionRemove; }
    void        RefreshTile() { log.push_back("RefreshTile"); }
    void        ResetTreeRunner(u32 argument) { log.push_back("ResetTreeRunner " + std::to_string(argument)); }
    void        ReplaceAttributes(s32 count) { attributes.assign(size_t(count > 0 ? count : 0), 0); }

    // Stand-in only: what one tick does, what the object answers, and what it was asked.
    s32     EvictionRule() const;                 // by the type id in sEvictionRules, else kEvictionOther
    static inline std::map<u32, s32> sEvictionRules;   // eviction rule by type id
    std::vector<s16> attributes;              // the attribute array last made
    std::function<u32(WorldObjectImpl& object, u32 tickCounter)> onTick;
    std::function<s64(WorldObjectImpl& object, StackFrame* frame, s16 opcode, const s16* operands)> onPrimitive;
    std::vector<s16> primitivesRun;           // the opcode of every primitive run
    std::vector<s32> restarts;                // the mode of every restart
    TreeSource* mainTreeSource = nullptr;     // what a restart pushes again (no tree: id 0)
    s16     mainTree = 0;
    std::string debugName;
    std::vector<u32> ticks;                   // the tick counter of every tick run
    u32     treeErrorReports = 0;
    u32     treeAssertReports = 0;
    std::vector<std::string> log;             // control calls and notifications, in order
    std::vector<s16> forgotten;               // ids given to ForgetObject
    std::vector<std::pair<s16, s16>> treeRuns;   // tree id and first argument of every immediate run
    std::map<std::string, s16> trees;         // the trees the type has by name
    std::vector<ContainmentSlot> slots;
    u32     typeResourceBits = 0;             // bit n: the answer for value n
    s32     interactionCount = -1;            // -1: no interaction table
    s32     neighborId = 0;
    s32     catalogCategory = 0;
    s16     placeRoom = 1;                    // the room PlaceAtFineCoords answers
    u32     savedExtra = 0;                   // values written after the record's fields
    u32     loadedExtra = 0;                  // values read after them
    u32     lastStreamMinimal = 0;
    u32     dailyUpdates = 0;
    s16     temporaries[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    s32     guardValue = 0;
    InteractionTableView* interactionTable = nullptr;   // not owned
    s32     kindValue = 0;
    std::map<s32, s32> values;                // by number
    Action* currentAction = nullptr;          // not owned
    bool    visitor = false;
    TreeContext* treeContext = nullptr;       // not owned; null: none

    static s32 sLiveCount;                    // objects made with a type and not destroyed

private:
    WorldObjectImpl*  mNext = nullptr;
    s16               mObjectId = 0;
    ObjectType*       mType = nullptr;
    ObjectModuleImpl* mModule = nullptr;
    s16               mFine[2] = {0, 0};
    s32               mLevel = 1;
    ObjectComponents  mComponents;
    ObjectFacet       mGenericFacet;
    s16               mData[kDataFieldCount] = {};
    u32               mFlags = 0;
};

// A part of a multi-tile group: linked into its lead's chain when made.
class MultiTileWorldObject : public WorldObjectImpl {
public:
    MultiTileWorldObject(ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module);
    ~MultiTileWorldObject() override;

    MultiTileWorldObject* GetLead() const { return mLead; }          // the lead itself for the lead
    MultiTileWorldObject* GetNextPart() const { return mNextPart; }
    bool    IsDetachable() const { return TestTypeResource(8) != 0; }
    void    DetachFromGroup();                                       // the part leads a group of its own
    void    ResetPart();
    void    StartGroup(u32 argument);                                // every part of the group

private:
    MultiTileWorldObject* mLead;
    MultiTileWorldObject* mNextPart = nullptr;
    ObjectFacet           mPartFacet;
};

// The multi-tile facet of an object, or null.
MultiTileWorldObject* MultiTileFacetOf(const WorldObjectImpl* object);

// Set by primitives; while it is set, an object pass of the simulation clock reports itself complete.
extern u32 TreeInterruptFlag;
// Shared by the generic-call and dialog primitives; the simulation globals' initialisation sets it to 4.
extern u32 DialogPrimitiveMode;
// The camera resources the camera-control primitive holds, one per player (0: none), and their set.
extern u32 CameraControlResourceIds[2];
extern EResourceSet* CameraControlResourceSet;
