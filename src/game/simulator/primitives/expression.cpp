// The expression primitive (opcode 2, see worldobjectimpl.h, "Expression primitive"): the comparisons,
// assignments, arithmetic and bit operations of every behaviour tree.
//
// The node's four operand words are read as eight bytes (byte 2k the high byte of word k): words 0 and 1 are
// the left and right operand values, byte 5 the operator, bytes 6 and 7 the left and right scopes (each a
// signed byte). The right side is read once; the left side is resolved once to its 16-bit cell or, in a
// motive scope, to the motive's float, and every write goes back through that cell (`WriteOperand`) or float.
//
// Values are signed 16-bit and wrap: the arithmetic is done in 32 bits and truncated when stored. Bit numbers
// count from 1; a number below 1 is taken as the tree format has always taken it (bit number - 1 modulo 64
// for tests and sets, modulo 32 for clears, numbers beyond the 16 bits of the value touching nothing), but
// computed here without shifting by a negative or oversized count.
#include "simulator/interpreter/treeerrors.h"
#include "simulator/interpreter/treelookup.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

// Tree error codes of the expression primitive.
constexpr s16 kErrorOperator = 1;         // operator outside 0 to 17
constexpr s16 kErrorBitNumber = 13;       // bit number above 16
constexpr s16 kErrorDivideByZero = 38;

constexpr s32 kHighestBit = 16;
constexpr f32 kMotiveLimit = 100.0f;

enum Operator : s8 {
    kGreater = 0, kLess = 1, kEqual = 2, kAdd = 3, kSubtract = 4, kAssign = 5, kMultiply = 6, kDivide = 7,
    kTestBit = 8, kSetBit = 9, kClearBit = 10, kIncrementLess = 11, kModulo = 12, kAnd = 13,
    kGreaterOrEqual = 14, kLessOrEqual = 15, kNotEqual = 16, kDecrementGreater = 17,
};

bool IsMotiveScope(s32 scope)
{
    return scope == WorldObjectImpl::kScopeMyMotive || scope == WorldObjectImpl::kScopeStackMotive ||
           scope == WorldObjectImpl::kScopeStackMotiveByTemp;
}

// Bit (r - 1) of l: the bit number is taken modulo 64 on l sign-extended to 32 bits, and a number of 32 or
// more answers the sign, so r = 16 and every r below 1 but -63..-32 test the sign.
bool TestBit(s16 l, s32 r)
{
    const u32 bit = u32(r - 1) & 63u;
    if (bit >= 32)
        return l < 0;
    return ((u32(s32(l)) >> bit) & 1u) != 0;
}

// The value with bit (r - 1) set, the number taken modulo 64; a number of 32 or more sets nothing, and one
// of 16 to 31 sets a bit that the 16-bit value does not keep.
s16 SetBit(s16 value, s32 r)
{
    const u32 bit = u32(r - 1) & 63u;
    if (bit >= 32)
        return value;
    return s16(u32(s32(value)) | (1u << bit));
}

// The value with bit (r - 1) cleared, the number taken modulo 32; a number of 16 to 31 (r = 0 among them)
// clears a bit that the 16-bit value does not keep.
s16 ClearBit(s16 value, s32 r)
{
    const u32 bit = u32(r - 1) & 31u;
    return s16(u32(s32(value)) & ~(1u << bit));
}

// l op r in 32 bits (division truncating toward zero), for the caller to truncate to 16 bits.
s32 Arithmetic(s8 op, s32 l, s32 r)
{
    switch (op) {
    case kAdd:      return l + r;
    case kSubtract: return l - r;
    case kMultiply: return l * r;
    default:        return l / r;
    }
}

f32 Arithmetic(s8 op, f32 l, f32 r)
{
    switch (op) {
    case kAdd:      return l + r;
    case kSubtract: return l - r;
    case kMultiply: return l * r;
    default:        return l / r;
    }
}

} // namespace

