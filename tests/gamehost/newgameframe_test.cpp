// The new-game road as `make run INPUT=newgame` takes it (tools/sample_disc/newgame_input.txt): story mode,
// "New Game", "Yes" and one player, the card check on the run's fresh card folder, the pre-game state and
// create-a-character, whose genetics screen the recording leaves by "Continue" for the main create-a-character
// screen (screen 4). The run goes on to its last frame and ends by itself; that frame, dumped through the
// rasteriser, shows the main screen's panel, whose left part (over the black above the stage's floor) matches
// the picture the generator draws from the sample disc's readable sources (tools/reference_cak_main.py,
// "cak-main-menu-shown").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "picture_compare.h"
#include "program_run.h"
#include "sdk_picture.h"

namespace newgameframe_test {

using framedump::DumpedFrame;
using programtest::ExpectInOrder;
using programtest::LastLine;
using programtest::Outcome;

// `make run`'s frame count; the dump counts the frames shown from 0, so the last one is two behind it.
constexpr int kRunFrames = 720;
constexpr int kLastFrame = kRunFrames - 2;
// The recording's A on "Continue" in the genetics screen.
constexpr int kContinuePress = 660;
// The frame's part the generator draws (tools/reference_cak_main.py: BOX).
constexpr u32 kLeft = 200, kTop = 112, kRight = 254, kBottom = 256;

// One run, shared by the suite's cases.
class NewGameFrame : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sRun.Forget(); }

    static const Outcome& Run()
    {
        return sRun.Get([](const std::string& dump, const std::string& cards) {
            std::vector<std::string> args = {"--frames", std::to_string(kRunFrames), "--raster", "--dump-frames", dump,
                                             "--disc", SAMPLE_DISC_PATH, "--cards", cards};
            for (const std::string& word : gamelog::Replaying("newgame"))
                args.push_back(word);
            return args;
        });
    }
    static std::string Dump() { return sRun.Dump(); }

    static inline framedump::SharedRun sRun{"/tmp/newgame-frame-test-XXXXXX"};
};

// The road's states and screens: the card selector made and gone, the pre-game state (8) and
// create-a-character (10), whose screen and sub-screens are made, the genetics screen's movie and then, after
// the recorded "Continue", the main screen's focus; no resource is missing on the way and the run ends by
// itself at its last frame, still in create-a-character.
TEST_F(NewGameFrame, TheRoadReachesTheMainCreateACharacterScreenAndRunsToItsLastFrame)
{
    const Outcome& run = Run();
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    ExpectInOrder(run.out, {"game: screen SaveGameTarget made at frame 510\n", "game: screen SaveGameTarget destroyed at frame",
                            "game: main machine state 8 at frame", "game: main machine state 10 at frame",
                            "game: screen CAKTarget made at frame", "game: screen CGETarget made at frame",
                            "game: screen CAKSelectionTarget made at frame",
                            "game: controller 0 buttons 000040 at frame " + std::to_string(kContinuePress) + "\n",
                            "CAK EVENT: CakEventChangeFocus, newFocus:21\n"});
    EXPECT_EQ(run.out.find("is not on the disc"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("was refused"), std::string::npos) << run.out;
    const auto entries = gamelog::StateEntries(run.out);
    ASSERT_FALSE(entries.empty()) << run.out;
    EXPECT_EQ(entries.back().first, 10) << run.out;
    EXPECT_NE(LastLine(run.out).find("game: " + std::to_string(kRunFrames) + " frames,"), std::string::npos) << run.out;
    EXPECT_NE(LastLine(run.out).find("; main machine state 10; no lot"), std::string::npos) << run.out;
}

TEST_F(NewGameFrame, TheLastFrameShowsTheMainScreensPanelAsTheReferencePicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const Outcome& run = Run();
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    const Picture frame = ReadPicture(DumpedFrame(Dump(), kLastFrame));
    ASSERT_FALSE(frame.Empty()) << "frame " << kLastFrame << " was not dumped";
    const Picture part = frame.Crop(kLeft, kTop, kRight, kBottom);
    ASSERT_FALSE(part.Empty()) << "the frame does not hold the part";
    EXPECT_TRUE(PicturesMatch(part, ReferencePicture("cak-main-menu-shown"), "cak-main-menu"));
}

} // namespace newgameframe_test
