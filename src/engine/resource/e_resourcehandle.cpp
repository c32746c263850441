// EResourceHandle: a resource's reference held by id until it is given back.
#include "resource/e_resourcehandle.h"

#include "resource/e_resourceloader.h"
#include "resource/e_resourceset.h"

void EResourceHandle::Request(EResourceSet& set, u32 id)
{
    Release();
    if (id == 0)
        return;
    mSet = &set;
    mId = id;
    mResource = set.GetAsync(id, nullptr, 0);
}

EResource* EResourceHandle::Get()
{
    // The resource found once the queued load has run carries that load's reference: the handle's. While
    // the load is still queued, a copy another caller made resident is not yet the handle's to use.
    if (!mResource && mSet && !(gResourceLoader && gResourceLoader->IsLoadPending(mSet, mId)))
        mResource = mSet->FindById(mId);
    return mResource;
}

void EResourceHandle::Release()
{
    if (!mSet)
        return;
    // A set shut down meanwhile has let go of its table: nothing is left to give back to it.
    if (mResource)
        mResource->Release();
    else if (mSet->IsInitialised())
        mSet->ReleaseById(mId);
    mSet = nullptr;
    mId = 0;
    mResource = nullptr;
}
