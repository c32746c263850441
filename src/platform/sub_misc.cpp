// OS services without a scheduler part: call counters for host no-ops, the calendar, console settings and
// the fatal stop.
#include "sdk_os.h"
#include "sdk_ppc.h"
#include "sdk_test.h"
#include "sub_cpu.h"
#include "sub_drawskip.h"
#include "sub_internal.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>

namespace {

std::mutex& CountLock()
{
    static std::mutex* m = SubHostNew<std::mutex>();
    return *m;
}

std::map<std::string, u32>& Counts()
{
    static auto* counts = SubHostNew<std::map<std::string, u32>>();
    return *counts;
}

u8 gLanguage = OS_LANG_ENGLISH;
u32 gSoundMode = OS_SOUND_MODE_STEREO;
std::atomic<bool> gRecordCalls{false};   // SubRecordCalls

// No call counted, the console set to English and to stereo.
void ResetSettingsAndCounts()
{
    SubResetCallCounts();
    gLanguage = OS_LANG_ENGLISH;
    gSoundMode = OS_SOUND_MODE_STEREO;
}

const bool kResetSettingsAndCountsAdded = SubAddCaseReset(&ResetSettingsAndCounts);

} // namespace

void SubRecordCalls(bool on) { gRecordCalls.store(on, std::memory_order_relaxed); }
bool SubRecordingCalls() { return gRecordCalls.load(std::memory_order_relaxed); }

void SubCountCall(const char* name)
{
    if (!SubRecordingCalls())
        return;
    SubHostLock g(CountLock());
    ++Counts()[name];
}

u32 SubGetCallCount(const char* name)
{
    SubHostLock g(CountLock());
    auto it = Counts().find(name);
    return it == Counts().end() ? 0 : it->second;
}

void SubResetCallCounts()
{
    SubHostLock g(CountLock());
    Counts().clear();
}

// The cache is the host's; what a console program's cache calls still mean here is that the processor is about
// to read memory the graphics processor wrote, or the graphics processor memory the processor wrote: an EFB
// copy still pending into that memory converts now.
namespace {

// The processor looks at memory: a copy pending there converts first, and one made from skipped draws taints a
// run that draws only some frames (see sub_drawskip.h).
void ProcessorObserves(void* p, u32 n)
{
    if (SubGxResolveCopies(p, n))
        SubDrawSkipCpuRead(p, n);
}

} // namespace

void DCFlushRange(void* p, u32 n)
{
    SubCountCall("DCFlushRange");
    ProcessorObserves(p, n);
}
void DCFlushRangeNoSync(void* p, u32 n)
{
    SubCountCall("DCFlushRangeNoSync");
    ProcessorObserves(p, n);
}
void DCInvalidateRange(void* p, u32 n)
{
    SubCountCall("DCInvalidateRange");
    ProcessorObserves(p, n);
}
void DCStoreRange(void* p, u32 n)
{
    SubCountCall("DCStoreRange");
    ProcessorObserves(p, n);
}
void LCEnable()                      { SubCountCall("LCEnable"); }
void LCDisable()                     { SubCountCall("LCDisable"); }
void PPCSync()                       { SubCountCall("PPCSync"); }
void OSSetGQR(u32 index, u32 value)
{
    char name[32];
    std::snprintf(name, sizeof name, "OSSetGQR%u=%08X", index, value);
    SubCountCall(name);
}

u32  OSGetSoundMode() { return gSoundMode; }
void SubSetSoundMode(u32 mode) { gSoundMode = mode; }
u8   OSGetLanguage() { return gLanguage; }
void SubSetLanguage(u8 language) { gLanguage = language; }

void OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* out)
{
    // The time base counts from 2000-01-01 00:00:00.
    // Floor division, so that times before 2000 still give a remainder in [0, divisor).
    auto floorDivMod = [](s64 value, s64 divisor, s64* quotient) {
        s64 q = value / divisor, r = value % divisor;
        if (r < 0) {
            r += divisor;
            --q;
        }
        *quotient = q;
        return r;
    };
    s64 secs, days;
    s64 rem = floorDivMod(OSTicksToMicroseconds(ticks), 1000000, &secs);
    out->msec = s32(rem / 1000);
    out->usec = s32(rem % 1000);
    s64 daySecs = floorDivMod(secs, 86400, &days);
    out->hour = s32(daySecs / 3600);
    out->min = s32(daySecs % 3600 / 60);
    out->sec = s32(daySecs % 60);
    out->wday = s32(((days % 7) + 7 + 6) % 7);   // 2000-01-01 was a Saturday
    s32 year = 2000;
    auto leap = [](s32 y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
    while (days < 0) {
        --year;
        days += leap(year) ? 366 : 365;
    }
    while (days >= (leap(year) ? 366 : 365)) {
        days -= leap(year) ? 366 : 365;
        ++year;
    }
    out->year = year;
    out->yday = s32(days);
    static const s32 monthDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    s32 mon = 0;
    while (true) {
        s32 len = monthDays[mon] + (mon == 1 && leap(year) ? 1 : 0);
        if (days < len)
            break;
        days -= len;
        ++mon;
    }
    out->mon = mon;
    out->mday = s32(days) + 1;
}

void OSPanic(const char* file, int line, const char* fmt, ...)
{
    char msg[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    char line_text[1400];
    std::snprintf(line_text, sizeof line_text, "OSPanic in %s on line %d: %s\n", file, line, msg);
    SubWriteLog(line_text);
    std::fputs(line_text, stderr);
    sub::Exit(134);
}

void OSFatal(const char* fmt, ...)
{
    char msg[1024];
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(msg, sizeof msg, fmt, ap);
    va_end(ap);
    std::fprintf(stderr, "%s: %s\n", SubConfig().program.c_str(), msg);
    sub::Exit(1);
}
