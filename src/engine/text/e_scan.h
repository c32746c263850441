// Reading numbers and words back from text.
//
// ESscanf understands a small dialect: white space in the format is skipped (it consumes no input), any
// other literal must equal the next input character, and each conversion is "%" plus one character:
// "d"/"i" (int), "e"/"f"/"g" (float), "x" (hex digits, no "0x", into an int), "s" (a word). A field width
// is accepted for "s" only ("%63s" copies at most 63 characters and a terminator); engine code always gives
// one. Anything else (widths on other conversions, sizes, "c") ends the scan. A numeric conversion counts
// even when no digit was there (the value is then 0). The result is the number of conversions counted.
//
// EStrtol and EStrtof accept an optional "-" (never "+"), decimal digits and, for floats, a fraction; no
// exponent. Integers wrap at 32 bits. White space is TAB, LF, FF, CR and space (not the vertical tab).
#pragma once

#include "base/e_types.h"

int   ESscanf(const char* text, const char* format, ...) __attribute__((format(scanf, 2, 3)));
int   EAtoi(const char* text);
float EAtof(const char* text);
int   EStrtol(const char* text, const char** end);     // end may be null
float EStrtof(const char* text, const char** end);     // end may be null
