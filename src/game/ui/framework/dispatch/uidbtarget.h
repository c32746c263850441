// The movies' side of the UI variable database: names "uidb:" + a type letter + ":" + a variable name.
//
// Registered under "uidb:" in lists A and B (the root dispatcher routes every "uidb:" read and every "uidb"
// write here with the full name). The type field is the text between the first and the second colon, of
// which only the first letter counts; the variable name is the text after the second colon up to a third,
// whose rest is dropped; each field keeps at most 127 characters (a longer one is cut). A read answers an
// "i" variable as "%d", an "f" one as "%f" and an "s" one as its UTF-8 text; an unknown "s" variable, an
// unknown type letter or an empty name answer nothing. A write acts only on a name with exactly two colons
// and both fields present: "i" stores the decimal number the value begins with (a value that begins
// with none, or one beyond 32 bits, is logged and leaves the variable as it was), "f" its float, "s" its UTF-8 text as UTF-16.
// Application thread only.
#pragma once

#include "ui/framework/targets/uitarget.h"

class UIDBTarget : public UITarget {
public:
    static constexpr u32 kFieldBytes = 128;     // 127 characters and the terminator
    static constexpr u32 kNumberBytes = 32;
    static constexpr u32 kTextBytes = 8192;

    UIDBTarget();
    ~UIDBTarget() override;

    char* GetVariable(const char* name) override;
    void  SetVariable(const char* name, const char* value) override;
};
