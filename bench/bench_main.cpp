// The benchmark program: sets up the console substitute and MainHeap as the engine's start-up does, runs
// the benchmarks and ends with one table of the measured pairs.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <unistd.h>

#include "bench.h"
#include "memory/e_heap.h"
#include "sdk_memory.h"
#include "sdk_os.h"
#include "sub_host.h"

namespace {

// One row of the closing table: the two benchmarks "<name>/engine" and "<name>/reference".
struct Pair {
    // Finalize appends "/engine" and "/reference" to this and looks both up, so it has to match
    // the names given to the registered benchmarks. A mismatch raises no error: the row is simply
    // left out.
    const char* name;
    const char* work;
    const char* reference;
    double      maxRatio;        // the target: engine time / reference time at most this
};

// Rows print in this order, whatever order the benchmarks ran in. A row appears only when both
// halves ran and gave a rate, so a filtered run prints a shorter table.
const Pair kPairs[] = {
    {"alloc32",   "32-byte alloc + free through operator new (small-object pool)", "glibc malloc/free", 1.0},
    {"mixed",     "mixed alloc/free, 8-256 B (80%) and 256 B-64 KiB (20%), ~10k live", "glibc malloc/free", 1.5},
    {"crc32",     "CRC-32 of 64 KiB", "zlib crc32", 1.0},
    {"format",    "ESnprintf(\"%d %s %08.3f %x\")", "snprintf", 1.0},
    {"hashtable", "EHashTable insert + find, 100k integer keys", "std::unordered_map", 2.0},
    {"graph",     "storable graph of 10k small objects: read", "its own write", 2.0},
    {"mix",       "the mixer's 5 ms frame of 64 ADPCM voices: decode, rate conversion, pan (well under 250 us)",
     "summing 64 prepared 16-bit buffers", 200.0},
    {"skinpage",  "skin compositor: a 128 x 128 page, base, tattoo and three clothing layers, mask merged", "plain loops over 32-bit words", 1.25},
    {"uiframe",   "UI host frame: 60 update and 32 render callbacks through delegates, 200 names read through the handler list (at most 0.1 ms)",
     "std::function calls and std::unordered_map reads", 3.0},
    {"jotrender", "vector-UI player: the rendering walk of 500 instances (250 sprites holding a shape) to counting callbacks (well under 1 ms)",
     "a plain loop making the same callback calls with the same concatenations", 2.0},
    // The pose is a small share of a person's frame: the time budget below is the target that counts.
    {"kinframe",  "eight people's character work a frame: controller frame with the instance placed from the pose, a frozen twenty-part body to a recorded list",
     "their pose evaluation alone", 100.0},
    {"jotinterpreter", "vector-UI player: a frame script counting to 1000 with compact pushes, Add2, Less2 and If",
     "a plain switch loop over the same stream bytes on native integers", 2.0},
    {"uishapes", "UI host: a front-end screen of 40 shapes, 10 bitmaps, 20 marked-up text fields and a mask updated and drawn into the render-command recorder (under 1 ms)",
     "the same triangles and state calls written straight into the recorder", 5.0},
    {"credits", "credits box: a frame of the roll, twenty visible marked-up lines laid out and drawn (at most 0.5 ms)",
     "drawing the same twenty lines laid out once", 5.0},
};

// A row of the closing table measured against a time budget instead of a reference.
struct Budget {
    // The full registered name, looked up as it stands, unlike the prefix in Pair. This lets the
    // engine half of a pair, such as "credits/engine", have a row here as well.
    const char* name;
    const char* work;
    double      maxMilliseconds;
};

const Budget kBudgets[] = {
    {"kinframe/engine", "eight people's character work a frame (the pair above), on one core", 2.0},
    {"credits/engine", "a frame of the credits box (the pair above), on one core", 0.5},
    {"hud/two-player", "a frame of the two-player live HUD: the UI host, the 2D HUD host and its fourteen panels, six queued actions a player, the fill bars moving, both context menus open (no rasteriser), on one core", 1.0},
    {"hud/game-day", "the same HUD in the recorded game day: the UI host's update and drawing a frame while both players use their panels, cursors and interaction menus (median frame, no pixel pipeline), on one core", 1.0},
    {"raster/frame", "pixel pipeline: a 640 x 512 frame of rectangles and lit strips, display copy included", 20.0},
    {"game/frame", "the game headless on the virtual clock, sample disc: host time a frame (the sample lot)", 0.5},
    {"lot/engine", "a frame of the sample lot in live play, the engine's share of drawing it (scene walk, culling, render and display lists)", 1.0},
    {"lot/raster", "a frame of the sample lot in live play, the rasteriser's share of drawing it (pixel pipeline, display copy included), all host threads", 1.5},
    {"lot/raster/1", "the same, the pixel pipeline on one host thread", 4.0},
    {"lot/frame", "a whole frame of the sample lot in live play, raster on (update, simulation, drawing, pixel pipeline), all host threads", 8.0},
    {"lot/frame/1", "the same, the pixel pipeline on one host thread", 8.0},
};

// What is kept of one benchmark. The pairs are judged by the rate and the budgets by the time, so
// a benchmark that reports no rate can still fill a budget row.
struct Figure {
    // Stays 0 when the run carries neither rate counter; Finalize takes that as nothing to
    // compare.
    double perSecond = 0;        // items or bytes a second
    bool   bytes = false;
    double seconds = 0;          // real time an iteration
};

// Prints what the console reporter prints, keeps each benchmark's median (or its only run) and closes with
// the table of pairs.
class PairReporter : public benchmark::ConsoleReporter {
public:
    // Colours only on a terminal, so that a saved report reads cleanly.
    PairReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_ColorTabular : OO_Tabular) {}

