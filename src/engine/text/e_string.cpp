/*
 * Implements the string on two steps: Build makes a new exact-size buffer from one or two pieces,
 * and Adopt installs it and then frees the old one. Because the old text lives until the new one
 * is complete, operations can take their input from the string itself. Build answers null for an
 * empty result and for a failed allocation alike, and Adopt turns null into the shared empty
 * buffer. Edits that keep the length run directly in the buffer, while path operations go through
 * a stack buffer and the helpers of e_path.
 */
#include "text/e_string.h"

#include <cstdarg>
#include <cstring>
#include "memory/e_heap.h"
#include "text/e_format.h"
#include "text/e_path.h"
#include "text/e_textops.h"

using namespace ETextOps;

namespace {

// Shared by every empty string; only ever read (its one byte is the terminator).
char gEmpty[1] = {0};

using ETextOps::OrEmpty;
// The unsigned result makes bytes from 0x80 up compare as 128 to 255, not as negative values.
u8   FoldLower(char c) { return u8((c >= 'A' && c <= 'Z') ? c - 'A' + 'a' : c); }
bool IsAlnum(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
// Keeps 0 as 0, so that it also serves as a comparison map.
u8   IdentifierChar(char c)
{
    if (c == 0)
        return 0;
    if (c >= 'a' && c <= 'z')
        return u8(c - 'a' + 'A');
    return IsAlnum(c) ? u8(c) : u8('_');
}
// strcmp promises only the sign of its result, so CompareCase reduces it to -1, 0 or 1 here.
int  Sign(int v) { return v < 0 ? -1 : v > 0 ? 1 : 0; }

char* AllocText(u32 bytes)
{
    // A size that wrapped to 0 is a failed allocation, not an empty block.
    return bytes != 0 ? static_cast<char*>(EHeap::GetMainHeap()->Alloc(bytes, 0)) : nullptr;
}

} // namespace

// ---- Buffers ---------------------------------------------------------------------------------------------

char* EString::Build(const char* a, u32 lengthA, const char* b, u32 lengthB)
{
    // The lengths are taken as given, so the pieces need no terminator. A piece of length 0 is not
    // touched and may be null.
    u32 length = lengthA + lengthB;
    if (length == 0)
        return nullptr;
    char* buffer = AllocText(length + 1);
    if (buffer == nullptr)
        return nullptr;
    if (lengthA > 0)
        std::memcpy(buffer, a, lengthA);
    if (lengthB > 0)
        std::memcpy(buffer + lengthA, b, lengthB);
    buffer[length] = 0;
    return buffer;
}

void EString::Adopt(char* buffer)
{
    // The buffer must not be the one already held, unless that is the shared empty one: it would
    // be freed while mText still points at it.
    char* old = mText;
    mText = buffer != nullptr ? buffer : gEmpty;
    ReleaseBuffer(old);
}

void EString::ReleaseBuffer(char* buffer)
{
    if (buffer != nullptr && buffer != gEmpty)
        EHeap::GetMainHeap()->Free(buffer);
}

EString::EString() : mText(gEmpty) {}
// mText has to be valid before InitFrom runs, because Adopt releases whatever it holds.
EString::EString(const char* text) : mText(gEmpty) { InitFrom(text); }
EString::EString(char c) : mText(gEmpty) { InitFrom(c); }
EString::EString(const EString& other) : mText(gEmpty) { InitFrom(other.mText); }
// The source is left on the shared empty buffer, so its destructor does not free the text that
// moved here.
EString::EString(EString&& other) noexcept : mText(other.mText) { other.mText = gEmpty; }
// The unused int keeps this form apart from the const char* constructor, which copies the text
// instead of taking the buffer over.
EString::EString(char* ownedBuffer, int) : mText(ownedBuffer != nullptr ? ownedBuffer : gEmpty) {}
EString::~EString() { ReleaseBuffer(mText); }

EString& EString::operator=(const EString& other)
{
    Assign(other.mText);
    return *this;
}

EString& EString::operator=(EString&& other) noexcept
{
    // Without this test a self-move would free the buffer and then lose the text.
    if (this != &other) {
        Adopt(other.mText);
        other.mText = gEmpty;
    }
    return *this;
}

EString& EString::operator=(const char* text)
{
    Assign(text);
    return *this;
}

void EString::InitEmpty() { Adopt(nullptr); }

void EString::InitFrom(const char* text)
{
    text = OrEmpty(text);
    Adopt(Build(text, u32(std::strlen(text)), nullptr, 0));
}

void EString::InitFrom(char c) { Adopt(Build(&c, c != 0 ? 1 : 0, nullptr, 0)); }

void EString::InitConcat(const char* a, const char* b)
{
    a = OrEmpty(a);
    b = OrEmpty(b);
    Adopt(Build(a, u32(std::strlen(a)), b, u32(std::strlen(b))));
}

void EString::Assign(const char* text) { InitFrom(text); }
void EString::AssignInt(s32 value) { *this = FromInt(value); }
// The file name is complete in a temporary before this string changes, so the path may be its own
// text.
void EString::AssignFileName(const char* path) { *this = EString(path).FileName(); }
void EString::Clear() { Adopt(nullptr); }

int EString::Reserve(u32 n)
{
    if (n == 0) {
        Clear();
        return 1;
    }
    // The current capacity is not stored, so n is compared with the text length. "abc" with
    // Reserve(10) gets 11 bytes, and a second Reserve(10) allocates again.
    u32 length = Length();
    if (n <= length)
        return 1;
    char* buffer = AllocText(n + 1);
    if (buffer == nullptr)
        return 0;
    // The extra byte copies the terminator; the reserved bytes behind it are not initialised here.
    std::memcpy(buffer, mText, length + 1);
    Adopt(buffer);
    return 1;
}

// For n = 0 the string is cleared and the answer is the shared empty buffer, which must not be
// written. A pointer from here ends with the next edit that adopts a new buffer.
char* EString::GetBuffer(u32 n) { return Reserve(n) ? mText : nullptr; }

// Rebuilds from the measured text, which drops spare room left by Reserve. If the allocation
// fails, the text is lost.
void EString::Shrink() { InitFrom(mText); }

u32 EString::Length() const { return u32(std::strlen(mText)); }

// ---- Comparisons -----------------------------------------------------------------------------------------

int EString::CompareNoCase(const char* a, const char* b)
{
    return CompareMapped(OrEmpty(a), OrEmpty(b), FoldLower, FoldLower);
}

int EString::Compare(const char* text) const { return CompareNoCase(mText, text); }

int EString::CompareCase(const char* text) const { return Sign(std::strcmp(mText, OrEmpty(text))); }

int EString::CompareIdentifier(const char* text) const
{
    const char* a = mText;
    const char* b = OrEmpty(text);
    // Tested on the raw characters, before mapping: "1a" equals "_1a", but a leading "-" is not
    // skipped although it maps to "_".
    if (IsDigit(a[0]) && b[0] == '_')
        ++b;
    else if (IsDigit(b[0]) && a[0] == '_')
        ++a;
    return CompareMapped(a, b, IdentifierChar, IdentifierChar);
}

// ---- Searches --------------------------------------------------------------------------------------------

s32 EString::Find(char c, s32 start) const { return FindUnit(mText, s32(Length()), c, start); }

s32 EString::Find(const char* text, s32 start) const
{
    s32 length = s32(Length());
    // A start equal to the length is allowed and searches at the terminator, and a negative start
    // counts as 0. An empty search text is found at the start position itself.
    if (length == 0 || start > length)
        return -1;
    const char* p = std::strstr(mText + (start > 0 ? start : 0), OrEmpty(text));
    return p != nullptr ? s32(p - mText) : -1;
}

s32 EString::FindNoCase(char c) const { return FindMapped(mText, Length(), &c, 1, FoldLower); }

s32 EString::FindNoCase(const char* text) const
{
    text = OrEmpty(text);
    return FindMapped(mText, Length(), text, u32(std::strlen(text)), FoldLower);
}

s32 EString::ReverseFind(char c) const { return ReverseFindUnit(mText, Length(), c); }

// ---- Parts -----------------------------------------------------------------------------------------------

EString EString::Left(u32 n) const
{
    u32 length = Length();
    return EString(Build(mText, n < length ? n : length, nullptr, 0), 0);
}

EString EString::Right(u32 n) const
{
    u32 length = Length();
    // Keeps the offset from going below the start of the text: "abc" with n = 5 takes all three
    // characters from offset 0.
    if (n > length)
        n = length;
    return EString(Build(mText + length - n, n, nullptr, 0), 0);
}

EString EString::Mid(u32 start, s32 count) const
{
    u32 n = ClampPart(Length(), &start, count);
    return EString(Build(mText + start, n, nullptr, 0), 0);
}

EString EString::FromInt(s32 value)
{
    // Room for the longest "%d" text, "-2147483648", which takes 12 bytes with its terminator.
    char text[48];
    ESnprintf(text, sizeof text, "%d", value);
    return EString(text);
}

EString EString::FromFloat(f32 value)
{
    // The largest float in standard "%f" form has a sign, 39 digits, the point and 6 decimals: 47
    // characters, so with the terminator it fills the array exactly.
    char text[48];
    ESnprintf(text, sizeof text, "%f", double(value));
    return EString(text);
}

namespace {

EString Concat(const char* a, const char* b)
{
    EString r;
    r.InitConcat(a, b);
    return r;
}

} // namespace

EString operator+(const EString& a, const EString& b) { return Concat(a.CStr(), b.CStr()); }
EString operator+(const EString& a, const char* b) { return Concat(a.CStr(), b); }
EString operator+(const char* a, const EString& b) { return Concat(a, b.CStr()); }

EString operator+(const EString& a, char c)
{
    // Character 0 makes this an empty text, so the result is a plain copy of the string.
    char one[2] = {c, 0};
    return a + one;
}

EString operator+(char c, const EString& a)
{
    char one[2] = {c, 0};
    return one + a;
}

// ---- Edits -----------------------------------------------------------------------------------------------

void EString::Append(const char* text) { InitConcat(mText, text); }

void EString::AppendChar(char c)
{
    char one[2] = {c, 0};
    InitConcat(mText, one);
}

int EString::Replace(const char* oldText, const char* newText)
{
    oldText = OrEmpty(oldText);
    if (*oldText == 0)
        return 0;
    // The new text is put together in temporaries and moved in last, so both arguments may lie
    // inside this string. Replacing "-" by "+" in "a-b-c" finds index 1 and joins "a", "+" and the
    // rest from index 2, giving "a+b-c".
    s32 at = Find(oldText, 0);
    if (at < 0)
        return 0;
    *this = Left(u32(at)) + OrEmpty(newText) + (mText + at + std::strlen(oldText));
    return 1;
}

void EString::ReplaceChar(char a, char b)
{
    // Replacing by character 0 ends the text at the first match, since the length is measured up
    // to the terminator.
    if (a != 0)
        MapUnits(mText, [a, b](char c) { return c == a ? b : c; });
}

void EString::Remove(char c)
{
    if (c == 0 || Find(c) < 0)
        return;
    // The characters are removed in a copy, and Assign then builds a buffer of the shorter length.
    // If none are left, the string returns to the shared empty buffer.
    EString copy(*this);
    RemoveUnits(copy.mText, c);
    Assign(copy.mText);
}

u32 EString::InsertChar(u32 index, char c)
{
    char one[2] = {c, 0};
    return InsertString(index, one);
}

u32 EString::InsertString(u32 index, const char* text)
{
    text = OrEmpty(text);
    u32 length = Length();
    u32 textLength = u32(std::strlen(text));
    if (textLength == 0)
        return length;
    if (index > length)
        index = length;
    // Built as a new buffer: the text to insert may lie inside this string.
    char* buffer = AllocText(length + textLength + 1);
    if (buffer == nullptr)
        return length;
    std::memcpy(buffer, mText, index);
    std::memcpy(buffer + index, text, textLength);
    // The tail is copied with its terminator. Inserting "XY" at 2 in "abcd" copies 2, 2 and 3
    // bytes, which fill the 7 allocated.
    std::memcpy(buffer + index + textLength, mText + index, length - index + 1);
    Adopt(buffer);
    return Length();
}

template <typename Pred>
void EString::TrimLeftWhile(Pred pred)
{
    u32 n = LeadingRun(mText, pred);
    // The source is the tail of this string's own buffer, which Assign keeps until the copy is
    // made.
    if (n != 0)
        Assign(mText + n);
}

template <typename Pred>
void EString::TrimRightWhile(Pred pred)
{
    u32 length = Length();
    u32 n = LengthBeforeTrailingRun(mText, length, pred);
    if (n != length)
        Adopt(Build(mText, n, nullptr, 0));
}

void EString::TrimLeft(char c) { TrimLeftWhile([c](char x) { return x == c; }); }
void EString::TrimRight(char c) { TrimRightWhile([c](char x) { return x == c; }); }

void EString::Trim(char c)
{
    // A string made up wholly of c is already empty after this step, so the left trim finds
    // nothing to do.
    TrimRight(c);
    TrimLeft(c);
}

void EString::TrimLeft(const char* set)
{
    set = OrEmpty(set);
    // The predicate is also true for character 0, because strchr finds the set's own terminator,
    // so it may be asked only about characters in front of the text's end.
    TrimLeftWhile([set](char x) { return std::strchr(set, x) != nullptr; });
}

void EString::TrimRight(const char* set)
{
    set = OrEmpty(set);
    TrimRightWhile([set](char x) { return std::strchr(set, x) != nullptr; });
}

void EString::Trim(const char* set)
{
    TrimRight(set);
    TrimLeft(set);
}

void EString::ToUpper() { MapUnits(mText, UpperAscii<char>); }
void EString::ToLower() { MapUnits(mText, LowerAscii<char>); }
// Changes characters one for one, so "my-file.1" becomes "MY_FILE_1" in the same buffer.
void EString::MakeIdentifier() { MapUnits(mText, [](char c) { return char(IdentifierChar(c)); }); }

s32 EString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    va_list measure;
    // The text is formatted twice, first to measure and then to write, and a va_list cannot be
    // reused after the first pass has consumed it.
    va_copy(measure, args);
    s32 length = EVsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // A negative result is handed back with the string unchanged, as is the 0 after a failed
    // allocation below; a measured length of 0 empties the string.
    if (length <= 0) {
        va_end(args);
        if (length == 0)
            Clear();
        return length;
    }
    // Formatted into a new buffer, so the arguments may include this string's own text.
    char* buffer = AllocText(u32(length) + 1);
    if (buffer == nullptr) {
        va_end(args);
        return 0;
    }
    EVsnprintf(buffer, u32(length) + 1, format, args);
    va_end(args);
    Adopt(buffer);
    return length;
}

