// The in-game screens the in-game state opens and closes, held in the game flow's slots (`InGameScreens`):
// the handheld's shell and options screen, the card selector, the camera-capture panel, the pause menu's
// sub-screens, the ingredient screen, the pause menu and its options screen (the front end's, made through
// modes/pausescreens.h) and the information panel. Each slot owns its screen or is empty. Application thread
// only.
#pragma once

#include <memory>

#include "base/e_types.h"
#include "cooking/ingtarget.h"
#include "capture/panel/e2etarget.h"
#include "modes/pausescreens.h"
#include "pda/options/opttarget.h"
#include "pda/shell/pdatarget.h"
#include "memcard/cardselector.h"
#include "pausescreens/csptarget.h"
#include "pausescreens/prgtarget.h"
#include "pausescreens/r2ltarget.h"
#include "pausescreens/wxftarget.h"
#include "ui/framework/targets/uitarget.h"

// The game flow's in-game screen slots; each owns its screen or is empty.
struct InGameScreens {
    std::unique_ptr<PDATarget>     pda;
    std::unique_ptr<OPTTarget>     pdaOptions;
    std::unique_ptr<CardSelectorScreen> memCardSelect;   // the card selector (memcard/cardselector.h)
    std::unique_ptr<E2ETarget>     cameraCapture;
    std::unique_ptr<WXFTarget>     wantsAndFears;
    std::unique_ptr<PRGTarget>     progress;
    std::unique_ptr<PauseOptionsScreen> pauseOptions;   // the front end's options screen
    std::unique_ptr<INGTarget>     ingredients;   // the cooking screen (cooking/ingtarget.h)
    std::unique_ptr<PauseMenuScreen> pauseMenu;         // the front end's pause menu
    std::unique_ptr<UITarget>      infoPanel;     // CSPTarget, R2LTarget or PCTTarget
    std::unique_ptr<UITarget>      further;       // a further screen; deleted on quitting and resuming
};
