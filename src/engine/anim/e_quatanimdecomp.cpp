// The rotation curve decoder.
#include "anim/e_quatanimdecomp.h"

#include <cmath>

#include "anim/e_animdecomppool.h"

namespace {

// normalise(k + (other - k) x s); the identity for a zero-length result.
EQuaternion Toward(const EQuaternion& k, const EQuaternion& other, f32 s)
{
    // s may lie outside 0..1: a negative s extrapolates from k away from other.
    EQuaternion blended, out;
    EQuaternion::Lerp(blended, k, other, s);
    EQuaternion::Normalize(out, blended);
    return out;
}

} // namespace

// Being noexcept, a null result here makes the new expression skip the constructor and yield null.
void* EQuatAnimDecomp::operator new(size_t size) noexcept
{
    return EAnimDecompPool::Alloc(size, sizeof(EQuatAnimDecomp));
}

void EQuatAnimDecomp::operator delete(void* block)
{
    EAnimDecompPool::Free(block);
}

bool EQuatAnimDecomp::Init(const EBitArray* bits, u32 offset)
{
    return InitCurve(bits, offset);
}

u32 EQuatAnimDecomp::ReadFormat(u32, u32 width)
{
    mComponentWidth = u8(width);
    // A 1-bit component has no finite unit: its components read 0 (the key is then x = +-1).
    mComponentUnit = SignedUnit(width);
    return 3 * width + 1;
}

void EQuatAnimDecomp::ReadQuat(u32 position, EQuaternion& out) const
{
    const u32 c = mComponentWidth;
    const f32 y = f32(EBitReader::ReadSigned(*mBits, position, c)) * mComponentUnit;
    const f32 z = f32(EBitReader::ReadSigned(*mBits, position + c, c)) * mComponentUnit;
    const f32 w = f32(EBitReader::ReadSigned(*mBits, position + 2 * c, c)) * mComponentUnit;
    // Rounded components can sum past 1, where the root would be NaN, so x stays 0. With y = 0.6
    // and z = w = 0, x is 0.8.
    const f32 radicand = 1.0f - (y * y + z * z + w * w);
    f32 x = 0.0f;
    if (radicand > 0.0f) {
        x = std::sqrt(radicand);
        if (EBitReader::ReadBits(*mBits, position + 3 * c, 1))
            x = -x;
    }
    out = EQuaternion{ x, y, z, w };
}

void EQuatAnimDecomp::ComputeControl(int mode, s32 index, EQuaternion& out) const
{
    Key key;
    ReadKey(index, key);
    const f32 bias = key.bias;
    // An end key has one neighbour, so its control lies on the way to that key, halfway when bias
    // is 0.
    if (index == 0) {
        Key next;
        ReadKey(1, next);
        out = Toward(key.value, next.value, (1.0f + bias) * 0.5f);
        return;
    }
    if (index == mKeyCount - 1) {
        Key previous;
        ReadKey(index - 1, previous);
        out = Toward(key.value, previous.value, (1.0f - bias) * 0.5f);
        return;
    }
    Key previous, next;
    ReadKey(index - 1, previous);
    ReadKey(index + 1, next);
    const f32 dtIn = f32(key.time - previous.time);
    const f32 dtOut = f32(next.time - key.time);
    // a continues the line from the previous key past this one, b heads for the next, and c
    // averages both into one outgoing direction.
    const EQuaternion a = Toward(key.value, previous.value, -(1.0f + bias) * 0.5f);
    const EQuaternion b = Toward(key.value, next.value, (1.0f - bias) * 0.5f);
    const EQuaternion c = Toward(a, b, 0.5f);
    // Scaling by each side's share of the time keeps the speed even across unevenly spaced keys:
    // with dtIn 100 and dtOut 300 the factors are -0.5 and 1.5. The minus sign puts the incoming
    // control behind the key.
    if (mode == kIncoming)
        out = Toward(key.value, c, -2.0f * dtIn / (dtIn + dtOut));
    else
        out = Toward(key.value, c, 2.0f * dtOut / (dtIn + dtOut));
}

void EQuatAnimDecomp::Evaluate(EQuaternion& out, f32 time)
{
    if (!IsValid()) {
        EQuaternion::SetIdentity(out);
        return;
    }
    const f32 u = MoveTo(time);
    EQuaternion r;
    if (mLinear) {
        EQuaternion::Lerp(r, mKeyA, mKeyB, u);
    } else {
        // Both halves share m, so this is not a cubic Bezier: at u = 0.5 the keys and controls
        // weigh a quarter each. At u = 0 the result is mKeyA, at u = 1 mKeyB.
        EQuaternion m, a, b;
        EQuaternion::Lerp(m, mOutA, mInB, u);
        EQuaternion::Lerp(a, mKeyA, m, u);
        EQuaternion::Lerp(b, m, mKeyB, u);
        EQuaternion::Lerp(r, a, b, u);
    }
    // Lerp results fall short of unit length, so both paths are normalised once, here.
    EQuaternion::Normalize(out, r);
}
