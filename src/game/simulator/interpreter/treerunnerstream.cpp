// The frame stack in an object's saved record.
//
// Version 25 on: u32 frame count, u32 arena capacity, then each frame (`StackFrame::StreamHeader` and
// `StreamValuesAndSource`). Versions 11 to 24 (read only in practice; every save writes the current version):
// i16 count, then per frame i16 tree, i16 node, i16 stack object, u32 primitive state, one unused i16, four
// i16 arguments and the source; such a frame has 4 arguments and no locals. Versions up to 10 hold no stack.
//
// Saved stacks come from memory cards: the count and capacity are bounded before anything is allocated, and
// every frame is placed by the stack itself (never walked from the stored capacity), so no input can make a
// frame lie outside its arena.
#include <new>

#include "simulator/core/recon.h"
#include "simulator/interpreter/treerunner.h"

namespace {

constexpr u32 kFirstStackVersion = 11;
constexpr u32 kArenaVersion = 25;
constexpr u32 kOldArgumentCount = 4;

}  // namespace

bool TreeRunner::StreamStack(Recon& stream, u32 version, TreeSourceStreamer& streamer)
{
    if (version < kFirstStackVersion)
        return true;
    if (version < kArenaVersion)
        return StreamOldStack(stream, version, streamer);
    if (stream.GetMode() == Recon::kLoad)
        return LoadStack(stream, version, streamer);

    u32 count = u32(mStack.Count());
    u32 capacity = mStack.Capacity();
    stream.StreamWords(&count, 1);
    stream.StreamWords(&capacity, 1);
    for (s32 i = 0; i < mStack.Count(); ++i) {
        StackFrame* frame = mStack.At(i);
        frame->StreamHeader(stream, version);
        frame->StreamValuesAndSource(stream, version, streamer);
    }
    return true;
}

bool TreeRunner::LoadStack(Recon& stream, u32 version, TreeSourceStreamer& streamer)
{
    u32 count = 0;
    u32 capacity = 0;
    stream.StreamWords(&count, 1);
    stream.StreamWords(&capacity, 1);
    // Every frame takes at least its header: a count the capacity cannot hold is not a stack.
    if (stream.GetError() != 0 || capacity > kMaxSavedCapacity || count > capacity / StackFrame::kHeaderBytes ||
        !mStack.ReplaceArena(capacity)) {
        mStack.ClearPointers();
        return false;
    }

    for (u32 i = 0; i < count; ++i) {
        // The header first: its counts give the frame's size, which is checked before the values are read.
        StackFrame header;
        header.StreamHeader(stream, version);
        const u32 size = header.SizeOf();
        u8* place = stream.GetError() == 0 && mStack.UsedBytes() + size <= kMaxSavedCapacity ? mStack.Reserve(size)
                                                                                             : nullptr;
        if (!place) {
            mStack.ClearPointers();
            return false;
        }
        StackFrame* frame = new (place) StackFrame();
        frame->CopyFrom(header);
        mStack.AppendFrame(frame);
        frame->StreamValuesAndSource(stream, version, streamer);
    }
    if (stream.GetError() != 0) {
        mStack.ClearPointers();
        return false;
    }
    return true;
}

namespace {

// One frame of a version 11 to 24 record, in its stored order.
struct OldFrame {
    s16         tree = 0;
    s16         node = 0;
    s16         stackObject = 0;
    u32         state = 0;
    s16         unused = 0;
    s16         arguments[kOldArgumentCount] = {0, 0, 0, 0};
    TreeSource* source = nullptr;

    void Stream(Recon& stream, u32 version, TreeSourceStreamer& streamer)
    {
        stream.StreamShorts(&tree, 1);
        stream.StreamShorts(&node, 1);
        stream.StreamShorts(&stackObject, 1);
        stream.StreamWords(&state, 1);
        stream.StreamShorts(&unused, 1);
        stream.StreamShorts(arguments, kOldArgumentCount);
        streamer.StreamTreeSourceRef(source, stream, version);
    }
};

}  // namespace

bool TreeRunner::StreamOldStack(Recon& stream, u32 version, TreeSourceStreamer& streamer)
{
    const bool load = stream.GetMode() == Recon::kLoad;
    s16 count = s16(mStack.Count());
    stream.StreamShorts(&count, 1);
    if (!load) {
        for (s32 i = 0; i < mStack.Count(); ++i) {
            StackFrame* frame = mStack.At(i);
            OldFrame old;
            old.tree = s16(frame->GetTreeId());
            old.node = frame->GetNode();
            old.stackObject = frame->GetStackObject();
            old.state = frame->GetPrimitiveState();
            for (u32 k = 0; k < kOldArgumentCount && k < frame->GetArgumentCount(); ++k)
                old.arguments[k] = frame->GetArguments()[k];
            old.source = frame->GetTreeSource();
            old.Stream(stream, version, streamer);
        }
        return true;
    }

    // The old frames replace whatever the object holds, like a current record's.
    mStack.ClearPointers();
    for (s32 i = 0; i < count; ++i) {
        OldFrame old;
        old.Stream(stream, version, streamer);
        if (stream.GetError() != 0)
            break;
        StackFrame header;
        header.SetTreeId(old.tree);
        header.SetNode(old.node);
        header.SetStackObject(old.stackObject);
        header.SetPrimitiveState(old.state);
        header.SetCounts(kOldArgumentCount, 0);
        header.SetTreeSource(old.source);
        if (!mStack.Push(header, old.arguments, kOldArgumentCount))
            break;
    }
    if (stream.GetError() != 0 || mStack.Count() != (count > 0 ? count : 0)) {
        mStack.ClearPointers();
        return false;
    }
    return true;
}
