/*
 * Builds and edits terminated text inside an array the caller supplies, cutting at its capacity.
 * No length is stored: operations measure the text with strlen, so an array has to be attached
 * before anything is measured or searched. New text goes in through SetRange, which replaces the
 * content, or AppendCut, which extends it; right trims merely move the terminator. Methods with a
 * destination leave this text alone unless the destination shares its array, and Replace builds
 * its result in the scratch object before copying it back.
 */
#include "text/e_fixedstring.h"

#include <cstring>
#include "text/e_format.h"
#include "text/e_textops.h"

using namespace ETextOps;

namespace {

using ETextOps::OrEmpty;
bool IsBackslash(char c) { return c == '\\'; }

// Appends what fits of `length` characters of `text` to the terminated text in `buffer` (capacity at
// least 1).
void AppendCut(char* buffer, u32 capacity, const char* text, u32 length)
{
    // With capacity 8 and "abcde" stored, room is 2, so appending "xyz" gives "abcdexy" and the
    // terminator takes the last place. The subtraction relies on the stored text being terminated
    // within the capacity.
    u32 n = u32(std::strlen(buffer));
    u32 room = capacity - 1 - n;
    u32 m = length < room ? length : room;
    std::memmove(buffer + n, text, m);
    buffer[n + m] = 0;
}

} // namespace

void EFixedString::Attach(char* array, u32 capacity)
{
    mBuffer = array;
    mCapacity = capacity;
    if (capacity > 0)
        mBuffer[0] = 0;
}

// Scans on each call, which keeps it right after a caller has written through Buffer().
u32 EFixedString::Length() const { return u32(std::strlen(mBuffer)); }

void EFixedString::SetRange(const char* text, u32 length) { CopyCut(mBuffer, mCapacity, text, length); }

void EFixedString::Assign(const char* text)
{
    text = OrEmpty(text);
    SetRange(text, u32(std::strlen(text)));
}

void EFixedString::SetConcat(const char* a, const char* b)
{
    if (mCapacity == 0)
        return;
    a = OrEmpty(a);
    b = OrEmpty(b);
    u32 lengthB = u32(std::strlen(b));       // measured before `a` is stored: b may lie in this buffer
    SetRange(a, u32(std::strlen(a)));
    AppendCut(mBuffer, mCapacity, b, lengthB);
}

void EFixedString::SetConcat(char a, const char* b)
{
    char one[2] = {a, 0};
    SetConcat(one, b);
}

void EFixedString::SetConcat(const char* a, char b)
{
    char one[2] = {b, 0};
    SetConcat(a, one);
}

void EFixedString::Append(const char* text)
{
    if (mCapacity == 0)
        return;
    text = OrEmpty(text);
    AppendCut(mBuffer, mCapacity, text, u32(std::strlen(text)));
    mBuffer[mCapacity - 1] = 0;
}

void EFixedString::AppendChar(char c)
{
    char one[2] = {c, 0};
    Append(one);
}

s32 EFixedString::Find(char c) const { return FindUnit(mBuffer, s32(Length()), c, 0); }

s32 EFixedString::Find(const char* text) const
{
    // An empty buffer answers -1 even for an empty search text, which strstr would find at index
    // 0.
    if (mBuffer[0] == 0)
        return -1;
    const char* p = std::strstr(mBuffer, OrEmpty(text));
    return p != nullptr ? s32(p - mBuffer) : -1;
}

s32 EFixedString::FindNoCase(char c) const { return FindMapped(mBuffer, Length(), &c, 1, LowerAscii<char>); }

s32 EFixedString::FindNoCase(const char* text) const
{
    text = OrEmpty(text);
    return FindMapped(mBuffer, Length(), text, u32(std::strlen(text)), LowerAscii<char>);
}

s32 EFixedString::ReverseFind(char c) const { return ReverseFindUnit(mBuffer, Length(), c); }

void EFixedString::Left(EFixedString& destination, u32 n) const
{
    u32 length = Length();
    destination.SetRange(mBuffer, n < length ? n : length);
}

void EFixedString::Right(EFixedString& destination, u32 n) const
{
    u32 length = Length();
    if (n > length)
        n = length;
    // "abcde" with n 2 starts at 3 and gives "de"; the clamp above keeps the subtraction from
    // wrapping.
    destination.SetRange(mBuffer + length - n, n);
}

void EFixedString::Mid(EFixedString& destination, u32 start, s32 count) const
{
    // The helper gets start by address and may change it, so it has to run before start is used
    // below.
    u32 n = ClampPart(Length(), &start, count);
    destination.SetRange(mBuffer + start, n);
}

