// The console's movie player: opening movies in the archive and what it refuses, positions, stopping,
// pausing for disc errors, buffers that do not fit, and the audio set-up.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/e_renderer.h"
#include "ngc/e_display.h"
#include "ngc/e_gxdevice.h"
#include "memory/e_heap.h"
#include "ngc/e_ngcmovie.h"
#include "ngc_fixture.h"
#include "sdk_ai.h"
#include "sdk_dvd.h"
#include "sdk_gxregs.h"
#include "sdk_test.h"
#include "sdk_thp.h"
#include "stream_test_support.h"

using streamtest::BE;
using streamtest::Bytes;

namespace ngcmovie_test {

// Overwrites four bytes in place, most significant first, so 0x10000 written at 4 becomes 00 01 00
// 00. The buffer does not grow: at + 3 must already lie inside it.
void WriteBE32(Bytes& b, u32 at, u32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = u8(v >> (24 - 8 * i));
}

// The defaults describe a small silent movie that opens. Tests build it and then patch single
// header fields, so that one fault at a time is what gets refused.
struct ThpSpec {
    u32  width = 64;
    u32  height = 32;
    u32  frames = 4;
    bool audio = false;
};

// A movie as the console's movie format lays it out: the header padded to 64 bytes, the component
// information at 64, then 32-byte frames.
Bytes Thp(const ThpSpec& spec)
{
    // The component count comes first, then sixteen kind bytes: 0 for video, 1 for audio, 0xFF for
    // an unused slot. With this block at 64, the first kind byte is at 68, where the refusal test
    // writes an unknown kind.
    BE info;
    info.u32v(spec.audio ? 2 : 1).u8v(0).u8v(spec.audio ? 1 : 0xFF);
    for (int i = 2; i < 16; ++i)
        info.u8v(0xFF);
    info.u32v(spec.width).u32v(spec.height).u32v(0);
    if (spec.audio)
        info.u32v(2).u32v(32000).u32v(1280).u32v(1);
    // Padding keeps the frames on a 32-byte boundary. Video alone fills exactly 32 bytes (4 + 16 +
    // 12), so the frames start at 96; with audio the 48 bytes grow to 64 and the frames start at
    // 128.
    while (info.bytes.size() % 32)
        info.u8v(0);
    u32 data = 64 + u32(info.bytes.size());
    BE header;
    header.text("THP").u32v(THP_VERSION).u32v(32).u32v(spec.audio ? 1280 : 0);
    header.u32v(0x41C80000u);   // 25.0
    // The last word is the offset of the last frame: 96 + 32 x 3 = 192 for four silent frames.
    // These offsets count from the movie's own start, so the same bytes can be placed at different
    // positions in an archive.
    header.u32v(spec.frames).u32v(32).u32v(32 * spec.frames).u32v(64).u32v(0).u32v(data).u32v(data + 32 * (spec.frames - 1));
    // The twelve words written so far take 48 bytes; the rest up to 64 must be filled because the
    // component offset above is fixed at 64.
    header.bytes.resize(64, 0);
    return header.raw(info.bytes).raw(Bytes(32 * spec.frames, 0)).bytes;
}

class NgcMovieTest : public NgcFixture {
protected:
    // The test disc's archive (tools/make_movies.py): 640 x 448, 320 x 240 (with sound), then 704 x 448.
    void SetUp() override
    {
        NgcFixture::SetUp();
        u32 width = 0, height = 0;
        ASSERT_TRUE(gGXDevice->Init(&width, &height));   // the display whose mode the movie reads
        Bytes archive = ReadHostFile(TestData("disc/data/movies.arc"));
        // Movies are found by their magic at 32-byte steps, so the offsets come out in archive
        // order and the tests can pick a movie by index. An archive that could not be read yields
        // none and fails the count below.
        for (u32 at = 0; at + 4 <= archive.size(); at += 32)
            if (archive[at] == 'T' && archive[at + 1] == 'H' && archive[at + 2] == 'P' && archive[at + 3] == 0)
                movies.push_back(at);
        ASSERT_EQ(movies.size(), 3u);
    }

