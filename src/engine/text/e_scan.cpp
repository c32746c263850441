/*
 * Parses numbers and words by hand from terminated text. ESscanf walks the format and the input
 * with two cursors and passes its input cursor to EStrtol and EStrtof as both start and end, so
 * each number moves it forward. A mismatch or an unknown conversion ends the walk, and the count
 * so far is the answer.
 */
#include "text/e_scan.h"
#include "text/e_textops.h"

#include <cstdarg>

namespace {

bool IsSpace(char c) { return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' '; }
bool IsFormatSpace(char c) { return IsSpace(c) || c == '\v'; }

const char* SkipSpace(const char* p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

// Skips white space and an optional "-" in front of a number.
const char* SkipToDigits(const char* text, bool* negative)
{
    const char* p = SkipSpace(text);
    *negative = *p == '-';
    return *negative ? p + 1 : p;
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

int EStrtol(const char* text, const char** end)
{
    bool negative;
    const char* p = SkipToDigits(text, &negative);
    // Gathered unsigned, so that overflow wraps instead of being undefined: "4294967295" gives -1.
    // Negating as unsigned also lets "-2147483648" come out right.
    u32 value = 0;
    while (ETextOps::IsAsciiDigit(*p))
        value = value * 10 + u32(*p++ - '0');
    // Without digits the end still lies past the white space and the "-", not back at the start of
    // the text.
    if (end != nullptr)
        *end = p;
    return int(negative ? 0u - value : value);
}

float EStrtof(const char* text, const char** end)
{
    bool negative;
    const char* p = SkipToDigits(text, &negative);
    float value = 0.0f;
    while (ETextOps::IsAsciiDigit(*p))
        value = value * 10.0f + float(*p++ - '0');
    // Digits are optional on both sides of the point: ".5" gives 0.5 and "1." gives 1. The scale
    // is itself rounded at each step, so the last bits may differ from the C library's result.
    if (*p == '.') {
        ++p;
        float scale = 0.1f;
        while (ETextOps::IsAsciiDigit(*p)) {
            value += float(*p++ - '0') * scale;
            scale *= 0.1f;
        }
    }
    if (end != nullptr)
        *end = p;
    return negative ? -value : value;
}

int   EAtoi(const char* text) { return EStrtol(text, nullptr); }
float EAtof(const char* text) { return EStrtof(text, nullptr); }

int ESscanf(const char* text, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    int counted = 0;
    const char* in = text;
    const char* f = format;
    while (*f != 0) {
        if (IsFormatSpace(*f)) {
            ++f;
            continue;
        }
        if (*f != '%') {
            // White space in the input is not skipped here: "%d,%d" on "3 ,4" stops at the space
            // and answers 1. The end of the input also differs from a literal, so the cursor stays
            // inside the text.
            if (*in != *f)
                break;
            ++in;
            ++f;
            continue;
        }
        ++f;
        // A width is accepted only in front of "s"; before anything else it ends the scan.
        u32 width = 0;
        bool hasWidth = false;
        const char* conv = f;
        while (ETextOps::IsAsciiDigit(*conv)) {
            width = width * 10 + u32(*conv - '0');
            if (width > 0x7FFFFFFF)
                width = 0x7FFFFFFF;
            hasWidth = true;
            ++conv;
        }
        if (hasWidth && *conv != 's')
            break;
        if (*conv != 'c' && *conv != 'C')
            in = SkipSpace(in);

        bool stop = false;
        switch (*conv) {
        case 'd': case 'i':
            *va_arg(args, int*) = EStrtol(in, &in);
            ++counted;
            break;
        case 'e': case 'f': case 'g':
            *va_arg(args, float*) = EStrtof(in, &in);
            ++counted;
            break;
        case 'x': {
            // More than eight digits keep the low 32 bits.
            u32 value = 0;
            for (int d; (d = HexValue(*in)) >= 0; ++in)
                value = value * 16 + u32(d);
            *va_arg(args, int*) = int(value);
            ++counted;
            break;
        }
        case 's': {
            char* out = va_arg(args, char*);
            // Leaves the switch alone: a null target is not counted and takes no word, and the
            // scan goes on with the next conversion.
            if (out == nullptr)
                break;
            u32 n = 0;
            // hasWidth tells "%0s", which stores an empty word, from "%s", which has no limit.
            // "%3s" on "abcdef" stores "abc" and leaves the cursor at "d".
            while (*in != 0 && !IsSpace(*in) && (!hasWidth || n < width))
                out[n++] = *in++;
            out[n] = 0;
            ++counted;
            break;
        }
        // A format that ends in "%" arrives here with the terminator, so f is not moved past it.
        default:
            stop = true;
            break;
        }
        if (stop)
            break;
        f = conv + 1;
    }
    va_end(args);
    return counted;
}
