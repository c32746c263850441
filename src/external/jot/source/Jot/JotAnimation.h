// The player object: the run-time state of everything that plays. So far it holds the root display list,
// whose instances are the levels; the value sets, the action queue, timers, input and focus state join it
// as the player grows.
#pragma once

#include "Jot.h"
#include "JotDisplayList.h"

class JotAnimationPoolData {
public:
    static JotAnimationPoolData* Create(const JotInitParams& params);
    void    Destroy();                          // releases the levels and frees the object

    JotDisplayList& Root() { return mRoot; }
    void    NewDisplayListState();              // the levels go, an empty root list replaces them

private:
    JotDisplayList mRoot;
};
