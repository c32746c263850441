// The closing run of a two-player game as `make run INPUT=game_day` plays it (tools/sample_disc/game_day_input.txt):
// the game run headless on the sample disc with the virtual clock from power-on through the start screen, the
// main menu (free play, a new game, two players), the family and lot screen and the lot's load into live play on
// free play's copy of the sample house, then both players' recorded input: the HUD's panels, the interaction
// menu, buy mode, the pause menu's career panel and the handheld, and R held through the night; then the pause
// menu's game options save the game to the card of the run's card folder through the card selector, the game
// goes back to live play, quits to the main menu without saving again, loads the game back from that card
// through the card selector, takes both players back onto the saved lot and plays on a minute. Checked from the
// log: the main machine's states, the screens made and destroyed in order (the card screens too), the panels
// and choices of both players, a whole game day between live play's start and the save, the lot's part of the
// summary when the save ended, once the game was back in live play after it and once the loaded game was in
// live play (the same lot, clock, funds, objects, inventory, people and handhelds, unpaused with no dialog up),
// a minute of play after the load, and two runs giving the same log.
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
#include "sample_disc_support.h"
#include "tree_paths.h"

namespace gameday_test {

using gamelog::StateEntries;
using programtest::ExpectInOrder;
using programtest::LastLine;
using programtest::Outcome;

// Both players let go of R at frame 11200; the save ends at 11548, the game is back in live play at 11640 and
// the loaded game at 12250. The recording's last rows (13800) keep the pads its own to the run's last frame.
constexpr int kNightEnd = 11200;
constexpr int kSaveEnd = 11548;
constexpr int kBackInLivePlay = 11640;
constexpr int kLoadedInLivePlay = 12250;
constexpr int kRecordingEnd = 13800;
constexpr int kRunFrames = kRecordingEnd + 1;

std::vector<std::string> GameDayArgs(const std::string& dump, const std::string& cards)
{
    (void)dump;
    std::vector<std::string> args = {"--frames", std::to_string(kRunFrames), "--disc", treepaths::SampleDisc(),
                                     "--cards", cards};
    for (const std::string& word : gamelog::Replaying("game_day"))
        args.push_back(word);
    return args;
}

// The frames of a screen's lines of making or destroying, in the log's order.
std::vector<int> ScreenFrames(const std::string& log, const std::string& screen, const std::string& what)
{
    std::vector<int> found;
    const std::regex line("game: screen " + screen + " " + what + " at frame ([0-9]+)\n");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        found.push_back(std::stoi((*it)[1]));
    return found;
}

// The game clock in minutes from the first day's midnight: the summary's "day D HH:MM".
int SummaryClockMinutes(const std::string& summary)
{
    std::smatch clock;
    if (!std::regex_search(summary, clock, std::regex("; day ([0-9]+) ([0-9]{2}):([0-9]{2});")))
        return -1;
    return std::stoi(clock[1]) * 24 * 60 + std::stoi(clock[2]) * 60 + std::stoi(clock[3]);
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

// The lot's part of a summary line, split into what a saved game keeps and the rest: the lot, its clock, the
// household's funds, the lot's objects and the household's inventory; each person by object id with the
// running action and the lowest and highest motives (autonomy's own tally of what it chose this session, "chose
// N last ...", is left out: a loaded person starts it afresh); the pause count and dialogs; each player's
// handheld.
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

// The frame and the lot's part of the first line that starts with `head` ("game: game saved", ...); frame -1
// when there is none.
std::pair<int, std::string> LotLine(const std::string& log, const std::string& head)
{
    std::smatch line;
    if (!std::regex_search(log, line, std::regex(head + " at frame ([0-9]+)(; [^\n]*)\n")))
        return {-1, ""};
    return {std::stoi(line[1]), line[2]};
}

// The two runs, made side by side by the first case that asks.
class GameDay : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sRuns.Forget(); }
    static const Outcome& First() { return sRuns.First(&GameDayArgs); }
    static const Outcome& Second() { return sRuns.Second(&GameDayArgs); }
    void SetUp() override
    {
        const Outcome& run = First();
        ASSERT_TRUE(run.exited) << run.out;
        ASSERT_EQ(run.code, 0) << run.out;
    }
    static inline framedump::SharedRunPair sRuns{"/tmp/game-day-test-XXXXXX"};
};

