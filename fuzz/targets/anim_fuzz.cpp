// Animations ("ANIM" versions 17 and 18): timing, bone tracks, constants, curve bits, playback settings,
// markers and events, read as the animations set makes an animation and read again in place; then every
// track's channels as the player samples them: constant words looked up, compressed curves decoded from the
// curve bits at the offsets the tracks give (rotations, scalars, the on/off track), over a walk of times
// forward, backward, past both ends and back.
#include <cstring>
#include <vector>

#include "anim/e_animdecomppool.h"
#include "anim/e_animflagtrack.h"
#include "anim/e_floatanimdecomp.h"
#include "anim/e_quatanimdecomp.h"
#include "anim/e_ranim.h"
#include "fuzz_resources.h"
#include "fuzz_target.h"
#include "resource/e_resourcesets.h"

namespace {

constexpr u32 kMaxTracks = 32;

void SetUp()
{
    gAnimationSet.Init("animations");
    ERAnim::InstallReader();
    // The decoders' pool takes its blocks from MainHeap on first use: that is here, in console memory.
    EAnimDecompPool::Get();
}

// The times a player's evaluations pass through for a curve of `length` frames.
std::vector<f32> Walk(s32 length)
{
    const f32 end = f32(length);
    return {0.0f, 0.5f, end / 3, end - 1, end + 40, end / 2, -3.0f, 1.0f, end * 0.9f, 0.25f};
}

void Sample(const ERAnim& anim, u32 word, u32 channel)
{
    // A positive word names constant words: four for a rotation, three for a vector, one otherwise.
    if (s32(word) > 0) {
        const u32 needs = channel == EAnimNodeDataPos::kRotation ? 4 : channel <= EAnimNodeDataPos::kTranslation ||
                                                                         channel == EAnimNodeDataPos::kVector
                                                                     ? 3
                                                                     : 1;
        if (u64(word) + needs <= anim.constants.Count())
            for (u32 i = 0; i < needs; ++i)
                (void)anim.constants[word + i];
        return;
    }
    if (word == 0)
        return;
    const u32 offset = 0u - word;
    if (channel == EAnimNodeDataPos::kFlag) {
        EAnimFlagTrack track;
        track.Init(&anim.curveBits, offset);
        for (f32 t : Walk(s32(anim.frameCount)))
            track.Sample(t);
    } else if (channel == EAnimNodeDataPos::kRotation) {
        EQuatAnimDecomp* curve = new EQuatAnimDecomp();
        if (!curve)
            return;
        if (curve->Init(&anim.curveBits, offset)) {
            EQuaternion q;
            for (f32 t : Walk(curve->GetLength()))
                curve->Evaluate(q, t);
        }
        delete curve;
    } else {
        EFloatAnimDecomp curve;
        if (curve.Init(&anim.curveBits, offset))
            for (f32 t : Walk(curve.GetLength()))
                curve.Evaluate(t);
    }
}

void Input(const u8* data, size_t size)
{
    const fuzz::Bytes bytes(data, data + size);
    ERAnim* anim = fuzz::Make<ERAnim>(gAnimationSet, bytes, 5);
    if (!anim)
        return;   // no room for the object in the set's heap
    fuzz::Reload(*anim, bytes);
    if (anim->boneTracks.Count() * 32 > size || anim->constants.Count() * 4 > size || anim->curveBits.Size() > 8 * size)
        fuzz::Fail("an animation holds more than its bytes");
    for (u32 t = 0; t < anim->boneTracks.Count() && t < kMaxTracks; ++t)
        for (u32 c = 0; c < EAnimNodeDataPos::kChannelCount; ++c)
            Sample(*anim, anim->boneTracks[t].words[c], c);
    anim->Release();
}

u32 Bits(f32 f)
{
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

// A curve header: key count, time width, bias width, value width.
void Header(EBitArray& bits, u32 keys, u32 time, u32 bias, u32 width)
{
    bits.AppendBits(keys, 20);
    bits.AppendBits(time, 5);
    bits.AppendBits(bias, 5);
    bits.AppendBits(width, 5);
}

void Seeds(const fuzz::Seeds& out)
{
    // Curve bits: three bits (a curve at bit 0 could not be named), a rotation curve of three keys, a scalar
    // curve of four keys, then a flag track of eight frames.
    EBitArray bits;
    bits.AppendBits(5, 3);
    const u32 rotationAt = bits.Size();
    Header(bits, 3, 6, 4, 10);
    for (u32 k = 0; k < 3; ++k) {
        bits.AppendBits(k ? 9 : 0, 6);
        bits.AppendBits(k, 4);
        bits.AppendBits(40 * k, 10);
        bits.AppendBits(0, 10);
        bits.AppendBits(400 - 30 * k, 10);
        bits.AppendBits(k & 1, 1);
    }
    const u32 scalarAt = bits.Size();
    Header(bits, 4, 5, 0, 8);
    bits.AppendFloat(2.0f);
    bits.AppendFloat(-1.0f);
    for (u32 k = 0; k < 4; ++k) {
        bits.AppendBits(k ? 4 : 0, 5);
        bits.AppendBits(60 * k, 8);
    }
    const u32 flagAt = bits.Size();
    bits.AppendBits(0xA5, 8);

    streamtest::BE payload;
    payload.u32v(30);
    for (f32 v : {1.5f, 2.5f, 3.5f, -1.0f, -2.0f, -3.0f})
        payload.u32v(Bits(v));
    payload.u32v(2);   // tracks
    payload.u32v(0).u32v(1).u32v(0).u32v(0u - flagAt).u32v(0).u32v(0u - scalarAt).u32v(0).u32v(0);
    payload.u32v(0u - rotationAt).u32v(0).u32v(5).u32v(0).u32v(2).u32v(0).u32v(0).u32v(0u - scalarAt);
    payload.u32v(7);   // word C
    payload.u32v(8);
    for (u32 i = 0; i < 8; ++i)
        payload.u32v(Bits(0.125f * f32(i)));
    payload.u32v(bits.Size());
    for (u32 i = 0; i < bits.WordCount(); ++i)
        payload.u32v(bits.Words()[i]);
    payload.u32v(Bits(30.0f)).u32v(Bits(0.75f)).u32v(0x1234).u8v(7);
    for (f32 v : {0.25f, 0.5f, 0.75f, 1.0f})
        payload.u32v(Bits(v));
    payload.u8v(8).u8v(9);
    payload.u32v(2).u32v(100).u32v(1).text("step").u32v(1500).u32v(2).text("end");
    payload.u32v(1).raw(streamtest::CountingBytes(64)).u32v(1).u32v(12).u32v(2).u32v(3);
    out.Add("curves", fuzz::Resource(ESignature("ANIM"), 18, payload.bytes));
    out.Add("version-17", fuzz::Resource(ESignature("ANIM"), 17, payload.bytes));
}

} // namespace

const fuzz::Target gFuzzTarget = {SetUp, Input, Seeds};
