// The rotation curve decoder: a unit quaternion per key, interpolated through two controls per segment.
//
// Curve layout after the shared header (see e_animcurve.h; the width field is the component width C):
// records of T + S + 3C + 1 bits: delta time, bias, the components y, z and w (C bits each, signed,
// x 1/(2^(C-1) - 1)) and one sign bit for x. A key's x is sqrt(1 - (y^2 + z^2 + w^2)), negated when the sign
// bit is set, or 0 when that radicand is not above 0.
//
// Decoders come from the shared "VecAnimDeComp" pool (e_animdecomppool.h) while it has blocks, else from
// MainHeap; `new` answers null when neither has room. An invalid decoder evaluates to the identity.
#pragma once

#include <cstddef>

#include "anim/e_animcurve.h"
#include "math/e_quaternion.h"

class EQuatAnimDecomp : public EAnimCurve<EQuatAnimDecomp, EQuaternion> {
public:
    static constexpr u32 kHeaderBits = 35;

    static void* operator new(size_t size) noexcept;
    static void  operator delete(void* block);

    bool    Init(const EBitArray* bits, u32 offset);   // false: not a valid curve within the bits
    void    Evaluate(EQuaternion& out, f32 time);      // normalised; the window moves to the time

    // The key's quaternion from the value fields at a bit position.
    void    ReadQuat(u32 position, EQuaternion& out) const;

private:
    friend class EAnimCurve<EQuatAnimDecomp, EQuaternion>;
    u32     ReadFormat(u32 offset, u32 width);
    void    DecodeValue(u32 position, EQuaternion& out) const { ReadQuat(position, out); }
    void    ComputeControl(int mode, s32 index, EQuaternion& out) const;

    u8      mComponentWidth = 0;
    f32     mComponentUnit = 0.0f;
};
