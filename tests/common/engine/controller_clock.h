// Test helpers that set the time the controllers read: seconds since the System clock's start, moved on
// the substitute's virtual clock, and the System's frame time.
#pragma once

#include <cmath>
#include "e_system.h"
#include "e_timer.h"
#include "sdk_os.h"
#include "sdk_test.h"

inline s64& ControllerClockMilliseconds()
{
    static s64 ms = 0;
    return ms;
}

// Restarts the System clock at 0 seconds.
inline void ResetControllerClock()
{
    gTimer->Reset(&ESystem::sClock);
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
    ESystem::sFrameTime = seconds;
}
