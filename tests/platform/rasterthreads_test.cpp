#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <thread>
#include <vector>

#include "sdk_raster.h"
#include "sub_rasterthreads.h"

namespace rasterthreads_test {

struct ThreadsBack {
    ~ThreadsBack() { SubRasterSetThreads(0); }
};

struct Counts {
    std::vector<std::atomic<u32>> runs;
    explicit Counts(u32 tasks) : runs(tasks) {}
};

void CountRun(u32 index, void* context) { static_cast<Counts*>(context)->runs[index].fetch_add(1); }

// Every task of a job runs exactly once before the call returns, whatever the number of threads and of tasks
// (fewer tasks than threads, as many, many more), job after job.
TEST(RasterThreads, EveryTaskRunsOnceBeforeTheCallReturns)
{
    ThreadsBack back;
    for (const u32 threads : {1u, 2u, 4u, 8u}) {
        SubRasterSetThreads(threads);
        for (const u32 tasks : {0u, 1u, 2u, 3u, 8u, 64u, 1000u})
            for (int round = 0; round < 3; ++round) {
                Counts counts(tasks);
                SubRasterParallel(tasks, &CountRun, &counts);
                for (u32 i = 0; i < tasks; ++i)
                    ASSERT_EQ(counts.runs[i].load(), 1u) << threads << " threads, task " << i << " of " << tasks;
            }
    }
}

void Nothing(u32, void*) {}

f64 CpuSeconds(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return f64(t.tv_sec) + f64(t.tv_nsec) * 1e-9;
}

// The pool's threads sleep while no job is there: between jobs spaced a millisecond apart (a frame's large
// draws with the CPU's own work between them), they use a small part of that time, not all of it polling;
// and a pool grown for eight threads runs a job of four on four, the others left asleep. The CPU time of the
// process beyond this thread's own is the pool's (nothing else runs meanwhile). On a virtual machine a thread
// is charged the time its processor was taken away by the host, so one round can read high for reasons outside
// the process: the least of a few rounds is the pool's own cost, where polling threads read high in every round.
TEST(RasterThreads, WaitingThreadsSleepBetweenJobs)
{
    ThreadsBack back;
    SubRasterSetThreads(8);
    SubRasterParallel(8, &Nothing, nullptr);   // the pool grown to seven threads beside this one
    SubRasterSetThreads(4);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    constexpr int kJobs = 40, kRounds = 5;
    const auto gap = std::chrono::milliseconds(1);
    // Three pool threads take part, idle for at least kJobs gaps each.
    const f64 idle = 3.0 * kJobs * std::chrono::duration<f64>(gap).count();
    f64 least = 1e9;
    for (int round = 0; round < kRounds && least >= idle * 0.25; ++round) {
        const f64 processBefore = CpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        const f64 ownBefore = CpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        for (int i = 0; i < kJobs; ++i) {
            SubRasterParallel(8, &Nothing, nullptr);
            std::this_thread::sleep_for(gap);
        }
        const f64 pool = (CpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - processBefore) -
                         (CpuSeconds(CLOCK_THREAD_CPUTIME_ID) - ownBefore);
        std::printf("round %d: the pool's threads took %.1f ms of CPU in %.0f ms of their idle time\n", round,
                    pool * 1e3, idle * 1e3);
        least = std::min(least, pool);
    }
    EXPECT_LT(least, idle * 0.25) << "the pool's threads took at least " << least * 1e3 << " ms of CPU in "
                                  << idle * 1e3 << " ms of their idle time, in each of " << kRounds << " rounds";
}

// Offered work in pieces, each a counter to raise once; a piece takes a little while. Never freed, as the pool's
// threads may look at it again after it is finished.
struct Offered {
    std::vector<std::atomic<u32>> runs;
    std::atomic<u32>              next{0}, ended{0};
    explicit Offered(u32 pieces) : runs(pieces) {}
};

bool TakeOffered(void* context)
{
    Offered&  o = *static_cast<Offered*>(context);
    const u32 i = o.next.fetch_add(1);
    if (i >= o.runs.size())
        return false;
    const auto end = std::chrono::steady_clock::now() + std::chrono::microseconds(50);
    while (std::chrono::steady_clock::now() < end) {
    }
    o.runs[i].fetch_add(1);
    o.ended.fetch_add(1);
    return true;
}

bool AllEnded(void* context)
{
    const Offered& o = *static_cast<const Offered*>(context);
    return o.ended.load() == o.runs.size();
}

// Offered work is taken by the pool's threads while the caller does something else, and a finish returns only
// once every piece has ended, each run exactly once, whoever took it; with one thread the caller takes them all.
TEST(RasterThreads, OfferedPiecesRunOnceAndAFinishWaitsForTheLast)
{
    ThreadsBack back;
    // A pool thread may look for pieces after the finish: the work lives on.
    static Offered works[3] = {Offered(400), Offered(400), Offered(400)};
    for (u32 run = 0; run < 3; ++run) {
        const u32 threads = run == 0 ? 1 : run * 2;
        SCOPED_TRACE(threads);
        SubRasterSetThreads(threads);
        Offered&  work = works[run];
        const u32 poolBefore = SubRasterPiecesTakenByPool();
        SubRasterOffer(&TakeOffered, &work);
        if (threads > 1) {
            // The caller goes on with its own work: the pool's threads take pieces meanwhile.
            const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
            while (work.ended.load() == 0 && std::chrono::steady_clock::now() < end)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            EXPECT_GT(work.ended.load(), 0u) << "the pool took pieces before the finish";
        } else {
            EXPECT_EQ(work.ended.load(), 0u) << "no pool thread takes pieces";
        }
        SubRasterFinishOffered(&TakeOffered, &AllEnded, &work);
        EXPECT_EQ(work.ended.load(), 400u);
        for (u32 i = 0; i < 400; ++i)
            ASSERT_EQ(work.runs[i].load(), 1u) << "piece " << i;
        if (threads == 1) {
            EXPECT_EQ(SubRasterPiecesTakenByPool(), poolBefore);
        }
    }
}

} // namespace rasterthreads_test
