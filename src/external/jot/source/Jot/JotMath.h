// The Math object (type 23): eighteen numeric functions and no constants. Each function is a native function
// value made on first lookup and kept, with a lock count of 1, until the player resets or shuts down; any
// other name (PI among them) is left to the ordinary member lookup, so it reads what a script stored, or
// undefined.
//
// Arithmetic is single precision: arguments go through the number conversion and results are numbers, but
// for round (an integer) and abs of a defined integer (an integer). A function given fewer arguments than it
// takes answers undefined; surplus arguments are ignored. random draws from the player's generator.
#pragma once

#include "JotObject/JotObject.h"

class JotMathObj final : public JotObject {
public:
    static JotMathObj* Create();                   // 8 buckets; the start-up objects lock it

    // A function name of the Math table (letter case counts) gives its cached value; other names go on to
    // the object's own lookup.
    JotValue* objectMemberLookup(const JotNativeString& name) override;

    // The function value for a member id of the Math name table; null for an id that names none.
    static JotValue* MethodValue(u32 id);
    // Releases the cached function values (player reset and shutdown).
    static void CleanNativeFunctions();

private:
    JotMathObj() : JotObject(kJotTypeMath, 8) {}
};
