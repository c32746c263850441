// The profile line of a frame benchmark (see bench.h): the five functions that take the most of the measured
// frames' CPU time, from the host's profiler when it has one, or the shares the game's frame-cost record
// gives. The profile is taken in runs of the game of its own, apart from the measured ones, so that the
// profiler never slows a measured frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bench.h"
#include "tree_paths.h"

namespace bench_profile {

std::string Scratch(const char* name) { return treepaths::FromProgram(name); }

using Samples = std::map<std::string, double>;

// Samples per function of one run of the game under the profiler, to `frames` frames; false when the
// profiler could not run it or report on it.
bool SampleRun(const bench::GameRun& run, int frames, Samples* samples)
{
    const std::string data = Scratch("profile.data"), report = Scratch("profile.txt");
    if (!run(frames, {"perf", "record", "-q", "-F", "2999", "-o", data, "--"}, {}))
        return false;
    if (!bench::RunProgram({"perf", "report", "-i", data, "--stdio", "-q", "--sort", "sym", "-F", "sample,sym"},
                           report))
        return false;
    std::FILE* file = std::fopen(report.c_str(), "r");
    if (!file)
        return false;
    char line[1024];
    while (std::fgets(line, sizeof line, file)) {
        // "   <samples>  [.] <function>": the function's name may hold spaces (template arguments).
        char*        at = line;
        const double count = std::strtod(line, &at);
        const char*  bracket = std::strstr(at, "] ");
        if (at == line || !bracket)
            continue;
        std::string name = bracket + 2;
        while (!name.empty() && (name.back() == '\n' || name.back() == ' '))
            name.pop_back();
        for (const std::string anonymous = "(anonymous namespace)::";;) {
            const size_t found = name.find(anonymous);
            if (found == std::string::npos)
                break;
            name.erase(found, anonymous.size());
        }
        (*samples)[name] += count;
    }
    std::fclose(file);
    std::remove(data.c_str());
    return !samples->empty();
}

// A long name (a thread's entry with its whole type) keeps its outer template's arguments as "<...>".
std::string Shortened(const std::string& name)
{
    if (name.size() <= 60)
        return name;
    const size_t open = name.find('<');
    if (open == std::string::npos)
        return name;
    int depth = 0;
    for (size_t i = open; i < name.size(); ++i) {
        depth += name[i] == '<' ? 1 : name[i] == '>' ? -1 : 0;
        if (depth == 0)
            return name.substr(0, open) + "<...>" + Shortened(name.substr(i + 1));
    }
    return name;
}

// Samples per function of the frames from `firstFrame` to `lastFrame`: the run to the last frame less the run
// to the first, so that the start-up and the loading fall out. False when a run failed.
bool FrameSamples(const bench::GameRun& run, int firstFrame, int lastFrame, Samples* frames)
{
    Samples before, to;
    if (!SampleRun(run, firstFrame, &before) || !SampleRun(run, lastFrame, &to))
        return false;
    *frames = to;
    for (const auto& [name, count] : before)
        (*frames)[name] -= count;
    return true;
}

// The line of the five functions with the most samples among `frames` (a function's negative count, from
// the runs' noise, is left out of the rows but not out of the total).
std::string TopFive(const Samples& frames, const char* what)
{
    double total = 0;
    std::vector<std::pair<double, std::string>> rows;
    for (const auto& [name, count] : frames) {
        total += count;
        if (count > 0)
            rows.push_back({count, name});
    }
    if (total <= 0)
        return "";
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    std::string line = what;
    char text[64];
    for (size_t i = 0; i < rows.size() && i < 5; ++i) {
        std::snprintf(text, sizeof text, " %.1f%%", 100.0 * rows[i].first / total);
        line += (i ? "," : "") + std::string(" ") + Shortened(rows[i].second) + text;
    }
    return line;
}

std::string ProfilerLine(const bench::GameRun& run, int firstFrame, int lastFrame, const bench::GameRun* without)
{
    Samples frames;
    if (!FrameSamples(run, firstFrame, lastFrame, &frames))
        return "";
    char what[160];
    if (!without) {
        std::snprintf(what, sizeof what, "perf, frames %d to %d:", firstFrame, lastFrame);
        return TopFive(frames, what);
    }
    // The share the options of `run` add: the same frames of the run without them taken away, function by
    // function, so that what both runs do (the update, the simulation) falls out.
    Samples base;
    if (!FrameSamples(*without, firstFrame, lastFrame, &base))
        return "";
    for (const auto& [name, count] : base)
        frames[name] -= count;
    std::snprintf(what, sizeof what, "perf, frames %d to %d, less the same frames without it:", firstFrame,
                  lastFrame);
    return TopFive(frames, what);
}

// Without a profiler: the shares of the frames' CPU time the game's frame-cost record gives.
std::string RecordLine(const bench::GameRun& run, int firstFrame, int lastFrame)
{
    const std::string costs = Scratch("profile-frame-costs.txt");
    if (!run(lastFrame, {}, {"--frame-costs", costs}))
        return "";
    std::FILE* file = std::fopen(costs.c_str(), "r");
    if (!file)
        return "";
    double drawing = 0, raster = 0, whole = 0;
    char   line[256];
    while (std::fgets(line, sizeof line, file)) {
        int    frame = 0, state = 0;
        double d = 0, r = 0, w = 0;
        if (line[0] != '#' && std::sscanf(line, "%d %d %lf %lf %lf", &frame, &state, &d, &r, &w) == 5 &&
            frame > firstFrame)
            drawing += d, raster += r, whole += w;
    }
    std::fclose(file);
    if (whole <= 0)
        return "";
    char text[256];
    std::snprintf(text, sizeof text,
                  "no profiler (perf), the game's frame-cost record, frames %d to %d: the rest of the frame "
                  "(update, simulation) %.1f%%, the engine's drawing %.1f%%, the pixel pipeline %.1f%%",
                  firstFrame, lastFrame, 100.0 * (whole - drawing) / whole, 100.0 * (drawing - raster) / whole,
                  100.0 * raster / whole);
    return text;
}

struct Kept {
    std::mutex                                       m;
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<std::string>                         asked;
};

Kept& K()
{
    static Kept kept;
    return kept;
}

} // namespace bench_profile

