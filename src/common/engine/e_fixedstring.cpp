/*
 * Edits zero-terminated text in an array handed over through Attach. The capacity counts the
 * terminator, and text that does not fit is cut rather than refused. No length is stored: it is
 * measured up to the terminator each time, so the array must stay terminated. Most changes end in
 * SetRange or Append, which clamp and terminate; the extracting methods fill a destination string
 * in the same way. The path methods split at backslashes and drive colons, not at forward slashes.
 */
#include "e_fixedstring.h"

#include <cstring>
#include "e_format.h"

namespace {

const char* OrEmpty(const char* text) { return text != nullptr ? text : ""; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool IsLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

// Tries one start after another, folding only A to Z. An empty text finds nothing, while an empty
// sub in a non-empty text is found at 0.
s32 FindNoCaseIn(const char* text, const char* sub)
{
    size_t length = std::strlen(text);
    size_t subLength = std::strlen(sub);
    if (length == 0 || subLength > length)
        return -1;
    for (size_t start = 0; start + subLength <= length; ++start) {
        size_t i = 0;
        while (i < subLength && Lower(text[start + i]) == Lower(sub[i]))
            ++i;
        if (i == subLength)
            return s32(start);
    }
    return -1;
}

} // namespace

void EFixedString::Attach(char* array, u32 capacity)
{
    mBuffer = array;
    mCapacity = capacity;
    if (capacity > 0)
        mBuffer[0] = 0;
}

u32 EFixedString::Length() const { return u32(std::strlen(mBuffer)); }

// The text may lie inside mBuffer, as in TrimLeft and StripDrive, hence memmove; it need not end
// at length. With a capacity of 8, a length of 10 is cut to 7.
void EFixedString::SetRange(const char* text, u32 length)
{
    if (mCapacity == 0)
        return;
    if (length > mCapacity - 1)
        length = mCapacity - 1;
    std::memmove(mBuffer, text, length);
    mBuffer[length] = 0;
}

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
    u32 lengthB = u32(std::strlen(b));
    SetRange(a, u32(std::strlen(a)));
    u32 n = Length();
    // With capacity 8 and a = "abcde", n is 5 and room is 2, so b = "xyz" gives "abcdexy".
    u32 room = mCapacity - 1 - n;
    u32 m = lengthB < room ? lengthB : room;
    std::memmove(mBuffer + n, b, m);
    mBuffer[n + m] = 0;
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
    u32 n = Length();
    u32 room = mCapacity - 1 - n;
    // Measured before the copy, so a string can append itself although the copy overwrites its
    // terminator: "ab" becomes "abab".
    u32 length = u32(std::strlen(text));
    u32 m = length < room ? length : room;
    std::memmove(mBuffer + n, text, m);
    mBuffer[n + m] = 0;
    mBuffer[mCapacity - 1] = 0;
}

void EFixedString::AppendChar(char c)
{
    char one[2] = {c, 0};
    Append(one);
}

s32 EFixedString::Find(char c) const
{
    // strchr would find the terminator for a zero character; that case answers -1 instead.
    const char* p = c != 0 ? std::strchr(mBuffer, c) : nullptr;
    return p != nullptr ? s32(p - mBuffer) : -1;
}

s32 EFixedString::Find(const char* text) const
{
    if (mBuffer[0] == 0)
        return -1;
    const char* p = std::strstr(mBuffer, OrEmpty(text));
    return p != nullptr ? s32(p - mBuffer) : -1;
}

s32 EFixedString::FindNoCase(char c) const
{
    for (const char* p = mBuffer; *p != 0; ++p)
        if (Lower(*p) == Lower(c))
            return s32(p - mBuffer);
    return -1;
}

s32 EFixedString::FindNoCase(const char* text) const { return FindNoCaseIn(mBuffer, OrEmpty(text)); }

s32 EFixedString::ReverseFind(char c) const
{
    const char* p = c != 0 ? std::strrchr(mBuffer, c) : nullptr;
    return p != nullptr ? s32(p - mBuffer) : -1;
}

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
    destination.SetRange(mBuffer + length - n, n);
}

void EFixedString::Mid(EFixedString& destination, u32 start, s32 count) const
{
    u32 length = Length();
    if (start > length)
        start = length;
    u32 rest = length - start;
    // A negative count takes the rest. For "abcdef", start 4 and count 5 give "ef"; a start past
    // the end gives empty text.
    u32 n = (count < 0 || u32(count) > rest) ? rest : u32(count);
    destination.SetRange(mBuffer + start, n);
}

