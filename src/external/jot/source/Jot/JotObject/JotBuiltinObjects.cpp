// The player's start-up objects (see JotBuiltinObjects.h).
#include "JotObject/JotBuiltinObjects.h"

#include <cstring>

#include "Jot.h"
#include "JotActionInterpreter.h"
#include "JotArray.h"
#include "JotCharacterInst.h"
#include "JotDate.h"
#include "JotKey.h"
#include "JotMath.h"
#include "JotMemoryPool.h"
#include "JotMiscObjects.h"
#include "JotObject/JotXml.h"
#include "JotPrimitive.h"
#include "JotSound.h"
#include "JotString.h"
#include "JotTextField.h"
#include "JotTimers.h"
#include "JotObject/JotScriptColour.h"
#include "string/StringPool.h"

// Builds, hands out and tears down the script objects that live as long as the player, and adds
// class registration and the listing of an object's members as text. JotValueInitialize fills the
// file's shared pointers, the getters return them without adding a reference, and JotValueShutdown
// sets them back to null. The class table below drives JotConstructBuiltInObjects, and its order
// matters: "object" has to stay first, because the first prototype made becomes the parent of the
// others. The registered-class table is made only when a registration first needs it.
const u32 kJotBuiltinClassNames[kJotBuiltinClassCount] = {
    JotBuiltinIndex("object"), JotBuiltinIndex("Array"), JotBuiltinIndex("Sound"), JotBuiltinIndex("Color"),
    JotBuiltinIndex("Date"), JotBuiltinIndex("TextFormat"), JotBuiltinIndex("movieclip"), JotBuiltinIndex("XML"),
    JotBuiltinIndex("LoadVars"), JotBuiltinIndex("Error"), JotBuiltinIndex("string"),
};

namespace {

// Each macro supplies three arguments at once: a function text, a file text and a line. __LINE__
// takes the line where the macro is used, so objects kept through JotKeep share one line number.
#define JOT_INIT_HERE "void JotValueInitialize()", "src/external/jot/source/Jot/JotValue", __LINE__
#define JOT_CONSTRUCT_HERE "void _constructBuiltInObjects()", "src/external/jot/source/Jot/JotValue", __LINE__
#define JOT_SHUTDOWN_HERE "void JotValueShutdown(int = 0)", "src/external/jot/source/Jot/JotValue", __LINE__

JotGlobalObject*   gJotGlobalObject = nullptr;
JotObject*         gJotExtensionRegistry = nullptr;
JotObject*         gJotMathObject = nullptr;
JotObject*         gJotKeyObject = nullptr;
JotObject*         gJotStageObject = nullptr;
JotString*         gJotEmptyStringValue = nullptr;
JotPrototype*      gJotObjectPrototype = nullptr;
JotPrototype*      gJotMovieClipPrototype = nullptr;
JotNativeHash*     gJotRegisteredClasses = nullptr;
JotNativeFunction* gJotRegisterClassFunction = nullptr;
JotNativeFunction* gJotGlobalFunctions[kJotGlobalFunctionCount] = {};
JotStaticTransform gJotStaticTransform = {{1, 0, 0, 1, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0}};

// A player-wide object: locked (a collector root) and holding the player's reference.
template <typename T>
T* JotKeep(T* value)
{
    // Sets the lock count instead of raising it, so whatever count the object arrived with is
    // replaced.
    value->SetLockCount(1);
    value->AddRef(JOT_INIT_HERE);
    return value;
}

// The end of a player-wide value: its references dropped, then the player's own.
template <typename T>
void JotDropKept(T*& value)
{
    if (!value)
        return;
    T* v = value;
    // The shared pointer is cleared first, so code that runs during the teardown and asks a getter
    // sees null, not a half-dismantled object. The local copy carries the object through the last
    // two calls.
    value = nullptr;
    v->DestroyGCPointers();
    v->Release(JOT_SHUTDOWN_HERE);
}

// Works in two passes over the name table: the first stores a function under each name in the
// global object, the second gives each function its prototype. The global object must already
// exist, and gJotObjectPrototype must be null on entry, or the first prototype would be chained to
// an old one.
void JotConstructBuiltInObjects()
{
    gJotTempList->Flush();
    for (u32 index : kJotBuiltinClassNames)
        gJotGlobalObject->Hash().Set(StringPool::Builtin(index), JotNativeFunction::Create(JotNativeReturnUndefined));
    for (u32 index : kJotBuiltinClassNames) {
        // Used without a null test because the loop above has just stored a function under this
        // same name.
        JotValue* function = gJotGlobalObject->Hash().Lookup(StringPool::Builtin(index));
        JotPrototype* prototype = JotPrototype::Create();
        function->GetNativeHash()->SetPrototype(prototype);
        function->SetLockCount(1);
        prototype->SetLockCount(1);
        // For "object", the first entry, the pointer is still null and its prototype becomes the
        // root. "Array" and the later entries find it set and get that root as their __proto__.
        if (!gJotObjectPrototype)
            gJotObjectPrototype = prototype;
        else
            prototype->Hash().Set__Proto__(gJotObjectPrototype);
        if (index == JotBuiltinIndex("movieclip"))
            gJotMovieClipPrototype = prototype;
    }
    gJotRegisterClassFunction = JotNativeFunction::Create(JotNativeRegisterClass);
    gJotRegisterClassFunction->SetLockCount(1);
    gJotRegisterClassFunction->AddRef(JOT_CONSTRUCT_HERE);
    gJotTempList->Flush();
}

} // namespace

