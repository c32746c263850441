// What keeps a person's body alive when no behaviour tree plays an animation on it: the idle the person's
// state calls for, a desperate idle while a motive is critical, fidgets after a few idle loops, random arm
// and head gestures, a frozen mood pose on the neck weighted by the person's mood, and the carry pose on the
// arms while the person holds an object. Everything here works on one person's animation controller
// (kin/kinanimcontroller.h), which calls it through the hooks `InstallIdles` gives it: the carry overlay
// each frame before the posture update, the mood overlay at the end of the posture update, `StartIdle`, and
// the release of the prepared animations on reset and destruction; the posture update (animation/postures.h)
// runs the idle handlers of the postures and fades a gesture in the others through the handlers
// `InstallIdles` gives it too.
//
// Animations are named by their entry in the person's animation tables (`AnimationIdTable::FindForPerson`);
// an entry the tables lack starts nothing. A fidget or desperate idle that is not resident is asked for
// without waiting (one reference held by the controller, flags 0x80000 and 0x100000) and played on a later
// idle loop once it is there; until then the person plays the plain idle (entry 70). Random draws come from
// the game's generator (`Random::Next`). Application thread only.
#pragma once

#include "animation/animateprimitives.h"
#include "base/e_types.h"

class EAnimPlayer;
class EAnimTrack;
class KinAnimController;
class Person;

namespace idles {

// Track masks and controller flags: those the animate primitives share are theirs (animation/animateprimitives.h).
using animate::kTrackCarry;
using animate::kTrackMainIdle;
using animate::kFlagCarryCrossFade;
using animate::kFlagCarryOverlay;
using animate::kFlagGesturesOff;
using animate::kFlagCarryStopped;
using animate::kFlagDesperateLoading;
using animate::kFlagIdleInterruptible;
constexpr u32 kTrackBase = 0x1;
constexpr u32 kTrackIdleLoop = kTrackBase | kTrackMainIdle;
constexpr u32 kTrackGesture = 0x100;
constexpr u32 kTrackMood = 0x2000;
constexpr u32 kFlagGesture = 0x1000;
constexpr u32 kFlagHoldPose = animate::kFlagCarryChosen;   // the carry track plays a chosen pose
constexpr u32 kFlagNewMain = animate::kFlagMainStarted;
constexpr u32 kFlagFidgetLoading = 0x80000;
constexpr u32 kFlagFidgetReady = 0x4000000;
constexpr u32 kFlagDesperateReady = 0x8000000;

// Animation-table entries.
constexpr s32 kEntryStyle1 = 1;
constexpr s32 kEntryStyle2 = 2;
constexpr s32 kEntryDesperate = 3;                 // a desperate motive without an idle of its own
constexpr s32 kEntryCarry = 38;
constexpr s32 kEntryStyle3Late = 66;
constexpr s32 kEntryFidgetA = 67;
constexpr s32 kEntryFidgetB = 68;
constexpr s32 kEntryFidgetC = 69;
constexpr s32 kEntryIdle = 70;
constexpr s32 kGestureEntries[5] = {19, 24, 25, 71, 72};

// Fixed animation ids.
constexpr u32 kGoodMoodPose = 0x6EE972F7;
constexpr u32 kBadMoodPose = 0xF4E342DB;
constexpr u32 kHoldPose35 = 0xAF5D68A9;
constexpr u32 kHoldPose36 = 0xA3CDF677;
constexpr u32 kHoldPose37 = 0x8BAF558A;

constexpr f32 kDesperateBelow = -75.0f;
constexpr s32 kLoopsBeforeFidget = 4;
constexpr f32 kStyle3Seconds = 3.0f;
constexpr s32 kGestureChance = 50;                 // in 100
constexpr f32 kGestureStartWeight = 0.0001f;
constexpr f32 kGestureBlendIn = 0.2f;
constexpr f32 kGestureBlendOut = 0.4f;
constexpr f32 kCarryBlendOut = 0.6f;
constexpr f32 kBlendStep = 0.01f;
constexpr f32 kStartIdleBlend = 0.5f;

Person* OwnerPerson(const KinAnimController& controller);   // the controller's person, null without one

// What an entry of the person's animation tables names (0 none): `AnimationIdTable::FindForPerson` unless a
// program installs its own look-up (null: the tables again).
using EntryLookup = u32 (*)(const Person* person, s32 entry);
void SetEntryLookup(EntryLookup lookup);
u32  EntryId(const KinAnimController& controller, s32 entry);
// Starts the animation on the track of `mask` when it is resident; otherwise its load is asked for without
// waiting and nothing starts (null): a track is never left playing no animation.
EAnimTrack* StartResident(EAnimPlayer& player, u32 mask, u32 id, s32 mode = -1, f32 blend = -1.0f);

// ---- Choices, without side effects ----------------------------------------------------------------------
// The critical motive (5 energy, 9 bladder, 7 hunger, 8 hygiene, 14 social, 15 fun; the first strictly
// lowest in that order) when it lies below -75.0; 0 while the person holds an object of category 35 to 37,
// while a prepared desperate idle is ready, or without a person.
u8   DesperateMotive(const KinAnimController& controller);
s32  DesperateEntry(u8 motive);                    // 58, 60, 61, 62, 63, 64 by motive, else 3
// The gesture entry for a draw r of the gesture thresholds (t1 20 while carrying, else 40).
s32  GestureEntry(u32 r, bool carrying);
u32  GestureRange(bool carrying);                  // t4, the range of the draw
// The hold pose of a held object's category (35, 36, 37), 0 for any other.
u32  HoldPose(s32 category);
// The mood pose and its weight for the mood motive (-100..100).
void MoodPose(f32 mood, u32* pose, f32* weight);
// Holding something, playing the carry overlay or the carry controller's carry pose.
bool IsCarrying(const KinAnimController& controller);

// ---- Idles ------------------------------------------------------------------------------------------------
// The entry of the next idle loop, counting loops and drawing, preparing and handing out the fidget.
s32  ChooseIdleEntry(KinAnimController& controller);
// The desperate idle of the controller's desperate motive, asked for when not resident: its id, 0 none.
u32  PrepareDesperateIdle(KinAnimController& controller);
void ReleaseDesperateIdle(KinAnimController& controller);
void ReleaseFidget(KinAnimController& controller);
void ReleasePrepared(KinAnimController& controller);   // both, as reset and destruction let them go
void UpdateIdle(KinAnimController& controller);        // postures 0, 8 and 9, each frame
void UpdateHeldLoop(KinAnimController& controller);    // posture 7, each frame
s64  StartIdle(KinAnimController& controller);         // 1 when an idle started, 0 otherwise

// ---- Overlays ---------------------------------------------------------------------------------------------
void MaybeStartGesture(KinAnimController& controller);
void FadeGesture(KinAnimController& controller);
void UpdateMood(KinAnimController& controller);
void UpdateCarry(KinAnimController& controller);

} // namespace idles

// Installs the idles, gestures, mood and carry overlays behind every person's animation controller; `false`
// takes them out again.
void InstallIdles(bool on);
