// The free-play road as `make run INPUT=freeplay` takes it (tools/sample_disc/freeplay_input.txt): free play,
// "New Game", "Yes" and one player, the card check on the run's fresh card folder, the pre-game state and the
// free-play state, which opens the family and lot screen (screen 68) on its lot choice. The run's last frame,
// dumped through the rasteriser, shows the screen's panel with the four lots of the sample neighbourhood,
// matching below the root movie's title card the picture the generator draws from the sample disc's readable
// sources (tools/reference_family.py, "family-lot-choice-shown").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "picture_compare.h"
#include "program_run.h"
#include "sdk_picture.h"

namespace familyframe_test {

using framedump::DumpedFrame;
using programtest::Outcome;

// `make run`'s frame count; the dump counts the frames shown from 0, so the last one is two behind it.
constexpr int kRunFrames = 720;
constexpr int kLastFrame = kRunFrames - 2;
constexpr int kFreePlay = 9;
// The frame's part the generator draws (tools/reference_family.py: BOX).
constexpr u32 kLeft = 64, kTop = 100, kRight = 576, kBottom = 448;

class FamilyFrame : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sRun.Forget(); }

    static const Outcome& Run()
    {
        return sRun.Get([](const std::string& dump, const std::string& cards) {
            std::vector<std::string> args = {"--frames", std::to_string(kRunFrames), "--raster", "--dump-frames", dump,
                                             "--disc", SAMPLE_DISC_PATH, "--cards", cards};
            for (const std::string& word : gamelog::Replaying("freeplay"))
                args.push_back(word);
            return args;
        });
    }
    static std::string Dump() { return sRun.Dump(); }

    static inline framedump::SharedRun sRun{"/tmp/family-frame-test-XXXXXX"};
};

TEST_F(FamilyFrame, TheFreePlayRoadsLastFrameShowsTheLotChoiceAsTheReferencePicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const Outcome& run = Run();
    ASSERT_TRUE(run.exited) << run.out;
    ASSERT_EQ(run.code, 0) << run.out;
    const auto entries = gamelog::StateEntries(run.out);
    ASSERT_FALSE(entries.empty()) << run.out;
    EXPECT_EQ(entries.back().first, kFreePlay) << run.out;
    EXPECT_NE(run.out.find("game: screen FAMTarget made at frame"), std::string::npos) << run.out;
    const Picture frame = ReadPicture(DumpedFrame(Dump(), kLastFrame));
    ASSERT_FALSE(frame.Empty()) << "frame " << kLastFrame << " was not dumped";
    const Picture part = frame.Crop(kLeft, kTop, kRight, kBottom);
    ASSERT_FALSE(part.Empty()) << "the frame does not hold the part";
    EXPECT_TRUE(PicturesMatch(part, ReferencePicture("family-lot-choice-shown"), "family-lot-choice"));
}

} // namespace familyframe_test
