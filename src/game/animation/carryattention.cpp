// The carry and attention controller (see animation/carryattention.h).
#include "animation/carryattention.h"

#include <cmath>

#include "anim/e_animplayer.h"
#include "e_system.h"
#include "foundation/random.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinanimpose.h"
#include "math/e_quaternion.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/people/person.h"
#include "simulator/people/personkin.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/registryselection.h"

// Lets a person's controller turn the head towards a target, play look and reaction animations,
// and carry a prop in the arm. Update chooses the target, either a selected person nearby or an
// influence source, starts or stops the carry, and sets the angle to aim for. The pose callbacks
// then step the head towards that angle while the track is sampled. OnStateEvent installs or
// removes those callbacks and plays reactions whose load was pending. The flags word ties the
// steps together, and two controllers can hold each other as targets, so stopping one also
// notifies the other.
s32 CarryController::sAutoCarry = 0;

namespace {

// Shared by all controllers. A hook left null is legal, and each use below falls back to a neutral
// answer.
CarryWorld gWorld;

constexpr f32 kSmallAngle = 0.0001f;
constexpr f32 kFadedWeight = 0.0001f;
constexpr u32 kTrackFlagNoHead = 0x200;        // the current animation turns the head itself
constexpr u32 kTrackFlagHoldsProp = 0x10;      // the current animation holds something
constexpr s32 kStateSitting = 5;
constexpr u32 kObjectFlagsLooking = 0x40 | 0x800;
constexpr s32 kPersonDataIdleStyle = 0;
constexpr s32 kObjectFieldSurface = 2;
constexpr s32 kSelectingPlayers = 2;

// Without the hook everyone gets 0, so two persons compare as being in the same place and the zero
// test in UpdateCarry passes.
s32  LocationWord(Person* p) { return gWorld.locationWord ? gWorld.locationWord(p) : 0; }
bool Linked(Person* p) { return gWorld.linked && gWorld.linked(p); }
s32  SecondLinkWord(Person* p) { return gWorld.secondLinkWord ? gWorld.secondLinkWord(p) : 0; }
bool HasInteraction(Person* p) { return p && !p->HasNoRunningAction(); }

Person* AsPerson(WorldObject* object)
{
    return object && object->IsPerson() ? dynamic_cast<Person*>(object) : nullptr;
}

// Accepts null and objects that are not persons: each cast in the chain may fail, and the result
// is then null. StopLook relies on this when it passes a target that may be empty.
CarryController* CarryOf(WorldObject* object)
{
    Person* person = AsPerson(object);
    auto* controller = person ? dynamic_cast<KinAnimController*>(person->GetAnimController()) : nullptr;
    return controller ? dynamic_cast<CarryController*>(controller->GetCarry()) : nullptr;
}

// The id starts at 0, which the loading helpers and the callers treat as "no animation".
u32 FindAnimation(Person* person, s32 index)
{
    u32 id = 0;
    AnimationIdTable::FindForPerson(person, index, &id);
    return id;
}

bool Loaded(u32 id) { return id != 0 && gAnimationSet.IsInitialised() && gAnimationSet.IsLoaded(id); }

// Passes no callback, so callers poll with Loaded and remember the outstanding request in a flag
// and an id of their own.
void RequestLoad(u32 id)
{
    if (id != 0 && gAnimationSet.IsInitialised())
        gAnimationSet.GetAsync(id, nullptr, 0);
}

// The counterpart of RequestLoad. Callers guard it with their loading flag, so only a request they
// made themselves is given back.
void DropLoad(u32 id)
{
    if (id != 0 && gAnimationSet.IsInitialised())
        gAnimationSet.ReleaseById(id);
}

} // namespace

// Replaces the whole set of hooks by copy; a hook that is null in the new set does not keep its
// earlier value.
void InstallCarryWorld(const CarryWorld& world) { gWorld = world; }

