// Particle pools, systems and local emitters.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "base/e_endian.h"
#include "effects/e_particles.h"
#include "heap_test_support.h"
#include "threads/e_frameclock.h"

namespace particlesystem_test {

// Each case starts from freshly made systems and leaves none behind.
class ParticleSystems : public heaptest::WithMainHeap {
protected:
    // The shutdown comes before the start because InitSystems keeps systems that already exist, so
    // without it a case could inherit another case's emitters.
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        EParticleSystem::ShutdownSystems();
        ASSERT_EQ(EParticleSystem::InitSystems(), 0);
        // A zeroed record carries no flags, so an emitter made from it starts with kActive and
        // kVisible alone.
        record.assign(RParticleData::kRecordBytes, 0);
    }
    void TearDown() override { EParticleSystem::ShutdownSystems(); }

    // A detached emitter over this case's description record.
    ELocalEmitter* Emitter(const char* name = "e", uintptr_t userWord = 0)
    {
        // Starting from null lets a caller see a failed creation as a null return. The check is
        // EXPECT because gtest's ASSERT macros need a function that returns void.
        ELocalEmitter* e = nullptr;
        EXPECT_EQ(EParticleSystem::CreateLocalEmitter(&e, name, nullptr, RParticleData(record.data()), nullptr,
                                                      nullptr, nullptr, userWord),
                  0);
        return e;
    }
    // A fatal failure here returns from this helper only; the calling test runs on.
    static void Born(ELocalEmitter* e, int n)
    {
        for (int i = 0; i < n; ++i)
            ASSERT_NE(EParticleSystem::NewParticle(e), nullptr);
    }
    // A missing pool gives 0xFFFFFFFF rather than 0, so a check for "nothing out" cannot pass just
    // because the pool is gone.
    static u32 Out(LLPool* pool) { return pool ? pool->GetOutCount() : 0xFFFFFFFFu; }

    // Emitters keep a pointer to these bytes, not a copy, so the vector must not be resized while
    // an emitter made from it is in use.
    std::vector<u8> record;
};

// The end callback is a plain function pointer with one word and no context, so its calls are
// collected in a global. Tests that read it clear it first.
std::vector<uintptr_t> gEnded;
void RecordEnd(uintptr_t word) { gEnded.push_back(word); }

// Each node's data word holds an emitter's address. The result is in list order, which is newest
// first for emitters put on with AttachEmitter.
std::vector<uintptr_t> EmittersOf(const EParticleSystem* s)
{
    std::vector<uintptr_t> out;
    for (const LLNode* n = s->emitters->GetHead(); n; n = n->next)
        out.push_back(n->data);
    return out;
}

// ---- Start-up -------------------------------------------------------------------------------------------

TEST_F(ParticleSystems, StartUpMakesTheFourNamedSystemsThePoolsAndGravityAlongZ)
{
    // The pointers are copied here, after SetUp has run InitSystems, so the table holds the
    // systems of this case.
    const std::pair<EParticleSystem*, const char*> named[] = {
        {globalpsys, "globalpsys"}, {weatherpsys, "weatherpsys"}, {modelspsys, "modelspsys"}, {transpsys, "transpsys"}};
    for (const auto& [system, name] : named) {
        ASSERT_NE(system, nullptr) << name;
        EXPECT_STREQ(system->emitters->GetName(), name);
        EXPECT_EQ(system->emitters->GetCount(), 0);
    }
    EXPECT_EQ(EParticleSystem::GetSystemPool()->GetRecordCount(), 5u);
    EXPECT_EQ(EParticleSystem::GetEmitterPool()->GetRecordCount(), 128u);
    EXPECT_EQ(EParticleSystem::GetParticlePool()->GetRecordCount(), 1024u);
    // 133 is 5 + 128: every system and every emitter takes one list from this pool.
    EXPECT_EQ(LLNode::GetListPool()->GetRecordCount(), 133u);
    EXPECT_EQ(LLNode::GetNodePool()->GetRecordCount(), 133u);
    EXPECT_EQ(Out(EParticleSystem::GetSystemPool()), 4u);
    EXPECT_EQ(Out(LLNode::GetListPool()), 4u) << "one list a system";

    // The pointer is fetched once and read again after SetGravity and CreatePools, so it must
    // refer to the live vector and not to a snapshot.
    const f32* g = EParticleSystem::GetGravity();
    EXPECT_EQ(std::vector<f32>(g, g + 4), (std::vector<f32>{0, 0, 1, 1}));
    EParticleSystem::SetGravity(2.5f, -1.0f, 0.25f);
    EXPECT_EQ(std::vector<f32>(g, g + 4), (std::vector<f32>{2.5f, -1.0f, 0.25f, 1}));

    // Making the pools sets gravity along y, while a full start ends with it along z, so code that
    // calls CreatePools alone gets a different default.
    EXPECT_EQ(EParticleSystem::CreatePools(5, 128, 1024), 0);
    EXPECT_EQ(std::vector<f32>(g, g + 4), (std::vector<f32>{0, 1, 0, 1})) << "the pools' own gravity is along y";
}

