// Stand-in 2D HUD (see stubs/unlk_hud_stub.h).
#include "stubs/unlk_hud_stub.h"

H2DTarget* gH2DTarget = nullptr;

void H2DTarget::RequestNotice(s32 kind, s32 value)
{
    // Recorded before the pending test, so dropped requests show too. Asking for (1, 5) and then
    // (2, 7) records both but leaves (1, 5) queued. Nothing here clears the pending mark.
    requests.push_back({kind, value});
    if (pending)
        return;
    pending = true;
    queued = {kind, value};
}

void H2DTarget::SetWantSlot(s32 player, s32 slot, u32 iconId, u32 fixedId, s32 kind, Neighbor* neighbor)
{
    wantSlots.push_back({player, slot, iconId, fixedId, kind, neighbor});
}

void H2DTarget::QueueMessage(const HudMessage& message)
{
    messages.push_back(message);
}

void H2DTarget::RefreshMotives(s32 player, WorldObjectImpl* person) { refreshes.push_back({player, person}); }
