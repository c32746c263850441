// The pixel pipeline's host threads (see sub_rasterthreads.h). The pool's threads are plain host threads:
// no OS thread of the console runs on them, and what they run touches only pixels and texels.
#include "sub_rasterthreads.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "sdk_raster.h"
#include "sub_hostcores.h"
#include "sub_internal.h"

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define SUB_PAUSE() _mm_pause()
#else
#define SUB_PAUSE() ((void)0)
#endif

namespace {

// How long the calling thread polls for the pool's last tasks before it sleeps: a band job's tasks usually
// end within microseconds of one another, where a wake costs more than the poll. The bound is time, not a
// count of pauses (a pause takes from a few to over a hundred cycles from one CPU to the next), and short.
// The pool's threads never poll for the next job: all of them would poll at once, between every two draws,
// doing nothing for much of a frame on processors the rest of the game and the host's other programs need.
constexpr auto kPoll = std::chrono::microseconds(20);

// Polls until `ready` answers true or the poll's time is up; true when it became ready.
template <typename Ready> bool Poll(Ready ready)
{
    const auto end = std::chrono::steady_clock::now() + kPoll;
    for (;;) {
        for (u32 i = 0; i < 32; ++i) {
            if (ready())
                return true;
            SUB_PAUSE();
        }
        if (std::chrono::steady_clock::now() >= end)
            return ready();
    }
}

struct BandJob {
    void (*task)(u32, void*) = nullptr;
    void* context = nullptr;
    u32   tasks = 0;
};

struct Pool {
    std::mutex              m;
    std::condition_variable wake, idle;
    std::atomic<u32>        generation{0};   // a new job each time it changes
    BandJob                     job;             // under m
    u32                     active = 0;      // pool threads inside a job, under m
    u32                     seats = 0;       // pool threads the job may take (the thread count less the caller)
    u32                     joined = 0;      // pool threads that took a seat, under m
    std::atomic<u32>        next{0};         // the next task to take
    std::atomic<u32>        done{0};         // tasks finished
    std::vector<std::thread*> threads;
    std::mutex              callLock;        // one job at a time
    std::atomic<u32>        requested{0};    // SubRasterSetThreads; 0: the process's processors
    // The offered work (SubRasterOffer), under m.
    bool (*take)(void*) = nullptr;
    void*                   offered = nullptr;
    u32                     offers = 0;      // a new offer each time it changes
    u32                     offerSeats = 0;  // pool threads (by their number) that take the offered work
    u32                     sleeping = 0;    // pool threads waiting on `wake`
    std::atomic<u32>        pieces{0};       // offered pieces ended
    std::atomic<bool>       finishing{false};   // a caller sleeps on `pieces`
};

Pool& Bands()
{
    static Pool* pool = SubHostNew<Pool>();
    return *pool;
}

std::atomic<u64> gWaitNanos{0};

// Takes tasks of `job` until none is left.
void TakeTasks(Pool& p, const BandJob& job)
{
    for (;;) {
        const u32 i = p.next.fetch_add(1, std::memory_order_relaxed);
        if (i >= job.tasks)
            return;
        job.task(i, job.context);
        if (p.done.fetch_add(1, std::memory_order_acq_rel) + 1 == job.tasks)
            p.done.notify_all();
    }
}

// Takes offered pieces until none is free, telling a finishing caller of each one ended.
void TakeOffered(Pool& p, bool (*take)(void*), void* context)
{
    while (take(context)) {
        p.pieces.fetch_add(1, std::memory_order_seq_cst);
        if (p.finishing.load(std::memory_order_seq_cst))
            p.pieces.notify_all();
    }
}

void Worker(Pool& p, u32 number)
{
    SubPinHelperThread();
    u32 seen = p.generation.load(std::memory_order_acquire);
    u32 seenOffer = 0;
    for (;;) {
        BandJob job;
        {
            std::unique_lock<std::mutex> lk(p.m);
            ++p.sleeping;
            p.wake.wait(lk, [&] {
                return p.generation.load(std::memory_order_relaxed) != seen ||
                       (p.offers != seenOffer && number < p.offerSeats);
            });
            --p.sleeping;
            if (p.generation.load(std::memory_order_relaxed) == seen) {
                // Offered work: an offer made while this thread takes pieces brings it back here at once.
                seenOffer = p.offers;
                const auto take = p.take;
                void* const context = p.offered;
                lk.unlock();
                TakeOffered(p, take, context);
                continue;
            }
            seen = p.generation.load(std::memory_order_relaxed);
            // A pool grown for more threads than this job's leaves the others asleep.
            if (p.joined >= p.seats)
                continue;
            ++p.joined;
            job = p.job;
            ++p.active;
        }
        TakeTasks(p, job);
        std::lock_guard<std::mutex> lk(p.m);
        if (--p.active == 0)
            p.idle.notify_all();
    }
}

u32 ResolveThreadCount(u32 requested)
{
    if (requested)
        return std::min(requested, kSubRasterMaxThreads);
    // The processors the process may run on, not the host's: under `taskset -c 5` the host's eight would be
    // eight threads taking turns on one processor.
    const u32 host = SubProcessCoreCount();
    return std::clamp(host, 1u, kSubRasterMaxThreads);
}

// Starts pool threads until `wanted` threads (the caller counted) can work.
void Grow(Pool& p, u32 wanted)
{
    SubHostSection host;   // the threads' own blocks come from the host allocator
    while (p.threads.size() + 1 < wanted) {
        const u32 number = u32(p.threads.size());
        p.threads.push_back(new std::thread([&p, number] { Worker(p, number); }));
    }
}

} // namespace

