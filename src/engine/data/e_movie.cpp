// Movie resources and the "movies" set's reader.
#include "data/e_movie.h"

#include "graphics/e_moviebase.h"
#include "graphics/e_renderer.h"
#include "io/e_stream.h"
#include "resource/e_resourcesets.h"

E_STORABLE_DEFINE(ERMovie, EResource, 0)

ERMovie::ERMovie() : mStream(nullptr), mPosition(0), mSize(0), mWord(0), mPlayer(nullptr) {}

ERMovie::ERMovie(EStream* stream, u32 position, u32 size, u32 word)
    : mStream(stream), mPosition(position), mSize(size), mWord(word), mPlayer(nullptr)
{
    if (!gRenderer)
        return;
    mPlayer = gRenderer->CreateMovie(stream, position, size, word);
    if (mPlayer && !mPlayer->Open(word, position)) {
        gRenderer->DestroyMovie(mPlayer);
        mPlayer = nullptr;
    }
}

ERMovie::~ERMovie()
{
    if (mPlayer && gRenderer)
        gRenderer->DestroyMovie(mPlayer);
}

void ERMovie::Start(u32 x, u32 y)
{
    if (mPlayer)
        mPlayer->Start(x, y);
}

void ERMovie::Stop()
{
    if (mPlayer)
        mPlayer->Stop();
}

void ERMovie::Update()
{
    if (mPlayer)
        mPlayer->Present();
}

bool ERMovie::IsDone() const { return !mPlayer || mPlayer->IsDone(); }

void ERMovie::Slot4()
{
    if (mPlayer)
        mPlayer->Slot4();
}

namespace {

EResource* ReadMovie(EKindSet& set, EStream* stream, u32 size, u32 id)
{
    if (!stream)
        return nullptr;
    u32 position = stream->Tell();
    ERMovie* movie = new ERMovie(stream, position, size, static_cast<EMovieSet&>(set).GetMovieWord());
    if (movie)
        movie->SetId(id);
    // Nothing of the movie is read here: the player streams it from the archive later.
    // Worked out wide: a stored size near 4 GiB must not wrap round into a seek backwards. A target past the
    // archive's end stops at the end.
    s64 forward = s64(position) + s64(size) - s64(stream->Tell());
    if (forward > 0x7FFFFFFF)
        forward = 0x7FFFFFFF;
    stream->Seek(s32(forward), 1);
    return movie;
}

} // namespace

void ERMovie::InstallReader() { gMovieSet.SetReader(&ReadMovie); }
