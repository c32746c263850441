// The actions of the upper range: the typed operators (Add2, Less2, Greater, Equals2, StrictEquals), the
// conversions, the stack and register actions, the bit operations, the constant pool, the branches,
// the frame actions (GotoFrame, GoToLabel, GotoFrame2, Call), the URL actions and SetTarget.
//
// Operands are read as the lower range's are (a the top, b below it; undefined below the run's base). Word
// operands start at the next multiple of 4 after the opcode byte; the program counter continues after them.
// Scripts reach no command, file or network of their own: a "FSCommand:" URL goes to the host's command
// callback, which acts only on its own table, and a movie URL names a movie for the loader.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotActionOperands.h"
#include "JotCIH.h"
#include "JotCharacterInst.h"
#include "JotHotActions.h"
#include "JotLinker.h"
#include "JotObject/JotScriptFunction.h"
#include "JotPrimitive.h"
#include "JotSlotValue.h"
#include "JotString.h"
#include "JotTimeline.h"
#include "JotValue.h"
#include "base/e_endian.h"
#include "sdk_memory.h"

namespace jotactions2 {

using Interpreter = JotActionInterpreter;
using Context = JotActionInterpreter::LocalContextT;
using jotactions::Finish;
using jotactions::FlushWhenEmpty;
using jotactions::Operand;
using jotactions::PopOperands;
using jotactions::TimelineOf;
using jotactions::Version7;

constexpr u32 kUrlCapacity = 1024;   // URLs of at most 1023 characters

// The aligned operand words of the action being run; the program counter moves past `count` of them.
const u8* Words(Context& context, u32 count)
{
    // The address itself is rounded up, so the action data has to be loaded at a multiple of 4 for
    // the words to be found: a counter of 0x1001 gives 0x1004, and 0x1004 stays as it is.
    const u8* words = reinterpret_cast<const u8*>((reinterpret_cast<std::uintptr_t>(context.pc) + 3) & ~std::uintptr_t(3));
    // The counter moves on before the handler does its work, so each handler with word operands
    // must call this even if it then does nothing, and must ask for the right count. Otherwise the
    // next opcode would be read from the operands.
    context.pc = words + 4 * count;
    return words;
}

const char* TextAt(const u8* word)
{
    // The word holds a 32-bit address in the data's byte order. A zero address gives an empty
    // text, so callers never have to test for null.
    const u32 address = EBE::Read32(word);
    return address ? static_cast<const char*>(FromAddr32(address)) : "";
}

bool IsInteger(const JotValue* v) { return v->GetType() == kJotTypeInteger && v->IsDefined(); }
bool IsNumber(const JotValue* v) { return v->GetType() == kJotTypeNumber && v->IsDefined(); }
bool IsBoolean(const JotValue* v) { return v->GetType() == kJotTypeBoolean && v->IsDefined(); }
// Unlike IsStringLike of the lower range, this also asks for a defined value, so an undefined
// string object is handled as undefined and not as text.
bool IsString(const JotValue* v)
{
    return (v->GetType() == kJotTypeString || v->GetType() == kJotTypeStringObject) && v->IsDefined();
}
bool IsPrimitive(const JotValue* v) { return IsInteger(v) || IsNumber(v) || IsBoolean(v) || IsString(v); }

// A level's placeholder compares as undefined.
JotValue* Compared(JotValue* v) { return v->GetType() == kJotTypeLevelPlaceholder ? JotUndefined() : v; }

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Whether a text reads as a number: a whole hexadecimal "0x..." or a decimal with an optional sign, point
// and exponent.
bool IsNumericText(const JotNativeString& text)
{
    const char* s = text.c_str();
    const u32 n = text.Length();
    if (n == 0)
        return false;
    // Only a lower-case x is taken, with at least one character after it, and strtol must reach
    // the end of the text. A text that fails here, such as "0x1G", is rejected further on, as an x
    // is no part of a decimal.
    if (s[0] == '0' && n >= 3 && s[1] == 'x') {
        char* end = nullptr;
        std::strtol(s, &end, 16);
        if (end == s + n)
            return true;
    }
    // The two ends are checked first: the last character may be a digit, sign, point or e, and the
    // first a digit, sign or point. So "5." reads as a number and "5px" does not.
    const char last = s[n - 1];
    if (!(last == '-' || last == '+' || last == 'e' || last == '.' || IsDigit(last)))
        return false;
    if (!(s[0] == '.' || s[0] == '-' || s[0] == '+' || IsDigit(s[0])))
        return false;
    // Only one point is allowed and a leading one uses it up: "1.2.3" and ".5.1" are rejected at
    // the second.
    bool point = s[0] == '.';
    for (u32 i = 1; i < n; ++i) {
        const char c = s[i];
        if (IsDigit(c))
            continue;
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c == 'e' && i != 1) {
            if (i == 2 && (s[0] == '+' || s[0] == '-'))
                return false;
            // An e must be followed by a sign or digit unless it ends the text. In "12e-3" the e
            // is at index 2 and the minus at 3 is accepted here.
            if (i + 1 < n) {
                const char after = s[i + 1];
                if (!(after == '-' || after == '+' || IsDigit(after)))
                    return false;
                // The character after the e has just been checked. It has to be skipped because
                // the loop would reject a sign, which is allowed nowhere else after the first
                // place.
                ++i;
            }
            continue;
        }
        return false;
    }
    return true;
}

