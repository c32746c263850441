// The live tools' start-up: the game's interactor world makes the built tools (the direct control for kind 0,
// the character cursor for kind 1, social mode for kind 7; the application adds the object and build tools), the
// cursor visuals queue into the lot level's deferred draws and take the selection marker's brightness
// factor, and a person whose controller settles into standing tells the direct control of the player whose
// selection it is. The application calls it once at start-up.
#pragma once

#include "base/e_types.h"

class Interactor;

void InstallLiveTools();
// The live tool of a kind, or null for a kind that is not a live tool.
Interactor* MakeLiveTool(s32 kind);