// InitSystems must be harmless when the systems exist: same pointer, same attached emitter, and
// still four system records out rather than eight.
TEST_F(ParticleSystems, ASecondStartKeepsTheSystemsAndTheirEmitters)
{
    EParticleSystem* before = globalpsys;
    ELocalEmitter* e = Emitter();
    EParticleSystem::AttachEmitter(globalpsys, e);
    ASSERT_EQ(EParticleSystem::InitSystems(), 0);
    EXPECT_EQ(globalpsys, before);
    EXPECT_EQ(EmittersOf(globalpsys), std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(e)});
    EXPECT_EQ(Out(EParticleSystem::GetSystemPool()), 4u);
}

TEST_F(ParticleSystems, ShutdownGivesEverythingBack)
{
    // This emitter is never attached, so no system's list leads to it or its three particles;
    // shutdown has to cope with records still out of the pools.
    Born(Emitter(), 3);
    EParticleSystem::AttachEmitter(weatherpsys, Emitter());
    EXPECT_EQ(EParticleSystem::ShutdownSystems(), 0);
    for (EParticleSystem* s : {globalpsys, weatherpsys, modelspsys, transpsys})
        EXPECT_EQ(s, nullptr);
    EXPECT_EQ(EParticleSystem::GetEmitterPool(), nullptr);
    EXPECT_EQ(EParticleSystem::GetParticlePool(), nullptr);
    EXPECT_EQ(LLNode::GetListPool(), nullptr);
    EXPECT_EQ(LLNode::GetNodePool(), nullptr);
}

// A timer whose every reading is the same number of seconds.
class FixedTimer : public ETimer {
public:
    explicit FixedTimer(f32 seconds) : mSeconds(seconds) {}
    // Start, Update and Reset do nothing, so no call made while the pools are built can change the
    // reading.
    void Start() override {}
    void Update() override {}
    void Reset(ETimerRecord*) override {}
    f32  Elapsed(ETimerRecord*) override { return mSeconds; }
    f32  ElapsedAgain(ETimerRecord*) override { return mSeconds; }

private:
    f32 mSeconds;
};

// Builds the pools under a timer with a fixed reading and returns a copy of the direction table,
// four floats an entry. It leaves the pools made but the named systems shut down.
std::vector<f32> DirectionTable(f32 seconds)
{
    FixedTimer timer(seconds);
    ETimer* saved = gTimer;
    // The timer is a local object, so the global must be put back before this function returns.
    // There is no early exit between the two assignments.
    gTimer = &timer;
    // The systems live in the system pool: they go with it, so that nothing is left pointing into it.
    EParticleSystem::ShutdownSystems();
    EParticleSystem::CreatePools(5, 128, 1024);
    gTimer = saved;
    std::vector<f32> table;
    for (u32 i = 0; i < EParticleSystem::kDirectionCount; ++i) {
        const f32* d = EParticleSystem::GetDirection(i);
        // The values are copied out because the next call shuts the pools down and builds the
        // table again.
        table.insert(table.end(), d, d + 4);
    }
    return table;
}

// Readings of 12.75 and 12.0 both truncate to 12 and give one table; 13.0 gives another seed and
// another table.
TEST_F(ParticleSystems, TheDirectionTableFollowsTheTimerReading)
{
    const std::vector<f32> first = DirectionTable(12.75f);
    EXPECT_EQ(DirectionTable(12.75f), first) << "the same reading seeds the same table";
    EXPECT_EQ(DirectionTable(12.0f), first) << "the reading is truncated to whole seconds";
    EXPECT_NE(DirectionTable(13.0f), first);
    // Entries are four floats wide, so i / 4 is the entry number. The first three form a unit
    // vector and the fourth lies in [0, 100).
    for (u32 i = 0; i < first.size(); i += 4) {
        const f32 length = std::sqrt(first[i] * first[i] + first[i + 1] * first[i + 1] + first[i + 2] * first[i + 2]);
        EXPECT_NEAR(length, 1.0f, 1e-5f) << "entry " << i / 4;
        EXPECT_GE(first[i + 3], 0.0f);
        EXPECT_LT(first[i + 3], 100.0f);
    }
}

