// Route requests: the resumable state machine behind every goto primitive of a person, and kGotoRoutingSlot.
//
// The calling frame's primitive-state word holds the route state between ticks; the request itself is the
// top of the person's route stack. While the person plans, walks, waits or asks others to step aside the
// primitive answers yield; when it needs a tree of its own (an animation, a door's, a seat's or an object's
// pass-through tree, the failure feedback) it pushes it onto the person and answers continue, and the node
// comes back to the same state when that tree returns. The outcome is true when the person arrived, false
// with a failure reason in person data 62 otherwise.
#include "simulator/people/person.h"

#include "simulator/interpreter/stackframe.h"
#include "simulator/navigation/door.h"
#include "simulator/navigation/portalscores.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/objectdata/treesource.h"
#include "simulator/world/objectmodule.h"
#include "simulator/world/worldglobals.h"
#include "characters/kinanimcontrollerbase.h"
#include "simulator/people/personkin.h"
#include "simulator/navigation/routeplanner.h"

namespace {

// Route states.
enum RouteState : u32 {
    // The number is kept in the calling frame's primitive-state word, so a goto under way depends
    // on it. 0 must stay the new state, because a frame with state 0 starts a fresh request. 13
    // names no state and would end in the failure of the default case.
    kStateNew = 0, kStateChoose = 1, kStateDoorPassage = 2, kStateWalking = 3, kStateAfterPassThrough = 4,
    kStateAfterSeatExit = 5, kStateBlocked = 6, kStateFail = 7, kStateSucceed = 8, kStateArrived = 9,
    kStateBlockedWalking = 10, kStateAbandoned = 11, kStateStartWalk = 12, kStateWaitForAsked = 14,
    kStateResumedWalking = 15, kStateFeedback = 16, kStateAfterFeedback = 17, kStatePlan = 18,
    kStateTargetGone = 19, kStateTargetGoneWalking = 20,
};

// Failure reasons.
constexpr s32 kReasonAny = 1;
// The reason ends up in person data 62 and is also the first argument of the feedback tree, so
// these numbers are shared with the trees that read them.
constexpr s32 kReasonNoDoor = 2;
constexpr s32 kReasonInterrupted = 4;
constexpr s32 kReasonPassThrough = 5;
constexpr s32 kReasonSeatExit = 6;

// Answers of PlanRouteStep.
constexpr s32 kPlanFailed = 0;
constexpr s32 kPlanAtObject = 1;
constexpr s32 kPlanReady = 2;
constexpr s32 kPlanTreePushed = 3;

// Object data fields.
constexpr s32 kFieldRouting = 8;
constexpr s16 kRoutingBit = 0x8;         // must be set on a person that routes
constexpr s32 kFieldKeepFacing = 9;
constexpr s32 kFieldShortcutBlock = 17;

// Person data fields.
constexpr u32 kFieldWaypointValue = 37;
constexpr u32 kFieldFailureReason = 62;

// Postures (person data 0).

// Goal flags and facings.
constexpr u32 kGoalIgnoresRooms = 0x800;
constexpr u32 kGoalUsesLead = 0x10000;
constexpr s32 kFacingAway = -1;
constexpr s32 kFacingTarget = -2;
constexpr s32 kFacingKeep = -3;

// Event-tree entries.
constexpr s32 kEntryDoorPassage = 15;
constexpr s32 kEntryPassThrough = 26;
constexpr s32 kEntrySeatExit = 27;

// The first two trees are looked up in the walking person's own tree source, the feedback tree in
// the target's.
constexpr const char* kAskToMoveTree = "sg_route ask to move animation";
constexpr const char* kWaitingTree = "sg_route waiting animation";
constexpr const char* kFeedbackTree = "gl_route failure feedback";

// The limit is exclusive: a wait begun at tick 1000 still pushes the waiting tree at tick 1299 and
// gives up at tick 1300.
constexpr u32 kAskWaitTicks = 300;
// The comparison is inclusive, so a move of exactly 8 units counts as no progress. A move of (6,
// 5) gives 61 and is still blocked, while (6, 6) gives 72 and counts as progress.
constexpr s64 kProgressSquared = 64;     // half a tile, squared fine units

constexpr s16 kErrorNoSeatTree = 53;
constexpr s16 kErrorSlotSource = 37;

// kGotoRoutingSlot's slot sources.
constexpr s16 kSlotFromArgument = 0;
constexpr s16 kSlotLiteral = 1;
constexpr s16 kSlotGlobal = 2;
constexpr u8 kNoFeedbackBit = 0x01;      // byte 4

bool SamePoint(const RoutePoint& a, const RoutePoint& b) { return a.x == b.x && a.y == b.y; }

// Callers pass sums they have not reduced, such as a facing of 6 plus 4 for a half turn, which is
// 10. RouteDirectionStep therefore has to accept values above 7.
RoutePoint Offset(const RoutePoint& at, s32 direction)
{
    const FinePoint step = RouteDirectionStep(direction);
    return {at.x + step.first, at.y + step.second};
}

// The coordinates are widened before the subtraction, so the difference of two distant points
// cannot overflow.
s32 StepDirection(const RoutePoint& from, const RoutePoint& to)
{
    return WorldObjectImpl::DirectionOfStep(s64(to.x) - from.x, s64(to.y) - from.y);
}

// The tree of that name in the object's own tree source; 0 when none.
s16 FindNamedTree(WorldObject* object, const char* name)
{
    TreeSource* source = object ? object->GetTypeTreeSource() : nullptr;
    return source ? s16(source->FindTreeIdByName(name)) : 0;
}

} // namespace

