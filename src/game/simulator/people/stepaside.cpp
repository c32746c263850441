// Stepping aside: a person moves out of the way of others (`StepAside`, asked by the snap primitive) or out
// of one person's route (`AskToStepAside`, called through `AskBlockerToMove` by a blocked route).
//
// Both place a step-aside marker (an object of type 1988) where the person stands, give it a goal as its
// routing slot and queue the marker's step-aside interaction (3) on the person; the marker's own trees walk
// the person to the goal. A marker that carries no queued action is deleted again at once (it would
// otherwise stay on the lot, unseen, for good).
#include "simulator/people/person.h"

#include <cmath>

#include "camera/lotcamera.h"
#include "interactors/interactormanager.h"
#include "simulator/action.h"
#include "simulator/navigation/routeplanner.h"
#include "simulator/objectdata/objectdatabase.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/players.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"

namespace {

constexpr u32 kStepAsideMarkerType = 1988;
constexpr s32 kStepAsideInteraction = 3;

// Person data 42 bit 0: the person got a step-aside action.
constexpr u32 kFieldStepAside = 42;
constexpr s16 kStepAsideBit = 0x1;

// The step-aside goal: the given sides of the marker, the final facing point the marker itself.
constexpr u32 kGoalStepAside = 0x2000;
constexpr s32 kFarDistance = 80;
constexpr s32 kKeepDirection = -3;
constexpr s32 kAskedLastWord = 8;

// Blocker candidates: one list shared by every person, emptied at each use.
std::vector<Person*> gBlockerCandidates;

bool IsStepAsideAction(const Action* action)
{
    if (!action || !action->target || action->interaction != kStepAsideInteraction)
        return false;
    const ObjectType* type = action->target->GetObjectType();
    return type && type->GetTypeId() == kStepAsideMarkerType;
}

RoutingSlot StepAsideGoal(u32 directionBits)
{
    RoutingSlot goal;
    goal.standWeight = 1;
    goal.flags = directionBits | RoutingSlot::kFacesTargetPoint | kGoalStepAside;
    goal.minDistance = RoutingSlot::kNearDistance;
    goal.maxDistance = kFarDistance;
    goal.optimalDistance = RoutingSlot::kNearDistance;
    goal.facingMode = kKeepDirection;
    return goal;
}

// A step-aside marker placed where the person stands; null when there is no marker type or module, or the
// marker cannot stand there (it is deleted again).
WorldObjectImpl* PlaceMarkerAt(WorldObjectImpl& person)
{
    ObjectModuleImpl* module = person.GetOwnerModule();
    ObjectType* type = gObjectDatabase ? gObjectDatabase->FindTypeById(kStepAsideMarkerType) : nullptr;
    const s16 id = module && type ? module->NewObject(type, nullptr) : 0;
    WorldObjectImpl* marker = id != 0 ? module->GetObjectById(id) : nullptr;
    if (!marker)
        return nullptr;
    const FinePoint at = *person.GetPosition();
    if (!marker->CanPlaceAt(at, person.GetLevel(), nullptr, WorldObjectImpl::kNoSlot)) {
        module->KillObject(id);
        return nullptr;
    }
    marker->PlaceAt(at, person.GetLevel(), nullptr, WorldObjectImpl::kNoSlot);
    return marker;
}

void DeleteMarker(WorldObjectImpl* marker)
{
    if (ObjectModuleImpl* module = marker->GetOwnerModule())
        module->KillObject(marker->GetObjectId());
}

// Whether the fine point lies in the footprint: first coordinate from its minimum inclusive to its maximum
// exclusive, likewise the second.
bool FootprintContains(WorldObject* object, const RoutePoint& point)
{
    const FineRect* rect = object->GetFootprint();
    return point.x >= rect->firstMin && point.x < rect->firstMax && point.y >= rect->secondMin &&
           point.y < rect->secondMax;
}

// Calls visit(sample) for the samples of the route's segments in order until it answers true: a segment
// from A to B with n = max(|Bx - Ax|, |By - Ay|) is sampled at t = k / (n + 1) while t < 1, each sample
// rounded as trunc(A + t (B - A) + 0.5). Answers whether a visit stopped the walk.
template <class Visit> bool ForEachRouteSample(const std::vector<RoutePoint>& points, Visit visit)
{
    for (size_t i = 0; i + 1 < points.size(); ++i) {
        const RoutePoint& a = points[i];
        const RoutePoint& b = points[i + 1];
        const s64 dx = s64(b.x) - a.x, dy = s64(b.y) - a.y;
        const s64 n = std::max(dx < 0 ? -dx : dx, dy < 0 ? -dy : dy);
        for (s64 k = 0; k < n + 1; ++k) {
            const f64 t = f64(k) / f64(n + 1);
            const RoutePoint sample = {s32(std::trunc(a.x + t * f64(dx) + 0.5)), s32(std::trunc(a.y + t * f64(dy) + 0.5))};
            if (visit(sample))
                return true;
        }
    }
    return false;
}

// Whether the person may be asked to step aside by the asker's request.
bool MayBeAsked(Person* asker, RouteRequest& request, Person* candidate)
{
    if (candidate == asker || RoutePlanner::IsIgnored(request, candidate))
        return false;
    for (s32 player = 0; player < kPlayers; ++player) {
        const KinAnimControllerBase* controller = candidate->GetAnimController();
        if (LotCamera::GetFollowedPerson(player) == candidate &&
            InteractorManager::Instance()->GetInteractor(player, kInteractorDirect) != nullptr && controller &&
            !controller->IsFreeToAnimate())
            return false;
    }
    return true;
}

// Whether a request of any person already names the person as its asked person.
bool IsAskedByAnyone(ObjectModuleImpl* module, Person* candidate)
{
    for (s32 i = 0, n = module->PersonCount(); i < n; ++i) {
        Person* person = PersonFacetOf(module->GetPerson(i));
        if (!person)
            continue;
        for (const RouteRequest& request : person->GetRouteStack())
            if (request.askedPerson == candidate)
                return true;
    }
    return false;
}

} // namespace

