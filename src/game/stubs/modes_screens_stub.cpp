// Stand-in in-game screens (see stubs/modes_screens_stub.h).
#include "stubs/modes_screens_stub.h"

u32 gPendingObjectPlacements = 0;

void PDAPlacePendingObject() { ++gPendingObjectPlacements; }
