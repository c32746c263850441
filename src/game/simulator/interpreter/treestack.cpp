/*
 * Keeps a runner's frames packed end to end in one heap block, with a list of pointers to them in
 * the same order. A push reserves room behind the last frame, builds the new one there and then
 * lists it; loading a saved stack takes the same steps from outside. Growing moves the block, so
 * frame pointers held by callers go stale while indexes stay good.
 */
#include "simulator/interpreter/treestack.h"

#include <cstring>
#include <new>

#include "memory/e_heap.h"
#include "simulator/interpreter/treerunner.h"

namespace {

// Arenas never grow past this: a capacity that doubles beyond it cannot be had.
constexpr u64 kCapacityLimit = 0x40000000;

}  // namespace

TreeStack::TreeStack(TreeRunner* owner) : mOwner(owner) {}

TreeStack::~TreeStack() { FreeArena(); }

void TreeStack::FreeArena()
{
    if (mArenaBegin)
        EHeap::GetMainHeap()->Free(mArenaBegin);
    mArenaBegin = mArenaEnd = nullptr;
}

void TreeStack::ReserveFramePointers(s32 count)
{
    if (count > 0)
        mFrames.reserve(size_t(count));
}

u8* TreeStack::EndOfFrames() const
{
    return mFrames.empty() ? mArenaBegin : reinterpret_cast<u8*>(mFrames.back()->NextInArena());
}

StackFrame* TreeStack::At(s32 index) const
{
    return index >= 0 && index < Count() ? mFrames[size_t(index)] : nullptr;
}

// Returns a place without claiming it: until a frame is listed there, another call answers the
// same address. On null the old arena and its frames are untouched.
u8* TreeStack::Reserve(u32 size)
{
    const u32 used = UsedBytes();
    if (Capacity() - used >= size)
        return EndOfFrames();

    u64 capacity = Capacity();
    if (capacity == 0)
        capacity = 2 * u64(size) > kFirstCapacity ? 2 * u64(size) : kFirstCapacity;
    else
        capacity *= 2;
    // With 1024 bytes, 1000 used and 1100 wanted, 2048 leaves only 1048, so a second doubling
    // gives 4096. The 64-bit type keeps this from wrapping before the limit check.
    while (capacity - used < size)
        capacity *= 2;
    capacity = (capacity + 7) & ~u64(7);
    if (capacity > kCapacityLimit)
        return nullptr;

    u8* arena = static_cast<u8*>(EHeap::GetMainHeap()->Alloc(u32(capacity)));
    if (!arena)
        return nullptr;
    const s32 count = Count();
    if (mArenaBegin)
        std::memcpy(arena, mArenaBegin, Capacity());
    FreeArena();
    mArenaBegin = arena;
    mArenaEnd = arena + capacity;
    // The listed pointers still aim into the freed block; walking the copied frames finds their
    // new places.
    Rebuild(count);
    return EndOfFrames();
}

void TreeStack::Rebuild(s32 count)
{
    mFrames.clear();
    u8* at = mArenaBegin;
    for (s32 i = 0; i < count && at; ++i) {
        StackFrame* frame = reinterpret_cast<StackFrame*>(at);
        mFrames.push_back(frame);
        at = reinterpret_cast<u8*>(frame->NextInArena());
    }
}

StackFrame* TreeStack::Push(const StackFrame& header, const s16* arguments, u32 available)
{
    // The block may lie in the arena (a frame's locals handed on as arguments), which growing moves: take the
    // values first.
    s16 values[255];
    // Surplus values are dropped and absent ones stay 0: 4 given to a tree with 2 arguments copies
    // 2.
    const u32 given = arguments ? (available < header.GetArgumentCount() ? available : header.GetArgumentCount()) : 0;
    if (given != 0)
        std::memcpy(values, arguments, given * sizeof(s16));

    const u32 size = StackFrame::SizeOf(header.GetArgumentCount(), header.GetLocalCount());
    u8* place = Reserve(size);
    if (!place)
        return nullptr;
    StackFrame* frame = new (place) StackFrame();
    frame->CopyFrom(header);
    // The values and the rounding tail start at 0; the arguments given overwrite theirs.
    std::memset(place + StackFrame::kHeaderBytes, 0, size - StackFrame::kHeaderBytes);
    if (given != 0)
        std::memcpy(frame->GetArguments(), values, given * sizeof(s16));
    mFrames.push_back(frame);
    return frame;
}

void TreeStack::Pop()
{
    if (mFrames.empty()) {
        if (mOwner)
            mOwner->RaiseError(TreeRunner::kErrorBottomFrame);
        return;
    }
    mFrames.pop_back();
}

// The old frames go before the allocation, so a failure leaves an empty stack without an arena.
bool TreeStack::ReplaceArena(u32 capacity)
{
    mFrames.clear();
    FreeArena();
    if (capacity == 0)
        return true;
    u8* arena = static_cast<u8*>(EHeap::GetMainHeap()->Alloc(capacity));
    if (!arena)
        return false;
    mArenaBegin = arena;
    mArenaEnd = arena + capacity;
    return true;
}
