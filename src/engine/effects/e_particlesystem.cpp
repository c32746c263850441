// Particle pools, systems and local emitters.
#include "effects/e_particlesystem.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "effects/e_particles.h"
#include "threads/e_frameclock.h"

EParticleSystem* globalpsys;
EParticleSystem* weatherpsys;
EParticleSystem* modelspsys;
EParticleSystem* transpsys;

namespace {

LLPool* gSystemPool;     // "PSystemPool"
LLPool* gEmitterPool;    // "PEmitterPool"
LLPool* gParticlePool;   // "ParticlePool"

f32 gGravity[4];
f32 gDirections[EParticleSystem::kDirectionCount][4];

struct NamedSystem {
    EParticleSystem** variable;
    const char*       name;
};

// In the order they are made and destroyed.
const NamedSystem kNamedSystems[] = {
    {&globalpsys, "globalpsys"},
    {&weatherpsys, "weatherpsys"},
    {&modelspsys, "modelspsys"},
    {&transpsys, "transpsys"},
};

ELocalEmitter* EmitterOf(const LLNode* node) { return reinterpret_cast<ELocalEmitter*>(node->data); }

// The release callback of every system's emitter list: the list is removing the emitter's node itself, so
// the emitter forgets the node before it is destroyed (destroying it would otherwise detach it through the
// same node a second time).
void ReleaseEmitter(uintptr_t* data, LLNode* node)
{
    ELocalEmitter* emitter = reinterpret_cast<ELocalEmitter*>(*data);
    if (emitter && emitter->systemNode == node) {
        emitter->systemNode = nullptr;
        emitter->system = nullptr;
    }
    EParticleSystem::DestroyEmitter(&emitter);
    *data = 0;
}

// Unlinks every particle of the emitter and gives it back to its pool; the list stays.
void FreeAllParticles(ELocalEmitter* emitter)
{
    LL* list = emitter->particles;
    if (!list)
        return;
    list->SetCursor(list->GetHead());
    while (LLNode* node = list->GetCursor()) {
        list->SetCursor(node->next);
        LL::Unlink(list, node);
        LLPool::Free(gParticlePool, node);   // the particle record starts with its link header
    }
}

} // namespace

// ---- Emitter accessors ----------------------------------------------------------------------------------

void ELocalEmitter::SetMatrix(const f32* values)
{
    if (values)
        std::memcpy(matrix, values, sizeof matrix);
}

void ELocalEmitter::SetFlags(u32 bits, bool on) { flags = on ? flags | bits : flags & ~bits; }

s32 ELocalEmitter::GetParticleCount() const { return particles ? particles->GetCount() : 0; }

// ---- Start-up and shutdown ------------------------------------------------------------------------------

int EParticleSystem::InitSystems()
{
    // A second start keeps the list pools already made.
    if (!LLNode::GetListPool() || !LLNode::GetNodePool()) {
        if (LLNode::CreatePools(kListCount, kNodeCount) != 0)
            return -1;
    }
    CreatePools(kSystemCount, kEmitterCount, kParticleCount);
    for (const NamedSystem& s : kNamedSystems) {
        if (!*s.variable)
            CreateSystem(s.variable, s.name);
    }
    SetGravity(0.0f, 0.0f, 1.0f);
    return 0;
}

int EParticleSystem::ShutdownSystems()
{
    for (const NamedSystem& s : kNamedSystems)
        DestroySystem(s.variable);
    DestroyPools();
    LLNode::DestroyPools();
    return 0;
}