namespace carry {

// A selected person runs from 4.0 upwards whatever autoCarry says; others need autoCarry and at
// least 5.0. At 4.5 the selected person runs and an unselected one does not.
bool ShouldRun(bool selected, bool autoCarry, f32 distance)
{
    if (selected)
        return distance >= 4.0f;
    return autoCarry && distance >= 5.0f;
}

// The distance limit is exclusive, the angle limit inclusive and the same to either side.
bool InReach(f32 distance, f32 angle) { return distance < kReach && std::fabs(angle) <= kMaxAngle; }

// Levels 2 and 3 give a balloon, 4 to 7 an animation, and anything else nothing, including the -1
// used for "no level". Desperation reduces 4 to 7 to a balloon. Level 6 gives the turning
// animation if walkingOrIdle is true and the plain one otherwise; level 5 gives the plain one in
// both cases.
s32 ReactionFor(s32 level, bool desperate, bool walkingOrIdle)
{
    if (level < 2 || level >= 8)
        return kNone;
    if (level <= 3)
        return kBalloon;
    if (desperate)
        return kBalloon;
    if (level <= 5)
        return kAnimation;
    return walkingOrIdle ? kAnimationTurn : kAnimation;
}

// Class 2 gives 0x138 and class 6 gives 0x133. A class outside 0 to 7, such as the -1 for "none",
// gives index 0 rather than reading past the table.
u32 ReactionAnimationIndex(s32 relationshipClass)
{
    static constexpr u32 kIndices[8] = {0x135, 0x137, 0x138, 0x13A, 0x134, 0x139, 0x133, 0x136};
    return relationshipClass >= 0 && relationshipClass < 8 ? kIndices[relationshipClass] : 0;
}

// Moves at a constant rate and lands exactly on the target instead of overshooting, which StepHead
// needs for its equality test. With a frame time of 0.1 and both factors 1 the step is about
// 0.314: from 0 towards 1.0 it gives 0.314, towards 0.2 it gives 0.2.
f32 StepAngle(f32 current, f32 target, f32 frameTime, f32 factorA, f32 factorB)
{
    const f32 step = frameTime * factorA * factorB * kPi;
    if (current < target)
        return current + step >= target ? target : current + step;
    if (current > target)
        return current - step <= target ? target : current - step;
    return current;
}

namespace {
// Divides an angle into the share within the limit and the signed rest, so the two add up to the
// angle. With a limit of 0.5, 0.9 gives 0.5 and 0.4, and -0.9 gives -0.5 and -0.4.
BoneTurn Split(f32 angle, f32 limit)
{
    const f32 clamped = angle > limit ? limit : angle < -limit ? -limit : angle;
    const f32 beyond = angle > limit ? angle - limit : angle < -limit ? angle + limit : 0.0f;
    return {clamped, beyond};
}
} // namespace

// Bone A turns up to the limit and bone B takes only what goes beyond it, the reverse of
// GlanceTurn.
BoneTurn TargetTurn(f32 angle)
{
    const BoneTurn split = Split(angle, kTargetLimit);
    return {split.boneA, split.boneB};
}

BoneTurn GlanceTurn(f32 angle)
{
    const BoneTurn split = Split(angle, kGlanceLimit);
    return {split.boneB, split.boneA};   // bone B takes the share within the limit
}

} // namespace carry

CarryController::CarryController() = default;

// Goes through the normal stop paths so that pending loads are given back, running tracks blend
// out and the target's controller can be told before this one disappears.
CarryController::~CarryController()
{
    StopLook();
    StopLookAnimation();
}

// Without a controller both factors are 0, which stops the glance timer and the head from moving.
f32 CarryController::FactorA() const { return controller ? controller->carry.speed : 0.0f; }
f32 CarryController::FactorB() const { return controller ? controller->carry.animSpeedFactor : 0.0f; }

void CarryController::Attach(KinAnimController* owner, EAnimPlayer* animPlayer)
{
    controller = owner;
    player = animPlayer;
    // An index of -1 marks a missing bone; ApplyTurn skips it.
    boneA = owner ? owner->boneIndex[1] : -1;
    boneB = owner ? owner->boneIndex[3] : -1;
    person = owner && owner->owner ? dynamic_cast<Person*>(owner->owner) : nullptr;
    // Starts the timer at a random point of the interval, so persons attached together do not all
    // glance at once. A masked value of 0x40000000 gives half the interval.
    glanceTimer = f32(Random::Next() & 0x7FFFFFFF) / 2147483648.0f * carry::kGlanceInterval;
    headAngle = targetAngle = lookWait = 0.0f;
    relationshipClass = -1;
    reactionKind = carry::kNone;
    target = nullptr;
    pendingLook = reactionAnim = 0;
    flags &= ~kTargetReleased;
}

