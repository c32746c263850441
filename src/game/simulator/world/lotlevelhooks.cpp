// What the simulation asks of the lot level (see lotlevelhooks.h).
#include "simulator/world/lotlevelhooks.h"

LotLevelHooks gLotLevelHooks = {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
