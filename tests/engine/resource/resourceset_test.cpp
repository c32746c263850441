// Resources and resource sets: references, caching and revival, the sorted table, the purge list.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

#include "disc_index_test_support.h"
#include "heap_test_support.h"
#include "resource/e_resource.h"
#include "resource/e_resourcehandle.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourceset.h"
#include "stream_test_support.h"
#include "sdk_dvd.h"
#include "sdk_test.h"
#include "sub_host.h"
#include "text/e_crc.h"
#include "resource_set_drain.h"

using namespace streamtest;
using disctest::IndexFile;
using disctest::Table;

// A resource whose payload is one big-endian word.
class TestResource : public EResource {
    E_STORABLE_DECLARE(TestResource)

public:
    // Counts the instances alive. The tests compare it with a value taken earlier, so a deletion
    // can be checked without touching the deleted object.
    static int sLive;
    TestResource() { ++sLive; }
    ~TestResource() override { --sLive; }

    bool CanPurge() override { return purgeable; }
    void ReleaseDependencies() override { ++released; }
    void AcquireDependencies() override { ++acquired; }
    bool TryAcquireDependencies() override
    {
        ++tried;
        return dependenciesResident;
    }

    u32  value = 0;
    // Clearing this after the resource has entered a set pins it in the purge list, since CanPurge
    // answers with the current value.
    bool purgeable = true;
    // The answer TryAcquireDependencies gives. False makes a get of a cached resource go through
    // the loader instead of reviving it on the spot.
    bool dependenciesResident = true;
    int  released = 0;
    int  acquired = 0;
    // Counts attempts, refused ones too, while acquired counts only the calls of
    // AcquireDependencies. Together they tell which of the two ways a revival took.
    int  tried = 0;
};

int TestResource::sLive = 0;
E_STORABLE_DEFINE(TestResource, EResource, 0)

namespace resourceset_test {

// A set whose caching policy is fixed at construction. Its list of created ids tells a resource
// that was built from one that was revived, since a revival does not pass through Create.
class TestSet : public EResourceSet {
public:
    explicit TestSet(bool keep) : mKeep(keep) {}
    bool KeepUnused(EResource*) override { return mKeep; }
    EResource* Create(EStream* stream, u32, u32 id) override
    {
        // Recorded before the read, so that an attempt whose read fails is listed as well.
        createdIds.push_back(id);
        TestResource* r = new TestResource();
        r->SetId(id);
        // A stream with fewer than four bytes left fails the whole creation, and the half-built
        // resource is deleted here because no one else holds it yet. Without a stream the value
        // stays 0.
        if (stream && !stream->ReadBE32(r->value)) {
            delete r;
            return nullptr;
        }
        return r;
    }

    std::vector<u32> createdIds;

private:
    bool mKeep;
};

class ResourceSetTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        // "keeping" lists ids 3, 7 and 0x90000000 at archive offsets 500, 100 and 300; "plain" lists 7.
        Bytes archive(600, 0);
        // Each value is written as four big-endian bytes, the order ReadBE32 expects: 1007 is
        // 0x3EF, so offsets 100 to 103 hold 00 00 03 EF.
        for (auto [offset, value] : {std::pair<u32, u32>{500, 1003}, {100, 1007}, {300, 1009}})
            for (u32 i = 0; i < 4; ++i)
                archive[offset + i] = u8(value >> (24 - 8 * i));
        // A row is id, archive offset, size. The rows of "keeping" are in id order while their
        // offsets are not, which lets the LoadAll test tell the two orders apart.
        disc.Put("DATA/INDEX.IND",
                 IndexFile({{"keeping", Table({{3, 500, 10}, {7, 100, 20}, {0x90000000u, 300, 30}})},
                            {"plain", Table({{7, 0, 4}})}}));
        disc.Put("DATA/KEEPING.ARC", archive);
        disc.Put("DATA/PLAIN.ARC", BE().u32v(70).bytes);
        ASSERT_TRUE(gResourceLoader->Start());
        // The tests run at the Application's priority, so the loader runs as soon as it is asked.
        OSSetThreadPriority(OSGetCurrentThread(), 24);
        keeping.Init("keeping");
        plain.Init("plain");
    }
    void TearDown() override
    {
        // Done here because the sets are members of the fixture and are still alive until TearDown
        // has returned.
        Drain(keeping);
        Drain(plain);
    }

    // Sets never destroy what their table holds at shutdown: the tests do.
    static void Drain(EResourceSet& set)
    {
        DestroyTableResources(set);
    }

    // A resource entered the way a caller builds one at run time.
    TestResource* Add(EResourceSet& set, u32 id)
    {
        // A new resource already has one reference, and entering it adds none. One Release after
        // Add is therefore the last one.
        TestResource* r = new TestResource();
        set.AddResource(r, id);
        return r;
    }

    // The ids come in storage order, so comparing the result with a list checks the sorting as
    // well as the contents.
    static std::vector<u32> TableIds(const EResourceSet& set)
    {
        std::vector<u32> ids;
        for (s32 i = 0; i < set.GetTable().Count(); ++i)
            ids.push_back(set.GetTable().At(i).id);
        return ids;
    }

    ScratchDisc disc;   // first: the disc is chosen before the drive is first used
    TestSet keeping{true};
    TestSet plain{false};
};

