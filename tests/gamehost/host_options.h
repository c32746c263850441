// The host's options for a game run in a test's own process (a death test's child, as the console starts once
// a process): handed to the host's own parse, as the program's command line would be.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "sub_host.h"
#include "tree_paths.h"

namespace gamehosttest {

// Parses "--disc" (the sample disc), "--cards" `cards` and `options` (which the parse checks; it makes the
// cards' folder); a parse that would not start the console ends the process with status 5.
inline void ParseHostOptions(const char* cards, const std::vector<std::string>& options)
{
    std::vector<std::string> words = {"game", "--disc", treepaths::SampleDisc(), "--cards", cards};
    words.insert(words.end(), options.begin(), options.end());
    std::vector<char*> hostArgv;
    for (std::string& word : words)
        hostArgv.push_back(word.data());
    hostArgv.push_back(nullptr);
    static const char* const kNoDiscFiles[] = {nullptr};
    const SubConsoleNeeds needs{kNoDiscFiles, [](u32) { return true; }};
    int consoleArgc = 0;
    char** consoleArgv = nullptr;
    if (SubParseHostArguments(int(words.size()), hostArgv.data(), needs, &consoleArgc, &consoleArgv) !=
        SUB_START_CONSOLE)
        std::exit(5);
}

} // namespace gamehosttest
