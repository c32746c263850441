// The compact actions the movie compiler emits for the commonest short sequences: pushes of well-known
// names, small integers, booleans, undefined, literal texts, numbers and pool entries with inline operands,
// and fused forms that run the standard handlers in sequence (a call then a pop or an assignment, a member or
// variable with an inline name, a branch taken on false).
//
// Byte operands follow the opcode at any alignment, big-endian; word operands start at the next multiple
// of 4. A fused call that ends with a value thrown leaves no result, and the pop or assignment after it is
// skipped, so that it never takes a value that belongs to the code around the call.
#include <cstring>
#include <utility>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotActionOperands.h"
#include "JotCIH.h"
#include "JotHotActions.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotValue.h"
#include "base/e_endian.h"
#include "sdk_memory.h"

namespace jotcompact {

using Interpreter = JotActionInterpreter;
using Context = JotActionInterpreter::LocalContextT;
using jotactions::FlushWhenEmpty;
using jotactions::Operand;
using jotactions::PopOperands;

// The handlers here share one pattern: read the inline operand, leave the program counter on the
// next opcode, then push a value or hand control to a standard handler. Fused forms reach those
// handlers through Run, which asks the interpreter for the opcode's handler at each execution, so
// the stack must first look as if the plain actions had pushed its operands. The call forms all
// end in CallThen, which decides whether the result is popped or assigned.
// JotInstallCompactActions ties the opcodes to the handlers and must run before a movie uses them.
constexpr u8 kSetVariable = 0x1D;
constexpr u8 kCallFunction = 0x3D;
constexpr u8 kGetMember = 0x4E;
constexpr u8 kSetMember = 0x4F;
constexpr u8 kCallMethod = 0x52;

void Run(Interpreter& interpreter, Context& context, u8 opcode)
{
    // An opcode with no handler installed is passed over, and the stack stays as it was.
    if (const JotActionInterpreter::Handler handler = JotActionInterpreter::GetHandler(opcode))
        handler(interpreter, context);
}

void PushText(Interpreter& interpreter, const char* text) { interpreter.Push(JotString::Create(text)); }

const u8* Words(Context& context)
{
    // Rounds up to a multiple of 4 and leaves an aligned address alone: an address ending in 5
    // becomes 8 (5 + 3 = 8), while 8 stays 8 (11 with its low two bits cleared).
    const u8* words = reinterpret_cast<const u8*>((reinterpret_cast<std::uintptr_t>(context.pc) + 3) & ~std::uintptr_t(3));
    // The counter moves past the operand before the caller acts on it, because a standard handler
    // run afterwards must find it at the following code.
    context.pc = words + 4;
    return words;
}

const char* WordText(Context& context)
{
    // The operand is the address of the text, not the text itself, so the counter moves 4 bytes
    // whatever the text's length. A zero address reads as empty text.
    const u32 address = EBE::Read32(Words(context));
    return address ? static_cast<const char*>(FromAddr32(address)) : "";
}

// Reaches entries 0 to 255; higher ones need the two-byte index of PushPool16.
u32 ByteIndex(Context& context) { return *context.pc++; }

// A call, then a pop of its result or its assignment to the name below the arguments.
void CallThen(Interpreter& interpreter, Context& context, u8 call, bool assign)
{
    Run(interpreter, context, call);
    // Ask before touching the stack, since from here on the code relies on a result being on top.
    if (interpreter.Stopping())
        return;
    // The call has replaced its arguments with the result, so the name pushed before them now lies
    // directly below it, the order the assignment takes.
    if (assign)
        Run(interpreter, context, kSetVariable);
    else
        PopOperands(interpreter, 1);
    // Comes last: until the pop or the assignment the result still occupies the stack.
    FlushWhenEmpty(interpreter);
}

// Pushes the text of the name for a later action to resolve; PushThis pushes the value itself.
void PushThisName(Interpreter& i, Context&) { PushText(i, "this"); }
void PushGlobalName(Interpreter& i, Context&) { PushText(i, "_global"); }
void PushZero(Interpreter& i, Context&) { i.Push(JotInteger::Create(0)); }
void PushOne(Interpreter& i, Context&) { i.Push(JotInteger::Create(1)); }
void CallPop(Interpreter& i, Context& c) { CallThen(i, c, kCallFunction, false); }
void CallAssign(Interpreter& i, Context& c) { CallThen(i, c, kCallFunction, true); }
void MethodPop(Interpreter& i, Context& c) { CallThen(i, c, kCallMethod, false); }
void MethodAssign(Interpreter& i, Context& c) { CallThen(i, c, kCallMethod, true); }

void PushThis(Interpreter& interpreter, Context& context)
{
    // Resolved like an ordinary variable, so the run's current target and override decide what it
    // yields.
    interpreter.Push(interpreter._getVariable(context.target, context.override, JotNativeString("this"), 1, 1, 0));
}

void PushGlobal(Interpreter& interpreter, Context&)
{
    JotValue* global = JotGetGlobalObject();
    // Something is pushed even without a global object, so the code that follows finds the stack
    // depth it expects.
    interpreter.Push(global ? global : JotUndefined());
}

void AssignZero(Interpreter& interpreter, Context& context)
{
    // The variable's name is already on the stack; the zero goes above it as the value.
    interpreter.Push(JotInteger::Create(0));
    Run(interpreter, context, kSetVariable);
}

void PushTrue(Interpreter& i, Context&) { i.Push(JotBoolean::Create(true)); }
void PushFalse(Interpreter& i, Context&) { i.Push(JotBoolean::Create(false)); }
void PushUndefined(Interpreter& i, Context&) { i.Push(JotUndefined()); }

void PushString(Interpreter& interpreter, Context& context) { PushText(interpreter, WordText(context)); }

void PushPool8(Interpreter& interpreter, Context& context)
{
    interpreter.Push(JotConstantPoolEntry(interpreter, ByteIndex(context)));
}

void PushPool16(Interpreter& interpreter, Context& context)
{
    // Read byte by byte at any alignment, so there is no rounding as in Words: bytes 01 2C give
    // index 300.
    const u32 index = EBE::Read16(context.pc);
    context.pc += 2;
    interpreter.Push(JotConstantPoolEntry(interpreter, index));
}

void PushVariableValue(Interpreter& interpreter, Context& context, const JotNativeString& name)
{
    interpreter.Push(interpreter._getVariable(context.target, context.override, name, 1, 1, 0));
}

void GetNamedVariable(Interpreter& interpreter, Context& context)
{
    PushVariableValue(interpreter, context, JotNativeString(WordText(context)));
}

void GetNamedMember(Interpreter& interpreter, Context& context)
{
    // The object is already on the stack, and the member name must lie above it.
    PushText(interpreter, WordText(context));
    Run(interpreter, context, kGetMember);
}

void SetTextVariable(Interpreter& interpreter, Context& context)
{
    // The inline text is the value being assigned, not the name; the name was pushed by earlier
    // code.
    PushText(interpreter, WordText(context));
    Run(interpreter, context, kSetVariable);
}

void SetTextMember(Interpreter& interpreter, Context& context)
{
    // Here too the text is the value, above the object and member name already pushed.
    PushText(interpreter, WordText(context));
    Run(interpreter, context, kSetMember);
}

void GetPoolVariable(Interpreter& interpreter, Context& context)
{
    JotNativeString name;
    // The entry is turned into text for the lookup and never goes on the stack; the variable's
    // value does.
    JotConstantPoolEntry(interpreter, ByteIndex(context))->toString(name);
    PushVariableValue(interpreter, context, name);
}

// Pushes pool[index], then runs `then`.
void PoolThen(Interpreter& interpreter, Context& context, u8 then)
{
    interpreter.Push(JotConstantPoolEntry(interpreter, ByteIndex(context)));
    Run(interpreter, context, then);
}

void GetPoolMember(Interpreter& i, Context& c) { PoolThen(i, c, kGetMember); }

void PoolCall(Interpreter& interpreter, Context& context, u8 call, bool assign)
{
    // The entry is the name of the function or method, which the call takes from the top, above
    // the argument count and arguments.
    interpreter.Push(JotConstantPoolEntry(interpreter, ByteIndex(context)));
    CallThen(interpreter, context, call, assign);
}

void PoolCallPop(Interpreter& i, Context& c) { PoolCall(i, c, kCallFunction, false); }
void PoolCallAssign(Interpreter& i, Context& c) { PoolCall(i, c, kCallFunction, true); }
void PoolMethodPop(Interpreter& i, Context& c) { PoolCall(i, c, kCallMethod, false); }
void PoolMethodAssign(Interpreter& i, Context& c) { PoolCall(i, c, kCallMethod, true); }

void PushNumber(Interpreter& interpreter, Context& context)
{
    const u32 bits = EBE::Read32(context.pc);
    context.pc += 4;
    float value;
    // Copies the bit pattern instead of converting the number: 0x3F800000 becomes 1.0, not
    // 1065353216.
    std::memcpy(&value, &bits, sizeof(value));
    interpreter.Push(JotNumber::Create(value));
}

void PushInteger32(Interpreter& interpreter, Context& context)
{
    // The cast keeps the sign: FF FF FF FF gives -1.
    const s32 value = s32(EBE::Read32(context.pc));
    context.pc += 4;
    interpreter.Push(JotInteger::Create(value));
}

void BranchIfFalse(Interpreter& interpreter, Context& context)
{
    // The offset counts from the byte after the word, where Words has left the counter: a word at
    // address 8 with offset 6 leads to 18, and a negative offset leads back.
    const s32 offset = EBE::ReadS32(Words(context));
    if (!Operand(interpreter, 0)->toBoolean())
        context.pc += offset;
    // The condition is popped on both paths, and only after it has been tested, since the pop may
    // drop its last reference.
    PopOperands(interpreter, 1);
    FlushWhenEmpty(interpreter);
}

}   // namespace jotcompact

