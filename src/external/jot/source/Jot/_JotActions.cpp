// The actions without operands in the stream: arithmetic and comparison, the string actions, the variable
// and property actions, cloning and dragging instances, the timeline actions, tracing, random numbers, the
// clock and the type of a value.
//
// Each reads its operands from the top of the value stack (a the top, b below it, c below that), then pops
// them, then pushes its result. Reads below the current run's base read undefined, and pops never go below
// it, so that a body cannot take its caller's values. Under script version 7 the actions that follow the
// undefined rule yield undefined when any operand is undefined.
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotActionOperands.h"
#include "JotAnimation.h"
#include "JotArray.h"
#include "JotCIH.h"
#include "JotHotActions.h"
#include "JotCharacterInst.h"
#include "JotDisplayList.h"
#include "JotNativeHash.h"
#include "JotObject/JotScriptFunction.h"
#include "JotPrimitive.h"
#include "JotRandom.h"
#include "JotString.h"
#include "JotValue.h"

namespace jotactions {

using Interpreter = JotActionInterpreter;
using Context = JotActionInterpreter::LocalContextT;

// Keeps the operands alive while they are popped and the result pushed.
struct Held {
    JotValue* value;
    // The pointer is dereferenced unchecked, so it must not be null. The reference lasts to the
    // end of the enclosing scope, which in the handlers below comes after their pops.
    explicit Held(JotValue* v) : value(v) { value->AddRef(JOT_HERE); }
    ~Held() { value->Release(JOT_HERE); }
    // A copy would release the same reference a second time.
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// Pops n operands and pushes the result (undefined for null).
void FinishSlow(Interpreter& interpreter, u32 n, JotValue* result)
{
    // The result can be one of the operands about to be popped, held by nothing but its stack
    // slot. The extra reference carries it over the pop until the push has taken its own.
    if (result)
        result->AddRef(JOT_HERE);
    PopOperands(interpreter, n);
    interpreter.Push(result ? result : JotUndefined());
    if (result)
        result->Release(JOT_HERE);
}

// The undefined rule hangs on this exact match. Under any other version, the actions that follow
// the rule leave undefined operands to toNumber, toInteger and toString.
bool Version7() { return JotGetScriptVersion() == 7; }

void FlushWhenEmpty(Interpreter& interpreter)
{
    // The count is that of the whole stack, not of the part above the current run's base. A
    // function body whose caller still has values on the stack therefore flushes nothing, even
    // when its own part is empty.
    if (interpreter.Values().Count() == 0 && gJotTempList && gJotTempList->Count() != 0)
        gJotTempList->Flush();
}
// Callers read the value with toInteger straight after this test, so it asks for the type and for
// a defined value. IsStringLike below goes by the type alone.
bool IsInteger(const JotValue* v) { return v->GetType() == kJotTypeInteger && v->IsDefined(); }
bool IsStringLike(const JotValue* v) { return v->GetType() == kJotTypeString || v->GetType() == kJotTypeStringObject; }

// The string form, with undefined read as "undefined" under version 7.
void TextOf(JotValue* value, JotNativeString& out)
{
    if (Version7() && value->IsUndefined())
        out.Assign("undefined");
    else
        value->toString(out);
}

// ---- Arithmetic and comparison -------------------------------------------------------------------------------

enum class Arithmetic { kAdd, kSubtract, kMultiply, kDivide, kModulo };

// The left operand was pushed first and so lies below the right one: for 10 - 3, b is 10 and a is
// 3, and x - y gives 7. Two integers stay integers for add, subtract and multiply; other pairs,
// and each division and modulo, are worked in float.
void RunArithmetic(Interpreter& interpreter, Arithmetic op)
{
    JotValue* a = Operand(interpreter, 0);
    JotValue* b = Operand(interpreter, 1);
    // Stays null where there is no answer, which is how the handlers ask for undefined as the
    // result.
    JotValue* result = nullptr;
    if (Version7() && (a->IsUndefined() || b->IsUndefined())) {
        result = nullptr;
    } else if (IsInteger(a) && IsInteger(b) && op <= Arithmetic::kMultiply) {
        // Unsigned arithmetic wraps, where signed overflow would be undefined behaviour in C++:
        // 2147483647 + 1 comes out as -2147483648. The test against kMultiply above depends on the
        // order of the enum's members, so a new operator has to be placed with that in mind.
        const u32 x = u32(b->toInteger()), y = u32(a->toInteger());
        const u32 r = op == Arithmetic::kAdd ? x + y : op == Arithmetic::kSubtract ? x - y : x * y;
        result = JotInteger::Create(s32(r));
    } else {
        // Two integers come here for division and modulo, so 7 / 2 gives 3.5. A float holds every
        // integer only up to 16777216; 16777217 / 1 gives 16777216.
        const float x = b->toNumber(), y = a->toNumber();
        switch (op) {
        case Arithmetic::kAdd: result = JotNumber::Create(y + x); break;
        case Arithmetic::kSubtract: result = JotNumber::Create(x - y); break;
        case Arithmetic::kMultiply: result = JotNumber::Create(x * y); break;
        // A zero divisor, negative zero included, yields undefined under each script version and
        // not an infinity.
        case Arithmetic::kDivide: result = y == 0.0f ? nullptr : JotNumber::Create(x / y); break;
        // fmod keeps the sign of the dividend: -7 modulo 3 is -1.
        case Arithmetic::kModulo: result = y == 0.0f ? nullptr : JotNumber::Create(std::fmod(x, y)); break;
        }
    }
    Finish(interpreter, 2, result);
}

// These wrappers only give RunArithmetic the signature the handler table takes. The context goes
// unused because both operands come from the stack.
void Add(Interpreter& i, Context&) { RunArithmetic(i, Arithmetic::kAdd); }
void Subtract(Interpreter& i, Context&) { RunArithmetic(i, Arithmetic::kSubtract); }
void Multiply(Interpreter& i, Context&) { RunArithmetic(i, Arithmetic::kMultiply); }
void Divide(Interpreter& i, Context&) { RunArithmetic(i, Arithmetic::kDivide); }
void Modulo(Interpreter& i, Context&) { RunArithmetic(i, Arithmetic::kModulo); }

enum class Comparison { kEquals, kLess, kAnd, kOr };

// The operands lie as in RunArithmetic, x being the deeper one, so kLess answers b < a: for 3 < 5,
// b is 3 and a is 5.
void RunComparison(Interpreter& interpreter, Comparison op)
{
    JotValue* a = Operand(interpreter, 0);
    JotValue* b = Operand(interpreter, 1);
    // And and Or fall under the rule too: under version 7 a true value or undefined is undefined,
    // although one operand would settle it.
    if (Version7() && (a->IsUndefined() || b->IsUndefined())) {
        Finish(interpreter, 2, nullptr);
        return;
    }
    bool r;
    if (IsInteger(a) && IsInteger(b)) {
        const s32 x = b->toInteger(), y = a->toInteger();
        r = op == Comparison::kEquals ? x == y : op == Comparison::kLess ? x < y
          : op == Comparison::kAnd    ? (x != 0 && y != 0) : (x != 0 || y != 0);
    } else {
        const float x = b->toNumber(), y = a->toNumber();
        // Equality allows a difference below 0.001 while less-than has no such margin: 1.0 equals
        // 1.0005 and is also less than it. A NaN operand makes both of these false.
        r = op == Comparison::kEquals ? std::fabs(y - x) < 0.001f : op == Comparison::kLess ? x < y
          : op == Comparison::kAnd    ? (x != 0.0f && y != 0.0f) : (x != 0.0f || y != 0.0f);
    }
    Finish(interpreter, 2, JotBoolean::Create(r));
}

void Equals(Interpreter& i, Context&) { RunComparison(i, Comparison::kEquals); }
void Less(Interpreter& i, Context&) { RunComparison(i, Comparison::kLess); }
void And(Interpreter& i, Context&) { RunComparison(i, Comparison::kAnd); }
void Or(Interpreter& i, Context&) { RunComparison(i, Comparison::kOr); }

void Not(Interpreter& interpreter, Context&)
{
    // There is no undefined check here. The operand goes through toBoolean under each script
    // version, so the result is a boolean.
    Finish(interpreter, 1, JotBoolean::Create(!Operand(interpreter, 0)->toBoolean()));
}

void ToInteger(Interpreter& interpreter, Context&)
{
    JotValue* a = Operand(interpreter, 0);
    // Outside version 7 an undefined operand is converted like the rest and yields an integer.
    Finish(interpreter, 1, Version7() && a->IsUndefined() ? nullptr : JotInteger::Create(a->toInteger()));
}

// ---- Strings ------------------------------------------------------------------------------------------------

void StringEquals(Interpreter& interpreter, Context&)
{
    JotValue* a = Operand(interpreter, 0);
    JotValue* b = Operand(interpreter, 1);
    if (Version7() && (a->IsUndefined() || b->IsUndefined())) {
        // Two undefined operands are equal, but one alone leaves the comparison without an answer:
        // the result is then undefined and not false.
        Finish(interpreter, 2, a->IsUndefined() && b->IsUndefined() ? JotBoolean::Create(true) : nullptr);
        return;
    }
    JotNativeString x, y;
    b->toString(x);
    a->toString(y);
    // The lengths are compared first so that memcmp reads no further than either text reaches. It
    // compares bytes, so upper and lower case differ.
    const bool same = x.Length() == y.Length() && std::memcmp(x.c_str(), y.c_str(), x.Length()) == 0;
    Finish(interpreter, 2, JotBoolean::Create(same));
}

void StringLength(Interpreter& interpreter, Context&)
{
    JotNativeString text;
    // The length is that of whatever text toString gives, for an undefined operand as well and
    // under version 7 too.
    Operand(interpreter, 0)->toString(text);
    Finish(interpreter, 1, JotInteger::Create(s32(text.Length())));
}

void StringExtract(Interpreter& interpreter, Context&)
{
    // The count is on top, the start below it and the text deepest. For "hello" with start 2 and
    // count 3, start becomes 1 and the part is "ell".
    JotNativeString text;
    Operand(interpreter, 2)->toString(text);
    const s32 length = s32(text.Length());
    // 1-based; the step back wraps as 32-bit arithmetic does (the lowest integer becomes the highest).
    s32 start = s32(u32(Operand(interpreter, 1)->toInteger()) - 1u);
    // A start of 0 has become -1 and is raised to the first character. The lowest integer has
    // wrapped to a large positive number, which the next test cuts to the length, leaving an empty
    // part.
    if (start < 0)
        start = 0;
    if (start > length)
        start = length;
    s32 count = Operand(interpreter, 0)->toInteger();
    // With start between 0 and length, length - start can neither overflow nor be negative,
    // whereas start + count could overflow. A negative count means the rest of the text: "hello"
    // from 2 with count -1 or 10 gives "ello".
    if (count < 0 || count > length - start)
        count = length - start;
    JotNativeString part;
    part.AppendN(text.c_str() + start, u32(count));
    Finish(interpreter, 3, JotString::Create(part));
}

void StringAdd(Interpreter& interpreter, Context&)
{
    JotNativeString left, right;
    // The deeper operand is the left half: pushing "ab" and then "cd" gives "abcd".
    TextOf(Operand(interpreter, 1), left);
    TextOf(Operand(interpreter, 0), right);
    left.Append(right);
    Finish(interpreter, 2, JotString::Create(left));
}

void AsciiToChar(Interpreter& interpreter, Context&)
{
    JotValue* a = Operand(interpreter, 0);
    JotValue* result = nullptr;
    // An undefined operand gives undefined under each script version, not just under 7.
    if (a->IsDefined()) {
        // Only the low 8 bits count: 321 is 0x141, which leaves 0x41, the letter A.
        const char text[2] = {char(u8(a->toInteger())), 0};
        result = JotString::Create(text);
    }
    Finish(interpreter, 1, result);
}

// ---- Stack, variables and properties ------------------------------------------------------------------------

void GetVariable(Interpreter& interpreter, Context& context)
{
    JotValue* a = Operand(interpreter, 0);
    // Returning early keeps the stack balanced: the action takes one value and leaves one, and
    // here the operand serves as both.
    if (a->IsUndefined())
        return;   // undefined stays as the result
    Held name(a);
    JotNativeString text;
    a->toString(text);
    JotValue* result = interpreter._getVariable(context.target, context.override, text, 1, 1, 0);
    Finish(interpreter, 1, result);
}

void SetVariable(Interpreter& interpreter, Context& context)
{
    // Both operands stay referenced until the function ends, so they outlive the flush of the
    // temporary list below as well as the pops.
    Held value(Operand(interpreter, 0));
    Held name(Operand(interpreter, 1));
    JotNativeString text;
    name.value->toString(text);
    interpreter._setVariable(context.target, context.override, text, value.value, 1, 1, 0);
    PopOperands(interpreter, 2);
    // The flush has to follow the pops, because the two operands keep the count above zero until
    // then.
    if (interpreter.Values().Count() == 0 && gJotTempList)
        gJotTempList->Flush();
}

// The property number in a script is the index into this table, so the order is fixed: 0 is "_x",
// 13 is "_name" and 21 is "_ymouse". A name put in between would shift the numbers of those after
// it.
const char* const kPropertyNames[] = {
    "_x", "_y", "_xscale", "_yscale", "_currentframe", "_totalframes", "_alpha", "_visible", "_width",
    "_height", "_rotation", "_target", "_framesloaded", "_name", "_droptarget", "_url", "_highquality",
    "_focusrect", "_soundbuftime", "_quality", "_xmouse", "_ymouse",
};

const char* PropertyName(JotValue* number)
{
    // The number comes from the script, so both ends are checked. With 22 names, 0 to 21 are
    // valid; -1 or 22 gives null, which both property actions treat as no property.
    const s32 n = number->toInteger();
    return n >= 0 && n < s32(std::size(kPropertyNames)) ? kPropertyNames[n] : nullptr;
}

void GetPropertyAction(Interpreter& interpreter, Context& context)
{
    // The number is on top and the target below it. The name points into the static table, so it
    // does not depend on the operand staying alive.
    const char* name = PropertyName(Operand(interpreter, 0));
    JotValue* object = interpreter._toTargetObject(context.target, context.override, Operand(interpreter, 1));
    JotValue* result = nullptr;
    // An unknown number or a target that resolves to nothing skips the lookup and gives undefined;
    // the two operands are popped either way.
    if (name && object)
        result = interpreter._getVariable(object, context.override, JotNativeString(name), 1, 1, 0);
    Finish(interpreter, 2, result);
}

void SetPropertyAction(Interpreter& interpreter, Context& context)
{
    // The value is on top, then the number, then the target. The value stays referenced beyond the
    // pops, and all three operands go even when nothing could be set.
    Held value(Operand(interpreter, 0));
    const char* name = PropertyName(Operand(interpreter, 1));
    JotValue* object = interpreter._toTargetObject(context.target, context.override, Operand(interpreter, 2));
    if (name && object)
        interpreter._setVariable(object, context.override, JotNativeString(name), value.value, 1, 1, 0);
    PopOperands(interpreter, 3);
}

// Removes a member or variable: the assignment of nothing.
void Delete(Interpreter& interpreter, Context& context)
{
    // The name is on top and the object below it. If b is no object, nothing is assigned.
    JotValue* b = Operand(interpreter, 1);
    if (b->IsObject()) {
        JotNativeString name;
        Operand(interpreter, 0)->toString(name);
        interpreter._setVariable(b, context.override, name, nullptr, 1, 1, 0);
    }
    // The 1 is pushed whether or not anything was removed, so a script cannot learn the outcome
    // from it.
    Finish(interpreter, 2, JotInteger::Create(1));
}

void Delete2(Interpreter& interpreter, Context& context)
{
    JotNativeString name;
    Operand(interpreter, 0)->toString(name);
    // This works as Delete does, but with no object operand: the name is sought from the run's
    // target and override.
    interpreter._setVariable(context.target, context.override, name, nullptr, 1, 1, 0);
    Finish(interpreter, 1, JotInteger::Create(1));
}

void DefineLocal(Interpreter& interpreter, Context& context)
{
    Held value(Operand(interpreter, 0));
    JotNativeString name;
    Operand(interpreter, 1)->toString(name);
    // Within a script function the name becomes a local of that function and the target is not
    // touched. Outside one it is set from the target, with 0 where SetVariable passes 1 as the
    // first of the three flags.
    if (JotScriptFunctionBase* function = JotAsScriptFunction(interpreter.CurrentFunction()))
        function->SetLocal(name, value.value);
    else
        interpreter._setVariable(context.target, context.override, name, value.value, 0, 1, 0);
    PopOperands(interpreter, 2);
}

void DefineLocal2(Interpreter& interpreter, Context& context)
{
    JotNativeString name;
    Operand(interpreter, 0)->toString(name);
    if (JotScriptFunctionBase* function = JotAsScriptFunction(interpreter.CurrentFunction())) {
        // An existing local keeps its value, so declaring a name again does not clear what was
        // assigned to it.
        if (!function->FindLocal(name))
            function->SetLocal(name, JotUndefined());
    } else if (interpreter._getVariable(context.target, context.override, name, 0, 1, 0)->IsUndefined()) {
        // Outside a function a variable that already holds something is kept in the same way. One
        // that exists and holds undefined is written again, which changes no value.
        interpreter._setVariable(context.target, context.override, name, JotUndefined(), 0, 1, 0);
    }
    PopOperands(interpreter, 1);
}

// new NAME (arguments): the object takes the stack's reference in place of the creation's.
void NewObject(Interpreter& interpreter, Context& context)
{
    JotNativeString name;
    Operand(interpreter, 0)->toString(name);
    const s32 count = Operand(interpreter, 1)->toInteger();
    // The name and the count go before the creation, so that the arguments lie on top of the stack
    // when _createObject is told how many there are. A negative count is taken as none.
    PopOperands(interpreter, 2);
    JotValue* object = interpreter._createObject(context.target, context.override, name,
                                                 count > 0 ? u32(count) : 0, true);
    // The push comes before the release, since dropping the creation's reference first could
    // destroy the object. The undefined value pushed in place of a failed creation is not
    // released, as no reference to it was taken here.
    interpreter.Push(object ? object : JotUndefined());
    if (object)
        object->Release(JOT_HERE);
}

// An object of n name and value pairs (the value on top of its name).
void InitObject(Interpreter& interpreter, Context& context)
{
    s32 n = Operand(interpreter, 0)->toInteger();
    // With the count gone, Operand 0 is the value of the topmost pair and Operand 1 its name.
    PopOperands(interpreter, 1);
    const u32 above = interpreter.Values().Count() - interpreter.StackBase();
    if (n < 0)
        n = 0;
    // With n = 5 and six values above the base, three pairs are read. The bound also keeps a huge
    // count from a script from driving the loop over values that are not there.
    const u32 pairs = u32(n) <= above / 2 ? u32(n) : above / 2;   // missing pairs name nothing
    // The object is made while the pairs are still on the stack, which keeps their values alive
    // until the members have been set.
    JotValue* object = interpreter._createObject(context.target, context.override, JotNativeString("object"), 0, true);
    if (object)
        if (JotNativeHash* members = object->GetNativeHash())
            for (u32 k = 0; k < pairs; ++k) {
                // Pair k has its value at 2k and its name at 2k + 1, so k = 1 reads the name at 3
                // and the value at 2. The loop goes from the top down, so the pair pushed first is
                // set last.
                JotNativeString name;
                Operand(interpreter, 2 * k + 1)->toString(name);
                members->Set(name, Operand(interpreter, 2 * k));
            }
    // The pop uses the script's own count and not the bounded one, leaving it to PopOperands to
    // stop at the base. The doubling cannot wrap: the highest n, 2147483647, gives 4294967294.
    PopOperands(interpreter, 2 * u32(n));
    interpreter.Push(object ? object : JotUndefined());
    if (object)
        object->Release(JOT_HERE);
}

// An array of the n values below the count, the first on top. Values missing below the run's base read
// undefined and nothing is popped then; no more than the array's bound of elements is stored.
void InitArray(Interpreter& interpreter, Context&)
{
    const s32 n = Operand(interpreter, 0)->toInteger();
    PopOperands(interpreter, 1);
    JotArray* array = JotArray::Create();
    // A negative count stores and pops nothing and gives an empty array. A count above the bound
    // stores as many as the bound allows, yet the pop below still takes n. With 3, 2, 1 pushed and
    // then the count 3, element 0 is 1.
    const s32 stored = n < kJotArrayMaxElements ? n : kJotArrayMaxElements;
    for (s32 i = 0; i < stored; ++i)
        array->SetAt(i, Operand(interpreter, u32(i)));
    if (n > 0)
        PopOperands(interpreter, u32(n));
    interpreter.Push(array);
}

// ---- Targets ------------------------------------------------------------------------------------------------

void SetTarget2(Interpreter& interpreter, Context& context)
{
    JotNativeString path;
    Operand(interpreter, 0)->toString(path);
    JotValue* next = nullptr;
    // An empty path leaves next null, which ends the redirection.
    if (!path.IsEmpty())
        next = interpreter._resolveTarget(context.target, context.override, path);   // none clears it
    // The new reference is taken before the old one is dropped: both may be the same object, and
    // releasing first could destroy it.
    if (next)
        next->AddRef(JOT_HERE);
    if (context.override)
        context.override->Release(JOT_HERE);
    context.override = next;
    context.overrideEnd = nullptr;
    PopOperands(interpreter, 1);
}

void RemoveSprite(Interpreter& interpreter, Context& context)
{
    JotValue* a = Operand(interpreter, 0);
    // An undefined operand is not resolved at all, so it removes nothing.
    JotValue* object = a->IsDefined() ? interpreter._toTargetObject(context.target, context.override, a) : nullptr;
    if (object && object->IsInstance()) {
        JotCIH* instance = static_cast<JotCIH*>(object);
        JotCIH* parent = instance->Parent();
        // An instance is removed through the display list of its parent. One without a parent, or
        // whose parent has no data or no list, stays where it is, and the operand is popped all
        // the same.
        if (JotDisplayList* list = parent && parent->Data() ? parent->Data()->DisplayList() : nullptr)
            list->RemoveInstance(instance);
    }
    PopOperands(interpreter, 1);
}

// Duplicates the instance c designates at the depth a (stored depth) under the name b.
void CloneSprite(Interpreter& interpreter, Context& context)
{
    JotNativeString name;
    Operand(interpreter, 1)->toString(name);
    const s32 depth = Operand(interpreter, 0)->toInteger();
    // The copy is not pushed: the action takes three operands and leaves no result.
    interpreter._cloneInstance(context.target, context.override, Operand(interpreter, 2), name, depth, nullptr);
    PopOperands(interpreter, 3);
}

// ---- Dragging -----------------------------------------------------------------------------------------------

// a designates the instance (a string as a variable path); a lock b that is no integer keeps the grab
// offset, an integer pins the instance to the pointer; an integer c says that the four entries below give
// the constraint rectangle (left deepest).
void StartDragMovie(Interpreter& interpreter, Context& context)
{
    JotValue* a = Operand(interpreter, 0);
    JotValue* instance = a;
    // A string is looked up as a variable; any other value is taken as the instance itself.
    if (IsStringLike(a)) {
        JotNativeString path;
        a->toString(path);
        instance = interpreter._getVariable(context.target, context.override, path, 1, 1, 0);
    }
    // This is settled before anything is popped, because it also decides how many entries go at
    // the end: 3, or 7 with the rectangle.
    const bool constrained = Operand(interpreter, 2)->GetType() == kJotTypeInteger;
    if (JotAnimationPoolData* player = JotGetPlayerObject()) {
        player->SetDragTarget(instance);
        JotDragRecord drag;
        // The offset is the pointer's position less the matrix entries 4 and 5: with the pointer
        // at x 120 and m[4] at 100, offsetX is 20. When the lock is an integer, or the value is no
        // instance, the record keeps its initial offsets.
        if (Operand(interpreter, 1)->GetType() != kJotTypeInteger && instance->IsInstance()) {
            const float* m = static_cast<JotCIH*>(instance)->Matrix();
            drag.offsetX = float(player->PointerX()) - m[4];
            drag.offsetY = float(player->PointerY()) - m[5];
        }
        if (constrained) {
            // The rectangle was pushed as left, top, right, bottom ahead of the three operands, so
            // its depths run from 6 down to 3.
            drag.left = Operand(interpreter, 6)->toNumber();
            drag.top = Operand(interpreter, 5)->toNumber();
            drag.right = Operand(interpreter, 4)->toNumber();
            drag.bottom = Operand(interpreter, 3)->toNumber();
        }
        // The record is replaced whole, so no offset or rectangle of an earlier drag carries over
        // into this one.
        player->Drag() = drag;
    }
    PopOperands(interpreter, constrained ? 7 : 3);
}

void StopDragMovie(Interpreter&, Context&)
{
    // The drag record is left as it was; StartDragMovie overwrites it at the next drag.
    if (JotAnimationPoolData* player = JotGetPlayerObject())
        player->SetDragTarget(nullptr);
}

// ---- Timelines ----------------------------------------------------------------------------------------------

JotTimelineInst* TimelineOf(JotValue* value)
{
    // Null is accepted, so callers can pass the result of a lookup straight in.
    if (!value || !value->IsInstance())
        return nullptr;
    JotCIH* instance = static_cast<JotCIH*>(value);
    const u32 type = instance->GetType();
    // The type test is what makes the cast below valid, and an instance without data has no
    // timeline to give.
    if ((type != kJotTypeSprite && type != kJotTypeMovie) || !instance->Data())
        return nullptr;
    return static_cast<JotTimelineInst*>(instance->Data());
}

void Step(Context& context, s32 delta)
{
    JotTimelineInst* timeline = TimelineOf(context.target);
    if (!timeline)
        return;
    // The frame is relative to the current one and its range is not checked here: from frame 0 a
    // step of -1 asks GotoFrame for frame -1.
    context.target->GotoFrame(timeline->currentFrame + delta);
    // The timeline is fetched again because going to a frame may change the instance's data, so
    // the pointer from before is not used afterwards. Stepping also stops playback.
    if (JotTimelineInst* after = TimelineOf(context.target))
        after->flags &= ~kJotTimelinePlaying;
}

void NextFrame(Interpreter&, Context& context) { Step(context, 1); }
void PrevFrame(Interpreter&, Context& context) { Step(context, -1); }

void Play(Interpreter&, Context& context)
{
    // These conditions concern the target even when an override is set: without a defined target
    // nothing starts, whatever the override is.
    if (!context.target || !context.target->IsDefined() || context.target->GetType() == kJotTypeLevelPlaceholder)
        return;
    JotValue* subject = context.override && context.override->IsInstance() ? context.override : context.target;
    if (JotTimelineInst* timeline = TimelineOf(subject))
        timeline->flags |= kJotTimelinePlaying;
}

void Stop(Interpreter&, Context& context)
{
    if (JotTimelineInst* timeline = TimelineOf(context.target))
        timeline->flags &= ~kJotTimelinePlaying;
}

// The stack is the same before and after an opcode bound to this.
void Nothing(Interpreter&, Context&) {}

// ---- Tracing, random numbers, the clock and types ------------------------------------------------------------

void Trace(Interpreter& interpreter, Context&)
{
    JotNativeString text;
    TextOf(Operand(interpreter, 0), text);
    JotNativeString line("JotTrace: ");
    line.Append(text);
    line.Append("\n");
    // The text is passed as an argument to "%s", so a percent sign in it is printed and not read
    // as a format. Without a callback the line is dropped, but the operand is still popped.
    if (gJotCallbacks.Trace)
        gJotCallbacks.Trace("%s", line.c_str());
    PopOperands(interpreter, 1);
}

void RandomNumber(Interpreter& interpreter, Context&)
{
    JotValue* a = Operand(interpreter, 0);
    // An undefined maximum gives 0 without drawing a number, so the generator's sequence does not
    // move on.
    s32 r = 0;
    if (a->IsDefined()) {
        const u32 maximum = u32(a->toInteger());
        const u32 next = JotPlayerRandom().Next();
        // A maximum of 6 and a drawn 20 give 2, so results run from 0 to 5. Zero would divide by
        // zero and gives the whole drawn number instead. A negative maximum becomes a large
        // unsigned one, -1 being 4294967295, so there the result can be negative.
        r = s32(maximum ? next % maximum : next);
    }
    Finish(interpreter, 1, JotInteger::Create(r));
}

void GetTime(Interpreter& interpreter, Context&)
{
    // The action takes no operand and leaves one value. A clock reading above 2147483647 comes out
    // negative through the cast.
    interpreter.Push(JotInteger::Create(s32(JotGetClock())));
}

const char* TypeName(const JotValue* value)
{
    switch (value->GetType()) {
    case kJotTypeInteger:
    case kJotTypeNumber: return "number";
    case kJotTypeBoolean: return "boolean";
    case kJotTypeString:
    case kJotTypeStringObject: return "string";
    case kJotTypeObject:
    case kJotTypeArray: return "object";
    case kJotTypeSprite:
    // A sprite or movie value that is not defined reads "undefined", as do the shape, button, text
    // and morph types below. Numbers, strings and functions are named by their type alone.
    case kJotTypeMovie: return value->IsDefined() ? "movieclip" : "undefined";
    case kJotTypeLevelPlaceholder: return "undefined";
    case kJotTypeShape:
    case kJotTypeButton:
    case kJotTypeTextField:
    case kJotTypeStaticText:
    case kJotTypeMorph: return value->IsDefined() ? "object" : "undefined";
    case kJotTypeUndefined: return "undefined";
    case kJotTypeNativeFunction:
    case kJotTypeFunction:
    case kJotTypeFunction2:
    case kJotTypeFunction3: return "function";
    // An empty name and not null, so that TypeOf has a valid text to build its string from.
    default: return "";
    }
}

void TypeOf(Interpreter& interpreter, Context&)
{
    Finish(interpreter, 1, JotString::Create(TypeName(Operand(interpreter, 0))));
}

// This only raises the flag; the value returned is whatever the body has left on the stack.
void Return(Interpreter&, Context& context) { context.returnFlag = 1; }

// Calls the function a names (a path when it is a string, the first element when it is an array) with the
// integer of b arguments below them; the call leaves its result in their place.
void CallFunction(Interpreter& interpreter, Context& context)
{
    JotValue* a = Operand(interpreter, 0);
    const s32 count = Operand(interpreter, 1)->toInteger();
    JotValue* self = context.target;
    if (a->GetType() == kJotTypeArray && a->IsDefined())
        a = static_cast<JotArray*>(a)->At(0);   // an array names its first element's function
    JotValue* function = a;
    if (IsStringLike(a)) {
        JotNativeString path;
        a->toString(path);
        JotValue* object = nullptr;
        JotNativeString last;
        // The path is split into the object it leads to and a last name. The function is looked up
        // on that object, which also becomes self for the call; without an object both fall back
        // to the run's target.
        interpreter._resolvePath(context.target, context.override, path, &object, &last);
        if (object)
            self = object;
        function = interpreter._getVariable(object ? object : context.target, context.override, last, 1, 1, 0);
    }
    // The function may be held by the slot about to be popped, so it is referenced first. With the
    // name and count gone, the arguments are on top for callFunction.
    Held held(function);
    PopOperands(interpreter, 2);
    interpreter.callFunction(self, function, count > 0 ? u32(count) : 0);
}

}   // namespace jotactions

JotCIH* JotActionInterpreter::_cloneInstance(JotValue* target, JotValue* scope, JotValue* source,
                                             const JotNativeString& name, s32 depth, JotValue* initObject)
{
    // Null comes back when the source is no instance, has no data, or has no parent with a display
    // list. CloneSprite ignores the answer.
    JotValue* object = _toTargetObject(target, scope, source);
    if (!object || !object->IsInstance())
        return nullptr;
    JotCIH* original = static_cast<JotCIH*>(object);
    JotCIH* parent = original->Parent();
    JotCharacterInst* data = original->Data();
    // The copy becomes a sibling of its source, in the list of the same parent, so an instance
    // without a parent cannot be copied.
    JotDisplayList* list = parent && parent->Data() ? parent->Data()->DisplayList() : nullptr;
    if (!list || !data)
        return nullptr;
    const u32 type = original->GetType();
    JotPlaceArgs args;
    args.depth = depth;
    args.character = data->character;
    // This is a pointer to the caller's string, which has to stay alive until JotPlace returns.
    args.name = &name;
    args.parent = parent;
    args.replace = true;
    // The matrix and colour are read from the live source, so the copy starts from its present
    // state.
    args.matrix = original->Matrix();
    args.colour = original->ColourTransform();
    // The ratio exists only in a morph's data, so the cast must stay behind the type test; the
    // timeline fields below are guarded in the same way.
    if (type == kJotTypeMorph)
        args.ratio = static_cast<JotMorphInst*>(data)->ratio;
    const bool timeline = type == kJotTypeSprite || type == kJotTypeMovie;
    if (timeline)
        args.clipActions = static_cast<JotTimelineInst*>(data)->clipActions;
    args.initObject = initObject;
    // A copy of a script-made clip or field shares its source's run-time record, as one more owner.
    args.createdEmpty = timeline && static_cast<JotTimelineInst*>(data)->createdEmpty == 1;
    args.ownedRecord = data->ownedRecord;
    JotCIH* copy = JotPlace(*list, nullptr, args);
    // This comes after the placement so that the copy is already in the display list when it runs.
    if (JotAnimationPoolData* player = JotGetPlayerObject())
        player->_tickNewInsts();
    return copy;
}

void JotInstallBasicActions()
{
    using namespace jotactions;
    // Each opcode occurs once here, and none of them occurs in the table of
    // JotInstallUpperActions, so neither table replaces an entry of the other.
    const std::pair<u8, JotActionInterpreter::Handler> handlers[] = {
        {0x04, NextFrame}, {0x05, PrevFrame}, {0x06, Play}, {0x07, Stop}, {0x08, Nothing}, {0x09, Nothing},
        {0x0A, Add}, {0x0B, Subtract}, {0x0C, Multiply}, {0x0D, Divide}, {0x0E, Equals}, {0x0F, Less},
        {0x10, And}, {0x11, Or}, {0x12, Not}, {0x13, StringEquals}, {0x14, StringLength},
        {0x15, StringExtract}, {0x17, jothot::Pop}, {0x18, ToInteger}, {0x1C, GetVariable}, {0x1D, SetVariable},
        {0x21, StringAdd}, {0x22, GetPropertyAction}, {0x23, SetPropertyAction}, {0x24, CloneSprite},
        {0x26, Trace}, {0x27, StartDragMovie}, {0x28, StopDragMovie},
        {0x29, Nothing}, {0x30, RandomNumber}, {0x31, Nothing}, {0x32, Nothing}, {0x33, AsciiToChar},
        {0x34, GetTime}, {0x35, Nothing}, {0x36, Nothing}, {0x37, Nothing}, {0x3A, Delete}, {0x3B, Delete2}, {0x3C, DefineLocal}, {0x3D, CallFunction}, {0x3E, Return},
        {0x40, NewObject}, {0x41, DefineLocal2}, {0x42, InitArray}, {0x43, InitObject}, {0x20, SetTarget2}, {0x25, RemoveSprite}, {0x3F, Modulo},
        {0x44, TypeOf},
    };
    for (const auto& h : handlers)
        JotActionInterpreter::SetHandler(h.first, h.second);
}