// Power-on, the logo, the start screen, the menu entry and the main menu; the pre-game state, free play's
// player-name state with the family and lot screen; the in-game state with the live-mode start over it, and
// live play to the quit; then the main menu, which enters afresh (6, 7) as a game that was left; the loaded game
// goes on to the pre-game state (8), free play's family and lot choice (9) and live play on the lot chosen (13,
// through its loading state 18) to the end.
TEST_F(GameDay, TheMainMachineGoesIntoLivePlayToTheMainMenuAndBackIntoLivePlayFromTheLoadedGame)
{
    const std::string& log = First().out;
    std::vector<int> states;
    std::vector<std::pair<int, int>> afterTheDay;
    for (const auto& entry : StateEntries(log)) {
        states.push_back(entry.first);
        if (entry.second > kNightEnd)
            afterTheDay.push_back(entry);
    }
    EXPECT_EQ(states, (std::vector<int>{0, 3, 5, 6, 7, 8, 9, 13, 18, 13, 7, 6, 7, 8, 9, 13, 18, 13})) << log;
    const std::vector<std::pair<int, int>> expected = {{7, 11874},  {6, 11875},  {7, 11878},  {8, 12111},
                                                       {9, 12114},  {13, 12221}, {18, 12222}, {13, kLoadedInLivePlay}};
    EXPECT_EQ(afterTheDay, expected) << log;
    // Both pads answer from the first frame; the second takes the second player's port in the main menu, for
    // the new game and again for the loaded one.
    ExpectInOrder(log, {"game: controller 0 buttons 000000 at frame 1\n", "game: controller 1 buttons 000000 at frame 1\n",
                        "game: screen MMUTarget made at frame", "game: controller 1 buttons 000040 at frame 540\n",
                        "game: screen 0M2MTarget made at frame 540\n", "game: screen FAMTarget made at frame",
                        "game: screen FAMTarget destroyed at frame", "game: screen HUDTarget made at frame",
                        "game: controller 1 buttons 000040 at frame 12090\n", "game: screen FAMTarget made at frame 12114\n"});
    EXPECT_NE(LastLine(log).find("; main machine state 13; "), std::string::npos) << LastLine(log);
    EXPECT_NE(LastLine(log).find("; lot 13; "), std::string::npos) << "free play's lot\n" << LastLine(log);
    ASSERT_NE(log.find("game: the input replay ended after " + std::to_string(kRecordingEnd) + " reads"), std::string::npos)
        << "the whole recording is played";
    EXPECT_EQ(log.find("input replay ended"), log.rfind("input replay ended")) << "one recording, replayed once";
}