// The two stop calls must come before the flags are cleared, because they read them to know which
// loads to drop and which tracks to blend out. Only the selection survives.
void CarryController::Reset()
{
    StopLook();
    StopLookAnimation();
    headAngle = 0.0f;
    glanceTimer = f32(Random::Next() & 0x7FFFFFFF) / 2147483648.0f * carry::kGlanceInterval;
    relationshipClass = -1;
    flags &= kSelected;
    reactionKind = carry::kNone;
    target = nullptr;
    targetAngle = lookWait = 0.0f;
    pendingLook = reactionAnim = 0;
}

void CarryController::SetSelected(s32 on)
{
    // Only the value 1 selects; any other value, 2 included, deselects.
    if (on == 1)
        flags |= kSelected;
    else
        flags &= ~kSelected;
}

bool CarryController::ShouldRun(f32 distance) const
{
    return carry::ShouldRun((flags & kSelected) != 0, sAutoCarry != 0, distance);
}

// Called by the controller of a person who has begun looking at this one, so that the look is
// returned. A target already held wins. kTargetFromOther records that the look was not started
// here, which lets ClearTarget end it later.
bool CarryController::SetTarget(WorldObject* object)
{
    if (target || !object)
        return false;
    target = object;
    reactionKind = carry::kBalloon;
    flags = (flags & ~kTargetReleased) | kTargetFromOther;
    return true;
}

// Only marks the target; FollowTarget does the actual stopping on a later update. StopLook in one
// controller therefore never calls StopLook in the other, and the two cannot recurse.
bool CarryController::ReleaseTarget(WorldObject* object)
{
    if (!object || target != object)
        return false;
    flags |= kTargetReleased;
    return true;
}

// Drops the target at once, but only if it was handed over through SetTarget; a target chosen here
// stays. The result is true in both cases, as it only says that the object was the target.
// kStopTurn lets the head swing back to the front before the callback goes.
bool CarryController::ClearTarget(WorldObject* object)
{
    if (!object || target != object)
        return false;
    if (flags & kTargetFromOther) {
        target = nullptr;
        targetAngle = 0.0f;
        flags = (flags & ~kTargetFromOther) | kStopTurn;
    }
    return true;
}

bool CarryController::IsReactionFinished() const
{
    // Looks without an animation never finish this way and end through the other tests in
    // FollowTarget. A reaction still loading does not count as finished either, or it would be
    // cancelled before it played.
    if (reactionKind < carry::kAnimation || (flags & kReactionLoading))
        return false;
    const u32 track = reactionKind == carry::kAnimationTurn ? carry::kTrackTurnReaction : carry::kTrackReaction;
    return !player || player->IsTrackFinished(track);
}

f32 CarryController::DistanceTo(WorldObject* object) const
{
    // The huge value makes a missing object lose any search for the nearest.
    if (!object || !controller)
        return 1e30f;
    const FinePoint* at = object->GetPosition();
    const f32* me = controller->GetPosition();
    // The controller keeps the pair crosswise: positionX holds the simulation's second coordinate.
    const f32 dFirst = (f32(at->first) - me[1]) / 16.0f;
    // Differences of 48 and 64 become 3 and 4 after the division by 16, a distance of 5.
    const f32 dSecond = (f32(at->second) - me[0]) / 16.0f;
    return std::sqrt(dFirst * dFirst + dSecond * dSecond);
}

