// Stand-in for what neighbours' wants and fears read of the HUD besides the 2D HUD itself
// (stubs/unlk_hud_stub.h): whether the wants display is suppressed.
//
// Until the HUD comes, the suppression flag is a plain word. Application thread only.
#pragma once

#include "base/e_types.h"
#include "stubs/unlk_hud_stub.h"

extern u32 gWantsDisplaySuppressed;           // nonzero: no want/fear notices