bool IsNumericString(const JotValue* v)
{
    JotNativeString text;
    v->toString(text);
    return IsNumericText(text);
}

// Not a number for the comparisons: a non-numeric string, undefined under version 7, or a defined value
// that is no integer, number, string or undefined.
bool IsNotANumber(const JotValue* v)
{
    if (v->IsUndefined())
        return Version7();
    if (IsInteger(v) || IsNumber(v) || v->GetType() == kJotTypeUndefined)
        return false;
    // Numeric text counts as a number: "12" passes and "abc" does not. A boolean or an object gets
    // past this test and is not a number.
    if (IsString(v))
        return !IsNumericString(v);
    return true;
}

bool SameText(const JotValue* a, const JotValue* b, bool ignoreCase)
{
    JotNativeString x, y;
    a->toString(x);
    b->toString(y);
    // Equal lengths are settled first, so one index serves both texts.
    if (x.Length() != y.Length())
        return false;
    for (u32 i = 0; i < x.Length(); ++i) {
        char c = x.c_str()[i], d = y.c_str()[i];
        if (ignoreCase) {
            // Only the letters A to Z are folded; other bytes have to match exactly.
            c = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
            d = (d >= 'A' && d <= 'Z') ? char(d - 'A' + 'a') : d;
        }
        if (c != d)
            return false;
    }
    return true;
}

// The margin itself is excluded. A NaN is near nothing, and two infinities of the same sign are
// not near each other either, since their difference is NaN.
bool Near(float x, float y) { return (x > y ? x - y : y - x) < 0.001f; }

// ---- Operators ----------------------------------------------------------------------------------------------

void Add2(Interpreter& interpreter, Context&)
{
    JotValue* a = Operand(interpreter, 0);
    JotValue* b = Operand(interpreter, 1);
    const bool undefinedOperand = a->IsUndefined() || b->IsUndefined();
    JotValue* result = nullptr;
    // The casts below are valid because IsInteger has checked the type. The sum is unsigned so
    // that 2147483647 + 1 wraps to -2147483648 without signed overflow.
    if (IsInteger(a) && IsInteger(b)) {
        // The common case of counting loops, ahead of the checks that two integers always pass.
        const u32 x = u32(static_cast<JotInteger*>(b)->Value()), y = u32(static_cast<JotInteger*>(a)->Value());
        result = JotInteger::Create(s32(x + y));
    } else if (IsString(a) || IsString(b)) {
        // One string is enough to join instead of add: "5" and then 3 gives "53". This case stands
        // before the undefined rule, so under version 7 a string and undefined join as text, "a"
        // and undefined giving "aundefined".
        JotNativeString left, right;
        if (Version7() && b->IsUndefined())
            left.Assign("undefined");
        else
            b->toString(left);
        if (Version7() && a->IsUndefined())
            right.Assign("undefined");
        else
            a->toString(right);
        left.Append(right);
        result = JotString::Create(left);
    } else if (Version7() && undefinedOperand) {
        result = nullptr;
    } else if ((IsInteger(a) || IsInteger(b)) && !IsNumber(a) && !IsNumber(b)) {
        // One operand is an integer and the other is neither a float nor a string, a boolean for
        // example, so the sum stays an integer and wraps like the first case.
        result = JotInteger::Create(s32(u32(b->toInteger()) + u32(a->toInteger())));
    } else {
        // This takes the pairs with a float, and also those with neither an integer nor a string:
        // two booleans add up to a float value.
        result = JotNumber::Create(b->toNumber() + a->toNumber());
    }
    Finish(interpreter, 2, result);
}

