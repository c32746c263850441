// The movie player: what Prepare checks, playback timed on the console clock, pause, looping and the test
// frame it draws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "scratch_dir.h"
#include "sdk_test.h"
#include "sdk_thp.h"
#include "sub_host.h"

namespace thp_test {

// A 50 Hz mode of the given frame-buffer size.
GXRenderModeObj Mode(u16 width, u16 height)
{
    GXRenderModeObj mode{};
    mode.viTVmode = VI_TVMODE_PAL_INT;
    mode.fbWidth = mode.viWidth = width;
    mode.efbHeight = mode.xfbHeight = mode.viHeight = height;
    return mode;
}

// Also serves as a bad data size: from offset 128, 4096 bytes would end at 4224, past the end of
// the file.
constexpr u32 kFileBytes = 4096;

// A movie opened as the engine's opener leaves it: 5 frames at 25 a second in a 4096-byte file, 64 x 32
// pixels, buffers placed.
class ThpTest : public testing::Test {
protected:
    // Fills the global player record by hand instead of calling an opener. The disc root has to be
    // set before DVDOpen, which looks the file up by its path on the disc.
    void SetUp() override
    {
        std::string root = MakeScratchDir("thp");
        WriteHostFile(root + "/data/movies.arc", std::vector<unsigned char>(kFileBytes, 0));
        SubConfig().discRoot = root;
        // The player is global, so whatever the previous case left in it, such as its state or
        // flags, is cleared first.
        std::memset(&THPActivePlayer, 0, sizeof THPActivePlayer);
        THPPlayer& p = THPActivePlayer;
        ASSERT_TRUE(DVDOpen("data/movies.arc", &p.file));
        std::memcpy(p.header.magic, "THP", 4);
        p.header.version = THP_VERSION;
        p.header.bufferSize = 256;
        p.header.frameRate = 25.0f;
        p.header.frameCount = 5;
        p.header.movieDataOffset = 128;
        // Five frames of 256 bytes from offset 128 end at byte 1408, inside the 4096-byte file.
        p.header.movieDataSize = 5 * 256;
        p.components.count = 1;
        p.components.types[0] = THP_COMPONENT_VIDEO;
        p.video = {64, 32, 0};
        p.open = TRUE;
        // Every buffer pointer gets the same 64 bytes, because the cases need the pointers set and
        // never look at what is behind them. A case that has movie data stored there would need
        // real storage, as bufferSize alone is 256.
        for (u8*& buffer : p.readBuffers)
            buffer = mBytes;
        for (THPTextureSet& set : p.textures)
            set = {mBytes, mBytes, mBytes};
        p.work = mBytes;
    }

    // Moves the console clock by hand, which lets the cases expect exact frame numbers.
    static void Wait(u32 milliseconds) { SubAdvanceTime(OSMillisecondsToTicks(milliseconds)); }

