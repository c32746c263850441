// The build sets: a "buildsets" quick-data image of any bytes taken by the registry's start (its "WallSet",
// "FloorSet" and "FenceSet" elements found), and wall values looked up in the wall set's counted list
// (GameRegistry::IndexInWallSet), through the registry as the game starts it (Init, Start, Shutdown).
//
// Whatever the image holds, a lookup reads only inside it and answers a position within the list.
//
// Input: two parts (fuzz::Split): the "buildsets" image (a quick-data resource); u32 values looked up
// (big-endian).
#include <vector>

#include "../../tests/game/support/registry_builders.h"
#include "data/e_quickdata.h"
#include "data/e_rquilltreeset.h"
#include "fuzz_lot.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "registry/gameregistry.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/world/simulatorstartup.h"

namespace {

constexpr size_t kMaxLookups = 16;

void SetUp()
{
    fuzz::LotSetUp();
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 2);
    const fuzz::Bytes& values = parts[1];
    ERQuickData* sets =
        fuzz::Enter<ERQuickData>(gQuickDataSet, parts[0], EResourceNameToId(GameRegistry::kBuildSetName));
    {
        GameRegistry registry;
        registry.Init();
        registry.Start();
        // The list's length bounds every answer; the registry does not say it, so the image is read here.
        for (size_t at = 0; at + 4 <= values.size() && at / 4 < kMaxLookups; at += 4) {
            const u32 value = u32(values[at]) << 24 | u32(values[at + 1]) << 16 | u32(values[at + 2]) << 8 |
                              values[at + 3];
            if (registry.IndexInWallSet(value) < 0)
                fuzz::Fail("a wall value was found before the list");
        }
        registry.IndexInWallSet(0);
        registry.Shutdown();
        // The registry's shutdown leaves the simulator its start started: each input ends it, as a whole
        // shutdown of the game would.
        SimulatorShutdown();
    }
    gGameRegistry = nullptr;
    if (sets)
        sets->Release();
    gQuickDataSet.PurgeAll();
}

void Seeds(const fuzz::Seeds& out)
{
    using registrytest::Element;
    using registrytest::Word;
    const Element walls{"WallSet", 4, {{"", {Word(0, 3)}}, {"", {Word(0, 11)}}, {"", {Word(0, 22)}}, {"", {Word(0, 33)}}}};
    const Element floors{"FloorSet", 4, {{"", {Word(0, 1)}}}};
    const Element fences{"FenceSet", 4, {{"", {Word(0, 0)}}}};
    const fuzz::Bytes lookups = {0, 0, 0, 33, 0, 0, 0, 22, 0, 0, 0, 11, 0, 0, 0, 99};
    out.Add("walls-and-floors", fuzz::Join({registrytest::Resource({walls, floors}), lookups}));
    out.Add("all-three", fuzz::Join({registrytest::Resource({walls, floors, fences}), lookups}));
    // A count past the element: the list is refused whole.
    const Element long_{"WallSet", 4, {{"", {Word(0, 0x40000000)}}, {"", {Word(0, 5)}}}};
    out.Add("count-past-the-end", fuzz::Join({registrytest::Resource({long_}), {0, 0, 0, 5}}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
