/*
 * Pins the default camera tuning and the few rules around it. One helper compares a whole record
 * with the expected numbers, and it serves both the per-player rows and a freshly built record.
 * Each record takes a serial number when it is built, and ResetCurrent brings the working zoom and
 * pitch back in line with the limits. The camera tests compute their expected positions from these
 * defaults, so changing a number here moves their results too.
 */
#include <gtest/gtest.h>

#include "camera/lotcameratuning.h"

namespace lotcameratuning_test {

// Takes the record by const reference, so a player's row can be checked in place without building
// another record and using up a serial.
void ExpectDefaults(const LotCameraTuning& t)
{
    EXPECT_EQ(t.smoothingEnabled, 1u);
    // Rows match the expected table by position, and a failure reports only the row index, so both
    // tables must be extended together. The third column is unused padding. Min and max name the
    // two ends of a range, not the smaller and larger value: the focus rate goes from 3 down to 1.
    const f32 pairs[][3] = {
        {t.deadZoneMin, t.deadZoneMax, 0}, {t.focusRateMin, t.focusRateMax, 0}, {t.angleRateMin, t.angleRateMax, 0},
        {t.zoomRateMin, t.zoomRateMax, 0},  {t.minZoom, t.maxZoom, 0},         {t.closeUpMinZoom, t.closeUpMaxZoom, 0},
        {t.pitchMin, t.pitchMax, 0},        {t.cursorScaleMin, t.cursorScaleMax, 0},
        {t.minFieldOfView, t.maxFieldOfView, 0}, {t.nearPlaneMin, t.nearPlaneMax, 0},
        {t.slowYawRate, t.fastYawRate, 0}};
    const f32 expected[][2] = {{0.2f, 1.0f}, {3.0f, 1.0f},  {2.0f, 2.0f},   {3.0f, 3.0f},   {4.0f, 15.0f}, {2.25f, 4.0f},
                               {6.0f, 35.0f}, {4.0f, 8.0f}, {55.0f, 65.0f}, {2.0f, 3.0f}, {70.0f, 100.0f}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_FLOAT_EQ(pairs[i][0], expected[i][0]) << "pair " << i;
        EXPECT_FLOAT_EQ(pairs[i][1], expected[i][1]) << "pair " << i;
    }
    EXPECT_FLOAT_EQ(t.closeUpFocusOffset.x, 0.0f);
    EXPECT_FLOAT_EQ(t.closeUpFocusOffset.y, 0.2f);
    EXPECT_FLOAT_EQ(t.closeUpFocusOffset.z, 1.4f);
    EXPECT_FLOAT_EQ(t.farPlane, 2000.0f);
    EXPECT_FLOAT_EQ(t.fastYawThreshold, 0.8f);
    EXPECT_FLOAT_EQ(t.zoomStickScale, 1.0f);
    EXPECT_FLOAT_EQ(t.focusHeight, 1.25f);
    EXPECT_FLOAT_EQ(t.safeLeft, 0.15f);
    EXPECT_FLOAT_EQ(t.safeTop, 0.6f);
    EXPECT_FLOAT_EQ(t.safeRight, 0.85f);
    EXPECT_FLOAT_EQ(t.safeBottom, 0.8f);
    EXPECT_FLOAT_EQ(t.defaultYaw, 0.0f);
    EXPECT_FLOAT_EQ(t.currentPitchBase, 6.0f);
    EXPECT_FLOAT_EQ(t.currentZoom, 4.0f);
    const EVector3 vectors[] = {t.orbitBaseStart, t.orbitBaseEnd, t.defaultUp};
    const f32 vectorsExpected[][3] = {{0, 0, 0}, {10, 10, 0}, {0, 0, 1}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(vectors[i].x, vectorsExpected[i][0]);
        EXPECT_FLOAT_EQ(vectors[i].y, vectorsExpected[i][1]);
        EXPECT_FLOAT_EQ(vectors[i].z, vectorsExpected[i][2]);
    }
    // Both arrays are indexed by animation state and hold seven entries. If kCameraAnimStateCount
    // grows, they need more entries first, or the loop reads past their end.
    const f32 steering[] = {10.0f, 0.05f, 0.05f, 0.0f, 3.0f, 0.05f, 0.05f};
    const s32 priority[] = {3, 3, 3, 0, 2, 2, 2};
    for (s32 s = 0; s < kCameraAnimStateCount; ++s) {
        EXPECT_EQ(t.stateTrigger[s], 0u) << s;
        EXPECT_EQ(t.playAnimation[s], 0u) << s;
        EXPECT_FLOAT_EQ(t.shakeSteering[s], steering[s]) << s;
        EXPECT_EQ(t.statePriority[s], priority[s]) << s;
        EXPECT_FLOAT_EQ(t.shake[s][0], 0.0f);
        EXPECT_FLOAT_EQ(t.shake[s][1], 0.0f);
        EXPECT_FLOAT_EQ(t.shake[s][2], 0.0f);
        EXPECT_FLOAT_EQ(t.shake[s][3], s == 3 ? 0.0f : 1.0f) << "state 3 has no defaults";
    }
    EXPECT_EQ(t.debugOverlay, 0u);
}


TEST(LotCameraTuningTest, BothStaticRowsHoldTheDefaults)
{
    ExpectDefaults(LotCameraTuning::ForPlayer(0));
    ExpectDefaults(LotCameraTuning::ForPlayer(1));
    // Different addresses mean that tuning one player's camera leaves the other's alone.
    EXPECT_NE(&LotCameraTuning::ForPlayer(0), &LotCameraTuning::ForPlayer(1));
    EXPECT_EQ(&LotCameraTuning::ForPlayer(7), &LotCameraTuning::ForPlayer(0)) << "an unknown player reads row 0";
    EXPECT_EQ(LotCameraTuning::ForPlayer(1).serial, LotCameraTuning::ForPlayer(0).serial + 1)
        << "row 0 is built first, row 1 next";
}

TEST(LotCameraTuningTest, ARecordBuiltLaterTakesTheNextSerial)
{
    // NextSerial only looks at the counter: the first record built afterwards receives this very
    // number. It is read before either row is touched here, so both rows must already have been
    // counted.
    const u32 next = LotCameraTuning::NextSerial();
    // Only greater, not exactly one more, because other tests in the same run may have built
    // records already.
    EXPECT_GT(next, LotCameraTuning::ForPlayer(1).serial);
    const LotCameraTuning first;
    const LotCameraTuning second;
    EXPECT_EQ(first.serial, next);
    EXPECT_EQ(second.serial, next + 1);
    EXPECT_EQ(LotCameraTuning::NextSerial(), next + 2);
    ExpectDefaults(first);
}

TEST(LotCameraTuningTest, ResetCurrentRaisesMaxZoomToMinZoomAndRestoresTheCurrentValues)
{
    LotCameraTuning t;
    // Max zoom 3 lies below min zoom 4, and the reset resolves that by raising the max, not by
    // lowering the min.
    t.maxZoom = 3.0f;
    t.currentZoom = 9.0f;
    t.currentPitchBase = 20.0f;
    // Moved away from its default of 6 so the reset is seen to copy the record's own pitchMin into
    // currentPitchBase, not a fixed number.
    t.pitchMin = 8.0f;
    t.ResetCurrent();
    EXPECT_FLOAT_EQ(t.maxZoom, 4.0f);
    EXPECT_FLOAT_EQ(t.currentZoom, 4.0f);
    EXPECT_FLOAT_EQ(t.currentPitchBase, 8.0f);

    LotCameraTuning u;
    u.maxZoom = 12.0f;
    u.ResetCurrent();
    EXPECT_FLOAT_EQ(u.maxZoom, 12.0f) << "a max zoom above min zoom stays";
}

TEST(LotCameraTuningTest, TheSharedCursorTuningHoldsItsDefaults)
{
    const CameraCursorTuning& c = CameraCursorTuning::Shared();
    // Values are matched by position, so the order here must stay in step with the expected list.
    // boxVerticalMargin is left out; the cursor box test checks it after an update, where at min
    // zoom it equals verticalMarginMin.
    const f32 floats[] = {c.cursorToolConstant1, c.cursorToolConstant2, c.cursorToolConstant3, c.cursorPush,
                          c.boxHorizontalMargin, c.verticalMarginMin,   c.verticalMarginMax,   c.farEdgeDepthMin,
                          c.farEdgeDepthMax,     c.snapPush,            c.footprintScale,      c.footprintNearOffset,
                          c.footprintNearWidth,  c.footprintFarOffset,  c.footprintFarWidth};
    const f32 expected[] = {0.3f, 0.1f, 3.0f, 0.6f, 0.05f, 0.5f, 0.45f, 3.0f, 5.0f, 0.3f, 1.0f, 0.5f, 1.25f, -0.5f, 1.25f};
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_FLOAT_EQ(floats[i], expected[i]) << i;
    EXPECT_EQ(c.cursorMayLeaveBox, 1u);
    EXPECT_EQ(c.personPush, 1u);
    EXPECT_EQ(c.debugCursorBox, 0u);
    EXPECT_EQ(c.debugFootprint, 0u);
}

} // namespace lotcameratuning_test
