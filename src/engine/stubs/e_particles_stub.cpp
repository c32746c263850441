// Stand-in particle manager (replaced by the effect emitters): start, stop and the pool purge. The random
// word table it owns is the real one (e_particlerandom.cpp).
#include "effects/e_particles.h"

#include "stubs/e_stubtrace.h"

namespace {
EParticleManager gParticles;
}

EParticleManager* gParticleManager = &gParticles;

EParticleManager* EParticleManager::Get() { return gParticleManager; }

// Start seeds the random words as the manager's start-up does, so that a run's draws repeat.
void EParticleManager::Start()
{
    EStubTrace("particle manager Start");
    mRandom.Seed(EParticleRandom::kDefaultSeed);
}

int  EParticleManager::Stop() { EStubTrace("particle manager Stop"); return 0; }

// The stand-in manager keeps no emitters, so there is nothing pooled to delete yet.
void EParticleManager::PurgePools() { EStubTrace("particle manager PurgePools"); }
