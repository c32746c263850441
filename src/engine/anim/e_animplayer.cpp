// The animation player's tracks: set-up, starting and stopping, weights and blends, time and the per-frame
// advance with its root motion (see e_animplayer.h). The pose half is in e_animpose.cpp.
#include "anim/e_animplayer.h"

#include <cmath>
#include <cstring>

#include "anim/e_ranim.h"
#include "data/e_rcharacter.h"
#include "graphics/e_renderer.h"
#include "io/e_storable.h"
#include "memory/e_heap.h"
#include "resource/e_resourcesets.h"
#include "text/e_log.h"
#include "threads/e_frameclock.h"

namespace {

f32 Clamp01(f32 v) { return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v); }

s32 FrameNow() { return s32(EFrameClock::sFrameCount); }

// The position bits of a track's mask word.
u32 StackPosition(const EAnimTrack* track) { return track->mask >> EAnimTrack::kStackShift; }

// The position is not masked, so it must fit the four bits. The stack has at most five places (six
// free tracks less the main one), which keeps positions within 0 to 4.
void SetStackPosition(EAnimTrack* track, u32 position)
{
    track->mask = (track->mask & ~(0xFu << EAnimTrack::kStackShift)) | (position << EAnimTrack::kStackShift);
}

} // namespace

// Copies the settings out of the shared animation resource, so that a track can change its own,
// such as the end mode or the rate, without touching other players of the same animation. The
// fourth entry of valuesJ is the blend time, apart from the three carried values.
EAnimPlayback EAnimPlayback::From(const ERAnim& anim)
{
    EAnimPlayback p;
    p.rate = anim.framesPerSecond;
    p.startWeight = anim.valueD;
    p.flags = anim.valueE;
    p.carried = anim.byteF;
    p.endMode = anim.byteG;
    p.blendKind = anim.byteH;
    for (int i = 0; i < 3; ++i)
        p.carriedValues[i] = anim.valuesJ[i];
    p.blendTime = anim.valuesJ[3];
    p.blendThreshold = anim.valueK;
    return p;
}

// The highest time a track can reach, in frames: 31 frames give 30. No animation or a single frame
// gives 0, so a caller that divides by this has to test it first.
f32 EAnimTrack::LastFrame() const
{
    if (!anim || anim->frameCount <= 1)
        return 0.0f;
    return f32(anim->frameCount - 1);
}

// ---- Set-up -------------------------------------------------------------------------------------------

EAnimPlayer::EAnimPlayer() = default;

EAnimPlayer::~EAnimPlayer()
{
    FreeAll();
}

bool EAnimPlayer::SetCharacterByName(const char* name, u32 layout, u32 flags)
{
    return SetCharacter(EResourceNameToId(name), layout, flags);
}

// Everything held for the old character goes first, so a failed call leaves the player empty and
// not on its previous character. True does not promise tracks: if their array cannot be allocated
// the counts are 0 and the selection functions answer null.
bool EAnimPlayer::SetCharacter(u32 characterId, u32 layout, u32 flags)
{
    FreeAll();
    // The animating bit is carried over from the player's own flags and the caller's value of it
    // is ignored. FreeAll leaves mFlags alone, which is what lets the bit survive a change of
    // character.
    mFlags = (flags & ~kAnimating) | (mFlags & kAnimating);
    EResource* resource = gCharacterSet.Get(characterId);
    mCharacter = EStorableCast<ERCharacter>(resource);
    if (!mCharacter) {
        // The set found a resource of another kind: the reference taken by Get is given back here,
        // because mCharacter is null and FreeAll could not release it later.
        if (resource)
            resource->Release();
        return false;
    }
    const u32 boneCount = mCharacter->bones.Count();
    if (boneCount > kMaxBones) {
        // The layering tables hold 64 bones: a bigger skeleton cannot be posed.
        ELog("EAnimPlayer: character %08X has %u bones, more than %u\n", characterId, boneCount, kMaxBones);
        mCharacter->Release();
        mCharacter = nullptr;
        return false;
    }
    mBoneCount = boneCount;
    if (boneCount) {
        for (EMatrix4*& buffer : mBuffers) {
            buffer = static_cast<EMatrix4*>(EHeap::GetMainHeap()->AllocAligned(boneCount * sizeof(EMatrix4), 16));
            if (buffer)
                for (u32 i = 0; i < boneCount; ++i)
                    EMatrix4::SetIdentity(buffer[i]);
        }
        mSamples = static_cast<EAnimSample*>(EHeap::GetMainHeap()->AllocAligned(boneCount * sizeof(EAnimSample), 16));
        if (mSamples)
            for (u32 i = 0; i < boneCount; ++i)
                EAnimSample::SetBind(mSamples[i]);
        mLocalTranslations = static_cast<EVector3*>(EHeap::GetMainHeap()->Alloc(boneCount * sizeof(EVector3)));
        mComposed = 0;
        mCurrent = mBuffers[0];
    }
    // The layout decides how many free tracks (the main track and those fading out behind it) and
    // named slot tracks there are. The default gives 6 + 8 = 14 tracks, and each must have a bit
    // of its own in the links word.
    switch (layout) {
    case 1: case 2: case 3: case 4: mFreeCount = 3; mNamedCount = 0; break;
    case 5:                         mFreeCount = 1; mNamedCount = 0; break;
    default:                        mFreeCount = 6; mNamedCount = 8; break;
    }
    mTrackCount = mFreeCount + mNamedCount;
    mTracks = new EAnimTrack[mTrackCount];
    if (!mTracks) {
        mFreeCount = mNamedCount = mTrackCount = 0;
        return true;
    }
    for (s32 i = 0; i < mTrackCount; ++i) {
        mTracks[i].index = i;
        // Each named track carries its slot bit permanently: with six free tracks, index 6 gets
        // 0x100 and index 13 gets 0x8000. StopTrack restores the same bit.
        if (i >= mFreeCount)
            mTracks[i].mask = 0x100u << (i - mFreeCount);
    }
    // The stack holds former main tracks, so it needs one place fewer than there are free tracks.
    // With a single free track there is no stack, and the code that uses it has to accept null.
    if (mFreeCount > 1) {
        mStack = new u8[mFreeCount - 1];
        if (mStack)
            std::memset(mStack, kEmptyEntry, mFreeCount - 1);
    }
    mStackCount = 0;
    return true;
}

