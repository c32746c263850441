/*
 * Loads a resource holding a flat array of records from an "EATC" stream. InstallReader hands the
 * resource set the function that creates and fills an object; that function and Reload both go
 * through Read. Read tries version 2 first, then version 1, whose larger records are reduced to
 * the same in-memory form.
 */
#include "effects/e_reffectsattachment.h"

#include "base/e_endian.h"
#include "io/e_payloadreader.h"
#include "io/e_resourceheader.h"
#include "resource/e_resourcesets.h"

E_STORABLE_DEFINE(REffectsAttachment, EResource, 1)

namespace {

constexpr u32 kOldRecordBytes = 32;

EResource* ReadEffectsAttachment(EKindSet&, EStream* stream, u32, u32 id)
{
    REffectsAttachment* attachment = new REffectsAttachment();
    if (!attachment)
        return nullptr;
    attachment->SetId(id);
    attachment->Read(stream);
    return attachment;
}

} // namespace

void REffectsAttachment::InstallReader() { gEffectsAttachmentSet.SetReader(&ReadEffectsAttachment); }

void REffectsAttachment::Reload(EStream* stream)
{
    // Read returns on an empty payload before it resizes the array, so without this the old
    // records would stay.
    records.Clear();
    Read(stream);
}

bool REffectsAttachment::Read(EStream* stream)
{
    if (!stream)
        return false;
    EResourceHeader header;
    if (header.Read(*stream, ESignature("EATC"), 2, 2)) {
        SetSize(header.mPayloadSize);
        EPayloadReader in(*stream, header.mPayloadSize);
        // Rounds down: a 20-byte payload gives 2 records, and its last 4 bytes are left unread.
        const u32 count = header.mPayloadSize / 8;
        if (header.mPayloadSize == 0)
            return true;
        if (!in.Fits(count, 8) || !records.Resize(count))
            return false;
        for (Record& r : records)
            if (!in.U8(r.a) || !in.U8(r.b) || !in.BE16(r.reserved) || !in.BE32(r.value))
                return false;
        return true;
    }
    if (header.Read(*stream, ESignature("EATC"), 1, 1)) {
        SetSize(header.mPayloadSize);
        EPayloadReader in(*stream, header.mPayloadSize);
        const u32 count = header.mPayloadSize / kOldRecordBytes;
        if (header.mPayloadSize == 0)
            return true;
        if (!in.Fits(count, kOldRecordBytes) || !records.Resize(count))
            return false;
        for (Record& r : records) {
            u8 old[kOldRecordBytes];
            if (!in.Bytes(old, kOldRecordBytes))
                return false;
            // Keeps bytes 12, 13 and 28 to 31 of the 32; the others are dropped.
            r = {old[12], old[13], 0, EBE::Read32(old + 28)};
        }
        return true;
    }
    return false;
}
