// Stand-in game flow words of the game modes (see stubs/modes_gameflow_stub.h).
#include "stubs/modes_gameflow_stub.h"

#include "stubs/menu_hud_stub.h"

GameFlowShared gGameFlow;

void GameFlowShared::ResetMemCardDialogWords()
{
    memCardDialogResult = 0;
    memCardDialogWords[0] = 0;
    memCardDialogWords[1] = 1;
    memCardDialogWords[2] = 1;
}

void GameFlowShared::DeleteHUD()
{
    // The HUD the flow owns is also the one the behaviour trees reach.
    if (gHUDStandIn == hud)
        gHUDStandIn = nullptr;
    delete hud;
    hud = nullptr;
}

HUDStandIn* GameFlowShared::CreateHUD()
{
    if (!hud) {
        hud = new HUDStandIn();
        gHUDStandIn = hud;
    }
    return hud;
}
