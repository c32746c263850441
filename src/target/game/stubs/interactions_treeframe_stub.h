// Stand-in for the stack frames of the behaviour-tree interpreter, as far as the id lookups use them: a
// frame's signed 16-bit arguments and their count.
//
// The real frame belongs to the interpreter; until it comes, a frame is a plain list of arguments that its
// maker fills. Application thread only.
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

private:
    std::vector<s16> mArguments;
};
