// Stand-ins for the resource kinds that later work builds: the prefetcher and the full-motion movie
// resource the Application plays.
//
// The "movies" set itself is real (e_resourcesets.h); EStubAddMovie installs a stand-in reader in it that
// makes a movie for the ids given to EStubAddMovie, as long as the disc index lists them.
#pragma once

#include "base/e_types.h"
#include "resource/e_resource.h"

class EResourcePrefetcher {
public:
    int  Start();
    void Stop();
};

extern EResourcePrefetcher* gResourcePrefetcher;

// A full-motion movie resource: plays for a number of frames.
class ERMovie : public EResource {
    E_STORABLE_DECLARE(ERMovie)

public:
    ERMovie() : mFramesLeft(0) {}
    ~ERMovie() override;
    void Start(u32 x, u32 y);
    void Update();
    bool IsDone() const { return mFramesLeft <= 0; }
    void Stop();

    s32 mFramesLeft;
};

// Test control: movies the "movies" set can make, each playing for a number of frames.
void EStubAddMovie(u32 id, s32 frames);
