// The two roads from the main menu into a new game as `make run INPUT=NAME` takes them, each run to `make run`'s
// last frame with the rasteriser, whose frame then matches in one part the picture the generator draws from
// the sample disc's readable sources:
// - the new-game road (tools/sample_disc/newgame_input.txt): story mode, "New Game", "Yes" and one player, the
//   card check on the run's fresh card folder, the pre-game state and create-a-character, whose genetics screen
//   the recording leaves by "Continue" for the main create-a-character screen (screen 4): the left part of
//   its panel, over the black above the stage's floor (tools/reference_cak_main.py, "cak-main-menu-shown");
// - the free-play road (tools/sample_disc/freeplay_input.txt): free play, "New Game", "Yes" and one player, the
//   card check, the pre-game state and the free-play state, which opens the family and lot screen (screen 68)
//   on its lot choice: the screen's panel below the root movie's title card with the four lots of the sample
//   neighbourhood (tools/reference_family.py, "family-lot-choice-shown").
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame_dump.h"
#include "game_log.h"
#include "picture_compare.h"
#include "program_run.h"
#include "sdk_picture.h"

namespace roadframe_test {

using framedump::DumpedFrame;
using programtest::ExpectInOrder;
using programtest::LastLine;
using programtest::Outcome;

// `make run`'s frame count; the dump counts the frames shown from 0, so the last one is two behind it.
constexpr int kRunFrames = 720;
constexpr int kLastFrame = kRunFrames - 2;
constexpr int kFreePlay = 9;
constexpr int kCreateACharacter = 10;
// The recording's A on "Continue" in the genetics screen.
constexpr int kContinuePress = 660;

struct Part {
    const char* name;   // the reference picture's scene
    u32         left, top, right, bottom;
};
// The frames' parts the generator draws (tools/reference_cak_main.py and tools/reference_family.py: BOX).
constexpr Part kMainScreenPart = {"cak-main-menu", 200, 112, 254, 256};
constexpr Part kLotChoicePart = {"family-lot-choice", 64, 100, 576, 448};

// A road's run, shared by its suite's cases.
class Road {
public:
    Road(const char* pattern, const char* input) : mRun(pattern), mInput(input) {}

    const Outcome& Get()
    {
        const std::string input = mInput;
        return mRun.Get([&input](const std::string& dump, const std::string& cards) {
            return framedump::RasterRunArgs(dump, cards, kRunFrames, framedump::FrameList({kLastFrame}),
                                            gamelog::Replaying(input));
        });
    }
    void Forget() { mRun.Forget(); }

    // The run ended by itself at its last frame in the state given, without a resource missing on the way.
    void ExpectRanToTheEndIn(int state)
    {
        const Outcome& run = Get();
        ASSERT_TRUE(run.exited) << run.out;
        ASSERT_EQ(run.code, 0) << run.out;
        EXPECT_EQ(run.out.find("is not on the disc"), std::string::npos) << run.out;
        EXPECT_EQ(run.out.find("was refused"), std::string::npos) << run.out;
        const auto entries = gamelog::StateEntries(run.out);
        ASSERT_FALSE(entries.empty()) << run.out;
        EXPECT_EQ(entries.back().first, state) << run.out;
        EXPECT_NE(LastLine(run.out).find("game: " + std::to_string(kRunFrames) + " frames,"), std::string::npos)
            << run.out;
        EXPECT_NE(LastLine(run.out).find("; main machine state " + std::to_string(state) + "; no lot"),
                  std::string::npos)
            << run.out;
    }

    // The part of the run's last frame matches the generator's picture of it.
    void ExpectLastFramesPart(const Part& part)
    {
        const Outcome& run = Get();
        ASSERT_TRUE(run.exited) << run.out;
        ASSERT_EQ(run.code, 0) << run.out;
        const Picture frame = ReadPicture(DumpedFrame(mRun.Dump(), kLastFrame));
        ASSERT_FALSE(frame.Empty()) << "frame " << kLastFrame << " was not dumped";
        const Picture picture = frame.Crop(part.left, part.top, part.right, part.bottom);
        ASSERT_FALSE(picture.Empty()) << "the frame does not hold the part";
        EXPECT_TRUE(PicturesMatch(picture, ReferencePicture(std::string(part.name) + "-shown"), part.name));
    }

private:
    framedump::SharedRun mRun;
    const char*          mInput;
};

class NewGameFrame : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sRoad.Forget(); }
    static inline Road sRoad{"/tmp/newgame-frame-test-XXXXXX", "newgame"};
};

class FamilyFrame : public ::testing::Test {
protected:
    static void TearDownTestSuite() { sRoad.Forget(); }
    static inline Road sRoad{"/tmp/family-frame-test-XXXXXX", "freeplay"};
};

// The road's states and screens: the card selector's check made and gone, the pre-game state (8) and
// create-a-character (10), whose screen and sub-screens are made, then, after the recorded "Continue", the
// main screen's focus; the run stays in create-a-character to its last frame.
TEST_F(NewGameFrame, TheRoadReachesTheMainCreateACharacterScreenAndRunsToItsLastFrame)
{
    sRoad.ExpectRanToTheEndIn(kCreateACharacter);
    ExpectInOrder(sRoad.Get().out,
                  {"game: screen SaveGameTarget made at frame 510\n", "game: screen SaveGameTarget destroyed at frame",
                   "game: main machine state 8 at frame", "game: main machine state 10 at frame",
                   "game: screen CAKTarget made at frame", "game: screen CGETarget made at frame",
                   "game: screen CAKSelectionTarget made at frame",
                   "game: controller 0 buttons 000040 at frame " + std::to_string(kContinuePress) + "\n",
                   "CAK EVENT: CakEventChangeFocus, newFocus:21\n"});
}

TEST_F(NewGameFrame, TheLastFrameShowsTheMainScreensPanelAsTheReferencePicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    sRoad.ExpectLastFramesPart(kMainScreenPart);
}

// The road's states and screens: the card selector's check made and gone, the pre-game state (8) and the
// free-play state (9), which makes the family and lot screen; no create-a-character screen and no load; the
// run stays in free play to its last frame.
TEST_F(FamilyFrame, TheFreePlayRoadReachesTheFamilyAndLotScreenAndRunsToItsLastFrame)
{
    sRoad.ExpectRanToTheEndIn(kFreePlay);
    const std::string& out = sRoad.Get().out;
    ExpectInOrder(out, {"game: main machine state 7 at frame", "game: screen 0M2MTarget made at frame 520\n",
                        "game: screen SaveGameTarget made at frame 520\n", "game: screen SaveGameTarget destroyed at frame",
                        "game: screen 0M2MTarget destroyed at frame", "game: main machine state 8 at frame",
                        "game: screen FAMTarget made at frame", "game: main machine state 9 at frame"});
    EXPECT_EQ(out.find("CAKTarget"), std::string::npos) << "free play opens no create-a-character screen";
    EXPECT_EQ(out.find("LoadGameTarget"), std::string::npos) << "no load on a new game";
}

TEST_F(FamilyFrame, TheLastFrameShowsTheLotChoiceAsTheReferencePicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    sRoad.ExpectLastFramesPart(kLotChoicePart);
}

} // namespace roadframe_test
