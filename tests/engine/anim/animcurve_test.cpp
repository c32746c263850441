// The compressed animation curves: window moves, key decoding, controls, interpolation and validation.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "anim/e_animflagtrack.h"
#include "anim/e_floatanimdecomp.h"
#include "anim/e_quatanimdecomp.h"
#include "animcurve_builders.h"
#include "heap_test_support.h"

namespace animcurve_test {

// Curves are written after a few unrelated bits, so that every read must honour the curve's offset.
constexpr u32 kLeadingBits = 13;

using curvebuild::FloatKey;
using curvebuild::Format;
using curvebuild::QuatKey;

void Lead(EBitArray& bits)
{
    ASSERT_TRUE(bits.AppendBits(0x1ABC, kLeadingBits));
}

// A curve after the leading bits.
u32 QuatCurve(EBitArray& bits, const Format& f, const std::vector<QuatKey>& keys)
{
    Lead(bits);
    return curvebuild::AppendQuatCurve(bits, f, keys);
}

u32 FloatCurve(EBitArray& bits, const Format& f, f32 range, f32 minimum, const std::vector<FloatKey>& keys)
{
    Lead(bits);
    return curvebuild::AppendFloatCurve(bits, f, range, minimum, keys);
}

EQuaternion AboutZ(f32 angle)
{
    EQuaternion q;
    EQuaternion::FromAngleAxis(q, EVector3::ZAxis, angle);
    return q;
}

EQuaternion AboutX(f32 angle)
{
    EQuaternion q;
    EQuaternion::FromAngleAxis(q, EVector3::XAxis, angle);
    return q;
}

void ExpectNear(const EQuaternion& q, const EQuaternion& expected, f32 eps)
{
    EXPECT_NEAR(q.x, expected.x, eps);
    EXPECT_NEAR(q.y, expected.y, eps);
    EXPECT_NEAR(q.z, expected.z, eps);
    EXPECT_NEAR(q.w, expected.w, eps);
}

// Both curve kinds over the same key times, so the window tests run on each.
struct QuatKind {
    typedef EQuatAnimDecomp Decoder;
    static u32 Build(EBitArray& bits, const std::vector<s32>& times)
    {
        std::vector<QuatKey> keys;
        for (size_t k = 0; k < times.size(); ++k)
            keys.push_back({ times[k], AboutZ(0.1f * f32(k)) });
        return QuatCurve(bits, { 8, 4, 12 }, keys);
    }
    static void Evaluate(Decoder& d, f32 t)
    {
        EQuaternion q;
        d.Evaluate(q, t);
    }
};

struct FloatKind {
    typedef EFloatAnimDecomp Decoder;
    static u32 Build(EBitArray& bits, const std::vector<s32>& times)
    {
        std::vector<FloatKey> keys;
        for (size_t k = 0; k < times.size(); ++k)
            keys.push_back({ times[k], f32(k % 3) });
        return FloatCurve(bits, { 8, 4, 12 }, 2.0f, 0.0f, keys);
    }
    static void Evaluate(Decoder& d, f32 t) { d.Evaluate(t); }
};

std::vector<s32> Every(s32 step, int keys)
{
    std::vector<s32> times;
    for (int k = 0; k < keys; ++k)
        times.push_back(k * step);
    return times;
}

template <class Kind> class AnimCurveWindow : public heaptest::WithMainHeap {};
typedef ::testing::Types<QuatKind, FloatKind> CurveKinds;
TYPED_TEST_SUITE(AnimCurveWindow, CurveKinds);

class AnimCurve : public heaptest::WithMainHeap {};


TYPED_TEST(AnimCurveWindow, StepsOnceASegmentAndGoesLinearOnJumpsOfAThird)
{
    // Keys every 6 frames, 20 keys: times 0 .. 114, total length 115.
    struct Case {
        std::vector<f32> times;
        s32  index;
        s32  timeA;
        bool linear;
    } cases[] = {
        { { 0, 3 }, 0, 0, false },             // inside the first segment: nothing moves
        { { 0, 7 }, 1, 6, true },              // 7 - 0 >= 6 / 3
        { { 0, 5, 7 }, 1, 6, true },           // 7 - 5 = 2: exactly a third counts
        { { 0, 5.5f, 7 }, 1, 6, false },       // 7 - 5.5 stays below a third
        { { 0, 6 }, 0, 0, false },             // the end of a segment still belongs to it
        { { 25, 23 }, 3, 18, true },           // backwards by 2, a third
        { { 25, 23.5f }, 3, 18, false },       // backwards by 1.5
        { { 25, 23, 17 }, 2, 12, true },       // backwards by 6
        { { 0, 100 }, 16, 96, false },         // nearer the end: from the last segment backwards
        { { 100, 10 }, 1, 6, false },          // nearer the start: from the first segment forwards
        { { 100, 90 }, 15, 90, true },         // one step back by 10
        { { 50, 200 }, 18, 108, false },       // past the end: the last segment
        { { 50, -5 }, 0, 0, false },           // before the start: the first segment
        { { 40, 47, 54 }, 8, 48, true },       // each step jumps 7
    };
    for (const Case& c : cases) {
        EBitArray bits;
        const u32 offset = TypeParam::Build(bits, Every(6, 20));
        typename TypeParam::Decoder d;
        ASSERT_TRUE(d.Init(&bits, offset));
        EXPECT_EQ(d.GetLength(), 115);
        for (f32 t : c.times)
            TypeParam::Evaluate(d, t);
        EXPECT_EQ(d.GetIndex(), c.index) << c.times.back();
        EXPECT_EQ(d.GetTimeA(), c.timeA) << c.times.back();
        EXPECT_EQ(d.GetTimeB() - d.GetTimeA(), 6) << c.times.back();
        EXPECT_EQ(d.IsLinear(), c.linear) << c.times.back();
    }
}

TYPED_TEST(AnimCurveWindow, InitChecksTheCurveAgainstTheBits)
{
    EBitArray good;
    const u32 offset = TypeParam::Build(good, Every(4, 3));
    typename TypeParam::Decoder d;
    ASSERT_TRUE(d.Init(&good, offset));
    EXPECT_EQ(d.GetKeyCount(), 3);
    typename TypeParam::Decoder::Key key;
    d.ReadKey(2, key);
    EXPECT_EQ(key.time, 8);
    d.ReadKey(3, key);                      // no such key: nothing is read
    EXPECT_EQ(key.time, 0);

    // One bit short of the last record.
    EBitArray cut(good);
    ASSERT_TRUE(cut.Resize(good.Size() - 1));
    EXPECT_FALSE(d.Init(&cut, offset));
    EXPECT_FALSE(d.IsValid());
    TypeParam::Evaluate(d, 3.0f);          // an invalid decoder reads nothing
    d.Rewind();
    d.SeekEnd();
    d.ReadKey(0, key);
    EXPECT_EQ(key.time, 0);

    // A single key, no keys, a header past the end, no bits at all.
    EBitArray one;
    const u32 oneOffset = TypeParam::Build(one, { 0 });
    EXPECT_FALSE(d.Init(&one, oneOffset));
    EBitArray none;
    const u32 noneOffset = TypeParam::Build(none, {});
    EXPECT_FALSE(d.Init(&none, noneOffset));
    EXPECT_FALSE(d.Init(&good, good.Size() - 20));
    EXPECT_FALSE(d.Init(&good, 0xFFFFFFF0u));
    EXPECT_FALSE(d.Init(nullptr, 0));
    EXPECT_TRUE(d.Init(&good, offset));
}

TEST_F(AnimCurve, ScalarTwoKeysFollowTheLineAndExtrapolateIt)
{
    EBitArray bits;
    const u32 offset = FloatCurve(bits, { 4, 0, 16 }, 10.0f, 2.0f, { { 0, 2.0f }, { 10, 12.0f } });
    EFloatAnimDecomp d;
    ASSERT_TRUE(d.Init(&bits, offset));
    struct Case { f32 t; f32 value; } cases[] = {
        { 0.0f, 2.0f }, { 5.0f, 7.0f }, { 2.5f, 4.5f }, { 10.0f, 12.0f }, { 15.0f, 17.0f }, { -5.0f, -3.0f },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(d.Evaluate(c.t), c.value, 1e-4f) << c.t;
    EXPECT_FALSE(d.IsLinear());
}

TEST_F(AnimCurve, ScalarValuesDecodeFromRangeAndMinimum)
{
    // 32-bit values (width field 0): raw x range / (2^32 - 1) + minimum.
    EBitArray bits;
    const u32 offset = FloatCurve(bits, { 3, 0, 0 }, 4.0f, -1.0f, { { 0, -1.0f }, { 3, 3.0f }, { 5, 1.0f } });
    EFloatAnimDecomp d;
    ASSERT_TRUE(d.Init(&bits, offset));
    f32 value;
    for (auto [index, expected] : { std::pair{ 0, -1.0f }, { 1, 3.0f }, { 2, 1.0f } }) {
        d.GetKey(EFloatAnimDecomp::kValue, index, value);
        EXPECT_NEAR(value, expected, 1e-6f) << index;
    }
    // A stored raw value of 5 in 4 bits with range 3 and minimum 10: 10 + 5 x 3 / 15.
    EBitArray small;
    ASSERT_TRUE(small.AppendBits(5, 4));
    EFloatAnimDecomp raw;
    const u32 rawOffset = FloatCurve(small, { 1, 0, 4 }, 3.0f, 10.0f, { { 0, 10.0f }, { 1, 13.0f } });
    ASSERT_TRUE(raw.Init(&small, rawOffset));
    EXPECT_FLOAT_EQ(raw.ReadValue(0), 10.0f + 5.0f * 3.0f / 15.0f);
}

TEST_F(AnimCurve, ScalarTangentsWeighTheNeighboursByBiasAndTime)
{
    // Values 0, 10, 40 (slopes 10 in, 30 out); the middle key's bias and time vary.
    struct Case {
        s32 middleTime;
        s32 bias;       // raw 4-bit field: 7 is +1, -7 is -1
        f32 incoming;   // key 1, mode 0
        f32 outgoing;   // key 1, mode 1
    } cases[] = {
        { 6, 0, 20.0f, 20.0f },                    // (10 + 30) x 6/12
        { 6, 7, 10.0f, 10.0f },                    // (10 x 2 + 30 x 0) x 6/12
        { 6, -7, 30.0f, 30.0f },                   // (10 x 0 + 30 x 2) x 6/12
        { 4, 0, 40.0f * 4 / 12, 40.0f * 8 / 12 },  // dt in 4, dt out 8
    };
    for (const Case& c : cases) {
        EBitArray bits;
        const u32 offset = FloatCurve(bits, { 4, 4, 16 }, 40.0f, 0.0f,
                                            { { 0, 0.0f }, { c.middleTime, 10.0f, c.bias }, { 12, 40.0f } });
        EFloatAnimDecomp d;
        ASSERT_TRUE(d.Init(&bits, offset));
        f32 in, out, first, last;
        d.GetKey(EFloatAnimDecomp::kIncoming, 1, in);
        d.GetKey(EFloatAnimDecomp::kOutgoing, 1, out);
        EXPECT_NEAR(in, c.incoming, 1e-3f);
        EXPECT_NEAR(out, c.outgoing, 1e-3f);
        // The end keys: 1.5 x the end chord - 0.5 x the neighbour's tangent towards them.
        d.GetKey(EFloatAnimDecomp::kOutgoing, 0, first);
        d.GetKey(EFloatAnimDecomp::kIncoming, 2, last);
        EXPECT_NEAR(first, 1.5f * 10.0f - 0.5f * c.incoming, 1e-3f);
        EXPECT_NEAR(last, 1.5f * 30.0f - 0.5f * c.outgoing, 1e-3f);
    }
}

TEST_F(AnimCurve, ScalarEvenDataStaysOnItsLineAndJumpsAreLinear)
{
    // Values rising 10 a key on keys every 6 frames: every tangent is the segment's rise, so the Hermite
    // curve is the line itself, stepped or not.
    std::vector<FloatKey> keys;
    for (int k = 0; k < 8; ++k)
        keys.push_back({ 6 * k, 10.0f * f32(k) });
    EBitArray bits;
    const u32 offset = FloatCurve(bits, { 3, 0, 20 }, 70.0f, 0.0f, keys);
    EFloatAnimDecomp d;
    ASSERT_TRUE(d.Init(&bits, offset));
    for (f32 t = 0.0f; t <= 42.0f; t += 0.75f)
        EXPECT_NEAR(d.Evaluate(t), t * 10.0f / 6.0f, 1e-3f) << t;

    // A curved segment after a jump runs straight from key A (u = 0) to key B (u = 1).
    EBitArray bent;
    const u32 bentOffset =
        FloatCurve(bent, { 3, 0, 16 }, 40.0f, 0.0f, { { 0, 0.0f }, { 6, 40.0f }, { 12, 0.0f }, { 18, 0.0f } });
    EFloatAnimDecomp b;
    ASSERT_TRUE(b.Init(&bent, bentOffset));
    b.Evaluate(0.0f);
    EXPECT_NEAR(b.Evaluate(9.0f), 20.0f, 1e-3f);
    ASSERT_TRUE(b.IsLinear());
    EXPECT_NEAR(b.Evaluate(6.0f), 40.0f, 1e-3f);
    EXPECT_NEAR(b.Evaluate(7.5f), 30.0f, 1e-3f);
    EXPECT_NEAR(b.Evaluate(12.0f), 0.0f, 1e-3f);
    // Reached step by step, the same segment is curved.
    EFloatAnimDecomp s;
    ASSERT_TRUE(s.Init(&bent, bentOffset));
    for (f32 t : { 0.0f, 1.5f, 3.0f, 4.5f, 6.0f, 7.5f })
        s.Evaluate(t);
    EXPECT_FALSE(s.IsLinear());
    EXPECT_GT(std::fabs(s.Evaluate(9.0f) - 20.0f), 0.5f);
}

TEST_F(AnimCurve, RotationKeysDecodeTheirMissingComponent)
{
    // x comes from the other three; its sign from the last bit; a radicand of 0 or less gives x = 0.
    struct Case { EQuaternion stored; EQuaternion decoded; } cases[] = {
        { { 0.6f, 0.0f, 0.0f, 0.8f }, { 0.6f, 0.0f, 0.0f, 0.8f } },
        { { -0.6f, 0.0f, 0.0f, 0.8f }, { -0.6f, 0.0f, 0.0f, 0.8f } },
        { { -0.5f, 0.5f, 0.5f, 0.5f }, { -0.5f, 0.5f, 0.5f, 0.5f } },
        { { 0.0f, 0.0f, 0.6f, 0.8f }, { 0.0f, 0.0f, 0.6f, 0.8f } },
        { { -0.1f, 0.0f, 1.0f, 0.0f }, { 0.0f, 0.0f, 1.0f, 0.0f } },   // y^2 + z^2 + w^2 = 1: x = 0
        { { -0.1f, 0.8f, 0.8f, 0.0f }, { 0.0f, 0.8f, 0.8f, 0.0f } },   // above 1
    };
    for (const Format& format : { Format{ 2, 0, 16 }, Format{ 2, 0, 0 } }) {
        const f32 eps = format.width ? 1e-4f : 1e-6f;
        for (const Case& c : cases) {
            EBitArray bits;
            const u32 offset = QuatCurve(bits, format, { { 0, c.stored }, { 1, c.stored } });
            EQuatAnimDecomp d;
            ASSERT_TRUE(d.Init(&bits, offset));
            EQuaternion q;
            d.GetKey(EQuatAnimDecomp::kValue, 1, q);
            ExpectNear(q, c.decoded, eps);
        }
    }
}

TEST_F(AnimCurve, OneBitSignedFieldsReadZero)
{
    // A signed field of one bit has no finite unit (1 / (2^0 - 1)): its values count as 0 rather than
    // becoming infinite or not a number. Every one-bit field here holds 1, which reads -1 before scaling.
    EBitArray bits;
    Lead(bits);
    curvebuild::Writer w(bits);
    w.Header(2, { 1, 1, 1 });
    for (int k = 0; k < 2; ++k)
        w.Put(0, 1).Put(1, 1).Put(0x7, 3).Put(1, 1);      // time, bias, y z w, sign
    EQuatAnimDecomp d;
    ASSERT_TRUE(d.Init(&bits, w.Offset()));
    EQuatAnimDecomp::Key key;
    d.ReadKey(1, key);
    EXPECT_EQ(key.bias, 0.0f);
    ExpectNear(key.value, { -1.0f, 0.0f, 0.0f, 0.0f }, 0.0f);
    for (f32 t : { 0.0f, 0.5f, 1.0f }) {
        EQuaternion q;
        d.Evaluate(q, t);
        ExpectNear(q, { -1.0f, 0.0f, 0.0f, 0.0f }, 1e-6f);
    }

    EBitArray scalar;
    const u32 offset = FloatCurve(scalar, { 2, 1, 8 }, 255.0f, 0.0f, { { 0, 0.0f, 1 }, { 2, 5.0f, 1 }, { 4, 10.0f, 1 } });
    EFloatAnimDecomp f;
    ASSERT_TRUE(f.Init(&scalar, offset));
    f32 tangent;
    f.GetKey(EFloatAnimDecomp::kOutgoing, 1, tangent);
    EXPECT_NEAR(tangent, 5.0f, 1e-3f);                    // bias 0: the mean of the chords, 5 and 5
    EXPECT_NEAR(f.Evaluate(3.0f), 7.5f, 1e-3f);
}

TEST_F(AnimCurve, RotationsTurnEvenlyBetweenEvenKeys)
{
    // Turns of 0.5 about x (the component the records leave out), one every 10 frames: the controls lie
    // near the arc, so stepped playback turns evenly, and keys are met exactly.
    std::vector<QuatKey> keys;
    for (int k = 0; k < 6; ++k)
        keys.push_back({ 10 * k, AboutX(0.5f * f32(k)) });
    EBitArray bits;
    const u32 offset = QuatCurve(bits, { 4, 3, 20 }, keys);
    EQuatAnimDecomp d;
    ASSERT_TRUE(d.Init(&bits, offset));
    EQuaternion q;
    for (f32 t = 0.0f; t <= 50.0f; t += 2.5f) {
        d.Evaluate(q, t);
        ExpectNear(q, AboutX(0.05f * t), t == 10.0f * std::floor(t / 10.0f) ? 1e-4f : 2e-3f);
        EXPECT_FALSE(d.IsLinear());
    }
    d.Evaluate(q, 22.0f);   // a jump back: the segment from 20 goes linear
    EXPECT_TRUE(d.IsLinear());
    d.Evaluate(q, 20.0f);
    ExpectNear(q, AboutX(1.0f), 1e-4f);
    d.Evaluate(q, 30.0f);
    ExpectNear(q, AboutX(1.5f), 1e-4f);
    d.Evaluate(q, 25.0f);   // normalised halfway blend
    ExpectNear(q, AboutX(1.25f), 1e-4f);

    // Bias on the first key pulls its outgoing control towards the next key.
    keys[0].bias = 3;   // +1 in 3 bits
    EBitArray biased;
    const u32 biasedOffset = QuatCurve(biased, { 4, 3, 20 }, keys);
    EQuatAnimDecomp b;
    ASSERT_TRUE(b.Init(&biased, biasedOffset));
    EQuaternion control;
    b.GetKey(EQuatAnimDecomp::kOutgoing, 0, control);
    ExpectNear(control, AboutX(0.5f), 1e-4f);
    d.GetKey(EQuatAnimDecomp::kOutgoing, 0, control);
    ExpectNear(control, AboutX(0.25f), 1e-4f);
}

TEST_F(AnimCurve, TimesAcrossLongDeltas)
{
    // Wide time fields: key times add up delta + 1; a length past 32-bit times is refused.
    EBitArray bits;
    const u32 offset = FloatCurve(bits, { 20, 0, 8 }, 1.0f, 0.0f,
                                        { { 0, 0.0f }, { 1000000, 1.0f }, { 1000001, 0.0f } });
    EFloatAnimDecomp d;
    ASSERT_TRUE(d.Init(&bits, offset));
    EXPECT_EQ(d.GetLength(), 1000002);
    EFloatAnimDecomp::Key key;
    d.ReadKey(2, key);
    EXPECT_EQ(key.time, 1000001);

    EBitArray tooLong;
    Lead(tooLong);
    const u32 longOffset = tooLong.Size();
    curvebuild::Writer header(tooLong);
    header.Header(3, { 31, 0, 1 }).PutFloat(1.0f).PutFloat(0.0f);
    ASSERT_EQ(header.Offset(), longOffset);
    for (int k = 0; k < 3; ++k) {
        ASSERT_TRUE(tooLong.AppendBits(k ? 0x7FFFFFFFu : 0u, 31));
        ASSERT_TRUE(tooLong.AppendBits(0, 1));
    }
    EXPECT_FALSE(d.Init(&tooLong, longOffset));
    EXPECT_EQ(d.Evaluate(3.0f), 0.0f);
}

TEST_F(AnimCurve, FlagTrackSamplesOneBitPerFrame)
{
    EBitArray bits;
    Lead(bits);
    const u32 offset = bits.Size();
    ASSERT_TRUE(bits.AppendBits(0x5, 4));   // frames 0 and 2 on
    EAnimFlagTrack track;
    EXPECT_EQ(track.Sample(0.0), 0);        // not initialised
    track.Init(&bits, offset);
    struct Case { f64 time; int bit; } cases[] = {
        { 0.0, 1 }, { 0.99, 1 }, { 1.0, 0 }, { 2.5, 1 }, { 3.0, 0 }, { 4.0, 0 }, { 1e12, 0 }, { -1.0, 1 },
    };
    for (const Case& c : cases)
        EXPECT_EQ(track.Sample(c.time), c.bit) << c.time;
}

} // namespace animcurve_test
