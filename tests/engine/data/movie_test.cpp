// Movie resources: what the set's reader does with the archive stream, and how the resource drives the
// player the renderer makes for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/e_movie.h"
#include "graphics/e_moviebase.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "plain_renderer.h"
#include "resource/e_resourcesets.h"
#include "stream_test_support.h"

namespace movie_test {

// File-scope because the player is built through a plain function pointer, and so that the log
// outlives the player: its deletion is still readable after Destroy.
std::vector<std::string> gCalls;
// Returned by the player's Open. With 0 the resource is expected to drop the player while it is
// being created.
int                      gOpenAnswer = 1;
bool                     gDone = false;

// A player that records the calls it gets.
class RecordingPlayer : public EMovieBase {
public:
    ~RecordingPlayer() override { gCalls.push_back("delete"); }
    int  Open(u32 word, u32 offset) override
    {
        gCalls.push_back("open " + std::to_string(word) + " " + std::to_string(offset));
        return gOpenAnswer;
    }
    // The offset is logged as signed, so 0xFFFFFFFF reads "-1" in the expected list.
    void Start(u32 x, u32 y) override { gCalls.push_back("start " + std::to_string(x) + " " + std::to_string(s32(y))); }
    void Stop() override { gCalls.push_back("stop"); }
    void Slot4() override { gCalls.push_back("slot 4"); }
    bool IsDone() override { return gDone; }
    int  Present() override
    {
        gCalls.push_back("present");
        return 1;
    }
};

EMovieBase* MakeRecordingPlayer() { return new RecordingPlayer(); }

class MovieTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        gCalls.clear();
        gOpenAnswer = 1;
        gDone = false;
        // The maker is a static shared by the whole program, so the old one is kept here and put
        // back in TearDown. The swap must come before Create, which makes and opens the player.
        mMaker = PlainRenderer::sMakeMoviePlayer;
        PlainRenderer::sMakeMoviePlayer = &MakeRecordingPlayer;
        ERMovie::InstallReader();
        gMovieSet.SetMovieWord(77);
    }
    void TearDown() override { PlainRenderer::sMakeMoviePlayer = mMaker; }

    // The set's reader on an archive stream standing at a movie of 100 bytes at offset 32.
    ERMovie* Create()
    {
        stream.Seek(32, 0);
        return EStorableCast<ERMovie>(gMovieSet.Create(&stream, 100, 5));
    }

    streamtest::ByteStream stream{streamtest::Bytes(256, 0)};
    EMovieBase* (*mMaker)() = nullptr;
};

TEST_F(MovieTest, TheSetNotesWhereTheMovieLiesAndReadsNothing)
{
    ERMovie* movie = Create();
    ASSERT_NE(movie, nullptr);
    EXPECT_EQ(movie->GetId(), 5u);
    EXPECT_EQ(movie->GetPosition(), 32u);
    EXPECT_EQ(movie->GetStream(), &stream);
    EXPECT_EQ(stream.Tell(), 132u) << "moved past the movie";
    EXPECT_EQ(gCalls, (std::vector<std::string>{"open 77 32"})) << "opened at its position with the movie word";
    movie->Destroy();
    EXPECT_EQ(gCalls.back(), "delete");
}

TEST_F(MovieTest, AStoredSizePastTheArchiveLeavesTheStreamAtItsEndNeverBeforeTheMovie)
{
    // Sizes whose end lies past the 256-byte archive, up to ones that would wrap round 32 bits.
    for (const u32 size : {300u, 0x7FFFFFFFu, 0xFFFFFFF0u, 0xFFFFFFFFu}) {
        // Seek again in each pass, since the one before left the stream at its end.
        stream.Seek(32, 0);
        ERMovie* movie = EStorableCast<ERMovie>(gMovieSet.Create(&stream, size, 5));
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->GetPosition(), 32u);
        // A plain 32-bit sum would go backwards: 32 + 0xFFFFFFF0 wraps to 16, which lies before
        // the movie at 32. The expected position is the archive's end for these sizes, whether the
        // sum wraps or not.
        EXPECT_EQ(stream.Tell(), 256u) << "size " << size;
        movie->Destroy();
    }
}

TEST_F(MovieTest, TheResourcePassesItsCallsToThePlayer)
{
    ERMovie* movie = Create();
    // Drops the "open" logged by Create, so the list compared below holds just the forwarded
    // calls.
    gCalls.clear();
    movie->Start(10, u32(-1));
    movie->Slot4();
    EXPECT_FALSE(movie->IsDone());
    gDone = true;
    EXPECT_TRUE(movie->IsDone());
    movie->Stop();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"start 10 -1", "slot 4", "stop"}));
    movie->Destroy();
}

TEST_F(MovieTest, AnUpdateIsThePlayersPresent)
{
    ERMovie* movie = Create();
    gCalls.clear();
    movie->Update();
    movie->Update();
    EXPECT_EQ(gCalls, (std::vector<std::string>{"present", "present"}));
    movie->Destroy();
}

TEST_F(MovieTest, APlayerThatCannotOpenTheMovieIsDeletedAndTheMovieIsDoneAtOnce)
{
    gOpenAnswer = 0;
    ERMovie* movie = Create();
    ASSERT_NE(movie, nullptr);
    // The deletion is logged before Destroy is called: a failed open costs the player at once, not
    // at the end of the resource.
    EXPECT_EQ(gCalls, (std::vector<std::string>{"open 77 32", "delete"}));
    EXPECT_EQ(movie->GetPlayer(), nullptr);
    EXPECT_TRUE(movie->IsDone());
    // Without a player these calls do nothing. The log stays at its two entries through Destroy
    // too, which shows that the player is not deleted a second time.
    movie->Start(0, 0);
    movie->Update();
    movie->Stop();
    movie->Destroy();
    EXPECT_EQ(gCalls.size(), 2u);

    // With a null maker there is no player to open, and the movie must count as done here too, or
    // whoever waits for its end would wait forever.
    PlainRenderer::sMakeMoviePlayer = nullptr;
    movie = Create();
    EXPECT_TRUE(movie->IsDone()) << "no player without a maker";
    movie->Destroy();
}

} // namespace movie_test
