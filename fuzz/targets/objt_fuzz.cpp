// The object database's saved records: any bytes as the house's type index 'objt' followed by references
// through it, as the attribute arrays 'TATT', as a 'User' record and as a picture 'thmb'.
//
// Whatever was read: the saved-index table's entry 0 is 0 and every type's save index names its own entry,
// every reference loads as a type of the database or none, no attribute array holds more than 31999
// values, the arrays save and load back to the same values, and a picture is either made whole or not at
// all.
//
// Input: five parts (fuzz::Split): the 'objt' blob (header and payload), the reference bytes, the 'TATT'
// blob, the 'User' blob, the 'thmb' blob.
#include <vector>

#include "../../tests/game/support/memory_resfile.h"
#include "../../tests/game/support/type_record.h"
#include "../../tests/game/support/typeindex_builders.h"
#include "fuzz_target.h"
#include "material/e_rtexture.h"
#include "simulator/core/nghresfile.h"
#include "simulator/core/recon.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectfunctiontable.h"
#include "simulator/objectdata/objecttype.h"

namespace {

ObjectDatabase* sDatabase = nullptr;
std::vector<std::vector<u8>> sRecords;
constexpr u32 kTatt = MakeResType("TATT"), kUser = MakeResType("User"), kThmb = MakeResType("thmb");

void AddType(u32 typeId, s16 kind, s16 attributes)
{
    sRecords.push_back(objmtest::TypeSpec{.typeId = typeId, .kind = kind, .attributes = attributes}.Record());
    sDatabase->AddType(sRecords.back().data(), "type", "file", nullptr, 1, nullptr);
}

// The database is made for each input and destroyed after it, with everything a load left in it.
void DropDatabase()
{
    ObjectDatabase::Destroy(sDatabase);
    sDatabase = nullptr;
}

void MakeDatabase()
{
    sRecords.clear();
    sRecords.reserve(8);
    sDatabase = new ObjectDatabase();
    AddType(0x100, 4, 3);
    AddType(0x101, 2, 0);                                       // a person
    AddType(ObjectDatabase::kMissingTypeId, 4, 0);
    AddType(ObjectDatabase::kFallbackPersonTypeId, 2, 0);
    AddType(0x1FF, 4, 40);
}

bool IsDatabaseType(const ObjectType* type)
{
    for (ObjectType* t = sDatabase->GetNextType(nullptr); t; t = sDatabase->GetNextType(t))
        if (t == type)
            return true;
    return false;
}

void CheckIndex()
{
    const std::vector<u32>& table = sDatabase->GetSavedIndexTable();
    if (table.empty() || table[0] != 0)
        fuzz::Fail("entry 0 of the saved-index table names a type");
    for (ObjectType* type = sDatabase->GetNextType(nullptr); type; type = sDatabase->GetNextType(type))
        if (type->GetSaveIndex() != 0 &&
            (type->GetSaveIndex() >= table.size() || table[type->GetSaveIndex()] != type->GetTypeId()))
            fuzz::Fail("a save index does not name its type's entry");
}

void CheckReferences(fuzz::Bytes bytes)
{
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    for (u32 n = 0; n < 64 && recon.GetError() == 0; ++n) {
        ObjectType* type = nullptr;
        const u32 version = n % 2 ? 97 : 46;
        sDatabase->StreamTypeRef(type, recon, 1, version);
        if (type && !IsDatabaseType(type))
            fuzz::Fail("a reference loads as no type of the database");
        TreeSource* source = nullptr;
        sDatabase->StreamTreeSourceRef(source, recon, version);
        if (source && !sDatabase->FindTypeByTreeSource(source))
            fuzz::Fail("a tree-source reference loads as a source of no type");
    }
}

void CheckAttributes(const fuzz::Bytes& blob)
{
    recontest::MemoryResFile file;
    file.Put(kTatt, 1, blob);
    sDatabase->LoadTypeAttributes(file);
    std::vector<std::vector<s16>> loaded;
    for (u32 id : {0x100u, 0x1FFu}) {
        const ObjectAttributeArray* array = sDatabase->FindAttributeArray(id);
        if (!array || array->GetCount() > ObjectAttributeArray::kMaxValues)
            fuzz::Fail("an attribute array is gone or holds more than 31999 values");
        loaded.emplace_back(array->GetValues(), array->GetValues() + array->GetCount());
    }
    recontest::MemoryResFile saved;
    if (sDatabase->SaveTypeAttributes(saved) != 0)
        fuzz::Fail("the attribute arrays do not save");
    for (u32 id : {0x100u, 0x1FFu}) {
        const ObjectAttributeArray* array = sDatabase->FindAttributeArray(id);
        for (s32 i = 0; i < array->GetCount(); ++i)
            array->GetValues()[i] = 0;
    }
    if (sDatabase->LoadTypeAttributes(saved) != 0)
        fuzz::Fail("saved attribute arrays do not load");
    size_t k = 0;
    for (u32 id : {0x100u, 0x1FFu}) {
        const ObjectAttributeArray* array = sDatabase->FindAttributeArray(id);
        if (std::vector<s16>(array->GetValues(), array->GetValues() + array->GetCount()) != loaded[k++])
            fuzz::Fail("attribute arrays load back with other values");
    }
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 5);
    MakeDatabase();
    gObjectDatabase = sDatabase;
    {
        recontest::MemoryResFile file;
        file.Put(MakeResType("objt"), 0, parts[0]);
        sDatabase->PrepareForModuleLoad(file);
        CheckIndex();
        CheckReferences(parts[1]);
    }
    CheckAttributes(parts[2]);
    {
        // No template person here: a record is read, and no type can be made of it.
        NghResFile ngh;
        ResourceBlob* blob = NewResourceBlob(u32(parts[3].size()));
        if (blob) {
            std::copy(parts[3].begin(), parts[3].end(), blob->data);
            char none[1];
            ngh.AddResource(blob, kUser, 1, FixedString(none, 1), 0);
        }
        sDatabase->LoadUserTypes(ngh);
    }
    {
        recontest::MemoryResFile file;
        file.Put(kThmb, 2, parts[4]);
        ERTexture* picture = ObjectType::ReadThumbnail(file, 2);
        if (picture && parts[4].size() < 12 + 2048)
            fuzz::Fail("a short picture record makes a picture");
        if (picture)
            picture->Release();
    }
    gObjectDatabase = nullptr;
    DropDatabase();
}

