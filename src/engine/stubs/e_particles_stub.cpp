// Stand-in particle manager and particle systems (replaced by the effects work).
#include "effects/e_particles.h"

#include "stubs/e_stubtrace.h"

namespace {
EParticleManager gParticles;
}

EParticleManager* gParticleManager = &gParticles;

void EParticleManager::Start() { EStubTrace("particle manager Start"); }
int  EParticleManager::Stop() { EStubTrace("particle manager Stop"); return 0; }

void EParticleSystem::InitSystems() { EStubTrace("particle systems Init"); }
