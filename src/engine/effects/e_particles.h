// The particle manager, as the System starts and stops it, and the particle systems.
//
// The particle manager holds every live effect emitter; the System starts it during its heap set-up and
// stops it at shutdown (Stop answers 0 when it was not started). It owns the random word table every
// particle user draws from (RefreshRandomTable, once a frame, before any draw), and PurgePools deletes the
// pooled emitters and particles that nothing holds, when a lot is left. The manager's start, stop and purge
// are stand-ins until the effect emitters are built; the random table is the real one.
//
// The particle systems (EParticleSystem and its emitters, e_particlesystem.h) are made once at start-up by
// EParticleSystem::InitSystems.
#pragma once

#include "effects/e_particlerandom.h"
#include "effects/e_particlesystem.h"

class EParticleManager {
public:
    static EParticleManager* Get();         // the global manager (gParticleManager)

    void Start();
    int  Stop();
    void PurgePools();                      // deletes the pooled emitters and particles nothing holds

    void RefreshRandomTable() { mRandom.Refill(); }   // 128 new words; the read index back to 0
    EParticleRandom& GetRandom() { return mRandom; }

private:
    EParticleRandom mRandom;
};

extern EParticleManager* gParticleManager;