// Returns the player to its empty state, for the destructor and before a new character. Each
// pointer, count and index is reset as its object goes, so a second call finds nothing left to
// free.
void EAnimPlayer::FreeAll()
{
    // Stopping comes before the array is deleted, because StopTrack is what releases each track's
    // animation and decoders.
    if (mTracks)
        StopAllTracks();
    // The render thread may still read last frame's matrices: it finishes before they go.
    if ((mBuffers[0] || mBuffers[1] || mFrozen) && gRenderer)
        gRenderer->Sync();
    for (EMatrix4*& buffer : mBuffers) {
        EHeap::GetMainHeap()->Free(buffer);
        buffer = nullptr;
    }
    EHeap::GetMainHeap()->Free(mFrozen);
    mFrozen = nullptr;
    mCurrent = nullptr;
    EHeap::GetMainHeap()->Free(mSamples);
    mSamples = nullptr;
    EHeap::GetMainHeap()->Free(mLocalTranslations);
    mLocalTranslations = nullptr;
    mComposed = 0;
    delete[] mTracks;
    mTracks = nullptr;
    delete[] mStack;
    mStack = nullptr;
    mStackCount = 0;
    mFreeCount = mNamedCount = mTrackCount = 0;
    if (mCharacter)
        mCharacter->Release();
    mCharacter = nullptr;
    mBoneCount = 0;
    mMain = -1;
    mLastBufferFrame = mLastPoseFrame = mLastInverseFrame = -1;
    mInverse = nullptr;
}

EAnimTrack* EAnimPlayer::GetTrackAt(s32 index) const
{
    return (mTracks && index >= 0 && index < mTrackCount) ? &mTracks[index] : nullptr;
}

s32 EAnimPlayer::GetStackEntry(s32 position) const
{
    if (!mStack || position < 0 || position >= mStackCount || mStack[position] == kEmptyEntry)
        return -1;
    return mStack[position];
}

// ---- Selection ----------------------------------------------------------------------------------------

EAnimTrack* EAnimPlayer::SlotTrack(u32 mask) const
{
    // The mask must be exactly one slot bit: mask & (mask - 1) is non-zero when several are set,
    // as in 0x300 & 0x2FF = 0x200. The search loop below depends on this, as it ends only on an
    // exact match.
    if (!mTracks || (mask & ~EAnimTrack::kSlotMask) || mask == 0 || (mask & (mask - 1)))
        return nullptr;
    s32 slot = 0;
    while ((0x100u << slot) != mask)
        ++slot;
    // With six free tracks 0x400 is slot 2 and so track 8. A layout without named tracks answers
    // null for every slot.
    return slot < mNamedCount ? &mTracks[mFreeCount + slot] : nullptr;
}

// Turns a mask into a track for all the ByMask calls. A main or low bit takes precedence over slot
// bits and means the current main track, but only if that track carries one of the requested bits;
// a low bit it was not started with answers null.
EAnimTrack* EAnimPlayer::SelectTrack(u32 mask) const
{
    if (!mTracks)
        return nullptr;
    if (mask & (EAnimTrack::kMain | EAnimTrack::kLowMask)) {
        if (mMain < 0)
            return nullptr;
        EAnimTrack* main = &mTracks[mMain];
        return (main->mask & mask) ? main : nullptr;
    }
    return SlotTrack(mask);
}

EAnimTrack* EAnimPlayer::GetTrack(u32 mask) const { return SelectTrack(mask); }

// ---- Starting and stopping ----------------------------------------------------------------------------

void EAnimPlayer::ReleaseAnim(EAnimTrack* track)
{
    // The decoders read the animation's curve bits, so they are freed while the animation is still
    // held.
    FreeTrackDecoders(track);
    if (track->anim)
        track->anim->Release();
    track->anim = nullptr;
}

// Takes the outgoing main track's weight to 0 in the way the mode asks. A blend time of -1 stands
// for the default. Modes that cut at once stop the track here, so the caller must test whether it
// is still active before stacking it.
void EAnimPlayer::FadeOldMain(EAnimTrack* track, s32 mode, u32 newId, f32 blendTime)
{
    const f32 b = blendTime == -1.0f ? kDefaultBlend : blendTime;
    switch (mode) {
    case 0: SetTrackWeight(track, true, 0.0f); break;
    case 1: BlendTrackEased(track, 0.0f, b, 0.0f, 0.0f); break;
    case 2: BlendTrackTo(track, 0.0f, b, 0.01f); break;
    case 3: BlendTrackOwn(track, 0.0f); break;
    // Mode 4 leaves the weight alone: the old track stays at its present weight behind the new
    // one.
    case 4: break;
    default:
        // The same animation is being started again, so the old copy is cut and not blended with
        // itself.
        if (track->animId == newId)
            SetTrackWeight(track, true, 0.0f);
        else if (!(track->playback.flags & EAnimPlayback::kOwnFade))
            BlendTrackTo(track, 0.0f, b, 0.01f);
        else
            BlendTrackOwn(track, 0.0f);
        break;
    }
}

