// The game flow's flags (see simulator/world/gameflowflags.h).
#include "simulator/world/gameflowflags.h"

GameFlowFlags gGameFlowFlags;
