// What the action handlers share for reading their operands: the values on the stack above the current
// run's base, the pops that never go below it and the push of a result in their place (_JotActions.cpp).
#pragma once

#include "JotActionInterpreter.h"

class JotTimelineInst;

namespace jotactions {

// The operand `i` below the top (0: the top); undefined below the run's base. (Defined here, with the pops,
// so that every handler inlines them: they run several times an action.)
inline JotValue* Operand(JotActionInterpreter& interpreter, u32 i)
{
    JotValueStack& values = interpreter.Values();
    const u32 count = values.Count();
    if (count < interpreter.StackBase() + i + 1)
        return JotUndefined();
    JotValue* value = values.At(count - 1 - i);
    return value ? value : JotUndefined();
}
// Pops n operands when the run holds at least n above its base; otherwise nothing.
inline void PopOperands(JotActionInterpreter& interpreter, u32 n)
{
    if (interpreter.Values().Count() >= interpreter.StackBase() + n)
        interpreter.Values().Pop(n);
}
// Pops n operands and pushes the result (undefined for null).
void FinishSlow(JotActionInterpreter& interpreter, u32 n, JotValue* result);
inline void Finish(JotActionInterpreter& interpreter, u32 n, JotValue* result)
{
    // The common case in place: a result over n operands that are all above the run's base.
    JotValueStack& values = interpreter.Values();
    if (!(result && values.Count() >= interpreter.StackBase() + n && values.PopAndPush(n, result)))
        FinishSlow(interpreter, n, result);
}
// Flushes the temporaries list once the value stack is empty.
void FlushWhenEmpty(JotActionInterpreter& interpreter);
bool Version7();
// The timeline of a value that is a sprite or movie instance with its data; null for anything else.
JotTimelineInst* TimelineOf(JotValue* value);

}   // namespace jotactions
