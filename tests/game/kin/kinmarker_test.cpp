// The character's selection marker rules: mode requests, the shrink and grow of both markers, the shared bob
// and spin, and the alternate marker's colours, light and matrices.
#include "kin/kinmarker.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace KinMarkerMachine;

TEST(KinMarkerMachine, ModeRequestsMoveTheStateAndPutUpTheModelAtOnceWhenNoShrinkRuns)
{
    // The state is carried from row to row, so the order matters. State 0 is the ordinary marker
    // at rest and 7 its growing; 1 and 2 are alternates A and B at rest, 8 and 9 their growing, 5
    // and 6 their shrinking; 3 and 4 shrink the ordinary marker on the way to A and B.
    const struct {
        u32         mode;
        u32         state;
        ModelSwitch change;
    } steps[] = {
        {2, 4, kKeepModel},       // the ordinary marker shrinks first
        {0, 7, kToOrdinary},      // mid-shrink: straight to the ordinary marker growing
        {1, 8, kToAlternate},     // growing ordinary: straight to alternate A growing, no shrink
        {10, 10, kKeepModel},
        {0, 7, kToOrdinary},      // leaves state 10 at once
        {2, 9, kToAlternate},
        {2, 9, kKeepModel},       // already on its way to B
        {3, 9, kKeepModel},       // not a mode
    };
    u32 state = 0;
    f32 timer = 0.25f;
    for (const auto& step : steps) {
        SCOPED_TRACE(step.mode);
        // Reset at each step so that every request meets a running timer, not the zero left by the
        // change before it.
        timer = 0.25f;
        EXPECT_EQ(RequestMode(state, timer, step.mode), step.change);
        EXPECT_EQ(state, step.state);
    }
    // From the resting alternate states mode 0 shrinks them; mode 0 leaves the ordinary ones alone.
    for (u32 from : {1u, 2u, 0u, 5u, 6u, 7u}) {
        state = from;
        timer = 0.25f;
        RequestMode(state, timer, 0);
        // 1 goes to 5 and 2 to 6, while the others stay. The timer restarts only where the state
        // changed, so repeating mode 0 cannot restart a growth under way in state 7.
        EXPECT_EQ(state, from == 1 ? 5u : from == 2 ? 6u : from) << from;
        EXPECT_EQ(timer, from <= 2 && from != 0 ? 0.0f : 0.25f) << from;
    }
}

TEST(KinMarkerMachine, HidingKeepsTheTimerAndEveryOtherChangeResetsIt)
{
    u32 state = 4;
    f32 timer = 0.12f;
    RequestMode(state, timer, kHidden);
    EXPECT_EQ(state, kHidden);
    EXPECT_EQ(timer, 0.12f);
    RequestMode(state, timer, 1);
    EXPECT_EQ(state, 8u);
    EXPECT_EQ(timer, 0.0f);
}

TEST(KinMarkerMachine, TheSharedMarkerShrinksThenGrowsWithTheOvershoot)
{
    // Shrinking takes 0.3 s: 1 - 0.06 / 0.3 = 0.8. Growing rises as timer / 0.14, so 0.07 gives
    // 0.5 and 0.21 the peak of 1.5, then falls to 1 at 0.3: 1.5 - 0.5 x 0.06 / 0.09 = 1.16667.
    const struct {
        u32 state;
        f32 timer;
        f32 scale;
        u32 after;
    } cases[] = {
        {4, 0.06f, 0.8f, 4}, {3, 0.15f, 0.5f, 3}, {7, 0.07f, 0.5f, 7}, {7, 0.21f, 1.5f, 7},
        {7, 0.27f, 1.16667f, 7}, {7, 0.3f, 1.0f, 0}, {7, 0.5f, 1.0f, 0}, {0, 0.0f, 1.0f, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << " at " << c.timer);
        u32 state = c.state;
        f32 timer = c.timer;
        // Starts at a value that is not expected, so SharedScale has to write kKeepModel itself
        // and may not leave the argument alone.
        ModelSwitch change = kToOrdinary;
        EXPECT_NEAR(SharedScale(state, timer, &change), c.scale, 1e-4f);
        EXPECT_EQ(state, c.after);
        EXPECT_EQ(change, kKeepModel);
    }
    // A finished shrink puts up the alternate model and draws nothing this frame.
    for (u32 from : {3u, 4u}) {
        u32 state = from;
        f32 timer = 0.3f;
        ModelSwitch change = kKeepModel;
        // A negative scale is the sign to draw nothing, since the model has just been switched.
        // State 3 goes on to 8 and 4 to 9, with the timer at 0 for the growth.
        EXPECT_LT(SharedScale(state, timer, &change), 0.0f);
        EXPECT_EQ(state, from + 5);
        EXPECT_EQ(timer, 0.0f);
        EXPECT_EQ(change, kToAlternate);
    }
}

