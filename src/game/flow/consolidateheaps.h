// The heap consolidation at stage boundaries lives with the game modes (the live-mode start uses it too).
#pragma once

#include "modes/consolidateheaps.h"
