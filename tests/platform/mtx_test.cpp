#include <gtest/gtest.h>
#include "sdk_mtx.h"

TEST(MatrixLibrary, ConcatIsTheRowMajorProductAndMayOverwriteAnInput)
{
    Mtx44 a = { { 1, 2, 0, 0 }, { 0, 1, 0, 0 }, { 0, 0, 1, 0 }, { 3, 4, 5, 1 } };
    const Mtx44 b = { { 0, 1, 0, 0 }, { -1, 0, 0, 0 }, { 0, 0, 2, 0 }, { 0, 0, 0, 1 } };
    const Mtx44 expected = { { -2, 1, 0, 0 }, { -1, 0, 0, 0 }, { 0, 0, 2, 0 }, { -4, 3, 10, 1 } };
    Mtx44 ab;
    PSMTX44Concat(a, b, ab);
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
