#include "text/e_wstring.h"

#include <cstring>
#include "memory/e_heap.h"
#include "text/e_format.h"
#include "text/e_textops.h"

using namespace ETextOps;

namespace {

// Shared static buffers, never freed or written.
EWChar gEmptyWide[1] = {0};
EWChar gError[8] = {u'<', u'e', u'r', u'r', u'o', u'r', u'>', 0};

const EWChar* OrEmpty(const EWChar* text) { return text != nullptr ? text : gEmptyWide; }
EWChar Widen(char c) { return EWChar(s16(static_cast<signed char>(c))); }
EWChar Same(EWChar c) { return c; }
bool   IsWideBackslash(EWChar c) { return c == u'\\'; }

EWChar* AllocUnits(u32 count)
{
    if (count == 0 || count > 0x7FFFFFFFu / u32(sizeof(EWChar)))
        return nullptr;
    return static_cast<EWChar*>(EHeap::GetMainHeap()->Alloc(count * u32(sizeof(EWChar)), 0));
}

} // namespace

// ---- Buffers ---------------------------------------------------------------------------------------------

u32 EWString::Length(const EWChar* text)
{
    u32 n = 0;
    if (text != nullptr)
        while (text[n] != 0)
            ++n;
    return n;
}

EWChar* EWString::Build(const EWChar* a, u32 lengthA, const EWChar* b, u32 lengthB, bool* failed)
{
    *failed = false;
    u32 length = lengthA + lengthB;
    if (length == 0)
        return nullptr;
    EWChar* buffer = AllocUnits(length + 1);
    if (buffer == nullptr) {
        *failed = true;
        return nullptr;
    }
    if (lengthA > 0)
        std::memcpy(buffer, a, lengthA * sizeof(EWChar));
    if (lengthB > 0)
        std::memcpy(buffer + lengthA, b, lengthB * sizeof(EWChar));
    buffer[length] = 0;
    return buffer;
}

void EWString::Adopt(EWChar* buffer, bool failed)
{
    EWChar* old = mText;
    mText = buffer != nullptr ? buffer : failed ? gError : gEmptyWide;
    ReleaseBuffer(old);
}

void EWString::SetRange(const EWChar* text, u32 length)
{
    bool failed;
    EWChar* buffer = Build(text, length, nullptr, 0, &failed);
    Adopt(buffer, failed);
}

EWString EWString::Range(const EWChar* text, u32 length)
{
    EWString r;
    r.SetRange(text, length);
    return r;
}

void EWString::ReleaseBuffer(EWChar* buffer)
{
    if (buffer != nullptr && buffer != gEmptyWide && buffer != gError)
        EHeap::GetMainHeap()->Free(buffer);
}

EWString::EWString() : mText(gEmptyWide) {}
EWString::EWString(const EWChar* text) : mText(gEmptyWide) { InitFrom(text); }
EWString::EWString(EWChar c) : mText(gEmptyWide) { InitFrom(c); }
EWString::EWString(const EWString& other) : mText(gEmptyWide) { InitFrom(other.mText); }
EWString::EWString(EWString&& other) noexcept : mText(other.mText) { other.mText = gEmptyWide; }
EWString::~EWString() { ReleaseBuffer(mText); }

EWString& EWString::operator=(const EWString& other)
{
    Assign(other.mText);
    return *this;
}

EWString& EWString::operator=(EWString&& other) noexcept
{
    if (this != &other) {
        Adopt(other.mText, false);
        other.mText = gEmptyWide;
    }
    return *this;
}

EWString& EWString::operator=(const EWChar* text)
{
    Assign(text);
    return *this;
}

void EWString::InitEmpty() { Adopt(nullptr, false); }
void EWString::InitFrom(const EWChar* text) { SetRange(OrEmpty(text), Length(text)); }
void EWString::InitFrom(EWChar c) { SetRange(&c, c != 0 ? 1 : 0); }

void EWString::InitFromNarrow(const char* text)
{
    u32 length = text != nullptr ? u32(std::strlen(text)) : 0;
    if (length == 0) {
        Adopt(nullptr, false);
        return;
    }
    EWChar* buffer = AllocUnits(length + 1);
    if (buffer != nullptr) {
        for (u32 i = 0; i < length; ++i)
            buffer[i] = Widen(text[i]);
        buffer[length] = 0;
    }
    Adopt(buffer, buffer == nullptr);
}

