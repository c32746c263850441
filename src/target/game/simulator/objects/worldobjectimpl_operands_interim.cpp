// Interim primitive dispatch and operand access of the generic object, until the primitives come: the
// dispatcher refuses every opcode with error 5, and operands resolve only the scopes that a short operand
// code names (data fields, the stack object id, temps, arguments, locals and literals). Each failure is a
// tree error in the common way (code stored, object told) and answers -1.
#include "simulator/objects/worldobjectimpl.h"

namespace {

enum : s32 {
    kScopeMyField = 3,
    kScopeLiteral = 7,
    kScopeTemp = 8,
    kScopeArgument = 9,
    kScopeStackObject = 10,
    kScopeLocal = 25,
};

enum : s16 {
    kErrorTemp = 2,
    kErrorOpcode = 5,
    kErrorField = 7,
    kErrorIndex = 8,
    kErrorScope = 9,
    kErrorStackObjectValue = 15,
};

constexpr s32 kFieldWakes = 25;   // reading it wakes the object in the module
constexpr s32 kShortFieldCode = 0;
constexpr s32 kShortStackObjectCode = 1;
constexpr s32 kShortLiteralZero = 126;

} // namespace

void WorldObjectImpl::DecodeShortOperand(u32 code, s16* scope, s16* value)
{
    // The three ranges are tested on the low eight bits of the code's offset, as the stored codes are bytes.
    if (code == kShortFieldCode) {
        *scope = kScopeMyField;
        *value = 11;
    } else if (code == kShortStackObjectCode) {
        *scope = kScopeStackObject;
        *value = 0;
    } else if (u8(code - 2) < 8) {
        *scope = kScopeTemp;
        *value = s16(code - 2);
    } else if (u8(code - 10) < 8) {
        *scope = kScopeLocal;
        *value = s16(code - 10);
    } else if (u8(code - 18) < 8) {
        *scope = kScopeArgument;
        *value = s16(code - 18);
    } else {
        *scope = kScopeLiteral;
        *value = s16(s32(code) - kShortLiteralZero);
    }
}

s64 WorldObjectImpl::GetOperand(s32 scope, s32 value, s16** location, f32** motive, s16* out)
{
    if (location)
        *location = nullptr;
    if (motive)
        *motive = nullptr;
    auto fail = [this](s16 code) {
        RaiseError(code);
        return s64(-1);
    };
    s16* cell = nullptr;
    StackFrame* top = GetTopFrame();
    switch (scope) {
    case kScopeMyField:
        if (!IsObjectDataSet(value))
            return fail(kErrorField);
        if (value == kFieldWakes)
            WakeInModule();
        *out = GetObjectData(value);
        return 1;
    case kScopeLiteral:
        *out = s16(value);
        return 1;
    case kScopeTemp:
        if (u16(value) >= kDefaultArgumentCount)
            return fail(kErrorTemp);
        cell = &mDefaultArguments[value];
        break;
    case kScopeArgument:
        if (!top || value < 0 || value >= top->GetArgumentCount())
            return fail(kErrorIndex);
        cell = &top->GetArguments()[value];
        break;
    case kScopeLocal:
        if (!top || value < 0 || value >= top->GetLocalCount())
            return fail(kErrorIndex);
        cell = &top->GetLocals()[value];
        break;
    case kScopeStackObject:
        if (value != 0)
            return fail(kErrorStackObjectValue);
        *out = top ? top->GetStackObject() : 0;
        return 1;
    default:
        return fail(kErrorScope);
    }
    if (location)
        *location = cell;
    *out = *cell;
    return 1;
}

s64 WorldObjectImpl::ExecutePrimitive(StackFrame*, s16, const s16*)
{
    RaiseError(kErrorOpcode);
    return -1;
}
