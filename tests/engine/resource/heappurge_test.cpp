// The heaps' purge callbacks: which sets each one purges, how much, what it answers, and when the renderer
// is synchronised.
#include <gtest/gtest.h>

#include "graphics/e_renderer.h"
#include "memory/e_heap.h"
#include "resource/e_heappurge.h"
#include "resource/e_resourcesets.h"
#include "resource_test_support.h"

using namespace restest;

namespace heappurge_test {

// Every call in these tests passes null for the heap, the request second and a figure 64 larger
// third, such as 150 and 214.
typedef int (*PurgeCallback)(EHeapCore*, u32, u32, u32);

// The sets and the sync counter are globals, so each case gets freshly initialised sets and a
// counter of 0, and gives the sets back empty. Without that the exact purge counts below would
// depend on which case ran before.
class HeapPurgeTest : public testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        // The sets are of different classes, so each is cast to the base; a braced list in a range
        // for needs one element type.
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gShaderSet), static_cast<EResourceSet*>(&gTextureSet),
                                  static_cast<EResourceSet*>(&gAnimationSet), static_cast<EResourceSet*>(&gModelSet),
                                  static_cast<EResourceSet*>(&gQuickDataSet), static_cast<EResourceSet*>(&gFlashSet),
                                  static_cast<EResourceSet*>(&gSoundEventSet)})
            set->Init(set->GetKindName());
        ERenderer::sSyncs = 0;
    }
    // The resources a case cached go with it, and the sets with them.
    void TearDown() override
    {
        for (EResourceSet* set : {static_cast<EResourceSet*>(&gShaderSet), static_cast<EResourceSet*>(&gTextureSet),
                                  static_cast<EResourceSet*>(&gAnimationSet), static_cast<EResourceSet*>(&gModelSet),
                                  static_cast<EResourceSet*>(&gQuickDataSet), static_cast<EResourceSet*>(&gFlashSet),
                                  static_cast<EResourceSet*>(&gSoundEventSet)}) {
            set->PurgeAll();
            set->Shutdown();
        }
    }

    // Enters `count` resources whose payload sizes are `size` and releases them: each purged one counts
    // 1 + size.
    static void Cache(EResourceSet& set, u32 count, u32 size, bool purgeable = true)
    {
        // Ids go on counting over all calls, sets and cases, so no resource entered here meets an
        // id that an earlier call used.
        static u32 nextId = 1;
        for (u32 i = 0; i < count; ++i) {
            RecordedResource* r = new RecordedResource();
            r->SetSize(size);
            r->purgeable = purgeable;
            set.AddResource(r, nextId++);
            // Giving up the creator's reference leaves the resource cached but unused, which is
            // the state that GetPurgeCount counts.
            r->Release();
        }
    }
};

TEST_F(HeapPurgeTest, ASingleSetHeapFreesUpToThreeTimesTheRequest)
{
    // One row a heap, with the set its callback draws on and whether a purge must synchronise the
    // renderer. Only the texture and model rows do. Two rows share gFlashSet, so each row has to
    // leave its set empty for the next.
    struct Case {
        const char*   heap;
        PurgeCallback purge;
        EResourceSet* set;
        bool          syncsRenderer;
    } cases[] = {
        {"TextureHeap", EPurgeTextureHeap, &gTextureSet, true},
        {"ModelHeap", EPurgeModelHeap, &gModelSet, true},
        {"ShaderHeap", EPurgeShaderHeap, &gShaderSet, false},
        {"AnimationHeap", EPurgeAnimationHeap, &gAnimationSet, false},
        {"FlashesHeap", EPurgeFlashesHeap, &gFlashSet, false},
        {"JotHeap", EPurgeJotHeap, &gFlashSet, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.heap);
        // The counter runs on from row to row, and the check after the first purge wants exactly
        // one sync.
        ERenderer::sSyncs = 0;
        EXPECT_EQ(c.purge(nullptr, 150, 214, 0), 0) << "nothing cached";
        EXPECT_EQ(ERenderer::sSyncs, 0u);

        // Nine resources of 100 each, three a round: 300, then 600, which reaches 3 x 150.
        Cache(*c.set, 9, 99);
        EXPECT_EQ(c.purge(nullptr, 150, 214, 0), 1);
        EXPECT_EQ(c.set->GetPurgeCount(), 3u);
        EXPECT_EQ(ERenderer::sSyncs, c.syncsRenderer ? 1u : 0u);
        // A large request takes what there is and stops when nothing more goes.
        EXPECT_EQ(c.purge(nullptr, 10000, 10064, 0), 1);
        EXPECT_EQ(c.set->GetPurgeCount(), 0u);

        // Cached resources that may not go still have the heap try again.
        Cache(*c.set, 2, 99, false);
        EXPECT_EQ(c.purge(nullptr, 150, 214, 0), 1);
        EXPECT_EQ(c.set->GetPurgeCount(), 2u);
        // The test comes before the decrement, so with two entries the body sees 1 and then 0.
        // Setting the flag lets PurgeAll take them; otherwise the next row on the same set would
        // not start with nothing cached.
        for (s32 i = c.set->GetTable().Count(); i-- > 0;)
            static_cast<RecordedResource*>(c.set->GetTable().At(i).resource)->purgeable = true;
        c.set->PurgeAll();
    }
}

