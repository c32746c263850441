// The emulated CPU: scheduling, interrupt delivery, the clock and timed events.
#include "sub_cpu.h"
#include "sub_audio_internal.h"
#include "sub_internal.h"
#include "sub_critical.h"
#include "sub_hostcores.h"

#include <linux/futex.h>
#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace sub {

Cpu*                           gCpu;
constinit thread_local Thread* tSelf = nullptr;
constinit thread_local Thread* tRunning = nullptr;
std::atomic<bool>              gAttention{false};

namespace {

thread_local int      tHostSections;
// How long the virtual clock's deadlock watch lets console time pass without a waiting thread being woken.
constexpr OSTime      kDeadlockQuietTicks = OSTime(OS_TIMER_CLOCK) * 10;
OSThread              gMainRecord;
std::chrono::steady_clock::time_point gStart;

bool IsProcessMainThread() { return syscall(SYS_gettid) == getpid(); }

// The real clock: console ticks since start, and the host time at which a tick count is reached (rounded up,
// so that the clock reads at least `ticks` then).
OSTime RealNow()
{
    auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now() - gStart).count();
    return OSTime(ns) * 81 / 2000;
}

std::chrono::steady_clock::time_point HostTimeOf(OSTime ticks)
{
    return gStart + std::chrono::nanoseconds((ticks * 2000 + 80) / 81);
}

// A thread's turn word (Thread::turn): nothing to tell, the CPU handed to it, or its host thread asleep on
// the word (the giver must wake it).
constexpr u32 kTurnIdle = 0, kTurnGiven = 1, kTurnAsleep = 2;
static_assert(sizeof(std::atomic<u32>) == sizeof(u32), "the turn word is the futex word");

// How long a host thread that gave up the CPU watches its turn word before it sleeps. A switch is mostly a
// round trip: the game thread waits for the retrace, the disc monitor or an alarm's thread runs for some
// microseconds, and the game thread runs again. Caught while watching, the turn comes back with no system
// call on either side and without the host's wake-up latency; a turn that takes longer costs this much of
// one processor more.
constexpr auto kTurnWatch = std::chrono::microseconds(50);

long Futex(std::atomic<u32>* word, int op, u32 value)
{
    return syscall(SYS_futex, reinterpret_cast<u32*>(word), op, value, nullptr, nullptr, 0);
}

// Watching only helps when the giver runs on another processor meanwhile.
bool MayWatch()
{
    static const bool several = [] {
        cpu_set_t set;
        return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
    }();
    return several;
}

// A processor hint that the loop spins; hosts without one just spin.
inline void Relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// Waits until `self`'s turn word says it was handed the CPU (perhaps before the call), and clears it.
void WaitForTurnWord(Thread* self)
{
    if (MayWatch()) {
        const auto until = std::chrono::steady_clock::now() + kTurnWatch;
        for (u32 round = 1;; ++round) {
            if (self->turn.load(std::memory_order_acquire) == kTurnGiven) {
                self->turn.store(kTurnIdle, std::memory_order_relaxed);
                return;
            }
            Relax();
            if (round % 64 == 0 && std::chrono::steady_clock::now() >= until)
                break;
        }
    }
    u32 idle = kTurnIdle;
    if (self->turn.compare_exchange_strong(idle, kTurnAsleep, std::memory_order_acq_rel))
        while (self->turn.load(std::memory_order_acquire) == kTurnAsleep)
            Futex(&self->turn, FUTEX_WAIT_PRIVATE, kTurnAsleep);
    self->turn.store(kTurnIdle, std::memory_order_relaxed);
}

// Takes the CPU lock, which the thread that handed over the CPU lets go of a moment after waking this one:
// tried a while before sleeping on it, so that the woken thread does not sleep a second time.
void LockSoon(std::unique_lock<std::mutex>& lk)
{
    for (int round = 0; round < 256; ++round) {
        if (lk.try_lock())
            return;
        Relax();
    }
    lk.lock();
}