// Puts a former main track at place 0, newest first. Dead entries are squeezed out, the oldest is
// stopped if the stack is still full, then the rest move down one. With two places holding tracks
// 1 and 2, pushing track 0 stops track 2 and leaves 0, 1.
void EAnimPlayer::PushOnStack(EAnimTrack* track)
{
    if (!mStack)
        return;
    const s32 places = mFreeCount - 1;
    // Entries whose track no longer plays leave; the ones below close up.
    s32 kept = 0;
    // The write index cannot pass the read index, so compacting in place is sound. The positions
    // in the moved tracks' masks are out of date afterwards, until the shift below renumbers each
    // of them.
    for (s32 i = 0; i < mStackCount; ++i) {
        const u8 entry = mStack[i];
        if (entry != kEmptyEntry && mTracks[entry].IsActive())
            mStack[kept++] = entry;
        else if (entry != kEmptyEntry)
            mTracks[entry].mask &= ~EAnimTrack::kStacked;
    }
    for (s32 i = kept; i < mStackCount; ++i)
        mStack[i] = kEmptyEntry;
    mStackCount = kept;
    // An entry that would pass the last place is stopped.
    if (mStackCount == places) {
        const u8 oldest = mStack[places - 1];
        // StopTrack also lowers mStackCount by one here. The shift below relies on that, as it
        // would otherwise write one past the last place. When the stack is full nothing was
        // squeezed out, so the stored position still matches.
        StopTrack(&mTracks[oldest]);
    }
    for (s32 i = mStackCount; i > 0; --i) {
        mStack[i] = mStack[i - 1];
        SetStackPosition(&mTracks[mStack[i]], u32(i));
    }
    mStack[0] = u8(track->index);
    SetStackPosition(track, 0);
    track->mask |= EAnimTrack::kStacked;
    ++mStackCount;
}

// Finds a free track for a new main animation and returns it stopped. An idle track is preferred;
// otherwise the one with the lowest weight is sacrificed, and if that one is stacked the entries
// older than it stop too. Null means the main track is the only free one.
EAnimTrack* EAnimPlayer::ChooseFreeTrack()
{
    EAnimTrack* best = nullptr;
    // Above the highest clamped weight of 1, so the first busy candidate is accepted even at full
    // weight. Equal weights keep the lower index.
    f32 lowest = 2.0f;
    for (s32 i = 0; i < mFreeCount; ++i) {
        EAnimTrack* t = &mTracks[i];
        if (i == mMain)
            continue;
        const bool stacked = (t->mask & EAnimTrack::kStacked) != 0;
        const bool playing = t->IsActive() && t->anim;
        if (!stacked && !playing) {
            StopTrack(t);
            return t;
        }
        if (t->weight < lowest) {
            lowest = t->weight;
            best = t;
        }
    }
    if (best)
        StopTrack(best);
    return best;
}

// Starts an animation on the main track or on a named slot. A main request retires the current
// main track, by fade, stack or overlay, and takes another free track; a slot request replaces
// what the slot held. The result may be a stopped track with no animation when the load fails, so
// callers test anim as well as the pointer.
EAnimTrack* EAnimPlayer::StartTrack(u32 mask, u32 animId, s32 mode, EAnimTrack** previous, f32 blendTime)
{
    if (previous)
        *previous = nullptr;
    if (!mTracks)
        return nullptr;
    const bool mainRequest = (mask & (EAnimTrack::kLowMask | EAnimTrack::kMain)) != 0;
    EAnimTrack* selected = mainRequest ? (mMain >= 0 ? &mTracks[mMain] : nullptr) : SlotTrack(mask);
    if (!mainRequest && !selected)
        return nullptr;
    // Asking again for what is already playing changes nothing, and the mode and blend time are
    // ignored. Once the track is marked finished, the same request starts it afresh.
    if (selected && selected->IsActive() && selected->animId == animId && !selected->finished)
        return selected;

    EResource* resource = animId ? gAnimationSet.Get(animId) : nullptr;
    ERAnim* anim = EStorableCast<ERAnim>(resource);
    if (!anim && resource)
        resource->Release();

    EAnimTrack* track = selected;
    EAnimTrack* oldMain = nullptr;
    if (mainRequest) {
        EAnimTrack* t = selected;
        // AdvanceTrack clears the started bit, so finding it set means this main track has not
        // been advanced yet. It is reused with no fade and no stack entry.
        if (t && (t->mask & EAnimTrack::kStarted)) {
            // Started this frame and never shown: take it over.
            StopTrack(t);
            // The track that the unseen one replaced is the newest stack entry, so that is what
            // the caller gets as the previous track. The pointer is then cleared to keep the later
            // code from overwriting the answer.
            if (previous && mStackCount > 0 && mStack[0] != kEmptyEntry)
                *previous = &mTracks[mStack[0]];
            previous = nullptr;
            track = t;
        } else {
            if (t) {
                oldMain = t;
                // The main bit has to go before the fade: SetTrackActive stops every track when an
                // advanced main track is switched off, and a mode that cuts the weight to 0 ends
                // up there.
                t->mask &= ~EAnimTrack::kMain;
                if (mode == 5) {
                    t->mask |= EAnimTrack::kOverlay;
                } else {
                    FadeOldMain(t, mode, animId, blendTime);
                    if (t->IsActive())
                        PushOnStack(t);
                }
            }
            // mMain still names the old track if it is fading, so it is not picked here.
            track = ChooseFreeTrack();
            if (!track && t) {
                // A single free track: the old main track gives way.
                StopTrack(t);
                oldMain = nullptr;
                track = t;
            }
            if (!track) {
                if (anim)
                    anim->Release();
                return nullptr;
            }
            // The new track becomes the overlay's master, with the overlay's present fraction as
            // its phase: an old track at frame 15 of 30 gets 0.5 and carries on from there while
            // the new one starts at 0. The set-up below leaves the links word alone, so this link
            // survives it.
            if (oldMain && (oldMain->mask & EAnimTrack::kOverlay))
                LinkTrack(oldMain, track, oldMain->LastFrame() > 0.0f ? oldMain->time / oldMain->LastFrame() : 0.0f);
        }
    }

    ReleaseAnim(track);
    track->anim = anim;
    // With no animation the track is stopped, which also takes down an overlay linked to it just
    // above. The caller gets the empty track back.
    if (!anim) {
        StopTrack(track);
        if (previous)
            *previous = nullptr;
        return track;
    }
    // State 0 makes the weight call at the end see an inactive track, so it activates it and
    // builds decoders for the new animation.
    track->state = 0;
    track->mask = mask | EAnimTrack::kStarted;
    if (mainRequest) {
        track->mask |= EAnimTrack::kMain;
        mMain = track->index;
    }
    track->playback = EAnimPlayback::From(*anim);
    // One frame back, so that AdvanceTrack does not mistake the new track for one whose time was
    // set by hand in this frame.
    track->timeSetFrame = FrameNow() - 1;
    // The value -1 marks that there is no earlier time yet; the first advance replaces it with the
    // current time.
    track->previousTime = -1.0f;
    track->speed = 1.0f;
    // The old master's link bit is cleared before the master index is lost, or a stale bit would
    // remain in its links word.
    if (track->master >= 0)
        mTracks[track->master].links &= ~(1u << track->index);
    track->master = -1;
    track->animId = animId;
    track->weight = 0.0f;
    track->advance = nullptr;
    track->pose = nullptr;
    track->user = nullptr;
    track->time = 0.0f;
    track->phase = 0.0f;
    track->finished = 0;
    track->blendState = EAnimTrack::kNoBlend;
    track->blendProgress = 0.0f;
    track->boneWeights = nullptr;
    // This low bit forces looping, whatever end mode the animation asks for.
    if (mask & 0x2)
        track->playback.endMode = 0;
    // Only a main track gets its weight, and so becomes active, here. A slot track is returned
    // inactive at weight 0, and the caller activates it by giving it a weight.
    if (mainRequest && mCharacter)
        SetTrackWeight(track, true, track->playback.startWeight);
    if (previous)
        *previous = (oldMain && oldMain->IsActive()) ? oldMain : nullptr;
    return track;
}

