// The objects every run of the player starts with: the global object, the extension registry, the Math, Key
// and Stage objects, the shared empty string value, the built-in class functions with their prototypes,
// the registered-class table, the registerClass function and the six global native functions; their start
// (`JotValueInitialize`, at JotInit and JotReset) and their end (`JotValueShutdown`). Each is locked (a
// collector root) and holds one reference of the player while it lives.
#pragma once

#include "JotObject.h"

class JotString;

// The six global functions that character instances also answer, in this order.
enum JotGlobalFunctionIndex : u32 {
    kJotGlobalSetInterval,
    kJotGlobalClearInterval,
    kJotGlobalIsNaN,
    kJotGlobalUnescape,
    kJotGlobalEscape,
    kJotGlobalBoolean,
    kJotGlobalFunctionCount,
};

// The built-in classes whose functions the global object holds, in the order they are made.
constexpr u32 kJotBuiltinClassCount = 11;
extern const u32 kJotBuiltinClassNames[kJotBuiltinClassCount];   // indices of the built-in names

JotGlobalObject*   JotGetGlobalObject();
JotObject*         JotGetExtensionRegistry();
JotObject*         JotGetMathObject();
JotObject*         JotGetKeyObject();
JotObject*         JotGetStageObject();
JotString*         JotGetEmptyStringValue();
JotPrototype*      JotGetObjectPrototype();
JotPrototype*      JotGetMovieClipPrototype();
JotNativeHash*     JotGetRegisteredClasses();        // null until the first registerClass
JotNativeFunction* JotGetRegisterClassFunction();
JotNativeFunction* JotGetGlobalFunction(JotGlobalFunctionIndex which);

// The player's static matrix and colour transform, identity after every JotValueInitialize.
struct JotStaticTransform {
    float matrix[6];
    float colour[8];      // multipliers alpha, red, green, blue, then the four offsets
};
const JotStaticTransform& JotGetStaticTransform();

// registerClass (name, constructor): with exactly two arguments and a name that is a defined string, the
// registered-class table (made on first use) maps the name to the constructor, or forgets it when the
// constructor is the undefined value; a new boolean says whether that happened.
JotValue* JotRegisterClass(int argc, JotValue* name, JotValue* constructor);
JotValue* JotNativeRegisterClass(JotValue* self, int argc);
// The function of every built-in class function value: the object creation builds the native objects itself.
JotValue* JotNativeReturnUndefined(JotValue* self, int argc);

// Calls every built-in class's CleanNativeFunctions (reset and shutdown).
void JotCleanNativeFunctions();

// Thin wrappers over an object's member hash (nothing when the value has none).
void      JotObjectSetMember(JotValue* object, const char* name, JotValue* value);
JotValue* JotObjectGetMember(JotValue* object, const JotNativeString& name);

// The member texts: "name=value&..." of an object's own members (LoadVars), and the same restricted to the
// members starting with "_" that are no native functions (an instance's custom-shape parameters).
void JotObjectQueryText(JotValue* object, JotNativeString& out);
void JotObjectUnderscoreText(JotValue* instance, JotNativeString& out);
