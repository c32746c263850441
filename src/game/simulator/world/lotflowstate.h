// The game flow's process-wide state that the object module reads: the application's run mode, the lot state
// (its two lot-transition flags, each player's remembered neighbour id, the lot presentation with its busy
// word, and the lot rating record) and the switch that suppresses object events. The game shell above sets
// them; they live here, beside their readers, so that the world layer reads them without reaching up.
// Application thread only.
#pragma once

#include "base/e_types.h"

class HouseRating;

// The lot presentation object, as far as its busy word goes (0: idle).
struct LotPresentation {
    u32 busy = 0;
};

struct LotFlowState {
    u32              lotTransition[2] = {0, 0};
    u32              rememberedNeighbor[2] = {0, 0};   // players 0 and 1
    LotPresentation* presentation = nullptr;
    HouseRating*     rating = nullptr;
};

extern LotFlowState gLotFlowState;

s32  GetApplicationRunMode();            // the game shell's run mode
void SetApplicationRunMode(s32 mode);

// Set by the game flow while a lot is loaded or reset, cleared when it resets its play state; only its zero
// test is used: while it is nonzero, an object's reset and after-load repairs skip their event trees.
extern u32 ObjectEventSuppressSwitch;
