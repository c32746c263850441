// The movie base: its plain operations, and how Present hands a playing movie to the frame device as a
// movie-frame command that names the movie.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/e_moviebase.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "renderlist_reading.h"

namespace moviebase_test {

// The addresses named by the movie-frame commands of each frame list played (0 for a list without one).
std::vector<u32> gMovieFrames;

void NoteMovieFrames(ERenderList* list)
{
    const u8* command = listread::Find(list, ERenderCmd::kDrawMovieFrame);
    gMovieFrames.push_back(command ? EBE::Read32(command + 4) : 0);
}

// A movie that is playing until told otherwise; everything else is the base's.
class PlayingMovie : public EMovieBase {
public:
    bool IsDone() override { return done; }
    bool done = false;
};

class MovieBaseTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        ASSERT_NE(gRenderer, nullptr);
        gMovieFrames.clear();
        ERenderer::sPlayList = &NoteMovieFrames;
    }
    void TearDown() override { ERenderer::sPlayList = nullptr; }
};

TEST_F(MovieBaseTest, ABaseMovieNeverOpensIsAlwaysDoneAndPresentsNothing)
{
    EMovieBase movie;
    EXPECT_EQ(movie.Open(3, 64), 0);
    EXPECT_TRUE(movie.IsDone());
    EXPECT_FALSE(movie.Draw());
    EXPECT_EQ(movie.Present(), 1) << "skipped: the answer of IsDone";
    EXPECT_TRUE(gMovieFrames.empty()) << "no device was taken";
    EXPECT_EQ(gRenderer->GetCurrentDevice(), nullptr);
}

TEST_F(MovieBaseTest, StartKeepsBothWordsOfThePosition)
{
    EMovieBase movie;
    EXPECT_EQ(movie.GetX(), 0u);
    EXPECT_EQ(movie.GetY(), 0u);
    movie.Start(12, u32(-1));
    EXPECT_EQ(movie.GetX(), 12u);
    EXPECT_EQ(movie.GetY(), u32(-1));
}

TEST_F(MovieBaseTest, APlayingMovieIsRecordedOnTheFrameDeviceWhichIsGivenBack)
{
    // Made on the main heap: a command can name only console memory.
    PlayingMovie* movie = new PlayingMovie();
    EXPECT_EQ(movie->Present(), 0);
    ASSERT_EQ(gMovieFrames.size(), 1u) << "one frame list, played when the device was given back";
    EXPECT_EQ(gMovieFrames[0], ToAddr32(static_cast<EMovieBase*>(movie)));
    EXPECT_EQ(gRenderer->GetCurrentDevice(), nullptr);

    movie->done = true;
    EXPECT_EQ(movie->Present(), 1);
    EXPECT_EQ(gMovieFrames.size(), 1u) << "a done movie takes no device";
    delete movie;
}

} // namespace moviebase_test
