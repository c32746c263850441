// The front end's screen makers (see ui/frontend/frontendinstall.h).
#include "ui/frontend/frontendinstall.h"

#include "flow/gameflow.h"
#include "modes/pausescreens.h"
#include "ui/frontend/famtarget.h"
#include "ui/frontend/o2ttarget.h"
#include "ui/frontend/uipausetarget.h"

// Registers the factory functions of the pause menu, the options screen and the free-play screen,
// so their callers need not know the concrete classes.
void InstallFrontEndScreens()
{
    PauseScreenMakers makers;
    makers.pauseMenu = &PAZTarget::Make;
    makers.options = &O2TTarget::Make;
    SetPauseScreenMakers(makers);
    GameFlow::SetFreePlayMaker(&FAMTarget::Make);
}
