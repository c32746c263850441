// Route walking and turning: turn steps and their animations, the directions written back, hops against
// walks, the run rule, gait speeds, acceleration and braking, fast turns, the final facing and the route step's
// answers, body turns, gait calibration and the nearest route point.
#include "motion_fixture.h"

#include <cmath>

#include "../../support/animcurve_builders.h"
#include "animation/carryattention.h"
#include "simulator/navigation/routeplanner.h"

namespace routewalk_test {

using namespace animationtest;
using namespace motiontest;
using namespace routewalk;

constexpr f32 kEps = 1e-4f;

TEST(RouteRulesTest, TheTurnStepIsOppositeInSignToTheDifference)
{
    // The step grows with the size of the difference and takes the opposite sign. A quarter turn
    // is the bound between 3 and 4: 1.5608 gives -3, while 1.5718 gives -4.
    const struct {
        f32 difference;
        s32 step;
    } cases[] = {
        {0.9f, -3}, {-1.3f, 3}, {2.6f, -5}, {-2.9f, 5}, {-0.7f, 2}, {0.1f, -1}, {kPi / 2.0f + 0.001f, -4}, {kPi / 2.0f - 0.01f, -3},
        {-0.1f, 1},
    };
    for (const auto& k : cases)
        EXPECT_EQ(TurnStep(k.difference), k.step) << k.difference;
}

TEST(RouteRulesTest, ATurnStepPlaysItsEntryOfEachSet)
{
    const struct {
        s32 step, a, b;
    } cases[] = {{-3, 7, 32}, {1, 14, 29}, {2, 8, 29}, {5, 4, 35}, {-5, 5, 36}, {-1, 13, 30}, {4, 17, 33}};
    for (const auto& k : cases) {
        EXPECT_EQ(TurnEntry(k.step, false), k.a) << k.step;
        EXPECT_EQ(TurnEntry(k.step, true), k.b) << k.step;
    }
    // 0 and a step beyond 5 have no turn to play, so both answer entry 0.
    EXPECT_EQ(TurnEntry(0, false), 0);
    EXPECT_EQ(TurnEntry(6, true), 0);
}

TEST(RouteRulesTest, TheDirectionWrittenFromAFacingIsItsEighth)
{
    // Facing 0 is direction 2, and the direction counts down as the facing grows by eighths of a
    // turn. 1.2 / (pi / 4) is 1.53, rounded to 2 eighths, so 2 - 2 = 0; 2.9 rounds to 4 eighths,
    // and 2 - 4 = -2 wraps to 6.
    const struct {
        f32 facing;
        s32 direction;
    } cases[] = {{1.2f, 0}, {-2.5f, 5}, {2.9f, 6}, {0.0f, 2}, {kPi, 6}, {-kPi / 2.0f, 4}};
    for (const auto& k : cases)
        EXPECT_EQ(DirectionOfFacing(k.facing), k.direction) << k.facing;
    EXPECT_NEAR(SnapToEighth(0.5f), kPi / 4.0f, kEps);
    EXPECT_NEAR(SnapToEighth(-0.3f), 0.0f, kEps);
}

TEST(RouteRulesTest, GaitSpeedsAndTheBoost)
{
    // A boost of 0.6 multiplies a speed by 1.3: the walk's 19.84 becomes 25.792 and the run's
    // 64.96 becomes 84.448.
    const GaitSpeeds speeds;
    EXPECT_NEAR(Boosted(GaitSpeed(speeds, kGaitWalk), 0.6f), 25.792f, kEps);
    EXPECT_NEAR(Boosted(GaitSpeed(speeds, kGaitRun), 0.6f), 84.448f, kEps);
    EXPECT_FLOAT_EQ(GaitSpeed(speeds, kGaitFast), 72.16f);
    EXPECT_FLOAT_EQ(GaitSpeed(speeds, kGaitHopB), 24.0f);
    EXPECT_FLOAT_EQ(GaitSpeed(speeds, kGaitSlow), 24.0f);
    EXPECT_FLOAT_EQ(GaitSpeed(speeds, kGaitHopA), 0.0f);
    EXPECT_FLOAT_EQ(GaitSpeed(speeds, kGaitHopC), 0.0f);
    EXPECT_FLOAT_EQ(GaitSpeed(speeds, kGaitTired), 9.92f);
    EXPECT_FLOAT_EQ(GaitSpeed(speeds, 12), 19.84f) << "a value of field 17 that names no gait walks";
}

TEST(RouteRulesTest, AccelerationAndBraking)
{
    // Braking evenly to a stop covers half of speed times time: 19.84 * 0.5 / 2 = 4.96.
    EXPECT_FLOAT_EQ(AccelerationTime(1.0f), 0.5f);
    EXPECT_NEAR(BrakingDistance(19.84f, 0.5f), 4.96f, kEps);
    EXPECT_FLOAT_EQ(AccelerationTime(0.0f), 1.0e12f) << "a factor of 0 stands still instead of dividing by 0";

    StepRule rule;
    rule.fullSpeed = 19.84f;
    rule.dt = 1.0f / 60.0f;
    EXPECT_NEAR(StepSpeed(rule), 0.66133f, 1e-5f) << "one frame from rest";
    rule.last = true;
    // The distance left is half the braking distance of 4.96. With slowStop set the speed follows
    // the square root of that share, 19.84 * sqrt(0.5) = 14.029; without it the result is slightly
    // higher.
    rule.distance = 2.48f;
    rule.current = 19.84f;
    EXPECT_NEAR(StepSpeed(rule), 14.0430f, 1e-3f) << "field 9 clear";
    rule.slowStop = true;
    EXPECT_NEAR(StepSpeed(rule), 14.0290f, 1e-3f) << "field 9 set";
    rule.fullToEnd = true;
    EXPECT_FLOAT_EQ(StepSpeed(rule), 19.84f) << "route byte 1 keeps full speed";
    rule.fullToEnd = false;
    // The square root alone would give 19.84 * sqrt(0.01 / 4.96) = 0.89 here, so the floor of
    // 5.952 decides and the last stretch is not crept along.
    rule.distance = 0.01f;
    EXPECT_NEAR(StepSpeed(rule), 0.3f * 19.84f, kEps) << "at least 0.3 of full speed";
    rule = StepRule{};
    rule.fullSpeed = 19.84f;
    rule.accelerationTime = AccelerationTime(0.0f);
    rule.dt = 0.0f;
    EXPECT_FLOAT_EQ(StepSpeed(rule), 0.0f);
}

TEST(RouteRulesTest, CalibrationKeepsTheDefaultForShortAnimationsOrSmallTravel)
{
    // -1 marks the output as untouched, since a refused calibration must leave it alone. 32 frames
    // at 30 a second count as (32 - 2) / 30 = 1 s, and a travel of 1.5 times 16 units makes 24.
    f32 speed = -1.0f;
    EXPECT_TRUE(CalibratedSpeed(32, 30.0f, 1.5f, &speed));
    EXPECT_FLOAT_EQ(speed, 24.0f);
    speed = -1.0f;
    EXPECT_FALSE(CalibratedSpeed(32, 30.0f, 0.2f, &speed));
    EXPECT_FALSE(CalibratedSpeed(2, 30.0f, 1.5f, &speed)) << "(frames - 2) would divide by zero";
    EXPECT_FALSE(CalibratedSpeed(32, 0.0f, 1.5f, &speed));
    EXPECT_FALSE(CalibratedHopSpeed(1, 30.0f, 1.5f, &speed));
    EXPECT_FALSE(CalibratedHopSpeed(3, -1.0f, 1.5f, &speed));
    EXPECT_FLOAT_EQ(speed, -1.0f);
    // The hop divides by frames - 1 and keeps the sign of its travel: -0.45 * 16 is -7.2, and
    // divided by 0.225 that is -32.
    EXPECT_TRUE(CalibratedHopSpeed(31, 30.0f, -0.45f, &speed));
    EXPECT_NEAR(speed, -0.45f * 16.0f / (1.0f * 0.225f), kEps);
}

TEST(RouteRulesTest, TheNearestRoutePointOfASegmentOrOfTheWholeRoute)
{
    // Index i names the segment from point i - 1 to point i, so (40, 5) at index 1 is clamped to
    // that segment's end (32, 0). Index -1 searches the whole route: (30, 20) is 20 away from the
    // first segment but 2 from the second, and lands on (32, 20).
    const std::vector<RoutePoint> route = {{0, 0}, {32, 0}, {32, 32}, {64, 64}};
    const struct {
        FinePoint in;
        s32       index;
        FinePoint out;
    } cases[] = {
        {{10, 5}, 1, {10, 0}},    {{40, 5}, 1, {32, 0}},   {{30, 20}, 2, {32, 20}}, {{30, 20}, -1, {32, 20}},
        {{10, 5}, 0, {10, 0}},    {{-5, -5}, -1, {0, 0}},  {{50, 50}, 3, {50, 50}},  {{17, 3}, 1, {17, 0}},
    };
    for (const auto& k : cases) {
        FinePoint p = k.in;
        RoutePlanner::NearestRoutePoint(route, &p, k.index);
        EXPECT_EQ(p.first, k.out.first) << k.in.first << "," << k.in.second << " @" << k.index;
        EXPECT_EQ(p.second, k.out.second) << k.in.first << "," << k.in.second << " @" << k.index;
    }
}

TEST_F(RouteWalkTest, AThreePointRouteWithAShortFirstStepIsHopped)
{
    // A first step of up to 16 units is hopped; at 17 the person turns first and then walks.
    const struct {
        s32 apart;
        s32 phase;
    } cases[] = {{15, kPhaseHop}, {16, kPhaseHop}, {17, kPhaseFirstTurn}};
    for (const auto& k : cases) {
        c->StopRoute();
        c->walkPhase = 0;
        Route({{40, 40}, {40, 40 + k.apart}, {40, 80}});
        c->StartRoute(0.0f);
        EXPECT_EQ(c->walkPhase, k.phase) << k.apart;
        EXPECT_EQ(c->walkState, kWalking);
        EXPECT_EQ(c->gait, k.phase == kPhaseHop ? kGaitHopA : kGaitWalk) << k.apart;
    }
    c->StopRoute();
    c->walkPhase = 0;
    c->SetRouteByte(1);
    Route({{40, 40}, {40, 55}, {40, 80}});
    c->StartRoute(0.0f);
    EXPECT_EQ(c->walkPhase, kPhaseFirstTurn) << "a route byte other than 0 walks";
}

TEST_F(RouteWalkTest, TheRunRuleByDistanceSelectionAndAutomaticCarrying)
{
    // The distance is the argument of StartRoute, not the length of the points, so one route
    // serves the cases. A selected person runs at 4.5 but not at 3.5; one not selected needs
    // automatic carrying, and then runs at 6.0 but not at 4.9.
    const struct {
        bool selected;
        s32  autoCarry;
        f32  distance;
        s32  gait;
    } cases[] = {
        {true, 0, 4.5f, kGaitRun}, {true, 0, 3.5f, kGaitWalk}, {false, 0, 6.0f, kGaitWalk}, {false, 1, 6.0f, kGaitRun},
        {false, 1, 4.9f, kGaitWalk},
    };
    Route({{40, 40}, {40, 120}, {40, 140}});
    for (const auto& k : cases) {
        // A run writes 1 to field 17, and a value already there can name the gait and override the
        // rule, as 8 does below. The cases therefore start from 0.
        person->SetObjectData(17, 0);
        c->SetSelected(k.selected ? 1 : 0);
        CarryController::SetAutoCarry(k.autoCarry);
        c->StartRoute(k.distance);
        EXPECT_EQ(c->gait, k.gait) << k.selected << " " << k.distance;
        EXPECT_EQ(person->GetObjectData(17), k.gait == kGaitRun ? 1 : 0);
        EXPECT_EQ(c->mayRun, k.gait == kGaitRun ? 1u : 0u);
        c->StopRoute();
        EXPECT_EQ(person->GetObjectData(17), 0) << "stopping a run resets field 17";
    }
    person->SetObjectData(17, 8);
    c->StartRoute(9.0f);
    EXPECT_EQ(c->gait, kGaitFast) << "field 17 names the gait";
}

TEST_F(RouteWalkTest, ADesperateMotiveWalksTired)
{
    person->SetMotive(kMotiveEnergy, -80.0f);
    person->SetMotive(kMotiveBladder, -80.0f);
    EXPECT_EQ(WalkMotive(*c), kMotiveBladder) << "bladder wins a tie";
    person->SetMotive(kMotiveBladder, -10.0f);
    Route({{40, 40}, {40, 120}, {40, 140}});
    // Selected and 9.0 away, this person would run; the desperate motive takes precedence.
    c->SetSelected(1);
    c->StartRoute(9.0f);
    EXPECT_EQ(c->motiveWalk, kMotiveEnergy);
    EXPECT_EQ(c->gait, kGaitTired);
    EXPECT_EQ(WalkEntry(*c, kGaitTired), kEntryWalk) << "without the tired walk the walk plays";
    person->SetMotive(kMotiveEnergy, -75.0f);
    EXPECT_EQ(WalkMotive(*c), 0);
}

TEST_F(RouteWalkTest, OneFrameFromRestAndNothingMovesAtSpeedZero)
{
    Route({{40, 40}, {40, 200}, {40, 240}});
    c->StartRoute(0.0f);
    // The first turn is skipped so that the one frame accelerates the walk. positionX holds the
    // second route coordinate, and it moves by the speed just reached: 0.66133 / 60 = 0.011.
    c->walkPhase = kPhaseWalk;
    c->Update();
    EXPECT_NEAR(c->currentWalkSpeed, 0.66133f, 1e-4f);
    EXPECT_NEAR(c->positionX, 40.0f + 0.66133f / 60.0f, 1e-4f);

    const f32 x = c->positionX;
    c->SetAnimSpeedFactor(0.0f);
    for (int i = 0; i < 10; ++i)
        c->Update();
    EXPECT_FLOAT_EQ(c->positionX, x);
}

TEST_F(RouteWalkTest, ARouteIsWalkedTurnedAndArrivesFacingTheObjectsDirection)
{
    // East along the second coordinate, then the last point lies north-east: the final turn faces it.
    Route({{40, 40}, {40, 104}, {30, 114}});
    c->StartRoute(0.0f);
    c->facing = 0.0f;
    // One bit for each phase seen, because the final state does not tell which phases were passed.
    // StepRoute answers 2 while the route is under way, and the frame limit ends the loop if the
    // walk stalls.
    s32 phases = 0;
    s32 step = 2;
    for (int i = 0; i < 2000 && step == 2; ++i) {
        c->Update();
        phases |= 1 << c->walkPhase;
        step = c->StepRoute();
    }
    EXPECT_EQ(step, 1);
    EXPECT_NE(phases & (1 << kPhaseWalk), 0);
    EXPECT_NE(phases & (1 << kPhaseFinalTurn), 0);
    EXPECT_EQ(c->walkState, kArrived);
    // The walk ends at the second to last point; the last one gives the facing. From (40, 104) to
    // (30, 114) is 45 degrees, which is written back as direction 1.
    EXPECT_NEAR(c->facing, kPi / 4.0f, kEps);
    EXPECT_EQ(person->GetObjectData(1), 1);
    EXPECT_EQ(person->GetPosition()->first, 40);
    EXPECT_EQ(person->GetPosition()->second, 104);
    EXPECT_EQ(c->StopRoute(), 1);
    EXPECT_EQ(c->StepRoute(), 0) << "not walking";
}

// The controller's matrix turns the body by its facing about z (row vectors: (x, y) to (x c - y s, x s + y c))
// and places it at (position y, position x) / 16: a body moves forward when the walk carries it along its own
// +y axis, turned, that is along (-sin f, cos f) for facing f. Routes of several headings, walked a while.
TEST_F(RouteWalkTest, AWalkingPersonMovesAlongItsBodysForwardAxis)
{
    const struct {
        const char* what;
        RoutePoint  end;
    } cases[] = {{"along +x", {360, 200}}, {"along -y", {200, 40}}, {"diagonal", {330, 330}}, {"back", {60, 180}}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Route({{200, 200}, k.end, {k.end.x + 1, k.end.y}});
        c->StartRoute(0.0f);
        s32 frames = 0;
        while (c->walkPhase != kPhaseWalk && frames++ < 500) {
            c->Update();
            c->StepRoute();
        }
        ASSERT_EQ(c->walkPhase, kPhaseWalk);
        // World x is positionY and world y is positionX, the swap the controller's matrix makes.
        // The division by 16 can be left out, because the offset is divided by its own length
        // below.
        const f32 worldX = c->positionY, worldY = c->positionX;
        for (int i = 0; i < 30; ++i) {
            c->Update();
            c->StepRoute();
        }
        const f32 dx = c->positionY - worldX, dy = c->positionX - worldY;
        // The length must be well above 0 before it divides the offset. The product with the
        // forward axis is then the cosine of the angle between movement and body, and the bound of
        // 0.85 allows about 32 degrees.
        const f32 moved = std::sqrt(dx * dx + dy * dy);
        ASSERT_GT(moved, 1.0f);
        // Forward within the turn the walk still makes towards the segment (a person walking backwards would
        // give -1).
        EXPECT_GT((dx * -std::sin(c->facing) + dy * std::cos(c->facing)) / moved, 0.85f);
        c->StopRoute();
    }
}

TEST_F(RouteWalkTest, TheFinalTurnSnapsToFortyFiveDegrees)
{
    Route({{40, 40}, {40, 104}, {30, 124}});   // the last point at about 26.6 degrees: snapped to 45
    c->StartRoute(0.0f);
    // Field 1 starts at 2, so the 1 read later must have been written by the walk.
    person->SetObjectData(1, 2);
    s32 written = -1;
    for (int i = 0; i < 2000 && c->walkPhase != kPhaseObjectTurn; ++i) {
        c->Update();
        written = person->GetObjectData(1);
    }
    EXPECT_EQ(c->walkPhase, kPhaseObjectTurn);
    EXPECT_NEAR(c->facing, kPi / 4.0f, kEps);
    EXPECT_EQ(written, 1);
    EXPECT_EQ(WalkToTheEnd(), 1);
    EXPECT_NEAR(c->facing, kPi / 4.0f, kEps) << "the snapped direction was written: no further turn";
}

TEST_F(RouteWalkTest, TheLastTurnIsToTheObjectsOwnDirectionThenTheRouteArrives)
{
    Route({{40, 40}, {40, 104}, {30, 114}});
    c->StartRoute(0.0f);
    // The walk is set by hand to its last phase, at the end of its segment. Direction 4 is facing
    // -pi / 2, so 135 degrees are left to turn from pi / 4.
    c->walkPhase = kPhaseObjectTurn;
    c->facing = kPi / 4.0f;
    c->positionX = 104.0f;
    c->routeSegment = 2;
    person->SetObjectData(1, 4);   // what the tree set the person to face
    c->Update();
    EXPECT_EQ(c->posture, postures::kRouteFinalTurn) << "turning while the facing differs from the direction";
    EXPECT_EQ(WalkToTheEnd(), 1);
    EXPECT_NEAR(c->facing, kinpose::FacingOfDirection(4), kEps);
    EXPECT_EQ(person->GetPosition()->second, 104);
}

TEST_F(RouteWalkTest, ARefusedArrivalPointAnswersZeroAndAsksForAResync)
{
    // The arrival point (40, 72) lies on tile (4, 2), which a blocking tile flag closes to people.
    Route({{40, 40}, {40, 72}, {40, 90}});
    // A tile is 16 units wide, and its first index comes from the second route coordinate: 72 / 16
    // gives 4 and 40 / 16 gives 2.
    rooms.SetTileFlags(TileLocation(4, 2, 1), 0x10);
    c->walkState = kArrived;
    c->positionY = 40.0f;
    c->positionX = 71.6f;
    c->resyncRequested = 0;
    EXPECT_EQ(c->StepRoute(), 0);
    EXPECT_EQ(c->resyncRequested, 1u);
    EXPECT_EQ(person->GetPosition()->second, 40) << "the person stays where it stood";

    // The refusal left the state at arrived, so once the tile is open the next call succeeds
    // without a new walk.
    rooms.SetTileFlags(TileLocation(4, 2, 1), 0);
    c->resyncRequested = 0;
    EXPECT_EQ(c->StepRoute(), 1);
    EXPECT_EQ(c->resyncRequested, 0u);
    EXPECT_EQ(person->GetPosition()->second, 72) << "the nearest route point is taken";
    c->walkState = kBlocked;
    EXPECT_EQ(c->StepRoute(), 0);
    c->walkState = kNotWalking;
    EXPECT_EQ(c->StepRoute(), 0);
}

TEST_F(RouteWalkTest, AtHighSpeedTurnsFinishInOneFrameAndHopsUseTheMiddleGait)
{
    c->SetAnimSpeedFactor(2.0f);
    c->facing = 0.0f;
    f32 left = 0.0f;
    EXPECT_TRUE(TurnInPlace(*c, 1.0f / 60.0f, 3.0f, &left));
    EXPECT_FLOAT_EQ(c->facing, 3.0f);

    // A first step of 10 units is a hop. It starts in gait A, whose speed is 0, and the second
    // update has passed on to gait B at 24.
    Route({{40, 40}, {40, 50}, {40, 80}});
    c->StartRoute(0.0f);
    ASSERT_EQ(c->walkPhase, kPhaseHop);
    c->Update();   // the hop's tracks start
    EXPECT_EQ(c->posture, postures::kRouteHop);
    c->Update();
    EXPECT_EQ(c->gait, kGaitHopB);
}

TEST_F(RouteWalkTest, ADefaultTurnOfPointTwoRadiansTurnsAtTheLeastRate)
{
    gEntries.erase(7);
    gEntries.erase(32);
    c->walkPhase = kPhaseFinalTurn;
    // The least rate is pi / 8 a second, at which 0.2 radians take about 0.51 s.
    PrepareTurnRate(*c, 0.2f);
    EXPECT_NEAR(c->turnRate, 0.3926991f, 1e-6f);
    EXPECT_EQ(c->turnStep, -1);
    EXPECT_NE(c->flags & kFlagTurnRateSet, 0u);
}

TEST_F(RouteWalkTest, ALoadedTurnAnimationSetsTheTurnsDuration)
{
    // Entry 7 (step -3 of set A): 60 frames at 60 a second: 59 / 60 s.
    c->walkPhase = kPhaseFinalTurn;
    PrepareTurnRate(*c, 0.9f);
    EXPECT_EQ(c->turnStep, -3);
    EXPECT_NEAR(c->turnRate, 0.9f / (59.0f / 60.0f), 1e-5f);
    // The test does not fix which of the two sets the person uses. 0.7 is the duration before the
    // animation is measured, so the table whose entry differs from it is the one just filled.
    const u32 table = (c->turnDurations[0][2] != 0.7f) ? 0 : 1;
    EXPECT_NEAR(c->turnDurations[table][2], 59.0f / 60.0f, 1e-6f);
    EXPECT_NEAR(c->turnDurations[table][8], 59.0f / 60.0f, 1e-6f) << "-k takes it too";
}

TEST_F(RouteWalkTest, ABodyTurnRunsItsThreePhasesAndReturnsToTheIdleOrTheRoute)
{
    c->facing = 0.0f;
    TurnBy(*c, 1.0f);
    EXPECT_EQ(c->walkPhase, kPhaseBodyTurn);
    EXPECT_NEAR(c->targetFacing, 1.0f, kEps);
    s32 seen = 0;
    for (int i = 0; i < 600 && c->walkPhase != 0; ++i) {
        c->Update();
        seen |= 1 << c->walkPhase;
    }
    EXPECT_EQ(c->walkPhase, 0);
    EXPECT_NE(seen & (1 << kPhaseBodyHold | 1 << kPhaseTurnBack), 0);
    EXPECT_FLOAT_EQ(c->targetFacing, kinpose::kNoFacing);

    Route({{40, 40}, {40, 200}, {40, 240}});
    c->StartRoute(0.0f);
    c->Update();
    TurnBy(*c, -1.0f);
    // The body-turn phases are numbered above the object turn, the last phase of a route. The loop
    // relies on that order to see that the body turn is over.
    for (int i = 0; i < 600 && c->walkPhase > kPhaseObjectTurn; ++i)
        c->Update();
    EXPECT_EQ(c->walkPhase, kPhaseWalk) << "back to the route";
    EXPECT_EQ(c->walkState, kWalking);
}

// A walk of 32 frames at 30 a second whose root travels 1.5 at frame 30.
class CalibrationTest : public RouteWalkTest {
protected:
    // Stores the same travel in one of two forms, a constant translation or a curve with a key per
    // frame. In both, the root's y at frame 30 equals the travel.
    ERAnim* RootWalk(u32 id, f32 travel, bool curve)
    {
        ERAnim* anim = made->Anim(id, 32, kBones);
        anim->framesPerSecond = 30.0f;
        if (!curve) {
            animtest::SetConstant(*anim, 0, EAnimNodeDataPos::kTranslation, {0.0f, travel, 0.0f});
            return anim;
        }
        const curvebuild::Format format{1, 0, 16};
        // The y axis gets travel * 32 / 30, which is 1.6 for a travel of 1.5 and so covers the
        // last key, 1.55 at frame 31.
        const curvebuild::Axis axes[3] = {{1.0f, 0.0f}, {travel * 32.0f / 30.0f, 0.0f}, {1.0f, 0.0f}};
        std::vector<curvebuild::VecKey> keys;
        for (u32 f = 0; f < 32; ++f)
            keys.push_back({s32(f), EVector3{0.0f, travel * f32(f) / 30.0f, 0.0f}});
        // One bit goes in first so that the curve does not start at offset 0. The track stores the
        // negated offset, and 0 negated would still be 0.
        anim->curveBits.AppendBits(0, 1);
        const u32 offset = curvebuild::AppendVecCurve(anim->curveBits, format, axes, keys);
        anim->boneTracks[0].words[EAnimNodeDataPos::kTranslation] = 0u - offset;
        return anim;
    }
};

TEST_F(CalibrationTest, AWalkWhoseRootTravelsOneAndAHalfCalibratesAtTwentyFour)
{
    for (bool curve : {false, true}) {
        const u32 id = curve ? 0xC001 : 0xC002;
        RootWalk(id, 1.5f, curve);
        gEntries[kEntryWalk] = id;
        // A set bit counts as measured, so the mask is cleared for both rounds. The speed goes
        // back to its default so that the second round cannot pass on the first one's result.
        c->calibratedMask = 0;
        c->walkSpeed = 19.84f;
        CalibrateGait(*c, kGaitWalk);
        EXPECT_NEAR(c->walkSpeed, 24.0f, 1e-3f) << (curve ? "curve" : "constant");
    }
    // A travel of 0.2 would make a walk of 3.2, so the default stays. The bit is set all the same,
    // and the gait is not measured again.
    RootWalk(0xC003, 0.2f, false);
    gEntries[kEntryWalk] = 0xC003;
    c->calibratedMask = 0;
    c->walkSpeed = 19.84f;
    CalibrateGait(*c, kGaitWalk);
    EXPECT_FLOAT_EQ(c->walkSpeed, 19.84f);
    EXPECT_NE(c->calibratedMask & 0x1, 0u) << "measured once";

    gEntries[kEntryRun] = 0xC004;   // not resident: tried again later
    CalibrateGait(*c, kGaitRun);
    EXPECT_EQ(c->calibratedMask & 0x2, 0u);
}

} // namespace routewalk_test
