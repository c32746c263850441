// Stand-in wants display flag (see stubs/nbr_hud_stub.h).
#include "stubs/nbr_hud_stub.h"

u32 gWantsDisplaySuppressed = 0;
