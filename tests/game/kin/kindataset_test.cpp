// The character data set: instance jobs and object-type dataset loads carried to the Resource Loader thread,
// their order and counts, the dataset ids of a type from the quick data's element keys, and releases.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "../../support/resource_test_support.h"
#include "../support/objectdata_test_support.h"
#include "characters/kindatanullstream.h"
#include "data/e_quickdata.h"
#include "kin/kindataset.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "sdk_memory.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "sync/e_sync.h"
#include "text/e_crc.h"

using namespace objtest;
using restest::kAboveLoader;
using restest::kApplication;
using restest::RecordingSet;
using restest::RunAt;

namespace kindataset_test {

// Follows requests through KinDataSet from the calling thread to the Resource Loader thread.
// QueueKinJob and QueueObjectLoad raise the counts and post a request; its Create then runs the
// instance's OnLoaderJob or asks the datasets set for what a type needs. The tests steer the
// timing by their own priority: at kApplication the loader runs as soon as something is posted, at
// kAboveLoader requests stay queued until WaitForJobs. What happened is read from gRuns, from the
// probe's seen list and from the calls noted by the recording set.
struct JobRun {
    const KinJobTarget* kin;
    u32                 kind;
    bool                onLoader;
    s32                 pendingThen;   // the instance's pending count while its job ran
};

// Shared by all instances, so that the order of jobs across them can be checked; SetUp empties it
// for each test.
std::vector<JobRun> gRuns;

class RecordingKin : public KinJobTarget {
public:
    void OnLoaderJob(u32 kind) override
    {
        // The run is noted before the hook is called, so a job queued from inside the hook comes
        // after its outer job in the list. The pending count taken here still includes the running
        // job.
        gRuns.push_back({this, kind, gResourceLoader->IsLoaderThread(), GetPendingJobs()});
        if (during)
            during();
    }
    std::function<void()> during;
};

// A set that notes what each request carried to its create operation.
class ProbedKinDataSet : public KinDataSet {
public:
    explicit ProbedKinDataSet(EResourceSet* datasets) : KinDataSet(datasets) {}
    struct Seen {
        EStream* stream;
        u32      position;
        u32      value;
        u32      id;
    };
    EResource* Create(EStream* stream, u32 size, u32 id) override
    {
        // Noted before the base class runs, since the position of the stream is itself part of the
        // request. The size argument carries a value here, not a length.
        seen.push_back({stream, stream ? stream->Tell() : 0u, size, id});
        return KinDataSet::Create(stream, size, id);
    }
    std::vector<Seen> seen;
};

// The quick data 0x0C33DB41: element "Objects" of six definition records named by their keys, and element
// "Other" of keyless records. Record i: type id 0x5000 + i, the group and dataset flag of kRecords[i].
struct RecordSpec {
    const char* key;
    s16         group;
    bool        datasetFlag;
};
// ds_d has no dataset flag, so its type must fall back on its group. ds_e shares group 7 but its
// type is added from another source, and ds_f has a group of its own; both must stay out of that
// fallback.
constexpr RecordSpec kRecords[] = {{"ds_a", 7, true},  {"ds_b", 7, true}, {"ds_c", 7, true},
                                   {"ds_d", 7, false}, {"ds_e", 7, true}, {"ds_f", 8, true}};
constexpr u32 kRecordCount = sizeof kRecords / sizeof kRecords[0];

u32 Id(const char* key) { return EResourceNameToId(key); }

Bytes DatasetQuickData()
{
    std::vector<std::string> keys;
    for (const RecordSpec& r : kRecords)
        keys.push_back(r.key);
    quicktest::Area image = quicktest::Image({{"Objects", keys, kRecordCount, Objd::kBytes}});
    // The image stores the address of the records as it would be once linked at kLink; taking
    // kLink away gives their offset in the bytes. Record i then starts i x Objd::kBytes further
    // on.
    const u32 data = streamtest::ReadBE32At(image.bytes, 24 + 4) - quicktest::kLink;
    for (u32 i = 0; i < kRecordCount; ++i) {
        const u32 at = data + i * Objd::kBytes;
        quicktest::WriteBE32(image.bytes, at, 0);
        quicktest::WriteBE32(image.bytes, at + Objd::kTypeId, 0x5000 + i);
        quicktest::WriteBE16(image.bytes, at + Objd::kGroupId, u16(kRecords[i].group));
        if (kRecords[i].datasetFlag)
            image.Pointer(at + Objd::kGraphicsRecord, at);   // any record address: only its presence counts
    }
    return quicktest::Resource(image);
}

std::vector<disctest::Entry> SortedById(std::vector<disctest::Entry> entries)
{
    // The index table is put in order of id, whatever the archive offsets are, so load order by
    // offset cannot come from the table order by accident.
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return entries;
}

// A disc with the object data, quick data 0x0C33DB41 and a set "kdsets" whose index lists ds_a, ds_b and
// ds_c at archive offsets 0x3000, 0x1000 and 0x2000; a database with two sources.
class KinDataSetTest : public ObjectDataFixture {
protected:
    void SetUp() override
    {
        ObjectDataFixture::SetUp();
        gRuns.clear();
        Kins kins = TemplatePersonOnly();
        // The second source lets AddType give a type the same group as others but a different
        // origin.
        kins.sources.push_back(Source{});
        disctest::Archive quick;
        quick.Add(ECrc32::OfIdentifier("KinsObjects"), quicktest::Resource(KinsImage(kins)));
        quick.Add(ECrc32::OfIdentifier("CreateAKin"), quicktest::Resource(CreateAKinImage({"maid"})));
        quick.Add(KinDataSet::kDatasetQuickData, DatasetQuickData());
        // The last dataset starts at 0x3000 and is 4 bytes long, so the archive ends at 0x3004.
        Bytes sets(0x3004, 0);
        disc.Put("DATA/INDEX.IND",
                 disctest::IndexFile({{"quickdatas", quick.Table()},
                                      {"quilltreesets", disctest::Archive().Table()},
                                      {"kdsets", disctest::Table(SortedById({{Id("ds_a"), 0x3000, 4},
                                                                             {Id("ds_b"), 0x1000, 4},
                                                                             {Id("ds_c"), 0x2000, 4}}))}}));
        disc.Put("DATA/QUICKDAT.ARC", quick.bytes);
        disc.Put("DATA/QUILLTRE.ARC", Bytes(8, 0));
        disc.Put("DATA/KDSETS.ARC", sets);
        ERQuickData::InstallReader();
        ASSERT_TRUE(gResourceLoader->Start());
        gQuickDataSet.Init("quickdatas");
        gQuillTreeSetSet.Init("quilltreesets");
        datasets.Init("kdsets");
        gObjectDatabase = ObjectDatabase::Create();
        gObjectDatabase->Init("./", 1);
        // AddType and the id lookup use FindById, which does not load, so the quick data must be
        // resident before a test starts.
        ASSERT_NE(gQuickDataSet.GetAndWait(KinDataSet::kDatasetQuickData), nullptr);
        set = new ProbedKinDataSet(&datasets);
    }
    void TearDown() override
    {
        RunAt(kApplication);
        // Requests still queued name the set and its types, so they must have run before either is
        // deleted. The set goes before datasets is drained because it was built on a pointer to
        // it.
        if (set)
            set->WaitForJobs();
        for (ObjectType* type = gObjectDatabase->GetNextType(nullptr); type; type = gObjectDatabase->GetNextType(type))
            type->SetLoadQueued(0);
        delete set;
        datasets.Drain();
        datasets.Shutdown();
        ObjectDataFixture::TearDown();
    }

