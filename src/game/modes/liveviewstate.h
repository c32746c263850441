// The live view's state while a player is on a lot: published while it exists, so that what reads the view
// (the music director's listeners) finds it without knowing the mode that owns it. Its alternative-view word
// is set while the view shows something other than the players' cameras; nothing sets it yet.
// Application thread only.
#pragma once

#include "base/e_types.h"

class LiveViewState {
public:
    LiveViewState() { sCurrent = this; }
    ~LiveViewState()
    {
        if (sCurrent == this)
            sCurrent = nullptr;
    }
    LiveViewState(const LiveViewState&) = delete;
    LiveViewState& operator=(const LiveViewState&) = delete;

    static LiveViewState* Current() { return sCurrent; }   // null outside live play

    u32 alternativeView = 0;

private:
    static inline LiveViewState* sCurrent = nullptr;
};
