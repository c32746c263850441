// The sound player: the layer between the game's sound front end (the sound controller and the music
// director) and the console audio device.
//
// It hands out two kinds of sound handle behind one interface (`SoundHandle`): sample sounds
// (`SoundInstance`), which play an entry of a sample bank on a device voice, and music streams
// (`MusicStream`), of which one at a time (the current stream) plays through the device's stream layer.
// Handles are reference counted: `CreateSound` and `CreateStream` give one reference, the last `Release`
// ends the handle (a sample that is still audible first fades out over one frame and ends in a later
// `Update`).
//
// Sample banks are loaded on demand from the audio sample set (`gSampleSet`): the first `Play` naming a bank
// makes it, the next `Update` asks the set for it (at most four loads in flight in the whole game; a bank
// that finds no room, or fails its check, asks again 16 updates later), and a sound whose bank is not there
// yet waits and starts in the update that sees the bank loaded. A bank nobody has used for 10 ms is given
// back to the set; `SoundPlayer::Purge` gives back every idle bank at once (the states that load a lot call
// it before they preload the lot's resources).
//
// Volumes are 0..1024 (1024 full), pans 0..1024 (512 the centre), fades count 33 ms frames and advance one
// frame each `Update`. The device's stream volume is 0..1; the stream rules convert before they compare.
// No music stream starts while the music volume of the game's settings is 0: the settings live in the
// game registry, which registers `SetMusicVolumeHook`; without the hook the volume is the settings'
// default, 10. Start times are seconds of the game's time base (`Timer`). Application thread only; the
// sample set loads on its own threads and is only polled here.
#pragma once

#include <vector>

#include "base/e_types.h"

class EAudioDevice;
class EAudioSample;
class SoundPlayer;

// The operations both kinds of handle answer.
class SoundHandle {
public:
    static constexpr s32 kFullVolume = 1024;
    static constexpr s32 kCentrePan  = 512;
    static constexpr s32 kSampleRate = 22050;
    static constexpr s32 kFrameMs    = 33;

    virtual ~SoundHandle() = default;
    virtual void AddRef() { ++mReferences; }
    virtual void Release() = 0;
    virtual void Play() = 0;
    virtual bool IsPlaying() = 0;
    virtual void Stop() = 0;
    virtual void Pause() = 0;
    virtual void Resume() = 0;
    virtual s32  GetVolume() const { return mTargetVolume; }
    virtual void SetVolume(s32 volume) = 0;
    virtual void FadeTo(s32 from, s32 to, s32 ms) = 0;
    virtual s32  GetPan() const = 0;
    virtual void SetPan(s32 pan) = 0;
    virtual s32  GetSampleRate() const { return kSampleRate; }

    u32  GetReferences() const { return mReferences; }
    s32  GetFadeFrames() const { return mFadeFrames; }
    bool IsPlayRequested() const { return mPlayRequested != 0; }

protected:
    SoundHandle(SoundPlayer* player, f32 startTime) : mPlayer(player), mStartTime(startTime) {}

    static s32 ClampVolume(s32 volume);

    friend class SoundPlayer;

    SoundPlayer* mPlayer;                  // null once the player is gone
    u32          mReferences = 1;
    u32          mPlayRequested = 0;
    s32          mTargetVolume = kFullVolume;
    s32          mPan = kCentrePan;
    f32          mStartTime;
    s32          mFadeFrames = 0;
};

// A sample bank of the sample set as the player tracks it; zero-filled when made.
struct SoundBank {
    u32        id = 0;
    u32        users = 0;           // sounds holding it
    u32        lastUse = 0;         // Timer milliseconds of the last Play that found it loaded
    u32        requested = 0;       // a load is in flight
    u32        loaded = 0;
    u32        retry = 0;           // updates to wait before asking again
    SoundBank* next = nullptr;      // in its bucket
};

class SoundInstance : public SoundHandle {
public:
    void Release() override;       // at the last reference: fades out when audible, else ends at once
    void Play() override;
    bool IsPlaying() override;
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void SetVolume(s32 volume) override;
    void FadeTo(s32 from, s32 to, s32 ms) override;   // `from` is not used
    s32  GetPan() const override { return mPan; }
    void SetPan(s32 pan) override;

