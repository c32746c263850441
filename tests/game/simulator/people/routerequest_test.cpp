// Route requests: the goto state machine run through kGotoRoutingSlot and the person's trees (planning,
// walking, arriving, the blocked cycle with asking and waiting, failure feedback, targets that go away,
// requests left by a load), the planning step's facing point, and kGotoRoutingSlot's operands.
#include "kin_double.h"
#include <gtest/gtest.h>

#include "kinanim_double.h"
#include "route_fixture.h"

namespace routerequest_test {

using namespace routetest;

constexpr u32 kFeedbackFlag = 0x4000;
// Answers of a walk step, queued in the controller's walkSteps. 1 finishes the request, 2 leaves
// it in state 3, and 0 makes it plan again, ask a blocker or fail.
constexpr s16 kArrived = 1, kBlocked = 0, kStillWalking = 2;

class RouteRequestTest : public RouteFixture {
protected:
    void SetUp() override
    {
        RouteFixture::SetUp();
        person = MakePerson(1, {40, 40});
        target = MakeObject(3, {40, 120});
        ASSERT_TRUE(person && target);
        target->EnsureUserSlot(0);   // the default goal: face the target from 16 fine units
        controller = AnimDouble(person);
        ASSERT_NE(controller, nullptr);
        // With 0 here a stop takes more than one call, and the request waits in state 20 until the
        // answer becomes 1.
        controller->answers[15] = 1;   // the person stands as soon as it is asked to stop
    }

    StackFrame* Top() { return person->GetTopFrame(); }
    // Reads whichever frame is on top, so it tells the goto's state only while no door, animation
    // or feedback tree lies above it.
    u32 State() { return Top()->GetPrimitiveState(); }
    // Starts a goto towards the target and ticks until the person walks.
    void StartWalking(s16 tree = kGotoTree)
    {
        // A single tick makes the request, plans it and starts the walk, which is why state 3 is
        // expected right after it. The checks also catch a setup that never reached the walk,
        // before a test scripts its walk steps.
        PushGoto(person, target, tree);
        ASSERT_EQ(Tick(person), 1);
        ASSERT_EQ(State(), 3u) << "walking";
        ASSERT_TRUE(controller->walking);
    }
    // Whether the goto frame has returned, and with what.
    bool GotoReturned() { return Top()->GetTreeId() != kGotoTree && Top()->GetTreeId() != kQuietGotoTree; }

    RoutingPerson*    person = nullptr;
    Scripted*         target = nullptr;
    KinAnimDouble* controller = nullptr;
};

TEST_F(RouteRequestTest, APersonWalksItsRouteAndArrives)
{
    // A value left from before, so that the 0 at the end proves that a successful goto clears it.
    person->SetPersonData(62, 9);
    PushGoto(person, target);
    EXPECT_EQ(Tick(person), 1);
    ASSERT_EQ(person->GetRouteStackSize(), 1);
    EXPECT_EQ(State(), 3u);
    EXPECT_EQ(Steer().plans, 1u);
    EXPECT_FLOAT_EQ(controller->walkDistance, person->GetDistanceTo(target));
    // The straight line to the target (the default goal has no sides), then the facing point one step on in
    // the target's facing (0), since the route ends on the target.
    const std::vector<RoutePoint>& points = person->GetRoutePoints();
    // Facing 0 points towards smaller x, so the extra point is (40 - 16, 120) = (24, 120).
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0].x, 40);
    EXPECT_EQ(points[0].y, 40);
    EXPECT_EQ(points[1].x, 40);
    EXPECT_EQ(points[1].y, 120);
    EXPECT_EQ(points[2].x, 24);
    EXPECT_EQ(points[2].y, 120);

    // One answer is used up per tick: the first leaves the goto in state 3, the second ends it.
    controller->walkSteps = {kStillWalking, kArrived};
    EXPECT_EQ(Tick(person), 1);
    EXPECT_EQ(State(), 3u) << "still walking";
    // Turned away from the route's end direction, so that the 0 read after arriving must have been
    // written by the arrival. The last segment runs from (40, 120) to (24, 120), which is
    // direction 0.
    person->SetObjectData(1, 6);
    EXPECT_EQ(Tick(person), 1);
    EXPECT_TRUE(GotoReturned());
    EXPECT_EQ(person->GetLastResult(), 1) << "arrived";
    EXPECT_EQ(person->GetRouteStackSize(), 0);
    EXPECT_FALSE(controller->walking);
    EXPECT_EQ(person->GetPersonData(62), 0);
    EXPECT_EQ(person->GetPersonData(39), 1) << "the only request, with person data 38 at 0";
    EXPECT_EQ(person->GetObjectData(1), 0) << "facing along the last segment";
}