TEST(KinMarkerMachine, TheAlternateMarkerShrinksToTheOrdinaryAndGrowsToRest)
{
    u32 state = 6;
    f32 timer = 0.15f;
    ModelSwitch change = kKeepModel;
    EXPECT_NEAR(AlternateScale(state, timer, &change), 0.5f, 1e-6f);
    timer = 0.31f;
    // Here the finished shrink returns exactly 0, where SharedScale returns a negative number, so
    // a caller cannot treat the two results alike.
    EXPECT_EQ(AlternateScale(state, timer, &change), 0.0f);
    EXPECT_EQ(state, 7u);
    EXPECT_EQ(change, kToOrdinary);
    for (u32 from : {8u, 9u}) {
        state = from;
        timer = 0.07f;
        EXPECT_NEAR(AlternateScale(state, timer, &change), 0.5f, 1e-5f);
        timer = 0.3f;
        EXPECT_EQ(AlternateScale(state, timer, &change), 1.0f);
        // 8 comes to rest in 1 and 9 in 2, each alternate in its own colour.
        EXPECT_EQ(state, from - 7);
        EXPECT_EQ(change, kKeepModel);
    }
}

TEST(KinMarkerMachine, TheBobSwapsEachSecondAndTheSpinWrapsAndNothingMovesWithoutTime)
{
    Animation a;
    Advance(a, 0.0f);
    EXPECT_EQ(a.bobTimer, 0.0f);
    EXPECT_EQ(a.spin, 0.0f);
    EXPECT_FLOAT_EQ(a.bobOffset, -0.012f);
    Advance(a, 0.5f);
    // The offset runs in a straight line from -0.012 to 0.012 over one second, so half a second
    // gives 0. The spin turns 3 radians a second.
    EXPECT_FLOAT_EQ(a.bobOffset, -0.012f + 0.5f * 0.024f);
    EXPECT_FLOAT_EQ(a.spin, 1.5f);
    // 0.5 + 0.6 = 1.1 passes the second, and the extra 0.1 is dropped: the timer restarts at 0 and
    // the offset is exactly the other end.
    Advance(a, 0.6f);   // past two half-periods: the ends swap and the timer restarts
    EXPECT_EQ(a.bob[0], 1u);
    EXPECT_EQ(a.bobTimer, 0.0f);
    EXPECT_FLOAT_EQ(a.bobOffset, 0.012f);
    Advance(a, 1.0f);   // spin 3.3 + 3.0 passes 2 pi: back to 0
    // 6.3 is past 6.2832, and the spin goes to 0 and not to the remainder of 0.017.
    EXPECT_EQ(a.spin, 0.0f);

    EXPECT_EQ(SimulationFrameTime(), 0.0f) << "no source: the bob and spin stand still";
    f32 scaled = 0.25f;
    SetSimulationFrameTime(&scaled);
    EXPECT_EQ(SimulationFrameTime(), 0.25f);
    // The source is a pointer to a local variable, so it must be taken back before the test
    // returns.
    SetSimulationFrameTime(nullptr);
}

