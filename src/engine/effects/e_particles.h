// The particle manager, and the particle systems.
//
// The particle manager holds every effect emitter (e_particleemitter.h). The System starts it during its heap
// set-up (StartUp: the packet pool, the random words seeded, the manager activated) and stops it at
// shutdown (ShutDown clears only the start guard: the manager and its emitters stay). Emitters can only be
// made while the manager is active. The level steps it once a frame (Update) and visits its emitters from its
// draw pass. A removed emitter is deleted three manager updates later, so that a draw already queued for
// it still finds it.
//
// The manager owns the random word table every particle user draws from: RefreshRandomTable refills it
// (also at the start of every Update). PurgePools deletes the pooled particle objects nothing holds when a
// lot is left.
//
// The particle systems (EParticleSystem and its emitters, e_particlesystem.h) are made once at start-up by
// EParticleSystem::InitSystems.
#pragma once

#include "containers/e_list.h"
#include "effects/e_particlerandom.h"
#include "effects/e_particlesystem.h"

class EParticleEmitter;
class EEmitterVisitor;
class ERenderDevice;
class EResource;
class REffectsEmitter;
struct EEmitterPlacement;

class EParticleManager {
public:
    // One record per emitter on either list.
    struct Entry {
        u32               frames;
        u32               retiring;
        EParticleEmitter* emitter;
    };

    static EParticleManager* Get();         // the global manager (gParticleManager), made on first use

    static int StartUp();                   // 1 when it activated the manager; once per run
    static int ShutDown();                  // 1 when the manager had been started

    int  Activate();                        // 0 when already active
    bool IsActive() const { return mActive != 0; }
    EParticleEmitter* CreateEmitter(REffectsEmitter* resource, const EEmitterPlacement* placement = nullptr);
    int  AddEmitter(EParticleEmitter* emitter);
    int  DestroyEmitter(EParticleEmitter* emitter);
    int  DestroyAll();
    void RetireEntry(Entry* entry);
    void Update(f32 dt);
    int  VisitEmitters(EEmitterVisitor* visitor);
    int  VisitRetiring(EEmitterVisitor* visitor);
    void DrawAll(ERenderDevice* device);
    static EResource* FindTexture(u32 id);

    void PurgePools();                      // deletes the pooled particle objects nothing holds

    void RefreshRandomTable() { mRandom.Refill(); }   // 128 new words; the read index back to 0
    EParticleRandom& GetRandom() { return mRandom; }

    u32 GetEmitterCount() const { return mEmitters.Count(); }
    u32 GetRetiringCount() const { return mRetiring.Count(); }
    bool Holds(const EParticleEmitter* emitter) const;   // on the emitter list

    // Tests: deletes every emitter at once and deactivates the manager, as at the start of a run.
    void ResetForTest();

    ~EParticleManager();

private:
    static void DeleteEmitter(EParticleEmitter* emitter);
    void        FreeRetired(bool all);

    u32             mActive = 0;
    EList           mEmitters;              // entry pointers
    EList           mRetiring;              // entry pointers
    EParticleRandom mRandom;
};

extern EParticleManager* gParticleManager;
