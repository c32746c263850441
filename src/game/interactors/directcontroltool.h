// The direct control (kind 0) as the people code and the object checks see it: the player steers the
// selected person with the stick, and the people code reads back what the tool is doing with it.
//
// `mode` is the tool's activity word: 0 while the person is not under the stick (it is held by an action or
// walking a route, and the tool stops it), 1 while the stick steers it, 2 while the cursor jumps to a new
// person, 3 while the tool is blocked (no camera, or the camera director drives the camera). The idle
// animation of a selected person ends at once while the word is 1, and the object checks count a person as
// directed by the player while it is 0. `autonomy` 0 keeps the selected person from choosing on its own;
// `menuClosed` is set when the person closes the player's action menu. The tool itself lives with the live
// tools; this interface sits beside the tool base, so that the people code reaches it without knowing the
// HUD or the cameras. Application thread only.
#pragma once

#include "base/e_types.h"
#include "interactors/interactor.h"

class DirectControlTool : public Interactor {
public:
    enum Mode : s32 { kModeStop = 0, kModeSteer = 1, kModeJump = 2, kModeBlocked = 3 };

    // The person's animation controller settled into standing while this tool is the active one of a player
    // whose selection the person is: the next input cancels what the person was doing.
    virtual void NotifySettled() = 0;
    s32          GetMode() const { return mode; }
    u32          GetActivityWord() const override { return u32(mode); }

    s32          mode = kModeSteer;
    u32          autonomy = 1;            // 0: the player's selected person does not choose on its own
    u32          menuClosed = 0;          // set to 1 when the person closes the player's action menu
};

// The player's active tool when it is the direct control; null otherwise.
DirectControlTool* ActiveDirectControlTool(s32 player);
