// Stand-in for what the in-game HUD does not do yet, as the behaviour trees use it: the ingredient screen's
// argument. (The players' interaction menus, the job modes and the bars are the HUD's own: `HUDTarget`,
// through `gHUDLink`.)
//
// The game flow makes it beside the real HUD (`HUDTarget`) and deletes it with it; it is reached through
// `gHUDStandIn`, null while no HUD exists; callers test it first. Application thread only.
#pragma once

#include "base/e_types.h"
#include "base/e_ring.h"

class HUDStandIn {
public:
    // The ingredient screen is primed with its argument before the flow "MixIngredients" opens it.
    void    PrimeIngredientScreen(s32 argument) { ingredientArguments.push_back(argument); }
    ERing<s32> ingredientArguments;     // stand-in only: every ingredient-screen argument
};

extern HUDStandIn* gHUDStandIn;
