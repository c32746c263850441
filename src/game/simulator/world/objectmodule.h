// The object module: owner of every live simulation object of the current lot.
//
// Every object lives under a signed 16-bit id. Ordinary ids 1, 2, 3 ... index an id table that only grows
// (one entry at a time, new entries empty) until every object is killed; the sixteen special ids 16384 to
// 16399 live in special slots, which `GetObjectById` does not search, so the scheduler never ticks them.
// Id 0 means none; 16383 asks `AddObject` and `NextFreeId` for a free special id. Beside each ordinary id
// the module keeps a 32-bit state word: the low half is a signed sleep counter (-1 when an object takes the
// id), the high half the id flags addressed by masks shifted left by 16 (1: scheduled; 2: runs while the
// scheduler is restricted; 4: a tree assertion is pending). The live objects also form one list, a 64 x 64
// tile map names the object standing on each tile, and the persons and portals are kept in lists of their
// own in the order they were placed.
//
// Creation and removal: `NewObject` constructs the class a type calls for, places it and starts it (a
// multi-tile type makes its whole group); `KillObject` removes an object now (its group and whatever it
// holds with it), `QueueKill` defers it to the next completed tick, `KillAllObjects` empties the lot.
// Removal runs other code (notifications, nested kills), so a caller walking the list restarts after each
// kill. Persistence: the house's objects are the 'ObjM' Recon record (`Save`, `Load`, `DoStream`) beside a
// 'DUMP' list of type ids whose objects go when a load is finished. The module also answers broadcast
// messages 238 and 252 and keeps the focus object, the registered objects and the balloon records.
//
// Lookups of unknown ids give null and operations on them do nothing; state words and the tile map are
// touched only within their bounds (reads outside answer 0). There is one module, made by the world manager
// and published through `gObjectModule`. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "simulator/core/messagelistener.h"
#include "simulator/core/reconblob.h"
#include "simulator/core/tilelocation.h"
#include "simulator/objects/objectlocation.h"

class Neighbor;
class ObjectDatabase;
class ObjectType;
class Person;
class WorldGlobals;
class WorldObjectImpl;
struct ObjectFacet;

// Type ids with a role in the module.
constexpr u32 kPlaceholderTypeId = 0x3C08965F;            // saved types that cannot be found, and mice
constexpr u32 kInteractionControllerTypeId = 0x3EEC206C;

// Resources of a house's objects.
constexpr u32 kObjectModuleTypeId = MakeResType("ObjM");
constexpr u32 kDumpTypeId = MakeResType("DUMP");

// A relationship memory word: eight 3-bit fields, field i in bits 3i to 3i + 2.
namespace RelationshipField {
u32  Get(u32 word, s32 index);                  // 0 outside 0..7
u32  Set(u32 word, s32 index, u32 value);       // the word with field index := the value's low 3 bits
} // namespace RelationshipField

