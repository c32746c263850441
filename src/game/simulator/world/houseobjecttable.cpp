// The object types of a house that is not loaded (see houseobjecttable.h).
#include "simulator/world/houseobjecttable.h"

#include "simulator/core/recon.h"
#include "simulator/core/reconblob.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objectdefinition.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/objectmodule.h"

namespace {

// Reads from a house's file which object types it uses and which objects it holds, without
// creating those objects. Load first fills the type list, then the creation list, whose entries
// refer to types by position, and last marks the types named in the dump list. TableChunk lets the
// resource reader drive both stream methods, choosing between them by type id. SaveDump writes the
// marked type ids back as a dump list.
constexpr s16 kTypeIndexId = 0;
constexpr s16 kObjectSaveId = 1;
constexpr u32 kFirstCreationListVersion = 47;
constexpr u32 kFirstExtraFieldsVersion = 65;
constexpr u32 kLastExtraFieldsVersion = 83;

// A table's stream operation as a resource of the file.
class TableChunk : public ReconStreamable {
public:
    TableChunk(HouseObjectTable& table, u32 type) : mTable(table), mType(type) {}
    u32  GetTypeId() const override { return mType; }
    void Stream(Recon& recon, u32 version) override
    {
        if (mType == kTypeIndexTypeId)
            mTable.StreamTypeIndex(recon, version);
        else
            mTable.StreamCreationList(recon, version);
    }

private:
    HouseObjectTable& mTable;
    u32               mType;
};

// The fields the object module's creation list carried in versions 65 to 83, read and dropped.
void SkipExtraFields(Recon& recon, u32 version)
{
    if (version < kFirstExtraFieldsVersion || version > kLastExtraFieldsVersion)
        return;
    // One word serves as the target for each dropped value. Version 65 has one word, version 67
    // two, and version 70 with a count of 3 has two words, the count byte and three more words.
    // All must be consumed, or the save index after them would be read from the wrong place.
    u32 word = 0;
    recon.StreamWords(&word, 1);
    if (version >= 67)
        recon.StreamWords(&word, 1);
    if (version >= 68) {
        u8 count = 0;
        recon.StreamBytes(&count, 1);
        for (u32 i = 0; i < count && recon.GetError() == 0; ++i)
            recon.StreamWords(&word, 1);
    }
}

} // namespace

void HouseObjectTable::StreamTypeIndex(Recon& recon, u32 version)
{
    if (recon.GetMode() != Recon::kLoad)
        return;
    // The list ends at a type id of 0, at a stream error or at the cap. A record is added only
    // after all its fields were read, so a broken last one is left out.
    while (mTypes.size() < kMaxTypes) {
        HouseTypeRecord record = {};
        recon.StreamWords(&record.typeId, 1);
        if (record.typeId == 0 || recon.GetError() != 0)
            return;
        if (version >= 1) {
            recon.StreamWords(&record.treeCheckA, 1);
            recon.StreamWords(&record.treeCheckB, 1);
        }
        recon.StreamShorts(&record.saveIndex, 1);
        // Files before version 2 store no kind, and their records keep -1.
        record.kind = -1;
        if (version >= 2)
            recon.StreamShorts(&record.kind, 1);
        recon.StreamString(record.name);
        if (recon.GetError() != 0)
            return;
        // The type stays null without an object database; Judge tests for that before using it.
        record.type = gObjectDatabase ? gObjectDatabase->FindTypeById(record.typeId) : nullptr;
        record.discard = 0;
        mTypes.push_back(record);
    }
}

void HouseObjectTable::StreamCreationList(Recon& recon, u32 version)
{
    if (recon.GetMode() != Recon::kLoad || version < kFirstCreationListVersion)
        return;
    u32 packed = 0;
    // The flag is read ahead of the entries because it decides whether packing is switched on for
    // them.
    recon.StreamBool(packed);
    if (packed != 0)
        recon.EnablePacking();
    while (mCreations.size() < kMaxCreations) {
        s16 objectId = 0;
        recon.StreamShorts(&objectId, 1);
        if (objectId == 0 || recon.GetError() != 0)
            return;
        SkipExtraFields(recon, version);
        s16 saveIndex = 0;
        recon.StreamShorts(&saveIndex, 1);
        if (recon.GetError() != 0)
            return;
        const HouseTypeRecord* record = FindByTypeIndex(saveIndex);
        // The entry keeps the type's position in mTypes, not its save index: save index 7 found in
        // the third record gives 2, and -1 stands for no match.
        mCreations.push_back({u16(objectId), record ? s32(record - mTypes.data()) : -1});
    }
}

s32 HouseObjectTable::Load(ResFile& file)
{
    mTypes.clear();
    mCreations.clear();
    // The types must be read before the creation list, which looks up each save index among them.
    TableChunk types(*this, kTypeIndexTypeId);
    const s32 result = ReconBlob::LoadFromResource(types, file, kTypeIndexId, nullptr);
    TableChunk creations(*this, kObjectModuleTypeId);
    ReconBlob::LoadFromResource(creations, file, kObjectSaveId, nullptr);
    // A dump list id that is not among the house's types is ignored.
    for (u32 typeId : ObjectModuleImpl::ReadDumpList(file)) {
        const s32 index = FindByTypeId(typeId);
        if (index >= 0)
            mTypes[size_t(index)].discard = 1;
    }
    // Only the type index decides the result; a creation list that could not be read does not show
    // in it.
    return result;
}

// The list is written even when no type is marked, with a count of 0.
s32 HouseObjectTable::SaveDump(ResFile& file) const
{
    std::vector<u32> marked;
    for (const HouseTypeRecord& record : mTypes)
        if (record.discard)
            marked.push_back(record.typeId);
    return ObjectModuleImpl::WriteDumpList(file, marked.data(), u32(marked.size()));
}

s32 HouseObjectTable::FindByTypeId(u32 typeId) const
{
    for (size_t i = 0; i < mTypes.size(); ++i)
        if (mTypes[i].typeId == typeId)
            return s32(i);
    return -1;
}

// When two records share a save index, the first one wins. The pointer leads into mTypes and holds
// only until that list changes.
HouseTypeRecord* HouseObjectTable::FindByTypeIndex(s16 saveIndex)
{
    for (HouseTypeRecord& record : mTypes)
        if (record.saveIndex == saveIndex)
            return &record;
    return nullptr;
}

// The kind and type id come from the loaded type's definition, not from the values stored in the
// house. On false both outputs are left as they were. An index of -1 passed in becomes the largest
// u32 and fails the range test.
bool HouseObjectTable::Judge(u32 index, s16& kind, u32& typeId) const
{
    if (index >= mTypes.size() || !mTypes[index].type)
        return false;
    const ObjectDefinition& definition = mTypes[index].type->GetDefinition();
    if (!definition.GetRecord())
        return false;
    kind = definition.Field16(Objd::kKind);
    typeId = definition.Field32(Objd::kTypeId);
    return true;
}