    // Uses a disc whose movie archive holds these bytes.
    void MakeMovieDisc(const Bytes& archive)
    {
        // MakeDisc creates only the disc folder itself, and opening a file for writing does not
        // create its parent folders, so the data folder has to exist first.
        std::filesystem::create_directories(mScratch + "/disc/data");
        MakeDisc({{"data/movies.arc", archive}});
    }

    // Makes the video mode 640 x 448.
    static void Use448Lines()
    {
        // The mode is changed through the pointer the display hands out, so call this before a
        // movie is centred. Without it the tests run on the 512 lines that the wide-movie test
        // expects.
        GXRenderModeObj* mode = EDisplay::GetVideoMode();
        mode->efbHeight = 448;
        mode->xfbHeight = 448;
    }

    // Byte offsets of the movies in the archive, in ascending order.
    std::vector<u32> movies;
};

TEST_F(NgcMovieTest, ACentredMovieStartsInTheMiddleOfTheScreen)
{
    Use448Lines();
    struct Case {
        u32 movie;
        u32 x, y;
    } cases[] = {{0, 0, 0}, {1, 160, 104}};
    // The 320 x 240 movie on a 640 x 448 screen gives (640 - 320) / 2 = 160 and (448 - 240) / 2 =
    // 104; the full-screen one gives 0 on both axes.
    for (const Case& c : cases) {
        ENgcMovie movie;
        ASSERT_EQ(movie.Open(0, movies[c.movie]), 1);
        EXPECT_EQ(movie.GetCentredX(), c.x);
        EXPECT_EQ(movie.GetCentredY(), c.y);
        // The value u32(-1) on an axis asks for the centred position; other values are taken as
        // they are, as the wide-movie test shows with 5 and 7.
        movie.Start(u32(-1), u32(-1));
        EXPECT_EQ(movie.GetX(), c.x);
        EXPECT_EQ(movie.GetY(), c.y);
        ASSERT_TRUE(movie.Draw());
        EXPECT_EQ(SubThpLastDraw().x, c.x);
        EXPECT_EQ(SubThpLastDraw().y, c.y);
        EXPECT_EQ(SubThpLastDraw().width, movie.GetVideoInfo().width);
        movie.Stop();
    }
}

// The resource's per-frame Present reaches the graphics device through the base alone: the frame device
// records the movie, the device sets the movie's colour conversion and has the player draw its frame.
TEST_F(NgcMovieTest, PresentHasTheGraphicsDeviceDrawTheFrameThroughTheMovieBase)
{
    Use448Lines();
    // An idle drive lets a movie that is not already paused draw. One paused by a disc error would
    // stay paused under this same status.
    SubDvdSetDriveStatus(DVD_STATE_END);
    EMovieBase* movie = new ENgcMovie();   // on the main heap: the device's command names it
    ASSERT_EQ(movie->Open(0, movies[1]), 1);
    movie->Start(u32(-1), u32(-1));
    // The draw count is compared with its value here, so earlier draws do not matter.
    const u32 drawsBefore = SubThpLastDraw().count;
    SubGxMark();
    EXPECT_EQ(movie->Present(), 0);
    EXPECT_EQ(SubThpLastDraw().count, drawsBefore + 1);
    EXPECT_EQ(SubThpLastDraw().x, 160u);
    EXPECT_EQ(SubThpLastDraw().y, 104u);
    const std::vector<std::string> calls = SubGxCallsSinceMark();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "GXSetNumChans(0)"), calls.end())
        << "the device set the movie's state up around the draw";
    EXPECT_EQ(SubGxRegisters().kColour[0].b, 0xE2) << "the device's colour conversion";
    EXPECT_EQ(gRenderer->GetCurrentDevice(), nullptr) << "the frame device was given back";

    movie->Stop();
    // Present returns 0 while the movie plays and 1 once it is done; the unchanged count below
    // shows that the second call drew nothing.
    EXPECT_EQ(movie->Present(), 1) << "a stopped movie is done";
    EXPECT_EQ(SubThpLastDraw().count, drawsBefore + 1);
    delete movie;
}

