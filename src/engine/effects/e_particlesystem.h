// Particle systems, their local emitters and particles, all kept in fixed pools.
//
// A particle system is one word: its emitter list, an LL list named after the system whose nodes hold the
// attached emitters (newest first). Systems are handed around as pointers; the named systems are global
// variables holding such pointers, and creation and destruction take the variable's address and clear it.
// An emitter (ELocalEmitter) turns one particle description (RParticleData) into particles at a transform;
// it is made detached, attached to at most one system, and destroyed with its particles. A particle
// (EParticle) is one moving point; its record starts with an LLNode link header, so an emitter links its
// particles into its particle list directly, without list nodes.
//
// Pools, made once at start-up by InitSystems: 5 systems, 128 emitters, 1024 particles, and the list pools
// (133 lists, 133 nodes). Nothing is allocated from a heap after that; an empty pool makes the operation
// that needs a record fail. Every walk of a list advances the list's cursor before it handles the current
// element, so that the element may be removed on the way.
//
// The words handed to the callbacks (userWord, endWord, stopWord) and the draw resource are the owner's and
// may carry pointers: they are uintptr_t. Results: 0 for success, -1 for failure unless stated.
//
// Application thread; nothing here locks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "base/e_types.h"
#include "effects/e_particledata.h"
#include "graphics/e_linkedlist.h"

struct EParticle {
    LLNode link;          // next and previous particle of the emitter's list; data and flag words unused
    f32    position[3];   // world space, or emitter space with kLocalSpace
    f32    life;          // seconds
    f32    velocity[3];   // units per second
    f32    age;           // seconds since birth
    f32    previous[3];   // position before the last step
    f32    spin;          // fixed at birth, in [-spinRange, spinRange)
    f32    previous2[3];  // position two steps back
    f32    frame;         // a whole frame index, for the draw callbacks
};
// The list routines unlink a particle as a node: the record must start with the node's link header.
static_assert(std::is_standard_layout_v<EParticle>, "a particle is laid out as declared");
static_assert(offsetof(EParticle, link) == 0, "a particle starts with its list link header");

struct ELocalEmitter;
struct EParticleSystem;

using EParticleCallback = void (*)(EParticle* particle, const f32* position, const f32* colour, uintptr_t userWord,
                                   f32 rotation, f32 size);
using EEmitterWordCallback = void (*)(uintptr_t word);                 // before/after update, end, stop
using EEmitterShapeCallback = void (*)(ELocalEmitter* emitter, f32* position, f32* direction);   // 4 floats each

struct ELocalEmitter {
    // Flag bits; the description's flags share this space (the emitter starts with them).
    static constexpr u32 kPaused = 0x1;
    static constexpr u32 kActive = 0x2;
    static constexpr u32 kVisible = 0x4;
    static constexpr u32 kEmissionStopped = 0x8;
    static constexpr u32 kNoSpreadX = 0x100;
    static constexpr u32 kNoSpreadZ = 0x200;
    static constexpr u32 kRandomFrame = 0x800;
    static constexpr u32 kLocalSpace = 0x2000;
    static constexpr u32 kFinished = 0x4000;
    static constexpr u32 kBallistic = 0x80000;
    static constexpr u32 kBallisticFixed = 0x100000;
    static constexpr u32 kOneModel = 0x200000;
    static constexpr u32 kEmitDuration = 0x400000;
    static constexpr u32 kStopTime = 0x800000;
    static constexpr u32 kSkipViewTest = 0x1000000;
    static constexpr u32 kWeightedModels = 0x2000000;
    static constexpr u32 kAlwaysUpdate = 0x4000000;

    static constexpr u32 kNameBytes = 28;   // 27 characters and the terminating zero

