// Calls of script values, the call states of native callers, object creation by class name and the
// enumeration of members (see JotActionInterpreter.h).
#include "JotActionInterpreter.h"

#include <cmath>

#include "Jot.h"
#include "JotArray.h"
#include "JotCIH.h"
#include "JotLibraryObjects.h"
#include "JotNativeHash.h"
#include "JotString.h"
#include "JotTimers.h"
#include "JotValue.h"
#include "JotObject/JotBuiltinObjects.h"
#include "JotObject/JotObject.h"
#include "JotObject/JotStringObject.h"
#include "JotObject/JotXml.h"
#include "JotTextFormat.h"
#include "JotObject/JotScriptFunction.h"

namespace jotcalls {

bool IsNativeFunction(const JotValue* value)
{
    return value && value->GetType() == kJotTypeNativeFunction && value->IsDefined();
}

// The names enumeration leaves out.
bool Hidden(const JotNativeString& name)
{
    return JotNativeHash::IsProtoName(name) || JotNativeHash::IsPrototypeName(name);
}

// new Array: a single argument that is an integer of at least 0, or a number without a fraction, is the
// length (its elements undefined; 0, a negative number or a length past the bound on indices gives an empty
// array); otherwise the arguments are the elements in order. The arguments stay on the stack for the
// constructor's call; those missing below the stack read undefined.
JotArray* NewArray(const JotValueStack& values, u32 count)
{
    JotArray* array = JotArray::Create();
    const u32 there = count <= values.Count() ? count : values.Count();
    if (count == 1 && there == 1) {
        JotValue* only = values.Top();
        const bool whole = only->IsDefined() &&
                           ((only->GetType() == kJotTypeInteger && only->toInteger() >= 0) ||
                            (only->GetType() == kJotTypeNumber && std::floor(only->toNumber()) == only->toNumber()));
        if (whole) {
            const float length = only->toNumber();
            if (length >= 1.0f && length <= float(kJotArrayMaxElements))
                array->SetAt(s32(length) - 1, JotUndefined());
            return array;
        }
    }
    for (u32 i = 0; i < count && i < u32(kJotArrayMaxElements); ++i)
        array->SetAt(s32(i), i < there ? values.At(values.Count() - 1 - i) : JotUndefined());
    return array;
}

}   // namespace jotcalls

void JotActionInterpreter::callFunction(JotValue* thisObject, JotValue* function, u32 argumentCount)
{
    const u32 entry = mValues.Count();
    if (jotcalls::IsNativeFunction(function)) {
        const u32 savedCount = mPoolCount;
        const u8* savedPool = mPool;
        const JotNativeCallArgs savedArgs = gJotNativeArgs;
        // The window points into the stack itself: the first argument on top, the others below it.
        gJotNativeArgs.count = int(argumentCount <= mValues.Count() ? argumentCount : mValues.Count());
        gJotNativeArgs.top = mValues.TopSlots(u32(gJotNativeArgs.count));
        JotValue* result = static_cast<JotNativeFunction*>(function)->Function()(thisObject, int(argumentCount));
        gJotNativeArgs = savedArgs;
        if (mValues.Count() >= argumentCount) {
            JotValue* value = result ? result : JotUndefined();
            value->AddRef(JOT_HERE);   // held while the arguments go
            mValues.Pop(argumentCount);
            Push(value);
            value->Release(JOT_HERE);
        }
        mPoolCount = savedCount;
        mPool = savedPool;
    } else if (JotScriptFunctionBase* callee = JotAsScriptFunction(function)) {
        CallScript(thisObject, callee, argumentCount);
    } else {
        // Not a function: the arguments are consumed and the result is undefined.
        mValues.Pop(argumentCount);
        Push(JotUndefined());
    }
    if (Stopping() && entry >= argumentCount && mValues.Count() > entry - argumentCount)
        mValues.PopTo(entry - argumentCount);
}

