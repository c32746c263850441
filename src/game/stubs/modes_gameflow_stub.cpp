// Stand-in game flow words of the game modes (see stubs/modes_gameflow_stub.h).
#include "stubs/modes_gameflow_stub.h"

#include "hud/hudtarget.h"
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
    delete screenHud;
    screenHud = nullptr;
}

HUDStandIn* GameFlowShared::CreateHUD()
{
    if (!hud) {
        hud = new HUDStandIn();
        gHUDStandIn = hud;
    }
    if (!screenHud)
        screenHud = new HUDTarget();
    return hud;
}