EAnimTrack* EAnimPlayer::StartTrackByName(u32 mask, const char* name)
{
    return StartTrack(mask, EResourceNameToId(name), -1, nullptr, -1.0f);
}

// Starts a track that takes its time from a master and brings its weight to the target in the way
// the mode asks. The mode serves twice: it also tells StartTrack how to retire an old main track.
EAnimTrack* EAnimPlayer::StartLinkedTrack(u32 mask, u32 animId, s32 mode, EAnimTrack* master, f32 target,
                                          f32 blendTime)
{
    EAnimTrack* track = StartTrack(mask, animId, mode, nullptr, blendTime);
    if (!track || !track->anim)
        return track;
    // Both linking and blending ignore inactive tracks, so a freshly started slot track is
    // activated first. It still has weight 0, from which the blend rises.
    if (!track->IsActive())
        SetTrackActive(track, true);
    LinkTrack(track, master, 0.0f);
    const f32 b = blendTime == -1.0f ? kDefaultBlend : blendTime;
    switch (mode) {
    case 0: SetTrackWeight(track, true, target); break;
    case 1: BlendTrackEased(track, target, b, 0.0f, 0.0f); break;
    case 3: BlendTrackOwn(track, target); break;
    case 4: break;
    default: BlendTrackTo(track, target, b, 0.01f); break;
    }
    return track;
}

// Detaches the track from its links, its master, the stack and the main index, then releases its
// animation. It can recurse, into its overlay and into older stack entries, so a caller looping
// over tracks must recheck whether each is active.
void EAnimPlayer::StopTrack(EAnimTrack* track)
{
    if (!track || !mTracks)
        return;
    // Tracks linked to this one run free; its overlay goes with it.
    EAnimTrack* overlay = nullptr;
    // The links are copied and cleared first, and each follower's master is reset, so the
    // recursive stop of the overlay cannot come back to this track.
    const u32 links = track->links;
    track->links = 0;
    for (s32 i = 0; i < mTrackCount; ++i) {
        if (!(links & (1u << i)))
            continue;
        mTracks[i].master = -1;
        if (mTracks[i].mask & EAnimTrack::kOverlay)
            overlay = &mTracks[i];
    }
    if (overlay)
        StopTrack(overlay);
    if (track->master >= 0 && track->master < mTrackCount)
        mTracks[track->master].links &= ~(1u << track->index);
    track->master = -1;
    if ((track->mask & EAnimTrack::kStacked) && mStack) {
        const s32 position = s32(StackPosition(track));
        // The stored position is believed only if the stack really names this track there.
        if (position < mStackCount && mStack[position] == track->index) {
            // The older entries go with it.
            const s32 count = mStackCount;
            // The count is lowered before the older entries are stopped, so their own StopTrack
            // calls find their positions out of range and leave the stack alone. From 4, 2, 1,
            // stopping track 2 stops 1 as well and leaves 4.
            mStackCount = position;
            mStack[position] = kEmptyEntry;
            for (s32 i = position + 1; i < count; ++i) {
                const u8 entry = mStack[i];
                mStack[i] = kEmptyEntry;
                if (entry != kEmptyEntry)
                    StopTrack(&mTracks[entry]);
            }
        }
    }
    // A started track holds its animation before it is active: release it either way.
    ReleaseAnim(track);
    track->animId = 0;
    track->state = 0;
    if (track->index == mMain)
        mMain = -1;
    // Drops the main, started, stacked and overlay bits together. A named track keeps its slot
    // bit: index 8 with six free tracks returns to 0x400.
    track->mask = track->index >= mFreeCount ? (0x100u << (track->index - mFreeCount)) : 0;
}

void EAnimPlayer::StopTrackByMask(u32 mask)
{
    StopTrack(SelectTrack(mask));
}

void EAnimPlayer::StopAllTracks()
{
    for (s32 i = 0; i < mTrackCount; ++i)
        StopTrack(&mTracks[i]);
    mMain = -1;
}

// Switching on rebuilds the decoders. Switching off a main track that has been advanced stops all
// tracks, named ones included, because the others play around it; one started but not yet advanced
// stops alone.
void EAnimPlayer::SetTrackActive(EAnimTrack* track, bool on)
{
    if (on) {
        if (track->anim) {
            FreeTrackDecoders(track);
            CreateTrackDecoders(track);
        }
        track->state = 1;
        return;
    }
    if ((track->mask & EAnimTrack::kMain) && !(track->mask & EAnimTrack::kStarted)) {
        StopAllTracks();
        return;
    }
    StopTrack(track);
}

