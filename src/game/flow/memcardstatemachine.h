// The memory-card machine: the root machine that runs the memory-card checks and dialogs beside the main
// game machine (tag "MUST"). It has no states yet: it starts, updates and draws nothing.
#pragma once

#include "states/gamestatemachine.h"

class MemCardStateMachine : public GameStateMachine {
public:
    static constexpr u32 kTag = MakeTag('M', 'U', 'S', 'T');
    MemCardStateMachine() : GameStateMachine(0, kTag) {}
};
