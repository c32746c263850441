// Stand-in interactor manager (see stubs/unlk_interactors_stub.h).
#include "stubs/unlk_interactors_stub.h"

#include "camera/lotcamera.h"
#include "camera/lotcamerapair.h"

InteractorManager* InteractorManager::Instance()
{
    static InteractorManager manager;
    return &manager;
}

Interactor* InteractorManager::GetInteractor(s32 player, s32 kind) const
{
    if (player < 0 || player > 1 || !active[player])
        return nullptr;
    const StandInInteractor* tool = AsStandIn(active[player]);
    return kind == -1 || (tool && tool->GetKind() == kind) ? active[player] : nullptr;
}

KinInteractor* InteractorManager::GetKinInteractor(s32 player) const
{
    return dynamic_cast<KinInteractor*>(GetInteractor(player, KinInteractor::kKind));
}

SocialModeInteractor* InteractorManager::GetSocialModeInteractor(s32 player) const
{
    return dynamic_cast<SocialModeInteractor*>(GetInteractor(player, SocialModeInteractor::kKind));
}

bool InteractorManager::IsValidPlayer(s32 player) const
{
    return initialised && player >= 0 && player < playerCount && player < kMaxPlayers;
}

bool InteractorManager::IsRequestPending(s32 player) const
{
    return player >= 0 && player < kMaxPlayers && (pendingMask >> player & 1) != 0;
}

bool InteractorManager::RequestTool(s32 player, s32 kind)
{
    if (!IsValidPlayer(player) || IsRequestPending(player))
        return false;
    pendingMask = u8(pendingMask | 1u << player);
    requests.push_back({player, kind});
    return true;
}

void InteractorManager::Update(f32 step)
{
    ++updates;
    lastStep = step;
    pendingMask = 0;
    for (const ToolRequest& request : requests) {
        if (request.player < 0 || request.player > 1)
            continue;
        if (request.kind == KinInteractor::kKind)
            made.push_back(std::make_unique<KinInteractor>());
        else if (request.kind == SocialModeInteractor::kKind)
            made.push_back(std::make_unique<SocialModeInteractor>());
        else
            made.push_back(std::make_unique<StandInInteractor>(request.kind));
        active[request.player] = made.back().get();
    }
    requests.clear();
}

void InteractorManager::InitPlayers()
{
    ++playerInits;
    initialised = true;
}

void InteractorManager::ReleasePlayers()
{
    ++playerReleases;
    active[0] = active[1] = nullptr;
    pendingMask = 0;
    requests.clear();
    made.clear();
    LotCameraPair::Instance()->Release();
}

void InteractorManager::DrawCursorVisuals(s32 player)
{
    if (cursorDraws.size() >= kCursorDrawsKept)
        cursorDraws.erase(cursorDraws.begin());
    cursorDraws.push_back(player);
}

void InteractorManager::Reset()
{
    updates = 0;
    lastStep = 0.0f;
    playerInits = 0;
    playerReleases = 0;
    cursorDraws.clear();
    active[0] = active[1] = nullptr;
    initialised = true;
    playerCount = 2;
    pendingMask = 0;
    requests.clear();
    made.clear();
}

bool StandInInteractor::SubmitAction(const Action& action)
{
    queued.push_back(action);
    return queueAnswer != 0;
}

StandInInteractor* AsStandIn(Interactor* tool) { return dynamic_cast<StandInInteractor*>(tool); }
const StandInInteractor* AsStandIn(const Interactor* tool) { return dynamic_cast<const StandInInteractor*>(tool); }

u32 SocialModeInteractor::ShowMenu(const Action* actions, s32 count)
{
    ResetChoice();
    if (actions && count > 0)
        shown.assign(actions, actions + count);
    else
        shown.clear();
    return menuAnswer;
}

PlayerControl* PlayerControl::sControls[2];

PlayerControl* PlayerControl::ForPlayer(s32 player) { return player == 0 || player == 1 ? sControls[player] : nullptr; }
u32 gSuppressWallWrites = 0;
