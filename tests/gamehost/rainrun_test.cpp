// The sample lot in the rain: the game run onto lot 1 with the debug option force_rain=1 (rain of kind 2 for
// 20 minutes) makes the lot's shower as live play begins, its splashes start with the first drawn frame of
// the lot, and two such runs on the virtual clock dump the same frames from the loading screen on, byte for byte.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "program_run.h"
#include "tree_paths.h"

namespace rainrun_test {

using framedump::DifferingFrames;
using framedump::DumpedNames;
using programtest::Outcome;

// Live play starts near game frame 527; the shower is made under the loading screen a few frames before, and
// its splashes with the lot's first drawn frames, once the loading screen goes for the lot's arrival shot. The
// run stops a little later.
constexpr int kRunFrames = gamelog::kArrivalFlightFrame + 40;
// The loading screen's first frames (the main machine enters the lot's loading near game frame 481).
constexpr int kFirstCompared = 480;

std::vector<std::string> RainyRunArgs(const std::string& dump, const std::string& cards)
{
    // The determinism case compares the frames the rain can reach: from the loading screen's (the shower is made
    // under it, near game frame 523) to the run's last. The frames before them show the boot and the menus,
    // whose runs the lot-frame test compares.
    std::vector<std::string> args = {"--frames", std::to_string(kRunFrames), "--virtual-clock", "--raster",
                                     "--dump-frames", dump, "--dump-only",
                                     std::to_string(kFirstCompared) + "-" + std::to_string(kRunFrames - 1),
                                     "--disc", treepaths::SampleDisc(), "--cards", cards,
                                     "--debug-option", "force_rain=1"};
    for (const std::string& word : gamelog::ToTheLot())
        args.push_back(word);
    args.insert(args.end(), {"--", "-lot", "1"});
    return args;
}

size_t Count(const std::string& text, const std::string& line)
{
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + 1))
        ++n;
    return n;
}

// The two runs, made side by side by the first case that asks.
class RainRun : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sRuns.Forget(); }
    static const Outcome& First() { return sRuns.First(&RainyRunArgs); }
    static const Outcome& Second() { return sRuns.Second(&RainyRunArgs); }
    static inline framedump::SharedRunPair sRuns{"/tmp/rain-run-test-XXXXXX"};
};

TEST_F(RainRun, TheForcedRainMakesTheShowerOnTheSampleLot)
{
    const Outcome& run = First();
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_EQ(Count(run.out, "Rain: a shower of kind 2 (fade in 10.0, hold 20.0, fade out 10.0)\n"), 1u) << run.out;
    EXPECT_EQ(Count(run.out, "Rain: the splashes fall (the rain falls)\n"), 1u) << run.out;
    EXPECT_EQ(Count(run.out, "Rain: the shower is over\n"), 0u) << "40 game minutes are not over";
    EXPECT_LT(run.out.find("Rain: a shower"), run.out.find("Rain: the splashes fall"));
}

TEST_F(RainRun, TwoRainyRunsDumpTheSameFramesByteForByte)
{
    const Outcome& first = First();
    const Outcome& second = Second();
    ASSERT_TRUE(first.exited && second.exited) << first.out << second.out;
    ASSERT_EQ(first.code, 0) << first.out;
    ASSERT_EQ(second.code, 0) << second.out;
    EXPECT_EQ(gamelog::WithoutHostTime(second.out), gamelog::WithoutHostTime(first.out));
    const std::vector<std::string> names = DumpedNames(sRuns.FirstDump());
    ASSERT_GT(names.size(), size_t(kRunFrames - kFirstCompared - 5)) << "the dump stopped short";
    EXPECT_EQ(DumpedNames(sRuns.SecondDump()), names);
    std::string firstDiffering;
    const int differing = DifferingFrames(sRuns.FirstDump(), sRuns.SecondDump(), names, &firstDiffering);
    EXPECT_EQ(differing, 0) << differing << " frames differ, the first " << firstDiffering;
}

} // namespace rainrun_test
