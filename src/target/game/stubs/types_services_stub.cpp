// Stand-ins of the services above the object data that object types use (see stubs/types_services_stub.h).
#include "stubs/types_services_stub.h"

#include <cstdlib>

#include "foundation/timer.h"
#include "material/e_rtexture.h"
#include "simulator/core/nghresfile.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/typeservices.h"

KinDataSet gKinDataSet;
std::map<u32, std::vector<u8>> GameRegistry::sRelationships;
std::vector<ObjectType*> GameRegistry::sRefreshed;

void KinDataSet::Request(ObjectType* type, u32 flag)
{
    calls.push_back({type, flag, true});
    if (type)
        type->SetLoadQueued(1);
}

void KinDataSet::Release(ObjectType* type, u32 flag)
{
    calls.push_back({type, flag, false});
    if (type) {
        type->SetLoadQueued(0);
        type->SetLoadState(0);
    }
}

void GameRegistry::RequestCharacterData(ObjectType* type, u32 flag) { gKinDataSet.Request(type, flag); }

void GameRegistry::ReleaseCharacterData(ObjectType* type, u32 flag) { gKinDataSet.Release(type, flag); }

s32 GameRegistry::RefreshTypeModel(ObjectType* type)
{
    sRefreshed.push_back(type);
    return 0;
}

const u8* GameRegistry::FindRelationship(u32 id)
{
    if (id == 0)
        return nullptr;
    auto found = sRelationships.find(id);
    return found != sRelationships.end() && found->second.size() >= 24 ? found->second.data() : nullptr;
}

u32 MakeUniqueId()
{
    s64 counter = 0;
    Timer::GetCounter(&counter);
    return u32(counter) ^ Timer::GetPackedDateTime() ^ u32(std::rand());
}

void InstallTypeServiceStandIns()
{
    TypeServices services;
    services.requestCharacterData = &GameRegistry::RequestCharacterData;
    services.releaseCharacterData = &GameRegistry::ReleaseCharacterData;
    services.refreshTypeModel = &GameRegistry::RefreshTypeModel;
    services.findRelationship = &GameRegistry::FindRelationship;
    services.findThumbnailSlot = [](u32 typeId) {
        const u32 slot = gNghResFile ? gNghResFile->FindThumbnailSlot(typeId) : 0;
        return slot != 0 ? s32(slot) : -1;
    };
    services.readThumbnail = [](s32 slot) {
        return gNghResFile ? ObjectType::ReadThumbnail(*gNghResFile, s16(slot)) : nullptr;
    };
    services.makeUniqueId = &MakeUniqueId;
    SetTypeServices(services);
}
