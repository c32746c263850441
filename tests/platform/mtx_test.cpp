/*
 * Checks matrix and vector helpers against small results worked out by hand, including calls whose
 * output is also an input.
 */
#include <gtest/gtest.h>
#include "sdk_mtx.h"

TEST(MatrixLibrary, ConcatIsTheRowMajorProductAndMayOverwriteAnInput)
{
    Mtx44 a = { { 1, 2, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 3, 4, 5, 1 } };
    const Mtx44 b = { { 0, 1, 0, 0 }, { -1, 0, 0, 0 }, { 0, 0, 2, 0 }, { 0, 0, 0, 1 } };
    const Mtx44 expected = { { -2, 1, 0, 0 }, { -1, 0, 0, 0 }, { 0, 0, 2, 0 }, { -4, 3, 10, 1 } };
    Mtx44 ab;
    PSMTX44Concat(a, b, ab);
    // Must come second, as it overwrites a. Writing straight into a would spoil it: once a[0][0]
    // is -2, the next element becomes -2 * 1 + 2 * 0 = -2 instead of 1.
    PSMTX44Concat(a, b, a);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_EQ(ab[r][c], expected[r][c]) << r << "," << c;
            EXPECT_EQ(a[r][c], expected[r][c]) << r << "," << c;
        }
    }
}

TEST(MatrixLibrary, VectorHelpers)
{
    Vec v = { 3, 0, 4 };
    EXPECT_FLOAT_EQ(PSVECMag(&v), 5.0f);
    const Vec w = { 1, 2, 3 };
    EXPECT_FLOAT_EQ(PSVECDotProduct(&v, &w), 15.0f);
    PSVECNormalize(&v, &v);     // in place, as the engine calls it
    EXPECT_FLOAT_EQ(v.x, 0.6f);
    EXPECT_FLOAT_EQ(v.y, 0.0f);
    EXPECT_FLOAT_EQ(v.z, 0.8f);
}

TEST(MatrixLibrary, SquareMagnitudeAndCrossProductMayOverwriteAnInput)
{
    const Vec v = { 3, 0, 4 };
    EXPECT_FLOAT_EQ(PSVECSquareMag(&v), 25.0f);
    Vec x = { 1, 0, 0 };
    const Vec y = { 0, 1, 0 };
    Vec z;
    PSVECCrossProduct(&x, &y, &z);
    EXPECT_FLOAT_EQ(z.x, 0.0f);
    EXPECT_FLOAT_EQ(z.y, 0.0f);
    EXPECT_FLOAT_EQ(z.z, 1.0f);
    const Vec a = { 1, 2, 3 };
    const Vec b = { 4, 5, 6 };
    x = a;
    // The y part is 3 * 4 - 1 * 6 = 6. With x already overwritten by -3 it would be 12 + 18 = 30.
    PSVECCrossProduct(&x, &b, &x);   // into its first input
    EXPECT_FLOAT_EQ(x.x, -3.0f);
    EXPECT_FLOAT_EQ(x.y, 6.0f);
    EXPECT_FLOAT_EQ(x.z, -3.0f);
}
