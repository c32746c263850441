// The queued choice as `make run` shows it: the recorded run (tools/sample_disc/run_input.txt) hands player 1
// from the direct control to the character cursor, opens the fridge's interaction menu and chooses "Have a
// snack", which goes onto Ben's queue; with the character cursor active the HUD's action queue shows, and
// the snack's entry rests at the column's second place, above his running action. Its square in the last frame
// dumped matches the generator's picture of the HUD movie's entry there (tools/reference_hud_menu.py, scene
// "sample-lot-queue-entry"); before the choice the place shows the lot.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "picture_compare.h"
#include "program_run.h"
#include "sample_disc_support.h"
#include "sdk_picture.h"
#include "tree_paths.h"

namespace queueframe_test {

namespace fs = std::filesystem;
using framedump::DumpedFrame;

// make run's length; the dump runs one frame behind the game's count, so its last frame is the run's less 2.
constexpr int kRunFrames = gamelog::AfterShot(720);
constexpr int kLastFrame = kRunFrames - 2;
// A frame with the character cursor active before the choice: the queue shows Ben's running action alone.
constexpr int kBeforeChoiceFrame = gamelog::AfterShot(700);
// The snack's square at the column's second place, inside its edges (tools/reference_hud_menu.py).
constexpr u32 kLeft = 592, kTop = 350, kRight = 628, kBottom = 389;

TEST(QueueFrame, TheChosenSnacksEntryRestsInTheActionQueueAsTheGeneratorDrawsIt)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    char pattern[] = "/tmp/queue-frame-test-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string scratch = pattern;
    std::vector<std::string> args = {"--frames", std::to_string(kRunFrames), "--virtual-clock", "--raster",
                                     "--dump-frames", scratch + "/frames",
                                     "--dump-only", framedump::FrameList({kBeforeChoiceFrame, kLastFrame}),
                                     "--disc", treepaths::SampleDisc(), "--cards", scratch + "/cards"};
    for (const std::string& word : gamelog::ToTheLot())
        args.push_back(word);
    args.insert(args.end(), {"--", "-lot", "1"});
    programtest::Launch launch;
    launch.limitSeconds = 600;   // a hang, not a time check: the sanitizer tree rasterises several times slower
    const programtest::Outcome run = programtest::RunProgram(treepaths::GameProgram(), args, launch);
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    EXPECT_NE(programtest::LastLine(run.out).find("; person 16 action \"Have a snack\""), std::string::npos)
        << programtest::LastLine(run.out);

    const Picture last = ReadPicture(DumpedFrame(scratch + "/frames", kLastFrame));
    const Picture before = ReadPicture(DumpedFrame(scratch + "/frames", kBeforeChoiceFrame));
    ASSERT_FALSE(last.Empty() || before.Empty()) << "the frames were not dumped";
    const Picture reference = ReferencePicture("sample-lot-queue-entry-shown");
    EXPECT_TRUE(PicturesMatch(last.Crop(kLeft, kTop, kRight, kBottom), reference, "sample-lot-queue-entry"));
    EXPECT_FALSE(PicturesMatch(before.Crop(kLeft, kTop, kRight, kBottom), reference, "sample-lot-queue-before"))
        << "the place is empty before the choice";

    std::error_code ignored;
    fs::remove_all(scratch, ignored);
}

} // namespace queueframe_test
