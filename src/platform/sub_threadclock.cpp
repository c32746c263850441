// The calling host thread's CPU time (SubThreadCpuNanos, sub_raster.h), read without a system call each time.
//
// The kernel's thread CPU clock is a system call (1.5 µs and more on a virtual machine), and the pixel pipeline
// reads it on entry to and exit from every draw and copy, over a thousand times a frame: it cost more than the
// engine's whole share of drawing. While a thread keeps its processor its CPU time runs at the rate of the
// monotonic clock, which is read in user space. So each thread opens a performance event on itself that counts
// nothing: the kernel rewrites the event's mapped page, moving its sequence number, each time it schedules the
// thread in. A reading takes the system clock once as an anchor; later readings add the monotonic time since the
// anchor as long as the sequence number has not moved. Once it has moved (the thread left its processor and came
// back, so the monotonic clock ran on without it), the next reading anchors again. An anchor is also renewed
// when a millisecond old, so that time the host takes from the thread without the kernel seeing it (a virtual
// processor held by the host) is out of the clock again within that time. Where the host refuses the event (no
// performance events, or none for this user), and for threads beyond the few that draw, every reading is the
// system call.
#include <linux/perf_event.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <ctime>

#include "sub_raster.h"

namespace {

constexpr u64 kAnchorNanos = 1000000;   // the longest an anchor is trusted
// Threads that may hold an event at once: the ones that draw. A console thread that ends is parked for good with
// its thread-locals, so a program that starts and ends many would otherwise hold a descriptor for each.
constexpr int kMostEvents = 16;

std::atomic<int> gEvents{0};

u64 Nanos(clockid_t clock)
{
    timespec now{};
    clock_gettime(clock, &now);
    return u64(now.tv_sec) * 1000000000u + u64(now.tv_nsec);
}

class ThreadCpuClock {
public:
    ThreadCpuClock() = default;
    ThreadCpuClock(const ThreadCpuClock&) = delete;
    ThreadCpuClock& operator=(const ThreadCpuClock&) = delete;
    ~ThreadCpuClock()
    {
        if (!mPage)
            return;
        munmap(const_cast<perf_event_mmap_page*>(mPage), mPageBytes);
        close(mEvent);
        gEvents.fetch_sub(1, std::memory_order_relaxed);
    }

    u64 Read()
    {
        if (!mOpened)
            Open();
        if (!mPage)
            return Nanos(CLOCK_THREAD_CPUTIME_ID);
        const u32 before = Sequence();
        const u64 wall = Nanos(CLOCK_MONOTONIC);
        u64 now = 0;
        if (mAnchored && before == mAnchorSequence && Sequence() == before && wall - mAnchorWall < kAnchorNanos)
            now = mAnchorCpu + (wall - mAnchorWall);
        else
            now = Anchor();
        // A reading never goes back: one that ran ahead of the kernel's count (time the host took unseen) holds
        // the clock still until the count passes it.
        if (now < mLast)
            return mLast;
        mLast = now;
        return now;
    }

private:
    void Open()
    {
        mOpened = true;
        if (gEvents.fetch_add(1, std::memory_order_relaxed) >= kMostEvents) {
            gEvents.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
        perf_event_attr attr;
        std::memset(&attr, 0, sizeof attr);
        attr.size = sizeof attr;
        attr.type = PERF_TYPE_SOFTWARE;
        attr.config = PERF_COUNT_SW_DUMMY;
        attr.exclude_kernel = 1;
        attr.exclude_hv = 1;
        const long event = syscall(SYS_perf_event_open, &attr, 0, -1, -1, PERF_FLAG_FD_CLOEXEC);
        const long pageBytes = sysconf(_SC_PAGESIZE);
        void* page = event >= 0 && pageBytes > 0
                         ? mmap(nullptr, size_t(pageBytes), PROT_READ, MAP_SHARED, int(event), 0)
                         : MAP_FAILED;
        if (page == MAP_FAILED) {
            if (event >= 0)
                close(int(event));
            gEvents.fetch_sub(1, std::memory_order_relaxed);
            return;
        }
        mEvent = int(event);
        mPageBytes = size_t(pageBytes);
        mPage = static_cast<const volatile perf_event_mmap_page*>(page);
    }

    // The kernel writes the page only while this thread is off its processor (or around it, odd while it
    // writes): each read must come from memory, in the order written.
    u32 Sequence() const
    {
        std::atomic_signal_fence(std::memory_order_seq_cst);
        const u32 sequence = mPage->lock;
        std::atomic_signal_fence(std::memory_order_seq_cst);
        return sequence;
    }

    // Reads the kernel's count with the monotonic clock beside it, again if the thread left its processor
    // between the two.
    u64 Anchor()
    {
        for (;;) {
            const u32 before = Sequence();
            const u64 cpu = Nanos(CLOCK_THREAD_CPUTIME_ID);
            const u64 wall = Nanos(CLOCK_MONOTONIC);
            if (Sequence() != before)
                continue;
            mAnchored = true;
            mAnchorSequence = before;
            mAnchorCpu = cpu;
            mAnchorWall = wall;
            return cpu;
        }
    }

    const volatile perf_event_mmap_page* mPage = nullptr;
    size_t                               mPageBytes = 0;
    int                                  mEvent = -1;
    bool                                 mOpened = false, mAnchored = false;
    u32                                  mAnchorSequence = 0;
    u64                                  mAnchorCpu = 0, mAnchorWall = 0, mLast = 0;
};

thread_local ThreadCpuClock tClock;

} // namespace

u64 SubThreadCpuNanos() { return tClock.Read(); }