TEST(KinMarkerMachine, TheAlternateMarkerIsLitInItsColourFromBesideTheCamera)
{
    f32 colour[3], bright[3];
    Colours(2, colour, bright);
    // The bright colour is 1.2 times the plain one: 0.25 x 1.2 = 0.3 and 0.6 x 1.2 = 0.72.
    const f32 b[3] = {0.25f, 0.6f, 0.25f}, bb[3] = {0.3f, 0.72f, 0.3f};
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(colour[i], b[i]);
        EXPECT_FLOAT_EQ(bright[i], bb[i]);
    }
    for (u32 state : {1u, 5u, 8u}) {
        Colours(state, colour, bright);
        EXPECT_FLOAT_EQ(colour[2], 1.0f) << state;
    }
    const f32 look[2] = {3.0f, 4.0f};
    f32 direction[3];
    // The look is turned a quarter to (-4, 3), given 1.7 as its height and brought to unit length:
    // the length is sqrt(16 + 9 + 2.89) = 5.281, and -4 / 5.281 = -0.7574.
    LightDirection(look, 1.7f, direction);
    EXPECT_NEAR(direction[0], -0.7574f, 1e-4f);
    EXPECT_NEAR(direction[1], 0.5681f, 1e-4f);
    EXPECT_NEAR(direction[2], 0.3219f, 1e-4f);
    ELightSet a, lit;
    LightSets(9, direction, &a, &lit);
    // Three tenths of the bright colour, 0.72 x 0.3 = 0.216. The first set uses the plain colour
    // whole for both its ambient and its directional light.
    const f32 ambientB[3] = {0.09f, 0.216f, 0.09f};
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(a.ambient[i], b[i]);
        EXPECT_FLOAT_EQ(a.directionalColour[i], b[i]);
        EXPECT_NEAR(lit.ambient[i], ambientB[i], 1e-6f);
        EXPECT_FLOAT_EQ(lit.directionalColour[i], bb[i]);
        EXPECT_EQ(lit.direction[i], direction[i]);
    }
    EXPECT_EQ(a.hasDirectional, 1u);
}

TEST(KinMarkerMachine, TheGaugeStandsOverTheHeadAndAFillOfNothingCollapsesIt)
{
    Animation a;
    a.bobOffset = 0.01f;
    a.spin = 1.5707963f;
    const f32 head[3] = {2.0f, 3.0f, 1.7f};
    EMatrix4 m1, m2;
    Matrices(head, 2.0f, 0.5f, 0.5f, a, m1, m2);
    EXPECT_FLOAT_EQ(m1.At(0, 0), 2.0f);
    // The height is 2.0 x 0.5 = 1.0 in the first matrix, and the fill halves it again to 0.5 in
    // the second. Only the second is turned by the spin.
    EXPECT_FLOAT_EQ(m1.At(2, 2), 1.0f);
    EXPECT_FLOAT_EQ(m1.At(3, 0), 2.0f);
    EXPECT_FLOAT_EQ(m1.At(3, 2), 1.7f + 0.3f + 0.01f);
    EXPECT_FLOAT_EQ(m2.At(2, 2), 0.5f) << "the fill level scales the height";
    // The absolute value leaves the direction of the turn open and checks only that the width has
    // moved onto the other axis.
    EXPECT_NEAR(std::fabs(m2.At(0, 1)), 2.0f, 1e-5f) << "turned a quarter about z";
    EXPECT_FLOAT_EQ(m2.At(3, 2), m1.At(3, 2));
    // With a fill of 0 the whole third row must be zero, so every height in the model lands on the
    // same plane.
    Matrices(head, 2.0f, 0.5f, 0.0f, a, m1, m2);
    for (int c = 0; c < 3; ++c)
        EXPECT_EQ(m2.At(2, c), 0.0f);
}

} // namespace
