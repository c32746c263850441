// Binary resources ("binaries" set): an opaque block of bytes that game code fetches by id and reads itself.
//
// The resource object comes from MainHeap, its bytes from the binaries set's heap (8-byte aligned). After
// a get, game code reads `data` and `size` directly; `size` always equals the payload size the header
// announced, and `data` is null when there is nothing (no payload read, or an empty one).
//
// Stored form: resource header "BINR", version 6, then exactly payload-size bytes, kept unchanged.
#pragma once

#include "resource/e_resource.h"

class ERBinary : public EResource {
    E_STORABLE_DECLARE(ERBinary)

public:
    static constexpr u32 kVersion = 6;

    ERBinary();
    ~ERBinary() override;                           // frees the data

    static void InstallReader();                    // the binaries set makes binaries

    // Frees the data held, then reads the header and the payload. False (and no data) when the header does
    // not read, the stream holds less than the payload, or there is no room for it.
    bool ReadPayload(EStream* stream, u32 size);
    void FreeData();                                // data null, size 0

    u8* data;
    u32 size;
};