// Here the target is the request itself. Each event counts 1 + 9 = 10, so 30 of the 50 cached go
// for a request of 25; a target of three times that, 75, would have emptied the list.
TEST_F(HeapPurgeTest, TheAudioHeapPurgesSoundEventsUntilTheRequestIsMet)
{
    EXPECT_EQ(EPurgeAudioHeap(nullptr, 25, 89, 0), 0) << "an empty purge list answers 0 at once";
    Cache(gSoundEventSet, 5, 9);
    EXPECT_EQ(EPurgeAudioHeap(nullptr, 25, 89, 0), 1);
    EXPECT_EQ(gSoundEventSet.GetPurgeCount(), 2u) << "30 freed covers 25";
    // The texture is a bystander: the next request, 1000, is far more than the 20 left in sound
    // events, and even then the callback must not turn to another set.
    Cache(gTextureSet, 1, 9);
    EXPECT_EQ(EPurgeAudioHeap(nullptr, 1000, 1064, 0), 1);
    EXPECT_EQ(gSoundEventSet.GetPurgeCount(), 0u);
    EXPECT_EQ(gTextureSet.GetPurgeCount(), 1u) << "only sound events";
    EXPECT_EQ(ERenderer::sSyncs, 0u);
}

// The total is not compared after each resource. Two flashes and one shader already make 30, over
// the 25 asked for, yet the round goes on to its third shader. The fourth shader stays, so the
// target is not tripled either.
TEST_F(HeapPurgeTest, TheVirtualMemoryHeapPurgesItsFourSetsInRounds)
{
    EXPECT_EQ(EPurgeVMHeap(nullptr, 25, 89, 0), 0);
    EXPECT_EQ(ERenderer::sSyncs, 0u);
    Cache(gFlashSet, 2, 9);
    Cache(gShaderSet, 4, 9);
    Cache(gTextureSet, 1, 9);
    // One round: two flashes and three shaders, 50 in all.
    EXPECT_EQ(EPurgeVMHeap(nullptr, 25, 89, 0), 1);
    EXPECT_EQ(gFlashSet.GetPurgeCount(), 0u);
    EXPECT_EQ(gShaderSet.GetPurgeCount(), 1u);
    EXPECT_EQ(ERenderer::sSyncs, 1u);
    Cache(gQuickDataSet, 1, 9);
    Cache(gAnimationSet, 1, 9);
    EXPECT_EQ(EPurgeVMHeap(nullptr, 1000, 1064, 0), 1);
    // The counts are unsigned, so a sum of 0 means that each of the three sets is empty.
    EXPECT_EQ(gShaderSet.GetPurgeCount() + gQuickDataSet.GetPurgeCount() + gAnimationSet.GetPurgeCount(), 0u);
    EXPECT_EQ(gTextureSet.GetPurgeCount(), 1u) << "textures are not in virtual memory";
}

TEST_F(HeapPurgeTest, TheGeneralHeapsPurgeEverySet)
{
    EXPECT_EQ(EPurgeRootMainResourceHeaps(nullptr, 100, 164, 0), 0);
    EXPECT_EQ(ERenderer::sSyncs, 0u);
    Cache(gTextureSet, 4, 9);
    // 300 events are more than one call may take from a set, so 44 stay behind although the 100
    // asked for was covered long before.
    Cache(gSoundEventSet, 300, 9);
    EXPECT_EQ(EPurgeRootMainResourceHeaps(nullptr, 100, 164, 0), 1);
    EXPECT_EQ(gTextureSet.GetPurgeCount(), 0u) << "everything, not just enough";
    EXPECT_EQ(gSoundEventSet.GetPurgeCount(), 300u - 256u) << "at most 256 a set and call";
    EXPECT_EQ(ERenderer::sSyncs, 1u);
}

// A texture whose pixels live in TextureHeap.
class PixelResource : public RecordedResource {
public:
    explicit PixelResource(u32 size) : pixels(gTextureSet.Alloc(size, 32)) { SetSize(size); }
    // Giving the pixels back in the destructor is what turns a purged resource into free heap
    // memory. Without it the purge would count bytes but the failed allocation could not succeed.
    ~PixelResource() override { gTextureSet.Free(pixels); }
    void* pixels;
};

// Four blocks of 12 KB leave less than 16 KB of the 64 KB arena, so a request for 40 KB cannot be
// met until textures go. Three times 40 KB is more than all four hold, so the purge takes every
// one of them.
TEST_F(HeapPurgeTest, AFailingTextureAllocationDeletesCachedTexturesAndSucceeds)
{
    EHeap* heap = EHeap::GetTextureHeap();
    // 64 KB once a process: a repeated run finds the heap as the last one left it, every block given back.
    static bool given = false;
    if (!given)
        heap->AddMemory(heaptest::TakeArena(64 * 1024), 64 * 1024);
    given = true;
    heap->SetPurgeCallback(EPurgeTextureHeap, 0);
    for (u32 id = 1; id <= 4; ++id) {
        PixelResource* texture = new PixelResource(12 * 1024);
        // A block from some other heap would leave TextureHeap with more room than the case counts
        // on, and the purge might never be needed.
        ASSERT_EQ(EHeap::FindAnyOwner(texture->pixels), heap);
        gTextureSet.AddResource(texture, id);
        texture->Release();
    }
    ASSERT_EQ(gTextureSet.GetPurgeCount(), 4u);

    void* block = heap->Alloc(40 * 1024);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(EHeap::FindAnyOwner(block), heap) << "served by TextureHeap itself, not a fallback";
    EXPECT_EQ(gTextureSet.GetPurgeCount(), 0u);
    EXPECT_EQ(gTextureSet.GetTable().Count(), 0);
    // The case does not fix how often the heap calls its purge callback for one allocation, so it
    // asks for at least one sync.
    EXPECT_GE(ERenderer::sSyncs, 1u);
    heap->Free(block);
}

} // namespace heappurge_test
