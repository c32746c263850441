// A full-motion movie player, as the movie resource and the renderer use it.
//
// The renderer makes one player for each movie resource (ERenderer::CreateMovie) and deletes it with the
// resource (ERenderer::DestroyMovie). The resource opens the movie, starts it at a screen position, stops it,
// and updates it once a frame; while the movie is not done, the update hands it to the renderer, which draws
// its current frame at the end of the frame. The console layer provides the player itself (ENgcMovie).
#pragma once

#include "base/e_types.h"

class EMoviePlayer {
public:
    // Virtual slots: 1 Open, 2 Start, 3 Stop, 4 (nothing), 5 IsDone, 6 Update, 7 destructor, then Draw.
    virtual int  Open(u32 word, u32 offset) = 0;   // the movie at that byte offset of the movie archive; 1 when open
    virtual void Start(u32 x, u32 y) = 0;          // x or y of -1 centres that axis on the screen
    virtual void Stop() = 0;
    virtual void Slot4() {}
    virtual bool IsDone() = 0;
    virtual void Update();                         // while not done: drawn at the end of this frame
    virtual ~EMoviePlayer() {}
    virtual bool Draw() = 0;                       // the renderer's movie pass; true when a frame was drawn
};
