// The sound player (see soundplayer.h).
#include "simulator/world/soundplayer.h"

#include <algorithm>
#include <cmath>

#include "audio/e_audiodevice.h"
#include "foundation/timer.h"
#include "resource/e_resourceloader.h"

SoundPlayer* gSoundPlayer = nullptr;

namespace {

// Loads of sample banks in flight, counted for the whole game.
u32 sLoadsInFlight = 0;

SoundPlayer::MusicVolumeHook sMusicVolumeHook = nullptr;
constexpr s32 kDefaultMusicVolume = 10;

// The most the current stream's device volume moves in one update of a fade.
constexpr f32 kStreamRiseStep = 0.66f;
// Larger than the device's whole 0..1 range, so a fall reaches its target in one step, while a
// rise from 0 to 1 takes two: 0.66, then 1.
constexpr f32 kStreamFallStep = 1.32f;

// Answers for a program that has no audio device yet: nothing plays, no voice is free.
class SilentDevice : public EAudioDevice {
public:
    int  Init() override { return 1; }
    void Shutdown() override {}
    void Update() override {}
    EAudioSample* NewSample() override { return nullptr; }
};

// Looked up again on each call, so a device installed later is picked up, and callers need no null
// test of their own. The fallback hands out no voices, which the sounds must expect from NewSample
// anyway.
EAudioDevice& Device()
{
    static SilentDevice silent;
    return gAudioDevice ? *gAudioDevice : silent;
}

s32 MusicVolume()
{
    return sMusicVolumeHook ? sMusicVolumeHook() : kDefaultMusicVolume;
}

u32 NowMs()
{
    return Timer::GetMilliseconds();
}

// The same clock as NowMs, in the unit of mStartTime.
f32 NowSeconds()
{
    return f32(Timer::GetMilliseconds()) / 1000.0f;
}

// a / b rounded away from zero (b > 0).
s32 DivideAwayFromZero(s32 a, s32 b)
{
    // Integer division truncates towards zero, so a small difference over many frames would give a
    // step of 0 and the fade would stall. 10 / 4 gives 3 here, -10 / 4 gives -3, and 1 / 3 gives
    // 1.
    s32 q = a / b;
    if (a % b != 0)
        q += a > 0 ? 1 : -1;
    return q;
}

// Does nothing when the item is absent. The order of the rest is kept, which matters for mStreams:
// UpdateStreams starts the first requested stream it meets.
template <typename T>
void Erase(std::vector<T*>& list, T* item)
{
    auto at = std::find(list.begin(), list.end(), item);
    if (at != list.end())
        list.erase(at);
}

} // namespace

s32 SoundHandle::ClampVolume(s32 volume)
{
    return std::clamp(volume, 0, kFullVolume);
}

// ---- Sample sounds --------------------------------------------------------------------------------------

SoundInstance::SoundInstance(SoundPlayer* player, u32 sampleId, f32 startTime)
    : SoundHandle(player, startTime), mSampleId(sampleId)
{
}

// The voice goes before the bank's user count drops, because a bank without users may be unloaded
// by the next sweep. Handles that outlived the player have neither bank nor player, so both later
// steps are skipped.
SoundInstance::~SoundInstance()
{
    if (mVoice)
        Device().DeleteSample(mVoice);
    if (mBank && mBank->users > 0)
        --mBank->users;
    if (mPlayer)
        mPlayer->Forget(this);
}

void SoundInstance::ComputeGains(s32 volume, f32* left, f32* right)
{
    f32  x = f32(mPan - kCentrePan) / f32(kCentrePan);
    bool behind = false;
    // A pan beyond either side folds back towards the centre and counts as behind. Pan 1280 gives
    // x = 1.5, which becomes 0.5 behind.
    if (x > 1.0f) {
        x = 2.0f - x;
        behind = true;
    } else if (x < -1.0f) {
        x = -2.0f - x;
        behind = true;
    }
    // The nearer channel stays at 1 and the other drops: x = 0.5 gives left 0.5 and right 1, and
    // the centre gives 1 on both.
    f32 l = 1.0f;
    f32 r = 1.0f;
    if (x >= 0.0f)
        l = 1.0f - x;
    else
        r = 1.0f + x;

    // The phase of the two channels: opposite signs put the sound behind the listener. Only the sign that
    // belongs to the quieter channel flips, and a zero gain keeps its sign, so the phase survives silence.
    bool leftNegative = std::signbit(mLeftGain);
    bool rightNegative = std::signbit(mRightGain);
    const bool sameSigns = leftNegative == rightNegative;
    // True in just the two cases where the phase is wrong: behind with equal signs, or in front
    // with opposite signs. One flip puts either right. For pan 1280 with both signs positive, left
    // is the quieter channel and becomes -0.5.
    if (behind == sameSigns) {
        if (l <= r)
            leftNegative = !leftNegative;
        else
            rightNegative = !rightNegative;
    }
    mLeftGain = leftNegative ? -l : l;
    mRightGain = rightNegative ? -r : r;
    *left = mLeftGain * f32(volume) / f32(kFullVolume);
    *right = mRightGain * f32(volume) / f32(kFullVolume);
}

