// EResourceLoader: the thread, the request queue, the set list and the operations over all sets.
#include "resource/e_resourceloader.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "io/e_refusal.h"
#include "io/e_stream.h"
#include "memory/e_heap.h"
#include "resource/e_resourceset.h"
#include "text/e_log.h"

namespace {

EResourceLoader gLoader;

bool SameNoCase(const char* a, const char* b)
{
    for (;; ++a, ++b) {
        char x = *a >= 'A' && *a <= 'Z' ? char(*a - 'A' + 'a') : *a;
        char y = *b >= 'A' && *b <= 'Z' ? char(*b - 'A' + 'a') : *b;
        if (x != y)
            return false;
        if (x == '\0')
            return true;
    }
}

bool IsNamed(const EResourceSet* set, const char* name)
{
    return set->GetName() && std::strcmp(set->GetName(), name) == 0;
}

// The oldest queued load of (set, id), with references still to deliver when `withRepetitions`; null when
// there is none. The caller keeps interrupts off, so that the thread cannot take the request meanwhile.
EResourceLoadRequest* FindQueuedLoad(const EMessageQueue& queue, EResourceSet* set, u32 id, bool withRepetitions)
{
    if (!queue.IsSetUp())
        return nullptr;
    s32 count = queue.Count();
    for (s32 i = 0; i < count; ++i) {
        EResourceLoadRequest* request = reinterpret_cast<EResourceLoadRequest*>(queue.Peek(i));
        if (request->kind == EResourceLoadRequest::kLoad && request->set == set && request->id == id &&
            (!withRepetitions || request->repeat > 0))
            return request;
    }
    return nullptr;
}

// A read or write executed on the loader thread. A missing stream (an archive that cannot be opened)
// transfers nothing, and says so in the completion record.
u32 TransferNow(u32 kind, EStream* stream, void* buffer, u32 position, u32 count, EResourceLoadResult* result)
{
    u32 transferred = 0;
    if (stream) {
        stream->Seek(s32(position), 0);
        transferred = kind == EResourceLoadRequest::kRead ? stream->Read(buffer, count)
                                                          : stream->Write(buffer, count);
    }
    if (result)
        *result = {1, 0, transferred};
    return transferred;
}

} // namespace

EResourceLoader* gResourceLoader = &gLoader;
EResourceLoader::MissingResourceHook EResourceLoader::sMissingResource = nullptr;
EResourceLoader::RefusedResourceHook EResourceLoader::sRefusedResource = nullptr;

EResourceLoader::EResourceLoader()
    : mThread(this), mFirstSet(nullptr), mLastSet(nullptr), mRunning(0), mIndex{}, mIndexSize{}, mIndexProblem{},
      mRefusal{}, mClientWord(0), mBusy(0), mPaused(0), mLoading(nullptr)
{
    mResume.Init(1, 0);
    gResourceLoader = this;
}

EResourceLoader::~EResourceLoader()
{
    if (gResourceLoader == this)
        gResourceLoader = nullptr;
    mResume.Invalidate();
    // The queue and the thread go with their members.
}

void EResourceLoader::OnProcessExit()
{
    // The console never exits. On the host, the static sets' destructors run after main has returned, when
    // the loader thread is no longer worth waiting for: from then on unregistering does not flush.
    if (gResourceLoader)
        gResourceLoader->mRunning = 0;
}

// ---- Start and stop -----------------------------------------------------------------------------------

bool EResourceLoader::Start()
{
    if (mRunning)
        return true;
    mBusy = 0;
    mRefusal[0] = '\0';   // a refusal is kept for the run it happened in
    ReadIndexFiles();
    if (!mQueue.IsSetUp())
        mQueue.Init(kQueueCapacity);
    int started = mThread.Create(kThreadPriority, kThreadStackBytes, nullptr);
    if (started) {
        mThread.SetName("Resource Loader");
        mThread.Start();
    }
    mPaused = 0;
    // Without a thread nothing would ever execute a request: posting stays refused.
    mRunning = started && mQueue.IsSetUp() ? 1 : 0;
    static bool sExitHandlerSet = false;
    if (mRunning && !sExitHandlerSet) {
        sExitHandlerSet = true;
        std::atexit(&EResourceLoader::OnProcessExit);
    }
    return started != 0;
}

