// Test helpers that set the time the controllers read: seconds since the frame clock's start, moved on
// the substitute's virtual clock, and the frame time.
#pragma once

#include <cmath>
#include "sdk_os.h"
#include "sdk_test.h"
#include "threads/e_frameclock.h"
#include "threads/e_timer.h"

inline s64& ControllerClockMilliseconds()
{
    static s64 ms = 0;
    return ms;
}

// Restarts the frame clock at 0 seconds.
inline void ResetControllerClock()
{
    gTimer->Reset(&EFrameClock::sClock);
    ControllerClockMilliseconds() = 0;
}

// Moves the virtual clock forward to `seconds` after the last reset.
inline void SetControllerClock(f32 seconds)
{
    const s64 target = s64(std::lround(seconds * 1000.0f));
    SubAdvanceTime(OSMillisecondsToTicks(target - ControllerClockMilliseconds()));
    ControllerClockMilliseconds() = target;
}

inline void SetControllerFrameTime(f32 seconds)
{
    EFrameClock::sFrameTime = seconds;
}