TEST_F(RouteRequestTest, FinishingFieldsDependOnTheRequestAndPersonData)
{
    // Person data 38 set, or a request below this one: 39 stays; object data 9 keeps the facing.
    person->SetPersonData(38, 1);
    // A nonzero object data 9 holds for one arrival: it stops the facing from being written and is
    // then reset to 0.
    person->SetObjectData(9, 1);
    person->SetObjectData(1, 6);
    StartWalking();
    controller->walkSteps = {kArrived};
    Tick(person);
    EXPECT_TRUE(GotoReturned());
    EXPECT_EQ(person->GetPersonData(39), 0);
    EXPECT_EQ(person->GetObjectData(1), 6) << "object data 9 keeps the facing";
    EXPECT_EQ(person->GetObjectData(9), 0) << "and is cleared";

    // Person data 38 goes back to 0, so that the request put underneath is the one thing left that
    // can keep person data 39 at 0.
    person->SetPersonData(38, 0);
    person->GetRouteStack().push_back(RoutePlanner::MakeRequest(person, target, nullptr));
    StartWalking();
    controller->walkSteps = {kArrived};
    Tick(person);
    EXPECT_EQ(person->GetRouteStackSize(), 1) << "only its own request goes";
    EXPECT_EQ(person->GetPersonData(39), 0) << "not the only request";
}

TEST_F(RouteRequestTest, AGotoToThePersonItselfAnswersAtOnce)
{
    // With object data 17 at 0, facing -2 and no other request, a goto to oneself answers 1
    // without touching the route stack. The cases below each break one of these conditions.
    RoutingSlot goal;
    Top()->SetStackObject(person->GetObjectId());
    EXPECT_EQ(person->RequestRoute(Top(), &goal), 1);
    EXPECT_EQ(person->GetRouteStackSize(), 0);

    struct Case {
        s16 field17;
        s32 facing;
        bool otherRequest;
        const char* what;
    };
    const Case cases[] = {{1, -2, false, "object data 17 set"}, {0, -3, false, "another facing"},
                          {0, -2, true, "a request running"}};
    for (const Case& c : cases) {
        person->GetRouteStack().clear();
        if (c.otherRequest)
            person->GetRouteStack().push_back(RoutePlanner::MakeRequest(person, target, nullptr));
        person->SetObjectData(17, c.field17);
        goal.facingMode = c.facing;
        // State 0 makes the next call a new start; otherwise it could be taken for the
        // continuation of the previous case's request.
        Top()->SetPrimitiveState(0);
        person->RequestRoute(Top(), &goal);
        // The new request goes on top of one that is already there, hence 2 in the third case and
        // 1 in the others.
        EXPECT_EQ(person->GetRouteStackSize(), c.otherRequest ? 2 : 1) << c.what << ": a request is made";
    }
}

TEST_F(RouteRequestTest, APersonThatMayNotRouteFailsAtOnce)
{
    person->SetObjectData(8, 0x7);   // bit 8 missing
    PushGoto(person, target, kQuietGotoTree);
    EXPECT_EQ(Tick(person), 1);
    EXPECT_TRUE(GotoReturned());
    EXPECT_EQ(person->GetLastResult(), 0);
    // Person data 62 holds the reason of a failed goto. These tests see 1 for a refusal, a lost
    // target or a block, 2 for a missing door, 4 for an interrupting action and 5 for a failed
    // pass-through tree.
    EXPECT_EQ(person->GetPersonData(62), 1);
    EXPECT_EQ(person->GetRouteStackSize(), 0);
    // The refusal comes before any planning, so no route is asked for.
    EXPECT_EQ(Steer().plans, 0u);
}