// Every thread, named as the program named it, with what it is doing: the deadlock report.
void PrintThreads()
{
    Cpu& c = *gCpu;
    std::fprintf(stderr, "substitute: threads:\n");
    const std::map<u32, Thread*> byId(c.threads.begin(), c.threads.end());
    for (auto& [id, t] : byId) {
        const char* state = t->ended ? "ended" : t->inWfi ? "waiting for an interrupt" : t == c.current ? "running"
                          : t->inReady ? "ready" : t->suspend > 0 ? "suspended" : t->waitQueue ? "waiting" : "?";
        std::fprintf(stderr, "  thread %u%s%s%s priority %d (base %d) %s%s%s\n", id, t->name.empty() ? "" : " \"",
                     t->name.c_str(), t->name.empty() ? "" : "\"", t->prio, t->base, state,
                     t->waitQueue ? " on " : "", t->waitQueue ? (t->waitWhat ? t->waitWhat : "a queue") : "");
    }
}

[[noreturn]] void Deadlock(const char* why)
{
    std::fprintf(stderr, "substitute: deadlock: %s\n", why);
    PrintThreads();
    std::fflush(stderr);
    std::abort();
}

bool AnyReady()
{
    for (const auto& q : gCpu->ready)
        if (!q.empty())
            return true;
    return false;
}

// An event due further ahead than the deadlock watch's quiet span may end a wait when it comes: the watch
// holds its verdict until then.
void NoteLongEvent(OSTime when, OSTime now)
{
    Cpu& c = *gCpu;
    if (c.virtualClock && when - now > kDeadlockQuietTicks && when > c.hopeUntil)
        c.hopeUntil = when;
}

void CollectDue(Lock& lk)
{
    Cpu& c = *gCpu;
    OSTime now = Now(lk);
    if (c.watchRaised && !c.timed.empty() && c.timed.begin()->first.first <= now)
        c.watchCv.notify_one();   // the events it raised attention for are taken now
    while (!c.timed.empty() && c.timed.begin()->first.first <= now) {
        auto it = c.timed.begin();
        OSTime at = it->first.first;
        u64 id = it->first.second;
        Timed ev = std::move(it->second);
        c.timed.erase(it);
        c.timedAt.erase(id);
        c.pending.push_back(Pending{id, ev.handler});
        if (ev.period > 0) {
            OSTime next = at + ev.period;
            if (next <= now)   // fell behind (real clock): skip the periods already missed
                next = now + ev.period - (now - at) % ev.period;
            NoteLongEvent(next, now);
            c.timed.emplace(std::make_pair(next, id), std::move(ev));
            c.timedAt[id] = next;
        }
    }
}

OSTime NextDue()
{
    return gCpu->timed.empty() ? -1 : gCpu->timed.begin()->first.first;
}

// Nothing is pending: move to the next event. The virtual clock jumps to the next timed event; the real
// clock sleeps until it is due or something is posted, waking at least every 50 ms so that an exit request
// (SIGINT) is seen.
//
// The virtual clock also watches for a wait that nothing can end, which would otherwise spin through
// console time for ever: no timed event at all, or no thread ready to run while for kDeadlockQuietTicks of
// console time no waiting thread was woken, no retry loop went round and no event set further ahead is
// still to come. The events that still fall due then (the disc monitor's alarm, the retrace, the audio
// DMA) only go round without ending anyone's wait. Either is reported as a deadlock, naming every thread.
void AwaitNextEvent(Lock& lk)
{
    Cpu& c = *gCpu;
    OSTime due = NextDue();
    if (c.virtualClock) {
        if (due < 0)
            Deadlock("the CPU is idle and no timed event is pending");
        const OSTime quietSince = c.lastProgress > c.hopeUntil ? c.lastProgress : c.hopeUntil;
        if (!AnyReady() && c.virtualNow - quietSince >= kDeadlockQuietTicks) {
            char why[200];
            std::snprintf(why, sizeof why, "no thread is ready, and for %.1f s of console time no waiting "
                          "thread was woken and nothing that could wake one was due",
                          double(c.virtualNow - quietSince) / double(OS_TIMER_CLOCK));
            Deadlock(why);
        }
        c.virtualNow = due;
        return;
    }
    auto limit = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    if (due >= 0) {
        auto at = HostTimeOf(due);
        if (at < limit)
            limit = at;
    }
    c.cv.wait_until(lk, limit, [&] { return !c.pending.empty(); });
}

// The CPU has no thread to run: deliver interrupts until one is ready. Runs on the host thread that
// found the CPU idle.
void RunIdle(Lock& lk)
{
    Cpu& c = *gCpu;
    while (!c.current) {
        if (SubExitRequested())
            ExitAtWait(lk);
        if (Deliver(lk)) {
            for (int p = 0; p < 32 && !c.current; ++p)
                if (!c.ready[p].empty()) {
                    Thread* t = c.ready[p].front();
                    RemoveReady(lk, t);
                    c.SetCurrent(t);
                }
            continue;
        }
        AwaitNextEvent(lk);
    }
}

