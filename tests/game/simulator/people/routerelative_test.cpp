// kGotoRelative's goals from its location and facing codes, and kReach's checks of the object or container
// slot to reach.
#include "kin_double.h"
#include <gtest/gtest.h>

#include "kinanim_double.h"
#include "route_fixture.h"

namespace routerelative_test {

using namespace routetest;

constexpr s16 kGotoRelative = 27;
constexpr s16 kReach = 47;

// Both halves pass through u8 so that a negative low byte cannot sign-extend over the high one:
// Word(0, -2) gives 0x00FE, not 0xFFFE.
constexpr s16 Word(s8 high, s8 low) { return s16(u16((u8(high) << 8) | u8(low))); }

class GotoRelativeTest : public RouteFixture {
protected:
    void SetUp() override
    {
        RouteFixture::SetUp();
        person = MakePerson(1, {40, 40});
        target = MakeObject(3, {40, 120});
        ASSERT_TRUE(person && target);
        Top()->SetStackObject(target->GetObjectId());
    }
    StackFrame* Top() { return person->GetTopFrame(); }
    // Clears the route stack and the frame's state first, so that a call makes a new request
    // instead of continuing the last one. The location goes into the high byte of word 1, the
    // facing into its low byte, and the flags into the high byte of word 3.
    s32 Goto(s8 location, s8 facing, u8 flags = 0)
    {
        person->GetRouteStack().clear();
        Top()->SetPrimitiveState(0);
        const s16 operands[4] = {0, Word(location, facing), 0, Word(s8(flags), 0)};
        return RunPrimitive(person, kGotoRelative, operands);
    }

    RoutingPerson* person = nullptr;
    Scripted*      target = nullptr;
};

TEST_F(GotoRelativeTest, LocationCodesGiveTheSidesAndDistances)
{
    struct Case {
        s8 location;
        u32 sides;
        s32 maximum;
    };
    // An even code n sets the single bit 1 << n, so 6 gives 0x40. An odd code sets the bits of its
    // two even neighbours: 3 gives 0x04 | 0x10 = 0x14, and 7 wraps round to 0x40 | 0x01 = 0x41.
    // Codes -1, 9 and -5 allow all four sides and double the maximum distance, while -2 names no
    // side and keeps 16.
    const Case cases[] = {
        {0, 0x01, 16}, {2, 0x04, 16}, {6, 0x40, 16}, {1, 0x05, 16}, {3, 0x14, 16}, {5, 0x50, 16}, {7, 0x41, 16},
        {-1, 0x55, 32}, {9, 0x55, 32}, {-5, 0x55, 32}, {-2, 0x00, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Goto(c.location, -2), 2) << int(c.location);
        ASSERT_EQ(person->GetRouteStackSize(), 1) << int(c.location);
        const RoutingSlot& goal = person->GetCurrentRoute()->goal;
        EXPECT_EQ(goal.flags & 0xFF, c.sides) << int(c.location);
        EXPECT_EQ(goal.minDistance, 16) << int(c.location);
        EXPECT_EQ(goal.maxDistance, c.maximum) << int(c.location);
        EXPECT_EQ(goal.optimalDistance, 16) << int(c.location);
        EXPECT_EQ(goal.standWeight, 1) << int(c.location);
        EXPECT_EQ(goal.facingMode, -2) << int(c.location);
    }
}

TEST_F(GotoRelativeTest, FacingAndFlags)
{
    struct Case {
        s8 facing;
        u8 flags;
        s32 goalFacing;
        u32 goalFlags;
    };
    // Facing -1 is stored as -3 and the others unchanged. Bit 0x4000 is set unless flag 0x2 is
    // given, and flag 0x4 adds 0x8000, so 0x6 leaves 0x8000 alone.
    const Case cases[] = {
        {-1, 0, -3, 0x4000}, {-2, 0x2, -2, 0}, {0, 0x4, 0, 0x4000 | 0x8000}, {7, 0x6, 7, 0x8000},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Goto(4, c.facing, c.flags), 2) << int(c.facing);
        ASSERT_EQ(person->GetRouteStackSize(), 1);
        EXPECT_EQ(person->GetCurrentRoute()->goal.facingMode, c.goalFacing) << int(c.facing);
        EXPECT_EQ(person->GetCurrentRoute()->goal.flags & ~0xFFu, c.goalFlags) << int(c.facing);
    }
    // Facings outside -2 to 7 are refused before a request is made. That includes -3, although it
    // is the value stored for -1.
    for (s8 facing : {8, -3, 100}) {
        EXPECT_EQ(Goto(4, facing), 0) << int(facing);
        EXPECT_EQ(person->GetRouteStackSize(), 0) << "no request";
    }
}

