// The handheld's main menu as `make run INPUT=pda` shows it (tools/sample_disc/pda_input.txt): the recorded X
// opens the handheld over the lot, its body in skin 0's pictures round the main menu; inside the handheld the
// frame matches the generator's picture of the shell's movie with skin 0's parts (tools/reference_pda_shell.py,
// scene "pda-main-menu"), and before X the same pixels show the lot.
#include <gtest/gtest.h>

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

using framedump::DumpedFrame;

// X opens the handheld at the recording's frame 580 of live play (game frame 580 after the lot's arrival shot);
// the movie shows it a few frames later and it stays open, the game standing still, until B at 700. The dump
// runs one frame behind the game's count.
constexpr int kOpenedAt = gamelog::AfterShot(580);
constexpr int kMenuFrame = gamelog::AfterShot(640);
constexpr int kBeforeFrame = gamelog::AfterShot(570);
constexpr int kRunFrames = kMenuFrame + 3;
// The frame's pixels inside the handheld (tools/reference_pda_shell.py's CROP): between its sides, from below
// its top edge to above the button strip's last row.
constexpr u32 kLeft = 56, kTop = 129, kRight = 208, kBottom = 392;

// The run, made by the case in a scratch folder of its own.
framedump::SharedRun gRun("/tmp/pda-frame-test-XXXXXX");

TEST(PdaFrame, TheHandheldsMainMenuInSkinZeroMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const programtest::Outcome& run = gRun.Get([](const std::string& dump, const std::string& cards) {
        std::vector<std::string> args = framedump::RasterRunArgs(
            dump, cards, kRunFrames, framedump::FrameList({kBeforeFrame, kMenuFrame}), gamelog::Replaying("pda"));
        args.insert(args.end(), {"--", "-lot", "1"});
        return args;
    });
    struct Forget {
        ~Forget() { gRun.Forget(); }   // the scratch folder goes however the case ends
    } forget;
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    std::smatch made;
    ASSERT_TRUE(std::regex_search(run.out, made, std::regex("game: screen PDATarget made at frame ([0-9]+)\n")))
        << run.out;
    EXPECT_EQ(std::stoi(made[1]), kOpenedAt);
    EXPECT_EQ(run.out.find("game: screen PDATarget destroyed"), std::string::npos) << "still open at the end";
    EXPECT_NE(run.out.find("JotTrace: PDA movie loaded\n"), std::string::npos) << run.out;

    const Picture menu = ReadPicture(DumpedFrame(gRun.Dump(), kMenuFrame));
    const Picture before = ReadPicture(DumpedFrame(gRun.Dump(), kBeforeFrame));
    ASSERT_FALSE(menu.Empty() || before.Empty()) << "the frames were not dumped";
    const Picture reference = ReferencePicture("pda-main-menu-shown");
    EXPECT_TRUE(PicturesMatch(menu.Crop(kLeft, kTop, kRight, kBottom), reference, "pda-main-menu"));
    EXPECT_FALSE(PicturesMatch(before.Crop(kLeft, kTop, kRight, kBottom), reference, "pda-main-menu-before"))
        << "the lot shows there before X";
}

} // namespace pdaframe_test
