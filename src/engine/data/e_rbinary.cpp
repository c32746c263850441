/*
 * Keeps one opaque block of bytes in the binaries set's heap, where ReadPayload drops the old
 * block, checks the header and announced size, then allocates and fills a new one, and where any
 * failure leaves data null.
 */
#include "data/e_rbinary.h"

#include "io/e_resourceheader.h"
#include "io/e_stream.h"
#include "resource/e_resourcesets.h"
#include "text/e_log.h"

E_STORABLE_DEFINE(ERBinary, EResource, 0)

ERBinary::ERBinary() : data(nullptr), size(0) {}

ERBinary::~ERBinary() { FreeData(); }

void ERBinary::InstallReader() { gBinarySet.SetReader(&EReadPayloadKind<ERBinary>); }

void ERBinary::FreeData()
{
    gBinarySet.Free(data);
    data = nullptr;
    size = 0;
}

bool ERBinary::ReadPayload(EStream* stream, u32)
{
    FreeData();
    if (!stream)
        return false;
    EResourceHeader header;
    if (!header.Read(*stream, ESignature("BINR"), kVersion, kVersion))
        return false;
    const u32 payload = header.mPayloadSize;
    // The resource's own size is recorded even if the payload is refused below, whereas `size`
    // stays 0 until all bytes are in.
    SetSize(payload);
    // The size comes from the file: a payload the stream cannot deliver is refused before the heap is asked.
    if (payload > stream->Remaining()) {
        ELog("ERBinary: a payload of %u bytes, the stream holds %u\n", payload, stream->Remaining());
        return false;
    }
    // An empty payload succeeds without an allocation, so data stays null.
    if (payload == 0)
        return true;
    data = static_cast<u8*>(gBinarySet.Alloc(payload, 8));
    if (!data) {
        ELog("ERBinary: no room for a payload of %u bytes\n", payload);
        return false;
    }
    if (stream->Read(data, payload) != payload) {
        FreeData();
        return false;
    }
    size = payload;
    return true;
}
