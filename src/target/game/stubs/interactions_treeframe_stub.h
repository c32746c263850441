// Stand-in for the stack frames of the behaviour-tree interpreter, as far as the id lookups and the object
// module use them: a frame's signed 16-bit arguments and their count, its tree and the node it stands at.
//
// The real frame belongs to the interpreter; until it comes, a frame is a plain list of arguments that its
// maker fills, with the tree id, node index and the opcode of that node (0 is kIdle) as plain values.
// Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class StackFrame {
public:
    StackFrame() = default;
    explicit StackFrame(std::vector<s16> arguments) : mArguments(arguments) {}

    // The address of the frame's arguments (null for a null frame or one without arguments), and their count.
    static s16* GetArguments(StackFrame* frame);
    static u32  GetArgumentCount(const StackFrame* frame);

    s16     treeId = 0;
    s16     node = 0;
    u16     opcode = 0;     // stand-in: the opcode of the node the frame stands at

private:
    std::vector<s16> mArguments;
};
