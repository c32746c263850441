// The vector curve decoder: component decoding, tangents, the key walk in both directions, jumps, the
// linear flag, and the checks of Init.
#include <gtest/gtest.h>

#include <cfloat>
#include <vector>

#include "anim/e_vecanimdecomp.h"
#include "animcurve_builders.h"
#include "heap_test_support.h"

namespace vecanimdecomp_test {

using curvebuild::Axis;
using curvebuild::Format;
using curvebuild::RawVecKey;
using curvebuild::VecKey;

// Curves are written after a few unrelated bits, so that every read must honour the curve's offset (and
// records straddle words: 13 + 227 bits put record 0 at bit 16 of a word).
constexpr u32 kLeadingBits = 13;

// Axes whose 4-bit components step by exactly 1: x 0 .. 15, y -5 .. 10, z 100 .. 115.
constexpr Axis kWholeAxes[3] = { { 15.0f, 0.0f }, { 15.0f, -5.0f }, { 15.0f, 100.0f } };
constexpr Axis kWideAxes[3] = { { 100.0f, -50.0f }, { 40.0f, 0.0f }, { 8.0f, -4.0f } };

u32 BuildRaw(EBitArray& bits, const Format& f, const Axis (&axes)[3], const std::vector<RawVecKey>& keys)
{
    bits.AppendBits(0x1ABC, kLeadingBits);
    return curvebuild::AppendRawVecCurve(bits, f, axes, keys);
}

u32 Build(EBitArray& bits, const Format& f, const Axis (&axes)[3], const std::vector<VecKey>& keys)
{
    bits.AppendBits(0x1ABC, kLeadingBits);
    return curvebuild::AppendVecCurve(bits, f, axes, keys);
}

EVector3 At(EVecAnimDecomp& d, f32 t)
{
    EVector3 v;
    d.Evaluate(v, t);
    return v;
}

EVector3 Key(const EVecAnimDecomp& d, int mode, s32 index)
{
    EVector3 v;
    d.GetKey(mode, index, v);
    return v;
}

void ExpectNear(const EVector3& v, const EVector3& expected, f32 eps)
{
    EXPECT_NEAR(v.x, expected.x, eps);
    EXPECT_NEAR(v.y, expected.y, eps);
    EXPECT_NEAR(v.z, expected.z, eps);
}

void ExpectSame(const EVector3& v, const EVector3& expected)
{
    EXPECT_EQ(v.x, expected.x);
    EXPECT_EQ(v.y, expected.y);
    EXPECT_EQ(v.z, expected.z);
}

// Keys every `step` frames whose components bend: a sine-like wave on x, a ramp with a kink on y, z steady.
std::vector<VecKey> Wave(s32 step, int keys)
{
    static const f32 x[] = { 0.0f, 30.0f, 45.0f, 10.0f, -20.0f, -40.0f, -5.0f, 25.0f };
    std::vector<VecKey> out;
    for (int k = 0; k < keys; ++k)
        out.push_back({ step * k, { x[k % 8], f32(k < 4 ? 2 * k : 20 - 3 * k), 1.0f } });
    return out;
}

class VecAnimDecomp : public heaptest::WithMainHeap {};


TEST_F(VecAnimDecomp, TwoKeysFollowTheirChord)
{
    // x 0 -> 10, y 10 -> 0, z 103 -> 103 over frames 0 .. 10: both tangents are the chord, so the Hermite
    // curve is the line itself, extrapolated past both ends.
    EBitArray bits;
    const u32 offset = BuildRaw(bits, { 4, 0, 4 }, kWholeAxes, { { 0, { 0, 15, 3 } }, { 10, { 10, 5, 3 } } });
    EVecAnimDecomp d;
    ASSERT_TRUE(d.Init(&bits, offset));
    EXPECT_EQ(d.GetLength(), 11);
    for (int mode : { EVecAnimDecomp::kIncoming, EVecAnimDecomp::kOutgoing })
        for (s32 key : { 0, 1 })
            ExpectNear(Key(d, mode, key), { 10.0f, -10.0f, 0.0f }, 1e-5f);
    for (f32 t : { 2.5f, 0.0f, 5.0f, 7.5f, 10.0f, 12.5f, -2.5f, 2.5f }) {
        ExpectNear(At(d, t), { t, 10.0f - t, 103.0f }, 1e-4f);
        EXPECT_FALSE(d.IsLinear());
    }
}

TEST_F(VecAnimDecomp, ComponentsDecodeFromTheirAxes)
{
    // Stored integer x (range / (2^C - 1)) + offset, per axis; a width field of 0 reads 32-bit components,
    // joined across words, with a step of range / (2^32 - 1).
    struct Case {
        u32 widthField;
        u32 raw[3];
    } cases[] = {
        { 4, { 15, 0, 7 } },
        { 13, { 8191, 1, 4096 } },
        { 31, { 0x7FFFFFFFu, 0x40000000u, 3 } },
        { 0, { 0xFFFFFFFFu, 0x80000000u, 1 } },
        { 0, { 0, 0x12345678u, 0xFFFFFFFEu } },
    };
    for (const Case& c : cases) {
        const u32 width = c.widthField ? c.widthField : 32;
        EBitArray bits;
        const u32 offset = BuildRaw(bits, { 5, 0, c.widthField }, kWideAxes,
                                    { { 0, { 1, 2, 3 } }, { 7, { c.raw[0], c.raw[1], c.raw[2] } }, { 9, { 0, 0, 0 } } });
        EVecAnimDecomp d;
        ASSERT_TRUE(d.Init(&bits, offset)) << c.widthField;
        EXPECT_EQ(d.GetComponentWidth(), width);
        const f64 top = f64((u64(1) << width) - 1);
        const f32 step[3] = { d.GetStep().x, d.GetStep().y, d.GetStep().z };
        const EVector3 value = Key(d, EVecAnimDecomp::kValue, 1);
        const f32 got[3] = { value.x, value.y, value.z };
        for (int a = 0; a < 3; ++a) {
            EXPECT_FLOAT_EQ(step[a], f32(f64(kWideAxes[a].range) / top)) << c.widthField << " axis " << a;
            EXPECT_NEAR(got[a], f64(c.raw[a]) * kWideAxes[a].range / top + kWideAxes[a].offset,
                        1e-5 * kWideAxes[a].range) << c.widthField << " axis " << a;
        }
        ExpectSame(d.GetOffset(), { -50.0f, 0.0f, -4.0f });
        ExpectNear(Key(d, EVecAnimDecomp::kValue, 2), { -50.0f, 0.0f, -4.0f }, 0.0f);
        EVecAnimDecomp::Key key;
        d.ReadKey(2, key);
        EXPECT_EQ(key.time, 9);
        EXPECT_EQ(d.GetLength(), 10);
    }
}

TEST_F(VecAnimDecomp, KeysAreMetExactlyFromAnyDirection)
{
    std::vector<VecKey> keys = Wave(1, 7);
    const s32 frames[] = { 0, 3, 4, 9, 17, 20, 31 };
    for (size_t k = 0; k < keys.size(); ++k) {
        keys[k].frame = frames[k];
        keys[k].bias = s32(k % 3) - 1;
    }
    EBitArray bits;
    const u32 offset = Build(bits, { 4, 3, 12 }, kWideAxes, keys);
    EVecAnimDecomp d;
    ASSERT_TRUE(d.Init(&bits, offset));
    std::vector<size_t> order = { 0, 1, 2, 3, 4, 5, 6, 5, 4, 3, 2, 1, 0, 6, 0, 4, 1, 5, 2, 6, 3 };
    for (size_t k : order) {
        const EVector3 expected = Key(d, EVecAnimDecomp::kValue, s32(k));
        ExpectNear(expected, keys[k].v, 0.03f);
        ExpectSame(At(d, f32(frames[k])), expected);
    }
}

TEST_F(VecAnimDecomp, TangentsWeighTheNeighboursByBiasAndFrames)
{
    // Values x 0, 10, 40 and y 0, -20, -20 (slopes in 10 and -20, out 30 and 0); the middle key's bias and
    // frame vary. Interior: (in-chord (1 + b) + out-chord (1 - b)) x (its side's frames / both sides').
    struct Case {
        u32      biasWidth;
        s32      middleFrame;
        s32      bias;          // the stored field
        f32      biasValue;
        EVector3 incoming;
        EVector3 outgoing;
    } cases[] = {
        { 0, 6, 0, 0, { 20.0f, -10.0f, 0 }, { 20.0f, -10.0f, 0 } },            // no bias: Catmull-Rom
        { 4, 6, 0, 0, { 20.0f, -10.0f, 0 }, { 20.0f, -10.0f, 0 } },
        { 4, 6, 7, 1, { 10.0f, -20.0f, 0 }, { 10.0f, -20.0f, 0 } },            // +1: the incoming chord
        { 4, 6, -7, -1, { 30.0f, 0.0f, 0 }, { 30.0f, 0.0f, 0 } },              // -1: the outgoing chord
        { 0, 4, 0, 0, { 40.0f / 3, -20.0f / 3, 0 }, { 80.0f / 3, -40.0f / 3, 0 } },   // 4 frames in, 8 out
        { 1, 6, 1, 0, { 20.0f, -10.0f, 0 }, { 20.0f, -10.0f, 0 } },            // width 1: no finite unit
        { 1, 6, 0, 0, { 20.0f, -10.0f, 0 }, { 20.0f, -10.0f, 0 } },
    };
    for (const Case& c : cases) {
        EBitArray bits;
        const Axis axes[3] = { { 40.0f, 0.0f }, { 20.0f, -20.0f }, { 1.0f, 0.0f } };
        const u32 offset = Build(bits, { 4, c.biasWidth, 20 }, axes,
                                 { { 0, { 0, 0, 0 } }, { c.middleFrame, { 10, -20, 0 }, c.bias }, { 12, { 40, -20, 0 } } });
        EVecAnimDecomp d;
        ASSERT_TRUE(d.Init(&bits, offset));
        EVecAnimDecomp::Key key;
        d.ReadKey(1, key);
        EXPECT_EQ(key.bias, c.biasValue);
        const EVector3 in = Key(d, EVecAnimDecomp::kIncoming, 1);
        const EVector3 out = Key(d, EVecAnimDecomp::kOutgoing, 1);
        ExpectNear(in, c.incoming, 2e-3f);
        ExpectNear(out, c.outgoing, 2e-3f);
        // The end keys: 1.5 x the end chord - 0.5 x the neighbour's tangent towards them, either kind.
        for (int mode : { EVecAnimDecomp::kIncoming, EVecAnimDecomp::kOutgoing }) {
            ExpectNear(Key(d, mode, 0), { 1.5f * 10.0f - 0.5f * in.x, 1.5f * -20.0f - 0.5f * in.y, 0 }, 2e-3f);
            ExpectNear(Key(d, mode, 2), { 1.5f * 30.0f - 0.5f * out.x, 1.5f * 0.0f - 0.5f * out.y, 0 }, 2e-3f);
        }
    }
}

TEST_F(VecAnimDecomp, PlayingBackwardsStepsOneKeyAtATime)
{
    // Keys every 2 frames: a step back by one frame jumps half a segment, which makes it linear. A restart
    // from either end would load the controls and leave the flag clear instead.
    EBitArray bits;
    const u32 offset = Build(bits, { 2, 0, 12 }, kWideAxes, Wave(2, 10));
    EVecAnimDecomp d;
    ASSERT_TRUE(d.Init(&bits, offset));
    ASSERT_EQ(d.GetLength(), 19);
    At(d, 18.0f);
    for (s32 t = 17; t >= 0; --t) {
        const s32 before = d.GetIndex();
        At(d, f32(t));
        EXPECT_EQ(d.GetIndex(), t % 2 ? t / 2 : before) << t;
        EXPECT_EQ(d.GetTimeA(), 2 * d.GetIndex()) << t;
        if (t % 2 && t < 17) {
            EXPECT_TRUE(d.IsLinear()) << t;
        }
    }

    // With keys every 6 frames a one-frame step stays curved, and playing back gives what playing forward
    // gave at every time.
    EBitArray six;
    const u32 sixOffset = Build(six, { 3, 3, 12 }, kWideAxes, Wave(6, 8));
    EVecAnimDecomp forward, backward;
    ASSERT_TRUE(forward.Init(&six, sixOffset));
    ASSERT_TRUE(backward.Init(&six, sixOffset));
    std::vector<EVector3> values;
    for (s32 t = 0; t <= 42; ++t)
        values.push_back(At(forward, f32(t)));
    for (s32 t = 42; t >= 0; --t) {
        ExpectSame(At(backward, f32(t)), values[size_t(t)]);
        EXPECT_FALSE(backward.IsLinear()) << t;
    }
}

TEST_F(VecAnimDecomp, LongJumpsRestartFromTheNearerEnd)
{
    // Keys every 6 frames, 20 keys (frames 0 .. 114). A restart sets the extreme last time, so the step that
    // follows it loads the controls: the segment is curved, and equals what stepping one frame at a time
    // reaches.
    EBitArray bits;
    const u32 offset = Build(bits, { 3, 2, 14 }, kWideAxes, Wave(6, 20));
    EVecAnimDecomp stepped;
    ASSERT_TRUE(stepped.Init(&bits, offset));
    std::vector<EVector3> values;
    for (s32 t = 0; t <= 114; ++t)
        values.push_back(At(stepped, f32(t)));

    struct Case {
        f32 from[2];    // the decoder is made linear on its way to from[1]
        f32 to;
        s32 index;
    } cases[] = {
        { { 0, 7 }, 105, 17 },       // near the start to near the end: restart at the end, one step back
        { { 114, 107 }, 9, 1 },      // near the end to near the start: restart at the start, one step on
        { { 0, 7 }, 112, 18 },       // into the last segment: restarted there, no step
    };
    for (const Case& c : cases) {
        EVecAnimDecomp d;
        ASSERT_TRUE(d.Init(&bits, offset));
        At(d, c.from[0]);
        At(d, c.from[1]);
        ASSERT_TRUE(d.IsLinear());
        const EVector3 v = At(d, c.to);
        EXPECT_EQ(d.GetIndex(), c.index) << c.to;
        if (c.index == 17 || c.index == 1) {
            EXPECT_FALSE(d.IsLinear()) << c.to;
            ExpectSame(v, values[size_t(c.to)]);
        } else {
            EXPECT_TRUE(d.IsLinear()) << c.to;     // a restart keeps the flag
        }
    }
}

TEST_F(VecAnimDecomp, AJumpOfAThirdAfterAStepIsLinearUntilTheNextStep)
{
    // Keys every 6 frames with a bend at key 2; the evaluations start at 5 and go on into segment 6 .. 12.
    EBitArray bits;
    const std::vector<VecKey> keys = Wave(6, 6);
    const u32 offset = Build(bits, { 3, 0, 14 }, kWideAxes, keys);
    struct Case {
        f32  next;
        bool linear;
    } cases[] = {
        { 7.0f, true },         // 2 = 6 / 3
        { 8.0f, true },
        { 11.5f, true },
        { 6.9f, false },
        { 6.5f, false },
    };
    for (const Case& c : cases) {
        EVecAnimDecomp d;
        ASSERT_TRUE(d.Init(&bits, offset));
        At(d, 5.0f);
        At(d, c.next);
        EXPECT_EQ(d.GetIndex(), 1) << c.next;
        ASSERT_EQ(d.IsLinear(), c.linear) << c.next;
        if (!c.linear)
            continue;
        // On the chord from key 1 to key 2 for every time until the window moves.
        for (f32 t : { 6.0f, 9.0f, 7.25f, 10.0f, 12.0f }) {
            const f32 u = (t - 6.0f) / 6.0f;
            const EVector3 p0 = keys[1].v, p1 = keys[2].v;
            ExpectNear(At(d, t), { p0.x + (p1.x - p0.x) * u, p0.y + (p1.y - p0.y) * u, p0.z + (p1.z - p0.z) * u },
                       0.03f);
            EXPECT_TRUE(d.IsLinear()) << t;
        }
        // One frame on into the next segment: a jump below a third, curved again.
        At(d, 13.0f);
        EXPECT_EQ(d.GetIndex(), 2);
        EXPECT_FALSE(d.IsLinear());
    }
}

TEST_F(VecAnimDecomp, InitRefusesWhatTheBitsDoNotHold)
{
    const std::vector<RawVecKey> three = { { 0, { 1, 2, 3 } }, { 5, { 4, 5, 6 } }, { 8, { 7, 8, 9 } } };
    const EVector3 unit{ 1.0f, 1.0f, 1.0f };
    EBitArray good;
    const u32 offset = BuildRaw(good, { 4, 3, 4 }, kWholeAxes, three);
    EVecAnimDecomp d;
    ASSERT_TRUE(d.Init(&good, offset, unit));
    EXPECT_EQ(good.Size(), offset + EVecAnimDecomp::kHeaderBits + 3 * (4 + 3 + 3 * 4));   // the last record ends there
    ExpectNear(At(d, 8.0f), { 7.0f, 3.0f, 109.0f }, 1e-4f);

    // One bit short of the last record: refused, and the decoder answers the channel's default.
    EBitArray cut(good);
    ASSERT_TRUE(cut.Resize(good.Size() - 1));
    EXPECT_FALSE(d.Init(&cut, offset, unit));
    EXPECT_FALSE(d.IsValid());
    ExpectSame(At(d, 3.0f), unit);
    ExpectSame(At(d, -1e30f), unit);
    EXPECT_FALSE(d.Init(&cut, offset));
    ExpectSame(At(d, 3.0f), { 0.0f, 0.0f, 0.0f });

    // Fewer than two keys, a header past the end, an offset that would wrap, no bits.
    for (size_t keys : { size_t(0), size_t(1) }) {
        EBitArray few;
        const u32 fewOffset = BuildRaw(few, { 4, 3, 4 }, kWholeAxes, std::vector<RawVecKey>(three.begin(), three.begin() + keys));
        EXPECT_FALSE(d.Init(&few, fewOffset, unit)) << keys;
        ExpectSame(At(d, 0.0f), unit);
    }
    EXPECT_FALSE(d.Init(&good, good.Size() - 100));
    EXPECT_FALSE(d.Init(&good, 0xFFFFFF00u));
    EXPECT_FALSE(d.Init(nullptr, 0));

    // The widest fields the 5-bit widths can name: 31-bit times and biases, 32-bit components.
    EBitArray wide;
    const u32 wideOffset =
        BuildRaw(wide, { 31, 31, 0 }, kWholeAxes, { { 0, { 0, 0, 0 } }, { 0x40000000, { 0xFFFFFFFFu, 0, 0 }, 0x20000000 } });
    ASSERT_TRUE(d.Init(&wide, wideOffset));
    EXPECT_EQ(d.GetLength(), 0x40000001);
    EVecAnimDecomp::Key key;
    d.ReadKey(1, key);
    EXPECT_EQ(key.time, 0x40000000);
    EXPECT_NEAR(key.bias, 0.5f, 1e-6f);
    EXPECT_NEAR(key.value.x, 15.0f, 1e-5f);
}

} // namespace vecanimdecomp_test
