// Stand-in for the in-game screens the in-game state opens and closes. The handheld's shell
// (pda/shell/pdatarget.h), its options screen (pda/options/opttarget.h), the card selector
// (memcard/cardselector.h), the ingredient screen (cooking/ingtarget.h), the camera-capture panel
// (capture/panel/e2etarget.h), the pause menu's sub-screens (pausescreens/) and the build and buy catalogue
// (buildbuy/pcttarget.h) are the real ones.
//
// The real screens come with the in-game HUD and the PDA screens (the pause menu and its options screen are
// the front end's, made through modes/pausescreens.h); until then each keeps what it was made with and what
// it was told, and counts itself while it lives (`sLive`), so that a test sees every screen deleted. The
// slots that own them are the game flow's (`InGameScreens`). Application thread only.
#pragma once

#include <memory>
#include <vector>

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

class InGameScreen {
public:
    InGameScreen() { ++sLive; }
    virtual ~InGameScreen() { --sLive; }
    InGameScreen(const InGameScreen&) = delete;
    InGameScreen& operator=(const InGameScreen&) = delete;

    static inline s32 sLive = 0;   // stand-in: screens in existence
};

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
    std::unique_ptr<InGameScreen>  further;       // never filled so far; deleted with the others
};
