// The stored form the costume and grandparent tables share (see descriptiontable.h).
#include "description/descriptiontable.h"

#include "base/e_endian.h"
#include "data/e_rbinary.h"
#include "io/e_filesystem.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/resourceblob.h"

namespace DescriptionTable {

bool ReadBlob(ReconStreamable& table, u32 chunkId, const u8* data, u32 size)
{
    // The blob's own chunk id is compared first: a blob of another table must not be read as this one.
    if (!data || size < kReconBlobHeaderBytes || ELE::Read32(data + 8) != chunkId)
        return false;
    ResourceBlob blob{size, const_cast<u8*>(data), 0};
    return ReconBlob::ReadInto(table, blob, nullptr) == 0;
}

bool LoadResource(ReconStreamable& table, u32 chunkId, u32 resourceId)
{
    // Waited for, so that the reference a queued load takes is given back here.
    EResource* resource = gBinarySet.GetAndWait(resourceId);
    if (!resource)
        return false;
    const ERBinary* binary = EStorableCast<ERBinary>(resource);
    const bool read = binary && ReadBlob(table, chunkId, binary->data, binary->size);
    gBinarySet.Release(resource, true);
    return read;
}

bool WriteFile(ReconStreamable& table, u32 version, const char* fileName, const char* mode)
{
    ResourceBlob* blob = ReconBlob::FromObject(table, version);
    if (!blob)
        return false;
    EStream* stream = nullptr;
    gFileSystem.Open(&stream, fileName, mode, kStreamKeyUnset, kStreamKeyUnset, kStreamKeyUnset);
    bool written = false;
    if (stream) {
        written = stream->Write(blob->data, blob->size) == blob->size;
        EFileSystem::CloseStream(&stream);
    }
    FreeResourceBlob(blob);
    return written;
}

void NarrowName(const char16_t* name, char (&out)[KinDescription::kNameUnits])
{
    u32 i = 0;
    for (; i + 1 < KinDescription::kNameUnits && name[i] != 0; ++i)
        out[i] = char(u8(name[i]));
    out[i] = 0;
}

} // namespace DescriptionTable
