// Stepping aside: the step-aside marker, its goal and the queued step-aside action, for a person that makes
// room (`StepAside`) and for one asked to leave another's route (`AskToStepAside`); markers that carry no
// action do not stay on the lot.
#include <gtest/gtest.h>

#include "route_fixture.h"

namespace stepaside_test {

using namespace routetest;

constexpr u32 kFacesMarker = 0x100;
constexpr u32 kStepAsideGoal = 0x2000;

class StepAsideTest : public RouteFixture {
protected:
    void SetUp() override
    {
        RouteFixture::SetUp();
        person = MakePerson(1, {40, 40});
        ASSERT_NE(person, nullptr);
    }

    const Action* OnlyAction()
    {
        EXPECT_EQ(person->GetActionQueue().Count(), 1);
        return person->GetActionQueue().GetEntry(0);
    }

    Person* person = nullptr;
};

TEST_F(StepAsideTest, StepAsideQueuesTheMarkersInteractionTowardsFourSides)
{
    EXPECT_FALSE(person->HasStepAsideQueued());
    ASSERT_TRUE(person->StepAside(40));

    const std::vector<WorldObjectImpl*> markers = Markers();
    ASSERT_EQ(markers.size(), 1u);
    WorldObjectImpl* marker = markers[0];
    EXPECT_EQ(marker->GetPosition()->first, 40);
    EXPECT_EQ(marker->GetPosition()->second, 40);
    ASSERT_EQ(marker->GetUserSlotCount(), 1);
    const RoutingSlot& goal = *marker->GetUserSlot(0);
    EXPECT_EQ(goal.standWeight, 1);
    EXPECT_EQ(goal.flags, 0x55u | kFacesMarker | kStepAsideGoal) << "directions 0, 2, 4 and 6";
    EXPECT_EQ(goal.minDistance, 16);
    EXPECT_EQ(goal.maxDistance, 80);
    EXPECT_EQ(goal.optimalDistance, 16);
    EXPECT_EQ(goal.facingMode, -3);
    EXPECT_EQ(goal.resolution, 16);

    const Action* action = OnlyAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->target, marker);
    EXPECT_EQ(action->interaction, kStepAside);
    EXPECT_EQ(action->priority, 40);
    EXPECT_EQ(person->GetPersonData(42) & 1, 1);
    EXPECT_TRUE(person->HasStepAsideQueued());

    EXPECT_FALSE(person->StepAside(40)) << "one step-aside at a time";
    EXPECT_EQ(Markers().size(), 1u) << "and no second marker";
    EXPECT_EQ(person->GetActionQueue().Count(), 1);
}

TEST_F(StepAsideTest, OnlyTheMarkersStepAsideInteractionCounts)
{
    Scripted* chair = MakeObject(2, {80, 80});
    ASSERT_TRUE(person->StepAside(30));
    WorldObjectImpl* marker = Markers().at(0);
    struct Case {
        std::vector<Action> queue;
        bool found;
        const char* what;
    };
    const Case cases[] = {
        {{}, false, "empty queue"},
        {{Action(person, marker, kOtherInteraction, 30)}, false, "another interaction of the marker"},
        {{Action(person, chair, kStepAside, 30)}, false, "interaction 3 of another type"},
        {{Action(person, marker, kStepAside, 30), Action(person, chair, kOtherInteraction, 30)}, true,
         "behind a newer action"},
    };
    for (const Case& c : cases) {
        person->GetActionQueue().Init();
        for (const Action& action : c.queue)
            ASSERT_TRUE(person->PushAction(action));
        EXPECT_EQ(person->HasStepAsideQueued(), c.found) << c.what;
    }
}

TEST_F(StepAsideTest, ARefusedStepAsideLeavesNoMarker)
{
    // A full queue refuses the action: the marker goes again.
    Scripted* chair = MakeObject(2, {80, 80});
    for (u32 i = 0; i < ActionQueue::kCapacity; ++i)
        ASSERT_TRUE(person->PushAction(Action(person, chair, kOtherInteraction, 100)));
    EXPECT_FALSE(person->StepAside(40));
    EXPECT_TRUE(Markers().empty());
    EXPECT_EQ(person->GetPersonData(42) & 1, 0);

    // A marker that cannot stand where the person stands does not stay either.
    person->GetActionQueue().Init();
    person->PlaceAt({-16, -16}, 1, nullptr, -1);
    EXPECT_FALSE(person->StepAside(40));
    EXPECT_TRUE(Markers().empty());
}

