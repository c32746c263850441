/*
 * Reads constant lists in place from a source's prepared table. GetConstantTable reaches the table
 * through the global database; Load searches it by id, LoadAt picks by position, and both pass the
 * record they found, or null, to UseRecord, which sets up the entries and count that GetValue
 * reads. A failed load therefore leaves an empty list, not the previous one.
 */
#include "simulator/objectdata/behaviorconstants.h"

#include "base/e_endian.h"
#include "simulator/objectdata/objectdatabase.h"

// ---- QdBcon --------------------------------------------------------------------------------------------

QdBcon::QdBcon() : mCountAndFlag(0), mKey{ResourceKey::kNoSource, 0}, mValues(nullptr) {}

QdBcon::~QdBcon() { delete[] mValues; }

// ---- TableBcon -----------------------------------------------------------------------------------------

NamedBlockPool& TableBcon::Pool()
{
    static NamedBlockPool pool("QdBcon", u32(sizeof(TableBcon)), kPoolBlocks);
    return pool;
}

void* TableBcon::operator new(size_t bytes) noexcept { return Pool().Take(u32(bytes)); }

void TableBcon::operator delete(void* block) noexcept { Pool().Give(block); }

TableBcon::TableBcon() : mRecord(nullptr) {}

TableBcon::~TableBcon() {}

PreparedArray GetConstantTable(u32 source)
{
    ObjectDatabase* database = gObjectDatabase;
    const u8* record = database ? database->GetResFileRecord(s32(source)) : nullptr;
    return record ? database->GetPrepared().FollowArray(record + 32, TableBcon::kRecordBytes) : PreparedArray();
}

void TableBcon::UseRecord(const u8* record)
{
    mRecord = record;
    mEntries = record && gObjectDatabase ? gObjectDatabase->GetPrepared().FollowArray(record + 4, kEntryBytes)
                                         : PreparedArray();
    // The count keeps 15 bits; a longer list is read only as far as the count reaches.
    const u32 count = mEntries.count < 0x7FFFu ? mEntries.count : 0x7FFFu;
    // This stores the whole word, so it also clears the flag in bit 15; a flag has to be set after
    // loading.
    mCountAndFlag = u16(count);
}

s32 TableBcon::LoadAt(u32 source, u32 position)
{
    const PreparedArray table = GetConstantTable(source);
    if (position >= 1 && position <= table.count) {
        // Position 1 is record 0; the check above stops position 0 before the subtraction could
        // wrap.
        const u8* record = table.At(position - 1);
        UseRecord(record);
        // The key changes only on success here, whereas Load stores the requested key before it
        // searches.
        mKey.Set(source, u16(EBE::Read32(record)));
        return 1;
    }
    UseRecord(nullptr);
    return 0;
}

s32 TableBcon::Load(const ResourceKey& key)
{
    mKey = key;
    const PreparedArray table = GetConstantTable(key.source);
    // Halving search by id; ids compare as unsigned numbers.
    u32 lo = 0, hi = table.count;
    const u8* found = nullptr;
    while (lo < hi) {
        // With 5 records the first probe is 2; a smaller id leaves 0 and 1, a larger one 3 and 4.
        const u32 mid = lo + (hi - lo) / 2;
        // A record's id keeps the list's 16-bit id in its low half.
        const u16 id = u16(EBE::Read32(table.At(mid)));
        if (id == key.id) {
            found = table.At(mid);
            break;
        }
        if (key.id < id)
            hi = mid;
        else
            lo = mid + 1;
    }
    UseRecord(found);
    return found ? 1 : 0;
}

s32 TableBcon::GetName(FixedString& out) const
{
    out.Clear();
    return 1;
}

s16 TableBcon::GetValue(u32 index) const
{
    if (!mRecord || index >= GetCount())
        return 0;
    return EBE::ReadS16(mEntries.At(index));
}