    u32           GetSampleId() const { return mSampleId; }
    s32           GetAppliedVolume() const { return mAppliedVolume; }
    bool          IsWaiting() const { return mWaiting != 0; }
    bool          IsPaused() const { return mPaused != 0; }
    EAudioSample* GetVoice() const { return mVoice; }

private:
    friend class SoundPlayer;
    SoundInstance(SoundPlayer* player, u32 sampleId, f32 startTime);
    ~SoundInstance() override;     // frees the voice, gives the bank back, leaves the player's list

    // The signed gains for a volume at the current pan (left, right), keeping their phase for next time.
    void ComputeGains(s32 volume, f32* left, f32* right);
    void SendGains(s32 volume);
    void ApplyTarget(s32 volume);   // the target rule
    bool AdvanceFade();             // one frame of the fade; true when an unreferenced sound is done

    u32           mWaiting = 0;
    u32           mPaused = 0;
    u32           mSampleId;
    SoundBank*    mBank = nullptr;
    EAudioSample* mVoice = nullptr;
    f32           mLeftGain = 1.0f;
    f32           mRightGain = 1.0f;
    s32           mAppliedVolume = kFullVolume;
};

class MusicStream : public SoundHandle {
public:
    void Release() override;       // at the last reference: Stop, then ends
    void Play() override;          // opens the stream when nothing else plays, else leaves it to Update
    bool IsPlaying() override { return mPlayRequested != 0; }
    void Stop() override;
    void Pause() override;
    void Resume() override;
    void SetVolume(s32 volume) override;
    void FadeTo(s32 from, s32 to, s32 ms) override;
    s32  GetPan() const override { return kCentrePan; }   // the pan set is used, never reported
    void SetPan(s32 pan) override;

    u32  GetStreamId() const { return mStreamId; }
    bool IsCurrent() const;

private:
    friend class SoundPlayer;
    MusicStream(SoundPlayer* player, u32 streamId, u32 parameter, f32 startTime);
    ~MusicStream() override;       // stops it when current, leaves the player's list

    void ApplyVolume(s32 volume);  // the stream volume rule
    void SendVolumeAndPan();

    u32 mParameter;
    u32 mStreamId;
};

class SoundPlayer {
public:
    static constexpr u32 kBucketCount      = 256;
    static constexpr u32 kMaxLoadsInFlight = 4;
    static constexpr u32 kRetryUpdates     = 15;
    static constexpr u32 kIdleMs           = 10;

    using MusicVolumeHook = s32 (*)();              // the settings' music volume, 0..10

    static SoundPlayer* Create();                   // makes gSoundPlayer; the existing one when there is one
    static void         Purge();                    // unreferenced sounds and every idle bank go now
    static void         SetMusicVolumeHook(MusicVolumeHook hook);
    static u32          GetLoadsInFlight();         // shared by the whole game

    SoundPlayer() = default;
    virtual ~SoundPlayer();         // ends unreferenced sounds, settles loads, gives back every bank
    virtual s32            Init() { return 1; }
    virtual void           Update();
    virtual SoundInstance* CreateSound(u32 sampleId, f32 startTime);
    virtual MusicStream*   CreateStream(u32 streamId, u32 parameter, f32 startTime);

    MusicStream* GetCurrentStream() const { return mCurrent; }
    bool         IsStopCountdownRunning() const { return mStopCountdown > 0; }
    u32          CountBanks() const;
    u32          CountSounds() const { return u32(mSounds.size()); }

    SoundPlayer(const SoundPlayer&) = delete;
    SoundPlayer& operator=(const SoundPlayer&) = delete;

private:
    friend class SoundInstance;
    friend class MusicStream;

    SoundBank* FindOrMakeBank(u32 id);
    void       LoadBank(SoundBank* bank);
    bool       SweepBanks(u32 idleMs);              // true when a bank became loaded
    void       DestroyBank(SoundBank* bank);
    void       DestroyUnreferencedSounds();
    void       UpdateSounds();
    bool       UpdateStopCountdown();               // true: the countdown ran, and the update ends there
    void       UpdateStreams();
    void       Forget(SoundInstance* sound);
    void       Forget(MusicStream* stream);

    SoundBank*                  mBuckets[kBucketCount] = {};
    std::vector<SoundInstance*> mSounds;
    std::vector<MusicStream*>   mStreams;
    MusicStream*                mCurrent = nullptr;
    s32                         mStopCountdown = 1;   // runs while above 0; stops the stream layer at 0
    u32                         mStopPending = 0;
    u32                         mStreamsPaused = 0;
};

extern SoundPlayer* gSoundPlayer;