// ---- Emitters -------------------------------------------------------------------------------------------

TEST_F(ParticleSystems, ANewEmitterIsDetachedWithTheIdentityAndTheDescriptionsFlags)
{
    // The emitter's own flags come from the word at byte 264 of its description. It is written
    // before the emitter is made, and creation adds kActive and kVisible to it.
    EBE::Write32(record.data() + 264, ELocalEmitter::kLocalSpace | ELocalEmitter::kPaused);
    ELocalEmitter* e = nullptr;
    auto onParticle = [](EParticle*, const f32*, const f32*, uintptr_t, f32, f32) {};
    auto onAfter = [](uintptr_t) {};
    // The user word needs 37 bits; cut to 32 it would come back as 0x34567890 and the check below
    // would fail.
    ASSERT_EQ(EParticleSystem::CreateLocalEmitter(&e, "smoke", nullptr, RParticleData(record.data()), onParticle,
                                                  onAfter, nullptr, 0x1234567890ull),
              0);
    ASSERT_NE(e, nullptr);
    // In a 4x4 matrix stored as 16 floats the diagonal sits at 0, 5, 10 and 15, the multiples of
    // 5.
    for (u32 i = 0; i < 16; ++i)
        EXPECT_EQ(e->matrix[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    EXPECT_EQ(e->flags, ELocalEmitter::kLocalSpace | ELocalEmitter::kPaused | ELocalEmitter::kActive |
                            ELocalEmitter::kVisible);
    EXPECT_STREQ(e->name, "smoke");
    EXPECT_STREQ(e->particles->GetName(), "LclParticles");
    EXPECT_EQ(e->GetParticleCount(), 0);
    EXPECT_EQ(e->graceUpdates, 3);
    EXPECT_EQ(e->scale, 1.0f);
    EXPECT_EQ(e->desc.GetRecord(), record.data());
    EXPECT_EQ(e->userWord, uintptr_t(0x1234567890ull)) << "a word wide enough for a host pointer";
    EXPECT_NE(e->onParticle, nullptr);
    EXPECT_NE(e->onAfterUpdate, nullptr);
    EXPECT_EQ(e->system, nullptr);
    EXPECT_EQ(e->systemNode, nullptr);

    f32 m[16];
    // Adding a half makes every element distinct and nonzero, so a matrix left as the identity or
    // copied out of order would show.
    for (u32 i = 0; i < 16; ++i)
        m[i] = f32(i) + 0.5f;
    ELocalEmitter* placed = nullptr;
    ASSERT_EQ(EParticleSystem::CreateLocalEmitter(&placed, "p", m, RParticleData(), nullptr, nullptr, nullptr, 0), 0);
    EXPECT_EQ(std::memcmp(placed->matrix, m, sizeof m), 0);
    EXPECT_EQ(placed->flags, ELocalEmitter::kActive | ELocalEmitter::kVisible) << "no description, no flags of its own";
}

// The last case has 30 characters, 26 letters and "0123"; the cut to 27 keeps the letters and the
// "0". Lengths 27 and 28 sit on either side of the limit.
TEST_F(ParticleSystems, ANameKeepsAtMost27Characters)
{
    const struct {
        std::string given;
        std::string kept;
    } cases[] = {
        {"", ""},
        {std::string(27, 'a'), std::string(27, 'a')},
        {std::string(28, 'b'), std::string(27, 'b')},
        {"abcdefghijklmnopqrstuvwxyz0123", "abcdefghijklmnopqrstuvwxyz0"},
    };
    for (const auto& c : cases) {
        ELocalEmitter* e = Emitter(c.given.c_str());
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(std::string(e->name), c.kept) << c.given;
    }
}

TEST_F(ParticleSystems, The129thEmitterCannotBeMadeAndLeavesItsVariableCleared)
{
    for (int i = 0; i < 128; ++i)
        ASSERT_NE(Emitter(), nullptr) << i;
    const u32 lists = Out(LLNode::GetListPool());
    // A nonzero junk address, never dereferenced, makes it visible that a failed creation writes
    // null to the variable instead of leaving it alone.
    ELocalEmitter* e = reinterpret_cast<ELocalEmitter*>(uintptr_t(0x10));
    EXPECT_EQ(EParticleSystem::CreateLocalEmitter(&e, "x", nullptr, RParticleData(), nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(Out(LLNode::GetListPool()), lists) << "no list taken";
}

TEST_F(ParticleSystems, WithoutAFreeListNoEmitterIsMadeAndItsRecordGoesBack)
{
    // Takes every list the four systems left, 133 - 4 = 129, until LL::Create fails. The emitter
    // pool is still full, so the creation below can fail only for want of a list, and the emitter
    // record it took must go back.
    std::vector<LL*> taken;
    for (LL* l = nullptr; LL::Create(&l, "filler", nullptr) == 0; l = nullptr)
        taken.push_back(l);
    ELocalEmitter* e = nullptr;
    EXPECT_EQ(EParticleSystem::CreateLocalEmitter(&e, "x", nullptr, RParticleData(), nullptr, nullptr, nullptr, 0), -1);
    EXPECT_EQ(e, nullptr);
    EXPECT_EQ(Out(EParticleSystem::GetEmitterPool()), 0u);
    for (LL* l : taken)
        LL::Destroy(&l);
}

TEST_F(ParticleSystems, The1025thParticleCannotBeBorn)
{
    ELocalEmitter* a = Emitter();
    ELocalEmitter* b = Emitter();
    // The emitters share one pool of 1024: 1000 + 24 uses it up, so neither can grow, however few
    // particles it has itself.
    Born(a, 1000);
    Born(b, 24);
    EXPECT_EQ(EParticleSystem::NewParticle(a), nullptr);
    EXPECT_EQ(EParticleSystem::NewParticle(b), nullptr);
    EXPECT_EQ(a->GetParticleCount(), 1000);
    EXPECT_EQ(b->GetParticleCount(), 24);
    // Restarting b frees its 24 particles, and a can then take one of them.
    EParticleSystem::RestartEmitter(b);
    EXPECT_NE(EParticleSystem::NewParticle(a), nullptr) << "a freed particle can be born again";
}

// The list links the EParticle's own link member, so births are limited by the particle pool and
// not by the node pool.
TEST_F(ParticleSystems, ParticlesAreLinkedNewestFirstThroughTheirOwnHeader)
{
    ELocalEmitter* e = Emitter();
    EParticle* first = EParticleSystem::NewParticle(e);
    EParticle* second = EParticleSystem::NewParticle(e);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(e->particles->GetHead(), &second->link);
    EXPECT_EQ(second->link.next, &first->link);
    EXPECT_EQ(first->link.previous, &second->link);
    EXPECT_EQ(e->particles->GetTail(), &first->link);
    EXPECT_EQ(Out(LLNode::GetNodePool()), 0u) << "particles take no list nodes";
}

TEST_F(ParticleSystems, AttachingPutsTheNewestEmitterFirstAndMovesAnEmitterBetweenSystems)
{
    ELocalEmitter* a = Emitter();
    ELocalEmitter* b = Emitter();
    LLNode* node = EParticleSystem::AttachEmitter(globalpsys, a);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->data, reinterpret_cast<uintptr_t>(a));
    EXPECT_EQ(a->systemNode, node);
    EXPECT_EQ(a->system, globalpsys);
    EParticleSystem::AttachEmitter(globalpsys, b);
    EXPECT_EQ(EmittersOf(globalpsys), (std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(b), reinterpret_cast<uintptr_t>(a)}));

    // Attaching an emitter that already has a system must first take it off the old list. Two
    // nodes out, one for each emitter, shows that the old node was returned.
    ASSERT_NE(EParticleSystem::AttachEmitter(weatherpsys, a), nullptr);
    EXPECT_EQ(EmittersOf(globalpsys), std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(b)}) << "held by one list only";
    EXPECT_EQ(a->system, weatherpsys);
    EXPECT_EQ(Out(LLNode::GetNodePool()), 2u);
}

TEST_F(ParticleSystems, WithTheNodePoolEmptyAttachingLeavesTheEmitterDetached)
{
    // The filler list takes nodes until AddNode returns null. Making an emitter needs a list but
    // no node, so Emitter() still works and only the attaching fails.
    LL* filler = nullptr;
    ASSERT_EQ(LL::Create(&filler, "filler", nullptr), 0);
    while (LL::AddNode(filler, "n", 1, LL::kAtTail)) {
    }
    ELocalEmitter* e = Emitter();
    EXPECT_EQ(EParticleSystem::AttachEmitter(globalpsys, e), nullptr);
    EXPECT_EQ(e->system, nullptr) << "no list holds it, so it claims no system";
    EXPECT_EQ(e->systemNode, nullptr);
    EXPECT_EQ(globalpsys->emitters->GetCount(), 0);
    LL::Destroy(&filler);

    // Had the emitter kept a system pointer after the failed attach, it would now refer to a
    // destroyed system.
    EParticleSystem::DestroySystem(&globalpsys);
    EXPECT_STREQ(e->name, "e") << "destroying the system leaves the emitter alone";
    EXPECT_EQ(Out(EParticleSystem::GetEmitterPool()), 1u);
}

TEST_F(ParticleSystems, DetachingTakesTheEmitterFromItsOwnSystemWithoutDestroyingIt)
{
    ELocalEmitter* e = Emitter();
    Born(e, 2);
    EParticleSystem::AttachEmitter(modelspsys, e);
    EParticleSystem::DetachEmitter(globalpsys, e);   // the system argument is not used
    EXPECT_EQ(modelspsys->emitters->GetCount(), 0);
    EXPECT_EQ(e->system, nullptr);
    EXPECT_EQ(e->systemNode, nullptr);
    EXPECT_STREQ(e->name, "e");
    EXPECT_EQ(e->GetParticleCount(), 2);
    EXPECT_EQ(Out(LLNode::GetNodePool()), 0u) << "the node went back";

    // With the emitter detached there is no node to return, so a repeated call must not free one
    // again; a null emitter is accepted too.
    EParticleSystem::DetachEmitter(modelspsys, e);   // detached already: nothing
    EParticleSystem::DetachEmitter(modelspsys, nullptr);
    EXPECT_EQ(Out(EParticleSystem::GetEmitterPool()), 1u);
    EXPECT_EQ(Out(LLNode::GetNodePool()), 0u);
}

TEST_F(ParticleSystems, RestartingFreesTheParticlesAndMakesTheEmitterActiveAndVisibleAtAgeZero)
{
    ELocalEmitter* e = Emitter();
    Born(e, 5);
    // Storing kFinished alone clears kActive and kVisible, so the restart has to set them itself.
    // It adds to the flags and does not replace them, which is why kFinished survives.
    e->flags = ELocalEmitter::kFinished;
    e->age = 3.0f;
    e->turbulenceCounter = 4.0f;
    e->emitRemainder = 0.5f;
    EParticleSystem::RestartEmitter(e);
    EXPECT_EQ(e->GetParticleCount(), 0);
    EXPECT_EQ(e->particles->GetHead(), nullptr);
    EXPECT_EQ(Out(EParticleSystem::GetParticlePool()), 0u);
    EXPECT_EQ(e->flags, ELocalEmitter::kFinished | ELocalEmitter::kActive | ELocalEmitter::kVisible);
    EXPECT_EQ(e->age, 0.0f);
    EXPECT_EQ(e->turbulenceCounter, 0.0f);
    EXPECT_EQ(e->emitRemainder, 0.5f) << "the carried fraction stays";
}

TEST_F(ParticleSystems, DestroyingAnAttachedEmitterGivesBackItsRecordsAndMarksItDeleted)
{
    ELocalEmitter* e = Emitter("fire");
    ELocalEmitter* other = Emitter();
    Born(e, 4);
    EParticleSystem::AttachEmitter(globalpsys, other);
    EParticleSystem::AttachEmitter(globalpsys, e);
    e->onEnd = RecordEnd;
    gEnded.clear();
    // DestroyEmitter clears the variable it is given. Passing a copy keeps e, through which the
    // test reads the name written into the record after it went back to the pool.
    ELocalEmitter* variable = e;
    ASSERT_EQ(EParticleSystem::DestroyEmitter(&variable), 0);
    EXPECT_EQ(variable, nullptr);
    EXPECT_STREQ(e->name, "DELETED");
    EXPECT_TRUE(gEnded.empty()) << "destroying an emitter does not end it";
    EXPECT_EQ(EmittersOf(globalpsys), std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(other)});
    EXPECT_EQ(Out(EParticleSystem::GetEmitterPool()), 1u);
    EXPECT_EQ(Out(EParticleSystem::GetParticlePool()), 0u);
    EXPECT_EQ(Out(LLNode::GetNodePool()), 1u);
    // Four lists belong to the systems and one to the other emitter; the destroyed emitter's
    // particle list has been returned.
    EXPECT_EQ(Out(LLNode::GetListPool()), 4u + 1u);
    EXPECT_EQ(EParticleSystem::DestroyEmitter(&variable), -1) << "a cleared variable";
}

