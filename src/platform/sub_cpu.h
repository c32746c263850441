// The emulated CPU: the scheduler state shared by the substitute's OS files.
//
// Every OS thread runs on a host thread of its own, but only the thread that holds the CPU runs engine code.
// One host mutex guards the whole state; one condition variable wakes host threads when the CPU changes
// hands or an interrupt is posted. Functions here expect the lock to be held (a `Lock&` parameter).
//
// Fast paths: while a thread holds the CPU outside an interrupt handler (`Running`), no other host thread
// runs OS code: the others wait for the CPU, and device threads only post interrupts under the lock. That
// thread may therefore read and change what only the running thread changes (semaphore counts, mutex
// owners, its own interrupt state) without the lock, as long as nothing has to block, be woken, be
// switched or be delivered. Whatever would need that (a waiter to wake, a count of 0, a pending interrupt
// or a due timed event, gAttention) sends the call down its locked path, which is unchanged. The CPU's
// hand-over happens under the lock, so the next holder sees every change made on a fast path.
#pragma once

#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>

#include "sdk_os.h"
#include "sub_internal.h"

namespace sub {

// Recomputes gAttention from the pending interrupts and the timed events; the CPU lock is held.
void RefreshAttention();

// The CPU lock; whoever holds it runs substitute code (SubHostSection). Releasing it refreshes gAttention,
// so every change to the pending interrupts, the timed events or the virtual clock is seen by the fast paths.
struct Lock : std::unique_lock<std::mutex> {
    explicit Lock(std::mutex& m) : std::unique_lock<std::mutex>(m) {}
    ~Lock()
    {
        if (owns_lock())
            RefreshAttention();
    }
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
    std::string   name;                   // what the program calls it (SubNameThread), for the same report
    bool          ended = false;
    bool          canceled = false;
    bool          intEnabled = true;
    bool          inWfi = false;
    bool          inReady = false;
    Thread**      runningSlot = nullptr;  // its host thread's tRunning, once that thread has bound itself
    Thread*       qnext = nullptr;        // links in a wait queue
    Thread*       qprev = nullptr;
    OSMutex*      held = nullptr;         // mutexes it holds (linked through OSMutex::next/prev)
    // Its host thread waits on this word until it holds the CPU (AwaitTurn); whoever hands the CPU over
    // wakes it alone (GiveTurn). One condition for every thread woke them all at each switch, and each went
    // back to sleep; a condition of its own still cost two sleeps a switch, one for the turn and one for
    // the CPU lock the giver held while it woke it.
    std::atomic<u32> turn{0};
};

// Tells `t`'s host thread that it may hold the CPU now (the CPU lock is held and `current` says so). No
// system call when that host thread is the caller or has not gone to sleep yet.
void GiveTurn(Thread* t);
// The calling host thread's OS thread `self` waits until it holds the CPU; the CPU lock is held on entry
// and on return, and let go in between.
void AwaitTurn(std::unique_lock<std::mutex>& lk, Thread* self);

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
    std::condition_variable cv;                      // the idle runner waits here for interrupts
    Thread*                 current = nullptr;       // change through SetCurrent
    bool                    inInterrupt = false;     // change through SetInInterrupt
    std::deque<Thread*>     ready[32];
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
    // The real clock's watch (a host thread started with the first timed event).
    std::condition_variable watchCv;
    bool                    watchStarted = false;
    OSTime                  watchWake = -1;   // the due time it sleeps until; -1: no event
    bool                    watchRaised = false;   // it raised gAttention and waits for the events to be taken

    Thread*                 published = nullptr;    // the thread whose tRunning is set

    // The virtual clock's deadlock watch (see AwaitNextEvent): the console time a waiting thread was last
    // woken (or a retry loop went round), and the latest due time of an event set further ahead than the
    // watch's quiet span, which may yet end a wait.
    OSTime                  lastProgress = 0;
    OSTime                  hopeUntil = 0;

    void SetCurrent(Thread* t)
    {
        current = t;
        Publish();
        if (t)
            GiveTurn(t);
    }
    void SetInInterrupt(bool on)  { inInterrupt = on; Publish(); }
    // Moves tRunning to the thread that holds the CPU outside a handler, if any.
    void Publish();
};

extern Cpu*                           gCpu;
extern constinit thread_local Thread* tSelf;
// Per host thread: its OS thread while that holds the CPU and runs no interrupt handler, else null. What
// `current` and `inInterrupt` say for this thread, in the one word the fast paths read. Written under the
// lock, by the thread itself or, while it waits for the CPU, by the thread that hands it over.
extern constinit thread_local Thread* tRunning;
// Set while an SDK call would have interrupt work to do: an interrupt is pending or a timed event has
// fallen due. Refreshed whenever the lock is released; under the real clock the clock watch raises it when
// an event falls due while the CPU runs. A fast path that may take interrupts and finds it set goes down
// the locked path, which delivers.
extern std::atomic<bool>              gAttention;

// The calling thread when it holds the CPU and is not running an interrupt handler, else null. Such a
// thread may take the fast paths described at the top.
inline Thread* Running() { return tRunning; }

// True when an SDK call of the running thread `self` must take the lock because it would deliver
// interrupts first (what Enter does).
inline bool MustEnter(const Thread* self)
{
    return self->intEnabled && gAttention.load(std::memory_order_relaxed);
}

Cpu&    C();                      // creates the CPU and attaches the main thread on first use
Thread* Self();                   // the calling host thread's OS thread, or null
void    SetSelf(Lock& lk, Thread* t);   // binds the calling host thread to an OS thread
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
// The power switch ends the run at a wait, or at an SDK call of the running thread (Enter): the program's
// end report (SubSetEndReport) gets the console time, then the process exits with the requested code.
[[noreturn]] void ExitAtWait(Lock& lk);

} // namespace sub
