// The view camera's frustum: its planes, the culling tests, the screen projections, the screen-to-world ray
// and the ground helpers.
#include <gtest/gtest.h>

#include <cmath>

#include "graphics/e_camera.h"

namespace frustum_test {

// A 90-degree camera of aspect 1 at the eye, looking down -z, near 1 and far 100 unless given.
struct Straight {
    explicit Straight(f32 nearZ = 1.0f, f32 farZ = 100.0f)
    {
        // At 90 degrees and aspect 1 the view reaches as far sideways and up as it is deep, so a
        // point is inside when |x| and |y| are below its depth. The cases place their shapes by
        // that rule.
        camera.SetPerspective(90.0f, 1.0f, nearZ, farZ);
        camera.SetLookAt({0.0f, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}, {0.0f, 1.0f, 0.0f});
    }
    EViewCamera camera;
};

TEST(Frustum, TheLeftPlaneOfAStraightCameraAndTheSpheresItCulls)
{
    Straight s;
    // A plane is a normal followed by a distance term. The normal points out of the view: (-20, 0,
    // -10) gives 14.14 - 7.07 = 7.07, which is outside. The distance term is 0 because the side
    // planes pass through the eye, here the origin.
    const f32* left = s.camera.GetPlane(EViewCamera::kLeft);
    EXPECT_NEAR(left[0], -0.70710678f, 1e-5);
    EXPECT_NEAR(left[1], 0.0f, 1e-6);
    EXPECT_NEAR(left[2], 0.70710678f, 1e-5);
    EXPECT_NEAR(left[3], 0.0f, 1e-6);
    const f32* depth = s.camera.GetPlane(EViewCamera::kDepth);
    EXPECT_FLOAT_EQ(depth[2], -1.0f) << "the depth plane's normal is the viewing direction";

    // A sphere is its centre and radius, and it is culled only when no part of it reaches inside.
    // At z -102 with radius 1 the nearest depth is 101, past 100. At -100.5 it is 99.5, so that
    // sphere stays.
    struct Case {
        const char* what;
        f32         sphere[4];
        s32         culled;
    } cases[] = {
        {"ahead", {0, 0, -10, 1}, 0},
        {"left of the view", {-20, 0, -10, 1}, 1},
        {"right of the view", {20, 0, -10, 1}, 1},
        {"above", {0, 20, -10, 1}, 1},
        {"below", {0, -20, -10, 1}, 1},
        {"straddling the near distance", {0, 0, -0.5f, 1}, 0},   // depth Near - r/2
        {"wholly in front of the near distance", {0, 0, 0.5f, 0.4f}, 1},
        {"beyond the far distance", {0, 0, -102, 1}, 1},
        {"touching the far distance", {0, 0, -100.5f, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.camera.IsSphereCulled(c.sphere), c.culled) << c.what;
}

TEST(Frustum, BoxesAreCulledOrMarkedWhenTheyComeCloseToTheEye)
{
    // A box is its minimum corner followed by its maximum. The results are 0 for visible, 1 for
    // culled, 2 for a visible box that starts before the near distance and 6 for one that crosses
    // the eye plane.
    struct Case {
        const char* what;
        f32         nearZ;
        f32         box[6];
        s32         result;
    } cases[] = {
        {"across the eye plane", 1, {-0.5f, -0.5f, -5, 0.5f, 0.5f, 1}, 6},
        {"from depth 2 to 10 with near 5", 5, {-0.5f, -0.5f, -10, 0.5f, 0.5f, -2}, 2},
        {"beyond the far distance", 1, {-1, -1, -300, 1, 1, -200}, 1},
        {"well inside", 1, {-1, -1, -20, 1, 1, -10}, 0},
        {"left of the view", 1, {-50, -1, -20, -40, 1, -10}, 1},
        {"wholly in front of the near distance", 5, {-0.5f, -0.5f, -4, 0.5f, 0.5f, -2}, 1},
    };
    for (const Case& c : cases) {
        // The near distance differs between cases, so each box gets a camera of its own.
        Straight s(c.nearZ);
        EXPECT_EQ(s.camera.IsBoxCulled(c.box), c.result) << c.what;
    }
}

TEST(Frustum, TheGroundTestUsesTheSidePlanesInXAndYOnly)
{
    // Looking down at the ground from 10 up: the side planes bound a square around the origin.
    EViewCamera camera;
    camera.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    camera.SetLookAt({0.0f, 0.0f, 10.0f}, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    // From the eye at height 10 this box lies at depths 410 to 510, far past 100, but right under
    // the camera in x and y.
    const f32 beyondFar[6] = {-1, -1, -500, 1, 1, -400};
    EXPECT_EQ(camera.IsBoxCulled(beyondFar), 1);
    EXPECT_EQ(camera.IsBoxCulledXY(beyondFar), 0) << "never culled by depth";
    // At the ground, 10 below the eye, the view reaches 10 to each side, so a box starting at x =
    // 30 is outside.
    const f32 aside[6] = {30, -1, 0, 40, 1, 0};
    EXPECT_EQ(camera.IsBoxCulledXY(aside), 1);
}

TEST(Frustum, PointListsAreClassifiedByTheirCommonOutcode)
{
    Straight s;
    // An empty list counts as culled, and with a count of 0 the pointer may be null.
    EXPECT_EQ(s.camera.ClassifyPoints(nullptr, 0), 1);
    // Both points lie past the left plane: -50 at depth 10 and -60 at depth 20. One shared outside
    // plane is enough to cull the list.
    const f32 allLeft[6] = {-50, 0, -10, -60, 5, -20};
    EXPECT_EQ(s.camera.ClassifyPoints(allLeft, 2), 1);
    // Crossing the frustum, with one point high enough (z >= 2) behind the eye.
    const f32 crossing[9] = {-50, 0, -10, 50, 0, -10, 0, 0, 3};
    EXPECT_EQ(s.camera.ClassifyPoints(crossing, 3), 6);
    // The same point below height 2 does not count as near.
    const f32 low[9] = {-50, 0, -10, 50, 0, -10, 0, 0, 1};
    EXPECT_EQ(s.camera.ClassifyPoints(low, 3), 0);
}

TEST(Frustum, ClampingMovesAPointOntoTheFrustum)
{
    Straight s;
    f32 inside[3] = {0, 0, -10};
    EXPECT_EQ(s.camera.ClampToFrustum(inside), 0);
    // The point is 7.07 outside the left plane and moves back along its normal, 5 in x and 5 in z.
    // That is why the depth changes as well.
    f32 left[3] = {-20, 0, -10};
    EXPECT_EQ(s.camera.ClampToFrustum(left), 1);
    EXPECT_NEAR(left[0], -15.0f, 1e-4);
    EXPECT_NEAR(left[2], -15.0f, 1e-4) << "onto the left plane, x = z";
    f32 far[3] = {0, 0, -150};
    EXPECT_EQ(s.camera.ClampToFrustum(far), 1);
    EXPECT_NEAR(far[2], -100.0f, 1e-4);
}

TEST(Frustum, ScreenProjectionAndTheRayBack)
{
    Straight s;
    const f32 eye[3] = {0, 0, 0};
    // The sevens show that a refused projection, here of the eye itself, leaves the output alone.
    f32       out[3] = {7, 7, 7};
    EXPECT_FALSE(s.camera.ProjectToScreen(eye, out));
    EXPECT_EQ(out[0], 7.0f) << "untouched";

    // At depth 10 the view spans -10 to 10, so x is (-0.5 + 1) / 2 = 0.25 and y, which grows
    // downwards, is (1 - 0.5) / 2 = 0.25.
    const f32 point[3] = {-5, 5, -10};
    ASSERT_TRUE(s.camera.ProjectToScreen(point, out));
    EXPECT_NEAR(out[0], 0.25f, 1e-5);
    EXPECT_NEAR(out[1], 0.25f, 1e-5) << "up on screen is a smaller logical y";
    f32 ray[3];
    // The projected position goes straight back in. The ray has to be the unit vector to the same
    // point, whose distance is the root of 150, so x is about -0.408.
    ASSERT_TRUE(s.camera.ScreenToWorldRay(out, ray));
    const f32 length = std::sqrt(5 * 5 + 5 * 5 + 10 * 10.0f);
    EXPECT_NEAR(ray[0], -5 / length, 1e-5);
    EXPECT_NEAR(ray[1], 5 / length, 1e-5);
    EXPECT_NEAR(ray[2], -10 / length, 1e-5);

    const f32 centre[2] = {0.5f, 0.5f};
    ASSERT_TRUE(s.camera.ScreenToWorldRay(centre, ray));
    EXPECT_NEAR(ray[0], s.camera.GetForward().x, 1e-6);
    EXPECT_NEAR(ray[1], s.camera.GetForward().y, 1e-6);
    EXPECT_NEAR(ray[2], s.camera.GetForward().z, 1e-6);
    const f32 outside[2] = {-0.01f, 0.5f};
    f32       untouched[3] = {9, 9, 9};
    EXPECT_FALSE(s.camera.ScreenToWorldRay(outside, untouched));
    EXPECT_EQ(untouched[0], 9.0f);

    // Depth after the divide: 0 at the far distance, -1 at the near one.
    const f32 atFar[3] = {0, 0, -100};
    ASSERT_TRUE(s.camera.ProjectToScreenDepth(atFar, out, 0.0f));
    EXPECT_NEAR(out[2], 0.0f, 1e-5);
    const f32 atNear[3] = {0, 0, -1};
    // This call takes a point in camera space. The straight camera sits at the origin looking down
    // -z, so world coordinates serve unchanged.
    s.camera.ProjectCameraPoint(atNear, out);
    EXPECT_NEAR(out[2], -1.0f, 1e-5);
}

TEST(Frustum, TrianglesFacingAwayOrBehindTheEyeAreBackFacing)
{
    Straight s;
    const f32 a[3] = {0, 0, -10}, b[3] = {1, 0, -10}, c[3] = {0, 1, -10}, behind[3] = {0, 0, 5};
    // Screen y grows downwards: a triangle that turns clockwise as the viewer sees it faces the camera.
    EXPECT_FALSE(s.camera.IsBackFacing(a, c, b));
    EXPECT_TRUE(s.camera.IsBackFacing(a, b, c));
    EXPECT_TRUE(s.camera.IsBackFacing(a, b, behind));
}

TEST(Frustum, GroundHelpers)
{
    EViewCamera camera;
    camera.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    camera.SetLookAt({0.0f, 0.0f, 10.0f}, {0.0f, 10.0f, 5.0f}, {0.0f, 0.0f, 1.0f});   // 26.6 degrees down
    f32 out[3];
    const f32 below[3] = {0, 0, 0};
    // The line from the eye at height 10 through the origin meets height 0 at the origin itself.
    camera.IntersectGround(out, below, 0.0f);
    EXPECT_NEAR(out[0], 0.0f, 1e-5);
    EXPECT_NEAR(out[1], 0.0f, 1e-5);
    EXPECT_NEAR(out[2], 0.0f, 1e-5);
    // A nearly horizontal line gives a unit direction in x and y, one below the ground.
    const f32 flat[3] = {0, 100, 9};
    // The line falls 1 in 100 and would meet the ground only 1000 away. A direction is returned in
    // place of a point, and a z of 0 - 1 = -1 tells the caller so.
    camera.IntersectGround(out, flat, 0.0f);
    EXPECT_NEAR(out[0], 0.0f, 1e-5);
    EXPECT_NEAR(out[1], 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(out[2], -1.0f);

    // The frustum's lower corners meet the ground; its upper corners look over the horizon here.
    f32 quad[12];
    // The quad is four points of three floats, the upper two first, so the heights stand at
    // indices 2, 5, 8 and 11. The view reaches 45 degrees above a direction 26.6 degrees down, so
    // its upper edge is over the horizon.
    camera.GetFrustumGroundQuad(quad, 0.0f);
    EXPECT_FLOAT_EQ(quad[2], -1.0f);
    EXPECT_FLOAT_EQ(quad[5], -1.0f);
    EXPECT_FLOAT_EQ(quad[8], 0.0f);
    EXPECT_FLOAT_EQ(quad[11], 0.0f);
    EXPECT_LT(quad[6], quad[9]) << "lower left lies left of lower right";
    const f32 trapezoid[4] = {0.1f, 1.0f, 0.9f, 0.5f};
    camera.GetGroundQuad(trapezoid, quad, 0.0f);
    EXPECT_LT(quad[2], 0.0f) << "the upper edge has no ground point";
    EXPECT_FLOAT_EQ(quad[8], 0.0f);
}

TEST(Frustum, TheDiagonalModesShareOnePlaneBetweenTwoSides)
{
    Straight s;
    // In mode 2 the left and bottom planes must agree in all four components, in mode 3 the right
    // and top ones. Going back to mode 1 has to separate them again.
    s.camera.SetFrustumMode(2);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(s.camera.GetPlane(EViewCamera::kLeft)[i], s.camera.GetPlane(EViewCamera::kBottom)[i]) << i;
    s.camera.SetFrustumMode(3);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(s.camera.GetPlane(EViewCamera::kRight)[i], s.camera.GetPlane(EViewCamera::kTop)[i]) << i;
    s.camera.SetFrustumMode(1);
    EXPECT_NE(s.camera.GetPlane(EViewCamera::kRight)[0], s.camera.GetPlane(EViewCamera::kTop)[0]);
}

TEST(Frustum, WorldCornersLieAtTheNearClipDepthAroundTheEye)
{
    EViewCamera camera;
    camera.SetPerspective(90.0f, 1.0f, 1.0f, 100.0f);
    camera.SetLookAt({3.0f, 4.0f, 5.0f}, {3.0f, 4.0f, 0.0f}, {0.0f, 1.0f, 0.0f});
    struct Case {
        s32 index;
        // The camera looks straight down from z = 5 with the near distance at 1, so the corners
        // lie at z = 4, 1 to each side of (3, 4). The order is upper left, upper right, lower
        // left, lower right.
        f32 x, y, z;
    } cases[] = {{0, 2, 5, 4}, {1, 4, 5, 4}, {2, 2, 3, 4}, {3, 4, 3, 4}};
    for (const Case& c : cases) {
        f32 out[3];
        camera.GetFrustumCorner(c.index, out);
        EXPECT_NEAR(out[0], c.x, 1e-5) << c.index;
        EXPECT_NEAR(out[1], c.y, 1e-5) << c.index;
        EXPECT_NEAR(out[2], c.z, 1e-5) << c.index;
    }
}

} // namespace frustum_test