void EWString::InitConcat(const EWChar* a, const EWChar* b)
{
    bool failed;
    EWChar* buffer = Build(OrEmpty(a), Length(a), OrEmpty(b), Length(b), &failed);
    Adopt(buffer, failed);
}

void EWString::Assign(const EWChar* text) { InitFrom(text); }
void EWString::AssignNarrow(const char* text) { InitFromNarrow(text); }
void EWString::Clear() { Adopt(nullptr, false); }

int EWString::Reserve(u32 n, bool errorOnFailure)
{
    if (n == 0) {
        Clear();
        return 1;
    }
    u32 length = Length();
    if (n <= length)
        return 1;
    EWChar* buffer = AllocUnits(n + 1);
    if (buffer == nullptr) {
        if (errorOnFailure)
            Adopt(nullptr, true);
        return 0;
    }
    std::memcpy(buffer, mText, (length + 1) * sizeof(EWChar));
    Adopt(buffer, false);
    return 1;
}

EWChar* EWString::GetBuffer(u32 n) { return Reserve(n) ? mText : nullptr; }
void    EWString::Shrink() { InitFrom(mText); }
u32     EWString::Length() const { return Length(mText); }
bool    EWString::IsError() const { return mText == gError; }

EString EWString::ToNarrow() const
{
    u32 length = Length();
    EString r;
    char* buffer = r.GetBuffer(length);
    if (buffer != nullptr) {
        for (u32 i = 0; i < length; ++i)
            buffer[i] = char(mText[i] & 0xFF);
        buffer[length] = 0;
        r.Shrink();
    }
    return r;
}

// ---- Comparisons -----------------------------------------------------------------------------------------

int EWString::CompareCase(const EWChar* text) const { return CompareMapped(mText, OrEmpty(text), Same, Same); }

int EWString::CompareCase(const char* text) const
{
    return CompareMapped(mText, text != nullptr ? text : "", Same, Widen);
}

int EWString::Compare(const EWChar* text) const
{
    return CompareMapped(mText, OrEmpty(text), UpperAscii<EWChar>, UpperAscii<EWChar>);
}

// ---- Searches and parts ----------------------------------------------------------------------------------

s32 EWString::Find(EWChar c, s32 start) const { return FindUnit(mText, s32(Length()), c, start); }

s32 EWString::Find(const EWChar* text) const
{
    text = OrEmpty(text);
    return FindMapped(mText, Length(), text, Length(text), Same);
}

s32 EWString::ReverseFind(EWChar c) const { return ReverseFindUnit(mText, Length(), c); }

EWString EWString::Left(u32 n) const
{
    u32 length = Length();
    return Range(mText, n < length ? n : length);
}

EWString EWString::Right(u32 n) const
{
    u32 length = Length();
    if (n > length)
        n = length;
    return Range(mText + length - n, n);
}

EWString EWString::Mid(u32 start, s32 count) const
{
    u32 n = ClampPart(Length(), &start, count);
    return Range(mText + start, n);
}

namespace {

EWString FromNarrow(const char* text)
{
    EWString r;
    r.InitFromNarrow(text);
    return r;
}

EWString ConcatWide(const EWChar* a, const EWChar* b)
{
    EWString r;
    r.InitConcat(a, b);
    return r;
}

} // namespace

EWString EWString::FromInt(s32 value)
{
    char text[48];
    ESnprintf(text, sizeof text, "%d", value);
    return FromNarrow(text);
}

EWString EWString::FromFloat(f32 value)
{
    char text[48];
    ESnprintf(text, sizeof text, "%f", double(value));
    return FromNarrow(text);
}

EWString operator+(const EWString& a, const EWString& b) { return ConcatWide(a.CStr(), b.CStr()); }
EWString operator+(const EWString& a, const EWChar* b) { return ConcatWide(a.CStr(), b); }

EWString operator+(const EWString& a, const char* b) { return a + FromNarrow(b); }

EWString operator+(const EWString& a, const EString& b) { return a + b.CStr(); }

EWString operator+(const EWString& a, EWChar c)
{
    EWChar one[2] = {c, 0};
    return a + one;
}

EWString operator+(EWChar c, const EWString& a)
{
    EWChar one[2] = {c, 0};
    return ConcatWide(one, a.CStr());
}

// ---- Edits -----------------------------------------------------------------------------------------------

void EWString::Append(const EWChar* text) { InitConcat(mText, text); }
void EWString::Append(const char* text) { *this = *this + text; }

