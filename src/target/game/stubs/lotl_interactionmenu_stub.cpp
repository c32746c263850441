// Stand-in interaction menu (see registry/interactionmenu.h): made for its player, nothing more yet.
#include "registry/interactionmenu.h"

InteractionMenu::InteractionMenu(u32 player) : mPlayer(player) {}