// Live play's start makes the HUD, its 2D host and both players' seven panels, the quit destroys them and the
// loaded game's live play makes them again; each later screen of the day is made and destroyed in the order the
// recording asks for it: the first player's pause menu, catalogue and build and buy HUD, then the second
// player's pause menu and career panel, then its handheld with the inbox.
TEST_F(GameDay, TheScreensAreMadeAndDestroyedInTheOrderOfTheRecording)
{
    const std::string& log = First().out;
    // The panels are made after their hosts in one order and destroyed before them in another.
    const auto withEach = [](std::vector<std::string> lines, std::vector<const char*> panels, const std::string& what) {
        for (const char* player : {"0", "1"})
            for (const char* panel : panels)
                lines.push_back(std::string("game: screen ") + player + panel + "Target " + what);
        return lines;
    };
    const std::vector<const char*> made = {"MOD", "MOT", "SKL", "WAF", "ACT", "CXM", "INT"};
    std::vector<std::string> road = withEach({"game: screen HUDTarget made at frame 689\n",
                                              "game: screen H2DTarget made at frame 689\n"}, made, "made at frame 689\n");
    road = withEach(road, {"INT", "ACT", "WAF", "SKL", "MOT", "CXM", "MOD"}, "destroyed at frame 11864\n");
    for (const char* line : {"game: screen H2DTarget destroyed at frame 11864\n", "game: screen HUDTarget destroyed at frame 11864\n",
                             "game: screen HUDTarget made at frame 12249\n", "game: screen H2DTarget made at frame 12249\n"})
        road.push_back(line);
    ExpectInOrder(log, withEach(road, made, "made at frame 12249\n"));
    ExpectInOrder(log, {"game: screen 0PAZTarget made at frame 1100\n", "game: screen 0PAZTarget destroyed at frame 1230\n",
                        "game: screen PCTTarget made at frame 1230\n", "game: screen 0BBH made at frame 1230\n",
                        "Interactors: player 0 tool 6 ", "Interactors: player 0 tool -1 ",
                        "game: screen 0BBH destroyed at frame 1400\n", "game: screen PCTTarget destroyed at frame 1400\n",
                        "game: screen 0PAZTarget made at frame 1400\n", "game: screen 0PAZTarget destroyed at frame 1430\n",
                        "game: screen 0PAZTarget made at frame 1500\n", "game: screen 0PAZTarget destroyed at frame 1536\n",
                        "game: screen CSPTarget made at frame 1536\n", "JotTrace: CSP movie loaded\n",
                        "game: screen CSPTarget destroyed at frame 1560\n", "game: screen 0PAZTarget made at frame 1560\n",
                        "game: screen 0PAZTarget destroyed at frame 1572\n", "game: screen PDATarget made at frame 1700\n",
                        "JotTrace: PDA movie loaded\n", "game: screen MSGTarget made at frame 1740\n",
                        "JotTrace: PDA: the first message opened\n", "JotTrace: PDA: back to the HUD\n",
                        "game: screen MSGTarget destroyed at frame 1840\n", "game: screen PDATarget destroyed at frame 1840\n"});
    // Each of these screens once, and the live-start screens once a live play: no second HUD.
    EXPECT_EQ(ScreenFrames(log, "PCTTarget", "made"), std::vector<int>{1230});
    EXPECT_EQ(ScreenFrames(log, "CSPTarget", "made"), std::vector<int>{1536});
    EXPECT_EQ(ScreenFrames(log, "PDATarget", "made"), std::vector<int>{1700});
    EXPECT_EQ(ScreenFrames(log, "HUDTarget", "made"), (std::vector<int>{689, 12249}));
    EXPECT_EQ(ScreenFrames(log, "1INTTarget", "made"), (std::vector<int>{689, 12249}));
    // Every movie of the road fits the UI player's memory, the main menu's after live play too.
    EXPECT_EQ(log.find("memory passed its ceiling"), std::string::npos) << "every movie within the player's memory";
    EXPECT_EQ(log.find("its package is not loaded"), std::string::npos) << "every movie in at its first request";
}

