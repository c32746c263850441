// The compressed curve decoders on arbitrary bits: a rotation curve, a vector curve, a scalar curve and an
// on/off track initialised at one offset of the same bits, then evaluated over a walk of times the input gives (any
// float: past both ends, not a number, infinite) and a few the decoder's own length gives.
//
// Input: u32 offset (big-endian), four f32 times (their bits, big-endian), then the curve bits as big-endian
// words, bit i being bit i mod 32 of word i / 32 (a last partial word counts its bytes' bits only).
#include <cstring>
#include <vector>

#include "anim/e_animdecomppool.h"
#include "anim/e_animflagtrack.h"
#include "anim/e_floatanimdecomp.h"
#include "anim/e_quatanimdecomp.h"
#include "anim/e_vecanimdecomp.h"
#include "fuzz_target.h"
#include "math/e_bitarray.h"

namespace {

constexpr size_t kPrefixBytes = 4 + 4 * 4;

void SetUp()
{
    // The decoders' pool takes its blocks from MainHeap on first use: that is here, in console memory.
    EAnimDecompPool::Get();
}

u32 BE32(const u8* p) { return u32(p[0]) << 24 | u32(p[1]) << 16 | u32(p[2]) << 8 | p[3]; }

std::vector<f32> Times(const u8* data, s32 length)
{
    std::vector<f32> times;
    for (u32 i = 0; i < 4; ++i) {
        const u32 bits = BE32(data + 4 + 4 * i);
        f32 t;
        std::memcpy(&t, &bits, 4);
        times.push_back(t);
    }
    for (f32 t : {0.0f, f32(length) - 1, f32(length) / 2, 1.0f})
        times.push_back(t);
    return times;
}

void Input(const u8* data, size_t size)
{
    if (size < kPrefixBytes)
        return;
    const u32 offset = BE32(data);
    const u8* stored = data + kPrefixBytes;
    const u32 bytes = u32(size - kPrefixBytes);
    EBitArray bits;
    if (!bits.Resize(bytes * 8))
        return;
    bits.ClearAll();
    u32* words = bits.Words();
    for (u32 i = 0; i < bytes; ++i)
        words[i / 4] |= u32(stored[i]) << (24 - 8 * (i % 4));
    // An offset far past the bits is no different from one just past them.
    const u32 at = offset % (bits.Size() + 64);

    EQuatAnimDecomp* rotation = new EQuatAnimDecomp();
    if (rotation) {
        const bool valid = rotation->Init(&bits, at);
        if (valid != rotation->IsValid() || (valid && rotation->GetKeyCount() < 2))
            fuzz::Fail("a rotation curve's validity is not what its Init answered");
        EQuaternion q;
        for (f32 t : Times(data, rotation->GetLength())) {
            rotation->Evaluate(q, t);
            if (valid && (rotation->GetIndex() < 0 || rotation->GetIndex() > rotation->GetKeyCount() - 2))
                fuzz::Fail("a rotation curve's window left its keys");
        }
        delete rotation;
    }
    EVecAnimDecomp* vector = new EVecAnimDecomp();
    if (vector) {
        const EVector3 fallback{ 1.0f, 2.0f, 3.0f };
        const bool valid = vector->Init(&bits, at, fallback);
        if (valid != vector->IsValid() || (valid && vector->GetKeyCount() < 2))
            fuzz::Fail("a vector curve's validity is not what its Init answered");
        EVector3 v;
        for (f32 t : Times(data, vector->GetLength())) {
            vector->Evaluate(v, t);
            if (valid && (vector->GetIndex() < 0 || vector->GetIndex() > vector->GetKeyCount() - 2))
                fuzz::Fail("a vector curve's window left its keys");
            if (!valid && (v.x != fallback.x || v.y != fallback.y || v.z != fallback.z))
                fuzz::Fail("an invalid vector curve did not answer its fallback");
        }
        delete vector;
    }
    EFloatAnimDecomp scalar;
    const bool valid = scalar.Init(&bits, at);
    for (f32 t : Times(data, scalar.GetLength())) {
        scalar.Evaluate(t);
        if (valid && (scalar.GetIndex() < 0 || scalar.GetIndex() > scalar.GetKeyCount() - 2))
            fuzz::Fail("a scalar curve's window left its keys");
    }
    EAnimFlagTrack flag;
    flag.Init(&bits, at);
    for (f32 t : Times(data, s32(bits.Size())))
        flag.Sample(t);
}

enum Kind { kRotation, kVector, kScalar };

// A curve of `keys` keys at bit 5 of the bits: the header, the kind's own fields, then the records.
std::vector<u8> Curve(Kind kind, u32 keys, u32 timeWidth, u32 biasWidth, u32 width, u32 delta)
{
    EBitArray bits;
    bits.AppendBits(0x15, 5);
    bits.AppendBits(keys, 20);
    bits.AppendBits(timeWidth, 5);
    bits.AppendBits(biasWidth, 5);
    bits.AppendBits(width, 5);
    for (u32 axis = 0; axis < (kind == kVector ? 3u : kind == kScalar ? 1u : 0u); ++axis) {
        bits.AppendFloat(4.0f + f32(axis));
        bits.AppendFloat(-2.0f);
    }
    const u32 component = width ? width : 32;
    const u32 valueBits = kind == kRotation ? 3 * component + 1 : kind == kVector ? 3 * component : component;
    for (u32 k = 0; k < keys; ++k) {
        bits.AppendBits(k ? delta : 0, timeWidth);
        bits.AppendBits(k, biasWidth);
        for (u32 b = 0; b < valueBits; b += 16)
            bits.AppendBits(0x5A5A + 77 * k, valueBits - b < 16 ? valueBits - b : 16);
    }
    std::vector<u8> input;
    for (u32 word : {5u, 0x40400000u /* 3.0 */, 0xBF800000u /* -1.0 */, 0x7FC00000u /* NaN */, 0x47000000u})
        for (int shift = 24; shift >= 0; shift -= 8)
            input.push_back(u8(word >> shift));
    for (u32 i = 0; i < bits.WordCount(); ++i)
        for (int shift = 24; shift >= 0; shift -= 8)
            input.push_back(u8(bits.Words()[i] >> shift));
    return input;
}

void Seeds(const fuzz::Seeds& out)
{
    out.Add("rotation", Curve(kRotation, 5, 6, 4, 12, 9));
    out.Add("rotation-32", Curve(kRotation, 3, 0, 0, 0, 0));
    out.Add("vector", Curve(kVector, 7, 5, 3, 11, 4));
    out.Add("vector-32", Curve(kVector, 4, 2, 1, 0, 2));
    out.Add("scalar", Curve(kScalar, 6, 8, 3, 10, 20));
    out.Add("scalar-two-keys", Curve(kScalar, 2, 31, 0, 1, 100000));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