// Runs states in a loop until one of them sets done, then stores the state reached in the frame
// for the next tick. The goal is read in the new state alone; later calls pass null because the
// request on the route stack already holds it. Several states can run within one call: choose,
// plan and start walk normally follow each other in the same tick.
s64 Person::RequestRoute(StackFrame* frame, const RoutingSlot* goal)
{
    WorldObjectImpl* target = FindObjectById(frame->GetStackObject());
    const bool targetGone = !target || !target->IsOnLot();
    u32 state = frame->GetPrimitiveState();

    if (state == kStateNew) {
        // Nothing has been pushed yet, so a goto without a target on the lot can answer false
        // directly, with no request to drop.
        if (targetGone)
            return kResultFalse;
        RouteRequest request = RoutePlanner::MakeRequest(this, target, goal);
        if (mPersonData[kFieldFlags] & kIgnoresRoomsBit)
            request.goal.flags |= kGoalIgnoresRooms;
        // Only the outermost request decides about failure feedback.
        if (!mRouteStack.empty() && !(mRouteStack.front().goal.flags & RoutingSlot::kGoalFeedback))
            request.goal.flags &= ~RoutingSlot::kGoalFeedback;
        // A person told to route to itself and face the target is already there. The shortcut
        // holds for an outermost request while object data 17 is 0, and answers true without a
        // request or a plan.
        if (mRouteStack.empty() && GetObjectData(kFieldShortcutBlock) == 0 && GetDistanceTo(target) == 0.0f &&
            target == this && request.goal.facingMode == kFacingTarget)
            return kResultTrue;
        if (mRouteStack.empty() && mAnimController)
            mAnimController->SetRouteByte(0);
        mRouteStack.push_back(request);
        state = kStateChoose;
    } else {
        RouteRequest* current = GetCurrentRoute();
        if (!current)
            return kResultFalse;
        if (!current->target) {
            // A request loaded from a save, or one whose target went away: the goto starts over.
            frame->SetPrimitiveState(kStateNew);
            // With the state word back at 0 the primitive builds its goal again on its next run.
            // The stale request has to leave the stack first, or the new one would count as nested
            // inside it.
            mRouteStack.pop_back();
            return kResultYield;
        }
        if (targetGone)
            state = state == kStateWalking ? kStateTargetGoneWalking : kStateTargetGone;
        // A request that comes back with started still 0 cannot rely on what it had under way: a
        // remembered door is forgotten, so it is not blamed for the last result, and a walk is
        // stopped and planned again. Setting started to 1 keeps the next tick from doing this
        // again.
        if (current->started == 0) {
            if (state == kStateDoorPassage)
                current->door = nullptr;
            else if (state == kStateWalking)
                state = kStateResumedWalking;
            current->started = 1;
        }
    }

    // Pushing a tree may move the stack's frames: the calling frame is found again by its index.
    s32 frameIndex = -1;
    for (s32 i = GetStack().Count(); i-- > 0;)
        if (GetStack().At(i) == frame)
            frameIndex = i;

    // Taken after the push above, so that it refers to the entry on the stack and not to the local
    // copy. It holds until the pop at the finish.
    RouteRequest& request = mRouteStack.back();
    KinAnimControllerBase* controller = mAnimController;
    auto clearWalkStarted = [controller] {
        if (controller)
            controller->SetRouteByte(0);
    };
    // 0 means that the walk has not stopped yet. Without a controller there is nothing to wait
    // for, so the answer is 1 and the state machine moves on.
    auto stopWalk = [controller] { return controller ? controller->StopRoute() : 1; };
    auto isWalking = [controller] { return controller && controller->IsRouting(); };
    // Searches the source for the named tree and runs it with the other object as stack object. A
    // missing tree and a failed push both answer false, and the callers then carry on without the
    // animation or feedback.
    auto pushNamed = [this](WorldObject* source, WorldObject* stackObject, const char* name, const s16* arguments) {
        const s16 tree = FindNamedTree(source, name);
        return tree != 0 && PushTreeOn(stackObject, arguments, tree);
    };

    // Yield is the default answer, so a state that sets done without choosing a result simply
    // waits for the next tick.
    s64 result = kResultYield;
    f32 distance = -1.0f;
    bool finished = false;
    for (bool done = false; !done;) {
        switch (state) {
        case kStateChoose:
            if (!(GetObjectData(kFieldRouting) & kRoutingBit)) {
                state = kStateFail;
                break;
            }
            // Another room is reached through doors first, unless the person ignores rooms. If the
            // target is itself a door that a request on this stack has already taken, the goto
            // fails instead of choosing doors again from within that passage.
            if (!(mPersonData[kFieldFlags] & kIgnoresRoomsBit) && target->GetRoomId() != GetRoomId()) {
                bool doorInUse = false;
                if (target->GetCategory() == kCategoryPortal)
                    for (const RouteRequest& other : mRouteStack)
                        if (other.door && static_cast<WorldObjectImpl*>(other.door->GetDoor()) == target)
                            doorInUse = true;
                state = doorInUse ? kStateFail : kStateDoorPassage;
                break;
            }
            if (ShouldInterrupt()) {
                request.failureReason = kReasonInterrupted;
                state = kStateFail;
                break;
            }
            state = kStatePlan;
            // Code 1 marks a request the planner found nothing for; the search turns it into 7.
            request.failureReason = kReasonAny;
            RoutePlanner::Plan(request);
            // A held person cannot start walking from its seat. It either sits in the goal object
            // already, which is success, or has to run the container's exit tree and come back to
            // choose once it has left.
            if (GetPosture() == kPostureHeld) {
                WorldObjectImpl* container = GetContainer();
                if (RoutePlanner::IsUsingGoalObject(request, this)) {
                    // Already in the seat the route would end in.
                    state = kStateSucceed;
                    break;
                }
                // Failure is set in advance: if the container has no exit tree or the push fails,
                // the loop continues with this state.
                state = kStateFail;
                if (!container || !container->HasTypeAttribute26()) {
                    RaiseError(kErrorNoSeatTree);
                    result = kResultError;
                    done = true;
                    break;
                }
                const s16 exitTree = container->GetTypeAttribute(kEntrySeatExit);
                const s16 arguments[4] = {s16(request.exitDirection), 0, 0, 0};
                if (exitTree != 0 && PushTreeOn(container, arguments, exitTree)) {
                    state = kStateAfterSeatExit;
                    // Field 72 is 0 while the exit tree runs. The state after the seat exit puts
                    // back the value saved in the request, and the door passage does the same once
                    // the rooms match.
                    SetPersonData(kFieldRoute72, 0);
                    SetPersonData(kFieldWaypointValue, s16(request.exitDirection));
                    result = kResultContinue;
                    done = true;
                }
            }
            break;

        case kStateDoorPassage:
            if (ShouldInterrupt()) {
                request.failureReason = kReasonInterrupted;
                state = kStateFail;
                break;
            }
            // Each round takes one door and returns here when its tree ends. A person going from
            // room 1 through room 3 to room 5 pushes two door trees, then finds the rooms equal
            // and goes back to choose.
            if (target->GetRoomId() != GetRoomId()) {
                // The door passed last did not let the person through: not that one again on this route.
                if (request.door && GetLastResult() == 0)
                    PortalScores::BlockDoor(GetOwnerModule(), this, request.door);
                if (PassThroughDoor(request)) {
                    SetPersonData(kFieldRoute72, 0);
                    result = kResultContinue;
                    done = true;
                } else {
                    request.failureReason = kReasonNoDoor;
                    state = kStateFeedback;
                }
                break;
            }
            SetPersonData(kFieldRoute72, request.savedField72);
            state = kStateChoose;
            break;

        case kStateWalking:
            if (ShouldInterrupt()) {
                request.failureReason = kReasonInterrupted;
                state = kStateAbandoned;
                break;
            }
            if (mRouteStack.empty() || mRoutePoints.empty() || !controller) {
                state = kStateAbandoned;
                break;
            }
            // 1 is arrival and 0 a blocked way. With other answers the person is still walking,
            // and the state stays the same so that the next tick takes another step.
            switch (controller->StepRoute()) {
            case 1: state = kStateArrived; break;
            case 0: state = kStateBlockedWalking; break;
            default: done = true; break;
            }
            break;

        case kStateAfterPassThrough:
            state = kStateSucceed;
            // The object's tree was in charge of the rest of the way, so its outcome is the
            // outcome of this request. On failure a reason left in person data 62 is passed on,
            // for example 2 for no door; if that field is 0, the reason becomes 5.
            if (!LastBranchWasReturnTrue()) {
                const s16 nested = mPersonData[kFieldFailureReason];
                request.failureReason = nested != 0 ? nested : kReasonPassThrough;
                state = kStateFeedback;
            }
            break;

        case kStateAfterSeatExit:
            SetPersonData(kFieldRoute72, request.savedField72);
            // A true result is not enough: the person must also have left the held posture,
            // otherwise choosing again would only push the exit tree once more.
            if (LastBranchWasReturnTrue() && (GetPosture() == kPostureFree || GetPosture() == kPostureReleased)) {
                state = kStateChoose;
            } else {
                request.failureReason = kReasonSeatExit;
                state = kStateFeedback;
            }
            break;

        case kStateBlocked:
            // The substate is a ladder of attempts that survives between blocks. 0 checks for
            // progress, 1 asks the blocker to move, 2 plans once more and 3 gives up with
            // feedback. If nobody can be asked, step 1 goes straight to feedback.
            switch (request.substate) {
            case 0: {
                const FinePoint now = *GetPosition();
                const s64 da = s64(now.first) - request.lastPosition.first;
                const s64 db = s64(now.second) - request.lastPosition.second;
                // Stored whether or not there was progress, so the next block is measured from
                // this one and not from the start of the route.
                request.lastPosition = now;
                if (da * da + db * db <= kProgressSquared) {
                    request.substate = 1;
                } else {
                    clearWalkStarted();
                    state = kStateChoose;
                }
                break;
            }
            case 1:
                request.substate = 2;
                state = !request.askedPerson && AskBlockerToMove(request) ? kStateWaitForAsked : kStateFeedback;
                clearWalkStarted();
                break;
            case 2:
                // Raised before the new plan, so that another block without a cleared way ends in
                // feedback instead of planning forever.
                request.substate = 3;
                state = kStateChoose;
                clearWalkStarted();
                break;
            case 3:
                state = kStateFeedback;
                break;
            default:
                state = kStateFail;
                clearWalkStarted();
                break;
            }
            break;

        case kStateFail:
        case kStateSucceed:
            finished = true;
            done = true;
            break;

        case kStateArrived:
            if (stopWalk() == 0) {
                result = kResultYield;
                done = true;
            } else {
                state = kStateSucceed;
            }
            break;

        case kStateBlockedWalking:
        case kStateAbandoned:
        case kStateResumedWalking:
        case kStateTargetGoneWalking:
            // These states all leave a walk and share one stop. While the controller is still
            // stopping, the state is kept and tried again on the next tick; after that it decides
            // whether to handle the block, fail, choose again or end for a lost target.
            clearWalkStarted();
            if (stopWalk() == 0) {
                result = kResultYield;
                done = true;
            } else {
                state = state == kStateBlockedWalking ? kStateBlocked
                        : state == kStateAbandoned    ? kStateFail
                        : state == kStateResumedWalking ? kStateChoose
                                                        : kStateTargetGone;
            }
            break;

        case kStateStartWalk:
            if (distance < 0.0f)
                distance = GetDistanceTo(target);
            if (controller)
                controller->StartRoute(distance);
            state = kStateWalking;
            done = true;
            break;

        case kStateWaitForAsked: {
            clearWalkStarted();
            if (ShouldInterrupt()) {
                request.failureReason = kReasonInterrupted;
                state = kStateFail;
                break;
            }
            // The asked person clears this pointer when its own route finishes. If it did move,
            // the ladder starts again at 0; if not, the substate stays at 2 and leaves one more
            // plan before the feedback.
            if (!request.askedPerson) {
                request.waitStart = 0;
                state = kStateChoose;
                if (request.askedPersonMoved)
                    request.substate = 0;
                break;
            }
            const u32 tick = GetWorldGlobals() ? GetWorldGlobals()->GetTickCount() : 0;
            // A waitStart of 0 means that the asking animation has not been shown yet.
            if (request.waitStart == 0) {
                WorldObject* asked = request.askedPerson;
                if (pushNamed(this, this, kAskToMoveTree, nullptr)) {
                    // The tree was pushed with this person as stack object; the new top frame is
                    // pointed at the person being asked instead.
                    GetTopFrame()->SetStackObject(asked->GetObjectId());
                    request.waitStart = tick;
                    result = kResultContinue;
                    done = true;
                    break;
                }
            } else if (tick - request.waitStart < kAskWaitTicks && pushNamed(this, this, kWaitingTree, nullptr)) {
                result = kResultContinue;
                done = true;
                break;
            }
            // Reached when the time is up or a tree could not be pushed. The request returns to
            // the blocked state, where substate 2 plans the route once more.
            request.waitStart = 0;
            state = kStateBlocked;
            break;
        }

        case kStateFeedback: {
            clearWalkStarted();
            if (request.failureReason == 0)
                request.failureReason = kReasonAny;
            // Set before the push, so that a goal without feedback, or a target without the tree,
            // goes on to fail. A pushed tree replaces it with the state after feedback.
            state = kStateFail;
            SetPersonData(kFieldFailureReason, s16(request.failureReason));
            const s16 arguments[4] = {s16(request.failureReason), request.failureDetail, 0, 0};
            if ((request.goal.flags & RoutingSlot::kGoalFeedback) &&
                pushNamed(target, target, kFeedbackTree, arguments)) {
                SetPersonData(kFieldRoute72, 0);
                state = kStateAfterFeedback;
                result = kResultContinue;
                done = true;
            } else if (stopWalk() == 0) {
                result = kResultYield;
                done = true;
            }
            break;
        }

        case kStateAfterFeedback:
            state = kStateFail;
            // Written again because a goto run by the feedback tree stores its own outcome in the
            // same field.
            SetPersonData(kFieldFailureReason, s16(request.failureReason));
            clearWalkStarted();
            break;

        case kStatePlan:
            switch (PlanRouteStep(request)) {
            case kPlanAtObject: state = kStateSucceed; break;
            // A failed plan is treated like a blocked walk, so the person may still ask someone to
            // move and plan again before it gives up.
            case kPlanFailed: state = kStateBlocked; break;
            case kPlanReady: state = kStateStartWalk; break;
            default:
                state = kStateAfterPassThrough;
                SetPersonData(kFieldRoute72, 0);
                result = kResultContinue;
                done = true;
                break;
            }
            break;

        case kStateTargetGone:
            state = kStateFail;
            clearWalkStarted();
            break;

        default:
            // A state no step knows (a corrupt saved frame): the request fails.
            state = kStateFail;
            break;
        }
    }

    if (finished) {
        // The finish: place the person where it stands on success, report the outcome, release the asker
        // and the asked person, and drop the request.
        if (state == kStateSucceed) {
            if (mPersonData[kFieldRoute72] != 0)
                SetPersonData(kFieldFootprintStale, mPersonData[kFieldRoute72]);
            const FinePoint at = *GetPosition();
            // If the spot does not accept the person, success turns into failure for a free
            // person. In other postures, such as sitting in the goal seat, the success stands and
            // the person is not placed.
            if (!CanPlaceAt(at, GetLevel(), nullptr, kNoSlot)) {
                SetPersonData(kFieldFootprintStale, 0);
                if (GetPosture() == kPostureFree) {
                    request.failureReason = kReasonAny;
                    state = kStateFail;
                }
            } else {
                PlaceAt(at, GetLevel(), nullptr, kNoSlot);
                // The last point is normally the facing point added by PlanRouteStep, so the step
                // from the point before it gives the final direction. Object data 9 suppresses
                // this turn and is cleared below, so it lasts for one route.
                if (mRoutePoints.size() > 1 && GetObjectData(kFieldKeepFacing) == 0)
                    SetObjectData(ObjectData::kFieldDirection, s16(StepDirection(mRoutePoints[mRoutePoints.size() - 2],
                                                                                 mRoutePoints.back())));
                OnPositionChanged();
            }
        }
        if (isWalking())
            stopWalk();
        const bool success = state == kStateSucceed;
        if (success) {
            request.failureReason = 0;
            result = kResultTrue;
        } else {
            if (request.failureReason == 0)
                request.failureReason = kReasonAny;
            clearWalkStarted();
            result = kResultFalse;
        }
        SetPersonData(kFieldFailureReason, s16(request.failureReason));
        // The size is tested before the pop: 1 means that the outermost request is ending.
        if (mRouteStack.size() == 1 && mPersonData[kFieldRoute38] == 0)
            SetPersonData(kFieldRoute39, 1);
        SetObjectData(kFieldKeepFacing, 0);

        // Whoever asked this person to step aside learns how it went.
        const Action* running = GetRunningAction();
        const u32 runningId = running ? running->uniqueId : 0;
        ObjectModuleImpl* module = GetOwnerModule();
        if (runningId != 0 && module) {
            for (s32 i = 0, n = module->PersonCount(); i < n; ++i) {
                Person* other = PersonFacetOf(module->GetPerson(i));
                RouteRequest* top = other && other != this ? other->GetCurrentRoute() : nullptr;
                // Both the person and the action must match. Otherwise the end of some unrelated
                // route of this person would release an asker that is still waiting for the step
                // aside.
                if (top && top->askedPerson == this && top->stepAsideId == runningId) {
                    top->askedPerson = nullptr;
                    top->stepAsideId = 0;
                    top->askedPersonMoved = success ? 1 : 0;
                }
            }
        }
        // A request that ends while it still waits for someone withdraws the action it gave that
        // person.
        if (request.askedPerson)
            if (Person* asked = PersonFacetOf(request.askedPerson->GetImpl()))
                asked->CancelAction(request.stepAsideId);
        mRouteStack.pop_back();
    }

    // The state goes to the frame found by its index, because the pointer passed in may no longer
    // be valid after a push.
    if (StackFrame* own = frameIndex >= 0 ? GetStack().At(frameIndex) : frame)
        own->SetPrimitiveState(state);
    if (result != kResultYield)
        ClearPendingWord();
    return result;
}

