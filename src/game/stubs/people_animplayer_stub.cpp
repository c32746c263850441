// Stand-in animation player (see stubs/people_animplayer_stub.h).
#include "stubs/people_animplayer_stub.h"

// Every query is logged, and the one trackFinished value answers for all selectors until a caller
// changes it.
bool EAnimPlayer::IsTrackFinished(u32 selector)
{
    finishedQueries.push_back(selector);
    return trackFinished;
}

void EAnimPlayer::SyncTrackTimes(u32 selector) { syncedSelectors.push_back(selector); }

void EAnimPlayer::StopAllTracks() { ++stopAllCalls; }
