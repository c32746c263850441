/*
 * Finds a type's function-table record in the prepared data of its source, or builds a default
 * one, and answers tree ids from it by position. A reader calls Load first and NewRecord when that
 * finds nothing; both entry getters then go through Entry, which picks the record to read. The
 * second class is a zero-filled array of attribute values with a bounded size.
 */
#include "simulator/objectdata/objectfunctiontable.h"

#include <cstring>

#include "base/e_endian.h"
#include "simulator/objectdata/objectdatabase.h"

ObjectFunctionTable::ObjectFunctionTable() : mKey{ResourceKey::kNoSource, 0}, mFound(nullptr), mOwned(nullptr) {}

ObjectFunctionTable::~ObjectFunctionTable() { delete[] mOwned; }

ObjectFunctionTable* ObjectFunctionTable::Create() { return new ObjectFunctionTable(); }

void ObjectFunctionTable::GetKey(ResourceKey* out) const
{
    if (out)
        *out = mKey;
}

s32 ObjectFunctionTable::LoadByKey(const ResourceKey& key) { return Load(key.source, key.id) == 0 ? 1 : 0; }

void ObjectFunctionTable::NewRecord()
{
    // The buffer is made once and reused; a later call wipes it back to the defaults.
    if (!mOwned)
        mOwned = new u8[kRecordBytes];
    if (!mOwned)
        return;
    std::memset(mOwned, 0, kRecordBytes);
    // Bytes 0 to 3 are the record's id and stay 0; the first list begins at byte 4.
    EBE::Write16(mOwned + 4, u16(kDefaultFirstTrees[0]));
    EBE::Write16(mOwned + 6, u16(kDefaultFirstTrees[1]));
}

s16 ObjectFunctionTable::Entry(u32 listOffset, u32 index) const
{
    if (index >= kEntries)
        return 0;
    const u8* record = mFound ? mFound : mOwned;
    return record ? EBE::ReadS16(record + listOffset + 2 * index) : 0;
}

s16 ObjectFunctionTable::GetFirstTree(u32 index) const { return Entry(4, index); }

// The second list starts at 4 + 60 = 64, so its entry 29 is at byte 122, the last two bytes of the
// record.
s16 ObjectFunctionTable::GetSecondTree(u32 index) const { return Entry(4 + 2 * kEntries, index); }

s32 ObjectFunctionTable::Load(u32 source, u32 id)
{
    ObjectDatabase* database = gObjectDatabase;
    const u8* resFile = database ? database->GetResFileRecord(s32(source)) : nullptr;
    const PreparedArray records =
        resFile ? database->GetPrepared().FollowArray(resFile + 44, kRecordBytes) : PreparedArray();
    if (records.count == 0)
        return kNoResource;
    // Halving search by id. The ids are compared, not subtracted: a difference of two 32-bit ids overflows.
    const s32 wanted = s32(id);
    // The range is half open: hi is one past the last candidate, and the search ends when lo
    // reaches it. Ids compare as signed numbers, so the records must be sorted that way.
    u32 lo = 0, hi = records.count;
    const u8* found = nullptr;
    while (lo < hi) {
        const u32 mid = lo + (hi - lo) / 2;
        const s32 recordId = EBE::ReadS32(records.At(mid));
        if (wanted == recordId) {
            found = records.At(mid);
            break;
        }
        if (wanted < recordId)
            hi = mid;
        else
            lo = mid + 1;
    }
    mFound = found;
    if (!found)
        return kNoResource;
    // The search compared all 32 bits of the id, but the key keeps the low 16.
    mKey.Set(source, u16(id & 0xFFFFu));
    return 0;
}

ObjectAttributeArray::ObjectAttributeArray(u32 ownerTypeId, s32 count)
    : mOwnerTypeId(ownerTypeId), mCount(0), mValues(nullptr)
{
    // A count outside 1 to 31999 leaves a null array with count 0, so the two members always
    // agree.
    if (count <= 0 || count > kMaxValues)
        return;
    mValues = new s16[size_t(count)];
    if (!mValues)
        return;
    std::memset(mValues, 0, sizeof(s16) * size_t(count));
    mCount = count;
}

ObjectAttributeArray::~ObjectAttributeArray() { delete[] mValues; }
