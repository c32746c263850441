// Object model animation and animation events: starting, changing and stopping the graphic state's
// animation, the event cursor and the events it passes, the object-animation primitive's protocol, the pose
// before drawing and the bounds of skinned (category-12) objects (see objectmodel.h).
//
// The event cursor counts milliseconds into the animation. Each frame the frame time (times the speed)
// fills the event clock; its whole milliseconds leave it and open a window at the cursor in which the
// animation's events fire, in table order:
//   kind 5  a sound, 150 ms before its time (never before 0), queued for the owner unless the events are
//           done;
//   kind 6  a marker: its text as a decimal number joins the event numbers (the primitive reads them); the
//           cursor stops just after the first marker a window handles;
//   kind 10 an effect toggle: the set built from the "effectsAttachments" resource the text names goes when
//           the model has it, and is built when it has not.
// At the end of the animation the main track's end mode decides: hold (the cursor stays at the length,
// events done), stop (events done), or loop (the cursor wraps and the early events fire again at once). An
// animation of length 0 has its events done at once, or it would wrap and fire them every frame.
//
// Event texts come from data: a marker's number is read within the text's length and bounded; an effect
// name is used only up to its stored length.
#include "objectmodels/objectmodel.h"

#include <cstdint>

#include "anim/e_ranim.h"
#include "characters/animeventwindow.h"
#include "lot/lotlevel.h"
#include "model/e_rmodel.h"
#include "resource/e_resourceloader.h"
#include "resource/e_resourcesets.h"
#include "simulator/objects/worldobjectimpl.h"
#include "simulator/world/worldglobals.h"
#include "simulator/world/soundcontroller.h"
#include "text/e_scan.h"
#include "threads/e_frameclock.h"

namespace {

constexpr u32 kStackedMask = EAnimTrack::kStacked;
constexpr s16 kNoEvent = -1;
constexpr s16 kSpeedModeObjects = 1;   // the world's speed applies to object animation

} // namespace

// ---- Starting, changing and stopping ----------------------------------------------------------------------

void IKinsObjectModel::StartAnimation(u32 id)
{
    animPlayer.StartTrack(EAnimPlayer::kMainTrack, id, s32(kStartFlags), nullptr, kStartBlend);
    animationState = 1;
}

void IKinsObjectModel::ChangeAnimation(u32 id)
{
    animPlayer.StartTrack(EAnimPlayer::kMainTrack, id, s32(kChangeFlags), nullptr, kChangeBlend);
    animationState = 2;
}

void IKinsObjectModel::StopAnimation()
{
    animPlayer.StopAllTracks();
    animationState = 0;
    ReleasePrimitiveAnimation();
}

void IKinsObjectModel::ReleasePrimitiveAnimation()
{
    if (primitiveAnimId == 0)
        return;
    // The load's reference is ours; a load still queued is cancelled.
    if (gResourceLoader)
        gAnimationSet.ReleaseById(primitiveAnimId);
    primitiveAnimId = 0;
}

ERAnim* IKinsObjectModel::GetLoadedAnimation(u32 id) const
{
    if (id == 0 || !gAnimationSet.IsLoaded(id))
        return nullptr;
    return EStorableCast<ERAnim>(gAnimationSet.FindById(id));
}

// ---- The per-frame animation ------------------------------------------------------------------------------

void IKinsObjectModel::ApplyAnimationForState(const GraphicStateRecord& state, bool force)
{
    f32 speed = 1.0f;
    if (pausedAtEvent)
        speed = 0.0f;
    else if (gWorldGlobals && gWorldGlobals->GetMode() == kSpeedModeObjects)
        speed = gWorldGlobals->GetSpeedMultiplier();

    if ((state.animationId != animationId || force) && animPlayer.GetTrackCount() > 0) {
        eventsDone = 0;
        eventClock = 0.0f;
        eventsEnabled = 1;
        eventNumbers.clear();
        eventCursor = 0;
        // No owner here answers an animation gate, so a change is never held back.
        animPlayer.SetAnimating(true, drawMatrix);
        animationTime = 0.0f;
        if (animationId != 0 && state.animationId != 0 && !force)
            ChangeAnimation(state.animationId);
        else if (state.animationId == 0)
            StopAnimation();
        else
            StartAnimation(state.animationId);
        animationId = state.animationId;
    }

    if (const ERAnim* anim = GetLoadedAnimation(animationId)) {
        eventClock += EFrameClock::sFrameTime * 1000.0f * speed;
        const s32 whole = s32(eventClock);
        eventClock -= f32(whole);
        if (whole != 0) {
            const s32 handled = FireEvents(*anim, eventCursor, whole);
            eventCursor = eventNumbers.empty() ? eventCursor + whole : handled + 1;
        }
        const s32 length = s32(anim->duration);
        EAnimTrack* track = animPlayer.GetTrack(EAnimPlayer::kMainTrack);
        if (eventsEnabled && eventCursor > length && track) {
            eventNumbers.clear();
            if (length == 0) {
                eventsDone = 1;
                eventsEnabled = 0;
            } else if (track->playback.endMode == 1) {
                eventCursor = length;
                eventsDone = 1;
            } else if (track->playback.endMode == 2) {
                eventsDone = 1;
            } else {
                eventCursor -= length;
                FireEvents(*anim, 0, eventCursor);
            }
        }
    }

    animationTime += EFrameClock::sFrameTime;
    animPlayer.speed = speed;
    StepAnimationState();
}

