// A whole game day of a two-player game as `make run INPUT=game_day` plays it (tools/sample_disc/game_day_input.txt):
// the game run headless on the sample disc with the virtual clock from power-on through the start screen, the
// main menu (free play, a new game, two players), the family and lot screen and the lot's load into live play on
// free play's copy of the sample house, then both players' recorded input: the HUD's panels, the interaction
// menu, buy mode, the pause menu's career panel and the handheld, and R held through the night. Checked from
// the log: the main machine's states, the screens made and destroyed in order, the panels and choices of both
// players, a whole game day between live play's start and the recording's end, and two runs giving the same
// log.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "program_run.h"
#include "sample_disc_support.h"

namespace gameday_test {

using gamelog::StateEntries;
using programtest::ExpectInOrder;
using programtest::LastLine;
using programtest::Outcome;

// The recording ends at frame 11200 (both players let go of R); the run stops a little after it.
constexpr int kRecordingEnd = 11200;
constexpr int kRunFrames = kRecordingEnd + 100;

std::vector<std::string> GameDayArgs(const std::string& dump, const std::string& cards)
{
    (void)dump;
    std::vector<std::string> args = {"--frames", std::to_string(kRunFrames), "--disc", SAMPLE_DISC_PATH, "--cards",
                                     cards};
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
// live play to the end.
TEST_F(GameDay, TheMainMachineGoesFromTheMainMenuThroughFreePlayIntoLivePlay)
{
    const std::string& log = First().out;
    std::vector<int> states;
    for (const auto& [state, frame] : StateEntries(log))
        states.push_back(state);
    EXPECT_EQ(states, (std::vector<int>{0, 3, 5, 6, 7, 8, 9, 13, 18, 13})) << log;
    // Both pads answer from the first frame; the second takes the second player's port in the main menu.
    ExpectInOrder(log, {"game: controller 0 buttons 000000 at frame 1\n", "game: controller 1 buttons 000000 at frame 1\n",
                        "game: screen MMUTarget made at frame", "game: controller 1 buttons 000040 at frame 540\n",
                        "game: screen 0M2MTarget made at frame 540\n", "game: screen FAMTarget made at frame",
                        "game: screen FAMTarget destroyed at frame", "game: screen HUDTarget made at frame"});
    EXPECT_NE(LastLine(log).find("; main machine state 13; "), std::string::npos) << LastLine(log);
    EXPECT_NE(LastLine(log).find("; lot 13; "), std::string::npos) << "free play's lot\n" << LastLine(log);
    ASSERT_NE(log.find("input replay ended"), std::string::npos) << "the recording ends within the run";
    EXPECT_EQ(log.find("input replay ended"), log.rfind("input replay ended")) << "one recording, replayed once";
}

// Live play's start makes the HUD, its 2D host and both players' seven panels; each later screen is made and
// destroyed in the order the recording asks for it: the first player's pause menu, catalogue and build and buy
// HUD, then the second player's pause menu and career panel, then its handheld with the inbox.
TEST_F(GameDay, TheScreensAreMadeAndDestroyedInTheOrderOfTheRecording)
{
    const std::string& log = First().out;
    std::vector<std::string> liveStart = {"game: screen HUDTarget made at frame", "game: screen H2DTarget made at frame"};
    for (const char* player : {"0", "1"})
        for (const char* panel : {"MOD", "MOT", "SKL", "WAF", "ACT", "CXM", "INT"})
            liveStart.push_back(std::string("game: screen ") + player + panel + "Target made at frame");
    ExpectInOrder(log, liveStart);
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
    // Each of these screens once, and the live-start screens once: no second HUD.
    EXPECT_EQ(ScreenFrames(log, "PCTTarget", "made"), std::vector<int>{1230});
    EXPECT_EQ(ScreenFrames(log, "CSPTarget", "made"), std::vector<int>{1536});
    EXPECT_EQ(ScreenFrames(log, "PDATarget", "made"), std::vector<int>{1700});
    EXPECT_EQ(ScreenFrames(log, "HUDTarget", "made").size(), 1u);
    EXPECT_EQ(ScreenFrames(log, "1INTTarget", "made").size(), 1u);
    EXPECT_EQ(log.find("memory passed its ceiling"), std::string::npos) << "every movie within the player's memory";
    EXPECT_EQ(log.find("its package is not loaded"), std::string::npos) << "every movie in at its first request";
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
    EXPECT_EQ(std::stoi(funds[2]), 15) << "the sample house's fourteen objects and the chair\n" << summary;
}

// The HUD shows the clock live play starts at; both players hold R through the night, and when the recording
// ends the clock is past that time a day later.
TEST_F(GameDay, AWholeGameDayPassesBetweenLivePlaysStartAndTheRecordingsEnd)
{
    const std::string& log = First().out;
    std::smatch shown;
    ASSERT_TRUE(std::regex_search(log, shown, std::regex("JotTrace: HUD shown at ([0-9]+):([0-9]+) (am|pm)\n"))) << log;
    const int hour = std::stoi(shown[1]) % 12 + (shown[3] == "pm" ? 12 : 0);
    const int start = hour * 60 + std::stoi(shown[2]);
    EXPECT_EQ(start, 11 * 60 + 58) << "the family's morning (neighborhood.txt)";
    const int end = SummaryClockMinutes(LastLine(log));
    ASSERT_GE(end, 0) << LastLine(log);
    EXPECT_GE(end, start + 24 * 60) << LastLine(log);
    EXPECT_LT(end, start + 2 * 24 * 60) << "one day, not two\n" << LastLine(log);
    ExpectInOrder(log, {"game: controller 0 buttons 000008 at frame 1900\n", "game: controller 1 buttons 000008 at frame 1900\n",
                        "game: the input replay ended after " + std::to_string(kRecordingEnd) + " reads"});
}

TEST_F(GameDay, TwoRunsOnTheVirtualClockPrintTheSameLog)
{
    const Outcome& second = Second();
    ASSERT_TRUE(second.exited) << second.out;
    EXPECT_EQ(gamelog::WithoutHostTime(First().out), gamelog::WithoutHostTime(second.out));
}

} // namespace gameday_test
