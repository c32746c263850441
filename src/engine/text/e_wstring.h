// The engine's UTF-16 string.
//
// EWString is EString's counterpart for display text: one pointer to a 0-terminated buffer of 16-bit code
// units (host order in memory; files hold them big-endian) that the string owns alone, rebuilt at exact
// size on MainHeap by every change of length. Two static buffers are shared and never freed: the empty
// text, and the error text "<error>" that a string points at when its buffer could not be allocated.
//
// Narrow text is widened byte by byte with sign extension (0xE9 becomes 0xFFE9), and narrowed by keeping
// the low byte. Comparisons answer -1, 0 or 1. Paths use a backslash as the separator and ":" after a
// drive. A string belongs to one thread at a time.
#pragma once

#include "base/e_types.h"
#include "text/e_string.h"

typedef char16_t EWChar;

constexpr u32 kWStringLineChars = 4096;   // ReadLine keeps at most 4095 characters of a line

class EWString {
public:
    EWString();
    EWString(const EWChar* text);                     // null and empty give the empty string
    explicit EWString(EWChar c);                      // 0 gives the empty string
    EWString(const EWString& other);
    EWString(EWString&& other) noexcept;
    ~EWString();
    EWString& operator=(const EWString& other);
    EWString& operator=(EWString&& other) noexcept;
    EWString& operator=(const EWChar* text);

    void        InitEmpty();
    void        InitFrom(const EWChar* text);
    void        InitFrom(EWChar c);
    void        InitFromNarrow(const char* text);
    void        InitConcat(const EWChar* a, const EWChar* b);
    void        Assign(const EWChar* text);            // safe with its own text
    void        AssignNarrow(const char* text);
    void        Clear();
    // 0: Clear, 1. Beyond the length: a new buffer holding the text, 1. On allocation failure 0, and with
    // errorOnFailure the string is released and reads "<error>".
    int         Reserve(u32 n, bool errorOnFailure = true);
    EWChar*     GetBuffer(u32 n);                      // null when Reserve failed
    void        Shrink();
    static void ReleaseBuffer(EWChar* buffer);         // skips both static buffers

    const EWChar* CStr() const { return mText; }
    u32           Length() const;
    bool          IsEmpty() const { return mText[0] == 0; }
    bool          IsError() const;                     // points at the shared error text
    EString       ToNarrow() const;
    static u32    Length(const EWChar* text);

    int  CompareCase(const EWChar* text) const;        // units as unsigned numbers
    int  CompareCase(const char* text) const;          // against the sign-extended bytes
    int  Compare(const EWChar* text) const;            // a-z folded to A-Z on both sides

    s32  Find(EWChar c, s32 start = 0) const;
    s32  Find(const EWChar* text) const;               // plain substring search from 0
    s32  ReverseFind(EWChar c) const;

    EWString Left(u32 n) const;
    EWString Right(u32 n) const;
    EWString Mid(u32 start, s32 count = -1) const;
    static EWString FromInt(s32 value);
    static EWString FromFloat(f32 value);

    void Append(const EWChar* text);
    void Append(const char* text);
    void Append(const EString& text) { Append(text.CStr()); }
    void AppendChar(EWChar c);
    int  Replace(const EWChar* oldText, const EWChar* newText);
    void ReplaceChar(EWChar a, EWChar b);
    void Remove(EWChar c);
    u32  InsertString(u32 index, const EWChar* text);
    void TrimLeft(EWChar c);
    void TrimRight(EWChar c);
    void Trim(EWChar c);
    void ToUpper();                                    // a-z only
    void ToLower();                                    // A-Z only

    // Cuts the text at runs of `delimiter` and pushes every token, then one empty string, onto `out`;
    // answers the number of tokens (the pushes less one). An empty text pushes nothing and answers 0.
    u32  Split(EWChar delimiter, EWStringVector& out) const;
    // Next token from *position: delimiters skipped, then the characters up to the next one. Empty when
    // the text, the delimiter or the rest is empty.
    EWString NextToken(EWChar delimiter, u32* position) const;

    // One byte read per character (its value); stops at 10 and drops a final 13. Lines of
    // kWStringLineChars or more keep their first 4095 characters. Answers the length.
    s32  ReadLine(EByteReader read, void* source);

    void     AppendBackslash();
    void     StripTrailingBackslash();                 // only when the length is more than 3
    EWString FileName() const;
    EWString BaseName() const;
    EWString Directory() const;                        // ".\" for a bare name
    EWString Extension() const;

private:
    static EWChar* Build(const EWChar* a, u32 lengthA, const EWChar* b, u32 lengthB, bool* failed);
    void           Adopt(EWChar* buffer, bool failed);
    void           SetRange(const EWChar* text, u32 length);
    static EWString Range(const EWChar* text, u32 length);

    EWChar* mText;
};

EWString operator+(const EWString& a, const EWString& b);
EWString operator+(const EWString& a, const EWChar* b);
EWString operator+(const EWString& a, const char* b);
EWString operator+(const EWString& a, const EString& b);
EWString operator+(const EWString& a, EWChar c);
EWString operator+(EWChar c, const EWString& a);