// The angle is relative to the way the person faces: 0 is straight ahead, and a target towards the
// larger first coordinate gives a negative angle at facing 0.
f32 CarryController::AngleTo(WorldObject* object) const
{
    if (!object || !controller)
        return 0.0f;
    f32 angle;
    Person* other = AsPerson(object);
    if (other && Linked(person) && other == dynamic_cast<Person*>(object)) {
        f32 point[3] = {};
        // The facing is not subtracted here, unlike in the other branch.
        controller->GetTrackedPoint(0, point);
        angle = std::atan2(-point[0], point[1]);
    } else {
        const FinePoint* at = object->GetPosition();
        const f32* me = controller->GetPosition();
        const f32 dx = f32(at->first) - me[1];
        const f32 dy = f32(at->second) - me[0];
        angle = kinpose::WrapAngle(std::atan2(-dx, dy) - controller->facing);
    }
    // Tiny angles become exactly 0, and ApplyTurn leaves a bone alone at an angle of exactly 0.
    return std::fabs(angle) < kSmallAngle ? 0.0f : angle;
}

bool CarryController::CheckTarget(WorldObject* object)
{
    // Cleared first, so each failing path leaves the head aiming at the front.
    targetAngle = 0.0f;
    if (!object || !object->IsOnLot())
        return false;
    const f32 angle = AngleTo(object);
    if (!carry::InReach(DistanceTo(object), angle))
        return false;
    targetAngle = angle;
    return true;
}

bool CarryController::MayLook(s32 stateCode) const
{
    if (stateCode == kStateSitting || Linked(person) || SecondLinkWord(person) == 1)
        return false;
    // A running interaction forbids looking, except while the person walks.
    if (HasInteraction(person) && !(controller && controller->walkState == 1))
        return false;
    // Looking needs an animation on the current track, and one whose mask does not claim the head.
    const EAnimTrack* current = player ? player->GetTrack(KinAnimController::kTrackCurrent) : nullptr;
    return current && current->anim && !(current->mask & kTrackFlagNoHead);
}

void CarryController::Update(s32 stateCode)
{
    if (!person || !person->IsOnLot() || !controller || !controller->instance || !controller->instance->IsReady())
        return;
    // At speed 0 nothing here advances, neither timers nor loads.
    if (gWorldGlobals && gWorldGlobals->GetSpeedMultiplier() == 0.0f)
        return;
    // The glance comes before the influence source, so a source found in the same update replaces
    // the target the glance chose.
    if (!(flags & kSelected))
        IdleGlance(stateCode);
    // The look at an influence source.
    CarryWorld::InfluenceSource source;
    if (stateCode != 16 && gWorld.influenceSource && gWorld.influenceSource(person, &source) && source.object) {
        static constexpr u32 kLookIndices[5] = {0, 0, 0x141, 0x142, 0x140};
        const u32 look = source.animation ? source.animation
                                          : (source.kind >= 0 && source.kind < 5
                                                 ? FindAnimation(person, s32(kLookIndices[source.kind])) : 0);
        // Kinds below 2 play no look animation, even if the source names one; the source still
        // becomes the target further down.
        const bool blocked = source.kind < 2 || (gWorld.lookBlocked && gWorld.lookBlocked(person));
        if (blocked || look == 0) {
            // The track is tested as well as the flag: StopLookAnimation clears the flag at once
            // while the track is still blending out, and a new look waits for that to end.
            StopLookAnimation();
        } else if (!(flags & kLookPlaying) && !(player && player->IsTrackActive(carry::kTrackLook))) {
            if (!Loaded(look)) {
                if (!(flags & kLookLoading)) {
                    RequestLoad(look);
                    pendingLook = look;
                    flags |= kLookLoading;
                }
            } else if (player) {
                if (flags & kLookLoading)
                    DropLoad(pendingLook);
                if (EAnimTrack* track = player->StartTrack(carry::kTrackLook, look, -1)) {
                    player->SetTrackWeight(track, true, kFadedWeight);
                    player->BlendTrackTo(track, 1.0f, carry::kLookBlend, carry::kBlendStep);
                    player->SetTrackBoneWeights(track, kinpose::gBoneMasks.upperBody);
                }
                flags = (flags | kLookPlaying) & ~kLookLoading;
                pendingLook = 0;
                lookWait = 0.0f;
            }
        }
        // kInfluenceTarget marks the source as nobody's partner, so StopLook sends its controller
        // no release or clear.
        if (target != source.object) {
            target = source.object;
            reactionKind = carry::kBalloon;
            flags = (flags & ~kTargetReleased) | kInfluenceTarget;
        }
    } else if (flags & (kLookPlaying | kLookLoading | kInfluenceTarget)) {
        StopLookAnimation();
    }
    UpdateCarry();
    FollowTarget(stateCode);
}

