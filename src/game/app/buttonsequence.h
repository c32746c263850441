// The button-sequence detector: player 1 can enter sequences of single button presses that switch hidden
// game options on and off.
//
// The detector keeps the last six single-button presses in a ring and compares them, on every press, with
// the eleven sequences of the game registry's cheat table (the sequence-button mask, eleven sequences of six
// masks ending early at a 0, and the OR of each sequence's buttons). A match makes the registry toggle that
// sequence's option and empties the ring. A frame with several buttons going down, a button outside the
// sequence-button mask, or a pause of a second or more starts a new sequence at the next qualifying press.
// One detector serves the program (`Get`); the application starts its press timer once at start-up and
// hands it player 1's controller on every frame in which a button went down. Application thread.
#pragma once

#include "base/e_types.h"
#include "threads/e_timer.h"

class EController;
class GameRegistry;

class ButtonSequenceDetector {
public:
    static constexpr u32 kRingSize = 6;
    static constexpr f32 kSequencePauseMs = 1000.0f;

    static ButtonSequenceDetector& Get();

    void StartTimer();                      // stamps the press timer (the engine's timer service)
    // The buttons that went down this frame on the controller, at the timer's time, against the game
    // registry's table; true when a sequence matched. Without a registry nothing is compared.
    bool OnPress(EController& controller);
    // The same with the pressed buttons, the time in milliseconds and the registry given.
    bool OnPress(u32 pressed, f32 nowMs, GameRegistry& registry);
    void Clear();

    s32        GetRingPosition() const { return mRingPosition; }
    const u16* GetRing() const { return mRing; }

private:
    ETimerRecord mTimer = {};
    f32          mLastPressMs = 0.0f;
    s32          mRingPosition = 0;
    bool         mReset = false;
    u16          mRing[kRingSize] = {};
};