void EResourceLoader::Stop()
{
    if (!mRunning)
        return;
    Flush();
    mThread.Suspend();
    mQueue.Destroy();
    FreeIndexFiles();
    mBusy = 0;
    mRunning = 0;
    mThread.Stop();
}

void EResourceLoader::LoaderThread::Run()
{
    mLoader->ThreadMain();
}

void EResourceLoader::ThreadMain()
{
    for (;;) {
        mBusy = 0;
        uintptr_t message = 0;
        mQueue.Receive(&message, true);
        // A pause holds the next request, never one in progress. The resume semaphore keeps one signal, so
        // a Resume with nothing held leaves a stale signal behind; waiting until the pause is really over
        // keeps that signal from ending a later pause early.
        while (mPaused)
            mResume.Wait(-1);
        mBusy = 1;
        Execute(reinterpret_cast<EResourceLoadRequest*>(message));
    }
}

bool EResourceLoader::IsLoaderThread() const
{
    return mThread.GetOsThread() && mThread.IsCurrent();
}

// ---- Posting ------------------------------------------------------------------------------------------

bool EResourceLoader::Post(EResourceLoadRequest* request)
{
    if (!request)
        return false;
    if (!mQueue.IsSetUp()) {
        delete request;
        return false;
    }
    mQueue.Send(reinterpret_cast<uintptr_t>(request), true);
    return true;
}

void EResourceLoader::PostWake()
{
    EResourceLoadRequest* request = new EResourceLoadRequest();
    if (request)
        request->kind = EResourceLoadRequest::kWake;
    Post(request);
}

void EResourceLoader::Flush()
{
    if (!mRunning || IsLoaderThread())
        return;
    ESemaphore done;
    done.Init(1, 0);
    EResourceLoadRequest* request = new EResourceLoadRequest();
    if (!request)
        return;
    request->kind = EResourceLoadRequest::kFlush;
    request->buffer = &done;
    if (Post(request))
        done.Wait(-1);
}

EResource* EResourceLoader::RequestLoad(EResourceSet* set, u32 id, EStream* stream, u32 position, u32 size,
                                        bool wait)
{
    if (IsLoaderThread())
        return LoadResource(set, id, stream, position, size);
    EResourceLoadRequest* request = new EResourceLoadRequest();
    if (!request)
        return nullptr;
    request->kind = EResourceLoadRequest::kLoad;
    request->set = set;
    request->id = id;
    request->stream = stream;
    request->position = position;
    request->size = size;
    request->wait = wait ? 1 : 0;
    if (!Post(request) || !wait)
        return nullptr;
    Flush();
    return set->FindById(id);
}

bool EResourceLoader::CancelPendingLoad(EResourceSet* set, u32 id)
{
    EScopedInterruptsOff atomic;
    EResourceLoadRequest* request = FindQueuedLoad(mQueue, set, id, true);
    if (!request)
        return false;
    if (--request->repeat == 0)
        request->kind = EResourceLoadRequest::kCancelled;
    return true;
}

bool EResourceLoader::IsLoadPending(EResourceSet* set, u32 id)
{
    EScopedInterruptsOff atomic;
    return FindQueuedLoad(mQueue, set, id, false) != nullptr;
}

void EResourceLoader::RequestUnload(EResourceSet* set, u32 id)
{
    if (!set || id == 0)
        return;
    if (IsLoaderThread()) {
        set->Unload(id, true);
        return;
    }
    EResourceLoadRequest* request = new EResourceLoadRequest();
    if (!request)
        return;
    request->kind = EResourceLoadRequest::kUnload;
    request->set = set;
    request->id = id;
    request->wait = 0;
    Post(request);
}

// ---- Raw transfers ------------------------------------------------------------------------------------