// b < a (less) or b > a (greater); undefined when the comparison has no answer.
JotValue* Compare(JotValue* b, JotValue* a, bool less)
{
    if (IsInteger(a) && IsInteger(b)) {   // what the checks below come to for two integers
        const s32 x = static_cast<JotInteger*>(b)->Value(), y = static_cast<JotInteger*>(a)->Value();
        return JotBoolean::Create(less ? x < y : x > y);
    }
    if (Version7() && (a->IsUndefined() || b->IsUndefined()))
        return nullptr;
    // Two strings are ordered by their bytes, not by the numbers they may spell: "10" comes before
    // "9".
    if (IsString(a) && IsString(b)) {
        JotNativeString x, y;
        b->toString(x);
        a->toString(y);
        const int order = std::strcmp(x.c_str(), y.c_str());
        return JotBoolean::Create(less ? order < 0 : order > 0);
    }
    // Only less-than gives undefined for an operand that is not a number, such as a boolean or the
    // string "abc". Greater-than goes on and compares what the conversions yield.
    if (less && (IsNotANumber(a) || IsNotANumber(b)))
        return nullptr;
    // Without a float on either side both are compared as integers, so a numeric string beside an
    // integer goes through toInteger and not through toNumber.
    if (!IsNumber(a) && !IsNumber(b)) {
        const s32 x = b->toInteger(), y = a->toInteger();
        return JotBoolean::Create(less ? x < y : x > y);
    }
    const float x = b->toNumber(), y = a->toNumber();
    return JotBoolean::Create(less ? x < y : x > y);
}

void Less2(Interpreter& interpreter, Context&)
{
    // The deeper operand is the left one: for 3 < 5, the 3 was pushed first and is passed as b.
    Finish(interpreter, 2, Compare(Operand(interpreter, 1), Operand(interpreter, 0), true));
}

void Greater(Interpreter& interpreter, Context&)
{
    Finish(interpreter, 2, Compare(Operand(interpreter, 1), Operand(interpreter, 0), false));
}

bool HasPoint(const JotValue* v)
{
    // The text form decides between integer and float: "2.5" has a point and "12" has none.
    // LooselyEqual and ToNumber both rely on this.
    JotNativeString text;
    v->toString(text);
    return std::strchr(text.c_str(), '.') != nullptr;
}

// The loose equality; the order of the operands matters where one is not a number.
bool LooselyEqual(JotValue* b, JotValue* a)
{
    // Placeholders are replaced before anything else, because the tests below go by type and by
    // undefinedness.
    a = Compared(a);
    b = Compared(b);
    if (Version7() && (a->IsUndefined() || b->IsUndefined()))
        return a->IsUndefined() && b->IsUndefined();
    // Values of different types are compared further only if both are primitive. An object beside
    // a string or number is therefore unequal without any conversion.
    if (!(IsPrimitive(a) && IsPrimitive(b)) && a->GetType() != b->GetType())
        return a->IsUndefined() && b->IsUndefined();
    if (a->IsUndefined() && b->IsUndefined())
        return true;
    if (IsInteger(a) && IsInteger(b))
        return a->toInteger() == b->toInteger();
    // Two floats must match exactly. The 0.001 margin applies only to the mixed pairs further
    // down.
    if (IsNumber(a) && IsNumber(b))
        return a->toNumber() == b->toNumber();
    if (IsString(a) && IsString(b))
        return SameText(a, b, false);
    // What arrives here is a mixed pair in which both sides read as numbers, such as 5 and "5", or
    // 0.5 and "0.5".
    if (!IsNotANumber(a) && !IsNotANumber(b)) {
        if (!IsInteger(a) && !IsInteger(b))
            return Near(b->toNumber(), a->toNumber());
        JotValue* integer = IsInteger(a) ? a : b;
        JotValue* other = integer == a ? b : a;
        // The integer is compared as a float only if the other side can have a fraction: 2 and
        // "2.5" compare as 2.0 and 2.5 and differ, while 5 and "5" compare as integers.
        if (IsNumber(other) || (IsString(other) && HasPoint(other)))
            return Near(float(integer->toInteger()), other->toNumber());
        return b->toInteger() == a->toInteger();
    }
    // At least one side is not a number here. With a string on top the other side is turned into
    // text, so 5 and "abc" compare as "5" and "abc".
    if (IsString(a) && !IsBoolean(b))
        return SameText(a, b, false);
    if (IsBoolean(a) && !IsString(b))
        return a->toInteger() == b->toInteger();
    // What remains, two arrays for example, is equal only if it is the very same object.
    return a == b;
}

