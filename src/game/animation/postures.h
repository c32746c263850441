// The postures of a person's animation controller (kin/kinanimcontroller.h) and the direct control of the
// selected person.
//
// Each frame the controller decides which posture the person is in, and the posture picks the handler that
// drives the animation player for the frame: idles, a route's walk cycle and turns (animation/routewalk.h),
// an action's animation, a body turn, or the free movement of a player's selected person. Postures:
//   0 held by an action whose current track is no animation track or loops   (idle handler)
//   1 walking a route            2 the route's first turn     3 the route's final turns   4 a short hop
//   5 held, not interruptible    6 held while person field 40 is set   7 held, interruptible (held loop)
//   8 free while object field 2 is set (idle handler)
//   9 standing   10 rest   11 single step   12 turning   13 walking   14 running     (direct control)
//   15 body turn   16 body turn held   17 body turn back
// In every posture but 0, 7, 8 and 9 a playing gesture is faded first.
//
// The direct interactor steers the selected person by writing `requestedPosture` (9 stand, 10 rest, 13 walk,
// 14 run), a target facing and the gait boost; every step it walks is traced against the lot's walls with a
// clearance of 0.24 tile. The idles, gestures and the held loop are the idle code's (installed through
// `SetIdleHandlers`, which `InstallIdles` of animation/idles.h fills; none installed: nothing plays there).
// Application thread only.
#pragma once

#include "base/e_types.h"
#include "footprints/sweptdisc.h"

class KinAnimController;
class Person;

namespace postures {

enum Posture : s32 {
    kHeldIdle = 0, kRouteWalk = 1, kRouteFirstTurn = 2, kRouteFinalTurn = 3, kRouteHop = 4, kHeldFixed = 5,
    kHeldBusy = 6, kHeldLoop = 7, kFreeIdle = 8, kStand = 9, kRest = 10, kSingleStep = 11, kTurning = 12,
    kDirectWalk = 13, kDirectRun = 14, kBodyTurn = 15, kBodyHold = 16, kBodyTurnBack = 17,
};

// Controller flags.
constexpr u32 kFlagRestLoading = 0x40000;
constexpr u32 kFlagStepStarted = 0x800000;
constexpr u32 kFlagRestStarted = 0x1000000;

// The person's status bits.
constexpr u32 kStatusAltLocomotion = 0x4;
constexpr u32 kStatusBlocking = 0x10;

// Animation-table entries.
constexpr s32 kEntryRest = 65;
constexpr s32 kEntryStepEarly = 49;
constexpr s32 kEntryStepMid = 50;
constexpr s32 kEntryHopRight = 39, kEntryHopBack = 40, kEntryHopFrontRight = 41, kEntryHopFrontLeft = 42;
constexpr s32 kEntryHopBehindRight = 43, kEntryHopBehindLeft = 44;

constexpr f32 kWallClearance = 0.24f;        // tiles

// What the idle code does for the postures (none installed: nothing).
struct IdleHandlers {
    void (*updateIdle)(KinAnimController& c) = nullptr;            // postures 0, 8, 9
    void (*updateHeldLoop)(KinAnimController& c) = nullptr;        // posture 7
    void (*fadeGesture)(KinAnimController& c) = nullptr;
    void (*releaseDesperateIdle)(KinAnimController& c) = nullptr;
    void (*releaseFidget)(KinAnimController& c) = nullptr;
};
void SetIdleHandlers(const IdleHandlers& handlers);

// What the person answers that no landed interface does yet: its interactor lock (none: clear), and the
// notice to the interactor of the player who selected it when the person leaves rest by itself (none: none).
struct PersonQueries {
    bool (*interactorLock)(Person* person) = nullptr;
    void (*restEnded)(Person* person) = nullptr;
};
void SetPersonQueries(const PersonQueries& queries);

u32  StatusBits(const KinAnimController& c);        // the person's status bits (0 without a hook)

void PostureUpdate(KinAnimController& c);           // the choice, then the posture's handler
s32  ChoosePosture(KinAnimController& c);           // the posture this frame
void ChangePosture(KinAnimController& c, s32 next); // the hold transitions; does not store
bool FadesGesture(s32 posture);                     // every posture but the idles (0, 8, 9) and the held loop
bool IsHeldByAction(KinAnimController& c);
void DirectControl(KinAnimController& c);
void ApplyRequestedPosture(KinAnimController& c);
void ReleaseHolds(KinAnimController& c);            // Reset and destruction: motive walks and the rest

// Handlers.
void WalkCycle(KinAnimController& c);               // 1
void TurnTrack(KinAnimController& c);               // 2, 3, 12, 15, 17
void HopTracks(KinAnimController& c);               // 4
void Rest(KinAnimController& c);                    // 10
void SingleStep(KinAnimController& c);              // 11
void DirectWalk(KinAnimController& c);              // 13, 14

// A step of direct walking from `from` to `to` (fine units, {first, second}) traced against the walls and,
// without the alternative-locomotion flag, the objects: where the person may go.
Vec2 TraceStep(Vec2 from, Vec2 to, bool altLocomotion);

} // namespace postures
