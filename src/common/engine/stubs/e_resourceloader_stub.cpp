// Stand-in Resource Loader: requests run at once on the calling thread (the loader work replaces it).
#include "e_resourceloader.h"

#include <cstring>
#include "e_resourceset.h"
#include "e_stream.h"
#include "e_stubtrace.h"

namespace {
// Carries out each load inside the call that asks for it: RequestLoad goes straight to
// LoadResource, which has the set create the resource and then adds it to that set. Registered
// sets form a doubly linked list threaded through their own links, which FindSet walks from the
// oldest.
EResourceLoader gLoader;

// Folds only A to Z. Strings of different length differ at the shorter one's terminator, so
// neither is read past its end.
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
} // namespace

EResourceLoader* gResourceLoader = &gLoader;

int  EResourceLoader::Start() { EStubTrace("loader Start"); return 1; }
void EResourceLoader::Stop() { EStubTrace("loader Stop"); }
// Only the flag changes; RequestLoad and LoadResource do not look at it.
void EResourceLoader::Pause() { mPaused = true; EStubTrace("loader Pause"); }
void EResourceLoader::Resume() { mPaused = false; EStubTrace("loader Resume"); }

EResource* EResourceLoader::RequestLoad(EResourceSet* set, u32 id, EStream* stream, u32 position, u32 size,
                                        bool)
{
    return LoadResource(set, id, stream, position, size);
}

void EResourceLoader::RequestUnload(EResourceSet* set, u32 id)
{
    if (set && id != 0)
        set->Unload(id, true);
}

const u8* EResourceLoader::RegisterSet(EResourceSet* set)
{
    // Appends at the tail. The set must not be listed already, since both its links are
    // overwritten.
    set->mPrevSet = mLastSet;
    set->mNextSet = nullptr;
    if (mLastSet)
        mLastSet->mNextSet = set;
    else
        mFirstSet = set;
    mLastSet = set;
    return nullptr;
}

void EResourceLoader::UnregisterSet(EResourceSet* set)
{
    // Membership is checked first because an unlisted set with null links would otherwise clear
    // both mFirstSet and mLastSet, losing the whole list.
    bool listed = false;
    for (EResourceSet* s = mFirstSet; s; s = s->mNextSet)
        listed = listed || s == set;
    if (!listed)
        return;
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

EResourceSet* EResourceLoader::FindSet(const char* name)
{
    for (EResourceSet* s = mFirstSet; s; s = s->mNextSet)
        if (name && s->GetName() && SameNoCase(s->GetName(), name))
            return s;
    return nullptr;
}

EResource* EResourceLoader::LoadResource(EResourceSet* set, u32 id, EStream* stream, u32, u32 size)
{
    // The payload is read from where the caller's stream stands; afterwards the stream stands right
    // behind the resource's bytes, whatever the reader consumed.
    u32 end = stream ? stream->Tell() + size : 0;
    EResource* resource = set->Create(stream, size, id);
    if (resource) {
        // A size the reader has set itself is kept; only 0 is replaced by the payload size.
        if (resource->GetSize() == 0)
            resource->SetSize(size);
        set->AddResourceEx(resource, id, true);
    }
    // From position 100 with size 40, end is 140: a reader that stopped at 132 or ran on to 150
    // leaves the stream at 140 either way, even when nothing was created.
    if (stream && stream->Tell() != end)
        stream->Seek(s32(end), 0);
    return resource;
}
