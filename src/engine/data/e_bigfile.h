// Archive directories in the BIG layout: a directory of named entries, then the entries' data.
//
// These functions read a directory image in memory. The image must hold at least 16 bytes and the
// directory size the image itself states (`BigFileHeaderSize`); nothing here reads outside those bytes, so
// a directory whose entries or names run past its stated end simply ends there. The functions that answer
// data (dir + offset) assume that the whole archive is in memory behind the directory; checking an offset
// against what is really there is the caller's business.
//
// Stored form, numbers big-endian, three layouts told by the first bytes:
//   1: 0xC0 0xFB, u16 directory size - 4, u16 entry count; entries from byte 6, 3-byte offset and size fields;
//   2: "BIGF", u32 skipped, u32 entry count, u32 directory size; entries from byte 16, 4-byte fields;
//   3: "BIG" and any other fourth byte c: as 2, offset fields of (c - '0') bytes (their last 4 bytes are the
//      offset) and size fields of that width but at most 4 bytes.
// Any other beginning is no directory (layout 0: no entries, size 0). An entry is its offset field (from
// the start of the archive), its size field and its NUL-terminated name; the next entry follows the NUL.
// The last 8 bytes of a directory may be a version trailer: an ASCII letter, three decimal digits (the
// version) and a u32 value; the entries then end where the trailer begins.
// Entries are walked in stored order until the entry count is reached or the entries' bytes run out.
#pragma once

#include "base/e_types.h"

u32 BigFileType(const u8* dir);              // 1, 2 or 3; 0 for no directory
u32 BigFileHeaderSize(const u8* dir);        // the directory's size in bytes; 0 for layout 0
u32 BigFileEntryCount(const u8* dir);        // the stored entry count; 0 for layout 0
// 8 when the directory ends in a version trailer (the outputs that are given are filled), else 0.
u32 BigFileTrailer(const u8* dir, u32* version, u32* value);
u32 BigFileVersion(const u8* dir);           // the trailer's version; 0 without a trailer

// With `name` null: the entry at position *index. With a name: the first entry whose name equals it without
// regard to ASCII letter case, its position written to *index when given. Answers the entry's name in the
// directory and writes its offset and size when asked; when nothing is found answers null and sets the
// given offset and size to 0.
const char* BigFileFind(const u8* dir, const char* name, u32* index, u32* offset, u32* size);

u32       BigFileOffsetOf(const u8* dir, const char* name);          // 0 for a null or absent name
const u8* BigFileDataAt(const u8* dir, u32 index);                   // dir + offset; null when absent
const u8* BigFileDataOf(const u8* dir, const char* name);            // null when absent or at offset 0
const u8* BigFileDataAndSize(const u8* dir, const char* name, u32* size);   // null (size 0) when absent
// Stores BigFileDataOf of every name of the comma-separated list, in order, into out[0], out[1], ...;
// answers the last value stored (null for a null list). The list is not changed.
const u8* BigFileDataOfList(const u8* dir, const char* list, const u8** out);

// Visits a directory's entries in stored order, under the same bounds as the functions above.
class EBigFileWalk {
public:
    explicit EBigFileWalk(const u8* dir);
    bool Next();                              // false once the count is reached or the bytes run out

    const char* name;                         // of the current entry, inside the directory
    u32         nameLength;
    u32         offset;
    u32         size;
    u32         index;                        // position of the current entry

private:
    const u8* mDir;
    u32       mAt;
    u32       mEnd;
    u32       mCount;
    u32       mOffsetWidth;
    u32       mSizeWidth;
    u32       mVisited;
};