void EWString::AppendChar(EWChar c)
{
    EWChar one[2] = {c, 0};
    InitConcat(mText, one);
}

int EWString::Replace(const EWChar* oldText, const EWChar* newText)
{
    oldText = OrEmpty(oldText);
    if (*oldText == 0)
        return 0;
    s32 at = Find(oldText);
    if (at < 0)
        return 0;
    *this = Left(u32(at)) + OrEmpty(newText) + (mText + at + Length(oldText));
    return 1;
}

void EWString::ReplaceChar(EWChar a, EWChar b)
{
    if (a != 0 && !IsError())
        MapUnits(mText, [a, b](EWChar c) { return c == a ? b : c; });
}

void EWString::Remove(EWChar c)
{
    if (Find(c) < 0)
        return;
    EWString copy(*this);
    if (copy.IsError() || copy.IsEmpty())
        return;
    RemoveUnits(copy.mText, c);
    Assign(copy.mText);
}

u32 EWString::InsertString(u32 index, const EWChar* text)
{
    text = OrEmpty(text);
    u32 length = Length();
    u32 textLength = Length(text);
    if (textLength == 0)
        return length;
    if (index > length)
        index = length;
    EWChar* buffer = AllocUnits(length + textLength + 1);
    if (buffer == nullptr) {
        Adopt(nullptr, true);
        return Length();
    }
    std::memcpy(buffer, mText, index * sizeof(EWChar));
    std::memcpy(buffer + index, text, textLength * sizeof(EWChar));
    std::memcpy(buffer + index + textLength, mText + index, (length - index + 1) * sizeof(EWChar));
    Adopt(buffer, false);
    return Length();
}

void EWString::TrimLeft(EWChar c)
{
    u32 start = LeadingRun(mText, [c](EWChar x) { return x == c; });
    if (start > 0)
        SetRange(mText + start, Length() - start);
}

void EWString::TrimRight(EWChar c)
{
    u32 length = Length();
    u32 n = LengthBeforeTrailingRun(mText, length, [c](EWChar x) { return x == c; });
    if (n != length)
        SetRange(mText, n);
}

void EWString::Trim(EWChar c)
{
    TrimRight(c);
    TrimLeft(c);
}

// The shared error text is never written.
void EWString::ToUpper()
{
    if (!IsError())
        MapUnits(mText, UpperAscii<EWChar>);
}

void EWString::ToLower()
{
    if (!IsError())
        MapUnits(mText, LowerAscii<EWChar>);
}

u32 EWString::Split(EWChar delimiter, EWStringVector& out) const
{
    if (IsEmpty())
        return 0;
    u32 position = 0;
    u32 pushed = 0;
    for (;;) {
        EWString token = NextToken(delimiter, &position);
        out.PushBack(token);
        ++pushed;
        if (token.IsEmpty())
            break;
    }
    return pushed - 1;
}

EWString EWString::NextToken(EWChar delimiter, u32* position) const
{
    u32 length = Length();
    if (length == 0 || delimiter == 0 || *position >= length)
        return EWString();
    u32 p = *position;
    while (p < length && mText[p] == delimiter)
        ++p;
    u32 start = p;
    while (p < length && mText[p] != delimiter)
        ++p;
    *position = p;
    return Range(mText + start, p - start);
}

s32 EWString::ReadLine(EByteReader read, void* source)
{
    EWChar line[kWStringLineChars];
    SetRange(line, ReadLineUnits(read, source, line, kWStringLineChars));
    return s32(Length());
}

// ---- Paths -----------------------------------------------------------------------------------------------

void EWString::AppendBackslash()
{
    u32 length = Length();
    if (length > 0 && mText[length - 1] != u'\\')
        AppendChar(u'\\');
}

void EWString::StripTrailingBackslash()
{
    u32 length = Length();
    if (length > 3 && mText[length - 1] == u'\\')
        SetRange(mText, length - 1);
}

EWString EWString::FileName() const { return Mid(NameStart(mText, Length(), IsWideBackslash)); }

EWString EWString::BaseName() const
{
    s32 dot = ReverseFind(u'.');
    EWString stem = dot >= 0 ? Left(u32(dot)) : *this;
    return stem.FileName();
}

EWString EWString::Directory() const
{
    u32 end = NameStart(mText, Length(), IsWideBackslash);
    return end != 0 ? Left(end) : EWString(u".\\");
}

EWString EWString::Extension() const { return Mid(ExtensionStart(mText, Length(), IsWideBackslash)); }
