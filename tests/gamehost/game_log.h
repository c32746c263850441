// What the game program's tests read from its log, and the host options that take a run straight onto the
// sample lot.
#pragma once

#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace gamelog {

// The debug options that skip the start-up movies and the menus: the run goes on through the developer entry
// into live play on the lot the console arguments name.
inline const std::vector<std::string> kSkipToLot = {"--debug-option", "skip_startup_movies=1", "--debug-option",
                                                    "skip_to_lot=1"};

// The main machine's states in the order the run entered them, each with the frame it was entered at.
inline std::vector<std::pair<int, int>> StateEntries(const std::string& log)
{
    std::vector<std::pair<int, int>> entries;
    static const std::regex line("game: main machine state (-?[0-9]+) at frame ([0-9]+)\n");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        entries.emplace_back(std::stoi((*it)[1]), std::stoi((*it)[2]));
    return entries;
}

// The log with the one figure the host, not the game, decides (the host time in the summary) blanked.
inline std::string WithoutHostTime(const std::string& log)
{
    static const std::regex hostTime("[0-9.]+ s host time");
    return std::regex_replace(log, hostTime, "host time");
}

} // namespace gamelog
