// The UI host's frame: Update and Render with 60 update and 32 render callbacks (the frame-callback lists,
// called through delegates) and 200 registered names each read once through the get-variable list, beside the
// same calls through std::function and the same reads through std::unordered_map.
#include <benchmark/benchmark.h>

#include <cstring>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "bench.h"
#include "ui/framework/host/jotviewer.h"
#include "ui/framework/targets/uilists.h"
#include "ui/framework/targets/uitarget.h"

namespace {

constexpr int kUpdates = 60;
constexpr int kRenders = 32;
constexpr int kNames = 200;

unsigned gCalls;   // what the callbacks and readers do: count, so that nothing is folded away

char gAnswer[] = "loaded";

// The using lines below make the base's registration calls public here, so UIFrameEngine can call
// them on a target from outside.
class BenchTarget : public UITarget {
public:
    explicit BenchTarget(const char* n) : UITarget(n) {}
    ~BenchTarget() override { UnregisterAll(); }
    using UITarget::RegisterGet;
    using UITarget::RegisterRender;
    using UITarget::RegisterUpdate;
    void  Update() override { ++gCalls; }
    void  Render(ERenderDevice*) override { ++gCalls; }
    // Every name gets the same static buffer back, so a read costs little beyond the dispatch that
    // leads here.
    char* GetVariable(const char*) override
    {
        ++gCalls;
        return gAnswer;
    }
};

struct Names {
    std::vector<std::string> text;
    Names()
    {
        // The trailing index keeps all 200 names distinct, while each prefix is shared by five of
        // them: i = 85 gives SCR5_variable_85, and 5, 45, 125 and 165 start with SCR5 too.
        for (int i = 0; i < kNames; ++i)
            text.push_back("SCR" + std::to_string(i % 40) + "_variable_" + std::to_string(i));
    }
};
const Names& TheNames()
{
    // Built on the first call and unchanged after it, so the c_str() pointers passed to
    // RegisterGet stay valid until the program exits.
    static Names names;
    return names;
}

void UIFrameEngine(benchmark::State& state)
{
    JotViewer::SetPlayerEntries(JotPlayerEntries{});   // the frame's own work, without the player's
    JotViewer* host = JotViewer::Create();
    host->Start(nullptr);
    host->LoadRootMovie("q7x_root", 0);
    std::vector<BenchTarget*> targets;
    // Even targets pass 25 and odd ones 75, which splits the updates 30 to 30 and the renders,
    // taken by the first 32 targets, 16 to 16.
    for (int i = 0; i < kUpdates; ++i) {
        targets.push_back(new BenchTarget("bench"));
        targets.back()->RegisterUpdate(i % 2 ? 75 : 25);
        if (i < kRenders)
            targets.back()->RegisterRender(i % 2 ? 75 : 25);
    }
    // 200 names over 60 targets: the first 20 targets register four names each, the other 40
    // three.
    for (int i = 0; i < kNames; ++i)
        targets[i % kUpdates]->RegisterGet(TheNames().text[i].c_str());
    UIHandlerList* list = UIGetVariableHandlers();
    for (auto _ : state) {
        host->Update();
        host->Render(nullptr);
        for (const std::string& name : TheNames().text)
            benchmark::DoNotOptimize(list->DispatchGet(name.c_str(), name.c_str()));
    }
    // Each destructor calls UnregisterAll, so the targets go while the host and the lists still
    // exist.
    for (BenchTarget* t : targets)
        delete t;
    JotViewer::Destroy();
    UIDeleteLists();
    // The empty entries set at the start would otherwise outlast this benchmark and reach whatever
    // runs next in the process.
    JotViewer::SetPlayerEntries(JotPlayerEntries::Player());
    benchmark::DoNotOptimize(gCalls);
}

void UIFrameReference(benchmark::State& state)
{
    using Call = std::function<void()>;
    std::vector<Call, bench::MallocAllocator<Call>> updates, renders;
    for (int i = 0; i < kUpdates; ++i)
        updates.push_back([] { ++gCalls; });
    for (int i = 0; i < kRenders; ++i)
        renders.push_back([] { ++gCalls; });
    using Map = std::unordered_map<std::string, std::function<char*(const char*)>, std::hash<std::string>,
                                   std::equal_to<std::string>,
                                   bench::MallocAllocator<std::pair<const std::string, std::function<char*(const char*)>>>>;
    Map map;
    // emplace would silently drop a repeated key; as the names are distinct, all 200 get an entry.
    for (const std::string& name : TheNames().text)
        map.emplace(name, [](const char*) {
            ++gCalls;
            return gAnswer;
        });
    // One pass adds 60 + 32 + 200 = 292 to gCalls, which is unsigned and so may wrap in a long
    // run.
    for (auto _ : state) {
        for (const Call& c : updates)
            c();
        for (const Call& c : renders)
            c();
        // The result of find is used without a check against end(), which holds only because the
        // map was filled from this same list.
        for (const std::string& name : TheNames().text)
            benchmark::DoNotOptimize(map.find(name)->second(name.c_str()));
    }
    benchmark::DoNotOptimize(gCalls);
}

BENCHMARK(UIFrameEngine)->Name("uiframe/engine");
BENCHMARK(UIFrameReference)->Name("uiframe/reference");

} // namespace
