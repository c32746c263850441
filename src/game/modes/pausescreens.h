// The pause menu and its options screen as the in-game state sees them.
//
// Both screens are the front end's, which sits above the game modes: the front end installs their makers
// (`SetPauseScreenMakers`) at start-up, and the in-game state makes them through `MakePauseMenu` and
// `MakePauseOptions` for the player who paused. Without a maker nothing is made (null). The in-game state
// asks the pause menu for its player, to hand it to the pause sub-screens, and tells the options screen how a
// card save it started has ended. Application thread only.
#pragma once

#include <memory>

#include "base/e_types.h"

class PauseMenuScreen {
public:
    PauseMenuScreen() = default;
    virtual ~PauseMenuScreen() = default;
    PauseMenuScreen(const PauseMenuScreen&) = delete;
    PauseMenuScreen& operator=(const PauseMenuScreen&) = delete;

    virtual s32 GetPlayer() const = 0;   // 0 or 1: whose pause this is
};

class PauseOptionsScreen {
public:
    PauseOptionsScreen() = default;
    virtual ~PauseOptionsScreen() = default;
    PauseOptionsScreen(const PauseOptionsScreen&) = delete;
    PauseOptionsScreen& operator=(const PauseOptionsScreen&) = delete;

    virtual void SaveDone(s32 result) = 0;   // the card flow's "MEM_result" once the save or quit has ended
};

struct PauseScreenMakers {
    std::unique_ptr<PauseMenuScreen> (*pauseMenu)(s32 player) = nullptr;
    std::unique_ptr<PauseOptionsScreen> (*options)(s32 player) = nullptr;
};

void SetPauseScreenMakers(const PauseScreenMakers& makers);   // empty makers remove them
std::unique_ptr<PauseMenuScreen>    MakePauseMenu(s32 player);      // null without a maker
std::unique_ptr<PauseOptionsScreen> MakePauseOptions(s32 player);   // null without a maker