void SoundInstance::SendGains(s32 volume)
{
    ESampleParameters parameters;
    parameters.flags = ESampleParameters::kVolume;
    ComputeGains(volume, &parameters.leftGain, &parameters.rightGain);
    Device().UpdateSample(mVoice, parameters);
}

void SoundInstance::ApplyTarget(s32 volume)
{
    mTargetVolume = ClampVolume(volume);
    // While a fade runs only the target is recorded, and AdvanceFade carries the volume there. It
    // calls back here once its count is 0, so the value then gets through.
    if (mAppliedVolume == volume || mFadeFrames != 0)
        return;
    if (mVoice)
        SendGains(mTargetVolume);
    mAppliedVolume = mTargetVolume;
}

// UpdateSounds calls this for sounds that have a voice, and deletes those for which it returns
// true. Fading from 1024 to 0 in 3 frames applies 512, then 0, and the third call finds nothing
// left to send and just ends the fade.
bool SoundInstance::AdvanceFade()
{
    if (mFadeFrames == 0)
        return mReferences == 0;
    if (--mFadeFrames == 0) {
        ApplyTarget(mTargetVolume);
        return mReferences == 0;
    }
    const s32 difference = mTargetVolume - mAppliedVolume;
    // The target was reached early. Clearing the count lets the next call take the first branch,
    // which is where an unreferenced sound is reported as done.
    if (difference == 0) {
        mFadeFrames = 0;
        ApplyTarget(mTargetVolume);
        return false;
    }
    mAppliedVolume += DivideAwayFromZero(difference, mFadeFrames);
    SendGains(mAppliedVolume);
    return false;
}

void SoundInstance::Release()
{
    if (mReferences == 0)
        return;   // already fading out to its end
    // The last reference is not counted down here: it drops to 0 only on the fade-out path, where
    // 0 marks the sound for deletion by the player. Otherwise the handle deletes itself at once,
    // and the caller must not touch it again.
    if (mReferences > 1) {
        --mReferences;
        return;
    }
    if (mVoice && mPlayer) {   // without a player no update would end it
        ESampleState state;
        Device().GetSampleState(mVoice, &state);
        if (state.playing) {
            // Cut off at full volume it would click: fade out over a frame, and the update ends it.
            mFadeFrames = 1;
            mTargetVolume = 0;
            mReferences = 0;
            return;
        }
    }
    delete this;
}

void SoundInstance::Play()
{
    mPlayRequested = 1;
    // The bank is claimed once per sound and held until the destructor, so repeated Play calls do
    // not raise the user count again. The count must go up right away, since a sweep discards idle
    // banks without users.
    if (!mBank && mSampleId != 0 && mPlayer) {
        mBank = mPlayer->FindOrMakeBank(mSampleId);
        ++mBank->users;
    }
    mWaiting = 0;
    if (!mBank)
        return;
    // Both conditions are tested again on each retry from UpdateSounds. A start time still ahead
    // simply sets mWaiting once more.
    if (!mBank->loaded || NowSeconds() < mStartTime) {
        mWaiting = 1;   // the update plays it once the bank is there
        return;
    }
    mBank->lastUse = NowMs();
    EAudioDevice& device = Device();
    // A sound that still has its voice reuses it and is started again through the parameters
    // below.
    if (!mVoice) {
        mVoice = device.NewSample();
        if (!mVoice)
            return;
        device.PlaySample(mVoice, mSampleId);
    }
    ESampleParameters parameters;
    parameters.flags = ESampleParameters::kStart | ESampleParameters::kVolume;
    parameters.start = 1;
    ComputeGains(mAppliedVolume, &parameters.leftGain, &parameters.rightGain);
    // A sound paused before it had a voice starts frozen at pitch 0, and Resume sets the pitch
    // back to 1.
    if (mPaused) {
        parameters.flags |= ESampleParameters::kPitch;
        parameters.pitch = 0.0f;
    }
    device.UpdateSample(mVoice, parameters);
}

