// The actions that reach into objects: reading and writing members (GetMember, SetMember), calling methods
// (CallMethod, NewMethod) and the type operations (InstanceOf, CastOp, ImplementsOp, Extends).
//
// They follow the conventions of the other stack actions: operands are read from the top of the value stack
// (the top first), reads below the run's base are undefined and pops never go below it, so that a body cannot
// take its caller's values. A count read from the stack is bounded by what the run holds above its base.
#include <cctype>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotArray.h"
#include "JotCIH.h"
#include "JotNativeHash.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "JotObject/JotScriptFunction.h"
#include "JotPrimitive.h"
#include "JotString.h"
#include "JotValue.h"

namespace jotmemberaccess {

using Interpreter = JotActionInterpreter;
using Context = JotActionInterpreter::LocalContextT;

// How far a walk along __proto__ links goes before it gives up (a chain can be made circular by a script).
constexpr u32 kChainLimit = 256;

// How many values the run holds above its base.
u32 Above(Interpreter& interpreter)
{
    const u32 count = interpreter.Values().Count();
    return count > interpreter.StackBase() ? count - interpreter.StackBase() : 0;
}

// The operand `i` below the top (0: the top); undefined below the run's base.
JotValue* Operand(Interpreter& interpreter, u32 i)
{
    if (Above(interpreter) < i + 1)
        return JotUndefined();
    JotValueStack& values = interpreter.Values();
    JotValue* value = values.At(values.Count() - 1 - i);
    return value ? value : JotUndefined();
}

// Pops up to n operands, never below the run's base.
void PopAtMost(Interpreter& interpreter, u32 n)
{
    const u32 above = Above(interpreter);
    interpreter.Values().Pop(n < above ? n : above);
}

// A counted hold for the length of a scope (nothing for null).
struct Held {
    JotValue* value;
    explicit Held(JotValue* v) : value(v)
    {
        if (value)
            value->AddRef(JOT_HERE);
    }
    ~Held()
    {
        if (value)
            value->Release(JOT_HERE);
    }
    Held(const Held&) = delete;
    Held& operator=(const Held&) = delete;
};

// Pops n operands (at most what the run holds) and pushes the result (undefined for null).
void Finish(Interpreter& interpreter, u32 n, JotValue* result)
{
    Held held(result);
    PopAtMost(interpreter, n);
    interpreter.Push(result ? result : JotUndefined());
}

bool IsNumeric(const JotValue* v)
{
    return v->IsDefined() && (v->GetType() == kJotTypeInteger || v->GetType() == kJotTypeNumber);
}
bool IsDefinedOfType(const JotValue* v, u32 type) { return v && v->IsDefined() && v->GetType() == type; }
bool IsArray(const JotValue* v) { return IsDefinedOfType(v, kJotTypeArray); }

// ASCII letters compared without regard to case.
bool SameWord(const JotNativeString& text, const char* word)
{
    const char* s = text.c_str();
    u32 i = 0;
    for (; word[i]; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != std::tolower(static_cast<unsigned char>(word[i])))
            return false;
    return s[i] == 0 && i == text.Length();
}

// The count read from the stack, at least 0 and at most what the run holds below the `reserved` entries.
u32 BoundedCount(Interpreter& interpreter, JotValue* countValue, u32 reserved)
{
    const s32 n = countValue->toInteger();
    const u32 above = Above(interpreter);
    const u32 available = above > reserved ? above - reserved : 0;
    return n <= 0 ? 0 : (u32(n) < available ? u32(n) : available);
}

// The `prototype` link of a value with a member hash, made (an empty JotPrototype) when it has none; null for a
// value without a member hash.
JotValue* EnsurePrototype(JotValue* value)
{
    JotNativeHash* hash = value && value->IsDefined() ? value->GetNativeHash() : nullptr;
    if (!hash)
        return nullptr;
    if (!hash->GetPrototype())
        hash->SetPrototype(JotPrototype::Create());
    return hash->GetPrototype();
}

// Whether `link` is on the __proto__ chain that starts at the member hash of `start`.
bool OnProtoChain(JotValue* start, JotValue* link)
{
    JotNativeHash* hash = start ? start->GetNativeHash() : nullptr;
    JotValue* at = hash ? hash->Get__Proto__() : nullptr;
    for (u32 steps = 0; at && steps < kChainLimit; ++steps) {
        if (at == link)
            return true;
        hash = at->GetNativeHash();
        at = hash ? hash->Get__Proto__() : nullptr;
    }
    return false;
}

// The values whose cells are JotObjects (a flag word after the member hash): every object but the
// prototypes, the frame stacks and the instances.
JotObject* AsJotObject(JotValue* value)
{
    if (!value || !value->IsDefined() || !value->IsObject() || value->IsInstance())
        return nullptr;
    const u32 type = value->GetType();
    if (type == kJotTypePrototype || type == kJotTypeFrameStack)
        return nullptr;
    return static_cast<JotObject*>(value);
}

// The test the type operations share: whether `object` is an instance of `constructor`.
bool InstanceOf(JotValue* object, JotValue* constructor)
{
    if (!object->IsObject() || !constructor->IsObject()) {
        if (JotIsScriptFunction(object) || IsDefinedOfType(object, kJotTypeObject))
            return false;
        return object->GetType() == constructor->GetType();
    }
    JotNativeHash* hash = constructor->GetNativeHash();
    JotValue* prototype = hash ? hash->GetPrototype() : nullptr;
    if (!prototype)
        return false;
    if (JotObject* plain = AsJotObject(object))
        return JotObject::InstanceOf(plain, prototype);
    return OnProtoChain(object, prototype);
}

// ---- Members ------------------------------------------------------------------------------------------------

void GetMember(Interpreter& interpreter, Context&)
{
    JotValue* name = Operand(interpreter, 0);
    JotValue* object = Operand(interpreter, 1);
    if (object->IsUndefined() || name->IsUndefined()) {
        Finish(interpreter, 2, nullptr);
        return;
    }
    if (IsArray(object) && IsNumeric(name)) {
        Finish(interpreter, 2, static_cast<JotArray*>(object)->At(name->toInteger()));
        return;
    }
    JotNativeString text;
    name->toString(text);
    if (object->GetType() == kJotTypeExtern) {
        JotValue* result = gJotCallbacks.GetInternalVariable ? gJotCallbacks.GetInternalVariable(text.c_str()) : nullptr;
        Finish(interpreter, 2, result);
        return;
    }
    Held keep(object);
    Finish(interpreter, 2, interpreter._getVariable(object, nullptr, text, 1, 0, 1));
}

void SetMember(Interpreter& interpreter, Context& context)
{
    Held value(Operand(interpreter, 0));
    Held name(Operand(interpreter, 1));
    Held object(Operand(interpreter, 2));
    JotValue* o = object.value;
    if (IsArray(o) && IsNumeric(name.value)) {
        static_cast<JotArray*>(o)->SetAt(name.value->toInteger(), value.value);
    } else if (!o->IsObject() && !o->IsInstance()) {
        if (o->GetType() == kJotTypeExtern && gJotCallbacks.SetVariableHook) {
            JotNativeString text, valueText;
            name.value->toString(text);
            value.value->toString(valueText);
            gJotCallbacks.SetVariableHook(text.c_str(), valueText.c_str());
        }
    } else {
        JotNativeString text;
        name.value->toString(text);
        interpreter._setVariable(o, context.override, text, value.value, 1, 0, 1);
        if (JotNativeHash::IsProtoName(text) && (IsDefinedOfType(o, kJotTypeObject) || o->IsInstance()))
            o->SetExtendsFlag(true);
    }
    if (Above(interpreter) >= 3)
        interpreter.Values().Pop(3);
    if (interpreter.Values().Count() == 0 && gJotTempList)
        gJotTempList->Flush();
}

// ---- Method calls -------------------------------------------------------------------------------------------

// What the instance-call stack receives for a call on `self`, or null when nothing is pushed (see CallMethod).
JotValue* InstanceCallEntry(Interpreter& interpreter, Context& context, JotValue* self)
{
    if (!self->GetExtendsFlag())
        return nullptr;
    JotValueStack& calls = interpreter.InstanceCalls();
    JotValue* top = calls.Top();
    if (!top) {
        if (self == context.superValue && context.target)
            return interpreter._getVariable(context.target, nullptr, JotNativeString("this"), 1, 1, 0);
        return self;
    }
    if (self == top)
        return self;
    if (self->IsInstance() && static_cast<JotCIH*>(self)->Parent() == top)
        return self;
    return OnProtoChain(top, self) ? nullptr : self;
}

// Stands a script function's defining instance in for the length of a call.
struct DefiningInstanceSwap {
    JotScriptFunctionBase* function = nullptr;
    JotValue*              saved = nullptr;
    void Begin(JotScriptFunctionBase* f, JotValue* instance)
    {
        function = f;
        saved = f->DefiningInstance();
        if (saved)
            saved->AddRef(JOT_HERE);
        f->SetDefiningInstance(instance);
    }
    ~DefiningInstanceSwap()
    {
        if (!function)
            return;
        function->SetDefiningInstance(saved);
        if (saved)
            saved->Release(JOT_HERE);
    }
};

void CallMethod(Interpreter& interpreter, Context& context)
{
    JotValue* nameValue = Operand(interpreter, 0);
    Held object(Operand(interpreter, 1));
    Held countValue(Operand(interpreter, 2));
    u32 n = BoundedCount(interpreter, countValue.value, 3);
    const bool super = nameValue->IsUndefined();
    JotNativeString name("super");
    if (!super)
        nameValue->toString(name);
    JotValue* o = object.value;
    if (o->IsUndefined()) {
        Finish(interpreter, n + 3, nullptr);
        return;
    }
    if (!interpreter.ThisStack().Push(context.target ? static_cast<JotValue*>(context.target) : JotUndefined())) {
        interpreter.Stop("runs are nested too deeply");
        return;
    }
    gJotScriptTops.thisTop = interpreter.ThisStack().Top();
    PopAtMost(interpreter, 3);

    JotValue* function = nullptr;
    if (super && IsDefinedOfType(o, kJotTypePrototype))
        function = static_cast<JotPrototype*>(o)->GetSuperConstructor();
    if (!function || function->IsUndefined())
        function = interpreter._getVariable(o, nullptr, name, 1, 1, 0);

    JotValue* self = o;
    Held heldSelf(nullptr);
    if ((!function || function->IsUndefined()) && (SameWord(name, "call") || SameWord(name, "apply"))) {
        function = o;
        if (IsNumeric(countValue.value)) {
            if (n > 0) {
                heldSelf.value = Operand(interpreter, 0);
                heldSelf.value->AddRef(JOT_HERE);
                self = heldSelf.value;
                PopAtMost(interpreter, 1);
                --n;
            } else {
                self = JotUndefined();
            }
        } else {
            // The count's place holds the this value; the count is the top entry.
            self = countValue.value;
            const s32 count = Operand(interpreter, 0)->toInteger();
            n = count > 0 ? u32(count) : 0;
            JotValue* below = Operand(interpreter, 1);
            if (n > 1 && below->IsDefined() && Above(interpreter) >= 2) {
                heldSelf.value = below;
                below->AddRef(JOT_HERE);
                self = below;
                PopAtMost(interpreter, 2);
                --n;
            } else {
                PopAtMost(interpreter, 1);
            }
            const u32 above = Above(interpreter);
            if (n > above)
                n = above;
        }
        if (SameWord(name, "apply") && IsArray(Operand(interpreter, 0))) {
            Held elements(Operand(interpreter, 0));
            PopAtMost(interpreter, 1);
            JotArray* array = static_cast<JotArray*>(elements.value);
            const s32 length = array->Length();
            for (s32 i = length; i-- > 0 && !interpreter.Stopping();)
                interpreter.Push(array->At(i));
            n = n + u32(length) >= 1 ? n + u32(length) - 1 : 0;
            const u32 now = Above(interpreter);
            if (n > now)
                n = now;
        }
    }
    Held heldFunction(function);

    // The instance-call stack holds the object of a call into a class while it runs.
    JotValue* entry = InstanceCallEntry(interpreter, context, self);
    bool pushed = false;
    JotObject* inCall = nullptr;
    bool wasInCall = false;
    if (entry && interpreter.InstanceCalls().Push(entry)) {
        pushed = true;
        gJotScriptTops.instanceCallTop = entry;
        if (IsDefinedOfType(entry, kJotTypeObject)) {
            inCall = static_cast<JotObject*>(entry);
            wasInCall = inCall->IsConstructing();
            inCall->SetConstructing(true);
        }
    }
    Held keepSelf(self);
    JotValue* callSelf = self;
    DefiningInstanceSwap swap;
    if (self->IsDefined() && JotValue::InheritsFromMovieClip(self)) {
        if (self == JotGetMovieClipPrototype())
            callSelf = interpreter.ThisStack().Top();
        else if (self == context.superValue && context.target)
            if (JotScriptFunctionBase* script = JotAsScriptFunction(function))
                swap.Begin(script, context.target);
    }
    if (!interpreter.Stopping())
        interpreter.callFunction(callSelf, function ? function : JotUndefined(), n);

    if (pushed) {
        if (inCall)
            inCall->SetConstructing(wasInCall);
        interpreter.InstanceCalls().Pop();
        gJotScriptTops.instanceCallTop = interpreter.InstanceCalls().Top();
    }
    // The Array's own pop and shift (native methods) hand over the reference the Array held on the element.
    if (!interpreter.Stopping() && IsArray(self) && IsDefinedOfType(function, kJotTypeNativeFunction) &&
        (SameWord(name, "pop") || SameWord(name, "shift")))
        if (JotValue* result = interpreter.Values().Top(); result && result->IsDefined() && Above(interpreter) > 0)
            result->Release(JOT_HERE);
    interpreter.ThisStack().Pop();
    gJotScriptTops.thisTop = interpreter.ThisStack().Top();
}

void NewMethod(Interpreter& interpreter, Context& context)
{
    JotNativeString name;
    Operand(interpreter, 0)->toString(name);
    Held object(Operand(interpreter, 1));
    const u32 n = BoundedCount(interpreter, Operand(interpreter, 2), 3);
    PopAtMost(interpreter, 3);
    JotValue* made = interpreter._createObject(object.value, context.override, name, n, true);
    interpreter.Push(made ? made : JotUndefined());
    if (made)
        made->Release(JOT_HERE);
}

// ---- Type operations ----------------------------------------------------------------------------------------

void InstanceOfAction(Interpreter& interpreter, Context&)
{
    if (Above(interpreter) < 2) {
        Finish(interpreter, 2, nullptr);
        return;
    }
    Finish(interpreter, 2, JotBoolean::Create(InstanceOf(Operand(interpreter, 0), Operand(interpreter, 1))));
}

void CastOp(Interpreter& interpreter, Context&)
{
    if (Above(interpreter) < 2) {
        Finish(interpreter, 2, nullptr);
        return;
    }
    JotValue* object = Operand(interpreter, 0);
    Finish(interpreter, 2, InstanceOf(object, Operand(interpreter, 1)) ? object : nullptr);
}

void ImplementsOp(Interpreter& interpreter, Context&)
{
    JotValue* constructor = Operand(interpreter, 0);
    const u32 n = BoundedCount(interpreter, Operand(interpreter, 1), 2);
    const bool function = JotIsScriptFunction(constructor) || IsDefinedOfType(constructor, kJotTypeNativeFunction);
    if (function) {
        JotArray* interfaces = JotArray::Create();
        Held keep(interfaces);
        const u32 stored = n < u32(kJotArrayMaxElements) ? n : u32(kJotArrayMaxElements);
        for (u32 i = 0; i < stored; ++i) {
            JotValue* prototype = EnsurePrototype(Operand(interpreter, i + 2));
            interfaces->SetAt(s32(i), prototype ? prototype : JotUndefined());
        }
        JotObject::SetInterfaces(static_cast<JotObject*>(constructor), interfaces, stored);
    }
    PopAtMost(interpreter, n + 2);
}

void Extends(Interpreter& interpreter, Context&)
{
    JotValue* superclass = Operand(interpreter, 0);
    JotValue* subclass = Operand(interpreter, 1);
    if (superclass->IsDefined() && superclass->IsObject() && JotIsScriptFunction(subclass)) {
        JotValue* superPrototype = EnsurePrototype(superclass);
        JotValue* subPrototype = EnsurePrototype(subclass);
        if (IsDefinedOfType(subPrototype, kJotTypePrototype))
            static_cast<JotPrototype*>(subPrototype)->SetSuperConstructor(superclass);
        superclass->SetExtendsFlag(true);
        subclass->SetExtendsFlag(true);
        if (JotNativeHash* hash = subPrototype ? subPrototype->GetNativeHash() : nullptr)
            hash->Set__Proto__(superPrototype);
    }
    PopAtMost(interpreter, 2);
}

}   // namespace jotmemberaccess

void JotInstallMemberActions()
{
    using namespace jotmemberaccess;
    JotActionInterpreter::SetHandler(0x2B, CastOp);
    JotActionInterpreter::SetHandler(0x2C, ImplementsOp);
    JotActionInterpreter::SetHandler(0x4E, GetMember);
    JotActionInterpreter::SetHandler(0x4F, SetMember);
    JotActionInterpreter::SetHandler(0x52, CallMethod);
    JotActionInterpreter::SetHandler(0x53, NewMethod);
    JotActionInterpreter::SetHandler(0x54, InstanceOfAction);
    JotActionInterpreter::SetHandler(0x69, Extends);
}
