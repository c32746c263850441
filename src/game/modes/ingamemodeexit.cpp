// The in-game mode's exit, which tears the lot down, and the lot's fixed resource lists (see ingamemode.h).
#include "modes/ingamemode.h"

#include "effects/e_particles.h"
#include "effects/e_particlesystem.h"
#include "interactors/interactormanager.h"
#include "marker/beacon.h"
#include "memory/e_heap.h"
#include "registry/gameregistry.h"
#include "resource/e_resource.h"
#include "resource/e_resourcesets.h"
#include "simulator/navigation/regiongraph.h"
#include "simulator/navigation/roommanager.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/people/person.h"
#include "simulator/world/objectmodule.h"
#include "simulator/people/personkin.h"
#include "simulator/world/soundcontroller.h"

namespace {

// What a lot needs at once, by resource name, for each set: the shared animations of people and cameras,
// the lot's own models (markers, cursors, the ground), the shared character body and the lot's shaders. The
// people's shadow shader is among them: the lot level takes it as it is built, the next frame, and only when
// it is resident by then.
constexpr const char* kLotAnimations[] = {
    "lot-arrive-camera", "lot-leave-camera", "kin-idle-stand",  "kin-idle-sit",   "kin-walk",
    "kin-run",           "kin-turn-left",    "kin-turn-right",  "kin-wave",       "kin-greet",
};
constexpr const char* kLotModels[] = {
    "lot-beacon", "lot-cursor", "lot-ground", "lot-grid", "lot-shadow", "lot-wall-cap",
};
constexpr const char* kLotCharacters[] = {"kin-body"};
constexpr const char* kLotShaders[] = {
    "lot-ground", "lot-grid", "GLOBAL_SHADOW_CIRCLE", "lot-highlight", "lot-water",
};

struct LotResourceList {
    EResourceSet*      set;
    const char* const* names;
    u32                count;
};

template <u32 N> LotResourceList ListOf(EResourceSet& set, const char* const (&names)[N]) { return {&set, names, N}; }

// The four lists in the order they are asked for and unloaded.
void ForEachLotResource(void (*apply)(EResourceSet& set, u32 id))
{
    const LotResourceList lists[] = {
        ListOf(gAnimationSet, kLotAnimations),
        ListOf(gModelSet, kLotModels),
        ListOf(gCharacterSet, kLotCharacters),
        ListOf(gShaderSet, kLotShaders),
    };
    for (const LotResourceList& list : lists)
        for (u32 i = 0; i < list.count; ++i)
            apply(*list.set, EResourceNameToId(list.names[i]));
}

void PurgeResourceFileCache()
{
    if (gObjectDatabase)
        gObjectDatabase->ClearResFileCaches();
}

void ConsolidateHeaps()
{
    EHeap::ConsolidateAll();
    EHeap::AdvanceEpoch();
}

} // namespace

void InGameMode::PreloadLotResources()
{
    PurgeResourceFileCache();
    ForEachLotResource([](EResourceSet& set, u32 id) { set.GetAsync(id, nullptr, 0); });
}

void InGameMode::UnloadLotResources()
{
    // By id: a preload still queued is taken back, one that has run gives back its reference.
    ForEachLotResource([](EResourceSet& set, u32 id) { set.ReleaseById(id); });
    PurgeResourceFileCache();
    gRegionGraph.Clear();
    if (gRoomManager) {
        gRoomManager->FreeArrays();
        gRoomManager->Resize(RoomManager::kMinDimension, RoomManager::kMinDimension, 0);
    }
}

void InGameMode::Exit(s32)
{
    liveView.reset();
    ConsolidateHeaps();
    MusicModeQueue::SetPendingA(kPendingMusicMode);
    MusicModeQueue::SetPendingB(kPendingMusicMode);
    if (gSoundController)
        gSoundController->SetMusicMode(kLoadMusicMode);
    UnloadLotResources();
    GameRegistry* registry = gGameRegistry;
    if (registry)
        registry->GetRumble().StopAll();
    ReleaseShader();
    Beacon::DestroyMarkers();
    InteractorManager::Instance()->StopLiveInteractors();
    if (registry) {
        registry->SetSelectedView(0);
        registry->DestroyLotLevel();
    }
    // The lot's sky goes with the lot: whatever the front end does not draw over is black again, not the
    // last colour of the lot's hour.
    GameRegistry::SetBackgroundBlack();
    exited = 1;
    initialised = 0;
    if (gObjectModule)
        gObjectModule->ResetObjectList();
    if (gObjectDatabase)
        gObjectDatabase->FreeUnusedData();
    Person::FreeMotiveCurves();
    // Every emitter is walked before any is destroyed, system by system in this order.
    EParticleSystem* const systems[] = {globalpsys, weatherpsys, modelspsys};
    for (EParticleSystem* system : systems)
        EParticleSystem::WalkEmitters(system);
    for (EParticleSystem* system : systems)
        EParticleSystem::DestroyAllEmitters(system);
    if (EParticleManager* particles = EParticleManager::Get())
        particles->PurgePools();
    if (gObjectDatabase)
        gObjectDatabase->ReleaseTypeResources();
    if (RoomScorer* scorer = RoomScorer::GetActive())
        scorer->DeleteAllRooms();
    ConsolidateHeaps();
}