bool SoundInstance::IsPlaying()
{
    // Without a voice the request is the answer, so a sound waiting for its bank or start time
    // counts as playing.
    if (!mVoice)
        return mPlayRequested != 0;
    ESampleState state;
    Device().GetSampleState(mVoice, &state);
    return state.playing != 0;
}

void SoundInstance::Stop()
{
    if (mVoice) {
        EAudioDevice&     device = Device();
        ESampleParameters parameters;
        parameters.flags = ESampleParameters::kStart;
        parameters.start = 0;
        device.UpdateSample(mVoice, parameters);
        device.StopSample(mVoice);
        device.DeleteSample(mVoice);
        mVoice = nullptr;
    }
    // Clearing the request also cancels a waiting start, because UpdateSounds tests it before
    // calling Play. The bank stays claimed, so a later Play can make a new voice from it.
    mPlayRequested = 0;
}

void SoundInstance::Pause()
{
    if (mVoice) {
        ESampleParameters parameters;
        parameters.flags = ESampleParameters::kPitch;
        parameters.pitch = 0.0f;
        Device().UpdateSample(mVoice, parameters);
    }
    // Recorded even without a voice, so that a later Play knows to start frozen.
    mPaused = 1;
}

void SoundInstance::Resume()
{
    if (mVoice) {
        ESampleParameters parameters;
        parameters.flags = ESampleParameters::kPitch;
        parameters.pitch = 1.0f;
        Device().UpdateSample(mVoice, parameters);
    }
    mPaused = 0;
}

void SoundInstance::SetVolume(s32 volume)
{
    // With a voice, a new volume is left to the next update: the count of 1 makes ApplyTarget
    // store the target only. It also cuts short a longer fade in progress. Without a voice and
    // with no fade pending, the volume is applied directly.
    if (volume != mTargetVolume && mVoice)
        mFadeFrames = 1;
    ApplyTarget(volume);
}

void SoundInstance::FadeTo(s32, s32 to, s32 ms)
{
    // The floor of 50 ms guarantees at least one frame: 50 / 33 is 1, and 100 / 33 is 3. The fade
    // starts from the volume last applied.
    mFadeFrames = std::max(ms, 50) / kFrameMs;
    mTargetVolume = ClampVolume(to);
}

void SoundInstance::SetPan(s32 pan)
{
    const bool changed = pan != mPan;
    mPan = pan;
    // During a fade the new pan goes out with the next gains AdvanceFade sends.
    if (changed && mVoice && mFadeFrames == 0)
        SendGains(mTargetVolume);
}

// ---- Music streams --------------------------------------------------------------------------------------

MusicStream::MusicStream(SoundPlayer* player, u32 streamId, u32 parameter, f32 startTime)
    : SoundHandle(player, startTime), mParameter(parameter), mStreamId(streamId)
{
    // Makes the first stream update apply the volume. Play sets it again, because the device
    // stream is opened silent.
    mFadeFrames = 1;
}

MusicStream::~MusicStream()
{
    if (IsCurrent())
        Stop();
    if (mPlayer)
        mPlayer->Forget(this);
}

bool MusicStream::IsCurrent() const
{
    return mPlayer && mPlayer->mCurrent == this;
}

void MusicStream::Release()
{
    if (mReferences > 1) {
        --mReferences;
        return;
    }
    // The handle can go at once: Stop leaves the shutdown of the device stream to the player's
    // countdown, which does not need this object.
    Stop();
    delete this;
}

void MusicStream::Play()
{
    mPlayRequested = 1;
    if (!mPlayer)
        return;
    SoundPlayer& player = *mPlayer;
    // A paused current stream gives way to the new request. Its Stop starts the countdown, so the
    // test below returns, and UpdateStreams opens the requested stream once the countdown is over.
    if (player.mStreamsPaused && player.mCurrent)
        player.mCurrent->Stop();
    // One stream at a time, none while the music is off, and none while the last one is being stopped:
    // the update tries again.
    if (player.mCurrent || MusicVolume() == 0 || player.IsStopCountdownRunning())
        return;
    player.mCurrent = this;
    EAudioDevice&     device = Device();
    EStreamParameters parameters;
    EAudioDevice::InitStreamParameters(&parameters, mStreamId, mParameter);
    device.StopStream();
    // Opened at volume 0, the stream gets its own volume and pan from the next UpdateStreams,
    // through the fade count of 1 set below.
    device.SetStreamVolume(0.0f);
    device.OpenStream(parameters);
    mFadeFrames = 1;
}