JotGlobalObject*   JotGetGlobalObject() { return gJotGlobalObject; }
JotObject*         JotGetExtensionRegistry() { return gJotExtensionRegistry; }
JotObject*         JotGetMathObject() { return gJotMathObject; }
JotObject*         JotGetKeyObject() { return gJotKeyObject; }
JotObject*         JotGetStageObject() { return gJotStageObject; }
JotString*         JotGetEmptyStringValue() { return gJotEmptyStringValue; }
JotPrototype*      JotGetObjectPrototype() { return gJotObjectPrototype; }
JotPrototype*      JotGetMovieClipPrototype() { return gJotMovieClipPrototype; }
JotNativeHash*     JotGetRegisteredClasses() { return gJotRegisteredClasses; }
JotNativeFunction* JotGetRegisterClassFunction() { return gJotRegisterClassFunction; }
const JotStaticTransform& JotGetStaticTransform() { return gJotStaticTransform; }

// An index at or past the count gives null, and so does a valid one before JotValueInitialize or
// after JotValueShutdown.
JotNativeFunction* JotGetGlobalFunction(JotGlobalFunctionIndex which)
{
    return which < kJotGlobalFunctionCount ? gJotGlobalFunctions[which] : nullptr;
}

void JotValueInitialize()
{
    JotCreateSingletons();
    gJotMathObject = JotKeep(JotMathObj::Create());
    gJotKeyObject = JotKeep(JotKey::Create());
    gJotStageObject = JotKeep(JotStage::Create());
    gJotGlobalObject = JotKeep(JotGlobalObject::Create());
    gJotExtensionRegistry = JotKeep(JotObject::Create(kJotTypeExtensionRegistry, 8));
    gJotEmptyStringValue = JotKeep(JotString::Create());
    gJotRegisteredClasses = nullptr;
    // Needs the global object created above, since the class functions are stored in its hash.
    JotConstructBuiltInObjects();
    gJotStaticTransform = JotStaticTransform{{1, 0, 0, 1, 0, 0}, {1, 1, 1, 1, 0, 0, 0, 0}};
    // A position in this list is the index JotGetGlobalFunction reads, so the order must match
    // JotGlobalFunctionIndex: slot 0 holds JotNativeSetInterval, slot 5 the Boolean call.
    const JotNativeFunctionPtr natives[kJotGlobalFunctionCount] = {
        JotNativeSetInterval, JotNativeClearInterval, JotActionInterpreter::cbCallMethod_isNaN,
        JotActionInterpreter::cbCallMethod_unescape, JotActionInterpreter::cbCallMethod_escape,
        JotActionInterpreter::cbCallMethod_Boolean,
    };
    for (u32 i = 0; i < kJotGlobalFunctionCount; ++i)
        gJotGlobalFunctions[i] = JotKeep(JotNativeFunction::Create(natives[i]));
    gJotTempList->Flush();
}

// Leaves every pointer it handles null, so a second call finds nothing to drop and
// JotValueInitialize can fill them again.
void JotValueShutdown(int)
{
    // Null when no class was ever registered. The table's references are dropped before the table
    // itself is deleted.
    if (gJotRegisteredClasses) {
        gJotRegisteredClasses->DestroyGCPointers();
        JotNativeHash::Delete(gJotRegisteredClasses);
        gJotRegisteredClasses = nullptr;
    }
    JotDropKept(gJotExtensionRegistry);
    JotDropKept(gJotGlobalObject);
    JotDropKept(gJotMathObject);
    JotDropKept(gJotKeyObject);
    JotDropKept(gJotStageObject);
    // The lock has to be cleared before the drop, which nulls the pointer, and the null test is
    // needed here because JotDropKept makes its own only later.
    if (gJotEmptyStringValue)
        gJotEmptyStringValue->SetLockCount(0);   // its cell goes to the string free list
    JotDropKept(gJotEmptyStringValue);
    for (JotNativeFunction*& function : gJotGlobalFunctions)
        JotDropKept(function);
    JotDropKept(gJotRegisterClassFunction);
    // The class functions and prototypes die with the global object's members in the full sweep that follows.
    gJotObjectPrototype = nullptr;
    // The two prototype pointers are cleared without a Release, because JotConstructBuiltInObjects
    // set lock counts on the prototypes but took no player reference to them.
    gJotMovieClipPrototype = nullptr;
}