// The module's interface, one virtual operation per row of its table, in that order.
class ObjectModule {
public:
    virtual ~ObjectModule();
    virtual void             Init() = 0;
    virtual void             Shutdown() = 0;
    virtual s32              Save(ResFile& file) = 0;
    virtual s32              Load(ResFile& file) = 0;
    virtual void             FinishLoad(ResFile& file, u32 version, u32 flag) = 0;
    virtual void             RestorePlayerSelections() = 0;
    virtual ObjectDatabase*  GetObjectDatabase() = 0;
    virtual s16              InsertObject(WorldObjectImpl* object, s32 id) = 0;
    virtual s16              NewObject(ObjectType* type, const s16* wantedIds) = 0;
    virtual void             KillObject(s32 id) = 0;
    virtual void             QueueKill(s32 id, u32 keepVisible) = 0;
    virtual void             KillAllObjects() = 0;
    virtual void             RefreshObjectRooms(s32 level) = 0;
    virtual s32              Tick(u32 passUnfinished) = 0;
    virtual void             DailyUpdate() = 0;
    virtual WorldObjectImpl* GetObjectById(s32 id) const = 0;
    virtual WorldObjectImpl* GetFirstObject() const = 0;
    virtual WorldObjectImpl* GetObjectBySlot(s32 index) const = 0;
    virtual s32              Count() const = 0;
    virtual s32              CheckIntegrity() = 0;
    virtual bool             AnyPersonAvailable() = 0;
    virtual u32              HandleMessage(u32 message, u32 argument) = 0;
    virtual s16              NextFreeId(s32 startAfter) = 0;
    virtual u32              PushInteraction(s32 personId, s32 targetId, s32 index, u32 flag) = 0;
    virtual WorldGlobals*    GetWorldGlobals() = 0;
    virtual WorldObjectImpl* FindObjectByTypeId(u32 typeId) const = 0;
    virtual WorldObjectImpl* FindPersonByTypeId(u32 typeId) const = 0;
    virtual WorldObjectImpl* GetPerson(s32 index) const = 0;
    virtual s32              PersonCount() const = 0;
    virtual ObjectFacet*     GetPortal(s32 index) const = 0;
    virtual s32              PortalCount() const = 0;
    virtual WorldObjectImpl* GetPlayerSelection(s32 player) = 0;
    virtual void             SelectNextPerson(s32 player) = 0;
    virtual bool             IsLotSettled() = 0;
    virtual void             NotifyPersonsOfRemoval(WorldObjectImpl* object) = 0;
    virtual void             NotifyPersonsOfDeletion(WorldObjectImpl* object) = 0;
    virtual const RoutingSlot* GetBalloonRecord(s32 index) const = 0;
    virtual s32              BalloonRecordCount() const = 0;
    virtual void             ResetBalloonRecords() = 0;
    virtual void             RunTreeOnObject(WorldObjectImpl* object, const char* treeName, s16 argument) = 0;
    virtual void             RunTreeOnAllObjects(const char* treeName, s16 argument) = 0;
    virtual void             RefreshFlaggedObjects() = 0;
    virtual void             RefreshRouting() = 0;
    virtual void             ObjectCallWithoutEffectA() = 0;        // the object classes call these two
    virtual void             ObjectCallWithoutEffectB() = 0;
    virtual void             MarkNeighborsChanged(Neighbor* first, Neighbor* second, s32 kind, u32 flag) = 0;
    virtual s32              GetRelationshipMemory(s32 first, s32 second, s32 index) = 0;
    virtual void             SetRelationshipMemory(s32 first, s32 second, s32 index, s32 value) = 0;
    virtual s32              FindRelationshipMemory(s32 first, s32 second, s32 minimum) = 0;
    virtual void             DoStream(Recon& stream, u32 version) = 0;
    virtual void             StreamObjectRef(Recon& stream, WorldObjectImpl*& reference) = 0;
    virtual void             StreamPersonRef(Recon& stream, Person*& reference) = 0;
    virtual WorldObjectImpl* GetFocusObject() const = 0;
    virtual u32              SetFocusObject(WorldObjectImpl* object) = 0;
    virtual void             ComputeLotTotals(s32& a, s32& b, s32& c, s32& d) = 0;
    virtual void             RegisterObject(WorldObjectImpl* object) = 0;
    virtual void             UnregisterObject(WorldObjectImpl* object) = 0;
    virtual bool             HasRegisteredObjects() const = 0;
    virtual void             SetSleepTicks(s32 id, s16 value) = 0;
    virtual void             WakeObject(s32 id) = 0;
    virtual s16              GetSleepTicks(s32 id) const = 0;
    virtual void             SetIdFlags(s32 id, u32 mask, u32 on) = 0;
    virtual u32              TestIdFlags(s32 id, u32 mask) const = 0;
    virtual s16              GetTileObjectId(const TileLocation& tile) const = 0;
    virtual void             SetTileObjectId(const TileLocation& tile, s16 id) = 0;
    virtual s16              AddObject(WorldObjectImpl* object, s32 id, u32 append) = 0;
    virtual WorldObjectImpl* CreateObject(ObjectType* type, WorldObjectImpl* lead) = 0;
    virtual Person*          CreatePerson(ObjectType* memberType) = 0;
    virtual void             RebuildFootprints() = 0;
    virtual void             ClearKillQueue() = 0;
    virtual WorldObjectImpl* NextPerson(s32 id) const = 0;

