// The carry and attention controller: the run rule, the look's reach, the head turn's share between the two
// bones and its speed, the reaction to a relationship level, the relationship balloon and reaction
// animation of a class, the look targets other persons set, and automatic carrying through a person's
// controller.
#include "animation_fixture.h"

#include <cmath>

#include "../support/recording_object.h"
#include "animation/carryattention.h"
#include "foundation/random.h"
#include "kin/kincarry.h"
#include "simulator/objects/objectdata.h"

namespace carryattention_test {

using namespace animationtest;

// About eight steps of a single-precision float near 1.2, the size of the largest bone angle
// below, so only rounding in the last digits passes.
constexpr f32 kEps = 1e-6f;

TEST(CarryRulesTest, ASelectedPersonRunsFromFourTilesAnotherFromFiveOnlyWithAutomaticCarrying)
{
    // Both limits belong to the running side: a selected person runs at exactly 4.0 and not at
    // 3.99, whatever the carrying switch says. Anyone else needs the switch as well as 5.0 tiles,
    // so 9.0 with the switch off is still a walk.
    const struct {
        bool selected, autoCarry;
        f32  distance;
        bool runs;
    } cases[] = {
        {true, false, 4.0f, true}, {true, false, 3.99f, false}, {true, true, 4.5f, true},
        {false, true, 5.0f, true}, {false, true, 4.99f, false}, {false, false, 9.0f, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(carry::ShouldRun(k.selected, k.autoCarry, k.distance), k.runs)
            << k.selected << " " << k.autoCarry << " " << k.distance;
    CarryController controller;
    // The switch is static and so shared by every controller. It is left at 0 further down, which
    // is the value the tests after this one find.
    CarryController::SetAutoCarry(1);
    EXPECT_TRUE(controller.ShouldRun(5.0f));
    CarryController::SetAutoCarry(0);
    EXPECT_FALSE(controller.ShouldRun(5.0f));
    // Four tiles is too near for the unselected rule and the switch is off, so a true result here
    // can only come from the selected flag.
    controller.SetSelected(1);
    EXPECT_TRUE(controller.ShouldRun(4.0f));
    controller.SetSelected(0);
    EXPECT_EQ(controller.flags & CarryController::kSelected, 0u);
}

TEST(CarryRulesTest, ATargetWithinOneHundredAndTenDegreesAndFifteenTilesIsInReach)
{
    // The two limits differ at their edge. The angle is inclusive on both sides: 110 degrees is
    // 1.9198622 radians and is reached, while 1.9198625, a few float steps on, is not. The
    // distance is exclusive: 15.0 is out and 14.99 is in.
    const struct {
        f32  distance, angle;
        bool reached;
    } cases[] = {
        {3.0f, 1.9198622f, true}, {3.0f, -1.9198622f, true}, {3.0f, 1.9198625f, false}, {3.0f, -2.0f, false},
        {15.0f, 0.0f, false}, {14.99f, 0.0f, true},
    };
    for (const auto& k : cases)
        EXPECT_EQ(carry::InReach(k.distance, k.angle), k.reached) << k.distance << " " << k.angle;
}

TEST(CarryRulesTest, TheHeadAngleIsSharedBetweenTheTwoBones)
{
    // A turn to a target fills bone A first, up to 1.2217305 (70 degrees), and gives bone B the
    // rest: 1.5 - 1.2217305 = 0.2782695. A glance works the other way round and fills bone B
    // first, up to 0.87266463 (50 degrees): 1.0 leaves 0.12733537 for bone A, and -0.3 fits in
    // bone B alone. The sign of the angle carries over to both shares.
    const struct {
        bool glance;
        f32  angle, boneA, boneB;
    } cases[] = {
        {false, -1.4f, -1.2217305f, -0.1782695f}, {false, 1.5f, 1.2217305f, 0.2782695f},
        {false, 0.5f, 0.5f, 0.0f}, {true, 1.0f, 0.12733537f, 0.87266463f}, {true, -0.3f, 0.0f, -0.3f},
    };
    for (const auto& k : cases) {
        const carry::BoneTurn turn = k.glance ? carry::GlanceTurn(k.angle) : carry::TargetTurn(k.angle);
        EXPECT_NEAR(turn.boneA, k.boneA, kEps) << k.glance << " " << k.angle;
        EXPECT_NEAR(turn.boneB, k.boneB, kEps) << k.glance << " " << k.angle;
    }
}

TEST(CarryRulesTest, TheHeadMovesPiTimesTheFrameAndBothFactorsAndStopsOnTheTarget)
{
    // One frame of 1/60 second allows pi / 60 = 0.05235988 radians, times both factors, so 2.0 and
    // 0.5 cancel out and a zero in either one holds the head still. From 0.99 only 0.01 is left,
    // less than a full step, and the result is the target itself and not 1.042.
    const struct {
        f32 current, target, factorA, factorB, next;
    } cases[] = {
        {0.0f, 1.0f, 1.0f, 1.0f, 0.05235988f}, {0.0f, -1.0f, 1.0f, 1.0f, -0.05235988f},
        {0.0f, 1.0f, 0.0f, 1.0f, 0.0f}, {0.0f, 1.0f, 1.0f, 0.0f, 0.0f}, {0.99f, 1.0f, 1.0f, 1.0f, 1.0f},
        {0.0f, 1.0f, 2.0f, 0.5f, 0.05235988f},
    };
    for (const auto& k : cases)
        EXPECT_NEAR(carry::StepAngle(k.current, k.target, 1.0f / 60.0f, k.factorA, k.factorB), k.next, kEps)
            << k.current << " -> " << k.target << " factors " << k.factorA << " " << k.factorB;
}

TEST(CarryRulesTest, TheReactionToARelationshipLevel)
{
    // Levels 2 and 3 give a balloon, levels 5 to 7 an animation. Being desperate turns that
    // animation back into a balloon and wins over walkingOrIdle, as the level 7 row shows. Walking
    // or idling alone makes level 6 the turning kind. Levels 1 and 8, on either side of the range,
    // give nothing.
    const struct {
        s32  level;
        bool desperate, walkingOrIdle;
        s32  reaction;
    } cases[] = {
        {1, false, false, carry::kNone}, {2, false, false, carry::kBalloon}, {3, false, true, carry::kBalloon},
        {5, false, false, carry::kAnimation}, {5, true, false, carry::kBalloon}, {6, false, true, carry::kAnimationTurn},
        {6, false, false, carry::kAnimation}, {7, true, true, carry::kBalloon}, {8, false, true, carry::kNone},
    };
    for (const auto& k : cases)
        EXPECT_EQ(carry::ReactionFor(k.level, k.desperate, k.walkingOrIdle), k.reaction) << "level " << k.level;
    // The position in this array is the class. The indices follow no order, so they have to be
    // compared one by one.
    const u32 animations[8] = {0x135, 0x137, 0x138, 0x13A, 0x134, 0x139, 0x133, 0x136};
    for (s32 cls = 0; cls < 8; ++cls)
        EXPECT_EQ(carry::ReactionAnimationIndex(cls), animations[cls]) << "class " << cls;
    // Class 8 is the first past the end, and it answers 0 instead of reading beyond the eight
    // entries.
    EXPECT_EQ(carry::ReactionAnimationIndex(8), 0u);
}

// The world hooks below are lambdas without captures, so what they record and what they answer has
// to live at namespace scope.
std::vector<s32> gBalloons;
WorldObjectImpl* gSelected[2] = {};
// SetUp resets the balloons and the selections but not this level, so a case that depends on it
// sets it first.
s32              gLevel = -1;

class CarryControllerTest : public PersonAnimationTest {
protected:
    void SetUp() override
    {
        // The base goes first because it makes the person and the controller `c` that the rest of
        // this method uses.
        PersonAnimationTest::SetUp();
        gBalloons.clear();
        CarryWorld world;
        world.showBalloon = [](Person*, s32 icon) { gBalloons.push_back(icon); };
        world.selection = [](s32 player) { return gSelected[player]; };
        // Only class 6 has a level and the other classes answer -1, so a glance that reacts must
        // have chosen class 6.
        world.relationshipLevel = [](Person*, WorldObject*, s32 cls) { return cls == 6 ? gLevel : -1; };
        gSelected[0] = gSelected[1] = nullptr;
        InstallCarryWorld(world);
        carried = dynamic_cast<CarryController*>(c->GetCarry());
        ASSERT_NE(carried, nullptr) << "the installed maker gives the controller its carry controller";
    }
    void TearDown() override
    {
        // The carry mode is static and outlives the controller. Clearing it here also covers a
        // case that left early on a failed ASSERT.
        KinAnimController::SetCarryMode(0);
        // An empty world takes the test's hooks out again before the persons go.
        InstallCarryWorld({});
        PersonAnimationTest::TearDown();
    }
    CarryController* carried = nullptr;
};

TEST_F(CarryControllerTest, AttachTakesTheControllersBonesAndAGlanceTimerWithinFiveSeconds)
{
    EXPECT_EQ(carried->controller, c);
    EXPECT_EQ(carried->player, Player());
    EXPECT_EQ(carried->boneA, c->boneIndex[1]);
    EXPECT_EQ(carried->boneB, c->boneIndex[3]);
    // An idle glance needs the timer to reach five seconds, so a start below that means a new
    // controller has to wait for its first one.
    EXPECT_GE(carried->glanceTimer, 0.0f);
    EXPECT_LT(carried->glanceTimer, 5.0f);
    // No relationship class has been chosen yet; 0 could not say this, being a class of its own.
    EXPECT_EQ(carried->relationshipClass, -1);
}

TEST_F(CarryControllerTest, ClassThreeShowsIconNineHundredSixAndAskedForItsReactionAnimation)
{
    carried->ShowBalloon(3);
    // Comparing the whole list also proves that the hook was called exactly once.
    EXPECT_EQ(gBalloons, std::vector<s32>{906});
    EXPECT_EQ(carry::ReactionAnimationIndex(3), 0x13Au);
}

TEST_F(CarryControllerTest, LookTargetsFromOtherPersonsThroughTheAnimationController)
{
    RecordingObject other;
    // Another person sets the target, so the controller takes it with the balloon reaction and
    // remembers in a flag that it came from outside.
    EXPECT_TRUE(c->SetLookTarget(&other));
    EXPECT_EQ(c->GetLookTarget(), &other);
    EXPECT_EQ(carried->reactionKind, carry::kBalloon);
    EXPECT_NE(carried->flags & CarryController::kTargetFromOther, 0u);
    RecordingObject third;
    EXPECT_FALSE(c->SetLookTarget(&third)) << "one target at a time";
    // Only the object that is the present target can be released, so a refused caller cannot end
    // someone else's look.
    EXPECT_FALSE(c->ReleaseLookTarget(&third));
    // Releasing only sets a flag. The target goes with the clear that follows, and that has to
    // happen while `other`, a local object, still exists.
    EXPECT_TRUE(c->ReleaseLookTarget(&other));
    EXPECT_NE(carried->flags & CarryController::kTargetReleased, 0u);
    EXPECT_TRUE(c->ClearLookTarget(&other));
    EXPECT_EQ(c->GetLookTarget(), nullptr);
    EXPECT_NE(carried->flags & CarryController::kStopTurn, 0u) << "the head turn is asked to stop";
}

TEST_F(CarryControllerTest, AutomaticCarryingPicksItsPropAndStopsWhenSwitchedOff)
{
    // With 0x1F5AFFFD attached the pose takes index 11 and flag 0x400.
    c->saved.models.push_back({carry::kPropB, 1, nullptr});
    KinAnimController::SetCarryMode(1);
    carried->UpdateCarry();
    // Both bits are masked out and compared together, so the pose without the second prop would
    // fail too.
    EXPECT_EQ(carried->flags & (CarryController::kCarryPose | CarryController::kSecondProp),
              CarryController::kCarryPose | CarryController::kSecondProp);
    KinAnimController::SetCarryMode(0);
    carried->UpdateCarry();
    EXPECT_EQ(carried->flags & (CarryController::kCarryPose | CarryController::kSecondProp), 0u);
    EXPECT_EQ(c->FindModel(carry::kPropB), -1) << "the pose's prop is detached";

    // With neither prop attached, the low bit of the next random number picks.
    for (u32 seed : {1u, 2u, 3u, 4u}) {
        // The seed is set twice: once to look at the number, once more so that UpdateCarry draws
        // the same one. This relies on the prop choice being its first draw after the seeding.
        Random::SetSeed(seed);
        const bool first = (Random::Next() & 1) != 0;
        Random::SetSeed(seed);
        KinAnimController::SetCarryMode(1);
        carried->UpdateCarry();
        EXPECT_NE(carried->flags & CarryController::kCarryPose, 0u);
        // An odd number picks the first prop and leaves kSecondProp clear; an even one sets it.
        EXPECT_EQ((carried->flags & CarryController::kSecondProp) != 0, !first) << "seed " << seed;
        // Switching off detaches the prop. Were it left on, the next seed would find a prop
        // attached and the random number would no longer decide.
        KinAnimController::SetCarryMode(0);
        carried->UpdateCarry();
    }
}

TEST_F(CarryControllerTest, APlayingMainAnimationKeepsThePoseOff)
{
    Frame frame(1, 0);
    // The frame and node start the walk animation as the main one, and the primitive yields
    // because it is still playing.
    ASSERT_EQ(Animate({.index = 1}, frame.get()), animate::kYield);
    KinAnimController::SetCarryMode(1);
    carried->UpdateCarry();
    EXPECT_EQ(carried->flags & CarryController::kCarryPose, 0u) << "the current track carries flag 0x10";
}

TEST_F(CarryControllerTest, TheHeadTurnCallbackTurnsBothBonesAndEndsOnAStopAtTheTarget)
{
    carried->targetAngle = -1.4f;
    // The head already stands at its target, so the callback has no step to make and the expected
    // shares do not depend on the frame time.
    carried->headAngle = -1.4f;
    carried->reactionKind = carry::kBalloon;
    carried->flags |= CarryController::kHeadTurn | CarryController::kInstallCallback;
    // This call uses up the install request, which is why the flag is clear on the next line.
    carried->UpdatePoseCallback();
    EXPECT_EQ(carried->flags & CarryController::kInstallCallback, 0u);
    std::vector<EAnimSample> samples(Player()->GetBoneCount());
    // With all bones at their bind pose, a turn measured afterwards is the callback's work.
    for (EAnimSample& s : samples)
        EAnimSample::SetBind(s);
    // Called directly with hand-made samples, so no animation has to be evaluated first.
    CarryController::TargetCallback(carried, nullptr, nullptr, nullptr, samples.data(), Player());
    // A turn by a about z is stored as z = sin(a/2) and w = cos(a/2), so twice the arctangent
    // gives a back: -0.5736 and 0.8192 give -1.2217 radians.
    auto turnOf = [](const EAnimSample& s) { return 2.0f * std::atan2(s.rotation.z, s.rotation.w); };
    EXPECT_NEAR(turnOf(samples[carried->boneA]), -1.2217305f, 1e-5f);
    EXPECT_NEAR(turnOf(samples[carried->boneB]), -0.1782695f, 1e-5f);
    // Reaching the target does not end the turn by itself; the head is held there until a stop is
    // asked for.
    EXPECT_NE(carried->flags & CarryController::kHeadTurn, 0u);
    carried->flags |= CarryController::kStopTurn;
    CarryController::TargetCallback(carried, nullptr, nullptr, nullptr, samples.data(), Player());
    EXPECT_EQ(carried->flags & CarryController::kHeadTurn, 0u) << "at the target with a stop asked for";
    // The callback only drops kHeadTurn. The stop request stays set until this update takes the
    // callback away.
    carried->UpdatePoseCallback();
    EXPECT_EQ(carried->flags & CarryController::kStopTurn, 0u) << "the callback is removed";
}

// Two selected persons in front, 10 and 12 tiles away: the glance goes to the nearer, which is told it is
// looked at, and the relationship's level picks the reaction (levels 2 and 3: the class's balloon).
TEST_F(CarryControllerTest, AGlanceGoesToTheNearerSelectedPersonAndReactsByTheRelationshipsLevel)
{
    Person* farther = MakePerson(3);
    Person* nearer = MakePerson(2);
    ASSERT_TRUE(farther && nearer);
    *nearer->GetPosition() = {40, 40 + 10 * 16};
    *farther->GetPosition() = {40, 40 + 12 * 16};
    // The farther person sits in the first slot, so simply taking the first selection would fail
    // the case.
    gSelected[0] = farther;
    gSelected[1] = nearer;
    // The person stands at 40, 40 and a tile is 16 units, so the nearer one, 160 units on, is 10
    // tiles away and within the reach of 15.
    c->positionX = c->positionY = 40.0f;
    c->carry.speed = c->carry.animSpeedFactor = 1.0f;
    persons[0]->SetObjectData(ObjectData::kFieldDirection, 2);   // facing angle 0: along the second coordinate
    Frame frame(1, 0);
    ASSERT_EQ(Animate({.index = 1}, frame.get()), animate::kYield) << "a current animation to look over";
    ASSERT_EQ(c->facing, 0.0f);

    const struct {
        s32  level;
        bool looks;
        s32  reaction;
    } cases[] = {{1, false, carry::kNone}, {3, true, carry::kBalloon}, {8, false, carry::kNone}};
    for (const auto& k : cases) {
        gLevel = k.level;
        gBalloons.clear();
        // Each row starts clean on both sides: this ends the person's own look, and the Reset
        // below drops the one the nearer person got in the row before.
        carried->StopLook();
        auto* other = dynamic_cast<CarryController*>(dynamic_cast<KinAnimController*>(nearer->GetAnimController())->GetCarry());
        ASSERT_NE(other, nullptr);
        other->Reset();
        carried->glanceTimer = 5.5f;
        carried->IdleGlance(0);
        // The timer starts again at every level, also when the glance finds nobody worth a look.
        EXPECT_EQ(carried->glanceTimer, 0.0f) << "level " << k.level;
        EXPECT_EQ(carried->target, k.looks ? static_cast<WorldObject*>(nearer) : nullptr) << "level " << k.level;
        EXPECT_EQ(carried->reactionKind, k.reaction) << "level " << k.level;
        // A look is mutual: the nearer person's controller gets this person as its target, but
        // only when the glance really happens.
        EXPECT_EQ(other->target, k.looks ? static_cast<WorldObject*>(persons[0]) : nullptr) << "level " << k.level;
        EXPECT_EQ(gBalloons, k.looks ? std::vector<s32>{909} : std::vector<s32>{}) << "class 6's balloon";
        if (k.looks) {
            EXPECT_NEAR(carried->targetAngle, 0.0f, 1e-6f) << "straight ahead";
        }
    }
    carried->glanceTimer = 4.9f;
    carried->StopLook();
    carried->IdleGlance(0);
    EXPECT_EQ(carried->target, nullptr) << "not before five seconds";
}

} // namespace carryattention_test