TEST_F(RouteRequestTest, ATargetThatGoesAwayWhileWalkingStopsTheWalkThenFails)
{
    for (const bool offLot : {true, false}) {
        SCOPED_TRACE(offLot ? "off the lot" : "no longer an object");
        *target->GetPosition() = {40, 120};
        // The quiet tree is used so that the failure answers directly, without a feedback tree
        // being pushed first.
        StartWalking(kQuietGotoTree);
        if (offLot)
            *target->GetPosition() = {-16, -16};
        else
            Top()->SetStackObject(99);
        // Losing the target takes two phases. While the controller answers 0 to operation 15, the
        // request stays on the stack in state 20 and answers 2; once it answers 1, the request is
        // removed and the goto fails with reason 1.
        controller->answers[15] = 0;   // still moving
        // A null goal is enough for a request that is already running.
        EXPECT_EQ(person->RequestRoute(Top(), nullptr), 2);
        EXPECT_EQ(State(), 20u);
        EXPECT_EQ(controller->CountCalls(15), 1u);
        controller->answers[15] = 1;
        EXPECT_EQ(person->RequestRoute(Top(), nullptr), 0);
        EXPECT_EQ(person->GetPersonData(62), 1);
        EXPECT_EQ(person->GetRouteStackSize(), 0);
        // RequestRoute was called directly, so no tree returned and the goto frame is still there.
        // It is popped by hand, and the recorded calls are emptied so that the second round again
        // counts exactly one stop.
        person->GetStack().Pop();
        controller->calls.clear();
    }
}

TEST_F(RouteRequestTest, AnActionThatInterruptsAbandonsTheWalk)
{
    StartWalking(kQuietGotoTree);
    ASSERT_TRUE(person->PushAction(Action(person, target, 0, 50)));   // outranks the running priority
    // The interruption is noticed before the walk step: operation 14 is not called, the controller
    // stops walking and the goto returns false within this tick.
    EXPECT_EQ(Tick(person), 1);
    EXPECT_TRUE(GotoReturned());
    EXPECT_EQ(person->GetLastResult(), 0);
    EXPECT_EQ(person->GetPersonData(62), 4);
    EXPECT_EQ(controller->CountCalls(14), 0u) << "no step is walked";
    EXPECT_FALSE(controller->walking) << "the walk is stopped";
}

TEST_F(RouteRequestTest, BlockedWithoutProgressAndNobodyToAskFails)
{
    StartWalking(kQuietGotoTree);
    // The person has not moved since the walk began and nobody stands in the way, so neither a new
    // plan nor a request to step aside is possible, and the goto fails in the same tick.
    controller->walkSteps = {kBlocked};
    EXPECT_EQ(Tick(person), 1);
    EXPECT_TRUE(GotoReturned());
    EXPECT_EQ(person->GetLastResult(), 0);
    EXPECT_EQ(person->GetPersonData(62), 1);
    EXPECT_EQ(person->GetRouteStackSize(), 0);
}

TEST_F(RouteRequestTest, FailureFeedbackRunsBeforeTheFalseAnswer)
{
    StartWalking(kGotoTree);
    ASSERT_TRUE(person->GetCurrentRoute()->goal.flags & kFeedbackFlag);
    // Set by hand so that the value can be followed into argument 1 of the feedback tree. Argument
    // 0 is the reason, the same 1 that person data 62 gets.
    person->GetCurrentRoute()->failureDetail = 12;
    controller->walkSteps = {kBlocked};
    EXPECT_EQ(Tick(person), 1);
    ASSERT_EQ(Top()->GetTreeId(), kFeedbackTree) << "the target's feedback tree runs on the person";
    EXPECT_EQ(Top()->GetStackObject(), target->GetObjectId());
    ASSERT_EQ(Top()->GetArgumentCount(), 4);
    EXPECT_EQ(Top()->GetArguments()[0], 1) << "reason";
    EXPECT_EQ(Top()->GetArguments()[1], 12) << "detail";
    EXPECT_EQ(Top()->GetArguments()[2], 0);
    EXPECT_EQ(Top()->GetArguments()[3], 0);
    EXPECT_EQ(person->GetPersonData(62), 1);
    // The goto frame is still below the feedback tree and has to answer false when it resumes, so
    // its request may not be removed yet.
    EXPECT_EQ(person->GetRouteStackSize(), 1) << "the request waits for the tree";

    // The feedback tree's own answer does not become the goto's: it returns true here, and the
    // goto still returns false and removes its request.
    person->answers = {1};   // the feedback tree returns
    EXPECT_EQ(Tick(person), 1);
    EXPECT_TRUE(GotoReturned());
    EXPECT_EQ(person->GetLastResult(), 0);
    EXPECT_EQ(person->GetRouteStackSize(), 0);
}

