// Stand-in main-menu screen (see stubs/flow_menu_stub.h).
#include "stubs/flow_menu_stub.h"

#include "flow/playernamestate.h"
#include "input/e_controllermanager.h"
#include "registry/gameregistry.h"
#include "stubs/registry_ui_stub.h"
#include "ui/base/uidb.h"
#include "ui/base/uiflowrequest.h"

void MMUTarget::Update()
{
    if (!startedOnLot && gTheGameRegistry.GetOptions().skip_to_lot != kNoSkipToLot)
        StartOnLot(GameFlow::Get().GetStartLotNumber());
}

void MMUTarget::StartOnLot(s32 lot)
{
    startedOnLot = true;
    GameFlow& flow = GameFlow::Get();
    flow.gameStarting = 1;
    flow.newGame = 1;
    flow.SetTwoPlayerGame(false);
    // The menu released the ports and nobody pressed START on it to claim one: the player who plays is the
    // first pad's, as on the start screen, so that the HUD and the cursor tools read it in live play.
    if (!EPlayerPorts::IsAssigned(0))
        EPlayerPorts::Assign(0, 0);
    UIDB::SetInt("PlayerNumber", 0);
    UIDB::SetInt("CAK_mode", 0);
    UIDB::SetInt("MEM_source", 0);
    SetDefaultPlayerNames();
    const s32 skipTo = gTheGameRegistry.GetOptions().skip_to_lot;
    flow.SetStartLotNumber(skipTo >= 1 && skipTo <= kLastLot ? skipTo : lot);
    UIRequestFlowChange(kLotFlow);
}
