// The per-player controller slots: set up, active test and release by player index.
#include "input/e_playerinputslots.h"

PlayerInputSlots::PlayerInputSlots(s32 players)
    : mPlayers(players < 0 ? 0 : players > kMaxPlayers ? kMaxPlayers : players), mSetUp{}
{
}

u32 PlayerInputSlots::Init()
{
    // Clears all kMaxPlayers entries, including those at or above mPlayers.
    for (u32& slot : mSetUp)
        slot = 0;
    return 1;
}

void PlayerInputSlots::SetUpPlayer(s32 player)
{
    if (Valid(player))
        mSetUp[player] = 1;
}

u32 PlayerInputSlots::IsSetUp(s32 player) const { return Valid(player) ? mSetUp[player] : 0; }

u32 PlayerInputSlots::IsActive(s32 player) const
{
    // IsSetUp answers 0 for an index outside the range, so EPlayerPorts is asked only about valid
    // players; the controller it returns may still be null, hence the second test.
    if (!IsSetUp(player) || !EPlayerPorts::IsAssigned(player))
        return 0;
    EController* controller = EPlayerPorts::GetController(player);
    return controller && controller->IsReady() ? 1 : 0;
}

void PlayerInputSlots::ReleasePlayer(s32 player)
{
    if (Valid(player))
        mSetUp[player] = 0;
}
