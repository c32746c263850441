// The route planner's search inside the mover's room (see routeplanner.h).
#include <algorithm>

#include "simulator/navigation/regionsearch.h"
#include "simulator/navigation/roomobstacles.h"
#include "simulator/navigation/routeobstacles.h"
#include "simulator/navigation/routeplanner.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/world/objectmodule.h"

namespace {

constexpr s32 kFieldShortcut = 17;
constexpr s32 kSoftWeight = 10;
constexpr s32 kStartInsideSolidWeight = kDoorStripWeight;
constexpr s32 kStartInsideBusyWeight = 1000;
constexpr s32 kMaxBudget = 1000;
constexpr s32 kOpenArea = 128;
constexpr s32 kOutdoorWeight = 3;
constexpr s32 kReachabilityArea = 256;
constexpr s32 kOpenMinimumArea = 99;
constexpr f32 kOpenDensity = 0.2f;
constexpr s32 kCodeMarked = 1;
constexpr s32 kCodeNoGoals = 7;
constexpr s32 kCodeNoRoute = 3;

RoutePlanner::Seam sSeam;

RegionRect FromFootprint(const FineRect& footprint, s32 weight)
{
    RegionRect rect;
    rect.Set(footprint.firstMin, footprint.secondMin, footprint.firstMax, footprint.secondMax, weight);
    return rect;
}

void Grow(RegionRect& rect, s32 by) { rect.Set(rect.yMin - by, rect.xMin - by, rect.yMax + by, rect.xMax + by, rect.value); }

// A door's blocked sides as strips one fine unit deep along its footprint (compass bits 1, 4, 16, 64 for
// directions 0, 2, 4, 6); the strip of the last blocked side in that order, or false when none is blocked.
bool DoorStrip(WorldObjectImpl* door, const RegionRect& footprint, RegionRect& strip)
{
    const u32 blocked = door->GetRotatedMask();
    bool any = false;
    if (blocked & 0x01) {
        strip.Set(footprint.yMin, footprint.xMin, footprint.yMin + 1, footprint.xMax, kDoorStripWeight);
        any = true;
    }
    if (blocked & 0x04) {
        strip.Set(footprint.yMin, footprint.xMax - 1, footprint.yMax, footprint.xMax, kDoorStripWeight);
        any = true;
    }
    if (blocked & 0x10) {
        strip.Set(footprint.yMax - 1, footprint.xMin, footprint.yMax, footprint.xMax, kDoorStripWeight);
        any = true;
    }
    if (blocked & 0x40) {
        strip.Set(footprint.yMin, footprint.xMin, footprint.yMax, footprint.xMin + 1, kDoorStripWeight);
        any = true;
    }
    if (any)
        Grow(strip, kRouteMargin);
    return any;
}

} // namespace

void RoutePlanner::CollectObjectObstacles(const RouteRequest& request, RegionRectList& out)
{
    WorldObjectImpl* mover = request.person ? request.person->GetImpl() : nullptr;
    if (!mover)
        return;
    Person* person = PersonFacetOf(mover);
    const u16 room = mover->GetRoomId();
    ObjectModuleImpl* module = mover->GetOwnerModule();
    const FinePoint start = request.start;
    const RegionRect own = FromFootprint(*mover->GetFootprint(), 0);
    // The object the mover starts inside becomes the person's overlap object: placement lets it stand there.
    auto overlapWith = [person](WorldObjectImpl* object) {
        if (person)
            person->SetPendingWord(object);
    };
    for (WorldObjectImpl* object = module ? module->GetFirstObject() : nullptr; object; object = object->GetNextObject()) {
        if (object == mover || object->GetRoomId() != room || RoutePlanner::IsIgnored(request, object))
            continue;
        RegionRect rect = FromFootprint(*object->GetFootprint(), object->GetObjectData(ObjectData::kFieldSoft) != 0
                                                                     ? kSoftWeight : RegionRect::kBlocked);
        if (object->GetCategory() == WorldObjectImpl::kCategoryPortal) {
            RegionRect strip;
            if (DoorStrip(object, rect, strip))
                rect = strip;
        }
        if (object->GetCategory() == WorldObjectImpl::kCategoryPerson || rect.value == RegionRect::kBlocked)
            Grow(rect, kRouteMargin);
        if (!rect.Contains(start.first, start.second)) {
            out.PushBack(rect);
            continue;
        }
        if (object->GetTickNodeCount() != 0) {
            // An object whose tree ran this tick (it may be moving the mover): kept at its own size, and
            // passable at a cost when it overlaps the mover's footprint.
            Grow(rect, -kRouteMargin);
            if (rect.Overlaps(own))
                rect.value = kStartInsideBusyWeight;
            overlapWith(object);
            out.PushBack(rect);
        } else if (rect.value == RegionRect::kBlocked) {
            // A solid obstacle the mover stands in (a chair): at its own size, passable at a cost when it
            // overlaps the mover's footprint.
            Grow(rect, -kRouteMargin);
            if (rect.Overlaps(own)) {
                rect.value = kStartInsideSolidWeight;
                overlapWith(object);
            }
            out.PushBack(rect);
        }
        // A start inside a soft obstacle or a door strip drops it.
    }
    MergeRouteObstacles(out);
}