TEST_F(NgcMovieTest, AMovieWiderThanTheScreenStartsAtTheLeftEdge)
{
    ENgcMovie movie;
    ASSERT_EQ(movie.Open(0, movies[2]), 1);
    EXPECT_EQ(movie.GetVideoInfo().width, 704u);
    movie.Start(u32(-1), u32(-1));
    // Centring 704 on 640 would give -32, which wraps to a huge number in an unsigned position, so
    // the left edge is expected instead.
    EXPECT_EQ(movie.GetX(), 0u);
    EXPECT_EQ(movie.GetY(), 32u) << "(512 - 448) / 2: the 50 Hz display less its overscan lines";
    movie.Stop();
    ASSERT_EQ(movie.Open(0, movies[2]), 1);
    movie.Start(5, 7);
    EXPECT_EQ(movie.GetX(), 5u);
    EXPECT_EQ(movie.GetY(), 7u);
}

TEST_F(NgcMovieTest, StopClosesTheArchiveAndAnotherMovieCanBeOpened)
{
    u32 files = SubDvdOpenFileCount();
    ENgcMovie movie;
    ASSERT_EQ(movie.Open(0, movies[1]), 1);
    // The plane addresses are gathered while the movie is open. After Stop they are only looked up
    // in the heap, not read through.
    std::vector<u8*> planes = {THPActivePlayer.work};
    for (const THPTextureSet& set : THPActivePlayer.textures)
        planes.insert(planes.end(), {set.y, set.u, set.v});
    for (u8* plane : planes)
        EXPECT_TRUE(EHeap::GetMainHeap()->IsBlock(plane, 0)) << "the movie heap, without a game: MainHeap";
    EXPECT_FALSE(movie.IsDone()) << "prepared";
    EXPECT_EQ(THPPlayerGetState(), THP_STATE_PREPARED);
    EXPECT_EQ(movie.GetAudioInfo().frequency, 32000u);
    EXPECT_EQ(SubDvdOpenFileCount(), files + 1);
    movie.Start(0, 0);
    EXPECT_FALSE(movie.IsDone());
    movie.Stop();
    EXPECT_EQ(SubDvdOpenFileCount(), files) << "data/movies.arc is closed";
    for (u8* plane : planes)
        EXPECT_FALSE(EHeap::GetMainHeap()->IsBlock(plane, 0)) << "the buffers are freed";
    EXPECT_FALSE(THPActivePlayer.open);
    EXPECT_TRUE(movie.IsDone());
    // OpenInArchive reports failure by returning 0, whereas Open ends the program on a movie it
    // cannot open. There is one active player record, so this succeeds only if Stop released it.
    EXPECT_EQ(movie.OpenInArchive(movies[0]), 1) << "the record is free again";
    movie.Stop();
}

TEST_F(NgcMovieTest, ADiscErrorPausesTheMovieUntilTheDriveRecovers)
{
    ENgcMovie movie;
    ASSERT_EQ(movie.Open(0, movies[0]), 1);
    movie.Start(0, 0);
    // Forty milliseconds is one frame at 25 frames a second, which takes the movie from frame 0 to
    // frame 1.
    SubAdvanceTime(OSMillisecondsToTicks(40));
    ASSERT_TRUE(movie.Draw());
    EXPECT_EQ(SubThpLastDraw().frame, 1);
    // The order of the steps matters because a pause is remembered. The idle status keeps a paused
    // movie paused in the third step, yet draws in the last one, after the busy status has resumed
    // it.
    struct Step {
        s32  status;
        bool drawn;
        bool paused;
    } steps[] = {
        {DVD_STATE_COVER_OPEN, false, true}, {DVD_STATE_WAITING, false, true}, {DVD_STATE_END, false, true},
        {DVD_STATE_PAUSING, false, true},    {DVD_STATE_BUSY, true, false},     {DVD_STATE_END, true, false},
    };
    for (const Step& s : steps) {
        SubDvdSetDriveStatus(s.status);
        EXPECT_EQ(movie.Draw(), s.drawn) << s.status;
        EXPECT_EQ(ENgcMovie::IsPausedForDiscError(), s.paused) << s.status;
        EXPECT_FALSE(movie.IsDone()) << s.status;
        EXPECT_EQ(THPPlayerGetState(), s.paused ? THP_STATE_PREPARED : THP_STATE_PLAYING) << s.status;
        // A second longer than the movie: it only plays on once resumed.
        if (s.paused)
            SubAdvanceTime(OSMillisecondsToTicks(1000));
    }
    // The four paused steps let four seconds go by and the two drawn steps none, so the frame is
    // still 1 only if paused time is not counted.
    EXPECT_EQ(SubThpLastDraw().frame, 1) << "resumed at the frame it was paused at";
}

