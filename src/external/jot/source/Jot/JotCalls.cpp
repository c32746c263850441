// Calls of script values, the call states of native callers, object creation by class name and the
// enumeration of members (see JotActionInterpreter.h).
#include "JotActionInterpreter.h"

#include "Jot.h"
#include "JotNativeHash.h"
#include "JotString.h"
#include "JotValue.h"
#include "JotObject/JotObject.h"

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
        gJotNativeArgs.top = mValues.TopSlot();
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
    } else {
        // Not a function (script functions are called once they can be defined): the arguments are
        // consumed and the result is undefined.
        mValues.Pop(argumentCount);
        Push(JotUndefined());
    }
    if (mThrown && entry >= argumentCount && mValues.Count() > entry - argumentCount)
        mValues.PopTo(entry - argumentCount);
}

u32 JotActionInterpreter::PushCallState()
{
    return mRegisterBase;
}

void JotActionInterpreter::PopCallState(u32 saved)
{
    SetThrown(nullptr);   // a throw never leaves native code
    if (mDepth == 0)
        mStopped = false;  // nor does a stop
    mRegisterBase = saved;
}

JotValue* JotActionInterpreter::_createObject(JotValue* target, JotValue* scope, const JotNativeString& name,
                                              u32 argumentCount, bool callConstructor)
{
    JotValue* constructor = _getVariable(target, scope, name, 1, 1, 0);
    if (!constructor || constructor->GetType() == kJotTypeUndefined || !constructor->IsScriptClassObject()) {
        mValues.Pop(argumentCount);
        return nullptr;
    }
    // The built-in classes (Sound, Array, String, Date, TextFormat, Color, XML, LoadVars, Error) make their
    // own objects as they land; until then they, like every other class, make a plain object.
    static const char kMovieClip[] = "MovieClip";
    const bool movieClip = name.Length() == sizeof(kMovieClip) - 1 &&
                           JotNativeString(kMovieClip) == name;
    JotObject* object = movieClip ? JotObject::Create(kJotTypeMovieClipObject, 8) : JotObject::Create();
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
        if (constructor->GetType() == kJotTypeObject) {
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
