#include "simulator/core/resfile.h"

#include "foundation/fixedstring.h"

ResFile::ResFile() : mLastError(kResFileOk), mData(nullptr)
{
}

ResFile::~ResFile() = default;

ResFile* ResFile::GetInterface(u32 number)
{
    return number == kInterfaceResFile ? this : nullptr;
}

ResourceBlob* ResFile::FindResourceEx(u32 type, s16 id, u32 variant, ResSwapCallback swap)
{
    if (variant != 0) {
        SetLastError(kResFileNoVariants);
        return nullptr;
    }
    return FindResource(type, id, swap);
}

s32 ResFile::GetResourceAux(ResourceBlob*, s16&)
{
    return UnsupportedOperation();
}

// Files without variants answer variant 0, after the id lookup has set the error for an unknown blob.
u32 ResFile::GetResourceFlagsHigh(ResourceBlob* blob)
{
    s16 id;
    GetResourceId(blob, id);
    return 0;
}

s32 ResFile::UnsupportedOperation()
{
    SetLastError(kResFileUnsupported);
    return kResFileUnsupported;
}

// The base keeps no names and no variants: the resource is added with an empty name.
s32 ResFile::AddResourceEx(ResourceBlob* blob, u32 type, s16 id, const FixedString&, u32, u32 flags)
{
    char none[1];
    FixedString emptyName(none, 1);
    return AddResource(blob, type, id, emptyName, flags);
}

s32 ResFile::OpenWithFlags(const FixedString& path, u32 flags)
{
    if (flags & kOpenRecreate) {
        // A successful delete ends here, without creating or opening the file.
        s32 result = Delete(path);
        if (result != kResFileNoSuchFile)
            return result;
        result = Create(path);
        if (result != kResFileOk)
            return result;
    }
    s32 result = Open(path);
    if (result == kResFileOk)
        return kResFileOk;
    if (flags & kOpenCreateIfMissing) {
        result = Create(path);
        if (result == kResFileOk)
            result = Open(path);
    }
    return result;
}

s32 ResFile::ReleaseAndFree(ResourceBlob* blob)
{
    ReleaseResource(blob);
    if (GetLastError() == kResFileOk && blob)
        FreeResourceBlob(blob);
    return GetLastError();
}
