/*
 * Builds and edits terminated text inside buffers that callers supply, for 8-bit and 16-bit units,
 * and cuts file paths into pieces. Most edits reach the buffer through Append, which does the
 * bounding; formatted numbers take AppendBytes, which keeps the same bound. An edit that extends
 * the text first rescans it to find the terminator. The two routines that rebuild a path split it
 * into local buffers first and write their results afterwards.
 */
#include "foundation/fixedstring.h"

#include <cstring>
#include "foundation/textroutines.h"
#include "text/e_format.h"

namespace {

// Room for any number the formatter makes: it refuses widths above 512.
constexpr u32 kNumberText = 520;

// Folds the 26 unaccented letters only, so no locale is involved and bytes above 0x7F compare as
// they are.
template <typename Unit>
Unit Lower(Unit c)
{
    return (c >= 'A' && c <= 'Z') ? Unit(c - 'A' + 'a') : c;
}

template <typename Unit>
s32 Difference(Unit a, Unit b)
{
    if constexpr (sizeof(Unit) == 1)
        return s32(s8(a)) - s32(s8(b));
    else
        return s32(a) - s32(b);
}

} // namespace

template <typename Unit>
FixedStringCore<Unit>::FixedStringCore(Unit* buffer, s32 capacity) : mBuffer(buffer), mCapacity(capacity)
{
    Clear();
}

template <typename Unit>
s32 FixedStringCore<Unit>::Length() const
{
    s32 n = 0;
    while (mBuffer[n] != 0)
        ++n;
    return n;
}

template <typename Unit>
void FixedStringCore<Unit>::Clear()
{
    // A buffer without room for the terminator is never written.
    if (mCapacity > 0)
        mBuffer[0] = 0;
}

// Measures both texts before copying. With capacity 8, a text of 5 and a source of 6, the sum 11
// does not fit, so the count becomes 8 - 5 - 1 = 2 and the terminator lands at index 7, the last
// unit.
template <typename Unit>
void FixedStringCore<Unit>::Append(const Unit* text, s32 n)
{
    if (text == nullptr || mCapacity <= 0)
        return;
    s32 length = Length();
    // The source is scanned only as far as it may be copied.
    s32 count = 0;
    while ((n < 0 || count < n) && text[count] != 0)
        ++count;
    if (length + count >= mCapacity)
        count = mCapacity - length - 1;
    // The source may lie in this same buffer, as when a text is appended to itself, so the copy
    // has to allow overlap. The terminator is written afterwards because the copy can overwrite
    // the old one.
    std::memmove(mBuffer + length, text, size_t(count) * sizeof(Unit));
    mBuffer[length + count] = 0;
}

// The buffer is emptied before the source is read, so the source must not point at this text. A
// null source leaves the text empty.
template <typename Unit>
void FixedStringCore<Unit>::Assign(const Unit* text)
{
    Clear();
    Append(text);
}

template <typename Unit>
void FixedStringCore<Unit>::AssignFixed(const FixedStringCore& other)
{
    // Clearing first would wipe the source when both are one object, so self-assignment leaves the
    // text alone.
    if (&other == this)
        return;
    Clear();
    AppendFixed(other);
}

template <typename Unit>
void FixedStringCore<Unit>::AppendFixed(const FixedStringCore& other, s32 n)
{
    Append(other.mBuffer, n);
}

template <typename Unit>
void FixedStringCore<Unit>::AppendChar(Unit c)
{
    Append(&c, 1);
}

template <typename Unit>
void FixedStringCore<Unit>::AppendBytes(const char* text)
{
    // The loop below stops at capacity - 1, but the terminator after it is written
    // unconditionally, so a buffer without room must leave here.
    if (mCapacity <= 0)
        return;
    s32 length = Length();
    // The step through u8 turns a byte such as 0xE9 into the unit 0x00E9; a signed char would
    // extend to 0xFFE9.
    for (; *text != 0 && length < mCapacity - 1; ++text)
        mBuffer[length++] = Unit(u8(*text));
    mBuffer[length] = 0;
}

template <typename Unit>
void FixedStringCore<Unit>::AppendInt(s32 value)
{
    char number[kNumberText];
    ESnprintf(number, sizeof(number), "%d", int(value));
    AppendBytes(number);
}

template <typename Unit>
void FixedStringCore<Unit>::AppendPadded(s32 value, s32 width)
{
    // The width goes into the format ("%03d" for 3); both formattings are bounded, and Append cuts the
    // number at the capacity.
    char format[24];
    char number[kNumberText];
    ESnprintf(format, sizeof(format), "%%0%dd", int(width));
    ESnprintf(number, sizeof(number), format, int(value));
    AppendBytes(number);
}

// Bytes of 0x80 and above order differently here than in CompareNoCase: strcmp compares unsigned
// bytes and puts 0xE9 after 'a', while CompareNoCase takes it as -23 and puts it before.
template <typename Unit>
int FixedStringCore<Unit>::Compare(const FixedStringCore& other) const
{
    if constexpr (sizeof(Unit) == 1)
        return std::strcmp(mBuffer, other.mBuffer);
    else
        return WStrCmp(mBuffer, other.mBuffer);
}

template <typename Unit>
int FixedStringCore<Unit>::CompareNoCase(const FixedStringCore& other) const
{
    return CompareNoCase(other.mBuffer, other.Length());
}