TEST_F(NgcMovieTest, AMovieThatIsNotSoundIsRefusedAndTheArchiveClosed)
{
    // Each case spoils one field of an otherwise good movie. The wrapping offset needs its own
    // case: for the movie at 1120, adding 0xFFFFFFF0 in 32 bits gives 1104, which looks as if it
    // were inside the archive.
    struct Case {
        const char* what;
        void (*spoil)(Bytes&);
        u32 shift;   // added to the movie's offset in the archive
    } cases[] = {
        {"a sound movie", [](Bytes&) {}, 0},
        {"a wrong magic", [](Bytes& m) { m[2] = 'Q'; }, 0},
        {"a wrong version", [](Bytes& m) { WriteBE32(m, 4, 0x10000); }, 0},
        {"components past the archive", [](Bytes& m) { WriteBE32(m, 32, 0x100000); }, 0},
        {"components off the word grid", [](Bytes& m) { WriteBE32(m, 32, 66); }, 0},
        {"an offset that wraps", [](Bytes& m) { WriteBE32(m, 32, 0xFFFFFFF0u); }, 0},
        {"movie data past the archive", [](Bytes& m) { WriteBE32(m, 28, 0x100000); }, 0},
        {"a last frame past the archive", [](Bytes& m) { WriteBE32(m, 44, 0x100000); }, 0},
        {"seventeen components", [](Bytes& m) { WriteBE32(m, 64, 17); }, 0},
        {"a component of an unknown kind", [](Bytes& m) { m[68] = 2; }, 0},
        {"a movie off the word grid", [](Bytes&) {}, 2},
    };
    Bytes archive;
    std::vector<u32> offsets;
    for (const Case& c : cases) {
        Bytes movie = Thp({});
        c.spoil(movie);
        // Each movie starts on a 32-byte boundary, so only the shift of 2 in the last case takes
        // one off the word grid. A default movie is 224 bytes, already a multiple of 32.
        archive.resize((archive.size() + 31) & ~size_t(31), 0);
        offsets.push_back(u32(archive.size()) + c.shift);
        archive.insert(archive.end(), movie.begin(), movie.end());
    }
    MakeMovieDisc(archive);
    u32 files = SubDvdOpenFileCount();
    ENgcMovie movie;
    for (size_t i = 0; i < offsets.size(); ++i) {
        int opened = movie.OpenInArchive(offsets[i]);
        // The first, unspoilt movie is the control: without it, a player that refused everything
        // would pass.
        EXPECT_EQ(opened, i == 0 ? 1 : 0) << cases[i].what;
        if (opened)
            movie.Stop();
        // The count is checked after every case, so a refusal that left the archive open is
        // reported under its own name.
        EXPECT_EQ(SubDvdOpenFileCount(), files) << cases[i].what;
        EXPECT_FALSE(THPActivePlayer.open) << cases[i].what;
    }
}

TEST_F(NgcMovieTest, AMovieThatCannotBeOpenedOrPreparedStopsTheProgram)
{
    Bytes broken = Thp({});
    broken[0] = 'X';
    Bytes noFrames = Thp({});
    // Only the frame count is cleared, so this movie passes the checks on opening and fails later,
    // when it is prepared.
    WriteBE32(noFrames, 20, 0);
    Bytes archive = broken;
    archive.insert(archive.end(), noFrames.begin(), noFrames.end());
    MakeMovieDisc(archive);
    // The statement runs in a child process, so its end does not stop the test and the second case
    // can follow. The text is matched against what the child writes to standard error.
    EXPECT_DEATH(
        {
            ENgcMovie movie;
            movie.Open(0, 0);
        },
        "Fail to open the thp file");
    EXPECT_DEATH(
        {
            ENgcMovie movie;
            movie.Open(0, u32(broken.size()));
        },
        "Fail to prepare");
}

