// The engine's resource sets: registration order, capacities, heaps and caching; audio streams; data sets
// switched off; set-heap arrays.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "e_system.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "resource/e_resprefetch.h"
#include "resource/e_setheaparray.h"
#include "resource_test_support.h"

using namespace restest;

namespace resourcesets_test {

// The global sets and the prefetcher a case starts go with it (the loader itself stops after each case), so
// that the next case registers and sizes its own from the beginning.
void ShutDownGlobalSets()
{
    // The prefetcher is stopped first, while the sets are still initialised.
    gResourcePrefetcher->Stop();
    // Follows the list of constructed sets, not the loader's list of registered ones, and passes
    // over those the case did not initialise.
    for (EResourceSet* set = EResourceSet::GetFirstSet(); set; set = set->GetNextConstructed())
        if (set->IsInitialised())
            set->Shutdown();
    // The switch is static, so a case that ends early with it on would otherwise change the
    // lookups of the next one.
    EDatasetSet::SetDisabled(false);
}
// The constant exists for its initialiser, which hands the function over for running after each
// case.
const bool kGlobalSetsReset = casereset::AfterEachCase(&ShutDownGlobalSets);

TEST(SetRegistration, TheSetsRegisterInOrderWithTheirCapacitiesHeapsAndCaching)
{
    // ENGINE_TEST_DATA has to be set, because a std::string cannot be built from a null pointer.
    SubConfig().discRoot = std::string(std::getenv("ENGINE_TEST_DATA")) + "/disc";
    heaptest::GiveMainHeap();
    ESystem system;
    ASSERT_EQ(system.RegisterResourceSets(), 1);

    EHeap* vm = EHeap::GetVMHeap();
    EHeap* resource = EHeap::GetResourceHeap();
    // The expected state of one set. The rows stand in registration order, and the loop below
    // walks the loader's list beside them.
    struct Row {
        const char* name;
        s32         capacity;
        EHeap*      heap;
        bool        keepsUnused;
        bool        keepsArchiveOpen;
    } rows[] = {
        {"shaders", 800, vm, true, false},
        {"textures", 800, EHeap::GetTextureHeap(), true, false},
        {"animations", 500, vm, true, false},
        {"models", 250, EHeap::GetModelHeap(), true, false},
        {"samples", 150, resource, false, false},   // the audio system's sample set, between the two groups
        {"characters", 150, resource, true, false},
        {"datasets", 100, resource, true, false},
        {"quickdatas", 20, vm, true, false},
        {"flashes", 50, vm, true, false},
        {"emitters", 700, resource, true, false},
        {"effectsAttachments", 500, resource, true, false},
        {"effectsEmitters", 250, resource, false, false},
        {"effectsSequencers", 4, resource, false, false},
        {"fonts", 4, resource, false, false},
        {"quilltreesets", 550, vm, true, false},
        {"audiostreams", 4, resource, false, true},
        {"movies", 4, resource, false, true},
        {"binaries", 10, vm, false, false},
        {"ambientscores", 4, vm, true, false},
        {"soundtrackdatas", 4, resource, true, false},
        {"soundevents", 16, EHeap::GetAudioHeap(), true, false},
    };
    EResourceSet* set = gResourceLoader->GetFirstSet();
    for (const Row& row : rows) {
        // Stops the case if the list is shorter than the rows, before the null pointer is used.
        ASSERT_NE(set, nullptr) << row.name;
        EXPECT_STREQ(set->GetName(), row.name);
        EXPECT_EQ(set->GetTable().Capacity(), row.capacity) << row.name;
        EXPECT_EQ(set->GetHeap(), row.heap) << row.name;
        // Asked without a resource, so the sets must answer for themselves as a whole and not look
        // at the argument.
        EXPECT_EQ(set->KeepUnused(nullptr), row.keepsUnused) << row.name;
        EXPECT_EQ(set->KeepsArchiveOpen(), row.keepsArchiveOpen) << row.name;
        EXPECT_NE(set->GetIndexTable(), nullptr) << row.name << " is listed in the shipped disc index";
        set = set->mNextSet;
    }
    // Catches a set registered beyond the last row.
    EXPECT_EQ(set, nullptr);
}

TEST(SetRegistration, TheTableCapacityComesFromTheExactName)
{
    heaptest::GiveMainHeap();
    // Capital letters matter: "shaders" has room for 800, but "Shaders" matches no entry and gets
    // the general 16.
    struct Case {
        const char* name;
        s32         capacity;
    } cases[] = {
        {"Shaders", 16}, {"soundevents", 16}, {"samples", 150}, {"levels", 4}, {"kindatas", 16}, {"flashes", 50},
    };
    for (const Case& c : cases) {
        RecordingSet set;
        set.Init(c.name);
        EXPECT_EQ(set.GetTable().Capacity(), c.capacity) << c.name;
    }
}

TEST(AudioStreams, AStreamRecordsWhereItsDataLieAndReadsNothing)
{
    SubConfig().discRoot = std::string(std::getenv("ENGINE_TEST_DATA")) + "/disc";
    heaptest::GiveMainHeap();
    ASSERT_TRUE(gResourceLoader->Start());
    gAudioStreamSet.Init("audiostreams");

    // The shipped disc holds one stream, "silence", of 256 bytes at the start of the archive.
    EResource* loaded = gAudioStreamSet.GetAndWaitByName("silence");
    ASSERT_TRUE(EStorable::IsExactly(loaded, &ERAudioStream::sClassRecord));
    ERAudioStream* silence = static_cast<ERAudioStream*>(loaded);
    // The resource refers to the archive's own stream instead of holding a copy of the data. The
    // set therefore has to keep its archive open.
    EXPECT_EQ(silence->GetStream(), gAudioStreamSet.OpenArchive());
    EXPECT_EQ(silence->GetStart(), 0u);
    // The last position is inclusive: 256 bytes from 0 end at 255.
    EXPECT_EQ(silence->GetLast(), 255u);
    EXPECT_EQ(silence->GetSize(), 256u);

    // From a caller's stream: the stream is moved past the data.
    ByteStream stream(Bytes(40, 0));
    stream.Seek(10, 0);
    // The stream stands at 10 and the size is 20, so the data cover 10 to 29 and the stream is
    // left at 30.
    ERAudioStream* own = static_cast<ERAudioStream*>(gAudioStreamSet.GetAndWait(99, &stream, 20));
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->GetStream(), &stream);
    EXPECT_EQ(own->GetStart(), 10u);
    EXPECT_EQ(own->GetLast(), 29u);
    EXPECT_EQ(stream.Tell(), 30u);
    // The resource points at the local stream, so it is released before that stream goes out of
    // scope.
    own->Release();
    EXPECT_FALSE(gAudioStreamSet.IsLoaded(99)) << "streams are not cached";
}

