// Stand-in interactor manager (see stubs/unlk_interactors_stub.h).
#include "stubs/unlk_interactors_stub.h"

InteractorManager* InteractorManager::Instance()
{
    static InteractorManager manager;
    return &manager;
}

Interactor* InteractorManager::GetInteractor(s32 player, s32 kind) const
{
    // The range test has to come first, because the player number indexes the array.
    if (player < 0 || player > 1 || !active[player])
        return nullptr;
    return kind == -1 || active[player]->GetKind() == kind ? active[player] : nullptr;
}

u32 Interactor::QueueAction(const Action& action)
{
    // The copy is kept even when queueAnswer is 0, so a refused action appears in the list as
    // well.
    queued.push_back(action);
    return queueAnswer;
}

PlayerControl* PlayerControl::sControls[2];

PlayerControl* PlayerControl::ForPlayer(s32 player) { return player == 0 || player == 1 ? sControls[player] : nullptr; }
