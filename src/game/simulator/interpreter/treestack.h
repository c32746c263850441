// The call stack of one object's behaviour trees: its frames packed back to back in one byte arena, with a
// vector of frame addresses beside it (index 0 the bottom frame, the last the top).
//
// The arena comes from the main heap and only grows: the first push takes 512 bytes (or twice the frame when
// that is more), a push that does not fit doubles the capacity until it does, copies the old arena whole and
// rebuilds the address vector, so every frame keeps its offset, arguments and locals. Popping only shortens
// the vector; the next push reuses the space. Any push may therefore move every frame: nothing keeps a frame
// address across a push (refetch it by index with `At`).
//
// A pushed frame's locals start at 0 (the arena's old bytes would otherwise reach saves), and so do the
// arguments its argument block does not hold (a tree may declare more arguments than its caller passes). A pop of an empty
// stack is error 1001 on the owning runner. A push that cannot get memory pushes nothing and answers null.
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/interpreter/stackframe.h"

class TreeRunner;

class TreeStack {
public:
    static constexpr u32 kFirstCapacity = 512;

    explicit TreeStack(TreeRunner* owner = nullptr);
    ~TreeStack();
    TreeStack(const TreeStack&) = delete;
    TreeStack& operator=(const TreeStack&) = delete;

    void        SetOwner(TreeRunner* owner) { mOwner = owner; }
    void        ReserveFramePointers(s32 count);          // room in the address vector; none for count < 1

    // Places a frame with the header's fields (its flag clear) and, when given, the header's argument count
    // of values from `arguments`, of which the block holds `available`: the arguments beyond those and the
    // locals are zeroed. Null when the arena cannot grow.
    StackFrame* Push(const StackFrame& header, const s16* arguments, u32 available);
    void        Pop();                                    // the top frame; error 1001 when there is none
    StackFrame* At(s32 index) const;                      // null outside 0..count - 1
    StackFrame* Top() const { return At(Count() - 1); }
    s32         Count() const { return s32(mFrames.size()); }
    void        ClearPointers() { mFrames.clear(); }      // forgets the frames, keeps the arena

    u32         Capacity() const { return u32(mArenaEnd - mArenaBegin); }
    u32         UsedBytes() const { return u32(EndOfFrames() - mArenaBegin); }
    u8*         EndOfFrames() const;
    const u8*   ArenaBegin() const { return mArenaBegin; }

    // Where a frame of that many bytes goes: the end of the frames, after growing the arena when the free
    // space is short. Null when the arena cannot grow.
    u8*         Reserve(u32 size);
    // Empties the address vector and refills it with `count` frames walked from the arena start.
    void        Rebuild(s32 count);

    // Loading a saved stack: a fresh arena of exactly `capacity` bytes in place of the old one (false when it
    // cannot be had: the stack is then empty without an arena), and a frame placed at the end of the frames.
    bool        ReplaceArena(u32 capacity);
    void        AppendFrame(StackFrame* frame) { mFrames.push_back(frame); }

private:
    void        FreeArena();

    u8*                      mArenaBegin = nullptr;
    u8*                      mArenaEnd = nullptr;
    std::vector<StackFrame*> mFrames;
    TreeRunner*              mOwner;
};
