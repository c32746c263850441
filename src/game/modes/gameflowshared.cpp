// The game flow's words of the game modes (see modes/gameflowshared.h).
#include "modes/gameflowshared.h"

#include "hud/hudtarget.h"
#include "hudpanels/contextmenu.h"

// Defines the shared flow record and fills or empties its HUD slot.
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
    // With the slot null, the next CreateHUD builds afresh and a repeated delete does nothing.
    hud = nullptr;
}

HUDTarget* GameFlowShared::CreateHUD()
{
    if (!hud) {
        // The lambda reads catalogPlayer when called, so later changes are seen.
        CXMTarget::SetCatalogPlayerSource([] { return gGameFlow.catalogPlayer; });
        hud = new HUDTarget();
    }
    return hud;
}