void Equals2(Interpreter& interpreter, Context&)
{
    Finish(interpreter, 2, JotBoolean::Create(LooselyEqual(Operand(interpreter, 1), Operand(interpreter, 0))));
}

bool StrictlyEqual(JotValue* b, JotValue* a)
{
    a = Compared(a);
    b = Compared(b);
    if (Version7() && (a->IsUndefined() || b->IsUndefined()))
        return a->IsUndefined() && b->IsUndefined();
    // Integer and float count as one type here, so 2 and 2.0 are strictly equal, and a pair with a
    // float in it is compared with the 0.001 margin.
    const bool numericA = IsInteger(a) || IsNumber(a), numericB = IsInteger(b) || IsNumber(b);
    if (numericA && numericB) {
        if (IsInteger(a) && IsInteger(b))
            return a->toInteger() == b->toInteger();
        return Near(b->toNumber(), a->toNumber());
    }
    // The types are compared as stored, so 5 and "5" differ, and so do a plain string and a string
    // object.
    if (a->GetType() != b->GetType())
        return false;
    if (IsString(a) && IsString(b))
        return SameText(a, b, true);
    if (IsBoolean(a) && IsBoolean(b))
        return a->toInteger() == b->toInteger();
    return a == b;
}

void StrictEquals(Interpreter& interpreter, Context&)
{
    Finish(interpreter, 2, JotBoolean::Create(StrictlyEqual(Operand(interpreter, 1), Operand(interpreter, 0))));
}

// ---- Conversions --------------------------------------------------------------------------------------------

void ToNumber(Interpreter& interpreter, Context&)
{
    JotValue* v = Operand(interpreter, 0);
    // A value that is a number already is handed back as the result, so the very object just
    // popped is pushed again and no new one is made.
    if (IsInteger(v) || IsNumber(v)) {
        Finish(interpreter, 1, v);
        return;
    }
    JotValue* result = nullptr;
    // A boolean, an object or a non-numeric string becomes undefined. Text with a point becomes a
    // float and other numeric text an integer: "2.5" gives 2.5 and "12" gives the integer 12.
    if (!IsNotANumber(v) && !(Version7() && v->IsUndefined()))
        result = HasPoint(v) ? static_cast<JotValue*>(JotNumber::Create(v->toNumber()))
                             : static_cast<JotValue*>(JotInteger::Create(v->toInteger()));
    Finish(interpreter, 1, result);
}

void ToString(Interpreter& interpreter, Context&)
{
    JotValue* v = Operand(interpreter, 0);
    // A string is pushed back as it is, and a string object stays one.
    if (IsString(v)) {
        Finish(interpreter, 1, v);
        return;
    }
    JotNativeString text;
    if (Version7() && v->IsUndefined())
        text.Assign("undefined");
    else
        v->toString(text);
    Finish(interpreter, 1, JotString::Create(text));
}

void Step(Interpreter& interpreter, s32 delta)
{
    // Only integers stay integers; the string "5" incremented gives the float 6. Adding the delta
    // as unsigned wraps at the ends, and -1 becomes 4294967295, whose addition takes one away.
    JotValue* v = Operand(interpreter, 0);
    JotValue* result = nullptr;
    if (Version7() && v->IsUndefined())
        result = nullptr;
    else if (IsInteger(v))
        result = JotInteger::Create(s32(u32(v->toInteger()) + u32(delta)));
    else
        result = JotNumber::Create(v->toNumber() + float(delta));
    Finish(interpreter, 1, result);
}