// The real clock's watch. The fast paths of the running thread read no clock, so this host thread sleeps
// until the earliest timed event falls due and then raises gAttention: the running thread's next SDK call
// that may take interrupts goes down the locked path and delivers it, as it would have without the watch.
// Then it waits until the events it raised attention for have been taken (or replaced). It is no OS thread
// and runs no engine code.
void* WatchClock(void*)
{
    SubPinHelperThread();
    Cpu& c = *gCpu;
    std::unique_lock<std::mutex> lk(c.m);
    for (;;) {
        OSTime due = NextDue();
        c.watchWake = due;
        if (due < 0) {
            c.watchCv.wait(lk);
        } else if (RealNow() < due) {
            c.watchCv.wait_until(lk, HostTimeOf(due));
        } else {
            gAttention.store(true, std::memory_order_relaxed);
            c.watchRaised = true;
            c.watchCv.wait(lk, [&] { return NextDue() != due; });
            c.watchRaised = false;
        }
    }
}

// A timed event was added for `when`: start the watch with the first one, or wake it when the event falls
// due before the one it sleeps for.
void TellWatch(Lock&, OSTime when)
{
    Cpu& c = *gCpu;
    if (c.virtualClock)
        return;
    if (!c.watchStarted) {
        pthread_attr_t attr;
        pthread_attr_init(&attr);
        pthread_attr_setstacksize(&attr, 64 * 1024);
        pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
        pthread_t host;
        if (pthread_create(&host, &attr, WatchClock, nullptr) != 0)
            SubFatal("cannot start the clock watch");
        pthread_attr_destroy(&attr);
        c.watchStarted = true;
    } else if (c.watchWake < 0 || when < c.watchWake) {
        c.watchCv.notify_one();
    }
}

} // namespace

void RefreshAttention()
{
    Cpu& c = *gCpu;
    // A run told to end keeps every SDK call on its locked path, where Enter ends it.
    bool due = !c.pending.empty() || SubExitRequested();
    if (!due && !c.timed.empty()) {
        OSTime next = c.timed.begin()->first.first;
        due = next <= (c.virtualClock ? c.virtualNow : RealNow());
    }
    gAttention.store(due, std::memory_order_relaxed);
}

Cpu& C()
{
    if (!gCpu) {
        // Never destroyed: parked host threads may still hold references while the process exits.
        gCpu = SubHostNew<Cpu>();
        gStart = std::chrono::steady_clock::now();
        gCpu->virtualClock = SubConfig().virtualClock;
        if (IsProcessMainThread()) {
            Thread* t = SubHostNew<Thread>();
            t->id = gCpu->nextId++;
            t->record = &gMainRecord;
            gMainRecord.id = t->id;
            gMainRecord.state = OS_THREAD_STATE_RUNNING;
            gMainRecord.priority = gMainRecord.base = 16;
            gCpu->threads[t->id] = t;
            tSelf = t;
            t->runningSlot = &tRunning;
            gCpu->SetCurrent(t);
            SubPinConsoleThread();
        }
    }
    return *gCpu;
}

Thread* Self() { return tSelf; }

void SetSelf(Lock&, Thread* t)
{
    tSelf = t;
    t->runningSlot = &tRunning;
    tRunning = gCpu->published == t ? t : nullptr;
}

void Cpu::Publish()
{
    Thread* now = inInterrupt ? nullptr : current;
    if (now == published)
        return;
    if (published && published->runningSlot)
        *published->runningSlot = nullptr;
    if (now && now->runningSlot)
        *now->runningSlot = now;
    published = now;
}

Thread* Find(const OSThread* record)
{
    if (!record || record->id == 0)
        return nullptr;
    auto it = C().threads.find(record->id);
    return it != C().threads.end() && it->second->record == record ? it->second : nullptr;
}

OSTime Now(Lock&)
{
    Cpu& c = *gCpu;
    return c.virtualClock ? c.virtualNow : RealNow();
}

bool Deliver(Lock& lk)
{
    Cpu& c = *gCpu;
    CollectDue(lk);
    bool any = false;
    while (!c.pending.empty()) {
        Pending p = std::move(c.pending.front());
        c.pending.pop_front();
        if (p.event) {
            if (!c.live.count(p.event))
                continue;          // removed after it fell due
            if (!c.timedAt.count(p.event))
                c.live.erase(p.event);   // one-shot: this is its only run
        }
        c.SetInInterrupt(true);
        c.handlerIntEnabled = false;
        lk.unlock();
        p.handler();
        lk.lock();
        c.SetInInterrupt(false);
        any = true;
        CollectDue(lk);
    }
    return any;
}

