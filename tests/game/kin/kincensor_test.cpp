// The placing of a person's censor boxes: the size unit, the boxes of each region from the four body points,
// the regions a censor field and a naked person give, the mode flag of the night, and whole skeletons seen
// by a view camera (a short skeleton and a point behind the eye give no box).
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "graphics/e_camera.h"
#include "graphics/e_screenboxes.h"
#include "kin/kincensor.h"
#include "simulator/world/worldglobals.h"

namespace kincensor_test {

using namespace kincensor;

TEST(KinCensor, TheSizeUnitAndTheHalfSizesOfEachRegion)
{
    const f32 unit = SizeUnit(2.0f, 4.0f);
    EXPECT_NEAR(unit, 0.55f, 1e-6);
    EXPECT_NEAR(SizeUnit(2.0f, -4.0f), 0.55f, 1e-6) << "the unit is a size: its sign is dropped";
    EXPECT_EQ(SizeUnit(2.0f, 0.0f), 0.0f);

    const f32 a[2] = {1.0f, 2.0f}, b[2] = {3.0f, 6.0f}, c[2] = {-1.0f, 0.5f}, d[2] = {7.0f, 8.0f};
    struct Case {
        u32 bit;
        f32 centre[2];
        f32 half[2];
    } cases[] = {
        {kRegionGroin, {0.95f * 1 + 0.05f * 3, 0.95f * 2 + 0.05f * 6}, {0.2145f, 0.198f}},
        {kRegionChest, {0.2f * 1 + 0.8f * 3, 0.2f * 2 + 0.8f * 6}, {0.41f * 0.55f, 0.34f * 0.55f}},
        {kRegionWide, {1.2f * 1 - 0.2f * 3, 1.2f * 2 - 0.2f * 6}, {0.3685f, 0.3685f}},
        {kRegionBoneC, {-1.0f, 0.5f}, {0.37f * 0.55f, 0.37f * 0.55f}},
        {kRegionBoneD, {7.0f, 8.0f}, {0.37f * 0.55f, 0.37f * 0.55f}},
    };
    for (const Case& k : cases) {
        Box box[kRegionCount];
        ASSERT_EQ(LayOutBoxes(k.bit, a, b, c, d, unit, box), 1u) << k.bit;
        EXPECT_EQ(box[0].bit, k.bit);
        for (int i = 0; i < 2; ++i) {
            EXPECT_NEAR(box[0].centre[i], k.centre[i], 1e-5) << k.bit;
            EXPECT_NEAR(box[0].half[i], k.half[i], 1e-6) << k.bit;
        }
    }
    Box all[kRegionCount];
    ASSERT_EQ(LayOutBoxes(0xFF, a, b, c, d, unit, all), 5u);
    for (u32 i = 0; i < 5; ++i)
        EXPECT_EQ(all[i].bit, 1u << i) << "boxes come in bit order";
}

TEST(KinCensor, TheRegionsOfACensorFieldAndOfANakedPerson)
{
    struct Case {
        u32  field;
        bool naked, female;
        u32  bits;
    } cases[] = {
        {0x80, true, true, 0x1 | 0x2},   // a naked woman: groin and chest
        {0x80, true, false, 0x1},        // a naked man: the groin
        {0x80, false, true, 0x0},        // dressed: on, but no region
        {0x8 | 0x80, false, false, 0x8},
        {0x4 | 0x10, true, false, 0x1 | 0x4 | 0x10},
        {0x1F, false, true, 0x1F},
        {0x60, false, false, 0x0},       // bits outside the regions select nothing
    };
    for (const Case& k : cases)
        EXPECT_EQ(RegionBits(k.field, k.naked, k.female), k.bits) << std::hex << k.field << " " << k.naked << k.female;
}

TEST(KinCensor, TheModeFlagIsSetOnlyWhileTheTimeOfDayIsNight)
{
    WorldGlobals* saved = gWorldGlobals;
    gWorldGlobals = nullptr;
    EXPECT_EQ(ModeFlag(), 0u) << "no simulation globals";
    WorldGlobals* globals = WorldGlobals::New();
    gWorldGlobals = globals;
    for (s16 period : {0, 1, 2, 3}) {
        globals->SetGlobal(4, period);
        EXPECT_EQ(ModeFlag(), period == 2 ? 1u : 0u) << period;
    }
    delete globals;
    gWorldGlobals = saved;
}

// A skeleton of `count` bones with axes along the world's, bone 14 at the hips, 3 beside it, 43 and 51
// lower; a camera 5 units in front of it (looking along +y, z up).
class KinCensorSkeleton : public ::testing::Test {
protected:
    void SetUp() override
    {
        bones.resize(64);
        for (EMatrix4& bone : bones)
            EMatrix4::SetIdentity(bone);
        Place(kBoneA, 0.0f, 0.0f, 1.0f);
        Place(kBoneB, 0.2f, 0.0f, 1.0f);
        Place(kBoneC, -0.2f, 0.0f, 0.5f);
        Place(kBoneD, 0.2f, 0.0f, 0.5f);
        camera.SetPerspective(60.0f, 4.0f / 3.0f, 0.5f, 100.0f);
        camera.SetLookAt({0.0f, -5.0f, 1.0f}, {0.0f, 0.0f, 1.0f}, {0.0f, 0.0f, 1.0f});
    }
    void Place(s32 bone, f32 x, f32 y, f32 z)
    {
        bones[bone].At(3, 0) = x;
        bones[bone].At(3, 1) = y;
        bones[bone].At(3, 2) = z;
    }
    std::vector<EMatrix4> bones;
    EViewCamera           camera;
};

TEST_F(KinCensorSkeleton, TheProjectionScaleIsTheScreenSizeOfAUnitAcrossTheViewAtDepthOne)
{
    // Two points a unit apart across the view, 5 in front of the eye: 1 x scale / 5 apart on the screen.
    const f32 left[3] = {-0.5f, 0.0f, 1.0f}, right[3] = {0.5f, 0.0f, 1.0f};
    f32 sl[3], sr[3];
    ASSERT_TRUE(camera.ProjectToScreenDepth(left, sl, 0.0f));
    ASSERT_TRUE(camera.ProjectToScreenDepth(right, sr, 0.0f));
    EXPECT_NEAR(sr[0] - sl[0], ProjectionScale(camera) / 5.0f, 1e-5);
}

TEST_F(KinCensorSkeleton, TheGroinAndBoneCBoxesOfASkeletonSeenByTheCamera)
{
    // The body points: each bone moved along its second axis (and bone 3 back along its first).
    const f32 a[3] = {0.0f, 0.1f, 1.0f}, b[3] = {0.1f, 0.05f, 1.0f}, c[3] = {-0.2f, 0.1f, 0.5f};
    f32 sa[3], sb[3], sc[3];
    ASSERT_TRUE(camera.ProjectToScreenDepth(a, sa, 0.0f));
    ASSERT_TRUE(camera.ProjectToScreenDepth(b, sb, 0.0f));
    ASSERT_TRUE(camera.ProjectToScreenDepth(c, sc, 0.0f));
    const f32 unit = 1.1f * ProjectionScale(camera) / 5.075f;   // the midpoint of A and B: 5.075 ahead

    EScreenBoxList list;
    ASSERT_EQ(AddBoxes(bones.data(), 52, camera, kRegionGroin | kRegionBoneC, 1, list), 2u);
    const EScreenBox& groin = list.At(0);
    const f32 centre[2] = {0.95f * sa[0] + 0.05f * sb[0], 0.95f * sa[1] + 0.05f * sb[1]};
    EXPECT_NEAR(groin.corner0[0], centre[0] - 0.39f * unit, 1e-5);
    EXPECT_NEAR(groin.corner1[0], centre[0] + 0.39f * unit, 1e-5);
    EXPECT_NEAR(groin.corner0[1], centre[1] - 0.36f * unit, 1e-5);
    EXPECT_NEAR(groin.corner1[1], centre[1] + 0.36f * unit, 1e-5);
    EXPECT_FLOAT_EQ(groin.depth, std::fmin(sa[2], sb[2])) << "the nearer of A and B";
    EXPECT_LT(groin.depth, 0.0f);
    EXPECT_EQ(groin.mode, 1u);
    const EScreenBox& boneC = list.At(1);
    EXPECT_NEAR(0.5f * (boneC.corner0[0] + boneC.corner1[0]), sc[0], 1e-5);
    EXPECT_NEAR(boneC.corner1[1] - boneC.corner0[1], 2 * 0.37f * unit, 1e-5);
    EXPECT_FLOAT_EQ(boneC.depth, groin.depth);
}

TEST_F(KinCensorSkeleton, NoBoxForAShortSkeletonAPointBehindTheEyeOrNoRegion)
{
    EScreenBoxList list;
    EXPECT_EQ(AddBoxes(bones.data(), 51, camera, kRegionGroin, 0, list), 0u) << "bone 51 is read: 52 are needed";
    EXPECT_EQ(AddBoxes(bones.data(), 52, camera, 0, 0, list), 0u);
    EXPECT_EQ(AddBoxes(nullptr, 52, camera, kRegionGroin, 0, list), 0u);
    Place(kBoneD, 0.2f, -6.0f, 0.5f);   // behind the eye: no box at all, not even the others
    EXPECT_EQ(AddBoxes(bones.data(), 52, camera, kRegionGroin, 0, list), 0u);
    EXPECT_EQ(list.Count(), 0u);
}

} // namespace kincensor_test
