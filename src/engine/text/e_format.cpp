/*
 * Turns a printf-style format and its arguments into character runs for an output callback.
 * EFormatCore walks the format, passes literal text straight on, and has ParseSpec turn a
 * conversion into a Spec, which the integer and floating formatters or its own text cases then
 * carry out. Prefix and body are built apart and joined with their padding by Emitter, which also
 * keeps the running count and remembers a failed callback. One copy of the argument list is passed
 * by address down the calls, so arguments are taken in format order. The buffer writers run the
 * same core with a callback that stores what fits.
 */
#include "text/e_format.h"
#include "text/e_textops.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

constexpr u32 kMaxWidth = 512;   // a larger width or precision makes the conversion invalid

enum Justify { kLeft = 0, kRight = 1, kZeroFill = 2 };
enum SignOption { kSignNone = 1, kSignPlus = 2, kSignSpace = 3 };
enum Size {
    kSizeNone = 0, kSizeHH, kSizeH, kSizeL, kSizeLL, kSizeJ, kSizeZ, kSizeT, kSizeBigL, kSizeWide,
    kSizeI8, kSizeI16, kSizeI32, kSizeI64, kSizeI128,
    kSizePointer                  // "%p": the host's pointer
};

struct Spec {
    int  justify   = kRight;
    int  sign      = kSignNone;
    bool alternate = false;
    u32  width     = 0;
    s32  precision = -1;          // -1: unset
    int  size      = kSizeNone;
    char conversion = 0;
    bool valid     = true;
};

// Hands runs to the output callback and counts them; after a failure nothing more is offered.
class Emitter {
public:
    Emitter(EFormatOutput output, void* argument) : mOutput(output), mArgument(argument) {}

    // An empty run never reaches the callback. The count grows only after a run is accepted, and
    // the first failure makes later calls return at once, so the formatters need no checks of
    // their own.
    void Put(const char* chars, u32 count)
    {
        if (count == 0 || mFailed)
            return;
        if (!mOutput(chars, count, mArgument)) {
            mFailed = true;
            return;
        }
        mCount += s32(count);
    }

    void Repeat(char c, u32 count)
    {
        char run[32];
        std::memset(run, c, sizeof run);
        while (count > 0) {
            u32 n = count < sizeof run ? count : u32(sizeof run);
            Put(run, n);
            count -= n;
        }
    }

    // Pads `prefix` + `body` to the width: spaces before (right), spaces after (left), or zeros after a
    // leading sign character (zero fill).
    void Padded(const Spec& spec, const char* prefix, u32 prefixLength, const char* body, u32 bodyLength)
    {
        // For "%08.2f" and -3.5 the prefix is "-" and the body "3.50", so pad is 3 and zero fill
        // gives "-0003.50". A text wider than the field gets no padding and is not cut.
        u32 length = prefixLength + bodyLength;
        u32 pad = spec.width > length ? spec.width - length : 0;
        if (spec.justify == kRight)
            Repeat(' ', pad);
        if (spec.justify == kZeroFill) {
            u32 signLength = (prefixLength > 0 && (prefix[0] == '-' || prefix[0] == '+' || prefix[0] == ' ')) ? 1 : 0;
            Put(prefix, signLength);
            Repeat('0', pad);
            Put(prefix + signLength, prefixLength - signLength);
        } else {
            Put(prefix, prefixLength);
        }
        Put(body, bodyLength);
        if (spec.justify == kLeft)
            Repeat(' ', pad);
    }

    s32 Result() const { return mFailed ? -1 : mCount; }
    s32 Count() const { return mCount; }

private:
    EFormatOutput mOutput;
    void*         mArgument;
    s32           mCount = 0;
    bool          mFailed = false;
};


// Reads "digits" into *value; values past the limit are kept just above it, so the conversion turns invalid.
const char* ReadNumber(const char* p, u32* value)
{
    // Without digits the value is 0 and the position unchanged, so "%.f" means precision 0.
    // Clamping at every digit keeps v at 513 or less before the next multiplication, so a long
    // digit string can't overflow it.
    u32 v = 0;
    while (ETextOps::IsAsciiDigit(*p)) {
        v = v * 10 + u32(*p - '0');
        if (v > kMaxWidth)
            v = kMaxWidth + 1;
        ++p;
    }
    *value = v;
    return p;
}

