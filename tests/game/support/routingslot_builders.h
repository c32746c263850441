// Routing-slot sets ('SLOT' resources of an object file) for tests and fuzz seeds: records written field by
// field, most significant byte first, in the stored layout of simulator/objectdata/routingslotset.h. No
// test framework here, so the fuzz build can use it.
#pragma once

#include <cstring>
#include <vector>

#include "../../support/byte_builders.h"

namespace slottest {

typedef std::vector<u8> Bytes;

// One stored record; the defaults give every field a distinct value, so that a field read from the wrong
// place shows.
struct Slot {
    s16 kind = 0;
    s16 slotKind = 1;
    u32 flags = 0x0001;
    s32 minimumDistance = 16;
    s32 maximumDistance = 32;
    s32 optimalDistance = 24;
    s32 facing = -2;
    u16 selection[2] = {0, 0};
    s32 lastWord = 16;
    f32 offset[2] = {0.0f, 0.0f};
    f32 height = 0.0f;
    s32 balloonPriority = 0;
    s32 balloonKind = 0;
    f32 balloonScale = 1.0f;
    u32 effectId = 0;
    u32 secondaryIconId = 0;
};

inline u32 FloatBits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

inline Bytes Record(const Slot& s)
{
    streamtest::BE out;
    out.u16v(u16(s.kind)).u16v(u16(s.slotKind)).u32v(s.flags);
    out.u32v(u32(s.minimumDistance)).u32v(u32(s.maximumDistance)).u32v(u32(s.optimalDistance));
    out.u32v(u32(s.facing)).u16v(s.selection[0]).u16v(s.selection[1]).u32v(u32(s.lastWord));
    out.u32v(FloatBits(s.offset[0])).u32v(FloatBits(s.offset[1])).u32v(FloatBits(s.height));
    out.u32v(u32(s.balloonPriority)).u32v(u32(s.balloonKind)).u32v(FloatBits(s.balloonScale));
    out.u32v(s.effectId).u32v(s.secondaryIconId);
    out.u32v(0xA5A5A5A5u).u32v(0x5A5A5A5Au);   // the eight bytes no reader takes
    return out.bytes;
}

// A whole set: the record count, then the records.
inline Bytes SlotSet(const std::vector<Slot>& slots)
{
    streamtest::BE out;
    out.u32v(u32(slots.size()));
    for (const Slot& s : slots)
        out.raw(Record(s));
    return out.bytes;
}

} // namespace slottest
