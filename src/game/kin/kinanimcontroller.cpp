// A person's animation controller (see kin/kinanimcontroller.h).
#include "kin/kinanimcontroller.h"

#include "anim/e_animplayer.h"
#include "anim/e_ranim.h"
#include "description/kindescription.h"
#include "e_system.h"
#include "threads/e_frameclock.h"
#include "kin/kin.h"
#include "kin/kinanimloads.h"
#include "kin/kincarry.h"
#include "math/e_bound.h"
#include "simulator/objectdata/objecttype.h"
#include "simulator/people/person.h"
#include "simulator/world/worldglobals.h"

// Runs one person's character instance frame by frame and hands the behaviour it does not hold
// itself to hooks kept in these statics, which every controller shares. Attach binds a person, its
// instance and its route; after that Update does the work in a fixed order: speed, player tracks,
// carrying, movement, events, posture, placement, outfit and censor. Requests such as SetMainAnim,
// SetSelected or a position sync mostly leave a flag or a field that the next Update acts on. An
// uninstalled hook is skipped or answered with a neutral result, so the class works without the
// animation library.
KinAnimController::Trace           KinAnimController::sTrace = nullptr;
KinAnimController::StatusBits      KinAnimController::sStatusBits = nullptr;
KinAnimController::AnimateHandlers KinAnimController::sAnimate;
KinAnimController::EventHooks      KinAnimController::sEventHooks;
KinAnimController::IdleHooks       KinAnimController::sIdle;
KinAnimController::MotionHooks     KinAnimController::sMotion;

namespace {

constexpr u32 kFieldOutfit = 8;
constexpr u32 kFieldBusy = 40;
constexpr u32 kObjectHidden = 0x2;

Person* AsPerson(PersonInterface* owner) { return owner ? dynamic_cast<Person*>(owner) : nullptr; }

void CopyTranslation(const EMatrix4& m, f32 out[3])
{
    out[0] = m.m[12];
    out[1] = m.m[13];
    out[2] = m.m[14];
}

} // namespace

KinAnimController::KinAnimController()
{
    // turnDurations has no initialiser in the class, so both rows of eleven are filled here.
    for (auto& table : turnDurations)
        for (f32& d : table)
            d = 0.7f;
    EMatrix4::SetIdentity(headMatrix);
    carryController = KinCarry::Make();
}

KinAnimController::~KinAnimController()
{
    // The load is aborted before the rest goes, while pendingLoadId still belongs to a live
    // object.
    KinAnimLoads::Abort(&pendingLoadId, false);
    saved.ReleaseModels();
    effects.End();
    fxEffects.End();
    TraceStep(Step::EndEffects);
    TraceStep(Step::ReleaseHolds);
    if (sIdle.release)
        sIdle.release(*this);
    if (sMotion.releaseHolds)
        sMotion.releaseHolds(*this);
    // The everyday description kept while an outfit is worn goes back to the person with the controller.
    Person* person = AsPerson(owner);
    // Either sign is enough: Reset zeroes outfit without touching the person's data, so a person
    // reset while dressed is recognised only by the data field.
    const bool wearing = outfit != 0 || (person && person->GetPersonData(kFieldOutfit) != 0);
    if (wearing) {
        ObjectType* type = person ? person->GetObjectType() : nullptr;
        // With no owner, or no object type, the description is given back against null rather than
        // kept.
        saved.GiveBackDescription(type ? type->GetDescription() : nullptr);
    }
    TraceStep(Step::CarryDestroy);
    delete carryController;
    carryController = nullptr;
    eventValues.clear();
}

EAnimPlayer* KinAnimController::GetPlayer() const { return instance ? instance->GetAnimPlayer() : nullptr; }
Person*      KinAnimController::OwnerPerson() const { return AsPerson(owner); }
EKin*        KinAnimController::InstanceKin() const { return instance ? dynamic_cast<EKin*>(instance) : nullptr; }

bool KinAnimController::AnyLoadPending() const { return KinAnimLoads::AnyPending(); }

