// The simulation core's free-will switch: whether the persons the players do not direct choose their own
// interactions. The in-game mode hands it over once a frame (from simulation global 39, or from the player's
// free-will setting while that global is -1); the core keeps it for the autonomy and mirrors it into
// simulation global 30, which the behaviour trees read. It starts off. Application thread only.
#pragma once

#include "base/e_types.h"

namespace SimulationCore {

constexpr s32 kGlobalFreeWill = 30;

// Keeps the flag (any nonzero value counts as on and is kept as 1) and writes it to global 30 when the
// simulation globals exist.
void SetFreeWill(u32 flag);
u32  GetFreeWill();

} // namespace SimulationCore
