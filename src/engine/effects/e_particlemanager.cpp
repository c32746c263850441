/*
 * Keeps the list of live particle emitters, and steps, visits, draws and finally deletes them.
 * AddEmitter wraps an emitter in a heap-allocated Entry whose address is stored as the list node's
 * value. Removal moves that same Entry from mEmitters to mRetiring, where FreeRetired ages it
 * before deleting both emitter and Entry. The manager must be active before CreateEmitter,
 * DestroyEmitter or Update does anything, and StartUp normally sees to that.
 */
#include <new>

#include "effects/e_particleemitter.h"
#include "effects/e_particlepacket.h"
#include "effects/e_particles.h"
#include "effects/e_reffectsemitter.h"
#include "resource/e_resourcesets.h"

EParticleManager* gParticleManager = nullptr;

namespace {

bool sStarted = false;

EParticleManager::Entry* EntryOf(const EListNode* node)
{
    return reinterpret_cast<EParticleManager::Entry*>(node->value);
}

} // namespace

EParticleManager* EParticleManager::Get()
{
    // Made on first use and never destroyed: emitters may outlive every other static object.
    if (!gParticleManager) {
        // Raw storage with placement new means no destructor is registered for program exit;
        // alignas is needed because a plain byte array promises no alignment for the object.
        alignas(EParticleManager) static unsigned char storage[sizeof(EParticleManager)];
        gParticleManager = new (storage) EParticleManager();
    }
    return gParticleManager;
}

EParticleManager::~EParticleManager()
{
    mEmitters.Clear();
    mRetiring.Clear();
}

int EParticleManager::StartUp()
{
    if (sStarted)
        return 0;
    sStarted = true;
    EParticlePackets::CreatePool();
    EParticleManager* manager = Get();
    manager->mRandom.Seed(EParticleRandom::kDefaultSeed);
    return manager->Activate();
}

int EParticleManager::ShutDown()
{
    // Only the guard is cleared, so mActive and both lists stay as they are. A later StartUp runs
    // its whole body again: it reseeds the random words, but answers 0 if the manager is still
    // active.
    const bool was = sStarted;
    sStarted = false;
    return was ? 1 : 0;
}

int EParticleManager::Activate()
{
    if (mActive)
        return 0;
    mActive = 1;
    return 1;
}

EParticleEmitter* EParticleManager::CreateEmitter(REffectsEmitter* resource, const EEmitterPlacement* placement)
{
    if (!mActive)
        return nullptr;
    EParticleEmitter* emitter = placement ? new EParticleEmitter(*placement) : new EParticleEmitter();
    if (!emitter)
        return nullptr;
    // An emitter that fails Setup was never on a list, so it is deleted at once and skips the
    // retiring delay.
    if (!emitter->Setup(resource)) {
        DeleteEmitter(emitter);
        return nullptr;
    }
    AddEmitter(emitter);
    return emitter;
}

int EParticleManager::AddEmitter(EParticleEmitter* emitter)
{
    Entry* entry = new (std::nothrow) Entry{0, 0, emitter};
    if (!entry)
        return 0;
    // If no node could be made, the Entry is freed here but the emitter is not: it still belongs
    // to the caller.
    if (!mEmitters.PushBack(reinterpret_cast<uintptr_t>(entry))) {
        delete entry;
        return 0;
    }
    return 1;
}

int EParticleManager::DestroyEmitter(EParticleEmitter* emitter)
{
    if (!mActive)
        return 0;
    for (EListNode* node = mEmitters.head; node; node = node->next) {
        Entry* entry = EntryOf(node);
        if (entry->emitter == emitter) {
            mEmitters.Remove(node);
            RetireEntry(entry);
            break;
        }
    }
    // Also 1 when the emitter was not on the list; 0 only means that the manager is inactive.
    return 1;
}

