// The vector curve decoder: three float components per key (a bone's translation or scale, a colour),
// interpolated as a cubic Hermite curve per component.
//
// Curve layout after the shared header (see e_animcurve.h; the width field is the component width C): three
// axis descriptors, x, y and z, each a range and an offset (32-bit floats), so that records start 227 bits
// after the curve's offset; then records of T + S + 3C bits: delta time, bias, and the x, y and z components
// (C bits each, unsigned). A component's value is raw x (its axis range / (2^C - 1)) + its axis offset.
//
// Tangents follow the scalar curve's rule (e_animhermite.h): the bias tilts an interior key's tangent
// between its two neighbours, and the frame ratio scales it.
//
// Decoders come from the shared "VecAnimDeComp" pool (e_animdecomppool.h) while it has blocks, else from
// MainHeap; `new` answers null when neither has room. An invalid decoder evaluates to the fallback value
// given to `Init` (the channel's default) without reading anything.
#pragma once

#include <cstddef>

#include "anim/e_animcurve.h"
#include "math/e_vector.h"

class EVecAnimDecomp : public EAnimCurve<EVecAnimDecomp, EVector3> {
public:
    static constexpr u32 kHeaderBits = 227;

    static void* operator new(size_t size) noexcept;
    static void  operator delete(void* block);

    // False: not a valid curve within the bits; Evaluate then answers `fallback`.
    bool    Init(const EBitArray* bits, u32 offset, const EVector3& fallback = EVector3{ 0.0f, 0.0f, 0.0f });
    void    Evaluate(EVector3& out, f32 time);         // the window moves to the time

    // The key's three components from the value fields at a bit position.
    void    ReadComponents(u32 position, EVector3& out) const;
    u32     GetComponentWidth() const      { return mComponentWidth; }
    const EVector3& GetStep() const        { return mStep; }       // per axis: range / (2^C - 1)
    const EVector3& GetOffset() const      { return mOffset; }

private:
    friend class EAnimCurve<EVecAnimDecomp, EVector3>;
    u32     ReadFormat(u32 offset, u32 width);
    void    DecodeValue(u32 position, EVector3& out) const { ReadComponents(position, out); }
    void    ComputeControl(int mode, s32 index, EVector3& out) const;

    u8       mComponentWidth = 0;
    EVector3 mStep{};
    EVector3 mOffset{};
    EVector3 mFallback{};
};
