// The vector curve decoder.
#include "anim/e_vecanimdecomp.h"

#include "anim/e_animdecomppool.h"
#include "anim/e_animhermite.h"

void* EVecAnimDecomp::operator new(size_t size) noexcept
{
    return EAnimDecompPool::Alloc(size, sizeof(EVecAnimDecomp));
}

void EVecAnimDecomp::operator delete(void* block)
{
    EAnimDecompPool::Free(block);
}

bool EVecAnimDecomp::Init(const EBitArray* bits, u32 offset, const EVector3& fallback)
{
    // Stored before the curve is checked, because Evaluate answers with it when InitCurve finds no
    // valid curve.
    mFallback = fallback;
    return InitCurve(bits, offset);
}

u32 EVecAnimDecomp::ReadFormat(u32 offset, u32 width)
{
    const f32 unit = EBitReader::UnsignedStep(width);
    for (int axis = 0; axis < 3; ++axis) {
        // The shared header takes 35 bits and each axis 64, so x starts at bit 35, y at 99 and z
        // at 163, ending at 227, which is kHeaderBits.
        const u32 descriptor = offset + 35 + 64 * u32(axis);
        EAnimHermite::At(mStep, axis) = EBitReader::ReadFloat(*mBits, descriptor) * unit;
        EAnimHermite::At(mOffset, axis) = EBitReader::ReadFloat(*mBits, descriptor + 32);
    }
    mComponentWidth = u8(width);
    // The value bits of one key: 12-bit components make 36. ReadComponents steps from axis to axis
    // by the same width, so mComponentWidth has to be set before a key is decoded.
    return 3 * width;
}

void EVecAnimDecomp::ReadComponents(u32 position, EVector3& out) const
{
    const u32 c = mComponentWidth;
    for (int axis = 0; axis < 3; ++axis)
        EAnimHermite::At(out, axis) = f32(EBitReader::ReadBits(*mBits, position + u32(axis) * c, c)) *
                                          EAnimHermite::At(mStep, axis) + EAnimHermite::At(mOffset, axis);
}

void EVecAnimDecomp::ComputeControl(int mode, s32 index, EVector3& out) const
{
    EAnimHermite::Tangent(*this, mode, index, out);
}

void EVecAnimDecomp::Evaluate(EVector3& out, f32 time)
{
    if (!IsValid()) {
        out = mFallback;
        return;
    }
    const f32 u = MoveTo(time);
    EAnimHermite::Blend(out, mKeyA, mOutA, mInB, mKeyB, u, mLinear != 0);
}
