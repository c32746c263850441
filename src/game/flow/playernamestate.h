// The player-name state: state 9 of the main game machine (free play, changed to from the pre-game state).
//
// It runs the free-play screen (family and lot selection, made through the front end's maker) with the
// players' default names, and acts on the screen's menu results: entering live play ("INLEVEL": loading
// screen kind 4, then state 13), opening create-a-character for the household ("CAF_" flows: loading screen
// kind 3, then a push of 12, the screen closed meanwhile) or backing out to the main menu ("CAKBackoutP1":
// loading screen kind 0, then a pop of 1). Each waits, unacknowledged, until its loading screen is fully
// shown. When create-a-character pops back, the loading screen goes and the screen opens again, told whether
// the characters were left unsaved (a pop of 1). Application thread only.
#pragma once

#include <memory>

#include "states/gamestate.h"

class FlowFreePlayScreen;

// The name variables of both players ("Player1FirstName", "Player1LastName", "Player2FirstName",
// "Player2LastName") set to the UI strings of their defaults.
void SetDefaultPlayerNames();

class PlayerNameState : public GameState {
public:
    static constexpr s32 kId = 9;
    static constexpr s32 kResultEnterLot = 6;          // "INLEVEL"
    static constexpr s32 kResultCreateFamily = 4;      // "CAF_" flows
    static constexpr s32 kResultBackOut = 50;          // "CAKBackoutP1"
    static constexpr s32 kLoadingScreenLive = 4;
    static constexpr s32 kLoadingScreenCak = 3;
    static constexpr s32 kLoadingScreenBackOut = 0;
    static constexpr s32 kCakModeNames = 3;

    PlayerNameState();
    ~PlayerNameState() override;

    void Startup() override;
    void Shutdown() override;
    void Reset() override;
    void Update(f32 dt) override;

    FlowFreePlayScreen* GetScreen() const { return mScreen.get(); }

private:
    // Requests a loading screen of the kind while none is up; true once one is fully shown.
    static bool LoadingScreenShown(s32 kind);

    std::unique_ptr<FlowFreePlayScreen> mScreen;
};
