// Stand-in arenas, tweakables, Background worker and particles (each replaced by its own work).
#include "threads/e_runtime.h"

#include "stubs/e_stubtrace.h"

EFrameArenas gFrameArenas;

namespace {
EBackgroundWorker gWorker;
EParticleManager  gParticles;
}

// Both pointers are set at compile time to objects that hold no state, so code running in another
// file's static initialisation can already call through them.
EBackgroundWorker* gBackgroundWorker = &gWorker;
EParticleManager*  gParticleManager = &gParticles;

// Runs during static initialisation of the global above, so the arenas register without a call
// from start-up code.
EFrameArenas::EFrameArenas() { Register(this, 2); }

int EFrameArenas::Init()
{
    EStubTrace("subsystem arenas");
    return 1;
}

void EFrameArenas::Flip() {}

int ETweakables::Poll() { return 0; }

int  EBackgroundWorker::Start() { EStubTrace("background Start"); return 1; }
void EBackgroundWorker::Stop() { EStubTrace("background Stop"); }

void EParticleManager::Start() { EStubTrace("particle manager Start"); }
int  EParticleManager::Stop() { EStubTrace("particle manager Stop"); return 0; }

void EParticleSystem::InitSystems() { EStubTrace("particle systems Init"); }
