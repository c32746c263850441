// The per-player controller slots of the game's players: which player slots are in use and, for each, whether
// the player's controller is there to read.
//
// The game registry owns one object for its players (two), made and initialised when the game starts and
// released player by player at shutdown. A slot is set up by player index; from then on it follows the
// player's port in the controller manager's player-to-port table (EPlayerPorts), so a player rebound to
// another port keeps the slot. A player counts as active while the slot is set up, the player is bound to a
// port and that port's controller is ready (its pad answers). Players outside 0..count - 1 are ignored (never active).
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "input/e_controllermanager.h"

class PlayerInputSlots {
public:
    static constexpr s32 kMaxPlayers = kControllerPorts;

    explicit PlayerInputSlots(s32 players);   // clamped to 0..kMaxPlayers; every slot released

    u32     Init();                           // every slot released; 1
    void    SetUpPlayer(s32 player);          // the slot follows the player's port from now on
    u32     IsActive(s32 player) const;       // 1 while set up, bound and the port's controller is ready
    u32     IsSetUp(s32 player) const;
    void    ReleasePlayer(s32 player);        // the slot is no longer in use
    s32     GetPlayerCount() const { return mPlayers; }

private:
    bool    Valid(s32 player) const { return player >= 0 && player < mPlayers; }

    s32     mPlayers;
    u32     mSetUp[kMaxPlayers];
};
