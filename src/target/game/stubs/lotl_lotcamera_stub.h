// Stand-in for the lot presentation's per-player lot camera, as the player's lot view makes and resets it.
//
// The real camera comes with the lot presentation. It is constructed for a player index in memory that is
// 16-byte aligned and zeroed first (the camera's own fields rely on starting from zero). Until it comes, the
// camera keeps its player and how often it was reset. Application thread only.
#pragma once

#include "base/e_types.h"

class LotCamera {
public:
    explicit LotCamera(u32 player) : player(player) {}
    void    Reset() { ++resets; }

    // Stand-in only.
    u32     player;
    u32     resets = 0;
};