// Fills the route points for a walk within reach, or hands over to a waypoint object by pushing
// its pass-through tree. Ready means that there are at least two points and the walk can start.
s32 Person::PlanRouteStep(RouteRequest& request)
{
    RoomScorer* scorer = RoomScorer::GetActive();
    if (!scorer || !scorer->FindRoom(GetRoomId()))
        return kPlanFailed;
    mRoutePoints.clear();
    if (!RoutePlanner::SearchRegions(request, mRoutePoints))
        return kPlanFailed;

    s32 answer = kPlanReady;
    if (const RouteWaypoint* waypoint = RoutePlanner::GetCurrentWaypoint(request)) {
        SetPersonData(kFieldWaypointValue, waypoint->words[RouteWaypoint::kWordField37]);
        const s16 id = waypoint->words[RouteWaypoint::kWordPassThrough];
        if (id != 0) {
            // Assumes failure until the object proves usable: a missing object, one without the
            // attribute or a failed push leaves reason 5. If the person is already inside the
            // object, there is nothing to pass through and the request counts as arrived.
            answer = kPlanFailed;
            WorldObjectImpl* object = FindObjectById(id);
            if (object && object->HasTypeAttribute26()) {
                if (object == GetContainer())
                    answer = kPlanAtObject;
                else if (PushTreeOn(object, nullptr, object->GetTypeAttribute(kEntryPassThrough)))
                    answer = kPlanTreePushed;
            }
            if (answer == kPlanFailed)
                request.failureReason = kReasonPassThrough;
        }
    }
    // A walk needs a start and an end, and the facing code below reads the second to last point.
    if (answer == kPlanReady && mRoutePoints.size() < 2)
        answer = kPlanFailed;
    if (answer != kPlanReady) {
        RoutePlanner::ClearWaypoints(request);
        return answer;
    }

    // The facing point: one more point after the last one that turns the person as the goal asks.
    WorldObject* target = request.target;
    const RoutePoint last = mRoutePoints.back();
    const RoutePoint before = mRoutePoints[mRoutePoints.size() - 2];
    FinePoint targetPosition = *target->GetPosition();
    if ((request.goal.flags & kGoalUsesLead) && target->IsMultiTile())
        target->GetPositionOfLead(&targetPosition);
    const RoutePoint targetPoint = {targetPosition.first, targetPosition.second};
    const s32 targetFacing = target->GetImpl()->GetObjectData(ObjectData::kFieldDirection);
    const s32 facing = request.goal.facingMode;
    RoutePoint point;
    if (facing == kFacingKeep) {
        // Continues the last step: from (16, 16) to (32, 16) the added point is (48, 16). If the
        // last two points coincide there is no step to continue, so the person's own direction is
        // used.
        point = !SamePoint(last, before) ? RoutePoint{last.x + (last.x - before.x), last.y + (last.y - before.y)}
                                         : Offset(last, GetObjectData(ObjectData::kFieldDirection));
    } else if (facing >= 0 && facing <= 7) {
        // The facing counts from the target's own direction: a target facing 2 and a goal of 4
        // give direction 6.
        point = Offset(last, targetFacing + facing);
    } else if (facing == kFacingAway || facing == kFacingTarget) {
        const bool away = facing == kFacingAway;
        if (!(request.goal.flags & RoutingSlot::kDirectionBits)) {
            // On the target's own point no direction towards it exists, so the target's facing
            // stands in. Facing away adds 4, half a turn in eight directions.
            const s32 d = SamePoint(targetPoint, last) ? targetFacing : StepDirection(last, targetPoint);
            point = Offset(last, d + (away ? 4 : 0));
        } else if (request.goal.flags & RoutingSlot::kFacesTargetPoint) {
            point = targetPoint;
        } else {
            point = Offset(last, StepDirection(last, targetPoint) + (away ? 4 : 0));
        }
    } else {
        return kPlanReady;
    }
    // A point equal to the last one gives no direction to turn to, so the plan is refused.
    if (SamePoint(point, last))
        return kPlanFailed;
    mRoutePoints.push_back(point);
    return kPlanReady;
}

