// Stand-in wants display flag and selection markers (see stubs/nbr_hud_stub.h).
#include "stubs/nbr_hud_stub.h"

u32 gWantsDisplaySuppressed = 0;

namespace InteractorUtil {

Beacon* sMarkers[2] = {nullptr, nullptr};

Beacon* GetPlayerMarker(s32 player)
{
    return player == 0 || player == 1 ? sMarkers[player] : nullptr;
}

} // namespace InteractorUtil