TEST_F(ResourceSetTest, GetOfAResidentIdAddsAReference)
{
    TestResource* r = Add(keeping, 42);
    EXPECT_EQ(r->GetSet(), &keeping);
    EXPECT_FALSE(r->IsFromLoader()) << "entered by a caller";
    EXPECT_EQ(keeping.Get(42), r);
    EXPECT_EQ(r->GetRefCount(), 2);
    EXPECT_EQ(keeping.GetByName(nullptr), nullptr);
    // Id 0 means no resource, as a null name does. Both are answered without a load, which the
    // empty createdIds confirms.
    EXPECT_EQ(keeping.Get(0), nullptr);
    EXPECT_TRUE(keeping.createdIds.empty());
}

TEST_F(ResourceSetTest, GetAsyncAnswersAResidentResourceAtOnceAndOnlyQueuesTheOthers)
{
    // Keeps each notification with its cookie, so that the tests see both how often they were told
    // and with what.
    struct Listener : EResourceListener {
        void OnResourceReady(EResource* resource, u32 cookie) override { told.push_back({resource, cookie}); }
        std::vector<std::pair<EResource*, u32>> told;
    } listener;

    TestResource* resident = Add(keeping, 42);
    EXPECT_EQ(keeping.GetAsync(42, &listener, 5), resident);
    EXPECT_EQ(resident->GetRefCount(), 2) << "one reference for the caller";
    EXPECT_EQ(listener.told, (std::vector<std::pair<EResource*, u32>>{{resident, 5}}));
    EXPECT_EQ(keeping.GetAsync(42, nullptr, 0), resident) << "a listener is optional";
    EXPECT_EQ(resident->GetRefCount(), 3);

    // Listed but not resident: queued, nobody told; once the loader has run, the load's reference is the
    // caller's.
    EXPECT_EQ(keeping.GetAsync(7, &listener, 6), nullptr);
    // After Flush the queued load has been carried out, so the lookup below sees its result.
    gResourceLoader->Flush();
    EResource* loaded = keeping.FindById(7);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetRefCount(), 1);
    EXPECT_EQ(static_cast<TestResource*>(loaded)->value, 1007u);
    // Still the single entry from id 42: a listener passed with a request that had to be queued is
    // not told when the load completes.
    EXPECT_EQ(listener.told.size(), 1u);
    keeping.ReleaseById(7);

    // Id 0 is no resource and id 8 has no row in the index. Neither leaves anything loaded, and
    // createdIds shows that Create was not reached for them.
    for (u32 id : {0u, 8u}) {
        EXPECT_EQ(keeping.GetAsync(id, &listener, 9), nullptr) << id;
        gResourceLoader->Flush();
        EXPECT_FALSE(keeping.IsLoaded(id)) << id;
    }
    EXPECT_EQ(listener.told.size(), 1u);
    EXPECT_EQ(keeping.createdIds, std::vector<u32>{7});
}