TEST_F(RouteRequestTest, ProgressSinceTheLastCheckPlansAgain)
{
    StartWalking(kQuietGotoTree);
    *person->GetPosition() = {40, 49};   // 9 fine units: more than half a tile squared
    // A block after enough movement is not a failure. The request plans a second time, its
    // substate stays 0, and 49 is stored as the last position, from which later progress is
    // measured.
    controller->walkSteps = {kBlocked};
    EXPECT_EQ(Tick(person), 1);
    EXPECT_EQ(State(), 3u) << "walking again";
    EXPECT_EQ(Steer().plans, 2u);
    EXPECT_EQ(person->GetCurrentRoute()->substate, 0);
    EXPECT_EQ(person->GetCurrentRoute()->lastPosition.second, 49);
}

TEST_F(RouteRequestTest, ABlockerIsAskedThenWaitedForUntilThreeHundredTicks)
{
    // Halfway along the straight line from (40, 40) to (40, 120), which makes this person the one
    // to ask.
    RoutingPerson* blocker = MakePerson(2, {40, 80});
    ASSERT_NE(blocker, nullptr);
    StartWalking(kQuietGotoTree);
    controller->walkSteps = {kBlocked};
    EXPECT_EQ(Tick(person), 1);
    ASSERT_EQ(Top()->GetTreeId(), kAskTree) << "sg_route ask to move animation";
    EXPECT_EQ(Top()->GetStackObject(), blocker->GetObjectId()) << "the asked person";
    const RouteRequest* request = person->GetCurrentRoute();
    EXPECT_EQ(request->askedPerson, blocker);
    EXPECT_EQ(request->waitStart, clock.tick);
    // Kept apart because the clock is rewritten below, while the wait is still measured from this
    // tick.
    const u32 asked = clock.tick;
    EXPECT_TRUE(blocker->HasStepAsideQueued());

    // Each return of an animation pushes the waiting animation again until 300 ticks have passed.
    for (u32 wait : {1u, 150u, 299u}) {
        // Set one short because Tick moves the clock on before the trees run: for a wait of 150
        // the clock is put at asked + 149 and the goto sees asked + 150.
        clock.tick = asked + wait - 1;
        // Makes the animation tree on top return, which gives control back to the goto frame so
        // that it can look at the time again.
        person->answers = {1};
        EXPECT_EQ(Tick(person), 1);
        EXPECT_EQ(Top()->GetTreeId(), kWaitTree) << wait << " ticks";
        // The waiting animation has the person itself as stack object, whereas the asking one had
        // the blocker.
        EXPECT_EQ(Top()->GetStackObject(), person->GetObjectId());
    }
    // After Tick's own step the goto sees asked + 300, the first tick at which it no longer waits.
    clock.tick = asked + 299;
    person->answers = {1};
    EXPECT_EQ(Tick(person), 1);
    EXPECT_EQ(State(), 3u) << "the wait ran out: one more plan at once";
    // Substate 3 marks that asking and waiting are used up, so a further block ends the goto
    // instead of asking again.
    EXPECT_EQ(person->GetCurrentRoute()->substate, 3);

    // The next blocked stop gives up, and the step-aside action is cancelled.
    controller->walkSteps = {kBlocked};
    EXPECT_EQ(Tick(person), 1);
    EXPECT_TRUE(GotoReturned());
    EXPECT_EQ(person->GetLastResult(), 0);
    // Giving up also takes back what was asked of the blocker, which would otherwise still step
    // aside for a route that no longer exists.
    EXPECT_FALSE(blocker->HasStepAsideQueued());
}

