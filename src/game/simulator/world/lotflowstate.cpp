// The game flow's lot state (see simulator/world/lotflowstate.h).
#include "simulator/world/lotflowstate.h"

LotFlowState gLotFlowState;
u32 ObjectEventSuppressSwitch = 0;

namespace {
s32 sRunMode = 0;
}

s32 GetApplicationRunMode() { return sRunMode; }

void SetApplicationRunMode(s32 mode) { sRunMode = mode; }