int EParticleSystem::CreatePools(u32 systemCount, u32 emitterCount, u32 particleCount)
{
    // A pool that cannot be made (or is already made) is left as it is: an empty pool refuses every request.
    LLPool::Create(&gSystemPool, "PSystemPool", systemCount, sizeof(EParticleSystem));
    LLPool::Create(&gEmitterPool, "PEmitterPool", emitterCount, sizeof(ELocalEmitter));
    LLPool::Create(&gParticlePool, "ParticlePool", particleCount, sizeof(EParticle));

    gGravity[0] = 0.0f;
    gGravity[1] = 1.0f;
    gGravity[2] = 0.0f;
    gGravity[3] = 1.0f;

    const f32 seconds = gTimer ? gTimer->Elapsed(&EFrameClock::sClock) : 0.0f;
    const u32 seed = seconds >= 0.0f && seconds < 4294967296.0f ? u32(seconds) : 0;
    std::srand(seed);
    for (f32* d : gDirections) {
        f32 drawn[4];
        for (f32& value : drawn)
            value = f32(std::rand()) * 4.656613e-10f;   // 2^-31: [0, 1) for the 31-bit generator
        d[0] = 2.0f * drawn[0] - 1.0f;
        d[1] = 2.0f * drawn[1] - 1.0f;
        d[2] = 2.0f * drawn[2] - 1.0f;
        d[3] = 100.0f * drawn[3];
        const f32 length = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (length != 0.0f) {
            d[0] /= length;
            d[1] /= length;
            d[2] /= length;
        }
    }
    return 0;
}

int EParticleSystem::DestroyPools()
{
    LLPool::Destroy(&gSystemPool);
    LLPool::Destroy(&gEmitterPool);
    LLPool::Destroy(&gParticlePool);
    return 0;
}

// ---- Systems --------------------------------------------------------------------------------------------

int EParticleSystem::CreateSystem(EParticleSystem** system, const char* name)
{
    if (!system)
        return -1;
    void* record = LLPool::Alloc(gSystemPool);
    if (!record)
        return -1;
    EParticleSystem* s = new (record) EParticleSystem();
    if (LL::Create(&s->emitters, name, &ReleaseEmitter) != 0) {
        LLPool::Free(gSystemPool, s);
        return -1;
    }
    *system = s;
    return 0;
}

int EParticleSystem::DestroySystem(EParticleSystem** system)
{
    if (!system || !*system)
        return -1;
    EParticleSystem* s = *system;
    // Each node's removal runs the list's release callback, which destroys that emitter.
    LL::Destroy(&s->emitters);
    LLPool::Free(gSystemPool, s);
    *system = nullptr;
    return 0;
}

// ---- Emitters -------------------------------------------------------------------------------------------

int EParticleSystem::CreateLocalEmitter(ELocalEmitter** emitter, const char* name, const f32* matrix,
                                        RParticleData desc, EParticleCallback onParticle,
                                        EEmitterWordCallback onAfterUpdate, EEmitterShapeCallback onShape,
                                        uintptr_t userWord)
{
    if (!emitter)
        return -1;
    *emitter = nullptr;
    void* record = LLPool::Alloc(gEmitterPool);
    if (!record)
        return -1;
    ELocalEmitter* e = new (record) ELocalEmitter();   // every field zero
    if (LL::Create(&e->particles, "LclParticles", nullptr) != 0) {
        LLPool::Free(gEmitterPool, e);
        return -1;
    }
    if (matrix) {
        e->SetMatrix(matrix);
    } else {
        for (u32 i = 0; i < 4; ++i)
            e->matrix[i * 5] = 1.0f;
    }
    e->desc = desc;
    e->onParticle = onParticle;
    e->onAfterUpdate = onAfterUpdate;
    e->onShape = onShape;
    e->userWord = userWord;
    e->scale = 1.0f;
    e->emitRate = desc.EmitRate();
    e->maxParticles = desc.MaxParticlesValue();
    e->emitDuration = desc.EmitDuration();
    if (name)
        std::strncpy(e->name, name, ELocalEmitter::kNameBytes);
    e->name[ELocalEmitter::kNameBytes - 1] = '\0';
    e->graceUpdates = 3;
    e->flags = desc.Flags() | ELocalEmitter::kActive | ELocalEmitter::kVisible;
    *emitter = e;
    return 0;
}

void EParticleSystem::KillParticles(ELocalEmitter* emitter)
{
    if (!emitter)
        return;
    FreeAllParticles(emitter);
    emitter->flags |= ELocalEmitter::kActive | ELocalEmitter::kVisible;
}

