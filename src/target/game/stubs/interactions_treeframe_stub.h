// Stand-in for the stack frames of the behaviour-tree interpreter, as far as the id lookups, the object
// module and the interaction tests use them: a frame's signed 16-bit arguments and locals with their counts,
// its tree and the node it stands at.
//
// The real frame belongs to the interpreter; until it comes, a frame is a plain list of arguments and one of
// locals that its maker fills, with the tree id, node index and the opcode of that node (0 is kIdle) as plain values.
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class StackFrame {
public:
    StackFrame() = default;
    explicit StackFrame(std::vector<s16> arguments, std::vector<s16> locals = {})
        : mArguments(arguments), mLocals(locals)
    {
    }

    // The address of the frame's arguments (null for a null frame or one without arguments), and their count.
    static s16* GetArguments(StackFrame* frame);
    static u32  GetArgumentCount(const StackFrame* frame);
    // The address of the frame's locals (null for a null frame or one without locals), and their count.
    static s16* GetLocals(StackFrame* frame) { return frame && !frame->mLocals.empty() ? frame->mLocals.data() : nullptr; }
    static u32  GetLocalCount(const StackFrame* frame) { return frame ? u32(frame->mLocals.size()) : 0; }

    s16     treeId = 0;
    s16     node = 0;
    u16     opcode = 0;     // stand-in: the opcode of the node the frame stands at

private:
    std::vector<s16> mArguments;
    std::vector<s16> mLocals;
};
