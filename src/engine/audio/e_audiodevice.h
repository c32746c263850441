// The audio device as the engine and the game see it: a global pointer that stays null until the audio
// system creates its device (the audio work provides the device itself), and the sound-sample resource set
// that the audio system creates with it.
//
// Besides the slots the engine core drives (Init, Shutdown, the 10 ms Update, stopping streams for a
// movie), the device has a stream layer (one music stream at a time from the stream archive, with a volume
// of 0..1 and a pan of -1..1) and sample sounds (records that play an entry of a loaded sample bank on a
// voice). The base class answers as a device with nothing behind it: no stream ever plays, no sample
// record can be made; it only keeps the stream volume and pan last set, as every device does. All of it
// runs on the Application thread except Update.
#pragma once

#include "base/e_types.h"
#include "resource/e_resourceset.h"

// Which stream to open and how: {stream id, 0, -1, the caller's parameter word, 0}.
struct EStreamParameters {
    u32 streamId;
    u32 reserved1;
    s32 reserved2;
    u32 parameter;
    u32 reserved4;
};

// A sample sound: a device record that plays one sample id on a voice. Devices derive their own.
class EAudioSample {
public:
    virtual ~EAudioSample() {}
};

// What UpdateSample applies: only the fields whose flag is set.
struct ESampleParameters {
    static constexpr u32 kVolume = 1;   // volume and pan from the two gains
    static constexpr u32 kPitch  = 4;   // 0 holds the sound, 1.0 plays at normal speed
    static constexpr u32 kStart  = 8;   // start != 0 starts the voice, 0 stops it

    u32 flags     = 0;
    f32 leftGain  = 0.0f;
    f32 rightGain = 0.0f;
    f32 pitch     = 1.0f;
    u32 start     = 0;
};

struct ESampleState {
    u32 playing = 0;                    // nonzero while the sample's voice plays
};

class EAudioDevice {
public:
    virtual ~EAudioDevice() {}             // slot 1
    virtual int  Init() = 0;               // slot 2: idempotent
    virtual void Shutdown() = 0;           // slot 3
    virtual void Update() = 0;             // slot 4: every 10 ms from the disc monitor
    virtual void Slot5() {}
    virtual void Slot6() {}
    virtual void Slot7() {}
    virtual void Slot8() {}
    virtual void StopAllStreams() = 0;     // slot 9: a movie starts

    // ---- Streams ----
    static void   InitStreamParameters(EStreamParameters* record, u32 streamId, u32 parameter);
    virtual void  OpenStream(const EStreamParameters& parameters);   // a mono or stereo stream
    virtual void  StopStream();                                       // stops it and frees its record
    virtual void  PauseStreams();
    virtual void  ResumeStreams();
    virtual bool  IsStreamPlaying();                                  // the stream layer reports it busy
    virtual void  SetStreamVolume(f32 volume);                        // clamped to 0..1
    virtual f32   GetStreamVolume();                                  // the volume last set, 0..1
    virtual void  SetStreamPan(f32 pan);                              // -1..1; values beyond fold back

    // ---- Sample sounds ----
    virtual EAudioSample* NewSample();                                // no voice playing yet; null: none
    virtual void  PlaySample(EAudioSample* sample, u32 sampleId);     // attaches the sample id
    virtual void  UpdateSample(EAudioSample* sample, const ESampleParameters& parameters);
    virtual void  GetSampleState(EAudioSample* sample, ESampleState* state);
    virtual void  StopSample(EAudioSample* sample);
    virtual void  DeleteSample(EAudioSample* sample);                 // stops it and frees the record

    s32 mCountdownMs = 0;                  // lowered by 10 by the monitor's alarm, not below 0

protected:
    f32 mStreamVolume = 0.0f;
    f32 mStreamPan = 0.0f;
};

extern EAudioDevice* gAudioDevice;

// The audio system's sample set: sample banks in auxiliary audio memory. A bank is asked for without
// waiting (RequestBank; the reference of the load is the requester's), found once loaded with FindById,
// checked with AcceptBank, and given back whole with UnloadBank.
class ESampleSet : public EResourceSet {
public:
    using EResourceSet::EResourceSet;

    virtual void RequestBank(u32 id);                 // starts the load without waiting
    virtual bool AcceptBank(EResource*) { return true; }   // whether a freshly loaded bank is usable
    void         UnloadBank(u32 id);                  // releases every reference the bank has
};

// The audio system's sample set; null while there is none. The System initialises it under "samples".
extern ESampleSet* gSampleSet;
