// Stand-in for the game flow's process-wide state that the object module reads: the application's run mode,
// the lot state (its two lot-transition flags, each player's remembered neighbour id, the lot presentation
// with its busy word, and the lot rating record), and the in-game state as far as the persons' autonomy reads it.
//
// The real state belongs to the game shell; until then tests set these values directly. Application thread
// only.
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

// The in-game state, reached through the program-wide pointer that its constructor sets and its destructor
// clears (null: none). Its transition step is nonzero while it moves the game between lots. (The free-will
// value the autonomy reads is the simulation core's: simulator/people/simulationcore.h.)
class InGameState {
public:
    InGameState();
    ~InGameState();
    InGameState(const InGameState&) = delete;
    InGameState& operator=(const InGameState&) = delete;

    static InGameState* Get();
    u32  GetTransitionStep() const { return transitionStep; }

    u32  transitionStep = 0;
};