TEST_F(ResourceSetTest, AHandleHoldsTheReferenceOfItsQueuedLoadAndGivesItBack)
{
    // Above the loader the request stays queued until something waits for it.
    OSSetThreadPriority(OSGetCurrentThread(), 16);
    EResourceHandle handle;
    handle.Request(keeping, 7);
    EXPECT_TRUE(gResourceLoader->IsLoadPending(&keeping, 7));
    EXPECT_EQ(handle.Get(), nullptr) << "queued";
    gResourceLoader->Flush();
    EResource* loaded = keeping.FindById(7);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetRefCount(), 1) << "the load's reference, the handle's";
    // Picking up the finished load adds no reference. The count of 2 below is the load's own plus
    // the one keeping.Get takes.
    EXPECT_EQ(handle.Get(), loaded);
    EXPECT_EQ(keeping.Get(7), loaded);
    EXPECT_EQ(loaded->GetRefCount(), 2);
    handle.Release();
    EXPECT_EQ(loaded->GetRefCount(), 1) << "only the handle's reference went";
    EXPECT_FALSE(handle.IsHeld());
    // The second argument permits caching; with false the last release would delete the resource
    // even in a keeping set.
    keeping.Release(loaded, true);
    EXPECT_EQ(loaded->GetRefCount(), 0);
    EXPECT_EQ(keeping.GetPurgeCount(), 1u) << "cached, nobody's";

    // Given back while still queued: the load is taken back and nothing is read.
    keeping.createdIds.clear();
    handle.Request(keeping, 3);
    handle.Release();
    gResourceLoader->Flush();
    EXPECT_FALSE(keeping.IsLoaded(3));
    EXPECT_TRUE(keeping.createdIds.empty());

    // Given back after the load ran but before the handle looked: the delivered reference goes.
    handle.Request(keeping, 0x90000000u);
    gResourceLoader->Flush();
    EResource* unseen = keeping.FindById(0x90000000u);
    ASSERT_NE(unseen, nullptr);
    EXPECT_EQ(unseen->GetRefCount(), 1);
    // The handle was not asked for its resource after the flush, so it has not seen the pointer.
    // Release must still find the delivered reference and take the count from 1 to 0.
    handle.Release();
    EXPECT_EQ(unseen->GetRefCount(), 0);

    // A resident resource is held at once; asking for another id gives the first back.
    EResource* again = keeping.GetAndWait(7);
    ASSERT_EQ(again, loaded) << "revived from the cache";
    handle.Request(keeping, 7);
    EXPECT_EQ(handle.Get(), loaded);
    EXPECT_EQ(loaded->GetRefCount(), 2);
    handle.Request(keeping, 8);                 // listed nowhere: the load yields nothing
    EXPECT_EQ(loaded->GetRefCount(), 1);
    gResourceLoader->Flush();
    EXPECT_EQ(handle.Get(), nullptr);
    // Letting go of a request that yielded nothing must leave the handle usable, and the request
    // for id 0 that follows leaves it empty.
    handle.Release();
    gResourceLoader->Flush();
    handle.Request(keeping, 0);
    EXPECT_FALSE(handle.IsHeld());
    keeping.Release(loaded, true);
    EXPECT_EQ(loaded->GetRefCount(), 0);
    OSSetThreadPriority(OSGetCurrentThread(), 24);
}

