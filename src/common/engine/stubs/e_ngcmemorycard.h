// Stand-in for the memory-card manager's start-up (the memory-card work replaces it).
#pragma once

#include "e_types.h"

class ENgcMemoryCard {
public:
    static int  Init();             // 1
    static s32  GetBusyCount();     // cards being written; the reset waits while it is not 0

    static int  sInitResult;        // test control
    static s32  sBusyCount;
};
