// The change of house: state 19 of the main game machine (tag "CHNG"), pushed by the in-game mode when the
// family moves to another house. A nested machine of four sub-states run in order, each changing to the next:
//
//   0 fade     waits for the loading screen (kind 4), then hides the lot, pauses the world and deletes
//              every object
//   1 save     saves the neighbourhood to the memory card (card flow 7)
//   2 unload   tears the old lot down
//   3 load     loads the new house in numbered steps (as the live-mode start, keeping the in-game mode),
//              then pops the machine with 2
//
// A failed save does not lose the family's lot: the machine logs it, takes the house the family is on as the
// house to load and goes on, so the old house is loaded again behind the loading screen; it then pops with 1.
// A quit request during the load waits only for the running job, drops a held data set and pops with 1.
// Every wait is unbounded. Application thread only.
#pragma once

#include "states/gamestatemachine.h"

class ChangeHouseStateMachine : public GameStateMachine {
public:
    static constexpr s32 kId = 19;
    static constexpr u32 kTag = MakeTag('C', 'H', 'N', 'G');
    enum : s32 { kFade = 0, kSave = 1, kUnload = 2, kLoad = 3 };

    ChangeHouseStateMachine() : GameStateMachine(kId, kTag) {}
    ~ChangeHouseStateMachine() override;

    void Startup() override;      // heaps consolidated; the four sub-states made
    void Shutdown() override;     // the sub-states deleted; heaps consolidated
    void Reset() override;

    // Set when the save failed: the old house is loaded again and the machine pops with 1.
    bool saveFailed = false;

private:
    bool mStatesMade = false;
};

class ChangeHouseFadeState : public GameState {
public:
    static constexpr s32 kLoadingScreenKind = 4;
    ChangeHouseFadeState() : GameState(ChangeHouseStateMachine::kFade) {}
    void Reset() override;
    void Update(f32 dt) override;
};

class ChangeHouseSaveState : public GameState {
public:
    static constexpr s32 kCardFlow = 7;
    ChangeHouseSaveState() : GameState(ChangeHouseStateMachine::kSave) {}
    void Reset() override;
    void Update(f32 dt) override;
};

class ChangeHouseUnloadState : public GameState {
public:
    ChangeHouseUnloadState() : GameState(ChangeHouseStateMachine::kUnload) {}
    void Reset() override;
    void Update(f32 dt) override;
};

class ChangeHouseLoadHouse : public GameState {
public:
    static constexpr s32 kCardFlow = 2;
    static constexpr s32 kLastStep = 24;

    ChangeHouseLoadHouse() : GameState(ChangeHouseStateMachine::kLoad) {}
    void Reset() override;
    void Update(f32 dt) override;

    u32 housePreloadId = 0;       // the preload data set being loaded, 0 none

private:
    bool JobDone();
    void RequestPreload(const char* suffix);
    bool UnloadArrivedPreload();  // false while the held data set has not arrived
    bool RunStep();               // true: the next step runs in the same frame
    void ShowNewHouse();          // step 23
    void Finish();                // step 24
    void PopMachine(s32 value);
};