// Accepts null or an owner that is not a Person: instance becomes null, and GetPlayer and the
// other operations built on it then take their empty paths. The per-person run state is put back
// to its starting values, but mainAnim, fxAnim and the event cursors are left to Reset.
void KinAnimController::Attach(PersonInterface* person)
{
    flags &= ~kFlagSelected;
    owner = person;
    Person* p = AsPerson(person);
    instance = p ? p->GetKin() : nullptr;
    route = person ? &person->GetRoutePoints() : nullptr;

    walkStartFacing = kinpose::kNoFacing;
    animSpeedFactor = 1.0f;
    currentWalkSpeed = 0.0f;
    facing = 0.0f;
    speed = 1.0f;
    walkBlend = 0.0f;
    turnStep = 2;
    idleLoops = 0;
    SetIdleStyleApplied(0);

    heldObjectId = 0;
    motiveWalk = desperateMotive = 0;
    moodAnimId = 0;
    saved.runningMainAnimId = 0;
    saved.resumeAnimId = 0;
    saved.resumePending = 0;
    resyncRequested = 0;
    pendingLoadId = 0;

    kinpose::BoneIndices(p ? p->GetBodyKind() : 0, boneIndex);
    // The copy is refreshed before the carry controller attaches, since that controller reads its
    // speed factors from carry.
    carry.animSpeedFactor = animSpeedFactor;
    if (carryController)
        carryController->Attach(this, GetPlayer());
}

// Keeps the binding to owner, instance and route, so the controller can go on without another
// Attach. The hooks release what they hold first, while the state they may look at is still in
// place.
void KinAnimController::Reset()
{
    TraceStep(Step::ReleaseHolds);
    if (sIdle.release)
        sIdle.release(*this);
    if (sMotion.releaseHolds)
        sMotion.releaseHolds(*this);
    saved.ReleaseModels();

    eventValues.clear();
    saved.animateInProgress = 0;
    // Only the selection survives: flags of 0x10101 become 0x1, which drops a waiting kFlagNewMain
    // and the backwards bit together.
    flags &= kFlagSelected;
    gaitBoost = 0.0f;
    events.Clear();
    mainAnim = fxAnim = nullptr;
    facing = 0.0f;
    outfit = 0;

    KinAnimLoads::Abort(&pendingLoadId, true);
    TraceStep(Step::CarryReset);
    if (carryController)
        carryController->Reset();
}

// Keeps the pointer, not a copy, so the record must outlive its use as the main animation. The
// effects of the previous animation are not stopped here; kFlagNewMain leaves that to the next
// Update.
void KinAnimController::SetMainAnim(const u32* record)
{
    mainAnim = record;
    events.StartMain();
    flags |= kFlagNewMain;
}

void KinAnimController::SetSelected(s32 on)
{
    if (on == 1)
        flags |= kFlagSelected;
    else
        flags &= ~kFlagSelected;
    if (EAnimPlayer* player = GetPlayer())
        player->SetFlagBits(0x1, on != 0);
    carry.selected = on;
    if (carryController)
        carryController->SetSelected(on);
}

void KinAnimController::SetSelectedOf(PersonInterface* person, s32 on)
{
    // The cast gives null for a null controller and for one of another class, so both are passed
    // over silently.
    if (auto* controller = person ? dynamic_cast<KinAnimController*>(person->GetAnimController()) : nullptr)
        controller->SetSelected(on);
}

void KinAnimController::SetCarryMode(s32 value) { KinCarry::SetAutoCarry(value); }

f32 KinAnimController::SetAnimSpeedFactor(f32 factor)
{
    const f32 previous = animSpeedFactor;
    animSpeedFactor = factor;
    carry.animSpeedFactor = factor;
    return previous;
}

// Searches from the front, so when an id was added twice the index of the older record is
// returned. The index holds only until saved.models changes.
s32 KinAnimController::FindModel(u32 id) const
{
    for (size_t i = 0; i < saved.models.size(); ++i)
        if (saved.models[i].id == id)
            return s32(i);
    return -1;
}

s64 KinAnimController::Animate(StackFrame* frame, const s16* operands)
{
    // The step is traced before the handler is looked up, so a trace sees the request even when
    // nothing is installed to serve it.
    TraceStep(Step::Animate);
    return sAnimate.animate ? sAnimate.animate(*this, frame, operands) : 0;
}

s64 KinAnimController::IdleAnimate(StackFrame* frame, const s16* operands)
{
    TraceStep(Step::IdleAnimate);
    return sAnimate.idleAnimate ? sAnimate.idleAnimate(*this, frame, operands) : 0;
}

