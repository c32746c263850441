// Drawing a frame of the sample lot, split in two: the engine's share (the scene walk, culling, building the
// render lists and playing them into display lists and draws) and the rasteriser's share (the substitute's
// pixel pipeline: rasterising the draws and the display copy). The game runs as `make run` runs it, headless on
// the virtual clock with the pixel pipeline on, started straight onto lot 1, and writes its frame-cost record
// (--frame-costs); each figure is the median frame of live play on the lot (main machine state 13) once it
// has settled: a disturbance of the machine (another process taking the core) falls on a few frames and
// leaves the median frame as the game draws it. Each is a time a frame against a budget, not a pair; bench_main.cpp prints them below the
// pairs. One run of the game gives both figures: each benchmark takes the figure a run made for it when the
// other benchmark ran the game, and runs the game itself otherwise.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

extern char** environ;

namespace {

constexpr int kLiveState = 13;       // the main machine's state in live play
constexpr int kFrames = 700;         // live play starts near frame 415
constexpr int kSettleFrames = 30;    // live frames left out first: the lot's first frames load and build
constexpr int kLeastMeasured = 100;  // fewer live frames than this make no figure

struct Shares {
    double engine = 0, raster = 0;   // host seconds a frame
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
    const std::string scratch = BENCH_SCRATCH_DIR;
    const std::string costs = scratch + "/lot-frame-costs.txt";
    std::vector<std::string> words = {GAME_PATH, "--frames", std::to_string(kFrames), "--virtual-clock", "--raster",
                                      "--disc", SAMPLE_DISC_PATH, "--cards", scratch + "/lot-cards",
                                      "--frame-costs", costs, "--debug-option", "skip_startup_movies=1",
                                      "--debug-option", "skip_to_lot=1", "--", "-lot", "1"};
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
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
