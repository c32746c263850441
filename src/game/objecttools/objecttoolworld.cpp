// The game as the grab and place tools see it (see objecttools/objecttoolworld.h).
#include "objecttools/objecttoolworld.h"

#include "hudmenu/hudmenucontroller.h"
#include "registry/gameregistry.h"
#include "simulator/objects/worldobjectimpl.h"
#include "ui/base/uiframework.h"

namespace {

ObjectToolWorld* gInstalledObjectWorld = nullptr;

} // namespace

ObjectToolWorld& ObjectToolWorld::Get()
{
    static ObjectToolWorld game;
    return gInstalledObjectWorld ? *gInstalledObjectWorld : game;
}

void ObjectToolWorld::Install(ObjectToolWorld* world) { gInstalledObjectWorld = world; }

void ObjectToolWorld::PlaySound(u32 id) { UIPlaySound(id); }

IKinInstance* ObjectToolWorld::MenuHighlight(s32 player) { return HUDMenuController::GetHighlight(player); }

bool ObjectToolWorld::HasCatalogue() { return false; }

void ObjectToolWorld::OfferPickList(s32, const std::vector<IKinInstance*>&) {}

void ObjectToolWorld::ShowHeldObject(s32, WorldObjectImpl*) {}

bool ObjectToolWorld::PlacesFixedEntry() { return false; }

bool ObjectToolWorld::TurnsIntoSlot(ObjectType*) { return false; }

s16 ObjectToolWorld::SelectionValue(s32 player)
{
    // The selected person's id: the one value of the person that names it to the new object's trees.
    WorldObjectImpl* person = gGameRegistry ? gGameRegistry->GetPlayerSelection(player) : nullptr;
    return person ? person->GetObjectId() : 0;
}
