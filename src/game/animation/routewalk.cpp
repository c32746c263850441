// Route walking and turning (see animation/routewalk.h).
#include "animation/routewalk.h"

#include <cmath>

#include "anim/e_animplayer.h"
#include "anim/e_ranim.h"
#include "animation/carryattention.h"
#include "animation/postures.h"
#include "e_system.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinanimloads.h"
#include "kin/kinanimpose.h"
#include "resource/e_resourcesets.h"
#include "simulator/core/tilelocation.h"
#include "simulator/navigation/roomscorer.h"
#include "simulator/navigation/routeplanner.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/people/person.h"

namespace routewalk {
namespace {

// Index of the object data field with the person's eighth-turn direction, 0 to 7. WriteDirection
// stores the facing there, while StartRoute and the kPhaseObjectTurn case of FollowRoute read it
// back as an angle.
constexpr s32 kFieldDirection = 1;
constexpr s32 kFieldSlowStop = 9;
constexpr s32 kFieldGait = 17;
constexpr f32 kTwoPi = 2.0f * kPi;
// Floor for the rate PrepareTurnRate derives. Even a half turn therefore ends after at most 8
// scaled seconds, however long its animation is.
constexpr f32 kMinTurnRate = kPi / 8.0f;             // 0.3926991 rad/s
constexpr f32 kWalkTurnRate = 2.0f * kPi;
constexpr f32 kDirectTurnRate = 3.0f * kPi;
constexpr f32 kFastFactor = 2.0f;                    // speed x factor from which turns and hops do not animate
constexpr s32 kHopSquared = 257;                     // a first step below 16.03 fine units is hopped
// Stands in for an endless acceleration time while the speed factor is 0, so that the divisions by
// that time stay finite.
constexpr f32 kNeverTime = 1.0e12f;
// Below this distance in fine units a point counts as reached, and the segment ends without using
// any of the frame's time.
constexpr f32 kStillDistance = 0.0001f;
constexpr f32 kFade = 0.1f;
constexpr f32 kFadeStep = 0.01f;

// Calibration marks of `calibratedMask`: the gaits in the low bits, the turn steps from bit 8 on.
constexpr u32 kMarkWalk = 0x1, kMarkRun = 0x2, kMarkTired = 0x4, kMarkBladder = 0x8, kMarkHop = 0x10;
// Bits 8 to 13 belong to duration table 0 and bits 14 to 19 to table 1, one for each turn
// magnitude 0 to 5. A new gait mark has to stay below bit 8 or it would hide a turn calibration.
constexpr u32 kTurnMarkBase = 8;

// While null, AnimationOf asks AnimationIdTable instead.
EntryLookup gEntryLookup = nullptr;

// Null when there is no owner or the owner is not a Person, so callers have to handle a controller
// without a person.
Person* PersonOf(const KinAnimController& c) { return c.owner ? dynamic_cast<Person*>(c.owner) : nullptr; }

f32 SpeedFactor(const KinAnimController& c) { return c.speed * c.animSpeedFactor; }

// Frame time scaled by the speed factor. Turns and steps are measured in this time, so a factor of
// 0 gives a dt of 0 and the walker stays put.
f32 FrameDt(const KinAnimController& c) { return ESystem::sFrameTime * SpeedFactor(c); }

s32 PointCount(const KinAnimController& c) { return c.route ? s32(c.route->size()) : 0; }

// Neither the route pointer nor the index is checked. Callers compare the index with PointCount
// first, which is 0 without a route.
const RoutePoint& Point(const KinAnimController& c, s32 i) { return (*c.route)[size_t(i)]; }

// Kinds 2 to 4 are excluded from the tired and bladder walks in ChooseGait. A missing person
// counts as normal.
bool NormalKind(const Person* person) { return !person || person->GetBodyKind() < 2 || person->GetBodyKind() > 4; }

u32 CurrentTrackBits(const KinAnimController& c)
{
    const EAnimPlayer* player = c.GetPlayer();
    const EAnimTrack* current = player ? player->GetTrack(KinAnimController::kTrackCurrent) : nullptr;
    return current && current->IsActive() ? current->mask & EAnimTrack::kLowMask : 0u;
}

void FadeTurnBlend(KinAnimController& c)
{
    EAnimPlayer* player = c.GetPlayer();
    if (player && c.turnBlendTrack && c.turnBlendTrack->IsActive())
        player->BlendTrackTo(c.turnBlendTrack, 0.0f, kFade, kFadeStep);
}

void DropTurnBlend(KinAnimController& c)
{
    // The fade has to start before the pointer is cleared, since FadeTurnBlend finds the track
    // through it.
    FadeTurnBlend(c);
    c.turnBlendTrack = nullptr;
}

void MakeVisible(KinAnimController& c)
{
    if (c.instance)
        c.instance->SetVisible(true);
}

// The end of a segment run: the final turn comes next.
void EnterFinalTurn(KinAnimController& c)
{
    // The route's end point n - 2 has been reached at this stage. Point n - 1 is not walked to; it
    // only supplies the direction of the final turn.
    c.walkPhase = kPhaseFinalTurn;
    c.flags &= ~kFlagsOfSegment;
    c.currentWalkSpeed = 0.0f;
    FadeTurnBlend(c);
}

// The destination-room check, once per route.
void CheckRoom(KinAnimController& c)
{
    // StartRoute normally does the check, so the call in the first turn returns here. Walk and
    // StopRoute clear the mark for the next route.
    if (c.roomCheckDone)
        return;
    Person* person = PersonOf(c);
    const s32 n = PointCount(c);
    // routeByte is 1 while the last walkable point lies outside the person's room, which lets
    // Arrive skip the idle. Coming into the room turns 1 into 2, and 2 makes the next route skip
    // its standing first turn. Any other value falls back to 0, and Walk also clears a 2.
    auto arriveInRoom = [&c] {
        if (c.routeByte == 1) {
            c.routeByte = 2;
            if (!c.IsSelected())
                c.flags &= ~kFlagWalkStarted;   // the walk cycle is chosen again on the next frame
        } else {
            c.routeByte = 0;
        }
    };
    if (person && person->GetRouteStackSize() > 1 && n > 2) {
        const RoutePoint& last = Point(c, n - 2);
        // A tile is 16 fine units, so a coordinate of 37 falls in tile 2. The constructor is given
        // y before x.
        const TileLocation tile(s32(last.y) >> 4, s32(last.x) >> 4, person->GetLevel());
        RoomScorer* scorer = RoomScorer::GetActive();
        Room* room = scorer ? scorer->FindRoom(person->GetRoom()) : nullptr;
        // Without a scorer or a known room routeByte keeps its value, yet the check still counts
        // as done.
        if (room) {
            if (room->ContainsTile(tile))
                arriveInRoom();
            else
                c.routeByte = 1;
        }
    } else {
        arriveInRoom();
    }
    c.roomCheckDone = 1;
}

s32 ChooseGait(KinAnimController& c, f32 distance, bool hop)
{
    Person* person = PersonOf(c);
    // The order of the tests is the priority: motive walk, then a gait set on the person, then the
    // hop, then the choice between running and walking. motiveWalk must be up to date here, which
    // is why StartRoute calls PrepareHold first.
    if (NormalKind(person) && c.motiveWalk != 0)
        return c.motiveWalk == kMotiveEnergy ? kGaitTired : kGaitBladder;
    const s32 field = person ? person->GetObjectData(kFieldGait) : 0;
    if (field != 0)
        return field;
    if (hop)
        return kGaitHopA;
    const bool run = c.GetCarry() ? c.GetCarry()->ShouldRun(distance)
                                  : carry::ShouldRun(c.IsSelected(), CarryController::GetAutoCarry() == 1, distance);
    // mayRun records that the gait field was written here, so StopRoute clears the field only in
    // that case and leaves a gait set by someone else alone. A later call during the same run
    // returns the field above and keeps the mark.
    c.mayRun = run ? 1 : 0;
    if (run && person)
        person->SetObjectData(kFieldGait, 1);
    return run ? kGaitRun : kGaitWalk;
}

void SetGait(KinAnimController& c, s32 gait)
{
    // Choosing the same gait again must not overwrite previousGait, which keeps the last different
    // one.
    if (gait != c.gait)
        c.previousGait = c.gait;
    c.gait = gait;
}

f32 SpeedOfGait(const KinAnimController& c, s32 gait)
{
    const GaitSpeeds speeds{c.walkSpeed, c.runSpeed, c.slowSpeed2, c.slowSpeed3};
    return Boosted(GaitSpeed(speeds, gait), c.gaitBoost);
}

// Moves the position straight towards (first, second) by `step`; true when it got there.
bool MoveTowards(KinAnimController& c, const RoutePoint& to, f32 step, f32 distance)
{
    if (step >= distance) {
        // A route point's x belongs to positionY and its y to positionX. Mixing them up would
        // mirror the walk across the diagonal.
        c.positionY = f32(to.x);
        c.positionX = f32(to.y);
        return true;
    }
    // Covers the share step / distance of what remains: a step of 4 with 10 to go moves 40 percent
    // of the way. The caller guarantees a positive step, so the distance is above 0 here.
    c.positionY += (f32(to.x) - c.positionY) / distance * step;
    c.positionX += (f32(to.y) - c.positionX) / distance * step;
    return false;
}

f32 DistanceTo(const KinAnimController& c, const RoutePoint& p)
{
    const f32 a = f32(p.x) - c.positionY, b = f32(p.y) - c.positionX;
    return std::sqrt(a * a + b * b);
}

// One segment of phase 3: true when the segment's point was reached, with the time left in `*dt`.
bool Advance(KinAnimController& c, f32* dt)
{
    const s32 n = PointCount(c);
    const RoutePoint& to = Point(c, c.routeSegment);
    const f32 d = DistanceTo(c, to);
    // *dt is left as it is, so the whole remaining time goes to the next segment.
    if (d < kStillDistance) {
        c.walkBlend = 0.0f;
        c.flags &= ~kFlagDecelerating;
        DropTurnBlend(c);
        return true;
    }
    Person* person = PersonOf(c);
    StepRule rule;
    rule.fullSpeed = SpeedOfGait(c, c.gait);
    rule.accelerationTime = AccelerationTime(SpeedFactor(c));
    rule.current = c.currentWalkSpeed < 0.0f ? 0.0f : c.currentWalkSpeed;
    rule.distance = d;
    rule.dt = *dt;
    // Braking applies only to the segment that ends at point n - 2. Points in between are passed
    // at full speed.
    rule.last = c.routeSegment >= n - 2;
    rule.slowStop = person && person->GetObjectData(kFieldSlowStop) != 0;
    rule.fullToEnd = c.routeByte == 1;
    const f32 v = StepSpeed(rule);
    c.currentWalkSpeed = v;
    const f32 braking = BrakingDistance(rule.fullSpeed, rule.accelerationTime);
    if (rule.last && braking > 0.0f && d / braking < 1.0f && c.routeByte != 1)
        c.flags |= kFlagDecelerating;
    else
        c.flags &= ~kFlagDecelerating;
    // While walking, walkBlend is the share of full speed from 0 to 1. Hop stores an angle in the
    // same field.
    c.walkBlend = c.walkPhase == kPhaseWalk && rule.fullSpeed > 0.0f ? v / rule.fullSpeed : 0.0f;
    const f32 step = v * *dt;
    if (step <= 0.0f) {
        *dt = 0.0f;
        return false;
    }
    // The part of the step beyond the point is returned as time. With a step of 5, a distance of 3
    // and a dt of 0.1, 0.04 is left for the next segment or phase.
    if (MoveTowards(c, to, step, d)) {
        *dt = *dt * (step - d) / step;
        return true;
    }
    *dt = 0.0f;
    return false;
}

// Phase 3: true once the last walkable point is reached.
bool Walk(KinAnimController& c, f32* dt)
{
    // Lets the next StartRoute check the destination room again.
    c.roomCheckDone = 0;
    if (c.routeByte == 2)
        c.routeByte = 0;
    const s32 n = PointCount(c);
    // When the loop runs out routeSegment is n - 1, which Commit takes as the sign to use point n
    // - 2 exactly.
    while (c.routeSegment <= n - 2) {
        const s32 i = c.routeSegment;
        // StartRoute sets routeSegment to 0 and smoothSegment to 0 or 1, so segment 0 is skipped
        // here and the index i - 1 below stays valid.
        if (i <= c.smoothSegment) {
            ++c.routeSegment;
            continue;
        }
        const RoutePoint& a = Point(c, i - 1);
        const RoutePoint& b = Point(c, i);
        // The squares are taken in 64 bits so that far apart points cannot overflow. Segments of
        // squared length up to 3 are skipped: points (1, 1) apart give 2 and are passed over,
        // points (2, 0) apart give 4 and are walked.
        const s64 da = s64(b.x) - a.x, db = s64(b.y) - a.y;
        if (da * da + db * db <= 3) {
            ++c.routeSegment;
            continue;
        }
        const f32 direction = SegmentDirection(a, b, c.facing);
        // The body turns while it walks. The position moves straight to the point whatever the
        // facing is, so an unfinished turn does not bend the path, and the turn's leftover time is
        // dropped because turning costs the walk nothing.
        const f32 difference = AngleDifference(direction, c.facing);
        f32 unused = 0.0f;
        if (difference == 0.0f)
            c.facing = direction;
        else
            TurnTowards(c, *dt, direction, difference, &unused);
        if (*dt <= 0.0f)
            return false;
        if (!Advance(c, dt))
            return false;
        ++c.routeSegment;
    }
    return true;
}

// Phase 2: true once the hop reached the last walkable point.
bool Hop(KinAnimController& c, f32* dt)
{
    // Nothing moves until the walk has been marked as started. The frame's time is used up so that
    // no later phase runs on it.
    if (!(c.flags & kFlagWalkStarted)) {
        *dt = 0.0f;
        return false;
    }
    // The gait follows the animation: A up to a quarter of the track, B up to 0.7, then C until
    // the track wraps round. GaitSpeed gives 0 for A and C, so the body only travels during B.
    if (SpeedFactor(c) < kFastFactor) {
        const EAnimPlayer* player = c.GetPlayer();
        const f32 p = player ? player->GetTrackFraction(KinAnimController::kTrackCurrent) : 0.0f;
        if (c.gait == kGaitHopA && p > 0.25f)
            SetGait(c, kGaitHopB);
        else if (c.gait == kGaitHopB && p > 0.7f)
            SetGait(c, kGaitHopC);
        else if (c.gait == kGaitHopC && p <= 0.25f)
            SetGait(c, kGaitHopA);
    } else {
        // At double speed or more the animation is not followed, so the moving gait is used
        // throughout.
        SetGait(c, kGaitHopB);
    }
    if (c.routeSegment < 1)
        c.routeSegment = 1;
    const s32 n = PointCount(c);
    const f32 v = SpeedOfGait(c, c.gait);
    while (c.routeSegment <= n - 2) {
        if (c.routeSegment <= c.smoothSegment) {
            ++c.routeSegment;
            continue;
        }
        const RoutePoint& to = Point(c, c.routeSegment);
        const RoutePoint here{s32(std::lround(c.positionY)), s32(std::lround(c.positionX))};
        // For a hop walkBlend holds the signed angle between the way to the point and the facing,
        // not a share of the speed.
        c.walkBlend = AngleDifference(SegmentDirection(here, to, c.facing), c.facing);
        const f32 d = DistanceTo(c, to);
        const f32 step = v * *dt;
        if (d >= kStillDistance) {
            // This is the usual exit during gaits A and C, whose speed is 0. It uses up the frame
            // and the hop goes on in the next one.
            if (step <= 0.0f) {
                *dt = 0.0f;
                return false;
            }
            if (!MoveTowards(c, to, step, d)) {
                *dt = 0.0f;
                return false;
            }
            *dt = *dt * (step - d) / step;
        }
        ++c.routeSegment;
    }
    return true;
}

void Arrive(KinAnimController& c)
{
    const EAnimPlayer* player = c.GetPlayer();
    // With routeByte at 1 or 2 no idle is started here, and an active base track is not
    // interrupted either.
    if (c.routeByte == 0 && !(player && player->IsTrackActive(KinAnimController::kTrackBase))) {
        c.idleLoops = 0;
        c.StartIdle();
    }
    // This ends the loop in FollowRoute, and StepRoute reads it as a finished route.
    c.walkState = kArrived;
    c.flags &= ~(kFlagFinalTurn | kFlagTurnRateSet);
    const s32 n = PointCount(c);
    if (n >= 2) {
        // The position is set to the last walkable point exactly, which removes rounding left over
        // from the steps. A route with fewer than two points falls back to where the owner stands.
        c.positionY = f32(Point(c, n - 2).x);
        c.positionX = f32(Point(c, n - 2).y);
    } else if (c.owner) {
        const FinePoint* at = c.owner->GetPosition();
        c.positionY = f32(at->first);
        c.positionX = f32(at->second);
    }
}

void Commit(KinAnimController& c)
{
    const s32 n = PointCount(c);
    s32 first = s32(std::lround(c.positionY));
    s32 second = s32(std::lround(c.positionX));
    // On the way, the rounded position is moved onto the route by NearestPoint. Once Walk or Hop
    // is through, the last walkable point is used: with five points routeSegment ends at 4 and
    // point 3 is offered.
    if (c.routeSegment < n - 1) {
        NearestPoint(*c.route, &first, &second, c.routeSegment);
    } else if (n >= 2) {
        first = Point(c, n - 2).x;
        second = Point(c, n - 2).y;
    }
    // A refused position ends the route: the loop in FollowRoute no longer runs and StepRoute
    // returns 0.
    if (!OfferPosition(c, first, second))
        c.walkState = kBlocked;
    // While the body turns to the object's own direction that direction is the target: writing the
    // half-turned facing over it each frame would end the turn after one frame where it started.
    if (c.walkPhase != kPhaseObjectTurn || c.walkState != kWalking)
        WriteDirection(c);
}

f32 TurnDuration(const ERAnim& anim)
{
    if (anim.frameCount < 2 || !(anim.framesPerSecond > 0.0f))
        return 0.0f;
    // There is one interval less than there are frames, so 31 frames at 30 per second last 1
    // second. The 0 returned above tells PrepareTurnRate to keep its stored duration.
    return f32(anim.frameCount - 1) / anim.framesPerSecond;
}

// The animation of an id when the set holds it, with a reference the caller gives back.
const ERAnim* Resident(u32 id)
{
    if (!IsLoaded(id))
        return nullptr;
    EResource* resource = gAnimationSet.Get(id);
    const ERAnim* anim = EStorableCast<ERAnim>(resource);
    // A resource of another type yields null, so its reference has to be released here because the
    // caller would have nothing to give back.
    if (!anim && resource)
        resource->Release();
    return anim;
}

void GiveBack(const ERAnim* anim)
{
    if (anim)
        const_cast<ERAnim*>(anim)->Release();
}

} // namespace

// ---- Rules on numbers --------------------------------------------------------------------------------------

f32 WrapAngle(f32 angle) { return kinpose::WrapAngle(angle); }

f32 AngleDifference(f32 target, f32 facing)
{
    const f32 d = WrapAngle(target - facing);
    // Small differences become exactly 0, which is why callers may compare with 0.0f to see that a
    // turn is finished.
    return std::fabs(d) < kSmallAngle ? 0.0f : d;
}

s32 DirectionOfFacing(f32 facing)
{
    // The facing is negated because directions count against the angle, and the eighth of pi
    // rounds to the nearest direction. Facing 0 gives floor(0.5) + 2 = 2, and facing pi gives
    // floor(-3.5) + 2 = -2, which the next line wraps to 6.
    const s32 d = s32(std::floor((-facing + kPi / 8.0f) / (kPi / 4.0f))) + 2;
    return ((d % 8) + 8) % 8;
}

// Rounds to the nearest multiple of a quarter of pi: 1.0 rad gives floor(1.77) = 1 and so 0.785.
f32 SnapToEighth(f32 angle) { return WrapAngle(std::floor((angle + kPi / 8.0f) / (kPi / 4.0f)) * (kPi / 4.0f)); }

f32 SegmentDirection(const RoutePoint& a, const RoutePoint& b, f32 unchanged)
{
    const f32 first = f32(b.x) - f32(a.x), second = f32(b.y) - f32(a.y);
    if (std::fabs(first) <= 0.001f && std::fabs(second) <= 0.001f)
        return unchanged;
    // Facing 0 points along growing y, and a falling x turns it positive: a segment of (-1, 0)
    // gives half of pi.
    return std::atan2(-first, second);
}

s32 TurnStep(f32 d)
{
    // The step has the opposite sign of the angle and lies between -5 and 5, which the tables
    // indexed by k + 5 rely on. An angle of -pi / 4 gives 1, is raised to 2 by the finer division
    // and to 3 by its sign. A tiny angle such as -0.2 still gives 1, so 0 comes only from an angle
    // of 0.
    s32 k = s32(d / (-kPi / 4.0f));
    if (k == 4 || k == -4)
        return k;
    const s32 h = s32(d / (-kPi / 8.0f));
    if (h < 0)
        --k;
    else if (h > 0)
        ++k;
    if (d < 0.0f)
        ++k;
    else if (d > 0.0f)
        --k;
    return k;
}

s32 TurnEntry(s32 step, bool setB)
{
    static constexpr s32 kSetA[11] = {5, 16, 7, 9, 13, 0, 14, 8, 6, 17, 4};
    static constexpr s32 kSetB[11] = {36, 34, 32, 30, 30, 0, 29, 29, 31, 33, 35};
    // Entry 0 means no animation, both for steps outside the tables and for step 0. Step 3, for
    // example, is entry 6 in set A and 31 in set B.
    if (step < -5 || step > 5)
        return 0;
    return setB ? kSetB[step + 5] : kSetA[step + 5];
}

f32 GaitSpeed(const GaitSpeeds& speeds, s32 gait)
{
    switch (gait) {
    case kGaitRun: return speeds.run;
    case kGaitTired: return speeds.slow2;
    case kGaitBladder: return speeds.slow3;
    case kGaitHopB:
    case kGaitSlow: return 24.0f;
    case kGaitFast: return 72.16f;
    case kGaitHopA:
    case kGaitHopC: return 0.0f;
    default: return speeds.walk;
    }
}

// A boost of 1 makes the gait half as fast again, and gaits with speed 0 stay at 0.
f32 Boosted(f32 speed, f32 boost) { return speed + speed * boost * 0.5f; }

// A factor of 0 (or below) would divide by zero: it counts as standing still.
f32 AccelerationTime(f32 speedFactor) { return speedFactor > 0.0f ? 0.5f / speedFactor : kNeverTime; }

f32 BrakingDistance(f32 fullSpeed, f32 t)
{
    const f32 a = -fullSpeed / t;
    // Equals half of fullSpeed times t: a speed of 40 and a time of 0.5 give -10 + 20 = 10 fine
    // units.
    return 0.5f * a * t * t + fullSpeed * t;
}

f32 StepSpeed(const StepRule& r)
{
    const f32 t = r.accelerationTime;
    const f32 a = -r.fullSpeed / t;
    const f32 s = BrakingDistance(r.fullSpeed, t);
    f32 v;
    // Away from the end the speed grows evenly and reaches fullSpeed after accelerationTime. The
    // result is capped at fullSpeed below.
    if (!r.last || r.distance >= s) {
        v = r.current + (r.fullSpeed / t) * r.dt;
    } else if (!r.slowStop) {
        // Speed left over under constant braking. With fullSpeed 40, t 0.5 and so s 10, a distance
        // of 2.5 gives 1600 - 1200 = 400 and a speed of about 20. Rounding may push the square
        // below 0, hence the test before the root.
        const f32 square = r.fullSpeed * r.fullSpeed + 2.0f * a * (s - r.distance);
        v = 1.001f * std::sqrt(square > 0.0f ? square : 0.0f);
    } else if (r.fullToEnd) {
        v = r.fullSpeed;
    } else {
        // The same curve as a share of full speed, but not below 0.3. The floor takes over once
        // less than 9 percent of the braking distance remains.
        const f32 share = std::sqrt(r.distance / s);
        v = (share > 0.3f ? share : 0.3f) * r.fullSpeed;
    }
    return v < r.fullSpeed ? v : r.fullSpeed;
}

// The measured durations divide by (frames - 2) / rate and (frames - 1) / rate: shorter animations or a rate
// not above 0 keep the default rather than dividing by zero.
bool CalibratedSpeed(u32 frames, f32 rate, f32 travel, f32* out)
{
    // Travel is in tiles and the result in fine units per second: 32 frames at 30 per second and a
    // travel of 2.5 give 40 / 1 = 40. On false *out is untouched, so the caller keeps its default
    // speed.
    if (frames < 3 || !(rate > 0.0f) || !(travel > 0.2f))
        return false;
    *out = travel * 16.0f / (f32(frames - 2) / rate);
    return true;
}

bool CalibratedHopSpeed(u32 frames, f32 rate, f32 travel, f32* out)
{
    // The travel may be negative and the result keeps its sign. The factor 0.45 equals the part of
    // the track, from 0.25 to 0.7, in which Hop moves the body.
    if (frames < 2 || !(rate > 0.0f) || !(std::fabs(travel) > 0.2f))
        return false;
    *out = travel * 16.0f / (f32(frames - 1) / rate * 0.45f * 0.5f);
    return true;
}

void NearestPoint(const std::vector<RoutePoint>& route, s32* first, s32* second, s32 index)
{
    FinePoint point{*first, *second};
    RoutePlanner::NearestRoutePoint(route, &point, index);
    *first = point.first;
    *second = point.second;
}

// ---- The controller's operations ---------------------------------------------------------------------------

void SetEntryLookup(EntryLookup lookup) { gEntryLookup = lookup; }

u32 AnimationOf(KinAnimController& c, s32 entry)
{
    Person* person = PersonOf(c);
    if (gEntryLookup)
        return gEntryLookup(person, entry);
    u32 id = 0;
    AnimationIdTable::FindForPerson(person, entry, &id);
    // The id stays 0 if the table fills in nothing, and IsLoaded and PrepareHold both treat 0 as
    // no animation.
    return id;
}

bool IsLoaded(u32 id) { return id != 0 && gAnimationSet.IsInitialised() && gAnimationSet.IsLoaded(id); }

void WriteDirection(KinAnimController& c)
{
    if (Person* person = PersonOf(c))
        person->SetObjectData(kFieldDirection, s16(DirectionOfFacing(c.facing)));
}

bool OfferPosition(KinAnimController& c, s32 first, s32 second)
{
    // True means the person now stands at the point, or that there is no person to place. On false
    // the person has not been moved.
    Person* person = PersonOf(c);
    if (!person)
        return true;
    const FinePoint point{first, second};
    const FinePoint* at = person->GetPosition();
    if (at->first == first && at->second == second)
        return true;   // where it stands already: nothing to take
    if (!person->CanPlaceAt(point, person->GetLevel(), nullptr, WorldObjectImpl::kNoSlot))
        return false;
    person->PlaceAt(point, person->GetLevel(), nullptr, WorldObjectImpl::kNoSlot);
    return true;
}

s32 WalkMotive(KinAnimController& c)
{
    Person* person = PersonOf(c);
    if (!person)
        return 0;
    const f32 energy = person->GetMotive(kMotiveEnergy), bladder = person->GetMotive(kMotiveBladder);
    // A tie goes to the bladder. With energy at -80 and bladder at -78 the lower one, energy, is
    // chosen because it is also below -75.
    const bool bladderWins = bladder <= energy;
    const f32 lowest = bladderWins ? bladder : energy;
    return lowest < -75.0f ? (bladderWins ? kMotiveBladder : kMotiveEnergy) : 0;
}

void PrepareHold(KinAnimController& c, u32 hold)
{
    // The release must come first, as it gives back the earlier animation and also sets motiveWalk
    // to 0.
    ReleaseHold(c, hold);
    const s32 motive = WalkMotive(c);
    c.motiveWalk = u8(motive);
    if (motive == 0)
        return;
    const u32 id = AnimationOf(c, motive == kMotiveEnergy ? kEntryTiredWalk : kEntryBladderWalk);
    if (id != 0 && gAnimationSet.IsInitialised()) {
        // The flag and the stored id record that this request has to be matched by one
        // ReleaseById. Without an id motiveWalk stays set, but no hold is recorded.
        gAnimationSet.GetAsync(id, nullptr, 0);
        c.flags |= hold;
        (hold == kFlagHoldA ? c.holdAnimA : c.holdAnimB) = id;
    }
}

void ReleaseHold(KinAnimController& c, u32 hold)
{
    u32& id = hold == kFlagHoldA ? c.holdAnimA : c.holdAnimB;
    // Testing the flag and clearing it afterwards keeps a second call from releasing the same
    // animation twice.
    if ((c.flags & hold) && id != 0 && gAnimationSet.IsInitialised())
        gAnimationSet.ReleaseById(id);
    id = 0;
    c.flags &= ~hold;
    // Both holds share motiveWalk, so releasing either one clears it. StartRoute therefore
    // releases both before it prepares one.
    c.motiveWalk = 0;
}

s32 WalkEntry(KinAnimController& c, s32 gait)
{
    Person* person = PersonOf(c);
    if (person && (postures::StatusBits(c) & postures::kStatusAltLocomotion))
        return gait == kGaitRun || gait == kGaitFast ? kEntryAltRun : kEntryAltWalk;
    // Until the motive's own animation has loaded, the normal walk plays in its place.
    auto motiveEntry = [&c](s32 entry) { return IsLoaded(AnimationOf(c, entry)) ? entry : kEntryWalk; };
    switch (gait) {
    case kGaitRun:
    case kGaitFast: return kEntryRun;
    case kGaitTired: return motiveEntry(kEntryTiredWalk);
    case kGaitBladder: return motiveEntry(kEntryBladderWalk);
    default:
        if (c.motiveWalk == kMotiveEnergy)
            return motiveEntry(kEntryTiredWalk);
        if (c.motiveWalk == kMotiveBladder)
            return motiveEntry(kEntryBladderWalk);
        return kEntryWalk;
    }
}

void CalibrateGait(KinAnimController& c, s32 gait)
{
    const bool hop = gait >= kGaitHopA && gait <= kGaitHopC;
    const u32 mark = hop                                      ? kMarkHop
                     : (gait == kGaitRun || gait == kGaitFast) ? kMarkRun
                     : gait == kGaitTired                      ? kMarkTired
                     : gait == kGaitBladder                    ? kMarkBladder
                                                               : kMarkWalk;
    if (c.calibratedMask & mark)
        return;
    const ERAnim* anim = Resident(AnimationOf(c, hop ? postures::kEntryHopBack : WalkEntry(c, gait)));
    if (!anim)
        return;   // tried again once the animation is there
    // Marked before measuring, so an animation that is too short or hardly travels is not looked
    // up again and the default speed stays.
    c.calibratedMask |= mark;
    const u32 frames = anim->frameCount;
    f32 measured = 0.0f;
    if (hop) {
        const f32 travel = EAnimPlayer::RootTranslationOf(*anim, f32(frames) * 0.5f).y;
        if (CalibratedHopSpeed(frames, anim->framesPerSecond, travel, &measured))
            c.shuffleSpeed = measured;
    } else if (frames >= 3) {
        // The travel is read at frame frames - 2 to match the time span that CalibratedSpeed
        // divides by.
        const f32 travel = EAnimPlayer::RootTranslationOf(*anim, f32(frames - 2)).y;
        if (CalibratedSpeed(frames, anim->framesPerSecond, travel, &measured)) {
            f32& speed = mark == kMarkRun ? c.runSpeed : mark == kMarkTired ? c.slowSpeed2
                         : mark == kMarkBladder ? c.slowSpeed3 : c.walkSpeed;
            speed = measured;
        }
    }
    GiveBack(anim);
}

void PrepareTurnRate(KinAnimController& c, f32 difference)
{
    const s32 k = TurnStep(difference);
    c.turnStep = k;
    const u32 table = (CurrentTrackBits(c) & 0x25) ? 0 : 1;
    const s32 magnitude = k < 0 ? -k : k;
    const u32 mark = 1u << (kTurnMarkBase + table * 6 + u32(magnitude));
    if (!(c.calibratedMask & mark) && k != 0) {
        c.calibratedMask |= mark;
        const bool setB = c.walkPhase == kPhaseFirstTurn || c.walkPhase == kPhaseTurnBack ||
                          (c.posture >= 9 && c.posture <= 14);
        if (const ERAnim* anim = Resident(AnimationOf(c, TurnEntry(k, setB)))) {
            const f32 duration = TurnDuration(*anim);
            // Left and right turns of the same size share one duration, so a single measurement
            // fills both k + 5 and 5 - k.
            if (duration != 0.0f)
                c.turnDurations[table][k + 5] = c.turnDurations[table][5 - k] = duration;
            GiveBack(anim);
        }
    }
    const f32 duration = c.turnDurations[table][k + 5];
    // The rate is chosen so that the turn ends together with its animation: 1.57 rad over 1 second
    // turns at 1.57 rad/s. Over 5 seconds it would be 0.31, which the next line raises to the
    // minimum.
    const f32 rate = duration > 0.0f ? std::fabs(difference) / duration : kMinTurnRate;
    c.turnRate = rate > kMinTurnRate ? rate : kMinTurnRate;
    c.flags |= kFlagTurnRateSet;
    c.flags &= ~kFlagShuffle;
}

bool TurnTowards(KinAnimController& c, f32 dt, f32 target, f32 difference, f32* left)
{
    // Turns during a walk and direct control use fixed rates. Other turns use the rate from
    // PrepareTurnRate, which TurnInPlace makes sure of.
    const f32 rate = (c.walkPhase == kPhaseWalk || c.routeByte == 2) ? kWalkTurnRate
                     : (c.posture >= 12 && c.posture <= 14)        ? kDirectTurnRate
                                                                   : c.turnRate;
    const f32 step = dt * rate;
    const f32 magnitude = std::fabs(difference);
    // At double speed or more the turn is completed at once. Otherwise time beyond the turn is
    // handed back: with dt 0.5, rate 4 and 1 rad to go, 0.25 is left.
    if (SpeedFactor(c) >= kFastFactor || step >= magnitude) {
        c.facing = WrapAngle(target);
        WriteDirection(c);
        *left = rate > 0.0f && step > magnitude ? dt - magnitude / rate : 0.0f;
        return true;
    }
    c.facing = WrapAngle(c.facing + (difference > 0.0f ? step : -step));
    *left = 0.0f;
    return false;
}

bool TurnInPlace(KinAnimController& c, f32 dt, f32 target, f32* left)
{
    const f32 difference = AngleDifference(target, c.facing);
    // Already facing the target: nothing is turned and the whole dt passes to the next phase.
    if (difference == 0.0f) {
        c.facing = WrapAngle(target);
        *left = dt;
        return true;
    }
    // The rate is fixed once for the turn. Derived again each frame from the shrinking difference,
    // it would fall steadily and the turn would drag on at the minimum rate.
    if (!(c.flags & kFlagTurnRateSet))
        PrepareTurnRate(c, difference);
    return TurnTowards(c, dt, target, difference, left);
}

void StartRoute(KinAnimController& c, f32 distance)
{
    KinAnimLoads::Abort(&c.pendingLoadId, false);
    MakeVisible(c);
    CheckRoom(c);
    Person* person = PersonOf(c);
    const s32 n = PointCount(c);
    s32 phase = kPhaseFirstTurn;
    // Three points mean a single walkable step plus the point that gives the final direction. A
    // straight step of 16 fine units has a square of 256 and is still hopped.
    if (c.routeByte == 0 && n == 3) {
        const s64 da = s64(Point(c, 1).x) - Point(c, 0).x, db = s64(Point(c, 1).y) - Point(c, 0).y;
        if (da * da + db * db < kHopSquared)
            phase = kPhaseHop;
    }
    c.facing = person ? kinpose::FacingOfDirection(person->GetObjectData(kFieldDirection)) : c.facing;
    c.walkState = kWalking;
    // A later phase, such as a running body turn, is left alone. FollowRoute does nothing during
    // it, and TurnBackToRoute moves on to the walk once the body has turned back, since walkState
    // is already kWalking.
    if (c.walkPhase <= kPhaseObjectTurn) {
        c.walkPhase = phase;
        c.flags &= ~(kFlagsOfSegment | kFlagFinalTurn);
    }
    // The walk tracks all play on the player's main track: the next track started there fades them out.
    c.turnBlendTrack = nullptr;
    ReleaseHold(c, kFlagHoldA);
    ReleaseHold(c, kFlagHoldB);
    PrepareHold(c, kFlagHoldB);
    SetGait(c, ChooseGait(c, distance, phase == kPhaseHop));
    if (person) {
        const FinePoint* at = person->GetPosition();
        c.positionY = f32(at->first);
        c.positionX = f32(at->second);
    }
    c.routeSegment = 0;
    c.resyncRequested = 0;
    // If the first two points coincide, segment 1 has no length or direction and is skipped as
    // well.
    c.smoothSegment = n >= 2 && Point(c, 0).x == Point(c, 1).x && Point(c, 0).y == Point(c, 1).y ? 1 : 0;
}

s32 StepRoute(KinAnimController& c)
{
    MakeVisible(c);
    if (const EKin* kin = dynamic_cast<const EKin*>(c.instance); kin && kin->IsBusy())
        return 2;
    // Results: 2 while the route or the instance is still busy, 1 when the person arrived and may
    // stand there, 0 when the route was blocked, was not running or ended on a spot that is taken.
    if (c.walkState == kWalking)
        return 2;
    if (c.walkState != kArrived)
        return 0;
    s32 first = s32(std::lround(c.positionY)), second = s32(std::lround(c.positionX));
    if (c.route)
        NearestPoint(*c.route, &first, &second, -1);
    s32 result = 1;
    Person* person = PersonOf(c);
    // If the arrival point is refused, the person's actual position is used instead and the
    // controller is asked to sync to it, so the two do not drift apart.
    if (person && !person->CanPlaceAt(FinePoint{first, second}, person->GetLevel(), nullptr, WorldObjectImpl::kNoSlot)) {
        const FinePoint* at = person->GetPosition();
        first = at->first;
        second = at->second;
        c.RequestPositionSync();
        result = 0;
    }
    OfferPosition(c, first, second);
    WriteDirection(c);
    return result;
}

s32 StopRoute(KinAnimController& c)
{
    // Read before walkState is reset below, because the return value tells whether the route had
    // already ended.
    const s32 notWalking = c.walkState != kWalking ? 1 : 0;
    c.roomCheckDone = 0;
    if (!(CurrentTrackBits(c) & 0x21))
        c.StartIdle();
    FadeTurnBlend(c);
    if (c.walkPhase != kPhaseObjectTurn) {
        c.walkPhase = kPhaseObjectTurn;
        c.currentWalkSpeed = 0.0f;
        c.flags = (c.flags & ~kFlagsOfSegment) | kFlagFinalTurn;
        FadeTurnBlend(c);
    }
    c.walkState = kNotWalking;
    ReleaseHold(c, kFlagHoldB);
    // Only a gait field that ChooseGait wrote itself is cleared.
    if (c.mayRun) {
        if (Person* person = PersonOf(c))
            person->SetObjectData(kFieldGait, 0);
        c.mayRun = 0;
    }
    return notWalking;
}

void FollowRoute(KinAnimController& c)
{
    if (c.walkState != kWalking || c.walkPhase > kPhaseObjectTurn || !c.route)
        return;
    const s32 n = PointCount(c);
    Person* person = PersonOf(c);
    f32 dt = FrameDt(c);
    // Each handler that completes within the frame hands what is left of it to the next.
    for (s32 guard = 0; guard < 8 && c.walkState == kWalking; ++guard) {
        f32 left = dt;
        bool done = false;
        switch (c.walkPhase) {
        case kPhaseFirstTurn: {
            CheckRoom(c);
            const f32 direction = n >= 2 ? SegmentDirection(Point(c, 0), Point(c, 1), c.facing) : c.facing;
            // With routeByte at 2 the person comes straight from the previous route, so it takes
            // the new direction without stopping to turn.
            if (c.routeByte == 2 || AngleDifference(direction, c.facing) == 0.0f) {
                c.facing = direction;
                done = true;
            } else {
                done = TurnInPlace(c, dt, direction, &left);
            }
            if (done) {
                c.walkPhase = kPhaseWalk;
                c.flags &= ~kFlagsOfSegment;
                CalibrateGait(c, c.gait);
            }
            break;
        }
        case kPhaseHop:
            done = Hop(c, &left);
            if (done)
                EnterFinalTurn(c);
            break;
        case kPhaseWalk:
            done = n < 2 || Walk(c, &left);
            if (done)
                EnterFinalTurn(c);
            break;
        case kPhaseFinalTurn: {
            // The last point is used for its direction only, rounded to an eighth turn so that it
            // matches one of the eight object directions.
            const f32 direction = n >= 2 ? SnapToEighth(SegmentDirection(Point(c, n - 2), Point(c, n - 1), c.facing))
                                         : c.facing;
            done = TurnInPlace(c, dt, direction, &left);
            if (done) {
                c.walkPhase = kPhaseObjectTurn;
                c.flags = (c.flags & ~kFlagsOfSegment) | kFlagFinalTurn;
                c.currentWalkSpeed = 0.0f;
                FadeTurnBlend(c);
            }
            break;
        }
        case kPhaseObjectTurn: {
            const f32 direction =
                person ? kinpose::FacingOfDirection(person->GetObjectData(kFieldDirection)) : c.facing;
            done = TurnInPlace(c, dt, direction, &left);
            if (done)
                Arrive(c);
            break;
        }
        default: break;
        }
        if (!done)
            break;
        dt = left;
    }
    // Done once a frame after all phases, so the person is offered the end position and not the
    // ones in between.
    Commit(c);
}

void TurnBy(KinAnimController& c, f32 angle)
{
    c.walkPhase = kPhaseBodyTurn;
    c.flags &= ~(kFlagsOfSegment | kFlagFinalTurn);
    c.turnBlendTrack = nullptr;
    // The angle is relative to the current facing. walkState and routeSegment stay untouched,
    // which lets TurnBackToRoute pick the route up again.
    c.targetFacing = WrapAngle(c.facing + angle);
}

void TurnBackToRoute(KinAnimController& c, f32 dt)
{
    // Set before turning because PrepareTurnRate picks the animation set by phase. BodyTurnFrame
    // then calls again each frame until the turn is complete.
    c.walkPhase = kPhaseTurnBack;
    const s32 n = PointCount(c);
    const bool walking = c.walkState == kWalking;
    // Returns to the direction of the segment being walked. Before the first segment, or with no
    // route running, the target is the present facing and the turn is over at once.
    c.targetFacing = walking && c.routeSegment >= 1 && c.routeSegment < n
                         ? SegmentDirection(Point(c, c.routeSegment - 1), Point(c, c.routeSegment), c.facing)
                         : c.facing;
    f32 left = 0.0f;
    if (!TurnInPlace(c, dt, c.targetFacing, &left))
        return;
    c.targetFacing = kinpose::kNoFacing;
    c.currentWalkSpeed = 0.0f;
    c.flags &= ~kFlagsOfSegment;
    // With no route to resume, the body goes back to idling and must not enter kPhaseWalk.
    if (!walking) {
        c.walkPhase = kPhaseNone;
        c.StartIdle();
        return;
    }
    c.walkPhase = kPhaseWalk;
    SetGait(c, ChooseGait(c, 0.0f, false));
    CalibrateGait(c, c.gait);
}

void BodyTurnFrame(KinAnimController& c)
{
    const f32 dt = FrameDt(c);
    switch (c.walkPhase) {
    case kPhaseBodyTurn: {
        f32 left = 0.0f;
        if (TurnInPlace(c, dt, c.targetFacing, &left)) {
            c.walkPhase = kPhaseBodyHold;
            c.flags &= ~kFlagsOfSegment;
        }
        break;
    }
    case kPhaseBodyHold: {
        // The turned pose is held until the carry reaction finishes, with an idle while its
        // animation loads. If no such reaction is there, the body turns back right away.
        const auto* carry = dynamic_cast<const CarryController*>(c.GetCarry());
        if (carry && carry->reactionKind == carry::kAnimationTurn) {
            if (carry->flags & CarryController::kReactionLoading)
                c.StartIdle();
            else if (carry->IsReactionFinished())
                TurnBackToRoute(c, dt);
        } else {
            TurnBackToRoute(c, dt);
        }
        break;
    }
    case kPhaseTurnBack: TurnBackToRoute(c, dt); break;
    default: break;
    }
    // Unlike in Commit, a refused position does not set kBlocked, so a body turn cannot end the
    // route it interrupted.
    OfferPosition(c, s32(std::lround(c.positionY)), s32(std::lround(c.positionX)));
    WriteDirection(c);
}

} // namespace routewalk