u32 EResourceLoader::Transfer(u32 kind, EStream* stream, EResourceSet* set, void* buffer, u32 position, u32 count,
                              bool wait, EResourceLoadResult* result)
{
    EResourceLoadRequest* request = new EResourceLoadRequest();
    if (!request)
        return 0;
    request->kind = kind;
    request->stream = stream;
    request->set = set;
    request->buffer = buffer;
    request->position = position;
    request->size = count;
    request->result = result;
    request->wait = wait ? 1 : 0;
    // Without wait the thread frees the request: it must not be touched once posted.
    if (!Post(request) || !wait)
        return 0;
    Flush();
    u32 transferred = request->size;
    delete request;
    return transferred;
}

u32 EResourceLoader::ReadStream(EStream* stream, void* buffer, u32 position, u32 count, bool wait,
                                EResourceLoadResult* result)
{
    if (IsLoaderThread())
        return TransferNow(EResourceLoadRequest::kRead, stream, buffer, position, count, result);
    return Transfer(EResourceLoadRequest::kRead, stream, nullptr, buffer, position, count, wait, result);
}

u32 EResourceLoader::ReadSetArchive(EResourceSet* set, void* buffer, u32 position, u32 count, bool wait,
                                    EResourceLoadResult* result)
{
    // At once on the loader thread the completion record is left as it is.
    if (IsLoaderThread())
        return TransferNow(EResourceLoadRequest::kRead, set->OpenArchive(), buffer, position, count, nullptr);
    return Transfer(EResourceLoadRequest::kRead, nullptr, set, buffer, position, count, wait, result);
}

u32 EResourceLoader::WriteStream(EStream* stream, const void* buffer, u32 position, u32 count, bool wait,
                                 EResourceLoadResult* result)
{
    // The request's one buffer field serves both directions; a write only reads through it.
    void* bytes = const_cast<void*>(buffer);
    if (IsLoaderThread())
        return TransferNow(EResourceLoadRequest::kWrite, stream, bytes, position, count, result);
    return Transfer(EResourceLoadRequest::kWrite, stream, nullptr, bytes, position, count, wait, result);
}

// ---- Executing requests -------------------------------------------------------------------------------

void EResourceLoader::Execute(EResourceLoadRequest* request)
{
    switch (request->kind) {
    case EResourceLoadRequest::kCancelled:
    case EResourceLoadRequest::kWake:
    case EResourceLoadRequest::kFree:
        delete request;
        break;

    case EResourceLoadRequest::kFlush: {
        // The flusher is released last: once signalled it may run at once (its semaphore lives on its
        // stack), and the thread has nothing left to do for this request.
        ESemaphore* done = static_cast<ESemaphore*>(request->buffer);
        delete request;
        EHeap::GetResourceHeap()->Consolidate();
        done->Signal();
        break;
    }

    case EResourceLoadRequest::kLoad: {
        EHeap::GetResourceHeap()->Consolidate();
        EResourceSet* set = request->set;
        if (set) {
            // Each repetition delivers one reference: the first creates the resource, the others find it.
            for (u32 i = 0; i < request->repeat; ++i) {
                EResource* found = nullptr;
                if (!set->LookupAndRef(request->id, &found))
                    LoadResource(set, request->id, request->stream, request->position, request->size);
            }
        }
        if (request->result)
            *request->result = {1, request->id, request->size};
        delete request;
        break;
    }

    case EResourceLoadRequest::kUnload:
        if (request->set)
            request->set->Unload(request->id, true);
        delete request;
        break;

    case EResourceLoadRequest::kRead:
    case EResourceLoadRequest::kWrite: {
        EStream* stream = request->stream;
        if (request->kind == EResourceLoadRequest::kRead && request->set)
            stream = request->set->OpenArchive();
        request->size = TransferNow(request->kind, stream, request->buffer, request->position, request->size,
                                    request->result);
        if (!request->wait)
            delete request;
        break;
    }

    case EResourceLoadRequest::kCloseArchive:
        if (request->set)
            request->set->CloseArchive();
        delete request;
        break;

    default:
        break;
    }
}