    // The id of the object standing on the tile (x, y, level), 0 when none.
    s16 GetObjectAtTile(s32 x, s32 y, s32 level) const;
};

class ObjectModuleImpl : public ObjectModule, public MessageListener {
public:
    static constexpr s32 kMapSize = 64;
    static constexpr s32 kSpecialIdFirst = 16384;
    static constexpr s32 kSpecialSlots = 16;
    static constexpr s32 kSpecialRequest = 16383;
    static constexpr s32 kRunModeHighIds = 2;            // the run mode that starts ids at 1025
    static constexpr u32 kSaveVersion = 97;
    static constexpr u32 kIdFlagScheduled = 1;
    static constexpr s16 kRoomOutside = s16(0xFFFB);

    // The makers of the object classes: a generic object, a person, and a multi-tile part or a door part
    // (given the lead part, or null for the group's lead). A null maker makes the module's own class; tests
    // install makers of recording classes.
    struct ObjectMakers {
        WorldObjectImpl* (*generic)(ObjectType* type, ObjectModuleImpl* module) = nullptr;
        WorldObjectImpl* (*person)(ObjectType* type, ObjectModuleImpl* module) = nullptr;
        WorldObjectImpl* (*multiTile)(ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module) = nullptr;
        WorldObjectImpl* (*door)(ObjectType* type, WorldObjectImpl* lead, ObjectModuleImpl* module) = nullptr;
    };
    static void SetObjectMakers(const ObjectMakers& makers);

    ObjectModuleImpl();
    ~ObjectModuleImpl() override;
    static ObjectModuleImpl* Create();
    static void              Destroy(ObjectModuleImpl* module);

    // The table's operations (see ObjectModule).
    void             Init() override;
    void             Shutdown() override;
    s32              Save(ResFile& file) override;
    s32              Load(ResFile& file) override;
    void             FinishLoad(ResFile& file, u32 version, u32 flag) override;
    void             RestorePlayerSelections() override;
    ObjectDatabase*  GetObjectDatabase() override;
    s16              InsertObject(WorldObjectImpl* object, s32 id) override;
    s16              NewObject(ObjectType* type, const s16* wantedIds) override;   // ids: a run ended by 0, or null
    void             KillObject(s32 id) override;
    void             QueueKill(s32 id, u32 keepVisible) override;
    void             KillAllObjects() override;
    void             RefreshObjectRooms(s32 level) override;                     // 0: every level
    s32              Tick(u32 passUnfinished) override;                          // 0
    void             DailyUpdate() override;
    WorldObjectImpl* GetObjectById(s32 id) const override;                       // ordinary ids only
    WorldObjectImpl* GetFirstObject() const override { return mFirst; }
    WorldObjectImpl* GetObjectBySlot(s32 index) const override;                  // 16384..16399: special slots
    s32              Count() const override;                                     // table size + special slots taken
    s32              CheckIntegrity() override;                                  // 1; reports only
    bool             AnyPersonAvailable() override;
    u32              HandleMessage(u32 message, u32 argument) override;
    s16              NextFreeId(s32 startAfter) override;
    u32              PushInteraction(s32 personId, s32 targetId, s32 index, u32 flag) override;
    WorldGlobals*    GetWorldGlobals() override;
    WorldObjectImpl* FindObjectByTypeId(u32 typeId) const override;
    WorldObjectImpl* FindPersonByTypeId(u32 typeId) const override;
    WorldObjectImpl* GetPerson(s32 index) const override;                        // null outside the list
    s32              PersonCount() const override { return s32(mPersons.size()); }
    ObjectFacet*     GetPortal(s32 index) const override;                        // null outside the list
    s32              PortalCount() const override { return s32(mPortals.size()); }
    WorldObjectImpl* GetPlayerSelection(s32 player) override;
    void             SelectNextPerson(s32 player) override;
    bool             IsLotSettled() override;
    void             NotifyPersonsOfRemoval(WorldObjectImpl* object) override;
    void             NotifyPersonsOfDeletion(WorldObjectImpl* object) override;
    const RoutingSlot* GetBalloonRecord(s32 index) const override;               // null outside the list
    s32              BalloonRecordCount() const override { return s32(mBalloons.size()); }
    void             ResetBalloonRecords() override;
    void             RunTreeOnObject(WorldObjectImpl* object, const char* treeName, s16 argument) override;
    void             RunTreeOnAllObjects(const char* treeName, s16 argument) override;
    void             RefreshFlaggedObjects() override;
    void             RefreshRouting() override;
    // Moves every object of the lot by a tile offset (x, y; the level is not used).
    void             ShiftObjects(const TileLocation& offset);
    void             ObjectCallWithoutEffectA() override {}
    void             ObjectCallWithoutEffectB() override {}
    void             MarkNeighborsChanged(Neighbor* first, Neighbor* second, s32 kind, u32 flag) override;
    s32              GetRelationshipMemory(s32 first, s32 second, s32 index) override;   // 0 outside 0..7
    void             SetRelationshipMemory(s32 first, s32 second, s32 index, s32 value) override;
    s32              FindRelationshipMemory(s32 first, s32 second, s32 minimum) override;   // -1: none
    void             DoStream(Recon& stream, u32 version) override;
    void             StreamObjectRef(Recon& stream, WorldObjectImpl*& reference) override;
    void             StreamPersonRef(Recon& stream, Person*& reference) override;
    WorldObjectImpl* GetFocusObject() const override { return mFocus; }
    u32              SetFocusObject(WorldObjectImpl* object) override;           // 0: refused
    void             ComputeLotTotals(s32& a, s32& b, s32& c, s32& d) override;
    void             RegisterObject(WorldObjectImpl* object) override;
    void             UnregisterObject(WorldObjectImpl* object) override;
    bool             HasRegisteredObjects() const override { return !mRegistered.empty(); }
    void             SetSleepTicks(s32 id, s16 value) override;
    void             WakeObject(s32 id) override;
    s16              GetSleepTicks(s32 id) const override;
    void             SetIdFlags(s32 id, u32 mask, u32 on) override;
    u32              TestIdFlags(s32 id, u32 mask) const override;
    s16              GetTileObjectId(const TileLocation& tile) const override;
    void             SetTileObjectId(const TileLocation& tile, s16 id) override;
    s16              AddObject(WorldObjectImpl* object, s32 id, u32 append) override;   // the id, or 0: refused
    WorldObjectImpl* CreateObject(ObjectType* type, WorldObjectImpl* lead) override;
    Person*          CreatePerson(ObjectType* memberType) override;
    void             RebuildFootprints() override;
    void             ClearKillQueue() override { mKillQueue.clear(); }
    WorldObjectImpl* NextPerson(s32 id) const override;

