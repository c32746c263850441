// The players' selection markers as the simulation sees them (see simulator/world/markerhooks.h).
#include "simulator/world/markerhooks.h"

namespace {
MarkerHooks gHooks = {nullptr, nullptr};
} // namespace

void SetMarkerHooks(const MarkerHooks* hooks) { gHooks = hooks ? *hooks : MarkerHooks{nullptr, nullptr}; }

namespace InteractorUtil {

Beacon* GetPlayerMarker(s32 player)
{
    if (player < 0 || player > 1 || !gHooks.getPlayerMarker)
        return nullptr;
    return gHooks.getPlayerMarker(player);
}

} // namespace InteractorUtil

bool MarkerIsOn(const Beacon* marker, const EKin* kin)
{
    return marker && kin && gHooks.isOnCharacter && gHooks.isOnCharacter(marker, kin);
}
