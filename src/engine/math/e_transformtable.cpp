#include "math/e_transformtable.h"

#include <cstring>
#include <new>
#include "base/e_endian.h"
#include "io/e_storable.h"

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
    mRecords.Resize(n, 0);
    AdoptCount(n);
}

// Takes `count` as the table's count once the vector has been resized to it. When it could not grow the
// count drops to the records held, so that Write never reads past them.
void ETransformTable::AdoptCount(s32 count)
{
    mCount = mRecords.Size() < count ? mRecords.Size() : count;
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
    StoreReadRecords(bytes + kTransformTableHeaderBytes, count);
    return kTransformTableHeaderBytes + u32(count) * kTransformRecordBytes;
}

// Resizes to `count` and decodes the stored records (80 bytes each, big-endian). Records the vector has no
// room for are skipped; the count then says how many were kept.
void ETransformTable::StoreReadRecords(const u8* records, s32 count)
{
    mRecords.Resize(count, 0);
    AdoptCount(count);
    const u8* p = records;
    for (s32 i = 0; i < mCount; ++i, p += kTransformRecordBytes) {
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
}

void ETransformTable::Read(EStorableStream& stream)
{
    u32 marker = 0;
    if (!stream.ReadBE32(marker) || marker != 0) {
        return;
    }
    char name[kTransformTableNameBytes];
    u32 tag = 0, rawCount = 0;
    if (stream.Read(name, sizeof name) != sizeof name || !stream.ReadBE32(tag) || !stream.ReadBE32(rawCount)) {
        return;
    }
    // The count comes from the file: it must be sane, and fit in what the stream still holds, before any
    // storage is sized by it.
    const s32 count = s32(rawCount);
    const u32 remaining = stream.Remaining();
    if (count < 0 || (remaining != EStorableStream::kUnbounded && u64(count) * kTransformRecordBytes > remaining)) {
        return;
    }
    std::memcpy(mName, name, sizeof mName);
    mTag = tag;
    mRecords.Resize(count, 0);
    AdoptCount(count);
    // Every declared record is consumed, so the stream ends up after the table even when some were not kept.
    for (s32 i = 0; i < count; ++i) {
        ETransformRecord r;
        u32 id = 0;
        stream.ReadBE32(id);
        r.id = id;
        f32 v[3];
        stream.ReadVector3(v);
        r.vector = EVector3{ v[0], v[1], v[2] };
        stream.ReadMatrix4(r.matrix.m);
        if (i < mCount) {
            StoreRecord(mRecords[i], r);
        }
    }
}

void ETransformTable::Write(EStorableStream& stream) const
{
    stream.WriteBE32(0);
    stream.Write(mName, sizeof mName);
    stream.WriteBE32(mTag);
    stream.WriteBE32(u32(mCount));
    for (s32 i = 0; i < mCount && i < mRecords.Size(); ++i) {
        const ETransformRecord r = LoadRecord(mRecords[i]);
        stream.WriteBE32(r.id);
        const f32 v[3] = { r.vector.x, r.vector.y, r.vector.z };
        stream.WriteVector3(v);
        stream.WriteMatrix4(r.matrix.m);
    }
}

EStorableStream& EStorableStream::WriteTransformTable(const ETransformTable& table)
{
    table.Write(*this);
    return *this;
}

EStorableStream& EStorableStream::ReadTransformTable(ETransformTable& table)
{
    table.Read(*this);
    return *this;
}
