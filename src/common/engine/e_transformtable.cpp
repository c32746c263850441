#include "e_transformtable.h"

#include <cstring>
#include <new>
#include "e_endian.h"

namespace {

ETransformRecord LoadRecord(const Record80& slot)
{
    ETransformRecord r;
    std::memcpy(&r, slot.bytes, sizeof r);
    return r;
}

void StoreRecord(Record80& slot, const ETransformRecord& r)
{
    std::memcpy(slot.bytes, &r, sizeof r);
}

} // namespace

ETransformTable::ETransformTable()
    : mTag(0),
      mCount(0)
{
    std::memset(mName, 0, sizeof mName);
}

ETransformTable::~ETransformTable() {}

void ETransformTable::ConstructArray(ETransformTable* first, s32 n)
{
    for (s32 i = 0; i < n; ++i) {
        new (first + i) ETransformTable();
    }
}

void ETransformTable::SetName(const char* name)
{
    // Copies up to the terminator and fills the rest with NUL bytes; a name of 64 characters or more fills
    // the field without a terminator.
    u32 i = 0;
    for (; i < sizeof mName && name[i] != '\0'; ++i) {
        mName[i] = name[i];
    }
    for (; i < sizeof mName; ++i) {
        mName[i] = '\0';
    }
}

void ETransformTable::SetCount(s32 n)
{
    mCount = n;
    mRecords.Resize(n, 0);
}

void ETransformTable::SetRecord(s32 i, const ETransformRecord& record)
{
    if (i < 0) {
        return;
    }
    if (i >= mRecords.Size()) {
        mRecords.Resize(i + 1, 0);
    }
    // When the vector could not grow the record has nowhere to go.
    if (i < mRecords.Size()) {
        StoreRecord(mRecords[i], record);
    }
}

void ETransformTable::GetRecord(ETransformRecord& out, s32 i) const
{
    if (i >= 0 && i < mRecords.Size()) {
        out = LoadRecord(mRecords[i]);
    }
}

void ETransformTable::GetWorldMatrix(s32 i, const EMatrix4& parent, EMatrix4& out) const
{
    if (i < 0 || i >= mRecords.Size()) {
        EMatrix4::SetIdentity(out);
        return;
    }
    const ETransformRecord r = LoadRecord(mRecords[i]);
    EMatrix4::Multiply(out, r.matrix, parent);
}

u32 ETransformTable::ReadFromBuffer(const u8* bytes, u32 available)
{
    if (available < 4) {
        return 0;
    }
    if (EBE::Read32(bytes) != 0) {
        return 4;
    }
    if (available < kTransformTableHeaderBytes) {
        return 0;
    }
    const s32 count = EBE::ReadS32(bytes + 72);
    // The declared records must all be there before anything is taken: the payload comes from a file.
    if (count < 0 || u64(kTransformTableHeaderBytes) + u64(count) * kTransformRecordBytes > available) {
        return 0;
    }

    std::memcpy(mName, bytes + 4, sizeof mName);
    mTag = EBE::Read32(bytes + 68);
    mCount = count;
    mRecords.Resize(count, 0);
    // Without room for every record the table keeps the records it could store and says so in its
    // count, so that nothing reads or writes past the vector.
    const s32 stored = mRecords.Size() < count ? mRecords.Size() : count;
    if (stored < count) {
        mCount = stored;
    }

    const u8* p = bytes + kTransformTableHeaderBytes;
    for (s32 i = 0; i < stored; ++i, p += kTransformRecordBytes) {
        ETransformRecord r;
        r.id = EBE::Read32(p);
        r.vector.x = EBE::ReadF32(p + 4);
        r.vector.y = EBE::ReadF32(p + 8);
        r.vector.z = EBE::ReadF32(p + 12);
        for (int e = 0; e < 16; ++e) {
            r.matrix.m[e] = EBE::ReadF32(p + 16 + 4 * e);
        }
        StoreRecord(mRecords[i], r);
    }
    return kTransformTableHeaderBytes + u32(count) * kTransformRecordBytes;
}
