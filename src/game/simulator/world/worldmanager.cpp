// The world manager (see worldmanager.h).
#include "simulator/world/worldmanager.h"

#include <new>

#include "memory/e_heap.h"
#include "sdk_memory.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/navigation/roomobstacles.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/world/gameflowflags.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"
#include "simulator/objects/worldobjectimpl.h"

WorldManager* gWorldManager = nullptr;

namespace {

// The file a house message names: its console address. A file outside console memory (a host test's own)
// is named 0 rather than stopping the program; no listener reads the word.
u32 FileArgument(const ResFile& file)
{
    return SubIsConsoleMemory(&file) ? ToAddr32(&file) : 0;
}

// The service is deleted while its global still names it (what it does on the way may reach it).
template <class T> void DeleteAndClear(T*& global)
{
    delete global;
    global = nullptr;
}

} // namespace

WorldManagerInterface::~WorldManagerInterface() = default;

// ---- Life ---------------------------------------------------------------------------------------------

WorldManager* WorldManager::Create()
{
    void* block = EHeap::GetMainHeap()->Alloc(sizeof(WorldManager), 0);
    return block ? new (block) WorldManager() : nullptr;
}

void WorldManager::Destroy(WorldManager* manager)
{
    delete manager;
}

// Shutdown first, while the manager is still a listener: the services it deletes may broadcast on the way.
WorldManager::~WorldManager()
{
    Shutdown();
}

void WorldManager::operator delete(void* block)
{
    EHeap::GetMainHeap()->Free(block);
}

void WorldManager::Init()
{
    CreateRoomManager();
    gWorldGlobals = WorldGlobals::New();
    gObjectModule = ObjectModuleImpl::Create();
    gWorldGlobals->Init();
    gObjectModule->Init();
    mActiveHousehold = gNeighborhood ? gNeighborhood->GetFamilyByNumber(0) : nullptr;
    new (std::nothrow) RoomScorer();   // the scorer publishes itself (RoomScorer::GetActive)
    InstallRoomObstacles();            // rooms build their route obstacles on first request
}

void WorldManager::Shutdown()
{
    delete RoomScorer::GetActive();   // no scorer is active afterwards
    if (gObjectModule) {
        gObjectModule->Shutdown();
        ObjectModuleImpl::Destroy(gObjectModule);
        gObjectModule = nullptr;
    }
    DeleteAndClear(gWorldGlobals);
    mActiveHousehold = nullptr;
    DestroyRoomManager();
}

// ---- The household ------------------------------------------------------------------------------------

u32 WorldManager::IsHouseholdOrFamilyOneMember(const WorldObjectImpl* object) const
{
    if (mActiveHousehold && mActiveHousehold->HasMemberObject(object))
        return 1;
    if (gGameFlowFlags.scenarioA)
        return 0;
    const Family* familyOne = gNeighborhood ? gNeighborhood->GetFamilyByNumber(1) : nullptr;
    return familyOne && familyOne->HasMemberObject(object) ? 1 : 0;
}

// ---- Messages -----------------------------------------------------------------------------------------

u32 WorldManager::HandleMessage(u32 message, u32 argument)
{
    if (mActiveHousehold)
        mActiveHousehold->HandleMessage(message, argument);   // its answer does not count here
    switch (message) {
    case kMsgDayPassed:
        UpdateHouseWorth();
        return 1;
    case kMsgPeriodChanged:
        if (RoomScorer* scorer = RoomScorer::GetActive())
            scorer->MarkAllRoomsDirty();
        return 1;
    case kMsgObjectCreated: {
        const WorldObjectImpl* object = gObjectModule ? gObjectModule->GetObjectById(s32(argument)) : nullptr;
        if (object && object->IsPerson() && gNeighborhood)
            gNeighborhood->RefreshHouseholdFlags();
        return 1;
    }
    case kMsgRoomsBuilt:
        if (gObjectModule)
            gObjectModule->RefreshObjectRooms(s32(argument));
        if (RoomScorer* scorer = RoomScorer::GetActive())
            scorer->RescoreDirtyRooms();
        return 1;
    case kMsgRoomChanged:
        if (RoomScorer* scorer = RoomScorer::GetActive())
            scorer->MarkRoomDirty(s32(argument));
        return 1;
    case kMsgRoomDirty:
        if (argument != kRoomOutside)
            if (RoomScorer* scorer = RoomScorer::GetActive())
                scorer->MarkRoomDirty(s32(argument));
        return 1;
    case kMsgRoomStatistics:
        if (const RoomScorer* scorer = RoomScorer::GetActive())
            scorer->DumpStatistics();
        return 1;
    default:
        return 0;
    }
}

// ---- Rooms and worth ----------------------------------------------------------------------------------

void WorldManager::RefreshRooms() { RebuildRoomsAndWorth(); }

