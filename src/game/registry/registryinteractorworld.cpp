/*
 * Answers the interactor manager from the registry and the game flow flags, and passes tool
 * creation to the maker last given to SetToolMaker, which all instances share.
 */
#include "registry/registryinteractorworld.h"

#include "characters/kininstance.h"
#include "objectmodels/objectmanager.h"
#include "registry/gameregistry.h"
#include "simulator/world/gameflowflags.h"

bool RegistryInteractorWorld::TwoPlayerGame() const { return gGameFlowFlags.twoPlayer != 0; }

u8 RegistryInteractorWorld::LiveToolPreference(s32 player) const { return mRegistry->GetLiveToolPreference(player); }

void RegistryInteractorWorld::SetLiveToolPreference(s32 player, u8 value) { mRegistry->SetLiveToolPreference(player, value); }

bool RegistryInteractorWorld::LotModels(std::vector<IKinInstance*>* out) const
{
    out->clear();
    const EIObjectMan* objects = mRegistry->ObjectManager();
    if (!objects)
        return false;
    mInstances.clear();
    objects->CollectAll(mInstances);
    // Instances that are not IKinInstance are left out, so true can come with an empty list; false
    // means there was no object manager.
    for (EInstance* instance : mInstances)
        if (IKinInstance* model = dynamic_cast<IKinInstance*>(instance))
            out->push_back(model);
    return true;
}

RegistryInteractorWorld::ToolMaker RegistryInteractorWorld::sToolMaker = nullptr;

Interactor* RegistryInteractorWorld::MakeInteractor(s32 kind) { return sToolMaker ? sToolMaker(kind) : nullptr; }