void Enter(Lock& lk)
{
    Cpu& c = C();
    Thread* self = tSelf;
    if (c.inInterrupt || !self || c.current != self || !self->intEnabled)
        return;
    // The power switch, at the first SDK call of the running thread once the run is told to end, so that a
    // thread that never lets the CPU idle (a long load) cannot keep the run going. Not while the caller
    // holds one of the substitute's own host locks besides this one: the end report and the card flush may
    // need it.
    if (SubExitRequested() && tHostSections == 1)
        ExitAtWait(lk);
    if (c.pending.empty() && (c.timed.empty() || NextDue() > Now(lk)))
        return;
    Deliver(lk);
    if (c.current != self)
        Dispatch(lk);   // a handler suspended the interrupted thread
    MaybePreempt(lk);
}

Thread* RequireRunning(Lock&, const char* call)
{
    Cpu& c = C();
    if (c.inInterrupt)
        SubFatal("%s: blocking call inside an interrupt handler", call);
    Thread* self = tSelf;
    if (!self)
        SubFatal("%s: called on a host thread that is not an OS thread", call);
    if (c.current != self)
        SubFatal("%s: called by thread %u that does not hold the CPU", call, self->id);
    return self;
}

bool Runnable(const Thread* t) { return !t->ended && t->suspend == 0 && !t->waitQueue; }

void MakeReady(Lock&, Thread* t)
{
    Cpu& c = *gCpu;
    if (t->inReady || t == c.current || !Runnable(t))
        return;
    c.ready[t->prio].push_back(t);
    t->inReady = true;
    t->record->state = OS_THREAD_STATE_READY;
}

void RemoveReady(Lock&, Thread* t)
{
    Cpu& c = *gCpu;
    if (!t->inReady)
        return;
    auto& q = c.ready[t->prio];
    for (auto it = q.begin(); it != q.end(); ++it)
        if (*it == t) {
            q.erase(it);
            break;
        }
    t->inReady = false;
}

static Thread* BestReady()
{
    for (auto& q : gCpu->ready)
        if (!q.empty())
            return q.front();
    return nullptr;
}

void MaybePreempt(Lock& lk)
{
    Cpu& c = *gCpu;
    Thread* self = tSelf;
    if (c.inInterrupt || !self || c.current != self)
        return;
    Thread* best = BestReady();
    if (best && best->prio < self->prio) {
        c.SetCurrent(nullptr);
        MakeReady(lk, self);
        Dispatch(lk);
    }
}

void Dispatch(Lock& lk)
{
    Cpu& c = *gCpu;
    Thread* self = tSelf;
    if (c.current == self)
        c.SetCurrent(nullptr);
    if (Thread* best = BestReady()) {
        RemoveReady(lk, best);
        c.SetCurrent(best);
        best->record->state = OS_THREAD_STATE_RUNNING;
    } else {
        RunIdle(lk);
    }
    if (self->ended)
        return;   // an ending thread only hands the CPU over
    AwaitTurn(lk, self);
    self->record->state = OS_THREAD_STATE_RUNNING;
}

void GiveTurn(Thread* t)
{
    // The calling host thread is not waiting: it runs this.
    if (t == tSelf)
        return;
    if (t->turn.exchange(kTurnGiven, std::memory_order_acq_rel) == kTurnAsleep)
        Futex(&t->turn, FUTEX_WAKE_PRIVATE, 1);
}

void AwaitTurn(std::unique_lock<std::mutex>& lk, Thread* self)
{
    Cpu& c = *gCpu;
    // A turn word set by a hand-over that was taken back before this thread ran only costs a round here:
    // `current` decides, read under the lock.
    while (c.current != self) {
        lk.unlock();
        WaitForTurnWord(self);
        LockSoon(lk);
    }
    // Handed over before it first waited (a new thread), it finds its word set: nothing else can set it
    // while it holds the CPU and the lock.
    self->turn.store(kTurnIdle, std::memory_order_relaxed);
}