void MusicStream::Stop()
{
    // Taken before mCurrent is cleared, since IsCurrent would answer false afterwards and the
    // paused flag would stay set for the next stream.
    const bool current = IsCurrent();
    if (current && mPlayRequested) {
        mPlayer->mCurrent = nullptr;
        mPlayer->mStopPending = 1;
        mPlayer->mStopCountdown = 1;
    }
    if (current)
        mPlayer->mStreamsPaused = 0;
    mPlayRequested = 0;
}

void MusicStream::Pause()
{
    if (!IsCurrent())
        return;
    Device().PauseStreams();
    mPlayer->mStreamsPaused = 1;
}

void MusicStream::Resume()
{
    if (!IsCurrent())
        return;
    Device().ResumeStreams();
    mPlayer->mStreamsPaused = 0;
}

void MusicStream::SendVolumeAndPan()
{
    EAudioDevice& device = Device();
    // Volume 512 becomes 0.5. The pan becomes -1..1 around the centre, so 768 gives 0.5.
    device.SetStreamVolume(f32(mTargetVolume) / f32(kFullVolume));
    device.SetStreamPan(f32(mPan - kCentrePan) / f32(kCentrePan));
}

void MusicStream::ApplyVolume(s32 volume)
{
    // The device keeps 0..1, the handle 0..1024: compare in the device's unit. The target is taken first,
    // so that a volume the device happens to have already still becomes this stream's target.
    mTargetVolume = ClampVolume(volume);
    if (Device().GetStreamVolume() == f32(mTargetVolume) / f32(kFullVolume))
        return;
    if (IsCurrent() && !mPlayer->IsStopCountdownRunning() && mFadeFrames == 0)
        SendVolumeAndPan();
}

void MusicStream::SetVolume(s32 volume)
{
    // The count of 1 makes ApplyVolume store the target only. The next UpdateStreams brings the
    // count to 0 and sends it.
    if (volume != mTargetVolume)
        mFadeFrames = 1;
    ApplyVolume(volume);
}

void MusicStream::FadeTo(s32 from, s32 to, s32 ms)
{
    // The starting volume reaches the device only when this stream is current and no earlier fade
    // or stop is running. It must come first, because it also sets the target that the next line
    // replaces.
    ApplyVolume(from);
    mTargetVolume = ClampVolume(to);
    mFadeFrames = ms / kFrameMs;
}

void MusicStream::SetPan(s32 pan)
{
    mPan = pan;
    if (IsCurrent() && !mPlayer->IsStopCountdownRunning() && mFadeFrames == 0)
        SendVolumeAndPan();
}

// ---- The player -----------------------------------------------------------------------------------------

SoundPlayer* SoundPlayer::Create()
{
    if (!gSoundPlayer)
        gSoundPlayer = new SoundPlayer();
    return gSoundPlayer;
}

void SoundPlayer::SetMusicVolumeHook(MusicVolumeHook hook)
{
    sMusicVolumeHook = hook;
}

u32 SoundPlayer::GetLoadsInFlight()
{
    return sLoadsInFlight;
}

void SoundPlayer::Purge()
{
    if (!gSoundPlayer)
        return;
    // Sounds go first, so that the banks they held have no users left when the sweep runs. With an
    // idle time of 0, age no longer protects a bank, but one still in use or with a load in flight
    // stays.
    gSoundPlayer->DestroyUnreferencedSounds();
    gSoundPlayer->SweepBanks(0);
}