bool KinAnimController::SetLookTarget(WorldObject* object)
{
    return carryController && carryController->SetTarget(object);
}

bool KinAnimController::ReleaseLookTarget(WorldObject* object)
{
    return carryController && carryController->ReleaseTarget(object);
}

bool KinAnimController::ClearLookTarget(WorldObject* object)
{
    return carryController && carryController->ClearTarget(object);
}

WorldObject* KinAnimController::GetLookTarget() const
{
    return carryController ? carryController->GetTarget() : nullptr;
}

// Values leave in the order they were queued: with 5 then 9 waiting, the first call gives 5, the
// second 9 and the third returns false, leaving out untouched. A null out still discards the
// value.
bool KinAnimController::PopEventValue(u32* out)
{
    if (eventValues.empty())
        return false;
    if (out)
        *out = eventValues.front();
    eventValues.pop_front();
    return true;
}

s64 KinAnimController::StartIdle()
{
    TraceStep(Step::StartIdle);
    return sIdle.startIdle ? sIdle.startIdle(*this) : 0;
}

void KinAnimController::StartRoute(f32 distance)
{
    if (sMotion.startRoute) {
        sMotion.startRoute(*this, distance);
        return;
    }
    // Without a hook the route only counts as begun: walkState 1 makes IsRouting true until
    // StopRoute clears it.
    walkState = 1;
    routeSegment = 0;
    walkPhase = 0;
}

s32 KinAnimController::StepRoute() { return sMotion.stepRoute ? sMotion.stepRoute(*this) : 0; }

s32 KinAnimController::StopRoute()
{
    if (sMotion.stopRoute)
        return sMotion.stopRoute(*this);
    // The answer is taken before the state is cleared: a walkState of 1 gives 0, while 0 or any
    // other state gives 1, so a second call in a row gives 1.
    const s32 notWalking = walkState != 1 ? 1 : 0;
    walkState = 0;
    walkPhase = 0;
    return notWalking;
}

void KinAnimController::Stream(Recon& stream, s32 version)
{
    // The live cursors are copied into the saved record first, because a save writes that record
    // and not the events object.
    saved.mainEventCursor = events.mainCursor;
    saved.eventRemainder = events.remainder;
    saved.Stream(stream, version);
    // The cursors come back only when a load left an animation to resume; otherwise the live ones
    // stay as they were. loadedFromSave itself stays set until the next Update consumes it.
    if (saved.loadedFromSave != 0 && saved.resumePending != 0) {
        events.mainCursor = saved.mainEventCursor;
        events.remainder = saved.eventRemainder;
    }
}

void KinAnimController::GetHoldFrame(f32 position[3], f32 direction[3], EMatrix4* matrix) const
{
    // Position and direction are copies from the last placed pose, while the optional matrix is
    // asked of the player now.
    for (int i = 0; i < 3; ++i) {
        position[i] = holdPosition[i];
        direction[i] = bodyDirection[i];
    }
    if (matrix)
        GetBoneMatrix(boneIndex[0], matrix);
}

void KinAnimController::GetTrackedPoint(u32 point, f32 out[3]) const
{
    const f32* from = point == 0 ? holdPosition : point == 1 ? headPosition : point == 2 ? centrePosition : nullptr;
    if (!from)
        return;
    for (int i = 0; i < 3; ++i)
        out[i] = from[i];
}

void KinAnimController::GetBoneMatrix(s32 bone, EMatrix4* out) const
{
    const EAnimPlayer* player = GetPlayer();
    // The negative test must come before the unsigned comparison. With 30 bones, 29 is the last
    // one read from the player; -1 and 30 both give identity.
    if (!player || bone < 0 || u32(bone) >= player->GetBoneCount()) {
        EMatrix4::SetIdentity(*out);
        return;
    }
    player->GetBoneMatrix(bone, *out);
}

bool KinAnimController::IsPersonHidden() const
{
    Person* person = AsPerson(owner);
    return person && (person->TestFlags(kObjectHidden) || person->GetPersonData(kFieldBusy) != 0);
}

void KinAnimController::ToggleAttachedEffect(const KinEffectRequest& request, u32 mode)
{
    ((flags & kFlagFxEvents) ? fxEffects : effects).Toggle(this, request, mode, IsPersonHidden());
}