// After the night: the pause menu, the game options and the card screens of the save, back to live play, the
// quit through the options screen and its question, the main menu and the card screens of the load, and free
// play's family and lot screen of the loaded game.
TEST_F(GameDay, TheCardScreensAreMadeAndDestroyedInTheOrderOfTheSaveTheQuitAndTheLoad)
{
    const std::string& log = First().out;
    std::vector<std::string> afterTheNight;
    for (const std::string& event :
         ScreenEvents(log, "0PAZTarget|O2TTarget|0M2MTarget|SaveGameTarget|LoadGameTarget|MMUTarget|FAMTarget|HUDTarget"))
        if (std::stoi(event.substr(event.rfind(' ') + 1)) > kNightEnd)
            afterTheNight.push_back(event);
    const std::vector<std::string> expected = {
        "0PAZTarget made 11300",          // START
        "0PAZTarget destroyed 11380",     // A on the game options tab
        "O2TTarget made 11380",
        "0M2MTarget made 11421",          // A on "Save the game": the card selector lists the slots
        "SaveGameTarget made 11461",      // A on slot 0
        "SaveGameTarget destroyed 11547",
        "0M2MTarget destroyed 11548",
        "O2TTarget destroyed 11600",      // B: back to the pause menu
        "0PAZTarget made 11600",
        "0PAZTarget destroyed 11640",     // B: back to live play
        "0PAZTarget made 11700",          // START
        "0PAZTarget destroyed 11740",     // A on the game options tab
        "O2TTarget made 11740",
        "0M2MTarget made 11801",          // A on "Quit": save before leaving?
        "HUDTarget destroyed 11864",      // "no": the lot is left
        "0M2MTarget destroyed 11864",
        "O2TTarget destroyed 11864",
        "MMUTarget made 11874",
        "MMUTarget destroyed 11875",
        "MMUTarget made 11878",
        "0M2MTarget made 11940",          // free play's "Load Game"
        "LoadGameTarget made 11981",      // A on slot 0
        "LoadGameTarget destroyed 12030", // A on "yes"
        "0M2MTarget destroyed 12032",
        "MMUTarget destroyed 12110",      // two players: on to the pre-game state
        "FAMTarget made 12114",           // the loaded game's family and lot screen
        "FAMTarget destroyed 12221",      // "Enter" on the saved lot
        "HUDTarget made 12249",
    };
    EXPECT_EQ(afterTheNight, expected) << log;
    ExpectInOrder(log, {"JotTrace: options: the save starts\n", "game: screen SaveGameTarget made at frame 11461",
                        "JotTrace: options: the save is over\n", "game: screen HUDTarget destroyed at frame",
                        "JotTrace: main menu movie loaded\n", "game: game loaded from the card at frame 12032\n",
                        "game: loaded game in live play at frame"});
    EXPECT_EQ(log.find("game: game not saved"), std::string::npos) << log;
    const std::filesystem::path card = std::filesystem::path(sRuns.FirstRun().Cards()) / "slot0.card";
    ASSERT_TRUE(std::filesystem::exists(card));
    EXPECT_GT(std::filesystem::file_size(card), 0u);
}

// Each player opens its motives, skills and wants and fears panels, the wants and fears each naming seven
// texts of the person the player has taken (the second player's taken with Y).
TEST_F(GameDay, BothPlayersOpenTheirMotivesSkillsAndWantsPanels)
{
    const std::string& log = First().out;
    ExpectInOrder(log, {"HUD: player 0 motives shown\n", "HUD: player 0 skills shown\n", "HUD: player 0 wants and fears shown: "});
    ExpectInOrder(log, {"HUD: player 1 skills shown\n", "HUD: player 1 wants and fears shown: ", "HUD: player 1 motives shown\n"});
    for (const char* player : {"0", "1"}) {
        SCOPED_TRACE(player);
        std::smatch shown;
        ASSERT_TRUE(std::regex_search(log, shown, std::regex(std::string("HUD: player ") + player +
                                                             " wants and fears shown: (.*)\n")));
        EXPECT_EQ(shown[1].str().find("\"\""), std::string::npos) << "the player has a person: " << shown[1];
    }
}