void Increment(Interpreter& i, Context&) { Step(i, 1); }
void Decrement(Interpreter& i, Context&) { Step(i, -1); }

// ---- Bit operations -----------------------------------------------------------------------------------------

enum class Bits { kAnd, kOr, kXor, kLeft, kRight, kUnsignedRight };

// The count is taken modulo 64; counts of 32 and more shift every bit out.
s32 Shift(s32 value, s32 count, Bits op)
{
    // A count of 64 thus leaves the value as it is, and -1 becomes 63. The tests against 32 below
    // are needed because C++ leaves a shift by the full width or more undefined.
    const u32 n = u32(count) & 63u;
    switch (op) {
    // Shifting the unsigned form avoids trouble with negative values and lets the high bits drop
    // off.
    case Bits::kLeft: return n >= 32 ? 0 : s32(u32(value) << n);
    // The sign is carried in from the left: -8 shifted by 1 gives -4, and a count of 32 or more
    // leaves -1 for a negative value and 0 for others.
    case Bits::kRight: return n >= 32 ? (value < 0 ? -1 : 0) : (value >> n);
    default: return n >= 32 ? 0 : s32(u32(value) >> n);
    }
}

void RunBits(Interpreter& interpreter, Bits op)
{
    JotValue* a = Operand(interpreter, 0);
    JotValue* b = Operand(interpreter, 1);
    JotValue* result = nullptr;
    if (!(Version7() && (a->IsUndefined() || b->IsUndefined()))) {
        // The deeper operand is the value and the top one the shift count: for 1 << 4, x is 1 and
        // y is 4, which gives 16.
        const s32 x = b->toInteger(), y = a->toInteger();
        s32 r = 0;
        switch (op) {
        case Bits::kAnd: r = x & y; break;
        case Bits::kOr: r = x | y; break;
        case Bits::kXor: r = x ^ y; break;
        default: r = Shift(x, y, op); break;
        }
        result = JotInteger::Create(r);
    }
    Finish(interpreter, 2, result);
}

void BitAnd(Interpreter& i, Context&) { RunBits(i, Bits::kAnd); }
void BitOr(Interpreter& i, Context&) { RunBits(i, Bits::kOr); }
void BitXor(Interpreter& i, Context&) { RunBits(i, Bits::kXor); }
void BitLShift(Interpreter& i, Context&) { RunBits(i, Bits::kLeft); }
void BitRShift(Interpreter& i, Context&) { RunBits(i, Bits::kRight); }
void BitURShift(Interpreter& i, Context&) { RunBits(i, Bits::kUnsignedRight); }

// ---- Stack, registers and the constant pool -----------------------------------------------------------------

// Needs two values above the run's base; with fewer the stack stays as it is.
void StackSwap(Interpreter& interpreter, Context&)
{
    JotValueStack& values = interpreter.Values();
    if (values.Count() < interpreter.StackBase() + 2)
        return;
    JotValue* a = values.At(values.Count() - 1);
    JotValue* b = values.At(values.Count() - 2);
    // The pop could otherwise free a value that only the stack held. The references are dropped
    // once both pushes are done.
    a->AddRef(JOT_HERE);
    b->AddRef(JOT_HERE);
    values.Pop(2);
    // The former top goes back first and so ends up below.
    values.Push(a);
    values.Push(b);
    a->Release(JOT_HERE);
    b->Release(JOT_HERE);
}

void StoreRegister(Interpreter& interpreter, Context& context)
{
    const u32 n = EBE::Read32(Words(context, 1));
    // The value is read and not popped, so it stays on the stack for the actions that follow.
    JotScriptFunctionBase::SetRegisterValue(n, Operand(interpreter, 0));
}

void ConstantPool(Interpreter& interpreter, Context& context)
{
    // The first word is the number of entries and the second the address of the table of entries.
    // A zero address is kept as null, and JotConstantPoolEntry then answers undefined for every
    // index.
    const u8* words = Words(context, 2);
    const u32 count = EBE::Read32(words);
    const u32 items = EBE::Read32(words + 4);
    interpreter.SetConstantPool(count, items ? static_cast<const u8*>(FromAddr32(items)) : nullptr);
}

void WaitForFrame(Interpreter&, Context&) {}

// ---- Branches -----------------------------------------------------------------------------------------------

