// The main game machine's front-end states, from the platform notice to the main menu and the developer's
// entry into live play, made by id.
#pragma once

#include "base/e_types.h"

class GameState;

// A new front-end state for a main-machine id (0 to 7, 16, 17); null for any other id.
GameState* NewFrontEndState(s32 id);
