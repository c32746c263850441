// Stand-in for the route planner: it makes the route requests a person keeps on its route stack, plans them
// and answers the route points the person's animation controller walks.
//
// A request is the person's `RouteRequest` (simulator/people/person.h). The real planner searches the region
// graph over the tile wall masks; this one plans a straight line from the person to its goal point: the
// target's position, moved the goal's optimal distance towards the first allowed direction around the
// target (direction bit d means (target facing + d) mod 8). A test steers it through `Steering()`: routes to
// answer in turn instead of the line, no route at all, the waypoints, failure reason and detail to leave in
// the request; the planner counts its plans and searches. The obstacle-ignore test is the real rule.
// Application thread only.
#pragma once

#include <deque>
#include <vector>

#include "base/e_types.h"
#include "simulator/people/person.h"

class RoutePlanner {
public:
    static constexpr f32 kIgnoreDistance = 3.0f;   // tiles: people farther from the router are no obstacle

    // What a test makes the planner answer.
    struct Steering {
        bool                                 noRoute = false;   // every search fails
        std::deque<std::vector<RoutePoint>>  routes;            // answered in turn before the straight line
        std::vector<RouteWaypoint>           waypoints;         // left in each planned request
        s32                                  currentWaypoint = -1;
        s32                                  failureReason = 0;  // left in a request whose search fails
        s16                                  failureDetail = 0;
        u32                                  plans = 0;
        u32                                  searches = 0;
    };
    static Steering& Steer();
    static void      ResetSteering();

    // A request of the person towards the target with a copy of the goal (null: the default goal): last
    // position the person's position, saved field 72 its person data 72; clears the person's pending word.
    static RouteRequest MakeRequest(Person* person, WorldObject* target, const UserSlotRecord* goal);
    // Prepares the request for a search: person data 73 holds the saved field 72 while it runs (0
    // afterwards), and the person's facing (object data 1) is put back afterwards.
    static void      Plan(RouteRequest& request);
    // The route points of the request (the person's position first) with its waypoints; false: no route.
    static bool      SearchRegions(RouteRequest& request, std::vector<RoutePoint>& points);
    static RouteWaypoint* GetCurrentWaypoint(RouteRequest& request);   // null: none
    static void      ClearWaypoints(RouteRequest& request);             // no waypoints, index -1
    // Whether the planner does not treat the object as an obstacle for the request: any object held in a
    // container; a person when the request ignores people, when it is the ignore-list person or when it is
    // more than 3.0 tiles from the routing person.
    static bool      IsIgnored(const RouteRequest& request, WorldObject* object);
    // The goal point of the straight line.
    static FinePoint GoalPoint(const RouteRequest& request);
};
