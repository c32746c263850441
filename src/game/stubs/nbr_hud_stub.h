// Stand-in for what neighbours' wants and fears read of the HUD besides the HUD's link (ui/base/hudlink.h):
// whether the wants display is suppressed.
//
// Until the HUD comes, the suppression flag is a plain word. Application thread only.
#pragma once

#include "base/e_types.h"

extern u32 gWantsDisplaySuppressed;           // nonzero: no want/fear notices