void JotActionInterpreter::CallScript(JotValue* thisObject, JotScriptFunctionBase* callee, u32 argumentCount)
{
    JotValue* const savedFunction = mFunction;
    const u32 savedCount = mPoolCount;
    const u8* const savedPool = mPool;
    JotValue* const savedParent = gJotScriptTops.functionParent;
    mFunction = callee;
    const JotConstantPool pool = callee->GetConstantPool();
    mPoolCount = pool.count;
    mPool = pool.items;
    if (!JotScriptFunctionCallable(callee)) {
        // Its instance was removed: nothing runs, and the function lets go of the dead instance.
        mValues.Pop(argumentCount);
        Push(JotUndefined());
        callee->ForgetDefiningInstance();
    } else if (!mThis.Push(thisObject ? thisObject : JotUndefined())) {
        mValues.Pop(argumentCount);
        Stop("runs are nested too deeply");
    } else {
        gJotScriptTops.thisTop = mThis.Top();
        callee->AddRef(JOT_HERE);   // held for the call
        JotScriptFunctionState state;
        callee->PrepareForExecution(state, thisObject);
        const s32 parameters = callee->GetParameterCount();
        const u32 given = argumentCount <= mValues.Count() ? argumentCount : 0;
        for (s32 i = 0; i < parameters; ++i) {
            JotValue* value = u32(i) < given ? mValues.At(mValues.Count() - 1 - u32(i)) : JotUndefined();
            callee->SetArgument(value, i);
        }
        mValues.Pop(argumentCount);
        JotCIH* instance = static_cast<JotCIH*>(callee->DefiningInstance());
        JotCIH* root = JotCIH::GetLevelRoot(callee->ParentMovie());
        gJotScriptTops.functionParent = callee->ParentMovie();
        const u8* code = callee->GetCode();
        s32 length = callee->GetCodeLength();
        if (length < 0)   // a block that runs up to its end opcode
            length = callee->ImageEnd() && callee->ImageEnd() > code ? s32(callee->ImageEnd() - code) : 0x7FFFFFFF;
        SetBodyImage(callee->ImageBegin(), callee->ImageEnd());
        runStream(code, instance, length, root ? root->Data() : nullptr);
        callee->CleanupAfterExecution(state);
        mThis.Pop();
        gJotScriptTops.thisTop = mThis.Top();
        callee->Release(JOT_HERE);
    }
    gJotScriptTops.functionParent = savedParent;
    mFunction = savedFunction;
    mPoolCount = savedCount;
    mPool = savedPool;
}

u32 JotActionInterpreter::PushCallState()
{
    return JotScriptFunctionBase::PushStaticData();
}

void JotActionInterpreter::PopCallState(u32 saved)
{
    SetThrown(nullptr);   // a throw never leaves native code
    if (mDepth == 0)
        mStopped = false;  // nor does a stop
    JotScriptFunctionBase::PopStaticData(saved);
}

