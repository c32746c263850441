// `make run INPUT=saveload FRAMES=3200` (tools/sample_disc/saveload_input.txt): a new game of free play on the
// sample lot of free play; the pause menu's game options save the game to the card of the run's card folder
// through the card selector, the game quits to the main menu without saving again, and the main menu's free play
// loads the game back from that card through the card selector; its family and lot screen takes the player back
// onto the saved lot. Checked from the log: the screens made and destroyed in order, the main machine's states
// through the main menu and on after the load, the card image written, the lot's part of the summary when the
// save ended and once the loaded game is in live play (the same lot, clock, funds, objects, inventory and
// people), the game playing on a minute after the load; and two runs on the virtual clock log the same lines,
// byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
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

constexpr int kRunFrames = 3200;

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
        "MMUTarget made 383",          // the road into free play
        "0M2MTarget made 520",         // one player: the card check of a new game
        "SaveGameTarget made 520",
        "SaveGameTarget destroyed 531",
        "MMUTarget destroyed 553",
        "0M2MTarget destroyed 553",
        "FAMTarget made 557",          // free play's family and lot screen
        "FAMTarget destroyed 661",     // "Enter" on Harbour View
        "0PAZTarget made 800",         // START
        "0PAZTarget destroyed 900",    // A on the game options tab
        "O2TTarget made 900",
        "0M2MTarget made 941",         // A on "Save the game": the card selector lists the slots
        "SaveGameTarget made 981",     // A on slot 0
        "SaveGameTarget destroyed 1067",
        "0M2MTarget destroyed 1068",
        "0M2MTarget made 1181",        // A on "Quit": save before leaving?
        "0M2MTarget destroyed 1243",   // "no": the lot is left
        "O2TTarget destroyed 1243",
        "MMUTarget made 1253",
        "MMUTarget destroyed 1254",
        "MMUTarget made 1257",
        "0M2MTarget made 1320",        // free play's "Load Game"
        "LoadGameTarget made 1361",    // A on slot 0
        "LoadGameTarget destroyed 1411",
        "0M2MTarget destroyed 1413",
        "MMUTarget destroyed 1470",    // one player: on to the pre-game state
        "FAMTarget made 1474",         // the loaded game's family and lot screen
        "FAMTarget destroyed 1581",    // "Enter" on the saved lot
    };
    EXPECT_EQ(ScreenEvents(run.out,
                           "0PAZTarget|O2TTarget|0M2MTarget|SaveGameTarget|LoadGameTarget|MMUTarget|FAMTarget"),
              expected)
        << run.out;
    // Every movie of the road fits the UI player's memory, the main menu's after live play too.
    EXPECT_EQ(run.out.find("the player's memory passed its ceiling"), std::string::npos) << run.out;
    ExpectInOrder(run.out, {"JotTrace: options: the save starts\n", "game: screen SaveGameTarget made at frame 981",
                            "JotTrace: options: the save is over\n", "game: screen HUDTarget destroyed at frame",
                            "JotTrace: main menu movie loaded\n", "game: game loaded from the card at frame 1413\n",
                            "game: loaded game in live play at frame"});
}

// The lot's part of a summary line, split into what a saved game keeps and the rest: the lot, its clock, the
// household's funds, the lot's objects and the household's inventory; each person by object id with the
// running action and the lowest and highest motives (autonomy's own tally of what it chose this session, "chose
// N last ...", is left out: a loaded person starts it afresh); the pause count and dialogs; each player's
// handheld.
// The save's line: its frame and the lot's part of the summary.
const std::regex kSavedLine("game: game saved at frame ([0-9]+)(; [^\n]*)\n");

struct LotPart {
    std::string lot;
    std::vector<std::string> people;
    std::string paused;
    std::string handhelds;
};

LotPart SplitLotPart(const std::string& part)
{
    LotPart split;
    std::smatch lot;
    if (std::regex_search(part, lot, std::regex("^; (lot [0-9]+; day [0-9]+ [0-9:]+; funds -?[0-9]+ objects [0-9]+ "
                                                "inventory [0-9]+)")))
        split.lot = lot[1];
    const std::regex person("; person ([0-9]+) (action \"[^\"]*\" lowest [^;]* highest [a-z]+ -?[0-9.]+) chose");
    for (auto it = std::sregex_iterator(part.begin(), part.end(), person); it != std::sregex_iterator(); ++it)
        split.people.push_back(std::string((*it)[1]) + " " + std::string((*it)[2]));
    std::sort(split.people.begin(), split.people.end());
    std::smatch paused;
    if (std::regex_search(part, paused, std::regex("; (paused -?[0-9]+ dialogs [0-9]+)")))
        split.paused = paused[1];
    const std::regex handheld("; handheld [0-9]+ ringtone [0-9A-F]+ skin [0-9]+ inbox [0-9]+");
    for (auto it = std::sregex_iterator(part.begin(), part.end(), handheld); it != std::sregex_iterator(); ++it)
        split.handhelds += (*it)[0];
    return split;
}

