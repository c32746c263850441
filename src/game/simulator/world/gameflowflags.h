// The game flow's process-wide flags that the world manager, the neighbourhood and the layers above read: the
// game shell's flows set them, and they live here, beside their lowest readers, so that the world layer reads
// them without reaching up. The players' person references are neighbour references
// (simulator/world/neighborref.h). Application thread only.
#pragma once

#include "base/e_types.h"
#include "simulator/world/neighborref.h"

struct GameFlowFlags {
    s32 currentFamily = 0;   // the game's current family number
    u32 scenarioA = 0;       // family 1 falls back to the current lot's family; only the household counts
    u32 scenarioB = 0;       // wants and fears suspended; house loading stores the funds directly
    u32 twoPlayer = 0;
    u32 familyMode = 0;      // a camera stop in a two-player game stops the other player's director too
    u32 houseOwnClock = 0;   // a house load keeps the house's own clock
    u32 evictionWord = 0;    // cleared by a lot's eviction
    u32 pristineReset = 0;   // a save resets the neighbourhood; an eviction discards and refunds
    NeighborRef playerRef[2];          // players 1 and 2's persons
    u32 playerRefSet[2] = {0, 0};      // each reference's flag
    u32 scenarioMode = 0;              // a save leaves the loaded lot's family where it is
    u32 scenarioProgress = 0;          // a house load keeps the other houses' contents
    // The in-game flow's five request words, which a tree's game-event request writes and the flow acts on.
    enum Request : u32 { kLeaveHouse = 0, kQuitToMenu = 1, kChangeLot = 2, kChangePending = 3, kHouseNumber = 4 };
    u32 eventRequest[5] = {0, 0, 0, 0, 0};
    // The neighbour ids of both players' selected persons, recorded before a movie or the wardrobe (0: none).
    s32 recordedNeighbor[2] = {0, 0};
    s32 referencedNeighbor = 0;        // the neighbour the game record names while the family mode is off
    u32 liveMode = 0;                  // set by the in-game state while live mode runs: the walls' per-frame cutaway update works only then
    u32 liveModeHud = 0;               // the second live-mode flag, set beside liveMode: the HUD is active only with both
    // While set, a wall face over a two-tile opening without its opening object reads as a plain wall in the
    // wall selection's working copy.
    u32 wideOpeningReset = 0;
};

extern GameFlowFlags gGameFlowFlags;
