// The registry's words about who plays where, written by the game flow's player set-up and read by the house
// load and the live-mode start: the household chosen for each player, the house-load flag handed to the
// neighbourhood's house load, and the word that says both players have been set up. Application thread only.
#pragma once

#include "base/e_types.h"

struct RegistryPlayWords {
    s32 familyWord[2] = {0, 0};   // household numbers chosen for player 1 and player 2 (0: none)
    u32 houseLoadFlag = 0;        // passed to the neighbourhood's house load by the load-house job
    u32 playersReady = 0;         // the player set-up has run

    void Reset() { *this = RegistryPlayWords{}; }
};