TEST_F(ResourceSetTest, ALoadFromTheCallersStreamEntersTheResourceWithOneReference)
{
    // Four words make 16 bytes, and Create reads only the first. With a size of 12 the set itself
    // has to move the stream on from 4 to 12, leaving it before the final 7.
    ByteStream stream(BE().u32v(1234).u32v(0xAAAA).u32v(0xBBBB).u32v(7).bytes);
    EResource* loaded = keeping.GetAndWait(5, &stream, 12);
    ASSERT_NE(loaded, nullptr);
    TestResource* r = static_cast<TestResource*>(loaded);
    EXPECT_EQ(r->value, 1234u);
    EXPECT_EQ(r->GetRefCount(), 1);
    EXPECT_TRUE(r->IsFromLoader());
    EXPECT_EQ(r->GetSize(), 12u) << "a reader that sets no size gets the one given";
    EXPECT_EQ(stream.Tell(), 12u) << "the stream stands behind the resource's bytes";

    // A second copy of a resident resource in the stream is stepped over.
    stream.Seek(0, 0);
    // The size given is 8 rather than the 12 of the first load, which shows that the step follows
    // this call's size and not the size of the resident resource.
    EXPECT_EQ(keeping.GetAndWait(5, &stream, 8), r);
    EXPECT_EQ(stream.Tell(), 8u);
    EXPECT_EQ(r->GetRefCount(), 2);
    EXPECT_EQ(keeping.createdIds.size(), 1u);
}

TEST_F(ResourceSetTest, TheLastReleaseInAKeepingSetCachesAndTheNextGetRevivesWithoutARead)
{
    ByteStream stream(BE().u32v(77).bytes);
    TestResource* r = static_cast<TestResource*>(keeping.GetAndWait(9, &stream, 4));
    ASSERT_NE(r, nullptr);
    r->Release();
    EXPECT_TRUE(keeping.IsLoaded(9));
    // FindById answers only for resources that someone references, while IsLoaded also counts the
    // cached ones. The pair tells the two states apart.
    EXPECT_EQ(keeping.FindById(9), nullptr) << "a cached resource is not found";
    EXPECT_EQ(keeping.GetPurgeCount(), 1u);
    EXPECT_TRUE(keeping.GetPurgeList().Contains(r));
    // The last release gives up the dependencies even though the resource itself stays in its set.
    // That is why a revival has to take them again.
    EXPECT_EQ(r->released, 1);
    EXPECT_EQ(r->GetSet(), &keeping);

    // Off the loader thread a cached resource is revived only when its dependencies are all resident.
    EXPECT_EQ(keeping.Get(9), r);
    EXPECT_EQ(r->GetRefCount(), 1);
    EXPECT_EQ(r->tried, 1);
    EXPECT_EQ(r->acquired, 0);
    EXPECT_EQ(keeping.GetPurgeCount(), 0u);
    EXPECT_EQ(keeping.createdIds.size(), 1u) << "revived, not read again";
    EXPECT_EQ(keeping.FindById(9), r);

    // Otherwise the get goes through the loader, which re-takes them on its own thread: the reference is
    // the caller's once the loader has run.
    r->Release();
    r->dependenciesResident = false;
    // Trace: the attempt is refused (tried 2), Get returns null, and the loader then calls
    // AcquireDependencies (acquired 1). At the fixture's priority the loader has already run when
    // Get returns, so no Flush is needed before the checks.
    EXPECT_EQ(keeping.Get(9), nullptr);
    EXPECT_EQ(r->tried, 2);
    EXPECT_EQ(r->acquired, 1);
    EXPECT_EQ(r->GetRefCount(), 1);
    EXPECT_EQ(keeping.GetPurgeCount(), 0u);
    EXPECT_EQ(keeping.createdIds.size(), 1u);
}

TEST_F(ResourceSetTest, TheLastReleaseDeletesInANonKeepingSetOrWhenKeepingIsNotAllowed)
{
    int live = TestResource::sLive;
    TestResource* a = Add(plain, 1);
    // With two references the first release only lowers the count. The second is the last, and it
    // deletes because KeepUnused answers false, whatever the caller permits.
    a->AddRef();
    plain.Release(a, true);
    EXPECT_EQ(TestResource::sLive, live + 1) << "one reference left";
    plain.ReleaseById(1);
    EXPECT_EQ(TestResource::sLive, live);
    EXPECT_FALSE(plain.IsLoaded(1));

    Add(keeping, 2);
    // KeepUnused answers true here, but the false passed by the caller forbids caching. Both must
    // agree before a resource is kept.
    keeping.Unload(2, false);
    EXPECT_EQ(TestResource::sLive, live);
    EXPECT_FALSE(keeping.IsLoaded(2));

    // A set-less resource deletes itself.
    TestResource* loose = new TestResource();
    loose->AddRef();
    // The count goes from 1 to 2 by AddRef and back to 1 here, so only the second release deletes.
    loose->Release();
    EXPECT_EQ(TestResource::sLive, live + 1);
    loose->Release();
    EXPECT_EQ(TestResource::sLive, live);
}

