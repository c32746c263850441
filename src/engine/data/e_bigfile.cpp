/*
 * Reads a BIG archive directory straight from its bytes in memory and copies nothing out of it but
 * numbers. Describe turns the first bytes into one Layout record, from which the size, count and
 * trailer functions and EBigFileWalk take their figures, so the layouts are told apart only there.
 * Lookups go through FindEntry, which steps an EBigFileWalk from the first entry, since names vary
 * in length and an entry's place is known only from the one before. The data functions then add
 * the found offset to dir.
 */
#include "data/e_bigfile.h"

#include <cstring>

#include "base/e_endian.h"

namespace {

constexpr u32 kTrailerBytes = 8;

struct Layout {
    u32 type;
    u32 count;
    u32 size;
    u32 entriesStart;
    u32 offsetWidth;
    u32 sizeWidth;
};

Layout Describe(const u8* dir)
{
    if (!dir)
        return {0, 0, 0, 0, 0, 0};
    // The stored size leaves out 4 bytes, which are added back: C0 FB 00 1C 00 02 describes 2
    // entries in a directory of 0x1C + 4 = 32 bytes.
    if (dir[0] == 0xC0 && dir[1] == 0xFB)
        return {1, EBE::Read16(dir + 4), u32(EBE::Read16(dir + 2)) + 4, 6, 3, 3};
    if (dir[0] != 'B' || dir[1] != 'I' || dir[2] != 'G')
        return {0, 0, 0, 0, 0, 0};
    if (dir[3] == 'F')
        return {2, EBE::Read32(dir + 8), EBE::Read32(dir + 12), 16, 4, 4};
    // A fourth byte below '0' gives a width of nothing: such fields read as 0.
    const u32 width = dir[3] > '0' ? u32(dir[3] - '0') : 0;
    // With '8' as the fourth byte, an 8-byte offset and a 4-byte size precede each name; with '3',
    // both fields take 3 bytes.
    return {3, EBE::Read32(dir + 8), EBE::Read32(dir + 12), 16, width, width < 4 ? width : 4};
}

bool IsLetter(u8 c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(u8 c) { return c >= '0' && c <= '9'; }

char Lower(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

// The entry name of `length` characters against the first `length` characters of `wanted`, without regard
// to ASCII letter case.
bool SameName(const char* stored, u32 length, const char* wanted, u32 wantedLength)
{
    // Equal lengths keep the loop inside both strings and stop a mere prefix from matching.
    if (length != wantedLength)
        return false;
    for (u32 i = 0; i < length; ++i)
        if (Lower(stored[i]) != Lower(wanted[i]))
            return false;
    return true;
}

// Big-endian over `width` bytes; a field wider than 4 bytes keeps its last 4.
u32 ReadField(const u8* p, u32 width)
{
    // Bytes 00 01 20 give 0x120 = 288. In a wider field the earliest bytes are shifted out at the
    // top.
    u32 value = 0;
    for (u32 i = 0; i < width; ++i)
        value = (value << 8) | p[i];
    return value;
}

// With a name, the first entry of that name (`length` characters, no regard to ASCII letter case); without
// one, the entry at position *index.
const char* FindEntry(const u8* dir, const char* name, u32 length, u32* index, u32* offset, u32* size)
{
    EBigFileWalk walk(dir);
    // With neither a name nor an index there is nothing to look for, so the call ends as not
    // found. A failed search leaves *index as it was.
    while ((name || index) && walk.Next()) {
        if (name ? !SameName(walk.name, walk.nameLength, name, length) : walk.index != *index)
            continue;
        if (index)
            *index = walk.index;
        if (offset)
            *offset = walk.offset;
        if (size)
            *size = walk.size;
        return walk.name;
    }
    if (offset)
        *offset = 0;
    if (size)
        *size = 0;
    return nullptr;
}

} // namespace

u32 BigFileType(const u8* dir) { return Describe(dir).type; }

u32 BigFileHeaderSize(const u8* dir) { return Describe(dir).size; }

u32 BigFileEntryCount(const u8* dir) { return Describe(dir).count; }

u32 BigFileTrailer(const u8* dir, u32* version, u32* value)
{
    const u32 size = BigFileHeaderSize(dir);
    if (size < kTrailerBytes)
        return 0;
    const u8* trailer = dir + size - kTrailerBytes;
    if (!IsLetter(trailer[0]) || !IsDigit(trailer[1]) || !IsDigit(trailer[2]) || !IsDigit(trailer[3]))
        return 0;
    // A trailer beginning "L012" gives version 0 * 100 + 1 * 10 + 2 = 12.
    if (version)
        *version = u32(trailer[1] - '0') * 100 + u32(trailer[2] - '0') * 10 + u32(trailer[3] - '0');
    if (value)
        *value = EBE::Read32(trailer + 4);
    return kTrailerBytes;
}

u32 BigFileVersion(const u8* dir)
{
    u32 version = 0;
    return BigFileTrailer(dir, &version, nullptr) ? version : 0;
}

const char* BigFileFind(const u8* dir, const char* name, u32* index, u32* offset, u32* size)
{
    return FindEntry(dir, name, name ? u32(std::strlen(name)) : 0, index, offset, size);
}

u32 BigFileOffsetOf(const u8* dir, const char* name)
{
    u32 offset = 0;
    if (name)
        BigFileFind(dir, name, nullptr, &offset, nullptr);
    return offset;
}

const u8* BigFileDataAt(const u8* dir, u32 index)
{
    // Success is judged by the returned name, so an entry at offset 0 answers dir itself, unlike
    // in BigFileDataOf.
    u32 offset = 0;
    return BigFileFind(dir, nullptr, &index, &offset, nullptr) ? dir + offset : nullptr;
}

const u8* BigFileDataOf(const u8* dir, const char* name)
{
    const u32 offset = BigFileOffsetOf(dir, name);
    return offset ? dir + offset : nullptr;
}

const u8* BigFileDataAndSize(const u8* dir, const char* name, u32* size)
{
    u32 offset = 0;
    if (!name || !BigFileFind(dir, name, nullptr, &offset, size)) {
        if (size)
            *size = 0;
        return nullptr;
    }
    return dir + offset;
}

const u8* BigFileDataOfList(const u8* dir, const char* list, const u8** out)
{
    if (!list || !out)
        return nullptr;
    // Each name is compared in place as a slice of the list, so the list is never written.
    const u8* last = nullptr;
    const char* name = list;
    // One result is stored per piece, so out needs one place more than the list has commas: "a,b"
    // fills out[0] and out[1], and an empty list still fills out[0].
    for (;;) {
        const char* comma = std::strchr(name, ',');
        const u32   length = comma ? u32(comma - name) : u32(std::strlen(name));
        u32         offset = 0;
        FindEntry(dir, name, length, nullptr, &offset, nullptr);
        last = offset ? dir + offset : nullptr;
        *out++ = last;
        if (!comma)
            return last;
        name = comma + 1;
    }
}

// ---- EBigFileWalk --------------------------------------------------------------------------------------

EBigFileWalk::EBigFileWalk(const u8* dir)
    : name(nullptr), nameLength(0), offset(0), size(0), index(0), mDir(dir), mAt(0), mEnd(0), mCount(0),
      mOffsetWidth(0), mSizeWidth(0), mVisited(0)
{
    // For layout 0 the count and end stay 0, so the first Next answers false without touching
    // mDir.
    const Layout layout = Describe(dir);
    if (layout.type == 0)
        return;
    mAt = layout.entriesStart;
    mEnd = layout.size - BigFileTrailer(dir, nullptr, nullptr);
    mCount = layout.count;
    mOffsetWidth = layout.offsetWidth;
    mSizeWidth = layout.sizeWidth;
}

bool EBigFileWalk::Next()
{
    if (mVisited >= mCount || mAt >= mEnd)
        return false;
    const u32 fields = mOffsetWidth + mSizeWidth;
    // mAt is below mEnd here, so this subtraction cannot wrap, while a sum of mAt and fields
    // could.
    if (fields > mEnd - mAt)
        return false;
    const u8* entry = mDir + mAt;
    const u8* text = entry + fields;
    const void* nul = std::memchr(text, 0, mEnd - mAt - fields);
    if (!nul)
        return false;   // a name cut off by the directory's end is no entry
    // The public fields change only once the whole entry has proved sound, so after a false they
    // still describe the last entry visited.
    offset = ReadField(entry, mOffsetWidth);
    size = ReadField(entry + mOffsetWidth, mSizeWidth);
    name = reinterpret_cast<const char*>(text);
    nameLength = u32(static_cast<const u8*>(nul) - text);
    index = mVisited++;
    // An entry with two 4-byte fields and the name "a.bin" takes 8 + 5 + 1 = 14 bytes.
    mAt += fields + nameLength + 1;
    return true;
}
