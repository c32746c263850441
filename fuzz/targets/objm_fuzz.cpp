// The object module's house record: any bytes loaded as 'ObjM' (at the version the blob header names) with
// any bytes as the 'DUMP' list, the load finished, the house saved and loaded back, and every object killed.
//
// Whatever was loaded, every object on the list can be found by its id or special slot, the id table and
// the lists stay consistent, a saved house loads back with the same ids in the same order, and killing
// everything leaves the module empty.
//
// Input: two parts (fuzz::Split): the 'ObjM' blob (header and payload), the 'DUMP' bytes.
#include <algorithm>
#include <vector>

#include "../../tests/game/support/memory_resfile.h"
#include "../../tests/game/support/type_record.h"
#include "../../tests/game/support/typeindex_builders.h"
#include "fuzz_target.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/objectmodule.h"
#include "simulator/objects/worldobjectimpl.h"

namespace {

ObjectDatabase* sDatabase = nullptr;
std::vector<std::vector<u8>> sRecords;

void AddType(u32 typeId, s16 kind, s16 group, s16 position, s16 singleton)
{
    sRecords.push_back(objmtest::TypeSpec{
        .typeId = typeId, .kind = kind, .group = group, .groupPosition = position, .singleton = singleton}.Record());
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
    sRecords.reserve(16);
    sDatabase = new ObjectDatabase();
    AddType(0x100, 4, 0, 0, 0);
    AddType(0x101, 2, 0, 0, 0);                                  // a person
    AddType(kPlaceholderTypeId, 4, 0, 0, 0);
    AddType(0x109, 9, 0, 0, 0);                                  // a mouse
    AddType(0x10A, 8, 0, 0, 0);                                  // a single-tile portal: makes nothing
    AddType(kInteractionControllerTypeId, 7, 0, 0, 1);           // a singleton
    AddType(0x1011, 4, 7, 0, 0);                                 // a group part
}

void CheckConsistent(ObjectModuleImpl& module)
{
    s32 listed = 0;
    for (WorldObjectImpl* object = module.GetFirstObject(); object; object = object->GetNextObject()) {
        const s32 id = object->GetObjectId();
        if (module.GetObjectById(id) != object && module.GetObjectBySlot(id) != object)
            fuzz::Fail("an object on the list cannot be found by its id");
        if (++listed > module.Count())
            fuzz::Fail("the list holds more objects than the module counts");
    }
}

std::vector<s16> Ids(ObjectModuleImpl& module)
{
    std::vector<s16> ids;
    for (WorldObjectImpl* object = module.GetFirstObject(); object; object = object->GetNextObject())
        ids.push_back(object->GetObjectId());
    return ids;
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 2);
    MakeDatabase();
    gObjectDatabase = sDatabase;
    ObjectModuleImpl module;
    gObjectModule = &module;
    module.Init();
    s32 loaded = 0;
    {
        recontest::MemoryResFile file;
        file.Put(kObjectModuleTypeId, 1, parts[0]);
        file.Put(kDumpTypeId, 1, parts[1]);
        recontest::PutTypeIndex(file, {0x100, 0x101, kPlaceholderTypeId, 0x109, 0x10A, kInteractionControllerTypeId,
                                       0x1011});
        loaded = module.Load(file);
        CheckConsistent(module);
        module.FinishLoad(file, 97, 1);
        CheckConsistent(module);
        if (ObjectModuleImpl::ReadDumpList(file).size() != parts[1].size() / 4)
            fuzz::Fail("'DUMP' does not hold size / 4 ids");
    }
    // What loaded saves and loads back to the same objects.
    const std::vector<s16> before = Ids(module);
    {
        recontest::MemoryResFile file;
        if (module.Save(file) != 0)
            fuzz::Fail("a loaded house does not save");
        if (module.Load(file) != 0)
            fuzz::Fail("a saved house does not load");
        CheckConsistent(module);
        std::vector<s16> after = Ids(module);
        // Placeholders went with the first load and the singleton was settled there (when it succeeded: a failed
        // load leaves the singletons alone). A saved id 16383 asks for a special slot, whose id another entry may
        // also hold: such a house does not keep every object.
        std::vector<s16> sorted = before;
        std::sort(sorted.begin(), sorted.end());
        const bool repeated = std::adjacent_find(sorted.begin(), sorted.end()) != sorted.end();
        if (loaded == 0 && !repeated && after != before)
            fuzz::Fail("a saved house loads back with other objects");
    }
    module.KillAllObjects();
    if (module.GetFirstObject() != nullptr || module.Count() != 0)
        fuzz::Fail("killing everything leaves objects behind");
    module.Shutdown();
    gObjectModule = nullptr;
    gObjectDatabase = nullptr;
    DropDatabase();
}

void Seeds(const fuzz::Seeds& out)
{
    MakeDatabase();
    gObjectDatabase = sDatabase;
    ObjectModuleImpl module;
    gObjectModule = &module;
    module.Init();
    for (u32 typeId : {0x100u, 0x101u, 0x100u, u32(kInteractionControllerTypeId)})
        module.NewObject(sDatabase->FindTypeById(typeId), nullptr);
    *module.GetObjectById(1)->GetPosition() = FinePoint{56, 40};
    module.SetFocusObject(module.GetObjectById(2));
    module.RegisterObject(module.GetObjectById(3));
    recontest::MemoryResFile file;
    module.Save(file);
    const ResourceBlob* blob = file.FindResource(kObjectModuleTypeId, 1, nullptr);
    fuzz::Bytes saved(blob->data, blob->data + blob->size);
    out.Add("house", fuzz::Join({saved, {0, 0, 1, 0, 0xAA}}));
    out.Add("empty-dump", fuzz::Join({saved, {}}));
    fuzz::Bytes old = saved;
    old[4] = 55;
    out.Add("version-55", fuzz::Join({old, {}}));
    module.Shutdown();
    gObjectModule = nullptr;
    gObjectDatabase = nullptr;
    DropDatabase();
}

} // namespace

// Loaded object records take the console addresses of their frames' tree sources: console blocks.
const fuzz::Target gFuzzTarget = {nullptr, Input, Seeds, true};
