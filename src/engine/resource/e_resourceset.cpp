// EResourceSet: get and release protocol, table entry and removal, purge, set-up and shutdown.
#include "resource/e_resourceset.h"

#include <cstring>
#include "base/e_endian.h"
#include "io/e_filesystem.h"
#include "io/e_stream.h"
#include "memory/e_heap.h"
#include "resource/e_resourceloader.h"

namespace {

EResourceSet* sFirstConstructed = nullptr;   // constant-initialised: static sets link in any order

struct CapacityRule {
    const char* name;
    s32         capacity;
};

// Starting table sizes by set name (exact comparison); the table grows by half when full.
const CapacityRule kCapacities[] = {
    {"shaders", 800},          {"textures", 800},        {"emitters", 700},
    {"quilltreesets", 550},    {"animations", 500},      {"effectsAttachments", 500},
    {"models", 250},           {"effectsEmitters", 250}, {"samples", 150},
    {"characters", 150},       {"datasets", 100},        {"flashes", 50},
    {"quickdatas", 20},        {"binaries", 10},         {"effectsSequencers", 4},
    {"fonts", 4},              {"audiostreams", 4},      {"movies", 4},
    {"ambientscores", 4},      {"soundtrackdatas", 4},   {"levels", 4},
};
constexpr s32 kDefaultCapacity = 16;

s32 InitialCapacity(const char* name)
{
    for (const CapacityRule& rule : kCapacities)
        if (name && std::strcmp(rule.name, name) == 0)
            return rule.capacity;
    return kDefaultCapacity;
}

} // namespace

EResourceSet::EResourceSet(const char* kindName)
    : mPrevSet(nullptr), mNextSet(nullptr), mName(nullptr), mInitialised(0), mIndexTable(nullptr),
      mArchive(nullptr), mKeepArchiveOpen(0), mPurgeList(this), mTable(this), mKindName(kindName),
      mNextConstructed(sFirstConstructed)
{
    sFirstConstructed = this;
}

EResourceSet::~EResourceSet()
{
    if (mInitialised)
        Shutdown();
    mTable.Clear();
    mArchivePath.Clear();
    for (EResourceSet** link = &sFirstConstructed; *link; link = &(*link)->mNextConstructed) {
        if (*link == this) {
            *link = mNextConstructed;
            break;
        }
    }
}

EResourceSet* EResourceSet::GetFirstSet()
{
    return sFirstConstructed;
}

EResourceSet* EGetResourceSet(const char* name)
{
    if (!name)
        return nullptr;
    for (EResourceSet* set = EResourceSet::GetFirstSet(); set; set = set->GetNextConstructed()) {
        const char* setName = set->GetName() ? set->GetName() : set->GetKindName();
        if (setName && std::strcmp(setName, name) == 0)
            return set;
    }
    return nullptr;
}

// ---- Set-up and shutdown ------------------------------------------------------------------------------

void EResourceSet::Init(const char* name)
{
    mName = name;
    BuildArchivePath();
    mIndexTable = gResourceLoader->RegisterSet(this);
    mTable.Reserve(InitialCapacity(name));
    mInitialised = 1;
}

void EResourceSet::Shutdown()
{
    // The resources themselves stay: only the table's storage goes.
    mTable.Clear();
    mArchivePath.Clear();
    // At process exit the loader may be gone before the static sets.
    if (gResourceLoader)
        gResourceLoader->UnregisterSet(this);
    // The index table belongs to the loader, which frees it at its Stop through the sets it still lists:
    // a set that has left the list lets go of it now.
    mIndexTable = nullptr;
    CloseArchive();
    mInitialised = 0;
}

EHeap* EResourceSet::GetHeap()
{
    return EHeap::GetResourceHeap();
}

// ---- Getting ------------------------------------------------------------------------------------------

EResource* EResourceSet::Load(u32 id, EStream* stream, u32 size, bool wait)
{
    if (id == 0)
        return nullptr;
    EResource* resource = nullptr;
    if (LookupAndRef(id, &resource)) {
        // The caller's stream holds a copy of a resident resource: step over it.
        if (stream && size)
            stream->Seek(s32(size), 1);
        return resource;
    }
    return gResourceLoader->RequestLoad(this, id, stream, 0, size, wait);
}

EResource* EResourceSet::Get(u32 id)
{
    return Load(id, nullptr, 0, false);
}

