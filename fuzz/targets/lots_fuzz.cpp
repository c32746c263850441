// The object types of a house that is not loaded: any bytes as the house's type index ('objt' id 0), the
// creation list of its object save ('ObjM' id 1) and its discard list ('DUMP' id 1), read into a house object
// table. The table stays within its capacities, every creation entry names a record or none, and the
// discard list it writes back holds exactly the marked records' type ids and loads back with the same marks.
//
// Input: three parts (fuzz::Split): the 'objt' blob, the 'ObjM' blob, the 'DUMP' bytes.
#include "../../tests/game/support/house_builders.h"
#include "../../tests/game/support/memory_resfile.h"
#include "fuzz_target.h"
#include "simulator/world/houseobjecttable.h"
#include "simulator/world/objectmodule.h"

namespace {

void SetUp() {}

void Put(recontest::MemoryResFile& file, u32 type, s16 id, const fuzz::Bytes& bytes)
{
    if (!bytes.empty())
        file.Put(type, id, bytes);
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 3);
    recontest::MemoryResFile file;
    Put(file, kTypeIndexTypeId, 0, parts[0]);
    Put(file, kObjectModuleTypeId, 1, parts[1]);
    Put(file, kDumpTypeId, 1, parts[2]);

    HouseObjectTable table;
    table.Load(file);
    if (table.GetTypeCount() > HouseObjectTable::kMaxTypes || table.GetCreationCount() > HouseObjectTable::kMaxCreations)
        fuzz::Fail("the table passed its capacities");
    for (u32 i = 0; i < table.GetCreationCount(); ++i) {
        const s32 record = table.GetCreation(i).record;
        if (record < -1 || record >= s32(table.GetTypeCount()))
            fuzz::Fail("a creation entry names no record of the table");
        if (record >= 0 && table.GetCreation(i).objectId == 0)
            fuzz::Fail("an object id of 0 was kept");
    }

    std::vector<u32> marked;
    for (u32 i = 0; i < table.GetTypeCount(); ++i)
        if (table.GetType(i).discard)
            marked.push_back(table.GetType(i).typeId);
    recontest::MemoryResFile written;
    Put(written, kTypeIndexTypeId, 0, parts[0]);
    Put(written, kObjectModuleTypeId, 1, parts[1]);
    if (table.SaveDump(written) != kResFileOk)
        fuzz::Fail("the discard list could not be written");
    if (ObjectModuleImpl::ReadDumpList(written) != marked)
        fuzz::Fail("the written discard list is not the marked records");
    HouseObjectTable again;
    again.Load(written);
    if (again.GetTypeCount() != table.GetTypeCount())
        fuzz::Fail("the type index read differently the second time");
    for (u32 i = 0; i < again.GetTypeCount(); ++i)
        if (again.GetType(i).discard != table.GetType(i).discard)
            fuzz::Fail("the written discard list loads back with other marks");
}

void Seeds(const fuzz::Seeds& out)
{
    using namespace housetest;
    const Bytes types = TypeIndex({{0x10, 1, 3, "chair"}, {0x20, 2, 1, "table"}, {0x20, 3, 2, ""}});
    for (u32 version : {97u, 70u, 47u}) {
        const Bytes creations = CreationList({{5, 1}, {9, 2}, {12, 7}}, version);
        out.Add("house-v" + std::to_string(version), fuzz::Join({types, creations, Dump({0x20, 0x99})}));
    }
    out.Add("old-index", fuzz::Join({TypeIndex({{0x10, 1, 3}}, 0), CreationList({{1, 1}}), Dump({0x10})}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
