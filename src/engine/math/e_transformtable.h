// A named table of transforms: records of a 32-bit id, a 3-vector and a matrix.
//
// Model resources carry a list of tables in their payload and read each with ReadFromBuffer; game code
// builds tables at run time and hands them on. `count` is the number of records the table declares and
// stores; the record vector holds at least that many (SetRecord may grow it past `count`).
//
// Stored form, big-endian: u32 marker (0 when a table follows; a non-zero marker stands alone and means no
// table), 64 bytes of name, u32 tag, s32 count, then `count` records of 80 bytes: u32 id, three f32, sixteen
// f32 of the matrix in index order. 76 + 80 x count bytes in all.
//
// A table belongs to one thread at a time; nothing is locked.
#pragma once

#include "base/e_types.h"
#include "containers/e_record80vector.h"
#include "math/e_matrix.h"
#include "math/e_vector.h"

class EStorableStream;

struct ETransformRecord {
    u32      id;
    EVector3 vector;
    EMatrix4 matrix;
};
static_assert(sizeof(ETransformRecord) == 80, "transform records fill the 80-byte records of their vector");

constexpr u32 kTransformTableNameBytes   = 64;
constexpr u32 kTransformTableHeaderBytes = 76;
constexpr u32 kTransformRecordBytes      = 80;

class ETransformTable {
public:
    ETransformTable();                          // empty name, tag 0, count 0, no records

    // Virtual operations, by slot: 1 destructor, 2 Read (from a storable stream), 3 ReadFromBuffer,
    // 4 Write (to a storable stream).
    virtual ~ETransformTable();
    // Reads the stored form from a stream. A non-zero marker (4 bytes read), a negative count or more
    // records than the stream still holds (when it knows) leave the table unchanged; records the vector
    // has no room for are read and dropped.
    virtual void Read(EStorableStream& stream);
    // Reads the stored form from `bytes`, of which `available` may be read. Returns the bytes consumed:
    // 4 for a non-zero marker (table unchanged), else 76 + 80 x count; 0 when the bytes end before the
    // marker, the header or the declared records (table unchanged) or the count is negative.
    virtual u32 ReadFromBuffer(const u8* bytes, u32 available);
    virtual void Write(EStorableStream& stream) const;   // marker 0, header, `count` records

    static void ConstructArray(ETransformTable* first, s32 n);   // n tables, one after another

    void    SetName(const char* name);          // at most 64 characters, NUL-filled
    // Count and vector size n; new records are not initialised. When the vector cannot grow, the count
    // stays within the records it holds.
    void    SetCount(s32 n);
    void    SetRecord(s32 i, const ETransformRecord& record);   // grows the vector past i; count unchanged
    void    GetRecord(ETransformRecord& out, s32 i) const;       // i below the vector size
    // out = matrix of record i x parent; the identity when i is not below the vector size.
    void    GetWorldMatrix(s32 i, const EMatrix4& parent, EMatrix4& out) const;

    const char* GetName() const { return mName; }   // 64 bytes, not terminated when the name fills them
    u32     GetTag() const { return mTag; }
    void    SetTag(u32 tag) { mTag = tag; }
    s32     GetCount() const { return mCount; }
    s32     GetRecordCount() const { return mRecords.Size(); }

private:
    void    StoreReadRecords(const u8* records, s32 count);
    void    AdoptCount(s32 count);

    char           mName[kTransformTableNameBytes];
    u32            mTag;                        // stored with the table, not interpreted
    s32            mCount;
    Record80Vector mRecords;                    // of ETransformRecord
};
