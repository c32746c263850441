// The scalar curve decoder: one float per key, interpolated as a cubic Hermite curve.
//
// Curve layout after the shared header (see e_animcurve.h; the width field is the value width V): the range
// (32-bit float) and the minimum (32-bit float), then records of T + S + V bits: delta time, bias and the
// value (V bits, unsigned). A key's value is raw x (range / (2^V - 1)) + minimum.
//
// An invalid decoder evaluates to 0.
#pragma once

#include "anim/e_animcurve.h"

class EFloatAnimDecomp : public EAnimCurve<EFloatAnimDecomp, f32> {
public:
    static constexpr u32 kHeaderBits = 99;

    bool    Init(const EBitArray* bits, u32 offset);   // false: not a valid curve within the bits
    f32     Evaluate(f32 time);                        // the window moves to the time

    f32     ReadValue(u32 position) const;             // the key's value from its value field

private:
    friend class EAnimCurve<EFloatAnimDecomp, f32>;
    u32     ReadFormat(u32 offset, u32 width);
    void    DecodeValue(u32 position, f32& out) const { out = ReadValue(position); }
    void    ComputeControl(int mode, s32 index, f32& out) const;

    u8      mValueWidth = 0;
    f32     mValueUnit = 0.0f;
    f32     mMinimum = 0.0f;
};
