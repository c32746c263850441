// Script exceptions and with blocks: Throw puts a value in flight, which stops every run loop up to the
// nearest Try (or the native boundary); Try runs its try, catch and finally blocks as nested runs; With
// puts an object in place of the target up to the end of its block.
//
// The Try record is five big-endian words after the opcode's alignment: the three block lengths, a flags
// word (flags in its first byte, the catch register in its last) and the address of the catch variable's
// name. The blocks follow the record; the next action follows the finally block.
#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotActionOperands.h"
#include "JotCIH.h"
#include "JotObject/JotScriptFunction.h"
#include "JotValue.h"
#include "base/e_endian.h"
#include "movie/JotStreamLayout.h"
#include "sdk_memory.h"

namespace jottry {

using Interpreter = JotActionInterpreter;
using Context = JotActionInterpreter::LocalContextT;
using jotactions::Operand;
using jotactions::PopOperands;

constexpr u32 kCatch = 0x01;
constexpr u32 kFinally = 0x02;

const u8* Words(Context& context, u32 count)
{
    const u8* words = reinterpret_cast<const u8*>((reinterpret_cast<std::uintptr_t>(context.pc) + 3) & ~std::uintptr_t(3));
    context.pc = words + 4 * count;
    return words;
}

void Throw(Interpreter& interpreter, Context&)
{
    JotValue* value = Operand(interpreter, 0);
    value->AddRef(JOT_HERE);
    PopOperands(interpreter, 1);
    interpreter.SetThrown(value);
    value->Release(JOT_HERE);
}

// Runs a block of the Try as a nested run of its own; negative lengths run nothing.
void RunBlock(Interpreter& interpreter, Context& context, const u8* start, s32 length)
{
    if (length > 0)
        interpreter.runStream(start, context.target, length, context.characterInstance);
}

// Stores the caught value: into a register, a local of the running function, or a variable of the target.
void Catch(Interpreter& interpreter, Context& context, u32 flags, u32 reg, u32 nameAddress, JotValue* value)
{
    if (flags & JotStream::kTryCatchInRegister) {
        JotScriptFunctionBase::SetRegisterValue(reg, value);
        return;
    }
    const JotNativeString name(nameAddress ? static_cast<const char*>(FromAddr32(nameAddress)) : "");
    if (JotScriptFunctionBase* function = JotAsScriptFunction(interpreter.CurrentFunction()))
        function->SetLocal(name, value);
    else
        interpreter._setVariable(context.target, nullptr, name, value, 1, 1, 0);
}

void Try(Interpreter& interpreter, Context& context)
{
    const u8* words = Words(context, 5);
    const s32 tryLength = EBE::ReadS32(words);
    const s32 catchLength = EBE::ReadS32(words + 4);
    const s32 finallyLength = EBE::ReadS32(words + 8);
    const u32 flagsWord = EBE::Read32(words + 12);
    const u32 flags = flagsWord >> 24;
    const u32 reg = flagsWord & 0xFF;
    const u32 nameAddress = EBE::Read32(words + 16);
    const u8* tryStart = context.pc;
    const u8* catchStart = tryStart + (tryLength > 0 ? tryLength : 0);
    const u8* finallyStart = catchStart + (catchLength > 0 ? catchLength : 0);
    context.pc = finallyStart + (finallyLength > 0 ? finallyLength : 0);
    const u32 depth = interpreter.Values().Count();

    RunBlock(interpreter, context, tryStart, tryLength);
    if (JotValue* thrown = interpreter.Thrown(); thrown && (flags & kCatch)) {
        thrown->AddRef(JOT_HERE);
        interpreter.SetThrown(nullptr);
        Catch(interpreter, context, flags, reg, nameAddress, thrown);
        thrown->Release(JOT_HERE);
        RunBlock(interpreter, context, catchStart, catchLength);
    }
    if (flags & kFinally) {
        JotValue* held = interpreter.Thrown();
        if (held) {
            held->AddRef(JOT_HERE);
            interpreter.SetThrown(nullptr);
        }
        RunBlock(interpreter, context, finallyStart, finallyLength);
        if (held) {
            if (!interpreter.Thrown())
                interpreter.SetThrown(held);   // in flight again
            held->Release(JOT_HERE);
        }
    }
    interpreter.Values().PopTo(depth);
}

// Puts an object in place of the target up to the block's end; undefined skips the block.
void With(Interpreter& interpreter, Context& context)
{
    const u32 endAddress = EBE::Read32(Words(context, 1));
    const u8* end = endAddress ? static_cast<const u8*>(FromAddr32(endAddress)) : nullptr;
    JotValue* v = Operand(interpreter, 0);
    JotValue* next = nullptr;
    if (v->IsUndefined()) {
        if (end)
            context.pc = end;
    } else {
        next = interpreter._toTargetObject(context.target, nullptr, v);   // a path from the run's target
    }
    if (next)
        next->AddRef(JOT_HERE);
    if (context.override)
        context.override->Release(JOT_HERE);
    context.override = next;
    context.overrideEnd = next ? end : nullptr;
    PopOperands(interpreter, 1);
}

}   // namespace jottry

void JotInstallTryActions()
{
    JotActionInterpreter::SetHandler(0x2A, jottry::Throw);
    JotActionInterpreter::SetHandler(JotStream::kTry, jottry::Try);
    JotActionInterpreter::SetHandler(JotStream::kWith, jottry::With);
}