EResource* EResourceSet::GetByName(const char* name)
{
    return Get(EResourceNameToId(name));
}

EResource* EResourceSet::GetAndWait(u32 id, EStream* stream, u32 size)
{
    return Load(id, stream, size, true);
}

EResource* EResourceSet::GetAndWaitByName(const char* name)
{
    return GetAndWait(EResourceNameToId(name), nullptr, 0);
}

EResource* EResourceSet::GetAsync(u32 id, EResourceListener* listener, u32 cookie)
{
    EResource* resource = Get(id);
    if (resource && listener)
        listener->OnResourceReady(resource, cookie);
    return resource;
}

bool EResourceSet::LookupAndRef(u32 id, EResource** out)
{
    *out = nullptr;
    Lock();
    EResource* r = mTable.Find(id);
    if (!r) {
        Unlock();
        return false;
    }
    bool found = false;
    if (r->mRefCount != 0) {
        ++r->mRefCount;
        found = true;
    } else if (r->mBusyCount != 0) {
        // Cached, its dependencies being taken again: by the loader thread, which other threads leave it
        // to, or by this very thread, when one of them leads back to it (a switch shader that names
        // itself), where taking it again would start over without end.
    } else if (gResourceLoader->IsLoaderThread()) {
        // Cached: its dependencies are taken again outside the lock; the busy count keeps it off the
        // purge list and away from other threads meanwhile.
        mPurgeList.Remove(r);
        ++r->mBusyCount;
        Unlock();
        r->AcquireDependencies();
        Lock();
        ++r->mRefCount;
        --r->mBusyCount;
        found = true;
    } else {
        // Under the lock; the busy count turns away a dependency that leads back to it.
        ++r->mBusyCount;
        const bool taken = r->TryAcquireDependencies();
        --r->mBusyCount;
        if (taken) {
            mPurgeList.Remove(r);
            ++r->mRefCount;
            found = true;
        }
    }
    Unlock();
    if (found)
        *out = r;
    return found;
}

EResource* EResourceSet::FindById(u32 id)
{
    Lock();
    EResource* r = mTable.Find(id);
    if (r && r->mRefCount == 0)
        r = nullptr;
    Unlock();
    return r;
}

EResource* EResourceSet::FindByName(const char* name)
{
    return FindById(EResourceNameToId(name));
}

bool EResourceSet::IsLoaded(u32 id)
{
    Lock();
    bool loaded = mTable.Find(id) != nullptr;
    Unlock();
    return loaded;
}

bool EResourceSet::IsLoadedByName(const char* name)
{
    return IsLoaded(EResourceNameToId(name));
}

bool EResourceSet::Preload(u32 id)
{
    if (!IsLoaded(id) && !gResourceLoader->IsLoadPending(this, id)) {
        Get(id);
        gResourceLoader->RequestUnload(this, id);
    }
    return IsLoaded(id);
}

bool EResourceSet::PreloadByName(const char* name)
{
    return Preload(EResourceNameToId(name));
}

namespace {

// The set's index entries in ascending order of archive offset, so that the drive reads forward.
bool IndexByOffset(const EResourceSet& set, EVector<u32>& order)
{
    u32 count = set.IndexCount();
    if (!order.Resize(count, 0))
        return false;
    for (u32 i = 0; i < count; ++i)
        order[i] = i;
    // Insertion sort keeps equal offsets in index order; tables are small and mostly sorted already.
    for (u32 i = 1; i < count; ++i) {
        u32 entry = order[i];
        u32 offset = set.IndexOffset(entry);
        u32 j = i;
        while (j > 0 && set.IndexOffset(order[j - 1]) > offset) {
            order[j] = order[j - 1];
            --j;
        }
        order[j] = entry;
    }
    return true;
}

} // namespace

void EResourceSet::LoadAll()
{
    EVector<u32> order;
    if (!IndexByOffset(*this, order))
        return;
    for (u32 i = 0; i < order.Count(); ++i)
        GetAndWait(IndexId(order[i]), nullptr, 0);
}

void EResourceSet::LoadAndUnloadAll()
{
    EVector<u32> order;
    if (!IndexByOffset(*this, order))
        return;
    for (u32 i = 0; i < order.Count(); ++i) {
        u32 id = IndexId(order[i]);
        GetAndWait(id, nullptr, 0);
        Unload(id, true);
    }
}