// Unlike DestroyEmitter, this path calls each emitter's onEnd with its endWord. The words 11, 22
// and 33 are attached in that order, so the newest-first list reports 33, 22, 11.
TEST_F(ParticleSystems, DestroyingAllEmittersEndsEachOnceAndEmptiesTheList)
{
    gEnded.clear();
    std::vector<ELocalEmitter*> made;
    for (uintptr_t word : {uintptr_t(11), uintptr_t(22), uintptr_t(33)}) {
        ELocalEmitter* e = Emitter();
        e->onEnd = RecordEnd;
        e->endWord = word;
        Born(e, 3);
        EParticleSystem::AttachEmitter(weatherpsys, e);
        made.push_back(e);
    }
    // An emitter in another system shows that only the given system's list is emptied. Its record,
    // node and list account for the counts of one below.
    ELocalEmitter* elsewhere = Emitter();
    EParticleSystem::AttachEmitter(globalpsys, elsewhere);

    EParticleSystem::DestroyAllEmitters(weatherpsys);
    EXPECT_EQ(gEnded, (std::vector<uintptr_t>{33, 22, 11})) << "in list order, newest first";
    EXPECT_EQ(weatherpsys->emitters->GetCount(), 0);
    EXPECT_EQ(weatherpsys->emitters->GetHead(), nullptr);
    for (ELocalEmitter* e : made)
        EXPECT_STREQ(e->name, "DELETED");
    EXPECT_EQ(Out(EParticleSystem::GetEmitterPool()), 1u) << "only the other system's emitter is left";
    EXPECT_EQ(Out(EParticleSystem::GetParticlePool()), 0u);
    EXPECT_EQ(Out(LLNode::GetNodePool()), 1u);
    EXPECT_EQ(Out(LLNode::GetListPool()), 4u + 1u);

    gEnded.clear();
    EParticleSystem::DestroyAllEmitters(weatherpsys);   // empty
    EParticleSystem::DestroyAllEmitters(nullptr);
    EXPECT_TRUE(gEnded.empty());
    EXPECT_EQ(EmittersOf(globalpsys), std::vector<uintptr_t>{reinterpret_cast<uintptr_t>(elsewhere)});
}