SoundPlayer::~SoundPlayer()
{
    DestroyUnreferencedSounds();
    // Loads still in flight finish first, so that the update below takes their references back.
    if (gResourceLoader)
        gResourceLoader->Flush();
    // Inside the destructor this runs SoundPlayer's own Update, even for a derived player. It may
    // also request a bank afresh, which DestroyBank then settles.
    Update();
    for (SoundBank*& head : mBuckets) {
        while (SoundBank* bank = head) {
            head = bank->next;
            DestroyBank(bank);
        }
    }
    // Handles still referenced outlive the player: they keep their voices but no longer reach it.
    for (SoundInstance* sound : mSounds) {
        // The banks were deleted above and the lists are about to go, so both pointers must be
        // cleared before the handle's own destructor can run.
        sound->mPlayer = nullptr;
        sound->mBank = nullptr;
    }
    for (MusicStream* stream : mStreams)
        stream->mPlayer = nullptr;
    if (gSoundPlayer == this)
        gSoundPlayer = nullptr;
}

SoundInstance* SoundPlayer::CreateSound(u32 sampleId, f32 startTime)
{
    SoundInstance* sound = new SoundInstance(this, sampleId, startTime);
    // The list does not own the handle: the caller holds the one reference, and the destructor
    // takes the entry out through Forget.
    mSounds.push_back(sound);
    return sound;
}

MusicStream* SoundPlayer::CreateStream(u32 streamId, u32 parameter, f32 startTime)
{
    MusicStream* stream = new MusicStream(this, streamId, parameter, startTime);
    mStreams.push_back(stream);
    return stream;
}

u32 SoundPlayer::CountBanks() const
{
    u32 count = 0;
    for (const SoundBank* head : mBuckets)
        for (const SoundBank* bank = head; bank; bank = bank->next)
            ++count;
    return count;
}

void SoundPlayer::Forget(SoundInstance* sound)
{
    Erase(mSounds, sound);
}

void SoundPlayer::Forget(MusicStream* stream)
{
    Erase(mStreams, stream);
    // Keeps the player from holding a pointer to a deleted stream.
    if (mCurrent == stream)
        mCurrent = nullptr;
}

SoundBank* SoundPlayer::FindOrMakeBank(u32 id)
{
    // The mask works as a remainder because the bucket count is a power of two: id 0x1234 goes to
    // bucket 0x34.
    SoundBank*& head = mBuckets[id & (kBucketCount - 1)];
    SoundBank*  previous = nullptr;
    for (SoundBank* bank = head; bank; previous = bank, bank = bank->next) {
        if (bank->id != id)
            continue;
        if (previous) {   // a hit moves to the front of its bucket
            previous->next = bank->next;
            bank->next = head;
            head = bank;
        }
        return bank;
    }
    SoundBank* bank = new SoundBank();
    bank->id = id;
    bank->next = head;
    head = bank;
    return bank;
}

// Takes a bank one step further per sweep: ask for it, poll until the set has it, then accept or
// reject it. The shared load count rises with each request and falls when the result is found,
// whether valid or not.
void SoundPlayer::LoadBank(SoundBank* bank)
{
    if (bank->loaded || !gSampleSet)
        return;
    if (bank->requested) {
        EResource* loaded = gSampleSet->FindById(bank->id);
        if (!loaded)
            return;
        bank->requested = 0;
        --sLoadsInFlight;
        if (gSampleSet->IsValid(loaded)) {
            bank->loaded = 1;
        } else {
            gSampleSet->Release(loaded, false);
            bank->retry = kRetryUpdates;
        }
        return;
    }
    // Set to 15, this uses up 15 updates, and the sixteenth makes the request.
    if (bank->retry > 0) {
        --bank->retry;
        return;
    }
    if (sLoadsInFlight < kMaxLoadsInFlight) {
        ++sLoadsInFlight;
        bank->requested = 1;
        gSampleSet->RequestBank(bank->id);
    } else {
        bank->retry = kRetryUpdates;
    }
}

void SoundPlayer::DestroyBank(SoundBank* bank)
{
    if (bank->requested) {
        // Only the player's end destroys a bank whose load is in flight. The count is the whole game's, so
        // it is given back, and so is the load: a queued one is cancelled, an arrived one released.
        --sLoadsInFlight;
        if (gSampleSet)
            gSampleSet->ReleaseById(bank->id);
    } else if (bank->loaded && gSampleSet) {
        gSampleSet->UnloadBank(bank->id);
    }
    delete bank;
}