// The timer also runs on while a target is held, so a person whose long look has just ended may
// glance again on the next call.
void CarryController::IdleGlance(s32 stateCode)
{
    const f32 step = ESystem::sFrameTime * FactorA() * FactorB();
    if (step == 0.0f)
        return;
    glanceTimer += step;
    if (target || glanceTimer <= carry::kGlanceInterval)
        return;
    // Reset before the test, so a refused glance waits a full interval before the next try.
    glanceTimer = 0.0f;
    if (!MayLook(stateCode))
        return;
    WorldObject* nearest = nullptr;
    f32 nearestDistance = carry::kReach;
    // Only the persons the players have selected are candidates. The comparison is strict, so at
    // equal distance the first player's selection wins.
    for (s32 player = 0; player < kSelectingPlayers; ++player) {
        WorldObjectImpl* selected =
            gWorld.selection ? gWorld.selection(player) : RegistrySelection::GetPlayerSelection(player);
        Person* other = AsPerson(selected);
        if (!other || other == person || LocationWord(other) != LocationWord(person))
            continue;
        const f32 distance = DistanceTo(other);
        if (distance < nearestDistance && std::fabs(AngleTo(other)) <= carry::kMaxAngle) {
            nearest = other;
            nearestDistance = distance;
        }
    }
    if (!nearest)
        return;
    target = nearest;
    flags &= ~kTargetReleased;
    s32 level = -1;
    relationshipClass = -1;
    if (gWorld.relationshipLevel) {
        // Class 6 is asked before class 2, and the first that answers 0 or more decides. If
        // neither does, or no hook is set, the class stays -1 and the glance is dropped below.
        for (s32 cls : {6, 2}) {
            level = gWorld.relationshipLevel(person, nearest, cls);
            if (level >= 0) {
                relationshipClass = cls;
                break;
            }
        }
    }
    const bool walking = controller->walkState == 1;
    const s32 style = person->GetPersonData(kPersonDataIdleStyle);
    const bool desperate = controller->desperateMotive != 0 || controller->motiveWalk != 0;
    reactionKind = relationshipClass < 0 ? carry::kNone
                                         : carry::ReactionFor(level, desperate, walking || style == 0 || style == 3);
    // CheckTarget also stores the angle the head will turn to, so it is more than a test.
    if (reactionKind == carry::kNone || !CheckTarget(nearest)) {
        StopLook();
        return;
    }
    if (CarryController* other = CarryOf(nearest))
        other->SetTarget(person);
    // The plain animation plays now if it is loaded. The turning one only asks for its load here
    // and starts from OnStateEvent, at a state that permits it.
    switch (reactionKind) {
    case carry::kBalloon: ShowBalloon(relationshipClass); break;
    case carry::kAnimation: PlayReaction(reactionKind, relationshipClass); break;
    case carry::kAnimationTurn:
        if (!StartReaction(reactionKind, relationshipClass))
            StopLook();
        break;
    default: break;
    }
}

void CarryController::ShowBalloon(s32 cls)
{
    if (gWorld.showBalloon && cls >= 0)
        gWorld.showBalloon(person, carry::kBalloonFirst + cls);
}

