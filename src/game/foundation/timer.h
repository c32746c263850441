// The game's time base: a millisecond clock that starts on first use, a 64-bit counter with its
// frequency, and a packed calendar stamp of the console clock.
//
// The clock and the counter measure from one timer record of the engine timer (`gTimer`), started by
// `Timer::Start` or by the first `Timer::GetMilliseconds`. The engine timer counts whole milliseconds, so
// both advance in millisecond steps. The counter ticks 16141.872 times a second while the frequency it
// reports is the whole number 16141: callers that divide one by the other see the small difference the
// console always had. The packed stamp seeds the random numbers and names new user types; its layout is
// the one `PackDateTime` gives. Everything here runs on the Application thread.
#pragma once

#include "base/e_types.h"
#include "sdk_os.h"

class Timer {
public:
    static constexpr u32 kCounterFrequency = 16141;
    static constexpr f64 kCounterScale     = 16141.872;   // counter ticks a second of elapsed time

    static void Start();                               // starts the clock once; later calls do nothing
    static u32  GetMilliseconds();                     // 0 on the call that starts the clock
    static s32  GetCounter(s64* out);                  // 0 and out 0 before the clock starts, else 1
    static s32  GetCounterFrequency(s64* out);         // out 16141; answers 1
    static u32  GetPackedDateTime();                   // the stamp of the console clock now
    static void GetMicroseconds(s64* out);             // the console time base in microseconds

    // year's low six bits << 26 | month (0..11) << 22 | day of the month << 17 | second of the day,
    // each part masked to its width.
    static u32  PackDateTime(const OSCalendarTime& time);

    static bool IsStarted();
};
