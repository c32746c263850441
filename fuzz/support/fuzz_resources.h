// Help for the targets of resource readers: stored resources written with the engine's own header writer,
// and dependencies kept resident in their sets, with a check that every reference a read took on one was
// given back by the time the resource that took it was gone.
#pragma once

#include <vector>

#include "byte_builders.h"
#include "fuzz_target.h"
#include "io/e_resourceheader.h"
#include "resource/e_resource.h"
#include "resource/e_resourceset.h"

namespace fuzz {

// A resource header (without name unless one is given) in front of the payload.
inline Bytes Resource(u32 signature, u32 version, const Bytes& payload, u32 variant = EResourceHeader::kNoVariant,
                      const char* name = nullptr)
{
    EResourceHeader header;
    header.mVersion = version;
    header.mSignature = signature;
    header.mVariant = variant;
    header.mPayloadSize = u32(payload.size());
    header.SetName(name);
    streamtest::ByteStream stream;
    header.Write(stream);
    Bytes bytes = stream.Data();
    bytes.insert(bytes.end(), payload.begin(), payload.end());
    return bytes;
}

// The part of an animation's payload ("ANIM" version 18) before its markers: `frames` at 60 a second, no
// tracks, constants or curves, value D 1.0, then value E, byte H, four zero values J, byte F and end mode 0.
// The caller writes the marker count, the markers and the frame events after it.
inline streamtest::BE AnimationBeforeMarkers(u32 frames, u32 valueE, u8 byteH, u8 byteF)
{
    streamtest::BE payload;
    payload.u32v(frames);
    for (u32 i = 0; i < 6; ++i)
        payload.u32v(0);                                              // vectors A and B
    payload.u32v(0).u32v(0).u32v(0).u32v(0);                          // tracks, word C, constants, curve bits
    payload.u32v(0x42700000u).u32v(0x3F800000u).u32v(valueE).u8v(byteH);
    for (u32 i = 0; i < 4; ++i)
        payload.u32v(0);
    payload.u8v(byteF).u8v(0);
    return payload;
}

// The resource `set` makes of `bytes` through its reader (the whole of them the payload, as the loader hands
// over an archive entry), checked to be of the kind; null when the set made none.
template <class Kind> Kind* Make(EResourceSet& set, const Bytes& bytes, u32 id)
{
    streamtest::ByteStream stream(bytes);
    EResource* made = set.Create(&stream, u32(bytes.size()), id);
    Kind* kind = EStorableCast<Kind>(made);
    if (made && !kind)
        Fail("a set made a resource of another kind");
    return kind;
}

// The resource `set` makes of `bytes`, entered in the set under `id` with a reference for the caller; null
// when the set made none or could not enter it.
template <class Kind> Kind* Enter(EResourceSet& set, const Bytes& bytes, u32 id)
{
    Kind* made = Make<Kind>(set, bytes, id);
    if (made) {
        set.AddResource(made, id);
        if (set.FindById(id) != made) {
            made->Release();
            return nullptr;
        }
        if (made->GetRefCount() == 0)
            set.AddRef(made);
    }
    return made;
}

// The resource read again in place from the same bytes, as a reload does.
inline void Reload(EResource& resource, const Bytes& bytes)
{
    streamtest::ByteStream again(bytes);
    resource.Reload(&again);
}

// The round of a set's cache: the dependencies given back, taken again only if resident, given back, and
// taken again by loading.
inline void CycleDependencies(EResource& resource)
{
    resource.ReleaseDependencies();
    resource.TryAcquireDependencies();
    resource.ReleaseDependencies();
    resource.AcquireDependencies();
}

// Resources entered in their sets once, at set-up. Settle, at the end of the set-up, notes the references
// each then has (the set's, and those other residents hold); every input must leave them at that.
class Residents {
public:
    // Enters `resource` (reference count 1) in `set` under `id`.
    EResource* Add(EResourceSet& set, EResource* resource, u32 id)
    {
        set.AddResource(resource, id);
        if (set.FindById(id) != resource)
            Fail("a resident resource could not be entered in its set");
        mHeld.push_back({resource, 0});
        return resource;
    }
    void Settle()
    {
        for (Held& h : mHeld)
            h.references = h.resource->GetRefCount();
    }
    void Check() const
    {
        for (const Held& h : mHeld)
            if (h.resource->GetRefCount() != h.references)
                Fail("a reference taken on a resident resource was not given back (or one too many was)");
    }

private:
    struct Held {
        EResource* resource;
        u16        references;
    };
    std::vector<Held> mHeld;
};

} // namespace fuzz