// Works in two passes. If the animation is not loaded, it asks once, sets kReactionLoading and
// returns; OnStateEvent calls again until it is there. The balloon is shown only in the pass that
// finds it loaded, so it appears together with the reaction.
void CarryController::PlayReaction(s32 kind, s32 cls)
{
    const u32 id = FindAnimation(person, s32(carry::ReactionAnimationIndex(cls)));
    if (!Loaded(id)) {
        if (!(flags & kReactionLoading)) {
            RequestLoad(id);
            reactionAnim = id;
            flags |= kReactionLoading;
        }
        return;
    }
    if (flags & kReactionLoading)
        DropLoad(reactionAnim);
    reactionAnim = 0;
    ShowBalloon(cls);
    flags &= ~kReactionLoading;
    if (!player)
        return;
    // The turning reaction has its own track and no bone mask, while the plain one is blended in
    // over the upper body only.
    if (kind == carry::kAnimationTurn) {
        EAnimTrack* track = player->StartTrack(carry::kTrackTurnReaction, id, 2, nullptr, carry::kLookBlend);
        player->SetTrackSpeed(track, FactorA());
        return;
    }
    EAnimTrack* track = player->StartTrack(carry::kTrackReaction, id, -1, nullptr, -1.0f);
    if (!track)
        return;
    player->SetTrackWeight(track, true, kFadedWeight);
    player->BlendTrackTo(track, 1.0f, carry::kLookBlend, carry::kBlendStep);
    player->SetTrackBoneWeights(track, kinpose::gBoneMasks.upperBody);
    player->SetTrackSpeed(track, FactorA());
}

bool CarryController::StartReaction(s32, s32 cls)
{
    const u32 id = FindAnimation(person, s32(carry::ReactionAnimationIndex(cls)));
    if (id == 0)
        return false;
    RequestLoad(id);
    reactionAnim = id;
    flags |= kReactionLoading;
    return true;
}

// Runs last in Update and decides whether the look goes on. A released target, a state that
// forbids looking, a finished reaction or a target out of reach each end it; otherwise the angle
// is refreshed, so the head follows a moving target.
void CarryController::FollowTarget(s32 stateCode)
{
    if (!target) {
        targetAngle = 0.0f;
        return;
    }
    if ((flags & kTargetReleased) || !MayLook(stateCode)) {
        StopLook();
        StopLookAnimation();
        return;
    }
    if (reactionKind >= carry::kAnimation && IsReactionFinished()) {
        StopLook();
        StopLookAnimation();
        return;
    }
    if (CheckTarget(target)) {
        // The install is requested once per turn; UpdatePoseCallback carries it out and clears the
        // request.
        if (!(flags & kHeadTurn))
            flags |= kHeadTurn | kInstallCallback;
    } else {
        StopLook();
        StopLookAnimation();
    }
}

void CarryController::StopLook()
{
    if (flags & kReactionLoading)
        DropLoad(reactionAnim);
    reactionAnim = 0;
    flags &= ~kReactionLoading;
    if (player && player->IsTrackActive(carry::kTrackReaction))
        player->BlendTrackByMask(carry::kTrackReaction, 0.0f, carry::kLookBlend, carry::kBlendStep);
    // kHeadTurn stays set on purpose: the callback must keep running to bring the head back to 0,
    // and StepHead clears the flag on arrival.
    if (flags & kHeadTurn) {
        flags |= kStopTurn;
        targetAngle = 0.0f;
    }
    const bool lookedAt = person && person->TestFlags(kObjectFlagsLooking);
    if (lookedAt && !(flags & (kInfluenceTarget | kTargetReleased)))
        if (CarryController* other = CarryOf(target))
            other->ReleaseTarget(person);
    // A look handed over by the other person is not cleared from this side, since that person's
    // controller chose it. This must run before the flags and the target are reset below.
    if (target && !(flags & (kTargetFromOther | kInfluenceTarget | kTargetReleased)))
        if (CarryController* other = CarryOf(target))
            other->ClearTarget(person);
    flags &= ~(kTargetFromOther | kInfluenceTarget);
    relationshipClass = -1;
    reactionKind = carry::kNone;
    targetAngle = 0.0f;
    target = nullptr;
}

void CarryController::StopLookAnimation()
{
    if (flags & kLookLoading)
        DropLoad(pendingLook);
    if ((flags & kLookPlaying) && player && player->IsTrackActive(carry::kTrackLook))
        player->BlendTrackByMask(carry::kTrackLook, 0.0f, carry::kLookBlend, carry::kBlendStep);
    flags &= ~(kLookPlaying | kLookLoading);
    pendingLook = 0;
    // Skipped when StopLook has just run, as it has already cleared this flag along with the
    // target.
    if (flags & kInfluenceTarget) {
        flags = (flags & ~kInfluenceTarget) | kStopTurn;
        target = nullptr;
        targetAngle = 0.0f;
    }
}

