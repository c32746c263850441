// The front end's screen makers (see ui/frontend/frontendinstall.h).
#include "ui/frontend/frontendinstall.h"

#include "modes/pausescreens.h"
#include "ui/frontend/uipausetarget.h"

void InstallFrontEndScreens()
{
    PauseScreenMakers makers;
    makers.pauseMenu = &PAZTarget::Make;
    SetPauseScreenMakers(makers);
}
