// Stand-in for the resource sets and the loader as the System starts and stops them, and for the movie
// resource the Application plays (the resource-system work replaces it).
#pragma once

#include "e_types.h"

class ERMovie;

class EResourceSet {
public:
    explicit EResourceSet(const char* name);
    int         Init(const char* name);
    void        Shutdown();
    const char* GetName() const { return mName; }
    bool        IsInitialised() const { return mInitialised; }

    // The movie set's operations used by the Application.
    ERMovie* GetAndWait(u32 id, void* stream, u32 size);
    void     Release(ERMovie* movie, int count);

private:
    const char* mName;
    bool        mInitialised;
};

// The set registered under a name, or null.
EResourceSet* EGetResourceSet(const char* name);

class EResourceLoader {
public:
    int  Start();
    void Stop();
    void Pause();
    void Resume();
    void FrameHook() {}
    bool IsPaused() const { return mPaused; }

private:
    bool mPaused = false;
};

extern EResourceLoader* gResourceLoader;

class EResourcePrefetcher {
public:
    int  Start();
    void Stop();
};

extern EResourcePrefetcher* gResourcePrefetcher;

// A full-motion movie resource.
class ERMovie {
public:
    explicit ERMovie(u32 id, s32 frames) : mId(id), mFramesLeft(frames) {}
    void Start(u32 x, u32 y);
    void Update();
    bool IsDone() const { return mFramesLeft <= 0; }
    void Stop();
    u32  GetId() const { return mId; }

private:
    u32 mId;
    s32 mFramesLeft;
};

// Test control: movies the "movies" set can find, each playing for a number of frames.
void EStubAddMovie(u32 id, s32 frames);