TEST_F(ParticleSystems, DestroyingASystemGivesEveryRecordBackOnceWithoutEndingItsEmitters)
{
    gEnded.clear();
    std::vector<ELocalEmitter*> made;
    for (int i = 0; i < 3; ++i) {
        ELocalEmitter* e = Emitter();
        e->onEnd = RecordEnd;
        // The emitters get 2, 3 and 4 particles, so nine must return to the particle pool along
        // with three emitters, three nodes and four lists.
        Born(e, 2 + i);
        EParticleSystem::AttachEmitter(modelspsys, e);
        made.push_back(e);
    }
    EParticleSystem* variable = modelspsys;
    ASSERT_EQ(EParticleSystem::DestroySystem(&variable), 0);
    // The destroy cleared only the local copy. Storing it back keeps the global from pointing at a
    // record that is now free.
    modelspsys = variable;
    EXPECT_EQ(modelspsys, nullptr);
    EXPECT_TRUE(gEnded.empty());
    for (ELocalEmitter* e : made)
        EXPECT_STREQ(e->name, "DELETED");
    EXPECT_EQ(Out(EParticleSystem::GetEmitterPool()), 0u);
    EXPECT_EQ(Out(EParticleSystem::GetParticlePool()), 0u);
    EXPECT_EQ(Out(LLNode::GetNodePool()), 0u);
    EXPECT_EQ(Out(LLNode::GetListPool()), 3u) << "the other three systems' lists";
    EXPECT_EQ(Out(EParticleSystem::GetSystemPool()), 3u);

    // Every record is free exactly once: the pools hand out as many distinct records as they hold.
    std::vector<ELocalEmitter*> again;
    // The loop stops asking once 128 are held, because a 129th call would fail the check inside
    // Emitter(). A null before that ends it early and the size check reports it.
    for (ELocalEmitter* e = Emitter(); e; e = again.size() < 128 ? Emitter() : nullptr)
        again.push_back(e);
    EXPECT_EQ(again.size(), 128u);
    EXPECT_EQ(Out(LLNode::GetListPool()), 3u + 128u);

    EXPECT_EQ(EParticleSystem::DestroySystem(&variable), -1) << "a cleared variable";
    // The system's record was returned once, so a new system can be made and modelspsys is filled
    // again.
    ASSERT_EQ(EParticleSystem::CreateSystem(&modelspsys, "modelspsys"), 0) << "its word went back to the pool";
}