// Size prefixes are told apart by their first character; only "I" needs a second look.
const char* ParseSize(const char* p, int* size)
{
    switch (*p) {
    case 'h':
        if (p[1] == 'h') { *size = kSizeHH; return p + 2; }
        *size = kSizeH;
        return p + 1;
    case 'l':
        if (p[1] == 'l') { *size = kSizeLL; return p + 2; }
        *size = kSizeL;
        return p + 1;
    case 'j': *size = kSizeJ; return p + 1;
    case 'z': *size = kSizeZ; return p + 1;
    case 't': *size = kSizeT; return p + 1;
    case 'L': *size = kSizeBigL; return p + 1;
    case 'I':
        if (p[1] == '8') { *size = kSizeI8; return p + 2; }
        if (p[1] == '1' && p[2] == '6') { *size = kSizeI16; return p + 3; }
        if (p[1] == '3' && p[2] == '2') { *size = kSizeI32; return p + 3; }
        if (p[1] == '6' && p[2] == '4') { *size = kSizeI64; return p + 3; }
        if (p[1] == '1' && p[2] == '2' && p[3] == '8') { *size = kSizeI128; return p + 4; }
        // The "I" is left in place and becomes an unknown conversion: "%I5d" echoes "%I", then
        // "5d" follows as plain text.
        return p;
    default:
        return p;
    }
}

// Parses the conversion after "%"; returns the position after its conversion character (or at the
// terminator when the format ended inside it).
const char* ParseSpec(const char* p, Spec* spec, va_list* args)
{
    // Flags may come in any order: "-" beats "0" and "+" beats a space whichever is seen first, so
    // "%0-5d" and "%-05d" both justify left.
    bool sawMinus = false;
    bool sawPlus = false;
    for (;; ++p) {
        if (*p == '+') {
            spec->sign = kSignPlus;
            sawPlus = true;
        } else if (*p == ' ') {
            if (!sawPlus)
                spec->sign = kSignSpace;
        } else if (*p == '#') {
            spec->alternate = true;
        } else if (*p == '-') {
            spec->justify = kLeft;
            sawMinus = true;
        } else if (*p == '0') {
            if (!sawMinus)
                spec->justify = kZeroFill;
        } else {
            break;
        }
    }

    if (*p == '*') {
        // A width of -8 means left-justified in 8 places. This argument comes before the precision
        // and the value in the list, so it has to be taken here.
        int w = va_arg(*args, int);
        if (w < 0) {
            spec->justify = kLeft;
            w = -w;
        }
        spec->width = u32(w);
        ++p;
    } else {
        p = ReadNumber(p, &spec->width);
    }

    if (*p == '.') {
        ++p;
        if (*p == '*') {
            int prec = va_arg(*args, int);
            spec->precision = prec < 0 ? 0 : prec;
            ++p;
        } else {
            u32 prec;
            p = ReadNumber(p, &prec);
            spec->precision = s32(prec);
        }
    }
    if (spec->width > kMaxWidth || spec->precision > s32(kMaxWidth))
        spec->valid = false;

    p = ParseSize(p, &spec->size);
    // A format that ends here, as in "50%", gives conversion 0, which the switch below turns
    // invalid; the position stays at the terminator and the caller's loop stops after echoing "%".
    spec->conversion = *p;
    if (*p != 0)
        ++p;

    switch (spec->conversion) {
    case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'b':
        // An explicit precision switches zero fill off: "%08.3d" prints 5 as five spaces and
        // "005". With the default of 1, zero fill stays for FormatInteger to apply.
        if (spec->precision < 0)
            spec->precision = 1;
        else if (spec->justify == kZeroFill)
            spec->justify = kRight;
        break;
    case 'e': case 'E': case 'f': case 'F':
        if (spec->precision < 0)
            spec->precision = 6;
        break;
    case 'g': case 'G':
        if (spec->precision < 0)
            spec->precision = 1;
        break;
    case 'p':
        // Recast as "%#x", so FormatInteger needs no separate formatting for pointers; a null
        // pointer comes out as "0x0".
        spec->size = kSizePointer;
        spec->conversion = 'x';
        spec->alternate = true;
        spec->precision = 1;
        break;
    case 's': case 'S': case 'c':
        spec->size = spec->size == kSizeL ? kSizeWide : kSizeNone;
        break;
    case 'n': case '%':
        break;
    default:                      // unknown, unsupported (a, A, C) or the format ended
        spec->valid = false;
        break;
    }
    return p;
}

