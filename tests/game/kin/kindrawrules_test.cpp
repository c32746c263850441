// The rules of a person's draw: the camera fade, the order of its records, the hover ring's pulse, the
// change effect's rise and when the shadow is hidden.
#include <gtest/gtest.h>

#include <vector>

#include "kin/kindrawrules.h"

namespace {

using namespace kindraw;

TEST(KinDrawRules, TheCameraFadeFollowsTheEyesDistanceFromTheRaisedBodyCentre)
{
    const f32 threshold = FadeThreshold(0.5f, 30.0f);
    EXPECT_NEAR(threshold, 1.16f, 1e-5f);
    struct Case {
        f32 alpha, d2, after;
    };
    const Case cases[] = {{1.0f, 1.0f, 0.93333f},  // too near: fades out
                          {0.5f, 2.0f, 0.56667f},  // far enough: comes back
                          {1.0f, 2.0f, 1.0f},      // at 1 it stays
                          {0.0f, 1.0f, 0.0f},      // at 0 it stays
                          {0.05f, 1.0f, 0.0f}};    // clamped
    for (const Case& c : cases)
        EXPECT_NEAR(FadeAlpha(c.alpha, c.d2, threshold, 1.0f / 60.0f), c.after, 1e-4f) << c.alpha << " " << c.d2;
    EXPECT_EQ(CensorFade(0.5f, 0x80), 0.0f);
    EXPECT_EQ(CensorFade(1.0f, 0x80), 1.0f);
    EXPECT_EQ(CensorFade(0.5f, 0x7F), 0.5f);
}

TEST(KinDrawRules, TheRecordsAreDrawnOrQueuedInTheirOrderWithTheMarkerLast)
{
    using S = DrawStep;
    struct Case {
        const char*       name;
        DrawInputs        in;
        std::vector<S>    steps;
    };
    const Case cases[] = {
        {"opaque", {}, {S::kDrawBody, S::kDrawAttachments, S::kQueueCensor, S::kQueueMarker}},
        {"opaque, sorted props", {.sortedAttachments = true},
         {S::kDrawBody, S::kQueueAttachments, S::kQueueCensor, S::kQueueMarker}},
        {"half faded", {.alpha = 0.5f}, {S::kQueueBody, S::kQueueAttachments, S::kQueueCensor, S::kQueueMarker}},
        {"special look", {.specialLook = true},
         {S::kQueueBody, S::kQueueAttachments, S::kQueueCensor, S::kQueueMarker}},
        {"scripted camera", {.scriptedCamera = true},
         {S::kInsertCensor, S::kInsertBody, S::kInsertAttachments, S::kQueueMarker}},
        {"scripted camera, other pass", {.ordinaryPass = false, .scriptedCamera = true},
         {S::kDrawBody, S::kDrawAttachments, S::kQueueCensor, S::kQueueMarker}},
        {"invisible", {.alpha = 0.0f}, {}},
    };
    for (const Case& c : cases) {
        const DrawPlan plan = PlanDraw(c.in);
        EXPECT_EQ(std::vector<S>(plan.steps, plan.steps + plan.count), c.steps) << c.name;
    }
}

TEST(KinDrawRules, TheHoverRingPulsesOutAndTurnsRoundAfterFourTenths)
{
    HoverRing ring;
    EXPECT_NEAR(ring.Step(0.1f), 1.178125f, 1e-5f);
    EXPECT_NEAR(ring.Step(0.2f), 1.521875f, 1e-5f);
    EXPECT_EQ(ring.first, 0u);
    EXPECT_NEAR(ring.Step(0.15f), 1.6f, 1e-5f) << "past 0.4 s: the pulse starts again from the other end";
    EXPECT_EQ(ring.first, 1u);
    EXPECT_EQ(ring.second, 0u);
    EXPECT_EQ(ring.timer, 0.0f);
    EXPECT_NEAR(ring.Step(0.1f), 1.521875f, 1e-5f) << "and runs back";
}

TEST(KinDrawRules, TheChangeEffectRisesFromTwoUnitsBelow)
{
    struct Case {
        f32 amount, offset;
    };
    const Case cases[] = {{0.0f, -2.0f}, {0.25f, -1.6875f}, {0.75f, -0.3125f}, {1.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(ChangeEffectOffset(c.amount), c.offset, 1e-6f) << c.amount;
}

TEST(KinDrawRules, TheShadowIsHiddenWhileThePersonIsNotDrawnOrInTheSpecialLook)
{
    struct Case {
        const char*  name;
        ShadowInputs in;
        bool         hidden;
    };
    const Case cases[] = {
        {"shown", {}, false},
        {"field 34", {.field34 = true}, true},
        {"skip next draw", {.skipNextDraw = true}, true},
        {"invisible", {.visible = false}, true},
        {"busy", {.busy = true}, true},
        {"display flag 4", {.specialLook = true}, true},
        {"shadowless model", {.standAloneModel = kShadowlessModel}, true},
        {"another model", {.standAloneModel = 0x1234}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShadowHidden(c.in), c.hidden) << c.name;
}

} // namespace
