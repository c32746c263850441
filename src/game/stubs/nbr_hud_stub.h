// Stand-in for what neighbours' wants and fears read of the HUD and the interactors besides the 2D HUD
// itself (stubs/unlk_hud_stub.h): whether the wants display is suppressed, and each player's selection
// marker.
//
// Until the HUD and the interactors come, a player's selection marker is whatever a test puts in
// `InteractorUtil::sMarkers`, and the suppression flag is a plain word. Application thread only.
#pragma once

#include "base/e_types.h"
#include "stubs/unlk_hud_stub.h"

class Beacon;

extern u32 gWantsDisplaySuppressed;           // nonzero: no want/fear notices

namespace InteractorUtil {
Beacon* GetPlayerMarker(s32 player);          // null for a player without one and outside 0..1
extern Beacon* sMarkers[2];                   // stand-in only
} // namespace InteractorUtil
