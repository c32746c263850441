// Effect-attachment resources ("effectsAttachments" set): the flat list of records the object and
// character code walks to attach effects to an object.
//
// Stored form behind a resource header "EATC": version 2 holds the records as they are (8 bytes each: a u8,
// b u8, reserved u16 0, value u32 big-endian); version 1 holds 32-byte records of which byte 12 gives a,
// byte 13 gives b and bytes 28..31 give value, converted when read. Users skip records whose b is not above
// 0 (as a signed byte) or whose value is 0.
#pragma once

#include "containers/e_growvector.h"
#include "resource/e_resource.h"

class REffectsAttachment : public EResource {
    E_STORABLE_DECLARE(REffectsAttachment)

public:
    struct Record {
        u8  a;
        u8  b;
        u16 reserved;
        u32 value;
    };

    static void InstallReader();

    bool Read(EStream* stream);                    // false: neither version's header, or a short payload
    void Reload(EStream* stream) override;         // replaces every record

    EVector<Record> records;

private:
    // The payload reader above is this resource's Read; the storable's graph-body Read stays out of reach.
    using EResource::Read;
};