void CarryController::OnStateEvent(s32 stateCode)
{
    const bool replayState = (stateCode >= 1 && stateCode <= 4) || stateCode == 7 || stateCode == 16;
    // Retries a reaction whose load was pending; if it is still not loaded, PlayReaction leaves
    // the flag set for the next event.
    if (replayState && (flags & kReactionLoading))
        PlayReaction(reactionKind, relationshipClass);
    UpdatePoseCallback();
    if (!(flags & kLookPlaying) || !player)
        return;
    switch (stateCode) {
    case 5: case 6: case 10: case 16: StopLookAnimation(); return;
    case 0: case 7: case 8: case 9:
        // With a field value of 0 the look plays without the upper body mask. Otherwise a non-zero
        // idle style ends it, and style 0 falls through to the masked blend.
        if (person && person->GetObjectData(kObjectFieldSurface) == 0) {
            player->SetTrackBoneWeightsByMask(carry::kTrackLook, nullptr);
            player->BlendTrackByMask(carry::kTrackLook, 1.0f, carry::kLookBlend, carry::kBlendStep);
            return;
        }
        if (person && person->GetPersonData(kPersonDataIdleStyle) != 0) {
            StopLookAnimation();
            return;
        }
        [[fallthrough]];
    case 1: case 2: case 3: case 4: case 17:
        player->SetTrackBoneWeightsByMask(carry::kTrackLook, kinpose::gBoneMasks.upperBody);
        player->BlendTrackByMask(carry::kTrackLook, 1.0f, carry::kLookBlend, carry::kBlendStep);
        return;
    default: return;
    }
}

// Removal needs kHeadTurn cleared as well as kStopTurn set, so the callback stays until the head
// has swung back. The choice of callback is made at installation and does not follow a later
// change of reactionKind.
void CarryController::UpdatePoseCallback()
{
    if (!player)
        return;
    if ((flags & kHeadTurn) && (flags & kInstallCallback)) {
        player->SetTrackCallbacks(carry::kTrackPose, nullptr,
                                  reactionKind == carry::kBalloon ? &TargetCallback : &GlanceCallback, this);
        flags &= ~kInstallCallback;
    } else if (!(flags & kHeadTurn) && (flags & kStopTurn)) {
        player->SetTrackCallbacks(carry::kTrackPose, nullptr, nullptr, nullptr);
        flags &= ~kStopTurn;
    }
}

// Runs from the pose callbacks, so the head moves only while one of them is installed.
void CarryController::StepHead()
{
    headAngle = carry::StepAngle(headAngle, targetAngle, ESystem::sFrameTime, FactorA(), FactorB());
    if (headAngle == targetAngle && (flags & kStopTurn))
        flags &= ~kHeadTurn;
}

void CarryController::ApplyTurn(EAnimSample* samples, EAnimPlayer* animPlayer, const carry::BoneTurn& turn) const
{
    const s32 bones = animPlayer ? s32(animPlayer->GetBoneCount()) : 0;
    auto turnBone = [&](s32 bone, f32 angle) {
        // The range test also covers the -1 of a missing bone.
        if (!samples || bone < 0 || bone >= bones || angle == 0.0f)
            return;
        EQuaternion about;
        EQuaternion::FromAngleAxis(about, EVector3{0.0f, 0.0f, 1.0f}, angle);
        EQuaternion turned;
        EQuaternion::Multiply(turned, samples[bone].rotation, about);
        samples[bone].rotation = turned;
    };
    turnBone(boneA, turn.boneA);
    turnBone(boneB, turn.boneB);
}

void CarryController::TargetCallback(void* user, EAnimTrack*, const EMatrix4*, ERCharacter*, EAnimSample* samples,
                                     EAnimPlayer* animPlayer)
{
    auto* self = static_cast<CarryController*>(user);
    self->StepHead();
    self->ApplyTurn(samples, animPlayer, carry::TargetTurn(self->headAngle));
}

