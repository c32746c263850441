// The console's audio device as the engine and the game call it: music streams from the stream archive and
// sample sounds from the "samples" set, over the voice library (AX) and its mixer (MIX).
//
// One static device publishes itself in gAudioDevice. Init (the System's start-up, and the movie player's)
// starts the audio libraries once and registers the audio frame callback, which applies the mixer settings
// and runs the stream and voice layers' per-frame work in interrupt context. Update (the disc monitor's loop,
// every 10 ms) keeps sound sane while the drive reports an error: every playing sample voice is paused and
// remembered, the streams pause, and the game's drive-error callback is told; on recovery the remembered
// voices play on at once and the streams 5 seconds later (the monitor's alarm lowers the resume countdown).
// With audio unavailable every operation is inert and sample sounds come back finished.
//
// Game calls come from the Application thread and Update from the monitor: the stream records are guarded by
// the stream mutex, the sample table and the drive-error state by the sample mutex, and the countdown is an
// atomic. Test doubles derive from the device and override what they record.
#pragma once

#include <atomic>

#include "audio/e_audiostreamlayer.h"
#include "audio/e_sampleset.h"
#include "audio/e_voicelayer.h"
#include "base/e_types.h"
#include "sync/e_sync.h"

class ERSample;

// Which stream to open and how: {stream id, 0, -1, flags (bit 0: loop), 0}.
struct EStreamParameters {
    u32 streamId;
    u32 reserved1;
    s32 reserved2;
    u32 parameter;
    u32 reserved4;
};

// What UpdateSample applies: only the fields whose flag is set.
struct ESampleParameters {
    static constexpr u32 kVolume = 1;   // volume and pan from the two gains
    static constexpr u32 kPitch  = 4;   // 0 holds the sound, 1.0 plays at normal speed
    static constexpr u32 kStart  = 8;   // start != 0 plays the voice, 0 pauses it

    u32 flags     = 0;
    f32 leftGain  = 0.0f;
    f32 rightGain = 0.0f;
    f32 pitch     = 1.0f;
    u32 start     = 0;
};

// What GetSampleState fills: `mask` says which fields (kAll).
struct ESampleState {
    static constexpr u32 kAll = 31;

    u32 mask      = 0;
    u32 rate      = 0;                  // the sample's rate word
    u32 playing   = 0;                  // nonzero while the sample's voice plays
    f32 leftGain  = 0.0f;
    f32 rightGain = 0.0f;
    f32 pitch     = 0.0f;
};

// A sample sound: what the device keeps of one sample the game plays. Devices may derive their own.
class EAudioSample {
public:
    virtual ~EAudioSample() {}

    u32               started = 0;
    ERSample*         sample = nullptr;   // one reference held while it has a handle
    s32               handle = -1;        // the voice layer's
    ESampleParameters parameters;         // the gains and pitch last applied
    u32               finished = 0;
};

class EAudioDevice {
public:
    static constexpr u32 kStreamRecords = 64;
    static constexpr u32 kSampleTable = 64;
    static constexpr s32 kResumeAfterMs = 5000;

    using DriveErrorCallback = void (*)(u32 inError);   // 1 on an error, 0 on recovery

    // `publish`: the one static device, which sets gAudioDevice; doubles and tests make theirs without it.
    explicit EAudioDevice(bool publish = false);

