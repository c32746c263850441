/*
 * Holds one object definition as a pointer to its raw record, whose fields are decoded from the
 * bytes at each access. A load finds the record through the object database or in a resource file
 * and points into it without copying, so the source must outlive the definition. Only a record
 * handed over through AdoptRecord is freed here. Attaching and loading drop the previous record
 * first, so a failed load leaves none. Saving copies the record into a new blob and offers that to
 * the file.
 */
#include "simulator/objectdata/objectdefinition.h"

#include <cstring>

#include "base/e_endian.h"
#include "foundation/fixedstring.h"
#include "simulator/core/resfile.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/quickdataresfile.h"

static_assert(Objd::kGraphicsRecord + 4 == Objd::kBytes, "the graphics record word ends the 196-byte record");

// The whole field must fit: offset 194 is the last that reads, while 195 gives 0, as does a null
// record.
s16 Objd::Field16(const u8* record, u32 offset)
{
    return record && offset + 2 <= kBytes ? EBE::ReadS16(record + offset) : 0;
}

u32 Objd::Field32(const u8* record, u32 offset)
{
    return record && offset + 4 <= kBytes ? EBE::Read32(record + offset) : 0;
}

const char* Objd::KindName(s16 kind)
{
    static const char* const kNames[] = {"unknown",   "food",   "person",     "container", "furniture",
                                         "structure", "animal", "simulation", "portal",    "mouse"};
    // The upper bound must stay in step with the name table; a kind of -1 gives "unknown" instead
    // of indexing before it.
    return kind >= 0 && kind <= 9 ? kNames[kind] : "unknown";
}

ObjectDefinition::ObjectDefinition() : mResourceId(0), mOwnsData(0), mRecord(nullptr) {}

ObjectDefinition::~ObjectDefinition() { DropRecord(); }

// Clearing both members keeps a second call harmless; the name and resource id stay as they were.
void ObjectDefinition::DropRecord()
{
    if (mOwnsData)
        delete[] const_cast<u8*>(mRecord);
    mRecord = nullptr;
    mOwnsData = 0;
}

s32 ObjectDefinition::GetName(FixedString& out) const
{
    if (mName.IsEmpty())
        return 0;
    out.Assign(mName.CStr());
    return 1;
}

// The old record is freed before the new one is stored, so an owned record must not be passed in
// again. A null record is never marked owned and gives resource id 0.
void ObjectDefinition::Take(const u8* record, bool owned, const char* name)
{
    DropRecord();
    mRecord = record;
    mOwnsData = owned && record ? 1 : 0;
    mName.Assign(name);
    mResourceId = Objd::Field16(record, Objd::kResourceId);
}

void ObjectDefinition::AttachRecord(const u8* record) { Take(record, false, "??????????????????"); }

void ObjectDefinition::AdoptRecord(u8* record) { Take(record, true, "????"); }

void ObjectDefinition::ShareRecord(const u8* record) { Take(record, false, "????"); }

s32 ObjectDefinition::LoadFromTable(u32 source, s16 id)
{
    DropRecord();
    ObjectDatabase* database = gObjectDatabase;
    const u8* resFile = database ? database->GetResFileRecord(s32(source)) : nullptr;
    if (!resFile)
        return 0;
    const PreparedData& data = database->GetPrepared();
    const PreparedArray table = data.FollowArray(resFile, 4);
    // Halving search over the pointers, by each record's resource id; a pointer that leaves the image ends it.
    u32 lo = 0, hi = table.count;
    // The records must stand in ascending order of signed id. With ids 10, 20, 30, 40, 50 and 40
    // wanted, the probes are entries 2, 4 and 3.
    while (lo < hi) {
        const u32 mid = lo + (hi - lo) / 2;
        const u8* record = data.Follow(table.At(mid), Objd::kBytes);
        if (!record)
            return 0;
        const s16 recordId = Objd::Field16(record, Objd::kResourceId);
        if (recordId == id) {
            AttachRecord(record);
            return 1;
        }
        if (id < recordId)
            hi = mid;
        else
            lo = mid + 1;
    }
    return 0;
}

s32 ObjectDefinition::Load(u32 source, s16 id)
{
    DropRecord();
    return LoadFrom(gObjectDatabase ? gObjectDatabase->GetResFile(s32(source)) : nullptr, id);
}

s32 ObjectDefinition::LoadFrom(ResFile* file, s16 id)
{
    DropRecord();
    if (!file)
        return 0;
    ResourceBlob* blob = file->FindResource(Objd::kSignature, id, nullptr);
    // A resource shorter than a record would send every field read past its end.
    if (!blob || !blob->data || blob->size < Objd::kBytes)
        return 0;
    AttachRecord(blob->data);
    char buffer[kPathCapacity];
    FixedString name(buffer, kPathCapacity);
    file->GetResourceName(blob, name);
    // This must follow AttachRecord, which sets a placeholder name and the id from the record; the
    // file's own name and id then replace them.
    mName.Assign(name.CStr());
    file->GetResourceId(blob, mResourceId);
    return 1;
}

// The caller owns the returned blob; null means no record or no blob to be had.
ResourceBlob* ObjectDefinition::MakeSaveBlob() const
{
    if (!mRecord)
        return nullptr;
    static_assert(Objd::kBytes == 196, "a saved definition is the whole 196-byte record");
    ResourceBlob* blob = NewResourceBlob(Objd::kBytes);
    if (blob)
        std::memcpy(blob->data, mRecord, Objd::kBytes);
    return blob;
}

s32 ObjectDefinition::Save(u32 source, s16 id, const char* name)
{
    return SaveTo(gObjectDatabase ? gObjectDatabase->GetResFile(s32(source)) : nullptr, id, name);
}

s32 ObjectDefinition::SaveTo(ResFile* file, s16 id, const char* name)
{
    // Without a file there is no error word to carry the failure, and without a record nothing to copy.
    ResourceBlob* blob = file ? MakeSaveBlob() : nullptr;
    if (!blob)
        return 0;
    char buffer[kPathCapacity];
    FixedString resourceName(buffer, kPathCapacity);
    resourceName.Assign(name);
    file->AddResource(blob, Objd::kSignature, id, resourceName, 0);
    const bool added = file->GetLastError() == kResFileOk;
    // Only a blob the file accepted may be written and flushed.
    if (added) {
        file->WriteResource(blob);
        file->Flush();
    }
    // A file that took the blob owns it from now on; a refused copy, or one given to a quick-data file
    // (which keeps no resources), is freed here.
    if (!added || file->GetInterface(kInterfaceQuickDataFile))
        FreeResourceBlob(blob);
    // A refused blob also ends here: 1 says that a copy was offered, and 0 that there was no file
    // or no copy.
    return 1;
}
