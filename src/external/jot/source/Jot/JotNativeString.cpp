// The player's native strings (see JotNativeString.h).
#include "JotNativeString.h"

#include <cstdio>
#include <cstring>

#include "JotMemoryPool.h"

namespace {

// The shared empty block: its count starts at 257 and it is never returned to a pool.
struct JotEmptyStringStorage {
    JotStringBlock block;
    char           text[8];
};
// A string is empty when it points at this very block. The block is shared by all empty handles,
// so its text must not be written; Prepare and MakePrivate keep edits away from it.
JotEmptyStringStorage gJotEmptyString = {{257, 0, 0, 0}, {0}};

// A block built for a known text of n bytes; its size is a multiple of 4.
u32 JotExactBlockSize(u32 n) { return (n + 12) & ~3u; }

// A block grown for a request of n bytes keeps about an eighth of spare room; the 16-bit capacity bounds it.
u32 JotGrownBlockSize(u32 n)
{
    // For n = 100 this is 100 + 12 + 12 = 124 bytes, a capacity of 115, where the exact size would
    // be 112 with 103. The cap keeps size - 9 within the 16-bit capacity field.
    const u32 size = (n + n / 8 + 12) & ~3u;
    return size > kJotStringMaxLength + 9 ? kJotStringMaxLength + 9 : size;
}

bool JotIsAsciiUpper(char c) { return c >= 'A' && c <= 'Z'; }
bool JotIsAsciiLower(char c) { return c >= 'a' && c <= 'z'; }

// The first position at or after `from` where the needle's n bytes occur in the text's length bytes, or -1.
int JotFindBytes(const char* text, u32 length, const char* needle, u32 n, u32 from)
{
    // An empty needle is found at `from` itself.
    if (n == 0)
        return int(from);
    // The bound is tested on i + n, so memcmp does not read past the text; the first byte is
    // compared beforehand to avoid most calls.
    for (u32 i = from; i + n <= length; ++i)
        if (text[i] == needle[0] && std::memcmp(text + i, needle, n) == 0)
            return int(i);
    return -1;
}

} // namespace

// Reads one character and returns the position behind it. At the terminator it yields code 0 and
// returns `p` unchanged, so a walk must test for the zero byte itself to end. The bytes C3 A9 give
// (0x03 << 6) | 0x29 = 0xE9.
const char* JotDecodeUTF8(const char* p, s32* code)
{
    const u8 b = u8(p[0]);
    u32 extra = 0;
    s32 c = 0;
    if (b < 0x80) {
        *code = b;
        return b ? p + 1 : p;
    }
    if ((b & 0xE0) == 0xC0) {
        extra = 1;
        c = b & 0x1F;
    } else if ((b & 0xF0) == 0xE0) {
        extra = 2;
        c = b & 0x0F;
    } else {
        // Any other lead byte, a lone continuation byte included, is taken as the start of a
        // four-byte character.
        extra = 3;
        c = b & 0x07;
    }
    const char* q = p + 1;
    for (u32 i = 0; i < extra; ++i) {
        if (*q == 0)
            break;   // cut short: the walk stops at the terminator rather than read past it
        c = (c << 6) | (u8(*q) & 0x3F);
        ++q;
    }
    *code = c;
    return q;
}

// Writes one to four bytes and no terminator, so `out` needs room for four. 0x20AC becomes E2 82
// AC.
u32 JotEncodeUTF8(u32 code, char* out)
{
    if (code < 0x80) {
        out[0] = char(code);
        return 1;
    }
    if (code < 0x800) {
        out[0] = char(0xC0 | (code >> 6));
        out[1] = char(0x80 | (code & 0x3F));
        return 2;
    }
    if (code < 0x10000) {
        out[0] = char(0xE0 | (code >> 12));
        out[1] = char(0x80 | ((code >> 6) & 0x3F));
        out[2] = char(0x80 | (code & 0x3F));
        return 3;
    }
    // The 0x07 mask drops bits of the code above the 21 that four bytes can carry.
    out[0] = char(0xF0 | ((code >> 18) & 0x07));
    out[1] = char(0x80 | ((code >> 12) & 0x3F));
    out[2] = char(0x80 | ((code >> 6) & 0x3F));
    out[3] = char(0x80 | (code & 0x3F));
    return 4;
}

