#include "foundation/timer.h"

#include "threads/e_timer.h"

namespace {
ETimerRecord sRecord;
bool         sStarted = false;

// Seconds since the clock started, as the engine timer counts them; 0 when the console has no timer.
f32 ElapsedSeconds()
{
    return gTimer ? gTimer->Elapsed(&sRecord) : 0.0f;
}
} // namespace

void Timer::Start()
{
    if (sStarted)
        return;
    if (gTimer)
        gTimer->Reset(&sRecord);
    sStarted = true;
}

bool Timer::IsStarted()
{
    return sStarted;
}

u32 Timer::GetMilliseconds()
{
    if (!sStarted) {
        Start();
        return 0;
    }
    // Single precision on purpose: the timer's seconds are a float, and 1.234 s must give 1234 ms, which a
    // double product of the float would truncate to 1233.
    return u32(ElapsedSeconds() * 1000.0f);
}

s32 Timer::GetCounter(s64* out)
{
    if (!sStarted) {
        if (out)
            *out = 0;
        return 0;
    }
    const s64 ticks = s64(f64(ElapsedSeconds()) * kCounterScale);
    if (out)
        *out = ticks;
    return 1;
}

s32 Timer::GetCounterFrequency(s64* out)
{
    if (out)
        *out = kCounterFrequency;
    return 1;
}

void Timer::GetMicroseconds(s64* out)
{
    if (out)
        *out = OSTicksToMicroseconds(OSGetTime());
}

u32 Timer::PackDateTime(const OSCalendarTime& time)
{
    const u32 secondOfDay = u32(time.hour * 3600 + time.min * 60 + time.sec);
    return (u32(time.year & 0x3F) << 26) | (u32(time.mon & 0xF) << 22) | (u32(time.mday & 0x1F) << 17) |
           (secondOfDay & 0x1FFFF);
}

u32 Timer::GetPackedDateTime()
{
    OSCalendarTime now;
    OSTicksToCalendarTime(OSGetTime(), &now);
    return PackDateTime(now);
}