void WorldManager::RebuildRoomsAndWorth()
{
    RoomScorer* scorer = RoomScorer::GetActive();
    if (scorer)
        scorer->MarkAllRoomsDirty();
    if (gRoomManager)
        gRoomManager->BuildRooms(0);
    if (scorer)
        scorer->RescoreDirtyRooms();
    if (gObjectModule)
        gObjectModule->RefreshRouting();
    UpdateHouseWorth();
}

void WorldManager::PrepareForSave()
{
    if (RoomScorer* scorer = RoomScorer::GetActive())
        scorer->RescoreDirtyRooms();
    UpdateHouseWorth();
}

u32 WorldManager::UpdateWorthUnlessMode1()
{
    if (gWorldGlobals && gWorldGlobals->GetGlobal(kGlobalMode) == 1)
        return 1;
    UpdateHouseWorth();
    return 0;
}

void WorldManager::UpdateHouseWorth()
{
    s32 a = 0, b = 0, c = 0, d = 0;
    if (gObjectModule)
        gObjectModule->ComputeLotTotals(a, b, c, d);
    bool hasArchitecture = false;
    const u32 architecture = gRoomManager ? gRoomManager->ComputeArchitectureValue(&hasArchitecture) : 0;
    if (mActiveHousehold) {
        mActiveHousehold->SetFlagBit(0, c != 0);
        mActiveHousehold->SetFlagBit(1, d != 0);
    }
    if (gWorldGlobals) {
        gWorldGlobals->SetValueB(u32(a));
        gWorldGlobals->SetValueA(u32(architecture) + u32(b));
        gWorldGlobals->SetGlobal(kGlobalWorthUpdated, 1);
    }
}

// ---- The house ----------------------------------------------------------------------------------------

void WorldManager::StreamHouseChunk(Recon& stream, u32 version)
{
    stream.StreamString(mHouseName);
    if (version <= kLastLegacyVersion)
        for (u32 i = 0; i < kLegacyWords; ++i) {
            u32 dropped = 0;
            stream.StreamWords(&dropped, 1);
        }
}

s32 WorldManager::LoadHouse(ResFile& file, u32* version)
{
    // The grids are read and checked before anything is let go of: a house whose grids are refused would
    // otherwise keep the old lot's grids under its own globals and objects. A refused house changes nothing.
    // A house that holds no grids at all (one whose contents were not fetched) loads what it has, and the
    // room manager keeps its grids.
    RoomManager::HouseGrids grids;
    if (gRoomManager) {
        const s32 read = RoomManager::ReadArrays(file, grids);
        if (read != 0 && !grids.absent)
            return read;
    }

    u32 simiVersion = 0;
    if (gWorldGlobals) {
        // Global 20 belongs to the running game, not to the house.
        const s16 kept = gWorldGlobals->GetGlobal(kGlobal20);
        WorldGlobalsRecord globals(*gWorldGlobals);
        if (ReconBlob::LoadFromResource(globals, file, kHouseResourceId, &simiVersion) != 0) {
            ReconBlob::LoadFromResource(globals, file, 0, nullptr);
            simiVersion = 0;
        }
        gWorldGlobals->SetGlobal(kGlobal20, kept);
    }

    mHouseName = RefString();
    WorldManagerHouseRecord house(*this);
    ReconBlob::LoadFromResource(house, file, kHouseResourceId, nullptr);

    if (gWorldGlobals)
        gWorldGlobals->SetGlobal(kGlobalFamily, 0);
    mActiveHousehold = gNeighborhood ? gNeighborhood->GetFamilyByNumber(0) : nullptr;

    if (gObjectModule)
        gObjectModule->KillAllObjects();
    if (gRoomManager)
        gRoomManager->AdoptArrays(std::move(grids), simiVersion);
    if (gObjectModule)
        gObjectModule->Load(file);

    MessageListener::Broadcast(kMsgHouseLoadFirst, FileArgument(file));
    MessageListener::Broadcast(kMsgStartupDone, 0);
    MessageListener::Broadcast(kMsgRebuildRooms, 0);
    MessageListener::Broadcast(kMsgFamilyChanged, 0);
    MessageListener::Broadcast(kMsgFundsLoaded, gWorldGlobals ? u32(gWorldGlobals->GetTotalFunds()) : 0);
    MessageListener::Broadcast(kMsgPeriodChanged, 0);

    if (RoomScorer* scorer = RoomScorer::GetActive())
        scorer->Update();
    if (version)
        *version = simiVersion;
    return 0;
}

s32 WorldManager::SaveHouse(ResFile& file)
{
    UpdateHouseWorth();
    if (gWorldGlobals) {
        WorldGlobalsRecord globals(*gWorldGlobals);
        ReconBlob::SaveAsResource(globals, kSaveVersion, file, kHouseResourceId);
    }
    WorldManagerHouseRecord house(*this);
    ReconBlob::SaveAsResource(house, kSaveVersion, file, kHouseResourceId);
    if (gRoomManager)
        gRoomManager->StreamArrays(file);
    if (gObjectModule)
        gObjectModule->Save(file);
    MessageListener::Broadcast(kMsgHouseSave, FileArgument(file));
    return 0;
}
