// Idles, fidgets and desperate idles of a person (see animation/idles.h).
#include "animation/idles.h"

#include "anim/e_animplayer.h"
#include "animation/postures.h"
#include "e_system.h"
#include "foundation/random.h"
#include "kin/kinanimcontroller.h"
#include "resource/e_resourcesets.h"
#include "simulator/objectdata/idtables.h"
#include "simulator/people/person.h"
#include "simulator/people/personkin.h"
#include "text/e_log.h"

namespace idles {
namespace {

u32 FindForPerson(const Person* person, s32 entry)
{
    u32 id = 0;
    AnimationIdTable::FindForPerson(person, entry, &id);
    return id;
}

// Never null, since SetEntryLookup puts the table look-up back when given null; EntryId calls it
// unchecked.
EntryLookup gEntryLookup = &FindForPerson;

constexpr s32 kPersonDataIdleStyle = 0;

// Id 0 stands for no animation and is never resident.
bool IsResident(u32 id) { return id != 0 && gAnimationSet.IsInitialised() && gAnimationSet.IsLoaded(id); }

// Asks for the animation without waiting; the reference the request takes is the controller's.
void Request(u32 id)
{
    // Each call must be matched by one Drop. The loading flags on the controller record that such
    // a reference is outstanding.
    if (id != 0 && gAnimationSet.IsInitialised())
        gAnimationSet.GetAsync(id, nullptr, 0);
}

// Gives back a request's reference: a resident animation loses one, a queued load is taken back.
void Drop(u32 id)
{
    if (id != 0 && gAnimationSet.IsInitialised())
        gAnimationSet.ReleaseById(id);
}

// The motives that have a desperate idle of their own. Motive 0, meaning none, fails the test, so
// DesperateId gives 0 instead of falling to the default entry.
bool IsSixMotive(u8 motive)
{
    return motive == 5 || motive == 7 || motive == 8 || motive == 9 || motive == 14 || motive == 15;
}

// The desperate idle's id for the controller's desperate motive, 0 for none.
u32 DesperateId(const KinAnimController& c)
{
    return IsSixMotive(c.desperateMotive) ? EntryId(c, DesperateEntry(c.desperateMotive)) : 0;
}

// An idle loop on the base track (or, for the held loop, the main track 0x20): the events of its animation
// are pumped from its start, and it loops at the controller's speed.
void StartIdleTrack(KinAnimController& c, u32 mask, u32 id, f32 blend, s32 line)
{
    EAnimPlayer* player = c.GetPlayer();
    if (!player || id == 0)
        return;
    if (!IsResident(id)) {
        // Asked for now; the loop, still finished, chooses again on a later frame.
        StartResident(*player, mask, id);
        return;
    }
    ELog("Setting animation: idle track %d, id: %0X, line %d\n", s32(mask), id, line);
    // The id is kept in the controller, not in a local, because SetMainAnim receives its address
    // and a record on the stack would end with this call.
    c.mainRecord = id;
    c.SetMainAnim(&c.mainRecord);
    // The speed and end mode are set on the track just started, so they are skipped when none
    // started.
    if (EAnimTrack* track = StartResident(*player, mask, id, -1, blend)) {
        player->SetTrackSpeed(track, c.speed);
        track->playback.endMode = 0;
    }
}

// A desperate idle that was loading has arrived: the flag says ready, and the request's reference goes.
bool DesperateArrived(KinAnimController& c, u32* id)
{
    *id = DesperateId(c);
    if (!IsResident(*id))
        return false;
    // Ready also makes DesperateMotive return 0, so the next choice of a loop releases this idle
    // and goes back to the plain one before another desperate idle can follow. The reference is
    // still held here; both callers drop it themselves.
    c.flags = (c.flags & ~kFlagDesperateLoading) | kFlagDesperateReady;
    return true;
}

} // namespace

Person* OwnerPerson(const KinAnimController& c) { return c.owner ? dynamic_cast<Person*>(c.owner) : nullptr; }

EAnimTrack* StartResident(EAnimPlayer& player, u32 mask, u32 id, s32 mode, f32 blend)
{
    if (id == 0 || !gAnimationSet.IsInitialised())
        return nullptr;
    if (!gAnimationSet.IsLoaded(id)) {
        // The caller gets null now and has to call again later; nothing here starts the animation
        // when the load completes.
        gAnimationSet.Preload(id);
        return nullptr;
    }
    EAnimTrack* track = player.StartTrack(mask, id, mode, nullptr, blend);
    // A track that came back without an animation is reported as not started.
    return track && track->anim ? track : nullptr;
}

void SetEntryLookup(EntryLookup lookup) { gEntryLookup = lookup ? lookup : &FindForPerson; }

u32 EntryId(const KinAnimController& c, s32 entry) { return gEntryLookup(OwnerPerson(c), entry); }

u8 DesperateMotive(const KinAnimController& c)
{
    Person* person = OwnerPerson(c);
    if (!person || person->IsCarryingKind35To37() || (c.flags & kFlagDesperateReady))
        return 0;
    // The order settles ties, because only a strictly lower value replaces the choice. Motives 5
    // and 9 both at -80 give 5; with motive 7 at -90 the result is 7.
    static constexpr u8 kOrder[] = {5, 9, 7, 8, 14, 15};
    u8 chosen = kOrder[0];
    f32 lowest = person->GetMotive(chosen);
    for (u8 motive : kOrder) {
        const f32 value = person->GetMotive(motive);
        if (value < lowest) {
            lowest = value;
            chosen = motive;
        }
    }
    // Exactly -75 is not yet desperate.
    return lowest < kDesperateBelow ? chosen : 0;
}

s32 DesperateEntry(u8 motive)
{
    switch (motive) {
    case 5: return 60;
    case 7: return 62;
    case 8: return 63;
    case 9: return 58;
    case 14: return 64;
    case 15: return 61;
    default: return kEntryDesperate;
    }
}

// Changes the controller as well as choosing: it counts loops, takes and drops references and sets
// desperateMotive, so it should be called once per loop started, not merely to look.
s32 ChooseIdleEntry(KinAnimController& c)
{
    const u8 motive = DesperateMotive(c);
    if (motive != 0) {
        ReleaseFidget(c);
        // Must come before the new motive is stored: the release works out which animation to drop
        // from the old desperateMotive.
        if (c.desperateMotive != 0 && c.desperateMotive != motive)
            ReleaseDesperateIdle(c);
        c.desperateMotive = motive;
        // UpdateIdle needs this only to be nonzero; the animation itself comes from
        // PrepareDesperateIdle through desperateMotive.
        return DesperateEntry(motive);
    }
    ReleaseDesperateIdle(c);
    c.flags &= ~kFlagFidgetReady;
    EAnimPlayer* player = c.GetPlayer();
    const EAnimTrack* current = player ? player->GetTrack(KinAnimController::kTrackCurrent) : nullptr;
    // The current track is not an idle loop, so this is the first loop of a new idle spell: the
    // count starts again from 0.
    if (!current || (current->mask & kTrackIdleLoop) == 0) {
        ReleaseFidget(c);
        return kEntryIdle;
    }
    if (c.fidgetKey == 0) {
        // Counted calls see 0, 1, 2 and 3 and just add one; the next sees 4 and draws a fidget.
        // That call still returns the plain idle, and the fidget is handed out on a later call at
        // the earliest.
        if (c.idleLoops >= kLoopsBeforeFidget) {
            // Gives 0, 1 or 2, almost evenly: of the 256 byte values, 86 give 0 and 85 each give 1
            // and 2.
            const u32 r = (Random::Next() & 0xFF) % 3;
            Person* person = OwnerPerson(c);
            const bool male = person && person->IsMale();
            s32 entry = kEntryFidgetC;
            if (r == 1)
                entry = kEntryFidgetB;
            else if (r == 0)
                entry = male && IsCarrying(c) ? kEntryFidgetB : kEntryFidgetA;
            c.fidgetKey = u8(entry);
            const u32 id = EntryId(c, entry);
            if (id != 0 && !IsResident(id)) {
                Request(id);
                c.flags |= kFlagFidgetLoading;
            }
        }
        ++c.idleLoops;
        return kEntryIdle;
    }
    const u32 id = EntryId(c, c.fidgetKey);
    if (IsResident(id)) {
        // Only a fidget that had to be requested holds a reference; one already resident when
        // drawn has none to give back.
        if (c.flags & kFlagFidgetLoading)
            Drop(id);
        const s32 entry = c.fidgetKey;
        c.fidgetKey = 0;
        c.idleLoops = 0;
        c.flags = (c.flags & ~kFlagFidgetLoading) | kFlagFidgetReady;
        return entry;
    }
    // The fidget was resident when drawn but has left memory since, so it is requested now.
    if (!(c.flags & kFlagFidgetLoading) && id != 0) {
        Request(id);
        c.flags |= kFlagFidgetLoading;
    }
    ++c.idleLoops;
    return kEntryIdle;
}

u32 PrepareDesperateIdle(KinAnimController& c)
{
    const u32 id = DesperateId(c);
    if (id == 0)
        return 0;
    // While a load is pending, repeated calls do not request again, which keeps it to one
    // reference per load.
    if (!(c.flags & kFlagDesperateLoading)) {
        if (IsResident(id)) {
            c.flags |= kFlagDesperateReady;
        } else {
            Request(id);
            c.flags |= kFlagDesperateLoading;
        }
    }
    return id;
}

void ReleaseDesperateIdle(KinAnimController& c)
{
    if (c.flags & kFlagDesperateLoading) {
        // The id is derived from desperateMotive, so the drop has to precede clearing that field.
        // A ready idle holds no reference and only loses its flag.
        Drop(DesperateId(c));
        c.flags &= ~kFlagDesperateLoading;
    }
    c.desperateMotive = 0;
    c.flags &= ~kFlagDesperateReady;
}

void ReleaseFidget(KinAnimController& c)
{
    c.idleLoops = 0;
    if (c.flags & kFlagFidgetLoading) {
        // Needs fidgetKey, which is therefore cleared last.
        Drop(EntryId(c, c.fidgetKey));
        c.flags &= ~kFlagFidgetLoading;
    }
    c.fidgetKey = 0;
}

void ReleasePrepared(KinAnimController& c)
{
    ReleaseFidget(c);
    ReleaseDesperateIdle(c);
}

void UpdateIdle(KinAnimController& c)
{
    EAnimPlayer* player = c.GetPlayer();
    Person* person = OwnerPerson(c);
    if (c.instance)
        c.instance->SetVisible(true);
    c.flags &= ~kFlagGesturesOff;
    const s32 style = person ? person->GetPersonData(kPersonDataIdleStyle) : 0;
    if (c.idleStyleApplied == 0 || style != c.idleStyle)
        c.SetIdleStyleApplied(1);
    if (!player)
        return;
    if (player->IsTrackFinished(kTrackGesture))
        FadeGesture(c);

    c.idleStyle = style;
    const bool finished = player->IsTrackFinished(kTrackIdleLoop);
    bool restart = false;
    if (style == 3) {
        const f32 before = c.idleTimer;
        c.idleTimer += ESystem::sFrameTime;
        // True only on the frame that crosses three seconds: 2.99 plus 0.03 gives 3.02 and
        // restarts, while the next frame begins above the limit. This cuts the running loop short
        // instead of waiting for its end.
        if (before <= kStyle3Seconds && c.idleTimer > kStyle3Seconds) {
            restart = true;
            FadeGesture(c);
        }
    }

    // While a desperate idle loads, no other loop is chosen. When it arrives it starts at once,
    // without waiting for the current loop to finish.
    if (c.flags & kFlagDesperateLoading) {
        u32 id = 0;
        if (DesperateArrived(c, &id)) {
            StartIdleTrack(c, kTrackBase, id, -1.0f, __LINE__);
            // The request's reference goes only after the track has been started.
            Drop(id);
        }
        return;
    }
    if (!finished && !restart)
        return;

    s32 entry = 0;
    switch (style) {
    case 1: entry = kEntryStyle1; break;
    case 2: entry = kEntryStyle2; break;
    case 0:
        entry = ChooseIdleEntry(c);
        MaybeStartGesture(c);
        break;
    case 3:
        if (c.idleTimer <= kStyle3Seconds) {
            entry = ChooseIdleEntry(c);
            MaybeStartGesture(c);
        } else {
            entry = kEntryStyle3Late;
        }
        break;
    default: break;
    }
    // Style 3 keeps its timer across loops; the others clear it, so a later change to style 3
    // counts from zero.
    if (style >= 0 && style <= 2)
        c.idleTimer = 0.0f;
    if (entry == 0)
        return;
    if (c.desperateMotive != 0) {
        const u32 id = PrepareDesperateIdle(c);
        // Still loading: the block above takes over on the following frames.
        if (c.flags & kFlagDesperateLoading)
            return;
        StartIdleTrack(c, kTrackBase, id, -1.0f, __LINE__);
        return;
    }
    StartIdleTrack(c, kTrackBase, EntryId(c, entry), -1.0f, __LINE__);
}

void UpdateHeldLoop(KinAnimController& c)
{
    EAnimPlayer* player = c.GetPlayer();
    if (c.instance)
        c.instance->SetVisible(true);
    if (player && player->IsTrackFinished(kTrackGesture))
        FadeGesture(c);
    MaybeStartGesture(c);
    // Loops are not chosen here. The only change is to swap in a desperate idle whose load was
    // pending, and not while the interruptible flag is set.
    if (!(c.flags & kFlagDesperateLoading) || (c.flags & kFlagIdleInterruptible))
        return;
    u32 id = 0;
    if (!DesperateArrived(c, &id))
        return;
    Drop(id);
    StartIdleTrack(c, kTrackMainIdle, id, -1.0f, __LINE__);
}

s64 StartIdle(KinAnimController& c)
{
    const s32 entry = ChooseIdleEntry(c);
    // Asked again because ChooseIdleEntry may have cleared the ready flag, which had forced the
    // motive to 0. In that case the critical motive shows up only now and replaces the entry
    // chosen above.
    const u8 motive = DesperateMotive(c);
    if (c.desperateMotive != 0 && c.desperateMotive != motive)
        ReleaseDesperateIdle(c);
    c.desperateMotive = motive;
    u32 id = 0;
    if (motive != 0) {
        ReleaseFidget(c);
        id = PrepareDesperateIdle(c);
        // Nothing starts yet; the loading flag stays set and UpdateIdle or UpdateHeldLoop starts
        // the idle once it has arrived.
        if (c.flags & kFlagDesperateLoading)
            return 0;
    } else {
        id = EntryId(c, entry);
    }
    if (id == 0 || !c.GetPlayer())
        return 0;
    StartIdleTrack(c, kTrackBase, id, kStartIdleBlend, __LINE__);
    MaybeStartGesture(c);
    return 1;
}

} // namespace idles

void InstallIdles(bool on)
{
    // Left at its defaults when switching off, so setting it replaces the idle hooks; the posture
    // handlers below work the same way.
    KinAnimController::IdleHooks hooks;
    if (on) {
        hooks.carryOverlay = &idles::UpdateCarry;
        hooks.mood = &idles::UpdateMood;
        hooks.startIdle = &idles::StartIdle;
        hooks.release = &idles::ReleasePrepared;
    }
    KinAnimController::SetIdleHooks(hooks);
    // The posture update chooses the posture and runs the idle's share of it through these.
    postures::IdleHandlers handlers;
    if (on) {
        handlers.updateIdle = &idles::UpdateIdle;
        handlers.updateHeldLoop = &idles::UpdateHeldLoop;
        handlers.fadeGesture = &idles::FadeGesture;
        handlers.releaseDesperateIdle = &idles::ReleaseDesperateIdle;
        handlers.releaseFidget = &idles::ReleaseFidget;
    }
    postures::SetIdleHandlers(handlers);
}