void IKinsObjectModel::StepAnimationState()
{
    if (animationState == 1) {
        const EAnimTrack* main = animPlayer.GetTrack(EAnimPlayer::kMainTrack);
        if (animationTime < kSettleTime || (main && main->playback.blendKind == 0))
            animPlayer.SetAnimating(true, drawMatrix);
        EvaluateRootPose();
    } else if (animationState == 2) {
        EvaluateRootPose();
        bool blending = false;
        for (s32 i = 0; i < animPlayer.GetTrackCount(); ++i) {
            const EAnimTrack* track = animPlayer.GetTrackAt(i);
            if (track && track->IsActive() && (track->mask & kStackedMask) && track->blendProgress > 0.0f)
                blending = true;
        }
        if (!blending)
            animationState = 1;
    }
}

void IKinsObjectModel::EvaluateRootPose()
{
    if (kinOwner && kinOwner->GetCategory() == kCategorySkinned && characterAnimation && !primitiveStarted)
        return;
    const EVector3 unit{1.0f, 1.0f, 1.0f};
    animPlayer.Update(nullptr, nullptr, unit);
}

// ---- Events -----------------------------------------------------------------------------------------------

s32 IKinsObjectModel::FireEvents(const ERAnim& anim, s32 start, s32 length)
{
    // The window rule and the sound lead are the characters' too (characters/animeventwindow.h); an object's
    // animation only runs forwards.
    const s64 end = s64(start) + length;
    s64 earliest = end;
    bool handled = false;
    AnimEventWindow::ForEach(anim.markers, start, length, false, 0, [&](const EPooledRecord& event, s64 time) {
        const char* text = AnimEventWindow::Text(event);
        switch (s32(event.word)) {
        case kEventSound:
            if (!eventsDone && gSoundController)
                gSoundController->QueueSound(EResourceNameToId(text), kinOwner ? kinOwner->GetObjectId() : s16(0));
            break;
        case kEventMarker:
            eventNumbers.push_back(EAtoi(text));
            if (!handled || time < earliest)
                earliest = time;
            handled = true;
            break;
        case kEventEffects:
            ToggleEffects(EResourceNameToId(text));
            break;
        default:
            break;
        }
    });
    if (earliest > INT32_MAX)
        return INT32_MAX;
    return s32(earliest);
}

void IKinsObjectModel::ToggleEffects(u32 id)
{
    for (u32 i = 0; i < mEffectCount; ++i) {
        if (mEffectIds[i] != id)
            continue;
        delete mEffects[i];
        for (u32 j = i + 1; j < mEffectCount; ++j) {
            mEffects[j - 1] = mEffects[j];
            mEffectIds[j - 1] = mEffectIds[j];
        }
        --mEffectCount;
        mEffects[mEffectCount] = nullptr;
        mEffectIds[mEffectCount] = 0;
        stateFlags |= kEffectsSuppressed;
        return;
    }
    stateFlags &= ~kEffectsSuppressed;
    effectsId = id;
    BuildEffectSet();
}

// ---- The object-animation primitive -----------------------------------------------------------------------

