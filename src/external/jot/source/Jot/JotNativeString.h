// The player's text: a one-pointer handle to a shared, reference-counted, copy-on-write block of bytes.
//
// Every piece of text inside the player (member names, script strings, a movie's constant strings, the text
// native methods build) is a `JotNativeString`. Copying or assigning a handle shares its block; only writers
// copy, and only when the block is shared or too small. Blocks come from the general pool and carry four
// 16-bit fields (share count, length, capacity, cached name hash) in front of the bytes and their terminator,
// so a string holds at most 65,535 bytes: an operation whose result would be longer leaves the string as it
// was (a concatenation answers its left side). Every empty string shares one static block, which is never
// freed. The bytes hold UTF-8; most operations count bytes, the *Chars family counts characters.
#pragma once

#include <cstdarg>

#include "base/e_types.h"

struct JotStringBlock {
    u16  count;      // handles that point at the block
    u16  length;     // bytes in use, terminator not counted
    u16  capacity;   // bytes the block can hold, terminator not counted
    u16  hash;       // cached name hash; 0: not computed yet
    // The capacity + 1 bytes follow the four fields.
    char*       Text() { return reinterpret_cast<char*>(this + 1); }
    const char* Text() const { return reinterpret_cast<const char*>(this + 1); }
};
static_assert(sizeof(JotStringBlock) == 8);
constexpr u32 kJotStringHeader = 8;       // a block is capacity + 9 bytes
constexpr u32 kJotStringMaxLength = 0xFFFF;
constexpr u16 kJotEmptyHashStandIn = 0x4567;   // stored when a name's hash has a low half of 0

// Decodes the UTF-8 character at p into *code and returns the position behind it. The terminator decodes as
// 0; a sequence cut short by the terminator ends at the terminator, never past it.
const char* JotDecodeUTF8(const char* p, s32* code);
// Writes the UTF-8 form of a code point (1 to 4 bytes) and answers how many bytes.
u32         JotEncodeUTF8(u32 code, char* out);

class JotNativeString {
public:
    JotNativeString();                                  // the empty string
    explicit JotNativeString(const char* text);         // a copy of the text (null: empty)
    JotNativeString(const char* bytes, u32 n);          // a copy of n bytes
    static JotNativeString WithCapacity(u32 n);         // length 0, room for n bytes
    JotNativeString(const JotNativeString& other);
    JotNativeString& operator=(const JotNativeString& other);
    ~JotNativeString();

    JotNativeString& Assign(const char* text);
    void        Clear();

    const char* c_str() const { return mBlock->Text(); }
    u32         Length() const { return mBlock->length; }
    u32         Capacity() const { return mBlock->capacity; }
    u32         ShareCount() const { return mBlock->count; }
    bool        SharesBlockWith(const JotNativeString& other) const { return mBlock == other.mBlock; }
    bool        IsEmpty() const;                        // true only for the shared empty block
    bool        operator==(const JotNativeString& other) const;
    bool        operator!=(const JotNativeString& other) const { return !(*this == other); }
    bool        CapacityExceeds(u32 n) const { return n < mBlock->capacity; }
    u16         ComputeHash();                          // the name hash, computed once a text and cached
    u16         CachedHash() const { return mBlock->hash; }
    // The name hash, computed and cached in the block on first use (the text does not change by it). The
    // shared empty block's hash is computed every time and never stored.
    u16         Hash() const;
    // Member-name equality: the same block, or the same hash and the same bytes with ASCII letters folded.
    bool        SameName(const JotNativeString& other) const;
    bool        SameName(const char* text) const;   // the same, against a zero-terminated text
    static u16  NameHash(const char* bytes, u32 n);

    // ---- Bytes ----
    JotNativeString& Append(const JotNativeString& other);
    JotNativeString& Append(const char* text);
    JotNativeString& AppendN(const char* text, u32 n);       // up to the terminator or n bytes
    JotNativeString& AppendChars(const char* text, int n);   // the first n characters
    friend JotNativeString operator+(const JotNativeString& a, const JotNativeString& b);
    friend JotNativeString operator+(const JotNativeString& a, const char* b);
    friend JotNativeString operator+(const char* a, const JotNativeString& b);
    void        CopyFrom(const JotNativeString& other);      // private copy, hash kept
    void        Truncate(u32 n);
    JotNativeString Left(int n) const;
    JotNativeString Right(int n) const;
    JotNativeString Mid(int start) const;
    JotNativeString Mid(int start, int count) const;
    int         Erase(int start, int count);                 // the new length
    int         Find(const char* needle, int from = 0) const;   // byte position or -1
    int         FindChar(char c, int from = 0) const;
    int         Replace(const char* find, const char* with);    // the number of replacements
    int         RemoveChar(char c);
    int         ReplaceChar(char from, char to);
    void        MakeLower();
    void        MakeUpper();
    void        Reverse();
    void        TrimLeft(const char* set);
    void        TrimRight(const char* set);
    void        Trim(const char* set);
    bool        StartsWith(const char* prefix) const;
    bool        EndsWith(const char* suffix) const;
    int         StripPrefix(const char* prefix);
    int         StripSuffix(const char* suffix);
    void        Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void        FormatV(const char* format, va_list args) __attribute__((format(printf, 2, 0)));
    void        AppendFormat(const char* format, ...) __attribute__((format(printf, 2, 3)));

    // ---- UTF-8 characters ----
    int         CharCount() const;
    const char* CharPointer(int i) const;    // i <= 0: the first byte; the count: the terminator; beyond: null
    int         CodePointAt(int i) const;    // -1 outside, 0 at the count
    JotNativeString MidChars(int start) const;
    JotNativeString MidChars(int start, int count) const;
    int         FindChars(const char* needle, int from = 0) const;
    void        ToLowerChars();
    void        ToUpperChars();
    void        SetFromCodePoint(u32 code);

    // Makes room for n bytes: the block ends up private with at least n bytes of capacity (or the empty block
    // when n is 0 and the block was not private), `copy` bytes from `from` moved to the front, `length` the new
    // length. False, and nothing changed, when n passes the 16-bit limit.
    bool        Prepare(u32 n, u32 from, u32 copy, bool terminate, u32 length);

private:
    void        ShiftAsciiLetters(char first, char last, int shift);
    explicit JotNativeString(JotStringBlock* block) : mBlock(block) {}
    static JotStringBlock* NewBlock(u32 size);
    static JotStringBlock* Share(JotStringBlock* block);
    static void Drop(JotStringBlock* block);
    static JotStringBlock* Empty();
    bool        MakePrivate();                 // false for the empty block or when nothing can be changed
    JotNativeString& AppendBytes(const char* bytes, u32 n);
    bool        FormatInto(u32 keep, const char* format, va_list args);

    JotStringBlock* mBlock;
};
