// The players' control objects (see simulator/world/playercontrol.h).
#include "simulator/world/playercontrol.h"

namespace {
PlayerControl* sControls[2] = {nullptr, nullptr};

bool ValidPlayer(s32 player) { return player == 0 || player == 1; }
} // namespace

PlayerControl* PlayerControl::ForPlayer(s32 player) { return ValidPlayer(player) ? sControls[player] : nullptr; }

void PlayerControl::Set(s32 player, PlayerControl* control)
{
    // Replaces any earlier control for that player without deleting it. The table owns nothing, so
    // a control must withdraw before it is destroyed.
    if (ValidPlayer(player))
        sControls[player] = control;
}
