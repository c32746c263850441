// The collector: cycles live until a collection and then die together, locks are roots for a collection
// but not for the full sweep, what dead objects held is gone afterwards, the free lists are emptied, and
// marking a long chain does not descend the native stack.
#include "JotCollector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "Jot.h"
#include "JotMemoryPool.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "jot_test_host.h"
#include "sdk_os.h"

namespace jotcollector_test {

using Collector = jottest::PlayerTest;

// An object that counts its finalisations and destructions and, while marking, where the native stack is.
struct Tally {
    u32       finalized = 0;
    u32       destroyed = 0;
    uintptr_t lowestMark = UINTPTR_MAX;
    uintptr_t highestMark = 0;
};
Tally gTally;

class TrackedObject final : public JotObjectBase {
public:
    static TrackedObject* Create(s32 buckets = 8, JotValueForm form = JotValueForm::kCollected)
    {
        return new TrackedObject(buckets, form);
    }
    ~TrackedObject() override { ++gTally.destroyed; }
    void Finalize() override { ++gTally.finalized; }
    void MarkGCPointers() override
    {
        volatile char here = 0;
        const uintptr_t at = reinterpret_cast<uintptr_t>(&here);
        gTally.lowestMark = std::min(gTally.lowestMark, at);
        gTally.highestMark = std::max(gTally.highestMark, at);
        JotObjectBase::MarkGCPointers();
    }

private:
    TrackedObject(s32 buckets, JotValueForm form) : JotObjectBase(kJotTypeObject, buckets, form) {}
};

JotNativeString Name(const char* text) { return JotNativeString(text); }

void Link(JotObjectBase* from, const char* name, JotValue* to) { from->Hash().Set(Name(name), to); }

TEST_F(Collector, TwoObjectsReferringToEachOtherLiveUntilACollection)
{
    gTally = Tally{};
    const u32 cells = gJotValuePool->LiveBlocks();
    TrackedObject* a = TrackedObject::Create();
    TrackedObject* b = TrackedObject::Create();
    Link(a, "peer", b);
    Link(b, "peer", a);
    for (int frame = 0; frame < 3; ++frame)
        gJotTempList->Flush();
    EXPECT_EQ(gTally.finalized, 0u);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells + 2);
    EXPECT_EQ(a->GetRefCount(), 1u);

    JotCollectGarbage();
    EXPECT_EQ(gTally.finalized, 2u);
    EXPECT_EQ(gTally.destroyed, 2u);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells);
}

TEST_F(Collector, TheStartUpObjectsSurviveACollection)
{
    const u32 cells = gJotValuePool->LiveBlocks();
    JotValue* shared = JotInteger::Create(5);
    JotGetObjectPrototype()->Hash().Set(Name("kept"), shared);
    JotCollectGarbage();
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells);
    EXPECT_EQ(JotGetObjectPrototype()->Hash().Lookup(Name("kept")), shared);
    EXPECT_EQ(shared->GetRefCount(), 1u);
    EXPECT_FALSE(JotGetGlobalObject()->IsMarked());   // marks are cleared again
}

TEST_F(Collector, ALockedCellIsARootOfACollectionButNotOfTheFullSweep)
{
    gTally = Tally{};
    // Never parked and never referenced: only its lock keeps it.
    TrackedObject* locked = TrackedObject::Create(8, JotValueForm::kUncollected);
    locked->SetLockCount(1);
    TrackedObject* member = TrackedObject::Create();
    Link(locked, "child", member);
    // Referenced by the test alone, which no collection sees: it dies.
    TrackedObject* unlocked = TrackedObject::Create();
    unlocked->AddRef(JOT_HERE);

    JotCollectGarbage();
    EXPECT_EQ(gTally.finalized, 1u);   // the unlocked one
    EXPECT_EQ(gTally.destroyed, 1u);
    EXPECT_EQ(locked->Hash().Lookup(Name("child")), member);
    JotCollectGarbage();
    EXPECT_EQ(gTally.destroyed, 1u);

    JotReset();   // its full sweep ends every cell
    EXPECT_EQ(gTally.finalized, 3u);
    EXPECT_EQ(gTally.destroyed, 3u);
}

TEST_F(Collector, AnObjectOnlyADeadObjectHeldLivesWithCountZeroUntilTheNextCollection)
{
    gTally = Tally{};
    TrackedObject* survivor = TrackedObject::Create(8, JotValueForm::kUncollected);
    survivor->SetLockCount(1);
    TrackedObject* dead = TrackedObject::Create();
    Link(dead, "ref", survivor);
    Link(dead, "self", dead);   // a cycle of one: only the collector ends it
    JotCollectGarbage();
    EXPECT_EQ(gTally.destroyed, 1u);
    EXPECT_EQ(survivor->GetRefCount(), 0u);   // released during the sweep, neither destroyed nor parked
    EXPECT_FALSE(survivor->IsParked());
    survivor->SetLockCount(0);
    JotCollectGarbage();
    EXPECT_EQ(gTally.destroyed, 2u);
}

