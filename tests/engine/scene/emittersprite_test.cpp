// The sprite records of emitter instances: texture cells and frames, angle reduction with the flip word,
// the fixed colour scales, trails, particles kept relative to the emitter, and values the particle update
// may hand over that are not finite.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "effects/e_particlesystem.h"
#include "scene/e_iemittersprite.h"

namespace emittersprite_test {

constexpr f32 kPi = 3.14159265358979f;
const f32 kInfinity = std::numeric_limits<f32>::infinity();
const f32 kNaN = std::numeric_limits<f32>::quiet_NaN();

// Float fields sit in the u32 record as bit patterns, so they are copied out with memcpy: a cast
// would convert the number, and a float pointer into the array would break the aliasing rules. The
// index counts words, not bytes.
f32 F32At(const u32* words, u32 i)
{
    f32 value;
    std::memcpy(&value, words + i, sizeof value);
    return value;
}

// The array has room for the largest number of records, so a test can look past the records
// counted and see that nothing was written there.
struct Written {
    u32 count = 0;
    u32 words[EEmitterSprites::kRecordWords * EEmitterSprites::kMaxRecords] = {};
};

// Runs one particle through EEmitterSprites::Write at the fixed position (1, 2, 3). A null colour
// stands for opaque white and a null emitter position for the origin. The particle is taken by
// reference and not const because Write stores the chosen frame back into it, which the age test
// reads after the call.
Written WriteOne(const EEmitterSpriteLook& look, EParticle& particle, f32 angle = 0.0f, f32 size = 1.0f,
                 const f32* colour = nullptr, u32 emitterFlags = 0, const f32* emitterPosition = nullptr)
{
    static const f32 kWhite[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const f32 kOrigin[3] = {0.0f, 0.0f, 0.0f};
    const f32 position[3] = {1.0f, 2.0f, 3.0f};
    Written out;
    // Words the writer leaves alone keep this mark.
    std::memset(out.words, 0xEE, sizeof out.words);
    out.count = EEmitterSprites::Write(look, particle, emitterFlags, emitterPosition ? emitterPosition : kOrigin,
                                       position, colour ? colour : kWhite, angle, size, out.words);
    return out;
}

// A cell 0.25 wide gives four columns. Frame 5 is column 5 mod 4 = 1 and row 5 / 4 = 1, so u runs
// from 0.25 to 0.5 and v from 0.125 to 0.25; frame 9 is column 1 of row 2. Words 12 to 15 hold the
// smaller u and v, then the larger ones.
TEST(EmitterSprites, TheFrameSelectsItsCellRowByRow)
{
    EEmitterSpriteLook look;
    look.flags = 0x800;
    look.cellWidth = 0.25f;
    look.cellHeight = 0.125f;
    struct Case {
        f32 frame;
        f32 rectangle[4];
    } cases[] = {
        {0.0f, {0.0f, 0.0f, 0.25f, 0.125f}},
        {3.0f, {0.75f, 0.0f, 1.0f, 0.125f}},
        {5.0f, {0.25f, 0.125f, 0.5f, 0.25f}},
        {9.0f, {0.25f, 0.25f, 0.5f, 0.375f}},
    };
    for (const Case& c : cases) {
        EParticle particle{};
        particle.frame = c.frame;
        const Written out = WriteOne(look, particle);
        ASSERT_EQ(out.count, 1u);
        for (u32 i = 0; i < 4; ++i)
            EXPECT_FLOAT_EQ(F32At(out.words, 12 + i), c.rectangle[i]) << "frame " << c.frame << " word " << 12 + i;
    }
}

TEST(EmitterSprites, WithoutCellFlagsOrWithAnEmptyCellTheWholeTextureIsUsed)
{
    struct Case {
        u32 flags;
        f32 width, height;
    } cases[] = {
        {0x0, 0.25f, 0.25f},          // no cell flag
        {0x1000, 0.0f, 0.25f},        // a width of 0 would divide by 0
        {0x800, 0.25f, -1.0f},
        {0x800, kNaN, 0.5f},
        {0x1800, kInfinity, 0.5f},
    };
    for (const Case& c : cases) {
        EEmitterSpriteLook look;
        look.flags = c.flags;
        look.cellWidth = c.width;
        look.cellHeight = c.height;
        EParticle particle{};
        // Frame 0 would start at the same corner as the whole texture. In the first case a cell
        // applied in spite of the missing flag would begin at (0.25, 0.25), which cannot be
        // mistaken for it.
        particle.frame = 5.0f;
        const Written out = WriteOne(look, particle);
        const f32 whole[4] = {0.0f, 0.0f, 1.0f, 1.0f};
        for (u32 i = 0; i < 4; ++i)
            EXPECT_EQ(F32At(out.words, 12 + i), whole[i]) << std::hex << c.flags << " " << c.width << " " << c.height;
    }
}

// With flag 0x1000 the frame is the whole number of frame times in the age, modulo the frame
// count: 0.25 / 0.1 gives 2, and 0.55 / 0.1 gives 5, which is 1 modulo 4. A frame time that is
// zero or negative, or a count of zero, must not reach the division. In the last case 1e10 / 1e-30
// is 1e40, above the largest float.
TEST(EmitterSprites, TheFrameFollowsTheAgeAndAFrameTimeOfZeroGivesFrameZero)
{
    struct Case {
        f32 frameTime;
        u32 frameCount;
        f32 age;
        f32 frame;
    } cases[] = {
        {0.1f, 4, 0.25f, 2.0f}, {0.1f, 4, 0.55f, 1.0f}, {0.0f, 4, 3.0f, 0.0f},
        {-1.0f, 4, 3.0f, 0.0f}, {0.1f, 0, 3.0f, 0.0f},
        {1e-30f, 3, 1e10f, 0.0f},    // a step count beyond the floats: frame 0
    };
    for (const Case& c : cases) {
        EEmitterSpriteLook look;
        look.flags = 0x1000;
        look.frameTime = c.frameTime;
        look.frameCount = c.frameCount;
        EParticle particle{};
        particle.age = c.age;
        // Starts at a value that no case expects, so a frame left unwritten fails even where 0 is
        // the answer.
        particle.frame = 7.0f;
        WriteOne(look, particle);
        EXPECT_EQ(particle.frame, c.frame) << c.frameTime << " " << c.frameCount << " " << c.age;
    }
}

// Whole turns come off first, then an angle beyond a quarter turn is moved by pi and word 6 is set
// to 1. For example 2 + 2 pi becomes 2, which is above pi / 2, so 2 - pi, about -1.14, is written
// with the flip. 1 - 4 pi becomes 1 and needs none. Angles that are not finite are written as 0,
// unflipped.
TEST(EmitterSprites, AnglesOutsideAQuarterTurnAreTurnedByPiAndFlipped)
{
    struct Case {
        f32 angle;
        f32 written;
        u32 flip;
    } cases[] = {
        {0.5f, 0.5f, 0},
        {2.0f, 2.0f - kPi, 1},
        {-2.0f, -2.0f + kPi, 1},
        {2.0f + 2.0f * kPi, 2.0f - kPi, 1},
        {1.0f - 4.0f * kPi, 1.0f, 0},
        {kInfinity, 0.0f, 0},
        {-kInfinity, 0.0f, 0},
        {kNaN, 0.0f, 0},
    };
    for (const Case& c : cases) {
        EEmitterSpriteLook look;
        EParticle particle{};
        const Written out = WriteOne(look, particle, c.angle);
        EXPECT_NEAR(F32At(out.words, 3), c.written, 1e-5f) << c.angle;
        EXPECT_EQ(out.words[6], c.flip) << c.angle;
    }
    // A large finite angle ends up in range too.
    EEmitterSpriteLook look;
    EParticle particle{};
    // Near 3e30 neighbouring floats lie far more than a whole turn apart, so no particular
    // remainder is expected, only one within a quarter turn. The temporary record lives until the
    // end of this statement, long enough for F32At to read it.
    const f32 reduced = F32At(WriteOne(look, particle, 3.0e30f).words, 3);
    EXPECT_LE(std::fabs(reduced), kPi / 2.0f + 1e-6f);
}

// Sizes are halved on the way into the record. White comes out as 140 in the three colour words
// and 116 in the alpha word, so those are the factors for any other colour.
TEST(EmitterSprites, TheRecordCarriesPositionSizesAndColourAtTheFixedScales)
{
    EEmitterSpriteLook look;
    look.width = 2.0f;
    look.height = 0.5f;
    EParticle particle{};
    const f32 white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    Written out = WriteOne(look, particle, 0.0f, 3.0f, white);
    ASSERT_EQ(out.count, 1u);
    EXPECT_EQ(F32At(out.words, 0), 1.0f);
    EXPECT_EQ(F32At(out.words, 1), 2.0f);
    EXPECT_EQ(F32At(out.words, 2), 3.0f);
    EXPECT_EQ(F32At(out.words, 4), 3.0f);     // 3 x 2 x 0.5
    EXPECT_EQ(F32At(out.words, 5), 0.75f);    // 3 x 0.5 x 0.5
    EXPECT_EQ(out.words[7], 0xEEEEEEEEu) << "word 7 is not written";
    EXPECT_EQ(out.words[8], 140u);
    EXPECT_EQ(out.words[9], 140u);
    EXPECT_EQ(out.words[10], 140u);
    EXPECT_EQ(out.words[11], 116u);
    EXPECT_EQ(out.words[EEmitterSprites::kRecordWords], 0xEEEEEEEEu) << "one record only";

    // One value for each way a channel can go: 0.5 x 140 is 70; 2 x 140 is 280, whose low byte is
    // 24; NaN and minus infinity both give 0.
    const f32 odd[4] = {0.5f, 2.0f, kNaN, -kInfinity};
    out = WriteOne(look, particle, 0.0f, 1.0f, odd);
    EXPECT_EQ(out.words[8], 70u);
    EXPECT_EQ(out.words[9], 280u & 0xFFu) << "as the console writes it: the low byte";
    EXPECT_EQ(out.words[10], 0u);
    EXPECT_EQ(out.words[11], 0u);
}

// Trails need flag 0x40000 together with the bits under 0x30: 0x10 adds one record and 0x30 adds
// two, while either part alone leaves the single record. The first trail has 0.75 of the size and
// 0.95 of the alpha, the second 0.5 of the size and 0.95 x 0.95 = 0.9025 of the alpha. Alphas are
// cut to whole numbers: 110.2 becomes 110 and 104.69 becomes 104.
TEST(EmitterSprites, TrailsWriteRecordsAtThePreviousPositionsWithSmallerSizeAndFadedAlpha)
{
    struct Case {
        u32 flags;
        u32 records;
    } cases[] = {{0x40000 | 0x30, 3}, {0x40000 | 0x10, 2}, {0x30, 1}, {0x40000, 1}};
    for (const Case& c : cases) {
        EEmitterSpriteLook look;
        look.flags = c.flags;
        EParticle particle{};
        for (u32 i = 0; i < 3; ++i) {
            // Each component of each old position gets its own value, so 22 in the third record
            // can only be the z of previous2.
            particle.previous[i] = 10.0f + f32(i);
            particle.previous2[i] = 20.0f + f32(i);
        }
        const Written out = WriteOne(look, particle, 0.0f, 2.0f);
        ASSERT_EQ(out.count, c.records) << std::hex << c.flags;
        if (c.records >= 2) {
            const u32* second = out.words + EEmitterSprites::kRecordWords;
            EXPECT_EQ(F32At(second, 0), 10.0f);
            EXPECT_EQ(F32At(second, 4), 0.75f);       // 2 x 0.75 x 1 x 0.5
            EXPECT_EQ(second[11], u32(116.0f * 0.95f));
        }
        if (c.records == 3) {
            const u32* third = out.words + 2 * EEmitterSprites::kRecordWords;
            EXPECT_EQ(F32At(third, 2), 22.0f);
            EXPECT_EQ(F32At(third, 4), 0.5f);
            EXPECT_EQ(third[11], u32(116.0f * 0.9025f)) << "the alpha is faded once per trail";
        }
    }
}

TEST(EmitterSprites, ParticlesKeptRelativeToTheEmitterAreMovedByItsPosition)
{
    EEmitterSpriteLook look;
    look.flags = 0x40000 | 0x10;
    const f32 emitterAt[3] = {100.0f, 200.0f, 300.0f};
    // The emitter's position is passed in both rounds, so the round without 0x2000 shows that it
    // is ignored unless that emitter flag is set. With it, the particle's x goes from 1 to 101 and
    // the trail's from 5 to 105.
    for (u32 flags : {0u, 0x2000u}) {
        EParticle particle{};
        particle.previous[0] = 5.0f;
        const Written out = WriteOne(look, particle, 0.0f, 1.0f, nullptr, flags, emitterAt);
        const f32 shift = flags ? 100.0f : 0.0f;
        EXPECT_EQ(F32At(out.words, 0), 1.0f + shift);
        EXPECT_EQ(F32At(out.words, 2), 3.0f + (flags ? 300.0f : 0.0f));
        EXPECT_EQ(F32At(out.words + EEmitterSprites::kRecordWords, 0), 5.0f + shift);
        // A shift stored in the particle would be added again at every later write, and the trail
        // would drift away.
        EXPECT_EQ(particle.previous[0], 5.0f) << "the particle itself is not moved";
    }
}

} // namespace emittersprite_test
