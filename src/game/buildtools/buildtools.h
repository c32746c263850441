// The build-mode cursor tools the game makes: the wall manipulator (kind 3), the wall painter (kind 4) and the
// floor painter (kind 5).
#pragma once

#include "base/e_types.h"

class Interactor;

// The built tool of a kind, or null for a kind that is not a build tool built here.
Interactor* MakeBuildTool(s32 kind);