TEST_F(ResourceSetTest, TheTableIsSortedByUnsignedIdAndGrowsByHalf)
{
    EXPECT_EQ(keeping.GetTable().Capacity(), 16) << "a name without its own capacity starts at 16";
    // The ids lie on both sides of the sign bit. A signed comparison would put 0x80000000 and
    // 0xFFFFFFFF before 1.
    for (u32 id : {5u, 1u, 3u, 0x80000000u, 0x7FFFFFFFu, 0xFFFFFFFFu, 2u})
        Add(keeping, id);
    EXPECT_EQ(TableIds(keeping), (std::vector<u32>{1, 2, 3, 5, 0x7FFFFFFF, 0x80000000u, 0xFFFFFFFFu}));

    TestSet small(false);
    small.Init("fonts");
    EXPECT_EQ(small.GetTable().Capacity(), 4);
    // The fifth insert raises the capacity from 4 to 6 and the seventh from 6 to 9, so seven
    // resources cause exactly two growths.
    for (u32 id = 1; id <= 7; ++id)
        Add(small, id);
    EXPECT_EQ(small.GetTable().Capacity(), 9) << "4, then 4 + 2, then 6 + 3";
    EXPECT_EQ(small.GetTable().PeakCount(), 7);
    EXPECT_EQ(small.GetTable().PeakInUse(), 7);
    // Removal closes the gap and keeps the order, while the peaks stay at the highest count
    // reached.
    small.Unload(3, true);
    EXPECT_EQ(TableIds(small), (std::vector<u32>{1, 2, 4, 5, 6, 7}));
    EXPECT_EQ(small.GetTable().PeakCount(), 7);
    // A local set is not covered by TearDown, so it is drained before it goes out of scope.
    Drain(small);
}

TEST_F(ResourceSetTest, ATableOfCapacityZeroRefusesEveryInsert)
{
    TestSet unsized(true);   // never initialised: capacity 0, and 0 + 0 / 2 stays 0
    for (u32 id : {1u, 2u}) {
        TestResource* r = new TestResource();
        // With no room and no growth the resource is left as it was: no set and its single
        // reference. A duplicate id, by contrast, ends with two.
        unsized.AddResource(r, id);
        EXPECT_EQ(r->GetSet(), nullptr);
        EXPECT_EQ(r->GetRefCount(), 1) << "a refused insert is not a duplicate";
        EXPECT_FALSE(unsized.IsLoaded(id));
        // The set did not take the resource, so it still belongs to the test.
        delete r;
    }
}

TEST_F(ResourceSetTest, AFullTableThatCannotGrowMakesRoomByPurging)
{
    TestSet tiny(true);
    tiny.Init("tiny");
    // Capacity 1 cannot grow (1 + 1 / 2 = 1): the cached resource must go.
    tiny.GetTable().Clear();
    // Init chooses a capacity by name. Clearing and reserving afterwards replaces that table with
    // one of a single slot.
    tiny.GetTable().Reserve(1);
    int live = TestResource::sLive;
    TestResource* cached = Add(tiny, 10);
    cached->Release();
    ASSERT_EQ(tiny.GetPurgeCount(), 1u);
    // Entering id 11 finds the only slot taken by the unreferenced id 10, which is purged first.
    // One resource goes and one comes, so the live count stays at one above the start.
    TestResource* next = Add(tiny, 11);
    EXPECT_EQ(next->GetSet(), &tiny);
    EXPECT_FALSE(tiny.IsLoaded(10));
    EXPECT_EQ(TestResource::sLive, live + 1);

    // When nothing may be purged the insert is refused.
    next->purgeable = false;
    next->Release();
    TestResource* refused = Add(tiny, 12);
    EXPECT_EQ(refused->GetSet(), nullptr);
    EXPECT_TRUE(tiny.IsLoaded(11));
    delete refused;
    Drain(tiny);
}

