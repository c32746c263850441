// The slot record's stored forms (see slotrecord.h).
#include "simulator/objectdata/slotrecord.h"

#include "base/e_endian.h"
#include "simulator/core/recon.h"

void SlotRecord::Stream(Recon& recon, u32 version)
{
    // The stream calls below serve loading and saving alike, so every conversion from an old form
    // is guarded by this flag; without it, saving would alter the record in memory.
    const bool loading = recon.GetMode() == Recon::kLoad;
    if (version <= 2) {
        recon.StreamFloats(&offsetX, 1);
        recon.StreamFloats(&offsetY, 1);
        if (version >= 1) {
            recon.StreamFloats(&offsetZ, 1);
        } else {
            // The oldest records held the height as a whole number (truncated, kept inside 16 bits).
            const f32 clamped = offsetZ >= 32767.0f ? 32767.0f : offsetZ <= -32768.0f ? -32768.0f : offsetZ;
            // Only a NaN differs from itself, and it is stored as 0 because converting it to an
            // integer is undefined. A height of 12.7 is stored as 12, and 40000 as 32767.
            s16 z = clamped == clamped ? s16(clamped) : s16(0);
            recon.StreamShorts(&z, 1);
            if (loading)
                offsetZ = f32(z);
        }
        recon.StreamShorts(&kind, 1);
        if (version == 2) {
            // The two extra bytes must pass through the stream to keep the next record aligned
            // with its data; a value read here is dropped.
            s16 unused = 0;
            recon.StreamShorts(&unused, 1);
        }
        if (loading) {
            // These fields are not in the old layouts, so they are reset in case the record held
            // other values before.
            standWeight = seatWeight = standWeight2 = 0;
            flags = 0;
        }
    } else {
        recon.StreamShorts(&kind, 1);
        recon.StreamFloats(&offsetX, 1);
        recon.StreamFloats(&offsetY, 1);
        recon.StreamFloats(&offsetZ, 1);
        // The local array lets one call stream three separate fields. When saving, the values
        // copied back are the ones that were just written.
        u32 weights[3] = {standWeight, seatWeight, standWeight2};
        recon.StreamWords(weights, 3);
        standWeight = weights[0];
        seatWeight = weights[1];
        standWeight2 = weights[2];
        recon.StreamWords(&flags, 1);
        if (version >= 4)
            recon.StreamLongs(&slotValue, 1);
        if (version >= 5) {
            s32 distances[3] = {minDistance, maxDistance, optimalDistance};
            recon.StreamLongs(distances, 3);
            minDistance = distances[0];
            maxDistance = distances[1];
            optimalDistance = distances[2];
            recon.StreamWords(&extra1, 1);
            recon.StreamWords(&extra2, 1);
        }
        if (version >= 7)
            recon.StreamFloats(&gradient, 1);
    }
    if (version >= 8)
        recon.StreamWords(&extra3, 1);
    if (version >= 9) {
        recon.StreamLongs(&facingMode, 1);
    } else if (loading) {
        // The keep flag is tested first and wins when both are set. Flags 0x201 load as 0x001 with
        // facing -3; with neither flag set, facingMode is left as it was.
        if (flags & kFlagFacingKeep) {
            flags &= ~kFlagFacingKeep;
            facingMode = -3;
        } else if (flags & kFlagFacingAway) {
            flags &= ~kFlagFacingAway;
            facingMode = -1;
        }
    }
    if (version >= 10) {
        recon.StreamLongs(&resolution, 1);
    } else if (loading) {
        // Older records count distances and the tolerance in tiles: sixteen fine units each, multiplied in 32
        // bits as the console did (a stored value that does not fit wraps rather than overflowing). Only values
        // the record held are scaled; a default is already in fine units.
        if (version >= 5) {
            minDistance = s32(u32(minDistance) * 16u);
            maxDistance = s32(u32(maxDistance) * 16u);
            optimalDistance = s32(u32(optimalDistance) * 16u);
        }
        // A stored gradient of 3.0 becomes 0.1875 per fine unit, just as a stored distance of 3
        // becomes 48.
        if (version >= 7)
            gradient *= 0.0625f;
    }
}

// The sums mirror the fields Stream handles, so both must change together. Version 0 takes 4 + 4 +
// 2 + 2 = 12 bytes, version 3 takes 30 and version 10 takes 70, two less than the 72 in memory
// because padding is not streamed.
u32 SlotRecord::MinStreamBytes(u32 version)
{
    if (version <= 2)
        return 4 + 4 + (version >= 1 ? 4 : 2) + 2 + (version == 2 ? 2 : 0);
    u32 bytes = 2 + 3 * 4 + 3 * 4 + 4;
    if (version >= 4)
        bytes += 4;
    if (version >= 5)
        bytes += 5 * 4;
    if (version >= 7)
        bytes += 4;
    if (version >= 8)
        bytes += 4;
    if (version >= 9)
        bytes += 4;
    if (version >= 10)
        bytes += 4;
    return bytes;
}

// Each field is read from its fixed offset and converted from big-endian order. The order differs
// from the stream's: the three extra words come before the weights here, so the two forms can't
// share a reader.
SlotRecord SlotRecord::DecodePrepared(const u8* at)
{
    SlotRecord r;
    r.kind = EBE::ReadS16(at + 0);
    r.padding = EBE::Read16(at + 2);
    r.offsetX = EBE::ReadF32(at + 4);
    r.offsetY = EBE::ReadF32(at + 8);
    r.offsetZ = EBE::ReadF32(at + 12);
    r.extra1 = EBE::Read32(at + 16);
    r.extra2 = EBE::Read32(at + 20);
    r.extra3 = EBE::Read32(at + 24);
    r.standWeight = EBE::Read32(at + 28);
    r.seatWeight = EBE::Read32(at + 32);
    r.standWeight2 = EBE::Read32(at + 36);
    r.flags = EBE::Read32(at + 40);
    r.slotValue = EBE::ReadS32(at + 44);
    r.minDistance = EBE::ReadS32(at + 48);
    r.maxDistance = EBE::ReadS32(at + 52);
    r.optimalDistance = EBE::ReadS32(at + 56);
    r.gradient = EBE::ReadF32(at + 60);
    r.facingMode = EBE::ReadS32(at + 64);
    r.resolution = EBE::ReadS32(at + 68);
    return r;
}
