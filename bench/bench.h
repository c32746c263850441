// The engine's hot paths measured beside what the host's own libraries do for the same work.
//
// Every measured pair is two benchmarks named "<pair>/engine" and "<pair>/reference", run in one process so
// that the machine's state is the same for both; the report at the end prints one row a pair with the ratio
// of engine time to reference time. The pairs and their target ratios are listed in bench_main.cpp.
//
// The engine side runs on the console substitute's main OS thread with MainHeap and the small-object pools
// set up as at start-up. Host-side helpers of the benchmarks allocate with malloc (never operator new, which
// goes to MainHeap), so that the engine's heaps serve only the work being measured.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

namespace bench {

// A standard-library allocator over malloc and free: the host reference containers and the benchmarks' own
// bookkeeping use it, so that they neither use nor disturb the engine's heaps.
template <typename T> struct MallocAllocator {
    using value_type = T;
    MallocAllocator() = default;
    template <typename U> MallocAllocator(const MallocAllocator<U>&) {}
    T* allocate(std::size_t n)
    {
        if (void* p = std::malloc(n * sizeof(T)))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <typename U> bool operator==(const MallocAllocator<U>&) const { return true; }
};

// A small deterministic generator for the workloads (the same sequence on every run).
struct Random {
    unsigned long long state;
    explicit Random(unsigned long long seed) : state(seed) {}
    unsigned Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return unsigned(state >> 33);
    }
    unsigned Below(unsigned n) { return unsigned((unsigned long long)Next() * n >> 31); }
};

// Runs the game program on the sample disc as `make run` would, headless on the virtual clock and started
// straight onto lot 1 (start-up movies skipped), for `frames` frames with the host options `extra` added; its
// output is thrown away. True when it ran and ended with status 0 (bench_game.cpp).
bool RunSampleLot(int frames, const std::vector<std::string>& extra);

} // namespace bench
