// Test hooks of the console substitute. Only tests and the host entry point include this header.
#pragma once

#include "sdk_os.h"
#include "sdk_types.h"

// ---- Clock -------------------------------------------------------------------------------------------
// Virtual clock only: advances the clock by `ticks`, turning every timed event that falls due into a
// pending interrupt, and delivers what the calling thread may take.
void SubAdvanceTime(OSTime ticks);
bool SubIsVirtualClock();

// ---- Call counts -------------------------------------------------------------------------------------
// How many times an SDK function without a host effect was called (for example "DCFlushRange").
u32  SubGetCallCount(const char* name);
void SubResetCallCounts();
