// The event cursors of a person's animation controller: how far the events of the main animation and of the
// effect ("fx") animation have been processed, advanced each frame by that frame's animation time.
//
// The main cursor carries the fraction of a time unit from frame to frame (whole units fire, the rest waits);
// the fx cursor advances by whole units and drops the fraction. Each advance hands the window of event time
// it covers, [start, start + length), to the caller's fire routine, which fires the events stored there
// (backwards when the animation plays backwards). A looping main animation whose cursor passes its end
// starts again at 0: the part of the advance past the end is fired as a window from 0, so that the windows
// never overlap and each event fires once in each pass. Application thread only.
#pragma once

#include "base/e_types.h"

struct KinEventWindow {
    s32  start;
    s32  length;
    bool backwards;
};

class KinEventCursors {
public:
    using Fire = void (*)(void* user, const KinEventWindow& window);

    // Advances the main cursor by `advance` units (frame time x 1000 x speed x factor). `length` is the
    // animation's length in units; `loops` whether the player's current track loops.
    void AdvanceMain(f32 advance, s32 length, bool loops, bool backwards, Fire fire, void* user);
    // Advances the fx cursor by the whole units of `advance`.
    void AdvanceFx(f32 advance, bool backwards, Fire fire, void* user);
    void StartMain();                              // a new main animation: cursor and remainder 0
    void StartFx() { fxCursor = 0; }
    void Clear();

    s32 mainCursor = 0;
    s32 fxCursor = 0;
    f32 remainder = 0.0f;                          // fraction of a unit carried to the next frame
};
