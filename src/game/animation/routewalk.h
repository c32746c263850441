// Route walking and turning of a person's animation controller (kin/kinanimcontroller.h): the person's
// route planner hands its route to the controller (`StartRoute`), which then moves the person's fine position
// along it frame by frame, turns the body, picks and blends the walk, run, hop and turn-in-place animations,
// measures its gait speeds from those animations, commits the position and the eight-way direction back to
// the simulation object, and reports arrival or a block (`StepRoute`). It also turns the body on request of
// the embedded carry controller (`TurnBy`, phases 6 to 8).
//
// A route is the person's array of fine points (16 to a tile): points 0 .. n-2 are walked in order, the last
// only gives the direction of the final facing. Walk states: 0 not walking, 1 walking, 2 arrived (the next
// route step commits the place), 3 blocked (the object refused a place). Walk phases while walking: 1 the
// first turn, 2 a short hop, 3 walking, 4 the final turn (snapped to 45 degrees), 5 the turn to the object's
// own direction; 6, 7 and 8 are body turns outside routes.
//
// Angles are radians in (-pi, pi]; the object's direction d (0..7) is the angle (d - 2) x -pi/4. What the
// posture update runs of this module (the walk cycle, the hop and the turn-in-place tracks) is in
// animation/postures.h. Application thread only.
#pragma once

#include <vector>

#include "base/e_types.h"

class KinAnimController;
class Person;
struct RoutePoint;