// ---- Asked to step aside -----------------------------------------------------------------------------------

class AskToStepAsideTest : public StepAsideTest {
protected:
    void SetUp() override
    {
        StepAsideTest::SetUp();
        asker = MakePerson(2, {40, 8});
        target = MakeObject(3, {40, 120});
        ASSERT_TRUE(asker && target);
        asker->SetPersonData(33, 25);
        request = RoutePlanner::MakeRequest(asker, target, nullptr);
    }
    // A route along the second coordinate straight through the person at (40, 40).
    static std::vector<RoutePoint> Through() { return {{40, 8}, {40, 120}}; }

    Person*      asker = nullptr;
    Scripted*    target = nullptr;
    RouteRequest request;
};

TEST_F(AskToStepAsideTest, TheGoalLiesOnBothSidesOfThePath)
{
    ASSERT_TRUE(person->AskToStepAside(request, Through()));
    const std::vector<WorldObjectImpl*> markers = Markers();
    ASSERT_EQ(markers.size(), 1u);
    const RoutingSlot& goal = *markers[0]->GetUserSlot(0);
    // The path runs in direction 2 (second coordinate up): sides 4 and 0.
    EXPECT_EQ(goal.flags, (1u << 4) | (1u << 0) | kFacesMarker | kStepAsideGoal);
    EXPECT_EQ(goal.minDistance, 16);
    EXPECT_EQ(goal.maxDistance, 80);
    EXPECT_EQ(goal.optimalDistance, 16);
    EXPECT_EQ(goal.resolution, 8);
    EXPECT_EQ(goal.facingMode, -3);
    EXPECT_EQ(goal.standWeight, 1);

    const Action* action = OnlyAction();
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->priority, 25) << "the asker's running priority";
    EXPECT_EQ(request.askedPerson, person);
    EXPECT_EQ(request.stepAsideId, action->uniqueId);
    EXPECT_NE(request.stepAsideId, 0u);
    EXPECT_EQ(request.askedPersonMoved, 0u);
    EXPECT_EQ(person->GetPersonData(42) & 1, 1);

    EXPECT_FALSE(person->AskToStepAside(request, Through())) << "already stepping aside";
}

TEST_F(AskToStepAsideTest, WithNoRoomAtTheSidesThePersonStepsOnwards)
{
    Steer().noRoute = true;
    ASSERT_TRUE(person->AskToStepAside(request, Through()));
    const RoutingSlot& goal = *Markers().at(0)->GetUserSlot(0);
    EXPECT_EQ(goal.flags & 0xFF, (1u << 4) | (1u << 0) | (1u << 2)) << "and onwards along the path";
    EXPECT_EQ(goal.optimalDistance, 80);
}

TEST_F(AskToStepAsideTest, EntryAndExitPoints)
{
    // A route that ends inside the person: the exit is the route's end, the direction that of the route.
    ASSERT_TRUE(person->AskToStepAside(request, {{8, 40}, {44, 40}}));
    EXPECT_EQ(Markers().at(0)->GetUserSlot(0)->flags & 0xFF, (1u << 6) | (1u << 2)) << "direction 4";
}

TEST_F(AskToStepAsideTest, NothingToAvoidQueuesNothingAndLeavesNoMarker)
{
    // The route passes by: entry is the first point, exit the person's position.
    EXPECT_TRUE(person->AskToStepAside(request, {{100, 8}, {100, 120}})) << "never inside: entry and exit differ";
    person->GetActionQueue().Init();
    for (WorldObjectImpl* marker : Markers())
        module.KillObject(marker->GetObjectId());

    // A route that starts where the person stands and never enters it: entry and exit coincide.
    EXPECT_FALSE(person->AskToStepAside(request, {{40, 40}, {40, 40}}));
    EXPECT_TRUE(Markers().empty()) << "no marker is left behind";
    EXPECT_EQ(person->GetActionQueue().Count(), 0);

    EXPECT_FALSE(person->AskToStepAside(request, {{40, 8}})) << "a single point";
    EXPECT_TRUE(Markers().empty());
}

TEST_F(AskToStepAsideTest, APersonBusyAskingIsNotAsked)
{
    person->GetRouteStack().push_back(RoutePlanner::MakeRequest(person, target, nullptr));
    person->GetRouteStack().back().askedPerson = asker;
    EXPECT_FALSE(person->AskToStepAside(request, Through()));
    EXPECT_TRUE(Markers().empty());
}

} // namespace stepaside_test