void KinAnimController::StartEffect(s32 bone, u32 emitter, s32 effectFlags)
{
    // The bone is looked up in the main map only, so a repeated request leaves the running effect
    // alone instead of toggling it.
    if (emitter == 0 || effects.HasBone(bone))
        return;
    // The hidden bit travels in the request so that the effect starts out hidden, without waiting
    // for the next UpdateEffectVisibility.
    const u16 hidden = IsPersonHidden() ? KinAttachedEffect::kRequestHidden : 0;
    ToggleAttachedEffect({bone, emitter, u16(u16(effectFlags) | hidden)}, 1);
}

void KinAnimController::ToggleEffect(s32 bone, u32 emitter, s32 effectFlags)
{
    if (emitter == 0)
        return;
    const u16 hidden = IsPersonHidden() ? KinAttachedEffect::kRequestHidden : 0;
    ToggleAttachedEffect({bone, emitter, u16(u16(effectFlags) | hidden)}, 0);
}

void KinAnimController::UpdateEffectVisibility()
{
    // Asked once and captured, so both maps get the same answer within a frame.
    const bool hidden = IsPersonHidden();
    auto follow = [hidden](KinAttachedEffect& effect) {
        effect.Update();
        effect.SetHidden(hidden);
    };
    effects.ForEach(follow);
    fxEffects.ForEach(follow);
}

// ---- The frame ------------------------------------------------------------------------------------------

void KinAnimController::UpdateSpeed()
{
    kinpose::FrameSpeedInputs in;
    // Without world globals the inputs keep the defaults of FrameSpeedInputs.
    if (gWorldGlobals) {
        in.paused = gWorldGlobals->IsPaused() != 0;
        in.passPending = gWorldGlobals->IsPassPending() != 0;
        in.held = gWorldGlobals->IsPassIncomplete() != 0;
        in.multiplier = gWorldGlobals->GetSpeedMultiplier();
    }
    // This count is not per controller: a load asked for by another person weighs on this one's
    // speed too.
    in.pendingLoads = KinAnimLoads::Count();
    in.walking = walkState == 1;
    speed = kinpose::FrameSpeed(in);
    carry.speed = speed;
    // Track speeds are pushed only on a change. previousSpeed starts at -1, so the first frame's
    // speed counts as a change even when it is 0.
    if (speed != previousSpeed) {
        if (EAnimPlayer* player = GetPlayer())
            player->SetAllTrackSpeeds(speed);
        previousSpeed = speed;
    }
}

// The player's tracks move on by the frame once the frame's speed has reached them, so that the walking, the
// events and the pose that follow see this frame's times (the pose is evaluated at the end of the posture
// update). The root's motion is not taken here: a walking person is placed by the route follower.
void KinAnimController::AdvancePlayer()
{
    EAnimPlayer* player = GetPlayer();
    if (player && player->GetCharacter())
        player->Update(nullptr, nullptr, EVector3{1.0f, 1.0f, 1.0f});
}

// Static so that it can serve as a plain callback; user is the controller PumpEvents passed in.
// mainAnim is read afresh for each window, so once it has been cleared, later windows go unfired.
void KinAnimController::FireMain(void* user, const KinEventWindow& window)
{
    auto* controller = static_cast<KinAnimController*>(user);
    controller->TraceStep(Step::MainEvents, &window);
    if (sEventHooks.fire && controller->mainAnim)
        sEventHooks.fire(controller, controller->mainAnim, window, 0);
}

void KinAnimController::FireFx(void* user, const KinEventWindow& window)
{
    auto* controller = static_cast<KinAnimController*>(user);
    controller->TraceStep(Step::FxEvents, &window);
    if (sEventHooks.fire && controller->fxAnim)
        sEventHooks.fire(controller, controller->fxAnim, window, 1);
}

