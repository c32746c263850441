// Stand-in particle manager and particle systems (replaced by the effects work).
#include "effects/e_particles.h"

#include "graphics/e_linkedlist.h"
#include "stubs/e_stubtrace.h"

namespace {
EParticleManager gParticles;
}

EParticleManager* gParticleManager = &gParticles;

void EParticleManager::Start() { EStubTrace("particle manager Start"); }
int  EParticleManager::Stop() { EStubTrace("particle manager Stop"); return 0; }

// The list pools the particle systems and their emitters are kept in; the systems themselves come with the
// effects work. A second start keeps the pools already made.
void EParticleSystem::InitSystems()
{
    EStubTrace("particle systems Init");
    LLNode::CreatePools(133, 133);
}