TEST_F(RouteRequestTest, AnAskedPersonThatSteppedAsideStartsAFreshCycle)
{
    RoutingPerson* blocker = MakePerson(2, {40, 80});
    ASSERT_NE(blocker, nullptr);
    StartWalking(kQuietGotoTree);
    controller->walkSteps = {kBlocked};
    Tick(person);
    ASSERT_EQ(Top()->GetTreeId(), kAskTree);

    // The blocker runs its step-aside action: its route to the marker finishes well.
    ASSERT_EQ(blocker->GetActionQueue().Count(), 1);
    // The goto is pushed by hand below instead of being started from the queue, so the queued
    // step-aside action has to be marked as running for the arrival to count as its own.
    blocker->SetRunningFlag(1);
    WorldObjectImpl* marker = Markers().at(0);
    PushGoto(blocker, marker);
    // Facing -3 keeps the direction of the last segment. It is set before the blocker's first
    // tick, which makes the request from this slot.
    marker->GetUserSlot(0)->facingMode = -3;
    AnimDouble(blocker)->answers[15] = 1;
    Tick(blocker);
    AnimDouble(blocker)->walkSteps = {kArrived};
    Tick(blocker);
    ASSERT_EQ(blocker->GetRouteStackSize(), 0);
    // The blocker's arrival changes the other person's request: the link to the blocker is cleared
    // and the move is noted, while that person is still in its ask animation.
    EXPECT_EQ(person->GetCurrentRoute()->askedPerson, nullptr);
    EXPECT_EQ(person->GetCurrentRoute()->askedPersonMoved, 1u);

    person->answers = {1};   // the ask animation returns
    // The noted move is acted on when the ask animation returns. The goto plans at once, without a
    // waiting animation, and substate 0 differs from the 3 that a wait leaves when it runs out.
    EXPECT_EQ(Tick(person), 1);
    EXPECT_EQ(State(), 3u) << "planned again";
    EXPECT_EQ(person->GetCurrentRoute()->substate, 0) << "a fresh blocked cycle";
}

TEST_F(RouteRequestTest, ALoadedRequestIsDroppedAndTheGotoStartsOver)
{
    StartWalking();
    person->GetRouteStack().assign(1, RouteRequest{});   // what a load leaves
    // This tick does no more than drop the empty request and set the state to 0. The goto frame
    // stays, and the next tick makes the new request, plans it and starts walking.
    EXPECT_EQ(Tick(person), 1);
    EXPECT_EQ(person->GetRouteStackSize(), 0);
    EXPECT_EQ(State(), 0u);
    EXPECT_EQ(Tick(person), 1);
    EXPECT_EQ(person->GetRouteStackSize(), 1) << "a new request";
    EXPECT_EQ(State(), 3u);
}

TEST_F(RouteRequestTest, OnlyTheOutermostRequestAsksForFeedback)
{
    RoutingSlot goal;
    goal.flags = kFeedbackFlag;
    // The request underneath matters: over one made without a goal the new request loses the
    // feedback bit, while over one made from the flagged goal, as below, it keeps it.
    person->GetRouteStack().push_back(RoutePlanner::MakeRequest(person, target, nullptr));
    Top()->SetStackObject(target->GetObjectId());
    person->RequestRoute(Top(), &goal);
    ASSERT_EQ(person->GetRouteStackSize(), 2);
    EXPECT_EQ(person->GetCurrentRoute()->goal.flags & kFeedbackFlag, 0u);

    person->GetRouteStack().clear();
    person->GetRouteStack().push_back(RoutePlanner::MakeRequest(person, target, &goal));
    // Without this the second call could continue the first request's state instead of making a
    // new request.
    Top()->SetPrimitiveState(0);
    person->RequestRoute(Top(), &goal);
    EXPECT_EQ(person->GetCurrentRoute()->goal.flags & kFeedbackFlag, kFeedbackFlag);
}

TEST_F(RouteRequestTest, AHeldPersonWithoutASeatTreeIsAnError)
{
    person->SetPersonData(0, 1);   // held in a slot, but in no container
    PushGoto(person, target);
    // Unlike a goto that fails, which returns false and lets the tick answer 1, an error ends the
    // tick with 0 and leaves its code on the person.
    EXPECT_EQ(Tick(person), 0) << "the tick stops";
    EXPECT_EQ(person->GetErrorCode(), 53);
}

