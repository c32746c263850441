// Writers of compressed animation curves, for the curve decoders' tests, the animation resource's tests and
// the fuzz target's seeds. No test framework here, so that the fuzz build can use them too.
//
// Each writer appends one curve to a bit array (bit i is bit i mod 32 of word i / 32, fields least
// significant bit first) and answers the curve's offset, or kNoCurve when the array could not grow (which
// every decoder's Init refuses). Keys are given with their frames; the writer stores the time fields.
#pragma once

#include <vector>

#include "math/e_bitarray.h"
#include "math/e_quaternion.h"
#include "math/e_vector.h"

namespace curvebuild {

constexpr u32 kNoCurve = 0xFFFFFFFFu;

struct Format {
    u32 timeWidth;
    u32 biasWidth;
    u32 width;          // the stored component width field: 0 stands for 32
};

inline u32 Width(const Format& f) { return f.width ? f.width : 32; }

// Appends fields and remembers whether every one went in.
class Writer {
public:
    explicit Writer(EBitArray& bits) : mBits(bits), mOffset(bits.Size()) {}
    Writer& Put(u32 value, u32 n)   { mOk = mBits.AppendBits(value, n) && mOk; return *this; }
    Writer& PutFloat(f32 value)     { mOk = mBits.AppendFloat(value) && mOk; return *this; }
    // The shared header: key count, then the three widths.
    Writer& Header(u32 keys, const Format& f)
    {
        return Put(keys, 20).Put(f.timeWidth, 5).Put(f.biasWidth, 5).Put(f.width, 5);
    }
    // The time field of the key at `frame` after the key at `previous` (key 0's field is 0).
    Writer& Time(const Format& f, bool first, s32 previous, s32 frame)
    {
        return Put(first ? 0u : u32(frame - previous - 1), f.timeWidth);
    }
    u32 Offset() const { return mOk ? mOffset : kNoCurve; }

private:
    EBitArray& mBits;
    u32        mOffset;
    bool       mOk = true;
};

struct QuatKey {
    s32         frame;
    EQuaternion q;
    s32         bias = 0;   // the stored field's value
};

inline u32 AppendQuatCurve(EBitArray& bits, const Format& f, const std::vector<QuatKey>& keys)
{
    Writer w(bits);
    w.Header(u32(keys.size()), f);
    const u32 c = Width(f);
    for (size_t k = 0; k < keys.size(); ++k) {
        const EQuaternion& q = keys[k].q;
        w.Time(f, k == 0, k ? keys[k - 1].frame : 0, keys[k].frame).Put(u32(keys[k].bias), f.biasWidth);
        for (f32 component : { q.y, q.z, q.w })
            w.Put(u32(EBitReader::QuantizeSigned(c, component)), c);
        w.Put(q.x < 0.0f ? 1 : 0, 1);
    }
    return w.Offset();
}

struct FloatKey {
    s32 frame;
    f32 value;
    s32 bias = 0;           // the stored field's value
};

inline u32 AppendFloatCurve(EBitArray& bits, const Format& f, f32 range, f32 minimum,
                            const std::vector<FloatKey>& keys)
{
    Writer w(bits);
    w.Header(u32(keys.size()), f).PutFloat(range).PutFloat(minimum);
    const u32 v = Width(f);
    for (size_t k = 0; k < keys.size(); ++k)
        w.Time(f, k == 0, k ? keys[k - 1].frame : 0, keys[k].frame)
            .Put(u32(keys[k].bias), f.biasWidth)
            .Put(EBitReader::QuantizeUnsigned(v, (keys[k].value - minimum) / range), v);
    return w.Offset();
}

// One axis descriptor of a vector curve.
struct Axis {
    f32 range;
    f32 offset;
};

// A vector key with its three components as stored integers.
struct RawVecKey {
    s32 frame;
    u32 raw[3];
    s32 bias = 0;           // the stored field's value
};

inline u32 AppendRawVecCurve(EBitArray& bits, const Format& f, const Axis (&axes)[3],
                             const std::vector<RawVecKey>& keys)
{
    Writer w(bits);
    w.Header(u32(keys.size()), f);
    for (const Axis& a : axes)
        w.PutFloat(a.range).PutFloat(a.offset);
    const u32 c = Width(f);
    for (size_t k = 0; k < keys.size(); ++k) {
        w.Time(f, k == 0, k ? keys[k - 1].frame : 0, keys[k].frame).Put(u32(keys[k].bias), f.biasWidth);
        for (u32 raw : keys[k].raw)
            w.Put(raw, c);
    }
    return w.Offset();
}

struct VecKey {
    s32      frame;
    EVector3 v;
    s32      bias = 0;      // the stored field's value
};

// The components quantised to the nearest stored value over each axis's range.
inline u32 AppendVecCurve(EBitArray& bits, const Format& f, const Axis (&axes)[3], const std::vector<VecKey>& keys)
{
    std::vector<RawVecKey> raw;
    const u32 c = Width(f);
    for (const VecKey& k : keys) {
        const f32 v[3] = { k.v.x, k.v.y, k.v.z };
        RawVecKey r{ k.frame, {}, k.bias };
        for (int a = 0; a < 3; ++a)
            r.raw[a] = EBitReader::QuantizeUnsigned(c, (v[a] - axes[a].offset) / axes[a].range);
        raw.push_back(r);
    }
    return AppendRawVecCurve(bits, f, axes, raw);
}

} // namespace curvebuild