TEST_F(NgcMovieTest, BuffersThatDoNotFitCloseTheMovieAgain)
{
    Bytes huge = Thp({});
    WriteBE32(huge, 8, 0x7FFFFFE0);   // a read buffer larger than the console's memory
    Bytes tall = Thp({4096, 4096, 4, false});   // 16 MiB luma planes: more than the movie heap holds
    Bytes archive = huge;
    archive.insert(archive.end(), tall.begin(), tall.end());
    MakeMovieDisc(archive);
    u32 files = SubDvdOpenFileCount();
    for (u32 offset : {0u, u32(huge.size())}) {
        ENgcMovie movie;
        // Buffers that do not fit make Open return 0 rather than end the program, unlike the two
        // failures of the previous test.
        EXPECT_EQ(movie.Open(0, offset), 0) << offset;
        EXPECT_EQ(SubDvdOpenFileCount(), files) << offset;
        EXPECT_FALSE(THPActivePlayer.open);
        EXPECT_TRUE(movie.IsDone());
    }
}

TEST_F(NgcMovieTest, ADeletedPlayerClosesAMovieLeftOpen)
{
    // The player leaves the inner scope while its movie is playing and without a Stop, so the
    // destructor alone has to close the archive.
    u32 files = SubDvdOpenFileCount();
    {
        ENgcMovie movie;
        ASSERT_EQ(movie.Open(0, movies[0]), 1);
        movie.Start(0, 0);
    }
    EXPECT_EQ(SubDvdOpenFileCount(), files);
    EXPECT_FALSE(THPActivePlayer.open);
}

TEST_F(NgcMovieTest, ThePlayerChainsItsAudioCallbackToTheMixersAndGivesItBack)
{
    auto* movie = new ENgcMovie();
    EXPECT_TRUE(movie->IsInitialised());
    EXPECT_EQ(AXGetMode(), AX_MODE_DPL2);
    EXPECT_EQ(MIXGetSoundMode(), MIX_SOUND_MODE_DPL2) << "the console is set to stereo";
    // The mixer's rounds are counted from here; 20 ms at one round every 5 ms adds four each time.
    u32 frames = SubGetCallCount("AX frame");
    SubAdvanceTime(OSMillisecondsToTicks(20));
    EXPECT_EQ(THPActivePlayer.audioCallbacks, 4u) << "a round every 5 ms";
    EXPECT_EQ(SubGetCallCount("AX frame"), frames + 4) << "the mixer still gets its rounds";
    delete movie;
    SubAdvanceTime(OSMillisecondsToTicks(20));
    EXPECT_EQ(THPActivePlayer.audioCallbacks, 4u) << "the player's callback is out";
    EXPECT_EQ(SubGetCallCount("AX frame"), frames + 8);

    // A second player starts the audio hardware no second time, and initialising it again keeps the chain.
    ENgcMovie again;
    EXPECT_EQ(SubGetCallCount("AXInit"), 1u);
    ASSERT_EQ(again.InitPlayer(1), 1);
    SubAdvanceTime(OSMillisecondsToTicks(20));
    // The count is 4 again, not 8, so it started afresh with the second player. It also shows one
    // call a round: a callback chained twice would count more.
    EXPECT_EQ(THPActivePlayer.audioCallbacks, 4u);
    EXPECT_EQ(SubGetCallCount("AX frame"), frames + 12);

    // With the game's audio but no callback to chain to, the player takes its own out again and refuses.
    AIRegisterDMACallback(nullptr);
    EXPECT_EQ(again.InitPlayer(1), 0);
    // Registering returns the callback that was there before, so null here proves that the refused
    // player left nothing behind.
    EXPECT_EQ(AIRegisterDMACallback(nullptr), nullptr);
    // After a refused set-up even the archive's good first movie is not opened.
    EXPECT_EQ(again.OpenInArchive(movies[0]), 0);
    // Without the game's audio it plays its own silence.
    ASSERT_EQ(again.InitPlayer(0), 1);
    SubAdvanceTime(OSMillisecondsToTicks(20));
    EXPECT_EQ(THPActivePlayer.audioCallbacks, 4u);
}

} // namespace ngcmovie_test
