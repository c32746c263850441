/*
 * Reads the game speed and clears one type of object from the running world, treating absent
 * services as nothing to do.
 */
#include "simulator/world/worldlookups.h"

#include "simulator/objectdata/objectdatabase.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "simulator/objects/worldobjectimpl.h"

s16 GetGameSpeed(const WorldGlobals* globals) { return globals != nullptr ? globals->GetSpeed() : 0; }

void RemoveSpecialObjects(ObjectModuleImpl* module, ObjectDatabase* database)
{
    if (module == nullptr || database == nullptr)
        return;
    ObjectType* special = database->FindTypeById(kSpecialObjectTypeId);
    if (special == nullptr)
        return;
    bool killed = true;
    while (killed) {
        killed = false;
        for (WorldObjectImpl* object = module->GetFirstObject(); object != nullptr; object = object->GetNextObject()) {
            if (object->GetObjectType() == special) {
                module->KillObject(object->GetObjectId());
                killed = true;
                // Leaving here keeps the walk from stepping on from an object just killed; with
                // two special objects and no nested kills, three walks run.
                break;
            }
        }
    }
}