template <typename Unit>
int FixedStringCore<Unit>::CompareNoCase(const Unit* text, s32 n) const
{
    s32 length = Length();
    s32 count = length < n ? length : n;
    // Within count units this text has no terminator, so a shorter other text differs at its own and
    // nothing past it is read.
    for (s32 i = 0; i < count; ++i) {
        Unit a = Lower(mBuffer[i]);
        Unit b = Lower(text[i]);
        if (a != b)
            return Difference(a, b);
    }
    // "abc" against "ABCD" with n = 4 agrees over 3 units and yields 3 - 4 = -1, so a prefix sorts
    // first.
    return length - n;
}

template <typename Unit>
typename FixedStringCore<Unit>::CharValue FixedStringCore<Unit>::CharAt(s32 index) const
{
    if (index < 0 || index >= Length())
        return 0;
    return CharValue(mBuffer[index]);
}

template <typename Unit>
s32 FixedStringCore<Unit>::ToLower()
{
    s32 n = 0;
    for (; mBuffer[n] != 0; ++n)
        mBuffer[n] = Lower(mBuffer[n]);
    return n;
}

template <typename Unit>
template <typename Map>
s32 FixedStringCore<Unit>::FindMapped(const Unit* text, s32 start, Map map) const
{
    if (text == nullptr)
        return -1;
    if (start < 0)
        start = 0;
    s32 length = Length();
    s32 n = 0;
    while (text[n] != 0)
        ++n;
    // The last start that leaves room is length - n: for "bin" in "data.bin" that is 8 - 3 = 5,
    // where it matches. A sought text longer than this one makes the bound negative, and the loop
    // never runs.
    for (s32 s = start; s <= length - n; ++s) {
        s32 i = 0;
        while (i < n && map(mBuffer[s + i]) == map(text[i]))
            ++i;
        if (i == n)
            return s;
    }
    return -1;
}

template <typename Unit>
s32 FixedStringCore<Unit>::Find(const Unit* text, s32 start) const
{
    return FindMapped(text, start, [](Unit c) { return c; });
}

template <typename Unit>
s32 FixedStringCore<Unit>::FindNoCase(const Unit* text, s32 start) const
{
    return FindMapped(text, start, [](Unit c) { return Lower(c); });
}

// The template bodies live in this source file, so other sources link against these two
// instantiations.
template class FixedStringCore<char>;
template class FixedStringCore<char16_t>;

void FixedString::AssignWide(const char16_t* text)
{
    Clear();
    if (text == nullptr)
        return;
    // The temporary holds the whole source, and Append then cuts it to the capacity.
    char* narrow = new char[WStrLen(text) + 1];
    NarrowCopy(narrow, text);
    Append(narrow);
    delete[] narrow;
}

const char16_t* FixedWString::CharPtrAt(s32 index) const
{
    return (index >= 0 && index < Length()) ? CStr() + index : nullptr;
}

char16_t* FixedWString::CharPtrAt(s32 index)
{
    return (index >= 0 && index < Length()) ? Data() + index : nullptr;
}

void FixedWString::AssignNarrow(const FixedString& text)
{
    AssignNarrow(text.CStr());
}

void FixedWString::AssignNarrow(const char* text)
{
    Clear();
    if (text == nullptr)
        return;
    char16_t* wide = new char16_t[std::strlen(text) + 1];
    WidenCopy(wide, text);
    Append(wide);
    delete[] wide;
}

// ---- paths ----

namespace {

bool IsSeparator(char c)
{
    return c == '\\' || c == '/';
}

} // namespace

// For "a/b.c/file.txt" the separator is found at 5 and the dot at 10, giving "a/b.c/", "file" and
// ".txt". The outputs are cleared before the path is read, so none of them may share its buffer.
void SplitPath(const FixedString& path, FixedString& directory, FixedString& base, FixedString& extension)
{
    directory.Clear();
    base.Clear();
    extension.Clear();
    const char* text = path.CStr();
    s32 length = path.Length();
    s32 separator = length - 1;
    while (separator >= 0 && !IsSeparator(text[separator]))
        --separator;
    s32 dot = length - 1;
    while (dot > separator && text[dot] != '.')
        --dot;
    // The scan met no dot in the file name, as in "a.b/file", where it stops at the separator.
    // Moving dot to the end gives the base the whole name and leaves the extension empty.
    if (dot == separator)
        dot = length;
    directory.Append(text, separator + 1);
    base.Append(text + separator + 1, dot - separator - 1);
    extension.Append(text + dot);
}

namespace {

// A path split into local buffers.
struct PathParts {
    char        directoryText[kPathCapacity];
    char        baseText[kPathCapacity];
    char        extensionText[kPathCapacity];
    FixedString directory{directoryText, kPathCapacity};
    FixedString base{baseText, kPathCapacity};
    FixedString extension{extensionText, kPathCapacity};

    explicit PathParts(const FixedString& path) { SplitPath(path, directory, base, extension); }
};

} // namespace

// The parts are copies, so out may be the path itself.
void PathFileName(const FixedString& path, FixedString& out)
{
    PathParts parts(path);
    out.AssignFixed(parts.base);
    out.AppendFixed(parts.extension);
}

void PathWithoutExtension(const FixedString& path, FixedString& out, FixedString& extension)
{
    PathParts parts(path);
    out.AssignFixed(parts.directory);
    out.AppendFixed(parts.base);
    extension.AssignFixed(parts.extension);
}
