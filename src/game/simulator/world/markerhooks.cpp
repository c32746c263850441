// The players' selection markers as the simulation sees them (see simulator/world/markerhooks.h).
#include "simulator/world/markerhooks.h"

namespace {
MarkerHooks gMarkerHooks = {nullptr};
} // namespace

void SetMarkerHooks(const MarkerHooks* hooks) { gMarkerHooks = hooks ? *hooks : MarkerHooks{nullptr}; }

namespace InteractorUtil {

Beacon* GetPlayerMarker(u32 owner, s32 player)
{
    if (player < 0 || player > 1 || !gMarkerHooks.getPlayerMarker)
        return nullptr;
    return gMarkerHooks.getPlayerMarker(owner, player);
}

} // namespace InteractorUtil
