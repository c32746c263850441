// The motion integrator: damping, acceleration and the speed limit, and the two ways a step lands on its
// target. The frame time is set by each test.
#include <gtest/gtest.h>

#include "e_system.h"
#include "foundation/physicsmove.h"

namespace physicsmove_test {

class PhysicsMoveTest : public testing::Test {
protected:
    void SetUp() override
    {
        savedFrameTime = ESystem::sFrameTime;
        // The frame time is a static shared with all other code, so it is saved first and put back
        // in TearDown. At 0.1, a speed of 10 moves the body by 1 in a step.
        ESystem::sFrameTime = 0.1f;
        body.Clear();
        // The limit is set after Clear and is high enough not to act, except where a case lowers
        // it.
        body.maxSpeed = 100.0f;
    }
    void TearDown() override { ESystem::sFrameTime = savedFrameTime; }

    static void Set(f32* v, f32 x, f32 y, f32 z)
    {
        v[0] = x;
        v[1] = y;
        v[2] = z;
    }
    void ExpectPosition(f32 x, f32 y, f32 z) const
    {
        EXPECT_FLOAT_EQ(body.position[0], x);
        EXPECT_FLOAT_EQ(body.position[1], y);
        EXPECT_FLOAT_EQ(body.position[2], z);
    }

    f32        savedFrameTime = 0.0f;
    MotionBody body;
};

TEST_F(PhysicsMoveTest, ABodyAtRestStaysAndAnswersZero)
{
    Set(body.position, 2.0f, 3.0f, 4.0f);
    EXPECT_EQ(PhysicsMove(body, nullptr), 0u);
    ExpectPosition(2.0f, 3.0f, 4.0f);

    const f32 farTarget[3] = {10.0f, 0.0f, 0.0f};
    EXPECT_EQ(PhysicsMove(body, farTarget), 0u) << "a target alone does not move the body";
    ExpectPosition(2.0f, 3.0f, 4.0f);
}

TEST_F(PhysicsMoveTest, DampingThenAccelerationMakeTheVelocityOfTheStep)
{
    // Damping scales the old velocity once per step: 10 * 0.5 = 5. Acceleration then adds 20 * 0.1
    // = 2 undamped; in the other order y would be 1. The position moves by the new velocity, 5 *
    // 0.1 and 2 * 0.1.
    Set(body.velocity, 10.0f, 0.0f, 0.0f);
    Set(body.acceleration, 0.0f, 20.0f, 0.0f);
    body.damping = 0.5f;
    EXPECT_EQ(PhysicsMove(body, nullptr), 0u);
    EXPECT_FLOAT_EQ(body.velocity[0], 5.0f);
    EXPECT_FLOAT_EQ(body.velocity[1], 2.0f);
    ExpectPosition(0.5f, 0.2f, 0.0f);
}

TEST_F(PhysicsMoveTest, TheVelocityIsClampedToTheMaximumSpeedBeforeTheStep)
{
    Set(body.velocity, 30.0f, 40.0f, 0.0f);   // speed 50
    // Speed 50 against a limit of 5 scales the whole vector by 0.1, so the direction is kept.
    // Clamping each axis alone would give 5 and 5.
    body.maxSpeed = 5.0f;
    EXPECT_EQ(PhysicsMove(body, nullptr), 0u);
    EXPECT_FLOAT_EQ(body.velocity[0], 3.0f);
    EXPECT_FLOAT_EQ(body.velocity[1], 4.0f);
    ExpectPosition(0.3f, 0.4f, 0.0f);
}

TEST_F(PhysicsMoveTest, AStepPassingWithinATenthOfTheTargetLandsOnIt)
{
    struct Case {
        f32 offLine;     // distance of the target from the step's line
        u32 landed;
    };
    // A step of length 1 along x from the origin; the target sits halfway along it.
    const Case cases[] = {{0.0f, 1}, {0.05f, 1}, {0.099f, 1}, {0.2f, 0}};
    for (const Case& c : cases) {
        body.Clear();
        body.maxSpeed = 100.0f;
        Set(body.velocity, 10.0f, 0.0f, 0.0f);
        const f32 target[3] = {0.5f, c.offLine, 0.0f};
        EXPECT_EQ(PhysicsMove(body, target), c.landed) << "off the line by " << c.offLine;
        if (c.landed)
            ExpectPosition(0.5f, c.offLine, 0.0f);
        else
            ExpectPosition(1.0f, 0.0f, 0.0f);
    }
}

TEST_F(PhysicsMoveTest, AStepEndingWithinATenthOfTheTargetLandsOnIt)
{
    struct Case {
        f32 targetX;
        u32 landed;
        f32 endX;
    };
    // A step of 0.1 along x; the target lies beyond the step's end, so the step does not pass it.
    const Case cases[] = {{0.15f, 1, 0.15f}, {0.19f, 1, 0.19f}, {0.21f, 0, 0.1f}};
    for (const Case& c : cases) {
        // The body is reused for each row, so Clear must bring the position back to the origin
        // before the next step.
        body.Clear();
        body.maxSpeed = 100.0f;
        Set(body.velocity, 1.0f, 0.0f, 0.0f);
        const f32 target[3] = {c.targetX, 0.0f, 0.0f};
        EXPECT_EQ(PhysicsMove(body, target), c.landed) << "target at " << c.targetX;
        ExpectPosition(c.endX, 0.0f, 0.0f);
    }
}

TEST_F(PhysicsMoveTest, GravitateAcceleratesTowardTheTargetWithThePullStrength)
{
    // The target is 5 away, so its direction is (0.6, 0.8) and a pull of 10 gives (6, 8). One
    // frame turns that into velocity (0.6, 0.8) and a move of (0.06, 0.08).
    body.pull = 10.0f;
    const f32 target[3] = {3.0f, 4.0f, 0.0f};
    EXPECT_EQ(PhysicsGravitate(body, target), 0u);
    EXPECT_FLOAT_EQ(body.acceleration[0], 6.0f);
    EXPECT_FLOAT_EQ(body.acceleration[1], 8.0f);
    EXPECT_FLOAT_EQ(body.acceleration[2], 0.0f);
    EXPECT_FLOAT_EQ(body.velocity[0], 0.6f) << "the move takes the new acceleration";
    ExpectPosition(0.06f, 0.08f, 0.0f);
}

TEST_F(PhysicsMoveTest, ABodyOnItsTargetWithNoPullLandsAtOnce)
{
    // The distance to the target is zero, so there is no direction to normalize; the acceleration
    // must come out as exact zeros and not as the result of dividing by zero.
    Set(body.position, 1.0f, 2.0f, 3.0f);
    Set(body.acceleration, 5.0f, 5.0f, 5.0f);   // replaced by the zero pull
    const f32 target[3] = {1.0f, 2.0f, 3.0f};
    EXPECT_EQ(PhysicsGravitate(body, target), 1u);
    EXPECT_EQ(body.acceleration[0], 0.0f);
    EXPECT_EQ(body.acceleration[1], 0.0f);
    EXPECT_EQ(body.acceleration[2], 0.0f);
    ExpectPosition(1.0f, 2.0f, 3.0f);
}

} // namespace physicsmove_test