void KinAnimController::PumpEvents()
{
    if (!mainAnim && !fxAnim)
        return;
    // The event clock takes both the frame's speed and the personal factor, so events keep pace
    // when either changes.
    const f32 dt = kinpose::EventAdvance(ESystem::sFrameTime, speed, animSpeedFactor);
    EAnimPlayer* player = GetPlayer();
    if (mainAnim) {
        const EAnimTrack* current = player ? player->GetTrack(kTrackCurrent) : nullptr;
        // An inactive or absent track counts as not looping and one without an animation has
        // length 0, so the cursors still advance with defined values.
        const bool loops = current && current->IsActive() && current->playback.endMode == 0;
        const s32 length = current && current->anim ? s32(current->anim->duration) : 0;
        events.AdvanceMain(dt, length, loops, (flags & kFlagMainBackwards) != 0, &FireMain, this);
    }
    if (fxAnim) {
        if (player && player->IsTrackActive(kTrackFx)) {
            events.AdvanceFx(dt, (flags & kFlagFxBackwards) != 0, &FireFx, this);
        } else {
            // The effect track has ended, so its effects stop at once and the record is dropped.
            // Clearing kFlagFxEnded keeps the next Update from stopping them a second time.
            fxEffects.Stop();
            fxAnim = nullptr;
            flags &= ~kFlagFxEnded;
        }
    }
}

void KinAnimController::Update()
{
    Person* person = AsPerson(owner);
    // Runs once after a load: a person saved in an outfit has its appearance marked as changed,
    // and clearing loadedFromSave keeps this from repeating every frame.
    if (saved.loadedFromSave != 0) {
        saved.loadedFromSave = 0;
        if (person && person->GetPersonData(kFieldOutfit) != 0)
            if (EKin* kin = dynamic_cast<EKin*>(instance))
                kin->SetAppearanceChanged();
    }
    UpdateSpeed();
    AdvancePlayer();
    TraceStep(Step::CarryUpdate);
    if (carryController)
        carryController->Update(posture);

    // At most one of the three movements runs in a frame, and turning comes first: walkState 1
    // with walkPhase 6 turns the body, with walkPhase 5 it follows the route. Selection matters
    // only outside both.
    if (walkPhase > 5) {
        TraceStep(Step::BodyTurn);
        if (sMotion.bodyTurn)
            sMotion.bodyTurn(*this);
    } else if (walkState == 1) {
        TraceStep(Step::RouteFollow);
        if (sMotion.followRoute)
            sMotion.followRoute(*this);
    } else if (IsSelected()) {
        TraceStep(Step::DirectControl);
        if (sMotion.directControl)
            sMotion.directControl(*this);
    }

    // Old effects must stop before PumpEvents runs; stopping them afterwards would also end those
    // the new animation's first events had just started.
    if (flags & kFlagNewMain) {
        effects.Stop();
        flags &= ~kFlagNewMain;
    }
    if (flags & kFlagFxEnded) {
        fxEffects.Stop();
        flags &= ~kFlagFxEnded;
    }
    PumpEvents();
    // Zeroed before the posture hook, so that it does not see a blend left over from a finished
    // walk.
    if (walkState == 0)
        walkBlend = 0.0f;

    TraceStep(Step::CarryOverlay);
    if (sIdle.carryOverlay)
        sIdle.carryOverlay(*this);
    TraceStep(Step::Posture);
    if (sMotion.postureUpdate)
        sMotion.postureUpdate(*this);
    EndOfPosture();
    TraceStep(Step::OutfitCheck);
    UpdateOutfit();
    TraceStep(Step::CensorCheck);
    UpdateCensor();
    TraceStep(Step::TrackExists);
}

void KinAnimController::EndOfPosture()
{
    TraceStep(Step::MoodOverlay);
    if (sIdle.mood)
        sIdle.mood(*this);
    // While this controller's own load is pending, the last placement, pose and effects stay as
    // they are. A requested resync is kept too, and is served in the first frame after the load.
    if (pendingLoadId != 0)
        return;
    if (resyncRequested != 0) {
        resyncRequested = 0;
        if (owner) {
            const FinePoint* at = owner->GetPosition();
            // The simulation's pair is stored crosswise: positionX holds its second coordinate.
            positionX = f32(at->second);
            positionY = f32(at->first);
        }
    }
    // Placement uses this copy, taken after movement, posture and any resync have had their say on
    // the position.
    lastPositionX = positionX;
    lastPositionY = positionY;
    TraceStep(Step::CarryStateEvent);
    if (carryController)
        carryController->OnStateEvent(posture);
    if (instance && instance->IsReady())
        ApplyInstanceTransform();
    TraceStep(Step::EffectVisibility);
    UpdateEffectVisibility();
}