    // Part of the fixture, which gtest builds anew for each case, so SetUp must point the player
    // here every time.
    alignas(32) u8 mBytes[64];
};

TEST_F(ThpTest, PrepareRefusesWhatTheRecordCannotPlay)
{
    // Each row breaks one thing, either in the record through spoil or in the arguments, where
    // spoil is empty. With 5 frames the valid starts are 0 to 4, so 5 is the first one refused. In
    // the wrapping row, 0xFFFFFF00 + 0x200 comes to 0x100 in 32 bits, which would pass a plain
    // comparison with the file size.
    struct Case {
        const char* what;
        void (*spoil)(THPPlayer&);
        s32 frame;
        s32 audioTrack;
    } cases[] = {
        {"no movie open", [](THPPlayer& p) { p.open = FALSE; }, 0, 0},
        {"no frames", [](THPPlayer& p) { p.header.frameCount = 0; }, 0, 0},
        {"a start frame past the last", [](THPPlayer&) {}, 5, 0},
        {"a negative start frame", [](THPPlayer&) {}, -1, 0},
        {"a frame rate of 0", [](THPPlayer& p) { p.header.frameRate = 0.0f; }, 0, 0},
        {"a frame rate that is not a number", [](THPPlayer& p) { p.header.frameRate = std::nanf(""); }, 0, 0},
        {"movie data past the end of the file", [](THPPlayer& p) { p.header.movieDataSize = kFileBytes; }, 0, 0},
        {"movie data at an offset that wraps",
         [](THPPlayer& p) { p.header.movieDataOffset = 0xFFFFFF00u; p.header.movieDataSize = 0x200; }, 0, 0},
        {"a read buffer missing", [](THPPlayer& p) { p.readBuffers[9] = nullptr; }, 0, 0},
        {"a texture plane missing", [](THPPlayer& p) { p.textures[2].v = nullptr; }, 0, 0},
        {"no work buffer", [](THPPlayer& p) { p.work = nullptr; }, 0, 0},
        {"a movie in memory without its data", [](THPPlayer& p) { p.onMemory = TRUE; }, 0, 0},
        {"sound without its buffers", [](THPPlayer& p) { p.hasAudio = TRUE; p.audio.tracks = 1; }, 0, 0},
        {"a sound track the movie lacks", [](THPPlayer&) {}, 0, 1},
        {"already prepared", [](THPPlayer& p) { p.state = THP_STATE_PREPARED; }, 0, 0},
    };
    const THPPlayer sound = THPActivePlayer;
    for (const Case& c : cases) {
        // Starting again from the good record leaves each refusal with a single cause.
        THPActivePlayer = sound;
        c.spoil(THPActivePlayer);
        EXPECT_FALSE(THPPlayerPrepare(c.frame, 0, c.audioTrack)) << c.what;
    }
    // The unspoiled record must be accepted, or the refusals above would prove nothing. The last
    // row left the state as prepared, hence one more restore.
    THPActivePlayer = sound;
    ASSERT_TRUE(THPPlayerPrepare(0, 0, 0));
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_PREPARED);
    THPVideoInfo video;
    ASSERT_TRUE(THPPlayerGetVideoInfo(&video));
    EXPECT_EQ(video.width, 64u);
    THPAudioInfo audio;
    EXPECT_FALSE(THPPlayerGetAudioInfo(&audio)) << "the movie has no sound";
}

TEST_F(ThpTest, FramesAdvanceAtTheFrameRateAndTheMovieEndsAfterTheLastFrame)
{
    GXRenderModeObj pal = Mode(640, 528);
    const GXRenderModeObj* mode = &pal;
    ASSERT_TRUE(THPPlayerPrepare(0, 0, 0));
    EXPECT_EQ(THPPlayerDrawCurrentFrame(mode, 0, 0, 64, 32), 0) << "a prepared movie shows its first frame";
    ASSERT_TRUE(THPPlayerPlay());
    EXPECT_FALSE(THPPlayerPlay()) << "already playing";
    // A frame lasts 40 ms: sampled at its start and 1 ms before its end.
    std::vector<s32> frames;
    // The samples fall at 0, 39, 40, 79 ms and so on up to 159 ms, and the loop leaves the clock
    // at 160 ms, where frame 4 begins.
    for (int step = 0; step < 4; ++step) {
        frames.push_back(THPPlayerDrawCurrentFrame(mode, 0, 0, 64, 32));
        Wait(39);
        frames.push_back(THPPlayerDrawCurrentFrame(mode, 0, 0, 64, 32));
        Wait(1);
    }
    EXPECT_EQ(frames, (std::vector<s32>{0, 0, 1, 1, 2, 2, 3, 3}));
    EXPECT_EQ(THPPlayerDrawCurrentFrame(mode, 0, 0, 64, 32), 4);
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_PLAYING);
    Wait(40);
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_PLAYED) << "five frames at 25 a second last 200 ms";
    EXPECT_EQ(THPPlayerDrawCurrentFrame(mode, 0, 0, 64, 32), 4) << "the last frame stays";
    EXPECT_FALSE(THPPlayerPause());
    THPPlayerStop();
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_STOP);
    // A stopped player draws nothing and answers -1, unlike a finished one, which keeps giving its
    // last frame.
    EXPECT_EQ(THPPlayerDrawCurrentFrame(mode, 0, 0, 64, 32), -1);
}