EResource* EResourceLoader::LoadResource(EResourceSet* set, u32 id, EStream* stream, u32 position, u32 size)
{
    bool restoreEnd = false;
    bool fromArchive = false;
    u32  end = 0;
    if (stream) {
        if (IsNamed(set, "kindatas")) {
            // The game's kind data come from streams it positions through the request.
            stream->Seek(s32(position), 0);
        } else {
            // The payload is read from where the caller's stream stands.
            end = stream->Tell() + size;
            restoreEnd = true;
        }
    } else {
        u32 offset = 0;
        if (!set->FindIndexEntry(id, &offset, &size)) {
            if (sMissingResource)
                sMissingResource(set->GetName() ? set->GetName() : "", id);
            return nullptr;
        }
        stream = set->OpenArchive();
        if (!stream)
            return nullptr;
        stream->Seek(s32(offset), 0);
        fromArchive = true;
    }

    // Reading the resource again while its own read is under way would recurse without end (from the
    // archive) or make a second copy that can never be entered, and is lost (from a caller's stream); so
    // would reading one its set holds while its dependencies are being taken again (cached, while a
    // dependency of its own leads back to it). A resource the set simply holds is read as before: the copy
    // stays outside the set (AddResourceEx).
    set->Lock();
    const EResource* held = set->GetTable().Find(id);
    bool again = held && held->GetBusyCount() != 0;
    set->Unlock();
    for (const LoadInProgress* l = mLoading; l && !again; l = l->outer)
        again = l->set == set && l->id == id;
    EResource* resource = nullptr;
    if (again) {
        ELog("Resource set \"%s\": %08X leads back to itself; not read again\n", set->GetName() ? set->GetName() : "", id);
    } else {
        const LoadInProgress frame = {set, id, mLoading};
        mLoading = &frame;
        ERefusalScope refusal;
        resource = set->Create(stream, size, id);
        mLoading = frame.outer;
        if (!resource && fromArchive)
            NoteRefused(set, id, size, refusal.Reason());
    }
    if (resource) {
        if (resource->GetSize() == 0)
            resource->SetSize(size);
        set->AddResourceEx(resource, id, true);
    }
    // The caller's stream is left right behind the resource's bytes, whatever the reader consumed.
    if (restoreEnd && stream->Tell() != end)
        stream->Seek(s32(end), 0);
    return resource;
}

void EResourceLoader::NoteRefused(EResourceSet* set, u32 id, u32 size, const char* reason)
{
    const char* name = set->GetName() ? set->GetName() : "";
    char generic[ERefusalScope::kRefusalBytes];
    if (!reason) {
        std::snprintf(generic, sizeof generic, "its reader refused its %u bytes", size);
        reason = generic;
    }
    std::snprintf(mRefusal, sizeof mRefusal, "resource %08X of set \"%s\": %s", id, name, reason);
    ELog("Resource loader: %s\n", mRefusal);
    if (sRefusedResource)
        sRefusedResource(name, id, reason);
}

// ---- The set list -------------------------------------------------------------------------------------

bool EResourceLoader::IsListedLocked(const EResourceSet* set) const
{
    for (EResourceSet* s = mFirstSet; s; s = s->mNextSet)
        if (s == set)
            return true;
    return false;
}

const u8* EResourceLoader::RegisterSet(EResourceSet* set)
{
    mListLock.Lock();
    // A set initialised again without a shutdown between stays where it is: linking it in a second time
    // would tie the list into a loop or leave its old neighbour pointing at it after it is gone.
    if (!IsListedLocked(set)) {
        set->mPrevSet = mLastSet;
        set->mNextSet = nullptr;
        if (mLastSet)
            mLastSet->mNextSet = set;
        else
            mFirstSet = set;
        mLastSet = set;
    }
    mListLock.Unlock();
    return FindSetIndexTable(set->GetName());
}

void EResourceLoader::UnregisterSet(EResourceSet* set)
{
    if (mRunning)
        Flush();
    mListLock.Lock();
    if (IsListedLocked(set)) {
        if (set->mPrevSet)
            set->mPrevSet->mNextSet = set->mNextSet;
        else
            mFirstSet = set->mNextSet;
        if (set->mNextSet)
            set->mNextSet->mPrevSet = set->mPrevSet;
        else
            mLastSet = set->mPrevSet;
        set->mPrevSet = nullptr;
        set->mNextSet = nullptr;
    }
    mListLock.Unlock();
}