bool Person::PassThroughDoor(RouteRequest& request)
{
    ObjectModuleImpl* module = GetOwnerModule();
    // A remembered door means that this request has already begun its passage, so later rounds
    // choose the next door without beginning again.
    if (!request.door)
        PortalScores::BeginRoute(module, this, request.target);
    IDoor* door = PortalScores::ChooseDoor(module, this, request.target);
    Door* object = door ? door->GetDoor() : nullptr;
    const s16 tree = object ? object->GetTypeAttribute(kEntryDoorPassage) : 0;
    if (tree == 0 || !PushTreeOn(object, nullptr, tree))
        return false;
    // The door is marked and remembered once its tree is running. The request keeps it so that the
    // door passage state can block it if that tree returns false.
    PortalScores::MarkDoorTaken(module, this, door);
    request.door = door;
    return true;
}

s64 Person::PrimGotoRoutingSlot(StackFrame* frame, const s16 operands[4])
{
    if (!IsDrawnObjectReady())
        return kResultYield;
    // A nonzero state means that the request is already on the route stack with its goal, so the
    // operands are not read again.
    if (frame->GetPrimitiveState() != 0)
        return RequestRoute(frame, nullptr);
    WorldObjectImpl* object = FindObjectById(frame->GetStackObject());
    if (!object) {
        RaiseError(kErrorNoSeatTree);
        return kResultError;
    }
    // -1 stands for no number. An unknown slot source leaves it so, fails the range check below
    // and ends in the slot source error.
    s32 number = -1;
    RoutingSlot* slot = nullptr;
    switch (operands[1]) {
    case kSlotFromArgument: {
        const s32 index = operands[0];
        if (index < 0 || index >= frame->GetArgumentCount()) {
            RaiseError(kErrorIndex);
            return kResultError;
        }
        number = frame->GetArguments()[index];
        break;
    }
    case kSlotLiteral:
        number = operands[0];
        break;
    case kSlotGlobal:
        // One of the object module's global routing slots; the stack object stays the route's target.
        slot = GetOwnerModule() ? GetOwnerModule()->GetGlobalRoutingSlot(operands[0]) : nullptr;
        break;
    default:
        break;
    }
    if (operands[1] != kSlotGlobal && number >= 0 && number < object->GetUserSlotCount())
        slot = object->GetUserSlot(number);
    if (!slot) {
        RaiseError(kErrorSlotSource);
        return kResultError;
    }
    // The flag is changed in the slot itself through the pointer, so it is cleared first;
    // otherwise the choice of an earlier goto to the same slot would remain.
    slot->flags &= ~RoutingSlot::kGoalFeedback;
    if (!(High(operands[2]) & kNoFeedbackBit))
        slot->flags |= RoutingSlot::kGoalFeedback;
    return RequestRoute(frame, slot);
}
