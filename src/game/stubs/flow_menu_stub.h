// Stand-in for the front end's main-menu screen and memory-card select dialog as the main menu holds them in
// the game flow's screen slots.
//
// The real screens are vector-UI targets of the front end. Until they come, the main-menu screen keeps the
// outcomes of the load dialog it was told, and both count the screens in existence, so that a test sees
// which the menu made and deleted. Application thread only.
#pragma once

#include <vector>

#include "flow/gameflow.h"
#include "stubs/modes_screens_stub.h"

class MMUTarget : public FlowScreen {
public:
    MMUTarget() { ++sLive; }
    ~MMUTarget() override { --sLive; }
    // The load dialog's outcome: 1 accepted, 0 cancelled.
    void SetLoadOutcome(s32 outcome) { outcomes.push_back(outcome); }
    std::vector<s32> outcomes;
    static inline s32 sLive = 0;
};

