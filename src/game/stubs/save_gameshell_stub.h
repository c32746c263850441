// Stand-in for the game shell's service that the save-game layer uses and that is not built yet: the game
// application's load-suppress word. The game flow's other flags (scenario mode, scenario progress, pristine
// reset) are words of `GameFlowFlags` (stubs/wm_gameflow_stub.h). Application thread only.
#pragma once

#include "base/e_types.h"

// The game application's word that, while set, keeps `SaveGame::LoadHouse` from loading a house's contents.
u32  GetApplicationLoadSuppress();
void SetApplicationLoadSuppress(u32 on);
