// The animate primitives of a person (see animation/animateprimitives.h).
#include "animation/animateprimitives.h"

#include "anim/e_animplayer.h"
#include "anim/e_ranim.h"
#include "animation/carryattention.h"
#include "animation/idles.h"
#include "animation/routewalk.h"
#include "kin/kin.h"
#include "kin/kinanimcontroller.h"
#include "kin/kinanimloads.h"
#include "kin/kincarry.h"
#include "resource/e_resourcesets.h"
#include "simulator/interpreter/stackframe.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/objects/objectdata.h"
#include "simulator/people/person.h"
#include "text/e_log.h"

namespace animate {
namespace {

// Runs the animation primitives of a behaviour tree on a person's animation controller. Animate
// and IdleAnimate decode four operand words, resolve an index through a table to an animation id,
// have it loaded, and start it on a track. They are called again after each kYield, so progress
// lives in the controller: pendingLoadId for a load, saved.animateInProgress for a running main
// animation, and saved.eventsReturned for the event values handed back. A main animation starts
// through ClearMainState and StartMainAnimation, and PumpMainEvents then serves the later calls
// until FinishMainAnimation reports the end.
PartnerTest   gPartnerTest = nullptr;
PrepareEvents gPrepareEvents = nullptr;
TableLookup   gTableLookup = &FindInTables;

constexpr f32 kCarryBlend = 0.6f;
constexpr f32 kCarryRestore = 0.2f;
constexpr f32 kBlendStep = 0.01f;
constexpr f32 kFadedWeight = 0.0001f;
constexpr f32 kInterruptibleBlend = 0.3f;
constexpr u32 kTrackFlagInterruptible = 0x20;   // low flag byte of a track: an interruptible loop
constexpr u32 kTrackFlagOne = 0x1;
constexpr u32 kTrackHold = EAnimTrack::kMuted;  // the carry track's hold mark (0x8000000)
constexpr s32 kPersonDataIdleStyle = 0;
constexpr s32 kObjectFieldAnimating = 19;
constexpr u8  kIdleLoops = 2;

Person* PersonOf(const KinAnimController& c) { return c.owner ? dynamic_cast<Person*>(c.owner) : nullptr; }

void Report(KinAnimController& c, s16 code)
{
    // An owner that is not a Person has nowhere to take the error, so it is dropped; callers still
    // return kError.
    if (Person* person = PersonOf(c))
        person->RaiseError(code);
}

bool InstanceReady(const KinAnimController& c) { return c.instance && c.instance->IsReady(); }

// A busy instance or one whose appearance is being rebuilt takes no new animation.
bool InstanceBusy(const KinAnimController& c)
{
    // An instance that is not an EKin has neither state and counts as free.
    const EKin* kin = dynamic_cast<const EKin*>(c.instance);
    return kin && (kin->IsBusy() || kin->GetRebuildState() != EKin::kRebuildIdle);
}

s64 PartnerResult(KinAnimController& c, s32 partner)
{
    // With no partner test installed, every partner is accepted.
    return gPartnerTest ? gPartnerTest(PersonOf(c), partner) : kTrue;
}

// -1 is the mark for "no blend given"; other values pass through, including 0.
f32 BlendOrDefault(f32 blend) { return blend == -1.0f ? EAnimPlayer::kDefaultBlend : blend; }

// Resolves the node's index to an animation id: 1 found, -1 with the tree error reported (unless `quiet`).
s64 Resolve(KinAnimController& c, StackFrame* frame, const AnimateOperands& op, u8 argumentFlag, u32* id,
            bool quiet = false)
{
    *id = 0;
    auto fail = [&](s16 code) {
        if (!quiet)
            Report(c, code);
        return kError;
    };
    Person* person = PersonOf(c);
    s32 index = op.index;
    // With the flag, the operand is not the index itself but the number of the stack frame
    // argument holding it: operand 2 reads argument 2. The argument number is range-checked first,
    // and without a frame there is nothing to read.
    if (op.flags & argumentFlag) {
        if (!frame || index < 0 || index >= s32(frame->GetArgumentCount()))
            return fail(kErrorIndex);
        index = frame->GetArguments()[index];
    }
    WorldObjectImpl* treeObject = nullptr;
    if (op.table == 0) {
        // The tree object: the object whose tree the person runs, the frame's stack object.
        treeObject = person && frame ? person->FindObjectById(frame->GetStackObject()) : nullptr;
        if (!treeObject)
            return fail(kErrorNoTreeObject);
    }
    // A table the operand cannot name counts as a missing entry rather than resolving to no animation.
    *id = op.table <= 3 ? gTableLookup(op.table, index, treeObject) : 0;
    if (*id == 0)
        return fail(kErrorMissingEntry);
    return kTrue;
}

// The animate primitive's index resolved and its animation held: 1, or what resolving or loading answered.
s64 ResolveAndLoad(KinAnimController& c, StackFrame* frame, const AnimateOperands& op, u32* id)
{
    const s64 resolved = Resolve(c, frame, op, kFlagArgumentIndex, id);
    // kYield here means the load has just begun; the caller must return it and resolve afresh on
    // its next call.
    return resolved == kTrue ? BeginAsyncLoad(c, *id) : resolved;
}

// Stores an event value in the first argument, or with flag 0x20 in the local of byte 2.
s64 Store(KinAnimController& c, StackFrame* frame, const AnimateOperands& op, s32 value)
{
    // A stored value answers kFalse, not kTrue: PumpMainEvents passes that on as "one value
    // delivered" and counts it, keeping kTrue for the end of the animation. The value is cut to 16
    // bits.
    if (op.flags & kFlagLocalValues) {
        if (frame && op.local < frame->GetLocalCount()) {
            frame->GetLocals()[op.local] = s16(value);
            return kFalse;
        }
    } else if (frame && frame->GetArgumentCount() > 0) {
        frame->GetArguments()[0] = s16(value);
        return kFalse;
    }
    Report(c, kErrorIndex);
    return kError;
}

// Brings the carry overlay back to full weight after a main animation faded it (or the run was stopped).
void RestoreCarry(KinAnimController& c)
{
    // Only a carry track faded by kModeMainCarryFaded is brought back; the flag is cleared first,
    // so a second call does nothing.
    if (!(c.flags & kFlagCarryCrossFade))
        return;
    c.flags &= ~kFlagCarryCrossFade;
    EAnimPlayer* player = c.GetPlayer();
    if (EAnimTrack* carry = player ? player->GetTrack(kTrackCarry) : nullptr) {
        // The hold mark comes off before the blend back to full weight begins.
        carry->mask &= ~kTrackHold;
        player->BlendTrackTo(carry, 1.0f, kCarryRestore, kBlendStep);
    }
}

void SetObjectAnimating(KinAnimController& c, s16 value)
{
    if (Person* person = PersonOf(c))
        person->SetObjectData(kObjectFieldAnimating, value);
}

// The idle logic's next idle: a prepared desperate idle (the call yields while it loads), else the chosen
// entry's animation, loaded before the caller goes on.
s64 ChooseIdle(KinAnimController& c, u32* id)
{
    const s32 entry = idles::ChooseIdleEntry(c);
    if (c.desperateMotive != 0) {
        *id = idles::PrepareDesperateIdle(c);
        // kYield leaves the caller without a started idle, so the choice is made again on the next
        // call.
        return (c.flags & kFlagDesperateLoading) ? kYield : kTrue;
    }
    *id = idles::EntryId(c, entry);
    return BeginAsyncLoad(c, *id);
}

// The idle-style rule: the idle style picks the table entry (1 and 2 their own, 0 and 3 the idle logic's),
// which is loaded before the caller goes on. 0 for a style outside 0..3.
s64 ChooseByIdleStyle(KinAnimController& c, u32* id)
{
    *id = 0;
    Person* person = PersonOf(c);
    const s32 style = person ? person->GetPersonData(kPersonDataIdleStyle) : 0;
    // The style is recorded even when it is out of range and nothing is chosen.
    c.idleStyle = style;
    s32 entry = 0;
    switch (style) {
    case 1: entry = 1; break;
    case 2: entry = 2; break;
    case 0:
    case 3: c.idleTimer = 0.0f; return ChooseIdle(c, id);
    default: return kFalse;
    }
    c.idleTimer = 0.0f;
    *id = idles::EntryId(c, entry);
    return BeginAsyncLoad(c, *id);
}

s64 StopOrStartIdle(KinAnimController& c, s32 stopIndex)
{
    EAnimPlayer* player = c.GetPlayer();
    if (stopIndex == 0) {
        if (player && player->IsTrackActive(KinAnimController::kTrackBase)) {
            ELog("Stopping animation: idle track %d, line %d\n", s32(KinAnimController::kTrackBase), __LINE__);
            c.idleStyleApplied = 0;
        }
        return kTrue;
    }
    // A current track that is still running is left alone; a new idle is chosen only once it has
    // finished.
    if (!player || !player->IsTrackFinished(KinAnimController::kTrackCurrent))
        return kTrue;
    u32 id = 0;
    if (const s64 loaded = ChooseIdle(c, &id); loaded != kTrue)
        return loaded;
    // The id is copied into the controller because SetMainAnim is given a pointer, which must not
    // refer to the local variable.
    c.mainRecord = id;
    c.SetMainAnim(&c.mainRecord);
    ELog("Setting animation: idle track %d, id: %0X, line %d\n", s32(KinAnimController::kTrackBase), id, __LINE__);
    if (EAnimTrack* track = player->StartTrack(KinAnimController::kTrackBase, id)) {
        player->SetTrackSpeed(track, c.speed);
        track->playback.endMode = 0;
    }
    return kTrue;
}

s64 CarryOverlay(KinAnimController& c, StackFrame* frame, const AnimateOperands& op, s32 stopIndex, f32 blend)
{
    EAnimPlayer* player = c.GetPlayer();
    if (stopIndex == 0) {
        if (player && player->IsTrackActive(kTrackCarry)) {
            ELog("Stopping animation: carry track %d, line %d\n", s32(kTrackCarry), __LINE__);
            player->BlendTrackByMask(kTrackCarry, 0.0f, blend, kBlendStep);
        }
        // A stop with the overlay flag set exchanges it for the stopped flag and leaves the chosen
        // flag as it is; without the overlay flag, only the chosen flag is cleared.
        if (c.flags & kFlagCarryOverlay)
            c.flags = (c.flags & ~kFlagCarryOverlay) | kFlagCarryStopped;
        else
            c.flags &= ~kFlagCarryChosen;
        return kTrue;
    }
    u32 id = 0;
    // Nothing on the carry track changes until the animation is loaded, so a yield leaves the old
    // overlay in place.
    if (const s64 ready = ResolveAndLoad(c, frame, op, &id); ready != kTrue)
        return ready;
    ELog("Setting animation: carry track %d, id: %0X, line %d\n", s32(kTrackCarry), id, __LINE__);
    if (EAnimTrack* track = player ? player->StartTrack(kTrackCarry, id) : nullptr) {
        // The track starts almost weightless at 0.0001 and rises to 1 over the given blend: 0 for
        // kModeCarry, 0.6 for kModeCarryBlended.
        player->SetTrackWeight(track, true, kFadedWeight);
        player->BlendTrackTo(track, 1.0f, blend, kBlendStep);
        // The bone weights restrict the overlay to the carry bones, so that the main animation
        // keeps the rest of the body; the two-arm carry has a mask of its own.
        player->SetTrackBoneWeights(track, id == kTwoArmCarryAnim ? kinpose::gBoneMasks.twoArmCarry
                                                                  : kinpose::gBoneMasks.carry);
        // Playing backwards needs both the negative speed and a start at fraction 1, the end; from
        // fraction 0 there would be nothing left to play.
        if (op.flags & kFlagBackwards) {
            player->SetTrackSpeed(track, -c.speed);
            player->SetTrackFraction(track, true, 1.0f);
        } else {
            player->SetTrackSpeed(track, c.speed);
        }
    }
    c.flags = (c.flags & ~kFlagCarryOverlay) | kFlagCarryChosen;
    return kTrue;
}

s64 FxOverlay(KinAnimController& c, StackFrame* frame, const AnimateOperands& op, s32 stopIndex)
{
    EAnimPlayer* player = c.GetPlayer();
    if (stopIndex == 0) {
        if (player && player->IsTrackActive(kTrackFx)) {
            // Stopping sets the weight to 0 at once, without a blend, and leaves the track itself
            // to whoever handles kFlagFxStop.
            player->SetTrackWeightByMask(kTrackFx, false, 0.0f);
            c.flags |= kFlagFxStop;
        }
        c.fxAnim = nullptr;
        return kTrue;
    }
    u32 id = 0;
    if (const s64 ready = ResolveAndLoad(c, frame, op, &id); ready != kTrue)
        return ready;
    // An effect still registered when another starts raises the stop flag for the old one, before
    // fxAnim is pointed at the new one.
    if (c.fxAnim)
        c.flags |= kFlagFxStop;
    ELog("Setting animation: fx track %d, id: %0X, line %d\n", s32(kTrackFx), id, __LINE__);
    if (EAnimTrack* track = player ? player->StartTrack(kTrackFx, id, 0) : nullptr) {
        player->SetTrackWeight(track, true, 1.0f);
        player->SetTrackBoneWeights(track, kinpose::gBoneMasks.effect);
        if (op.flags & kFlagBackwards) {
            c.flags |= KinAnimController::kFlagFxBackwards;
            player->SetTrackSpeed(track, -c.speed);
            player->SetTrackFraction(track, true, 1.0f);
        } else {
            c.flags &= ~KinAnimController::kFlagFxBackwards;
            player->SetTrackSpeed(track, c.speed);
        }
    }
    // As with the main animation, the id lives in the controller so that the pointer given to
    // SetFxAnim stays valid after this call.
    c.fxRecord = id;
    c.SetFxAnim(&c.fxRecord);
    return kTrue;
}

// The value-event loop of a running main animation: one queued value a call.
s64 PumpMainEvents(KinAnimController& c, StackFrame* frame, const AnimateOperands& op)
{
    const bool backwards = (c.flags & KinAnimController::kFlagMainBackwards) != 0;
    const s32 expected = op.events;
    s32& returned = c.saved.eventsReturned;
    u32 value = 0;
    if (!c.PopEventValue(&value)) {
        // FinishMainAnimation may itself queue the last event values. It then answers false, this
        // call yields, and the next calls pop those values before the end is reported.
        if (!FinishMainAnimation(c))
            return kYield;
        // Every expected value has been delivered, so the primitive is over: the progress mark is
        // cleared, which lets the next Animate call start a new animation, and the carry overlay
        // gets its weight back.
        if (returned >= expected) {
            c.saved.animateInProgress = 0;
            RestoreCarry(c);
            SetObjectAnimating(c, 0);
            return kTrue;
        }
        // The animation ended short of its values: the missing ones are handed back in order.
        const s32 v = backwards ? expected - returned - 1 : returned;
        // Each call hands back one missing value. With 3 expected and 1 returned, forwards gives 1
        // and then 2; backwards gives 3 - 1 - 1 = 1 and then 0.
        const s64 stored = Store(c, frame, op, v);
        // The count moves only when the value was stored, so a failed store does not use up its
        // place in the sequence.
        if (stored == kFalse)
            ++returned;
        return stored;
    }
    const s32 v = s32(value);
    // Values from 100 up and negative ones stand outside the sequence: they are delivered as they
    // come and not counted in eventsReturned.
    if (v >= 100 || v < 0)
        return Store(c, frame, op, v);
    // Sequence values must arrive in order, 0 upwards or, backwards, expected - 1 downwards. With
    // 2 expected and 2 already returned, next would be 2, which is out of range and becomes -1, so
    // further values are dropped.
    s32 next = backwards ? expected - returned - 1 : returned;
    if (next < 0 || next >= expected)
        next = -1;
    if (next == -1 || v != next)
        return kYield;   // out of sequence: the value is dropped
    const s64 stored = Store(c, frame, op, v);
    if (stored == kFalse)
        ++returned;
    return stored;
}

s64 MainAnimation(KinAnimController& c, StackFrame* frame, const AnimateOperands& op, s32 mode, s32 stopIndex)
{
    EAnimPlayer* player = c.GetPlayer();
    // Index 0 stops the run whatever its state: queued values are discarded, the object's
    // animating field is cleared and a faded carry comes back.
    if (stopIndex == 0) {
        c.saved.animateInProgress = 0;
        ClearMainState(c, true);
        SetObjectAnimating(c, 0);
        RestoreCarry(c);
        return kTrue;
    }
    // Only the first call of a run gets in here. Later calls find animateInProgress set and go
    // straight to the event pump, so their operands must still describe the same animation.
    if (c.saved.animateInProgress == 0) {
        u32 id = 0;
        if (mode == kModeIdleStyle) {
            const s64 chosen = ChooseByIdleStyle(c, &id);
            if (chosen != kTrue)
                return chosen;
        } else {
            if (const s64 ready = ResolveAndLoad(c, frame, op, &id); ready != kTrue)
                return ready;
        }
        // The partner is tested only after the load is done and before anything is started, so a
        // refusal or a wait leaves the current animation untouched.
        if (op.partner != 0) {
            const s64 partner = PartnerResult(c, op.partner);
            if (partner != kTrue)
                return partner;
        }
        // Not fresh means the same animation is being picked up after an interruption, and its
        // count of returned events must survive. This has to be worked out before
        // StartMainAnimation, which clears both resume fields.
        const bool fresh = !(c.saved.resumePending != 0 && c.saved.resumeAnimId == id);
        ClearMainState(c, fresh);
        const bool backwards = (op.flags & kFlagBackwards) != 0;
        bool started;
        if (mode == kModeIdleStyle) {
            c.flags &= ~kFlagIdleInterruptible;
            started = StartMainAnimation(c, id, backwards, kTrackMainIdle);
        } else {
            started = StartMainAnimation(c, id, backwards, kTrackMain);
        }
        // animateInProgress is still 0 here, so the next call goes through the whole start again.
        if (!started)
            return kYield;
        if (mode == kModeIdleStyle)
            idles::MaybeStartGesture(c);
        // The carry track fades out over twice the main blend-in, for example 0.6 when the main
        // animation blends in over 0.3. The flag is what later lets RestoreCarry undo it.
        if (mode == kModeMainCarryFaded) {
            c.flags |= kFlagCarryCrossFade;
            player->BlendTrackByMask(kTrackCarry, kFadedWeight, 2.0f * c.lastBlendIn, kBlendStep);
        }
        // Set only after a successful start; from now on the run ends through the pump or a stop.
        c.saved.animateInProgress = 1;
        if (fresh)
            c.saved.eventsReturned = 0;
    }
    return PumpMainEvents(c, frame, op);
}

} // namespace

// Modes of 9 and above are played as ordinary main animations: sub-mode 6 decodes to 9 and so
// becomes kModeMain.
s32 Effective(s32 mode) { return mode >= 9 ? s32(kModeMain) : mode; }

u32 FindInTables(s32 table, s32 index, WorldObjectImpl* treeObject)
{
    // Asked without an object, the tables answer 0 for a miss and report nothing: the primitive reports it.
    u32 id = 0;
    switch (table) {
    case 0: AnimationIdTable::FindInTypeTable(treeObject, index, &id); break;
    case 1: AnimationIdTable::FindGlob(nullptr, index, &id); break;
    case 2: AnimationIdTable::FindPers(nullptr, index, &id); break;
    case 3: AnimationIdTable::FindMisc(nullptr, index, &id); break;
    default: break;
    }
    return id;
}

// Null brings back the built-in lookup, so gTableLookup can be called without a test.
void SetTableLookup(TableLookup lookup) { gTableLookup = lookup ? lookup : &FindInTables; }

void SetPartnerTest(PartnerTest test) { gPartnerTest = test; }
void SetPrepareEvents(PrepareEvents prepare) { gPrepareEvents = prepare; }

s64 BeginAsyncLoad(KinAnimController& c, u32 id)
{
    // An id of 0, or an animation set that is not initialised, answers kTrue: there is nothing to
    // wait for, and yielding would hold the caller up forever.
    if (id == 0 || !gAnimationSet.IsInitialised() || gAnimationSet.IsLoaded(id))
        return kTrue;
    ELog("Async load started: %08X\n", id);
    if (gPrepareEvents)
        gPrepareEvents(id);
    // The load is tied to pendingLoadId, which Animate and IdleAnimate check first, so they yield
    // until it completes and then run again from the top.
    KinAnimLoads::Begin(id, &c.pendingLoadId);
    return kYield;
}

void ClearMainState(KinAnimController& c, bool fresh)
{
    // When resuming, the events are left alone, because StartMainAnimation works out the starting
    // position from events.mainCursor.
    if (fresh)
        c.events.StartMain();
    c.mainAnim = nullptr;
    c.flags &= ~KinAnimController::kFlagMainBackwards;
    // Values still queued belong to the previous animation and would be taken for the new one's.
    c.eventValues.clear();
}

// Starts an animation on the track chosen by `mask`, from its beginning, its end when backwards,
// or the point where it was interrupted. It registers the id as the main animation, consumes the
// resume fields and sets speed, position and direction flag. False means that there is no player
// or it has no tracks; nothing has been changed then, and callers yield to try again.
bool StartMainAnimation(KinAnimController& c, u32 id, bool backwards, u32 mask)
{
    EAnimPlayer* player = c.GetPlayer();
    if (!player || player->GetTrackCount() == 0)
        return false;
    c.flags |= KinAnimController::kFlagNewMain;
    ELog("Starting skill: %08X\n", id);

    KinAnimSaveState& saved = c.saved;
    // Kept in a local because the resume fields are cleared before the function ends.
    const bool resuming = saved.resumePending != 0 && saved.resumeAnimId == id;
    EResource* held = nullptr;
    // Resuming takes a reference to the resource for as long as its duration is being read; it is
    // released below once the fraction is known.
    if (resuming)
        gAnimationSet.LookupAndRef(id, &held);
    const ERAnim* anim = EStorableCast<ERAnim>(resuming ? held : gAnimationSet.FindById(id));
    const s32 length = anim ? s32(anim->duration) : 0;

    c.mainRecord = id;
    c.mainAnim = &c.mainRecord;
    f32 fraction = 0.0f;
    if (resuming) {
        if (length > 0) {
            // A cursor at 15 of 30 resumes at 0.5. The clamp matters because FinishMainAnimation
            // leaves the cursor at length + 1, which would give a fraction just above 1.
            fraction = f32(c.events.mainCursor) / f32(length);
            fraction = fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction;
        }
    } else {
        c.events.StartMain();
    }
    if (held)
        held->Release();
    // Cleared so that a later start of the same animation begins afresh instead of resuming again.
    saved.resumeAnimId = 0;
    saved.resumePending = 0;

    ELog("Setting animation: skill track %d, id: %0X, line %d\n", 16, id, __LINE__);
    saved.runningMainAnimId = id;

    // Looked up before the new track starts, so that it describes the animation being left: out of
    // an interruptible loop the blend is 0.3, otherwise the player's default.
    const EAnimTrack* current = player->GetTrack(KinAnimController::kTrackCurrent);
    const bool interruptible = current && (current->mask & (kTrackFlagOne | kTrackFlagInterruptible)) != 0;
    const f32 blend = interruptible ? kInterruptibleBlend : -1.0f;
    // Stores the blend really used, not the -1 mark, since MainAnimation doubles it for the carry
    // fade.
    c.lastBlendIn = BlendOrDefault(blend);
    EAnimTrack* track = player->StartTrack(mask, id, -1, nullptr, blend);
    // A track that came up inactive is given its start weight, or full weight when the start
    // weight is not positive.
    if (track && !track->IsActive() && track->anim)
        player->SetTrackWeight(track, true, track->playback.startWeight > 0.0f ? track->playback.startWeight : 1.0f);
    if (!backwards) {
        player->SetTrackSpeed(track, c.speed);
        player->SetTrackFraction(track, true, fraction);
        c.flags &= ~KinAnimController::kFlagMainBackwards;
    } else {
        player->SetTrackSpeed(track, -c.speed);
        // A backwards run begins at the end even when resuming; the fraction worked out above is
        // used only forwards.
        player->SetTrackFraction(track, true, 1.0f);
        c.flags |= KinAnimController::kFlagMainBackwards;
    }
    Person* person = PersonOf(c);
    if (person)
        c.facing = KinAnimControllerBase::GetFacingAngle(person->GetObjectData(ObjectData::kFieldDirection) & 7);
    return true;
}

// Tells whether the main animation is over and all its event values have been taken. On the first
// call after the end it fires the events not yet passed, which can fill the queue; it answers true
// only once that queue is empty, so callers keep asking.
bool FinishMainAnimation(KinAnimController& c)
{
    if (!c.mainAnim)
        return false;
    EAnimPlayer* player = c.GetPlayer();
    const EAnimTrack* main = player ? player->GetTrack(kTrackMainEither) : nullptr;
    // A main track that is gone (taken by another animation) counts as run out.
    bool finished = !main || main->finished != 0;
    // A selected person does not wait for an interruptible loop to run out: as soon as
    // CountActions(false) is above 0, the loop counts as finished.
    if (!finished && c.IsSelected()) {
        const EAnimTrack* current = player->GetTrack(KinAnimController::kTrackCurrent);
        Person* person = PersonOf(c);
        finished = current && (current->mask & kTrackFlagInterruptible) && person &&
                   person->CountActions(false) > 0;
    }
    if (!finished)
        return false;
    // When the track is gone, the duration comes from the animation set by the registered id; if
    // that fails too, the length is 0.
    const ERAnim* anim = main && main->anim ? main->anim : EStorableCast<ERAnim>(gAnimationSet.FindById(*c.mainAnim));
    const s32 length = anim ? s32(anim->duration) : 0;
    // The window runs from the cursor to the last position inclusive: cursor 21 and length 30 give
    // 30 - 21 + 1 = 10 positions. Moving the cursor to length + 1 keeps later calls from firing
    // the same events again.
    if (c.events.mainCursor <= length) {
        c.FireMainWindow({c.events.mainCursor, length - c.events.mainCursor + 1,
                          (c.flags & KinAnimController::kFlagMainBackwards) != 0});
        c.events.mainCursor = length + 1;
    }
    c.saved.runningMainAnimId = 0;
    return c.eventValues.empty();
}

// Returns kYield to be called again with the same words, kTrue when done, kFalse when an event
// value was stored or a preload is still under way, and kError when the index or a store fails.
s64 Animate(KinAnimController& c, StackFrame* frame, const s16* words)
{
    // A load begun by an earlier call must complete before anything else, since the same words are
    // then resolved again and find the animation loaded.
    if (!InstanceReady(c) || !KinAnimLoads::Complete(&c.pendingLoadId))
        return kYield;
    const AnimateOperands op = AnimateOperands::From(words);
    const s32 mode = Effective(op.Mode());

    // Preloading touches no track, so it is handled before the busy test and works while the
    // instance is being rebuilt.
    if (op.flags & kFlagPreload) {
        u32 id = 0;
        // A missing animation lets the tree go on: it is not reported as a tree error either.
        if (Resolve(c, frame, op, kFlagArgumentIndex, &id, true) != kTrue)
            return kTrue;
        if (id == 0 || gAnimationSet.IsLoaded(id))
            return kTrue;
        if (gPrepareEvents)
            gPrepareEvents(id);
        gAnimationSet.Preload(id);
        // A preload does not yield: the tree learns through kFalse that the animation is not there
        // yet and goes on.
        return gAnimationSet.IsLoaded(id) ? kTrue : kFalse;
    }
    if (InstanceBusy(c))
        return kYield;

    c.flags &= ~kFlagGesturesOff;
    s32 stopIndex = op.index;
    // Index 0 means stop in the modes that play something. With the argument flag the decision is
    // taken from argument 0, and a missing frame or argument counts as 0, so it stops.
    if (op.flags & kFlagArgumentIndex)
        stopIndex = frame && frame->GetArgumentCount() > 0 ? frame->GetArguments()[0] : 0;
    c.instance->SetVisible(true);

    switch (mode) {
    case kModeIdle: return StopOrStartIdle(c, stopIndex);
    case kModeCarry: return CarryOverlay(c, frame, op, stopIndex, 0.0f);
    case kModeCarryBlended: return CarryOverlay(c, frame, op, stopIndex, kCarryBlend);
    case kModeFx: return FxOverlay(c, frame, op, stopIndex);
    case kModeObjectA:
    case kModeObjectB: return kTrue;   // the person hands these to the object animation
    // The main, carry-faded and idle-style modes all end up here, as do the modes Effective maps
    // to kModeMain.
    default: return MainAnimation(c, frame, op, mode, stopIndex);
    }
}

s64 IdleAnimate(KinAnimController& c, StackFrame* frame, const s16* words)
{
    if (!InstanceReady(c) || !KinAnimLoads::Complete(&c.pendingLoadId))
        return kYield;
    const AnimateOperands op = AnimateOperands::From(words);
    EAnimPlayer* player = c.GetPlayer();

    // A plain index of 0 starts nothing: it re-marks the current track as an interruptible main
    // loop, which lets FinishMainAnimation end it early for a selected person.
    if (op.index == 0 && !(op.flags & (kIdleFlagArgumentIndex | kIdleFlagKeepCurrent))) {
        if (EAnimTrack* current = player ? player->GetTrack(KinAnimController::kTrackCurrent) : nullptr)
            current->mask = (current->mask & ~EAnimTrack::kLowMask) | kTrackFlagInterruptible | EAnimTrack::kMain;
        c.flags |= kFlagIdleInterruptible;
        return kTrue;
    }
    c.flags &= ~kFlagIdleInterruptible;
    u32 id = 0;
    s64 result;
    if (!(op.flags & kIdleFlagKeepCurrent)) {
        result = Resolve(c, frame, op, kIdleFlagArgumentIndex, &id);
        if (result != kTrue)
            return result;
        // The requested animation is already the current one; starting it again would make it jump
        // back to its beginning.
        if (player && player->GetTrackAnimId(KinAnimController::kTrackCurrent) == id && id != 0)
            return kTrue;
        result = BeginAsyncLoad(c, id);
    } else {
        // Keep-current leaves a running animation alone, and only when it has finished does the
        // idle style choose the next one.
        if (player && !player->IsTrackFinished(KinAnimController::kTrackCurrent))
            return kTrue;
        result = ChooseByIdleStyle(c, &id);
    }
    if (op.local > 0)
        result = PartnerResult(c, op.local);
    if (result != kTrue)
        return result;

    const bool fresh = !(c.saved.resumePending != 0 && c.saved.resumeAnimId == id);
    ClearMainState(c, true);
    if (!StartMainAnimation(c, id, (op.flags & kIdleFlagBackwards) != 0, kTrackMainIdle))
        return kYield;
    // For idles the event operand is no event count: the value 2 asks for end mode 0, the one
    // StopOrStartIdle gives its idle track.
    if (op.events == kIdleLoops)
        if (EAnimTrack* track = player->GetTrack(kTrackMainIdle))
            track->playback.endMode = 0;
    if (fresh)
        c.saved.eventsReturned = 0;

    Person* person = PersonOf(c);
    const s32 style = person ? person->GetPersonData(kPersonDataIdleStyle) : 0;
    // Gestures go only with styles 0 and 3, the ones whose idle is picked by the idle logic.
    // Otherwise a running gesture is faded out and the flag keeps gestures off until an Animate
    // call, or an IdleAnimate call that allows them, clears it.
    if ((op.flags & kIdleFlagGestures) && (style == 0 || style == 3)) {
        c.flags &= ~kFlagGesturesOff;
        idles::MaybeStartGesture(c);
    } else {
        idles::FadeGesture(c);
        c.flags |= kFlagGesturesOff;
    }
    return kTrue;
}

} // namespace animate

