// The character data set "kindatas": the Resource Loader thread's work for the characters.
//
// Building a character or loading an object type's datasets is too slow for the Application thread, so it
// runs on the Resource Loader thread, carried there by load requests of this set. The set holds no
// resources: each request's stream position and size carry the work, and the set's create operation does
// that work and answers no resource. Two kinds of work travel this way:
//   - a job of a character instance (a `KinJobTarget`): the position is the instance as a console address,
//     the size the job kind (0 initialise, 1 rebuild);
//   - the datasets of an object type: the position is 0, the size the type as a console address.
// Every request goes through the loader's one queue, so jobs and loads run in request order, one at a time.
//
// The object type's fields this set uses: its wanted flag (`GetLoadQueued`), its loaded flag (`GetLoadState`
// == `ObjectType::kLoaded`), its definition record (the record in quick data 0x0C33DB41 whose element's key
// at the record's index names its dataset), its definition's group and dataset flag (`HasGraphicsRecord`)
// and its source (`GetOwnIndex`).
//
// Threads: QueueKinJob, QueueObjectLoad, ReleaseObject and WaitForJobs run on the Application thread (a job
// queued on the loader thread itself runs at once); the create operation, the jobs and the dataset loads on
// the loader thread. The outstanding count and the instances' pending job counts change only under the
// set's lock; the current type is written only on the loader thread.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "resource/e_resourceset.h"

class ObjectType;

// What a job of the set runs on: the character instance.
class KinJobTarget {
public:
    virtual ~KinJobTarget() = default;
    // On the loader thread: the job of this kind (KinDataSet::kJobInitialise or kJobRebuild).
    virtual void OnLoaderJob(u32 kind) = 0;

    s32  GetPendingJobs() const { return mPendingJobs; }
    bool IsBusy() const { return mPendingJobs != 0; }   // a job is queued or running

private:
    friend class KinDataSet;
    s32 mPendingJobs = 0;
};

class KinDataSet : public EResourceSet {
public:
    static constexpr u32 kIdle = 0;
    static constexpr u32 kOutstanding = 2;
    static constexpr u32 kJobInitialise = 0;
    static constexpr u32 kJobRebuild = 1;
    static constexpr u32 kRequestId = 1;
    static constexpr u32 kDatasetQuickData = 0x0C33DB41;   // the quick data whose element keys name datasets

    // `datasets` is the set the object types' datasets are loaded from (the game's "datasets").
    explicit KinDataSet(EResourceSet* datasets);
    ~KinDataSet() override;
    KinDataSet(const KinDataSet&) = delete;
    KinDataSet& operator=(const KinDataSet&) = delete;

    // The loader's create operation: does the request's work (OnLoaderRequest) and answers no resource.
    EResource* Create(EStream* stream, u32 size, u32 id) override;

    void QueueKinJob(KinJobTarget* kin, u32 kind);
    // Marks the type wanted and queues the load of its datasets, unless the set is idle and they are in.
    void QueueObjectLoad(ObjectType* type, bool blocking);
    // Marks the type unwanted and unloads its datasets; first waits for the queue when the running load is
    // this type's or one of its requests is still queued (so that the type may be deleted afterwards).
    void ReleaseObject(ObjectType* type);
    void WaitForJobs();                                    // every request queued before has run
    f32  GetPreloadProgress() const { return -1.0f; }     // nothing to report

    // On the loader thread: a job when the stream stands at an instance, else the datasets of `value`'s type.
    void OnLoaderRequest(EStream* stream, u32 value, u32 id);

    // The type's dataset ids, each once, from the quick data's element keys (see above).
    void CollectDatasetIds(ObjectType* type, std::vector<u32>& ids) const;
    void LoadObjectDatasets(ObjectType* type);             // lowest archive offset first
    void UnloadObjectDatasets(ObjectType* type);

    u32         GetState() const { return mState; }
    s32         GetOutstanding() const { return mOutstanding; }
    ObjectType* GetCurrentType() const { return mCurrentType; }

private:
    void Post(u32 position, u32 value, bool blocking);
    void AddDatasetId(const ObjectType* type, std::vector<u32>& ids) const;
    bool IsQueued(const ObjectType* type);

    EResourceSet* mDatasets;
    u32           mState = kIdle;
    s32           mOutstanding = 0;
    ObjectType*   mCurrentType = nullptr;
    std::vector<ObjectType*> mQueuedTypes;   // one entry a queued type request, under the lock
};

// The game's set, over the "datasets" set.
extern KinDataSet gKinDataSet;
