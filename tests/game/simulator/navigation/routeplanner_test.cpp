// The route planner on a real lot: goal spots from a routing slot (distances that cannot be searched, seats
// wanted and none there, the start and open-direction bonuses, people far away, the facing put back), the
// object obstacles of the search (objects the mover starts inside), the failure codes of an empty goal
// list, the waypoint a route leaves, the reachability check of a large open room, and a person's goto
// routed by the real search inside its room; where a route may end.
#include "kinanim_double.h"
#include "simulator/navigation/routeplanner.h"

#include <gtest/gtest.h>

#include <ostream>

#include "route_planner_fixture.h"

namespace routeplanner_test {

using namespace routetest;
using namespace plannertest;

// ---- Goals ----

struct DistanceCase {
    const char* name;
    s32         minimum, maximum, optimal, resolution;
};
void PrintTo(const DistanceCase& c, std::ostream* os) { *os << c.name; }

class UnsearchableDistances : public RoutePlannerTest, public testing::WithParamInterface<DistanceCase> {};

TEST_P(UnsearchableDistances, LeaveNoGoalsAndTheCode)
{
    const DistanceCase& c = GetParam();
    RoutingSlot slot = Front();
    slot.SetDistances(c.minimum, c.maximum, c.optimal);
    slot.resolution = c.resolution;
    RouteRequest request = RoutePlanner::MakeRequest(person, target, &slot);
    request.failureReason = 42;
    RoutePlanner::Plan(request);
    EXPECT_TRUE(request.goals.empty());
    EXPECT_EQ(request.failureReason, 42);
}

INSTANTIATE_TEST_SUITE_P(Slots, UnsearchableDistances,
                         testing::Values(DistanceCase{"MaximumZero", 0, 0, 0, 16},
                                         DistanceCase{"MaximumAbove512", 16, 513, 16, 16},
                                         DistanceCase{"OptimalBelowMinimum", 16, 32, 8, 16},
                                         DistanceCase{"OptimalAboveMaximum", 16, 32, 40, 16},
                                         DistanceCase{"MinimumAboveMaximum", 40, 32, 32, 16},
                                         DistanceCase{"ResolutionZero", 16, 32, 16, 0},
                                         DistanceCase{"ResolutionNegative", 16, 32, 16, -4}),
                         [](const testing::TestParamInfo<DistanceCase>& info) { return info.param.name; });

TEST_F(RoutePlannerTest, TheSpotInFrontIsScoredWithTheOpenDirectionBonusAndTheStartBonus)
{
    RouteRequest request = Planned(Front());
    ASSERT_EQ(request.goals.size(), 1u) << "only the middle cell lies within one tile";
    const FinePoint front = {Centre(8, 8).first - 16, Centre(8, 8).second};
    EXPECT_EQ(request.goals[0].y, front.first);
    EXPECT_EQ(request.goals[0].x, front.second);
    EXPECT_EQ(request.goals[0].score, 100 + 10 + 25);
    EXPECT_EQ(request.goals[0].dirBit, 1);
    EXPECT_EQ(request.bestScore, 135);

    person->PlaceAt(front, 1, nullptr, -1);
    request = Planned(Front());
    ASSERT_EQ(request.goals.size(), 1u);
    EXPECT_EQ(request.goals[0].score, 135 + 20) << "the spot is the start";
}

TEST_F(RoutePlannerTest, ADirectionWhoseNeighboursAreBlockedLosesTheOpenBonus)
{
    RoutingSlot slot = Front();
    slot.flags = 0x2;   // direction 1, between 0 and 2
    RouteRequest open = Planned(slot);
    ASSERT_EQ(open.goals.size(), 1u);
    EXPECT_EQ(open.goals[0].score, 135);
    rooms.SetTileWalls(TileLocation(8, 8, 1), roomtest::Walls(0, 0, 1, 0));   // direction 2 blocked
    RouteRequest walled = Planned(slot);
    ASSERT_EQ(walled.goals.size(), 1u);
    EXPECT_EQ(walled.goals[0].score, 110);
}

TEST_F(RoutePlannerTest, AWalledDirectionGivesNoGoalAndCode11)
{
    rooms.SetTileWalls(TileLocation(8, 8, 1), roomtest::Walls(0, 1, 0, 0));   // direction 0 blocked
    RouteRequest request = Planned(Front());
    EXPECT_TRUE(request.goals.empty());
    EXPECT_EQ(request.failureReason, 11);
}

TEST_F(RoutePlannerTest, ASeatOnlySlotWithNoSeatGivesCode10)
{
    RoutingSlot slot = Front();
    slot.standWeight = 0;
    slot.seatWeight = 1;
    RouteRequest request = Planned(slot);
    EXPECT_TRUE(request.goals.empty());
    EXPECT_EQ(request.failureReason, 10);
}

TEST_F(RoutePlannerTest, AfterPlanningTheMoverFacesAsBeforeAndField73IsClear)
{
    person->SetObjectData(1, 5);
    person->SetPersonData(72, 9);
    RouteRequest request = Planned(Front());
    EXPECT_FALSE(request.goals.empty());
    EXPECT_EQ(person->GetObjectData(1), 5);
    EXPECT_EQ(person->GetPersonData(73), 0);
}

TEST_F(RoutePlannerTest, PersonsFartherThanThreeTilesNeverBlock)
{
    RoutingPerson* near = MakePerson(4, Centre(5, 3));   // two tiles away
    RoutingPerson* far = MakePerson(5, Centre(7, 3));    // four tiles away
    ASSERT_TRUE(near && far);
    RouteRequest request = RoutePlanner::MakeRequest(person, target, nullptr);
    EXPECT_FALSE(RoutePlanner::IsIgnored(request, near));
    EXPECT_TRUE(RoutePlanner::IsIgnored(request, far));
    request.ignoreList = near;
    EXPECT_TRUE(RoutePlanner::IsIgnored(request, near));
    request.ignoreList = nullptr;
    request.ignorePeople = 1;
    EXPECT_TRUE(RoutePlanner::IsIgnored(request, near));
    target->SetObjectData(8, 0);
    EXPECT_FALSE(RoutePlanner::IsIgnored(request, target)) << "a solid object standing on the floor";
}

// A route may end where the mover may stand, in its room or another; not on the lot's outer ring, on a solid
// object or near a person in the way.
TEST_F(RoutePlannerTest, ARouteMayEndWhereTheMoverMayStandInAnyRoom)
{
    ASSERT_NE(MakeChair(4, 6, 6, 0), nullptr);
    ASSERT_NE(MakePerson(5, Centre(4, 3)), nullptr);
    rooms.SetRoomId(TileLocation(20, 20, 1), u16(kRoom + 1));
    const struct {
        const char* what;
        FinePoint   point;
        bool        ends;
    } cases[] = {
        {"a free tile of its room", Centre(5, 5), true},
        {"a tile corner", {5 << 4, 5 << 4}, true},
        {"a tile of another room", Centre(20, 20), true},
        {"the lot's outer ring", Centre(0, 5), false},
        {"the chair", Centre(6, 6), false},
        {"the person one tile away", Centre(4, 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RoutePlanner::CanEndAt(person, c.point), c.ends) << c.what;
    EXPECT_FALSE(RoutePlanner::CanEndAt(nullptr, Centre(5, 5)));
}

// ---- Search ----

TEST_F(RoutePlannerTest, AnEmptyGoalListTurnsCodeOneIntoSevenAndKeepsAnyOther)
{
    const s32 cases[][2] = {{1, 7}, {0, 0}, {8, 8}};
    for (const auto& c : cases) {
        RouteRequest request = RoutePlanner::MakeRequest(person, target, nullptr);
        request.failureReason = c[0];
        std::vector<RoutePoint> points;
        EXPECT_FALSE(RoutePlanner::SearchRegions(request, points));
        EXPECT_EQ(request.failureReason, c[1]) << c[0];
        EXPECT_TRUE(points.empty());
    }
}

TEST_F(RoutePlannerTest, AMoverStartingInsideAChairGetsItShrunkAtWeight10000AndStillFindsARoute)
{
    Scripted* chair = MakeObject(6, {Centre(3, 3).first, Centre(3, 3).second + 1});
    ASSERT_TRUE(chair);
    chair->SetObjectData(8, 0);   // solid for people
    RouteRequest request = Planned(Front());
    ASSERT_FALSE(request.goals.empty());
    RegionRectList obstacles;
    RoutePlanner::CollectObjectObstacles(request, obstacles);
    const FineRect& footprint = *chair->GetFootprint();
    bool found = false;
    for (const RegionRect& rect : obstacles)
        if (rect.value == 10000 && rect.yMin == footprint.firstMin && rect.xMin == footprint.secondMin &&
            rect.yMax == footprint.firstMax && rect.xMax == footprint.secondMax)
            found = true;
    EXPECT_TRUE(found) << "the chair at its own size, passable at a cost";
    std::vector<RoutePoint> points;
    EXPECT_TRUE(RoutePlanner::SearchRegions(request, points));
    EXPECT_FALSE(points.empty());
}

// An object the mover starts inside, by whether its tree ran this tick and whether it is solid or soft.
struct StartInsideCase {
    const char* name;
    bool        busy;          // its tree ran primitives this tick
    bool        soft;          // data field 10
    FinePoint   at;            // its centre; the mover stands at the centre of tile (3, 3), (56, 56)
    bool        kept;
    s32         weight;
    bool        overlapObject; // it becomes the person's overlap object
};
void PrintTo(const StartInsideCase& c, std::ostream* os) { *os << c.name; }

class StartInside : public RoutePlannerTest, public testing::WithParamInterface<StartInsideCase> {};

TEST_P(StartInside, IsKeptAtItsOwnSizeAtACostOrDropped)
{
    const StartInsideCase& c = GetParam();
    Scripted* object = MakeObject(6, c.at);
    ASSERT_NE(object, nullptr);
    object->SetObjectData(8, 0);
    object->SetObjectData(10, c.soft ? 1 : 0);
    if (c.busy) {
        PushFrame(object, 6, {}, 0, source);
        object->WorldObjectImpl::RunTick(clock.tick);
        ASSERT_NE(object->GetTickNodeCount(), 0);
    }
    RouteRequest request = RoutePlanner::MakeRequest(person, target, nullptr);
    RegionRectList obstacles;
    RoutePlanner::CollectObjectObstacles(request, obstacles);
    const FineRect& footprint = *object->GetFootprint();
    EXPECT_EQ(person->GetPendingWord(), c.overlapObject ? static_cast<WorldObject*>(object) : nullptr);
    // The target may be stood over, so the object is the only obstacle there can be.
    if (!c.kept) {
        EXPECT_EQ(obstacles.Count(), 0u);
        return;
    }
    ASSERT_EQ(obstacles.Count(), 1u);
    const RegionRect& found = obstacles[0];
    EXPECT_EQ(found.value, c.weight);
    // Solid ones were grown by the margin and shrunk back; soft ones are only shrunk.
    const s32 inset = c.soft ? 3 : 0;
    EXPECT_EQ(found.yMin, footprint.firstMin + inset);
    EXPECT_EQ(found.xMin, footprint.secondMin + inset);
    EXPECT_EQ(found.yMax, footprint.firstMax - inset);
    EXPECT_EQ(found.xMax, footprint.secondMax - inset);
}

INSTANTIATE_TEST_SUITE_P(
    Obstacles, StartInside,
    testing::Values(StartInsideCase{"IdleSolid", false, false, {56, 57}, true, 10000, true},
                    StartInsideCase{"BusySolid", true, false, {56, 57}, true, 1000, true},
                    StartInsideCase{"IdleSoft", false, true, {56, 57}, false, 0, false},
                    // Its left edge runs through the start: shrunk, it no longer overlaps the mover.
                    StartInsideCase{"BusySoftAtTheEdge", true, true, {56, 64}, true, 10, true}),
    [](const testing::TestParamInfo<StartInsideCase>& info) { return info.param.name; });

TEST_F(RoutePlannerTest, AFoundRouteLeavesTheReachedGoalAsTheWaypoint)
{
    RouteRequest request = Planned(Front());
    ASSERT_EQ(request.goals.size(), 1u);
    std::vector<RoutePoint> points;
    ASSERT_TRUE(RoutePlanner::SearchRegions(request, points));
    EXPECT_EQ(request.chosenGoal, 0);
    ASSERT_EQ(request.waypoints.size(), 1u);
    EXPECT_EQ(request.currentWaypoint, 0);
    EXPECT_EQ(request.waypoints[0].words[RouteWaypoint::kWordPassThrough], 0) << "no object to use";
    EXPECT_EQ(request.waypoints[0].words[RouteWaypoint::kWordField37], 1) << "the goal's direction bit";

    // A search that finds nothing leaves none.
    RoutePlanner::ClearGoals(request);
    RoutePlanner::AddGoal(request, {Centre(20, 20).first, Centre(20, 20).second, 100, 0, 1});   // off the room
    points.clear();
    EXPECT_FALSE(RoutePlanner::SearchRegions(request, points));
    EXPECT_TRUE(request.waypoints.empty());
    EXPECT_EQ(request.currentWaypoint, -1);
}

// Walls all around tiles 7..9 x 7..9, which hold the target and the spot in front of it.
void WallIn(RoomManager& rooms)
{
    for (s32 i = 7; i <= 9; ++i) {
        rooms.SetTileWalls(TileLocation(i, 6, 1), roomtest::Walls(0, 0, 0, 1));
        rooms.SetTileWalls(TileLocation(6, i, 1), roomtest::Walls(0, 0, 1, 0));
        rooms.SetTileWalls(TileLocation(i, 9, 1), roomtest::Walls(0, 0, i == 9 ? 1 : 0, 1));
        rooms.SetTileWalls(TileLocation(9, i, 1), roomtest::Walls(0, 0, 1, i == 9 ? 1 : 0));
    }
}

TEST_F(RoutePlannerTest, ALargeOpenRoomFirstChecksThatAGoalCanBeReachedAtAll)
{
    Room* room = scorer.FindRoom(u16(kRoom));
    ASSERT_NE(room, nullptr);
    room->GetCounts().floorHalves = 2 * 300;   // above 256 tiles, no objects: open

    // Reachable: the check passes and the search proper finds the route.
    RouteRequest request = Planned(Front());
    std::vector<RoutePoint> points;
    ASSERT_TRUE(RoutePlanner::SearchRegions(request, points));
    EXPECT_EQ(request.chosenGoal, 0);
    EXPECT_EQ(points.back().x, Centre(8, 8).first - 16);

    // Walled in: the check fails with code 3 and goes no further, so no goal is rejected.
    WallIn(rooms);
    scorer.ClearRegionCaches();   // the room's obstacles are built anew with the walls
    request = Planned(Front());
    ASSERT_EQ(request.goals.size(), 1u);
    points.clear();
    EXPECT_FALSE(RoutePlanner::SearchRegions(request, points));
    EXPECT_EQ(request.failureReason, 3);
    EXPECT_EQ(request.bestScore, 135) << "the goal was not rejected";
    EXPECT_TRUE(points.empty());

    // In a room of 256 tiles the search proper fails and rejects the goal it could not reach.
    room->GetCounts().floorHalves = 2 * 256;
    request.failureReason = 0;
    EXPECT_FALSE(RoutePlanner::SearchRegions(request, points));
    EXPECT_EQ(request.failureReason, 3);
    EXPECT_EQ(request.bestScore, -1);
}

TEST_F(RoutePlannerTest, ADoorWithBlockedDirections0And4GivesOnlyTheYEndStrip)
{
    auto [lead, partner] = MakeDoorPair(10, 12, 10, u16(kRoom), u16(kRoom));
    ASSERT_TRUE(lead && partner);
    partner->SetObjectData(29, 99);   // only the lead in the mover's room
    lead->SetObjectData(1, 0);
    lead->SetObjectData(53, 0x11);    // directions 0 and 4
    lead->ComputeFootprint(*lead->GetPosition(), lead->GetFootprint());
    const FineRect footprint = *lead->GetFootprint();
    RouteRequest request = RoutePlanner::MakeRequest(person, target, nullptr);
    RegionRectList obstacles;
    RoutePlanner::CollectObjectObstacles(request, obstacles);
    s32 strips = 0;
    for (const RegionRect& rect : obstacles)
        if (rect.value == 10000) {
            ++strips;
            EXPECT_EQ(rect.yMin, footprint.firstMax - 1 - 3);
            EXPECT_EQ(rect.yMax, footprint.firstMax + 3);
            EXPECT_EQ(rect.xMin, footprint.secondMin - 3);
            EXPECT_EQ(rect.xMax, footprint.secondMax + 3);
        }
    EXPECT_EQ(strips, 1);
}

TEST_F(RoutePlannerTest, APersonsGotoIsRoutedInsideItsRoomToTheGoalInFront)
{
    RoutingSlot& slot = target->EnsureUserSlot(0);
    slot = Front();
    slot.SetFacingTarget();
    KinAnimDouble* controller = AnimDouble(person);
    ASSERT_NE(controller, nullptr);
    PushGoto(person, target);
    EXPECT_EQ(Tick(person), 1);
    EXPECT_EQ(person->GetTopFrame()->GetPrimitiveState(), 3u) << "walking";
    const std::vector<RoutePoint>& points = person->GetRoutePoints();
    ASSERT_GE(points.size(), 3u);
    // The route ends on the spot in front of the target, then the facing point turns the person to it.
    const RoutePoint& goal = points[points.size() - 2];
    EXPECT_EQ(goal.x, Centre(8, 8).first - 16);
    EXPECT_EQ(goal.y, Centre(8, 8).second);
    EXPECT_EQ(points.back().x, goal.x + 16);
    EXPECT_EQ(points.back().y, goal.y);
}

TEST_F(RoutePlannerTest, AGotoThatFindsNoGoalEndsWithThePlannersCode)
{
    KinAnimDouble* controller = AnimDouble(person);
    ASSERT_NE(controller, nullptr);
    controller->answers[15] = 1;   // the person stands as soon as it is asked to stop
    RoutingSlot unsearchable = Front();
    unsearchable.SetDistances(0, 0, 0);
    const struct {
        RoutingSlot slot;
        bool           walled;
        s16            code;
        const char*    what;
    } cases[] = {
        {unsearchable, false, 7, "no goals and the request's mark: 7"},
        {Front(), true, 11, "the planner's own code stays"},
    };
    for (const auto& c : cases) {
        rooms.SetTileWalls(TileLocation(8, 8, 1), c.walled ? roomtest::Walls(0, 1, 0, 0) : TileWalls());
        target->EnsureUserSlot(0) = c.slot;
        PushGoto(person, target, kQuietGotoTree);
        for (s32 tick = 0; tick < 8 && person->GetTopFrame()->GetTreeId() == kQuietGotoTree; ++tick)
            Tick(person);
        ASSERT_NE(person->GetTopFrame()->GetTreeId(), kQuietGotoTree) << c.what;
        EXPECT_EQ(person->GetLastResult(), 0) << c.what;
        EXPECT_EQ(person->GetPersonData(62), c.code) << c.what;
    }
}

} // namespace routeplanner_test
