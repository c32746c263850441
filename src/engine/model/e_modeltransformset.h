// A model's transform sets and point records.
//
// Besides its meshes a model resource carries a list of transform sets (each a named list of transform
// records) and a list of point records. The model owns the lists; nothing in the engine reads the records
// back after loading, so only their storage and stored forms are fixed here.
//
// Stored transform set, big-endian, the same bytes in a stream and in a memory image:
//   u32 presence word: 0 for a set; any other value means no set follows and nothing else is stored;
//   64 bytes of name; i32 value; i32 count N;
//   N records of 96 bytes: u32 id, three f32 of position, sixteen f32 of transform (row by row), four u32.
// So a set takes 76 + 96 x N bytes, or 4 when absent. Spaces are removed from a name when it is read.
//
// Stored point record, 28 bytes big-endian: two u16, one u32, three f32 of point, two u32.
//
// Readers never trust the stored counts: a count that is negative, that the bytes cannot hold, or that the
// record list cannot grow to makes the read fail and leaves the set as it was. A set belongs to one thread
// at a time; nothing is locked.
#pragma once

#include "base/e_types.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"

class EStorableStream;

struct EModelTransformRecord {
    u32      id;
    EVector3 position;
    EMatrix4 transform;
    u32      words[4];           // carried as stored
};
static_assert(sizeof(EModelTransformRecord) == 96, "a record is its 96 stored bytes, packed");

constexpr u32 kModelTransformSetNameBytes   = 64;
constexpr u32 kModelTransformSetHeaderBytes = 76;   // presence word, name, value, count
constexpr u32 kModelTransformRecordBytes    = 96;
constexpr u32 kModelPointRecordBytes        = 28;

// A growable list of transform records: storage from MainHeap, 16-aligned. Records are plain data: growing
// copies the old ones and zero-fills the new ones.
class EModelTransformRecordList {
public:
    EModelTransformRecordList() : mData(nullptr), mSize(0), mCapacity(0) {}
    ~EModelTransformRecordList() { Free(); }
    EModelTransformRecordList& operator=(const EModelTransformRecordList& other);   // empty when it fails

    // Size n in storage for the hint (n when the hint is 0 or below n); a capacity of 0 frees the storage.
    // False, with the list as it was, when n is negative or new storage cannot be had.
    bool    Resize(s32 n, s32 capacityHint = 0);
    void    Free();

    s32                          Size() const { return mSize; }
    s32                          Capacity() const { return mCapacity; }
    EModelTransformRecord&       operator[](s32 i) { return mData[i]; }
    const EModelTransformRecord& operator[](s32 i) const { return mData[i]; }

    EModelTransformRecordList(const EModelTransformRecordList&) = delete;

private:
    EModelTransformRecord* mData;
    s32                    mSize;
    s32                    mCapacity;
};

class EModelTransformSet {
public:
    EModelTransformSet();                    // empty name, value 0, count 0, no records
    EModelTransformSet& operator=(const EModelTransformSet& other);   // copies the records too

    // Virtual operations, by slot: 1 destructor, 2 ReadStream, 3 ReadImage, 4 WriteStream.
    virtual ~EModelTransformSet() {}
    // Reads a stored set from a stream. True when a set was read or the presence word said none (the set
    // is then unchanged); false, with the set unchanged, when the stream ends before the records, the count
    // is negative or beyond what the stream holds, or the record list cannot grow. A stream that cannot
    // tell what it holds and ends inside the records answers false with the records read so far.
    virtual bool ReadStream(EStorableStream& stream);
    // Reads a stored set from `bytes`, of which `available` may be read. Returns the bytes consumed: 4 for
    // a non-zero presence word (set unchanged), else 76 + 96 x N; 0 when the bytes end early, the count is
    // negative or the record list cannot grow (set unchanged).
    virtual u32  ReadImage(const u8* bytes, u32 available);
    virtual void WriteStream(EStorableStream& stream) const;   // presence word 0, the fields, the records

    void SetName(const char* text);          // at most 64 bytes, NUL-filled; 64 or more leave no terminator
    bool SetCount(s32 n);                    // false when the list cannot grow: the count stays within it
    bool SetRecord(s32 index, const EModelTransformRecord& record);  // grows to index + 1; count unchanged
    bool GetRecord(EModelTransformRecord& out, s32 index) const;     // false past the list
    const EModelTransformRecord* FindRecord(s32 index) const;      // null past the list

    const char* GetName() const { return mName; }   // 64 bytes, not terminated when the name fills them
    s32         GetValue() const { return mValue; }
    void        SetValue(s32 value) { mValue = value; }
    s32         GetCount() const { return mCount; }
    s32         GetRecordCount() const { return mRecords.Size(); }

private:
    bool Adopt(const char* name, s32 value, s32 count);   // resizes first; false leaves the set unchanged

    char                      mName[kModelTransformSetNameBytes];
    s32                       mValue;
    s32                       mCount;
    EModelTransformRecordList mRecords;
};

EStorableStream& operator<<(EStorableStream& stream, const EModelTransformSet& set);   // WriteStream
EStorableStream& operator>>(EStorableStream& stream, EModelTransformSet& set);         // ReadStream

struct EModelPointRecord {
    u16      values16[2];
    u32      value;
    EVector3 point;
    u32      values32[2];

    // Reads the 28 stored bytes: 28, or 0 (record unchanged) when fewer are available.
    static u32  ReadImage(EModelPointRecord& record, const u8* bytes, u32 available);
    // The same through the stream; false on a short read.
    static bool ReadStream(EStorableStream& stream, EModelPointRecord& record);
};
static_assert(sizeof(EModelPointRecord) == kModelPointRecordBytes, "models keep arrays of 28-byte records");