s32 IKinsObjectModel::BeginPrimitiveAnimation(s32 number, s16* event)
{
    if (!kinOwner)
        return kEnded;
    if (primitiveAnimId != 0) {
        if (kinOwner->GetObjectData(kFieldGraphic) == number) {
            if (!gAnimationSet.IsLoaded(primitiveAnimId))
                return kRunning;
            ReleasePrimitiveAnimation();
        } else {
            ReleasePrimitiveAnimation();
            primitiveStarted = 0;
        }
    }
    eventsDone = 0;
    eventsEnabled = 0;
    if (!primitiveStarted) {
        kinOwner->SetObjectData(kFieldGraphic, s16(number));
        eventCursor = 0;
        primitiveStarted = 1;
    }
    if (event) {
        if (!eventNumbers.empty()) {
            *event = s16(u16(u32(eventNumbers.front())));
            eventNumbers.erase(eventNumbers.begin());
            pausedAtEvent = 1;
            return kEventPassed;
        }
        *event = kNoEvent;
    } else if (!eventNumbers.empty()) {
        eventNumbers.erase(eventNumbers.begin());
    }
    pausedAtEvent = 0;

    const u32 id = GraphicStateRecord::Read(FindGraphicState(number)).animationId;
    if (id == 0) {
        primitiveStarted = 0;
        return kEnded;
    }
    const ERAnim* anim = GetLoadedAnimation(id);
    if (!anim) {
        if (primitiveAnimId != id) {
            ReleasePrimitiveAnimation();
            gAnimationSet.GetAsync(id, nullptr, 0);
            primitiveAnimId = id;
        }
        return kRunning;
    }
    if (eventCursor < s32(anim->duration))
        return kRunning;
    primitiveStarted = 0;
    return kEnded;
}

s32 IKinsObjectModel::PollPrimitiveAnimation(s32 number)
{
    const u32 id = kinOwner ? GraphicStateRecord::Read(FindGraphicState(number)).animationId : 0;
    if (id == 0)
        return kReady;
    if (gAnimationSet.IsLoaded(id)) {
        if (primitiveAnimId == id)
            ReleasePrimitiveAnimation();
        return kReady;
    }
    if (primitiveAnimId != id) {
        ReleasePrimitiveAnimation();
        gAnimationSet.GetAsync(id, nullptr, 0);
        primitiveAnimId = id;
    }
    return kLoading;
}

// ---- Pose and skinned bounds ------------------------------------------------------------------------------

void IKinsObjectModel::PrepareDraw()
{
    if (animPlayer.GetCharacter())
        animPlayer.EvaluatePose(drawMatrix, s32(EFrameClock::sFrameCount));
    // The model's own lights follow their bones' state of this pose.
    if (GetModelLightCount())
        UpdateModelLights();
    mGroupHidden.assign(u32(table.count), 0);
    const bool visibility = (animPlayer.GetSampleFlags() & EAnimSample::kHidden) != 0;
    const EAnimSample* samples = animPlayer.GetSamples();
    if (visibility && model && samples) {
        for (s32 i = 0; i < table.count; ++i) {
            const u32 sub = table.entries[i].subModel;
            if (sub >= model->GetSubModelCount())
                continue;
            const s32 bone = model->GetSubModel(sub).GetBoneIndex();
            if (bone >= 0 && u32(bone) < animPlayer.GetBoneCount() && (samples[bone].flags & EAnimSample::kHidden))
                mGroupHidden[u32(i)] = 1;
        }
    }
}

void IKinsObjectModel::UpdateSkinnedBounds(const EMatrix4* shadowMatrix)
{
    if (!animPlayer.GetCharacter())
        return;
    EBoundBox box;
    animPlayer.ComputeBounds(drawMatrix, box, nullptr);
    SetBounds(box.v);
    EBoundSphere round;
    animPlayer.ComputeBoundingSphere(drawMatrix, round);
    sphere[0] = round.centre.x;
    sphere[1] = round.centre.y;
    sphere[2] = round.centre.z;
    sphere[3] = round.radius;
    if (!mShadowInstance || mShadowInstance == this || !shadowMatrix)
        return;
    EMatrix4 first = animPlayer.GetBoneMatrixRef(0);
    if (lotLevel) {
        first.m[12] += lotLevel->GetOriginY();
        first.m[13] += lotLevel->GetOriginX();
    }
    first.m[14] = 0.0f;
    // A model shadow draws at the first bone and keeps the placement it had before this frame's update.
    if (EIStaticModel* shadow = EStorableCast<EIStaticModel>(mShadowInstance))
        shadow->SetMatrices(first, *shadowMatrix);
    else
        mShadowInstance->SetMatrix(first);
}
