// The services around a house in play, for the world tests' fixtures and the fuzz targets that load a lot,
// without a test framework: the shared state that the object module, the neighbourhood and the house
// loading read, put back as a fresh start has it; the neighbourhood published with a world manager made but
// not initialised (the object module and the database stay the caller's); the neighbourhood file published
// as the game's with the two-dimensional array storage installed; and chunks put into and read from it.
//
// The caller publishes its object database and object module first (`gObjectDatabase`, `gObjectModule`) and
// gives VMHeap memory for the file's save cache where the process has not given it already.
#pragma once

#include <algorithm>

#include "foundation/fixedstring.h"
#include "recon_bytes.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/resourceblob.h"
#include "simulator/navigation/influencemap.h"
#include "simulator/primitives/cameracontrol.h"
#include "simulator/world/houserecon.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/worldmanager.h"
#include "stubs/lots_services_stub.h"
#include "simulator/world/lotflowstate.h"
#include "simulator/world/lotlevelhooks.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/objects/worldobjectimpl.h"
#include "registry_selection_double.h"
#include "lot/arrayhooks.h"
#include "simulator/world/gameflowflags.h"

namespace houseworld {

using recontest::Bytes;

// What the object module's services read besides the module: the registry's selection, the lot and game
// flow, the run mode, the per-lot services and the camera's resource ids, and the stand-ins' record of
// redrawn objects.
inline void ResetModuleShared()
{
    RegistrySelectionDouble::Install();
    gLotFlowState = LotFlowState{};
    gGameFlowFlags = GameFlowFlags{};
    SetApplicationRunMode(0);
    gRoomManager = nullptr;
    gInfluenceMap = nullptr;
    gLotLevelHooks = {};
    gNeighborhood = nullptr;
    gWorldGlobals = nullptr;
    CameraControlResourceIds[0] = CameraControlResourceIds[1] = 0;
}

// What the neighbourhood reads besides itself: the game flow, its hooks and its tuning.
inline void ResetNeighborhoodShared()
{
    gGameFlowFlags = GameFlowFlags{};
    Neighborhood::SetHooks(NeighborhoodHooks{});
    NeighborhoodTuning::Reset();
}

// The neighbourhood published as the game's, and a world manager made (not initialised, so that the
// caller's module and database stay) and published.
class NeighborhoodServices {
public:
    void Enter(Neighborhood& neighborhood)
    {
        ResetNeighborhoodShared();
        gNeighborhood = &neighborhood;
        manager = WorldManager::Create();
        gWorldManager = manager;
    }

    void Leave()
    {
        // The world manager's shutdown deletes the house services it finds: keep the caller's out of reach.
        gWorldManager = nullptr;
        ObjectModuleImpl* callersModule = gObjectModule;
        gObjectModule = nullptr;
        gWorldGlobals = nullptr;
        WorldManager::Destroy(manager);
        manager = nullptr;
        gObjectModule = callersModule;
        gNeighborhood = nullptr;
        ResetNeighborhoodShared();
    }

    WorldManager* manager = nullptr;
};

// The file published as the game's neighbourhood file, with the array storage installed, the house
// loading's hooks cleared and the lot stand-ins' record emptied; `LeaveHouseFile` takes it back.
inline void EnterHouseFile(NghResFile& file)
{
    InstallArrayAllocator();
    gNghResFile = &file;
    HouseRecon::SetHooks(HouseReconHooks{});
    LotsStandIns::Reset();
}

inline void LeaveHouseFile()
{
    gNghResFile = nullptr;
    HouseRecon::SetHooks(HouseReconHooks{});
}

// Puts a chunk into the file as the file's own copy; false when no block could be had for it.
inline bool PutChunk(NghResFile& file, u32 type, s16 id, const Bytes& bytes)
{
    ResourceBlob* blob = NewResourceBlob(u32(bytes.size()));
    if (blob == nullptr)
        return false;
    std::copy(bytes.begin(), bytes.end(), blob->data);
    char nameBuffer[4];
    file.AddResource(blob, type, id, FixedString(nameBuffer, 4), 0);
    return true;
}

// The chunk's bytes, empty when the file has none.
inline Bytes ChunkBytes(NghResFile& file, u32 type, s16 id)
{
    ResourceBlob* blob = file.FindResource(type, id, nullptr);
    return blob ? Bytes(blob->data, blob->data + blob->size) : Bytes();
}

} // namespace houseworld
