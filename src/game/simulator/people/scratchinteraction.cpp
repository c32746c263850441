// The scratch interaction of autonomy (see scratchinteraction.h).
#include "simulator/people/scratchinteraction.h"

u32 DynamicAdvertCapture = 0;
Permanent<InteractionRecord> ScratchInteraction;
