// Stand-in game flow words of the game modes (see stubs/modes_gameflow_stub.h).
#include "stubs/modes_gameflow_stub.h"

#include "hud/hudtarget.h"
#include "hudpanels/contextmenu.h"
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
    delete hud;
    hud = nullptr;
    // The menus' stand-in the flow owns is also the one the behaviour trees reach.
    if (gHUDStandIn == hudMenus)
        gHUDStandIn = nullptr;
    delete hudMenus;
    hudMenus = nullptr;
}

HUDTarget* GameFlowShared::CreateHUD()
{
    if (!hudMenus) {
        hudMenus = new HUDStandIn();
        gHUDStandIn = hudMenus;
    }
    if (!hud) {
        CXMTarget::SetCatalogPlayerSource([] { return gGameFlow.catalogPlayer; });
        hud = new HUDTarget();
    }
    return hud;
}
