// The create-a-character stage's score over the ambient score player: what the application installs as the
// stage's score maker (cak/cakmode.h). Application thread only.
#pragma once

#include "cak/cakmode.h"

class CakScore;

// A stage score of the given owner, played by an ambient score player with one listener.
CakScore* MakeCakScoreSound(s32 owner);
