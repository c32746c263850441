// The animation controllers' loads in flight (see kin/kinanimloads.h).
#include "kin/kinanimloads.h"

#include "text/e_log.h"
#include "resource/e_resourcesets.h"

// The load count shared by all controllers is kept in step with each controller's own id. Begin
// sets the id and counts up; Complete or Abort gives back the reference, clears the id and counts
// down.
u32 KinAnimLoads::sPending = 0;

void KinAnimLoads::Begin(u32 id, u32* pendingLoadId)
{
    if (id == 0 || *pendingLoadId != 0 || !gAnimationSet.IsInitialised())
        return;
    gAnimationSet.GetAsync(id, nullptr, 0);
    *pendingLoadId = id;
    ++sPending;
}

bool KinAnimLoads::Complete(u32* pendingLoadId)
{
    const u32 id = *pendingLoadId;
    if (id == 0)
        return true;
    if (!gAnimationSet.IsInitialised() || !gAnimationSet.IsLoaded(id))
        return false;
    gAnimationSet.ReleaseById(id);
    ELog("Async load ended: %08X\n", id);
    *pendingLoadId = 0;
    // ResetCount may have zeroed the count while this id was still set; the unsigned count must
    // not wrap below zero.
    if (sPending > 0)
        --sPending;
    return true;
}

void KinAnimLoads::Abort(u32* pendingLoadId, bool log)
{
    const u32 id = *pendingLoadId;
    if (id == 0)
        return;
    if (gAnimationSet.IsInitialised())
        gAnimationSet.ReleaseById(id);
    if (log)
        ELog("Async load aborted due to reset: %08X\n", id);
    *pendingLoadId = 0;
    if (sPending > 0)
        --sPending;
}
