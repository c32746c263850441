// The slot record: the unit of an object's routing-slot resources, one place on or around an object (a
// container slot, a balloon or a routing slot, by `kind`).
//
// In memory the record is host-native, 72 bytes, and has one stored form a resource kind:
// - in a 'SLOT' resource (`RoutingSlotSet`), streamed through the Recon stream by the resource's version
//   (`Stream`, below; every version from 0 to 10 loads, the current one is saved);
// - in the prepared object data (`RoutingSlotTable`), 72 bytes at the offsets of the fields below, every
//   number most significant byte first (`DecodePrepared`).
//
// Stream by version V: V <= 2: offsetX, offsetY, then offsetZ as a float (V >= 1) or as a 16-bit whole
// number (V = 0), then kind, then for V = 2 a 16-bit 0; the weights and flags load as 0. V >= 3: kind,
// the offsets, the three weights, flags; V >= 4 slotValue; V >= 5 the three distances, extra1, extra2;
// V >= 7 gradient. Then V >= 8: extra3. V >= 9: facingMode; older records load flag 0x200 as facing -3 and
// flag 0x400 as -1, and lose the flag. V >= 10: resolution; older records counted distances in whole tiles
// and load the ones they hold times 16 (a gradient they hold / 16); defaults stay as they are. Fields newer than a record's version keep their defaults.
#pragma once

#include "base/e_types.h"

class Recon;

struct SlotRecord {
    static constexpr s16 kKindContainerSlot = 0;
    static constexpr s16 kKindBalloon = 1;
    static constexpr s16 kKindRoutingSlot = 3;
    static constexpr u32 kStoredBytes = 72;      // the prepared form
    static constexpr u32 kCurrentVersion = 10;
    static constexpr u32 kFlagFacingKeep = 0x200;   // records before version 9
    static constexpr u32 kFlagFacingAway = 0x400;

    s16 kind = -1;
    u16 padding = 0;
    f32 offsetX = 0.0f;            // fine units
    f32 offsetY = 0.0f;
    f32 offsetZ = 0.0f;
    u32 extra1 = 0;                // kept in the record only
    u32 extra2 = 0;
    u32 extra3 = 0;
    u32 standWeight = 0;
    u32 seatWeight = 0;
    u32 standWeight2 = 0;
    u32 flags = 0;
    s32 slotValue = -1;
    s32 minDistance = 16;          // fine units
    s32 maxDistance = 16;
    s32 optimalDistance = 16;
    f32 gradient = 0.1875f;        // score per fine unit
    s32 facingMode = -2;
    s32 resolution = 16;           // fine units per step

    // Loads, saves or measures the record in the form of version V (the same routine for all three).
    void Stream(Recon& recon, u32 version);
    // The prepared form: 72 bytes, most significant byte first. The caller hands 72 readable bytes.
    static SlotRecord DecodePrepared(const u8* bytes);

    // The fewest stored bytes a record of version V takes (for checking a stored count).
    static u32 MinStreamBytes(u32 version);
};
static_assert(sizeof(SlotRecord) == 72, "a slot record is 72 bytes in memory");
