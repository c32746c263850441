// The world manager: owner of the services of the house being played and of its active household.
//
// There is one world manager, made and published (`gWorldManager`) by the simulator start-up and destroyed
// by its shutdown. Its Init makes the room manager, the simulation globals and the object module (published
// through `gRoomManager`, `gWorldGlobals` and `gObjectModule`) and the room scorer (which publishes itself:
// `RoomScorer::GetActive`), and takes the neighbourhood's family 0 as the active household; its Shutdown
// deletes them again. It loads the current house from a resource file ('SIMI' id 1 into the globals, 'HOUS'
// id 1 into itself, the room manager's arrays, the objects) and saves it back at record version 97, keeps
// the house worth in the globals (values A and B, global 22) and passes room and house messages between the
// services: 217 marks every room dirty, 237 and 239 one room (239 not for 65531), 236 rescores, 1012 dumps
// the room statistics.
//
// Stored form of 'HOUS' (a Recon record): the house name as a Recon 8-bit text; records of version 89 or
// lower carry twelve further 32-bit values after it, which are read and dropped. A record that runs short
// leaves the name as far as it was read; the record loaders report nothing to the caller. `LoadHouse` checks
// the room manager's grids first: a house whose grids are refused (some missing, a chunk refused, the three
// of different shapes) changes nothing and answers the grids' error; a house that holds none of them (its
// contents not fetched) loads the rest and leaves the grids as they were; otherwise it, and `SaveHouse`,
// answer 0. Every service it reaches may be absent (null global): its step is skipped.
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"
#include "simulator/core/messagelistener.h"
#include "simulator/core/reconblob.h"

class Family;
class ResFile;
class WorldObjectImpl;

// The resource type of the house record.
constexpr u32 kHouseTypeId = MakeResType("HOUS");

// What the rest of the game asks of the world manager, one virtual operation per row of its table.
class WorldManagerInterface {
public:
    virtual ~WorldManagerInterface();
    virtual void    Init() = 0;
    virtual void    Shutdown() = 0;
    virtual Family* GetActiveHousehold() const = 0;
    virtual u32     IsHouseholdOrFamilyOneMember(const WorldObjectImpl* object) const = 0;
    virtual u32     HandleMessage(u32 message, u32 argument) = 0;
    virtual void    StreamHouseChunk(Recon& stream, u32 version) = 0;
    virtual void    RefreshRooms() = 0;
    virtual u32     UpdateWorthUnlessMode1() = 0;
    virtual void    UpdateHouseWorth() = 0;
    virtual void    ClearActiveHousehold() = 0;
};

class WorldManager : public WorldManagerInterface, public MessageListener {
public:
    static constexpr u32 kSaveVersion      = 97;
    static constexpr u32 kLastLegacyVersion = 89;   // 'HOUS' records up to this version carry the old values
    static constexpr u32 kLegacyWords      = 12;
    static constexpr s16 kHouseResourceId  = 1;
    static constexpr u32 kRoomOutside      = 65531;

    static WorldManager* Create();                   // from MainHeap; null when it has no room
    static void          Destroy(WorldManager* manager);   // null: nothing
    ~WorldManager() override;                        // runs Shutdown
    static void operator delete(void* block);        // back to MainHeap

    void    Init() override;
    void    Shutdown() override;
    Family* GetActiveHousehold() const override { return mActiveHousehold; }
    // 1 for a member of the active household; else 0 while scenario flag A is set; else 1 for a member of
    // family 1. Without a household or a family 1 the object is no member of it.
    u32     IsHouseholdOrFamilyOneMember(const WorldObjectImpl* object) const override;
    u32     HandleMessage(u32 message, u32 argument) override;   // 1 for 216, 217, 222, 236, 237, 239, 1012
    void    StreamHouseChunk(Recon& stream, u32 version) override;
    void    RefreshRooms() override;
    u32     UpdateWorthUnlessMode1() override;       // 1 in mode 1 (global 19), else 0 after the update
    void    UpdateHouseWorth() override;
    void    ClearActiveHousehold() override { mActiveHousehold = nullptr; }
    // After the lot's contents moved: the rooms are built again between the room scorer's marking and its
    // rescore, then the objects' routing and the lot's worth are brought up to date.
    void    RebuildRoomsAndWorth();
    // Before a save: the rooms marked dirty are scored again and the lot's worth brought up to date, so that
    // the house stored holds what the player sees.
    void    PrepareForSave();

    // The house: load it from a file (the 'SIMI' version through *version; a house whose grids are refused
    // changes nothing and answers their error, one without grids keeps the room manager's) and save it to
    // one (0).
    s32     LoadHouse(ResFile& file, u32* version);
    s32     SaveHouse(ResFile& file);

    // The lot loading names the household living on the lot here.
    void    SetActiveHousehold(Family* family) { mActiveHousehold = family; }
    const RefString& GetHouseName() const { return mHouseName; }
    void    SetHouseName(const RefString& name) { mHouseName = name; }

private:
    WorldManager() = default;

    Family*   mActiveHousehold = nullptr;
    RefString mHouseName;
};

extern WorldManager* gWorldManager;

// The world manager's house record ('HOUS') as a resource: streams through StreamHouseChunk.
class WorldManagerHouseRecord : public ReconStreamable {
public:
    explicit WorldManagerHouseRecord(WorldManager& manager) : mManager(manager) {}
    void    Stream(Recon& recon, u32 version) override { mManager.StreamHouseChunk(recon, version); }
    u32     GetTypeId() const override { return kHouseTypeId; }

private:
    WorldManager& mManager;
};