void Seeds(const fuzz::Seeds& out)
{
    using recontest::LE;
    const fuzz::Bytes index = recontest::TypeIndexBlob({{.typeId = 0x100, .saveIndex = 1, .name = "table"},
                                                        {.typeId = 0x777, .saveIndex = 2, .kind = 2, .name = ""},
                                                        {.typeId = 0x1FF, .saveIndex = 3, .name = ""}});
    const fuzz::Bytes refs = LE().u32v(0x100).u32v(0x1FF).u16v(1).u16v(3).u16v(2).u16v(0xFFFF).bytes;
    const fuzz::Bytes tatt = recontest::ReconBlobBytes(
        kTatt, 0, LE().u8v(0).u32v(2).u32v(0x100).u32v(2).u16v(5).u16v(6).u32v(0x1FF).u32v(41).bytes);
    LE user;
    user.u32v(0x4321);
    for (u32 i = 0; i < 292; ++i)
        user.u8v(u8(i));
    LE picture;
    for (u32 i = 0; i < 2048; ++i)
        picture.u8v(u8(i * 7));
    out.Add("house", fuzz::Join({index, refs, tatt, recontest::ReconBlobBytes(kUser, 97, user.bytes),
                                 recontest::ReconBlobBytes(kThmb, 97, picture.bytes)}));
    out.Add("version-1", fuzz::Join({recontest::TypeIndexBlob({{.typeId = 0x101, .saveIndex = 1, .name = "x"}}, 1),
                                     refs, {}, {}, {}}));
}

} // namespace

const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds};
