// The game flow's words as the game modes use them: the words the in-game mode and the in-game state hand
// each other between frames, the HUD slot, the in-game screens, and the memory-card dialog's result words.
//
// The game flow object (flow/gameflow.h) sits above the modes; the words the modes read stay here, in one
// record of this lower layer, `gGameFlow`, which the flow object and the modes read and write. The two-player
// flag stays where the world layer reads it (`gGameFlowFlags.twoPlayer`, simulator/world/gameflowflags.h).
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "modes/ingamescreens.h"

class GameModeManager;
class HUDTarget;
class InGameMode;

struct GameFlowShared {
    InGameMode* inGameMode = nullptr;   // published by the in-game mode's construction
    u32  arrivalDone = 0;               // the arrival camera has had its first frame
    s32  cameraSnapCountdown = 0;       // frames until the cameras snap onto their targets
    u32  cameraSnapRunning = 0;         // the countdown runs
    u32  modeDrawn = 0;                 // the in-game state draws the current mode
    u32  popInGameRequest = 0;          // the in-game state pops with 2 at its next update
    u32  quitRequest = 0;               // quitting to the main menu
    u32  returnedToMenu = 0;
    u32  freePlay = 0;                  // 1 free play, 0 story mode
    u32  secondPlayer = 0;
    s32  singleViewPlayer = -1;         // -1 both players' views are drawn, else only this player's
    s32  catalogPlayer = -1;            // the flow's active player, whose catalogue is open; -1 none
    u32  inGameStateActive = 0;         // the in-game state is current (set by its Reset)
    u32  lotView = 0;                   // gates the lot view's per-frame work; the in-game states clear it,
                                        // a save keeps it, holds it at 0 and restores it
    HUDTarget* hud = nullptr;           // owned: the HUD of live play, with its 2D host
    InGameScreens screens;              // the in-game screens (owned)
    GameModeManager* modeManager = nullptr;   // the application's, published with it
    s32  memCardDialogResult = 0;       // the memory-card dialog's first result word
    s32  memCardDialogWords[3] = {0, 1, 1};   // its other three result words

    void ResetMemCardDialogWords();     // the four result words 0, 0, 1, 1

    // The HUD publishes itself (`gHUDTarget`, `gH2DTarget`); the HUD's context menus read the catalogue
    // player from here.
    void DeleteHUD();                   // deletes the HUD and clears the slots
    HUDTarget* CreateHUD();             // the HUD, made when missing
};

extern GameFlowShared gGameFlow;
