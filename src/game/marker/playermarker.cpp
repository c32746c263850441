// The per-player marker accessor (see playermarker.h).
#include "marker/playermarker.h"

#include "marker/beacon.h"
#include "simulator/world/markerhooks.h"

// Hands out a player's marker by matching the owner id stored in it, which claiming overwrites;
// owner 0 is refused because an unclaimed marker holds 0.
Beacon* GetPlayerMarker(u32 owner, s32 player)
{
    if (player < 0 || player > 1 || owner == 0)
        return nullptr;
    Beacon* marker = Beacon::MakeForPlayer(player);
    return marker && marker->GetOwner() == owner ? marker : nullptr;
}

Beacon* ClaimPlayerMarker(s32 player, u32 owner)
{
    Beacon* marker = Beacon::MakeForPlayer(player);
    // Once this changes, the previous owner's GetPlayerMarker calls return null.
    if (marker && marker->GetOwner() != owner)
        marker->SetOwner(owner);
    return marker;
}

void InstallPlayerMarkerHooks()
{
    const MarkerHooks hooks = {&GetPlayerMarker};
    SetMarkerHooks(&hooks);
}