TEST_F(ResourceSetTest, APurgeSkipsResourcesThatMayNotBePurged)
{
    int live = TestResource::sLive;
    std::vector<TestResource*> rs;
    for (u32 id = 1; id <= 4; ++id)
        rs.push_back(Add(keeping, id));
    rs[0]->purgeable = false;
    // A size that stands out makes it visible in the sum returned by PurgeSome which resources
    // were purged.
    rs[2]->SetSize(100);
    for (TestResource* r : rs)
        r->Release();
    ASSERT_EQ(keeping.GetPurgeCount(), 4u);

    // A purged resource counts its size plus one: id 2 gives 0 + 1 and id 3 gives 100 + 1,
    // together 102. Id 1 is examined but kept, and id 4 is not reached.
    EXPECT_EQ(keeping.PurgeSome(), 1u + 101u) << "the first three entries, less the kept one";
    EXPECT_EQ(TestResource::sLive, live + 2);
    EXPECT_TRUE(keeping.IsLoaded(1));
    EXPECT_FALSE(keeping.IsLoaded(2));
    EXPECT_FALSE(keeping.IsLoaded(3));
    EXPECT_EQ(keeping.GetPurgeCount(), 2u);
    EXPECT_EQ(keeping.GetPurgeList().SkippedCount(), 1u);

    // The result says whether anything was purged. The first call removes id 4; the second finds
    // only id 1, which refuses.
    EXPECT_TRUE(keeping.PurgeAll());
    EXPECT_EQ(TableIds(keeping), std::vector<u32>{1});
    EXPECT_FALSE(keeping.PurgeAll()) << "only the unpurgeable one is left";
    EXPECT_EQ(plain.PurgeSome(), 0u);
}

TEST_F(ResourceSetTest, AFullPurgeListPurgesFiveAndDeletesWhatItCannotCache)
{
    const u32 capacity = EResourcePurgeList::kCapacity;
    int live = TestResource::sLive;
    std::vector<TestResource*> rs;
    for (u32 id = 1; id <= capacity + 1; ++id)
        rs.push_back(Add(keeping, id));
    rs[0]->purgeable = false;
    // Releases all but the last resource, which fills the purge list exactly and in id order, with
    // the unpurgeable id 1 at the front.
    for (u32 i = 0; i < capacity; ++i)
        rs[i]->Release();
    ASSERT_EQ(keeping.GetPurgeCount(), capacity);

    // The list is full, so the five oldest entries, ids 1 to 5, are examined. Id 1 stays and ids 2
    // to 5 are deleted, which makes room for the newcomer.
    rs[capacity]->Release();
    EXPECT_EQ(keeping.GetPurgeCount(), capacity - 4 + 1) << "five examined, four purged, one cached";
    EXPECT_EQ(TestResource::sLive, live + int(capacity + 1) - 4);
    EXPECT_TRUE(keeping.IsLoaded(1));

    // Fill the list again with resources none of which may be purged: a newcomer is not cached, and it
    // leaves the table before it is deleted.
    for (u32 i = 0; i <= capacity; ++i)
        if (i == 0 || i >= 5)
            rs[i]->purgeable = false;
    // The list is three short after the purge, so this adds ids 5000 to 5002, each pinned before
    // its release.
    for (u32 id = 5000; keeping.GetPurgeCount() < capacity; ++id) {
        TestResource* r = Add(keeping, id);
        r->purgeable = false;
        r->Release();
    }
    TestResource* last = Add(keeping, 9999);
    // Taken after the last resource was added, so the drop by one below is that resource alone. It
    // is purgeable itself, but no entry can make way for it.
    int before = TestResource::sLive;
    last->Release();
    EXPECT_EQ(TestResource::sLive, before - 1);
    EXPECT_FALSE(keeping.IsLoaded(9999));
    EXPECT_EQ(keeping.GetPurgeCount(), capacity);
}

