// The base of the handheld's applications as the shell owns them: each is made for one player, tells the
// handheld that the player's current application is its own id as it is made, and goes (through this base's
// virtual destructor) when the shell changes the player's application or closes.
//
// The current application ids live here, below the shell and its applications, because both write them: the
// shell sets the main menu for both players, each application its own id. Player 2 sets both players' ids;
// ids above 13 (compared unsigned, so negative ones too) are ignored. Process-wide, 0 at start-up.
// Application thread only.
#pragma once

#include "base/e_types.h"

class PDAApplication {
public:
    static constexpr s32 kBothPlayers = 2;
    static constexpr u32 kLastId = 13;

    PDAApplication(s32 player, s32 id);
    virtual ~PDAApplication() = default;
    PDAApplication(const PDAApplication&) = delete;
    PDAApplication& operator=(const PDAApplication&) = delete;

    s32 GetPlayer() const { return mPlayer; }
    s32 GetId() const { return mId; }

    static void SetCurrent(s32 player, s32 id);
    static s32  GetCurrent(s32 player);   // player 1's for 1, player 0's for any other

private:
    s32 mPlayer;
    s32 mId;
};

// Each handheld screen consolidates every named heap and advances the heap epoch as it starts and as it ends,
// so that a screen's allocations start from compacted free lists.
void PdaConsolidateHeaps();