void JotInstallCompactActions()
{
    using namespace jotcompact;
    // Each opcode must stay paired with a handler that reads its operand shape; otherwise operand
    // bytes would be run as opcodes. Two opcodes share PushUndefined.
    const std::pair<u8, JotActionInterpreter::Handler> handlers[] = {
        {0x56, PushThisName}, {0x58, PushGlobalName}, {0x59, PushZero}, {0x5A, PushOne}, {0x5B, CallPop},
        {0x5C, CallAssign}, {0x5D, MethodPop}, {0x5E, MethodAssign}, {0x70, PushThis}, {0x71, PushGlobal},
        {0x72, AssignZero}, {0x73, PushTrue}, {0x74, PushFalse}, {0x75, PushUndefined}, {0x76, PushUndefined},
        {0xA1, PushString}, {0xA2, PushPool8}, {0xA3, PushPool16}, {0xA4, GetNamedVariable},
        {0xA5, GetNamedMember}, {0xA6, SetTextVariable}, {0xA7, SetTextMember}, {0xAE, GetPoolVariable},
        {0xAF, GetPoolMember}, {0xB0, PoolCallPop}, {0xB1, PoolCallAssign}, {0xB2, PoolMethodPop},
        {0xB3, PoolMethodAssign}, {0xB4, PushNumber}, {0xB5, jothot::PushInteger8}, {0xB6, jothot::PushInteger16},
        {0xB7, PushInteger32}, {0xB8, BranchIfFalse},
    };
    for (const auto& h : handlers)
        JotActionInterpreter::SetHandler(h.first, h.second);
}