// ---- Blocks -------------------------------------------------------------------------------------------------

JotStringBlock* JotNativeString::Empty() { return &gJotEmptyString.block; }

// The one reference belongs to the caller. Nine bytes of the size are not text capacity, the
// terminator's among them: 16 bytes give a capacity of 7. Drop adds the 9 back to free the same
// size, so the capacity must not be changed later. A hash of 0 means not yet computed.
JotStringBlock* JotNativeString::NewBlock(u32 size)
{
    JotStringBlock* block = static_cast<JotStringBlock*>(JotPoolAlloc(size));
    block->count = 1;
    block->length = 0;
    block->capacity = u16(size - 9);
    block->hash = 0;
    block->Text()[0] = 0;
    return block;
}

// One more handle on a block. The count is 16 bits: a block that already has 65,535 holders gives the new
// handle a copy of its own instead of wrapping to 0 (which would free a block still in use). The empty block's
// count only saturates.
JotStringBlock* JotNativeString::Share(JotStringBlock* block)
{
    // The result may be a different block from the one passed in, so callers store what is
    // returned.
    if (block->count < 0xFFFF) {
        ++block->count;
        return block;
    }
    if (block == Empty())
        return block;
    JotStringBlock* copy = NewBlock(JotExactBlockSize(block->length));
    std::memcpy(copy->Text(), block->Text(), block->length + 1u);
    copy->length = block->length;
    copy->hash = block->hash;
    return copy;
}

void JotNativeString::Drop(JotStringBlock* block)
{
    if (block == Empty()) {
        // A saturated count can be lower than the real number of holders, so it stops at 0 instead
        // of wrapping; nothing is freed on this path.
        if (block->count > 0)
            --block->count;
        return;
    }
    if (--block->count == 0)
        JotPoolFree(block, block->capacity + 9u);
}

// ---- Handles ------------------------------------------------------------------------------------------------

JotNativeString::JotNativeString() : mBlock(Share(Empty())) {}

// Null text is taken as length 0 and gives the empty string.
JotNativeString::JotNativeString(const char* text) : JotNativeString(text, text ? u32(std::strlen(text)) : 0) {}

JotNativeString::JotNativeString(const char* bytes, u32 n)
{
    // Text over the limit gives an empty string, not a shortened one.
    if (n == 0 || n > kJotStringMaxLength) {
        mBlock = Share(Empty());
        return;
    }
    mBlock = NewBlock(JotExactBlockSize(n));
    std::memcpy(mBlock->Text(), bytes, n);
    mBlock->Text()[n] = 0;
    mBlock->length = u16(n);
}

// The result has length 0 but a block of its own, so IsEmpty() is false for it. The caller writes
// the text with its terminator and then sets the length.
JotNativeString JotNativeString::WithCapacity(u32 n)
{
    if (n == 0 || n > kJotStringMaxLength)
        return JotNativeString();
    return JotNativeString(NewBlock(JotExactBlockSize(n)));
}

JotNativeString::JotNativeString(const JotNativeString& other) : mBlock(Share(other.mBlock)) {}

JotNativeString& JotNativeString::operator=(const JotNativeString& other)
{
    JotStringBlock* block = Share(other.mBlock);   // first, so that assigning to itself keeps the block
    Drop(mBlock);
    mBlock = block;
    return *this;
}

JotNativeString::~JotNativeString() { Drop(mBlock); }

// The new block is complete before the old one is dropped, so `text` may point into this string.
JotNativeString& JotNativeString::Assign(const char* text)
{
    *this = JotNativeString(text);
    return *this;
}

void JotNativeString::Clear()
{
    Drop(mBlock);
    mBlock = Share(Empty());
}

// Compares the block, not the length: a string whose own block was cut to length 0 is not empty in
// this sense, and Length() tells that case.
bool JotNativeString::IsEmpty() const { return mBlock == Empty(); }