EResourceSet* EResourceLoader::FindSetLocked(const char* name) const
{
    if (!name)
        return nullptr;
    for (EResourceSet* s = mFirstSet; s; s = s->mNextSet)
        if (s->GetName() && SameNoCase(s->GetName(), name))
            return s;
    return nullptr;
}

EResourceSet* EResourceLoader::FindSet(const char* name)
{
    mListLock.Lock();
    EResourceSet* set = FindSetLocked(name);
    mListLock.Unlock();
    return set;
}

void EResourceLoader::OpenAllArchives()
{
    Flush();
    mListLock.Lock();
    for (EResourceSet* s = mFirstSet; s; s = s->mNextSet)
        s->OpenArchive();
    mListLock.Unlock();
}

void EResourceLoader::CloseArchive(EResourceSet* set)
{
    // The streamed kinds read their archive while they play: it is never closed from here.
    if (!set || set->KeepsArchiveOpen())
        return;
    if (IsLoaderThread()) {
        mListLock.Lock();
        set->CloseArchive();
        mListLock.Unlock();
        return;
    }
    EResourceLoadRequest* request = new EResourceLoadRequest();
    if (!request)
        return;
    request->kind = EResourceLoadRequest::kCloseArchive;
    request->set = set;
    request->wait = 0;
    if (Post(request))
        Flush();
}

void EResourceLoader::LoadAndUnloadAllSets()
{
    mListLock.Lock();
    for (EResourceSet* s = mFirstSet; s; s = s->mNextSet) {
        if (IsNamed(s, "datasets"))
            continue;
        s->LoadAndUnloadAll();
        s->PurgeAll();
    }
    mListLock.Unlock();
}

// Statistics reports are not produced in this system; the operations keep their locking.
void EResourceLoader::ReportAllSets()
{
    mListLock.Lock();
    mListLock.Unlock();
}

void EResourceLoader::ReportAllSetsDetailed()
{
    ReportAllSets();
}

void EResourceLoader::ReportSet(const char* name)
{
    mListLock.Lock();
    if (EResourceSet* set = FindSetLocked(name)) {
        set->Lock();
        set->Unlock();
    }
    mListLock.Unlock();
}

void EResourceLoader::ReportSetDetailed(const char* name)
{
    ReportSet(name);
}

bool EResourceLoader::PurgeAllSets()
{
    // Called from the heaps' purge callbacks, possibly while the list lock is held by the allocating
    // thread: the walk takes no lock.
    bool purged = false;
    for (EResourceSet* s = mFirstSet; s; s = s->mNextSet)
        purged = s->PurgeAll() || purged;
    return purged;
}

bool EResourceLoader::PurgeSetByName(const char* name)
{
    mListLock.Lock();
    EResourceSet* set = FindSetLocked(name);
    bool purged = set && set->PurgeAll();
    mListLock.Unlock();
    return purged;
}

u32 EResourceLoader::CountUnused()
{
    u32 count = 0;
    for (EResourceSet* s = mFirstSet; s; s = s->mNextSet)
        count += s->GetPurgeCount();
    return count;
}

u32 EResourceLoader::CountUnusedByName(const char* name)
{
    EResourceSet* set = FindSet(name);
    return set ? set->GetPurgeCount() : 0;
}

// ---- Queue state and pausing --------------------------------------------------------------------------

void EResourceLoader::GetQueueStats(s32* count, u32* highWater, u32* totalPosted, s32* capacity) const
{
    s32 ringLength = 0;
    mQueue.GetStats(count, highWater, totalPosted, &ringLength);
    if (capacity)
        *capacity = ringLength > 0 ? ringLength - 1 : 0;
}

s32 EResourceLoader::GetQueueCount() const
{
    return mQueue.Count();
}

bool EResourceLoader::IsBusy() const
{
    return (!mPaused && mQueue.Count() > 0) || mBusy != 0;
}

void EResourceLoader::Pause()
{
    mPaused = 1;
}

void EResourceLoader::Resume()
{
    mPaused = 0;
    mResume.Signal();
}
