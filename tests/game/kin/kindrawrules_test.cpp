// The rules of a person's draw: the camera fade, the order of its records, the hover ring's pulse and the
// change effect's rise.
#include <gtest/gtest.h>

#include <vector>

#include "kin/kindrawrules.h"

namespace {

using namespace kindraw;

TEST(KinDrawRules, TheCameraFadeFollowsTheEyesDistanceFromTheRaisedBodyCentre)
{
    // Squared distances are compared with this threshold: 1.0 lies inside 1.16 and fades out, 2.0
    // lies outside and comes back.
    const f32 threshold = FadeThreshold(0.5f, 30.0f);
    EXPECT_NEAR(threshold, 1.16f, 1e-5f);
    struct Case {
        f32 alpha, d2, after;
    };
    // A step is 4 alpha units per second, so 1/60 s moves alpha by 0.06667. From 0.05 that would
    // go below zero, hence the clamp. A person already at 0 and near stays there.
    const Case cases[] = {{1.0f, 1.0f, 0.93333f},  // too near: fades out
                          {0.5f, 2.0f, 0.56667f},  // far enough: comes back
                          {1.0f, 2.0f, 1.0f},      // at 1 it stays
                          {0.0f, 1.0f, 0.0f},      // at 0 it stays
                          {0.05f, 1.0f, 0.0f}};    // clamped
    for (const Case& c : cases)
        EXPECT_NEAR(FadeAlpha(c.alpha, c.d2, threshold, 1.0f / 60.0f), c.after, 1e-4f) << c.alpha << " " << c.d2;
    // Bit 0x80 clears a partly faded person at once but leaves full alpha alone; 0x7F has every
    // lower bit set and changes nothing.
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
    // Default inputs describe an opaque person in the ordinary pass. Inserts are listed in call
    // order, censor first; the level puts equal keys in front, so its sorted list reads the other
    // way round.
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
        // Only the first `count` entries of the plan are compared, and an invisible person must
        // give none, not even the marker.
        const DrawPlan plan = PlanDraw(c.in);
        EXPECT_EQ(std::vector<S>(plan.steps, plan.steps + plan.count), c.steps) << c.name;
    }
}

TEST(KinDrawRules, TheHoverRingPulsesOutAndTurnsRoundAfterFourTenths)
{
    f32 timer = 0.0f;
    u32 pulse[2] = {0, 1};
    // The scale eases from 1.1 to 1.6 as 3t² - 2t³ with t = timer / 0.4. At 0.1 s t is 0.25, the
    // ease 0.15625 and the scale 1.1 + 0.5 * 0.15625 = 1.178125.
    EXPECT_NEAR(StepHoverRing(&timer, pulse, 0.1f), 1.178125f, 1e-5f);
    EXPECT_NEAR(StepHoverRing(&timer, pulse, 0.2f), 1.521875f, 1e-5f);
    EXPECT_EQ(pulse[0], 0u);
    // The timer would reach 0.45, so the step returns the end value 1.6, swaps the two pulse
    // entries and restarts from zero, dropping the extra 0.05 s.
    EXPECT_NEAR(StepHoverRing(&timer, pulse, 0.15f), 1.6f, 1e-5f)
        << "past 0.4 s: the pulse starts again from the other end";
    EXPECT_EQ(pulse[0], 1u);
    EXPECT_EQ(pulse[1], 0u);
    EXPECT_EQ(timer, 0.0f);
    EXPECT_NEAR(StepHoverRing(&timer, pulse, 0.1f), 1.521875f, 1e-5f) << "and runs back";
}

TEST(KinDrawRules, TheChangeEffectRisesFromTwoUnitsBelow)
{
    struct Case {
        f32 amount, offset;
    };
    // The same ease lifts the offset from -2 to 0: at 0.25 it is -2 + 2 * 0.15625 = -1.6875.
    const Case cases[] = {{0.0f, -2.0f}, {0.25f, -1.6875f}, {0.75f, -0.3125f}, {1.0f, 0.0f}};
    for (const Case& c : cases)
        EXPECT_NEAR(ChangeEffectOffset(c.amount), c.offset, 1e-6f) << c.amount;
}

} // namespace
