/*
 * Finds a string list by id in a file's record and serves its texts straight from the prepared
 * image. LoadKey goes from the key's source to the record, has FindStringList search it and keeps
 * the resulting array; GetString then resolves one text address per call.
 */
#include "simulator/objectdata/stringtable.h"

#include "simulator/objectdata/objectdatabase.h"

const u8* FindStringList(const u8* resFileRecord, u16 id)
{
    ObjectDatabase* database = gObjectDatabase;
    if (!resFileRecord || !database)
        return nullptr;
    const PreparedData& data = database->GetPrepared();
    const PreparedArray lists = data.FollowArray(resFileRecord + StringTable::kRecordListsOffset,
                                                 StringTable::kListBytes);
    // Halving search by id: the middle is at half of what remains, rounded down.
    u32 lo = 0, count = lists.count;
    // The candidates are the `count` lists from `lo` on. With five lists the middle is 2: a
    // smaller id leaves lists 0 and 1, a larger one lists 3 and 4.
    while (count > 1) {
        const u32 mid = lo + count / 2;
        const u16 listId = data.Half(lists.At(mid) + StringTable::kListIdOffset);
        if (id == listId)
            return lists.At(mid);
        if (id < listId) {
            count = mid - lo;
        } else {
            count -= mid + 1 - lo;
            lo = mid + 1;
        }
    }
    // The loop can end with one list not yet compared, or with none.
    if (count == 1 && data.Half(lists.At(lo) + StringTable::kListIdOffset) == id)
        return lists.At(lo);
    return nullptr;
}

StringTable::StringTable() : mKey{ResourceKey::kNoSource, 0} {}

StringTable::~StringTable() {}

s32 StringTable::LoadKey(const ResourceKey& key)
{
    mKey = key;
    // Clearing first means a failed load leaves an empty table rather than the previous key's
    // texts.
    mTexts = PreparedArray();
    // A source of -1 names no file; the database answers no record for it.
    ObjectDatabase* database = gObjectDatabase;
    const u8* record = database && key.source != ResourceKey::kNoSource ? database->GetResFileRecord(s32(key.source))
                                                                         : nullptr;
    const u8* list = FindStringList(record, key.id);
    if (!list)
        return 0;
    // A list was found, so the database can't be null here.
    mTexts = database->GetPrepared().FollowArray(list, 4);
    return 1;
}

const char* StringTable::GetString(u32 index) const
{
    ObjectDatabase* database = gObjectDatabase;
    if (!database || index < 1 || index > mTexts.count)
        return nullptr;
    const PreparedData& data = database->GetPrepared();
    return data.Text(data.Word(mTexts.At(index - 1)));
}
