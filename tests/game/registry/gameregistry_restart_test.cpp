// A full restart, as the game makes one each time it goes back to its menus for another house: Init and Start
// bring the registry and the simulator up, Shutdown takes them down, and again. Each restart must leave the
// heaps and the resource sets as the one before did; each shutdown as the first shutdown did.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "../support/career_builders.h"
#include "../support/objectdata_builders.h"
#include "memory/e_heap.h"
#include "registry/gameregistry.h"
#include "registry_fixture.h"
#include "resource/e_resourceset.h"
#include "resource/e_resourcetable.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/world/careermanager.h"
#include "simulator/world/neighborhood.h"
#include "simulator/world/simulatorstartup.h"
#include "simulator/world/worldmanager.h"
#include "simulator/world/soundcontroller.h"
#include "../support/world_call_trace.h"

using namespace registrytest;

namespace gameregistry_restart_test {

constexpr u32 kHeaps = 13;
constexpr u32 kMostResources = 64;

// What a start or a shutdown leaves, held in place so that keeping the figures of one run takes no memory
// that the next run's figures would count: the bytes in use of each named heap, and each resource resident
// in a set as {set, id, references}.
struct Figures {
    std::array<u32, kHeaps>                         heaps{};    // bytes in use
    std::array<u32, kHeaps>                         blocks{};   // blocks in use
    std::array<std::array<u32, 3>, kMostResources>  resources{};
    u32                                             resourceCount = 0;
    bool                                            tooManyResources = false;
};

// The bytes in use in each named heap, by the heap's own walk of its chunks.
void TakeHeapUse(Figures& figures)
{
    EHeap* const heaps[kHeaps] = {EHeap::GetRootHeap(),  EHeap::GetMainHeap(),    EHeap::GetResourceHeap(),
                                  EHeap::GetVMHeap(),    EHeap::GetDebugHeap(),   EHeap::GetCUIHeap(),
                                  EHeap::GetAudioHeap(), EHeap::GetShaderHeap(),  EHeap::GetTextureHeap(),
                                  EHeap::GetAnimationHeap(), EHeap::GetModelHeap(), EHeap::GetFlashesHeap(),
                                  EHeap::GetJotHeap()};
    for (u32 h = 0; h < kHeaps; ++h) {
        EHeap* heap = heaps[h];
        if (!heap->HasSegments())
            continue;
        heap->Consolidate();   // blocks in the fast lists are free, though the walk would count them in use
        u32 bytes = 0, blocks = 0;
        alignas(8) u8 buffer[sizeof(EHeapWalkRecord)];   // a live walk on the stack adds no chunk
        EHeapWalkRecord* walk = heap->BeginWalk(nullptr, EHEAP_WALK_INUSE, 0, buffer, sizeof(buffer));
        while (EHeapWalkItem* item = heap->NextWalkItem(walk, 0))
            if (item->kind == EHEAP_WALK_INUSE) {
                bytes += item->size;
                ++blocks;
            }
        heap->EndWalk(walk);
        figures.heaps[h] = bytes;
        figures.blocks[h] = blocks;
    }
}

// Every resource resident in a set, with its references.
void TakeResources(Figures& figures)
{
    u32 setIndex = 0;
    for (EResourceSet* set = EResourceSet::GetFirstSet(); set; set = set->GetNextConstructed(), ++setIndex) {
        const EResourceTable& table = set->GetTable();
        for (s32 i = 0; i < table.Count(); ++i) {
            if (figures.resourceCount == kMostResources) {
                figures.tooManyResources = true;
                return;
            }
            const EResourceTable::Pair& pair = table.At(i);
            figures.resources[figures.resourceCount++] = {setIndex, pair.id,
                                                          pair.resource ? u32(pair.resource->GetRefCount()) : 0};
        }
    }
}

// The same blocks in use in each heap, and the same bytes but for the few that a block takes beyond its request
// where the heap did not split off a remainder too small to be a block of its own (that depends on where the
// block was placed, not on what is in use).
void ExpectSame(const Figures& now, const Figures& first, const std::string& what)
{
    EXPECT_EQ(now.blocks, first.blocks) << what << ": blocks in use by heap (RootHeap, MainHeap, ResourceHeap, ...)";
    for (u32 h = 0; h < kHeaps; ++h)
        EXPECT_NEAR(double(now.heaps[h]), double(first.heaps[h]), 8.0 * now.blocks[h] / 16 + 16)
            << what << ": bytes in use in heap " << h;
    EXPECT_EQ(now.resourceCount, first.resourceCount) << what;
    EXPECT_EQ(now.resources, first.resources) << what << ": {set, id, references}";
}

class RegistryRestartTest : public RegistryFixture {
protected:
    void TearDown() override
    {
        RegistryFixture::TearDown();
        WorldStandIns::Reset();
    }

