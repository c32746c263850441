/*
 * Reads, edits and writes a named set of transform records, held in a growable array from
 * MainHeap. ReadImage (memory) and ReadStream (stream) take the same layout: both check the
 * declared count, size the list through Adopt and then decode record by record, and WriteStream
 * puts the fields out in that order. A leading word of 0 announces a set; another value leaves the
 * object as it was. The set's count is kept apart from the list's size and decides how many
 * records are written. Point records are read from the same two sources, without a leading word.
 */
#include "model/e_modeltransformset.h"

#include <cstring>

#include "base/e_endian.h"
#include "io/e_storable.h"
#include "memory/e_heap.h"

namespace {

// One decoder for the stored record, whichever form it was read from.
void DecodeRecord(EModelTransformRecord& r, const u8* p)
{
    // Takes 96 bytes, which the caller must have ready at p: the id at 0, the position at 4,
    // sixteen floats from 16 and four words from 80.
    r.id = EBE::Read32(p);
    r.position = EVector3{ EBE::ReadF32(p + 4), EBE::ReadF32(p + 8), EBE::ReadF32(p + 12) };
    for (int e = 0; e < 16; ++e) {
        r.transform.m[e] = EBE::ReadF32(p + 16 + 4 * e);
    }
    for (int w = 0; w < 4; ++w) {
        r.words[w] = EBE::Read32(p + 80 + 4 * w);
    }
}

// The stored name written back without its spaces. A name that fills the field without a terminator and
// has no space stays unterminated, as a name of 64 characters is stored.
void StoreNameWithoutSpaces(char* field, const char* stored)
{
    // "left arm" is stored as "leftarm" and the rest of the field filled with zeros; WriteStream
    // writes the whole field, so leftovers of an older name would reach the output.
    u32 out = 0;
    for (u32 i = 0; i < kModelTransformSetNameBytes && stored[i] != '\0'; ++i) {
        if (stored[i] != ' ') {
            field[out++] = stored[i];
        }
    }
    while (out < kModelTransformSetNameBytes) {
        field[out++] = '\0';
    }
}

} // namespace

// ---- Record list ------------------------------------------------------------------------------------------

bool EModelTransformRecordList::Resize(s32 n, s32 capacityHint)
{
    if (n < 0 || capacityHint < 0) {
        return false;
    }
    // A hint below the size would leave records in use past the storage.
    const s32 capacity = capacityHint > n ? capacityHint : n;
    if (capacity == 0) {
        Free();
        return true;
    }
    // Storage follows the request exactly, down as well as up: with a hint of 0, going from 10
    // records to 11 moves ten into a new array. The old array is freed only after the copy, so a
    // failed allocation leaves the list unchanged.
    if (capacity != mCapacity) {
        const u64 bytes = u64(capacity) * sizeof(EModelTransformRecord);
        auto* fresh = bytes <= 0xFFFFFFFFu
                          ? static_cast<EModelTransformRecord*>(EHeap::GetMainHeap()->AllocAligned(u32(bytes), 16))
                          : nullptr;
        if (fresh == nullptr) {
            return false;
        }
        const s32 kept = n < mSize ? n : mSize;
        if (kept > 0) {
            std::memcpy(fresh, mData, size_t(kept) * sizeof(EModelTransformRecord));
        }
        EHeap::GetMainHeap()->Free(mData);
        mData = fresh;
        mCapacity = capacity;
        mSize = kept;
    }
    // Clears fresh heap memory, and also old records left behind by a shrink that kept its
    // capacity: after Resize(4, 10) on ten records, growing back to ten zeroes records 4 to 9.
    if (n > mSize) {
        std::memset(mData + mSize, 0, size_t(n - mSize) * sizeof(EModelTransformRecord));
    }
    mSize = n;
    return true;
}

void EModelTransformRecordList::Free()
{
    EHeap::GetMainHeap()->Free(mData);
    mData = nullptr;
    mSize = 0;
    mCapacity = 0;
}

