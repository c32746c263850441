// The wall cutaway region: the segment across the view under the cursor, the steered person and the object
// they use, the focus effect's widening, the tuning chosen, and when the cutaway is off.
#include <gtest/gtest.h>

#include "lot/cutawayregion.h"
#include "lot/walls.h"
#include "math/e_cullvolume.h"
#include "scene/e_instance.h"

namespace cutawayregion_test {

// Compute leaves its results in the globals gCutawayState, gFadeVolume and
// WallFadeTuning::sActive, so the tests read those rather than a return value. The inputs start as
// a camera looking along +x with the cursor at (10, 10), and each test changes just the fields its
// case needs.
class CutawayRegionTest : public testing::Test {
protected:
    void SetUp() override
    {
        gCutawayState = CutawayState();
        in.hasCamera = 1;
        in.viewDirection[0] = 1.0f;
        in.viewDirection[1] = 0.0f;
        in.eye[0] = 0.0f;
        in.eye[1] = 10.0f;
        in.eye[2] = 12.0f;
        in.cursor[0] = 10.0f;
        in.cursor[1] = 10.0f;
        in.cursor[2] = 2.0f;
        in.cursor[3] = 3.0f;
    }
    void TearDown() override
    {
        // The source and the active tuning outlive a test: the direct control test leaves sActive
        // at sDirectControl, and the last test leaves a source set. Both go back here so that test
        // order doesn't matter.
        CutawayRegion::SetSource(nullptr);
        WallFadeTuning::sActive = &WallFadeTuning::sClassic;
        gFadeVolume.enabled = 0;
    }
    // Puts the steered person at (5, 5) and the focused object at the given centre. Call it before
    // Compute; a test may still clear single flags afterwards.
    void Steer(f32 objectX, f32 objectY)
    {
        in.hasControl = 1;
        in.controlMode = 1;
        in.steersPerson = 1;
        in.person[0] = 5.0f;
        in.person[1] = 5.0f;
        in.hasFocusedObject = 1;
        in.focused = &object;
        in.objectCentre[0] = objectX;
        in.objectCentre[1] = objectY;
    }
    CutawayInputs in;
    EInstance     object;
};

TEST_F(CutawayRegionTest, TheCursorSegmentRunsAcrossTheView)
{
    CutawayRegion::Compute(in);
    const CutawayState& s = gCutawayState;
    EXPECT_EQ(s.enabled, 1u);
    EXPECT_EQ(s.changed, 1u);
    // With the view along +x, the segment runs along y and reaches 1 to each side of the cursor: y
    // from 10 + 1 = 11 down to 10 - 1 = 9. The focus height is cursor[3].
    EXPECT_FLOAT_EQ(s.baseStart[0], 10.0f);
    EXPECT_FLOAT_EQ(s.baseStart[1], 11.0f);
    EXPECT_FLOAT_EQ(s.baseEnd[0], 10.0f);
    EXPECT_FLOAT_EQ(s.baseEnd[1], 9.0f);
    EXPECT_FLOAT_EQ(s.focus[0], 10.0f);
    EXPECT_FLOAT_EQ(s.focus[1], 10.0f);
    EXPECT_FLOAT_EQ(s.focus[2], 3.0f);
    EXPECT_EQ(s.singleTarget, 1u);
    EXPECT_FLOAT_EQ(s.nearFactor, 1.5f);
    EXPECT_FLOAT_EQ(s.farFactor, 0.25f);
    EXPECT_EQ(WallFadeTuning::sActive, &WallFadeTuning::sClassic);
    EXPECT_FLOAT_EQ(s.invRange, WallFadeTuning::sClassic.invRange);
    EXPECT_EQ(s.kind, 3u);
    EXPECT_EQ(gFadeVolume.enabled, 1);
    EXPECT_FLOAT_EQ(gFadeVolume.distanceBias, WallFadeTuning::sClassic.near);
}

TEST_F(CutawayRegionTest, APersonUsingANearObjectSpansTheRegionBetweenThem)
{
    in.directControl = 1;
    // The object is 1.5 and 1 away from the person along the axes, about 1.8 in all, which is near
    // enough to span. The focus is then the midpoint, (5 + 6.5) / 2 = 5.75 and (5 + 4) / 2 = 4.5.
    Steer(6.5f, 4.0f);
    CutawayRegion::Compute(in);
    const CutawayState& s = gCutawayState;
    EXPECT_EQ(s.singleTarget, 0u);
    // Across is (0, -1): the person (projection -5) comes before the object (projection -4).
    EXPECT_FLOAT_EQ(s.baseStart[0], 5.0f);
    EXPECT_FLOAT_EQ(s.baseStart[1], 5.0f);
    EXPECT_FLOAT_EQ(s.baseEnd[0], 6.5f);
    EXPECT_FLOAT_EQ(s.baseEnd[1], 4.0f);
    EXPECT_FLOAT_EQ(s.focus[0], 5.75f);
    EXPECT_FLOAT_EQ(s.focus[1], 4.5f);
    EXPECT_FLOAT_EQ(s.nearFactor, 0.25f);
    EXPECT_EQ(s.instances[0], &object);
    EXPECT_EQ(WallFadeTuning::sActive, &WallFadeTuning::sDirectControl) << "direct control";
}

TEST_F(CutawayRegionTest, AFartherObjectLeavesTheCursorSegment)
{
    // Now about 2.7 from the person, against 1.8 in the near case, so the limit lies between the
    // two. The segment falls back to the cursor's, not to one around the person.
    Steer(7.5f, 4.0f);
    CutawayRegion::Compute(in);
    EXPECT_EQ(gCutawayState.singleTarget, 1u);
    EXPECT_FLOAT_EQ(gCutawayState.baseStart[1], 11.0f);
    EXPECT_FLOAT_EQ(gCutawayState.baseEnd[1], 9.0f);
}

TEST_F(CutawayRegionTest, APersonWithoutAnObjectCentresTheSegmentOnThem)
{
    Steer(0.0f, 0.0f);
    // The focused pointer is still set, so this shows that the flag alone decides: the object is
    // ignored and instances[0] stays null.
    in.hasFocusedObject = 0;
    CutawayRegion::Compute(in);
    EXPECT_FLOAT_EQ(gCutawayState.baseStart[0], 5.0f);
    EXPECT_FLOAT_EQ(gCutawayState.baseStart[1], 6.0f);
    EXPECT_FLOAT_EQ(gCutawayState.baseEnd[1], 4.0f);
    EXPECT_FLOAT_EQ(gCutawayState.focus[0], 5.0f);
    EXPECT_EQ(gCutawayState.instances[0], nullptr);
}

TEST_F(CutawayRegionTest, AFocusEffectWidensTheSegmentAndRaisesTheTop)
{
    in.focusEffect = 1;
    CutawayRegion::Compute(in);
    const CutawayState& s = gCutawayState;
    // The effect adds 0.4 to the reach on each side, 10 + 1.4 and 10 - 1.4, and the same 0.4 to
    // the height, 3 + 0.4.
    EXPECT_FLOAT_EQ(s.baseStart[1], 11.4f);
    EXPECT_FLOAT_EQ(s.baseEnd[1], 8.6f);
    EXPECT_FLOAT_EQ(s.focus[2], 3.4f);
    EXPECT_EQ(s.widened, 1u);
    EXPECT_FLOAT_EQ(s.farFactor, 0.0f);
    EXPECT_FLOAT_EQ(s.nearFactor, 1.5f) << "no control object";
}

TEST_F(CutawayRegionTest, ABusyDirectorDisablesTheCutawayYetTheRegionIsComputed)
{
    in.directorBusy = 1;
    CutawayRegion::Compute(in);
    EXPECT_EQ(gCutawayState.enabled, 0u);
    EXPECT_EQ(gFadeVolume.enabled, 0);
    EXPECT_EQ(gCutawayState.changed, 1u);
    EXPECT_FLOAT_EQ(gCutawayState.baseStart[1], 11.0f);
}

TEST_F(CutawayRegionTest, WithoutACameraTheOptionOrASourceNothingIsComputed)
{
    const struct {
        u32 option, camera;
    } cases[] = {{0, 1}, {1, 0}};
    for (const auto& c : cases) {
        // A fresh state for each case, so that a changed flag can't carry over from the case
        // before.
        gCutawayState = CutawayState();
        in.optionEnabled = c.option;
        in.hasCamera = c.camera;
        CutawayRegion::Compute(in);
        EXPECT_EQ(gCutawayState.enabled, 0u);
        EXPECT_EQ(gCutawayState.changed, 0u);
    }
    // A stale enabled flag is planted first: Update without a source must clear it, not merely
    // leave it alone.
    gCutawayState.enabled = 1;
    CutawayRegion::Update(0);
    EXPECT_EQ(gCutawayState.enabled, 0u) << "no source";
    // The source lambda captures nothing, so it can reach the inputs only through static storage.
    // The loop ended with the camera off, hence the two flags set again below.
    static CutawayInputs sInputs;
    sInputs = in;
    sInputs.optionEnabled = 1;
    sInputs.hasCamera = 1;
    CutawayRegion::SetSource([](s32, CutawayInputs* out) { *out = sInputs; });
    CutawayRegion::Update(1);
    EXPECT_EQ(gCutawayState.enabled, 1u);
    EXPECT_EQ(gCutawayState.changed, 1u);
}

} // namespace cutawayregion_test
