// Drawing a frame of the sample lot, split in two: the engine's share (the scene walk, culling, building the
// render lists and playing them into display lists and draws) and the rasteriser's share (the substitute's
// pixel pipeline: rasterising the draws and the display copy). The game runs as `make run` runs it, headless
// on the virtual clock with the pixel pipeline on, started straight onto lot 1, and writes its frame-cost
// record (--frame-costs: the drawing thread's CPU time, so other processes and the thread's waits stay out).
// Each figure is the median frame of live play on the lot (main machine state 13) once it has settled: a
// frame the machine disturbed (caches emptied by another process) stays an outlier. Each is a time a frame
// against a budget, not a pair; bench_main.cpp prints them below the pairs. One run of the game gives both
// figures: each benchmark takes the figure a run made for it when the other benchmark ran the game, and runs
// the game itself otherwise.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "bench.h"

namespace {

constexpr int kLiveState = 13;       // the main machine's state in live play
constexpr int kFrames = 700;         // live play starts near frame 415
constexpr int kSettleFrames = 30;    // live frames left out first: the lot's first frames load and build
constexpr int kLeastMeasured = 100;  // fewer live frames than this make no figure

struct Shares {
    double engine = 0, raster = 0;   // CPU seconds a frame
};

double Median(std::vector<double>& values)
{
    std::nth_element(values.begin(), values.begin() + values.size() / 2, values.end());
    return values[values.size() / 2];
}

// Runs the game and reads its record; false when it could not run, did not end with status 0, or reached too
// few frames of live play.
bool RunLot(Shares* out, std::string* why)
{
    const std::string costs = std::string(BENCH_SCRATCH_DIR) + "/lot-frame-costs.txt";
    if (!bench::RunSampleLot(kFrames, {"--raster", "--frame-costs", costs})) {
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
    std::vector<double> engine, raster;
    while (std::fgets(line, sizeof line, file)) {
        unsigned frame = 0;
        int      state = 0;
        double   d = 0, r = 0;
        if (line[0] == '#' || std::sscanf(line, "%u %d %lf %lf", &frame, &state, &d, &r) != 4)
            continue;
        if (state != kLiveState || ++live <= kSettleFrames)
            continue;
        engine.push_back(d - r);
        raster.push_back(r);
    }
    std::fclose(file);
    if (engine.size() < size_t(kLeastMeasured)) {
        *why = "the game reached " + std::to_string(live) + " frames of live play on the lot, too few to measure";
        return false;
    }
    out->engine = Median(engine) * 1e-6;
    out->raster = Median(raster) * 1e-6;
    return true;
}

// Figures made by a run for the other benchmark, waiting to be taken.
std::deque<double>& Waiting(bool engine)
{
    static std::deque<double> engineFigures, rasterFigures;
    return engine ? engineFigures : rasterFigures;
}

void LotShare(benchmark::State& state, bool engine)
{
    for (auto _ : state) {
        std::deque<double>& mine = Waiting(engine);
        double figure = 0;
        if (!mine.empty()) {
            figure = mine.front();
            mine.pop_front();
        } else {
            Shares shares;
            std::string why;
            if (!RunLot(&shares, &why)) {
                state.SkipWithError(why.c_str());
                break;
            }
            figure = engine ? shares.engine : shares.raster;
            Waiting(!engine).push_back(engine ? shares.raster : shares.engine);
        }
        state.SetIterationTime(figure);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

// Each run of the game takes some seconds: a few repetitions are enough for a median.
BENCHMARK_CAPTURE(LotShare, engine, true)
    ->Name("lot/engine")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(LotShare, raster, false)
    ->Name("lot/raster")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
