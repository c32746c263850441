// Doubles of the services above the object data that object types use, for tests where no game registry runs
// (the registry installs its own at Init, which load through the character data set, kin/kindataset.h): the
// graphics loads of a type, the model refresh and the relationship table (`RegistryTypeServices`). The unique
// ids they hand out are `MakeUniqueId` (simulator/core/uniqueid.h).
//
// `InstallTypeServiceStandIns` registers them all as the object types' services (typeservices.h). Each does the
// least its callers rely on and records what it was asked: a request marks the type's load queued, a release
// withdraws it and drops the graphics (load state 0); the refresh finds no live person (answers 0); the
// relationship records are what a test put there.
#pragma once

#include <map>
#include <vector>

#include "base/e_types.h"
#include "simulator/core/uniqueid.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/objectdata/typeservices.h"

class RegistryTypeServices {
public:
    struct Call {
        ObjectType* type;
        u32         flag;
        bool        request;   // false: a release
    };

    static void RequestCharacterData(ObjectType* type, u32 flag)
    {
        sCharacterDataCalls.push_back({type, flag, true});
        if (type)
            type->SetLoadQueued(1);
    }
    static void ReleaseCharacterData(ObjectType* type, u32 flag)
    {
        sCharacterDataCalls.push_back({type, flag, false});
        if (type) {
            type->SetLoadQueued(0);
            type->SetLoadState(0);
        }
    }
    static s32 RefreshTypeModel(ObjectType* type)   // 0: no live person to refresh
    {
        sRefreshed.push_back(type);
        return 0;
    }
    static const u8* FindRelationship(u32 id)        // 24-byte big-endian record or null
    {
        if (id == 0)
            return nullptr;
        auto found = sRelationships.find(id);
        return found != sRelationships.end() && found->second.size() >= 24 ? found->second.data() : nullptr;
    }

    // The relationship records by id, the types whose model was asked to refresh, every request and release.
    static inline std::map<u32, std::vector<u8>> sRelationships;
    static inline std::vector<ObjectType*>       sRefreshed;
    static inline std::vector<Call>              sCharacterDataCalls;
};

inline void InstallTypeServiceStandIns()
{
    TypeServices services;
    services.requestCharacterData = &RegistryTypeServices::RequestCharacterData;
    services.releaseCharacterData = &RegistryTypeServices::ReleaseCharacterData;
    services.refreshTypeModel = &RegistryTypeServices::RefreshTypeModel;
    services.findRelationship = &RegistryTypeServices::FindRelationship;
    services.makeUniqueId = &MakeUniqueId;
    SetTypeServices(services);
}
