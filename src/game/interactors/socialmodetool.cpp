// The social-mode tool as the people code sees it (see interactors/socialmodetool.h).
#include "interactors/socialmodetool.h"

#include "interactors/interactormanager.h"

SocialModeTool* ActiveSocialModeTool(s32 player)
{
    return dynamic_cast<SocialModeTool*>(InteractorManager::Instance()->GetInteractor(player, kInteractorSocial));
}