// Turns a selected track into one driven by callbacks, with no animation, at full weight. If both
// callbacks are already in place only the user pointer changes, and the track's time and weight
// are kept.
void EAnimPlayer::SetTrackCallbacks(u32 mask, EAnimAdvanceCallback advance, EAnimPoseCallback pose, void* user)
{
    EAnimTrack* track = SelectTrack(mask);
    if (!track)
        return;
    if (track->advance == advance && track->pose == pose) {
        track->user = user;
        return;
    }
    ReleaseAnim(track);
    track->advance = advance;
    track->pose = pose;
    track->user = user;
    // The main and slot bits stay because mMain and SlotTrack still refer to this track; the other
    // old bits are dropped.
    track->mask = mask | (track->mask & (EAnimTrack::kMain | EAnimTrack::kSlotMask));
    track->boneWeights = nullptr;
    track->blendState = EAnimTrack::kNoBlend;
    track->animId = 0;
    track->master = -1;
    track->phase = 0.0f;
    track->weight = 1.0f;
    track->time = 0.0f;
    track->speed = 1.0f;
    track->playback.rate = 1.0f;
    SetTrackActive(track, true);
}

// Hands a playing animation over to an inactive track, keeping its time, weight and decoders.
// Links are not carried over: tracks that followed the source run free once it is stopped.
void EAnimPlayer::MoveTrack(u32 fromMask, u32 toMask)
{
    EAnimTrack* from = SelectTrack(fromMask);
    EAnimTrack* to = SelectTrack(toMask);
    if (!from || !to || from == to || to->IsActive())
        return;
    // Clears out whatever an inactive destination still holds, such as an animation that was
    // started but not activated, before the copy overwrites its pointers.
    StopTrack(to);
    const s32 index = to->index;
    const u32 slotBits = to->mask & EAnimTrack::kSlotMask;
    *to = *from;
    to->index = index;
    to->mask = (from->mask & (EAnimTrack::kLowMask | EAnimTrack::kReverse | EAnimTrack::kMuted)) | slotBits;
    to->links = 0;
    to->master = -1;
    // The animation and decoders now belong to the destination.
    from->anim = nullptr;
    from->decoders = nullptr;
    StopTrack(from);
}

// ---- Weights and blends -------------------------------------------------------------------------------

void EAnimPlayer::SetTrackWeight(EAnimTrack* track, bool alsoTarget, f32 weight)
{
    if (!track)
        return;
    weight = Clamp01(weight);
    track->weight = weight;
    if (alsoTarget) {
        track->blendStart = weight;
        track->targetWeight = weight;
        track->blendState = EAnimTrack::kNoBlend;
    }
    if (weight != 0.0f) {
        if (!track->IsActive())
            SetTrackActive(track, true);
    } else {
        SetTrackActive(track, false);
    }
}

void EAnimPlayer::SetTrackWeightByMask(u32 mask, bool alsoTarget, f32 weight)
{
    EAnimTrack* track = SelectTrack(mask);
    if (track && track->IsActive())
        SetTrackWeight(track, alsoTarget, weight);
}

void EAnimPlayer::SetAllTrackWeights(f32 weight)
{
    for (s32 i = 0; i < mTrackCount; ++i)
        if (mTracks[i].IsActive())
            SetTrackWeight(&mTracks[i], true, weight);
}

void EAnimPlayer::BlendTrackTo(EAnimTrack* track, f32 target, f32 duration, f32 threshold)
{
    // Repeating a request for the same target, for example every frame, does not restart the
    // blend.
    if (!track || !track->IsActive() || track->targetWeight == target)
        return;
    if (!(duration > 0.0f)) {
        // No time to blend over: the weight is set at once rather than divided by zero.
        SetTrackWeight(track, true, target);
        return;
    }
    // The progress is not reset, so an approach that is given a new target midway keeps the pace
    // it has reached.
    track->blendState = EAnimTrack::kApproach;
    track->blendThreshold = threshold;
    track->blendDuration = duration;
    track->targetWeight = target;
}

void EAnimPlayer::BlendTrackByMask(u32 mask, f32 target, f32 duration, f32 threshold)
{
    BlendTrackTo(SelectTrack(mask), target, duration, threshold);
}

void EAnimPlayer::BlendTrackEased(EAnimTrack* track, f32 target, f32 timeFactor, f32 tangentA, f32 tangentB)
{
    if (!track || !track->IsActive() || track->targetWeight == target)
        return;
    // The time is scaled by the distance to cover: a factor of 0.5 from weight 1 to 0.2 takes 0.4.
    const f32 duration = timeFactor * std::fabs(track->weight - target);
    if (!(duration > 0.0f)) {
        SetTrackWeight(track, true, target);
        return;
    }
    track->blendState = EAnimTrack::kEased;
    track->blendStart = track->weight;
    track->targetWeight = target;
    track->blendProgress = 0.0f;
    track->easeA = tangentA;
    track->easeB = tangentB;
    track->blendDuration = duration;
}

void EAnimPlayer::BlendTrackEasedByMask(u32 mask, f32 target, f32 timeFactor, f32 tangentA)
{
    BlendTrackEased(SelectTrack(mask), target, timeFactor, tangentA, 0.0f);
}

// Blends in the way the playing animation itself asks: kind 0 cuts, kinds 1 and 2 approach with
// the animation's own time and threshold, and other kinds leave the weight alone.
void EAnimPlayer::BlendTrackOwn(EAnimTrack* track, f32 target)
{
    if (!track)
        return;
    switch (track->playback.blendKind) {
    case 0: SetTrackWeight(track, true, target); break;
    case 1:
    case 2: BlendTrackTo(track, target, track->playback.blendTime, track->playback.blendThreshold); break;
    default: break;
    }
}

void EAnimPlayer::BlendTrackOwnByMask(u32 mask, f32 target)
{
    BlendTrackOwn(SelectTrack(mask), target);
}

void EAnimPlayer::BlendStackTracks(f32 target, f32 duration)
{
    for (s32 i = 0; i < mStackCount; ++i) {
        const u8 entry = mStack[i];
        if (entry == kEmptyEntry || entry >= mFreeCount)
            continue;
        EAnimTrack* t = &mTracks[entry];
        // Tracks that are already blending are left to finish on their own terms.
        if (t->IsActive() && t->weight > 0.0f && t->blendState == EAnimTrack::kNoBlend)
            BlendTrackTo(t, target, duration, 0.01f);
    }
}

