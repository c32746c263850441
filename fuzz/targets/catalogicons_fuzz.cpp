// Catalogue names and icons of objects: an object-data image ("KinsObjects") of any bytes read by the object
// database, one object made of each type it holds (up to 16), their containment (data field 26) from the
// input, and each object's catalogue name, catalogue icon and HUD icon looked up (ObjectText), which follow
// the definition's graphics-record address and the group lead's catalogue record inside the database's image
// and walk up a containment chain.
//
// Whatever the image holds, the lookups never read outside it and the walk up a chain ends.
//
// Input: two parts (fuzz::Split): the "KinsObjects" image (a quick-data resource); u8 container ids, one per
// object in type order.
#include <vector>

#include "../../tests/game/support/interaction_builders.h"
#include "../../tests/game/support/recording_object.h"
#include "../../tests/game/support/type_services_double.h"
#include "data/e_quickdata.h"
#include "data/e_rquilltreeset.h"
#include "fuzz_lot.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "material/e_rshader.h"
#include "registry/objecttext.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "text/e_crc.h"

namespace {

constexpr u32 kMaxObjects = 16;
constexpr s32 kFieldContainer = 26;

void SetUp()
{
    fuzz::LotSetUp();
    InstallTypeServiceStandIns();
}

void Input(const u8* data, size_t size)
{
    const std::vector<fuzz::Bytes> parts = fuzz::Split(data, size, 2);
    const fuzz::Bytes& containers = parts[1];
    const u32 kinsId = ECrc32::OfIdentifier("KinsObjects");
    const u32 cakId = ECrc32::OfIdentifier("CreateAKin");
    ERQuickData* kins = fuzz::Enter<ERQuickData>(gQuickDataSet, parts[0], kinsId);
    ERQuickData* cak = fuzz::Enter<ERQuickData>(gQuickDataSet, quicktest::Resource(objtest::CreateAKinImage({"maid"})),
                                                cakId);
    gObjectDatabase = ObjectDatabase::Create();
    gObjectDatabase->Init("./", 0);
    {
        ObjectModuleImpl module;
        module.Init();
        std::vector<u32> ids;
        for (ObjectType* type = gObjectDatabase->GetNextType(nullptr); type && ids.size() < kMaxObjects;
             type = gObjectDatabase->GetNextType(type))
            ids.push_back(type->GetTypeId());
        std::vector<WorldObjectImpl*> objects;
        for (u32 id : ids) {
            ObjectType* type = gObjectDatabase->FindTypeById(id);
            WorldObjectImpl* object = new RecordingObject(type, &module);
            const s16 objectId = s16(objects.size() + 1);
            if (module.AddObject(object, objectId, 1) != objectId) {
                delete object;
                continue;
            }
            if (objects.size() < containers.size())
                object->SetObjectData(kFieldContainer, s16(containers[objects.size()]));
            objects.push_back(object);
        }
        for (WorldObjectImpl* object : objects) {
            RefWString name;
            ObjectText::GetCatalogName(object, name);
            u32 icon = 0;
            ObjectText::GetCatalogIconId(object, icon);
            ERShader* thumbnail = nullptr;
            ObjectText::GetIconId(object, &thumbnail);
            if (thumbnail)
                thumbnail->Release();
        }
        module.Shutdown();
    }
    ObjectDatabase::Destroy(gObjectDatabase);
    gObjectDatabase = nullptr;
    for (ERQuickData* resource : {kins, cak})
        if (resource)
            resource->Release();
    gQuickDataSet.PurgeAll();
}

// The object-text tests' types: a group lead and its part, a lamp with an icon, a bare object, persons, the
// marker and a holder.
objtest::Definition Def(u32 typeId, std::vector<std::pair<u32, u16>> halves, u32 graphicsId = 0)
{
    objtest::Definition d;
    d.typeId = typeId;
    d.resourceId = s16(typeId & 0x7F);
    d.halves = std::move(halves);
    d.graphics = graphicsId != 0;
    d.graphicsId = graphicsId;
    return d;
}

void Seeds(const fuzz::Seeds& out)
{
    constexpr u32 kGroupId = 20, kGroupPosition = 22, kCatalogKey = 82;
    objtest::Kins kins;
    objtest::Source objects;
    objects.definitions = {
        Def(0x701, {{kGroupId, 7}, {kGroupPosition, 0xFFFF}, {kCatalogKey, 12}}, 0xC0C0),
        Def(0x702, {{kGroupId, 7}, {kGroupPosition, 1}, {kCatalogKey, 40}}),
        Def(0x703, {{kCatalogKey, 12}}, 0xABCD),
        Def(0x704, {{kCatalogKey, 99}}),
        Def(0x710, {{18, 2}}),
        Def(ObjectText::kMarkerTypeId, {}),
        Def(0x720, {}, 0x4040),
    };
    objects.extra = [](objtest::Area& image, u32 record) {
        objtest::AddCatalog(image, record, {{12, {u"Chair", u"Sit on it", u""}}, {40, {u"Stool", u"Perch", u""}}});
    };
    objtest::Source person;
    person.definitions = {Def(0x7FD96B54, {{18, 2}})};
    kins.sources = {objects, person};
    const fuzz::Bytes image = quicktest::Resource(objtest::KinsImage(kins));
    out.Add("catalogue", fuzz::Join({image, {0, 7, 0, 2, 0, 0, 0, 0}}));
    out.Add("chain-loop", fuzz::Join({image, {2, 3, 1, 0, 0, 0, 2, 1}}));
    kins.sources[0].definitions[2].graphicsId = 0;
    out.Add("no-icons", fuzz::Join({quicktest::Resource(objtest::KinsImage(kins)), {}}));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds, true};
