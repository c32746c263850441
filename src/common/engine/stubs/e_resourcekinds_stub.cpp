// Stand-in prefetcher and movie resource (replaced by the prefetcher and movie work).
#include "resource/e_resourcekinds.h"

#include <map>
#include <new>
#include <string>
#include "resource/e_resourcesets.h"
#include "stubs/e_stubtrace.h"

E_STORABLE_DEFINE(ERMovie, EResource, 0)

namespace {

std::map<u32, s32>& Movies()
{
    static auto* movies = new std::map<u32, s32>;
    return *movies;
}

EResourcePrefetcher gPrefetcher;

} // namespace

// Stand-in for the movie set's reader: a movie for every id given to EStubAddMovie; the archive bytes are
// not looked at.
static EResource* ReadStubMovie(EKindSet&, EStream*, u32, u32 id)
{
    auto it = Movies().find(id);
    if (it == Movies().end())
        return nullptr;
    EStubTrace("movie get " + std::to_string(id));
    ERMovie* movie = new ERMovie();
    if (movie) {
        movie->SetId(id);
        movie->mFramesLeft = it->second;
    }
    return movie;
}

EResourcePrefetcher* gResourcePrefetcher = &gPrefetcher;

int  EResourcePrefetcher::Start() { EStubTrace("prefetcher Start"); return 1; }
void EResourcePrefetcher::Stop() { EStubTrace("prefetcher Stop"); }

ERMovie::~ERMovie() { EStubTrace("movie release " + std::to_string(GetId())); }
void ERMovie::Start(u32 x, u32 y) { EStubTrace("movie start " + std::to_string(x) + "," + std::to_string(y)); }
void ERMovie::Update() { --mFramesLeft; }
void ERMovie::Stop() { EStubTrace("movie stop " + std::to_string(GetId())); }

void EStubAddMovie(u32 id, s32 frames)
{
    Movies()[id] = frames;
    gMovieSet.SetReader(&ReadStubMovie);
}
