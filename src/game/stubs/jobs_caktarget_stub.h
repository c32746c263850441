// Stand-in for the create-a-character screen as the load jobs make and prepare it: constructed with its
// mode, opened, prepared on the Background thread, and left through a two-step exit.
//
// The real screen comes with the front-end and create-a-character screens. Until then the stand-in records
// what it was asked; `IsExitDone` answers true once `BeginExit` ran (the real screen waits for its loading
// screen and its pending sub-screen). Tests read the records.
#pragma once

#include "base/e_types.h"

class CAKTarget {
public:
    explicit CAKTarget(s32 mode);
    ~CAKTarget();
    CAKTarget(const CAKTarget&) = delete;
    CAKTarget& operator=(const CAKTarget&) = delete;

    void Start() { ++starts; }            // opens the first sub-screen of the mode
    void Prepare() { ++preparations; }    // loads what the screen needs before it opens (Background thread)
    void BeginExit() { exitBegun = true; }
    bool IsExitDone() const { return exitBegun; }

    s32  GetMode() const { return mode; }

    // Stand-in only.
    s32  mode;
    u32  starts = 0;
    u32  preparations = 0;
    bool exitBegun = false;
    static u32 sLive;                     // screens constructed and not yet destroyed
};