EModelTransformRecordList& EModelTransformRecordList::operator=(const EModelTransformRecordList& other)
{
    if (this == &other) {
        return *this;
    }
    // A failed copy leaves the list empty instead of holding its old records; the caller can tell
    // only by the size.
    if (!Resize(other.mSize)) {
        Free();
        return *this;
    }
    if (mSize > 0) {
        std::memcpy(mData, other.mData, size_t(mSize) * sizeof(EModelTransformRecord));
    }
    return *this;
}

// ---- Transform set ----------------------------------------------------------------------------------------

EModelTransformSet::EModelTransformSet() : mValue(0), mCount(0)
{
    std::memset(mName, 0, sizeof mName);
}

EModelTransformSet& EModelTransformSet::operator=(const EModelTransformSet& other)
{
    if (this == &other) {
        return *this;
    }
    std::memcpy(mName, other.mName, sizeof mName);
    mValue = other.mValue;
    mRecords = other.mRecords;
    // The list is empty if its copy failed, and the count must then drop to 0 with it.
    mCount = other.mCount < mRecords.Size() ? other.mCount : mRecords.Size();
    return *this;
}

bool EModelTransformSet::Adopt(const char* name, s32 value, s32 count)
{
    // Resized first, so that a failure leaves name, value and count as they were. Records kept
    // from before still hold old data until the caller decodes over them.
    if (!mRecords.Resize(count)) {
        return false;
    }
    StoreNameWithoutSpaces(mName, name);
    mValue = value;
    mCount = count;
    return true;
}

u32 EModelTransformSet::ReadImage(const u8* bytes, u32 available)
{
    if (available < 4) {
        return 0;
    }
    if (EBE::Read32(bytes) != 0) {
        // The answer is the number of bytes used, so a set marked absent takes just its leading
        // word; 0 means failure.
        return 4;
    }
    if (available < kModelTransformSetHeaderBytes) {
        return 0;
    }
    const s32 count = EBE::ReadS32(bytes + 72);
    // Every declared record must be there before the list is sized by the count: the bytes come from a file.
    if (count < 0 || kModelTransformSetHeaderBytes + u64(count) * kModelTransformRecordBytes > available) {
        return 0;
    }
    if (!Adopt(reinterpret_cast<const char*>(bytes + 4), EBE::ReadS32(bytes + 68), count)) {
        return 0;
    }
    const u8* p = bytes + kModelTransformSetHeaderBytes;
    for (s32 i = 0; i < count; ++i, p += kModelTransformRecordBytes) {
        DecodeRecord(mRecords[i], p);
    }
    return kModelTransformSetHeaderBytes + u32(count) * kModelTransformRecordBytes;
}

bool EModelTransformSet::ReadStream(EStorableStream& stream)
{
    u32 presence = 0;
    if (!stream.ReadBE32(presence)) {
        return false;
    }
    if (presence != 0) {
        return true;
    }
    u8 header[kModelTransformSetHeaderBytes - 4];
    if (stream.Read(header, sizeof header) != sizeof header) {
        return false;
    }
    const s32 count = EBE::ReadS32(header + 68);
    // An unbounded stream cannot tell whether the declared records are there, so the count is then
    // accepted and a shortage shows only in the loop below.
    const u32 remaining = stream.Remaining();
    if (count < 0 ||
        (remaining != EStorableStream::kUnbounded && u64(count) * kModelTransformRecordBytes > remaining)) {
        return false;
    }
    if (!Adopt(reinterpret_cast<const char*>(header), EBE::ReadS32(header + 64), count)) {
        return false;
    }
    for (s32 i = 0; i < count; ++i) {
        u8 record[kModelTransformRecordBytes];
        if (stream.Read(record, sizeof record) != sizeof record) {
            // Name, value and count are already replaced here, and the records from this one on
            // hold zeros or earlier data. ReadImage checks the full length first and cannot stop
            // halfway.
            return false;
        }
        DecodeRecord(mRecords[i], record);
    }
    return true;
}

