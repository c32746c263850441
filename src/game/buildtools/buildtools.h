// The build-mode cursor tools the game makes: the wall manipulator for kind 3 and the floor painter for kind 5;
// the wall painter (kind 4) is not built yet and stays a stand-in.
#pragma once

#include "base/e_types.h"

class Interactor;

// The built tool of a kind, or null for a kind that is not a build tool built here.
Interactor* MakeBuildTool(s32 kind);