f32 EAnimPlayer::GetTrackWeight(u32 mask) const
{
    const EAnimTrack* track = SelectTrack(mask);
    return (track && track->IsActive()) ? track->weight : 0.0f;
}

void EAnimPlayer::SetTrackBoneWeights(EAnimTrack* track, const f32* weights)
{
    if (track && track->IsActive())
        track->boneWeights = weights;
}

void EAnimPlayer::SetTrackBoneWeightsByMask(u32 mask, const f32* weights)
{
    SetTrackBoneWeights(SelectTrack(mask), weights);
}

void EAnimPlayer::MuteTrack(EAnimTrack* track)
{
    if (track && track->IsActive())
        track->mask |= EAnimTrack::kMuted;
}

void EAnimPlayer::MuteTrackByMask(u32 mask) { MuteTrack(SelectTrack(mask)); }

void EAnimPlayer::UnmuteTrackByMask(u32 mask)
{
    EAnimTrack* track = SelectTrack(mask);
    if (track)
        track->mask &= ~EAnimTrack::kMuted;
}

// ---- Time and speed -----------------------------------------------------------------------------------

void EAnimPlayer::SetTrackSpeed(EAnimTrack* track, f32 value)
{
    if (!track || !track->IsActive())
        return;
    track->speed = value;
    // The reverse bit records the sign, so that SetAllTrackSpeeds can change the magnitude and
    // keep each track's direction.
    if (value < 0.0f)
        track->mask |= EAnimTrack::kReverse;
    else
        track->mask &= ~EAnimTrack::kReverse;
}

void EAnimPlayer::SetTrackSpeedByMask(u32 mask, f32 value) { SetTrackSpeed(SelectTrack(mask), value); }

void EAnimPlayer::SetAllTrackSpeeds(f32 value)
{
    for (s32 i = 0; i < mTrackCount; ++i) {
        EAnimTrack* t = &mTracks[i];
        // Only the size of the value counts: both 2 and -2 give a reversed track -2 and the others
        // 2.
        t->speed = (t->mask & EAnimTrack::kReverse) ? -std::fabs(value) : std::fabs(value);
    }
}

// With stamp, this frame's advance travels from the previous time to the new one and yields the
// root motion between them. Without it the time simply jumps, and the advance steps on from there
// with no motion for the jump.
void EAnimPlayer::SetTrackTime(u32 mask, bool stamp, f32 frames)
{
    EAnimTrack* track = SelectTrack(mask);
    if (!track || !track->IsActive())
        return;
    if (track->anim) {
        const f32 last = track->LastFrame();
        frames = frames < 0.0f ? 0.0f : (frames > last ? last : frames);
    }
    track->time = frames;
    if (stamp)
        track->timeSetFrame = FrameNow();
}

// The fraction is not clamped, so the caller keeps it within 0 to 1. On 31 frames 0.5 gives frame
// 15.
void EAnimPlayer::SetTrackFraction(EAnimTrack* track, bool stamp, f32 fraction)
{
    if (!track || !track->IsActive())
        return;
    track->time = fraction * track->LastFrame();
    if (stamp)
        track->timeSetFrame = FrameNow();
}

void EAnimPlayer::SetTrackFractionByMask(u32 mask, bool stamp, f32 fraction)
{
    SetTrackFraction(SelectTrack(mask), stamp, fraction);
}

void EAnimPlayer::SetTrackTimeFraction(u32 mask, f32 fraction)
{
    SetTrackFraction(SelectTrack(mask), false, fraction);
}

f32 EAnimPlayer::GetTrackTime(u32 mask) const
{
    const EAnimTrack* track = SelectTrack(mask);
    return (track && track->IsActive()) ? track->time : 0.0f;
}

f32 EAnimPlayer::GetTrackFraction(u32 mask) const
{
    const EAnimTrack* track = SelectTrack(mask);
    if (!track || !track->IsActive() || track->LastFrame() == 0.0f)
        return 0.0f;
    return track->time / track->LastFrame();
}

// Length at the animation's own rate: 31 frames at 30 a second give 1 second. The speeds of the
// track and the player are not counted.
f32 EAnimPlayer::GetTrackDuration(u32 mask) const
{
    const EAnimTrack* track = SelectTrack(mask);
    if (!track || !track->IsActive() || track->playback.rate == 0.0f)
        return 0.0f;
    return track->LastFrame() / track->playback.rate;
}

bool EAnimPlayer::IsTrackActive(u32 mask) const
{
    const EAnimTrack* track = SelectTrack(mask);
    return track && track->IsActive();
}

bool EAnimPlayer::IsTrackFinished(u32 mask) const
{
    const EAnimTrack* track = SelectTrack(mask);
    if (!track || !track->IsActive())
        return true;
    return track->finished != 0;
}

u32 EAnimPlayer::GetTrackAnimId(u32 mask) const
{
    const EAnimTrack* track = SelectTrack(mask);
    return (track && track->IsActive() && track->anim) ? track->anim->GetId() : 0;
}

// Makes a track take its time from a master. The link is stored on both sides, as a bit in the
// master's links and an index in the follower, and the old one is undone first. A null master, or
// the track itself, sets it free.
void EAnimPlayer::LinkTrack(EAnimTrack* track, EAnimTrack* master, f32 phase)
{
    if (!track || !track->IsActive())
        return;
    if (track->master >= 0 && track->master < mTrackCount)
        mTracks[track->master].links &= ~(1u << track->index);
    track->master = -1;
    if (master && master != track) {
        master->links |= 1u << track->index;
        track->master = master->index;
    }
    track->phase = phase;
}

// The master's fraction plus the phase, scaled to the follower's own length. A master at 15 of 30
// with phase 0.75 gives 1.25, wrapped to 0.25, which is frame 10 of a follower whose last frame is
// 40. Exactly 1 is kept as the last frame. The track must have a master.
f32 EAnimPlayer::SyncedTime(const EAnimTrack* track) const
{
    const EAnimTrack* master = &mTracks[track->master];
    const f32 masterLast = master->LastFrame();
    f32 fraction = (masterLast > 0.0f ? master->time / masterLast : 0.0f) + track->phase;
    while (fraction > 1.0f)
        fraction -= 1.0f;
    return fraction * track->LastFrame();
}

