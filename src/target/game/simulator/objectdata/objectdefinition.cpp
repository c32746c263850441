/*
 * Holds one object definition record, either borrowed or owned, and reads its fields by byte
 * offset. The two loaders find a record by id, one by searching the prepared table and the other
 * by asking the resource file, and both end in AttachRecord, which borrows it. Take is the common
 * path for setting a record, and DropRecord frees it only when it is owned. Saving works on a
 * private copy of the record.
 */
#include "simulator/objectdata/objectdefinition.h"

#include <cstring>

#include "base/e_endian.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/quickdataresfile.h"

static_assert(Objd::kGraphicsRecord + 4 == Objd::kBytes, "the graphics record word ends the 196-byte record");

s16 Objd::Field16(const u8* record, u32 offset)
{
    // A null record or a field past the end reads as 0; the last 16-bit field that fits starts at
    // byte 194.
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
    return kind >= 0 && kind <= 9 ? kNames[kind] : "unknown";
}

ObjectDefinition::ObjectDefinition() : mResourceId(0), mOwnsData(0), mRecord(nullptr) {}

ObjectDefinition::~ObjectDefinition() { DropRecord(); }

void ObjectDefinition::DropRecord()
{
    // A borrowed record is only forgotten; its memory belongs to whoever supplied it.
    if (mOwnsData)
        delete[] const_cast<u8*>(mRecord);
    mRecord = nullptr;
    mOwnsData = 0;
}

s32 ObjectDefinition::GetName(EFixedString& out) const
{
    if (mName.IsEmpty())
        return 0;
    out.Assign(mName.CStr());
    return 1;
}

void ObjectDefinition::Take(const u8* record, bool owned, const char* name)
{
    // The old record is freed before the new one is stored, so record must not be the one already
    // owned here.
    DropRecord();
    mRecord = record;
    mOwnsData = owned && record ? 1 : 0;
    mName.Assign(name);
    // A null record gives resource id 0, since Field16 answers 0 for it.
    mResourceId = Objd::Field16(record, Objd::kResourceId);
}

void ObjectDefinition::AttachRecord(const u8* record) { Take(record, false, "??????????????????"); }

void ObjectDefinition::AdoptRecord(u8* record) { Take(record, true, "????"); }

void ObjectDefinition::ShareRecord(const u8* record) { Take(record, false, "????"); }

s32 ObjectDefinition::LoadFromTable(u32 source, s16 id)
{
    // The old record is dropped even if the search then fails; the name and resource id stay as
    // they were.
    DropRecord();
    ObjectDatabase* database = gObjectDatabase;
    const u8* resFile = database ? database->GetResFileRecord(s32(source)) : nullptr;
    if (!resFile)
        return 0;
    const PreparedData& data = database->GetPrepared();
    const PreparedArray table = data.FollowArray(resFile, 4);
    // Halving search over the pointers, by each record's resource id; a pointer that leaves the image ends it.
    u32 lo = 0, hi = table.count;
    // The range is lo up to but not including hi, and the table must ascend by signed id. With
    // five entries the first probe is 2; a smaller id leaves 0 and 1, a larger one 3 and 4.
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
    QuickDataResFile* file = gObjectDatabase ? gObjectDatabase->GetResFile(s32(source)) : nullptr;
    if (!file)
        return 0;
    const DefinitionBlob* blob = file->FindResource(Objd::kSignature, id, nullptr);
    if (!blob || !blob->data || blob->size < Objd::kBytes)
        return 0;
    // Attaching comes first because it sets a placeholder name and the record's own id, which the
    // file's answers below then replace. The record stays borrowed from the blob.
    AttachRecord(blob->data);
    EFixedString name;
    char buffer[64];
    name.Attach(buffer, sizeof(buffer));
    file->GetResourceName(blob, name);
    mName.Assign(name.CStr());
    file->GetResourceId(blob, &mResourceId);
    return 1;
}

DefinitionBlob ObjectDefinition::MakeSaveBlob() const
{
    // The blob is marked as owned, so FreeBlob deletes the copy. Without a record its data stays
    // null, and Save stops there.
    DefinitionBlob blob = {Objd::kBytes, nullptr, 1};
    if (mRecord) {
        blob.data = new u8[Objd::kBytes];
        if (blob.data)
            std::memcpy(blob.data, mRecord, Objd::kBytes);
    }
    return blob;
}

void ObjectDefinition::FreeBlob(DefinitionBlob& blob)
{
    if (blob.owned)
        delete[] blob.data;
    blob.data = nullptr;
}

s32 ObjectDefinition::Save(u32 source, s16 id, const char* name)
{
    QuickDataResFile* file = gObjectDatabase ? gObjectDatabase->GetResFile(s32(source)) : nullptr;
    if (!file)
        return 1;
    DefinitionBlob blob = MakeSaveBlob();
    if (!blob.data)
        return 1;
    file->AddResource(&blob, Objd::kSignature, id, name, 0);
    if (file->GetLastError() == 0) {
        file->WriteResource(&blob);
        file->Flush();
    }
    // The file keeps what it took; a copy it refused is freed here.
    if (file->GetLastError() != 0 || !file->KeepsBlobs())
        FreeBlob(blob);
    return 1;
}
