// Stand-in object model of the lot presentation (see stubs/lotp_objectmodel_stub.h).
#include "stubs/lotp_objectmodel_stub.h"

#include <algorithm>

// Plays animations from preset state. PlayAnimation hands out queued events first, even for an
// index that is not ready; after that an index missing from the ready list is recorded as a load
// request and answered as running.
bool ObjectAnimationModel::IsReady(s32 index) const { return std::find(ready.begin(), ready.end(), index) != ready.end(); }

s64 ObjectAnimationModel::PlayAnimation(s32 index, s16* eventLocal)
{
    plays.push_back(index);
    if (!events.empty()) {
        const s16 event = events.front();
        events.pop_front();
        if (eventLocal) {
            *eventLocal = event;
            return kPlayEvent;
        }
    }
    if (eventLocal)
        *eventLocal = kNoEvent;
    if (!IsReady(index)) {
        loadRequests.push_back(index);
        return kPlayRunning;
    }
    // With runsLeft at 2, two calls answer running and the third answers ended. Calls for an
    // unready index return earlier and use up none.
    if (runsLeft > 0) {
        --runsLeft;
        return kPlayRunning;
    }
    return kPlayEnded;
}

s64 ObjectAnimationModel::PrepareAnimation(s32 index)
{
    prepares.push_back(index);
    if (IsReady(index))
        return kPrepareReady;
    loadRequests.push_back(index);
    return kPrepareLoading;
}