// Each player moves its character cursor onto an object, opens its interaction menu and chooses the object's
// interaction: the choice joins that player's action queue and leaves it once done.
TEST_F(GameDay, EachPlayersChoiceFromTheInteractionMenuJoinsItsQueueAndLeavesIt)
{
    const std::string& log = First().out;
    const std::pair<int, const char*> choices[] = {{0, "Use toilet"}, {1, "Sit"}};
    for (const auto& [player, name] : choices) {
        SCOPED_TRACE(name);
        const std::string who = "HUD: player " + std::to_string(player);
        const size_t menu = log.find(who + " menu opened: \"" + name + "\"\n");
        ASSERT_NE(menu, std::string::npos) << log;
        // The first action of that name the queue takes after the menu opened.
        std::smatch took;
        const std::string after = log.substr(menu);
        ASSERT_TRUE(std::regex_search(after, took, std::regex(who + " queue took \"" + name + "\" \\(action ([0-9]+)\\)\n")));
        const std::string letGo = who + " queue let go of action " + took[1].str() + "\n";
        EXPECT_NE(after.find(letGo, size_t(took.position(0))), std::string::npos) << "the action left the queue";
    }
}

// Buy mode once: the chair bought and placed, the household's funds lower by its price and one object more on
// the lot than the sample house holds.
TEST_F(GameDay, TheFirstPlayerBuysAndPlacesTheCheapestSeat)
{
    const int cheapest = sampletest::CheapestSeatPrice();
    ASSERT_GT(cheapest, 0);
    const std::string summary = LastLine(First().out);
    std::smatch funds;
    ASSERT_TRUE(std::regex_search(summary, funds, std::regex("; funds ([0-9]+) objects ([0-9]+) "))) << summary;
    EXPECT_EQ(std::stoi(funds[1]), 20000 - cheapest) << summary;
    EXPECT_EQ(std::stoi(funds[2]), 17) << "the sample house's sixteen objects and the chair\n" << summary;
}

// The HUD shows the clock live play starts at; both players hold R through the night, and when the save ends
// the clock is past that time a day later.
TEST_F(GameDay, AWholeGameDayPassesBetweenLivePlaysStartAndTheSave)
{
    const std::string& log = First().out;
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(log, shown, std::regex("JotTrace: HUD shown at ([0-9]+):([0-9]+) (am|pm)\n"))) << log;
    const int hour = std::stoi(shown[1]) % 12 + (shown[3] == "pm" ? 12 : 0);
    const int start = hour * 60 + std::stoi(shown[2]);
    EXPECT_EQ(start, 11 * 60 + 58) << "the family's morning (neighborhood.txt)";
    const auto [frame, saved] = LotLine(log, "game: game saved");
    ASSERT_EQ(frame, kSaveEnd) << log;
    const int end = SummaryClockMinutes(saved);
    ASSERT_GE(end, 0) << saved;
    EXPECT_GE(end, start + 24 * 60) << saved;
    EXPECT_LT(end, start + 2 * 24 * 60) << "one day, not two\n" << saved;
    ExpectInOrder(log, {"game: controller 0 buttons 000008 at frame 1900\n", "game: controller 1 buttons 000008 at frame 1900\n",
                        "game: controller 0 buttons 000000 at frame " + std::to_string(kNightEnd) + "\n",
                        "game: screen 0PAZTarget made at frame 11300\n"});
}

// The save's line names free play's lot, its two people, the game paused once (the options screen holds the
// pause menu's pause while the card flow ends) with no dialog up, and both players' handhelds: the default
// ringtone, skin 0 and the welcome message in each inbox. Once both screens are closed and live play runs again,
// the line is the same but for the pause, which is lifted.
TEST_F(GameDay, TheSaveNamesTheLotItWroteToTheCardAndTheGameGoesBackToLivePlayUnchanged)
{
    const std::string& log = First().out;
    const auto [frame, saved] = LotLine(log, "game: game saved");
    ASSERT_EQ(frame, kSaveEnd) << log;
    EXPECT_TRUE(std::regex_match(saved, std::regex("; lot 13; day 1 [0-9:]+; funds [0-9]+ objects 17 inventory 32"
                                                   "(; person [0-9]+ action \"[^\"]*\" [^;]*){2}"
                                                   "; paused 1 dialogs 0; handheld 0 ringtone 457536C3 skin 0 inbox 1"
                                                   "; handheld 1 ringtone 457536C3 skin 0 inbox 1")))
        << saved;
    const auto [backFrame, back] = LotLine(log, "game: saved game in live play");
    ASSERT_EQ(backFrame, kBackInLivePlay) << log;
    const LotPart before = SplitLotPart(saved);
    const LotPart after = SplitLotPart(back);
    EXPECT_EQ(after.lot, before.lot) << back;
    ASSERT_EQ(before.people.size(), 2u) << saved;
    EXPECT_EQ(after.people, before.people) << saved << "\n" << back;
    EXPECT_EQ(after.handhelds, before.handhelds) << back;
    EXPECT_EQ(before.paused, "paused 1 dialogs 0");
    EXPECT_EQ(after.paused, "paused 0 dialogs 0");
    EXPECT_EQ(log.find("game: saved game in live play"), log.rfind("game: saved game in live play")) << "once a save";
}

