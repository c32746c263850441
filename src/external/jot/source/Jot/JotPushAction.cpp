// The push action (0x96): its operand words, at the first 4-byte boundary after the opcode, are the item count
// and the address of the item array, whose entries are the addresses of values inside the movie image. A
// constant reference is replaced by the constant pool's entry at its index (undefined past the pool's count),
// a register reference by the register's value; each value is pushed with a reference. The values themselves
// are those the stream fix-up made from the constant items; operand words or an item array outside the run's
// movie image stop the run.
#include "JotActionInterpreter.h"

#include <cstdint>

#include "JotObject/JotScriptFunction.h"
#include "JotSlotValue.h"
#include "JotValue.h"
#include "base/e_endian.h"
#include "sdk_memory.h"

namespace jotpushaction {

// Whether [at, at + size) lies in the run's image (anything does when the image is not known).
bool Inside(const JotActionInterpreter::LocalContextT& context, const u8* at, u64 size)
{
    if (!context.end)
        return true;
    return at >= context.begin && at <= context.end && u64(context.end - at) >= size;
}

void Push(JotActionInterpreter& interpreter, JotActionInterpreter::LocalContextT& context)
{
    const u8* words = reinterpret_cast<const u8*>((reinterpret_cast<std::uintptr_t>(context.pc) + 3) & ~std::uintptr_t(3));
    if (!Inside(context, words, 8)) {
        interpreter.Stop("a push runs past its movie image");
        return;
    }
    const u32 count = EBE::Read32(words);
    const u8* items = static_cast<const u8*>(FromAddr32(EBE::Read32(words + 4)));
    context.pc = words + 8;
    if (count && (!items || !Inside(context, items, 4 * u64(count)))) {
        interpreter.Stop("a push's items lie outside its movie image");
        return;
    }
    for (u32 i = 0; i < count && !interpreter.Stopping(); ++i) {
        JotValue* value = static_cast<JotValue*>(FromAddr32(EBE::Read32(items + 4 * i)));
        if (value && value->GetType() == kJotTypeConstant)
            value = JotConstantPoolEntry(interpreter, static_cast<JotSlotValue*>(value)->Slot());
        else if (value && value->GetType() == kJotTypeRegister)
            value = JotScriptFunctionBase::GetRegisterValue(static_cast<JotSlotValue*>(value)->Slot());
        interpreter.Push(value ? value : JotUndefined());
    }
}

}   // namespace jotpushaction

void JotInstallPushAction()
{
    JotActionInterpreter::SetHandler(0x96, jotpushaction::Push);
}
