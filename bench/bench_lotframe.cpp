// Frames of the sample lot with the pixel pipeline on, as `make run` draws them: the engine's share of drawing
// (the scene walk, culling, building the render lists and playing them into display lists and draws), the
// rasteriser's share (the substitute's pixel pipeline: rasterising the draws and the display copy), and the
// whole frame (the game's update and simulation, its drawing, the pipeline and the rest), each on one host
// thread for the pipeline and on all of them (the host's processors, at most eight: the game's default). The
// game runs headless on the virtual clock, started straight onto lot 1, and writes its frame-cost record
// (--frame-costs: the drawing thread's CPU time plus its waits for the pipeline's other threads, so other
// processes and the thread's other waits stay out). Each figure is the median frame of live play on the lot
// (main machine state 13) once it has settled: a frame the machine disturbed (caches emptied by another
// process) stays an outlier. Each is a time a frame against a budget, not a pair; bench_main.cpp prints them
// below the pairs. One run of the game gives the three figures of its thread count: each benchmark takes the
// figure a run made for it when another benchmark ran the game, and runs the game itself otherwise. Each
// benchmark ends with its profile line (bench_profile.cpp).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "bench.h"
#include "sample_input.h"
#include "tree_paths.h"

namespace bench_lotframe {

// Live play starts near frame 527 and opens with the lot's arrival shot (the loading screen, the camera's flight
// over the house, its hold and the hand-over); the frames measured are the player's view after it.
constexpr int kShot = int(sampledisc::kArrivalShotFrames);
constexpr int kLiveState = 13;               // the main machine's state in live play
constexpr int kFrames = 812 + kShot;
constexpr int kSettleFrames = 30 + kShot;    // live frames left out first: the shot, then the lot settling
constexpr int kLeastMeasured = 100;          // fewer live frames than this make no figure
constexpr int kProfileFrom = 572 + kShot;    // the profile's frames: live play once settled, to the run's end

enum Share { kEngine, kRaster, kFrame, kShares };

// The pipeline's host threads of a run: one, or the game's default (all).
enum Threads { kOne, kAll, kThreadChoices };

std::vector<std::string> Options(Threads threads)
{
    if (threads == kOne)
        return {"--raster", "--raster-threads", "1"};
    return {"--raster"};
}

double Median(std::vector<double>& values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Runs the game and reads its record into the three figures (CPU seconds a frame); false when it could not
// run, did not end with status 0, or reached too few frames of live play.
bool RunLot(Threads threads, double (&out)[kShares], std::string* why)
{
    // A run on one processor of several would measure one pixel thread as all of them.
    static std::string spawnFault;
    static const bool spawnsRight = bench::ChildHasStartCores(&spawnFault);
    if (!spawnsRight) {
        *why = spawnFault;
        return false;
    }
    const std::string costs = treepaths::FromProgram("lot-frame-costs.txt");
    std::vector<std::string> options = Options(threads);
    options.insert(options.end(), {"--frame-costs", costs});
    if (!bench::RunSampleLot(kFrames, options)) {
        *why = "the game did not run to its frame limit (build `game` and `sample_disc`)";
        return false;
    }
    std::FILE* file = std::fopen(costs.c_str(), "r");
    if (!file) {
        *why = "the game wrote no frame-cost record";
        return false;
    }
    char                line[256];
    int                 live = 0;
    std::vector<double> figures[kShares];
    while (std::fgets(line, sizeof line, file)) {
        unsigned frame = 0;
        int      state = 0;
        double   d = 0, r = 0, w = 0;
        if (line[0] == '#' || std::sscanf(line, "%u %d %lf %lf %lf", &frame, &state, &d, &r, &w) != 5)
            continue;
        if (state != kLiveState || ++live <= kSettleFrames)
            continue;
        figures[kEngine].push_back(d - r);
        figures[kRaster].push_back(r);
        figures[kFrame].push_back(w);
    }
    std::fclose(file);
    if (figures[kFrame].size() < size_t(kLeastMeasured)) {
        *why = "the game reached " + std::to_string(live) + " frames of live play on the lot, too few to measure";
        return false;
    }
    for (int s = 0; s < kShares; ++s)
        out[s] = Median(figures[s]) * 1e-6;
    return true;
}

// Figures made by a run for the other benchmarks of its thread count, waiting to be taken.
std::deque<double>& Waiting(Threads threads, Share share)
{
    static std::deque<double> figures[kThreadChoices][kShares];
    return figures[threads][share];
}

// The profile of a share's frames: the whole frame's; the pixel pipeline's, as what the pipeline adds to the
// same frames drawn without it; the engine's, as the same frames without the pipeline (the update and the
// simulation, which a frame of either run has, stay in it).
std::string Profile(Threads threads, Share share)
{
    const bench::GameRun withPipeline = bench::SampleLotRun(Options(threads));
    const bench::GameRun withoutPipeline = bench::SampleLotRun({});
    switch (share) {
    case kFrame:
        return bench::ProfileRun(withPipeline, kProfileFrom, kFrames);
    case kRaster:
        return bench::ProfileRun(withPipeline, kProfileFrom, kFrames, &withoutPipeline);
    default: {
        const std::string line = bench::ProfileRun(withoutPipeline, kProfileFrom, kFrames);
        return line.empty() ? line : "without the pixel pipeline, " + line;
    }
    }
}

void LotShare(benchmark::State& state, const std::string& name, Threads threads, Share share)
{
    for (auto _ : state) {
        std::deque<double>& mine = Waiting(threads, share);
        double figure = 0;
        if (!mine.empty()) {
            figure = mine.front();
            mine.pop_front();
        } else {
            double      shares[kShares];
            std::string why;
            if (!RunLot(threads, shares, &why)) {
                state.SkipWithError(why.c_str());
                break;
            }
            figure = shares[share];
            for (int s = 0; s < kShares; ++s)
                if (s != share)
                    Waiting(threads, Share(s)).push_back(shares[s]);
        }
        state.SetIterationTime(figure);
    }
    state.SetItemsProcessed(state.iterations());
    if (bench::WantsProfile(name))
        bench::NoteProfile(name, Profile(threads, share));
}

void Register(const char* name, Threads threads, Share share)
{
    // Each run of the game takes some seconds: a few repetitions are enough for a median.
    const std::string named = name;
    benchmark::RegisterBenchmark(name, [named, threads, share](benchmark::State& state) {
        LotShare(state, named, threads, share);
    })
        ->UseManualTime()
        ->Iterations(1)
        ->Repetitions(5)
        ->Unit(benchmark::kMillisecond);
}

// The names bench_main.cpp's budgets know.
const bool kRegistered = [] {
    Register("lot/engine", kAll, kEngine);
    Register("lot/raster", kAll, kRaster);
    Register("lot/raster/1", kOne, kRaster);
    Register("lot/frame", kAll, kFrame);
    Register("lot/frame/1", kOne, kFrame);
    return true;
}();

} // namespace bench_lotframe