// Rewinds a master to frame 0 and places its followers at once, each at its own phase, without
// waiting for the next advance.
void EAnimPlayer::SyncTrackTimes(u32 mask)
{
    EAnimTrack* master = SelectTrack(mask);
    if (!master || !master->IsActive())
        return;
    master->finished = 0;
    master->time = 0.0f;
    for (s32 i = 0; i < mTrackCount; ++i)
        if ((master->links & (1u << i)) && mTracks[i].master == master->index)
            mTracks[i].time = SyncedTime(&mTracks[i]);
}

// ---- Root motion --------------------------------------------------------------------------------------

EVector3 EAnimPlayer::GetRootPosition(const EAnimTrack* track) const
{
    if (!track || !track->IsActive() || !track->anim)
        return EVector3{0.0f, 0.0f, 0.0f};
    return RootPositionAt(track, track->time);
}

EVector3 EAnimPlayer::GetRootPositionByMask(u32 mask, const EVector3& scale) const
{
    const EVector3 p = GetRootPosition(SelectTrack(mask));
    return EVector3{p.x * scale.x, p.y * scale.y, p.z * scale.z};
}

// The movement of one full pass, last frame less first. Axes the animation does not flag as root
// motion count as 0, unlike in GetRootPosition, which returns all three.
EVector3 EAnimPlayer::GetRootDisplacement(u32 mask, const EVector3& scale) const
{
    const EAnimTrack* track = SelectTrack(mask);
    if (!track || !track->IsActive() || !track->anim)
        return EVector3{0.0f, 0.0f, 0.0f};
    const EVector3 end = RootPositionAt(track, track->LastFrame());
    const EVector3 start = RootPositionAt(track, 0.0f);
    const u32 axes = track->playback.flags;
    return EVector3{(axes & EAnimPlayback::kRootX) ? (end.x - start.x) * scale.x : 0.0f,
                    (axes & EAnimPlayback::kRootY) ? (end.y - start.y) * scale.y : 0.0f,
                    (axes & EAnimPlayback::kRootZ) ? (end.z - start.z) * scale.z : 0.0f};
}

f32 EAnimPlayer::GetRootDistance(u32 mask, const EVector3& scale) const
{
    const EVector3 d = GetRootDisplacement(mask, scale);
    return std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
}

f32 EAnimPlayer::GetRootSpeed(u32 mask, const EVector3& scale) const
{
    const f32 duration = GetTrackDuration(mask);
    return duration == 0.0f ? 0.0f : GetRootDistance(mask, scale) / duration;
}

// ---- Update -------------------------------------------------------------------------------------------

bool EAnimPlayer::UpdateBlend(EAnimTrack* track)
{
    const f32 step = EFrameClock::sAnimTimeStep * speed;
    f32 weight = track->weight;
    const f32 target = track->targetWeight;
    if (track->blendState == EAnimTrack::kEased) {
        const f32 u = Clamp01(track->blendProgress + step / track->blendDuration);
        track->blendProgress = u;
        const f32 a = track->easeA;
        const f32 b = track->easeB;
        // A cubic that runs from 0 to 1 with slope a at the start and b at the end. With both 0 it
        // is 3u^2 - 2u^3: u = 0.25 gives about 0.156.
        const f32 e = Clamp01((a + b - 2.0f) * u * u * u + (3.0f - b - 2.0f * a) * u * u + a * u);
        weight = track->blendStart + (target - track->blendStart) * e;
    } else if (track->blendState == EAnimTrack::kApproach) {
        const f32 p = Clamp01(track->blendProgress + step / track->blendDuration);
        track->blendProgress = p;
        // Each frame covers the share p of what remains, and p itself grows. With steps of a tenth
        // of the duration, a weight going from 1 to 0 passes 0.9, 0.72 and 0.504. The threshold
        // ends the tail early.
        weight = Clamp01(weight + (target - weight) * p);
        if (std::fabs(target - weight) < track->blendThreshold)
            weight = target;
    }
    if (weight == target) {
        track->blendState = EAnimTrack::kNoBlend;
        track->blendProgress = 0.0f;
    }
    track->weight = Clamp01(weight);
    if (track->weight == 0.0f) {
        SetTrackActive(track, false);
        return false;
    }
    return true;
}

