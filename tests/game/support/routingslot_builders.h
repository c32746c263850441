// Routing-slot resources for tests and fuzz seeds: 'SLOT' recon blobs whose records are written field by
// field in the form of a version (0 to 10), least significant byte first as the Recon stream stores them,
// and a prepared slot record of 72 bytes, most significant byte first. No test framework here, so the fuzz
// build can use it.
#pragma once

#include <cstring>
#include <vector>

#include "recon_bytes.h"

namespace slottest {

typedef std::vector<u8> Bytes;

// One record's stored fields; the defaults give every field a distinct value, so that a field read from
// the wrong place shows. `height` is offsetZ.
struct Slot {
    s16 kind = 3;
    f32 offsetX = 1.5f;
    f32 offsetY = -2.25f;
    f32 height = 0.75f;
    u32 extra1 = 0x11;
    u32 extra2 = 0x40;             // a container slot's flags
    u32 extra3 = 2;                // a container slot's kind
    u32 standWeight = 4;
    u32 seatWeight = 5;
    u32 standWeight2 = 6;
    u32 flags = 0x0081;
    s32 slotValue = 7;
    s32 minDistance = 8;
    s32 maxDistance = 40;
    s32 optimalDistance = 24;
    f32 gradient = 0.5f;
    s32 facingMode = 6;
    s32 resolution = 12;
};

inline u32 FloatBits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// One record in the stream form of version `v`.
inline Bytes Record(const Slot& s, u32 v)
{
    recontest::LE out;
    if (v <= 2) {
        out.u32v(FloatBits(s.offsetX)).u32v(FloatBits(s.offsetY));
        if (v >= 1)
            out.u32v(FloatBits(s.height));
        else
            out.u16v(u16(s16(s.height)));
        out.u16v(u16(s.kind));
        if (v == 2)
            out.u16v(0xBEEF);   // read and dropped
    } else {
        out.u16v(u16(s.kind)).u32v(FloatBits(s.offsetX)).u32v(FloatBits(s.offsetY)).u32v(FloatBits(s.height));
        out.u32v(s.standWeight).u32v(s.seatWeight).u32v(s.standWeight2).u32v(s.flags);
        if (v >= 4)
            out.u32v(u32(s.slotValue));
        if (v >= 5)
            out.u32v(u32(s.minDistance)).u32v(u32(s.maxDistance)).u32v(u32(s.optimalDistance)).u32v(s.extra1).u32v(s.extra2);
        if (v >= 7)
            out.u32v(FloatBits(s.gradient));
    }
    if (v >= 8)
        out.u32v(s.extra3);
    if (v >= 9)
        out.u32v(u32(s.facingMode));
    if (v >= 10)
        out.u32v(u32(s.resolution));
    return out.bytes;
}

// The Recon stream of a set: the record count, then the records.
inline Bytes SlotStream(const std::vector<Slot>& slots, u32 v)
{
    recontest::LE out;
    out.u32v(u32(slots.size()));
    for (const Slot& s : slots)
        out.raw(Record(s, v));
    return out.bytes;
}

// A whole 'SLOT' blob: the 12-byte recon header (flag word 0, version, type id 'SLOT'), then the stream.
inline Bytes SlotSet(const std::vector<Slot>& slots, u32 v = 10)
{
    recontest::LE out;
    out.u32v(0).u32v(v).u32v(u32('S') << 24 | u32('L') << 16 | u32('O') << 8 | u32('T'));
    out.raw(SlotStream(slots, v));
    return out.bytes;
}

// The prepared form of a record: 72 bytes at the fields' offsets, most significant byte first.
inline Bytes Prepared(const Slot& s)
{
    Bytes out;
    auto word = [&](u32 v) {
        for (int shift = 24; shift >= 0; shift -= 8)
            out.push_back(u8(v >> shift));
    };
    out.push_back(u8(u16(s.kind) >> 8));
    out.push_back(u8(s.kind));
    out.push_back(0xA5);
    out.push_back(0x5A);
    for (u32 v : {FloatBits(s.offsetX), FloatBits(s.offsetY), FloatBits(s.height), s.extra1, s.extra2, s.extra3,
                  s.standWeight, s.seatWeight, s.standWeight2, s.flags, u32(s.slotValue), u32(s.minDistance),
                  u32(s.maxDistance), u32(s.optimalDistance), FloatBits(s.gradient), u32(s.facingMode),
                  u32(s.resolution)})
        word(v);
    return out;
}

} // namespace slottest
