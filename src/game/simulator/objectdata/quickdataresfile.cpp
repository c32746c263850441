/*
 * Answers the resource-file calls that involve the object database, which is told when a file
 * opens or is destroyed and whose prepared image supplies paths and string-list texts. The text
 * lookups empty the output first and return 0 whether or not they succeed, so a miss shows only as
 * empty text.
 */
#include "simulator/objectdata/quickdataresfile.h"

#include "base/e_endian.h"
#include "data/e_quickdata.h"
#include "foundation/fixedstring.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/stringtable.h"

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
    // Name addresses lie in a table parallel to the records, 4 bytes each. For index 2 the table
    // must hold 12 bytes, and the address is read at byte 8.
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
    const u8* found = FindStringList(GetRecord(), id);
    if (!found)
        return 0;
    const PreparedData& data = gObjectDatabase->GetPrepared();
    const PreparedArray texts = data.FollowArray(found, 4);
    // With three texts, index 3 reads element 2. Refusing 0 here keeps the subtraction below from
    // wrapping.
    if (index < 1 || index > texts.count)
        return 0;
    const char* text = data.Text(data.Word(texts.At(index - 1)));
    if (text)
        out.Append(text);
    return 0;
}
