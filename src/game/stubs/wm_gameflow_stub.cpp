// Stand-in game-flow flags (see stubs/wm_gameflow_stub.h).
#include "stubs/wm_gameflow_stub.h"

GameFlowFlags gGameFlowFlags;
