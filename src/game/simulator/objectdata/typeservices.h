// What object types ask of the layers above the object data: the game registry (graphics loads through the
// character-data set, model refreshes, the relationship table) and the people layer's unique ids.
//
// Those layers sit above this library, so each service is a hook that the higher layer registers at
// start-up (`SetTypeServices`). A hook that is not registered does nothing and answers "none": no load is
// queued, no record is found, no id is made.
#pragma once

#include "base/e_types.h"

class ObjectType;

struct TypeServices {
    void      (*requestCharacterData)(ObjectType* type, u32 flag) = nullptr;   // queues a graphics load
    void      (*releaseCharacterData)(ObjectType* type, u32 flag) = nullptr;   // withdraws a queued load
    s32       (*refreshTypeModel)(ObjectType* type) = nullptr;                 // 1 when a person was refreshed
    const u8* (*findRelationship)(u32 id) = nullptr;            // the 24-byte record, big-endian, or null
    u32       (*makeUniqueId)() = nullptr;                       // a new type id; may be 0 or one in use
};

const TypeServices& GetTypeServices();
void                SetTypeServices(const TypeServices& services);