// Reads an integer argument of the conversion's size as a sign and a magnitude.
void ReadInteger(const Spec& spec, bool isSigned, va_list* args, bool* negative, u64* magnitude)
{
    s64 sv = 0;
    u64 uv = 0;
    switch (spec.size) {
    case kSizePointer:
        uv = uintptr_t(va_arg(*args, void*));
        isSigned = false;
        break;
    case kSizeLL: case kSizeI64:
        if (isSigned) sv = va_arg(*args, long long); else uv = va_arg(*args, unsigned long long);
        break;
    case kSizeI128:
        (void)va_arg(*args, unsigned long long);
        uv = va_arg(*args, unsigned long long);
        sv = s64(uv);
        break;
    case kSizeL:
        if (isSigned) sv = va_arg(*args, long); else uv = va_arg(*args, unsigned long);
        break;
    case kSizeZ:
        uv = va_arg(*args, size_t);
        sv = s64(ptrdiff_t(uv));
        break;
    case kSizeT:
        sv = va_arg(*args, ptrdiff_t);
        uv = u64(sv);
        break;
    case kSizeJ:
        if (isSigned) sv = va_arg(*args, intmax_t); else uv = va_arg(*args, uintmax_t);
        break;
    // The remaining sizes read an int, as C promotes narrower arguments to it. The value is not
    // narrowed again: 300 under "%hhu" prints 300.
    default:
        if (isSigned) sv = va_arg(*args, int); else uv = va_arg(*args, unsigned int);
        break;
    }
    // Negated in unsigned arithmetic, because the lowest 64-bit value has no positive counterpart
    // in s64; it yields 9223372036854775808.
    if (isSigned) {
        *negative = sv < 0;
        *magnitude = sv < 0 ? u64(0) - u64(sv) : u64(sv);
    } else {
        *negative = false;
        *magnitude = uv;
    }
}

// Writes the sign character a number shows ("-", else "+" or " " as the flags ask) to `prefix`; answers
// 1, or 0 when it shows none.
u32 PutSign(const Spec& spec, bool negative, char* prefix)
{
    char sign = negative ? '-' : spec.sign == kSignPlus ? '+' : spec.sign == kSignSpace ? ' ' : 0;
    if (sign == 0)
        return 0;
    prefix[0] = sign;
    return 1;
}

void FormatInteger(Emitter& out, Spec spec, va_list* args)
{
    const char conv = spec.conversion;
    const bool isSigned = conv == 'd' || conv == 'i';
    const u32 base = (conv == 'o') ? 8 : (conv == 'x' || conv == 'X') ? 16 : (conv == 'b') ? 2 : 10;
    const char* digitSet = conv == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";

    bool negative;
    u64 magnitude;
    ReadInteger(spec, isSigned, args, &negative, &magnitude);

    // Zero fill becomes a higher precision, less the places for a sign or a "0x" prefix. "%06d"
    // raises it to 5: -42 gives "-" and "00042", while 42 gives "00042" and Padded supplies the
    // sixth place as another zero.
    if (spec.justify == kZeroFill && spec.width > 0) {
        s32 raised = s32(spec.width);
        if (isSigned)
            raised -= 1;
        else if (spec.alternate && (base == 2 || base == 16))
            raised -= 2;
        if (raised > spec.precision)
            spec.precision = raised;
    }

    // Digits, at least `precision` of them; 0 with precision 0 and no "#" gives none.
    char reversed[72];
    u32 n = 0;
    // Low digit first: 26 in base 16 stores "a" then "1", and the copy below turns them round.
    // Binary needs up to 64 places. Zero stores nothing, so the next step decides whether it
    // shows.
    for (u64 v = magnitude; v != 0; v /= base)
        reversed[n++] = digitSet[v % base];
    if (n == 0 && (spec.precision != 0 || spec.alternate))
        reversed[n++] = '0';
    char digits[kMaxWidth + 80];
    u32 count = 0;
    for (s32 i = s32(n); i < spec.precision; ++i)
        digits[count++] = '0';
    while (n > 0)
        digits[count++] = reversed[--n];

    char prefix[4];
    u32 prefixLength = PutSign(spec, negative, prefix);
    if (prefixLength == 0 && spec.alternate) {          // a sign takes the place of the "#" prefix
        // Octal asks for a leading 0, not a fixed prefix: 8 gives "010", but digits that already
        // begin with 0 stay as they are.
        if (base == 8) {
            if (count == 0 || digits[0] != '0')
                prefix[prefixLength++] = '0';
        } else if (base == 16 || base == 2) {
            prefix[prefixLength++] = '0';
            prefix[prefixLength++] = conv;
        }
    }
    out.Padded(spec, prefix, prefixLength, digits, count);
}

