// What the game program's tests read from its log, and the host options that take a run onto the sample lot.
#pragma once

#include <regex>
#include <string>
#include <utility>
#include <vector>
#include "sample_input.h"
#include "tree_paths.h"

namespace gamelog {

// The host options of a run through the menus as `make run` takes it: the virtual clock, the start-up movies
// skipped and the development menu offered, with a recorded input of the sample disc replayed
// (tools/sample_disc/NAME_input.txt, the pad log the generator writes beside the disc).
inline std::vector<std::string> Replaying(const std::string& name)
{
    return {"--virtual-clock",  "--debug-option", "skip_startup_movies=1", "--debug-option",
            "enable_development_menu=1", "--replay-input", treepaths::SampleDisc() + "/../input/" + name + ".padlog"};
}

// A run onto the sample lot (tools/sample_disc/run_input.txt): START on the start screen, then in the main menu
// the development menu, "DEFAULT.NGH" and lot 1, through the developer entry into live play, which it enters at
// frame kLivePlayFrame.
inline std::vector<std::string> ToTheLot() { return Replaying("run"); }
constexpr int kLivePlayFrame = 527;

// Live play on the sample lot opens with the lot's arrival shot (the camera's flight, its hold and the hand-over
// to the player): a recording's rows after its "arrival" row, and what they do, come kArrivalShotFrames later
// than the frames the rows name.
constexpr int kArrivalShotFrames = int(sampledisc::kArrivalShotFrames);
// The frame a run reaches a recorded live-play frame at (a frame the rows after "arrival" name).
constexpr int AfterShot(int recorded) { return recorded + kArrivalShotFrames; }
inline std::string AfterShotText(int recorded) { return std::to_string(AfterShot(recorded)); }
// The arrival sequence's logged steps on the road of `make run`: the wait for the first player's person (step 1,
// under the loading screen), the flight (2 and 3), its ten-second hold (4) and the hand-over (5, 6).
constexpr int kArrivalFlightFrame = 623;   // step 2: the loading screen goes and the flight starts
constexpr int kArrivalHoldFrame = 723;     // step 4: the flight has ended, the camera holds its last view
constexpr int kArrivalEndFrame = 976;      // the sequence over (step 0): the camera is the player's

// The main machine's states in the order the run entered them, each with the frame it was entered at.
inline std::vector<std::pair<int, int>> StateEntries(const std::string& log)
{
    std::vector<std::pair<int, int>> entries;
    static const std::regex line("game: main machine state (-?[0-9]+) at frame ([0-9]+)\n");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        entries.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return entries;
}

// The console time (seconds) at which each frame began, by frame number, from the frame lines' frame times
// ("frame N steps S dt T"); frame 0 and frames without a line read as the time of the line before.
inline std::vector<double> FrameStartTimes(const std::string& log)
{
    std::vector<double> starts(1, 0.0);
    double now = 0.0;
    static const std::regex line("\nframe ([0-9]+) steps [0-9]+ dt ([0-9.]+)");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it) {
        const size_t frame = size_t(std::stoul((*it)[1]));
        if (frame >= starts.size())
            starts.resize(frame + 1, now);
        starts[frame] = now;
        now += std::stod((*it)[2]);
    }
    return starts;
}

// The log with the one figure the host, not the game, decides (the host time in the summary) blanked.
inline std::string WithoutHostTime(const std::string& log)
{
    static const std::regex hostTime("[0-9.]+ s host time");
    return std::regex_replace(log, hostTime, "host time");
}

} // namespace gamelog