TEST(DatasetSet, WhileOffLookupsAnswerThePlaceholderAndReferencesToItAreIgnored)
{
    heaptest::GiveMainHeap();
    gDatasetSet.Init("datasets");
    EXPECT_EQ(gDatasetSet.GetReadValue(), -1.0f);
    RecordedResource* r = new RecordedResource();
    gDatasetSet.AddResource(r, 5);

    EDatasetSet::SetDisabled(true);
    EResource* const placeholder = EDatasetSet::kPlaceholder;
    // The placeholder is the address 1, not an object. It may be compared but must not be
    // dereferenced.
    EXPECT_EQ(reinterpret_cast<uintptr_t>(placeholder), 1u);
    // Id 5 is resident, 6 is not and 0 means no resource: while the sets are off, all three get
    // the same answer.
    for (u32 id : {5u, 6u, 0u})
        EXPECT_EQ(gDatasetSet.FindById(id), placeholder) << id;
    EXPECT_EQ(gDatasetSet.FindByName("anything"), placeholder);
    EXPECT_EQ(gDatasetSet.GetByName("anything"), placeholder);
    EXPECT_EQ(gDatasetSet.LoadByName("anything"), placeholder);
    EXPECT_EQ(gDatasetSet.LoadIfAbsent("anything"), placeholder);
    EXPECT_TRUE(gDatasetSet.PreloadByName("anything"));
    // The placeholder and null both have to be recognised before any count is touched, since
    // neither leads to a resource.
    gDatasetSet.AddRef(placeholder);
    gDatasetSet.Release(placeholder);
    gDatasetSet.AddRef(nullptr);
    gDatasetSet.Release(nullptr);
    EXPECT_EQ(r->GetRefCount(), 1);

    EDatasetSet::SetDisabled(false);
    EXPECT_EQ(gDatasetSet.FindById(6), nullptr);
    // Switching off did not disturb the table: the resource entered earlier is found again with
    // its count unchanged.
    EXPECT_EQ(gDatasetSet.FindById(5), r);
    gDatasetSet.AddRef(r);
    EXPECT_EQ(r->GetRefCount(), 2);
    gDatasetSet.Release(r);
    EXPECT_EQ(r->GetRefCount(), 1);
}

TEST(DatasetSet, LoadIfAbsentPurgesEverySetBeforeItAsks)
{
    heaptest::GiveMainHeap();
    gDatasetSet.Init("datasets");
    gTextureSet.Init("textures");
    RecordedResource* present = new RecordedResource();
    gDatasetSet.AddResource(present, EResourceNameToId("present"));
    RecordedResource* cached = new RecordedResource();
    gTextureSet.AddResource(cached, 1);
    // Moves the texture into its set's cache, where it serves as the witness: it disappears as
    // soon as the sets are purged.
    cached->Release();
    ASSERT_EQ(gTextureSet.GetPurgeCount(), 1u);

    EXPECT_EQ(gDatasetSet.LoadIfAbsent("present"), present);
    EXPECT_EQ(gTextureSet.GetPurgeCount(), 1u) << "nothing purged for a resident data set";
    // Even a request that finds nothing has purged first, and in the texture set too, not only in
    // the one asked.
    EXPECT_EQ(gDatasetSet.LoadIfAbsent("absent"), nullptr);
    EXPECT_EQ(gTextureSet.GetPurgeCount(), 0u);
    EXPECT_FALSE(gTextureSet.IsLoaded(1));
}