// Compares bytes with their case; SameName is the comparison that ignores it.
bool JotNativeString::operator==(const JotNativeString& other) const
{
    return mBlock->length == other.mBlock->length &&
           (mBlock == other.mBlock || std::memcmp(mBlock->Text(), other.mBlock->Text(), mBlock->length) == 0);
}

// 32-bit FNV-1a over the letters folded to lower case, cut to its low 16 bits. Names that differ
// only in ASCII case therefore hash alike, as SameName and the member hash require. A result of 0
// is replaced because 0 marks a hash not yet computed. kJotHashOfPrototype and kJotHashOfProto
// must stay in step with this function.
u16 JotNativeString::NameHash(const char* bytes, u32 n)
{
    u32 h = 2166136261u;
    for (u32 i = 0; i < n && bytes[i]; ++i) {
        u32 value = u32(s32(s8(bytes[i])));   // bytes of 0x80 and above take part sign-extended
        if (JotIsAsciiUpper(bytes[i]))
            value += 32;
        h = (h ^ value) * 16777619u;
    }
    const u16 low = u16(h);
    return low ? low : kJotEmptyHashStandIn;
}

u16 JotNativeString::ComputeHash()
{
    if (mBlock->hash == 0) {
        const u16 hash = NameHash(mBlock->Text(), mBlock->length);
        if (mBlock != Empty())
            mBlock->hash = hash;
        return hash;
    }
    return mBlock->hash;
}

u16 JotNativeString::Hash() const
{
    // The cache lives in the shared block, so one computation serves all its handles. Code that
    // edits the text must set the field back to 0. The empty block is left unwritten.
    if (mBlock->hash != 0)
        return mBlock->hash;
    const u16 hash = NameHash(mBlock->Text(), mBlock->length);
    if (mBlock != Empty())
        mBlock->hash = hash;
    return hash;
}