void Jump(Interpreter& interpreter, Context& context)
{
    const s32 offset = EBE::ReadS32(Words(context, 1));
    // The offset is signed and counts from behind the operand word, where Words has just put the
    // counter. With the word at 0x1004 and an offset of -16, the counter goes from 0x1008 to
    // 0x0FF8.
    context.pc += offset;
    // A loop comes through its branches on each turn, so the temporary list can be emptied while
    // it runs and not only after it.
    FlushWhenEmpty(interpreter);
}

void If(Interpreter& interpreter, Context& context)
{
    // The word is read before the condition is tested, so the counter passes it even when the
    // branch is not taken.
    const s32 offset = EBE::ReadS32(Words(context, 1));
    if (Operand(interpreter, 0)->toBoolean())
        context.pc += offset;
    PopOperands(interpreter, 1);
    // This follows the pop, since the condition itself would keep the stack from being empty.
    FlushWhenEmpty(interpreter);
}

// ---- Frames -------------------------------------------------------------------------------------------------

// What the frame actions act on: the override when it is an instance, else the target.
JotCIH* FrameSubject(Context& context)
{
    if (context.override && context.override->IsInstance())
        return static_cast<JotCIH*>(context.override);
    // Null is a valid answer: GoTo and TimelineOf both take it as nothing to act on.
    return context.target && context.target->IsInstance() ? context.target : nullptr;
}

void GoTo(JotCIH* instance, s32 frame, bool play)
{
    if (!TimelineOf(instance))
        return;
    // Running into another frame can drop the last reference to the instance, which is still used
    // after the jump.
    instance->AddRef(JOT_HERE);
    instance->GotoFrame(frame);
    // The timeline is fetched anew, as GotoFrame may have changed the instance's data. The flag is
    // set after the jump, so the caller's choice has the last word.
    if (JotTimelineInst* after = TimelineOf(instance)) {
        if (play)
            after->flags |= kJotTimelinePlaying;
        else
            after->flags &= ~kJotTimelinePlaying;
    }
    instance->Release(JOT_HERE);
}

void GotoFrame(Interpreter& interpreter, Context& context)
{
    const s32 frame = EBE::ReadS32(Words(context, 1));
    GoTo(FrameSubject(context), frame, false);
    FlushWhenEmpty(interpreter);
}

void GoToLabel(Interpreter&, Context& context)
{
    const JotNativeString label(TextAt(Words(context, 1)));
    JotCIH* subject = FrameSubject(context);
    JotTimelineInst* timeline = TimelineOf(subject);
    // A label that is not found gives a negative frame, and the timeline then keeps both its frame
    // and its playing state.
    const s32 frame = timeline ? JotTimeline::FindFrameLabel(timeline->character, label) : -1;
    if (frame >= 0)
        GoTo(subject, frame, false);
}

// The frame a frame value names: an integer as it is, a string as a label of the sprite or movie its path
// names; -1 for anything else.
s32 FrameOf(Interpreter& interpreter, Context& context, JotValue* value, JotCIH** labelled = nullptr)
{
    // The integer is not checked here and may be negative, so callers test for that as they do for
    // the -1 of a failed lookup.
    if (IsInteger(value))
        return value->toInteger();
    if (!IsString(value))
        return -1;
    JotNativeString path, last;
    value->toString(path);
    JotValue* object = nullptr;
    interpreter._resolvePath(context.target, context.override, path, &object, &last);
    JotTimelineInst* timeline = TimelineOf(object);
    if (!timeline)
        return -1;
    if (labelled)
        *labelled = static_cast<JotCIH*>(object);
    return JotTimeline::FindFrameLabel(timeline->character, last);
}

void GotoFrame2(Interpreter& interpreter, Context& context)
{
    // The word has to be read first to move the counter on. It tells whether the timeline plays
    // after the jump; GotoFrame and GoToLabel leave it stopped.
    const bool play = EBE::Read32(Words(context, 1)) != 0;
    JotValue* value = Operand(interpreter, 0);
    // FrameOf reads the value after the pop, which may have dropped the stack's only reference.
    value->AddRef(JOT_HERE);
    PopOperands(interpreter, 1);
    const s32 frame = FrameOf(interpreter, context, value);
    value->Release(JOT_HERE);
    if (frame >= 0)
        GoTo(FrameSubject(context), frame, play);
}

