// A resource asked for without waiting, held by its id until it is given back.
//
// A plain get (EResourceSet::Get, GetAsync) answers null for a resource that is not resident and queues its
// load, whose reference, once the loader has run it, belongs to the caller, who must give it back by id.
// The handle keeps that bargain: Request asks as GetAsync does and holds the resource's reference at once
// when it is resident, else the queued load's; Get answers the resource once the load has run (null while
// it is queued and when it could not be loaded); Release gives back whichever reference it holds, taking
// back a load still queued (EResourceSet::ReleaseById). A handle holds one reference at most. It releases
// nothing by itself: its owner calls Release in its own teardown, while the set is still initialised.
#pragma once

#include "base/e_types.h"

class EResource;
class EResourceSet;

class EResourceHandle {
public:
    EResourceHandle() = default;

    void       Request(EResourceSet& set, u32 id);    // releases what was held first; id 0 holds nothing
    EResource* Get();                                  // the resident resource, once the load has run
    void       Release();                              // nothing held afterwards
    u32        GetId() const { return mId; }
    bool       IsHeld() const { return mSet != nullptr; }

    EResourceHandle(const EResourceHandle&) = delete;
    EResourceHandle& operator=(const EResourceHandle&) = delete;

private:
    EResourceSet* mSet = nullptr;                      // null: nothing held
    u32           mId = 0;
    EResource*    mResource = nullptr;                 // null while the load's reference is still to come
};
