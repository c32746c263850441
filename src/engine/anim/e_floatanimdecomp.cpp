// The scalar curve decoder.
#include "anim/e_floatanimdecomp.h"

bool EFloatAnimDecomp::Init(const EBitArray* bits, u32 offset)
{
    return InitCurve(bits, offset);
}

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
    return f32(EBitReader::ReadBits(*mBits, position, mValueWidth)) * mValueUnit + mMinimum;
}

void EFloatAnimDecomp::ComputeControl(int mode, s32 index, f32& out) const
{
    const s32 last = mKeyCount - 1;
    if (index == 0 || index == last) {
        // An end key: the chord to its neighbour, bent by the neighbour's own tangent on longer curves.
        const s32 inner = index == 0 ? 1 : last - 1;
        Key key, neighbour;
        ReadKey(index, key);
        ReadKey(inner, neighbour);
        const f32 chord = index == 0 ? neighbour.value - key.value : key.value - neighbour.value;
        if (mKeyCount == 2) {
            out = chord;
            return;
        }
        f32 tangent;
        ComputeControl(index == 0 ? kIncoming : kOutgoing, inner, tangent);
        out = 1.5f * chord - 0.5f * tangent;
        return;
    }
    Key previous, key, next;
    ReadKey(index - 1, previous);
    ReadKey(index, key);
    ReadKey(index + 1, next);
    const f32 dtIn = f32(key.time - previous.time);
    const f32 dtOut = f32(next.time - key.time);
    const f32 dt = mode == kIncoming ? dtIn : dtOut;
    out = ((key.value - previous.value) * (1.0f + key.bias) + (next.value - key.value) * (1.0f - key.bias)) *
          dt / (dtIn + dtOut);
}

f32 EFloatAnimDecomp::Evaluate(f32 time)
{
    if (!IsValid())
        return 0.0f;
    const f32 u = MoveTo(time);
    const f32 p0 = mKeyA, p1 = mKeyB, m0 = mOutA, m1 = mInB;
    if (mLinear)
        return p0 + (p1 - p0) * u;
    const f32 u2 = u * u;
    const f32 u3 = u2 * u;
    return p0 * (2.0f * u3 - 3.0f * u2 + 1.0f) + m0 * (u3 - 2.0f * u2 + u) + p1 * (-2.0f * u3 + 3.0f * u2) +
           m1 * (u3 - u2);
}
