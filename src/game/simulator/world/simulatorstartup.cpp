// Simulator start-up and shutdown (see simulatorstartup.h).
#include "simulator/world/simulatorstartup.h"

#include <new>

#include "foundation/random.h"
#include "foundation/timer.h"
#include "household/ingredienttables.h"
#include "simulator/core/messagelistener.h"
#include "simulator/core/nghresfile.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/world/careermanager.h"
#include "simulator/world/worldmanager.h"
#include "simulator/world/soundcontroller.h"
#include "simulator/world/family.h"
#include "simulator/world/neighbor.h"
#include "simulator/world/neighborhood.h"

SimulatorLightState* gSimulatorLightState = nullptr;

namespace {

SimulatorStartupHooks sStartupHooks;

const char kFileRoot[] = "./";

// What the lower layers call through hooks, registered before anything that calls them is made.
void RegisterLowerHooks()
{
    TreeLookup::Install();
    ObjectDatabase::sHooks.loadCareerTables = CareerManagerLoadTables;
    ObjectDatabase::sHooks.unloadCareers = CareerManagerUnloadTables;
    RegisterNeighborhoodUserTypeServices();
}

} // namespace

void SetSimulatorStartupHooks(const SimulatorStartupHooks& hooks) { sStartupHooks = hooks; }

u32 StartupRandomSeed(u32 milliseconds)
{
    // The product is taken in 32 bits, as the console's multiply did, then divided as a signed number.
    const s32 product = s32(milliseconds * 60u);
    return u32(product / 1000);
}

void SimulatorStartup(u32)
{
    RegisterLowerHooks();
    gAudioServiceBlock = &gAudioServiceBlockStorage;
    if (!gSimulatorLightState)
        gSimulatorLightState = new (std::nothrow) SimulatorLightState();

    gCareerManager = CareerManager::Create();

    gObjectDatabase = ObjectDatabase::Create();
    gObjectDatabase->Init(kFileRoot, 1);

    IngredientDataTables::Instance();

    gNeighborhood = new Neighborhood();

    gWorldManager = WorldManager::Create();
    if (gWorldManager)
        gWorldManager->Init();

    gSoundController = MakeSoundController();
    gSoundController->Init(sStartupHooks.soundEnabled ? sStartupHooks.soundEnabled() : 1);

    MessageListener::Broadcast(kMsgStartupBegin, 0);
    Random::SetSeed(StartupRandomSeed(Timer::GetMilliseconds()));
    MessageListener::Broadcast(kMsgStartupDone, 0);
}

// Each service is deleted while its global still names it (what it does on the way may reach it), and the
// global is cleared right after.
void SimulatorShutdown()
{
    if (gSoundController) {
        gSoundController->Shutdown();
        delete gSoundController;
        gSoundController = nullptr;
    }
    WorldManager::Destroy(gWorldManager);
    gWorldManager = nullptr;
    delete gNeighborhood;
    gNeighborhood = nullptr;
    delete gNghResFile;
    gNghResFile = nullptr;
    if (gObjectDatabase) {
        ObjectDatabase::Destroy(gObjectDatabase);
        gObjectDatabase = nullptr;
    }
    delete gCareerManager;
    gCareerManager = nullptr;
    delete gSimulatorLightState;
    gSimulatorLightState = nullptr;
}