s64 WorldObjectImpl::PrimExpression(StackFrame*, const s16 operands[4])
{
    TreeNode node{};
    for (u32 i = 0; i < 4; ++i)
        node.operands[i] = operands[i];
    const s16 lhs = operands[0];
    const s16 rhs = operands[1];
    const s8 op = s8(node.OperandByte(5));
    const s32 leftScope = s8(node.OperandByte(6));
    const s32 rightScope = s8(node.OperandByte(7));

    auto fail = [this](s16 code) {
        RaiseError(code);
        return kResultError;
    };

    s16 r = rhs;
    if (rightScope != kScopeLiteral && GetOperand(rightScope, rhs, nullptr, nullptr, &r) != kResultTrue)
        return kResultError;

    s16 l = lhs;
    s16* cell = nullptr;
    f32* motive = nullptr;
    u32 extra = 0;
    if (leftScope != kScopeLiteral &&
        ResolveOperand(leftScope, lhs, &cell, &motive, &l, &extra) != kResultTrue)
        return kResultError;

    auto write = [&](s32 newValue) { return WriteOperand(leftScope, lhs, &cell, s16(newValue)) == kResultTrue; };

    bool test = true;
    bool afterWrite = true;
    switch (op) {
    case kGreater:        return l > r ? kResultTrue : kResultFalse;
    case kLess:           return l < r ? kResultTrue : kResultFalse;
    case kEqual:          return l == r ? kResultTrue : kResultFalse;
    case kGreaterOrEqual: return l >= r ? kResultTrue : kResultFalse;
    case kLessOrEqual:    return l <= r ? kResultTrue : kResultFalse;
    case kNotEqual:       return l != r ? kResultTrue : kResultFalse;
    case kTestBit:
        if (r > kHighestBit)
            return fail(kErrorBitNumber);
        return TestBit(l, r) ? kResultTrue : kResultFalse;

    case kDivide:
        if (r == 0)
            return fail(kErrorDivideByZero);
        [[fallthrough]];
    case kAdd:
    case kSubtract:
    case kMultiply:
        if (cell) {
            if (!write(Arithmetic(op, s32(*cell), s32(r))))
                return kResultError;
        } else if (motive) {
            *motive = Arithmetic(op, *motive, f32(r));
        } else {
            return fail(TreeErrors::kErrorNotWritable);
        }
        break;

    case kAssign:
        if (cell) {
            if (!write(r))
                return kResultError;
        } else if (motive) {
            *motive = f32(r);
        } else if (leftScope == kScopeDiscard) {
            return kResultTrue;
        } else {
            return fail(TreeErrors::kErrorNotWritable);
        }
        break;

    case kSetBit:
    case kClearBit:
        if (r > kHighestBit)
            return fail(kErrorBitNumber);
        if (!cell)
            return fail(TreeErrors::kErrorNotWritable);
        if (!write(op == kSetBit ? SetBit(*cell, r) : ClearBit(*cell, r)))
            return kResultError;
        afterWrite = op == kSetBit;
        break;

    case kIncrementLess:
    case kDecrementGreater: {
        const s32 step = op == kIncrementLess ? 1 : -1;
        s16 now = 0;
        if (cell) {
            if (!write(s32(*cell) + step))
                return kResultError;
            now = *cell;
        } else if (motive) {
            *motive += f32(step);
            now = s16(RoundToNearest(*motive));
        } else {
            return fail(TreeErrors::kErrorNotWritable);
        }
        test = op == kIncrementLess ? now < r : now > r;
        break;
    }

    case kModulo: {
        if (!cell)
            return fail(TreeErrors::kErrorNotWritable);
        if (r == 0)
            return fail(kErrorDivideByZero);
        // The magnitudes are taken in 32 bits: the 16-bit negation of -32768 is -32768 again, which made the
        // remainder negative. The negated value is still written first, as before.
        s32 value = *cell;
        if (value < 0) {
            if (!write(-value))
                return kResultError;
            value = -value;
        }
        const s32 divisor = r < 0 ? -s32(r) : s32(r);
        if (!write(value % divisor))
            return kResultError;
        break;
    }

    case kAnd:
        if (!cell)
            return fail(TreeErrors::kErrorNotWritable);
        if (!write(s32(*cell) & s32(r)))
            return kResultError;
        break;

    default:
        return fail(kErrorOperator);
    }

    if (afterWrite) {
        if (motive && IsMotiveScope(leftScope)) {
            if (*motive > kMotiveLimit)
                *motive = kMotiveLimit;
            else if (*motive < -kMotiveLimit)
                *motive = -kMotiveLimit;
        }
        if (ObjectData::WasField0Written()) {
            WorldObjectImpl* changed = leftScope == kScopeMyField    ? this
                                       : leftScope == kScopeStackField ? GetStackObject()
                                                                       : nullptr;
            if (changed)
                changed->MarkChanged();
            ObjectData::ClearField0Written();
        }
    }
    return test ? kResultTrue : kResultFalse;
}
