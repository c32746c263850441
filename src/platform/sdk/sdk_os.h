// The console OS as the engine sees it: one CPU, threads scheduled strictly by priority, interrupts,
// alarms, semaphores, mutexes, message queues, the time base and the memory arena.
//
// Scheduling contract (the engine relies on it):
// - Exactly one thread runs at a time: the highest-priority ready one (0 highest, 31 lowest); equal
//   priorities run first-in first-out and never preempt each other.
// - A call that makes a more urgent thread ready (resume, signal, send, unlock, priority change, wake-up)
//   hands the CPU over before it returns; the caller goes to the back of its priority's queue.
// - Blocking calls give the CPU to the best ready thread, or leave it idle.
// - Hardware events (alarms, retrace, disc and ARAM completions, reset button) are pending interrupts,
//   delivered while the running thread has interrupts enabled: at its next OS call, when it enables them,
//   at once when the CPU is idle, or inside OSWaitForInterrupt. Handlers run with interrupts disabled and
//   may only use non-blocking calls; a thread they ready preempts when the handler returns.
// - The process's main thread is attached as an OS thread of priority 16 on the first call.
#pragma once

#include "sdk_types.h"

// ---- Time base -------------------------------------------------------------------------------------
typedef s64 OSTime;
typedef u32 OSTick;

constexpr u32 OS_BUS_CLOCK   = 162000000u;
constexpr u32 OS_TIMER_CLOCK = OS_BUS_CLOCK / 4;   // 40,500,000 ticks a second

// value × to / from, exactly (truncated toward zero like the division it stands for): whole units of
// `from` first, so that the product stays far from overflow for any time the clock can hold. Pre-divided
// constants would lose fractions: OS_TIMER_CLOCK / 8000 is 5062.5.
constexpr s64 OSScaleTime(s64 value, s64 to, s64 from) { return value / from * to + value % from * to / from; }

constexpr OSTime OSSecondsToTicks(s64 s)      { return s * OS_TIMER_CLOCK; }
constexpr OSTime OSMillisecondsToTicks(s64 ms) { return OSScaleTime(ms, OS_TIMER_CLOCK, 1000); }
constexpr OSTime OSMicrosecondsToTicks(s64 us) { return OSScaleTime(us, OS_TIMER_CLOCK, 1000000); }
constexpr s64    OSTicksToMilliseconds(OSTime t) { return OSScaleTime(t, 1000, OS_TIMER_CLOCK); }
constexpr s64    OSTicksToMicroseconds(OSTime t) { return OSScaleTime(t, 1000000, OS_TIMER_CLOCK); }

OSTime  OSGetTime();
OSTick  OSGetTick();

struct OSCalendarTime {
    s32 sec, min, hour, mday, mon, year, wday, yday, msec, usec;
};
void    OSTicksToCalendarTime(OSTime ticks, OSCalendarTime* out);

// ---- Init, arena, reporting --------------------------------------------------------------------------
void    OSInit();
void*   OSGetArenaLo();
void*   OSGetArenaHi();
void    OSSetArenaLo(void* lo);
void    OSSetArenaHi(void* hi);

