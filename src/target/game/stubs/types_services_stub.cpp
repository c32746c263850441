// Stand-ins of the services above the object data that object types use (see stubs/types_services_stub.h).
#include "stubs/types_services_stub.h"

#include <cstdlib>

#include "foundation/timer.h"
#include "material/e_rtexture.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/typeservices.h"

KinDataSet gKinDataSet;
NghThumbnailSlots gNghThumbnails;
std::map<u32, std::vector<u8>> RegistryTypeServices::sRelationships;
std::vector<ObjectType*> RegistryTypeServices::sRefreshed;

void KinDataSet::Request(ObjectType* type, u32 flag)
{
    // The call is recorded even for a null type; only the queued mark needs a real one.
    calls.push_back({type, flag, true});
    if (type)
        type->SetLoadQueued(1);
}

void KinDataSet::Release(ObjectType* type, u32 flag)
{
    calls.push_back({type, flag, false});
    // Also puts the load state back to 0, which Request leaves alone.
    if (type) {
        type->SetLoadQueued(0);
        type->SetLoadState(0);
    }
}

void RegistryTypeServices::RequestCharacterData(ObjectType* type, u32 flag) { gKinDataSet.Request(type, flag); }

void RegistryTypeServices::ReleaseCharacterData(ObjectType* type, u32 flag) { gKinDataSet.Release(type, flag); }

s32 RegistryTypeServices::RefreshTypeModel(ObjectType* type)
{
    sRefreshed.push_back(type);
    return 0;
}

const u8* RegistryTypeServices::FindRelationship(u32 id)
{
    // Id 0 means no relationship, so it is refused before the map is searched.
    if (id == 0)
        return nullptr;
    auto found = sRelationships.find(id);
    // An entry below 24 bytes counts as absent, so a non-null result has at least 24 readable
    // bytes. The pointer leads into the map's own vector and lasts only while that entry is
    // unchanged.
    return found != sRelationships.end() && found->second.size() >= 24 ? found->second.data() : nullptr;
}

s32 NghThumbnailSlots::FindThumbnailSlot(u32 typeId) const
{
    // The lowest slot wins: with types 5, 9, 9, looking for 9 gives slot 1.
    for (size_t slot = 0; slot < slotTypes.size(); ++slot)
        if (slotTypes[slot] == typeId)
            return s32(slot);
    return -1;
}

ERTexture* NghThumbnailSlots::ReadThumbnail(s32 slot) const
{
    auto found = pictures.find(slot);
    if (found == pictures.end() || !found->second)
        return nullptr;
    // This reference is for the caller, who has to release it; the map's pointer stays in place.
    found->second->AddRef();
    return found->second;
}

u32 MakeUniqueId()
{
    s64 counter = 0;
    Timer::GetCounter(&counter);
    // XOR folds three sources into 32 bits, so ids made under the same packed date and time can
    // still differ through the counter and rand().
    return u32(counter) ^ Timer::GetPackedDateTime() ^ u32(std::rand());
}

void InstallTypeServiceStandIns()
{
    TypeServices services;
    services.requestCharacterData = &RegistryTypeServices::RequestCharacterData;
    services.releaseCharacterData = &RegistryTypeServices::ReleaseCharacterData;
    services.refreshTypeModel = &RegistryTypeServices::RefreshTypeModel;
    services.findRelationship = &RegistryTypeServices::FindRelationship;
    // The two thumbnail calls need an object, so lambdas forward them to gNghThumbnails and see
    // its contents at the time of each call.
    services.findThumbnailSlot = [](u32 typeId) { return gNghThumbnails.FindThumbnailSlot(typeId); };
    services.readThumbnail = [](s32 slot) { return gNghThumbnails.ReadThumbnail(slot); };
    services.makeUniqueId = &MakeUniqueId;
    SetTypeServices(services);
}
