// Stand-in for the game service the console layer reads (the game's save screen replaces it under the same
// name): whether a save is being written, during which the reset monitor holds a reset back.
#pragma once

#include "base/e_types.h"

class SaveGameTarget {
public:
    static u32 sSaveInProgress;   // not 0 while a save is written; the reset monitor waits for it
};