    // Outside the table.
    void             RemoveObject(s32 id, u32 groupMember);
    void             UnlinkObject(WorldObjectImpl* object);
    void             ProcessKillQueue();
    // Busy while the objects queued for deletion run 4 or more ahead of those deleted (the kill queue holds 4
    // or more): the pause menu does not offer build and buy then.
    bool             IsBusy() const { return mKillQueue.size() >= kBusyKills; }
    static constexpr size_t kBusyKills = 4;
    // Empties the module's lists of the lot's objects once a lot is left, so the next lot starts from none:
    // objects still on the object list are killed as KillAllObjects does (emptying the list alone would lose
    // them), then the registered objects (announced as they turn empty), the kill queue, the focus and the
    // lot's global routing slots go.
    void             ResetObjectList();
    bool             ContainsObject(const WorldObjectImpl* object) const;
    void             UpdateKinObjects();
    void             PurgeDumpedTypes(ResFile& file);
    s32              SaveChunk(ResFile& file);
    s32              LoadChunk(ResFile& file);
    u32              IsInitialised() const { return mInitialised; }
    s16              GetInteractionControllerId() const { return mInteractionControllerId; }
    void             SetInteractionControllerId(s16 id) { mInteractionControllerId = id; }
    const std::vector<s16>& GetKillQueue() const { return mKillQueue; }
    s32              RegisteredCount() const { return s32(mRegistered.size()); }
    WorldObjectImpl* GetRegistered(s32 index) const;                             // null outside the list
    // ---- global routing slots: slot records that belong to no object, numbered 0 .. count - 1 ----
    s32              GlobalRoutingSlotCount() const { return s32(mGlobalRoutingSlots.size()); }
    RoutingSlot*  GetGlobalRoutingSlot(s32 number);                           // null outside 0 .. count - 1
    void             AddGlobalRoutingSlot(const RoutingSlot& slot) { mGlobalRoutingSlots.push_back(slot); }
    static void      TraceLoad(const char* format, ...);                         // discarded
    static void      TraceStream(const char* format, ...);                       // discarded

