// Stand-in stack frame (see stubs/interactions_treeframe_stub.h).
#include "stubs/interactions_treeframe_stub.h"

// Exposes a frame's argument vector as a raw pointer and a count, tolerating a null frame.
s16* StackFrame::GetArguments(StackFrame* frame)
{
    return frame && !frame->mArguments.empty() ? frame->mArguments.data() : nullptr;
}

u32 StackFrame::GetArgumentCount(const StackFrame* frame) { return frame ? u32(frame->mArguments.size()) : 0; }
