// Sets never destroy what their table holds at shutdown: a test empties a set's table itself, destroying
// each resource it held. A cached resource also leaves the set's purge list first, or a later purge of the
// program's set would reach the destroyed object.
#pragma once

#include "resource/e_resource.h"
#include "resource/e_resourceset.h"

inline void DestroyTableResources(EResourceSet& set)
{
    while (set.GetTable().Count() != 0) {
        EResource* r = set.GetTable().At(0).resource;
        set.Lock();
        set.GetPurgeList().Remove(r);
        set.Unlock();
        set.GetTable().Remove(r->GetId());
        r->Destroy();
    }
}
