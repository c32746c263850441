// The game's start screen as a user sees it: a run on the virtual clock that skips the start-up movies but not
// the menus stays on the start screen, waiting for a press, and a frame dumped through the rasteriser once its
// "Press START" prompt shows matches the reference picture the generator draws from the sample disc's readable
// sources (tests/data/pictures/start-screen-shown.png, tools/make_reference_pictures.py): the evening-sky
// backdrop, the title's stand-in rectangle, the prompt, the root movie's title card and the copyright line.
#include <gtest/gtest.h>

#include <cstdio>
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

namespace startscreenframe_test {

using framedump::DumpedFrame;
using programtest::Outcome;

// The main machine enters the start screen (state 5) at game frame 255 of this run, the dump counting the
// frames shown from 0, one behind the game's count. Each frame is 0.04 s of the virtual clock. The prompt is
// first drawn once the screen has been up 4 s, and it blinks (its visible flag flips every 0.43 s from the
// screen's start, so it is hidden from about 3.87 s to 4.30 s): it first shows from dump frame 363 to 373,
// hidden again from 374 to 384. The frame compared is the middle of that first span, five frames from either
// blink, with the copyright line long since fully faded in (at 2 a second from the screen's start).
constexpr int kStartScreen = 5;
constexpr int kStartScreenEntered = 255;
constexpr int kFirstShown = 363;
constexpr int kLastShown = 373;
constexpr int kPromptFrame = (kFirstShown + kLastShown) / 2;
// The frames on either side of the span: before the prompt's 4 s, and blinked off.
constexpr int kBeforePrompt = kFirstShown - 1;
constexpr int kBlinkedOff = kLastShown + 1;
constexpr int kRunFrames = kBlinkedOff + 4;

// One run, shared by the suite's cases (they run together, as one test): the start-up movies skipped, the
// menus not, so the start screen waits for a press that never comes.
class StartScreenFrame : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sRun.Forget(); }

    static const Outcome& Run()
    {
        return sRun.Get([](const std::string& dump, const std::string& cards) {
            return std::vector<std::string>{"--frames", std::to_string(kRunFrames), "--virtual-clock", "--raster",
                                            "--dump-frames", dump, "--dump-only",
                                            framedump::FrameList({std::to_string(kBeforePrompt) + "-" +
                                                                  std::to_string(kBlinkedOff)}),
                                            "--disc", treepaths::SampleDisc(), "--cards", cards,
                                            "--debug-option", "skip_startup_movies=1", "--", "-lot", "1"};
        });
    }
    static std::string Dump() { return sRun.Dump(); }

    // The run ended by itself on the start screen, entered at the frame this test counts from.
    static void ExpectOnTheStartScreen(const Outcome& run)
    {
        ASSERT_TRUE(run.exited) << run.out;
        ASSERT_EQ(run.code, 0) << run.out;
        const auto entries = gamelog::StateEntries(run.out);
        ASSERT_FALSE(entries.empty()) << run.out;
        EXPECT_EQ(entries.back(), std::make_pair(kStartScreen, kStartScreenEntered)) << run.out;
    }

    static inline framedump::SharedRun sRun{"/tmp/start-screen-test-XXXXXX"};
};

TEST_F(StartScreenFrame, AFrameWithThePressStartPromptMatchesTheReferencePicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const Outcome& run = Run();
    ExpectOnTheStartScreen(run);
    const Picture actual = ReadPicture(DumpedFrame(Dump(), kPromptFrame));
    ASSERT_FALSE(actual.Empty()) << "frame " << kPromptFrame << " was not dumped";
    EXPECT_TRUE(PicturesMatch(actual, ReferencePicture("start-screen-shown"), "start-screen"));
}

// The frame compared shows the prompt steadily: every frame of its span is the same picture, and the frames on
// either side (before its 4 s, and blinked off) are one picture without it.
TEST_F(StartScreenFrame, ThePromptShowsForTheWholeSpanAndNotOnEitherSide)
{
    const Outcome& run = Run();
    ExpectOnTheStartScreen(run);
    // Compared as whole files, without printing their bytes when they differ.
    const auto shown = sampletest::ReadFile(DumpedFrame(Dump(), kPromptFrame));
    ASSERT_FALSE(shown.empty()) << "frame " << kPromptFrame << " was not dumped";
    for (int frame = kFirstShown; frame <= kLastShown; ++frame)
        EXPECT_TRUE(sampletest::ReadFile(DumpedFrame(Dump(), frame)) == shown) << "frame " << frame;
    const auto before = sampletest::ReadFile(DumpedFrame(Dump(), kBeforePrompt));
    const auto off = sampletest::ReadFile(DumpedFrame(Dump(), kBlinkedOff));
    ASSERT_FALSE(before.empty()) << "frame " << kBeforePrompt << " was not dumped";
    EXPECT_FALSE(before == shown) << "frame " << kBeforePrompt << " shows the prompt";
    EXPECT_TRUE(off == before) << "frame " << kBlinkedOff << " differs from the frame before the prompt";
}

} // namespace startscreenframe_test
