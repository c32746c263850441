// A particle description as the particle runtime reads it: a read-only view of the 1420-byte record of an
// RParticle resource, kept exactly as stored (big-endian). Every field is read where it lies, by its offset,
// with the byte order named; nothing is cast over the record.
//
// The words at 220 and at the start of each 132-byte entry hold console addresses (EAddr32) of the model or
// shader resources once the resource is loaded (see RParticle); they are handed out as such, never as host
// pointers. The entry count comes from the resource: the view holds it to the 8 entries the record has
// room for, and to 0 when negative, before anyone walks the entries.
//
// A view without a record (null) answers 0 for every field, so an emitter made without a description
// behaves as one whose description is all zeros.
#pragma once

#include "base/e_types.h"

class RParticleData {
public:
    static constexpr u32 kRecordBytes = 1420;
    static constexpr u32 kEntryOffset = 364;
    static constexpr u32 kEntryBytes = 132;
    static constexpr u32 kMaxEntries = (kRecordBytes - kEntryOffset) / kEntryBytes;   // 8

    RParticleData() = default;
    explicit RParticleData(const u8* record) : mRecord(record) {}   // the whole 1420-byte record, or null

    const u8* GetRecord() const { return mRecord; }
    bool      IsValid() const { return mRecord != nullptr; }

    f32 Transform(u32 i) const { return i < 16 ? F32(0 + 4 * i) : 0.0f; }          // row-major 4x4
    f32 Turbulence(u32 axis) const { return axis < 3 ? F32(64 + 4 * axis) : 0.0f; }
    f32 TurbulenceInterval() const { return F32(76); }                              // emitter updates
    f32 ColourStop(u32 stop, u32 channel) const                                     // stop 0..3, RGBA
    {
        return stop < 4 && channel < 4 ? F32(80 + 16 * stop + 4 * channel) : 0.0f;
    }
    f32 ColourStop1Time() const { return F32(144); }
    f32 ColourStop2Time() const { return F32(148); }
    f32 LifeMin() const { return F32(152); }
    f32 LifeMax() const { return F32(156); }
    f32 SpeedMin() const { return F32(160); }
    f32 SpeedMax() const { return F32(164); }
    f32 SizeStop(u32 stop) const { return stop < 3 ? F32(172 + 4 * stop) : 0.0f; }
    f32 SizeStop1Time() const { return F32(184); }
    f32 SpinRange() const { return F32(188); }
    f32 Drag() const { return F32(192); }
    f32 EmitDuration() const { return F32(196); }
    f32 EmitRate() const { return F32(200); }
    f32 GravityScale() const { return F32(204); }
    f32 ShapeSizeA() const { return F32(208); }
    f32 ShapeSizeB() const { return F32(212); }
    f32 Spread() const { return F32(216); }
    u32 DrawResourceAddress() const { return U32(220); }                           // console address
    f32 MaxParticlesValue() const { return F32(252); }
    u32 ShapeKind() const { return U32(256); }
    u32 FrameCount() const { return U32(260); }
    u32 Flags() const { return U32(264); }
    f32 BaseRotation() const { return F32(280); }
    f32 ColourSegmentScale(u32 i) const { return i < 3 ? F32(304 + 4 * i) : 0.0f; }
    f32 SizeSegmentScale(u32 i) const { return i < 2 ? F32(316 + 4 * i) : 0.0f; }
    f32 StopTime() const { return F32(324); }
    s32 StoredEntryCount() const { return s32(U32(360)); }                         // as stored, unchecked
    u32 EntryCount() const;                                                         // held to 0..8
    u32 EntryAddress(u32 i) const;                                                  // console address; 0 past the count
    f32 EntryWeight(u32 i) const;                                                   // percent; 0 past the count

private:
    f32 F32(u32 offset) const;
    u32 U32(u32 offset) const;

    const u8* mRecord = nullptr;
};