u32 EString::Split(const char* delimiters, EStringVector& out) const
{
    if (IsEmpty())
        return 0;
    u32 position = 0, start, length;
    // position carries the scan from one token to the next. Empty tokens do not arise: "a,,b"
    // split at "," appends "a" and "b". The count answered includes what `out` held before.
    while (NextToken(mText, delimiters, &position, &start, &length)) {
        EString token(Build(mText + start, length, nullptr, 0), 0);
        out.PushBack(token);
    }
    return out.Count();
}

bool EString::NextToken(const char* text, const char* delimiters, u32* position, u32* start, u32* length)
{
    delimiters = OrEmpty(delimiters);
    const char* p = text + *position;
    // The test for 0 must come first, since strchr would match the terminator as a delimiter and
    // the loop would run past the text.
    while (*p != 0 && std::strchr(delimiters, *p) != nullptr)
        ++p;
    if (*p == 0) {
        *position = u32(p - text);
        return false;
    }
    // With ";;ab;c" and ";" the first call answers start 2 and length 2 and leaves the position at
    // 4, on the delimiter that the next call skips. When no token is left, start and length are
    // not written.
    const char* begin = p;
    while (*p != 0 && std::strchr(delimiters, *p) == nullptr)
        ++p;
    *start = u32(begin - text);
    *length = u32(p - begin);
    *position = u32(p - text);
    return true;
}