void    OSReport(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
[[noreturn]] void OSPanic(const char* file, int line, const char* fmt, ...) __attribute__((format(printf, 3, 4)));
#define OSHalt(msg) OSPanic(__FILE__, __LINE__, "%s", msg)
// Stops the console with a message for the user: not a fault of the program but of what it was given (a
// disc file it cannot use). On the host: the message as one line on stderr after the program's name, and
// the program ends with status 1.
[[noreturn]] void OSFatal(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

constexpr u32 OS_SOUND_MODE_MONO   = 0;
constexpr u32 OS_SOUND_MODE_STEREO = 1;
u32     OSGetSoundMode();
constexpr u8 OS_LANG_ENGLISH = 0, OS_LANG_GERMAN = 1, OS_LANG_FRENCH = 2, OS_LANG_SPANISH = 3,
             OS_LANG_ITALIAN = 4, OS_LANG_DUTCH = 5;
u8      OSGetLanguage();

// ---- Interrupts --------------------------------------------------------------------------------------
BOOL    OSDisableInterrupts();              // returns the previous state
BOOL    OSEnableInterrupts();               // returns the previous state; delivers pending interrupts
BOOL    OSRestoreInterrupts(BOOL level);    // returns the previous state
// Frees the host core until an interrupt has been delivered; the caller keeps the CPU at its priority, so
// less urgent threads stay frozen. Every endless or spinning loop calls it on each round.
void    OSWaitForInterrupt();

struct OSContext;

// ---- Threads -----------------------------------------------------------------------------------------
struct OSThread;

struct OSThreadQueue {
    void* head;     // the substitute's waiting threads; opaque to the engine
    void* tail;
};

typedef void* (*OSThreadEntry)(void* arg);

constexpr u16 OS_THREAD_ATTR_DETACH = 0x0001;
constexpr s32 OS_PRIORITY_MIN  = 0;
constexpr s32 OS_PRIORITY_MAX  = 31;

constexpr u16 OS_THREAD_STATE_READY    = 1;
constexpr u16 OS_THREAD_STATE_RUNNING  = 2;
constexpr u16 OS_THREAD_STATE_WAITING  = 4;
constexpr u16 OS_THREAD_STATE_MORIBUND = 8;

// The record the engine owns (an EThread begins with one). The substitute keeps its own per-thread data
// elsewhere, keyed by `id`, so that a detached thread's record may be freed or reused once it has ended.
struct OSThread {
    u32   id;           // 0 while no thread has been created on this record
    u16   state;        // OS_THREAD_STATE_*, kept up to date for debugging
    u16   attr;
    s32   suspend;      // suspend count
    s32   priority;     // effective priority
    s32   base;         // priority as set
    void* val;          // exit value
    void* stackBase;    // stack top as given to OSCreateThread
    u32   stackSize;
};

void      OSInitThreadQueue(OSThreadQueue* queue);
OSThread* OSGetCurrentThread();
BOOL      OSCreateThread(OSThread* thread, OSThreadEntry entry, void* arg, void* stackTop, u32 stackSize,
                         s32 priority, u16 attr);
s32       OSResumeThread(OSThread* thread);    // returns the previous suspend count
s32       OSSuspendThread(OSThread* thread);   // returns the previous suspend count
void      OSCancelThread(OSThread* thread);
[[noreturn]] void OSExitThread(void* val);
BOOL      OSSetThreadPriority(OSThread* thread, s32 priority);
s32       OSGetThreadPriority(OSThread* thread);
BOOL      OSIsThreadTerminated(OSThread* thread);
void      OSSleepThread(OSThreadQueue* queue);   // blocks until OSWakeupThread on the queue
void      OSWakeupThread(OSThreadQueue* queue);  // readies every thread sleeping on the queue
void      OSYieldThread();

// ---- Semaphores --------------------------------------------------------------------------------------
struct OSSemaphore {
    s32           count;
    OSThreadQueue queue;
};
void    OSInitSemaphore(OSSemaphore* sem, s32 count);
s32     OSWaitSemaphore(OSSemaphore* sem);      // blocks while count <= 0; returns the count before
s32     OSTryWaitSemaphore(OSSemaphore* sem);   // the count before the call; takes one only when > 0
s32     OSSignalSemaphore(OSSemaphore* sem);    // returns the count before
s32     OSGetSemaphoreCount(OSSemaphore* sem);

// ---- Mutexes (recursive) -----------------------------------------------------------------------------
struct OSMutex {
    OSThreadQueue queue;
    OSThread*     thread;   // owner, null when free (readable: the heap core reads it)
    s32           count;    // how many times the owner holds it (readable)
    OSMutex*      next;     // the owner's list of held mutexes (substitute bookkeeping)
    OSMutex*      prev;
};
void    OSInitMutex(OSMutex* mutex);
void    OSLockMutex(OSMutex* mutex);
void    OSUnlockMutex(OSMutex* mutex);
BOOL    OSTryLockMutex(OSMutex* mutex);

// ---- Message queues ----------------------------------------------------------------------------------
typedef void* OSMessage;
constexpr s32 OS_MESSAGE_NOBLOCK = 0;
constexpr s32 OS_MESSAGE_BLOCK   = 1;

struct OSMessageQueue {
    OSThreadQueue queueSend;
    OSThreadQueue queueReceive;
    OSMessage*    msgArray;
    s32           msgCount;
    s32           firstIndex;
    s32           usedCount;
};
void    OSInitMessageQueue(OSMessageQueue* mq, OSMessage* msgArray, s32 msgCount);
BOOL    OSSendMessage(OSMessageQueue* mq, OSMessage msg, s32 flags);
BOOL    OSReceiveMessage(OSMessageQueue* mq, OSMessage* msg, s32 flags);
BOOL    OSJamMessage(OSMessageQueue* mq, OSMessage msg, s32 flags);

// ---- Alarms ------------------------------------------------------------------------------------------
struct OSAlarm;
typedef void (*OSAlarmHandler)(OSAlarm* alarm, OSContext* context);

struct OSAlarm {
    OSAlarmHandler handler;
    u32            tag;
    OSTime         fire;       // when it fires next (0 when not set)
    OSTime         period;     // 0 for a one-shot alarm
    OSTime         start;
    void*          userData;
    u64            subEvent;   // the substitute's pending timed event, 0 when none
};
void    OSInitAlarm();
void    OSCreateAlarm(OSAlarm* alarm);
void    OSSetAlarm(OSAlarm* alarm, OSTime tick, OSAlarmHandler handler);
void    OSSetPeriodicAlarm(OSAlarm* alarm, OSTime start, OSTime period, OSAlarmHandler handler);
void    OSCancelAlarm(OSAlarm* alarm);
void    OSSetAlarmUserData(OSAlarm* alarm, void* data);
void*   OSGetAlarmUserData(const OSAlarm* alarm);

// ---- Caches and processor set-up (no effect on the host; counted for tests) ---------------------------
void    DCFlushRange(void* addr, u32 nBytes);
void    DCFlushRangeNoSync(void* addr, u32 nBytes);
void    DCInvalidateRange(void* addr, u32 nBytes);
void    DCStoreRange(void* addr, u32 nBytes);
void    LCEnable();
void    LCDisable();
// Quantised load/store register set-up (the engine sets GQR2..5 at start-up).
void    OSSetGQR(u32 index, u32 value);

// ---- Reset -------------------------------------------------------------------------------------------
typedef void (*OSResetCallback)();
OSResetCallback OSSetResetCallback(OSResetCallback callback);
BOOL    OSGetResetButtonState();
[[noreturn]] void OSResetSystem(int reset, u32 resetCode, BOOL forceMenu);