// ---- Set-heap arrays ----------------------------------------------------------------------------------

struct Element {
    static int sLive;
    Element() { ++sLive; }
    // With no copy constructor, the array can only move elements to new storage by constructing
    // them there and then assigning.
    Element(const Element&) = delete;
    Element& operator=(const Element& other)
    {
        value = other.value;
        return *this;
    }
    ~Element() { --sLive; }
    // The value -1 marks an element that was constructed but not assigned, which shows which ones
    // Resize made new.
    int value = -1;
    // Brings the element to 64 bytes, the size on which the overflow case at the end depends.
    u8  padding[60] = {};
};
int Element::sLive = 0;

class ArraySet : public EResourceSet {
public:
    // The main heap is looked up at each call, because this global set is constructed before a
    // case creates its heaps.
    EHeap*     GetHeap() override { return heap ? heap : EHeap::GetMainHeap(); }
    EResource* Create(EStream*, u32, u32) override { return nullptr; }
    EHeap*     heap = nullptr;   // MainHeap
};
ArraySet gArraySet;
// The array type takes the set as a function, called when storage is needed, so a change of the
// set's heap reaches an existing array.
EResourceSet* ArraySetOf() { return &gArraySet; }
typedef ESetHeapArray<Element, &ArraySetOf> Array;

TEST(SetHeapArray, ResizingKeepsTheFirstElementsAndConstructsTheRest)
{
    heaptest::GiveMainHeap();
    {
        // The inner block ends the array's life before the last count of live elements.
        Array array;
        ASSERT_TRUE(array.Resize(3));
        for (u32 i = 0; i < 3; ++i)
            array[i].value = int(i);
        ASSERT_TRUE(array.Resize(5));
        EXPECT_EQ(array.Count(), 5u);
        EXPECT_EQ(array.Capacity(), 5u);
        // Five and not eight: the three old elements are destroyed once their values have been
        // carried over.
        EXPECT_EQ(Element::sLive, 5);
        for (u32 i = 0; i < 5; ++i)
            EXPECT_EQ(array[i].value, i < 3 ? int(i) : -1) << i;
        EXPECT_EQ(EHeap::FindAnyOwner(array.Data()), EHeap::GetMainHeap()) << "from the set's heap";
        EXPECT_EQ(reinterpret_cast<uintptr_t>(array.Data()) % 16, 0u);

        // The second argument is the capacity. Room for eight is held, but only the two counted
        // elements are constructed.
        ASSERT_TRUE(array.Resize(2, 8));
        EXPECT_EQ(Element::sLive, 2);
        EXPECT_EQ(array.Capacity(), 8u);
        EXPECT_EQ(array[1].value, 1);

        ASSERT_TRUE(array.Resize(0));
        EXPECT_EQ(array.Data(), nullptr) << "capacity 0 frees the storage";
        EXPECT_EQ(array.Capacity(), 0u);
        EXPECT_EQ(Element::sLive, 0);
        // Fills the array again, so that its destructor has four elements to destroy.
        array.Resize(4);
    }
    EXPECT_EQ(Element::sLive, 0) << "destroyed with the array";
}

TEST(SetHeapArray, GrowthThatCannotGetStorageFailsAsAWhole)
{
    heaptest::GiveMainHeap();
    Array array;
    gArraySet.heap = EHeap::GetDebugHeap();   // no memory, no fallback
    EXPECT_FALSE(array.Resize(3));
    EXPECT_EQ(array.Count(), 0u);
    EXPECT_EQ(Element::sLive, 0);

    gArraySet.heap = EHeap::GetMainHeap();
    ASSERT_TRUE(array.Resize(3));
    array[2].value = 7;
    gArraySet.heap = EHeap::GetDebugHeap();
    // Five elements need new storage, which this heap cannot give. The three old ones must survive
    // with their values, so nothing may be destroyed before the allocation has succeeded.
    EXPECT_FALSE(array.Resize(5));
    EXPECT_EQ(array.Count(), 3u);
    EXPECT_EQ(array.Capacity(), 3u);
    EXPECT_EQ(array[2].value, 7);
    EXPECT_EQ(Element::sLive, 3);
    // The larger capacity of 10 cannot be had, but two elements fit into the three slots held, so
    // the call succeeds and the capacity stays at 3.
    EXPECT_TRUE(array.Resize(2, 10)) << "a shrink still fits the storage held";
    EXPECT_EQ(array.Count(), 2u);
    EXPECT_EQ(array.Capacity(), 3u);
    // With a working heap again, the failure below can come only from the size asked for.
    gArraySet.heap = EHeap::GetMainHeap();

    // 0x04000001 elements of 64 bytes are 0x100000040 bytes, which must not wrap to a 64-byte block.
    static_assert(sizeof(Element) == 64);
    EXPECT_FALSE(array.Resize(0x04000001u));
    EXPECT_EQ(array.Count(), 2u);
    EXPECT_EQ(Element::sLive, 2);
}

} // namespace resourcesets_test
