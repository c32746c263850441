// The library classes' objects made by `new` (see JotLibraryObjects.h).
#include "JotLibraryObjects.h"

#include <cstring>

#include "JotActionInterpreter.h"
#include "JotDate.h"
#include "JotMiscObjects.h"
#include "JotSound.h"
#include "JotObject/JotScriptColour.h"

namespace jotlibraryobjects {

// The i-th argument (0: the first, on top); null past the count or below the stack.
JotValue* Argument(const JotValueStack& values, u32 count, u32 i)
{
    // Both bounds matter: count can exceed what the stack holds, and without the second test the
    // unsigned index below would wrap around.
    if (i >= count || i >= values.Count())
        return nullptr;
    // With 5 values on the stack, argument 0 is at index 4 and argument 1 at index 3.
    return values.At(values.Count() - 1 - i);
}

}   // namespace jotlibraryobjects


JotObject* JotCreateLibraryObject(JotActionInterpreter& interpreter, JotValue* target, JotValue* scope,
                                  const JotNativeString& name, u32 argumentCount)
{
    const JotValueStack& values = interpreter.Values();
    const char* text = name.c_str();
    if (std::strcmp(text, "Sound") == 0)
        return JotSound::Create(target);
    if (std::strcmp(text, "Date") == 0) {
        s32 fields[kJotDateFieldCount];
        // Each slot gets a value, so the array is never passed on partly uninitialised: two
        // arguments fill fields 0 and 1 and leave kJotDateMissing in the rest. An argument that is
        // present but undefined still goes through toInteger, and arguments past
        // kJotDateFieldCount are not read.
        for (u32 i = 0; i < kJotDateFieldCount; ++i) {
            JotValue* value = jotlibraryobjects::Argument(values, argumentCount, i);
            fields[i] = value ? value->toInteger() : kJotDateMissing;
        }
        return JotDate::Create(fields);
    }
    if (std::strcmp(text, "Color") == 0) {
        // A path names the instance from the target; any other value is the instance itself.
        JotValue* instance = jotlibraryobjects::Argument(values, argumentCount, 0);
        // Without an argument the instance stays null, and it reaches Create that way, as an
        // undefined value does, with no path lookup.
        if (instance && instance->IsDefined() &&
            (instance->GetType() == kJotTypeString || instance->GetType() == kJotTypeStringObject)) {
            JotNativeString path;
            instance->toString(path);
            instance = interpreter._resolveTarget(target, scope, path);
        }
        return JotScriptColour::Create(instance);
    }
    if (std::strcmp(text, "LoadVars") == 0)
        return JotLoadVars::Create();
    if (std::strcmp(text, "Error") == 0) {
        // Two or more arguments give the same default error as none; the message is used only when
        // it is the sole argument.
        if (argumentCount == 1)
            if (JotValue* message = jotlibraryobjects::Argument(values, argumentCount, 0)) {
                JotNativeString messageText;
                message->toString(messageText);
                return JotError::Create(messageText);
            }
        return JotError::Create();
    }
    return nullptr;
}