TEST_F(Collector, WhatDeadObjectsHeldIsGoneAndTheFreeListsAreEmpty)
{
    // Something on each of the four free lists.
    JotBoolean::Create(true);
    JotInteger::Create(1);
    JotNumber::Create(1.5f);
    JotString::Create("spare");
    gJotTempList->Flush();
    ASSERT_GT(JotPrimitive::FreeCount(kJotTypeBoolean) + JotPrimitive::FreeCount(kJotTypeInteger) +
                  JotPrimitive::FreeCount(kJotTypeNumber) + JotString::FreeCount(), 3u);
    JotCollectGarbage();
    const u32 generalBlocks = gJotGeneralPool->LiveBlocks();

    TrackedObject* a = TrackedObject::Create();
    TrackedObject* b = TrackedObject::Create();
    Link(a, "peer", b);
    Link(b, "peer", a);
    JotString* text = JotString::Create("a text of some length, longer than a small block keeps");
    JotNumber* number = JotNumber::Create(2.5f);
    Link(a, "text", text);
    Link(b, "number", number);
    Link(b, "flag", JotBoolean::Create(false));
    Link(a, "count", JotInteger::Create(7));
    gJotTempList->Flush();
    EXPECT_EQ(text->GetRefCount(), 1u);

    JotCollectGarbage();
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeBoolean), 0u);
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeInteger), 0u);
    EXPECT_EQ(JotPrimitive::FreeCount(kJotTypeNumber), 0u);
    EXPECT_EQ(JotString::FreeCount(), 0u);
    EXPECT_EQ(gJotTempList->Count(), 0u);
    EXPECT_EQ(gJotGeneralPool->LiveBlocks(), generalBlocks);   // texts, numbers, hashes: all back
}

struct ChainRun {
    TrackedObject* head = nullptr;
    bool           done = false;
};

void* CollectOnThisThread(void* arg)
{
    JotCollectGarbage();
    static_cast<ChainRun*>(arg)->done = true;
    return nullptr;
}

// Runs one collection on an OS thread with a 64 KB stack, as the game's threads have.
void CollectOnSmallStack(ChainRun& run)
{
    static OSThread thread;
    alignas(32) static u8 stack[64 * 1024];
    run.done = false;
    ASSERT_TRUE(OSCreateThread(&thread, CollectOnThisThread, &run, stack + sizeof stack, sizeof stack, 10,
                               OS_THREAD_ATTR_DETACH));
    OSResumeThread(&thread);   // more urgent than the test: runs to its end before this returns
    ASSERT_TRUE(run.done);
}

TEST_F(Collector, MarkingALongChainUsesItsOwnWorkStackNotTheNativeOne)
{
    constexpr u32 kLinks = 5000;
    gTally = Tally{};
    const u32 cells = gJotValuePool->LiveBlocks();
    ChainRun run;
    run.head = TrackedObject::Create(1);
    run.head->AddRef(JOT_HERE);
    run.head->SetLockCount(1);
    const JotNativeString next("next");
    TrackedObject* tail = run.head;
    for (u32 i = 1; i < kLinks; ++i) {
        TrackedObject* link = TrackedObject::Create(1);
        tail->Hash().Set(next, link);
        tail = link;
    }
    gJotTempList->Flush();

    CollectOnSmallStack(run);
    EXPECT_EQ(gTally.finalized, 0u);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells + kLinks);
    // Every link was marked from the same depth of the native stack.
    EXPECT_LT(gTally.highestMark - gTally.lowestMark, 4096u);

    run.head->SetLockCount(0);   // the test's reference is no root: the chain is unreachable now
    CollectOnSmallStack(run);
    EXPECT_EQ(gTally.finalized, kLinks);
    EXPECT_EQ(gTally.destroyed, kLinks);
    EXPECT_EQ(gJotValuePool->LiveBlocks(), cells);
}

TEST_F(Collector, TheMarkFunctionAndTheMarksAreRestoredAfterACollection)
{
    EXPECT_EQ(gJotMarkFunction, nullptr);
    TrackedObject* o = TrackedObject::Create();
    o->AddRef(JOT_HERE);
    o->SetLockCount(1);
    JotCollectGarbage();
    EXPECT_EQ(gJotMarkFunction, nullptr);
    EXPECT_FALSE(o->IsMarked());
    o->SetLockCount(0);
    o->Release(JOT_HERE);
}

TEST_F(Collector, RegisteredClassesAndLevelsAreRoots)
{
    gTally = Tally{};
    TrackedObject* constructor = TrackedObject::Create();
    JotRegisterClass(2, JotString::Create("Kept"), constructor);
    JotValue* level = JotGetLevel(4);
    TrackedObject* member = TrackedObject::Create();
    Link(constructor, "member", member);
    JotCollectGarbage();
    EXPECT_EQ(gTally.destroyed, 0u);
    EXPECT_EQ(JotGetLevel(4), level);
    EXPECT_EQ(JotGetRegisteredClasses()->Lookup(Name("Kept")), constructor);
    // Once forgotten, the class and what it held go.
    JotRegisterClass(2, JotString::Create("Kept"), JotUndefined());
    JotCollectGarbage();
    EXPECT_EQ(gTally.destroyed, 2u);
}

} // namespace jotcollector_test
