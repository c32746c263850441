// The developer's entry into live play: state 16 of the main game machine, pushed by the main menu's
// "ingame" result. It skips the pre-game and create-a-character: it loads the default neighbourhood
// straight away, puts player 1 into the house on the lot number given at start-up, loads that house and
// changes to live play (13) behind a loading screen of kind 4.
//
// Its steps run one a frame; steps 2, 7 and 8 first count a few idle frames down, step 3 waits for the
// "createakin_dev" data set, step 5 for the house load job and step 6 for the game flow's 3-D overlay to
// finish its preparation. Reset puts the user's settings back to their defaults. Application thread only.
// A default neighbourhood that does not load leaves the lot with no house to play; the state logs it and
// tells the host program, when one listens (sNeighborhoodFailed), which may end the run.
#pragma once

#include "states/gamestate.h"

class CreateCharacterDevState : public GameState {
public:
    static constexpr s32 kId = 16;
    static constexpr s32 kLoadingScreenKind = 4;
    static constexpr s32 kCountdownFrames = 2;      // the idle frames of steps 2, 7 and 8
    static constexpr s32 kLastStep = 10;
    static constexpr const char* kDataSet = "createakin_dev";

    CreateCharacterDevState() : GameState(kId) {}

    void Reset() override;
    void Update(f32 dt) override;

    // Told when the default neighbourhood did not load: the lot asked for, the file's name and why
    // (NeighborhoodLoadTimes::problem). Null by default: the run goes on, as the console's would.
    using NeighborhoodFailedHook = void (*)(s32 lot, const char* file, const char* why);
    static NeighborhoodFailedHook sNeighborhoodFailed;

    s32 countdown = 0;    // idle frames left in the current step

private:
    bool CountedDown();   // true once the idle frames of the step have passed (it starts them anew)
    static void ChoosePlayerHouse();
};
