/*
 * Loads a bundle of embedded resources, each through its own set, and holds one reference on each
 * in `entries`. ReadPayload walks the stored list, lets the named set read each resource from the
 * same stream and moves to the next entry by absolute position. Set and id stay in an entry after
 * its reference is released, which is what lets the acquire methods fetch it again.
 */
#include "data/e_rdataset.h"

#include <cstring>

#include "io/e_payloadreader.h"
#include "io/e_resourceheader.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"

E_STORABLE_DEFINE(ERDataset, EResource, 0)

namespace {

constexpr u32 kSkippedBytes = 64;
constexpr u32 kSetNameBytes = 32;
constexpr u32 kEntryBytes = kSetNameBytes + 12;   // the least an entry takes

} // namespace

ERDataset::~ERDataset() { Clear(); }

void ERDataset::InstallReader() { gDatasetSet.SetReader(&EReadPayloadKind<ERDataset>); }

void ERDataset::Clear()
{
    // The references must go first, since the entries hold the pointers needed to release them.
    ReleaseDependencies();
    entries.Clear();
}

void ERDataset::ReleaseDependencies()
{
    for (EDatasetEntry& e : entries) {
        if (e.resource) {
            e.resource->Release();
            // The null marks the reference as given back, so a second call does not release it
            // twice.
            e.resource = nullptr;
        }
    }
}

void ERDataset::AcquireDependencies()
{
    for (EDatasetEntry& e : entries)
        if (!e.resource && e.set && e.id)
            e.resource = e.set->GetAndWait(e.id);
}

bool ERDataset::TryAcquireDependencies()
{
    for (EDatasetEntry& e : entries) {
        if (e.resource || !e.set || !e.id)
            continue;
        // Taking is all or nothing: if the third of three resources is not resident, the first two
        // are released again, as is any reference held before the call.
        if (!e.set->LookupAndRef(e.id, &e.resource)) {
            e.resource = nullptr;
            ReleaseDependencies();
            return false;
        }
    }
    return true;
}

bool ERDataset::ReadPayload(EStream* stream, u32 size)
{
    if (!stream)
        return false;
    const u32 start = stream->Tell();
    EResourceHeader header;
    if (!header.Read(*stream, ESignature("DTST"), 10, 10))
        return false;
    SetSize(header.mPayloadSize);
    gDatasetSet.SetReadValue(0.0f);
    Clear();

    EPayloadReader in(*stream, header.mPayloadSize);
    u32 count = 0;
    if (in.Skip(kSkippedBytes) && in.BE32(count) && in.Fits(count, kEntryBytes) && entries.Resize(0, count)) {
        for (u32 i = 0; i < count; ++i) {
            // A name that fills its 32 bytes has no NUL of its own.
            char name[kSetNameBytes + 1] = {};
            // The loop is left by break and not by return, so the reading progress is put back to
            // -1 below.
            if (!in.Bytes(name, kSetNameBytes) || name[0] == '\0')
                break;
            EResourceSet* set = gResourceLoader->FindSet(name);
            if (!set)
                break;
            // Progress counts from before the header: 250 bytes into a size of 1000 gives 0.25. A
            // size of 0 would divide by zero, so progress then stays at 0.
            if (size != 0)
                gDatasetSet.SetReadValue(f32(s32(stream->Tell() - start)) / f32(size));
            u32 id = 0, length = 0, skip = 0;
            if (!in.BE32(id) || !in.BE32(length) || !in.BE32(skip) || !in.Skip(skip) || !in.Claim(length))
                break;
            // The loader reads the embedded resource from this stream, or steps over it when it is resident;
            // whatever happened, the next entry begins right after its bytes.
            const u32 end = stream->Tell() + length;
            EResource* resource = set->GetAndWait(id, stream, length);
            stream->Seek(s32(end), 0);
            // A resource that did not load gets no entry, and the loop goes on with the next one.
            if (resource)
                entries.PushBack({id, set, resource});
        }
    }
    gDatasetSet.SetReadValue(-1.0f);
    return true;
}