    // A type of record i of "Objects" (type id 0x5000 + i), of source 0 or 1.
    ObjectType* AddType(u32 record, s32 source = 0)
    {
        const auto* quick = static_cast<const ERQuickData*>(gQuickDataSet.FindById(KinDataSet::kDatasetQuickData));
        EQuickElement objects;
        EXPECT_TRUE(quick->GetElement(quick->FindElement("Objects"), &objects));
        const u32 before = gObjectDatabase->GetTypeCount();
        // The definition passed is the record inside the loaded quick data, not a copy: a type's
        // dataset id is found through the record that holds its definition.
        gObjectDatabase->AddType(objects.data + record * Objd::kBytes, kRecords[record].key, "test.obj",
                                 gObjectDatabase->GetResFileRecord(source), s16(100 + record), nullptr);
        EXPECT_EQ(gObjectDatabase->GetTypeCount(), before + 1);
        return gObjectDatabase->FindTypeById(0x5000 + record);   // the first of the record's types
    }
    std::vector<u32> Collect(ObjectType* type) const
    {
        std::vector<u32> ids;
        set->CollectDatasetIds(type, ids);
        return ids;
    }

    RecordingSet      datasets{false};
    ProbedKinDataSet* set = nullptr;
};

TEST_F(KinDataSetTest, AJobRaisesTheCountsAndJobsRunInRequestOrder)
{
    RunAt(kAboveLoader);   // requests stay queued until the test waits
    RecordingKin* first = new RecordingKin();
    RecordingKin* second = new RecordingKin();
    set->QueueKinJob(first, KinDataSet::kJobInitialise);
    EXPECT_EQ(first->GetPendingJobs(), 1);
    EXPECT_TRUE(first->IsBusy());
    EXPECT_EQ(set->GetOutstanding(), 1);
    EXPECT_EQ(set->GetState(), KinDataSet::kOutstanding);
    set->QueueKinJob(first, KinDataSet::kJobRebuild);
    set->QueueKinJob(second, KinDataSet::kJobInitialise);
    EXPECT_EQ(first->GetPendingJobs(), 2);
    EXPECT_EQ(second->GetPendingJobs(), 1);
    EXPECT_EQ(set->GetOutstanding(), 3);
    EXPECT_EQ(gResourceLoader->GetQueueCount(), 3);
    EXPECT_TRUE(gRuns.empty()) << "nothing runs on the calling thread";

    set->WaitForJobs();
    ASSERT_EQ(gRuns.size(), 3u);
    // The pending count falls only after a job has run: the first instance has two jobs queued and
    // sees 2 and then 1, while the second sees its single one.
    struct Expected {
        const KinJobTarget* kin;
        u32                 kind;
        s32                 pendingThen;
    } expected[] = {{first, 0, 2}, {first, 1, 1}, {second, 0, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(gRuns[i].kin, expected[i].kin) << i;
        EXPECT_EQ(gRuns[i].kind, expected[i].kind) << i;
        EXPECT_TRUE(gRuns[i].onLoader) << i;
        EXPECT_EQ(gRuns[i].pendingThen, expected[i].pendingThen) << i << ": busy until its job has run";
    }
    EXPECT_FALSE(first->IsBusy());
    EXPECT_FALSE(second->IsBusy());
    EXPECT_EQ(set->GetOutstanding(), 0);
    EXPECT_EQ(set->GetState(), KinDataSet::kIdle);
    delete first;
    delete second;
}

TEST_F(KinDataSetTest, ARequestCarriesTheInstanceAsAConsoleAddressAndTheKindOrTheType)
{
    RunAt(kApplication);
    RecordingKin* kin = new RecordingKin();
    ObjectType* type = AddType(0);
    set->QueueKinJob(kin, KinDataSet::kJobRebuild);
    set->QueueObjectLoad(type, false);
    // No wait is needed: at this priority the loader has handled both requests by the time the
    // calls return.
    ASSERT_EQ(set->seen.size(), 2u);
    EXPECT_EQ(set->seen[0].stream, &KinDataNullStream::Get());
    // The address is that of the KinJobTarget base, hence the cast. A job is told from an object
    // load by the position: an instance's address for the one, 0 for the other, whose value is
    // then the type's address.
    EXPECT_EQ(set->seen[0].position, ToAddr32(static_cast<KinJobTarget*>(kin)));
    EXPECT_EQ(set->seen[0].value, KinDataSet::kJobRebuild);
    EXPECT_EQ(set->seen[0].id, KinDataSet::kRequestId);
    EXPECT_EQ(set->seen[1].position, 0u);
    EXPECT_EQ(set->seen[1].value, ToAddr32(type));
    EXPECT_EQ(set->FindById(KinDataSet::kRequestId), nullptr) << "the set holds no resource";
    delete kin;
}

TEST_F(KinDataSetTest, AJobQueuedOnTheLoaderThreadRunsAtOnce)
{
    RunAt(kApplication);
    RecordingKin* outer = new RecordingKin();
    RecordingKin* inner = new RecordingKin();
    size_t runsAfterQueue = 0;
    s32 innerPendingAfter = -1;
    outer->during = [&] {
        // This runs on the loader thread, inside the outer job. The results are captured straight
        // after the call, because after WaitForJobs a job that had merely been queued would look
        // the same.
        set->QueueKinJob(inner, KinDataSet::kJobRebuild);
        runsAfterQueue = gRuns.size();
        innerPendingAfter = inner->GetPendingJobs();
    };
    set->QueueKinJob(outer, KinDataSet::kJobInitialise);
    set->WaitForJobs();
    EXPECT_EQ(runsAfterQueue, 2u) << "the inner job ran inside the call that queued it";
    EXPECT_EQ(innerPendingAfter, 0);
    ASSERT_EQ(gRuns.size(), 2u);
    EXPECT_EQ(gRuns[1].kin, inner);
    EXPECT_TRUE(gRuns[1].onLoader);
    EXPECT_EQ(set->GetOutstanding(), 0);
    EXPECT_EQ(set->GetState(), KinDataSet::kIdle);
    delete outer;
    delete inner;
}

TEST_F(KinDataSetTest, WithoutARunningLoaderARequestRunsAtOnceRatherThanBeingLost)
{
    RunAt(kApplication);
    // With the loader stopped no thread is left to take a request, so both kinds must run on the
    // caller and still bring the counts back to idle.
    gResourceLoader->Stop();
    RecordingKin* kin = new RecordingKin();
    ObjectType* type = AddType(1);
    set->QueueKinJob(kin, KinDataSet::kJobInitialise);
    ASSERT_EQ(gRuns.size(), 1u);
    EXPECT_FALSE(gRuns[0].onLoader);
    EXPECT_FALSE(kin->IsBusy());
    set->QueueObjectLoad(type, false);
    EXPECT_EQ(type->GetLoadState(), ObjectType::kLoaded);
    EXPECT_EQ(set->GetOutstanding(), 0);
    EXPECT_EQ(set->GetState(), KinDataSet::kIdle);
    set->ReleaseObject(type);
    EXPECT_EQ(type->GetLoadState(), 0u);
    delete kin;
}

TEST_F(KinDataSetTest, AnObjectLoadPostsNothingOnlyForALoadedTypeWhileTheSetIsIdle)
{
    struct Case {
        const char* what;
        bool        loaded;
        bool        busy;   // a job of an instance is queued before
        s32         posted;
    } cases[] = {{"loaded, idle", true, false, 0}, {"not loaded, idle", false, false, 1},
                 {"loaded, busy", true, true, 1}};
    ObjectType* type = AddType(0);
    RecordingKin* kin = new RecordingKin();
    for (const Case& c : cases) {
        RunAt(kAboveLoader);
        // Each row sets the load state afresh, because the row before it may have left the type
        // loaded.
        type->SetLoadState(c.loaded ? ObjectType::kLoaded : 0);
        type->SetLoadQueued(0);
        if (c.busy)
            set->QueueKinJob(kin, KinDataSet::kJobInitialise);
        // Counted after the instance's job was queued, so that the busy row measures the object
        // load alone. There a request is posted although the type is loaded, because the set is
        // not idle.
        const s32 before = gResourceLoader->GetQueueCount();
        set->QueueObjectLoad(type, false);
        EXPECT_EQ(type->GetLoadQueued(), 1u) << c.what << ": wanted in any case";
        EXPECT_EQ(gResourceLoader->GetQueueCount() - before, c.posted) << c.what;
        set->WaitForJobs();
        EXPECT_EQ(set->GetState(), KinDataSet::kIdle) << c.what;
    }
    delete kin;
}

TEST_F(KinDataSetTest, ThePreloadProgressIsAlwaysMinusOne)
{
    RunAt(kAboveLoader);
    EXPECT_EQ(set->GetPreloadProgress(), -1.0f);
    RecordingKin* kin = new RecordingKin();
    set->QueueKinJob(kin, KinDataSet::kJobInitialise);
    ASSERT_EQ(set->GetState(), KinDataSet::kOutstanding);
    EXPECT_EQ(set->GetPreloadProgress(), -1.0f);
    set->WaitForJobs();
    EXPECT_EQ(gKinDataSet.GetPreloadProgress(), -1.0f);
    delete kin;
}

TEST_F(KinDataSetTest, ADatasetIdComesFromTheKeyOfTheRecordThatHoldsTheTypesDefinition)
{
    ObjectType* a = AddType(0);
    ObjectType* b = AddType(1);
    ObjectType* c = AddType(2);
    ObjectType* walker = AddType(3);
    ObjectType* otherSource = AddType(4, 1);
    ObjectType* otherGroup = AddType(5);
    // With two types on one record the group fallback meets ds_a twice and must still list it
    // once.
    ObjectType* aAgain = AddType(0);   // a second type of ds_a's record
    ObjectType* person = gObjectDatabase->FindTypeById(ObjectDatabase::kFallbackPersonTypeId);
    ASSERT_NE(person, nullptr);
    // A type made directly, outside the database, has no definition record to look up.
    ObjectType* bare = new ObjectType();
    (void)c;
    (void)aAgain;
    struct Case {
        const char*      what;
        ObjectType*      type;
        std::vector<u32> ids;
    } cases[] = {
        {"its own record", b, {Id("ds_b")}},
        {"another source", otherSource, {Id("ds_e")}},
        {"another group", otherGroup, {Id("ds_f")}},
        {"without the flag: its group's of its source, each once", walker, {Id("ds_a"), Id("ds_b"), Id("ds_c")}},
        {"a record outside the quick data (the people's in KinsObjects)", person, {}},
        {"no record", bare, {}},
        {"no type", nullptr, {}},
    };
    for (const Case& k : cases)
        EXPECT_EQ(Collect(k.type), k.ids) << k.what;
    std::vector<u32> ids = {Id("ds_a")};
    set->CollectDatasetIds(a, ids);
    EXPECT_EQ(ids, std::vector<u32>{Id("ds_a")}) << "an id in the list already is not added again";

    // Without the quick data resource there is no id.
    gQuickDataSet.Unload(KinDataSet::kDatasetQuickData, false);
    ASSERT_EQ(gQuickDataSet.FindById(KinDataSet::kDatasetQuickData), nullptr);
    EXPECT_TRUE(Collect(b).empty());
    EXPECT_TRUE(Collect(walker).empty());
    delete bare;
}

TEST_F(KinDataSetTest, DatasetsAreRequestedFromTheLowestArchiveOffsetUpAndReleasedAgain)
{
    RunAt(kApplication);
    AddType(0);
    AddType(1);
    AddType(2);
    ObjectType* walker = AddType(3);
    set->QueueObjectLoad(walker, true);
    // The ids are collected as ds_a, ds_b, ds_c but requested by archive offset: ds_b at 0x1000,
    // ds_c at 0x2000, ds_a at 0x3000.
    EXPECT_EQ(datasets.Ids(), (std::vector<u32>{Id("ds_b"), Id("ds_c"), Id("ds_a")}));
    for (const auto& call : datasets.calls)
        EXPECT_TRUE(call.onLoader);
    EXPECT_EQ(walker->GetLoadState(), ObjectType::kLoaded);
    for (const char* key : {"ds_a", "ds_b", "ds_c"})
        EXPECT_TRUE(datasets.IsLoaded(Id(key))) << key;

    set->QueueObjectLoad(walker, true);
    EXPECT_EQ(datasets.calls.size(), 3u) << "loaded: nothing is read again";

    set->ReleaseObject(walker);
    EXPECT_EQ(walker->GetLoadQueued(), 0u);
    EXPECT_EQ(walker->GetLoadState(), 0u);
    for (const char* key : {"ds_a", "ds_b", "ds_c"})
        EXPECT_FALSE(datasets.IsLoaded(Id(key))) << key;
}

TEST_F(KinDataSetTest, ATypeNoLongerWantedWhenItsRequestRunsLoadsNothing)
{
    RunAt(kAboveLoader);
    ObjectType* b = AddType(1);
    set->QueueObjectLoad(b, false);
    // The request is already queued and cannot be taken back. It looks at this flag when it runs,
    // finds the type unwanted and ends without asking for a dataset, yet the set still returns to
    // idle.
    b->SetLoadQueued(0);
    set->WaitForJobs();
    EXPECT_TRUE(datasets.calls.empty());
    EXPECT_EQ(b->GetLoadState(), 0u);
    EXPECT_EQ(set->GetState(), KinDataSet::kIdle);
}

TEST_F(KinDataSetTest, AReleaseOfTheTypeWhoseLoadRunsWaitsForTheQueueBeforeUnloading)
{
    RunAt(kApplication);
    AddType(0);
    AddType(1);
    AddType(2);
    ObjectType* walker = AddType(3);
    // The first dataset read sleeps, so that the application thread runs in the middle of the type's load.
    datasets.reader = [&](EStream*, u32, u32) {
        // Only the first read sleeps. While the loader thread is blocked, the test thread gets to
        // run although its priority is lower, and QueueObjectLoad returns with two of the three
        // datasets still unread.
        if (datasets.calls.size() == 1) {
            ETimedEvent sleep;
            sleep.Sleep(30);
        }
    };
    set->QueueObjectLoad(walker, false);
    ASSERT_EQ(set->GetCurrentType(), walker) << "the load is under way";
    ASSERT_EQ(datasets.calls.size(), 1u);
    // Unloading at this point would let the loader go on to mark the type loaded and bring in the
    // other datasets, so the release waits for the queue first.
    set->ReleaseObject(walker);
    EXPECT_EQ(datasets.calls.size(), 3u) << "the load finished first";
    EXPECT_EQ(set->GetCurrentType(), nullptr);
    EXPECT_EQ(walker->GetLoadState(), 0u) << "then it was unloaded";
    for (const char* key : {"ds_a", "ds_b", "ds_c"})
        EXPECT_FALSE(datasets.IsLoaded(Id(key))) << key;
}

TEST_F(KinDataSetTest, AReleaseOfATypeWhoseRequestIsQueuedWaitsSoThatTheTypeMayGo)
{
    RunAt(kAboveLoader);
    // A bare type needs no dataset; what matters is that a queued request holds its address.
    ObjectType* type = new ObjectType();
    set->QueueObjectLoad(type, false);
    ASSERT_EQ(set->GetOutstanding(), 1);
    set->ReleaseObject(type);
    EXPECT_EQ(set->GetOutstanding(), 0) << "the queued request has run before the release returned";
    EXPECT_EQ(type->GetLoadState(), 0u);
    delete type;   // the loader holds nothing that names it
    // Waiting again after the delete gives any request left over a chance to run and touch the
    // type.
    set->WaitForJobs();
    EXPECT_EQ(set->GetState(), KinDataSet::kIdle);
}

TEST_F(KinDataSetTest, TheGamesSetLoadsFromTheDatasetsSetAndFindsNoIdForTypesOutsideTheQuickData)
{
    // As on the sample disc: the types' records lie in "KinsObjects", so nothing is asked of "datasets".
    RunAt(kApplication);
    gDatasetSet.Init("datasets");
    ObjectType* person = gObjectDatabase->FindTypeById(ObjectDatabase::kFallbackPersonTypeId);
    ASSERT_NE(person, nullptr);
    gKinDataSet.QueueObjectLoad(person, true);
    // A type without dataset ids still becomes loaded: there is nothing to wait for, and a later
    // request while the set is idle posts nothing.
    EXPECT_EQ(person->GetLoadState(), ObjectType::kLoaded);
    EXPECT_EQ(gDatasetSet.GetTable().Count(), 0u);
    EXPECT_EQ(gKinDataSet.GetState(), KinDataSet::kIdle);
    gKinDataSet.ReleaseObject(person);
    EXPECT_EQ(person->GetLoadState(), 0u);
    // gDatasetSet is a global that the fixture does not tear down, so the test shuts down what it
    // initialised.
    gDatasetSet.Shutdown();
}

} // namespace kindataset_test