namespace routewalk {

constexpr f32 kPi = 3.14159265358979f;
constexpr f32 kSmallAngle = 0.0001f;

// Walk states and phases.
enum WalkState : s32 { kNotWalking = 0, kWalking = 1, kArrived = 2, kBlocked = 3 };
enum Phase : s32 {
    kPhaseNone = 0, kPhaseFirstTurn = 1, kPhaseHop = 2, kPhaseWalk = 3, kPhaseFinalTurn = 4, kPhaseObjectTurn = 5,
    kPhaseBodyTurn = 6, kPhaseBodyHold = 7, kPhaseTurnBack = 8,
};

// Controller flags of walking.
constexpr u32 kFlagWalkStarted = 0x2;       // the walk animation of the segment has started
constexpr u32 kFlagBlendIn = 0x4;           // the replaced track fades out as the walk blends in
constexpr u32 kFlagDecelerating = 0x8;
constexpr u32 kFlagShuffle = 0x10;          // a turn-in-place animation plays
constexpr u32 kFlagFinalTurn = 0x20;
constexpr u32 kFlagTurnRateSet = 0x40;
constexpr u32 kFlagsOfSegment = kFlagWalkStarted | kFlagBlendIn | kFlagDecelerating | kFlagShuffle | kFlagTurnRateSet;
constexpr u32 kFlagHoldA = 0x400000;        // motive walk held for direct control
constexpr u32 kFlagHoldB = 0x2000000;       // motive walk held for routes

// Tracks of walking.
constexpr u32 kTrackWalk = 0x2;
constexpr u32 kTrackTurnA = 0x4;
constexpr u32 kTrackTurnB = 0x8;
constexpr u32 kTrackHop = 0x40;

// Gaits.
enum Gait : s32 {
    kGaitWalk = 0, kGaitRun = 1, kGaitTired = 2, kGaitBladder = 3, kGaitHopA = 4, kGaitHopB = 5, kGaitHopC = 6,
    kGaitSlow = 7, kGaitFast = 8,
};

// Animation-table entries.
constexpr s32 kEntryWalk = 20, kEntryRun = 21, kEntryTiredWalk = 18, kEntryBladderWalk = 59;
constexpr s32 kEntryAltWalk = 74, kEntryAltRun = 73, kEntryStop = 3;

// Motives of the motive walk.
constexpr s32 kMotiveEnergy = 5;
constexpr s32 kMotiveBladder = 9;

// ---- Rules on numbers --------------------------------------------------------------------------------------
f32  WrapAngle(f32 angle);                               // into (-pi, pi]
f32  AngleDifference(f32 target, f32 facing);            // wrapped; 0 when below 0.0001 in magnitude
s32  DirectionOfFacing(f32 facing);                      // floor((-f + pi/8) / (pi/4)) + 2, into 0..7
f32  SnapToEighth(f32 angle);                            // floor((a + pi/8) / (pi/4)) x pi/4
// The direction from a to b; `unchanged` when both differences are within 0.001.
f32  SegmentDirection(const RoutePoint& a, const RoutePoint& b, f32 unchanged);
s32  TurnStep(f32 difference);                           // -5..5, opposite in sign to the difference
s32  TurnEntry(s32 step, bool setB);                     // the turn-in-place entry of a step; 0 for 0
// The gait speeds a controller keeps, with their defaults.
struct GaitSpeeds {
    f32 walk = 19.84f;
    f32 run = 64.96f;
    f32 slow2 = 9.92f;
    f32 slow3 = 9.92f;
};
f32  GaitSpeed(const GaitSpeeds& speeds, s32 gait);      // fine units a second, no boost
f32  Boosted(f32 speed, f32 boost);                      // s + s x b x 0.5
f32  AccelerationTime(f32 speedFactor);                  // 0.5 / factor; 1.0e12 at or below 0
f32  BrakingDistance(f32 fullSpeed, f32 accelerationTime);
// One step's speed on a segment: `last` the route's last walkable segment, `distance` what remains of it.
struct StepRule {
    f32 fullSpeed = 0.0f;
    f32 accelerationTime = 0.5f;
    f32 current = 0.0f;
    f32 distance = 0.0f;
    f32 dt = 0.0f;
    bool last = false;
    bool slowStop = false;      // the object's field 9 is set
    bool fullToEnd = false;     // route byte 1
};
f32  StepSpeed(const StepRule& rule);
// A gait's speed from its walk animation: frames, rate and the root's travel at frame frames - 2 (hop: the
// travel at half the length). False keeps the default: fewer than 3 frames (hop: 2), a rate not above 0, or a
// travel of 0.2 or less.
bool CalibratedSpeed(u32 frames, f32 rate, f32 travel, f32* out);
bool CalibratedHopSpeed(u32 frames, f32 rate, f32 travel, f32* out);

// The route's operation: replaces `first`/`second` by the nearest point on the segments `index` names (see
// routeplanner.h). Points are {first, second}.
void NearestPoint(const std::vector<RoutePoint>& route, s32* first, s32* second, s32 index);

// ---- The controller's operations ---------------------------------------------------------------------------
void StartRoute(KinAnimController& c, f32 distance);
s32  StepRoute(KinAnimController& c);                   // 2 walking, 1 arrived, 0 refused or not walking
s32  StopRoute(KinAnimController& c);                   // 1 when not in walk state 1
void FollowRoute(KinAnimController& c);                 // each frame while walking in phases 1..5
void BodyTurnFrame(KinAnimController& c);               // each frame in phases 6..8
void TurnBy(KinAnimController& c, f32 angle);
void TurnBackToRoute(KinAnimController& c, f32 dt);
// The controller's turns: the rate prepared from the turn animation's length, then one frame's turn. True
// when the facing reached the target; `*left` the time that remained.
bool TurnInPlace(KinAnimController& c, f32 dt, f32 target, f32* left);
bool TurnTowards(KinAnimController& c, f32 dt, f32 target, f32 difference, f32* left);
void PrepareTurnRate(KinAnimController& c, f32 difference);
s32  WalkMotive(KinAnimController& c);                  // 5, 9 or 0
void PrepareHold(KinAnimController& c, u32 hold);       // kFlagHoldA or kFlagHoldB
void ReleaseHold(KinAnimController& c, u32 hold);
void CalibrateGait(KinAnimController& c, s32 gait);
s32  WalkEntry(KinAnimController& c, s32 gait);         // the walk animation's entry of a gait
u32  AnimationOf(KinAnimController& c, s32 entry);      // 0 none
bool IsLoaded(u32 id);
void WriteDirection(KinAnimController& c);              // the object's field 1 from the facing
bool OfferPosition(KinAnimController& c, s32 first, s32 second);   // false: refused

// The animation-table look-up by entry (null: the person's own tables).
using EntryLookup = u32 (*)(Person* person, s32 entry);
void SetEntryLookup(EntryLookup lookup);

} // namespace routewalk

// Installs route walking, turning and the postures behind every person's animation controller (`false`
// takes them out).
void InstallRouteWalking(bool on);