    f32                   matrix[16];       // rows 0..2 the local axes, row 3 the translation
    f32                   gravity[4];       // the global gravity, copied by each active update
    u32                   flags;
    LL*                   particles;        // "LclParticles", no release callback
    f32                   age;
    f32                   emitRemainder;
    char                  name[kNameBytes]; // "DELETED" once destroyed
    s32                   graceUpdates;     // 3 at creation
    uintptr_t             drawResource;     // the owner's, for its draw callbacks
    f32                   turbulenceCounter;
    RParticleData         desc;             // not owned
    LLNode*               systemNode;       // none while detached
    EParticleCallback     onParticle;
    EEmitterWordCallback  onBeforeUpdate;
    EEmitterWordCallback  onAfterUpdate;
    EEmitterShapeCallback onShape;          // shape kinds above 3
    uintptr_t             userWord;         // argument of the three callbacks above
    EEmitterWordCallback  onEnd;            // when released, or when its system is cleared
    uintptr_t             endWord;
    EEmitterWordCallback  onStop;           // when the description's stop time passes
    uintptr_t             stopWord;
    u32                   culled;           // nonzero: outside the view, no per-particle callbacks
    EParticleSystem*      system;           // none while detached
    f32                   scale;            // 1.0 at creation; the owner's
    const void*           owner;            // who holds the record (an emitter instance); none once destroyed
    // The emission parameters, taken from the description at creation; the owner may change them: the
    // particles born a second, the most alive at once, and how long the emitter emits when the description
    // limits it (a negative duration: for as long as the emitter lives).
    f32                   emitRate;
    f32                   maxParticles;
    f32                   emitDuration;
    // Called (with spawnWord) by each emitter step before it emits, so that the owner may move the spawn
    // area (the emitter's matrix) first; not while emission is stopped.
    EEmitterWordCallback  onBeforeSpawn;
    uintptr_t             spawnWord;

    void SetMatrix(const f32* values);      // 16 floats
    void SetFlags(u32 bits, bool on);
    s32  GetParticleCount() const;
};

struct EParticleSystem {
    static constexpr u32 kSystemCount = 5;
    static constexpr u32 kEmitterCount = 128;
    static constexpr u32 kParticleCount = 1024;
    static constexpr u32 kListCount = kSystemCount + kEmitterCount;   // 133
    static constexpr u32 kNodeCount = kSystemCount + kEmitterCount;   // 133
    static constexpr u32 kDirectionCount = 64;

    LL* emitters;   // named after the system; its release callback destroys the emitter of a removed node

    // Start-up and shutdown. InitSystems makes the list pools, the particle pools and the systems globalpsys,
    // weatherpsys, modelspsys and transpsys, and sets the gravity to (0, 0, 1): -1 only when the list pools
    // cannot be made. Pools and systems already made are kept. ShutdownSystems destroys the four systems in
    // that order, then the particle pools and the list pools; 0.
    static int InitSystems();
    static int ShutdownSystems();
    // Makes the three particle pools (a pool that cannot be made shows as an empty pool), sets the gravity
    // to (0, 1, 0) and fills the direction table from the C library generator seeded with the engine clock's
    // seconds; 0.
    static int CreatePools(u32 systemCount, u32 emitterCount, u32 particleCount);
    static int DestroyPools();                                            // 0

    static int CreateSystem(EParticleSystem** system, const char* name); // -1: no system or list free
    static int DestroySystem(EParticleSystem** system);                  // each emitter destroyed once, no onEnd

    // A detached emitter in *emitter (cleared first): the identity without a matrix, at most 27 characters
    // of the name, the description's flags with active and visible. -1 when no emitter or list is free.
    static int CreateLocalEmitter(ELocalEmitter** emitter, const char* name, const f32* matrix, RParticleData desc,
                                  EParticleCallback onParticle, EEmitterWordCallback onAfterUpdate,
                                  EEmitterShapeCallback onShape, uintptr_t userWord);
    static int DestroyEmitter(ELocalEmitter** emitter);                  // detaches, frees its particles
    // Links the emitter at the head of the system's list and answers its node; none when no node is free,
    // and the emitter then stays detached. An emitter attached elsewhere is detached first.
    static LLNode* AttachEmitter(EParticleSystem* system, ELocalEmitter* emitter);
    static void    DetachEmitter(EParticleSystem* system, ELocalEmitter* emitter);   // system not used
    static void    RestartEmitter(ELocalEmitter* emitter);   // no particles, active and visible, age 0
    static void    KillParticles(ELocalEmitter* emitter);    // frees every live particle; active and visible
    static void    DestroyAllEmitters(EParticleSystem* system);   // restart, onEnd, detach, destroy each
    static void    WalkEmitters(EParticleSystem* system);        // steps the cursor over every emitter

