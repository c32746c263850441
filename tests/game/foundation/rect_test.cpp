// Rectangle tests: containment and the overlap of two rectangles.
#include <gtest/gtest.h>

#include "foundation/rect.h"

namespace rect_test {

// Checks the four edges separately with EXPECT, so a wrong left edge doesn't hide a wrong bottom
// one. The text in `what` names the table row, which the line of the failure alone can't.
void ExpectRect(const Rect& r, const Rect& expected, const char* what)
{
    EXPECT_EQ(r.left, expected.left) << what;
    EXPECT_EQ(r.top, expected.top) << what;
    EXPECT_EQ(r.right, expected.right) << what;
    EXPECT_EQ(r.bottom, expected.bottom) << what;
}

TEST(Rect, RectIntersectGivesTheOverlapOrZeros)
{
    struct Case {
        const char* what;
        Rect a, b;
        s32 result;
        Rect overlap;
    };
    // The overlap takes the larger left and top and the smaller right and bottom: for the cross,
    // left is 8 of 0 and 8, top 4 of 4 and 0, right 12 of 20 and 12, bottom 6 of 6 and 20. Where
    // that leaves no width or height, as with left 10 and right 10 for touching edges, the result
    // is 0.
    const Case cases[] = {
        {"corners overlap", {0, 0, 10, 10}, {5, 5, 20, 20}, 1, {5, 5, 10, 10}},
        {"the same, swapped", {5, 5, 20, 20}, {0, 0, 10, 10}, 1, {5, 5, 10, 10}},
        {"edges touch across", {0, 0, 10, 10}, {10, 0, 20, 10}, 0, {0, 0, 0, 0}},
        {"edges touch down", {0, 0, 10, 10}, {0, 10, 10, 20}, 0, {0, 0, 0, 0}},
        {"corners touch", {0, 0, 10, 10}, {10, 10, 20, 20}, 0, {0, 0, 0, 0}},
        {"apart", {0, 0, 10, 10}, {30, -5, 40, 5}, 0, {0, 0, 0, 0}},
        {"one inside the other", {-10, -10, 10, 10}, {-2, 3, 4, 5}, 1, {-2, 3, 4, 5}},
        {"the same rectangle", {1, 2, 3, 4}, {1, 2, 3, 4}, 1, {1, 2, 3, 4}},
        {"a cross", {0, 4, 20, 6}, {8, 0, 12, 20}, 1, {8, 4, 12, 6}},
        {"an empty one inside", {0, 0, 10, 10}, {3, 3, 3, 8}, 0, {0, 0, 0, 0}},
        {"an empty one inside, swapped", {3, 3, 8, 3}, {0, 0, 10, 10}, 0, {0, 0, 0, 0}},
        {"an inverted one sharing the left edge", {0, 0, 10, 10}, {0, 0, -5, 20}, 0, {0, 0, 0, 0}},
        {"the same, swapped", {0, 0, -5, 20}, {0, 0, 10, 10}, 0, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        // Starts from sevens so the rows without overlap prove that zeros are written, not merely
        // that `out` was left alone.
        Rect out = {7, 7, 7, 7};
        EXPECT_EQ(RectIntersect(out, c.a, c.b), c.result) << c.what;
        ExpectRect(out, c.overlap, c.what);
    }
}

TEST(Rect, RectIntersectMayWriteOverAnInput)
{
    Rect a = {0, 0, 10, 10};
    const Rect b = {5, -5, 15, 5};
    EXPECT_EQ(RectIntersect(a, a, b), 1);
    ExpectRect(a, {5, 0, 10, 5}, "out is a");

    // The refused case also writes its zeros over an input, here the second one.
    Rect c = {0, 0, 10, 10};
    EXPECT_EQ(RectIntersect(c, {10, 0, 20, 10}, c), 0);
    ExpectRect(c, {0, 0, 0, 0}, "out is b");
}

TEST(Rect, RectInsideAllowsSharedEdgesAndTheEmptyTest)
{
    const Rect outer = {0, 0, 10, 10};
    EXPECT_TRUE(RectInside({0, 0, 10, 10}, outer));
    EXPECT_TRUE(RectInside({2, 3, 4, 5}, outer));
    // Each of these four moves one edge a single unit outside: left, top, right, then bottom.
    EXPECT_FALSE(RectInside({-1, 3, 4, 5}, outer));
    EXPECT_FALSE(RectInside({2, -1, 4, 5}, outer));
    EXPECT_FALSE(RectInside({2, 3, 11, 5}, outer));
    EXPECT_FALSE(RectInside({2, 3, 4, 11}, outer));
    EXPECT_FALSE(RectInside(outer, {2, 3, 4, 5}));

    EXPECT_FALSE(Rect({0, 0, 1, 1}).IsEmpty());
    EXPECT_TRUE(Rect({0, 0, 0, 1}).IsEmpty());
    EXPECT_TRUE(Rect({0, 0, 1, 0}).IsEmpty());
    // Left 5 beyond right 1 counts as empty too, not just equal edges.
    EXPECT_TRUE(Rect({5, 0, 1, 1}).IsEmpty());
}

} // namespace rect_test
