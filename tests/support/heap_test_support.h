// Helpers for the memory-system tests: arena memory for heaps, a bare core in console memory, a log
// capture and a census of a core's chunks.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <new>
#include <string>

#include "case_reset.h"
#include "memory/e_heap.h"
#include "sdk_memory.h"
#include "sdk_os.h"
#include "sub_host.h"

namespace heaptest {

// The OS arena of a test process is shared out from both ends: memory given to the named heaps, which never
// give it back, comes from the low end and stays taken for the whole process (TakeArena); memory a case gives
// to a core of its own comes from the high end and is all given back when the case ends (TakeCaseArena), so
// that a program's cases can run again and again in one process.
inline u8*& ArenaLowNext()
{
    static u8* next = static_cast<u8*>(OSGetArenaLo());
    return next;
}

// The low end of what cases have taken; never above the OS arena's high end, which the console memory set-up
// may lower.
inline u8*& ArenaCaseTop()
{
    static u8* top = static_cast<u8*>(OSGetArenaHi());
    u8* const  hi = static_cast<u8*>(OSGetArenaHi());
    if (top > hi)
        top = hi;
    return top;
}

inline void GiveBackCaseArena() { ArenaCaseTop() = static_cast<u8*>(OSGetArenaHi()); }
inline const bool kCaseArenaReset = casereset::AfterEachCase(&GiveBackCaseArena);

inline u32 ArenaRounded(u32 size) { return (size + 4095) & ~4095u; }

// Memory that stays taken for the process (a named heap's); a request beyond what is left fails the case
// and answers null.
inline u8* TakeArena(u32 size)
{
    u8*&      next = ArenaLowNext();
    const u32 rounded = ArenaRounded(size);
    if (rounded > u32(ArenaCaseTop() - next)) {
        ADD_FAILURE() << "the test arena has no " << size << " bytes left";
        return nullptr;
    }
    u8* p = next;
    next += rounded;
    return p;
}

// Memory for the running case alone (a bare core's segments): given back when the case ends.
inline u8* TakeCaseArena(u32 size)
{
    u8*&      top = ArenaCaseTop();
    const u32 rounded = ArenaRounded(size);
    if (rounded > u32(top - ArenaLowNext())) {
        ADD_FAILURE() << "the test arena has no " << size << " bytes left for the case";
        return nullptr;
    }
    top -= rounded;
    return top;
}

// Gives a named heap `size` bytes of arena memory. A heap never gives memory back, so in a process that runs
// many cases each heap is given memory once: a later call adds only what makes up the largest size asked of
// that heap so far.
inline u32& HeapGivenBytes(EHeap* heap)
{
    static std::map<EHeap*, u32> given;
    return given[heap];
}

inline void GiveHeap(EHeap* heap, u32 size)
{
    u32& given = HeapGivenBytes(heap);
    if (size <= given)
        return;
    const u32 more = size - given;
    if (u8* memory = TakeArena(more)) {
        heap->AddMemory(memory, more);
        given = size;
    }
}

// Gives MainHeap its memory (and with it, operator new on OS threads).
inline void GiveMainHeap(u32 size = 8u << 20)
{
    GiveHeap(EHeap::GetMainHeap(), size);
}

// All the memory MainHeap has been given in this process: a case that must ask for more than MainHeap
// holds asks for more than this.
inline u32 MainHeapGiven()
{
    return HeapGivenBytes(EHeap::GetMainHeap());
}

// Fixture base for tests whose objects allocate from MainHeap, which starts without memory in a test process.
class WithMainHeap : public ::testing::Test {
protected:
    void SetUp() override { GiveMainHeap(); }
};

// A core with its own object slot in the heap-bookkeeping range, away from the named heaps.
inline EHeapCore* MakeCore(u32 slot = 0)
{
    return new (FromAddr32(0x8D800000u + slot * 0x1000u)) EHeapCore();
}

// Collects every log line while alive.
class LogCapture {
public:
    LogCapture() { SubSetLogSink(&LogCapture::Sink, this); }
    ~LogCapture() { SubSetLogSink(nullptr, nullptr); }
    const std::string& Text() const { return mText; }
    bool Contains(const char* s) const { return mText.find(s) != std::string::npos; }

private:
    static void Sink(const char* text, void* self) { static_cast<LogCapture*>(self)->mText += text; }
    std::string mText;
};

struct Census {
    u32 segments = 0;
    u32 inUse = 0;
    u32 free = 0;
    u32 freeBytes = 0;
};

// Counts the items of a live walk (the record lives on the stack, so the walk adds no chunk).
inline Census TakeCensus(EHeapCore* core)
{
    Census c;
    alignas(8) u8 buffer[sizeof(EHeapWalkRecord)];
    EHeapWalkRecord* walk = core->BeginWalk(nullptr, EHEAP_WALK_INUSE | EHEAP_WALK_FREE | EHEAP_WALK_SEGMENT, 0,
                                            buffer, sizeof(buffer));
    while (EHeapWalkItem* item = core->NextWalkItem(walk, 0)) {
        if (item->kind == EHEAP_WALK_SEGMENT)
            ++c.segments;
        else if (item->kind == EHEAP_WALK_INUSE)
            ++c.inUse;
        else {
            ++c.free;
            c.freeBytes += item->size;
        }
    }
    core->EndWalk(walk);
    return c;
}

} // namespace heaptest
