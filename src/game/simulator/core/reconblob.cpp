/*
 * Turns an object into a resource by running its Stream twice, first to count the bytes and then
 * to write them behind the header. Loading finds the blob by type and id and runs the same Stream
 * once, with the version taken from the header. An object must therefore stream the same fields in
 * both saving passes.
 */
#include "simulator/core/reconblob.h"

#include <utility>

#include "base/e_endian.h"
#include "foundation/fixedstring.h"

ReconStreamable::~ReconStreamable() = default;

void ReconStreamable::Stream(Recon&, u32)
{
}

u32 ReconStreamable::GetTypeId() const
{
    return kReconTypeId;
}

namespace ReconBlob {

ResourceBlob* FromObject(ReconStreamable& object, u32 version)
{
    Recon recon;
    recon.InitMeasure();
    object.Stream(recon, version);
    const u32 streamBytes = recon.GetPosition();
    // Keeps the size sum below from wrapping: a stream of 0xFFFFFFF4 bytes plus 12 would give 0.
    if (streamBytes > ~0u - kReconBlobHeaderBytes)
        return nullptr;

    ResourceBlob* blob = NewResourceBlob(streamBytes + kReconBlobHeaderBytes);
    if (!blob)
        return nullptr;
    ELE::Write32(blob->data + 0, 0);
    ELE::Write32(blob->data + 4, version);
    ELE::Write32(blob->data + 8, object.GetTypeId());

    recon.Init(blob->data + kReconBlobHeaderBytes, streamBytes, Recon::kSave);
    object.Stream(recon, version);
    // Catches a save pass longer than the measured one; a shorter pass sets no error.
    if (recon.GetError() != 0) {
        FreeResourceBlob(blob);
        return nullptr;
    }
    return blob;
}

s32 ReadInto(ReconStreamable& object, const ResourceBlob& blob, u32* version)
{
    // The size test also keeps the subtraction below from wrapping; exactly 12 bytes gives an
    // empty stream.
    if (blob.size < kReconBlobHeaderBytes || !blob.data)
        return kReconErrorShort;
    const u32 storedVersion = ELE::Read32(blob.data + 4);
    Recon recon;
    recon.Init(blob.data + kReconBlobHeaderBytes, blob.size - kReconBlobHeaderBytes, Recon::kLoad);
    // Set before streaming, so the caller gets the version even when the load then fails.
    if (version)
        *version = storedVersion;
    object.Stream(recon, storedVersion);
    return recon.GetError();
}

s32 SaveAsResource(ReconStreamable& object, u32 version, ResFile& file, s16 id)
{
    ResourceBlob* blob = FromObject(object, version);
    if (!blob)
        return kResFileBadChunk;
    char none[1];
    FixedString emptyName(none, 1);
    file.AddResource(blob, object.GetTypeId(), id, emptyName, 0);
    if (const s32 error = file.GetLastError(); error != kResFileOk) {
        FreeResourceBlob(blob);
        return error;
    }
    const s32 written = file.WriteResource(blob);
    if (written == kResFileOk)
        return kResFileOk;
    // The file holds the blob by now, so it is taken out through the file, not freed directly.
    file.RemoveResource(blob);
    return written;
}

s32 LoadFromResource(ReconStreamable& object, ResFile& file, s16 id, u32* version)
{
    const ResourceBlob* blob = file.FindResource(object.GetTypeId(), id, SwapHeaderOnLoad);
    if (!blob) {
        const s32 error = file.GetLastError();
        return error != kResFileOk ? error : kResFileNoSuchResource;
    }
    return ReadInto(object, *blob, version);
}

void SwapHeaderOnLoad(u8* data, u32 size)
{
    if (!data || size < kReconBlobHeaderBytes)
        return;
    data[0] = 1;
    // Starts at 4 to leave the flag word unreversed; version bytes 00 00 00 07 become 07 00 00 00,
    // which ReadInto reads as 7.
    for (u32 word = 4; word < kReconBlobHeaderBytes; word += 4) {
        std::swap(data[word], data[word + 3]);
        std::swap(data[word + 1], data[word + 2]);
    }
}

} // namespace ReconBlob