TEST_F(ThpTest, APausedMovieHoldsItsFrameAndPlaysOnFromIt)
{
    ASSERT_TRUE(THPPlayerPrepare(1, 0, 0));
    ASSERT_TRUE(THPPlayerPlay());
    Wait(40);
    ASSERT_TRUE(THPPlayerPause());
    // A paused movie reports the same state as one prepared but not yet started, so Play resumes
    // it in the same way.
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_PREPARED);
    // Were the pause counted, these 1000 ms would carry the movie well past its end. Instead it
    // goes from frame 1 to 2 before the pause, and the 80 ms after it lead to frame 4.
    Wait(1000);
    GXRenderModeObj mode = Mode(640, 528);
    EXPECT_EQ(THPPlayerDrawCurrentFrame(&mode, 0, 0, 64, 32), 2);
    ASSERT_TRUE(THPPlayerPlay());
    Wait(80);
    EXPECT_EQ(THPPlayerDrawCurrentFrame(&mode, 0, 0, 64, 32), 4);
    Wait(40);
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_PLAYED);
}

TEST_F(ThpTest, ALoopingMovieStartsAgainAfterItsLastFrame)
{
    ASSERT_TRUE(THPPlayerPrepare(3, THP_PLAY_LOOP, 0));
    ASSERT_TRUE(THPPlayerPlay());
    GXRenderModeObj mode = Mode(640, 528);
    // Two frame times from frame 3 pass frame 4 and arrive at 0: the loop returns to the movie's
    // first frame, not to the frame Prepare was given.
    Wait(80);
    EXPECT_EQ(THPPlayerDrawCurrentFrame(&mode, 0, 0, 64, 32), 0);
    Wait(1000);
    EXPECT_EQ(THPPlayerDrawCurrentFrame(&mode, 0, 0, 64, 32), 0) << "25 more frames: five rounds";
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_PLAYING);
}

TEST_F(ThpTest, TheTestFrameFillsTheMovieRectangleClippedToTheMode)
{
    // A 64 x 8 mode whose rows are 64 pixels (128 bytes) apart.
    GXRenderModeObj mode = Mode(64, 8);
    std::vector<u8> xfb(64 * 8 * 2, 0);
    VISetNextFrameBuffer(xfb.data());
    ASSERT_TRUE(THPPlayerPrepare(2, 0, 0));
    // The 64 x 32 rectangle at (60, 6) overhangs the 64 x 8 mode, so only columns 60 to 63 of rows
    // 6 and 7 are drawn.
    ASSERT_EQ(THPPlayerDrawCurrentFrame(&mode, 60, 6, 64, 32), 2);
    u8 luma = SubThpTestLuma(2);
    // A pixel takes two bytes with its luma first, so (60, 6) is at byte (6 * 64 + 60) * 2 = 888
    // and its chroma at 889.
    auto pixel = [&](u32 x, u32 y) { return xfb[(y * 64 + x) * 2]; };
    EXPECT_EQ(pixel(60, 6), luma);
    EXPECT_EQ(pixel(63, 7), luma);
    EXPECT_EQ(pixel(59, 6), 0) << "left of the rectangle";
    EXPECT_EQ(pixel(60, 5), 0) << "above it";
    EXPECT_EQ(xfb[(6 * 64 + 60) * 2 + 1], 128) << "grey: no colour";
    EXPECT_NE(SubThpTestLuma(3), luma) << "each frame is told apart";
    SubThpDraw draw = SubThpLastDraw();
    EXPECT_EQ(draw.frame, 2);
    EXPECT_EQ(draw.x, 60u);
    EXPECT_EQ(draw.y, 6u);
    EXPECT_EQ(draw.count, 1u);
    // Withdraws the buffer before xfb is destroyed, so that the video interface keeps no pointer
    // to freed memory.
    VISetNextFrameBuffer(nullptr);
}

} // namespace thp_test