    // A particle from "ParticlePool" linked at the head of the emitter's particle list (as it was left by
    // its previous user); null when the pool is empty.
    static EParticle* NewParticle(ELocalEmitter* emitter);
    static int        FreeParticle(EParticle** particle);        // to the pool only; -1 when none is out

    // ---- Emission (e_particleemit.cpp) ----
    // One emitter step of an active emitter (nothing without kActive): ages it, applies its emission
    // duration (kFinished and kEmissionStopped once the age is strictly past it; that update emits nothing)
    // and its stop time (kActive cleared, onStop), copies the gravity, emits what the rate asks for in dt
    // (the fraction carried in emitRemainder, a carry of 1 or more gives one particle and is dropped, the
    // total held to maxParticles) and counts the turbulence counter 1..interval round.
    static void UpdateEmitter(ELocalEmitter* emitter, f32 dt);
    // Gives birth to min(count, 512) particles, fewer when "ParticlePool" runs out; none for count <= 0.
    // A particle of a shape kind above 3 goes back to the pool when the emitter has no onShape. 0.
    static int  Emit(ELocalEmitter* emitter, s32 count);
    // The emission shapes, kinds 0..3: a position (x, y, z) and a direction (x, y, z, w = 1) in the
    // emitter's local frame, from the random table.
    static void ShapePlane(ELocalEmitter* emitter, f32* position, f32* direction);
    static void ShapeEllipsoid(ELocalEmitter* emitter, f32* position, f32* direction);
    static void ShapeCone(ELocalEmitter* emitter, f32* position, f32* direction);
    static void ShapeCylinder(ELocalEmitter* emitter, f32* position, f32* direction);
    // The particle's frame by the entries' percentage weights for r in [0, 1); 0 when none is picked.
    static void PickWeightedFrame(EParticle* particle, const RParticleData& desc, f32 r);

    // ---- Particle update (e_particleupdate.cpp) ----
    // One system update (none: globalpsys): UpdateEmitter on every emitter that is not paused, then the
    // particle update of every emitter (updateAll) or of those holding kFinished or kAlwaysUpdate only.
    static void Update(EParticleSystem* system, bool updateAll, f32 dt);
    // One particle update of one emitter with its callbacks; a finished emitter without particles counts
    // its grace updates down and is released (onEnd, detached, destroyed) by the update that reaches 0.
    // The emitter must not be used after an update that released it.
    static void UpdateEmitterParticles(ELocalEmitter* emitter, f32 dt);
    static void UpdateStepped(ELocalEmitter* emitter, f32 dt);        // Euler, sub-steps of at most 1/15 s
    static void UpdateSingleStep(ELocalEmitter* emitter, f32 dt);     // one Euler step
    static void UpdateBallistic(ELocalEmitter* emitter, f32 dt);      // closed form from the birth state
    static void UpdateBallisticFixed(ELocalEmitter* emitter, f32 dt); // the same, fixed rotation
    // The colour (RGBA), size and rotation a particle is drawn with at normalised age t.
    static void ParticleColour(const RParticleData& desc, f32 t, f32* colour);
    static f32  ParticleSize(const RParticleData& desc, f32 t);
    // The frame's updates the level drawing makes: the finished emitters of modelspsys, weatherpsys and
    // globalpsys.
    static void UpdateFrameSystems(f32 dt);

    static constexpr s32 kMaxEmitPerCall = 512;
    static constexpr f32 kSubStep = 0.06666f;        // longest Euler sub-step
    static constexpr f32 kSingleStepLimit = 0.067f;  // a step up to this is one sub-step
    static constexpr f32 kDroppedRest = 0.0006f;     // a rest up to this is dropped

    static void       SetGravity(f32 x, f32 y, f32 z);          // w = 1
    static const f32* GetGravity();                              // x, y, z, w
    static const f32* GetDirection(u32 i);                       // x, y, z, w of entry i mod 64
    static f32        Random();                                  // [0, 1) from the manager's word table

    static LLPool* GetSystemPool();     // "PSystemPool"
    static LLPool* GetEmitterPool();    // "PEmitterPool"
    static LLPool* GetParticlePool();   // "ParticlePool"
};

extern EParticleSystem* globalpsys;
extern EParticleSystem* weatherpsys;
extern EParticleSystem* modelspsys;
extern EParticleSystem* transpsys;