void JotCleanNativeFunctions()
{
    // Each built-in class releases its cached method values here as it joins the player (Array, Date, Math,
    // Key, LoadVars, Sound, Color, XML, XMLNode, MovieClip, String, Error, in this order).
    JotArray::CleanNativeFunctions();
    JotDate::CleanNativeFunctions();
    JotMathObj::CleanNativeFunctions();
    JotKey::CleanNativeFunctions();
    JotLoadVars::CleanNativeFunctions();
    JotSound::CleanNativeFunctions();
    JotScriptColour::CleanNativeFunctions();
    JotXml::CleanNativeFunctions();
    JotXmlNode::CleanNativeFunctions();
    JotTextFieldCleanNatives();   // the MovieClip format methods
    JotCharacterInst::CleanNativeFunctions();
    JotString::CleanNativeFunctions();
    JotError::CleanNativeFunctions();
}

// ---- registerClass ------------------------------------------------------------------------------------------

JotValue* JotRegisterClass(int argc, JotValue* name, JotValue* constructor)
{
    // Accepts both a plain string and a string object as the name; anything else makes the call
    // answer false.
    const bool nameIsString = name && name->IsDefined() &&
                              (name->GetType() == kJotTypeString || name->GetType() == kJotTypeStringObject);
    if (argc != 2 || !nameIsString || !constructor)
        return JotBoolean::Create(false);
    // Made on the first valid call, even one that only removes a name; until then
    // JotGetRegisteredClasses answers null.
    if (!gJotRegisteredClasses)
        gJotRegisteredClasses = JotNativeHash::Create(8);
    JotNativeString text;
    name->toString(text);
    // An undefined constructor removes the registration, and the call still answers true.
    // Undefined is recognised either as the shared value or by its type, whereas a null pointer
    // was already refused above.
    if (constructor == JotUndefined() || constructor->GetType() == kJotTypeUndefined)
        gJotRegisteredClasses->Unset(text);
    else
        gJotRegisteredClasses->Set(text, constructor);
    return JotBoolean::Create(true);
}

// Argument 0 is the name and argument 1 the constructor. The count is passed on untested, since
// JotRegisterClass refuses any count but two.
JotValue* JotNativeRegisterClass(JotValue*, int argc)
{
    return JotRegisterClass(argc, JotNativeArgument(0), JotNativeArgument(1));
}

JotValue* JotNativeReturnUndefined(JotValue*, int) { return JotUndefined(); }

// ---- Members ------------------------------------------------------------------------------------------------

void JotObjectSetMember(JotValue* object, const char* name, JotValue* value)
{
    // A null object, or one without a hash, is skipped silently, so the caller gets no sign that
    // nothing was stored.
    if (JotNativeHash* hash = object ? object->GetNativeHash() : nullptr)
        hash->Set(JotNativeString(name), value);
}

JotValue* JotObjectGetMember(JotValue* object, const JotNativeString& name)
{
    JotNativeHash* hash = object ? object->GetNativeHash() : nullptr;
    return hash ? hash->Lookup(name) : nullptr;
}

namespace {

// Joins the members as name=value pairs: a holding 1 and b holding 2 build "a=1&b=2&", and the
// final cut leaves "a=1&b=2". Pairs come in the order the hash walks its items.
void JotAppendMemberTexts(JotValue* object, bool underscoreOnly, JotNativeString& out)
{
    // Cleared before the object is checked, so old text is replaced and a null or undefined object
    // yields an empty result.
    out.Clear();
    JotNativeHash* hash = (object && object->IsDefined()) ? object->GetNativeHash() : nullptr;
    if (!hash)
        return;
    for (JotHashItem* item = hash->FirstItem(); item; item = hash->NextItem(item)) {
        const JotNativeString& name = item->Name();
        // The links to prototypes are left out in both modes.
        if (JotNativeHash::IsProtoName(name) || JotNativeHash::IsPrototypeName(name))
            continue;
        if (underscoreOnly) {
            // With the filter on, "_x" passes while "x" and "_type" are skipped. The "_type" test
            // is case-sensitive, and an empty name fails on its terminator.
            if (name.c_str()[0] != '_' || std::strcmp(name.c_str(), "_type") == 0)
                continue;
            if (item->value && item->value->GetType() == kJotTypeNativeFunction)
                continue;
        }
        // Declared inside the loop so each member starts with empty text; a member with a null
        // value is written as "name=".
        JotNativeString text;
        if (item->value)
            item->value->toString(text);
        out.Append(name);
        out.Append("=");
        out.Append(text);
        out.Append("&");
    }
    // Removes the last "&". The test matters because Length is unsigned: with no members written,
    // 0 - 1 would wrap to 4294967295.
    if (out.Length() > 0)
        out.Truncate(out.Length() - 1);
}

} // namespace

void JotObjectQueryText(JotValue* object, JotNativeString& out) { JotAppendMemberTexts(object, false, out); }
void JotObjectUnderscoreText(JotValue* instance, JotNativeString& out) { JotAppendMemberTexts(instance, true, out); }