s32 EString::ReadLine(EByteReader read, void* source)
{
    char line[kStringLineBytes];
    u32 length = ReadLineUnits(read, source, line, kStringLineBytes);
    Adopt(Build(line, length, nullptr, 0));
    // Measured again instead of answering the count read: a zero byte inside the line ends the
    // text there.
    return s32(Length());
}

// ---- Paths -----------------------------------------------------------------------------------------------

template <typename Fn>
EString EString::PathPart(Fn fn) const
{
    // The helper writes here and not into mText, whose buffer may be too small for a longer result
    // such as an added "/".
    char work[kStringPathBytes];
    fn(work, u32(sizeof work), mText);
    return EString(work);
}

template <typename Fn>
void EString::PathEdit(Fn fn)
{
    char work[kStringPathBytes];
    fn(work, u32(sizeof work), mText);
    Assign(work);
}

EString EString::FileName() const { return PathPart(EPathFileName); }
EString EString::BaseName() const { return PathPart(EPathBaseName); }
EString EString::Directory() const { return PathPart(EPathDirectory); }
EString EString::Extension() const { return PathPart(EPathExtension); }
void    EString::MakeDirectory() { PathEdit(EPathAsDirectory); }
void    EString::StripTrailingSlash() { PathEdit(EPathStripTrailingSlash); }
void    EString::StripDrive() { PathEdit(EPathStripDrive); }
// The tighter limit of kPathCollapseBytes applies here, so the result has at most 259 characters
// although the work buffer could hold 271.
void    EString::CollapseDots() { PathEdit(EPathCollapseDots); }

// Separators are replaced too, so "a/b" becomes "a_b": this suits a single name, not a whole path.
// Like the two below, it works in the buffer, without the length limit of the path operations
// above.
void EString::MakeSafeFileName() { EPathMakeSafe(mText); }
void EString::ToBackslashes() { EPathToBackslashes(mText); }
void EString::ToSlashes() { EPathToSlashes(mText); }