int EParticleSystem::DestroyEmitter(ELocalEmitter** emitter)
{
    if (!emitter || !*emitter)
        return -1;
    ELocalEmitter* e = *emitter;
    if (e->systemNode)
        DetachEmitter(e->system, e);
    FreeAllParticles(e);
    LL::Destroy(&e->particles);
    std::memcpy(e->name, "DELETED", sizeof "DELETED");
    // The record is nobody's now: an owner that still points at it (an emitter instance whose emitter the
    // system released) finds it no longer its own.
    e->owner = nullptr;
    LLPool::Free(gEmitterPool, e);
    *emitter = nullptr;
    return 0;
}

LLNode* EParticleSystem::AttachEmitter(EParticleSystem* system, ELocalEmitter* emitter)
{
    if (!system || !emitter || !system->emitters)
        return nullptr;
    // A second node elsewhere would leave the emitter in two lists, and the first system to be destroyed
    // would free it under the other.
    if (emitter->systemNode)
        DetachEmitter(emitter->system, emitter);
    LLNode* node = LL::AddNode(system->emitters, "LocEmitter", reinterpret_cast<uintptr_t>(emitter), LL::kAtHead);
    if (!node)
        return nullptr;   // detached: no list holds it, so it must not claim a system either
    emitter->system = system;
    emitter->systemNode = node;
    return node;
}

void EParticleSystem::DetachEmitter(EParticleSystem* /*system*/, ELocalEmitter* emitter)
{
    if (!emitter || !emitter->systemNode)
        return;
    LLNode* node = emitter->systemNode;
    node->flags |= LLNode::kNoRelease;   // the caller is taking the emitter away, not destroying it
    if (emitter->system)
        LL::RemoveNode(emitter->system->emitters, node);
    emitter->system = nullptr;
    emitter->systemNode = nullptr;
}

void EParticleSystem::RestartEmitter(ELocalEmitter* emitter)
{
    if (!emitter)
        return;
    KillParticles(emitter);
    emitter->age = 0.0f;
    emitter->turbulenceCounter = 0.0f;
}

void EParticleSystem::DestroyAllEmitters(EParticleSystem* system)
{
    if (!system || !system->emitters)
        return;
    LL* list = system->emitters;
    list->SetCursor(list->GetHead());
    while (LLNode* node = list->GetCursor()) {
        list->SetCursor(node->next);
        ELocalEmitter* e = EmitterOf(node);
        RestartEmitter(e);
        if (e->onEnd)
            e->onEnd(e->endWord);
        DetachEmitter(system, e);
        DestroyEmitter(&e);
    }
}

void EParticleSystem::WalkEmitters(EParticleSystem* system)
{
    if (!system || !system->emitters)
        return;
    LL* list = system->emitters;
    list->SetCursor(list->GetHead());
    while (LLNode* node = list->GetCursor())
        list->SetCursor(node->next);
}

// ---- Particles and shared tables ------------------------------------------------------------------------

EParticle* EParticleSystem::NewParticle(ELocalEmitter* emitter)
{
    if (!emitter || !emitter->particles)
        return nullptr;
    EParticle* p = static_cast<EParticle*>(LLPool::Alloc(gParticlePool));
    if (!p)
        return nullptr;
    LL::LinkAtHead(emitter->particles, &p->link);
    return p;
}

int EParticleSystem::FreeParticle(EParticle** particle)
{
    if (!particle || !*particle || LLPool::Free(gParticlePool, *particle) != 0)
        return -1;
    *particle = nullptr;
    return 0;
}

void EParticleSystem::SetGravity(f32 x, f32 y, f32 z)
{
    gGravity[0] = x;
    gGravity[1] = y;
    gGravity[2] = z;
    gGravity[3] = 1.0f;
}

const f32* EParticleSystem::GetGravity() { return gGravity; }

const f32* EParticleSystem::GetDirection(u32 i) { return gDirections[i % kDirectionCount]; }

f32 EParticleSystem::Random() { return EParticleManager::Get()->GetRandom().Uniform(); }

LLPool* EParticleSystem::GetSystemPool() { return gSystemPool; }
LLPool* EParticleSystem::GetEmitterPool() { return gEmitterPool; }
LLPool* EParticleSystem::GetParticlePool() { return gParticlePool; }