void EModelTransformSet::WriteStream(EStorableStream& stream) const
{
    stream.WriteBE32(0);
    stream.Write(mName, sizeof mName);
    stream.WriteBE32(u32(mValue));
    stream.WriteBE32(u32(mCount));
    // Records past mCount, such as those SetRecord adds, are not written.
    for (s32 i = 0; i < mCount && i < mRecords.Size(); ++i) {
        const EModelTransformRecord& r = mRecords[i];
        stream.WriteBE32(r.id);
        const f32 position[3] = { r.position.x, r.position.y, r.position.z };
        stream.WriteVector3(position);
        stream.WriteMatrix4(r.transform.m);
        for (u32 w : r.words) {
            stream.WriteBE32(w);
        }
    }
}

// Keeps spaces, unlike the two readers, so a name with spaces comes back without them after a
// write and a read. Text of 64 characters or more is cut to 64 and has no terminator.
void EModelTransformSet::SetName(const char* text)
{
    u32 i = 0;
    for (; i < sizeof mName && text[i] != '\0'; ++i) {
        mName[i] = text[i];
    }
    for (; i < sizeof mName; ++i) {
        mName[i] = '\0';
    }
}

bool EModelTransformSet::SetCount(s32 n)
{
    if (n < 0) {
        return false;
    }
    // Shrinking may allocate too, and so can fail; the list then keeps its size while the count
    // still drops to n.
    const bool grown = mRecords.Resize(n);
    // When the list could not grow the count stays within the records it holds, so that WriteStream never
    // reads past them.
    mCount = n < mRecords.Size() ? n : mRecords.Size();
    return grown;
}

bool EModelTransformSet::SetRecord(s32 index, const EModelTransformRecord& record)
{
    // Index 5 on a list of two makes six records, with 2 to 4 zeroed. mCount does not follow;
    // SetCount must raise it before WriteStream includes the new record.
    if (index < 0 || (index >= mRecords.Size() && !mRecords.Resize(index + 1))) {
        return false;
    }
    mRecords[index] = record;
    return true;
}

bool EModelTransformSet::GetRecord(EModelTransformRecord& out, s32 index) const
{
    if (index < 0 || index >= mRecords.Size()) {
        return false;
    }
    out = mRecords[index];
    return true;
}

// The pointer lasts only until the list is next resized or assigned. The index is checked against
// the list, not mCount.
const EModelTransformRecord* EModelTransformSet::FindRecord(s32 index) const
{
    return index >= 0 && index < mRecords.Size() ? &mRecords[index] : nullptr;
}

EStorableStream& operator<<(EStorableStream& stream, const EModelTransformSet& set)
{
    set.WriteStream(stream);
    return stream;
}

EStorableStream& operator>>(EStorableStream& stream, EModelTransformSet& set)
{
    // The result is dropped; a caller that must know of a failure calls ReadStream itself.
    set.ReadStream(stream);
    return stream;
}

// ---- Point record -----------------------------------------------------------------------------------------

namespace {

void DecodePoint(EModelPointRecord& r, const u8* p)
{
    r.values16[0] = EBE::Read16(p);
    r.values16[1] = EBE::Read16(p + 2);
    r.value = EBE::Read32(p + 4);
    r.point = EVector3{ EBE::ReadF32(p + 8), EBE::ReadF32(p + 12), EBE::ReadF32(p + 16) };
    r.values32[0] = EBE::Read32(p + 20);
    r.values32[1] = EBE::Read32(p + 24);
}

} // namespace

u32 EModelPointRecord::ReadImage(EModelPointRecord& record, const u8* bytes, u32 available)
{
    if (available < kModelPointRecordBytes) {
        return 0;
    }
    DecodePoint(record, bytes);
    return kModelPointRecordBytes;
}

bool EModelPointRecord::ReadStream(EStorableStream& stream, EModelPointRecord& record)
{
    // Read into a local buffer first, so a short stream leaves the record untouched.
    u8 bytes[kModelPointRecordBytes];
    if (stream.Read(bytes, sizeof bytes) != sizeof bytes) {
        return false;
    }
    DecodePoint(record, bytes);
    return true;
}
