// The direct control as the people code sees it (see interactors/directcontroltool.h).
#include "interactors/directcontroltool.h"

#include "interactors/interactormanager.h"

DirectControlTool* ActiveDirectControlTool(s32 player)
{
    return dynamic_cast<DirectControlTool*>(InteractorManager::Instance()->GetInteractor(player, kInteractorDirect));
}
