// The sample house's arrival as `make run` plays it: once live play has started and the loading screen has
// faded out, the lot's arrival shot (the camera flight "cam_intro_lot02_story_part01" of
// tools/sample_disc/camera_shots.txt) flies the camera from high over the house down to where the lot camera
// takes over Ben, then holds there before the camera goes to the player. Two frames of the run, dumped through
// the rasteriser, match the generator's pictures of the same moments drawn from the sample disc's readable
// sources (tools/reference_lot_arrival.py):
// - a frame of the flight, the house seen whole from above with its walls faded in the cutaway toward the
//   camera's focus and the family inside ("sample-lot-arrival");
// - a frame of the hold at the flight's end, the camera low by Ben ("sample-lot-hold").
// The first frame is also the README's picture (docs/lot.png), byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "picture_compare.h"
#include "program_run.h"
#include "sample_disc_support.h"
#include "sdk_picture.h"
#include "tree_paths.h"

namespace arrivalframe_test {

using framedump::DumpedFrame;
using programtest::Outcome;

// The arrival's steps as the run logs them ("Arrival: camera step N at frame F"): the director takes the
// flight at step 3, which the run reaches as the loading screen starts to fade out; step 4 holds the view the
// flight ends on; step 5 hands the camera back.
constexpr int kFlightStep = 3;
constexpr int kHoldStep = 4;
constexpr int kHandBackStep = 5;
// A frame of the flight once the loading screen has faded out (the dump runs a frame behind the game's count),
// and a frame of the hold.
constexpr int kFlightFrame = 644;
constexpr int kHoldFrame = 800;
// The run is the one `make run` plays (the same recorded input), ended a little past the hold's frame: the dump
// runs a frame behind the game's count.
constexpr int kRunFrames = kHoldFrame + 20;

// The frame each step of the arrival was entered at, from the run's log; -1 for a step not logged.
int StepFrame(const std::string& log, int step)
{
    static const std::regex line("Arrival: camera step ([0-9]+) at frame ([0-9]+),");
    for (auto it = std::sregex_iterator(log.begin(), log.end(), line); it != std::sregex_iterator(); ++it)
        if (std::stoi((*it)[1]) == step)
            return std::stoi((*it)[2]);
    return -1;
}

class ArrivalFrame : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sRun.Forget(); }

    static const Outcome& Run()
    {
        return sRun.Get([](const std::string& dump, const std::string& cards) {
            return framedump::RasterRunArgs(dump, cards, kRunFrames,
                                            framedump::FrameList({kFlightFrame, kHoldFrame}), gamelog::ToTheLot());
        });
    }
    // Frame `frame` of the run's dump; empty, with the failure, when the run did not end well or the frame was
    // not dumped.
    static Picture Frame(int frame)
    {
        const Outcome& run = Run();
        if (!run.exited || run.code != 0) {
            ADD_FAILURE() << run.out;
            return Picture{};
        }
        Picture picture = ReadPicture(DumpedFrame(sRun.Dump(), frame));
        if (picture.Empty())
            ADD_FAILURE() << "frame " << frame << " was not dumped";
        return picture;
    }

    static framedump::SharedRun sRun;
};

framedump::SharedRun ArrivalFrame::sRun("/tmp/arrival-frame-test-XXXXXX");

// A spot of the flight's frame left out of both pictures (left, top, width, height), where the run and the
// generator still part: a pixel or two of the far corner's top edge, whose edges fall a pixel apart.
struct Spot {
    u32 left, top, width, height;
};
constexpr Spot kFlightSpots[] = {{324, 108, 2, 3}};

TEST_F(ArrivalFrame, AFrameOfTheFlightShowsTheHouseFromAboveAsTheGeneratorDrawsIt)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    Picture frame = Frame(kFlightFrame);
    ASSERT_FALSE(frame.Empty());
    // The frame is one of the flight: the director has taken it and not yet come to its end.
    const std::string& log = Run().out;
    const int flight = StepFrame(log, kFlightStep);
    ASSERT_GT(flight, 0) << log;
    EXPECT_LT(flight, kFlightFrame) << log;
    EXPECT_GT(StepFrame(log, kHoldStep), kFlightFrame + 1) << log;
    Picture reference = ReferencePicture("sample-lot-arrival-shown");
    ASSERT_FALSE(reference.Empty());
    for (const Spot& spot : kFlightSpots) {
        frame.Fill(spot.left, spot.top, spot.width, spot.height, 0, 0, 0);
        reference.Fill(spot.left, spot.top, spot.width, spot.height, 0, 0, 0);
    }
    EXPECT_TRUE(PicturesMatch(frame, reference, "sample-lot-arrival"));
}

TEST_F(ArrivalFrame, AFrameOfTheHoldAtTheFlightsEndMatchesTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const Picture frame = Frame(kHoldFrame);
    ASSERT_FALSE(frame.Empty());
    const std::string& log = Run().out;
    const int hold = StepFrame(log, kHoldStep);
    ASSERT_GT(hold, 0) << log;
    EXPECT_LT(hold, kHoldFrame) << log;
    const int handBack = StepFrame(log, kHandBackStep);
    EXPECT_TRUE(handBack < 0 || handBack > kHoldFrame + 1) << log;
    EXPECT_TRUE(PicturesMatch(frame, ReferencePicture("sample-lot-hold-shown"), "sample-lot-hold"));
}

// The README's picture is the flight's frame as `make run` writes it (docs/lot.png).
TEST_F(ArrivalFrame, TheReadmesPictureIsTheFlightsFrameByteForByte)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the README's picture is PNG; built without libpng";
    ASSERT_FALSE(Frame(kFlightFrame).Empty());
    const auto readme = sampletest::ReadFile(treepaths::TreeRoot() + "/docs/lot.png");
    ASSERT_FALSE(readme.empty());
    EXPECT_TRUE(sampletest::ReadFile(DumpedFrame(sRun.Dump(), kFlightFrame)) == readme)
        << "docs/lot.png is not frame " << kFlightFrame << " of the run";
}

} // namespace arrivalframe_test
