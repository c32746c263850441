// The actions of counting loops: the short integer pushes, PushDuplicate, Pop, and the common case of Add2,
// Less2 (two integers) and If (a boolean or integer condition). They are the handlers the opcode tables
// install, defined here so that the run loop can take them in place, without the call through the table,
// while the table holds them (a handler set by the host is always called). What is not the common case goes
// to the full handler out of line. Their integers and booleans stay in the value stack's slots (see
// JotValueStack), and the run loop hands a stretch of them on such slots to its counting run.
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

using Slot = JotValueStack::Slot;

// The integer an operand slot holds: its own integer, or a defined integer value; false for anything else.
inline bool IntegerIn(Slot slot, s32* out)
{
    const Slot tag = slot & JotValueStack::kTagMask;
    if (tag == JotValueStack::kTagInteger) {
        *out = JotValueStack::WordOf(slot);
        return true;
    }
    if (tag == 0 && IsDefinedInteger(reinterpret_cast<const JotValue*>(slot))) {
        *out = IntegerOf(reinterpret_cast<const JotValue*>(slot));
        return true;
    }
    return false;
}

// The two integer operands of a binary action (a the top, b below it), both above the run's base.
inline bool IntegerOperands(Interpreter& interpreter, s32* a, s32* b)
{
    const JotValueStack& values = interpreter.Values();
    const u32 count = values.Count();
    return count >= interpreter.StackBase() + 2 && IntegerIn(values.SlotAt(count - 1), a) &&
           IntegerIn(values.SlotAt(count - 2), b);
}

// The short integer pushes keep the integer in its slot: a value is made only when something asks for it.
inline void PushInteger8(Interpreter& interpreter, Context& context)
{
    interpreter.PushInteger(s32(s8(*context.pc++)));
}

inline void PushInteger16(Interpreter& interpreter, Context& context)
{
    const s16 value = s16(EBE::Read16(context.pc));
    context.pc += 2;
    interpreter.PushInteger(s32(value));
}

// The top again (undefined below the run's base); a slot that holds its own value is copied as it is.
inline void PushDuplicate(Interpreter& interpreter, Context&)
{
    const JotValueStack& values = interpreter.Values();
    if (values.Count() < interpreter.StackBase() + 1) {
        interpreter.Push(JotUndefined());
        return;
    }
    interpreter.PushSlot(values.SlotAt(values.Count() - 1));
}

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

// Two integers add as 32-bit words (wrapping); the sum takes the operands' place in a slot of its own.
inline void Add2(Interpreter& interpreter, Context& context)
{
    s32 a, b;
    if (!IntegerOperands(interpreter, &a, &b)) {
        Add2Full(interpreter, context);
        return;
    }
    interpreter.Values().ReplaceTop(2, JotValueStack::IntegerSlot(s32(u32(b) + u32(a))));
}

// The value below the top is less than the top.
inline void Less2(Interpreter& interpreter, Context& context)
{
    s32 a, b;
    if (!IntegerOperands(interpreter, &a, &b)) {
        Less2Full(interpreter, context);
        return;
    }
    interpreter.Values().ReplaceTop(2, JotValueStack::BooleanSlot(b < a));
}

// Branches by the aligned offset word when the popped condition (a boolean or an integer) is true.
inline void If(Interpreter& interpreter, Context& context)
{
    JotValueStack& values = interpreter.Values();
    const u32 count = values.Count();
    if (count < interpreter.StackBase() + 1) {
        IfFull(interpreter, context);
        return;
    }
    const Slot slot = values.SlotAt(count - 1);
    s32 word;
    if ((slot & JotValueStack::kTagMask) != 0) {
        word = JotValueStack::WordOf(slot);
    } else {
        const JotValue* condition = reinterpret_cast<const JotValue*>(slot);
        const u32 type = condition->GetType();
        if (type != kJotTypeBoolean && type != kJotTypeInteger) {
            IfFull(interpreter, context);
            return;
        }
        word = IntegerOf(condition);
    }
    const u8* at = reinterpret_cast<const u8*>((reinterpret_cast<std::uintptr_t>(context.pc) + 3) & ~std::uintptr_t(3));
    context.pc = at + 4;
    if (word != 0)
        context.pc += EBE::ReadS32(at);
    values.Pop();
    jotactions::FlushWhenEmpty(interpreter);
}

}   // namespace jothot
