/*
 * Checks how floats are packed into bytes and back. Colours use unsigned bytes scaled by 255 and
 * directions signed bytes scaled by 127; both clamp and then truncate. The axis constants are
 * checked as well.
 */
#include <gtest/gtest.h>
#include "math/e_color.h"
#include "math/e_vector.h"

TEST(ColorPacking, ClampsAndTruncates)
{
    // Truncation shows at 0.5 x 255 = 127.5, which gives 127.
    struct Case { f32 rgb[3]; u8 bytes[3]; } cases[] = {
        { { 1.0f, 0.5f, -0.1f }, { 255, 127, 0 } },
        { { 2.0f, 0.999f, 0.0f }, { 255, 254, 0 } },
        { { 0.2f, 1.0001f, -5.0f }, { 51, 255, 0 } },
    };
    for (const Case& c : cases) {
        u8 out[3];
        EColor3::ToRgb8(c.rgb, out);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(out[i], c.bytes[i]) << c.rgb[i];
        }
    }
    const u8 bytes[3] = { 255, 0, 51 };
    f32 rgb[3];
    EColor3::FromRgb8(rgb, bytes);
    EXPECT_FLOAT_EQ(rgb[0], 1.0f);
    EXPECT_EQ(rgb[1], 0.0f);
    EXPECT_FLOAT_EQ(rgb[2], 0.2f);
}

TEST(DirectionPacking, SignedBytesNeverReachMinus128)
{
    // Truncation goes towards zero: 63.5 gives 63, -63.5 gives -63 and -0.508 gives 0. Clamping to
    // -1..1 before scaling keeps the range symmetric, so opposite directions pack to opposite
    // bytes.
    struct Case { EVector3 v; s8 bytes[3]; } cases[] = {
        { { 1.0f, -1.0f, 0.5f }, { 127, -127, 63 } },
        { { -2.0f, 2.0f, -0.5f }, { -127, 127, -63 } },
        { { 0.0f, -0.004f, 0.9999f }, { 0, 0, 126 } },
    };
    for (const Case& c : cases) {
        s8 out[3];
        EVector3::ToSignedBytes(c.v, out);
        EXPECT_EQ(out[0], c.bytes[0]);
        EXPECT_EQ(out[1], c.bytes[1]);
        EXPECT_EQ(out[2], c.bytes[2]);
    }
    const s8 bytes[3] = { 127, -127, 0 };
    EVector3 v;
    EVector3::FromSignedBytes(v, bytes);
    EXPECT_FLOAT_EQ(v.x, 1.0f);
    EXPECT_FLOAT_EQ(v.y, -1.0f);
    EXPECT_EQ(v.z, 0.0f);
}

TEST(Axes, UnitVectors)
{
    EXPECT_EQ(EVector3::XAxis.x, 1.0f);
    EXPECT_EQ(EVector3::XAxis.y + EVector3::XAxis.z, 0.0f);
    EXPECT_EQ(EVector3::YAxis.y, 1.0f);
    EXPECT_EQ(EVector3::YAxis.x + EVector3::YAxis.z, 0.0f);
    EXPECT_EQ(EVector3::ZAxis.z, 1.0f);
    EXPECT_EQ(EVector3::ZAxis.x + EVector3::ZAxis.y, 0.0f);
}