void CarryController::GlanceCallback(void* user, EAnimTrack*, const EMatrix4*, ERCharacter*, EAnimSample* samples,
                                     EAnimPlayer* animPlayer)
{
    auto* self = static_cast<CarryController*>(user);
    self->StepHead();
    self->ApplyTurn(samples, animPlayer, carry::GlanceTurn(self->headAngle));
}

void CarryController::UpdateCarry()
{
    // Later tests use person and controller unguarded and rely on this line having checked them;
    // each step is skipped once wanted is false.
    bool wanted = sAutoCarry != 0 && person && controller && LocationWord(person) == 0 && controller->routeByte != 1;
    if (wanted) {
        const EAnimTrack* current = player ? player->GetTrack(KinAnimController::kTrackCurrent) : nullptr;
        wanted = !(current && (current->mask & kTrackFlagHoldsProp));
    }
    if (wanted) {
        EKin* kin = dynamic_cast<EKin*>(controller->instance);
        wanted = !kin || kin->NotifyPerson() == 1;
    }
    // During an interaction the hook decides; without a hook carrying is allowed.
    if (wanted)
        wanted = !(person->GetDisplayFlags() & 4) && !Linked(person) && SecondLinkWord(person) == 0 &&
                 (!HasInteraction(person) || !gWorld.carryAllowed || gWorld.carryAllowed(person));
    if (wanted && !(flags & kCarryPose))
        StartCarry();
    else if (!wanted && (flags & kCarryPose))
        StopCarry();
}

// A prop the controller already has is reused; otherwise one of two is picked at random and added.
void CarryController::StartCarry()
{
    u32 prop;
    if (controller->FindModel(carry::kPropA) >= 0) {
        prop = carry::kPropA;
    } else if (controller->FindModel(carry::kPropB) >= 0) {
        prop = carry::kPropB;
    } else {
        prop = (Random::Next() & 1) ? carry::kPropA : carry::kPropB;
        controller->saved.AddModel(prop, 1);
    }
    const s32 pose = prop == carry::kPropA ? carry::kPoseA : carry::kPoseB;
    const u32 id = FindAnimation(person, pose);
    if (id != 0 && player) {
        if (EAnimTrack* track = player->StartTrack(carry::kTrackCarry, id, -1, nullptr, -1.0f)) {
            player->SetTrackWeight(track, true, kFadedWeight);
            player->SetTrackSpeed(track, FactorA());
            player->BlendTrackTo(track, 1.0f, carry::kCarryBlend, carry::kBlendStep);
            player->SetTrackBoneWeights(track, kinpose::gBoneMasks.arm);
        }
    }
    // Set even if no animation could be started, so UpdateCarry does not start again on each call
    // and StopCarry still removes the prop.
    flags |= kCarryPose;
    if (pose == carry::kPoseB)
        flags |= kSecondProp;
}

void CarryController::StopCarry()
{
    // kSecondProp remembers which prop StartCarry settled on, so it is read here before the flags
    // are cleared.
    const u32 prop = (flags & kSecondProp) ? carry::kPropB : carry::kPropA;
    const s32 at = controller ? controller->FindModel(prop) : -1;
    if (at >= 0)
        controller->saved.RemoveModelAt(u32(at));
    if (player && player->IsTrackActive(carry::kTrackCarry))
        player->BlendTrackByMask(carry::kTrackCarry, 0.0f, carry::kCarryBlend, carry::kBlendStep);
    flags &= ~(kCarryPose | kSecondProp);
}

void InstallCarryAttention(bool on)
{
    // Each call makes a new controller that the caller receives as a bare pointer. Switching off
    // clears both the maker and the switch; controllers already made are not touched here.
    KinCarry::Maker make = []() -> KinCarry* { return new CarryController(); };
    KinCarry::SetMaker(on ? make : nullptr);
    KinCarry::SetAutoCarrySwitch(on ? &CarryController::SetAutoCarry : nullptr);
}