namespace {

// Runs the region search within the budget; the reached goal (-1 none) and the route points.
s32 RunSearch(const RegionSearchInput& input, s32 budget, std::vector<RoutePoint>& points)
{
    RegionSearch search(gRegionGraph);
    search.Begin(input);
    while (search.GetPhase() != 0 && search.GetStepCount() <= budget) {
        search.CountStep();
        if (search.GetPhase() == 1) {
            if (search.Step() != 0)
                search.SetPhase(2);
        } else if (search.Smooth()) {
            search.SetPhase(0);
        }
    }
    const s32 reached = search.GetReachedGoal();
    for (const RegionPoint& point : search.GetCrossingPoints())
        points.push_back({point.y, point.x});
    gRegionGraph.Clear();
    return reached;
}

} // namespace

bool RoutePlanner::SearchRegions(RouteRequest& request, std::vector<RoutePoint>& points)
{
    ClearWaypoints(request);
    if (sSeam.search)
        return sSeam.search(request, points);
    WorldObjectImpl* mover = request.person ? request.person->GetImpl() : nullptr;
    if (!mover || !request.target)
        return false;
    Person* person = PersonFacetOf(mover);
    const bool ignoreRooms = person && (person->GetPersonData(Person::kFieldFlags) & Person::kIgnoresRoomsBit);

    if (request.goals.empty()) {
        if (request.failureReason == kCodeMarked)
            request.failureReason = kCodeNoGoals;
        return false;
    }
    const u16 roomId = mover->GetRoomId();
    RoomScorer* scorer = RoomScorer::GetActive();
    Room* room = scorer ? scorer->FindRoom(roomId) : nullptr;
    if ((!ignoreRooms && request.target->GetRoomId() != roomId) || !room) {
        RejectChosenGoal(request);
        return false;
    }

    RegionRectList obstacles;
    if (!ignoreRooms)
        CollectObjectObstacles(request, obstacles);
    RegionRectList goalRects;
    std::vector<s32> goalIndex;
    for (size_t i = 0; i < request.goals.size(); ++i) {
        const RouteGoal& goal = request.goals[i];
        if (goal.score <= 0)
            continue;
        RegionRect rect;
        rect.Set(goal.y, goal.x, goal.y + 1, goal.x + 1, (request.bestScore - goal.score) * 16);
        if (goalRects.PushBack(rect))
            goalIndex.push_back(s32(i));
    }

    const s32 area = room->GetAreaInTiles();
    const bool open = ignoreRooms || (room->GetObjectDensity() <= kOpenDensity && area > kOpenMinimumArea);
    const s32 budget = s32(std::min<s64>(kMaxBudget, s64(goalRects.Count()) * area + 50));

    RegionSearchInput input;
    input.goals = &goalRects;
    input.baseList1 = &obstacles;
    input.baseList2 = ignoreRooms ? nullptr : &room->GetRegionRects();
    input.startY = request.start.first;
    input.startX = request.start.second;
    input.noCentre = 0;
    input.plannerWords[1] = 1;
    input.maxSize = kOpenArea;
    input.defaultWeight = room->IsOutdoors() && mover->GetObjectData(kFieldShortcut) == 0 ? kOutdoorWeight : 0;

    if (area > kReachabilityArea && open) {
        // A large open room: first make sure a goal can be reached at all without the size limit.
        std::vector<RoutePoint> probe;
        input.sizeLimit = 0;
        RunSearch(input, budget, probe);
        if (probe.empty()) {
            request.failureReason = kCodeNoRoute;
            return false;
        }
    }
    input.sizeLimit = open ? 1 : 0;
    std::vector<RoutePoint> found;
    const s32 reached = RunSearch(input, budget, found);
    if (reached < 0 || size_t(reached) >= goalIndex.size()) {
        RejectChosenGoal(request);
    } else {
        SetChosenGoal(request, goalIndex[size_t(reached)]);
        // The walk's one waypoint is the reached goal: the object to use from there and the side it is
        // used from (the person's data 37 takes it).
        const RouteGoal& goal = request.goals[size_t(request.chosenGoal)];
        RouteWaypoint waypoint;
        waypoint.words[RouteWaypoint::kWordPassThrough] = s16(goal.objectId);
        waypoint.words[RouteWaypoint::kWordField37] = s16(goal.dirBit);
        request.waypoints.push_back(waypoint);
        request.currentWaypoint = 0;
    }
    if (found.empty()) {
        request.failureReason = kCodeNoRoute;
        return false;
    }
    points.insert(points.end(), found.begin(), found.end());
    return true;
}

void RoutePlanner::SetSeam(const Seam& seam) { sSeam = seam; }

const RoutePlanner::Seam& RoutePlanner::GetSeam() { return sSeam; }
