// The scalar curve decoder.
#include "anim/e_floatanimdecomp.h"

#include "anim/e_animhermite.h"

bool EFloatAnimDecomp::Init(const EBitArray* bits, u32 offset)
{
    return InitCurve(bits, offset);
}

// The range and minimum follow the 35-bit shared part, at bits 35 and 67, and end at kHeaderBits
// (99). Returns the value bits per record.
u32 EFloatAnimDecomp::ReadFormat(u32 offset, u32 width)
{
    const f32 range = EBitReader::ReadFloat(*mBits, offset + 35);
    mMinimum = EBitReader::ReadFloat(*mBits, offset + 67);
    mValueWidth = u8(width);
    mValueUnit = range * EBitReader::UnsignedStep(width);
    return width;
}

f32 EFloatAnimDecomp::ReadValue(u32 position) const
{
    // With range 10, minimum -5 and 8 bits, raw 0 gives -5 and raw 255 gives 5.
    return f32(EBitReader::ReadBits(*mBits, position, mValueWidth)) * mValueUnit + mMinimum;
}

void EFloatAnimDecomp::ComputeControl(int mode, s32 index, f32& out) const
{
    EAnimHermite::Tangent(*this, mode, index, out);
}

f32 EFloatAnimDecomp::Evaluate(f32 time)
{
    if (!IsValid())
        return 0.0f;
    // Must precede Blend, which reads the window this call moves.
    const f32 u = MoveTo(time);
    f32 value;
    EAnimHermite::Blend(value, mKeyA, mOutA, mInB, mKeyB, u, mLinear != 0);
    return value;
}
