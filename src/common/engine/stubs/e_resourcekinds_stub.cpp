// Stand-in resource-kind sets, prefetcher and movie resource (replaced by the kind work).
#include "e_resourcekinds.h"

#include <map>
#include <new>
#include <string>
#include "e_resourceset.h"
#include "e_stubtrace.h"

E_STORABLE_DEFINE(ERMovie, EResource, 0)

namespace {

std::map<u32, s32>& Movies()
{
    static auto* movies = new std::map<u32, s32>;
    return *movies;
}

// A set of a kind not built yet: it is started and stopped, and its Create makes nothing.
class EStubResourceSet : public EResourceSet {
public:
    explicit EStubResourceSet(const char* kind) : EResourceSet(kind) {}
    void Init(const char* name) override
    {
        EStubTrace(std::string("set Init ") + name);
        EResourceSet::Init(name);
    }
    void Shutdown() override
    {
        EStubTrace(std::string("set Shutdown ") + (GetName() ? GetName() : GetKindName()));
        EResourceSet::Shutdown();
    }
    EResource* Create(EStream*, u32, u32) override { return nullptr; }
};

} // namespace

// The movie set: a movie resource for every id given to EStubAddMovie.
class EStubMovieSet : public EStubResourceSet {
public:
    EStubMovieSet() : EStubResourceSet("movies") {}
    EResource* Create(EStream*, u32, u32 id) override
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
};

namespace {

EStubResourceSet gShaders("shaders"), gTextures("textures"), gAnimations("animations"), gModels("models"),
    gCharacters("characters"), gDatasets("datasets"), gQuickDatas("quickdatas"), gFlashes("flashes"),
    gEmitters("emitters"), gEffectsAttachments("effectsAttachments"), gEffectsEmitters("effectsEmitters"),
    gEffectsSequencers("effectsSequencers"), gFonts("fonts"), gQuillTreeSets("quilltreesets"),
    gAudioStreams("audiostreams"), gBinaries("binaries"), gAmbientScores("ambientscores"),
    gSoundTrackDatas("soundtrackdatas"), gSoundEvents("soundevents");
EStubMovieSet gMovies;

EResourcePrefetcher gPrefetcher;

} // namespace

EResourcePrefetcher* gResourcePrefetcher = &gPrefetcher;

int  EResourcePrefetcher::Start() { EStubTrace("prefetcher Start"); return 1; }
void EResourcePrefetcher::Stop() { EStubTrace("prefetcher Stop"); }

ERMovie::~ERMovie() { EStubTrace("movie release " + std::to_string(GetId())); }
void ERMovie::Start(u32 x, u32 y) { EStubTrace("movie start " + std::to_string(x) + "," + std::to_string(y)); }
void ERMovie::Update() { --mFramesLeft; }
void ERMovie::Stop() { EStubTrace("movie stop " + std::to_string(GetId())); }

void EStubAddMovie(u32 id, s32 frames) { Movies()[id] = frames; }
