// Stand-in game-flow state (see stubs/objm_gameflow_stub.h).
#include "stubs/objm_gameflow_stub.h"

LotFlowState gLotFlowState;
u32 ObjectEventSuppressSwitch = 0;

namespace {
// Starts at 0 and changes only through SetApplicationRunMode, since other files cannot name it.
s32 sRunMode = 0;
}

s32 GetApplicationRunMode() { return sRunMode; }

void SetApplicationRunMode(s32 mode) { sRunMode = mode; }
