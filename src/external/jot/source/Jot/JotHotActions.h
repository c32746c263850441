// The actions of counting loops: the short integer pushes, PushDuplicate, Pop, and the common case of Add2,
// Less2 (two integers) and If (a boolean or integer condition). They are the handlers the opcode tables
// install, defined here so that the run loop can take them in place, without the call through the table,
// while the table holds them (a handler set by the host is always called). What is not the common case goes
// to the full handler out of line.
#pragma once

#include "JotActionOperands.h"
#include "JotPrimitive.h"
#include "base/e_endian.h"

namespace jothot {

using Interpreter = JotActionInterpreter;
using Context = JotActionInterpreter::LocalContextT;

// The full handlers (_JotActions2.cpp) for what the inline ones leave.
void Add2Full(Interpreter& interpreter, Context& context);
void Less2Full(Interpreter& interpreter, Context& context);
void IfFull(Interpreter& interpreter, Context& context);

// A defined integer: its type and defined bit in one test of the header.
inline bool IsDefinedInteger(const JotValue* v)
{
    return (v->Header() & (kJotHeaderTypeMask | kJotHeaderDefined)) == (kJotTypeInteger | kJotHeaderDefined);
}

inline s32 IntegerOf(const JotValue* v) { return static_cast<const JotPrimitive*>(v)->Word(); }

inline void PushInteger8(Interpreter& interpreter, Context& context)
{
    interpreter.Push(JotInteger::Create(s32(s8(*context.pc++))));
}

inline void PushInteger16(Interpreter& interpreter, Context& context)
{
    const s16 value = s16(EBE::Read16(context.pc));
    context.pc += 2;
    interpreter.Push(JotInteger::Create(s32(value)));
}

inline void PushDuplicate(Interpreter& interpreter, Context&) { interpreter.Push(jotactions::Operand(interpreter, 0)); }

// Pops the top when it is above the run's base; the temporaries list is flushed once the stack is empty.
inline void Pop(Interpreter& interpreter, Context&)
{
    JotValueStack& values = interpreter.Values();
    if (values.Count() <= interpreter.StackBase())
        return;
    const bool last = values.Count() == 1;
    values.Pop();
    if (last && gJotTempList)
        gJotTempList->Flush();
}

// Two integers add as 32-bit words (wrapping).
inline void Add2(Interpreter& interpreter, Context& context)
{
    JotValue* a = jotactions::Operand(interpreter, 0);
    JotValue* b = jotactions::Operand(interpreter, 1);
    if (!(IsDefinedInteger(a) && IsDefinedInteger(b))) {
        Add2Full(interpreter, context);
        return;
    }
    const s32 sum = s32(u32(IntegerOf(b)) + u32(IntegerOf(a)));
    // The lower operand held by the stack alone (count 1, not parked, not pinned) takes the sum in its own
    // cell: nothing else can see it, and the cell a new integer would take stays on its free list.
    JotValueStack& values = interpreter.Values();
    if ((b->Header() & (kJotHeaderCountMask | kJotHeaderParked | kJotHeaderPinned)) == (1u << kJotHeaderCountShift) &&
        values.Count() >= interpreter.StackBase() + 2) {
        static_cast<JotInteger*>(b)->SetValue(sum);
        values.Pop();
        return;
    }
    jotactions::Finish(interpreter, 2, JotInteger::Create(sum));
}

// The value below the top is less than the top.
inline void Less2(Interpreter& interpreter, Context& context)
{
    JotValue* a = jotactions::Operand(interpreter, 0);
    JotValue* b = jotactions::Operand(interpreter, 1);
    if (!(IsDefinedInteger(a) && IsDefinedInteger(b))) {
        Less2Full(interpreter, context);
        return;
    }
    jotactions::Finish(interpreter, 2, JotBoolean::Create(IntegerOf(b) < IntegerOf(a)));
}

// Branches by the aligned offset word when the popped condition is true.
inline void If(Interpreter& interpreter, Context& context)
{
    JotValue* condition = jotactions::Operand(interpreter, 0);
    const u32 type = condition->GetType();
    if (type != kJotTypeBoolean && type != kJotTypeInteger) {
        IfFull(interpreter, context);
        return;
    }
    const u8* word = reinterpret_cast<const u8*>((reinterpret_cast<std::uintptr_t>(context.pc) + 3) & ~std::uintptr_t(3));
    context.pc = word + 4;
    if (IntegerOf(condition) != 0)
        context.pc += EBE::ReadS32(word);
    jotactions::PopOperands(interpreter, 1);
    jotactions::FlushWhenEmpty(interpreter);
}

}   // namespace jothot
