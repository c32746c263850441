// Containers and object graphs: EHashTable against std::unordered_map, and reading a storable graph against
// writing it.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "bench.h"
#include "containers/e_hashtable.h"
#include "io/e_storable.h"

namespace {

// ---- Hash table ---------------------------------------------------------------------------------------
// 100,000 distinct pseudo-random keys are inserted, then each is found once; the table is built and torn
// down in every round. The engine's table gets a bucket count sized for the keys, as its owner would choose
// it; the host's map grows as it goes.

constexpr unsigned kKeys = 100000;
constexpr unsigned kBuckets = 131071;

const unsigned* Keys()
{
    static unsigned* keys = [] {
        auto* k = static_cast<unsigned*>(std::malloc(sizeof(unsigned) * kKeys));
        bench::Random random(7);
        for (unsigned i = 0; i < kKeys; ++i)
            k[i] = random.Next() * 2654435761u + i;   // distinct: odd multiplier plus index keeps them apart
        return k;
    }();
    return keys;
}

void HashEngine(benchmark::State& state)
{
    const unsigned* keys = Keys();
    for (auto _ : state) {
        EHashTable table(kBuckets);
        for (unsigned i = 0; i < kKeys; ++i)
            table.Insert(keys[i], i, false);
        uintptr_t sum = 0;
        for (unsigned i = 0; i < kKeys; ++i)
            sum += table.Get(keys[i]);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

void HashReference(benchmark::State& state)
{
    using Map = std::unordered_map<unsigned, uintptr_t, std::hash<unsigned>, std::equal_to<unsigned>,
                                   bench::MallocAllocator<std::pair<const unsigned, uintptr_t>>>;
    const unsigned* keys = Keys();
    for (auto _ : state) {
        Map map;
        for (unsigned i = 0; i < kKeys; ++i)
            map.emplace(keys[i], i);
        uintptr_t sum = 0;
        for (unsigned i = 0; i < kKeys; ++i) {
            auto it = map.find(keys[i]);
            sum += it != map.end() ? it->second : 0;
        }
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kKeys);
}

BENCHMARK(HashEngine)->Name("hashtable/engine")->Unit(benchmark::kMillisecond);
BENCHMARK(HashReference)->Name("hashtable/reference")->Unit(benchmark::kMillisecond);

// ---- Storable graph -----------------------------------------------------------------------------------
// 10,000 small objects, each with an id, a point and two references: the next object in a chain and one
// earlier object picked at random. The reference figure for reading is the engine's own write of the same
// graph.

class BenchNode : public EStorable {
    E_STORABLE_DECLARE(BenchNode)
public:
    u32        id = 0;
    f32        point[3] = {0, 0, 0};
    BenchNode* next = nullptr;
    BenchNode* link = nullptr;

    void Write(EStorableStream& s) const override
    {
        s.WriteBE32(id);
        s.WriteVector3(point);
        s.WriteObjectRef(next);
        s.WriteObjectRef(link);
    }
    void Read(EStorableStream& s) override
    {
        s.ReadBE32(id);
        s.ReadVector3(point);
        s.ReadObjectRefAs(next);
        s.ReadObjectRefAs(link);
    }
};

E_STORABLE_DEFINE(BenchNode, EStorable, 1)

constexpr unsigned kNodes = 10000;

BenchNode* MakeGraph()
{
    static BenchNode* root = [] {
        auto* nodes = static_cast<BenchNode**>(std::malloc(sizeof(BenchNode*) * kNodes));
        bench::Random random(3);
        for (unsigned i = 0; i < kNodes; ++i) {
            nodes[i] = new BenchNode;
            nodes[i]->id = i;
            for (float& f : nodes[i]->point)
                f = float(random.Below(10000)) / 16.0f;
        }
        for (unsigned i = 0; i < kNodes; ++i) {
            nodes[i]->next = i + 1 < kNodes ? nodes[i + 1] : nullptr;
            nodes[i]->link = nodes[random.Below(i + 1)];
        }
        BenchNode* first = nodes[0];
        std::free(nodes);
        return first;
    }();
    return root;
}

void GraphWrite(benchmark::State& state)
{
    const BenchNode* root = MakeGraph();
    u32 bytes = 0;
    for (auto _ : state) {
        EMemoryStream stream;
        bytes = stream.WriteObjects(root);
        benchmark::DoNotOptimize(bytes);
    }
    state.SetBytesProcessed(state.iterations() * bytes);
}

void GraphRead(benchmark::State& state)
{
    EMemoryStream written;
    written.WriteObjects(MakeGraph());
    const u32 size = written.GetSize();
    void* data = written.ToContiguous();
    for (auto _ : state) {
        EMemoryReadStream stream(data, size);
        u32 count = 0;
        stream.ReadBE32(count);
        EStorable* root = stream.ReadObjects(count);
        if (!root) {
            state.SkipWithError("the graph did not read back");
            break;
        }
        state.PauseTiming();
        for (auto* node = static_cast<BenchNode*>(root); node;) {
            BenchNode* next = node->next;
            node->Destroy();
            node = next;
        }
        state.ResumeTiming();
    }
    EMemoryStream::FreeContiguous(data);
    state.SetBytesProcessed(state.iterations() * size);
}

// Reading is the engine figure; writing the same graph is its reference.
BENCHMARK(GraphRead)->Name("graph/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(GraphWrite)->Name("graph/reference")->Unit(benchmark::kMicrosecond);

} // namespace
