// Stand-in HUD and interactor calls (see stubs/nbr_hud_stub.h).
#include "stubs/nbr_hud_stub.h"

// Holds the HUD pointer and the suppression word, both off at start, and keeps every want-slot
// update and queued message in arrival order, dropping none. A marker lookup outside players 0 and
// 1 answers null without touching the array.
H2DTarget* gH2DTarget = nullptr;
u32        gWantsDisplaySuppressed = 0;

void H2DTarget::SetWantSlot(s32 player, s32 slot, u32 iconId, u32 fixedId, s32 kind, Neighbor* neighbor)
{
    wantSlots.push_back({player, slot, iconId, fixedId, kind, neighbor});
}

void H2DTarget::QueueMessage(const HudMessage& message)
{
    messages.push_back(message);
}

namespace InteractorUtil {

Beacon* sMarkers[2] = {nullptr, nullptr};

Beacon* GetPlayerMarker(s32 player)
{
    return player == 0 || player == 1 ? sMarkers[player] : nullptr;
}

} // namespace InteractorUtil