void EResourceSet::UnloadAll()
{
    u32 count = IndexCount();
    for (u32 i = 0; i < count; ++i)
        Unload(IndexId(i), true);
}

// ---- Giving back --------------------------------------------------------------------------------------

void EResourceSet::AddRef(EResource* resource)
{
    Lock();
    ++resource->mRefCount;
    Unlock();
}

void EResourceSet::Release(EResource* resource, bool allowKeep)
{
    // A release of an id whose load is still queued takes back that load instead.
    if (gResourceLoader->CancelPendingLoad(this, resource->mId))
        return;
    if (!mInitialised)
        return;
    Lock();
    if (resource->mRefCount == 0) {
        Unlock();
        return;
    }
    --resource->mRefCount;
    if (KeepUnused(resource) && allowKeep) {
        if (resource->mRefCount == 0) {
            resource->ReleaseDependencies();
            if (resource->mBusyCount == 0)
                mPurgeList.Add(resource);
        }
        Unlock();
        return;
    }
    if (resource->mRefCount == 0) {
        mTable.Remove(resource->mId);
        Unlock();
        resource->Destroy();
        return;
    }
    Unlock();
}

void EResourceSet::ReleaseById(u32 id)
{
    if (gResourceLoader->CancelPendingLoad(this, id))
        return;
    Lock();
    EResource* r = mTable.Find(id);
    if (r && r->mRefCount != 0 && r->mBusyCount == 0) {
        Release(r, true);
        Unlock();
        return;
    }
    Unlock();
    gResourceLoader->RequestUnload(this, id);
}

void EResourceSet::ReleaseByName(const char* name)
{
    ReleaseById(EResourceNameToId(name));
}

void EResourceSet::Unload(u32 id, bool allowKeep)
{
    Lock();
    EResource* r = mTable.Find(id);
    if (r)
        Release(r, allowKeep);
    Unlock();
}

void EResourceSet::UnloadByName(const char* name, bool allowKeep)
{
    Unload(EResourceNameToId(name), allowKeep);
}

// ---- Entering and removing ----------------------------------------------------------------------------

void EResourceSet::AddResource(EResource* resource, u32 id)
{
    AddResourceEx(resource, id, false);
}

void EResourceSet::AddResourceEx(EResource* resource, u32 id, bool fromLoader)
{
    if (!resource)
        return;
    Lock();
    if (mTable.Insert(id, resource)) {
        resource->mSet = this;
        resource->mId = id;
        if (fromLoader)
            resource->mSizeAndFlags |= EResource::kFromLoaderFlag;
        else
            resource->mSizeAndFlags &= ~EResource::kFromLoaderFlag;
    } else if (mTable.Find(id)) {
        // The id is taken: the offered resource stays outside the set, and its holder releases it as a
        // set-less resource.
        ++resource->mRefCount;
    }
    resource->OnAddedToSet();
    Unlock();
}

void EResourceSet::RemoveFromTable(EResource* resource)
{
    if (!mInitialised)
        return;
    Lock();
    mTable.Remove(resource->mId);
    Unlock();
}

EStream* EResourceSet::GetReloadStream(u32)
{
    return nullptr;
}

void EResourceSet::ReloadResource(EResource* resource)
{
    if (!resource)
        return;
    EStream* stream = GetReloadStream(resource->mId);
    if (stream)
        resource->Reload(stream);
}

void EResourceSet::ReloadById(u32 id)
{
    Lock();
    EResource* r = mTable.Find(id);
    if (r)
        ReloadResource(r);
    Unlock();
}

void EResourceSet::ReloadByName(const char* name)
{
    ReloadById(EResourceNameToId(name));
}

// ---- Purge and memory ---------------------------------------------------------------------------------

u32 EResourceSet::PurgeSome()
{
    if (mPurgeList.Count() == 0)
        return 0;
    return mPurgeList.Purge(kPurgeSomeCount);
}

bool EResourceSet::PurgeAll()
{
    return mPurgeList.Purge(kPurgeAllCount) != 0;
}

void* EResourceSet::Alloc(u32 size, u32 alignment)
{
    return GetHeap()->AllocAligned(size, alignment);
}

void EResourceSet::Free(void* block)
{
    if (block)
        GetHeap()->Free(block);
}