JotValue* JotActionInterpreter::_createObject(JotValue* target, JotValue* scope, const JotNativeString& name,
                                              u32 argumentCount, bool callConstructor)
{
    JotValue* constructor = _getVariable(target, scope, name, 1, 1, 0);
    if (!constructor || constructor->GetType() == kJotTypeUndefined || !constructor->IsScriptClassObject()) {
        mValues.Pop(argumentCount);
        return nullptr;
    }
    // The built-in classes make their own objects (Sound, Date, Color, LoadVars and Error through the
    // library's maker, XML and TextFormat here); every other class makes a plain object.
    JotObject* object = nullptr;
    if (name == JotNativeString("MovieClip")) {
        object = JotObject::Create(kJotTypeMovieClipObject, 8);
    } else if (name == JotNativeString("Array")) {
        object = jotcalls::NewArray(mValues, argumentCount);
    } else if (name == JotNativeString("String")) {
        // The text of the only argument (empty unless there is exactly one); "String" names the empty string,
        // so the class whose prototype the object takes is the global object's "string".
        object = JotStringObject::Create(argumentCount == 1 ? mValues.Top() : nullptr);
        if (JotValue* stringClass = JotGetGlobalObject()->Hash().Lookup(JotNativeString("string")))
            constructor = stringClass;
    } else if (name == JotNativeString("XML")) {
        object = JotXml::Create(int(argumentCount), argumentCount ? mValues.Top() : nullptr);
    } else if (name == JotNativeString("TextFormat")) {
        const u32 there = argumentCount <= mValues.Count() ? argumentCount : mValues.Count();
        object = JotTextFormat::CreateFromArguments(mValues.TopSlots(there), there);
    } else if (JotObject* library = JotCreateLibraryObject(*this, target, scope, name, argumentCount)) {
        object = library;   // Sound, Date, Color, LoadVars, Error
    } else
        object = JotObject::Create();
    object->AddRef(JOT_HERE);   // the caller's
    object->SetExtendsFlag(true);
    object->SetConstructing(true);

    if (JotNativeHash* constructorHash = constructor->GetNativeHash()) {
        if (!constructorHash->GetPrototype()) {
            JotPrototype* prototype = JotPrototype::Create();
            prototype->SetSuperConstructor(constructor);
            constructorHash->SetPrototype(prototype);
        }
        object->Hash().Set__Proto__(constructorHash->GetPrototype());
        if (constructor->GetType() == kJotTypeObject || JotIsScriptFunction(constructor)) {
            u32 count = 0;
            JotValue* interfaces = JotObject::GetInterfaces(static_cast<JotObject*>(constructor), &count);
            if (interfaces && count)
                JotObject::SetInterfaces(object, interfaces, count);
        }
    }
    if (callConstructor) {
        if (mThis.Push(object)) {
            gJotScriptTops.thisTop = object;
            callFunction(object, constructor, argumentCount);
            mValues.Pop();
            mThis.Pop();
            gJotScriptTops.thisTop = mThis.Top();
        } else {
            mValues.Pop(argumentCount);
            Stop("runs are nested too deeply");
        }
    }
    object->SetConstructing(false);
    return object;
}

void JotActionInterpreter::_doEnumerate(JotValue* target, JotValue* scope)
{
    JotValue* top = mValues.Top();
    if (!top)
        return;
    top->AddRef(JOT_HERE);   // held until the walk is done
    JotValue* object = top;
    if (top->GetType() == kJotTypeString || top->GetType() == kJotTypeStringObject) {
        JotNativeString name;
        top->toString(name);
        object = _getVariable(target, scope, name, 1, 1, 0);
    }
    mValues.Pop();
    Push(JotUndefined());
    JotNativeHash* hash = object ? object->GetNativeHash() : nullptr;
    for (u32 level = 0; hash && level < 256 && !Stopping(); ++level) {
        for (JotHashItem* item = hash->FirstItem(); item && !Stopping(); item = hash->NextItem(item))
            if (!jotcalls::Hidden(item->Name()))
                Push(JotString::Create(item->Name()));
        JotValue* proto = hash->Get__Proto__();
        hash = proto ? proto->GetNativeHash() : nullptr;
    }
    top->Release(JOT_HERE);
}

// A due interval timer's call: on its target, else (the function form) on the script function's defining
// instance; the saved arguments pushed last first; one call state around it; the stack emptied after.
void JotCallTimerFunction(JotValue* function, JotValue* target, JotValue* const* arguments, u32 count)
{
    JotActionInterpreter* interpreter = JotGetInterpreter();
    if (!interpreter || !function)
        return;
    if (!target)
        if (JotScriptFunctionBase* script = JotAsScriptFunction(function))
            target = script->DefiningInstance();
    const u32 before = interpreter->Values().Count();
    for (u32 i = count; i-- > 0;)
        interpreter->Push(arguments[i] ? arguments[i] : JotUndefined());
    const u32 save = interpreter->PushCallState();
    interpreter->callFunction(target, function, u32(interpreter->Values().Count() - before));
    interpreter->PopCallState(save);
    interpreter->Values().PopTo(before);
}
