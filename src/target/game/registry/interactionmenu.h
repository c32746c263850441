// A player's interaction menu: the list of interactions the player's selected person can run on a target,
// built into the HUD's action menu.
//
// Only its making is here so far: one menu per player, constructed for the player index. The menu's
// operations come with the text composition helpers. Application thread only.
#pragma once

#include "base/e_types.h"

class InteractionMenu {
public:
    explicit InteractionMenu(u32 player);
    u32     GetPlayer() const { return mPlayer; }

private:
    u32     mPlayer;
};
