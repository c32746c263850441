// The player object: the run-time state of everything that plays. So far it holds the root display list,
// whose instances are the levels; the value sets, the action queue, timers, input and focus state join it
// as the player grows.
#pragma once

#include "Jot.h"
#include "JotDisplayList.h"

class JotAnimationPoolData {
public:
    static JotAnimationPoolData* Create(const JotInitParams& params);

    JotDisplayList& Root() { return mRoot; }
    // An empty root list replaces the levels. The full sweep has already freed their cells: the old list's
    // state is dropped without touching them.
    void    NewDisplayListState();
    // Frees the object after the full sweep (the levels' cells are gone already).
    void    DestroyAfterSweep();
    // The collector's roots held here: the levels.
    void    MarkGCPointers();

private:
    JotDisplayList mRoot;
};

// The player object of the running player (null outside JotInit .. JotShutdown).
JotAnimationPoolData* JotGetPlayerObject();