TEST_F(GotoRelativeTest, ThePersonItselfAsTargetAnswersTrueAtOnce)
{
    Top()->SetStackObject(person->GetObjectId());
    // The immediate answer needs object data 17 at 0; with another value a request is made even to
    // the person itself.
    person->SetObjectData(17, 0);
    EXPECT_EQ(Goto(4, -2), 1);
    EXPECT_EQ(person->GetRouteStackSize(), 0);
}

TEST_F(GotoRelativeTest, ARunningRequestContinuesAndANotReadyCharacterAnswersFalse)
{
    EXPECT_EQ(Goto(4, -2), 2);
    ASSERT_EQ(Top()->GetPrimitiveState(), 3u);
    AnimDouble(person)->walkSteps = {2};
    const s16 other[4] = {0, Word(9, 100), 0, 0};   // ignored while the request runs
    // Facing 100 would be refused in a new request, so the answer 2 shows that the operands are
    // not read again in state 3.
    EXPECT_EQ(RunPrimitive(person, kGotoRelative, other), 2);
    EXPECT_EQ(person->GetRouteStackSize(), 1);
    EXPECT_EQ(AnimDouble(person)->CountCalls(14), 1u) << "one walk step";

    KinDoubleOf(person->GetKin())->ready = false;
    EXPECT_EQ(RunPrimitive(person, kGotoRelative, other), 0);
}

// ---- kReach -------------------------------------------------------------------------------------------------

TEST_F(GotoRelativeTest, ReachChecksTheObjectOrTheSlot)
{
    Scripted* shelf = MakeObject(4, {80, 80});
    ASSERT_NE(shelf, nullptr);
    shelf->AddSlot(0);
    shelf->AddSlot(0);   // two container slots
    person->GetStack().Pop();
    // The new frame carries two arguments. In mode 1 the index operand picks an argument, and that
    // argument's value is the slot number.
    PushFrame(person, target->GetObjectId(), {1, 5}, 0, source);
    auto reach = [this](s16 mode, s16 answer, s16 index = 0) {
        const s16 operands[4] = {mode, answer, index, 0};
        return RunPrimitive(person, kReach, operands);
    };

    EXPECT_EQ(reach(0, 0), 1) << "on the floor";
    EXPECT_EQ(reach(0, 1), 0) << "a successful check answers false with word 1 set";
    EXPECT_EQ(reach(2, 0), 1) << "nothing to reach";
    EXPECT_EQ(reach(3, 0), 0) << "unknown mode";
    // Object data 26 names the container and 14 the slot in it, counted from 0, so with two slots
    // 1 passes and 2 does not.
    target->SetObjectData(26, shelf->GetObjectId());   // held by the shelf
    target->SetObjectData(14, 1);
    EXPECT_EQ(reach(0, 0), 1) << "in slot 1 of two";
    target->SetObjectData(14, 2);
    EXPECT_EQ(reach(0, 0), 0) << "in a slot the shelf does not have";

    Top()->SetStackObject(shelf->GetObjectId());
    EXPECT_EQ(reach(1, 0, 0), 1) << "slot 1 of two";
    EXPECT_EQ(reach(1, 0, 1), 0) << "slot 5 of two";
    EXPECT_EQ(reach(1, 0, 2), -1000 - 8) << "the index equal to the argument count";
    EXPECT_EQ(reach(1, 0, -1), -1000 - 8);

    Top()->SetStackObject(99);
    EXPECT_EQ(reach(0, 0), 0) << "no object";
    EXPECT_EQ(reach(1, 0, 0), 0) << "no container";
}

} // namespace routerelative_test