void Enqueue(Lock& lk, OSThreadQueue* queue, const char* what)
{
    Thread* self = RequireRunning(lk, what);
    self->waitQueue = queue;
    self->waitWhat = what;
    self->qnext = nullptr;
    self->qprev = static_cast<Thread*>(queue->tail);
    if (queue->tail)
        static_cast<Thread*>(queue->tail)->qnext = self;
    else
        queue->head = self;
    queue->tail = self;
    self->record->state = OS_THREAD_STATE_WAITING;
}

void SleepOn(Lock& lk, OSThreadQueue* queue, const char* what)
{
    Enqueue(lk, queue, what);
    Dispatch(lk);
}

static void Unqueue(Thread* t)
{
    OSThreadQueue* q = t->waitQueue;
    if (!q)
        return;
    if (t->qprev) t->qprev->qnext = t->qnext; else q->head = t->qnext;
    if (t->qnext) t->qnext->qprev = t->qprev; else q->tail = t->qprev;
    t->qnext = t->qprev = nullptr;
    t->waitQueue = nullptr;
    t->waitWhat = nullptr;
}

void WakeAll(Lock& lk, OSThreadQueue* queue)
{
    if (queue->head && gCpu->virtualClock)
        gCpu->lastProgress = gCpu->virtualNow;   // the deadlock watch's sign of life
    while (queue->head) {
        Thread* t = static_cast<Thread*>(queue->head);
        Unqueue(t);
        MakeReady(lk, t);
    }
}

void CancelWait(Thread* t) { Unqueue(t); }

void RecomputePriority(Lock& lk, Thread* t)
{
    s32 p = t->base;
    for (OSMutex* m = t->held; m; m = m->next)
        for (Thread* w = static_cast<Thread*>(m->queue.head); w; w = w->qnext)
            if (w->prio < p)
                p = w->prio;
    if (p == t->prio)
        return;
    bool wasReady = t->inReady;
    RemoveReady(lk, t);
    t->prio = p;
    t->record->priority = p;
    if (wasReady)
        MakeReady(lk, t);
    // A thread whose priority rose while it waits for a mutex passes the boost on to that mutex's owner.
    if (t->waitMutex)
        if (Thread* owner = Find(t->waitMutex->thread))
            RecomputePriority(lk, owner);
}

u64 AddTimed(Lock& lk, OSTime when, OSTime period, std::function<void()> handler)
{
    Cpu& c = *gCpu;
    u64 id = c.nextEvent++;
    c.timed.emplace(std::make_pair(when, id), Timed{period, std::move(handler)});
    c.timedAt[id] = when;
    c.live.insert(id);
    NoteLongEvent(when, Now(lk));
    c.cv.notify_all();   // an idle runner may have to wake earlier
    TellWatch(lk, when);
    return id;
}

void RemoveTimed(Lock&, u64 id)
{
    Cpu& c = *gCpu;
    auto it = c.timedAt.find(id);
    if (it != c.timedAt.end()) {
        c.timed.erase(std::make_pair(it->second, id));
        c.timedAt.erase(it);
        if (c.watchRaised)
            c.watchCv.notify_one();
    }
    c.live.erase(id);
}

void Exit(int code)
{
    SubFlushCards();
    SubAudioEndWav();
    // A run whose output was lost did not succeed, whatever it asked for.
    if (std::fflush(stdout) != 0 && code == 0)
        code = 1;
    std::fflush(stderr);
    _exit(code);
}

void ExitAtWait(Lock& lk)
{
    SubRunEndReport(Now(lk));
    Exit(SubExitCode());
}

} // namespace sub

using namespace sub;

SubHostSection::SubHostSection()  { ++tHostSections; }
SubHostSection::~SubHostSection() { --tHostSections; }

void SubRaiseAttention() { gAttention.store(true, std::memory_order_relaxed); }

bool SubEngineHeapAllowed() { return tSelf != nullptr && tHostSections == 0; }

void SubPostInterrupt(std::function<void()> handler)
{
    Cpu& c = C();
    Lock lk(c.m);
    c.pending.push_back(Pending{0, std::move(handler)});
    c.cv.notify_all();
    Enter(lk);
}

u64 SubAddTimedEvent(OSTime when, OSTime period, std::function<void()> handler)
{
    Cpu& c = C();
    Lock lk(c.m);
    return AddTimed(lk, when, period, std::move(handler));
}

void SubRemoveTimedEvent(u64 id)
{
    Cpu& c = C();
    Lock lk(c.m);
    RemoveTimed(lk, id);
}