TEST_F(ResourceSetTest, AddingADuplicateIdLeavesTheResourceSetlessWithOneMoreReference)
{
    TestResource* first = Add(keeping, 8);
    TestResource* second = new TestResource();
    int added = 0;
    // Counts through a pointer to a variable of the test, so the result does not depend on the
    // resource's lifetime.
    struct Watch : TestResource {
        int* count;
        void OnAddedToSet() override { ++*count; }
    };
    Watch* watched = new Watch();
    // Must be set before AddResource, which calls OnAddedToSet and so writes through the pointer.
    watched->count = &added;
    keeping.AddResource(second, 8);
    keeping.AddResource(watched, 8);
    EXPECT_EQ(second->GetSet(), nullptr);
    EXPECT_EQ(second->GetRefCount(), 2);
    EXPECT_EQ(added, 1) << "told in every case";
    EXPECT_EQ(keeping.FindById(8), first);
    EXPECT_EQ(TableIds(keeping), std::vector<u32>{8});
    // A null resource is ignored, and its id does not enter the table.
    keeping.AddResource(nullptr, 9);
    EXPECT_FALSE(keeping.IsLoaded(9));
    // The set holds neither duplicate, so they are deleted directly, whatever their reference
    // counts say.
    delete second;
    delete watched;
}

TEST_F(ResourceSetTest, ReleasesAfterShutdownChangeNothing)
{
    TestResource* r = Add(plain, 3);
    plain.Shutdown();
    EXPECT_FALSE(plain.IsInitialised());
    EXPECT_EQ(plain.GetTable().Capacity(), 0);
    EXPECT_EQ(r->GetSet(), &plain) << "the resources themselves stay";
    // With the set shut down, the release does not even lower the count, which stays at 1. The
    // resource is neither cached nor deleted.
    r->Release();
    EXPECT_EQ(r->GetRefCount(), 1);
    r->Unregister();
    EXPECT_EQ(r->GetSet(), &plain) << "removal needs an initialised set";
    // The table has given up its storage, so the drain in TearDown can no longer reach this
    // resource.
    delete r;
}

TEST_F(ResourceSetTest, LoadAllFollowsArchiveOffsetsAndUnloadAllTheIndex)
{
    // By id the order would be 3, 7, 0x90000000. The offsets 100, 300 and 500 give 7, 0x90000000,
    // 3 instead, so the archive is read forwards.
    keeping.LoadAll();
    EXPECT_EQ(keeping.createdIds, (std::vector<u32>{7, 0x90000000u, 3}));
    ASSERT_NE(keeping.FindById(7), nullptr);
    EXPECT_EQ(keeping.FindById(7)->GetRefCount(), 1) << "the references are kept";
    EXPECT_EQ(static_cast<TestResource*>(keeping.FindById(3))->value, 1003u) << "read at its archive offset";
    EXPECT_EQ(keeping.FindById(3)->GetSize(), 10u);

    // Gives back the one reference LoadAll left on each resource, which puts all three into the
    // cache.
    keeping.UnloadAll();
    EXPECT_EQ(keeping.GetPurgeCount(), 3u);
    keeping.LoadAndUnloadAll();
    EXPECT_EQ(keeping.createdIds.size(), 3u) << "revived from the cache";
    EXPECT_EQ(keeping.GetPurgeCount(), 3u);
}

