// Stand-in resource sets, loader, prefetcher and movie resource (replaced by the resource system).
#include "e_resourceset.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "e_stubtrace.h"

namespace {

// Answers the resource calls with traces and flags instead of reading any data. The static sets
// are found by name through EGetResourceSet. A movie can be had only for an id that EStubAddMovie
// has put in the shared map: GetAndWait makes it with the stored frame count, Update counts down
// and Release deletes it.
EResourceSet gSets[] = {
    EResourceSet("shaders"), EResourceSet("textures"), EResourceSet("animations"), EResourceSet("models"),
    EResourceSet("characters"), EResourceSet("datasets"), EResourceSet("quickdatas"), EResourceSet("flashes"),
    EResourceSet("emitters"), EResourceSet("effectsAttachments"), EResourceSet("effectsEmitters"),
    EResourceSet("effectsSequencers"), EResourceSet("fonts"), EResourceSet("quilltreesets"),
    EResourceSet("audiostreams"), EResourceSet("movies"), EResourceSet("binaries"), EResourceSet("ambientscores"),
    EResourceSet("soundtrackdatas"), EResourceSet("soundevents"),
};

EResourceLoader     gLoader;
EResourcePrefetcher gPrefetcher;

std::map<u32, s32>& Movies()
{
    // Built on first use, so other static constructors may call this, and never deleted, so it
    // also outlives static destruction.
    static auto* movies = new std::map<u32, s32>;
    return *movies;
}

} // namespace

EResourceLoader*     gResourceLoader = &gLoader;
EResourcePrefetcher* gResourcePrefetcher = &gPrefetcher;

EResourceSet::EResourceSet(const char* name) : mName(name), mInitialised(false) {}

int EResourceSet::Init(const char* name)
{
    mName = name;
    mInitialised = true;
    EStubTrace(std::string("set Init ") + name);
    return 1;
}

void EResourceSet::Shutdown()
{
    mInitialised = false;
    EStubTrace(std::string("set Shutdown ") + mName);
}

ERMovie* EResourceSet::GetAndWait(u32 id, void*, u32)
{
    auto it = Movies().find(id);
    if (it == Movies().end())
        return nullptr;
    EStubTrace("movie get " + std::to_string(id));
    // Every get makes a new movie, even for an id already handed out, so each one needs its own
    // Release.
    return new ERMovie(id, it->second);
}

void EResourceSet::Release(ERMovie* movie, int)
{
    EStubTrace("movie release " + std::to_string(movie->GetId()));
    delete movie;
}

EResourceSet* EGetResourceSet(const char* name)
{
    // The comparison is exact, so case counts, and name must not be null because strcmp reads it.
    for (EResourceSet& s : gSets)
        if (std::strcmp(s.GetName(), name) == 0)
            return &s;
    return nullptr;
}

int  EResourceLoader::Start() { EStubTrace("loader Start"); return 1; }
void EResourceLoader::Stop() { EStubTrace("loader Stop"); }
void EResourceLoader::Pause() { mPaused = true; EStubTrace("loader Pause"); }
void EResourceLoader::Resume() { mPaused = false; EStubTrace("loader Resume"); }

int  EResourcePrefetcher::Start() { EStubTrace("prefetcher Start"); return 1; }
void EResourcePrefetcher::Stop() { EStubTrace("prefetcher Stop"); }

void ERMovie::Start(u32 x, u32 y) { EStubTrace("movie start " + std::to_string(x) + "," + std::to_string(y)); }
// Nothing stops the count at 0: from 2 it reaches 0 after two updates and -1 after a third.
void ERMovie::Update() { --mFramesLeft; }
void ERMovie::Stop() { EStubTrace("movie stop " + std::to_string(mId)); }

void EStubAddMovie(u32 id, s32 frames) { Movies()[id] = frames; }