void KinAnimController::ApplyInstanceTransform()
{
    EAnimPlayer* player = GetPlayer();
    EMatrix4 matrix;
    EMatrix4::SetRotationZ(matrix, facing);
    // Positions count sixteenths of a world unit and the axes swap here: positionX 48 and
    // positionY 32 put the person at 2 on the first axis and 3 on the second.
    matrix.m[12] = lastPositionY / 16.0f;
    matrix.m[13] = lastPositionX / 16.0f;
    matrix.m[14] = 0.0f;

    // The pose must be evaluated before the sphere and the bone matrices below are read, or they
    // would describe the previous pose.
    player->EvaluatePose(matrix, s32(EFrameClock::sFrameCount));
    EBoundSphere sphere{};
    player->ComputeBoundingSphere(matrix, sphere);
    EBoundBox box{};
    kinpose::InstanceBounds(sphere, &box);
    instance->SetBounds(box.v);
    EInstance* shadow = instance->GetCompanionInstance();
    const u32 status = sStatusBits ? sStatusBits(instance) : 0u;
    // With no status hook the status is 0, so the shadow's box is refreshed. box is reused, which
    // is fine because the instance has already been given its own bounds.
    if (shadow && (status & kStatusShadowKept) == 0) {
        kinpose::ShadowBounds(sphere, &box);
        shadow->SetBounds(box.v);
    }
    instance->SetMatrix(matrix);

    const s32 bones = s32(player->GetBoneCount());
    // A bone index of -1, or one past this skeleton, is skipped, and the tracked point keeps its
    // last value.
    auto valid = [bones](s32 bone) { return bone >= 0 && bone < bones; };
    EMatrix4 bone;
    if (valid(boneIndex[0])) {
        player->GetBoneMatrix(boneIndex[0], bone);
        CopyTranslation(bone, holdPosition);
    }
    if (valid(boneIndex[1])) {
        // The head's whole matrix is kept, not just its place, because GetHeadMatrix hands it out.
        player->GetBoneMatrix(boneIndex[1], headMatrix);
        CopyTranslation(headMatrix, headPosition);
    }
    if (valid(boneIndex[2])) {
        player->GetBoneMatrix(boneIndex[2], bone);
        CopyTranslation(bone, centrePosition);
        // The direction comes from the bone's third axis, elements 8 to 10 of the matrix, and so
        // follows the posed body rather than facing.
        const EVector3 direction = kinpose::BodyDirection(EVector3{bone.m[8], bone.m[9], bone.m[10]});
        bodyDirection[0] = direction.x;
        bodyDirection[1] = direction.y;
        bodyDirection[2] = direction.z;
    }
}

// Writes out only when it returns true. Each lookup falls through to null, so an object that is
// not a person, or a person with another kind of controller, reaches the fallback below.
bool KinHeadPoint(const WorldObjectImpl* person, f32 out[3])
{
    if (!person || !person->IsOnLot())
        return false;
    Person* owner = person->IsPerson() ? dynamic_cast<Person*>(const_cast<WorldObjectImpl*>(person)) : nullptr;
    const auto* controller = owner ? dynamic_cast<const KinAnimController*>(owner->GetAnimController()) : nullptr;
    const EAnimPlayer* player = controller ? controller->GetPlayer() : nullptr;
    const s32 head = controller ? controller->boneIndex[1] : -1;
    // The same range test as in ApplyInstanceTransform, so the tracked point is used only for a
    // bone whose place is read from the pose.
    if (player && head >= 0 && u32(head) < player->GetBoneCount()) {
        controller->GetTrackedPoint(1, out);
        return true;
    }
    // No head to track yet: where the controller puts the body once it takes the person's place (its
    // resync), at head height.
    FinePoint at{};
    // The fine position is passed second then first, the same crossing as in the resync, so the
    // marker does not jump sideways once the head is tracked. A ground height of 0.5 gives 2.2.
    person->GetPositionCopy(&at);
    const EVector3 stand = kinpose::WorldPosition(f32(at.second), f32(at.first));
    out[0] = stand.x, out[1] = stand.y, out[2] = stand.z + kKinHeadHeight;
    return true;
}
