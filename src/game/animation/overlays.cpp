// The gesture, mood and carry overlays of a person (see animation/idles.h).
#include "animation/idles.h"

#include "anim/e_animplayer.h"
#include "animation/carryattention.h"
#include "characters/kininstance.h"
#include "foundation/random.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinanimpose.h"
#include "resource/e_resourcesets.h"
#include "simulator/people/person.h"
#include "text/e_log.h"

namespace idles {
namespace {

constexpr s32 kPostureBodyTurnHeld = 16;
constexpr s32 kMoodMotive = 3;
constexpr u32 kTrackHold = EAnimTrack::kMuted;   // the carry track's hold mark (0x8000000)
constexpr u32 kSelected = 0x1;
constexpr f32 kCarryFaded = 0.0001f;             // the weight a cross-fading main animation leaves the carry at

// People of the body kinds 2 to 4 have no gestures and no mood pose.
bool SpecialBody(const Person* person)
{
    // A null person counts as kind 0, so a controller without a person passes as an ordinary body
    // and callers test for null themselves.
    const s32 kind = person ? person->GetBodyKind() : 0;
    return kind >= 2 && kind <= 4;
}

// The held object's model, hidden or shown; a held object without a model is left alone.
void ShowModel(WorldObjectImpl* object, bool shown)
{
    IKinInstance* model = object ? object->GetPresentationInstance() : nullptr;
    if (!model)
        return;
    model->flags = shown ? (model->flags & ~EKin::kHiddenFlag) : (model->flags | EKin::kHiddenFlag);
}

// Slot 0 is read only while the person reports carrying; in all other cases the result is null,
// which UpdateCarry takes as empty hands.
WorldObjectImpl* HeldObject(Person* person)
{
    return person && person->IsCarrying() ? person->GetContainerSlotOccupant(0) : nullptr;
}

} // namespace

// Carrying outlasts the object itself: kFlagCarryOverlay stays set until UpdateCarry has ended the
// pose, and a carry controller in its carry pose counts as well.
bool IsCarrying(const KinAnimController& c)
{
    Person* person = OwnerPerson(c);
    const auto* carry = dynamic_cast<const CarryController*>(c.GetCarry());
    return (person && person->IsCarrying()) || (c.flags & kFlagCarryOverlay) ||
           (carry && (carry->flags & CarryController::kCarryPose));
}

// The size of the range to draw r from: 80 when carrying, 100 otherwise. It equals the last
// threshold in GestureEntry, so the two must change together.
u32 GestureRange(bool carrying) { return (carrying ? 20u : 40u) + 60u; }

// Picks the first threshold not below r. With free hands they are 20, 40, 60, 80, 100, so r = 45
// gives the third entry. When carrying they are 20, 20, 40, 60, 80: the second entry can't be
// reached, because r = 20 already stops at the first, and r = 45 gives the fourth.
s32 GestureEntry(u32 r, bool carrying)
{
    const u32 t1 = carrying ? 20u : 40u;
    const u32 thresholds[5] = {20u, t1, t1 + 20u, t1 + 40u, t1 + 60u};
    for (s32 i = 0; i < 5; ++i)
        if (r <= thresholds[i])
            return kGestureEntries[i];
    // Only an r above the last threshold gets here, which a value drawn below GestureRange can't
    // be.
    return kGestureEntries[4];
}

u32 HoldPose(s32 category)
{
    switch (category) {
    case 35: return kHoldPose35;
    case 36: return kHoldPose36;
    case 37: return kHoldPose37;
    default: return 0;
    }
}

// Splits the mood into a pose, chosen by sign, and a weight, its distance from neutral. Mood 50
// gives x = 0.75 and w = 0.5, the good pose at half weight; mood -80 gives x = 0.1 and w = -0.8,
// the bad pose at 0.8.
void MoodPose(f32 mood, u32* pose, f32* weight)
{
    f32 x = (mood + 100.0f) / 200.0f;
    // Keeps the weight within 0 to 1 for moods outside -100 to 100.
    x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
    const f32 w = 2.0f * x - 1.0f;
    *pose = w >= 0.0f ? kGoodMoodPose : kBadMoodPose;
    *weight = w >= 0.0f ? w : -w;
}

void MaybeStartGesture(KinAnimController& c)
{
    Person* person = OwnerPerson(c);
    if ((c.flags & (kFlagGesturesOff | kFlagFidgetReady | kFlagGesture)) || SpecialBody(person) ||
        c.posture == kPostureBodyTurnHeld || DesperateMotive(c) != 0)
        return;
    if (Random::Next() % 100 >= u32(kGestureChance))
        return;
    // Set before the animation is looked up, so a gesture that finds no resident animation still
    // blocks the next one until the flag is cleared.
    c.flags |= kFlagGesture;
    const bool carrying = IsCarrying(c);
    const s32 entry = GestureEntry(Random::Next() % GestureRange(carrying), carrying);
    const u32 id = EntryId(c, entry);
    EAnimPlayer* player = c.GetPlayer();
    if (id == 0 || !player)
        return;
    if (EAnimTrack* track = StartResident(*player, kTrackGesture, id)) {
        player->SetTrackWeight(track, true, kGestureStartWeight);
        player->SetTrackBoneWeights(track, kinpose::gBoneMasks.upperBody);
        player->BlendTrackTo(track, 1.0f, kGestureBlendIn, kBlendStep);
        track->playback.endMode = 1;
    }
}

// The flag makes repeated calls harmless: the fade starts once, not anew on each call.
void FadeGesture(KinAnimController& c)
{
    if (!(c.flags & kFlagGesture))
        return;
    c.flags &= ~kFlagGesture;
    if (EAnimPlayer* player = c.GetPlayer())
        player->BlendTrackByMask(kTrackGesture, 0.0f, kGestureBlendOut, kBlendStep);
}

void UpdateMood(KinAnimController& c)
{
    Person* person = OwnerPerson(c);
    EAnimPlayer* player = c.GetPlayer();
    if (!person || !player || SpecialBody(person))
        return;
    u32 pose = 0;
    f32 weight = 0.0f;
    MoodPose(person->GetMotive(kMoodMotive), &pose, &weight);
    // The pose changes only when the mood changes sign or the last start failed; in between, only
    // the weight follows the mood.
    if (pose != c.moodAnimId) {
        c.moodAnimId = pose;
        ELog("Stopping animation: mood track %d, line %d\n", s32(kTrackMood), __LINE__);
        player->StopTrackByMask(kTrackMood);
        ELog("Setting animation: mood track %d, id: %0X, line %d\n", s32(kTrackMood), pose, __LINE__);
        if (!StartResident(*player, kTrackMood, pose))
            c.moodAnimId = 0;   // not resident yet: asked for, and tried again next frame
    }
    // A named track plays once it has a weight: the pose is frozen at its start, on the neck, as it comes in
    // (a mood of exactly 0 leaves it waiting for a weight).
    EAnimTrack* track = player->GetTrack(kTrackMood);
    if (!track || !track->anim || track->animId != c.moodAnimId)
        return;
    // Must be read before the weight is set, since setting it is what brings the track in; the
    // set-up below is then done once per pose.
    const bool coming = !track->IsActive();
    if (coming && weight == 0.0f)
        return;
    player->SetTrackWeight(track, true, weight);
    if (coming) {
        player->SetTrackFraction(track, true, 0.0f);
        player->SetTrackSpeed(track, 0.0f);
        player->SetTrackBoneWeights(track, kinpose::gBoneMasks.mood);
    }
}

// Without kFlagCarryOverlay this waits for an object and starts the pose; with it, it swaps in a
// hold pose or, once the hands are empty, ends the overlay.
void UpdateCarry(KinAnimController& c)
{
    EAnimPlayer* player = c.GetPlayer();
    Person* person = OwnerPerson(c);
    EAnimTrack* carryTrack = player ? player->GetTrack(kTrackCarry) : nullptr;
    if ((c.flags & kFlagCarryCrossFade) && carryTrack && carryTrack->weight == kCarryFaded)
        carryTrack->mask |= kTrackHold;

    WorldObjectImpl* held = HeldObject(person);
    if (!(c.flags & kFlagCarryOverlay)) {
        if (!held) {
            // Empty hands lift the stop mark, so the next object picked up gets its pose again.
            c.flags &= ~kFlagCarryStopped;
            return;
        }
        if (c.flags & kFlagCarryStopped)
            return;
        // The id is kept because the slot is already empty when the model must be shown again. An
        // object with id 0 stays visible, as the ending below could not find it.
        c.heldObjectId = held->GetObjectId();
        if (c.heldObjectId != 0)
            ShowModel(held, false);
        // A carry track still active, such as one fading out, is left to finish before the new
        // pose starts.
        if (player && player->IsTrackActive(kTrackCarry))
            return;
        // A carry pose not resident yet is asked for and tried again next frame.
        const u32 id = EntryId(c, kEntryCarry);
        EAnimTrack* track = player ? StartResident(*player, kTrackCarry, id) : nullptr;
        // Only an animation still loading is waited for. With no id or no animation set the
        // overlay counts as up without a track, so its ending still runs and shows the model
        // again.
        if (!track && id != 0 && gAnimationSet.IsInitialised() && !gAnimationSet.IsLoaded(id))
            return;
        c.flags |= kFlagCarryOverlay;
        ELog("Setting animation: carry track %d, id: %0X, line %d\n", s32(kTrackCarry), id, __LINE__);
        if (track) {
            player->SetTrackWeight(track, true, 1.0f);
            player->SetTrackSpeed(track, c.speed);
            player->SetTrackBoneWeights(track, kinpose::gBoneMasks.carry);
            if (c.flags & kFlagCarryCrossFade)
                track->mask |= kTrackHold;
        }
        return;
    }

    if ((c.flags & kSelected) && !(c.flags & kFlagHoldPose) && person && person->IsCarryingKind35To37()) {
        // The pose replaces the carry animation on the same track, which plays on at full weight.
        const u32 pose = HoldPose(person->GetCarriedKind());
        if (EAnimTrack* track = player ? StartResident(*player, kTrackCarry, pose, 0) : nullptr) {
            player->SetTrackWeight(track, true, 1.0f);
            player->SetTrackSpeed(track, c.speed);
            player->SetTrackBoneWeights(track, kinpose::gBoneMasks.carry);
        }
        // Set whether or not a track was started, so the swap is tried once and not every frame.
        c.flags |= kFlagHoldPose;
    }
    if (held)
        return;
    if (c.heldObjectId != 0) {
        if (person)
            ShowModel(person->FindObjectById(c.heldObjectId), true);
        c.heldObjectId = 0;
    }
    if (player) {
        // A normal end blends the track out. After a cross-fade the main animation has already
        // taken the weight away, so the hold mark is lifted and the weight drops straight to 0.
        if (!(c.flags & kFlagCarryCrossFade)) {
            player->BlendTrackByMask(kTrackCarry, 0.0f, kCarryBlendOut, kBlendStep);
        } else {
            if (EAnimTrack* track = player->GetTrack(kTrackCarry)) {
                track->mask &= ~kTrackHold;
                player->SetTrackWeight(track, true, 0.0f);
            }
        }
    }
    c.flags &= ~(kFlagCarryCrossFade | kFlagCarryOverlay);
}

} // namespace idles
