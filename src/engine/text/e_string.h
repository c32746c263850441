// The engine's 8-bit string.
//
// An EString is one pointer to a terminated buffer that it owns alone: every change that alters the length
// builds a new buffer of exactly length + 1 bytes on MainHeap and frees the old one, so copying a string
// copies its text and two strings never share a buffer. All empty strings point at one static empty
// buffer that is never freed or written. Allocation failure is not reported: the string becomes empty
// (EString::Reserve alone answers 0 and leaves the string unchanged). The length is always measured.
//
// Searches answer an index or -1 (also for an empty string). Case-insensitive operations fold only A-Z.
// Path operations turn backslashes into "/" first and treat ":" as the end of a drive or device prefix;
// they work on paths shorter than kStringPathBytes and cut longer ones. A string belongs to one thread at
// a time.
#pragma once

#include "base/e_types.h"
#include "containers/e_growvector.h"

constexpr u32 kStringPathBytes = 272;     // work buffer of the path operations
constexpr u32 kStringLineBytes = 1024;    // ReadLine keeps at most 1023 bytes of a line

// Reads up to `size` bytes from `source` into `buffer`; answers the count read, 0 at the end or on error.
typedef u32 (*EByteReader)(void* source, void* buffer, u32 size);

class EString {
public:
    EString();
    EString(const char* text);                        // null and "" give the empty string
    explicit EString(char c);                         // character 0 gives the empty string
    EString(const EString& other);
    EString(EString&& other) noexcept;
    ~EString();
    EString& operator=(const EString& other);
    EString& operator=(EString&& other) noexcept;
    EString& operator=(const char* text);

    // Construction forms; on a live string each releases the old buffer first.
    void        InitEmpty();
    void        InitFrom(const char* text);
    void        InitFrom(char c);
    void        InitConcat(const char* a, const char* b);       // either may be null
    void        Assign(const char* text);     // builds the new buffer first: assigning its own text is safe
    void        AssignInt(s32 value);
    void        AssignFileName(const char* path);
    void        Clear();
    int         Reserve(u32 n);               // 1; 0 on allocation failure, string unchanged
    char*       GetBuffer(u32 n);             // Reserve(n), then the text pointer (null when it failed)
    void        Shrink();                     // leaves a buffer of exactly length + 1 bytes
    static void ReleaseBuffer(char* buffer);  // frees unless it is the shared empty buffer

    const char* CStr() const { return mText; }
    u32         Length() const;
    bool        IsEmpty() const { return mText[0] == 0; }

    // -1, 0 or 1. An empty string sorts before any other; null counts as empty.
    int  Compare(const char* text) const;              // A-Z equal a-z
    int  CompareCase(const char* text) const;
    // Identifier form: a-z as A-Z, anything not a letter or digit as "_"; when one text begins with a
    // digit and the other with "_", that "_" is skipped.
    int  CompareIdentifier(const char* text) const;
    static int CompareNoCase(const char* a, const char* b);   // the ordering of Compare, on plain texts

    s32  Find(char c, s32 start = 0) const;
    s32  Find(const char* text, s32 start = 0) const;
    s32  FindNoCase(char c) const;
    s32  FindNoCase(const char* text) const;
    s32  ReverseFind(char c) const;

    // Parts as new strings; positions beyond the length are clamped.
    EString Left(u32 n) const;
    EString Right(u32 n) const;
    EString Mid(u32 start, s32 count = -1) const;      // count -1: to the end
    static EString FromInt(s32 value);                 // "%d"
    static EString FromFloat(f32 value);               // "%f"

    void Append(const char* text);
    void AppendChar(char c);
    int  Replace(const char* oldText, const char* newText);   // first occurrence; 1, or 0 when absent
    void ReplaceChar(char a, char b);                  // every a, in the buffer
    void Remove(char c);                               // every occurrence
    u32  InsertChar(u32 index, char c);                // before index (past the end: at the end); new length
    u32  InsertString(u32 index, const char* text);
    void TrimLeft(char c);
    void TrimRight(char c);
    void Trim(char c);
    void TrimLeft(const char* set);
    void TrimRight(const char* set);
    void Trim(const char* set);
    void ToUpper();
    void ToLower();
    void MakeIdentifier();
    s32  Format(const char* format, ...) __attribute__((format(printf, 2, 3)));   // the new length

    // Appends every token between runs of delimiter characters to `out` and answers its count; an empty
    // string appends nothing and answers 0. Re-entrant.
    u32  Split(const char* delimiters, EStringVector& out) const;
    // Next token of `text` from *position on (delimiter runs skipped); false when none is left.
    static bool NextToken(const char* text, const char* delimiters, u32* position, u32* start, u32* length);

    // Replaces the contents with the next line read byte by byte; the line feed and a carriage return
    // before it are dropped, and a line of kStringLineBytes or more keeps its first 1023 bytes (the rest
    // of it is read and skipped). Answers the length (0 for an empty line and at the end alike).
    s32  ReadLine(EByteReader read, void* source);

    EString FileName() const;
    EString BaseName() const;
    EString Directory() const;                 // "./" for a bare name
    EString Extension() const;
    void    MakeDirectory();
    void    StripTrailingSlash();              // keeps "/" and a drive root "X:/"
    void    StripDrive();
    void    CollapseDots();
    void    MakeSafeFileName();
    void    ToBackslashes();
    void    ToSlashes();

private:
    explicit EString(char* ownedBuffer, int);  // adopts a buffer from Build
    static char* Build(const char* a, u32 lengthA, const char* b, u32 lengthB);   // null: empty or failed
    void         Adopt(char* buffer);           // releases the old buffer; null means empty
    template <typename Fn> EString PathPart(Fn fn) const;
    template <typename Fn> void    PathEdit(Fn fn);
    template <typename Pred> void  TrimLeftWhile(Pred pred);    // drops the leading characters that satisfy pred
    template <typename Pred> void  TrimRightWhile(Pred pred);

    char* mText;
};

EString operator+(const EString& a, const EString& b);
EString operator+(const EString& a, const char* b);
EString operator+(const char* a, const EString& b);
EString operator+(const EString& a, char c);
EString operator+(char c, const EString& a);
