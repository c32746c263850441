// The character data set "kindatas" (see kin/kindataset.h).
#include "kin/kindataset.h"

#include <algorithm>

#include "characters/kindatanullstream.h"
#include "data/e_quickdata.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "sdk_memory.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "sync/e_sync.h"

KinDataSet gKinDataSet(&gDatasetSet);

KinDataSet::KinDataSet(EResourceSet* datasets) : EResourceSet("kindatas"), mDatasets(datasets)
{
    // Never initialised through Init: the set is fed by its own requests and never registered.
    mName = "kindatas";
    mInitialised = 1;
}

KinDataSet::~KinDataSet()
{
    mInitialised = 0;
}

EResource* KinDataSet::Create(EStream* stream, u32 size, u32 id)
{
    OnLoaderRequest(stream, size, id);
    return nullptr;
}

void KinDataSet::Post(u32 position, u32 value, bool blocking)
{
    EStream& stream = KinDataNullStream::Get();
    if (gResourceLoader->IsLoaderThread() || !gResourceLoader->IsRunning()) {
        // On the loader thread the request runs at once. It is run here rather than through the loader,
        // which would take a job queued by a running job for the same resource read again and refuse it.
        // Without a running loader nothing would ever run it, and the counts would stay raised: it runs
        // at once as well.
        stream.Seek(s32(position), 0);
        OnLoaderRequest(&stream, value, kRequestId);
        return;
    }
    gResourceLoader->RequestLoad(this, kRequestId, &stream, position, value, blocking);
}

void KinDataSet::QueueKinJob(KinJobTarget* kin, u32 kind)
{
    if (!kin)
        return;
    {
        EScopedLock<ERecursiveMutex> lock(*this);
        ++mOutstanding;
        mState = kOutstanding;
    }
    {
        EScopedLock<ERecursiveMutex> lock(*this);
        ++kin->mPendingJobs;
    }
    Post(ToAddr32(kin), kind, false);
}

void KinDataSet::QueueObjectLoad(ObjectType* type, bool blocking)
{
    if (!type)
        return;
    type->SetLoadQueued(1);
    if (mState == kIdle && type->GetLoadState() == ObjectType::kLoaded)
        return;
    {
        EScopedLock<ERecursiveMutex> lock(*this);
        ++mOutstanding;
        mState = kOutstanding;
        mQueuedTypes.push_back(type);
    }
    Post(0, ToAddr32(type), blocking);
}

void KinDataSet::ReleaseObject(ObjectType* type)
{
    if (!type)
        return;
    type->SetLoadQueued(0);
    if (mState == kIdle && type->GetLoadState() != ObjectType::kLoaded)
        return;
    // Never unload under a running load of the same type, and never leave a request queued that names a
    // type its owner may delete once released: the loader would read the type after it is gone.
    if (mCurrentType == type || IsQueued(type))
        WaitForJobs();
    UnloadObjectDatasets(type);
}

bool KinDataSet::IsQueued(const ObjectType* type)
{
    EScopedLock<ERecursiveMutex> lock(*this);
    return std::find(mQueuedTypes.begin(), mQueuedTypes.end(), type) != mQueuedTypes.end();
}

void KinDataSet::WaitForJobs()
{
    gResourceLoader->Flush();
}

void KinDataSet::OnLoaderRequest(EStream* stream, u32 value, u32)
{
    if (mState != kOutstanding || !stream)
        return;
    const u32 position = stream->Tell();
    if (position != 0) {
        KinJobTarget* kin = FromAddr32As<KinJobTarget>(position);
        kin->OnLoaderJob(value);
        EScopedLock<ERecursiveMutex> lock(*this);
        --kin->mPendingJobs;
    } else {
        ObjectType* type = FromAddr32As<ObjectType>(value);
        {
            EScopedLock<ERecursiveMutex> lock(*this);
            auto queued = std::find(mQueuedTypes.begin(), mQueuedTypes.end(), type);
            if (queued != mQueuedTypes.end())
                mQueuedTypes.erase(queued);
        }
        mCurrentType = type;
        if (type && type->GetLoadQueued() == 1)
            LoadObjectDatasets(type);
        mCurrentType = nullptr;
    }
    EScopedLock<ERecursiveMutex> lock(*this);
    if (--mOutstanding <= 0) {
        mOutstanding = 0;
        mState = kIdle;
    }
}

void KinDataSet::AddDatasetId(const ObjectType* type, std::vector<u32>& ids) const
{
    const u8* record = type->GetDefinition().GetRecord();
    EResource* resource = record ? gQuickDataSet.FindById(kDatasetQuickData) : nullptr;
    if (!resource)
        return;
    const ERQuickData* quick = static_cast<const ERQuickData*>(resource);
    u32 index = 0;
    const u8* element = quick->FindElementByAddress(record, &index);
    const char* name = element ? quick->GetRecordKey(element, index) : nullptr;
    if (!name)
        return;
    const u32 id = EResourceNameToId(name);
    if (std::find(ids.begin(), ids.end(), id) == ids.end())
        ids.push_back(id);
}

void KinDataSet::CollectDatasetIds(ObjectType* type, std::vector<u32>& ids) const
{
    if (!type)
        return;
    if (type->HasGraphicsRecord()) {
        AddDatasetId(type, ids);
        return;
    }
    if (!gObjectDatabase)
        return;
    const s16 group = type->GetDefinition().Field16(Objd::kGroupId);
    for (ObjectType* other = gObjectDatabase->GetNextType(nullptr); other; other = gObjectDatabase->GetNextType(other))
        if (other->GetDefinition().Field16(Objd::kGroupId) == group && other->HasGraphicsRecord() &&
            other->GetOwnIndex() == type->GetOwnIndex())
            AddDatasetId(other, ids);
}

void KinDataSet::LoadObjectDatasets(ObjectType* type)
{
    if (!type || type->GetLoadState() == ObjectType::kLoaded)
        return;
    std::vector<u32> ids;
    CollectDatasetIds(type, ids);
    if (mDatasets) {
        // In archive order, so that the drive reads forward.
        std::stable_sort(ids.begin(), ids.end(),
                         [this](u32 a, u32 b) { return mDatasets->GetArchiveOffset(a) < mDatasets->GetArchiveOffset(b); });
        for (u32 id : ids)
            mDatasets->GetAsync(id, nullptr, 0);
    }
    type->SetLoadState(ObjectType::kLoaded);
}

void KinDataSet::UnloadObjectDatasets(ObjectType* type)
{
    if (!type || type->GetLoadState() != ObjectType::kLoaded)
        return;
    std::vector<u32> ids;
    CollectDatasetIds(type, ids);
    if (mDatasets)
        for (u32 id : ids)
            mDatasets->Unload(id, true);
    type->SetLoadState(0);
}
