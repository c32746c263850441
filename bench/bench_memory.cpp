// Allocation: one small block through operator new, and a mixed workload of small and large blocks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <new>

#include "bench.h"

namespace {

// ---- 32-byte alloc + free -----------------------------------------------------------------------------
// The engine's operator new serves 32 bytes from the small-object pools; the reference is glibc's malloc.

void Alloc32Engine(benchmark::State& state)
{
    for (auto _ : state) {
        void* p = ::operator new(32);
        benchmark::DoNotOptimize(p);
        ::operator delete(p);
    }
    state.SetItemsProcessed(state.iterations());
}

void Alloc32Reference(benchmark::State& state)
{
    for (auto _ : state) {
        void* p = std::malloc(32);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(Alloc32Engine)->Name("alloc32/engine");
BENCHMARK(Alloc32Reference)->Name("alloc32/reference");

// ---- Mixed workload -----------------------------------------------------------------------------------
// A fixed sequence of 1M allocations into 10,000 slots: each step frees what its slot holds (once the slot
// has been filled) and allocates a new block there, so about 10,000 blocks stay live (some 65 MB). Sizes
// are drawn evenly from 8 to 256 bytes for 80% of the steps and from 256 bytes to 64 KiB for the rest. An
// operation is one allocation or one free.

constexpr unsigned kSteps = 1u << 20;
constexpr unsigned kSlots = 10000;

struct Step {
    unsigned size;
    unsigned slot;
};

const Step* Sequence()
{
    static Step* steps = [] {
        Step* s = static_cast<Step*>(std::malloc(sizeof(Step) * kSteps));
        bench::Random random(12345);
        for (unsigned i = 0; i < kSteps; ++i) {
            unsigned size = random.Below(100) < 80 ? 8 + random.Below(249) : 256 + random.Below(65536 - 256 + 1);
            s[i] = Step{size, random.Below(kSlots)};
        }
        return s;
    }();
    return steps;
}

template <void* (*Alloc)(std::size_t), void (*Free)(void*)>
void Mixed(benchmark::State& state)
{
    const Step* steps = Sequence();
    void** slots = static_cast<void**>(std::calloc(kSlots, sizeof(void*)));
    unsigned next = 0;
    long long operations = 0;
    for (auto _ : state) {
        // 4096 steps a round; the sequence wraps around, the live set carries over.
        for (unsigned i = 0; i < 4096; ++i) {
            const Step& s = steps[next];
            next = (next + 1) & (kSteps - 1);
            if (slots[s.slot]) {
                Free(slots[s.slot]);
                ++operations;
            }
            void* p = Alloc(s.size);
            benchmark::DoNotOptimize(p);
            static_cast<char*>(p)[0] = 1;
            slots[s.slot] = p;
            ++operations;
        }
    }
    for (unsigned i = 0; i < kSlots; ++i)
        if (slots[i])
            Free(slots[i]);
    std::free(slots);
    state.SetItemsProcessed(operations);
}

void* EngineAlloc(std::size_t n) { return ::operator new(n); }
void  EngineFree(void* p) { ::operator delete(p); }
void* HostAlloc(std::size_t n) { return std::malloc(n); }
void  HostFree(void* p) { std::free(p); }

BENCHMARK(Mixed<EngineAlloc, EngineFree>)->Name("mixed/engine");
BENCHMARK(Mixed<HostAlloc, HostFree>)->Name("mixed/reference");

} // namespace
