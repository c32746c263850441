// The players' selection markers as the simulation sees them (see simulator/world/markerhooks.h).
#include "simulator/world/markerhooks.h"

namespace {
MarkerHooks gMarkerHooks = {nullptr, nullptr};
} // namespace

void SetMarkerHooks(const MarkerHooks* hooks) { gMarkerHooks = hooks ? *hooks : MarkerHooks{nullptr, nullptr}; }

namespace InteractorUtil {

Beacon* GetPlayerMarker(s32 player)
{
    if (player < 0 || player > 1 || !gMarkerHooks.getPlayerMarker)
        return nullptr;
    return gMarkerHooks.getPlayerMarker(player);
}

} // namespace InteractorUtil

bool MarkerIsOn(const Beacon* marker, const PersonKin* kin)
{
    return marker && kin && gMarkerHooks.isOnCharacter && gMarkerHooks.isOnCharacter(marker, kin);
}