    // Virtual slots, in order.
    virtual ~EAudioDevice();                                          // 1
    virtual int   Init();                                             // 2: once; 1
    virtual void  Shutdown();                                         // 3
    virtual void  Update();                                           // 4: every 10 ms
    virtual void  Slot5() {}
    virtual void  Slot6() {}
    virtual void  Slot7() {}
    virtual void  OpenStream(const EStreamParameters& parameters);    // 8: stops the streams first
    virtual void  StopStream();                                       // 9: every stream (a movie starts)
    virtual void  PauseStreams();                                     // 10
    virtual void  ResumeStreams();                                    // 11
    virtual void  SetStreamVolume(f32 volume);                        // 12: clamped to 0..1
    virtual f32   GetStreamVolume();                                  // 13
    virtual void  SetStreamPan(f32 pan);                              // 14: -1..1; beyond folds back
    virtual f32   GetStreamPan();                                     // 15
    virtual bool  IsStreamPlaying();                                  // 16
    virtual EAudioSample* NewSample();                                // 17: null when memory fails
    virtual void  DeleteSample(EAudioSample* sample);                 // 18: stops it and deletes it
    virtual void  PlaySample(EAudioSample* sample, u32 sampleId);     // 19
    virtual void  StopSample(EAudioSample* sample);                   // 20
    virtual void  GetSampleState(EAudioSample* sample, ESampleState* state);        // 21
    virtual void  UpdateSample(EAudioSample* sample, const ESampleParameters& p);   // 22
    virtual int   Slot23() { return 0; }
    virtual int   Slot24() { return 0; }

    static void InitStreamParameters(EStreamParameters* record, u32 streamId, u32 parameter);
    void  SetDriveErrorCallback(DriveErrorCallback callback) { mDriveErrorCallback = callback; }
    void  SetSampleFader(EAudioSample* sample, const s32 levels[2]);  // nothing calls it
    bool  AdjustStreamVolume(f32 delta);                              // nothing calls it; true when clamped

    // The resume countdown (ms; -1 idle): the disc monitor's alarm lowers a positive one by `ms`, never
    // below 0; Update resumes the streams once it has reached 0.
    void  LowerResumeCountdown(s32 ms);
    s32   GetResumeCountdown() const { return mResumeCountdownMs.load(); }

    // Whether the console has audio at all (1 at start); tests turn it off.
    static void SetAudioAvailable(bool available) { sAudioAvailable = available; }
    static bool IsAudioAvailable() { return sAudioAvailable; }

    // For tests: the layers and the state the Part keeps.
    EAudioVoiceLayer&  GetVoiceLayer() { return mVoices; }
    EAudioStreamLayer& GetStreamLayer() { return mStreams; }
    const EStreamRecord& GetStreamRecord(u32 index) const { return mStreamRecords[index]; }
    bool  IsInitialised() const { return mInitialised; }
    bool  AreStreamsPaused() const { return mStreamsPaused; }
    bool  IsInDriveError() const { return mInDriveError; }

protected:
    void  SetResumeCountdown(s32 ms) { mResumeCountdownMs.store(ms); }
    // Where a stream's entry lies: the archive file and the first and last byte of the entry, with a
    // reference on the stream resource (from the "audiostreams" set); false when the disc has no such
    // stream. The reference goes back with ReleaseStreamEntry.
    virtual bool  AcquireStreamEntry(u32 id, EStream** file, u32* first, u32* last);
    virtual void  ReleaseStreamEntry(u32 id);

private:
    struct SampleEntry {
        s32       handle = -1;
        ERSample* sample = nullptr;
        bool      wasPlaying = false;     // saved when a drive error began
    };

    static void OnAudioFrame();
    void  SendStreamVolume();
    void  SendStreamPan();
    void  FreeStreamRecord(EStreamRecord& record);

    static bool sAudioAvailable;

    f32                mStreamVolume = 1.0f;
    f32                mStreamPan = 0.5f;
    bool               mStreamsPaused = false;
    bool               mInDriveError = false;
    bool               mPausedByDriveError = false;
    bool               mInitialised = false;
    DriveErrorCallback mDriveErrorCallback = nullptr;
    EMutex             mStreamMutex;
    EMutex             mSampleMutex;
    std::atomic<s32>   mResumeCountdownMs{-1};
    EStreamRecord      mStreamRecords[kStreamRecords];
    SampleEntry        mSampleTable[kSampleTable];
    EAudioVoiceLayer   mVoices;
    EAudioStreamLayer  mStreams;
};

extern EAudioDevice* gAudioDevice;