TEST_F(RouteRequestTest, AnObjectOnTheRouteRunsItsPassThroughTree)
{
    Scripted* seat = MakeObject(4, {40, 80}, kSeatType);
    RouteWaypoint waypoint;
    // The waypoint, not the seat's place on the line, starts the pass-through tree. It names the
    // seat by object id, and its other word is copied to person data 37 before the tree runs.
    waypoint.words[RouteWaypoint::kWordPassThrough] = seat->GetObjectId();
    waypoint.words[RouteWaypoint::kWordField37] = 5;
    Steer().waypoints = {waypoint};
    Steer().currentWaypoint = 0;
    PushGoto(person, target, kQuietGotoTree);
    EXPECT_EQ(Tick(person), 1);
    ASSERT_EQ(Top()->GetTreeId(), kSeatPassTree);
    EXPECT_EQ(Top()->GetStackObject(), seat->GetObjectId());
    EXPECT_EQ(person->GetPersonData(37), 5);
    // The waypoints are gone before the tree returns, so the same seat is not passed through a
    // second time.
    EXPECT_TRUE(person->GetCurrentRoute()->waypoints.empty()) << "cleared";

    // The tree fails and the person data 62 of a nested request is 0: reason 5.
    person->SetPersonData(62, 0);
    // A failing pass-through tree ends the goto as well. As person data 62 holds no reason yet, 5
    // is filled in.
    person->answers = {0};
    EXPECT_EQ(Tick(person), 1);
    EXPECT_TRUE(GotoReturned());
    EXPECT_EQ(person->GetLastResult(), 0);
    EXPECT_EQ(person->GetPersonData(62), 5);
}

TEST_F(RouteRequestTest, ADoorThatRefusedThePersonIsBlockedBeforeTheNextOneIsChosen)
{
    // Two doors from room 5 to room 6; the target stands in room 6.
    auto [a, a2] = MakeDoorPair(10, 3, 2, 5, 6);
    auto [b, b2] = MakeDoorPair(12, 6, 2, 5, 6);
    ASSERT_TRUE(a && a2 && b && b2);
    // Object data 29 is the room. The person is in room 5, so the request first needs a door and
    // does no planning yet.
    target->SetObjectData(29, 6);
    PushGoto(person, target, kQuietGotoTree);
    EXPECT_EQ(Tick(person), 1);
    ASSERT_EQ(Top()->GetTreeId(), kDoorTree) << "the nearer door's passage tree";
    EXPECT_EQ(Top()->GetStackObject(), a->GetObjectId());
    // The door's tree is on top, so the goto frame is the one below it, at Count() - 2.
    EXPECT_EQ(person->GetStack().At(person->GetStack().Count() - 2)->GetPrimitiveState(), 2u)
        << "the goto frame waits in the door passage";
    EXPECT_EQ(person->GetCurrentRoute()->door, static_cast<IDoor*>(a));

    // The refusal is noted as a blocked score for this person before the choice is repeated in the
    // same tick. Without that the nearer door A would win again, and the person would keep
    // returning to it.
    person->answers = {0};   // door A's tree answers false
    EXPECT_EQ(Tick(person), 1);
    EXPECT_EQ(a->GetScore(person->GetObjectData(6)), Door::kBlocked);
    ASSERT_EQ(Top()->GetTreeId(), kDoorTree);
    EXPECT_EQ(Top()->GetStackObject(), b->GetObjectId()) << "the other door next";

    // Door B lets the person through: the rooms agree and the person plans.
    person->SetObjectData(29, 6);
    person->answers = {1};
    EXPECT_EQ(Tick(person), 1);
    EXPECT_EQ(a->GetScore(person->GetObjectData(6)), Door::kBlocked);
    EXPECT_NE(b->GetScore(person->GetObjectData(6)), Door::kBlocked);
    // One plan in all: none was made while the doors were being tried.
    EXPECT_EQ(Steer().plans, 1u);
}

TEST_F(RouteRequestTest, ARequestForgetsADeletedDoor)
{
    auto [a, a2] = MakeDoorPair(10, 3, 2, 5, 6);
    ASSERT_TRUE(a && a2);
    person->GetRouteStack().push_back(RoutePlanner::MakeRequest(person, target, nullptr));
    person->GetRouteStack().back().door = a;
    // The door is compared by object, so forgetting the pair's second part leaves the pointer
    // alone. Forgetting the door itself sets it to null, and the request stays on the stack
    // without pointing at a deleted object.
    person->ForgetObjectHistory(a2);
    EXPECT_EQ(person->GetCurrentRoute()->door, static_cast<IDoor*>(a)) << "another part of the door";
    person->ForgetObjectHistory(a);
    ASSERT_EQ(person->GetRouteStackSize(), 1);
    EXPECT_EQ(person->GetCurrentRoute()->door, nullptr);
}

