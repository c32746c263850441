// The movie base: what every full-motion movie player is, as the movie resource, the renderer and the
// graphics device use it.
//
// The renderer makes one player for each movie resource (ERenderer::CreateMovie) and deletes it with the
// resource (ERenderer::DestroyMovie). The resource opens the movie, starts it at a screen position, stops it,
// and presents it once a frame: while the movie is not done, Present takes the frame device from the
// renderer, records the device's movie-frame command for this movie and gives the device back; the graphics
// device then has the player draw its current frame (Draw) with the movie state set up around it. The console
// layer provides the player itself (ENgcMovie); this base is a movie that never opens and is always done.
//
// Virtual slots: 1 Open, 2 Start, 3 Stop, 4 (nothing), 5 IsDone, 6 Present, 7 destructor, then Draw. The base
// bodies are the plain ones: Open answers 0 (sometimes called GetState), Start keeps the two words of the
// screen position (SetValues), Stop does nothing (Pass), IsDone answers true (IsPresentSkipped), Present
// answers IsDone's 1 when there is nothing to draw and 0 when it handed the movie to the device.
#pragma once

#include "base/e_types.h"

class EMovieBase {
public:
    EMovieBase() = default;
    EMovieBase(const EMovieBase&) = delete;
    EMovieBase& operator=(const EMovieBase&) = delete;

    virtual int  Open(u32 word, u32 offset);    // the movie at that byte offset of the movie archive; 1 when open
    virtual void Start(u32 x, u32 y);           // keeps (x, y); a player centres an axis given as -1
    virtual void Stop() {}
    virtual void Slot4() {}
    virtual bool IsDone();                      // true: nothing to present
    virtual int  Present();                     // 1 when done (nothing drawn); 0 after handing the frame over
    virtual ~EMovieBase() = default;
    virtual bool Draw();                        // the device's movie pass; true when a frame was drawn

    u32 GetX() const { return mX; }
    u32 GetY() const { return mY; }

protected:
    u32 mX = 0;                                 // the screen position in use
    u32 mY = 0;
};
