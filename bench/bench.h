// The engine's hot paths measured beside what the host's own libraries do for the same work.
//
// Every measured pair is two benchmarks named "<pair>/engine" and "<pair>/reference", run in one process so
// that the machine's state is the same for both; the report at the end prints one row a pair with the ratio
// of engine time to reference time. The pairs and their target ratios are listed in bench_main.cpp.
//
// The engine side runs on the console substitute's main OS thread with MainHeap and the small-object pools
// set up as at start-up. Host-side helpers of the benchmarks allocate with malloc (never operator new, which
// goes to MainHeap), so that the engine's heaps serve only the work being measured.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

namespace bench {

// A standard-library allocator over malloc and free: the host reference containers and the benchmarks' own
// bookkeeping use it, so that they neither use nor disturb the engine's heaps.
template <typename T> struct MallocAllocator {
    using value_type = T;
    MallocAllocator() = default;
    template <typename U> MallocAllocator(const MallocAllocator<U>&) {}
    T* allocate(std::size_t n)
    {
        if (void* p = std::malloc(n * sizeof(T)))
            return static_cast<T*>(p);
        throw std::bad_alloc();
    }
    void deallocate(T* p, std::size_t) { std::free(p); }
    template <typename U> bool operator==(const MallocAllocator<U>&) const { return true; }
};

// A small deterministic generator for the workloads (the same sequence on every run).
struct Random {
    unsigned long long state;
    explicit Random(unsigned long long seed) : state(seed) {}
    unsigned Next()
    {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return unsigned(state >> 33);
    }
    unsigned Below(unsigned n) { return unsigned((unsigned long long)Next() * n >> 31); }
};

// Runs the game program on the sample disc as `make run` would, headless on the virtual clock and started
// straight onto lot 1 (start-up movies skipped), for `frames` frames with the host options `extra` added; its
// output is thrown away. With `prefix` the game runs under
// that command (a profiler: its words come first, the game's after them). True when it ran and ended with
// status 0 (bench_game.cpp).
bool RunSampleLot(int frames, const std::vector<std::string>& extra, const std::vector<std::string>& prefix = {});

// Runs `words` (the first word looked up on the PATH) with its output in the file `output` (thrown away when
// empty); true when it ended with status 0. The program runs on the processors the bench was started with
// (NoteStartCores), not on the one the calling thread is pinned to.
bool RunProgram(const std::vector<std::string>& words, const std::string& output);

// Keeps the processors the bench process was started with: main calls it first, before the console's start
// pins its thread to one of them.
void NoteStartCores();
// Whether a program RunProgram starts may run on as many processors as the bench was started with; false,
// with what it found in `why`, when it may not (a child with one processor of several measures one pixel thread
// where it should measure all of them).
bool ChildHasStartCores(std::string* why);

// The profile of a frame benchmark: where the CPU time of the game's frames from `firstFrame` to `lastFrame`
// goes, as one line naming the five functions that take the most and their shares. With a profiler on the
// host (perf) the game runs under it twice, to each frame, and the first run's samples are taken from the
// second's, so that the start-up and the loading fall out; without one, the game's own frame-cost record of
// the frames says what share drawing, the pixel pipeline and the rest of the frame take. Empty when neither
// could run. `extra` are the game's host options, as for RunSampleLot (bench_profile.cpp).
std::string ProfileFrames(int firstFrame, int lastFrame, const std::vector<std::string>& extra);
// A run of the game to `frames` frames under the command `prefix` (empty: none) with the host options `more`
// added to its own; true when it ran and ended with status 0.
using GameRun = std::function<bool(int frames, const std::vector<std::string>& prefix,
                                   const std::vector<std::string>& more)>;
// RunSampleLot with the host options `extra`, as a GameRun.
GameRun     SampleLotRun(const std::vector<std::string>& extra);
// ProfileFrames of any run of the game. With `without` (the same run without some of its options), the line
// names the functions whose samples the options add: the same frames of `without` are taken away, function
// by function (without a profiler, the frame-cost record's shares of `run` as ProfileFrames gives them).
std::string ProfileRun(const GameRun& run, int firstFrame, int lastFrame, const GameRun* without = nullptr);
// Keeps a benchmark's profile line for the report's end, once per benchmark: true when `name` has none yet
// (the caller then makes one and hands it to NoteProfile).
bool WantsProfile(const std::string& name);
void NoteProfile(const std::string& name, const std::string& line);
// The lines kept, in the order the benchmarks ran: "<name>: <line>".
std::vector<std::string> ProfileLines();

} // namespace bench