// The four named systems leave one record free, so a fifth can be made and a sixth cannot, though
// lists for it are still available.
TEST_F(ParticleSystems, TheSystemPoolHoldsFiveSystems)
{
    EParticleSystem* fifth = nullptr;
    ASSERT_EQ(EParticleSystem::CreateSystem(&fifth, "textpsys"), 0);
    EXPECT_STREQ(fifth->emitters->GetName(), "textpsys");
    EParticleSystem* sixth = nullptr;
    EXPECT_EQ(EParticleSystem::CreateSystem(&sixth, "more"), -1);
    EXPECT_EQ(sixth, nullptr);
    EXPECT_EQ(EParticleSystem::DestroySystem(&fifth), 0);
}

TEST_F(ParticleSystems, WalkingChangesNothing)
{
    ELocalEmitter* a = Emitter();
    ELocalEmitter* b = Emitter();
    EParticleSystem::AttachEmitter(globalpsys, a);
    EParticleSystem::AttachEmitter(globalpsys, b);
    const std::vector<uintptr_t> before = EmittersOf(globalpsys);
    EParticleSystem::WalkEmitters(globalpsys);
    EParticleSystem::WalkEmitters(nullptr);
    EXPECT_EQ(EmittersOf(globalpsys), before);
    // The walk uses the list's own cursor, so that is the one thing it moves; it ends null, while
    // the order and the emitters' system pointers stay as they were.
    EXPECT_EQ(globalpsys->emitters->GetCursor(), nullptr) << "stepped past the last emitter";
    EXPECT_EQ(a->system, globalpsys);
}

