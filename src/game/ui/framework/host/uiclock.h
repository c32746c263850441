// The one millisecond clock that paces the vector-UI player.
//
// The host starts it once, with the player, on a timer stamp of its own, and ticks it once a frame; the step
// is the difference of the two readings in whole milliseconds (not the truncated difference of the seconds).
// After a stall of more than half a second, or a reading that went back, the step is 0: the UI does not jump
// ahead. Application thread only.
#pragma once

#include "base/e_types.h"

struct ETimerRecord;

namespace UIClock {
u32 Start(ETimerRecord* stamp);   // 1
void Tick();
s32  GetStepMs();
} // namespace UIClock
