// The objects `new` makes for the library classes Sound, Date, Color, LoadVars and Error: each reads the
// arguments it uses from the interpreter's value stack (the first on top) without taking them, since the
// class function's call consumes them afterwards.
#pragma once

#include "base/e_types.h"

class JotActionInterpreter;
class JotNativeString;
class JotObject;
class JotValue;

// The object of the named class (names compared exactly), or null for a name that is none of these.
JotObject* JotCreateLibraryObject(JotActionInterpreter& interpreter, JotValue* target, JotValue* scope,
                                  const JotNativeString& name, u32 argumentCount);
