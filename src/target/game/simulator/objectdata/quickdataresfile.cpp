/*
 * Presents one record of the object data as a resource file. Opening and destruction notify the
 * object database, when there is one. GetPath and GetString follow addresses from the record
 * through the database's prepared data; both clear the output first and return 0 either way, so a
 * failed lookup shows only as empty text.
 */
#include "simulator/objectdata/quickdataresfile.h"

#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "foundation/fixedstring.h"
#include "simulator/objectdata/objectdatabase.h"

QuickDataResFile::~QuickDataResFile()
{
    if (gObjectDatabase)
        gObjectDatabase->NotifyFileClosed(this);
}

ResFile* QuickDataResFile::GetInterface(u32 number)
{
    return number == kInterfaceResFile || number == kInterfaceQuickDataFile ? this : nullptr;
}

s32 QuickDataResFile::Open(const FixedString&)
{
    if (gObjectDatabase)
        gObjectDatabase->NotifyFileOpened(this);
    return 0;
}

s32 QuickDataResFile::GetPath(FixedString& out)
{
    out.Clear();
    const u8* record = GetRecord();
    ObjectDatabase* database = gObjectDatabase;
    const ERQuickData* objects = database ? database->GetObjectsData() : nullptr;
    if (!record || !objects)
        return 0;
    u32 index = 0;
    const u8* element = objects->FindElementByAddress(record, &index);
    const PreparedData& data = database->GetPrepared();
    // The element's word at byte 8 leads to a table of name addresses. The length asked for covers
    // entry index itself: index 2 needs 12 bytes and reads the word at byte 8.
    const u8* names = element ? data.Resolve(data.Word(element + 8), (u64(index) + 1) * 4) : nullptr;
    const char* name = names ? data.Text(data.Word(names + 4 * index)) : nullptr;
    if (name)
        out.Assign(name);
    return 0;
}

s32 QuickDataResFile::GetResourceName(ResourceBlob*, FixedString& name)
{
    name.Clear();
    return 0;
}

s32 QuickDataResFile::MakeUniqueName(u32, FixedString& name)
{
    name.Clear();
    return 0;
}

s32 QuickDataResFile::GetString(FixedString& out, u16 id, u32 index) const
{
    out.Clear();
    const u8* record = GetRecord();
    ObjectDatabase* database = gObjectDatabase;
    if (!record || !database)
        return 0;
    const PreparedData& data = database->GetPrepared();
    const PreparedArray lists = data.FollowArray(record + 16, kStringListBytes);
    // Halving search by id: the middle is at half of what remains, rounded down.
    u32 lo = 0, count = lists.count;
    const u8* found = nullptr;
    // count is what remains from lo. With five lists the probe is 2; a smaller id leaves two from
    // 0, a larger one two from 3.
    while (count > 1) {
        const u32 mid = lo + count / 2;
        const u16 listId = data.Half(lists.At(mid) + 8);
        if (id == listId) {
            found = lists.At(mid);
            break;
        }
        if (id < listId) {
            count = mid - lo;
        } else {
            count -= mid + 1 - lo;
            lo = mid + 1;
        }
    }
    // The loop stops with one list unprobed or none left, so that last one is tested here; an
    // empty table has count 0 and skips it.
    if (!found && count == 1 && data.Half(lists.At(lo) + 8) == id)
        found = lists.At(lo);
    if (!found)
        return 0;
    const PreparedArray texts = data.FollowArray(found, 4);
    // Texts count from 1, so index 0 is refused before the subtraction below.
    if (index < 1 || index > texts.count)
        return 0;
    const char* text = data.Text(data.Word(texts.At(index - 1)));
    if (text)
        out.Append(text);
    return 0;
}
