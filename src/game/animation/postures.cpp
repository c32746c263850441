// The postures of a person's animation controller and direct control (see animation/postures.h).
#include "animation/postures.h"

#include <cmath>

#include "anim/e_animplayer.h"
#include "anim/e_ranim.h"
#include "animation/routewalk.h"
#include "e_system.h"
#include "footprints/tilegrid.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinanimpose.h"
#include "resource/e_resourcesets.h"
#include "simulator/people/person.h"
#include "simulator/world/soundcontroller.h"
#include "text/e_log.h"

namespace postures {
namespace {

using namespace routewalk;

constexpr s32 kPersonIdleStyle = 0;
constexpr s32 kPersonBusy = 40;
constexpr s32 kObjectFieldSurface = 2;
constexpr s32 kObjectFieldDirection = 1;
constexpr u32 kTrackMainSkill = 0x10;
constexpr u32 kTrackBitLoops = 0x1;
constexpr u32 kTrackBitInterruptible = 0x20;
constexpr f32 kStepBlend = 0.2f;
constexpr f32 kShortBlend = 0.1f;
constexpr f32 kHopSpeed = 24.0f;

// Shared by the controllers of all people. A handler may be unset, which is why each is reached
// through Call; the queries are tested where they are used.
IdleHandlers  gIdle;
PersonQueries gQueries;

Person* PersonOf(const KinAnimController& c) { return c.owner ? dynamic_cast<Person*>(c.owner) : nullptr; }

// A track that exists but is inactive counts as none, so callers can't mistake a finished or
// weightless animation for the one playing.
EAnimTrack* Current(const KinAnimController& c)
{
    const EAnimPlayer* player = c.GetPlayer();
    EAnimTrack* track = player ? player->GetTrack(KinAnimController::kTrackCurrent) : nullptr;
    return track && track->IsActive() ? track : nullptr;
}

u32 CurrentBits(const KinAnimController& c)
{
    const EAnimTrack* track = Current(c);
    return track ? track->mask : 0u;
}

void Call(void (*handler)(KinAnimController&), KinAnimController& c)
{
    if (handler)
        handler(c);
}

// Changes only end mode 0; an animation that already has another end mode keeps it.
void PlayOnce(EAnimTrack* track)
{
    if (track && track->playback.endMode == 0)
        track->playback.endMode = 1;
}

// Hands over the address of the controller's own field, not of the parameter, so the pointer stays
// valid as long as the controller does.
void SetMain(KinAnimController& c, u32 id)
{
    c.mainRecord = id;
    c.SetMainAnim(&c.mainRecord);
}

// Without a player the answer is yes, so a rest or single step can still end instead of waiting
// for an animation that can't play.
bool BaseFinished(const KinAnimController& c)
{
    const EAnimPlayer* player = c.GetPlayer();
    return !player || player->IsTrackFinished(KinAnimController::kTrackCurrent);
}

bool CarriesSpecial(KinAnimController& c)
{
    Person* person = PersonOf(c);
    return person && person->IsCarryingKind35To37();
}

void ReleaseIdles(KinAnimController& c)
{
    Call(gIdle.releaseDesperateIdle, c);
    Call(gIdle.releaseFidget, c);
}

// Gives back the request made in Rest. kFlagRestLoading marks that one is outstanding, so a second
// call releases nothing and requests and releases stay paired.
void ReleaseRest(KinAnimController& c)
{
    if ((c.flags & kFlagRestLoading) && c.restAnim != 0 && gAnimationSet.IsInitialised())
        gAnimationSet.ReleaseById(c.restAnim);
    c.restAnim = 0;
    c.flags &= ~kFlagRestLoading;
}

// Without a person the controller's own facing is returned, so WalkingPosture sees no difference
// and asks for no turn.
f32 DirectionAngle(const KinAnimController& c)
{
    Person* person = PersonOf(c);
    return person ? kinpose::FacingOfDirection(person->GetObjectData(kObjectFieldDirection)) : c.facing;
}

// An object turn counts as a final turn only while the facing still differs from the person's
// direction; after that, and in phases not listed, the current posture stays.
s32 WalkingPosture(KinAnimController& c)
{
    switch (c.walkPhase) {
    case kPhaseWalk: return kRouteWalk;
    case kPhaseFirstTurn: return kRouteFirstTurn;
    case kPhaseHop: return kRouteHop;
    case kPhaseFinalTurn: return kRouteFinalTurn;
    case kPhaseObjectTurn: return AngleDifference(DirectionAngle(c), c.facing) != 0.0f ? kRouteFinalTurn : c.posture;
    default: return c.posture;
    }
}

// The step from a rest or stand into the single step, or back to standing.
void ToSingleStep(KinAnimController& c, s32 posture)
{
    c.posture = posture;
    // Lets the SingleStep handler start its animation again; with the flag left over from an
    // earlier step it would return at once.
    c.flags &= ~kFlagStepStarted;
    ReleaseHold(c, kFlagHoldA);
}

} // namespace

void SetIdleHandlers(const IdleHandlers& handlers) { gIdle = handlers; }
void SetPersonQueries(const PersonQueries& queries) { gQueries = queries; }

u32 StatusBits(const KinAnimController& c) { return c.StatusBitsOfPerson(); }

// Free means that every condition below holds at once; one failure is enough to be held. A
// controller without a person is always held.
bool IsHeldByAction(KinAnimController& c)
{
    Person* person = PersonOf(c);
    if (!person)
        return true;
    const EAnimPlayer* player = c.GetPlayer();
    // An unset lock query counts as no lock, and a missing player as a finished skill track.
    const bool free = c.IsSelected() && c.walkState != routewalk::kWalking && person->GetPersonData(kPersonBusy) == 0 &&
                      !(gQueries.interactorLock && gQueries.interactorLock(person)) &&
                      !(StatusBits(c) & kStatusBlocking) && person->GetRunningTarget() == nullptr &&
                      (!player || player->IsTrackFinished(kTrackMainSkill));
    return !free;
}

// The order is the priority: body turn, route walk, rest, a holding action, the surface, and last
// the posture direct control has set. It has side effects when a rest ends, so it is not a pure
// query.
s32 ChoosePosture(KinAnimController& c)
{
    // The arithmetic relies on the body turn postures being numbered in the same order, without
    // gaps, as the phases from kPhaseBodyTurn to kPhaseTurnBack.
    if (c.walkPhase >= kPhaseBodyTurn && c.walkPhase <= kPhaseTurnBack)
        return kBodyTurn + (c.walkPhase - kPhaseBodyTurn);
    if (c.walkState == routewalk::kWalking)
        return WalkingPosture(c);
    Person* person = PersonOf(c);
    // A rest goes on until the person's idle style becomes 1 or 2. Without a person the style is
    // 0, so the rest stays.
    if (c.posture == kRest) {
        const s16 style = person ? person->GetPersonData(kPersonIdleStyle) : 0;
        if (style != 1 && style != 2)
            return kRest;
        // The request must change too: with kRest still requested, DirectControl would send the
        // person straight back to rest.
        c.requestedPosture = kStand;
        if (gQueries.restEnded && person)
            gQueries.restEnded(person);
        return kStand;
    }
    if (IsHeldByAction(c)) {
        // Without a current track the bits are 0, which gives kHeldIdle. A main animation that
        // loops also counts as idle; one that doesn't is kHeldLoop if interruptible and kHeldFixed
        // if not.
        const u32 bits = CurrentBits(c);
        s32 held;
        if (!(bits & EAnimTrack::kMain) || (bits & kTrackBitLoops))
            held = kHeldIdle;
        else
            held = (bits & kTrackBitInterruptible) ? kHeldLoop : kHeldFixed;
        // Being busy replaces the idle and loop postures but leaves a fixed one as it is.
        if ((held == kHeldIdle || held == kHeldLoop) && person && person->GetPersonData(kPersonBusy) != 0)
            held = kHeldBusy;
        return held;
    }
    if (person && person->GetObjectData(kObjectFieldSurface) != 0)
        return kFreeIdle;
    // Postures from kStand to kDirectRun are kept from frame to frame; one left over from a route
    // or an action falls back to standing.
    return c.posture >= kStand && c.posture <= kDirectRun ? c.posture : kStand;
}

// Handles what leaving the old posture and entering the new one involve, but does not store next.
// It reads the old value from c.posture, so callers assign the new one afterwards.
void ChangePosture(KinAnimController& c, s32 next)
{
    if (next >= kTurning && next <= kDirectRun)
        PrepareHold(c, kFlagHoldA);
    else
        ReleaseHold(c, kFlagHoldA);
    // Moving between kStand and kHeldIdle is not symmetrical: going to kHeldIdle releases the
    // desperate idle, going to kStand keeps it.
    if ((c.posture == kStand || c.posture == kHeldIdle) && next != kStand)
        Call(gIdle.releaseDesperateIdle, c);
}

bool FadesGesture(s32 p) { return p != kHeldIdle && p != kHeldLoop && p != kFreeIdle && p != kStand; }

// The transition runs once, on a change, but the handler runs on every call. That is why handlers
// such as Rest and SingleStep guard their start with a flag.
void PostureUpdate(KinAnimController& c)
{
    const s32 next = ChoosePosture(c);
    if (next != c.posture) {
        ChangePosture(c, next);
        c.posture = next;
    }
    const s32 p = c.posture;
    if (FadesGesture(p))
        Call(gIdle.fadeGesture, c);
    switch (p) {
    case kHeldIdle:
    case kFreeIdle:
    case kStand: Call(gIdle.updateIdle, c); break;
    case kHeldLoop: Call(gIdle.updateHeldLoop, c); break;
    case kRouteWalk: WalkCycle(c); break;
    case kRouteFirstTurn:
    case kRouteFinalTurn:
    case kTurning:
    case kBodyTurn:
    case kBodyTurnBack: TurnTrack(c); break;
    case kRouteHop: HopTracks(c); break;
    case kRest: Rest(c); break;
    case kSingleStep: SingleStep(c); break;
    case kDirectWalk:
    case kDirectRun: DirectWalk(c); break;
    // Postures without a case, such as kHeldFixed and kHeldBusy, leave the tracks to whatever is
    // already playing.
    default: break;
    }
}

// Used once the facing is right. A request to turn is then fulfilled, so it ends in standing like
// a request to stand.
void ApplyRequestedPosture(KinAnimController& c)
{
    const s32 requested = c.requestedPosture;
    if (requested == kStand || requested == kTurning) {
        ReleaseHold(c, kFlagHoldA);
        c.posture = kStand;
        return;
    }
    // A run is cut to a walk while something special is carried or a motive walk applies. The
    // request itself stays kDirectRun, so the run resumes on a later call once the reason is gone.
    if (requested == kDirectRun && (CarriesSpecial(c) || WalkMotive(c) != 0)) {
        PrepareHold(c, kFlagHoldA);
        c.posture = kDirectWalk;
        return;
    }
    if (requested != c.posture) {
        ChangePosture(c, requested);
        c.posture = requested;
    }
}

// Works in two halves: without a target facing it moves between rest, stand, step, walk and run;
// with one it turns first and applies the requested posture on arrival. Both end by writing the
// direction.
void DirectControl(KinAnimController& c)
{
    Person* person = PersonOf(c);
    if (c.targetFacing == kinpose::kNoFacing) {
        bool restRules = true;
        if (c.posture == kRest) {
            if (c.requestedPosture == kRest) {
                // The started flag is needed because, while the rest animation is loading, the
                // current track is still an older one, and its end must not end the rest.
                if ((c.flags & kFlagRestStarted) && BaseFinished(c)) {
                    // Posture and request change together, so the finished rest is not asked for
                    // again on the next call.
                    c.posture = c.requestedPosture = kStand;
                    c.flags &= ~kFlagRestStarted;
                    ReleaseHold(c, kFlagHoldA);
                    ReleaseIdles(c);
                    if (gQueries.restEnded && person)
                        gQueries.restEnded(person);
                }
                restRules = false;
            } else {
                // Another posture was requested: the load still under way is given up, and the
                // general rules below then leave the rest.
                c.flags &= ~kFlagRestStarted;
                ReleaseRest(c);
            }
        }
        if (restRules) {
            const bool walkCurrent = (CurrentBits(c) & kTrackWalk) != 0;
            // A run stops through a single step, and so does a walk whose walk track is current. A
            // walk without one, for example before its animation has started, goes directly to
            // standing.
            if (c.requestedPosture == kStand &&
                (c.posture == kDirectRun || (c.posture == kDirectWalk && walkCurrent))) {
                ToSingleStep(c, kSingleStep);
            } else if (c.requestedPosture == kStand && c.posture == kSingleStep) {
                // Standing waits until the step's animation has played out; until then the posture
                // stays kSingleStep.
                if (BaseFinished(c))
                    ToSingleStep(c, kStand);
            } else if (c.requestedPosture == kDirectRun && (CarriesSpecial(c) || WalkMotive(c) != 0)) {
                // This branch sets the posture without ChangePosture, so it has to prepare the
                // hold itself.
                PrepareHold(c, kFlagHoldA);
                c.posture = kDirectWalk;
            } else if (c.requestedPosture != c.posture && c.posture != kSingleStep) {
                ChangePosture(c, c.requestedPosture);
                c.posture = c.requestedPosture;
            }
        }
    } else {
        const f32 difference = AngleDifference(c.targetFacing, c.facing);
        if (difference == 0.0f) {
            ApplyRequestedPosture(c);
        } else {
            // Records where the turn began, once: kNoFacing means that no turn is under way, and
            // arrival sets it back to that.
            if (c.walkStartFacing == kinpose::kNoFacing)
                c.walkStartFacing = c.facing;
            // Only a standing or stepping person changes to kTurning. Walking and running keep
            // their posture, so the person turns while moving.
            if (c.posture == kStand || c.posture == kSingleStep) {
                if (c.posture == kStand && gSoundController && person)
                    gSoundController->StopSoundsOf(person->GetObjectId());
                PrepareTurnRate(c, difference);
                PrepareHold(c, kFlagHoldA);
                ReleaseIdles(c);
                c.posture = kTurning;
            }
            f32 left = 0.0f;
            // On arrival the requested posture is applied in the same call, so no frame is lost
            // between turning and walking.
            if (TurnTowards(c, ESystem::sFrameTime * c.speed * c.animSpeedFactor, c.targetFacing, difference, &left)) {
                c.walkStartFacing = c.targetFacing = kinpose::kNoFacing;
                ApplyRequestedPosture(c);
            }
        }
    }
    WriteDirection(c);
}

// Gives up both holds and any rest still loading; installed as the releaseHolds hook.
void ReleaseHolds(KinAnimController& c)
{
    ReleaseHold(c, kFlagHoldA);
    ReleaseHold(c, kFlagHoldB);
    ReleaseRest(c);
}

// ---- Handlers --------------------------------------------------------------------------------------------

void WalkCycle(KinAnimController& c)
{
    // Runs in three stages: start the walk once, blend out the animation before it, and, when
    // decelerating, blend the walk into the stop animation. The last two share turnBlendTrack, so
    // they can't overlap.
    EAnimPlayer* player = c.GetPlayer();
    Person* person = PersonOf(c);
    if (!(c.flags & kFlagWalkStarted)) {
        // Someone not selected who may run does so in room 0 and walks elsewhere, unless a motive
        // walk applies.
        if (!c.IsSelected() && c.mayRun && c.motiveWalk == 0 && person) {
            const s32 gait = person->GetRoom() == 0 ? kGaitRun : kGaitWalk;
            // previousGait changes only on a real change of gait, so it still names the gait being
            // left while the new one blends in.
            if (gait != c.gait)
                c.previousGait = c.gait;
            c.gait = gait;
        }
        u32 id = AnimationOf(c, WalkEntry(c, c.gait));
        // A gait without an animation of its own falls back to the plain walk.
        if (id == 0)
            id = AnimationOf(c, kEntryWalk);
        EAnimTrack* previous = nullptr;
        EAnimTrack* track = player && id ? player->StartTrack(kTrackWalk, id, 4, &previous, -1.0f) : nullptr;
        if (track) {
            if (c.turnStep < 0)
                player->SetTrackFraction(track, true, 0.5f);
            player->SetTrackSpeed(track, c.speed);
            ELog("Setting animation: walk track %d, id: %0X, line %d\n", s32(kTrackWalk), id, __LINE__);
            SetMain(c, id);
        }
        // Stored even when null, so that a track from an earlier blend is not faded by mistake.
        c.turnBlendTrack = previous;
        if (previous)
            c.flags |= kFlagBlendIn;
        c.flags |= kFlagWalkStarted;
    }
    EAnimTrack* blend = c.turnBlendTrack && c.turnBlendTrack->IsActive() ? c.turnBlendTrack : nullptr;
    if (c.flags & kFlagBlendIn) {
        // The old track gets what the walk has not yet taken: at walkBlend 0.25 it keeps 0.75, and
        // at 1 it reaches 0 and the blend ends.
        const f32 w = 1.0f - c.walkBlend;
        if (!blend || w <= 0.0f) {
            if (blend && player)
                player->SetTrackWeight(blend, true, 0.0f);
            c.turnBlendTrack = nullptr;
            c.flags &= ~kFlagBlendIn;
        } else if (player) {
            player->SetTrackWeight(blend, true, w);
        }
        // Deceleration waits until the blend-in is over, because both need turnBlendTrack.
        return;
    }
    if (!(c.flags & kFlagDecelerating) || !player)
        return;
    const EAnimTrack* current = Current(c);
    // True only while the looping walk is current. Once the stop animation has taken over, its end
    // mode is no longer 0, so it is not started again on the next frame.
    if (current && current->playback.endMode == 0 && (current->mask & kTrackWalk)) {
        const u32 id = AnimationOf(c, kEntryStop);
        EAnimTrack* previous = nullptr;
        if (EAnimTrack* stop = id ? player->StartTrack(KinAnimController::kTrackBase, id, 4, &previous, -1.0f) : nullptr) {
            PlayOnce(stop);
            player->SetTrackSpeed(stop, c.speed);
            SetMain(c, id);
            c.turnBlendTrack = previous;
            blend = previous;
        }
    }
    if (blend) {
        // Here walkBlend is the weight of the outgoing walk itself, not its complement as in the
        // blend-in: 0.25 means the walk is at 0.25, and 0 ends the deceleration.
        if (c.walkBlend <= 0.0f) {
            player->SetTrackWeight(blend, true, 0.0f);
            c.turnBlendTrack = nullptr;
            c.flags &= ~kFlagDecelerating;
        } else {
            player->SetTrackWeight(blend, true, c.walkBlend);
        }
    }
}

// Starts one turning step per turn: kFlagShuffle blocks a second one, and without a prepared turn
// rate or a turn step nothing plays.
void TurnTrack(KinAnimController& c)
{
    const s32 p = c.posture;
    if ((c.flags & kFlagShuffle) || !(c.flags & kFlagTurnRateSet) || c.routeByte == 2 ||
        (c.routeByte == 1 && p == kRouteFinalTurn) || c.turnStep == 0)
        return;
    EAnimPlayer* player = c.GetPlayer();
    const bool setB = c.walkPhase == kPhaseFirstTurn || c.walkPhase == kPhaseTurnBack || (p >= kStand && p <= kDirectRun);
    const u32 id = AnimationOf(c, TurnEntry(c.turnStep, setB));
    // Set before the player and the animation are checked, so a missing animation is not looked up
    // again on every frame.
    c.flags |= kFlagShuffle;
    if (!player || id == 0)
        return;
    // The first turn and the turn back use track A, other turns track B. Under direct control the
    // choice depends on what is current: B over a walk, otherwise A.
    u32 mask = (p == kRouteFirstTurn || p == kBodyTurnBack) ? kTrackTurnA : kTrackTurnB;
    if (p >= kStand && p <= kDirectRun)
        mask = (CurrentBits(c) & kTrackWalk) ? kTrackTurnB : kTrackTurnA;
    // The longer blend is for a track of the same kind that is already current; any other gets the
    // short one.
    const f32 blend = (CurrentBits(c) & mask) ? kStepBlend : kShortBlend;
    EAnimTrack* track = player->StartTrack(mask, id, -1, nullptr, blend);
    if (!track)
        return;
    PlayOnce(track);
    player->SetTrackFraction(track, true, 0.0f);
    f32 speed = c.speed * c.animSpeedFactor;
    // A turn rate of 3 * kPi leaves the speed as it is, and the test for a positive rate keeps the
    // division from meeting zero.
    if (p == kTurning && c.turnRate > 0.0f)
        speed *= 3.0f * kPi / c.turnRate;
    player->SetTrackSpeed(track, speed);
    SetMain(c, id);
    ELog("Setting animation: shuffle track %d, id: %0X, line %d\n", s32(mask), id, __LINE__);
}

void HopTracks(KinAnimController& c)
{
    if (c.flags & kFlagWalkStarted)
        return;
    c.flags |= kFlagWalkStarted;
    EAnimPlayer* player = c.GetPlayer();
    if (!player)
        return;
    // During a hop walkBlend holds an angle in radians, not a weight: 0 is straight ahead,
    // positive is to the right, and beyond a quarter turn either way is behind.
    const f32 d = c.walkBlend;
    const bool front = d >= -kPi / 2.0f && d <= kPi / 2.0f;
    const bool right = d > 0.0f;
    const s32 firstEntry = right ? kEntryHopRight : kEntryHopBack;
    const s32 secondEntry = front ? (right ? kEntryHopFrontRight : kEntryHopFrontLeft)
                                  : (right ? kEntryHopBehindRight : kEntryHopBehindLeft);
    // A person without hop animations hops on the walk.
    auto idOf = [&c](s32 entry) {
        const u32 id = AnimationOf(c, entry);
        return id != 0 ? id : AnimationOf(c, kEntryWalk);
    };
    // The squared sine shares the hop between two animations. At kPi / 4 the right hop gets 0.5
    // beside the front right one; at kPi / 2 it gets 1 and no second track is started; at 0 it
    // gets 0 and the front left one carries the hop.
    f32 w = std::sin(d) * std::sin(d);
    // Snaps values next to the ends, so that rounding in the sine doesn't start a second track
    // with almost no share.
    w = w < 0.0001f ? 0.0f : w > 0.9999f ? 1.0f : w;
    EAnimTrack* first = player->StartTrack(kTrackHop, idOf(firstEntry), 2, nullptr, kStepBlend);
    if (first)
        first->playback.endMode = 0;
    if (w < 1.0f && first) {
        first->mask &= ~EAnimTrack::kStarted;
        c.turnBlendTrack = first;
        player->SetTrackWeight(first, true, w);
        if (EAnimTrack* second = player->StartTrack(kTrackWalk, idOf(secondEntry), 5, nullptr, -1.0f))
            second->playback.endMode = 0;
    }
    // Playback is scaled against a shuffle speed of 24: at 12 it runs twice as fast. A shuffle
    // speed of zero or less counts as 24, which leaves c.speed alone and avoids dividing by zero.
    if (EAnimTrack* current = player->GetTrack(KinAnimController::kTrackCurrent))
        player->SetTrackSpeed(current, c.speed * kHopSpeed / (c.shuffleSpeed > 0.0f ? c.shuffleSpeed : kHopSpeed));
}

// Called every frame of a rest: the first call asks for the animation if it isn't loaded, later
// ones wait, and the one that finds it loaded starts it. DirectControl then watches for its end.
void Rest(KinAnimController& c)
{
    if (c.flags & kFlagRestStarted)
        return;
    const u32 id = AnimationOf(c, kEntryRest);
    EAnimPlayer* player = c.GetPlayer();
    if (IsLoaded(id)) {
        // The load request has done its work and is given back here, so that none is left over
        // when the rest ends.
        ReleaseRest(c);
        if (EAnimTrack* track = player ? player->StartTrack(KinAnimController::kTrackBase, id, -1, nullptr, kStepBlend) : nullptr) {
            PlayOnce(track);
            player->SetTrackFraction(track, true, 0.0f);
        }
        c.flags |= kFlagRestStarted;
        return;
    }
    // The flag limits this to one request per rest, and restAnim remembers which id ReleaseRest
    // must give back.
    if (!(c.flags & kFlagRestLoading) && id != 0 && gAnimationSet.IsInitialised()) {
        gAnimationSet.GetAsync(id, nullptr, 0);
        c.restAnim = id;
        c.flags |= kFlagRestLoading;
    }
}

void SingleStep(KinAnimController& c)
{
    if (c.flags & kFlagStepStarted)
        return;
    c.flags |= kFlagStepStarted;
    EAnimPlayer* player = c.GetPlayer();
    if (!player)
        return;
    // Read before the step starts, since the new track then becomes the current one and the walk's
    // position would be lost.
    const f32 p = player->GetTrackFraction(KinAnimController::kTrackCurrent);
    // The middle half of the cycle, from 0.25 up to but not including 0.75, takes the mid step;
    // 0.1 or 0.8 takes the early one.
    const u32 id = AnimationOf(c, p >= 0.25f && p < 0.75f ? kEntryStepMid : kEntryStepEarly);
    EAnimTrack* track = id ? player->StartTrack(KinAnimController::kTrackBase, id, -1, nullptr, kStepBlend) : nullptr;
    if (!track)
        return;
    PlayOnce(track);
    player->SetTrackFraction(track, true, 0.0f);
    player->SetTrackSpeed(track, c.speed * c.animSpeedFactor);
    SetMain(c, id);
    ELog("Setting animation: shuffle track %d, id: %0X, line %d\n", 1, id, __LINE__);
}

// Chooses the gait, keeps its animation playing at a matching speed, and moves the person one step
// along the facing, cut short by walls and objects.
void DirectWalk(KinAnimController& c)
{
    Person* person = PersonOf(c);
    EAnimPlayer* player = c.GetPlayer();
    // A motive walk slows the person only once its own animation is loaded; until then a run stays
    // fast.
    const bool motiveLoaded = c.motiveWalk != 0 &&
        IsLoaded(AnimationOf(c, c.motiveWalk == kMotiveEnergy ? kEntryTiredWalk : kEntryBladderWalk));
    const s32 gait = (c.posture == kDirectWalk || motiveLoaded) ? kGaitSlow : kGaitFast;
    if (gait != c.gait)
        c.previousGait = c.gait;
    c.gait = gait;
    const u32 id = AnimationOf(c, WalkEntry(c, gait));
    const EAnimTrack* current = Current(c);
    // Started only when another animation is current; restarting the same one each frame would
    // freeze it at its beginning.
    if (player && id != 0 && (!current || current->animId != id)) {
        if (EAnimTrack* track = player->StartTrack(kTrackWalk, id, -1, nullptr, -1.0f))
            player->SetTrackSpeed(track, c.speed);
        CalibrateGait(c, gait);
    }
    const GaitSpeeds speeds{c.walkSpeed, c.runSpeed, c.slowSpeed2, c.slowSpeed3};
    f32 s = Boosted(GaitSpeed(speeds, gait), c.gaitBoost);
    const f32 cycle = gait == kGaitSlow ? c.walkSpeed : c.runSpeed;
    EAnimTrack* playing = Current(c);
    // Scales playback by the ratio of real speed to the cycle's own, so the feet match the ground
    // covered: a speed of 30 on a cycle made for 20 plays at 1.5.
    if (player && playing && cycle > 0.0f)
        player->SetTrackSpeed(playing, c.speed * s / cycle);
    c.walkBlend = playing ? 1.0f - playing->weight : 0.0f;
    if (playing && (playing->mask & kTrackWalk)) {
        // The speed follows the new gait's cycle as it blends in: all of the previous gait's speed while the
        // new cycle is at weight 0, all of the new one at full weight.
        const f32 previous = GaitSpeed(speeds, c.previousGait);
        // With a previous speed of 40, a new one of 20 and the new cycle at weight 0.25, walkBlend
        // is 0.75 and the result is 40 - 20 * 0.25 = 35.
        s = previous + (s - previous) * (1.0f - c.walkBlend);
    }
    const f32 dt = ESystem::sFrameTime * c.speed * c.animSpeedFactor;
    const f32 step = s * dt;
    // A paused game or a zero speed gives no step, so nothing is traced or offered.
    if (step <= 0.0f)
        return;
    // The vectors hold Y in x and X in y, and the assignment at the end relies on the same order.
    // Facing 0 moves towards greater X, and a quarter turn towards smaller Y.
    const Vec2 from{c.positionY, c.positionX};
    const Vec2 to{c.positionY - std::sin(c.facing) * step, c.positionX + std::cos(c.facing) * step};
    const Vec2 end = TraceStep(from, to, (StatusBits(c) & kStatusAltLocomotion) != 0);
    // The offer is in whole units and may be refused, in which case the person stays put. The
    // position itself keeps its fraction, so steps smaller than one unit still add up.
    if (!OfferPosition(c, s32(std::lround(end.x)), s32(std::lround(end.y))))
        return;
    c.positionY = end.x;
    c.positionX = end.y;
    (void)person;
}

// Positions have 16 units to a tile while the grid traces in tiles, so 40 becomes 2.5 on the way
// in and is multiplied back on the way out. The result is the end the step may reach.
Vec2 TraceStep(Vec2 from, Vec2 to, bool altLocomotion)
{
    constexpr f32 kTile = 0.0625f;
    const Vec2 start{from.x * kTile, from.y * kTile};
    Vec2 end{to.x * kTile, to.y * kTile};
    Vec2 hit;
    if (TileGrid::TraceSegmentAgainstWalls(start, end, true, altLocomotion, &hit, kWallClearance)) {
        end = hit;
        // The first trace has moved the end, so the path from start to end is a new one and must
        // be tested against the walls again.
        if (TileGrid::TraceSegmentAgainstWalls(start, end, false, altLocomotion, &hit, kWallClearance))
            end = hit;
    }
    // Objects are ignored in alternative locomotion. Otherwise an end moved by an object may now
    // lie across a wall, so walls are traced once more, and then objects for the path that
    // remains.
    if (!altLocomotion && TileGrid::TraceSegmentAgainstObjects(start, end, true, &hit, kWallClearance)) {
        end = hit;
        if (TileGrid::TraceSegmentAgainstWalls(start, end, false, altLocomotion, &hit, kWallClearance))
            end = hit;
        if (TileGrid::TraceSegmentAgainstObjects(start, end, false, &hit, kWallClearance))
            end = hit;
    }
    return Vec2{end.x * 16.0f, end.y * 16.0f};
}

} // namespace postures

// Connects route walking and the postures to the controllers through one shared set of hooks.
// Switching off installs a default set in place of these functions.
void InstallRouteWalking(bool on)
{
    KinAnimController::MotionHooks hooks;
    if (on) {
        hooks.startRoute = &routewalk::StartRoute;
        hooks.stepRoute = &routewalk::StepRoute;
        hooks.stopRoute = &routewalk::StopRoute;
        hooks.followRoute = &routewalk::FollowRoute;
        hooks.bodyTurn = &routewalk::BodyTurnFrame;
        hooks.directControl = &postures::DirectControl;
        hooks.postureUpdate = &postures::PostureUpdate;
        hooks.releaseHolds = &postures::ReleaseHolds;
    }
    KinAnimController::SetMotionHooks(hooks);
}
