// Stand-ins of the services above the object data that object types use (see stubs/types_services_stub.h).
#include "stubs/types_services_stub.h"

#include "simulator/core/uniqueid.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/typeservices.h"

std::map<u32, std::vector<u8>> RegistryTypeServices::sRelationships;
std::vector<ObjectType*> RegistryTypeServices::sRefreshed;
std::vector<RegistryTypeServices::Call> RegistryTypeServices::sCharacterDataCalls;

void RegistryTypeServices::RequestCharacterData(ObjectType* type, u32 flag)
{
    // Recorded ahead of the null check, so a call with a null type shows in the log too.
    sCharacterDataCalls.push_back({type, flag, true});
    if (type)
        type->SetLoadQueued(1);
}

void RegistryTypeServices::ReleaseCharacterData(ObjectType* type, u32 flag)
{
    sCharacterDataCalls.push_back({type, flag, false});
    if (type) {
        // Both words are reset, so the type no longer counts as queued or as loaded.
        type->SetLoadQueued(0);
        type->SetLoadState(0);
    }
}

s32 RegistryTypeServices::RefreshTypeModel(ObjectType* type)
{
    sRefreshed.push_back(type);
    return 0;
}

const u8* RegistryTypeServices::FindRelationship(u32 id)
{
    // Id 0 means no relationship, even if a record was stored under it.
    if (id == 0)
        return nullptr;
    auto found = sRelationships.find(id);
    // A record of 23 bytes counts as absent, so a caller can read all 24 bytes. The pointer leads
    // into the stored vector and holds only until that record is changed or erased.
    return found != sRelationships.end() && found->second.size() >= 24 ? found->second.data() : nullptr;
}

void InstallTypeServiceStandIns()
{
    TypeServices services;
    services.requestCharacterData = &RegistryTypeServices::RequestCharacterData;
    services.releaseCharacterData = &RegistryTypeServices::ReleaseCharacterData;
    services.refreshTypeModel = &RegistryTypeServices::RefreshTypeModel;
    services.findRelationship = &RegistryTypeServices::FindRelationship;
    services.makeUniqueId = &MakeUniqueId;
    SetTypeServices(services);
}