int EParticleManager::DestroyAll()
{
    while (EListNode* node = mEmitters.head) {
        Entry* entry = EntryOf(node);
        mEmitters.Remove(node);
        RetireEntry(entry);
    }
    return 1;
}

void EParticleManager::RetireEntry(Entry* entry)
{
    // An Entry may be on mRetiring only once, since FreeRetired would delete it again through a
    // second node.
    if (entry->retiring)
        return;
    entry->retiring = 1;
    mRetiring.PushBack(reinterpret_cast<uintptr_t>(entry));
}

void EParticleManager::Update(f32 dt)
{
    if (!mActive)
        return;
    // Comes before the loop so that draws made while emitters are stepped read this frame's words
    // from cursor 0.
    mRandom.Refill();
    for (EListNode* node = mEmitters.head; node;) {
        // Read before the body runs, because the node may be removed there.
        EListNode* next = node->next;
        Entry* entry = EntryOf(node);
        EParticleEmitter* emitter = entry->emitter;
        if (emitter && (emitter->controlFlags & EmitterControl::kUpdated)) {
            // A destroy request is honoured only while kUpdated is set as well; without it the
            // emitter stays listed and the request waits.
            if (emitter->controlFlags & EmitterControl::kDestroyRequest) {
                mEmitters.Remove(node);
                RetireEntry(entry);
            } else {
                emitter->Update(dt);
            }
        }
        node = next;
    }
    FreeRetired(false);
}

void EParticleManager::FreeRetired(bool all)
{
    for (EListNode* node = mRetiring.head; node;) {
        EListNode* next = node->next;
        Entry* entry = EntryOf(node);
        // An emitter retired between updates has frames 1, 2 and 3 after the next three updates
        // and goes on the third. One retired inside Update is already counted to 1 by the same
        // call, so it goes two updates later.
        if (all || ++entry->frames >= 3) {
            DeleteEmitter(entry->emitter);
            delete entry;
            mRetiring.Remove(node);
        }
        node = next;
    }
}

int EParticleManager::VisitEmitters(EEmitterVisitor* visitor)
{
    // The first emitter whose Accept answers false ends the walk, and the result 0 tells the
    // caller so.
    for (EListNode* node = mEmitters.head; node; node = node->next)
        if (EParticleEmitter* emitter = EntryOf(node)->emitter; emitter && !emitter->Accept(visitor))
            return 0;
    return 1;
}

int EParticleManager::VisitRetiring(EEmitterVisitor* visitor)
{
    for (EListNode* node = mRetiring.head; node; node = node->next)
        if (EParticleEmitter* emitter = EntryOf(node)->emitter; emitter && !emitter->Accept(visitor))
            return 0;
    return 1;
}

void EParticleManager::DrawAll(ERenderDevice* device)
{
    for (EListNode* node = mEmitters.head; node; node = node->next)
        if (EParticleEmitter* emitter = EntryOf(node)->emitter; emitter && (emitter->controlFlags & EmitterControl::kDrawn))
            emitter->Draw(device);
}

EResource* EParticleManager::FindTexture(u32 id) { return gTextureSet.FindById(id); }

// False as soon as an emitter is retired, even though the object still exists for a few updates.
bool EParticleManager::Holds(const EParticleEmitter* emitter) const
{
    for (EListNode* node = mEmitters.head; node; node = node->next)
        if (EntryOf(node)->emitter == emitter)
            return true;
    return false;
}

// Emitters keep their particles in pool packets and nothing else is pooled per emitter, so a lot's end has
// nothing further to give back here: the emitters themselves go through DestroyAll.
void EParticleManager::PurgePools() {}

void EParticleManager::DeleteEmitter(EParticleEmitter* emitter) { delete emitter; }

void EParticleManager::ResetForTest()
{
    // DestroyAll first moves the live emitters to mRetiring, so that the one forced FreeRetired
    // deletes them together with those already waiting.
    DestroyAll();
    FreeRetired(true);
    mActive = 0;
}
