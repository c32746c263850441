// Stand-in for the game shell's state machines as the lot-load state uses them: the flow-state base
// (`GameState`) with its change request, the loading-screen machine's request, the lot-loaded event of the
// game flow and the main machine's acknowledgement of the last menu result.
//
// The real machines come with the game shell. Until then every call writes one line to the stand-ins' trace
// (EStubTrace: "ChangeState 13 0", "LoadingScreen Request 4", "DispatchLotLoadedEvent",
// "AckMenuResult"), so that the order of a state's steps can be checked; the lot-loaded word of the game
// registry that the event clears is kept here. Application thread only.
#pragma once

#include "base/e_types.h"

// A flow state, owned by a game-state machine that applies push, pop and change requests once a frame.
class GameState {
public:
    virtual ~GameState() = default;
    virtual void Startup() {}
    virtual void Shutdown() {}
    virtual void Reset() {}
    virtual void Update(f32 frameTime) { (void)frameTime; }
    virtual void Draw() {}
    virtual void DrawTopmost() {}

    // Asks the owning machine to change to the state with the id, after the delay (seconds).
    void ChangeState(s32 stateId, f32 delay);
};

namespace LoadingScreen {
void Request(s32 kind);   // kinds 0 to 4
} // namespace LoadingScreen

namespace MainGameStateMachine {
void AckMenuResult();
} // namespace MainGameStateMachine

// Clears the registry's lot-loaded word, then dispatches event key 1 through the game flow's event list.
void DispatchLotLoadedEvent();

// Stand-in only: the registry word the live-mode and change-house flows set and read, and the event keys
// dispatched, in order.
extern u32 gLotLoadedWord;
