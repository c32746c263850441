// The build-mode cursor tools the game makes: the floor painter for kind 5; the wall manipulator (kind 3) and
// the wall painter (kind 4) are not built yet and stay stand-ins.
#pragma once

#include "base/e_types.h"

class Interactor;

// The built tool of a kind, or null for a kind that is not a build tool built here.
Interactor* MakeBuildTool(s32 kind);