void SubRasterSetThreads(u32 threads) { Bands().requested.store(std::min(threads, kSubRasterMaxThreads)); }

u32 SubRasterThreads() { return ResolveThreadCount(Bands().requested.load()); }

u32 SubRasterPiecesTakenByPool() { return Bands().pieces.load(std::memory_order_acquire); }

u64 SubRasterWaitNanos() { return gWaitNanos.load(std::memory_order_relaxed); }

namespace {

// Adds the time since `start` to the pool's waits.
void AddWait(std::chrono::steady_clock::time_point start)
{
    const auto waited = std::chrono::steady_clock::now() - start;
    gWaitNanos.fetch_add(u64(std::chrono::duration_cast<std::chrono::nanoseconds>(waited).count()),
                         std::memory_order_relaxed);
}

} // namespace

void SubRasterOffer(bool (*take)(void* context), void* context)
{
    Pool& p = Bands();
    const u32 threads = SubRasterThreads();
    if (threads <= 1)
        return;
    Grow(p, threads);
    std::lock_guard<std::mutex> lk(p.m);
    p.take = take, p.offered = context;
    p.offerSeats = threads - 1;
    ++p.offers;
    if (p.sleeping)
        p.wake.notify_all();
}

void SubRasterFinishOffered(bool (*take)(void* context), bool (*finished)(void* context), void* context)
{
    Pool& p = Bands();
    for (;;) {
        while (take(context)) {
        }
        if (finished(context))
            return;
        // The pool's threads hold the pieces left: the caller waits for one to end, then looks again.
        const u32 seen = p.pieces.load(std::memory_order_seq_cst);
        const auto moved = [&] { return p.pieces.load(std::memory_order_seq_cst) != seen || finished(context); };
        if (Poll(moved))
            continue;   // the poll is CPU time of this thread, counted as such
        const auto start = std::chrono::steady_clock::now();
        p.finishing.store(true, std::memory_order_seq_cst);
        while (!moved())
            p.pieces.wait(seen, std::memory_order_seq_cst);
        p.finishing.store(false, std::memory_order_relaxed);
        AddWait(start);
    }
}

void SubRasterParallel(u32 tasks, void (*task)(u32 index, void* context), void* context)
{
    Pool& p = Bands();
    const u32 threads = SubRasterThreads();
    if (threads <= 1 || tasks <= 1) {
        for (u32 i = 0; i < tasks; ++i)
            task(i, context);
        return;
    }
    std::lock_guard<std::mutex> call(p.callLock);
    Grow(p, threads);
    const BandJob job{task, context, tasks};
    {
        std::unique_lock<std::mutex> lk(p.m);
        // A thread still inside the last job (it found no task left) leaves it before the counters restart.
        p.idle.wait(lk, [&] { return p.active == 0; });
        p.job = job;
        p.seats = threads - 1;
        p.joined = 0;
        p.next.store(0, std::memory_order_relaxed);
        p.done.store(0, std::memory_order_relaxed);
        p.generation.fetch_add(1, std::memory_order_release);
    }
    // As many as the job seats.
    for (u32 i = 0; i + 1 < threads; ++i)
        p.wake.notify_one();
    TakeTasks(p, job);
    // The pool's threads finish the tasks they took.
    if (Poll([&] { return p.done.load(std::memory_order_acquire) == tasks; }))
        return;   // the poll is CPU time of this thread, counted as such
    const auto start = std::chrono::steady_clock::now();
    u32 done = p.done.load(std::memory_order_acquire);
    while (done != tasks) {
        p.done.wait(done, std::memory_order_acquire);
        done = p.done.load(std::memory_order_acquire);
    }
    AddWait(start);
}