// Advances one track's time and merges its root motion into delta. The time comes from its own
// speed, from a value set this frame or from its master; motion is measured between the old and
// new time, allowing for a wrap. Callback tracks do all this in their callback.
void EAnimPlayer::AdvanceTrack(EAnimTrack* track, EVector3& delta, EVector3& rotationDelta)
{
    if (!track->IsActive())
        return;
    // From here on the track counts as shown: a new main request will fade it, not take it over.
    track->mask &= ~EAnimTrack::kStarted;
    if (!track->anim) {
        if (track->advance)
            track->advance(track->user, track, mCharacter, &delta, &rotationDelta);
        return;
    }
    if (track->blendState != EAnimTrack::kNoBlend && !UpdateBlend(track))
        return;
    // The main track contributes its root motion in full even while its weight is still rising.
    f32 w = (track->mask & EAnimTrack::kMain) ? 1.0f : track->weight;
    if (track->previousTime == -1.0f)
        track->previousTime = track->time;
    const bool timeSet = track->master < 0 && track->timeSetFrame == FrameNow();
    f32 target = 0.0f;
    // The time goes back to where the last advance left it, so the motion up to the requested time
    // is measured like any other step.
    if (timeSet) {
        target = track->time;
        track->time = track->previousTime;
    }
    const u32 axes = track->playback.flags & EAnimPlayback::kRootAxes;
    const bool additive = (track->playback.flags & EAnimPlayback::kAdditive) != 0;
    EVector3 reference{0.0f, 0.0f, 0.0f};
    EVector3 wrapped{0.0f, 0.0f, 0.0f};
    if (axes)
        reference = RootPositionAt(track, track->time);
    const f32 last = track->LastFrame();
    // Crossing an end: the movement up to the end passed counts, and the reference restarts at the other.
    auto wrapThrough = [&](f32 passed, f32 restart) {
        if (!axes)
            return;
        const EVector3 end = RootPositionAt(track, passed);
        wrapped.x += end.x - reference.x;
        wrapped.y += end.y - reference.y;
        wrapped.z += end.z - reference.z;
        reference = RootPositionAt(track, restart);
    };
    bool stopAfter = false;
    if (track->master < 0 && !timeSet) {
        f32 t = track->time + EFrameClock::sAnimTimeStep * speed * track->speed * track->playback.rate;
        // Strictly greater, so landing exactly on the last frame does not yet finish the track;
        // the next step does.
        if (t > last) {
            track->finished = 1;
            if (track->playback.endMode == 0) {
                wrapThrough(last, 0.0f);
                // A single-frame animation has length 0, and the loop below would not end by
                // subtracting it.
                if (last > 0.0f) {
                    while (t > last)
                        t -= last;
                    if (t < 0.0f)
                        t = 0.0f;
                } else {
                    t = 0.0f;
                }
            } else {
                t = last;
                // End mode 2 stops the track, but only after the last movement has been merged
                // below. Other non-zero modes hold the end frame.
                stopAfter = track->playback.endMode == 2;
            }
        } else if (t < 0.0f) {
            track->finished = 1;
            if (track->playback.endMode == 0) {
                wrapThrough(0.0f, last);
                if (last > 0.0f) {
                    while (t < 0.0f)
                        t += last;
                    if (t > last)
                        t = last;
                } else {
                    t = 0.0f;
                }
            } else {
                t = 0.0f;
                stopAfter = track->playback.endMode == 2;
            }
        }
        track->time = t;
    } else {
        if (track->master >= 0)
            target = SyncedTime(track);
        const f32 now = track->time;
        // A jump to a given time goes the shorter way round. With last 30, from 28 to 2 is 4
        // forward and 26 backward, so it counts as a forward wrap; from 2 to 28 it is a backward
        // one. A tie goes forward.
        const f32 forward = target >= now ? target - now : (last - now) + target;
        const f32 backward = now >= target ? now - target : now + (last - target);
        if (forward <= backward) {
            if (target < now)
                wrapThrough(last, 0.0f);
        } else if (target > now) {
            wrapThrough(0.0f, last);
        }
        track->time = target;
    }
    track->previousTime = track->time;
    // Bone 0 carries the root motion, so its own weight scales the track's share.
    if (track->boneWeights)
        w *= track->boneWeights[0];

    EVector3 motion{0.0f, 0.0f, 0.0f};
    if (axes) {
        const EVector3 now = RootPositionAt(track, track->time);
        motion = EVector3{now.x - reference.x + wrapped.x, now.y - reference.y + wrapped.y,
                          now.z - reference.z + wrapped.z};
    }
    f32* d[3] = {&delta.x, &delta.y, &delta.z};
    const f32 m[3] = {motion.x, motion.y, motion.z};
    for (int k = 0; k < 3; ++k) {
        // Relies on the x, y and z root flags being bits 0, 1 and 2.
        const bool rooted = (axes & (1u << k)) != 0;
        if (rooted && !additive)
            *d[k] += (m[k] - *d[k]) * w;
        else if (rooted)
            *d[k] += m[k] * w;
        else if (!additive)
            *d[k] += (0.0f - *d[k]) * w;
    }
    if (stopAfter)
        StopTrack(track);
}

// Advances all tracks by one frame and applies their combined root motion to the caller's position
// and rotation. Either pointer may be null, and that part of the motion is then dropped. The frame
// stamp is taken even while the player is not animating.
void EAnimPlayer::Update(EVector3* position, EVector3* rotation, const EVector3& scale)
{
    mLastUpdateFrame = FrameNow();
    if (!(mFlags & kAnimating))
        return;
    mSampleFlags = 0;
    EVector3 delta{0.0f, 0.0f, 0.0f};
    EVector3 rotationDelta{0.0f, 0.0f, 0.0f};
    // Tracks without a master go first, so that followers read this frame's master time in the
    // second pass. The active test is repeated for each track because advancing one may stop
    // others.
    for (s32 i = 0; i < mTrackCount; ++i)
        if (mTracks && mTracks[i].IsActive() && mTracks[i].master < 0)
            AdvanceTrack(&mTracks[i], delta, rotationDelta);
    for (s32 i = 0; i < mTrackCount; ++i)
        if (mTracks && mTracks[i].IsActive() && mTracks[i].master >= 0)
            AdvanceTrack(&mTracks[i], delta, rotationDelta);
    if (position) {
        // The scale applies in the character's own axes, so it comes before the turn into the
        // world.
        delta.x *= scale.x;
        delta.y *= scale.y;
        delta.z *= scale.z;
        if (rotation) {
            // The movement is turned by the heading halfway through this frame's rotation, which
            // follows a curved path more closely than the heading at either end.
            const f32 angles[3] = {rotation->x + 0.5f * rotationDelta.x, rotation->y + 0.5f * rotationDelta.y,
                                   rotation->z + 0.5f * rotationDelta.z};
            for (int axis = 0; axis < 3; ++axis) {
                if (angles[axis] == 0.0f)
                    continue;
                EMatrix4 r;
                if (axis == 0)
                    EMatrix4::SetRotationX(r, angles[axis]);
                else if (axis == 1)
                    EMatrix4::SetRotationY(r, angles[axis]);
                else
                    EMatrix4::SetRotationZ(r, angles[axis]);
                EVector3 turned;
                EMatrix4::TransformDirection(turned, delta, r);
                delta = turned;
            }
        }
        position->x += delta.x;
        position->y += delta.y;
        position->z += delta.z;
    }
    // The full rotation is added last, because the half-way angles above need the old value.
    if (rotation) {
        rotation->x += rotationDelta.x;
        rotation->y += rotationDelta.y;
        rotation->z += rotationDelta.z;
    }
}