void SubDropTimedEvents()
{
    Cpu& c = C();
    Lock lk(c.m);
    c.timed.clear();
    c.timedAt.clear();
    c.live.clear();
    c.pending.clear();
    c.lastProgress = c.virtualNow;
    c.hopeUntil = 0;
    if (c.watchRaised)
        c.watchCv.notify_one();
}

void SubNoteRetry()
{
    Cpu& c = C();
    Lock lk(c.m);
    if (c.virtualClock)
        c.lastProgress = c.virtualNow;
}

void SubNameThread(const OSThread* thread, const char* name)
{
    Cpu& c = C();
    Lock lk(c.m);
    if (Thread* t = Find(thread))
        t->name = name ? name : "";
}

bool SubInInterrupt()
{
    Cpu& c = C();
    Lock lk(c.m);
    return c.inInterrupt;
}

void SubAdvanceTime(OSTime ticks)
{
    Cpu& c = C();
    Lock lk(c.m);
    if (!c.virtualClock)
        SubFatal("SubAdvanceTime needs the virtual clock");
    OSTime target = c.virtualNow + ticks;
    // Step through the events in between so that each runs at its own time.
    while (!c.timed.empty() && c.timed.begin()->first.first <= target) {
        c.virtualNow = c.timed.begin()->first.first;
        CollectDue(lk);
        Thread* self = Self();
        if (!c.inInterrupt && self && c.current == self && self->intEnabled) {
            Deliver(lk);
            MaybePreempt(lk);
        }
    }
    c.virtualNow = target;
    Enter(lk);
}

bool SubIsVirtualClock() { return C().virtualClock; }

namespace {

// The locked paths, out of line so that the fast paths stay small leaf functions.

[[gnu::noinline]] OSTime GetTimeLocked()
{
    Cpu& c = C();
    Lock lk(c.m);
    Enter(lk);
    return Now(lk);
}

// Sets the interrupt state of the calling thread, or of the running handler, and answers the previous one.
// Enabling them on a thread delivers what is pending.
[[gnu::noinline]] BOOL SetInterruptsLocked(bool enabled, const char* call)
{
    Cpu& c = C();
    Lock lk(c.m);
    if (c.inInterrupt) {
        // Handlers run with interrupts disabled; re-enabling them inside a handler delivers nothing early.
        BOOL prev = c.handlerIntEnabled;
        c.handlerIntEnabled = enabled;
        return prev;
    }
    Thread* self = Self();
    if (!self)
        SubFatal("%s on a host thread that is not an OS thread", call);
    BOOL prev = self->intEnabled;
    self->intEnabled = enabled;
    if (enabled)
        Enter(lk);
    return prev;
}

[[gnu::noinline]] void EnterLocked()
{
    Lock lk(gCpu->m);
    Enter(lk);
}

} // namespace

OSTime OSGetTime()
{
    if (Thread* self = Running())
        if (!MustEnter(self))
            return gCpu->virtualClock ? gCpu->virtualNow : RealNow();
    return GetTimeLocked();
}

OSTick OSGetTick() { return OSTick(OSGetTime()); }

void OSInit() { C(); }

BOOL OSDisableInterrupts()
{
    if (Thread* self = Running()) {
        BOOL prev = self->intEnabled;
        self->intEnabled = false;
        return prev;
    }
    return SetInterruptsLocked(false, "OSDisableInterrupts");
}

BOOL OSRestoreInterrupts(BOOL level)
{
    if (Thread* self = Running()) {
        BOOL prev = self->intEnabled;
        self->intEnabled = level != 0;
        if (MustEnter(self))
            EnterLocked();
        return prev;
    }
    return SetInterruptsLocked(level != 0, "OSRestoreInterrupts");
}

BOOL OSEnableInterrupts() { return OSRestoreInterrupts(TRUE); }

bool SubCpuHeldQuietly() { return Running() != nullptr && !gAttention.load(std::memory_order_relaxed); }

void OSWaitForInterrupt()
{
    Cpu& c = C();
    Lock lk(c.m);
    Thread* self = RequireRunning(lk, "OSWaitForInterrupt");
    if (!self->intEnabled)
        SubFatal("OSWaitForInterrupt with interrupts disabled would never return");
    self->inWfi = true;
    for (;;) {
        if (SubExitRequested())
            ExitAtWait(lk);
        if (Deliver(lk))
            break;
        AwaitNextEvent(lk);
    }
    self->inWfi = false;
    MaybePreempt(lk);
}