// Runs the actions of a frame of the run's target now.
void Call(Interpreter& interpreter, Context& context)
{
    JotValue* value = Operand(interpreter, 0);
    value->AddRef(JOT_HERE);
    PopOperands(interpreter, 1);
    const s32 frame = FrameOf(interpreter, context, value);
    value->Release(JOT_HERE);
    JotTimelineInst* timeline = TimelineOf(context.target);
    // The frame comes from the script, so both ends are checked: of ten frames, 0 to 9 can be run.
    // The timeline's current frame is not changed here.
    if (frame >= 0 && timeline && frame < JotTimeline::FrameCount(timeline->character))
        JotTimeline::RunFrameActionsNow(timeline->character, frame, context.target);
}

// ---- URLs ---------------------------------------------------------------------------------------------------

// Cuts a ".swf" ending (either case) off; answers whether the URL names a movie (or is empty).
bool MovieName(JotNativeString& url)
{
    const u32 n = url.Length();
    if (n == 0)
        return true;
    // A shorter text cannot hold the suffix, and the unsigned n - 4 below would wrap for it.
    if (n < 4)
        return false;
    const char* tail = url.c_str() + n - 4;
    const char* suffix = ".swf";
    for (u32 i = 0; i < 4; ++i) {
        const char c = (tail[i] >= 'A' && tail[i] <= 'Z') ? char(tail[i] - 'A' + 'a') : tail[i];
        if (c != suffix[i])
            return false;
    }
    // The shortened name is built apart and then assigned, so the text being read is not
    // overwritten on the way. "Intro.SWF" becomes "Intro"; a URL without the ending is left
    // unchanged.
    JotNativeString name;
    name.AppendN(url.c_str(), n - 4);
    url = name;
    return true;
}

void GetURL(Interpreter&, Context& context)
{
    const u8* words = Words(context, 2);
    const char* url = TextAt(words);
    const char* target = TextAt(words + 4);
    // The words have been read by now, so leaving here still continues at the next action.
    if (std::strlen(url) >= kUrlCapacity)
        return;   // refused: longer than any URL the player takes
    // Host commands are tested for before movie names, so a command that happens to end in ".swf"
    // is still sent to the host.
    if (JotActionInterpreter::IsFSCommand(url)) {
        JotActionInterpreter::SendFSCommand(url, target);
        return;
    }
    JotNativeString name(url);
    // A URL that names no movie does nothing here, whereas GetURL2 loads variables from it.
    if (MovieName(name))
        JotLinker::Load(name, JotNativeString(target));
}

void GetURL2(Interpreter& interpreter, Context& context)
{
    JotValue* targetValue = Operand(interpreter, 0);
    JotValue* urlValue = Operand(interpreter, 1);
    // Both values are used until the end of the function, long after their pop, and are released
    // in one place that every branch reaches.
    targetValue->AddRef(JOT_HERE);
    urlValue->AddRef(JOT_HERE);
    PopOperands(interpreter, 2);
    JotNativeString url, target;
    urlValue->toString(url);
    targetValue->toString(target);
    if (url.Length() >= kUrlCapacity) {
        // refused: longer than any URL the player takes
    } else if (JotActionInterpreter::IsFSCommand(url.c_str())) {
        JotActionInterpreter::SendFSCommand(url.c_str(), target.c_str());
    } else {
        JotNativeString name(url);
        if (!MovieName(name)) {
            // A string is looked up as a variable from the target, without the override; any other
            // value is passed on as the object that receives the variables.
            JotValue* object = IsString(targetValue)
                                   ? interpreter._getVariable(context.target, nullptr, target, 1, 1, 0)
                                   : targetValue;
            interpreter._loadVariables(object, context.override, urlValue);
        } else {
            JotValue* object = interpreter._toTargetObject(context.target, context.override, targetValue);
            // When the target designates an instance, its dot path replaces the text. Otherwise
            // the loader gets the text as the script gave it.
            if (object && object->IsInstance())
                interpreter._getDotPath(static_cast<JotCIH*>(object), target);
            JotLinker::Load(name, target);
        }
    }
    targetValue->Release(JOT_HERE);
    urlValue->Release(JOT_HERE);
}

// ---- Targets ------------------------------------------------------------------------------------------------