bool Person::HasStepAsideQueued()
{
    for (s32 i = mActionQueue.Count(); i-- > 0;)
        if (IsStepAsideAction(mActionQueue.GetEntry(i)))
            return true;
    return false;
}

bool Person::StepAside(s32 priority)
{
    if (HasStepAsideQueued())
        return false;
    WorldObjectImpl* marker = PlaceMarkerAt(*this);
    if (!marker)
        return false;
    marker->EnsureUserSlot(0) = StepAsideGoal(RoutingSlot::kFourSides);
    Action action(this, marker, kStepAsideInteraction, priority);
    if (!QueueAction(&action)) {
        DeleteMarker(marker);
        return false;
    }
    SetPersonData(kFieldStepAside, s16(mPersonData[kFieldStepAside] | kStepAsideBit));
    return true;
}

bool Person::AskToStepAside(RouteRequest& request, const std::vector<RoutePoint>& points)
{
    Person* asker = request.person ? PersonFacetOf(request.person->GetImpl()) : nullptr;
    if (HasStepAsideQueued() || points.size() < 2 || !asker)
        return false;
    const RouteRequest* own = GetCurrentRoute();
    if (own && own->askedPerson)
        return false;

    // Where the route enters this person's footprint and where it leaves it again.
    bool inside = false, left = false;
    RoutePoint entry = points.front();
    RoutePoint exit = {GetPosition()->first, GetPosition()->second};
    ForEachRouteSample(points, [&](const RoutePoint& sample) {
        const bool in = FootprintContains(this, sample);
        if (!inside && in) {
            inside = true;
            entry = sample;
        } else if (inside && !in) {
            left = true;
            exit = sample;
            return true;
        }
        return false;
    });
    if (inside && !left)
        exit = points.back();
    // Nothing to step aside from: no marker is made (one made here would carry no action).
    if (entry.x == exit.x && entry.y == exit.y)
        return false;

    WorldObjectImpl* marker = PlaceMarkerAt(*this);
    if (!marker)
        return false;
    const s32 d = DirectionOfStep(s64(exit.x) - entry.x, s64(exit.y) - entry.y);
    RoutingSlot goal = StepAsideGoal((1u << ((d + 2) % 8)) | (1u << ((d + 6) % 8)));
    goal.resolution = kAskedLastWord;
    RouteRequest probe = RoutePlanner::MakeRequest(this, marker, &goal);
    RoutePlanner::Plan(probe);
    std::vector<RoutePoint> probePoints;
    if (!RoutePlanner::SearchRegions(probe, probePoints)) {
        // Neither side is free: step onwards along the path.
        goal.flags |= 1u << d;
        goal.optimalDistance = kFarDistance;
    }
    marker->EnsureUserSlot(0) = goal;

    Action action(this, marker, kStepAsideInteraction, asker->GetPersonData(kFieldRunningPriority));
    if (!QueueAction(&action)) {
        DeleteMarker(marker);
        return false;
    }
    SetPersonData(kFieldStepAside, s16(mPersonData[kFieldStepAside] | kStepAsideBit));
    request.stepAsideId = action.uniqueId;
    request.askedPersonMoved = 0;
    request.askedPerson = this;
    return true;
}

bool Person::AskBlockerToMove(RouteRequest& request)
{
    ObjectModuleImpl* module = GetOwnerModule();
    gBlockerCandidates.clear();
    if (!module || GetPosture() != 0)
        return false;
    for (s32 i = 0, n = module->PersonCount(); i < n; ++i) {
        Person* candidate = PersonFacetOf(module->GetPerson(i));
        if (candidate && MayBeAsked(this, request, candidate) && !IsAskedByAnyone(module, candidate))
            gBlockerCandidates.push_back(candidate);
    }
    if (gBlockerCandidates.empty())
        return false;

    // The route as it would be if nobody stood in the way.
    RouteRequest probe = RoutePlanner::MakeRequest(this, request.target, &request.goal);
    probe.ignorePeople = 1;
    RoutePlanner::Plan(probe);
    std::vector<RoutePoint> points;
    if (!RoutePlanner::SearchRegions(probe, points) || points.size() < 2)
        return false;

    Person* blocker = nullptr;
    ForEachRouteSample(points, [&](const RoutePoint& sample) {
        for (Person* candidate : gBlockerCandidates)
            if (FootprintContains(candidate, sample)) {
                blocker = candidate;
                return true;
            }
        return false;
    });
    gBlockerCandidates.clear();
    return blocker && blocker->AskToStepAside(request, points);
}
