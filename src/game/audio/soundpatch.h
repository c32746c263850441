// What a sound script plays through: a patch (one patch entry of an event's sound list, with the voice it
// obtained from the sound player) and the channel that holds a reference to the patch's voice and plays it.
//
// A patch entry whose sample id is 0 plays the stream with the entry's stream id (looping when the event's
// loop byte is 2); any other entry plays the sample with its sample id. A patch makes its voice the first
// time a channel is attached to it; a voice the player cannot make leaves the channel without one, and
// then every operation of the channel does nothing and it never plays.
#pragma once

#include "audio/e_rsoundevent.h"

class SoundHandle;
class SoundPlayer;

class SoundPatch {
public:
    // The patch of one entry; `loopMode` is the event's loop byte, `startTime` the time (timer seconds)
    // before which its voice does not sound.
    SoundPatch(SoundPlayer* player, const ERSoundEvent::Entry& entry, u8 loopMode, f32 startTime);
    ~SoundPatch();   // gives back the patch's own reference to its voice

    SoundPatch(const SoundPatch&) = delete;
    SoundPatch& operator=(const SoundPatch&) = delete;

    SoundHandle* CreateVoice();   // the voice, made through the player the first time; null when it cannot be

    u32          GetSampleId() const { return mSampleId; }
    u32          GetStreamId() const { return mStreamId; }
    u8           GetLoopMode() const { return mLoopMode; }
    f32          GetStartTime() const { return mStartTime; }
    SoundHandle* GetVoice() const { return mVoice; }

private:
    SoundPlayer* mPlayer;
    u32          mSampleId;
    u32          mStreamId;
    u8           mLoopMode;
    f32          mStartTime;
    SoundHandle* mVoice = nullptr;
};

class SoundChannel {
public:
    explicit SoundChannel(SoundPatch* patch);   // attaches the patch's voice
    ~SoundChannel();                            // drops its reference

    SoundChannel(const SoundChannel&) = delete;
    SoundChannel& operator=(const SoundChannel&) = delete;

    void Attach();          // takes a reference to the patch's voice, making the voice when missing
    void ReleaseVoice();    // drops the reference; the channel has no voice after
    bool Play();            // false without a voice
    bool IsPlaying() const; // false without a voice
    void Pause();
    void Resume();
    void SetVolume(s32 volume);   // 0..1024, the voice clamps
    void SetPan(s32 pan);         // 0..1024, 512 the centre

    SoundPatch*  GetPatch() const { return mPatch; }
    SoundHandle* GetVoice() const { return mVoice; }

private:
    SoundPatch*  mPatch;
    SoundHandle* mVoice = nullptr;
};
