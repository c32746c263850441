// Alarms: one-shot and periodic timed events whose handlers run in interrupt context.
#include "sub_cpu.h"
#include "sub_internal.h"

using namespace sub;

namespace {

OSTime gStallTicks;   // SubStallNextSetAlarm; guarded by the CPU lock

void Cancel(Lock& lk, OSAlarm* alarm)
{
    if (alarm->subEvent)
        RemoveTimed(lk, alarm->subEvent);
    alarm->subEvent = 0;
    alarm->fire = 0;
}

void Arm(Lock& lk, OSAlarm* alarm, OSTime when, OSTime period, OSAlarmHandler handler)
{
    Cancel(lk, alarm);
    alarm->handler = handler;
    alarm->fire = when;
    alarm->period = period;
    // A cancelled or re-armed alarm's event is removed, so this handler only runs for the arming in force.
    alarm->subEvent = AddTimed(lk, when, period, [alarm] {
        OSAlarmHandler h;
        {
            Cpu& c = C();
            Lock l(c.m);
            h = alarm->handler;
            if (alarm->period == 0) {
                alarm->subEvent = 0;
                alarm->fire = 0;
            } else {
                alarm->fire += alarm->period;
            }
        }
        if (h)
            h(alarm, nullptr);
    });
}

// No stall waiting for the next alarm (the alarms' timed events go with the CPU's).
void ResetStall()
{
    Cpu& c = C();
    Lock lk(c.m);
    gStallTicks = 0;
}

const bool kResetStallAdded = SubAddCaseReset(&ResetStall);

} // namespace

void OSInitAlarm() { C(); }

void OSCreateAlarm(OSAlarm* alarm)
{
    alarm->handler = nullptr;
    alarm->tag = 0;
    alarm->fire = 0;
    alarm->period = 0;
    alarm->start = 0;
    alarm->userData = nullptr;
    alarm->subEvent = 0;
}

void OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler)
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    alarm->start = 0;
    Arm(lk, alarm, Now(lk) + tick, 0, handler);
    if (gStallTicks > 0) {
        c.virtualNow += gStallTicks;   // the host stalls here; what falls due waits as a pending interrupt
        gStallTicks = 0;
    }
}

void SubStallNextSetAlarm(OSTime ticks)
{
    Cpu& c = C();
    Lock lk(c.m);
    if (!c.virtualClock)
        SubFatal("SubStallNextSetAlarm needs the virtual clock");
    gStallTicks = ticks;
}

void OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler)
{
    if (period <= 0)
        return;
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    OSTime now = Now(lk);
    OSTime first = start;
    if (first <= now)
        first = start + ((now - start) / period + 1) * period;
    alarm->start = start;
    Arm(lk, alarm, first, period, handler);
}

void OSCancelAlarm(OSAlarm* alarm)
{
    Cpu& c = C();
    Lock lk(c.m);
    Cancel(lk, alarm);
}

void  OSSetAlarmUserData(OSAlarm* alarm, void* data) { alarm->userData = data; }
void* OSGetAlarmUserData(const OSAlarm* alarm) { return alarm->userData; }
