// Stand-in HUD: the ingredient screen's argument (see stubs/menu_hud_stub.h).
#include "stubs/menu_hud_stub.h"

HUDStandIn* gHUDStandIn = nullptr;
