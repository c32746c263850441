// The animation controller's number rules: facings of the eight directions, world places, the turn target's
// reset, the frame's speed, the boxes of a posed person and its shadow, the body direction and the bone
// masks.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "kin/kinanimpose.h"

namespace {

using namespace kinpose;

// Feeds the small rule functions behind a person's animation with fixed inputs and compares the
// results with values worked out by hand. They take plain values and answer by return or through
// pointers, so no person or model is set up. The one shared state is the global gBoneMasks, which
// FillBoneMasks rewrites before its test reads it.
TEST(KinAnimPose, TheFacingOfADirectionTurnsAQuarterPiClockwisePerStepFromDirectionTwo)
{
    struct Case {
        s32 direction;
        f32 facing;
    };
    // The rule is (2 - direction) x pi/4, wrapped into the range above -pi up to pi. Direction 7
    // gives -5pi/4, which wraps to 3pi/4 = 2.356194; direction 6 gives -pi, which must come out as
    // +pi.
    const Case cases[] = {{2, 0.0f},       {3, -0.785398f}, {5, -2.356194f}, {6, 3.141593f},
                          {7, 2.356194f},  {0, 1.570796f},  {1, 0.785398f},  {4, -1.570796f}};
    for (const Case& c : cases)
        EXPECT_NEAR(FacingOfDirection(c.direction), c.facing, 1e-5f) << c.direction;
    EXPECT_GT(WrapAngle(-3.14159265f), 0.0f) << "-pi wraps to pi: the range is (-pi, pi]";
}

TEST(KinAnimPose, TheWorldPositionTakesXFromTheSecondFineCoordinate)
{
    // Sixteen fine units make one world unit and the axes swap: x = 24 / 16 = 1.5, y = 40 / 16 =
    // 2.5.
    const EVector3 p = WorldPosition(40.0f, 24.0f);
    EXPECT_FLOAT_EQ(p.x, 1.5f);
    EXPECT_FLOAT_EQ(p.y, 2.5f);
    EXPECT_FLOAT_EQ(p.z, 0.0f);
}

TEST(KinAnimPose, ANewTurnTargetMoreThanAnEighthOfPiAwayForgetsTheTurnStart)
{
    struct Case {
        f32 target, next, startAfter;
    };
    // The limit is pi/8, about 0.3927. From 0.3 to 0.75 is 0.45, so the start is forgotten; from
    // 0.3 to 0.6 is 0.3, so it stays. Without an earlier target there is nothing to compare and
    // the start stays too.
    const Case cases[] = {{0.3f, 0.75f, kNoFacing}, {0.3f, 0.6f, 1.0f}, {kNoFacing, 2.0f, 1.0f},
                          {3.0f, -3.0f, 1.0f}};   // across pi: the wrapped difference is small
    for (const Case& c : cases) {
        f32 target = c.target, start = 1.0f;
        SetTargetFacing(c.next, &target, &start);
        EXPECT_EQ(target, c.next);
        EXPECT_EQ(start, c.startAfter) << c.target << " -> " << c.next;
    }
}

TEST(KinAnimPose, TheFrameStandsStillWhilePausedHeldHalfwayThroughAPassOrLoadingWithoutWalking)
{
    struct Case {
        const char*      name;
        FrameSpeedInputs in;
        f32              speed;
    };
    const Case cases[] = {
        {"running", {.multiplier = 5.0f}, 5.0f},
        {"paused", {.paused = true, .multiplier = 5.0f}, 0.0f},
        {"pass pending", {.passPending = true}, 0.0f},
        {"held", {.held = true}, 0.0f},
        {"loading, standing", {.pendingLoads = 1}, 0.0f},
        {"loading, walking", {.pendingLoads = 1, .walking = true, .multiplier = 0.5f}, 0.5f},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FrameSpeed(c.in), c.speed) << c.name;
    EXPECT_FLOAT_EQ(EventAdvance(1.0f / 64.0f, 1.0f, 2.0f), 31.25f);
}

TEST(KinAnimPose, APosedSphereGivesTheInstanceCubeAndTheWiderFlatShadowBox)
{
    const EBoundSphere sphere{EVector3{1.0f, 2.0f, 0.9f}, 0.8f};
    EBoundBox box{}, shadow{};
    InstanceBounds(sphere, &box);
    ShadowBounds(sphere, &shadow);
    // Each array holds the least x, y, z and then the greatest. The cube is the centre plus and
    // minus the radius, 1.0 - 0.8 = 0.2; the shadow spreads three radii in x and y, 1.0 - 2.4 =
    // -1.4.
    const f32 expectBox[6] = {0.2f, 1.2f, 0.1f, 1.8f, 2.8f, 1.7f};
    const f32 expectShadow[6] = {-1.4f, -0.4f, 0.0f, 3.4f, 4.4f, 1.0f};
    for (int i = 0; i < 6; ++i) {
        EXPECT_NEAR(box.v[i], expectBox[i], 1e-6f) << i;
        EXPECT_NEAR(shadow.v[i], expectShadow[i], 1e-6f) << i;
    }
}

TEST(KinAnimPose, TheBodyDirectionIsLaidFlatAndNormalisedButAZeroOneStaysZero)
{
    EVector3 d = BodyDirection(EVector3{3.0f, 4.0f, 9.0f});
    EXPECT_NEAR(d.x, 0.6f, 1e-6f);
    EXPECT_NEAR(d.y, 0.8f, 1e-6f);
    EXPECT_EQ(d.z, 0.0f);
    // A direction straight up has no flat part: its length without z is 0, and dividing by that
    // would give NaN.
    d = BodyDirection(EVector3{0.0f, 0.0f, 1.0f});
    EXPECT_EQ(d.x, 0.0f);
    EXPECT_EQ(d.y, 0.0f);
    EXPECT_FALSE(std::isnan(d.x));
}

TEST(KinAnimPose, TheTrackedBonesDependOnTheBodyKind)
{
    struct Case {
        s32 kind;
        s32 bones[4];
    };
    const Case cases[] = {{0, {53, 16, 2, 12}}, {1, {53, 16, 2, 12}}, {4, {23, 16, 2, 14}},
                          {2, {2, 23, 6, 0}},   {3, {2, 23, 6, 0}}};
    for (const Case& c : cases) {
        s32 bones[4] = {-1, -1, -1, -1};
        BoneIndices(c.kind, bones);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(bones[i], c.bones[i]) << "kind " << c.kind << " bone " << i;
    }
}

TEST(KinAnimPose, FillBoneMasksSetsExactlyTheBonesOfEachMask)
{
    FillBoneMasks();
    auto bones = [](std::initializer_list<std::pair<u32, u32>> ranges) {
        std::set<u32> out;
        for (auto [first, last] : ranges)
            for (u32 b = first; b <= last; ++b)
                out.insert(b);
        return out;
    };
    struct Case {
        const char*   name;
        const f32*    mask;
        std::set<u32> on;
    };
    const Case cases[] = {
        {"carry", gBoneMasks.carry, bones({{47, 54}})},
        {"arm", gBoneMasks.arm, bones({{39, 43}})},
        {"two-arm carry", gBoneMasks.twoArmCarry, bones({{39, 43}, {47, 51}})},
        {"mood", gBoneMasks.mood, bones({{16, 16}})},
        {"effect", gBoneMasks.effect, bones({{57, 57}})},
        {"upper body", gBoneMasks.upperBody, bones({{12, 16}, {39, 43}, {47, 51}})},
    };
    for (const Case& c : cases)
        for (u32 b = 0; b < kBoneCount; ++b)
            EXPECT_EQ(c.mask[b], c.on.count(b) ? 1.0f : 0.0f) << c.name << " bone " << b;
    // Bone 0 lies outside the carry range 47 to 54, so setting that range again would leave this
    // stale 1 in place.
    gBoneMasks.carry[0] = 1.0f;
    FillBoneMasks();
    EXPECT_EQ(gBoneMasks.carry[0], 0.0f) << "every entry is cleared first";
}

} // namespace
