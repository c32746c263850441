// The route planner's goals around seats (free, held by the mover, taken by another), the person already in
// the seat a goal names, the trimming of too many goals, and which objects never count as in the way.
#include "simulator/navigation/routeplanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <tuple>

#include "foundation/random.h"
#include "route_planner_fixture.h"

namespace routegoals_test {

using namespace plannertest;

// Some tests give the next two ids to further objects, so a new object in those tests must not
// reuse kChairId + 1 or + 2.
constexpr s16 kChairId = 6;

class RouteGoalsTest : public RoutePlannerTest {
protected:
    // Direction 0 only, seats wanted and no standing: the seat one tile in front of the spot in front.
    static RoutingSlot SeatSlot()
    {
        RoutingSlot slot;
        slot.flags = 0x1;
        // Minimum 16, maximum 32, optimal 16, where a tile is 16 units. The chair's centre lies 32
        // from the target, so it is just within reach.
        slot.SetDistances(16, 32, 16);
        slot.standWeight = 0;
        slot.seatWeight = 1;
        return slot;
    }
    // A chair two tiles in front of the target, facing it.
    Chair* FrontChair() { return MakeChair(kChairId, 8, 6, 4); }
    // Points are (y, x): the centre of tile (8, 8) is (136, 136), so this spot is (120, 136), one
    // tile towards smaller y.
    static FinePoint InFront() { return {Centre(8, 8).first - 16, Centre(8, 8).second}; }
};

// ---- Seats ----

enum class Occupant { kNobody, kMover, kOther };
struct SeatCase {
    const char* name;
    Occupant    occupant;
    bool        goal;
    // Compared only when no goal is expected; a found goal leaves it unread.
    s32         code;
};
void PrintTo(const SeatCase& c, std::ostream* os) { *os << c.name; }

class SeatGoals : public RouteGoalsTest, public testing::WithParamInterface<SeatCase> {};

TEST_P(SeatGoals, AFreeSeatOrTheMoversOwnGivesTheGoalAndATakenOneCode9)
{
    const SeatCase& c = GetParam();
    Chair* chair = FrontChair();
    RoutingPerson* other = MakePerson(7, Centre(12, 12));
    ASSERT_TRUE(chair && other);
    if (c.occupant == Occupant::kMover)
        chair->Seat(person->GetObjectId());
    else if (c.occupant == Occupant::kOther)
        chair->Seat(other->GetObjectId());
    // The chair must be occupied before this call, because the planner decides on the occupant
    // while it builds the goals.
    const RouteRequest request = Planned(SeatSlot());
    if (!c.goal) {
        EXPECT_TRUE(request.goals.empty());
        EXPECT_EQ(request.failureReason, c.code);
        // The detail names who is in the way, here the person with id 7, so a caller can tell
        // which person holds the seat.
        EXPECT_EQ(request.failureDetail, other->GetObjectId()) << "the seat's occupant";
        return;
    }
    ASSERT_EQ(request.goals.size(), 1u);
    const RouteGoal& goal = request.goals[0];
    // The goal's position is the floor spot at y 120 from which the seat is entered, not the
    // seat's own centre at y 104.
    EXPECT_EQ(goal.y, InFront().first);
    EXPECT_EQ(goal.x, InFront().second);
    EXPECT_EQ(goal.objectId, kChairId);
    EXPECT_EQ(goal.dirBit, 1) << "used from the seat's exit side 0";
    // Measured at the seat, 32 from the target: 100 - 16 x 0.1875 + seat 10 + open 25.
    EXPECT_EQ(goal.score, 132);
}

INSTANTIATE_TEST_SUITE_P(Occupants, SeatGoals,
                         testing::Values(SeatCase{"Free", Occupant::kNobody, true, 0},
                                         SeatCase{"HeldByTheMover", Occupant::kMover, true, 0},
                                         SeatCase{"TakenByAnother", Occupant::kOther, false, 9}),
                         [](const testing::TestParamInfo<SeatCase>& info) { return info.param.name; });

TEST_F(RouteGoalsTest, ASeatFacingAnotherWayOrWithoutAnExitOnThatSideIsNoGoal)
{
    Chair* chair = FrontChair();
    ASSERT_NE(chair, nullptr);
    chair->SetObjectData(1, 0);   // faces away from the target
    RouteRequest request = Planned(SeatSlot());
    EXPECT_TRUE(request.goals.empty());
    // The same code comes back when there is no chair at all: a seat that cannot be used counts as
    // none.
    EXPECT_EQ(request.failureReason, 10) << "seats only, none suitable";

    // Facing the target again, but only reachable through its side exits: a seat one step aside.
    chair->SetObjectData(1, 4);
    // From tile (9, 6) the front exit leads to (9, 7), while the slot's spot is (8, 7), so the two
    // no longer meet.
    chair->PlaceAt(Centre(9, 6), 1, nullptr, -1);
    request = Planned(SeatSlot());
    EXPECT_TRUE(request.goals.empty()) << "its only exit is its front";
}

TEST_F(RouteGoalsTest, APersonInTheSeatAGoalNamesIsAlreadyThere)
{
    Chair* chair = FrontChair();
    Chair* other = MakeChair(kChairId + 1, 4, 4, 0);
    Scripted* crate = MakeObject(kChairId + 2, Centre(5, 5));
    ASSERT_TRUE(chair && other && crate);
    RouteRequest request = RoutePlanner::MakeRequest(person, target, nullptr);
    // The values are y, x, score, object id and direction bit. This goal names no object and comes
    // first, so the check has to go on to the second goal to find the chair.
    RoutePlanner::AddGoal(request, {0, 0, 100, 0, 0});
    RoutePlanner::AddGoal(request, {0, 0, 90, u16(kChairId), 1});
    EXPECT_FALSE(RoutePlanner::IsUsingGoalObject(request, person)) << "standing";
    SitIn(person, other);
    EXPECT_FALSE(RoutePlanner::IsUsingGoalObject(request, person)) << "in another seat";
    SitIn(person, chair);
    EXPECT_TRUE(RoutePlanner::IsUsingGoalObject(request, person));

    // The goal's object must be usable: a crate holding the person is not a seat.
    RoutePlanner::ClearGoals(request);
    RoutePlanner::AddGoal(request, {0, 0, 90, u16(crate->GetObjectId()), 1});
    // Field 26 holds the id of the container a thing is in. Writing it directly puts the person in
    // the crate without any seat taking part.
    person->SetObjectData(26, crate->GetObjectId());
    EXPECT_FALSE(RoutePlanner::IsUsingGoalObject(request, person));
}

TEST_F(RouteGoalsTest, APersonSittingInItsGoalSeatStartsAtTheSeatsExitAndArrivesAtOnce)
{
    Chair* chair = FrontChair();
    ASSERT_NE(chair, nullptr);
    SitIn(person, chair);
    // The goto plans from the slot stored on the target, so it gets the same slot that Planned is
    // handed directly.
    target->EnsureUserSlot(0) = SeatSlot();
    RouteRequest request = Planned(SeatSlot());
    // The chair's centre is (104, 136) and the start is moved to (120, 136), which is also the
    // spot of the goal.
    EXPECT_EQ(request.start.first, InFront().first) << "one step out of the seat's front exit";
    EXPECT_EQ(request.start.second, InFront().second);
    EXPECT_EQ(request.exitDirection, 1);
    ASSERT_EQ(request.goals.size(), 1u);
    EXPECT_EQ(request.goals[0].objectId, kChairId);

    // The goto sees the person already in the seat: it answers true without walking or leaving the seat.
    PushGoto(person, target, kQuietGotoTree);
    EXPECT_EQ(Tick(person), 1);
    EXPECT_NE(person->GetTopFrame()->GetTreeId(), kQuietGotoTree) << "the goto returned";
    EXPECT_NE(person->GetTopFrame()->GetTreeId(), kSeatExitTree);
    EXPECT_EQ(person->GetLastResult(), 1);
    // No route is kept, unlike for a standing person sent to the same seat, who ends up with one.
    EXPECT_EQ(person->GetRouteStackSize(), 0);
}

TEST_F(RouteGoalsTest, APersonSittingElsewhereLeavesItsSeatThroughTheExitTowardsTheTarget)
{
    Chair* chair = FrontChair();
    // Tile row 12 with direction 0 puts the front exit at row 11, on the side of the target in row
    // 8.
    Chair* own = MakeChair(kChairId + 1, 8, 12, 0);   // below the target, facing it, front exit up
    ASSERT_TRUE(chair && own);
    SitIn(person, own);
    target->EnsureUserSlot(0) = SeatSlot();
    PushGoto(person, target, kQuietGotoTree);
    EXPECT_EQ(Tick(person), 1);
    // Getting up comes before any walking: after one tick the exit tree is on top, and it works on
    // the person's own seat, not on the goal chair.
    ASSERT_EQ(person->GetTopFrame()->GetTreeId(), kSeatExitTree);
    EXPECT_EQ(person->GetTopFrame()->GetStackObject(), own->GetObjectId());
    EXPECT_EQ(person->GetTopFrame()->GetArguments()[0], 1) << "the planner's exit bit";
}

TEST_F(RouteGoalsTest, ARouteToASeatGoalHandsTheSeatToItsPassThroughTreeWithTheSideInData37)
{
    Chair* chair = FrontChair();
    ASSERT_NE(chair, nullptr);
    target->EnsureUserSlot(0) = SeatSlot();
    PushGoto(person, target, kQuietGotoTree);
    EXPECT_EQ(Tick(person), 1);
    ASSERT_EQ(person->GetTopFrame()->GetTreeId(), kSeatPassTree);
    EXPECT_EQ(person->GetTopFrame()->GetStackObject(), kChairId);
    // Field 37 carries the direction bit of the chosen goal, so the tree that uses the seat knows
    // from which side it is entered.
    EXPECT_EQ(person->GetPersonData(37), 1) << "used from its exit side 0";
    ASSERT_EQ(person->GetRouteStackSize(), 1);
    // An index into the request's goals, and 0 because the free chair gives the only one.
    EXPECT_EQ(person->GetCurrentRoute()->chosenGoal, 0);
}

// ---- Too many goals ----

TEST_F(RouteGoalsTest, TrimmingKeepsTheSeatGoalsFirstThenDrawsDistinctOthers)
{
    RouteRequest request = RoutePlanner::MakeRequest(person, target, nullptr);
    // Position and score both follow from i, so a kept goal can be recognised and checked for
    // changes. Goals 4 and 13 name objects 104 and 113; the others name none.
    for (s32 i = 0; i < 20; ++i)
        RoutePlanner::AddGoal(request, {i, i, 50 + i, u16(i == 4 || i == 13 ? 100 + i : 0), 1});
    request.goalLimit = 8;
    // A fixed seed makes the draws repeatable.
    Random::SetSeed(12345);
    RoutePlanner::TrimGoals(request);
    // The size is a range because a draw can add nothing; the two seat goals are kept in any case.
    ASSERT_LE(request.goals.size(), 8u);
    ASSERT_GE(request.goals.size(), 2u);
    EXPECT_EQ(request.goals[0].objectId, 104);
    EXPECT_EQ(request.goals[1].objectId, 113);
    std::set<s32> seen;
    for (size_t i = 2; i < request.goals.size(); ++i) {
        const RouteGoal& goal = request.goals[i];
        EXPECT_EQ(goal.objectId, 0);
        EXPECT_EQ(goal.score, 50 + goal.y) << "kept as it was";
        EXPECT_TRUE(seen.insert(goal.y).second) << "goal " << goal.y << " taken twice";
    }
    // The best score has to be worked out again from what is left. If goal 19 with its 69 is
    // dropped, the old best would belong to no goal; goal 13 keeps it at 63 or more.
    s32 best = -1;
    for (const RouteGoal& goal : request.goals)
        best = std::max(best, goal.score);
    EXPECT_EQ(request.bestScore, best);

    // Within the limit nothing changes.
    const std::vector<RouteGoal> before = request.goals;
    RoutePlanner::TrimGoals(request);
    ASSERT_EQ(request.goals.size(), before.size());
}

TEST_F(RouteGoalsTest, ADrawWithNothingUntakenFromThereOnAddsNothing)
{
    // Goals 0 and 1 are free to draw, 2..4 use objects and are taken first: a draw of index 0 or 1 takes a
    // goal, a draw of 2..4 finds nothing from there on.
    auto trimmed = [this](u32 seed) {
        RouteRequest request = RoutePlanner::MakeRequest(person, target, nullptr);
        for (s32 i = 0; i < 5; ++i)
            RoutePlanner::AddGoal(request, {i, i, 60, u16(i < 2 ? 0 : 100 + i), 1});
        // The three object goals fill three of the four places, so exactly one draw remains and
        // the result has 3 or 4 goals.
        request.goalLimit = 4;
        // Seeding comes last before the trim, so that its first draw is the very number the loop
        // below predicts from the same seed.
        Random::SetSeed(seed);
        RoutePlanner::TrimGoals(request);
        return request.goals.size();
    };
    bool sawTaken = false, sawNothing = false;
    for (u32 seed = 1; seed < 200 && !(sawTaken && sawNothing); ++seed) {
        Random::SetSeed(seed);
        // The draw is reduced to an index into the five goals: a 6 gives 1, which is free, while a
        // 7 gives 2, which is taken with nothing free after it.
        const bool drawsFirst = Random::Next() % 5 < 2;
        const size_t size = trimmed(seed);
        EXPECT_EQ(size, drawsFirst ? 4u : 3u) << "seed " << seed;
        (drawsFirst ? sawTaken : sawNothing) = true;
    }
    // Guards against a run in which all seeds fell on one side and the other outcome was never
    // tried.
    EXPECT_TRUE(sawTaken && sawNothing);
}

TEST_F(RouteGoalsTest, PlanningKeepsAtMost48GoalsOr8InALargeRoom)
{
    RoutingSlot slot;
    // One bit for each of the eight directions, which together with distances of one to three
    // tiles gives plenty of spots.
    slot.flags = 0xFF;
    slot.SetDistances(16, 48, 16);
    slot.standWeight = 1;
    // The direction is part of the key, so one spot used from two directions counts as two goals.
    auto distinct = [](const RouteRequest& request) {
        std::set<std::tuple<s32, s32, u16>> spots;
        for (const RouteGoal& goal : request.goals)
            spots.insert({goal.y, goal.x, goal.dirBit});
        return spots.size();
    };
    Random::SetSeed(1);
    RouteRequest request = Planned(slot);
    EXPECT_EQ(request.goalLimit, 48);
    // The lower bound is well under the limit because draws that find nothing leave places empty.
    EXPECT_GT(request.goals.size(), 24u);
    EXPECT_LE(request.goals.size(), 48u);
    EXPECT_EQ(distinct(request), request.goals.size());

    // The count is in half tiles, so the room now passes for 251 tiles. The slot stays the same,
    // so the smaller limit comes from this count alone.
    scorer.FindRoom(u16(kRoom))->GetCounts().floorHalves = 2 * 251;
    request = Planned(slot);
    EXPECT_EQ(request.goalLimit, 8);
    EXPECT_GT(request.goals.size(), 4u);
    EXPECT_LE(request.goals.size(), 8u);
    EXPECT_EQ(distinct(request), request.goals.size());
}

// ---- What never counts as in the way ----

// An object whose overlap tree (event 5) answers as scripted and remembers the user it was asked about.
class Permitting : public Scripted {
public:
    using Scripted::Scripted;
    s16 GetTypeAttribute(s32 n) override { return n == 5 ? kFeedbackTree : Scripted::GetTypeAttribute(n); }
    s64 ExecutePrimitive(StackFrame* frame, s16 opcode, const s16 operands[4]) override
    {
        // Looking at the argument count first avoids reading an argument the frame does not have.
        // The first argument is the id of the object asking to pass.
        if (opcode == kScriptedOpcode && frame->GetArgumentCount() > 0)
            askedFor = frame->GetArguments()[0];
        return Scripted::ExecutePrimitive(frame, opcode, operands);
    }
    s16 askedFor = 0;
};

TEST_F(RouteGoalsTest, ObjectsPeopleMayStandOverHeldObjectsAndObjectsThatLetTheMoverThroughAreIgnored)
{
    RouteRequest request = RoutePlanner::MakeRequest(person, target, nullptr);
    Scripted* crate = MakeObject(10, Centre(5, 5));
    ASSERT_NE(crate, nullptr);
    crate->SetObjectData(8, 0);
    EXPECT_FALSE(RoutePlanner::IsIgnored(request, crate)) << "solid";
    crate->SetObjectData(8, 0x10);
    EXPECT_TRUE(RoutePlanner::IsIgnored(request, crate)) << "people may stand over it";
    // Field 10 outweighs the 0x10 still set in field 8.
    crate->SetObjectData(10, 1);
    EXPECT_FALSE(RoutePlanner::IsIgnored(request, crate)) << "but it is a soft obstacle";
    // Back to plain solid, so that only being held can make the crate ignored below.
    crate->SetObjectData(8, 0);
    crate->SetObjectData(10, 0);
    Chair* chair = MakeChair(kChairId, 6, 6, 0);
    ASSERT_NE(chair, nullptr);
    crate->SetObjectData(14, 1);
    crate->SetObjectData(26, kChairId);
    EXPECT_TRUE(RoutePlanner::IsIgnored(request, crate)) << "held in a container";

    Permitting* gate = Place<Permitting>(11);
    ASSERT_NE(gate, nullptr);
    // A solid gate is not ignored by itself, which leaves the decision to its overlap tree.
    gate->SetObjectData(8, 0);
    gate->answers = {0};
    EXPECT_FALSE(RoutePlanner::IsIgnored(request, gate)) << "its overlap tree refuses";
    EXPECT_EQ(gate->askedFor, person->GetObjectId());
    gate->answers = {1};
    EXPECT_TRUE(RoutePlanner::IsIgnored(request, gate)) << "its overlap tree lets the mover through";

    // A person near the mover blocks unless it is held.
    RoutingPerson* near = MakePerson(12, Centre(4, 3));
    ASSERT_NE(near, nullptr);
    EXPECT_FALSE(RoutePlanner::IsIgnored(request, near));
    near->SetObjectData(14, 1);
    near->SetObjectData(26, kChairId);
    EXPECT_TRUE(RoutePlanner::IsIgnored(request, near));
}

} // namespace routegoals_test
