// The profile line of a frame benchmark (see bench.h): the five functions that take the most of the measured
// frames' CPU time, from the host's profiler when it has one, or the shares the game's frame-cost record
// gives. The profile is taken in runs of the game of its own, apart from the measured ones, so that the
// profiler never slows a measured frame.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "bench.h"

namespace bench_profile {

std::string Scratch(const char* name) { return std::string(BENCH_SCRATCH_DIR) + "/" + name; }

// Samples per function of one run of the game under the profiler, to `frames` frames; false when the
// profiler could not run it or report on it.
bool SampleRun(int frames, const std::vector<std::string>& extra, std::map<std::string, double>* samples)
{
    const std::string data = Scratch("profile.data"), report = Scratch("profile.txt");
    if (!bench::RunSampleLot(frames, extra, {"perf", "record", "-q", "-F", "2999", "-o", data, "--"}))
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

std::string ProfilerLine(int firstFrame, int lastFrame, const std::vector<std::string>& extra)
{
    std::map<std::string, double> before, to;
    if (!SampleRun(firstFrame, extra, &before) || !SampleRun(lastFrame, extra, &to))
        return "";
    double total = 0;
    std::vector<std::pair<double, std::string>> rows;
    for (const auto& [name, count] : to) {
        const auto it = before.find(name);
        const double frames = count - (it == before.end() ? 0.0 : it->second);
        total += frames;
        if (frames > 0)
            rows.push_back({frames, name});
    }
    for (const auto& [name, count] : before)
        if (!to.count(name))
            total -= count;
    if (total <= 0)
        return "";
    std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    char text[64];
    std::snprintf(text, sizeof text, "perf, frames %d to %d:", firstFrame, lastFrame);
    std::string line = text;
    for (size_t i = 0; i < rows.size() && i < 5; ++i) {
        std::snprintf(text, sizeof text, " %.1f%%", 100.0 * rows[i].first / total);
        line += (i ? "," : "") + std::string(" ") + Shortened(rows[i].second) + text;
    }
    return line;
}

// Without a profiler: the shares of the frames' CPU time the game's frame-cost record gives.
std::string RecordLine(int firstFrame, int lastFrame, const std::vector<std::string>& extra)
{
    const std::string costs = Scratch("profile-frame-costs.txt");
    std::vector<std::string> options = extra;
    options.insert(options.end(), {"--frame-costs", costs});
    if (!bench::RunSampleLot(lastFrame, options))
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

std::string bench::ProfileFrames(int firstFrame, int lastFrame, const std::vector<std::string>& extra)
{
    std::string line = bench_profile::ProfilerLine(firstFrame, lastFrame, extra);
    return line.empty() ? bench_profile::RecordLine(firstFrame, lastFrame, extra) : line;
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
