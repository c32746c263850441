// The pause screens' makers (see modes/pausescreens.h).
#include "modes/pausescreens.h"

namespace {
// The two Make functions look here on each call, so installing a new pair replaces both makers at
// once for later screens.
PauseScreenMakers sMakers;
} // namespace

void SetPauseScreenMakers(const PauseScreenMakers& makers) { sMakers = makers; }

std::unique_ptr<PauseMenuScreen> MakePauseMenu(s32 player)
{
    return sMakers.pauseMenu ? sMakers.pauseMenu(player) : nullptr;
}

std::unique_ptr<PauseOptionsScreen> MakePauseOptions(s32 player)
{
    return sMakers.options ? sMakers.options(player) : nullptr;
}
