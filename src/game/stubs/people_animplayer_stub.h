// Stand-in for the animation player of a person's drawn character, as far as the person code uses it: the
// player runs the character's animation tracks; a person asks whether the active track of a selection has run
// past its end, aligns the tracks linked to it, and stops every track when it restarts.
//
// The real player comes with the engine's scene and animation; until then this one answers `trackFinished`
// and counts the calls it is given. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "base/e_ring.h"

class EAnimPlayer {
public:
    static constexpr u32 kMainTrack = 0x10000;   // the track selector the person code passes

    bool    IsTrackFinished(u32 selector);      // the selected active track has run past its end
    void    SyncTrackTimes(u32 selector);       // aligns the times of the tracks linked to the selected one
    void    StopAllTracks();

    // Stand-in only: the answer of IsTrackFinished, the selectors asked and synchronised, and the number of
    // StopAllTracks calls.
    bool    trackFinished = false;
    ERing<u32> finishedQueries;
    ERing<u32> syncedSelectors;
    u32     stopAllCalls = 0;
};
