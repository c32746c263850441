// `make run INPUT=saveload FRAMES=1400` (tools/sample_disc/saveload_input.txt): on the sample lot the pause
// menu's game options save the game to the card of the run's card folder through the card selector, the game
// quits to the main menu without saving again, and the main menu loads the game back from that card through
// the card selector. Checked from the log: the screens made and destroyed in order, the save's line naming the
// lot's part of the summary, the main machine's states through the main menu and on after the load, the card
// image written; and two runs on the virtual clock log the same lines, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "program_run.h"

namespace saveload_test {

using framedump::SharedRunPair;
using programtest::ExpectInOrder;
using programtest::Outcome;

constexpr int kRunFrames = 1400;

std::vector<std::string> SaveLoadArgs(const std::string&, const std::string& cards)
{
    std::vector<std::string> args = {"--frames", std::to_string(kRunFrames), "--disc", SAMPLE_DISC_PATH, "--cards",
                                     cards};
    for (const std::string& word : gamelog::Replaying("saveload"))
        args.push_back(word);
    return args;
}

// Each "made" and "destroyed" line of the screens named, in the order of the log, as "NAME made F".
std::vector<std::string> ScreenEvents(const std::string& log, const std::string& names)
{
    std::vector<std::string> events;
    const std::regex line("game: screen (" + names + ") (made|destroyed) at frame ([0-9]+)\n");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        events.push_back(std::string((*it)[1]) + " " + std::string((*it)[2]) + " " + std::string((*it)[3]));
    return events;
}

// The two runs, made side by side by the first case that asks.
class SaveLoadRun : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sRuns.Forget(); }
    static const Outcome& First() { return sRuns.First(&SaveLoadArgs); }
    static const Outcome& Second() { return sRuns.Second(&SaveLoadArgs); }
    static inline SharedRunPair sRuns{"/tmp/saveload-run-test-XXXXXX"};
};

TEST_F(SaveLoadRun, TheCardScreensAreMadeAndDestroyedInTheOrderOfTheSaveTheQuitAndTheLoad)
{
    const Outcome& run = First();
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    const std::vector<std::string> expected = {
        "MMUTarget made 383",          // the road onto the lot
        "MMUTarget destroyed 480",
        "0PAZTarget made 640",         // START
        "0PAZTarget destroyed 740",    // A on the game options tab
        "O2TTarget made 740",
        "0M2MTarget made 781",         // A on "Save the game": the card selector lists the slots
        "SaveGameTarget made 821",     // A on slot 0
        "SaveGameTarget destroyed 951",
        "0M2MTarget destroyed 952",
        "0M2MTarget made 1021",        // A on "Quit": save before leaving?
        "0M2MTarget destroyed 1083",   // "no": the lot is left
        "O2TTarget destroyed 1083",
        "MMUTarget made 1093",
        "MMUTarget destroyed 1094",
        "MMUTarget made 1097",
        "0M2MTarget made 1150",        // "Load Game"
        "LoadGameTarget made 1191",    // A on slot 0
        "LoadGameTarget destroyed 1241",
        "0M2MTarget destroyed 1243",
        "MMUTarget destroyed 1300",    // one player: on to the pre-game state
    };
    EXPECT_EQ(ScreenEvents(run.out, "0PAZTarget|O2TTarget|0M2MTarget|SaveGameTarget|LoadGameTarget|MMUTarget"),
              expected)
        << run.out;
    // Every movie of the road fits the UI player's memory, the main menu's after live play too.
    EXPECT_EQ(run.out.find("the player's memory passed its ceiling"), std::string::npos) << run.out;
    ExpectInOrder(run.out, {"JotTrace: options: the save starts\n", "game: screen SaveGameTarget made at frame",
                            "JotTrace: options: the save is over\n", "game: screen HUDTarget destroyed at frame",
                            "JotTrace: main menu movie loaded\n", "game: game loaded from the card at frame 1243\n"});
}

TEST_F(SaveLoadRun, TheSaveNamesTheLotItWroteToTheCard)
{
    const Outcome& run = First();
    ASSERT_TRUE(run.exited) << run.out;
    std::smatch saved;
    ASSERT_TRUE(std::regex_search(run.out, saved, std::regex("game: game saved at frame ([0-9]+)(; [^\n]*)\n")))
        << run.out;
    EXPECT_EQ(std::stoi(saved[1]), 952);
    const std::string lot = saved[2];
    // The lot of the road, its two people, the game paused once (the pause menu's options) with no dialog up,
    // and player 0's handheld: the default ringtone, skin 0 and the welcome message in its inbox.
    EXPECT_TRUE(std::regex_match(lot, std::regex("; lot 1; day 0 12:01; funds 20000 objects [0-9]+ inventory [0-9]+"
                                                 "(; person [0-9]+ action \"[^\"]*\" [^;]*){2}"
                                                 "; paused 1 dialogs 0; handheld 0 ringtone 457536C3 skin 0 inbox 1")))
        << lot;
    EXPECT_EQ(run.out.find("game: game not saved"), std::string::npos) << run.out;
    const std::filesystem::path card = std::filesystem::path(sRuns.FirstRun().Cards()) / "slot0.card";
    ASSERT_TRUE(std::filesystem::exists(card));
    EXPECT_GT(std::filesystem::file_size(card), 0u);
}

TEST_F(SaveLoadRun, TheGameGoesToTheMainMenuAndOnFromTheLoadedGame)
{
    const Outcome& run = First();
    ASSERT_TRUE(run.exited) << run.out;
    std::vector<std::pair<int, int>> afterLivePlay;
    for (const auto& entry : gamelog::StateEntries(run.out))
        if (entry.second > gamelog::kLivePlayFrame)
            afterLivePlay.push_back(entry);
    // Live play (13) to the main menu (7), which enters afresh (6, 7) as a game that was left; the loaded game
    // then goes on to the pre-game state (8) and create-a-character (10).
    const std::vector<std::pair<int, int>> expected = {{7, 1093}, {6, 1094}, {7, 1097}, {8, 1301}, {10, 1305}};
    EXPECT_EQ(afterLivePlay, expected) << run.out;
}

TEST_F(SaveLoadRun, TwoRunsLogTheSameLinesByteForByte)
{
    const Outcome& first = First();
    const Outcome& second = Second();
    ASSERT_TRUE(first.exited && second.exited) << first.out << second.out;
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(gamelog::WithoutHostTime(second.out), gamelog::WithoutHostTime(first.out));
}

} // namespace saveload_test
