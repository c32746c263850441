// The game registry's drawn balloons: the list as the balloons' presentation, and what the drawn balloons
// read of the registry (the sprite table, the owners' scene instances, head points and drawn characters).
#include "registry/gameregistry.h"

#include "drawnballoons/drawnballoonlist.h"
#include "kin/kinanimcontroller.h"
#include "objectmodels/objectmanager.h"
#include "objectmodels/objectmodel.h"
#include "registry/stringtables.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/people/personkin.h"

namespace {

bool HookFindSprite(u32 spriteId, BalloonSprite* out)
{
    f32 params[StringTables::kSpriteParams];
    u32 shaderId = 0;
    if (!gGameRegistry || !gGameRegistry->Tables().FindSpriteLayer(spriteId, &shaderId, params))
        return false;
    out->shaderId = shaderId;
    out->halfWidth = params[0];
    out->halfHeight = params[1];
    for (u32 i = 0; i < 3; ++i)
        out->offset[i] = params[2 + i];
    return true;
}

PersonKin* HookCharacter(const WorldObjectImpl* person)
{
    return person ? person->GetCharacterInstance() : nullptr;
}

// A person's drawn character; an object's model in the lot's object manager.
EInstance* HookSceneInstance(const WorldObjectImpl* owner)
{
    if (!owner)
        return nullptr;
    if (owner->IsPerson())
        return HookCharacter(owner);
    EIObjectMan* manager = gGameRegistry ? gGameRegistry->ObjectManager() : nullptr;
    return manager ? manager->FindModel(owner) : nullptr;
}

const DrawnBalloonServices kServices = {&HookFindSprite, &HookSceneInstance, &KinHeadPoint, &HookCharacter};

} // namespace

void GameRegistry::InstallBalloonPresentation(bool on)
{
    gBalloonPresentation = on ? mBalloons : nullptr;
    SetDrawnBalloonServices(on ? &kServices : nullptr);
}

DrawnBalloon* GameRegistry::FindBalloon(const WorldObjectImpl* owner) const
{
    return mBalloons ? mBalloons->Find(owner) : nullptr;
}
