// Stand-in route planner (see stubs/people_routeplanner_stub.h).
#include "stubs/people_routeplanner_stub.h"

namespace {

constexpr s32 kFieldFacing = 1;
// Only the low eight bits of the goal's flags name directions, one for each step around the
// target.
constexpr u32 kDirectionBits = 0xFF;

RoutePlanner::Steering gSteering;

} // namespace

RoutePlanner::Steering& RoutePlanner::Steer() { return gSteering; }

void RoutePlanner::ResetSteering() { gSteering = Steering{}; }

RouteRequest RoutePlanner::MakeRequest(Person* person, WorldObject* target, const UserSlotRecord* goal)
{
    RouteRequest request;
    request.started = 1;
    request.person = person;
    request.target = target;
    if (goal)
        request.goal = *goal;
    if (person) {
        request.lastPosition = *person->GetPosition();
        // Plan later writes this value back to the person while it prepares, so it has to be read
        // when the request is made.
        request.savedField72 = person->GetPersonData(Person::kFieldRoute72);
        person->ClearPendingWord();
    }
    return request;
}

// The facing is read before the preparation and written back after it, so planning leaves the
// person turned as it was. A request without a person still counts as a plan but changes nothing
// else.
void RoutePlanner::Plan(RouteRequest& request)
{
    ++gSteering.plans;
    Person* person = request.person ? PersonFacetOf(request.person->GetImpl()) : nullptr;
    if (!person)
        return;
    const s16 facing = person->GetObjectData(kFieldFacing);
    person->SetPersonData(Person::kFieldFootprintStale, request.savedField72);
    // The real planner's preparation runs here; the straight line needs none.
    person->SetPersonData(Person::kFieldFootprintStale, 0);
    person->SetObjectData(kFieldFacing, facing);
}

FinePoint RoutePlanner::GoalPoint(const RouteRequest& request)
{
    if (!request.target)
        return {0, 0};
    const FinePoint target = *request.target->GetPosition();
    const u32 bits = request.goal.flags & kDirectionBits;
    if (bits == 0)
        return target;
    s32 d = 0;
    // Ends by bit 7 at the latest because bits is not zero here. The lowest set bit wins: 0x0C has
    // bits 2 and 3, so d becomes 2.
    while (!(bits & (1u << d)))
        ++d;
    // The sum is not wrapped here: facing 6 with d 3 passes 9, which is direction 1 under the mod
    // 8 rule.
    const FinePoint step = RouteDirectionStep(request.target->GetImpl()->GetObjectData(kFieldFacing) + d);
    const s32 distance = request.goal.optimalDistance;
    // Multiplying before dividing keeps distances below 16 from vanishing: a step of 16 with
    // distance 8 moves 8, while 8 / 16 taken first would give 0.
    return {target.first + step.first * distance / 16, target.second + step.second * distance / 16};
}

bool RoutePlanner::SearchRegions(RouteRequest& request, std::vector<RoutePoint>& points)
{
    ++gSteering.searches;
    points.clear();
    // Done ahead of the failure exit, so a failed search leaves no waypoints from an earlier one.
    ClearWaypoints(request);
    if (gSteering.noRoute || !request.person || !request.target) {
        // A reason already in the request is kept, while the detail below is overwritten at each
        // failure.
        if (request.failureReason == 0)
            request.failureReason = gSteering.failureReason;
        request.failureDetail = gSteering.failureDetail;
        return false;
    }
    // Each prepared route serves one search; once they run out, the straight line of two points is
    // answered again.
    if (!gSteering.routes.empty()) {
        points = gSteering.routes.front();
        gSteering.routes.pop_front();
    } else {
        const FinePoint from = *request.person->GetPosition();
        const FinePoint to = GoalPoint(request);
        points.push_back({from.first, from.second});
        points.push_back({to.first, to.second});
    }
    request.waypoints = gSteering.waypoints;
    request.currentWaypoint = gSteering.currentWaypoint;
    return true;
}

RouteWaypoint* RoutePlanner::GetCurrentWaypoint(RouteRequest& request)
{
    const s32 index = request.currentWaypoint;
    // Points into the request's own vector, so it must not be kept across ClearWaypoints or
    // another search.
    return index >= 0 && size_t(index) < request.waypoints.size() ? &request.waypoints[size_t(index)] : nullptr;
}

void RoutePlanner::ClearWaypoints(RouteRequest& request)
{
    request.waypoints.clear();
    request.currentWaypoint = -1;
}

bool RoutePlanner::IsIgnored(const RouteRequest& request, WorldObject* object)
{
    if (!object)
        return true;
    if (object->GetContainer())
        return true;
    if (object->GetCategory() != WorldObjectImpl::kCategoryPerson)
        return false;
    if (request.ignorePeople != 0 || object == request.ignoreList)
        return true;
    // A person at exactly 3.0 tiles is still an obstacle, and so is one when the request has no
    // routing person to measure from.
    return request.person && request.person->GetDistanceTo(object) > kIgnoreDistance;
}
