/*
 * Makes a voice for a sound entry on demand and shares it by reference count. The patch keeps the
 * reference it got at creation and a channel adds its own, so either may let go first.
 */
#include "audio/soundpatch.h"

#include "audio/soundscripthandles.h"
#include "simulator/world/soundplayer.h"

SoundPatch::SoundPatch(SoundPlayer* player, const ERSoundEvent::Entry& entry, u8 loopMode, f32 startTime)
    : mPlayer(player),
      mSampleId(SoundScriptHandles::SampleIdOf(entry)),
      mStreamId(SoundScriptHandles::StreamIdOf(entry)),
      mLoopMode(loopMode),
      mStartTime(startTime)
{
}

SoundPatch::~SoundPatch()
{
    if (mVoice)
        mVoice->Release();
}

SoundHandle* SoundPatch::CreateVoice()
{
    // A failed creation leaves mVoice null, so a later call asks the player again.
    if (mVoice || !mPlayer)
        return mVoice;
    if (mSampleId == 0)
        mVoice = mPlayer->CreateStream(mStreamId, mLoopMode == 2 ? 1u : 0u, mStartTime);
    else
        mVoice = mPlayer->CreateSound(mSampleId, mStartTime);
    return mVoice;
}

SoundChannel::SoundChannel(SoundPatch* patch) : mPatch(patch)
{
    Attach();
}

SoundChannel::~SoundChannel()
{
    ReleaseVoice();
}

void SoundChannel::Attach()
{
    // Returning early when a voice is held prevents a second AddRef that ReleaseVoice would not
    // balance.
    if (mVoice || !mPatch)
        return;
    mVoice = mPatch->CreateVoice();
    if (mVoice)
        mVoice->AddRef();
}

void SoundChannel::ReleaseVoice()
{
    if (!mVoice)
        return;
    SoundHandle* voice = mVoice;
    // Cleared before Release, so the channel never holds a pointer to a voice it has given up.
    mVoice = nullptr;
    voice->Release();
}

bool SoundChannel::Play()
{
    if (!mVoice)
        return false;
    mVoice->Play();
    return true;
}

bool SoundChannel::IsPlaying() const
{
    return mVoice && mVoice->IsPlaying();
}

void SoundChannel::Pause()
{
    if (mVoice)
        mVoice->Pause();
}

void SoundChannel::Resume()
{
    if (mVoice)
        mVoice->Resume();
}

void SoundChannel::SetVolume(s32 volume)
{
    if (mVoice)
        mVoice->SetVolume(volume);
}

void SoundChannel::SetPan(s32 pan)
{
    if (mVoice)
        mVoice->SetPan(pan);
}