bool JotNativeString::SameName(const JotNativeString& other) const
{
    if (mBlock == other.mBlock)
        return true;
    // Both hashes fold case, so a difference proves the names differ; equal hashes prove nothing
    // and the letters decide.
    if (mBlock->length != other.mBlock->length || Hash() != other.Hash())
        return false;
    const char* a = mBlock->Text();
    const char* b = other.mBlock->Text();
    for (u32 i = 0; i < mBlock->length; ++i) {
        char x = a[i];
        char y = b[i];
        if (JotIsAsciiUpper(x))
            x = char(x + 32);
        if (JotIsAsciiUpper(y))
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return true;
}

bool JotNativeString::SameName(const char* text) const
{
    if (!text)
        return false;
    const char* a = mBlock->Text();
    u32 i = 0;
    for (; i < mBlock->length; ++i) {
        char x = a[i];
        char y = text[i];
        // The text ended first. The opposite case, a longer text, is caught by the test after the
        // loop.
        if (y == 0)
            return false;
        if (JotIsAsciiUpper(x))
            x = char(x + 32);
        if (JotIsAsciiUpper(y))
            y = char(y + 32);
        if (x != y)
            return false;
    }
    return text[i] == 0;
}

// The gate for edits: afterwards the string has a block with no other holder, room for n bytes and
// the given length, having kept `copy` bytes taken from `from`. With `terminate` false the caller
// writes the rest of the text and the terminator. On false the string is unchanged.
bool JotNativeString::Prepare(u32 n, u32 from, u32 copy, bool terminate, u32 length)
{
    if (n > kJotStringMaxLength || length > n)
        return false;
    // Editing in place needs a single holder, since other handles on the block would see the
    // change.
    if (mBlock != Empty() && mBlock->count == 1 && n <= mBlock->capacity) {
        if (from != 0)
            std::memmove(mBlock->Text(), mBlock->Text() + from, copy);
        mBlock->length = u16(length);
        // The text is about to change, so the cached hash no longer holds; a new block starts with
        // 0 anyway.
        mBlock->hash = 0;
        if (terminate)
            mBlock->Text()[length] = 0;
        return true;
    }
    JotStringBlock* old = mBlock;
    if (n == 0) {
        mBlock = Share(Empty());
    } else {
        mBlock = NewBlock(JotGrownBlockSize(n));
        if (copy)
            std::memcpy(mBlock->Text(), old->Text() + from, copy);
        mBlock->length = u16(length);
        if (terminate)
            mBlock->Text()[length] = 0;
    }
    // The old block is dropped last because the copy above reads from it.
    Drop(old);
    return true;
}

bool JotNativeString::MakePrivate()
{
    // False means there are no bytes to edit, and callers stop there. Otherwise the block is held
    // by this string alone and its hash is cleared, ready for writing in place.
    if (mBlock == Empty())
        return false;
    return Prepare(mBlock->length, 0, mBlock->length, true, mBlock->length);
}

// ---- Byte operations ----------------------------------------------------------------------------------------

JotNativeString& JotNativeString::AppendBytes(const char* bytes, u32 n)
{
    if (n == 0)
        return *this;
    const u32 length = mBlock->length;
    // A result over the limit leaves the string as it is; nothing is cut to fit.
    if (length + n > kJotStringMaxLength)
        return *this;
    if (length == 0)
        return *this = JotNativeString(bytes, n);
    // The bytes may lie in this block: holding it keeps them alive while a new block is made.
    const JotNativeString hold(*this);
    // The extra handle raises the count above one, so Prepare moves to a new block and `bytes`
    // stays readable in the old one.
    if (!Prepare(length + n, 0, length, false, length + n))
        return *this;
    std::memmove(mBlock->Text() + length, bytes, n);
    mBlock->Text()[length + n] = 0;
    return *this;
}

JotNativeString& JotNativeString::Append(const JotNativeString& other)
{
    // Shares the other block instead of copying it.
    if (mBlock->length == 0)
        return *this = other;
    const JotNativeString hold(other);
    return AppendBytes(hold.mBlock->Text(), hold.mBlock->length);
}

JotNativeString& JotNativeString::Append(const char* text)
{
    return text ? AppendBytes(text, u32(std::strlen(text))) : *this;
}

JotNativeString& JotNativeString::AppendN(const char* text, u32 n)
{
    // strnlen stops at n, so `text` needs no terminator within those bytes.
    return text ? AppendBytes(text, u32(strnlen(text, n))) : *this;
}

JotNativeString& JotNativeString::AppendChars(const char* text, int n)
{
    if (!text || n <= 0)
        return *this;
    const char* p = text;
    // Counts characters, not bytes: one character of C3 A9 62 appends two bytes. A text that ends
    // early is appended whole.
    for (int i = 0; i < n && *p; ++i) {
        s32 code;
        p = JotDecodeUTF8(p, &code);
    }
    return AppendBytes(text, u32(p - text));
}

JotNativeString operator+(const JotNativeString& a, const JotNativeString& b)
{
    if (a.Length() == 0)
        return b;
    if (b.Length() == 0)
        return a;
    // Too long a sum yields the left operand alone.
    if (a.Length() + b.Length() > kJotStringMaxLength)
        return a;
    JotNativeString r = JotNativeString::WithCapacity(a.Length() + b.Length());
    std::memcpy(r.mBlock->Text(), a.c_str(), a.Length());
    // The extra byte brings the terminator along. The result has a fresh block with one holder, so
    // writing to it directly disturbs nobody.
    std::memcpy(r.mBlock->Text() + a.Length(), b.c_str(), b.Length() + 1u);
    r.mBlock->length = u16(a.Length() + b.Length());
    return r;
}

JotNativeString operator+(const JotNativeString& a, const char* b)
{
    if (a.Length() == 0)
        return JotNativeString(b);
    // Null counts as empty text, so the left operand is returned, sharing its block.
    const u32 n = b ? u32(std::strlen(b)) : 0;
    if (n == 0)
        return a;
    if (a.Length() + n > kJotStringMaxLength)
        return a;
    JotNativeString r = JotNativeString::WithCapacity(a.Length() + n);
    std::memcpy(r.mBlock->Text(), a.c_str(), a.Length());
    std::memcpy(r.mBlock->Text() + a.Length(), b, n + 1);
    r.mBlock->length = u16(a.Length() + n);
    return r;
}

JotNativeString operator+(const char* a, const JotNativeString& b)
{
    const u32 n = a ? u32(std::strlen(a)) : 0;
    if (n == 0)
        return b;
    if (b.Length() == 0)
        return JotNativeString(a);
    if (n + b.Length() > kJotStringMaxLength)
        return JotNativeString(a);
    JotNativeString r = JotNativeString::WithCapacity(n + b.Length());
    std::memcpy(r.mBlock->Text(), a, n);
    std::memcpy(r.mBlock->Text() + n, b.c_str(), b.Length() + 1u);
    r.mBlock->length = u16(n + b.Length());
    return r;
}

void JotNativeString::CopyFrom(const JotNativeString& other)
{
    // Unlike assignment, this copies the bytes into a block of its own. The handle keeps the
    // source alive and, when `other` is this string, makes Prepare take a new block.
    const JotNativeString hold(other);
    const u32 n = hold.mBlock->length;
    if (!Prepare(n, 0, 0, false, n))
        return;
    if (n) {
        std::memcpy(mBlock->Text(), hold.mBlock->Text(), n + 1);
        // The bytes are identical, so a hash already computed for the source is valid here too.
        mBlock->hash = hold.mBlock->hash;
    }
}

void JotNativeString::Truncate(u32 n)
{
    // `n` is also the room requested. With 10 bytes of text, Truncate(4) keeps 4, while
    // Truncate(50) keeps all 10 and makes room for 50.
    const u32 keep = mBlock->length < n ? mBlock->length : n;
    Prepare(n, 0, keep, true, keep);
}

JotNativeString JotNativeString::Left(int n) const
{
    if (n <= 0)
        return JotNativeString();
    // A count covering the whole text returns another handle on the same block, without copying.
    if (u32(n) >= mBlock->length)
        return *this;
    return JotNativeString(mBlock->Text(), u32(n));
}

JotNativeString JotNativeString::Right(int n) const
{
    if (n <= 0)
        return JotNativeString();
    if (u32(n) >= mBlock->length)
        return *this;
    return JotNativeString(mBlock->Text() + mBlock->length - n, u32(n));
}

JotNativeString JotNativeString::Mid(int start) const
{
    if (start <= 0)
        return *this;
    if (u32(start) >= mBlock->length)
        return JotNativeString();
    return JotNativeString(mBlock->Text() + start, mBlock->length - u32(start));
}

JotNativeString JotNativeString::Mid(int start, int count) const
{
    // A negative start uses up part of the count: Mid(-2, 5) becomes the first 3 bytes.
    if (start < 0) {
        count += start;
        start = 0;
    }
    if (count <= 0 || u32(start) >= mBlock->length)
        return JotNativeString();
    const u32 rest = mBlock->length - u32(start);
    return JotNativeString(mBlock->Text() + start, u32(count) < rest ? u32(count) : rest);
}

int JotNativeString::Erase(int start, int count)
{
    const int length = int(mBlock->length);
    const int from = start < 0 ? 0 : start;
    // The sum is taken in 64 bits because start + count may overflow an int. Erase(-2, 5) ends at
    // 3 and removes the first 3 bytes. When nothing is removed the current length is returned.
    const long long endWide = (long long)start + count;
    const int to = endWide > length ? length : int(endWide);
    if (to <= from || !MakePrivate())
        return length;
    // The tail moves down together with its terminator.
    std::memmove(mBlock->Text() + from, mBlock->Text() + to, u32(length - to) + 1u);
    mBlock->length = u16(length - (to - from));
    mBlock->hash = 0;
    return mBlock->length;
}

int JotNativeString::Find(const char* needle, int from) const
{
    if (from < 0)
        from = 0;
    // A start at or past the end finds nothing, not even an empty needle.
    if (u32(from) >= mBlock->length || !needle)
        return -1;
    return JotFindBytes(mBlock->Text(), mBlock->length, needle, u32(std::strlen(needle)), u32(from));
}

int JotNativeString::FindChar(char c, int from) const
{
    if (from < 0)
        from = 0;
    for (u32 i = u32(from); i < mBlock->length; ++i)
        if (mBlock->Text()[i] == c)
            return int(i);
    return -1;
}

int JotNativeString::Replace(const char* find, const char* with)
{
    const u32 findLength = find ? u32(std::strlen(find)) : 0;
    if (findLength == 0)
        return 0;
    const u32 withLength = with ? u32(std::strlen(with)) : 0;
    const u32 length = mBlock->length;
    int matches = 0;
    // The first pass only counts, so the result is allocated once at its final size. The search
    // resumes behind each match, so "aa" occurs once in "aaa".
    for (int at = JotFindBytes(mBlock->Text(), length, find, findLength, 0); at >= 0;
         at = JotFindBytes(mBlock->Text(), length, find, findLength, u32(at) + findLength))
        ++matches;
    if (matches == 0)
        return 0;
    // Signed and wide, because a shorter replacement makes the difference negative: 10 bytes with
    // two matches of 2 replaced by 3 give 10 + 2 * 1 = 12.
    const long long newLength = (long long)length + (long long)matches * ((long long)withLength - findLength);
    if (newLength > kJotStringMaxLength)
        return 0;
    // WithCapacity(0) would hand out the shared empty block, which the copy below must not write
    // to.
    if (newLength == 0) {
        Clear();
        return matches;
    }
    JotNativeString result = WithCapacity(u32(newLength));
    char* out = result.mBlock->Text();
    u32 from = 0;
    for (int at = JotFindBytes(mBlock->Text(), length, find, findLength, 0); at >= 0;
         at = JotFindBytes(mBlock->Text(), length, find, findLength, from)) {
        std::memcpy(out, mBlock->Text() + from, u32(at) - from);
        out += u32(at) - from;
        std::memcpy(out, with, withLength);
        out += withLength;
        from = u32(at) + findLength;
    }
    // Copies the rest behind the last match and the terminator. This string is replaced only
    // afterwards, so `find` and `with` may point into its text.
    std::memcpy(out, mBlock->Text() + from, length - from + 1);
    result.mBlock->length = u16(newLength);
    *this = result;
    return matches;
}

int JotNativeString::RemoveChar(char c)
{
    // A zero byte makes an empty search text, for which Replace changes nothing.
    const char find[2] = {c, 0};
    return Replace(find, "");
}

int JotNativeString::ReplaceChar(char from, char to)
{
    // The private copy is made before looking for `from`, so a shared block is left even when no
    // byte matches.
    if (!MakePrivate())
        return 0;
    for (u32 i = 0; i < mBlock->length; ++i)
        if (mBlock->Text()[i] == from)
            mBlock->Text()[i] = to;
    return 0;
}

void JotNativeString::MakeLower()
{
    if (!MakePrivate())
        return;
    for (u32 i = 0; i < mBlock->length; ++i)
        if (JotIsAsciiUpper(mBlock->Text()[i]))
            mBlock->Text()[i] = char(mBlock->Text()[i] + 32);
}

void JotNativeString::MakeUpper()
{
    if (!MakePrivate())
        return;
    for (u32 i = 0; i < mBlock->length; ++i)
        if (JotIsAsciiLower(mBlock->Text()[i]))
            mBlock->Text()[i] = char(mBlock->Text()[i] - 32);
}

void JotNativeString::Reverse()
{
    // Bytes are swapped, not characters. The length test also keeps length - 1 from wrapping on an
    // empty string.
    if (mBlock->length < 2 || !MakePrivate())
        return;
    for (u32 i = 0, j = mBlock->length - 1u; i < j; ++i, --j) {
        const char c = mBlock->Text()[i];
        mBlock->Text()[i] = mBlock->Text()[j];
        mBlock->Text()[j] = c;
    }
}

void JotNativeString::TrimLeft(const char* set)
{
    u32 i = 0;
    // strchr also finds the set's own terminator, so a zero byte in the text is excluded
    // separately. A null set trims nothing.
    while (i < mBlock->length && set && std::strchr(set, mBlock->Text()[i]) && mBlock->Text()[i])
        ++i;
    if (i)
        *this = Mid(int(i));
}

void JotNativeString::TrimRight(const char* set)
{
    u32 n = mBlock->length;
    while (n > 0 && set && std::strchr(set, mBlock->Text()[n - 1]) && mBlock->Text()[n - 1])
        --n;
    if (n != mBlock->length)
        *this = Left(int(n));
}

void JotNativeString::Trim(const char* set)
{
    // The right end goes first, so the copy TrimLeft may make no longer carries the trailing
    // bytes.
    TrimRight(set);
    TrimLeft(set);
}

bool JotNativeString::StartsWith(const char* prefix) const
{
    const u32 n = prefix ? u32(std::strlen(prefix)) : 0;
    // The length is tested first, so memcmp stays inside the text. A null or empty prefix matches.
    return n <= mBlock->length && std::memcmp(mBlock->Text(), prefix ? prefix : "", n) == 0;
}

bool JotNativeString::EndsWith(const char* suffix) const
{
    const u32 n = suffix ? u32(std::strlen(suffix)) : 0;
    // With n no larger than the length, the start of the comparison cannot lie before the text.
    return n <= mBlock->length && std::memcmp(mBlock->Text() + mBlock->length - n, suffix ? suffix : "", n) == 0;
}

int JotNativeString::StripPrefix(const char* prefix)
{
    if (!StartsWith(prefix))
        return 0;
    *this = Mid(int(std::strlen(prefix)));
    return 1;
}

int JotNativeString::StripSuffix(const char* suffix)
{
    if (!EndsWith(suffix))
        return 0;
    *this = Left(int(mBlock->length - std::strlen(suffix)));
    return 1;
}

// Prints behind the first `keep` bytes. The room starts at 4 x the format's length (behind the kept bytes)
// and doubles until the output fits. The host's bounded formatter answers the length the output needs, not a
// negative number, when it does not fit: that is retried too, so the length never passes the capacity. An
// output that would pass the 16-bit limit leaves the string as it was.
bool JotNativeString::FormatInto(u32 keep, const char* format, va_list args)
{
    va_list measure;
    // Each vsnprintf call uses up its list, so the measuring call and each attempt get a copy.
    va_copy(measure, args);
    const int needed = std::vsnprintf(nullptr, 0, format, measure);
    va_end(measure);
    // Checked before Prepare is called, so a refused output leaves the text untouched.
    if (needed < 0 || keep + u32(needed) > kJotStringMaxLength)
        return false;
    u32 room = 4 * u32(std::strlen(format));
    for (;;) {
        u32 request = keep + room;
        if (request > kJotStringMaxLength)
            request = kJotStringMaxLength;
        // A request of 0 would make Prepare hand over the shared empty block, which the print
        // would then write to.
        if (request == 0)
            request = 1;
        if (!Prepare(request, 0, keep, false, keep))
            return false;
        va_list pass;
        va_copy(pass, args);
        // Uses the real capacity, not the request: "%s" with nothing kept asks for 8, gets a
        // 20-byte block of capacity 11, and has 12 bytes to print into.
        const u32 space = mBlock->capacity - keep + 1u;   // the terminator's byte included
        const int printed = std::vsnprintf(mBlock->Text() + keep, space, format, pass);
        va_end(pass);
        if (printed >= 0 && u32(printed) < space) {
            mBlock->length = u16(keep + u32(printed));
            mBlock->Text()[mBlock->length] = 0;
            mBlock->hash = 0;
            return true;
        }
        // Doubling 0, the room of an empty format, would stay at 0.
        room = room ? room * 2 : 16;
    }
}

void JotNativeString::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void JotNativeString::FormatV(const char* format, va_list args)
{
    // The arguments must not point into this string's own text, because Prepare may overwrite or
    // free it before the print reads them. AppendFormat has the same condition.
    FormatInto(0, format, args);
}

void JotNativeString::AppendFormat(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    FormatInto(mBlock->length, format, args);
    va_end(args);
}

// ---- UTF-8 characters ---------------------------------------------------------------------------------------

int JotNativeString::CharCount() const
{
    int n = 0;
    for (const char* p = mBlock->Text(); *p; ++n) {
        s32 code;
        p = JotDecodeUTF8(p, &code);
    }
    return n;
}

// An index equal to the character count gives the terminator; only one beyond it gives null. For
// "ab", 2 is the end and 3 is null. A negative index gives the start.
const char* JotNativeString::CharPointer(int i) const
{
    const char* p = mBlock->Text();
    for (int k = 0; k < i; ++k) {
        if (*p == 0)
            return nullptr;
        s32 code;
        p = JotDecodeUTF8(p, &code);
    }
    return p;
}

int JotNativeString::CodePointAt(int i) const
{
    if (i < 0)
        return -1;
    // The index just behind the last character therefore answers 0, and further ones answer -1.
    const char* p = CharPointer(i);
    if (!p)
        return -1;
    s32 code;
    JotDecodeUTF8(p, &code);
    return code;
}

JotNativeString JotNativeString::MidChars(int start) const
{
    const char* p = CharPointer(start < 0 ? 0 : start);
    if (!p)
        return JotNativeString();
    if (p == mBlock->Text())
        return *this;
    return JotNativeString(p, u32(mBlock->Text() + mBlock->length - p));
}

JotNativeString JotNativeString::MidChars(int start, int count) const
{
    // The same rule as in Mid, counted in characters.
    if (start < 0) {
        count += start;
        start = 0;
    }
    const char* p = count > 0 ? CharPointer(start) : nullptr;
    if (!p)
        return JotNativeString();
    const char* end = p;
    // Stops at the terminator, so a count past the end takes what is there.
    for (int k = 0; k < count && *end; ++k) {
        s32 code;
        end = JotDecodeUTF8(end, &code);
    }
    return JotNativeString(p, u32(end - p));
}

int JotNativeString::FindChars(const char* needle, int from) const
{
    if (from < 0)
        from = 0;
    const char* p = CharPointer(from);
    if (!p || !needle)
        return -1;
    // The search runs on bytes and the hit is converted back by counting characters from `from`:
    // "b" in C3 A9 62 is at byte 2 but has index 1.
    const u32 at = u32(p - mBlock->Text());
    const int found = JotFindBytes(mBlock->Text(), mBlock->length, needle, u32(std::strlen(needle)), at);
    if (found < 0)
        return -1;
    int index = from;
    for (const char* q = p; q < mBlock->Text() + found; ++index) {
        s32 code;
        q = JotDecodeUTF8(q, &code);
    }
    return index;
}

// Only the ASCII letters from `first` to `last` change, by `shift`; every other character keeps its bytes
// (each changed one is one byte, so re-encoding in place never moves the rest).
void JotNativeString::ShiftAsciiLetters(char first, char last, int shift)
{
    if (!MakePrivate())
        return;
    for (char* p = mBlock->Text(); *p;) {
        s32 code;
        // Walking by characters steps over multi-byte ones whole, so only the lead position of
        // each is considered for a change.
        char* next = const_cast<char*>(JotDecodeUTF8(p, &code));
        if (code >= first && code <= last)
            *p = char(code + shift);
        p = next;
    }
}

// The shift is 32, so 'Q' (81) becomes 'q' (113).
void JotNativeString::ToLowerChars() { ShiftAsciiLetters('A', 'Z', 'a' - 'A'); }

void JotNativeString::ToUpperChars() { ShiftAsciiLetters('a', 'z', 'A' - 'a'); }

void JotNativeString::SetFromCodePoint(u32 code)
{
    char bytes[4];
    // Encoding first gives the exact length, 1 to 4. Code 0 makes a string of length 1 holding a
    // zero byte, not the empty string.
    const u32 n = JotEncodeUTF8(code, bytes);
    if (!Prepare(n, 0, 0, false, n))
        return;
    std::memcpy(mBlock->Text(), bytes, n);
    mBlock->Text()[n] = 0;
}
