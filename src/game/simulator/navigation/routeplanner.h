// The route planner: turns a person's request to go to an object into scored goal spots around the target
// (`Plan`) and a walkable route inside the person's room to the best reachable one (`SearchRegions`).
//
// A request is the person's `RouteRequest` (simulator/people/person.h), which carries the planner's fields:
// the routing slot copy (`goal`), the goals, the chosen goal and best score, the start, the goal limit, the
// failure code (`failureReason`) and the id of the object found in the way (`failureDetail`).
//
// Goals: a slot without direction bits gives one spot, its offset turned to the target's facing. A slot with
// direction bits searches, for every allowed direction around the target that no wall or blocking object
// closes, a fan of cells from the minimum to the maximum distance in steps of the slot's resolution (16
// with a seat weight), scoring each accepted spot by its distance from the optimal one, the stand or seat
// bonus, how open the direction is, and whether it is the start; a seat candidate needs a usable object that
// faces the target's way with an exit on that side, free or held by the mover. Distances that cannot be
// searched (minimum or maximum outside 0..512, a maximum below 1, an optimum outside the range, or a
// resolution of 0 or less without a seat weight) leave no goals and the failure code unchanged. With no goal
// the code says why: 9 a seat was taken, 13 a person, 8 an object was in the way, 11 walls or another room,
// 10 only seats were wanted, else 0.
//
// Ignored objects: an object people may stand over (`TestField8Bits`) that is not a soft obstacle (data field
// 10 is 0), an object held in or on another, an object that lets the mover through it (its overlap event
// tree with the mover's id); a person when the request ignores people, when it is the ignored person or when
// it is more than 3.0 tiles from the mover. A person object without its person part always counts.
//
// Search: the room's static obstacles (`Room::GetRegionRects`), the objects standing in the room as weighted
// rectangles (solid, or weight 10 for soft ones; a door's blocked sides as weight-10000 strips; an obstacle
// the mover starts inside shrunk and made passable at a cost, or dropped when it is soft), merged, and the
// goals as tiny rectangles weighted by how far their score is below the best, go to the region search
// (`RegionSearch` over `gRegionGraph`) within a step budget of min(1000, goals x room area + 50). Codes: 7
// when there were no goals and the request had marked 1, 3 when no route was found; a target in another
// room, or a room without a record, rejects the chosen goal and keeps the code. The request's waypoint is
// the reached goal: word 6 the object to use from there (0 none), word 7 its direction bit.
//
// A test may replace the search with its own answers (`SetSeam`). Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"
#include "simulator/navigation/regiongraph.h"
#include "simulator/people/person.h"

class Recon;

class RoutePlanner {
public:
    static constexpr f32 kIgnoreDistance = 3.0f;   // tiles: people farther from the mover never block
    static constexpr s32 kMaxGoals = 48;
    static constexpr s32 kLargeRoomGoals = 8;      // in rooms above 250 tiles
    static constexpr s32 kMaxSlotDistance = 512;

    // What `TestSpot` answers.
    enum Spot : s32 {
        kSpotRefused = 0, kSpotObject = 1, kSpotOtherRoom = 2, kSpotWalled = 3, kSpotPerson = 5, kSpotFree = 6,
    };

    // A test's view into the planner: its replacement of the search (it fills the route points and answers
    // whether there is a route; null: the real search) and a call after each plan (null: none).
    struct Seam {
        bool (*search)(RouteRequest& request, std::vector<RoutePoint>& points) = nullptr;
        void (*planned)(RouteRequest& request) = nullptr;
    };
    static void SetSeam(const Seam& seam);
    static const Seam& GetSeam();

    // A request of the person towards the target with a copy of the slot (null: the default slot): last
    // position the person's position, saved field 72 its person data 72; clears the person's pending word.
    static RouteRequest MakeRequest(Person* person, WorldObject* target, const RoutingSlot* goal);
    // Chooses the start and the goals. Person data 73 holds the saved field 72 while it runs (0 afterwards),
    // and the mover's facing (object data 1) is put back afterwards.
    static void      Plan(RouteRequest& request);
    // Appends the route points (first y, then x) to `points`; false without a route.
    static bool      SearchRegions(RouteRequest& request, std::vector<RoutePoint>& points);
    // Replaces the point by its nearest point on route segments (points {first, second}, the last only a
    // facing): index > 0 the segment from point index - 1 to index, 0 the first segment, negative every
    // segment up to the last walkable point. The first point of the range is the first candidate; each
    // projection (clamped to the segment, rounded to whole fine units) strictly nearer replaces it. Nothing
    // changes when the range lies outside the walkable points.
    static void      NearestRoutePoint(const std::vector<RoutePoint>& route, FinePoint* point, s32 index);
    static RouteWaypoint* GetCurrentWaypoint(RouteRequest& request);   // null: none
    static void      ClearWaypoints(RouteRequest& request);             // no waypoints, index -1
    // Whether the object never blocks the request: a soft object held in or on another one, or one that
    // stands in another's container slot; a person when the request ignores people, when it is the ignored
    // person or when it is more than 3.0 tiles from the mover.
    static bool      IsIgnored(const RouteRequest& request, WorldObject* object);
    // Whether one of the goals names an object that still exists, can be used (it has a tree for entry 26)
    // and holds the person object right now: the person is already where the route would take it.
    static bool      IsUsingGoalObject(const RouteRequest& request, WorldObject* personObject);
    // A request keeps nothing in a saved game: the person saves only how many it has.
    static void      Stream(RouteRequest& request, Recon& recon);

    // The obstacles of the objects standing in the mover's room (weighted, grown and merged as the search
    // uses them), appended to `out`.
    static void      CollectObjectObstacles(const RouteRequest& request, RegionRectList& out);

    // ---- The goal list ----
    static void      ClearGoals(RouteRequest& request);
    static void      AddGoal(RouteRequest& request, const RouteGoal& goal);
    static void      SetChosenGoal(RouteRequest& request, s32 index);
    static void      RejectChosenGoal(RouteRequest& request);   // its score becomes 0; no choice, best -1
    // More goals than the request's limit: the goals that use an object, then goals drawn at random (the
    // simulation's generator, index = draw mod count, the first not yet taken from there on; nothing past
    // the end) until the limit is reached, in the order taken.
    static void      TrimGoals(RouteRequest& request);

    // ---- Pieces of the goal search ----
    static s32       TestSpot(RouteRequest& request, const FinePoint& point, s32 direction);
    // Whether a route of the mover may end at the point: the spot test from no direction and in any room (a
    // route reaches another room through its doors). The interaction menu asks it of the cursor's point.
    static bool      CanEndAt(WorldObject* mover, const FinePoint& point);
    // Base plus the local offset (x, y) turned to the compass direction; first y, then x.
    static FinePoint OffsetFromTarget(const FinePoint& base, s32 direction, s32 localX, s32 localY);
    static void      SetArrivalFacing(RouteRequest& request, s32 targetFacing, s32 spotDirection);
};