    // The library calls this during the run, with one batch of results at a time. Nothing is
    // compared here, because the other half of a pair may not have run yet.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            // With repetitions the library adds aggregate runs after the single ones; only the
            // median is kept, so one disturbed repetition does not decide a verdict.
            bool median = run.run_type == Run::RT_Aggregate && run.aggregate_name == "median";
            // A benchmark run once has no aggregates, so its only run counts. Runs that belong to
            // a repeated set fail this test and are skipped.
            bool single = run.run_type == Run::RT_Iteration && run.repetitions <= 1;
            if (!median && !single)
                continue;
            Figure f;
            // Both counters already hold rates when they get here. Bytes win if a benchmark sets
            // both, and the flag makes Describe print MB/s.
            if (auto it = run.counters.find("bytes_per_second"); it != run.counters.end()) {
                f.perSecond = it->second.value;
                f.bytes = true;
            } else if (auto it = run.counters.find("items_per_second"); it != run.counters.end()) {
                f.perSecond = it->second.value;
            }
            // The adjusted time is per iteration in the benchmark's own unit, and the multiplier
            // is that unit's count in a second: 12 ms becomes 12 / 1000 = 0.012 s.
            f.seconds = run.GetAdjustedRealTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            // The function name leaves out the "_median" suffix of the printed name, so a median
            // and a single run land under the same key. A later result with the same name replaces
            // the earlier one.
            mFigures[run.run_name.function_name] = f;
        }
    }

    // Runs once, after the last benchmark, when mFigures is complete. The rows are written as a
    // Markdown table.
    void Finalize() override
    {
        ConsoleReporter::Finalize();
        std::printf("\n| work | engine | reference | ratio (time) | target |\n|---|---|---|---|---|\n");
        for (const Pair& pair : kPairs) {
            auto engine = mFigures.find(std::string(pair.name) + "/engine");
            auto reference = mFigures.find(std::string(pair.name) + "/reference");
            // Besides skipping halves that did not run, this keeps zero rates out of the divisions
            // below and in Describe.
            if (engine == mFigures.end() || reference == mFigures.end() || engine->second.perSecond <= 0 ||
                reference->second.perSecond <= 0)
                continue;
            // Rates are the inverse of times, so the reference goes on top to give engine time
            // over reference time. With the engine at 50 million items a second (20 ns) and the
            // reference at 40 million (25 ns), the ratio is 40 / 50 = 0.80. The verdict uses the
            // unrounded value: 1.004 prints as 1.00 and still misses a target of 1.0.
            double ratio = reference->second.perSecond / engine->second.perSecond;
            std::printf("| %s | %s | %s %s | %.2f | %s at most %.2f |\n", pair.work,
                        Describe(engine->second).c_str(), pair.reference, Describe(reference->second).c_str(),
                        ratio, ratio <= pair.maxRatio ? "met:" : "MISSED:", pair.maxRatio);
        }
        // These rows share the table's five columns, with a dash where a pair has its ratio.
        for (const Budget& budget : kBudgets) {
            auto it = mFigures.find(budget.name);
            if (it == mFigures.end() || it->second.seconds <= 0)
                continue;
            const double ms = it->second.seconds * 1e3;
            std::printf("| %s | %.2f ms | a time budget | - | %s at most %.1f ms |\n", budget.work, ms,
                        ms <= budget.maxMilliseconds ? "met:" : "MISSED:", budget.maxMilliseconds);
        }
        // Where each frame benchmark's time goes.
        const std::vector<std::string> profiles = bench::ProfileLines();
        // The heading is printed only if a benchmark left a line through NoteProfile during the
        // run.
        if (!profiles.empty())
            std::printf("\nProfiles (the five functions that take the most of a frame's CPU time):\n");
        for (const std::string& line : profiles)
            std::printf("  %s\n", line.c_str());
        std::fflush(stdout);
    }

private:
    // Rates in bytes use MB of 1,000,000 bytes; the others are turned into time per item, so 50
    // million a second reads "20.0 ns". The caller must have ruled out a zero rate.
    static std::string Describe(const Figure& f)
    {
        char text[64];
        if (f.bytes)
            std::snprintf(text, sizeof text, "%.0f MB/s", f.perSecond / 1e6);
        else
            std::snprintf(text, sizeof text, "%.1f ns", 1e9 / f.perSecond);
        return text;
    }

    std::map<std::string, Figure> mFigures;
};

} // namespace

int main(int argc, char** argv)
{
    bench::NoteStartCores();
    // Room for the mixed workload's live set (about 65 MB) beside everything else.
    SubConfig().arenaBytes = 160u << 20;
    OSInit();
    u8* lo = static_cast<u8*>(OSGetArenaLo());
    u8* hi = static_cast<u8*>(OSGetArenaHi());
    // Raising the arena's low end to its high end leaves the arena empty, so nothing else can be
    // handed the memory MainHeap is about to own. Both ends must be read before this.
    OSSetArenaLo(hi);
    EHeap::GetMainHeap()->AddMemory(lo, u32(hi - lo));
    EHeap::InitSmallObjectAllocator();

    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv, so whatever is left is a mistyped or
    // unknown option and ends the program before anything is measured.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    PairReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    // The engine's figures hold only while MainHeap served everything.
    if (u32 fallbacks = EHeapHostFallbackCount()) {
        // The table has already been printed by now, so the message and the exit status of 1 are
        // what mark its figures as void.
        std::printf("MainHeap ran out %u times: the engine's allocation figures are not valid\n", fallbacks);
        return 1;
    }
    // A missed target shows only in the table and does not change the exit status.
    return 0;
}
