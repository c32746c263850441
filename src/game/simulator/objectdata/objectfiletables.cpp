// Resources over the object file's prepared tables (see objectfiletables.h).
#include "simulator/objectdata/objectfiletables.h"

#include "base/e_endian.h"
#include "simulator/core/sortedtable.h"
#include "simulator/objectdata/resfiledirectory.h"

namespace {

// The id-sorted table at a word of the source's ResFile record: false when there is none.
bool TableOf(u32 source, u32 word, PreparedData* data, PreparedArray* table)
{
    ResFileDirectory directory;
    // Neither output is touched on failure, so a caller that reuses its table has to empty it
    // first, as FindTable does.
    if (source == ResourceKey::kNoSource || !FindResFileDirectory(source, word, &directory))
        return false;
    *data = directory.data;
    *table = directory.entries;
    return true;
}

// The position of the entry whose 32-bit id at `idOffset` equals `id`, or -1.
s64 FindById(const PreparedData& data, const PreparedArray& table, u32 idOffset, u32 id)
{
    return FindSortedIndex(table.count, id, [&](u64 index) { return data.Word(table.At(u32(index)) + idOffset); });
}

} // namespace

// ---- RoutingSlotTable ----

bool RoutingSlotTable::FindTable(u32 source)
{
    // Both arrays are emptied before the lookup: after a failed load the object then reports no
    // records instead of those of the entry loaded before.
    mRecords = PreparedArray();
    mTable = PreparedArray();
    return TableOf(source, kResFileTableWord, &mData, &mTable);
}

s32 RoutingSlotTable::LoadKey(const ResourceKey& key)
{
    mKey = key;
    if (!FindTable(key.source))
        return 0;
    // A slot entry keeps its id in the second word, hence the offset 4; its first word is the
    // records address that FollowArray reads.
    const s64 found = FindById(mData, mTable, 4, key.id);
    if (found < 0)
        return 0;
    mRecords = mData.FollowArray(mTable.At(u32(found)), SlotRecord::kStoredBytes);
    return 1;
}

s32 RoutingSlotTable::LoadByIndex(u32 source, s32 index)
{
    if (!FindTable(source) || index < 1 || u32(index) > mTable.count)
        return 0;
    const u8* entry = mTable.At(u32(index - 1));
    // Only the low 16 bits of the entry's id go into the key: an id of 0x00010005 is kept as 5.
    mKey.Set(source, u16(mData.Word(entry + 4)));
    mRecords = mData.FollowArray(entry, SlotRecord::kStoredBytes);
    return 1;
}

const SlotRecord* RoutingSlotTable::GetRecord(s32 index)
{
    const u8* at = index >= 0 ? mRecords.At(u32(index)) : nullptr;
    if (!at)
        return nullptr;
    // Each successful call decodes into the same member, so a pointer from an earlier call then
    // shows the new record. Copy a record to keep it.
    mDecoded = SlotRecord::DecodePrepared(at);
    return &mDecoded;
}

// ---- ObjectFileEntryRef ----

s32 ObjectFileEntryRef::LoadKey(const ResourceKey& key)
{
    mName[0] = '\0';
    mKey = key;
    // Cleared before the search, so a failed load does not leave the earlier entry behind.
    mEntry = 0;
    PreparedArray table;
    if (!TableOf(key.source, kResFileTableWord, &mData, &table))
        return 0;
    const s64 found = FindById(mData, table, 0, key.id);
    if (found < 0)
        return 0;
    mEntry = mData.Word(table.At(u32(found)) + 4);
    return 1;
}

const char* ObjectFileEntryRef::GetEntryText() const { return mEntry ? mData.Text(mEntry) : nullptr; }
