// The two function-defining actions, DefineFunction (0x9B) and DefineFunction2 (0x8E): the definition record
// lies at the first 4-byte boundary after the opcode and the body follows it. The action records the constant
// pool in force in the record's two run-time words, makes the function over the record for the run's target,
// assigns it to its name (or, without one, pushes it) and moves the program counter past the body.
#include "JotActionInterpreter.h"

#include <cstdint>

#include "JotCIH.h"
#include "JotObject/JotScriptFunction.h"
#include "base/e_endian.h"
#include "movie/JotStreamLayout.h"
#include "sdk_memory.h"

namespace jotdefinefunction {

constexpr u32 kRecord1 = 24;
constexpr u32 kRecord2 = 28;

void Define(JotActionInterpreter& interpreter, JotActionInterpreter::LocalContextT& context, bool second)
{
    const u32 size = second ? kRecord2 : kRecord1;
    const std::uintptr_t at = (reinterpret_cast<std::uintptr_t>(context.pc) + 3) & ~std::uintptr_t(3);
    u8* record = reinterpret_cast<u8*>(at);
    if (context.end && (record < context.begin || u64(context.end - record) < size)) {
        interpreter.Stop("a function record runs past its movie image");
        return;
    }
    const s32 length = EBE::ReadS32(record + (second ? 16 : 12));
    const u8* body = record + size;
    if (length < 0 || (context.end && u64(context.end - body) < u64(u32(length)))) {
        interpreter.Stop("a function body runs past its movie image");
        return;
    }
    const u32 poolWords = second ? 20 : 16;
    const u8* pool = interpreter.ConstantPoolItems();
    EBE::Write32(record + poolWords, interpreter.ConstantPoolCount());
    EBE::Write32(record + poolWords + 4, pool ? ToAddr32(pool) : 0);

    JotScriptFunctionBase* parent = JotAsScriptFunction(interpreter.CurrentFunction());
    JotScriptFunctionBase* function =
        second ? static_cast<JotScriptFunctionBase*>(JotScriptFunction2::Create(parent, record, context.target))
               : static_cast<JotScriptFunctionBase*>(JotScriptFunction1::Create(parent, record, context.target));
    function->SetImage(context.begin, context.end);
    context.pc = body + length;
    const char* name = function->GetName();
    if (name[0] != 0) {
        function->AddRef(JOT_HERE);   // held while it is assigned
        interpreter._setVariable(context.target, context.override, JotNativeString(name), function, 1, 1, 0);
        function->Release(JOT_HERE);
    } else {
        interpreter.Push(function);
    }
}

void DefineFunction(JotActionInterpreter& interpreter, JotActionInterpreter::LocalContextT& context)
{
    Define(interpreter, context, false);
}

void DefineFunction2(JotActionInterpreter& interpreter, JotActionInterpreter::LocalContextT& context)
{
    Define(interpreter, context, true);
}

}   // namespace jotdefinefunction

void JotInstallFunctionHandlers()
{
    JotActionInterpreter::SetHandler(JotStream::kDefineFunction, jotdefinefunction::DefineFunction);
    JotActionInterpreter::SetHandler(JotStream::kDefineFunction2, jotdefinefunction::DefineFunction2);
}
