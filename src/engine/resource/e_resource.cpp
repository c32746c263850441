// EResource: reference counting and the storable body.
#include "resource/e_resource.h"

#include <new>
#include "io/e_stream.h"
#include "resource/e_resourceset.h"
#include "text/e_crc.h"

// Counts references to a resource and turns names into ids. With an owning set, both count changes
// go to that set; without one, the resource keeps its own count and destroys itself at 0.
E_STORABLE_DEFINE(EResource, EStorable, 0)

namespace {

bool IsUndefined(const char* name)
{
    static const char kUndefined[] = "undefined";
    // The terminating NUL is compared too, so "undefinedX" fails at its tenth character, and a
    // shorter name fails at its own NUL before anything past it is read.
    for (u32 i = 0; i < sizeof(kUndefined); ++i) {
        char c = name[i];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != kUndefined[i])
            return false;
    }
    return true;
}

} // namespace

u32 EResourceNameToId(const char* name)
{
    if (!name || IsUndefined(name))
        return 0;
    return ECrc32::OfIdentifier(name);
}

EResource::EResource() : mSet(nullptr), mId(0), mRefCount(1), mBusyCount(0), mSizeAndFlags(kFromLoaderFlag) {}

EResource::~EResource() {}

void EResource::Write(EStorableStream& stream) const
{
    stream.WriteCString("N/A");
}

void EResource::Read(EStorableStream& stream)
{
    if (sClassRecord.loadedVersion == 0) {
        char text[16];
        stream.ReadCString(text, sizeof(text));
    }
}

void EResource::ReadFromFile(EStream& stream)
{
    // Consumes the text through its NUL, whatever its length, or stops when the stream ends.
    if (sClassRecord.loadedVersion == 0) {
        char c;
        while (stream.Read(&c, 1) == 1 && c != '\0') {
        }
    }
}

void EResource::AddRef()
{
    if (mSet)
        mSet->AddRef(this);
    else
        ++mRefCount;
}

void EResource::Release()
{
    if (mSet) {
        mSet->Release(this, true);
        return;
    }
    // Decrementing 0 would wrap the 16-bit count to 65535.
    if (mRefCount == 0)
        return;
    if (--mRefCount == 0)
        Destroy();
}

void EResource::Unregister()
{
    if (mSet)
        mSet->RemoveFromTable(this);
}
