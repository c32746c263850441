// Stand-ins for the services above the object data that object types use, where no game registry runs (as in
// the object data's own tests; the registry installs its own at Init, which load through the character data
// set, kin/kindataset.h): the graphics loads of a type, the model refresh and the relationship table
// (`RegistryTypeServices`).
// The unique ids the services hand out are `MakeUniqueId` (simulator/core/uniqueid.h).
//
// `InstallTypeServiceStandIns` registers them all as the object types' services (typeservices.h). Each
// stand-in does the least its callers rely on and records what it was asked, so that tests see it: a request
// marks the type's load queued, a release withdraws it and drops the graphics (load state 0); the refresh
// finds no live person (answers 0); the relationship records are what a test put there.
#pragma once

#include <map>
#include <vector>

#include "base/e_types.h"

class ObjectType;

class RegistryTypeServices {
public:
    struct Call {
        ObjectType* type;
        u32         flag;
        bool        request;   // false: a release
    };

    static void      RequestCharacterData(ObjectType* type, u32 flag);   // to the character-data set
    static void      ReleaseCharacterData(ObjectType* type, u32 flag);
    static s32       RefreshTypeModel(ObjectType* type);                 // 0: no live person to refresh
    static const u8* FindRelationship(u32 id);                          // 24-byte big-endian record or null

    // Stand-in only: the relationship records by id, and the types whose model was asked to refresh.
    static std::map<u32, std::vector<u8>> sRelationships;
    static std::vector<ObjectType*>       sRefreshed;
    static std::vector<Call>              sCharacterDataCalls;   // every request and release in order
};

void InstallTypeServiceStandIns();
