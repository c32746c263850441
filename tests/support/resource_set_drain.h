// Sets never destroy what their table holds at shutdown: a test empties a set's table itself, destroying
// each resource it held.
#pragma once

#include "resource/e_resource.h"
#include "resource/e_resourceset.h"

inline void DestroyTableResources(EResourceSet& set)
{
    while (set.GetTable().Count() != 0) {
        EResource* r = set.GetTable().At(0).resource;
        set.GetTable().Remove(r->GetId());
        r->Destroy();
    }
}