// Replaces the first occurrence only: "a-b-c" with "-" to "+" becomes "a+b-c". The scratch object
// needs an array of its own, because this text is read until the final Assign, and its capacity
// limits the result too.
int EFixedString::Replace(EFixedString& scratch, const char* oldText, const char* newText)
{
    oldText = OrEmpty(oldText);
    if (*oldText == 0)
        return 0;
    s32 at = Find(oldText);
    if (at < 0)
        return 0;
    Left(scratch, u32(at));
    scratch.Append(newText);
    scratch.Append(mBuffer + at + std::strlen(oldText));
    Assign(scratch.CStr());
    return 1;
}

void EFixedString::Remove(char c) { RemoveUnits(mBuffer, c); }

template <typename Pred>
void EFixedString::TrimLeftWhile(Pred pred)
{
    u32 n = LeadingRun(mBuffer, pred);
    SetRange(mBuffer + n, Length() - n);
}

template <typename Pred>
void EFixedString::TrimRightWhile(Pred pred)
{
    mBuffer[LengthBeforeTrailingRun(mBuffer, Length(), pred)] = 0;
}

void EFixedString::TrimLeft(char c) { TrimLeftWhile([c](char x) { return x == c; }); }
void EFixedString::TrimRight(char c) { TrimRightWhile([c](char x) { return x == c; }); }

void EFixedString::Trim(char c)
{
    // The right end goes first, so the left trim has less text to move.
    TrimRight(c);
    TrimLeft(c);
}

void EFixedString::TrimLeft(const char* set)
{
    set = OrEmpty(set);
    TrimLeftWhile([set](char x) { return std::strchr(set, x) != nullptr; });
}

void EFixedString::TrimRight(const char* set)
{
    set = OrEmpty(set);
    TrimRightWhile([set](char x) { return std::strchr(set, x) != nullptr; });
}

void EFixedString::Trim(const char* set)
{
    TrimRight(set);
    TrimLeft(set);
}

void EFixedString::FromInt(s32 value)
{
    if (mCapacity > 0)
        ESnprintf(mBuffer, mCapacity, "%d", value);
}

void EFixedString::FromFloat(f32 value)
{
    // 0.5 gives "0.500000"; a capacity of 5 leaves "0.50".
    if (mCapacity > 0)
        ESnprintf(mBuffer, mCapacity, "%f", double(value));
}

void EFixedString::AppendBackslash()
{
    u32 length = Length();
    if (length > 0 && mBuffer[length - 1] != '\\')
        AppendChar('\\');
}

void EFixedString::StripTrailingBackslash()
{
    u32 length = Length();
    if (length == 0 || mBuffer[length - 1] != '\\')
        return;
    // Cutting these would change their meaning: "\" would become empty and "C:\" would become
    // "C:", the drive's current directory.
    if (length == 1 || (length == 3 && ETextOps::IsAsciiLetter(mBuffer[0]) && mBuffer[1] == ':'))
        return;
    mBuffer[length - 1] = 0;
}

void EFixedString::StripDrive()
{
    if (Length() > 2 && ETextOps::IsAsciiLetter(mBuffer[0]) && mBuffer[1] == ':')
        SetRange(mBuffer + 2, Length() - 2);
}

void EFixedString::FileName(EFixedString& destination) const
{
    u32 length = Length();
    u32 start = NameStart(mBuffer, length, IsBackslash);
    destination.SetRange(mBuffer + start, length - start);
}

void EFixedString::BaseName(EFixedString& destination) const
{
    // The text up to its last ".", then the file name of that.
    s32 dot = ReverseFind('.');
    // "C:\a\b.tar.gz" ends at the last dot, leaving "C:\a\b.tar", whose name part is "b.tar".
    u32 end = dot >= 0 ? u32(dot) : Length();
    u32 start = NameStart(mBuffer, end, IsBackslash);
    destination.SetRange(mBuffer + start, end - start);
}

void EFixedString::Directory(EFixedString& destination) const
{
    // The end includes the separator: "C:\a\b.txt" gives "C:\a\", to which a file name can be
    // appended directly.
    u32 end = NameStart(mBuffer, Length(), IsBackslash);
    if (end == 0)
        destination.Assign(".\\");
    else
        destination.SetRange(mBuffer, end);
}

void EFixedString::Extension(EFixedString& destination) const
{
    u32 length = Length();
    u32 start = ExtensionStart(mBuffer, length, IsBackslash);
    destination.SetRange(mBuffer + start, length - start);
}