    // 'DUMP': a run of type ids, each a big-endian u32. Written with the ids given (the module's own save
    // writes none); read as size / 4 ids, a remainder ignored.
    static s32       WriteDumpList(ResFile& file, const u32* typeIds, u32 count);
    static std::vector<u32> ReadDumpList(ResFile& file);

    // The text stored with the module's record: one for the whole process, read and written only there.
    static RefWString& StoredText();

private:
    u32*             StateWord(s32 id);
    const u32*       StateWord(s32 id) const;
    void             GrowTablesTo(s32 size);
    WorldObjectImpl* HolderOf(s32 id) const;               // the object holding the id, ordinary or special
    bool             IdHeld(s32 id) const;
    s32              FirstFreeOrdinaryId(s32 id) const;    // from `id` up; above 0x7FFF when none is left
    void             ReleaseTables();
    void             LinkObject(WorldObjectImpl* object, u32 append);
    void             RemoveFromList(WorldObjectImpl* object);
    void             DropFromLists(WorldObjectImpl* object);
    void             DestroyDirectly(WorldObjectImpl* object);
    void             RecomputeRatingIfIdle();
    void             ReportIntegrity(s32 line);
    void             StreamCreationList(Recon& stream, u32 version, std::vector<WorldObjectImpl*>& made);
    void             StreamRecords(Recon& stream, u32 version, const std::vector<WorldObjectImpl*>& made);
    void             KillPlaceholders();
    Neighbor*        GetRelationshipWord(s32 first, s32 second, u32& word);   // null: no such neighbour

    u32                            mInitialised = 0;
    std::vector<u32>               mStates;             // entry id - 1
    WorldObjectImpl*               mFirst = nullptr;
    WorldObjectImpl*               mLast = nullptr;
    s16                            mTileMap[kMapSize * kMapSize] = {};   // entry y * 64 + x
    std::vector<WorldObjectImpl*>  mRegistered;
    std::vector<s16>               mKillQueue;
    s16                            mInteractionControllerId = 0;
    std::vector<ObjectFacet*>      mPersons;
    std::vector<ObjectFacet*>      mPortals;
    std::vector<RoutingSlot>       mBalloons;   // the routing slots of the module's own slot resource
    WorldObjectImpl*               mFocus = nullptr;
    u32                            mKillingAll = 0;
    std::vector<WorldObjectImpl*>  mTable;              // entry id - 1
    WorldObjectImpl*               mSpecial[kSpecialSlots] = {};
    std::vector<RoutingSlot>    mGlobalRoutingSlots;
};

extern ObjectModuleImpl* gObjectModule;

// The module's 'ObjM' record as a resource: streams through the module's DoStream.
class ReconChunkAdapter : public ReconStreamable {
public:
    ReconChunkAdapter(ObjectModuleImpl& owner, u32 typeTag) : mOwner(owner), mTypeTag(typeTag) {}
    void    Stream(Recon& recon, u32 version) override { mOwner.DoStream(recon, version); }
    u32     GetTypeId() const override { return mTypeTag; }

private:
    ObjectModuleImpl& mOwner;
    u32               mTypeTag;
};

// Walks the objects at a tile depth first: the object standing there, then what it holds, slot by slot.
class ObjectIterator {
public:
    WorldObjectImpl* Begin(const TileLocation& tile, s32 value);   // the first object, or null
    WorldObjectImpl* BeginAt(WorldObjectImpl* root, s32 value);
    WorldObjectImpl* Next();                                       // null once the walk is back at the root
    WorldObjectImpl* Current() const { return mCurrent; }
    s32              Value() const { return mValue; }

private:
    WorldObjectImpl* mRoot = nullptr;
    WorldObjectImpl* mCurrent = nullptr;
    s32              mValue = 0;
};