bench::GameRun bench::SampleLotRun(const std::vector<std::string>& extra)
{
    return [extra](int frames, const std::vector<std::string>& prefix, const std::vector<std::string>& more) {
        std::vector<std::string> options = extra;
        options.insert(options.end(), more.begin(), more.end());
        return RunSampleLot(frames, options, prefix);
    };
}

std::string bench::ProfileFrames(int firstFrame, int lastFrame, const std::vector<std::string>& extra)
{
    return ProfileRun(SampleLotRun(extra), firstFrame, lastFrame);
}

std::string bench::ProfileRun(const GameRun& run, int firstFrame, int lastFrame, const GameRun* without)
{
    std::string line = bench_profile::ProfilerLine(run, firstFrame, lastFrame, without);
    return line.empty() ? bench_profile::RecordLine(run, firstFrame, lastFrame) : line;
}

bool bench::WantsProfile(const std::string& name)
{
    bench_profile::Kept&        kept = bench_profile::K();
    std::lock_guard<std::mutex> lock(kept.m);
    if (std::find(kept.asked.begin(), kept.asked.end(), name) != kept.asked.end())
        return false;
    kept.asked.push_back(name);
    return true;
}

void bench::NoteProfile(const std::string& name, const std::string& line)
{
    bench_profile::Kept&        kept = bench_profile::K();
    std::lock_guard<std::mutex> lock(kept.m);
    kept.lines.push_back({name, line.empty() ? "no profile: the game did not run to its frame limit" : line});
}

std::vector<std::string> bench::ProfileLines()
{
    bench_profile::Kept&        kept = bench_profile::K();
    std::lock_guard<std::mutex> lock(kept.m);
    std::vector<std::string>    out;
    for (const auto& [name, line] : kept.lines)
        out.push_back(name + ": " + line);
    return out;
}