// Replaces the first match only. The result is built in scratch, which must be another string,
// since Left would otherwise cut off the tail before it is read. What comes back is limited by the
// smaller of the two capacities.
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

void EFixedString::Remove(char c)
{
    char* out = mBuffer;
    // The write position never gets ahead of p, so the text can be packed in place.
    for (const char* p = mBuffer; *p != 0; ++p)
        if (*p != c)
            *out++ = *p;
    *out = 0;
}

void EFixedString::TrimLeft(char c)
{
    const char* p = mBuffer;
    while (*p != 0 && *p == c)
        ++p;
    SetRange(p, u32(std::strlen(p)));
}

void EFixedString::TrimRight(char c)
{
    u32 length = Length();
    while (length > 0 && mBuffer[length - 1] == c)
        --length;
    mBuffer[length] = 0;
}

void EFixedString::Trim(char c)
{
    TrimRight(c);
    TrimLeft(c);
}

void EFixedString::TrimLeft(const char* set)
{
    set = OrEmpty(set);
    const char* p = mBuffer;
    // strchr also matches the set's own terminator, so the test for 0 has to come first or the
    // walk would run past the end.
    while (*p != 0 && std::strchr(set, *p) != nullptr)
        ++p;
    SetRange(p, u32(std::strlen(p)));
}

void EFixedString::TrimRight(const char* set)
{
    set = OrEmpty(set);
    u32 length = Length();
    while (length > 0 && std::strchr(set, mBuffer[length - 1]) != nullptr)
        --length;
    mBuffer[length] = 0;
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
    if (mCapacity > 0)
        ESnprintf(mBuffer, mCapacity, "%f", double(value));
}

void EFixedString::AppendBackslash()
{
    u32 length = Length();
    // An empty string stays empty, because a lone backslash would name the root.
    if (length > 0 && mBuffer[length - 1] != '\\')
        AppendChar('\\');
}

void EFixedString::StripTrailingBackslash()
{
    u32 length = Length();
    if (length == 0 || mBuffer[length - 1] != '\\')
        return;
    // "\" and "C:\" keep their backslash, without which they would no longer name a root
    // directory.
    if (length == 1 || (length == 3 && IsLetter(mBuffer[0]) && mBuffer[1] == ':'))
        return;
    mBuffer[length - 1] = 0;
}

void EFixedString::StripDrive()
{
    if (Length() > 2 && IsLetter(mBuffer[0]) && mBuffer[1] == ':')
        SetRange(mBuffer + 2, Length() - 2);
}

void EFixedString::FileName(EFixedString& destination) const
{
    const char* slash = std::strrchr(mBuffer, '\\');
    const char* colon = std::strrchr(mBuffer, ':');
    // A backslash wins over a colon: "C:\dir\a.txt" and "C:a.txt" both give "a.txt".
    const char* name = slash != nullptr ? slash + 1 : colon != nullptr ? colon + 1 : mBuffer;
    destination.SetRange(name, u32(std::strlen(name)));
}

void EFixedString::BaseName(EFixedString& destination) const
{
    // The text up to its last ".", then the file name of that.
    s32 dot = ReverseFind('.');
    u32 end = dot >= 0 ? u32(dot) : Length();
    u32 start = end;
    while (start > 0 && mBuffer[start - 1] != '\\')
        --start;
    // No backslash bounds the name, so a drive colon may: "C:a.txt" has end 3 and start 2, giving
    // "a".
    if (start == 0) {
        start = end;
        while (start > 0 && mBuffer[start - 1] != ':')
            --start;
    }
    destination.SetRange(mBuffer + start, end - start);
}

void EFixedString::Directory(EFixedString& destination) const
{
    const char* slash = std::strrchr(mBuffer, '\\');
    const char* colon = std::strrchr(mBuffer, ':');
    // The separator stays in the result: "C:\dir\a.txt" gives "C:\dir\" and "C:a.txt" gives "C:".
    const char* end = slash != nullptr ? slash : colon;
    if (end == nullptr)
        destination.Assign(".\\");
    else
        destination.SetRange(mBuffer, u32(end - mBuffer) + 1);
}

void EFixedString::Extension(EFixedString& destination) const
{
    const char* dot = std::strrchr(mBuffer, '.');
    const char* slash = std::strrchr(mBuffer, '\\');
    // A dot before the last backslash belongs to a directory name, so "a.b\c" has no extension.
    if (dot == nullptr || (slash != nullptr && slash > dot))
        destination.Assign("");
    else
        destination.Assign(dot + 1);
}
