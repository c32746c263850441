// Formatted print: the engine's own printf-style formatter and the buffer writers on top of it.
//
// EFormatCore turns a format and its arguments into runs of characters handed to an output callback; it
// keeps no state between calls, allocates nothing and may run on any thread. The buffer writers never fail:
// they truncate and always terminate (capacity at least 1 when a buffer is given) and return the length the
// whole text would have.
//
// The dialect differs from the C library's in ways callers rely on:
// - Flags "+ # - 0" and space; width and precision as digits or "*"; a width or precision above 512 makes
//   the conversion invalid, and an invalid conversion is copied to the output as it stands.
// - Sizes "hh", "h", "L" and "I8".."I32" read a 32-bit int; "ll" and "I64" a 64-bit value; "I128" skips one
//   64-bit word and takes the next; "l", "z", "t" and "j" read the host's long, size_t, ptrdiff_t and
//   intmax_t (so values the host passes at those widths are read whole).
// - "%b" prints binary; "%p" prints a pointer as "0x" and lower-case hex digits.
// - Every floating conversion (f, F, e, E, g, G) prints the value rounded to single precision in fixed
//   notation: no exponent form ever; "%g" defaults to one fraction digit. "%a", "%A" and "%C" are echoed.
// - "%n" stores the count so far (8 bits for "hh", 16 for "h", 64 for "ll", the host's type for l/z/t/j).
//
// Data text is never a format: pass it through "%s". The printf attribute below lets the compiler check
// call sites; a format that uses an extension ("%b", "I64") is built by a caller whose own format is
// checked, or passed on as a va_list.
#pragma once

#include <cstdarg>
#include "base/e_types.h"

// Receives `count` characters (not terminated); returns nonzero on success.
typedef int (*EFormatOutput)(const char* chars, u32 count, void* outputArgument);

// Number of characters produced, or -1 when the output callback failed.
s32  EFormatCore(EFormatOutput output, void* outputArgument, const char* format, va_list arguments)
    __attribute__((format(printf, 3, 0)));

// Length of the whole formatted text, also when it did not fit. A null buffer measures only.
s32  EVsnprintf(char* buffer, u32 capacity, const char* format, va_list arguments) __attribute__((format(printf, 3, 0)));
s32  ESnprintf(char* buffer, u32 capacity, const char* format, ...) __attribute__((format(printf, 3, 4)));
// Unbounded forms (capacity 0x7FFFFFFF): only for buffers the caller has measured.
s32  EVsprintf(char* buffer, const char* format, va_list arguments) __attribute__((format(printf, 2, 0)));
s32  ESprintf(char* buffer, const char* format, ...) __attribute__((format(printf, 2, 3)));

// Takes a format and arguments and does nothing: stands where a component's debug output is switched off.
void ENullPrint(const char* format, ...) __attribute__((format(printf, 1, 2)));