TEST_F(ResourceSetTest, PreloadLeavesTheResourceCachedButUnreferenced)
{
    EXPECT_TRUE(keeping.Preload(7));
    EXPECT_EQ(keeping.FindById(7), nullptr);
    EXPECT_TRUE(keeping.IsLoaded(7));
    EXPECT_EQ(keeping.createdIds, std::vector<u32>{7});
    EXPECT_TRUE(keeping.Preload(7));
    EXPECT_EQ(keeping.createdIds.size(), 1u);
    // The load itself runs, as createdIds shows. The answer is false because the reference is
    // given back at once and this set keeps nothing unused: Preload reports whether the resource
    // is still there afterwards.
    EXPECT_FALSE(plain.Preload(7)) << "a non-keeping set deletes it again";
    EXPECT_EQ(plain.createdIds, std::vector<u32>{7});
    EXPECT_FALSE(keeping.Preload(8)) << "not in the index";
}

using ResourceSetDeathTest = ResourceSetTest;

TEST_F(ResourceSetDeathTest, AnArchiveWaitedForBehindADriveErrorEndsAFrameLimitedRun)
{
    // The death test runs this in a child process, so the changed settings and the exit do not
    // affect the other cases.
    auto scenario = [] {
        SubConfig().frameLimit = 3;
        SubDvdSetDriveStatus(DVD_STATE_COVER_OPEN);   // the archive may come back: the set keeps trying
        TestSet missing{false};
        missing.Init("missingset");
        missing.OpenArchive();
        // Reached only if OpenArchive returns. Exit code 3 differs from the expected 1, so that
        // outcome fails the test.
        std::exit(3);
    };
    // The file name is the set's name in capitals, cut to eight characters: "missingset" becomes
    // MISSINGS.
    EXPECT_EXIT(scenario(), testing::ExitedWithCode(1), "waited 1.0 s for DATA/MISSINGS.ARC; a run of 3 frames");
}

TEST(ResourceIds, NamesBecomeIdentifierFormCrcsAndUndefinedIsNone)
{
    EXPECT_EQ(EResourceNameToId(nullptr), 0u);
    EXPECT_EQ(EResourceNameToId("undefined"), 0u);
    EXPECT_EQ(EResourceNameToId("UnDefined"), 0u);
    // Only the whole word counts as no resource; a name that merely begins with it gets an
    // ordinary id.
    EXPECT_NE(EResourceNameToId("undefined2"), 0u);
    // Letters are raised to capitals, and a hyphen or a space becomes an underscore before the
    // checksum is taken, so different spellings share one id.
    EXPECT_EQ(EResourceNameToId("chair-red"), ECrc32::OfIdentifier("CHAIR_RED"));
    EXPECT_EQ(EResourceNameToId("chair-red"), EResourceNameToId("Chair Red"));
}

TEST(ResourceBody, APlainResourceStoresNA)
{
    heaptest::GiveMainHeap();
    EResource resource;
    EMemoryStream memory;
    memory.WriteObjectRef(&resource);
    EStorable* copy = EStorable::Clone(&resource);
    ASSERT_TRUE(EStorable::IsExactly(copy, &EResource::sClassRecord));
    EResource* r = static_cast<EResource*>(copy);
    EXPECT_EQ(r->GetRefCount(), 1);
    EXPECT_EQ(r->GetSet(), nullptr);
    // N, EStorable {id, 0, 0}, EResource {id, 0, 1}, "N/A", 0xB7, root.
    ASSERT_EQ(memory.GetSize(), 4u + 10u + 10u + 4u + 1u + 4u);
    // The text follows 4 + 10 + 10 bytes, so N is at 24, A at 26 and the terminating zero at 27.
    EXPECT_EQ(memory.ByteAt(24), 'N');
    EXPECT_EQ(memory.ByteAt(26), 'A');
    EXPECT_EQ(memory.ByteAt(27), 0);
    delete copy;
}

TEST(ResourceSetRegistry, SetsAreFoundByKindNameAndByTheirInitName)
{
    heaptest::GiveMainHeap();
    TestSet set(true);
    // Construction alone does not make a set findable: the name it is looked up by arrives with
    // Init.
    EXPECT_EQ(EGetResourceSet("custom"), nullptr);
    set.Init("custom");
    EXPECT_EQ(EGetResourceSet("custom"), &set);
    EXPECT_STREQ(set.GetArchivePath().CStr(), "DATA/CUSTOM.ARC");
}

} // namespace resourceset_test
