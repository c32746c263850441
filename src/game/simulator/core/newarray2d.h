// Two-dimensional arrays: rectangular arrays of fixed-size elements with a unique name, for a house's
// per-tile data (the room data saves three of them as 'Arry' resources; build tools keep copies).
//
// Contract:
// - An array has rows x columns elements of `GetElementSize` bytes. Its storage is one block: a table of one
//   row address per row, then the rows back to back, so the whole data is contiguous from `Data`. Storage is
//   null when a count is 0 or less; counts are -1 when unset (after destruction or a failed allocation).
// - Storage comes from the process-wide storage functions that the lot presentation installs at start-up
//   (`SetStorageFunctions`); until then every allocation fails.
// - Every array is on one process-wide list, newest first, and its name is unique on it (`SetName`), so
//   that an array can be found by name.
// - The 'Arry' record in the Recon stream (the same for every version), 32-bit words as the stream stores
//   them (least significant byte first):
//     two 16-bit words (0; ignored on load); rows; columns; element size; compressed flag; the data,
//     rows x columns x element size bytes, as they are or compressed in runs. A run is a 16-bit code (bit 15
//     set: a repeat of the one byte that follows, code & 0x7FFF times; clear: code & 0x7FFF literal bytes
//     that follow), then a pad byte (0) when the stream position is odd.
// - The raw resource form, also accepted by `LoadFromResource`: three signed 16-bit words, most significant
//   byte first (the console's order) {element size (nonzero), rows, columns}, two pad bytes, one ignored
//   32-bit word per row, then the data. A resource whose first 16-bit word is 0 holds the 'Arry' record.
// - Stored counts are checked before anything is allocated: a negative element size, storage (row table
//   and data) larger than kMaxStoredArrayBytes, data larger than the bytes that remain, and a run that would
//   pass the end of the data end the load; counts of 0 or less store no data and give null storage, as
//   `Resize` does.
// - Application thread only; no lock.
#pragma once

#include "base/e_types.h"
#include "foundation/refstring.h"

class Recon;
class ResFile;

// The most storage bytes (row table and data) a stored array may claim. A lot's tile arrays hold a few
// tens of kilobytes.
constexpr u32 kMaxStoredArrayBytes = 1u << 20;

// The longest run the compression writes or reads.
constexpr u32 kMaxArrayRun = 0x7FFF;

typedef void* (*ArrayAllocateFunction)(u32 size);   // null when the block cannot be had
typedef void  (*ArrayFreeFunction)(void* block);

class NewArray2D {
public:
    NewArray2D(s32 elementSize, s32 rows, s32 columns, const RefString& name);   // zero-filled
    ~NewArray2D();

    // The process-wide storage functions (null: every allocation fails).
    static void SetStorageFunctions(ArrayAllocateFunction allocate, ArrayFreeFunction free);
    static NewArray2D* FindByName(const RefString& name);                       // the newest with that name

    s32     Resize(s32 rows, s32 columns);        // 1, or 0 when storage cannot be had (counts then -1)
    void    Fill(u8 byte);
    void    CopyFrom(const NewArray2D* other);    // only between arrays of one shape; otherwise nothing
    void    CopyTo(NewArray2D* other) const;
    void    SetName(const RefString& name);       // the name, or the name followed by the first free counter

    bool    Stream(Recon& recon, u32 compress);   // false: a load was refused (the stream's error is then set)
    s32     SaveAsResource(ResFile& file, u32 type, s16 id, u32 compress);   // the file's code; -200: no block
    s32     LoadFromResource(ResFile& file, u32 type, s16 id);               // 0, the file's code, or -1

    s32     GetRows() const { return mRows; }
    s32     GetColumns() const { return mColumns; }
    s32     GetElementSize() const { return mElementSize; }
    const RefString& GetName() const { return mName; }
    u32     DataBytes() const;                    // rows x columns x element size; 0 unless all are positive
    u8*     Data() const;                         // null without storage
    u8*     Row(s32 row) const;                   // null outside the rows or without storage
    u8*     Element(s32 row, s32 column) const;   // null outside the array

    NewArray2D(const NewArray2D&) = delete;
    NewArray2D& operator=(const NewArray2D&) = delete;

private:
    void    Link();
    void    Unlink();
    void    FreeStorage();
    bool    Reshape(s32 elementSize, s32 rows, s32 columns);   // storage for a stored shape, data zeroed
    void    CompressData(Recon& recon);
    bool    DecompressData(Recon& recon);
    bool    ReadRawForm(const u8* data, u32 size);

    NewArray2D* mNext;
    s32         mColumns;
    s32         mRows;
    u8**        mStorage;      // row addresses, then the rows
    RefString   mName;
    s32         mElementSize;
};