void TargetPath(Interpreter& interpreter, Context& context)
{
    // An instance gives its dot path, another object a default string, and a value that leads to
    // no object gives undefined.
    JotValue* object = interpreter._toTargetObject(context.target, context.override, Operand(interpreter, 0));
    JotValue* result = nullptr;
    if (object && object->IsInstance()) {
        JotNativeString path;
        interpreter._getDotPath(static_cast<JotCIH*>(object), path);
        result = JotString::Create(path);
    } else if (object) {
        result = JotString::Create();
    }
    Finish(interpreter, 1, result);
}

void SetTarget(Interpreter& interpreter, Context& context)
{
    const char* path = TextAt(Words(context, 1));
    JotValue* next = nullptr;
    if (path[0] == '.' || path[0] == '/') {
        JotCIH* at = context.target;
        const char* s = path;
        // The test for a parent stops the climb at the topmost instance, so surplus steps leave
        // the result there and not at null.
        while (at && std::strncmp(s, "..", 2) == 0 && at->Parent()) {
            at = at->Parent();
            s += 2;   // only leading ".." steps count: "../.." goes up once
        }
        next = at;
    } else if (path[0] != 0) {
        // The path is resolved from the target without the present override, unlike in SetTarget2.
        // An empty path leaves next null and so clears the override.
        next = interpreter._resolveTarget(context.target, nullptr, JotNativeString(path));
    }
    // The new reference comes before the release, since the override may be set to the object it
    // already holds.
    if (next)
        next->AddRef(JOT_HERE);
    if (context.override)
        context.override->Release(JOT_HERE);
    context.override = next;
    context.overrideEnd = nullptr;
}

void Enumerate(Interpreter& interpreter, Context& context)
{
    interpreter._doEnumerate(context.target, context.override);
}

}   // namespace jotactions2

JotValue* JotConstantPoolEntry(JotActionInterpreter& interpreter, u32 index)
{
    // The answer is never null: without a pool, with an index at or beyond the count, or for a
    // zero entry it is the undefined value.
    const u8* items = interpreter.ConstantPoolItems();
    if (!items || index >= interpreter.ConstantPoolCount())
        return JotUndefined();
    // Entries are 32-bit addresses, so entry 3 is read at byte 12 of the table.
    const u32 address = EBE::Read32(items + 4 * index);
    return address ? static_cast<JotValue*>(FromAddr32(address)) : JotUndefined();
}

// The table below installs jothot's own Add2, Less2 and If. These three make the full forms of
// this namespace reachable under jothot names.
void jothot::Add2Full(Interpreter& interpreter, Context& context) { jotactions2::Add2(interpreter, context); }
void jothot::Less2Full(Interpreter& interpreter, Context& context) { jotactions2::Less2(interpreter, context); }
void jothot::IfFull(Interpreter& interpreter, Context& context) { jotactions2::If(interpreter, context); }

void JotInstallUpperActions()
{
    using namespace jotactions2;
    // A handler that calls Words must be bound to an opcode whose operand words are in the stream,
    // and with the same number of them, or the program counter loses its place.
    const std::pair<u8, JotActionInterpreter::Handler> handlers[] = {
        {0x45, TargetPath}, {0x46, Enumerate}, {0x47, jothot::Add2}, {0x48, jothot::Less2}, {0x49, Equals2},
        {0x4A, ToNumber}, {0x4B, ToString}, {0x4C, jothot::PushDuplicate}, {0x4D, StackSwap}, {0x50, Increment},
        {0x51, Decrement}, {0x55, Enumerate}, {0x60, BitAnd}, {0x61, BitOr}, {0x62, BitXor},
        {0x63, BitLShift}, {0x64, BitRShift}, {0x65, BitURShift}, {0x66, StrictEquals}, {0x67, Greater},
        {0x81, GotoFrame}, {0x83, GetURL}, {0x87, StoreRegister}, {0x88, ConstantPool}, {0x8A, WaitForFrame},
        {0x8B, SetTarget}, {0x8C, GoToLabel}, {0x99, Jump}, {0x9A, GetURL2}, {0x9D, jothot::If},
        {0x9E, Call}, {0x9F, GotoFrame2},
    };
    for (const auto& h : handlers)
        JotActionInterpreter::SetHandler(h.first, h.second);
}
