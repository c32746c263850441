// The UI clock (see ui/framework/host/uiclock.h).
#include "ui/framework/host/uiclock.h"

#include "threads/e_timer.h"

namespace {
// Turns a timer's elapsed seconds into a millisecond step per frame: Start clears the state and
// takes the first reading, Tick shifts it to previous and reads again. The stamp is borrowed and
// must outlive the ticks.
struct Clock {
    ETimerRecord* stamp = nullptr;
    f32 now = 0.0f, previous = 0.0f, delta = 0.0f;
    s32 nowMs = 0, previousMs = 0, stepMs = 0;
} gClock;

f32 Read() { return gTimer && gClock.stamp ? gTimer->Elapsed(gClock.stamp) : 0.0f; }
s32 ToMs(f32 seconds) { return s32(u32(seconds * 1000.0f)); }
} // namespace

u32 UIClock::Start(ETimerRecord* stamp)
{
    gClock = Clock{};
    gClock.stamp = stamp;
    if (gTimer && stamp)
        gTimer->Reset(stamp);
    gClock.now = Read();
    gClock.nowMs = ToMs(gClock.now);
    return 1;
}

void UIClock::Tick()
{
    gClock.previous = gClock.now;
    gClock.previousMs = gClock.nowMs;
    gClock.now = Read();
    gClock.nowMs = ToMs(gClock.now);
    gClock.delta = gClock.now - gClock.previous;
    // Subtracting whole readings carries fractions forward: 1.0006 s to 1.0174 s gives 1017 - 1000
    // = 17, where the truncated delta would give 16.
    gClock.stepMs = gClock.nowMs - gClock.previousMs;
    if (gClock.delta > 0.5f || gClock.delta < 0.0f) {
        // Reading afresh makes the next Tick measure from here, so the skipped time is never paid
        // out later.
        gClock.now = gClock.previous = Read();
        gClock.nowMs = gClock.previousMs = ToMs(gClock.now);
        gClock.stepMs = 0;
        gClock.delta = 0.0f;
    }
}

s32 UIClock::GetStepMs() { return gClock.stepMs; }