// Fixed-notation digits of a single-precision value: integer digits, ".", `precision` fraction digits.
// Returns the length written to `text` (sign excluded); *allZero tells whether every digit is 0.
u32 FloatDigits(float value, s32 precision, char* text, bool* allZero)
{
    double whole;
    double fraction = std::modf(std::fabs(double(value)), &whole);

    char reversed[64];
    u32 integerCount = 0;
    while (whole != 0 && integerCount < sizeof reversed) {
        // Takes the last digit from the fraction of a tenth: 27 gives 2.7, hence 7, and leaves 2.
        // Adding 0.01 keeps a fraction just under 0.7 from being cut to 6.
        double q = whole / 10;
        double qWhole;
        double qFraction = std::modf(q, &qWhole);
        int d = int((qFraction + 0.01) * 10);
        reversed[integerCount++] = char('0' + (d > 9 ? 9 : d));
        whole = qWhole;
    }
    // One spare place in front for a carry out of the first digit.
    char* digits = text + 1;
    u32 count = 0;
    if (integerCount == 0)
        digits[count++] = '0';
    while (integerCount > 0)
        digits[count++] = reversed[--integerCount];
    const u32 integerDigits = count;

    s32 fractionCount = 0;
    while (fractionCount < precision && fraction != 0) {
        double d;
        fraction = std::modf(fraction * 10, &d);
        digits[count++] = char('0' + int(d));
        ++fractionCount;
    }
    bool carryOut = false;
    // Rounds a half away from zero by looking at the next digit: 0.125 at precision 2 has "012"
    // and 5 to come, so it becomes 0.13.
    if (fraction != 0 && int(fraction * 10) > 4) {
        // The carry runs through fraction and integer digits alike, as no point has been stored
        // yet. 9.96 at precision 1 starts as "99", turns into "00" and leaves a carry, which the
        // layout below makes 10.0.
        s32 i = s32(count) - 1;
        for (; i >= 0; --i) {
            if (digits[i] == '9') {
                digits[i] = '0';
            } else {
                ++digits[i];
                break;
            }
        }
        carryOut = i < 0;
    }
    while (fractionCount < precision) {
        digits[count++] = '0';
        ++fractionCount;
    }

    *allZero = true;
    for (u32 i = 0; i < count; ++i)
        if (digits[i] != '0')
            *allZero = false;

    // Lay out as [1]integer "." fraction.
    char* start = digits;
    u32 intLength = integerDigits;
    if (carryOut) {
        text[0] = '1';
        start = text;
        ++intLength;
        *allZero = false;
    }
    // Assembled apart because the sources lie in text itself and the point pushes the fraction
    // along. At most 39 integer digits, a carry, the point and 512 fraction digits make 553,
    // within the 592 places.
    char laid[kMaxWidth + 80];
    u32 length = 0;
    std::memcpy(laid, start, intLength);
    length += intLength;
    laid[length++] = '.';
    std::memcpy(laid + length, digits + integerDigits, count - integerDigits);
    length += count - integerDigits;
    std::memcpy(text, laid, length);
    return length;
}

void FormatFloat(Emitter& out, const Spec& spec, va_list* args)
{
    const float value = float(va_arg(*args, double));
    const bool upper = spec.conversion == 'E' || spec.conversion == 'F' || spec.conversion == 'G';
    const bool negative = std::signbit(value);

    char body[kMaxWidth + 80];
    u32 length;
    bool showMinus = negative;
    // Taken before FloatDigits, where dividing an infinity by 10 never reaches 0 and the loop
    // would run until its digit array is full.
    if (std::isinf(value) || std::isnan(value)) {
        const char* word = std::isinf(value) ? (upper ? "INF" : "inf") : (upper ? "NAN" : "nan");
        std::memcpy(body, word, 3);
        length = 3;
    } else {
        bool allZero;
        length = FloatDigits(value, spec.precision, body, &allZero);
        // A value that rounds to zero loses its minus: -0.001 under "%.2f" prints "0.00".
        if (allZero)
            showMinus = false;
    }
    char prefix[1];
    u32 prefixLength = PutSign(spec, showMinus, prefix);
    out.Padded(spec, prefix, prefixLength, body, length);
}