TEST_F(SaveLoadRun, TheSaveNamesTheLotItWroteToTheCard)
{
    const Outcome& run = First();
    ASSERT_TRUE(run.exited) << run.out;
    std::smatch saved;
    ASSERT_TRUE(std::regex_search(run.out, saved, kSavedLine)) << run.out;
    EXPECT_EQ(std::stoi(saved[1]), 1068);
    const std::string lot = saved[2];
    // Free play's lot, its two people, the game paused once (the options screen holds the pause menu's pause
    // while the card flow ends) with no dialog up, and player 0's handheld: the default ringtone, skin 0 and the
    // welcome message in its inbox.
    EXPECT_TRUE(std::regex_match(lot, std::regex("; lot 13; day 0 12:01; funds 20000 objects [0-9]+ inventory [0-9]+"
                                                 "(; person [0-9]+ action \"[^\"]*\" [^;]*){2}"
                                                 "; paused 1 dialogs 0; handheld 0 ringtone 457536C3 skin 0 inbox 1")))
        << lot;
    EXPECT_EQ(run.out.find("game: game not saved"), std::string::npos) << run.out;
    const std::filesystem::path card = std::filesystem::path(sRuns.FirstRun().Cards()) / "slot0.card";
    ASSERT_TRUE(std::filesystem::exists(card));
    EXPECT_GT(std::filesystem::file_size(card), 0u);
}

TEST_F(SaveLoadRun, TheLoadedGameComesBackToTheLotAsItWasSaved)
{
    const Outcome& run = First();
    ASSERT_TRUE(run.exited) << run.out;
    std::smatch saved;
    ASSERT_TRUE(std::regex_search(run.out, saved, kSavedLine)) << run.out;
    std::smatch loaded;
    ASSERT_TRUE(std::regex_search(run.out, loaded,
                                  std::regex("game: loaded game in live play at frame ([0-9]+)(; [^\n]*)\n")))
        << run.out;
    EXPECT_EQ(std::stoi(loaded[1]), 1610);
    const LotPart before = SplitLotPart(saved[2]);
    const LotPart after = SplitLotPart(loaded[2]);
    EXPECT_EQ(before.lot, "lot 13; day 0 12:01; funds 20000 objects 14 inventory 32") << saved[2];
    EXPECT_EQ(after.lot, before.lot) << loaded[2];
    ASSERT_EQ(before.people.size(), 2u) << saved[2];
    EXPECT_EQ(after.people, before.people) << saved[2] << "\n" << loaded[2];
    EXPECT_EQ(after.handhelds, before.handhelds) << loaded[2];
    EXPECT_EQ(after.handhelds, "; handheld 0 ringtone 457536C3 skin 0 inbox 1") << loaded[2];
    // The pause count is the running game's, not the saved game's: the options screen held it while the save
    // ended, and the loaded game comes into live play unpaused.
    EXPECT_EQ(before.paused, "paused 1 dialogs 0");
    EXPECT_EQ(after.paused, "paused 0 dialogs 0");
}

TEST_F(SaveLoadRun, TheGameGoesToTheMainMenuAndOnFromTheLoadedGame)
{
    const Outcome& run = First();
    ASSERT_TRUE(run.exited) << run.out;
    std::vector<std::pair<int, int>> afterLivePlay;
    for (const auto& entry : gamelog::StateEntries(run.out))
        if (entry.second > 690)
            afterLivePlay.push_back(entry);
    // Live play (13) to the main menu (7), which enters afresh (6, 7) as a game that was left; the loaded game
    // then goes on to the pre-game state (8), free play's family and lot choice (9) and live play on the lot
    // chosen (13, through its loading state 18).
    const std::vector<std::pair<int, int>> expected = {{7, 1253},  {6, 1254},  {7, 1257},  {8, 1471},
                                                       {9, 1474},  {13, 1581}, {18, 1582}, {13, 1610}};
    EXPECT_EQ(afterLivePlay, expected) << run.out;
}

TEST_F(SaveLoadRun, TheLoadedGamePlaysOnAMinute)
{
    const Outcome& run = First();
    ASSERT_TRUE(run.exited) << run.out;
    const std::vector<double> starts = gamelog::FrameStartTimes(run.out);
    ASSERT_EQ(starts.size(), size_t(kRunFrames) + 1) << run.out;
    EXPECT_GE(starts[kRunFrames] - starts[1610], 60.0);
    // The run's last summary: still in live play on the loaded lot, its clock on from the load's 12:01.
    std::smatch last;
    ASSERT_TRUE(std::regex_search(run.out, last,
                                  std::regex("game: [0-9]+ frames, [^\n]*; main machine state ([0-9]+);[^\n]*; "
                                             "lot 13; day 0 ([0-9]+):([0-9]+);")))
        << run.out;
    EXPECT_EQ(last[1], "13");
    EXPECT_GT(std::stoi(last[2]) * 60 + std::stoi(last[3]), 12 * 60 + 1) << last[0];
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
