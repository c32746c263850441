// What the simulation asks of the lot level.
//
// The lot presentation sits above the simulation; it installs these while a lot level exists (null: no lot
// level, and the simulation skips the call). The object module rebuilds the walls and floors after an object
// that changes them and recomputes the house rating in the play state (`gLotFlowState.rating`) after placing
// or removing one, and drops the models of the objects it killed all at once; the room-effect primitive
// starts and stops the rain and calls the room-effect hook.
// Application thread only.
#pragma once

struct LotLevelHooks {
    void (*rebuildWallsAndFloors)();
    void (*startRain)();
    void (*stopRain)();
    void (*roomEffect)();
    void (*dropStaleObjectModels)();   // every object was killed: the models of the gone objects go too
    void (*computeRating)();
};

extern LotLevelHooks gLotLevelHooks;