// The size picks the type stored through, so the pointer passed has to match it. "ab%n" stores 2,
// as the count covers what was put out before the conversion.
void StoreCount(const Spec& spec, s32 count, va_list* args)
{
    switch (spec.size) {
    case kSizeHH: *va_arg(*args, signed char*) = static_cast<signed char>(count); break;
    case kSizeH:  *va_arg(*args, short*) = short(count); break;
    case kSizeLL: *va_arg(*args, long long*) = count; break;
    case kSizeL:  *va_arg(*args, long*) = count; break;
    case kSizeZ:  *va_arg(*args, size_t*) = size_t(count); break;
    case kSizeT:  *va_arg(*args, ptrdiff_t*) = count; break;
    case kSizeJ:  *va_arg(*args, intmax_t*) = count; break;
    default:      *va_arg(*args, int*) = count; break;
    }
}

struct BufferOutput {
    char* buffer;
    u32   written;
    u32   capacity;
};

int CopyToBuffer(const char* chars, u32 count, void* argument)
{
    BufferOutput* out = static_cast<BufferOutput*>(argument);
    if (out->buffer != nullptr && out->written < out->capacity) {
        u32 room = out->capacity - out->written;
        u32 n = count < room ? count : room;
        std::memcpy(out->buffer + out->written, chars, n);
        out->written += n;
    }
    // Reports success even when nothing more fits, so Emitter goes on counting and the writers can
    // return the full length.
    return 1;
}

} // namespace

s32 EFormatCore(EFormatOutput output, void* outputArgument, const char* format, va_list arguments)
{
    Emitter out(output, outputArgument);
    va_list args;
    // Works on a copy, so the caller's list is not advanced here. The copy also has an address of
    // type va_list*, which a va_list parameter lacks where the type is an array.
    va_copy(args, arguments);
    const char* p = format;
    while (*p != 0) {
        const char* run = p;
        while (*p != 0 && *p != '%')
            ++p;
        out.Put(run, u32(p - run));
        if (*p == 0)
            break;

        const char* specStart = p;
        Spec spec;
        p = ParseSpec(p + 1, &spec, &args);
        if (!spec.valid) {
            out.Put(specStart, u32(p - specStart));
            continue;
        }
        switch (spec.conversion) {
        case '%':
            out.Put("%", 1);
            break;
        case 'd': case 'i': case 'o': case 'u': case 'x': case 'X': case 'b':
            FormatInteger(out, spec, &args);
            break;
        case 'e': case 'E': case 'f': case 'F': case 'g': case 'G':
            FormatFloat(out, spec, &args);
            break;
        case 'c': {
            char c = char(va_arg(args, int) & 0xFF);
            out.Padded(spec, nullptr, 0, &c, 1);
            break;
        }
        case 's': case 'S': {
            const char* s = va_arg(args, const char*);
            // The precision applies to this text as well: "%.3s" with null prints "(nu".
            if (s == nullptr)
                s = "(null)";
            u32 length = 0;
            while (s[length] != 0 && (spec.precision < 0 || length < u32(spec.precision)))
                ++length;
            out.Padded(spec, nullptr, 0, s, length);
            break;
        }
        case 'n':
            StoreCount(spec, out.Count(), &args);
            break;
        }
    }
    va_end(args);
    return out.Result();
}

s32 EVsnprintf(char* buffer, u32 capacity, const char* format, va_list arguments)
{
    BufferOutput out = {buffer, 0, buffer != nullptr ? capacity : 0};
    s32 result = EFormatCore(CopyToBuffer, &out, format, arguments);
    // CopyToBuffer may have filled the whole capacity, and then the terminator overwrites the last
    // character: "abcdef" with capacity 4 leaves "abc" and returns 6.
    if (buffer != nullptr && capacity > 0 && result >= 0)
        buffer[u32(result) < capacity ? u32(result) : capacity - 1] = 0;
    return result;
}

s32 ESnprintf(char* buffer, u32 capacity, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    s32 result = EVsnprintf(buffer, capacity, format, args);
    va_end(args);
    return result;
}

s32 EVsprintf(char* buffer, const char* format, va_list arguments)
{
    return EVsnprintf(buffer, 0x7FFFFFFF, format, arguments);
}

s32 ESprintf(char* buffer, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    s32 result = EVsnprintf(buffer, 0x7FFFFFFF, format, args);
    va_end(args);
    return result;
}

// The caller still evaluates the arguments, so their side effects remain.
void ENullPrint(const char*, ...) {}
