// Stand-in for the front end's main-menu screen and memory-card select dialog as the main menu holds them in
// the game flow's screen slots.
//
// The real screens are vector-UI targets of the front end. Until they come, the main-menu screen keeps the
// outcomes of the load dialog it was told, and both count the screens in existence, so that a test sees
// which the menu made and deleted. Application thread only.
//
// Of the menu's choices the stand-in makes one by itself, the one the real screen makes without a player:
// with the debug option "skip_to_lot" set (anything but 255) its first update starts a one-player new game
// straight on a lot (`StartOnLot`). Every other choice waits for the real screen.
#pragma once

#include <vector>

#include "flow/gameflow.h"
#include "stubs/modes_screens_stub.h"

class MMUTarget : public FlowScreen {
public:
    static constexpr u8  kNoSkipToLot = 255;
    static constexpr s32 kLastLot = 16;
    static constexpr const char* kLotFlow = "HUD_";

    MMUTarget() { ++sLive; }
    ~MMUTarget() override { --sLive; }
    // The load dialog's outcome: 1 accepted, 0 cancelled.
    void SetLoadOutcome(s32 outcome) { outcomes.push_back(outcome); }

    // The screen's per-frame update (the UI framework's, called by the main menu until that framework comes).
    void Update();

    // Starts a one-player new game on a lot: the flow's start and new-game words set, one player, the
    // player-number, create-a-character mode and card-source variables 0, player 1 on the first port when the
    // menu left no port assigned, the players' default names, the
    // start-up lot the option "skip_to_lot" when it names a lot (1..16), else `lot`; then the flow "HUD_".
    void StartOnLot(s32 lot);

    std::vector<s32> outcomes;
    bool startedOnLot = false;     // stand-in only: StartOnLot ran
    static inline s32 sLive = 0;
};