TEST_F(RouteRequestTest, WithoutADoorTheRequestFailsWithReasonTwo)
{
    // The rooms differ and no door was made, so the goto fails in its first tick instead of
    // walking straight across.
    target->SetObjectData(29, 6);
    PushGoto(person, target, kQuietGotoTree);
    EXPECT_EQ(Tick(person), 1);
    EXPECT_TRUE(GotoReturned());
    EXPECT_EQ(person->GetLastResult(), 0);
    EXPECT_EQ(person->GetPersonData(62), 2);
}

// ---- The planning step's facing point ------------------------------------------------------------------

TEST_F(RouteRequestTest, TheFacingPointFollowsTheGoal)
{
    target->SetObjectData(1, 2);   // the target faces direction 2
    struct Case {
        s32 facing;
        // 0x100 makes the target itself the point to face. If the route already ends on the target
        // there is no direction left and the answer is 0, whereas without the bit the target's own
        // facing is used.
        u32 flags;
        std::vector<RoutePoint> route;
        s32 answer;
        RoutePoint point;   // the appended point
        const char* what;
    };
    // The added point lies 16 units from the route's end, with direction 0 towards smaller x, 2
    // towards larger y, 4 towards larger x and 6 towards smaller y. So direction 4 turns (40, 60)
    // into (56, 60), and facing away turns (40, 104) into (40, 88). Diagonals move 16 on both
    // axes: direction 3 takes (24, 104) to (40, 120). Facing -3 repeats the last segment instead:
    // (0, 20) added to (40, 60) gives (40, 80).
    const Case cases[] = {
        {-3, 0, {{40, 40}, {40, 60}}, 2, {40, 80}, "keep: the last segment once more"},
        {2, 0, {{40, 40}, {40, 60}}, 2, {56, 60}, "target facing 2 + 2: direction 4"},
        {-2, 0, {{40, 40}, {40, 104}}, 2, {40, 120}, "face the target: direction 2"},
        {-1, 0, {{40, 40}, {40, 104}}, 2, {40, 88}, "face away: direction 6"},
        {-2, 0, {{40, 40}, {40, 120}}, 2, {40, 136}, "standing on the target: its facing"},
        {-2, 0x1 | 0x100, {{40, 40}, {40, 104}}, 2, {40, 120}, "flag 0x100: the target itself"},
        {-2, 0x1 | 0x100, {{40, 40}, {40, 120}}, 0, {0, 0}, "the target is the last point: blocked"},
        {-2, 0x1, {{40, 40}, {24, 104}}, 2, {40, 120}, "direction bits: towards the target (3)"},
        {5, 0, {{40, 40}}, 0, {0, 0}, "a single point"},
        {-4, 0, {{40, 40}, {40, 60}}, 2, {0, 0}, "an unknown facing adds nothing"},
    };
    for (const Case& c : cases) {
        RouteRequest request = RoutePlanner::MakeRequest(person, target, nullptr);
        request.goal.facingMode = c.facing;
        request.goal.flags = c.flags;
        // Scripts the route the planner returns, so the facing point is tested apart from any path
        // search.
        Steer().routes = {c.route};
        ASSERT_EQ(person->PlanRouteStep(request), c.answer) << c.what;
        const std::vector<RoutePoint>& points = person->GetRoutePoints();
        // The point (0, 0) in a case means that nothing is appended, so a case cannot expect a
        // real point there. Blocked cases must leave the points as the route gave them.
        const bool appended = c.answer == 2 && (c.point.x != 0 || c.point.y != 0);
        ASSERT_EQ(points.size(), c.route.size() + (appended ? 1 : 0)) << c.what;
        if (appended) {
            EXPECT_EQ(points.back().x, c.point.x) << c.what;
            EXPECT_EQ(points.back().y, c.point.y) << c.what;
        }
    }
}

TEST_F(RouteRequestTest, PlanningNeedsAKnownRoomAndARoute)
{
    RouteRequest request = RoutePlanner::MakeRequest(person, target, nullptr);
    person->SetObjectData(29, 77);
    EXPECT_EQ(person->PlanRouteStep(request), 0) << "no such room";
    // The room is put right again before the route is taken away, so each failure has a single
    // cause. The last call then succeeds with the same request, which shows that failed planning
    // leaves nothing behind that prevents a retry.
    person->SetObjectData(29, kRoom);
    Steer().noRoute = true;
    EXPECT_EQ(person->PlanRouteStep(request), 0) << "no route";
    Steer().noRoute = false;
    EXPECT_EQ(person->PlanRouteStep(request), 2);
}

