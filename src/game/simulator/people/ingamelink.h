// What the people's autonomy reads of the in-game state (the game state that is current while a player is
// on a lot): whether it exists and the step of the arrival camera, during which the people hold back.
//
// The in-game state lives in the game's shell above the simulation; it derives from this link, whose
// construction publishes it as the program-wide one and whose destruction withdraws it (null: none).
// Application thread only.
#pragma once

#include "base/e_types.h"

class InGameStateLink {
public:
    InGameStateLink();
    virtual ~InGameStateLink();
    InGameStateLink(const InGameStateLink&) = delete;
    InGameStateLink& operator=(const InGameStateLink&) = delete;

    static InGameStateLink* Get();
    // Nonzero while the arrival camera runs (its step, 0 idle).
    virtual u32 GetTransitionStep() const = 0;
};