bool SoundPlayer::SweepBanks(u32 idleMs)
{
    const u32 now = NowMs();
    bool      becameLoaded = false;
    for (SoundBank*& head : mBuckets) {
        SoundBank** link = &head;
        while (SoundBank* bank = *link) {
            // The unsigned subtraction stays right when the millisecond clock wraps round. A bank
            // with a load in flight is kept even without users, so that the result is collected
            // and the load count comes back down.
            if (!bank->requested && bank->users == 0 && now - bank->lastUse >= idleMs) {
                *link = bank->next;
                DestroyBank(bank);
                // The link already points at the following bank, so it must not advance here.
                continue;
            }
            if (!bank->loaded) {
                LoadBank(bank);
                becameLoaded = becameLoaded || bank->loaded;
            }
            link = &bank->next;
        }
    }
    return becameLoaded;
}

void SoundPlayer::DestroyUnreferencedSounds()
{
    // Deleting a sound erases it from mSounds through Forget, so the ended ones are gathered first
    // to keep the loop over the list valid.
    std::vector<SoundInstance*> ended;
    for (SoundInstance* sound : mSounds)
        if (sound->mReferences == 0)
            ended.push_back(sound);
    for (SoundInstance* sound : ended)
        delete sound;
}

void SoundPlayer::UpdateSounds()
{
    // Runs before the waiting sounds are tried, so a bank that arrives in this update starts its
    // sounds in the same update.
    SweepBanks(kIdleMs);
    // Every update, not only the one whose bank arrived: a sound whose bank came before its start time waits
    // for that time and would otherwise never play.
    for (size_t i = 0; i < mSounds.size(); ++i) {
        SoundInstance* sound = mSounds[i];
        if (sound->mWaiting && sound->mBank && sound->mBank->loaded && sound->mPlayRequested)
            sound->Play();
    }
    std::vector<SoundInstance*> ended;
    for (SoundInstance* sound : mSounds)
        if (sound->mVoice && sound->AdvanceFade())
            ended.push_back(sound);
    for (SoundInstance* sound : ended)
        delete sound;
}

// Stopping A and requesting B takes several updates: the first stops the device here and ends, the
// next opens B silent in UpdateStreams, and the one after gives B its volume.
bool SoundPlayer::UpdateStopCountdown()
{
    // The count starts at 1, so the first update with a stream stops the device's stream layer
    // before any stream is opened. mStopPending lets the countdown finish even when the stopped
    // handle was the last one and is already deleted.
    if (!IsStopCountdownRunning() || (!mStopPending && mStreams.empty()))
        return false;
    EAudioDevice& device = Device();
    if (--mStopCountdown == 0) {
        device.SetStreamVolume(0.0f);
        device.SetStreamPan(0.0f);
        device.StopStream();
        mStopPending = 0;
        if (mCurrent) {
            mCurrent->FadeTo(0, mCurrent->mTargetVolume, 50);
            mCurrent->Play();
        }
    } else {
        device.SetStreamVolume(std::max(device.GetStreamVolume() - kStreamFallStep, 0.0f));
    }
    return true;
}

void SoundPlayer::UpdateStreams()
{
    EAudioDevice& device = Device();
    for (MusicStream* stream : mStreams) {
        if (stream->mFadeFrames == 0)
            continue;
        // The steps limit how fast the volume moves, and the last frame sets whatever remains. A
        // 3-frame rise from 0 to 1 gives 0.66, then 1, and the last frame finds the target already
        // met.
        if (--stream->mFadeFrames == 0) {
            stream->ApplyVolume(stream->mTargetVolume);
        } else if (stream == mCurrent) {
            const f32 target = f32(stream->mTargetVolume) / f32(SoundHandle::kFullVolume);
            const f32 volume = device.GetStreamVolume();
            if (volume < target)
                device.SetStreamVolume(std::min(volume + kStreamRiseStep, target));
            else if (volume > target)
                device.SetStreamVolume(std::max(volume - kStreamFallStep, target));
        }
    }
    // The stream ended by itself. Dropping its request keeps the loop below from starting it
    // again, and a paused stream is exempt so that a pause is not taken for the end.
    if (mCurrent && !mStreamsPaused && !device.IsStreamPlaying()) {
        mCurrent->mPlayRequested = 0;
        mCurrent = nullptr;
    }
    if (mCurrent)
        return;
    for (MusicStream* stream : mStreams) {
        // Only the first requested stream is tried. If Play refuses, as it does while the music
        // volume is 0, the request stays set and is tried again in a later update.
        if (stream->mPlayRequested) {
            stream->mFadeFrames = 1;
            stream->Play();
            return;
        }
    }
}

void SoundPlayer::Update()
{
    UpdateSounds();
    if (UpdateStopCountdown())
        return;
    UpdateStreams();
}