    // A disc with what Init and Start read: the UI text, the sprite lookup, the build sets, the careers and
    // object data of two object files, one of them an unlockable item.
    void PutGameDisc()
    {
        Element walls{"WallSet", 4, {{"", {Word(0, 2)}}, {"", {Word(0, 11)}}, {"", {Word(0, 22)}}}};
        objtest::Kins kins;
        objtest::Source global, items;
        global.definitions = {{0x100, 1, 4}};
        items.definitions = {{0xA0, 1, 4}, {0xA1, 2, 4}};
        items.definitions[1].halves = {{12, 3}};
        kins.sources = {global, items};
        const careertest::Table careers =
            careertest::Build({{101, {careertest::Level{}, careertest::Level{}}}, {102, {careertest::Level{}}}});
        PutDisc({{GameRegistry::kUITextName, Resource({Strings("HUDStrings", {{"a", u"A"}})})},
                 {GameRegistry::kSpriteLookupName, Resource({{"ECntrMdlLkupTable", 4, {{"", {Word(0, 5)}}}}})},
                 {GameRegistry::kBuildSetName, Resource({walls})},
                 {CareerManager::kQuickDataName, careers.Resource()},
                 {"KinsObjects", quicktest::Resource(objtest::KinsImage(kins))}});
    }

    // The stand-ins' records are emptied and their storage given back before each start, so that the figures
    // count the game's memory only.
    static void ForgetRecords()
    {
        CallTraceLog().Release();
        WorldStandIns::Reset();
        WorldStandIns::sTrace.Release();
    }

    static void Take(Figures& figures)
    {
        TakeHeapUse(figures);
        TakeResources(figures);
        ASSERT_FALSE(figures.tooManyResources);
    }
};

TEST_F(RegistryRestartTest, EachRestartLeavesTheHeapsAndResourceSetsAsTheFirstStartDid)
{
    PutGameDisc();
    registry = std::make_unique<GameRegistry>();
    GameRegistry& r = *registry;
    constexpr u32 kRuns = 4;
    std::vector<Figures> started(kRuns), stopped(kRuns);   // all the memory they take, taken now
    Figures before;
    Take(before);

    for (u32 run = 0; run < kRuns; ++run) {
        ForgetRecords();
        r.Init();
        r.Start();
        ASSERT_NE(gWorldManager, nullptr) << run;
        ASSERT_NE(gCareerManager, nullptr) << run;
        ASSERT_TRUE(gCareerManager->IsLoaded()) << run;
        ASSERT_NE(r.GetSpriteLookup(), nullptr) << run;
        ForgetRecords();   // what the stand-ins recorded of this start is not the game's memory
        Take(started[run]);
        r.CreateLotLevel(2);   // a house is played, then the game goes back to its menus
        r.Shutdown();
        EXPECT_EQ(gWorldManager, nullptr) << run;
        EXPECT_EQ(gNeighborhood, nullptr) << run;
        EXPECT_EQ(gObjectDatabase, nullptr) << run;
        EXPECT_EQ(gCareerManager, nullptr) << run;
        EXPECT_EQ(gSoundController, nullptr) << run;
        ForgetRecords();
        Take(stopped[run]);
    }
    ASSERT_GT(started[0].resourceCount, 0u);
    EXPECT_NE(started[0].blocks, before.blocks) << "a start that uses no memory shows nothing";
    // Every start and every shutdown leaves exactly what the first one did.
    for (u32 run = 1; run < kRuns; ++run) {
        ExpectSame(started[run], started[0], "start " + std::to_string(run + 1));
        ExpectSame(stopped[run], stopped[0], "shutdown " + std::to_string(run + 1));
    }
    // A shutdown holds no resource of the game's: what stays resident is cached with no reference.
    for (u32 i = 0; i < stopped.back().resourceCount; ++i)
        EXPECT_EQ(stopped.back().resources[i][2], 0u) << "id " << stopped.back().resources[i][1];
}

// A Start after another Start with no Shutdown between them ends the simulator the first one made before
// it makes the next, so that the first one's services are not left behind.
TEST_F(RegistryRestartTest, ASecondStartWithoutShutdownReplacesTheSimulatorInsteadOfLeakingIt)
{
    PutGameDisc();
    registry = std::make_unique<GameRegistry>();
    GameRegistry& r = *registry;
    std::vector<Figures> started(3);
    r.Init();
    for (u32 run = 0; run < started.size(); ++run) {
        ForgetRecords();
        r.Start();
        ASSERT_NE(gWorldManager, nullptr) << run;
        ForgetRecords();
        Take(started[run]);
    }
    for (u32 run = 1; run < started.size(); ++run)
        ExpectSame(started[run], started[0], "start " + std::to_string(run + 1));
}

} // namespace gameregistry_restart_test
