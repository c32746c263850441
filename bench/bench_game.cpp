// The game as `make run` runs it, headless on the virtual clock on the sample disc: the host time one game
// frame takes. Console time then stands still while the game works, so the host time is the game's own
// work. Each measurement runs the program twice, for a short and a long run, and takes the difference over
// the frames between, so that start-up and the end of the run fall out. The figure is a time a frame
// against a budget of 1 ms (the simulation's share of a frame), not a pair; bench_main.cpp prints it below
// the pairs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <vector>

#include "bench.h"
#include "sample_input.h"
#include "tree_paths.h"

extern char** environ;

namespace {

// The frames measured: with the start-up movies skipped and the run taken onto lot 1 by the recorded road
// through the main menu (as `make run` takes it), live play on the sample lot starts near frame 527 and opens
// with the lot's arrival shot, so every measured frame is a frame of the sample lot with its family in the
// player's hands.
constexpr int kFirstFrame = 612 + int(sampledisc::kArrivalShotFrames);
constexpr int kMeasuredFrames = 450;

// Host seconds of one run of `frames` frames; negative when it could not run or did not end with status 0.
double RunSeconds(int frames)
{
    const auto start = std::chrono::steady_clock::now();
    if (!bench::RunSampleLot(frames, {}))
        return -1.0;
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processors the bench was started with (NoteStartCores); none noted: the spawning thread's own.
struct StartCores {
    bool      noted = false;
    cpu_set_t set;
};

StartCores& Start()
{
    static StartCores cores;
    return cores;
}

// A spawned program takes the processors of the thread that spawns it, and the console's start pins the bench's
// thread to one processor (as it pins the game's console thread): for the spawn, the thread may run on every
// processor the bench was started with again, and goes back to its own after.
class SpawnOnStartCores {
public:
    SpawnOnStartCores()
    {
        const StartCores& start = Start();
        mWidened = start.noted && pthread_getaffinity_np(pthread_self(), sizeof mOwn, &mOwn) == 0 &&
                   pthread_setaffinity_np(pthread_self(), sizeof start.set, &start.set) == 0;
    }
    ~SpawnOnStartCores()
    {
        if (mWidened)
            pthread_setaffinity_np(pthread_self(), sizeof mOwn, &mOwn);
    }
    SpawnOnStartCores(const SpawnOnStartCores&) = delete;
    SpawnOnStartCores& operator=(const SpawnOnStartCores&) = delete;

private:
    cpu_set_t mOwn;
    bool      mWidened = false;
};

} // namespace

void bench::NoteStartCores()
{
    StartCores& start = Start();
    CPU_ZERO(&start.set);
    start.noted = sched_getaffinity(0, sizeof start.set, &start.set) == 0;
}

bool bench::ChildHasStartCores(std::string* why)
{
    const StartCores& start = Start();
    if (!start.noted)
        return true;   // the host does not say: nothing to compare
    // nproc counts the processors it may run on (the OpenMP variables it would honour left out).
    const std::string counted = treepaths::FromProgram("child-cores.txt");
    if (!RunProgram({"env", "-u", "OMP_NUM_THREADS", "-u", "OMP_THREAD_LIMIT", "nproc"}, counted)) {
        *why = "nproc did not run to count a child's processors";
        return false;
    }
    int        child = 0;
    std::FILE* file = std::fopen(counted.c_str(), "r");
    const bool read = file && std::fscanf(file, "%d", &child) == 1;
    if (file)
        std::fclose(file);
    const int wanted = CPU_COUNT(&start.set);
    if (read && child == wanted)
        return true;
    *why = "a program the bench starts may run on " + (read ? std::to_string(child) : std::string("?")) +
           " processors, the bench on " + std::to_string(wanted);
    return false;
}

bool bench::RunProgram(const std::vector<std::string>& words, const std::string& output)
{
    std::vector<std::string> copy = words;
    std::vector<char*>       argv;
    for (std::string& w : copy)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const char* out = output.empty() ? "/dev/null" : output.c_str();
    posix_spawn_file_actions_addopen(&actions, 1, out, O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t child = 0;
    int   spawned = 0;
    {
        const SpawnOnStartCores cores;
        spawned = posix_spawnp(&child, argv[0], &actions, nullptr, argv.data(), environ);
    }
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool bench::RunSampleLot(int frames, const std::vector<std::string>& extra, const std::vector<std::string>& prefix)
{
    const std::string cards = treepaths::FromProgram("game-cards");
    std::vector<std::string> words = prefix;
    words.push_back(treepaths::GameProgram());
    words.push_back("--frames");
    words.push_back(std::to_string(frames));
    // The road of `make run`: the recorded input through the main menu's development menu onto lot 1.
    for (const std::string& word : {std::string("--virtual-clock"), std::string("--disc"), treepaths::SampleDisc(),
                                    std::string("--cards"), cards, std::string("--debug-option"),
                                    std::string("skip_startup_movies=1"), std::string("--debug-option"),
                                    std::string("enable_development_menu=1"), std::string("--replay-input"),
                                    treepaths::SampleDisc() + "/../input/run.padlog"})
        words.push_back(word);
    words.insert(words.end(), extra.begin(), extra.end());
    for (const char* console : {"--", "-lot", "1"})
        words.push_back(console);
    return RunProgram(words, "");
}

namespace {

void GameFrame(benchmark::State& state)
{
    for (auto _ : state) {
        const double shortRun = RunSeconds(kFirstFrame);
        const double longRun = RunSeconds(kFirstFrame + kMeasuredFrames);
        if (shortRun < 0 || longRun < 0) {
            state.SkipWithError("the game did not run to its frame limit (build `game` and `sample_disc`)");
            break;
        }
        state.SetIterationTime((longRun - shortRun) / kMeasuredFrames);
    }
    state.SetItemsProcessed(state.iterations());
    // A headless frame is short: the profile takes many more frames than the figure, so that their samples
    // stand well above the difference between two runs' start-ups.
    if (bench::WantsProfile("game/frame"))
        bench::NoteProfile("game/frame", bench::ProfileFrames(kFirstFrame, kFirstFrame + 20 * kMeasuredFrames, {}));
}

} // namespace

// Each iteration runs the game twice for some seconds: a few repetitions are enough for a median.
BENCHMARK(GameFrame)
    ->Name("game/frame")
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond);
