// The route planner on a real lot: goal spots from a routing slot (distances that cannot be searched, seats
// wanted and none there, the start and open-direction bonuses, people far away, the facing put back), the
// object obstacles of the search, the failure codes of an empty goal list, and a person's goto routed by
// the real search inside its room.
#include "simulator/navigation/routeplanner.h"

#include <gtest/gtest.h>

#include <ostream>

#include "../people/route_fixture.h"
#include "simulator/navigation/roomobstacles.h"

namespace {

using namespace routetest;

// The fixture's lot with the real search: room 5 over tiles 0..15 builds its obstacles on first request.
class RoutePlannerTest : public RouteFixture {
protected:
    void SetUp() override
    {
        RouteFixture::SetUp();
        SteerRoutes(false);
        InstallRoomObstacles();
        person = MakePerson(1, Centre(3, 3));
        target = MakeObject(3, Centre(8, 8));
        ASSERT_TRUE(person && target);
    }
    void TearDown() override
    {
        Room::SetRegionFill(nullptr);
        RouteFixture::TearDown();
    }
    static FinePoint Centre(s32 x, s32 y) { return {(y << 4) | 8, (x << 4) | 8}; }
    // A slot with direction 0 only (in front of the target), at exactly one tile.
    static UserSlotRecord Front()
    {
        UserSlotRecord slot;
        slot.flags = 0x1;
        slot.SetDistances(16, 16, 16);
        slot.standWeight = 1;
        return slot;
    }
    RouteRequest Planned(const UserSlotRecord& slot)
    {
        RouteRequest request = RoutePlanner::MakeRequest(person, target, &slot);
        RoutePlanner::Plan(request);
        return request;
    }

    RoutingPerson* person = nullptr;
    Scripted*      target = nullptr;
};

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
    UserSlotRecord slot = Front();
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
    UserSlotRecord slot = Front();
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
    UserSlotRecord slot = Front();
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
    EXPECT_FALSE(RoutePlanner::IsIgnored(request, target)) << "an object standing on the floor";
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
    UserSlotRecord& slot = target->EnsureUserSlot(0);
    slot = Front();
    slot.SetFacingTarget();
    KinAnimController* controller = person->GetAnimController();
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

} // namespace
