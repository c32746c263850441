// The emulated CPU: the scheduler state shared by the substitute's OS files.
//
// Every OS thread runs on a host thread of its own, but only the thread that holds the CPU runs engine code.
// One host mutex guards the whole state; one condition variable wakes host threads when the CPU changes
// hands or an interrupt is posted. Functions here expect the lock to be held (a `Lock&` parameter).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <unordered_map>

#include "sdk_os.h"
#include "sub_internal.h"

namespace sub {

// The CPU lock; whoever holds it runs substitute code (SubHostSection).
struct Lock : std::unique_lock<std::mutex> {
    explicit Lock(std::mutex& m) : std::unique_lock<std::mutex>(m) {}
    SubHostSection section;
};

struct Thread {
    u32           id = 0;
    OSThread*     record = nullptr;
    OSThreadEntry entry = nullptr;
    void*         arg = nullptr;
    s32           base = 16;              // priority as set
    s32           prio = 16;              // effective priority (raised by mutex waiters)
    s32           suspend = 0;
    OSThreadQueue* waitQueue = nullptr;   // set while sleeping on a queue
    OSMutex*      waitMutex = nullptr;    // the mutex it sleeps for, if any
    const char*   waitWhat = nullptr;     // what it waits for, for the deadlock report
    bool          ended = false;
    bool          canceled = false;
    bool          intEnabled = true;
    bool          inWfi = false;
    bool          inReady = false;
    Thread*       qnext = nullptr;        // links in a wait queue
    Thread*       qprev = nullptr;
    OSMutex*      held = nullptr;         // mutexes it holds (linked through OSMutex::next/prev)
};

struct Pending {
    u64                   event;          // timed event id, 0 for a plain interrupt
    std::function<void()> handler;
};

struct Timed {
    OSTime                period;
    std::function<void()> handler;
};

struct Cpu {
    std::mutex              m;
    std::condition_variable cv;
    Thread*                 current = nullptr;
    std::deque<Thread*>     ready[32];
    bool                    inInterrupt = false;
    bool                    handlerIntEnabled = false;
    std::deque<Pending>     pending;
    std::map<std::pair<OSTime, u64>, Timed> timed;
    std::unordered_map<u64, OSTime> timedAt;   // id -> due time, for removal
    std::set<u64>           live;               // events that may still run (timed or pending)
    u64                     nextEvent = 1;
    bool                    virtualClock = false;
    OSTime                  virtualNow = 0;
    std::unordered_map<u32, Thread*> threads;
    u32                     nextId = 1;
};

Cpu&    C();                      // creates the CPU and attaches the main thread on first use
Thread* Self();                   // the calling host thread's OS thread, or null
void    SetSelf(Thread* t);       // binds the calling host thread to an OS thread
Thread* Find(const OSThread* record);
OSTime  Now(Lock& lk);

// Runs pending interrupts on the calling host thread (which must own the CPU or be the idle runner).
bool    Deliver(Lock& lk);
// What an SDK call does first: deliver pending interrupts when the caller may take them, then hand over
// the CPU if a handler readied a more urgent thread.
void    Enter(Lock& lk);
// The calling OS thread must be the running one and not in a handler (blocking calls).
Thread* RequireRunning(Lock& lk, const char* call);

void    MakeReady(Lock& lk, Thread* t);
void    RemoveReady(Lock& lk, Thread* t);
bool    Runnable(const Thread* t);
void    MaybePreempt(Lock& lk);
// The caller has stopped running (it blocks, yields or ends): give the CPU to the best ready thread, or run
// the idle loop until one is ready, then wait until the caller runs again.
void    Dispatch(Lock& lk);
void    Enqueue(Lock& lk, OSThreadQueue* queue, const char* what);   // the running thread starts waiting
void    SleepOn(Lock& lk, OSThreadQueue* queue, const char* what);   // Enqueue, then Dispatch
void    WakeAll(Lock& lk, OSThreadQueue* queue);
void    CancelWait(Thread* t);        // takes a sleeping thread off its queue
void    RecomputePriority(Lock& lk, Thread* t);

u64     AddTimed(Lock& lk, OSTime when, OSTime period, std::function<void()> handler);
void    RemoveTimed(Lock& lk, u64 id);

[[noreturn]] void Exit(int code);

} // namespace sub