// Splits four 16-bit words, the first whole and the others into high and low bytes: 0x0305 in
// words[1] gives local 3 and sub-mode 5. `words` must hold all four.
AnimateOperands AnimateOperands::From(const s16* words)
{
    AnimateOperands op;
    // The cast to u16 comes before the shift so that a negative word does not drag its sign bits
    // along.
    auto high = [](s16 w) { return u8(u16(w) >> 8); };
    auto low = [](s16 w) { return u8(u16(w) & 0xFF); };
    op.index = words[0];
    op.local = high(words[1]);
    op.subMode = low(words[1]);
    op.table = high(words[2]);
    op.flags = low(words[2]);
    // The event count and the partner are signed bytes: 0xFF reads as -1, not 255.
    op.events = s8(high(words[3]));
    op.partner = s8(low(words[3]));
    return op;
}

s32 AnimateOperands::Mode() const
{
    // A sub-mode outranks the mode flags and maps to 4 and up (1 gives 4); without one, the two
    // flags form a number from 0 to 3.
    if (subMode != 0)
        return s32(subMode) + 3;
    return ((flags & animate::kFlagModeOne) ? 1 : 0) | ((flags & animate::kFlagModeTwo) ? 2 : 0);
}

void InstallAnimatePrimitives(bool on)
{
    // Switching off passes the default-built handlers on, and the three installers below follow
    // the same switch, so that the primitives and their helpers are installed or removed together.
    KinAnimController::AnimateHandlers handlers;
    if (on) {
        handlers.animate = &animate::Animate;
        handlers.idleAnimate = &animate::IdleAnimate;
    }
    KinAnimController::SetAnimateHandlers(handlers);
    InstallCarryAttention(on);
    InstallIdles(on);
    InstallRouteWalking(on);
}