// ---- kGotoRoutingSlot -----------------------------------------------------------------------------------

TEST_F(RouteRequestTest, GotoRoutingSlotOperands)
{
    Top()->SetStackObject(target->GetObjectId());
    const s16 noArguments[4] = {-1, 0, 0, 0};
    // With source 0 word 0 is the number of an argument, with source 1 the slot number itself.
    // That is why a bad index gives error 8 here and error 37 below.
    EXPECT_EQ(RunPrimitive(person, kGotoRoutingSlot, noArguments), -1000 - 8) << "source 0, index -1";
    struct Case {
        s16 words[4];
        s32 error;
    };
    const Case cases[] = {
        {{1, 1, 0, 0}, 37},    // slot 1 of one
        {{-1, 1, 0, 0}, 37},
        {{0, 3, 0, 0}, 37},    // unknown source
        {{0, 2, 0, 0}, 37},    // no global routing slots yet
    };
    for (const Case& c : cases)
        EXPECT_EQ(RunPrimitive(person, kGotoRoutingSlot, c.words), -1000 - c.error) << c.words[0] << " " << c.words[1];

    Top()->SetStackObject(0);
    const s16 literal[4] = {0, 1, 0, 0};
    // The operands are valid this time; the missing stack object alone causes error 53.
    EXPECT_EQ(RunPrimitive(person, kGotoRoutingSlot, literal), -1000 - 53);

    KinDoubleOf(person->GetKin())->ready = false;
    // The readiness check comes first: the stack object is still 0, yet the answer is 2 and not
    // the error. kGotoRelative answers 0 in the same situation.
    EXPECT_EQ(RunPrimitive(person, kGotoRoutingSlot, literal), 2) << "the drawn character is not ready";
}

TEST_F(RouteRequestTest, GotoRoutingSlotSetsTheFeedbackFlagFromByteFour)
{
    target->GetUserSlot(0)->flags = 0x3;
    // A nonzero high byte in word 2 leaves the feedback bit out, a zero one puts it in.
    const s16 quiet[4] = {0, 1, 0x0100, 0};
    PushGoto(person, target);
    EXPECT_EQ(person->ExecutePrimitive(Top(), kGotoRoutingSlot, quiet), 2);
    EXPECT_EQ(target->GetUserSlot(0)->flags, 0x3u);
    person->GetRouteStack().clear();
    Top()->SetPrimitiveState(0);
    const s16 loud[4] = {0, 1, 0, 0};
    EXPECT_EQ(person->ExecutePrimitive(Top(), kGotoRoutingSlot, loud), 2);
    // The bit is written into the target's slot as well as into the request, so it remains there
    // after the goto.
    EXPECT_EQ(target->GetUserSlot(0)->flags, 0x3u | kFeedbackFlag);
    EXPECT_EQ(person->GetCurrentRoute()->goal.flags, 0x3u | kFeedbackFlag);
}

TEST_F(RouteRequestTest, GotoRoutingSlotSourceTwoTakesOneOfTheModulesGlobalSlots)
{
    RoutingSlot global;
    global.flags = 0x5;
    module.AddGlobalRoutingSlot(global);
    PushGoto(person, target);
    // Global slots are counted from 0, so with one slot index 1 is already outside.
    const s16 outside[4] = {1, 2, 0, 0};
    EXPECT_EQ(RunPrimitive(person, kGotoRoutingSlot, outside), -1000 - 37) << "only one global slot";
    const s16 first[4] = {0, 2, 0, 0};
    EXPECT_EQ(person->ExecutePrimitive(Top(), kGotoRoutingSlot, first), 2);
    // As with an object's own slot, the feedback bit is stored in the module's slot itself, which
    // other gotos may use too.
    EXPECT_EQ(module.GetGlobalRoutingSlot(0)->flags, 0x5u | kFeedbackFlag);
    ASSERT_NE(person->GetCurrentRoute(), nullptr);
    EXPECT_EQ(person->GetCurrentRoute()->goal.flags, 0x5u | kFeedbackFlag);
    EXPECT_EQ(person->GetCurrentRoute()->target, static_cast<WorldObject*>(target)) << "the stack object stays the target";
}

} // namespace routerequest_test