// The loaded game comes back into live play as it was saved: the same lot, clock, funds, objects, inventory,
// people and handhelds, unpaused with no dialog up, as the saved game back in live play. Between that line and
// the quit live play ran on for more than two hundred frames, a few game minutes: the loaded house takes the
// clock it was saved with, not the one of the game left.
TEST_F(GameDay, TheLoadedGameComesBackToTheLotAsItWasSaved)
{
    const std::string& log = First().out;
    const auto [backFrame, back] = LotLine(log, "game: saved game in live play");
    ASSERT_EQ(backFrame, kBackInLivePlay) << log;
    const auto [loadedFrame, loaded] = LotLine(log, "game: loaded game in live play");
    ASSERT_EQ(loadedFrame, kLoadedInLivePlay) << log;
    const LotPart before = SplitLotPart(back);
    const LotPart after = SplitLotPart(loaded);
    ASSERT_FALSE(before.lot.empty()) << back;
    EXPECT_EQ(after.lot, before.lot) << back << "\n" << loaded;
    EXPECT_EQ(after.people, before.people) << back << "\n" << loaded;
    EXPECT_EQ(after.handhelds, before.handhelds) << loaded;
    EXPECT_EQ(after.handhelds, "; handheld 0 ringtone 457536C3 skin 0 inbox 1; handheld 1 ringtone 457536C3 skin 0 inbox 1")
        << loaded;
    EXPECT_EQ(after.paused, "paused 0 dialogs 0") << loaded;
    const std::vector<int> quit = ScreenFrames(log, "HUDTarget", "destroyed");
    ASSERT_FALSE(quit.empty());
    EXPECT_GE(quit[0] - kBackInLivePlay, 200) << "live play ran on between the save and the quit";
}

// The loaded game plays on a minute of console time, in live play on the loaded lot with its clock on from the
// time it was saved.
TEST_F(GameDay, TheLoadedGamePlaysOnAMinute)
{
    const std::string& log = First().out;
    const std::vector<double> starts = gamelog::FrameStartTimes(log);
    ASSERT_EQ(starts.size(), size_t(kRunFrames) + 1) << log;
    EXPECT_GE(starts[kRunFrames] - starts[kLoadedInLivePlay], 60.0);
    const std::string last = LastLine(log);
    EXPECT_NE(last.find("; main machine state 13; "), std::string::npos) << last;
    EXPECT_EQ(SplitLotPart(last.substr(last.find("; lot "))).paused, "paused 0 dialogs 0") << last;
    const int loaded = SummaryClockMinutes(LotLine(log, "game: loaded game in live play").second);
    ASSERT_GE(loaded, 0);
    EXPECT_GT(SummaryClockMinutes(last), loaded) << last;
}

TEST_F(GameDay, TwoRunsOnTheVirtualClockPrintTheSameLog)
{
    const Outcome& second = Second();
    ASSERT_TRUE(second.exited) << second.out;
    EXPECT_EQ(gamelog::WithoutHostTime(First().out), gamelog::WithoutHostTime(second.out));
}

} // namespace gameday_test
