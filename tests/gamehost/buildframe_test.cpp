// The recorded build run as `make run INPUT=build` draws it (tools/sample_disc/build_input.txt): once the wall
// manipulator has built its three segments on the grass east of the house and the floor painter has painted two
// tiles of the living room, two frames with the pause menu still open show them: with the build catalogue open
// after the wall tool, the camera close by the new wall sees its faded pieces against the grass; with the
// catalogue closed and no tool, the camera where the floor painter left it sees a painted tile's corner below the
// living room's faded outer wall. Each part matches the generator's
// picture of the lot with the run's wall and floor (tools/reference_build_run.py, scenes "sample-lot-build-wall"
// and "sample-lot-build-floor") and differs from the same part drawn without them (their "-unbuilt" twins).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "picture_compare.h"
#include "program_run.h"
#include "sample_disc_support.h"
#include "sdk_picture.h"
#include "tree_paths.h"

namespace buildframe_test {

namespace fs = std::filesystem;
using framedump::DumpedFrame;

// The frames compared (dumps, which run one frame behind the game's count): the new wall while the build
// catalogue is open after the wall tool was left (B at 990 in build_input.txt's frames of live play, each played
// after the lot's arrival shot; the camera stays where the wall manipulator's cursor took it, close by the wall),
// and the painted floor once the catalogue has closed (1210) and before the pause menu closes (1240), the camera
// standing where the floor painter left it. The people stand still while the menu is open.
struct Area {
    const char* scene;
    int         frame;
    u32         left, top, right, bottom;   // the frame's pixels (tools/reference_build_run.py's shots)
};
constexpr Area kAreas[] = {{"sample-lot-build-wall", gamelog::AfterShot(1019), 592, 132, 608, 216},
                           {"sample-lot-build-floor", gamelog::AfterShot(1230), 237, 420, 420, 512}};
constexpr int kRunFrames = gamelog::AfterShot(1230) + 2;

TEST(BuildFrame, TheBuildRunsNewWallAndPaintedFloorShowInTheLotAsTheGeneratorDrawsThem)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    char pattern[] = "/tmp/build-frame-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = pattern;
    std::vector<std::string> args = {"--frames", std::to_string(kRunFrames), "--raster", "--dump-frames",
                                     scratch + "/frames", "--dump-only",
                                     std::to_string(kAreas[0].frame) + "," + std::to_string(kAreas[1].frame),
                                     "--disc",
                                     treepaths::SampleDisc(), "--cards", scratch + "/cards"};
    for (const std::string& word : gamelog::Replaying("build"))
        args.push_back(word);
    args.insert(args.end(), {"--", "-lot", "1"});
    programtest::Launch launch;
    launch.limitSeconds = 600;   // a hang, not a time check: the sanitizer tree rasterises several times slower
    const programtest::Outcome run = programtest::RunProgram(treepaths::GameProgram(), args, launch);
    std::vector<Picture> frames;
    for (const Area& part : kAreas)
        frames.push_back(ReadPicture(DumpedFrame(scratch + "/frames", part.frame)));
    std::error_code ignored;
    fs::remove_all(scratch, ignored);
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    // Both tools ran and were left: the wall manipulator (kind 3), then the floor painter (kind 5).
    const size_t wallTool = run.out.find("Interactors: player 0 tool 3 ");
    const size_t floorTool = run.out.find("Interactors: player 0 tool 5 ");
    ASSERT_NE(wallTool, std::string::npos) << run.out;
    ASSERT_NE(floorTool, std::string::npos) << run.out;
    EXPECT_LT(wallTool, floorTool);
    EXPECT_NE(run.out.find("Interactors: player 0 tool -1 ", floorTool), std::string::npos) << run.out;
    for (size_t i = 0; i < std::size(kAreas); ++i) {
        const Area& part = kAreas[i];
        SCOPED_TRACE(part.scene);
        ASSERT_FALSE(frames[i].Empty()) << "frame " << part.frame << " was not dumped";
        const Picture shown = frames[i].Crop(part.left, part.top, part.right, part.bottom);
        ASSERT_FALSE(shown.Empty());
        EXPECT_TRUE(PicturesMatch(shown, ReferencePicture(std::string(part.scene) + "-shown"), part.scene));
        // The lot as it stood before the run differs there: the part holds the new wall or a painted tile.
        const std::string unbuilt = std::string(part.scene) + "-unbuilt";
        const Picture before = ReferencePicture(unbuilt + "-shown");
        ASSERT_FALSE(before.Empty()) << unbuilt;
        EXPECT_FALSE(PicturesMatch(shown, before, unbuilt));
    }
}

} // namespace buildframe_test
