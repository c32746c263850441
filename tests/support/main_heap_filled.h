// A full MainHeap for the cases that show what code does when it has no memory, without a test framework.
#pragma once

#include <cstdlib>
#include <vector>

#include "memory/e_heap.h"

namespace heaptest {

// While alive, MainHeap is full: every block it can hand out (its small-object pools and its fallbacks
// included) is taken, largest first, and all are given back when it goes. The list of blocks lives in host
// memory, so that keeping it takes nothing from the heap it empties.
class MainHeapFilled {
public:
    MainHeapFilled()
    {
        EHeap* heap = EHeap::GetMainHeap();
        for (u32 size = 1u << 30; size != 0; size >>= 1)
            while (void* block = heap->Alloc(size))
                mBlocks.push_back(block);
    }
    ~MainHeapFilled()
    {
        for (auto block = mBlocks.rbegin(); block != mBlocks.rend(); ++block)
            EHeap::GetMainHeap()->Free(*block);
    }
    MainHeapFilled(const MainHeapFilled&) = delete;
    MainHeapFilled& operator=(const MainHeapFilled&) = delete;

private:
    template <typename T>
    struct HostAllocator {
        typedef T value_type;
        HostAllocator() = default;
        template <typename U>
        HostAllocator(const HostAllocator<U>&) {}
        T* allocate(size_t n)
        {
            void* p = std::malloc(n * sizeof(T));
            if (p == nullptr)
                std::abort();   // the host itself is out of memory: no case can go on
            return static_cast<T*>(p);
        }
        void deallocate(T* p, size_t) { std::free(p); }
        bool operator==(const HostAllocator&) const { return true; }
    };
    std::vector<void*, HostAllocator<void*>> mBlocks;
};

} // namespace heaptest
