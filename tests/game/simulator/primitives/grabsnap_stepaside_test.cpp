// A snap that a person in the way refuses: the snapping person asks that person to step aside, with the
// priority of its own running action, when the snap's word 2 has flag 0x02, and reports the answer in its
// data fields 52 and 54.
#include <gtest/gtest.h>

#include "../people/route_fixture.h"

namespace grabsnap_stepaside_test {

using namespace routetest;

constexpr s16 kSnap = 46;
constexpr s16 kSnapInFront = 2;
constexpr u16 kAskToStepAside = 0x02;
constexpr s32 kFieldSnapOutcome = 52;
constexpr s32 kFieldSnapBlocker = 54;

FinePoint Centre(s32 x, s32 y) { return {(y << 4) | 8, (x << 4) | 8}; }

class SnapStepAsideTest : public RouteFixture {
protected:
    void SetUp() override
    {
        RouteFixture::SetUp();
        me = MakePerson(1, Centre(10, 10));
        blocker = MakePerson(2, Centre(11, 10));
        Scripted* owner = MakeObject(3, Centre(12, 10));
        ASSERT_TRUE(me && blocker && owner);
        owner->SetObjectData(ObjectData::kFieldDirection, 6);   // its front is (11, 10), where the blocker stands
        me->GetTopFrame()->SetStackObject(3);
    }
    s32 SnapInFront(u16 flags)
    {
        me->SetObjectData(kFieldSnapOutcome, 9);
        me->SetObjectData(kFieldSnapBlocker, 9);
        const s16 operands[4] = {0, kSnapInFront, s16(flags), 0};
        return RunPrimitive(me, kSnap, operands);
    }
    // The priority of the blocker's queued step-aside action, or -1 when it has none.
    s32 StepAsidePriority()
    {
        ActionQueue& queue = blocker->GetActionQueue();
        for (s32 i = 0; i < queue.Count(); ++i)
            if (const Action* action = queue.GetEntry(i); action && action->interaction == kStepAside)
                return action->priority;
        return -1;
    }

    RoutingPerson* me = nullptr;
    RoutingPerson* blocker = nullptr;
};

TEST_F(SnapStepAsideTest, APersonInTheWayIsAskedToStepAsideOnlyWithFlag0x02)
{
    EXPECT_EQ(SnapInFront(0), 0);
    EXPECT_EQ(me->GetObjectData(kFieldSnapOutcome), 0);
    EXPECT_EQ(me->GetObjectData(kFieldSnapBlocker), 2);
    EXPECT_FALSE(blocker->HasStepAsideQueued());

    EXPECT_EQ(SnapInFront(kAskToStepAside), 0) << "the snap itself still fails";
    EXPECT_EQ(me->GetObjectData(kFieldSnapOutcome), 1);
    EXPECT_EQ(me->GetObjectData(kFieldSnapBlocker), 2);
    EXPECT_EQ(StepAsidePriority(), 0) << "I run nothing: the shared empty action's priority";
    EXPECT_EQ(me->GetPosition()->second, Centre(10, 10).second) << "not moved";

    EXPECT_EQ(SnapInFront(kAskToStepAside), 0);
    EXPECT_EQ(me->GetObjectData(kFieldSnapOutcome), 0) << "a person already stepping aside does not agree again";
    EXPECT_EQ(me->GetObjectData(kFieldSnapBlocker), 2);
}

TEST_F(SnapStepAsideTest, TheStepAsideTakesThePriorityOfMyRunningAction)
{
    ASSERT_TRUE(me->RunFoundAction(Action(me, blocker, kOtherInteraction, 40)));
    EXPECT_EQ(SnapInFront(kAskToStepAside), 0);
    EXPECT_EQ(me->GetObjectData(kFieldSnapOutcome), 1);
    EXPECT_EQ(StepAsidePriority(), 40);
}

TEST_F(SnapStepAsideTest, AnObjectInTheWayThatIsNoPersonIsNotAsked)
{
    blocker->RemoveFromWorld();
    Scripted* crate = MakeObject(4, Centre(11, 10));
    ASSERT_NE(crate, nullptr);
    crate->SetObjectData(8, s16(crate->GetObjectData(8) & ~0x10));   // people may not overlap it: it is in the way
    EXPECT_EQ(SnapInFront(kAskToStepAside), 0);
    EXPECT_EQ(me->GetObjectData(kFieldSnapOutcome), 0);
    EXPECT_EQ(me->GetObjectData(kFieldSnapBlocker), 4);
    EXPECT_TRUE(Markers().empty());
}

} // namespace grabsnap_stepaside_test
