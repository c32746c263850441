// The game run with --dump-only draws and writes only the frames listed, and they are byte for byte the frames
// of the same run drawing and writing every frame: a short run on the virtual clock through the boot states
// (the root movie's title card over black, the studio logo fading in), each frame of which also copies the
// EFB into the half-size texture the motion blur reads the previous frame from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "program_run.h"
#include "sample_disc_support.h"
#include "tree_paths.h"

namespace dumponly_test {

using framedump::DumpedFrame;
using framedump::DumpedNames;
using programtest::Outcome;

// The title card shows from the first frames; the logo state starts near game frame 78 and fades in over 25.
constexpr int kRunFrames = 160;
const std::vector<int> kListed = {25, 90, 91, 92, 120, 157};

std::vector<std::string> ShortRunArgs(const std::string& dump, const std::string& cards, const std::string& listed)
{
    std::vector<std::string> args = {"--frames", std::to_string(kRunFrames), "--virtual-clock", "--raster",
                                     "--dump-frames", dump, "--disc", treepaths::SampleDisc(), "--cards", cards};
    if (!listed.empty())
        args.insert(args.end(), {"--dump-only", listed});
    for (const std::string& word : gamelog::ToTheLot())
        args.push_back(word);
    args.insert(args.end(), {"--", "-lot", "1"});
    return args;
}

TEST(DumpOnly, TheListedFramesOfAShortRunAreThoseOfTheRunThatDrawsEveryFrame)
{
    char pattern[] = "/tmp/dump-only-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = pattern;
    std::string listed;
    for (int frame : kListed)
        listed += (listed.empty() ? "" : ",") + std::to_string(frame);
    programtest::Launch launch;
    launch.limitSeconds = 600;   // a hang, not a time check
    Outcome every, only;
    std::thread full([&] {
        every = programtest::RunProgram(treepaths::GameProgram(),
                                        ShortRunArgs(scratch + "/every", scratch + "/cards-every", ""), launch);
    });
    only = programtest::RunProgram(treepaths::GameProgram(),
                                   ShortRunArgs(scratch + "/only", scratch + "/cards-only", listed), launch);
    full.join();
    ASSERT_TRUE(every.exited && only.exited) << every.out << only.out;
    ASSERT_EQ(every.code, 0) << every.out;
    ASSERT_EQ(only.code, 0) << only.out;
    EXPECT_EQ(gamelog::WithoutHostTime(only.out), gamelog::WithoutHostTime(every.out)) << "the same run";

    std::vector<std::string> names;
    for (int frame : kListed)
        names.push_back(std::filesystem::path(DumpedFrame(scratch + "/only", frame)).filename().string());
    EXPECT_EQ(DumpedNames(scratch + "/only"), names) << "the listed frames alone";
    EXPECT_GT(DumpedNames(scratch + "/every").size(), size_t(kListed.back())) << "every frame";
    for (int frame : kListed) {
        const auto shown = sampletest::ReadFile(DumpedFrame(scratch + "/every", frame));
        ASSERT_FALSE(shown.empty()) << frame;
        EXPECT_TRUE(sampletest::ReadFile(DumpedFrame(scratch + "/only", frame)) == shown) << "frame " << frame;
    }
    // The frames compared show something: the card and the logo are not the same picture.
    EXPECT_FALSE(sampletest::ReadFile(DumpedFrame(scratch + "/only", kListed.front())) ==
                 sampletest::ReadFile(DumpedFrame(scratch + "/only", kListed.back())));
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

} // namespace dumponly_test
