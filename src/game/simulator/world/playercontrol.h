// A player's control object as the trees and the registry ask about it: the mode it runs in (1: working on a
// target) and the object it targets. The player's control registers itself for its player (`Set`) and
// withdraws when it goes; a player without one answers null. Application thread only.
#pragma once

#include "base/e_types.h"

class WorldObjectImpl;

class PlayerControl {
public:
    static constexpr s32 kModeTargeting = 1;

    static PlayerControl* ForPlayer(s32 player);                    // null when none and outside 0..1
    static void           Set(s32 player, PlayerControl* control);   // null withdraws; ignored outside 0..1

    s32              GetMode() const { return mode; }
    WorldObjectImpl* GetTarget() const { return target; }

    s32              mode = 0;
    WorldObjectImpl* target = nullptr;   // not owned
};