TEST_F(ParticleSystems, FreeingAParticleGivesItToThePoolOnce)
{
    ELocalEmitter* e = Emitter();
    EParticle* p = EParticleSystem::NewParticle(e);
    // The particle leaves its emitter's list before it is freed; otherwise the list would still
    // lead to a record that the pool can hand out again.
    LL::Unlink(e->particles, &p->link);
    EParticle* variable = p;
    EXPECT_EQ(EParticleSystem::FreeParticle(&variable), 0);
    EXPECT_EQ(variable, nullptr);
    // The pointer is put back so that the second call gets a real address. Its -1 then comes from
    // the pool having nothing out, not from a null variable.
    variable = p;
    EXPECT_EQ(EParticleSystem::FreeParticle(&variable), -1) << "no particle is out";
    EXPECT_EQ(Out(EParticleSystem::GetParticlePool()), 0u);
}

TEST_F(ParticleSystems, EmitterAccessors)
{
    ELocalEmitter* e = Emitter();
    // True adds the bits of the mask and false removes them, leaving the others alone. Starting
    // from kActive and kVisible, the two calls leave kActive, kPaused and kFinished.
    e->SetFlags(ELocalEmitter::kPaused | ELocalEmitter::kFinished, true);
    e->SetFlags(ELocalEmitter::kVisible, false);
    EXPECT_EQ(e->flags, ELocalEmitter::kPaused | ELocalEmitter::kFinished | ELocalEmitter::kActive);
    // A new emitter holds the identity, so element 0 changing from 1 to 0 shows that SetMatrix
    // replaces the matrix, and element 12 shows that the new value lands in place.
    f32 m[16] = {};
    m[12] = 7.0f;
    e->SetMatrix(m);
    EXPECT_EQ(e->matrix[0], 0.0f);
    EXPECT_EQ(e->matrix[12], 7.0f);
    Born(e, 6);
    EXPECT_EQ(e->GetParticleCount(), 6);
}

} // namespace particlesystem_test
