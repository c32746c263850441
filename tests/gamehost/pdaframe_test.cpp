// The handheld's main menu as `make run INPUT=pda` shows it (tools/sample_disc/pda_input.txt): the recorded X
// opens the handheld over the lot, its body in skin 0's pictures round the main menu; inside the handheld the
// frame matches the generator's picture of the shell's movie with skin 0's parts (tools/reference_pda_shell.py,
// scene "pda-main-menu"), and before X the same pixels show the lot.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "picture_compare.h"
#include "program_run.h"
#include "sample_disc_support.h"
#include "sdk_picture.h"

namespace pdaframe_test {

namespace fs = std::filesystem;
using framedump::DumpedFrame;

// X opens the handheld at game frame 580; the movie shows it a few frames later and it stays open, the game
// standing still, until B at 700. The dump runs one frame behind the game's count.
constexpr int kOpenedAt = 580;
constexpr int kMenuFrame = 640;
constexpr int kBeforeFrame = 570;
constexpr int kRunFrames = kMenuFrame + 3;
// The frame's pixels inside the handheld (tools/reference_pda_shell.py's CROP): between its sides, from below
// its top edge to above the button strip's last row.
constexpr u32 kLeft = 56, kTop = 129, kRight = 208, kBottom = 392;

TEST(PdaFrame, TheHandheldsMainMenuInSkinZeroMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    char pattern[] = "/tmp/pda-frame-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = pattern;
    std::vector<std::string> args = framedump::RasterRunArgs(scratch + "/frames", scratch + "/cards", kRunFrames,
                                                             gamelog::Replaying("pda"));
    args.insert(args.end(), {"--", "-lot", "1"});
    programtest::Launch launch;
    launch.limitSeconds = 600;   // a hang, not a time check: the sanitizer tree rasterises several times slower
    const programtest::Outcome run = programtest::RunProgram(GAME_PATH, args, launch);
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    std::smatch made;
    ASSERT_TRUE(std::regex_search(run.out, made, std::regex("game: screen PDATarget made at frame ([0-9]+)\n")))
        << run.out;
    EXPECT_EQ(std::stoi(made[1]), kOpenedAt);
    EXPECT_EQ(run.out.find("game: screen PDATarget destroyed"), std::string::npos) << "still open at the end";
    EXPECT_NE(run.out.find("JotTrace: PDA movie loaded\n"), std::string::npos) << run.out;

    const Picture menu = ReadPicture(DumpedFrame(scratch + "/frames", kMenuFrame));
    const Picture before = ReadPicture(DumpedFrame(scratch + "/frames", kBeforeFrame));
    ASSERT_FALSE(menu.Empty() || before.Empty()) << "the frames were not dumped";
    const Picture reference = ReferencePicture("pda-main-menu-shown");
    EXPECT_TRUE(PicturesMatch(menu.Crop(kLeft, kTop, kRight, kBottom), reference, "pda-main-menu"));
    EXPECT_FALSE(PicturesMatch(before.Crop(kLeft, kTop, kRight, kBottom), reference, "pda-main-menu-before"))
        << "the lot shows there before X";

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace pdaframe_test
