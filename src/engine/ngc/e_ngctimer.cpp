#include "ngc/e_ngctimer.h"

#include "sdk_os.h"

namespace {
// Constructed statically: the timer is usable from the first frame of start-up.
ENgcTimer gNgcTimer;
} // namespace

ENgcTimer::ENgcTimer() { gTimer = this; }

ENgcTimer::~ENgcTimer()
{
    if (gTimer == this)
        gTimer = nullptr;
}

void ENgcTimer::Reset(ETimerRecord* record)
{
    u64 now = u64(OSGetTime());
    record->stampHigh = u32(now >> 32);
    record->stampLow = u32(now);
    record->seconds = 0.0f;
}

f32 ENgcTimer::Elapsed(ETimerRecord* record)
{
    u64 now = u64(OSGetTime());
    u64 stamp = (u64(record->stampHigh) << 32) | record->stampLow;
    // The whole 64-bit difference: comparing only the low words would wrap after about 106 seconds.
    u64 ticks = now - stamp;
    u64 ms = ticks / (OS_BUS_CLOCK / 4000);
    record->seconds += f32(ms) / 1000.0f;
    record->stampHigh = u32(now >> 32);
    record->stampLow = u32(now);
    return record->seconds;
}
