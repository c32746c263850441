// The voice layer: plays samples that lie in ARAM (ERSample) on the voice library's voices, one voice and
// one mixer channel a channel of the sample.
//
// 62 slots, each with a voice acquired once at Create (priority 15) and its mixer channel; the stream layer
// owns the other two of the library's voices. A handle is the index of a sample's (first) slot, -1 none.
// Start takes a slot (two for a two-channel sample) without sounding; Play programs and runs it, Pause
// silences it where it stands, Stop frees the slot. A one-shot voice loops on the ARAM heap's silence block
// once its frames are done: Update (once an audio frame) marks such a voice not playing and mutes it, and its
// slot stays taken until the device stops it. A slot whose voice the library took away does nothing more.
//
// Called from the Application thread and from the audio frame callback: every operation runs with
// interrupts disabled (a nesting guard).
#pragma once

#include "base/e_types.h"
#include "audio/e_dspadpcm.h"

struct AXVPB;
class ERSample;

class EAudioVoiceLayer {
public:
    static constexpr u32 kSlots = 62;
    static constexpr u32 kVoicePriority = 15;
    static constexpr u32 kPlaying = 1u << 31;
    static constexpr u32 kPaused = 1u << 30;
    static constexpr u32 kLooped = 1u << 29;

    void Create();                                  // acquires and prepares the voices
    void Destroy();                                 // frees them (the device's Shutdown)
    s32  Start(const ERSample* sample, u32 volume);   // volume 0..127; -1 when no slot (or pair) is free
    void Play(s32 handle, const ERSample* sample);
    void Pause(s32 handle);
    void Stop(s32 handle);
    bool IsPlaying(s32 handle) const;
    void SetPitch(s32 handle, f32 ratio);           // 1.0 plays at the sample's own rate
    void SetVolume(s32 handle, f32 volume);         // 0..1
    void SetSecondVolume(s32 handle, f32 volume);
    void SetPan(s32 handle, f32 pan);               // -1 left .. 1 right
    void SetFader(s32 handle, s32 level);           // level x 904 / 10000 tenths of a dB
    void SetSecondFader(s32 handle, s32 level);
    void Update();                                  // once an audio frame

    static s32 VolumeToFader(u32 volume);           // 0..127 to tenths of a dB; -904 up to 12
    static u8  PanByte(f32 pan);
    static u32 RatioFor(u32 sampleRate);            // 16.16 rate-converter ratio for 32028.66 Hz output

    // What a slot holds, for tests and the device.
    bool IsTaken(s32 handle) const;
    u32  Flags(s32 handle) const;
    u8   VolumeByte(s32 handle) const;
    u8   PanByteOf(s32 handle) const;
    AXVPB* Voice(s32 handle) const;
    s32  Linked(s32 handle) const;
    u32  FreeSlots() const;

private:
    struct Slot {
        AXVPB*          voice = nullptr;
        bool            taken = false;      // holds a channel's header
        EDspAdpcmHeader header;
        u32             aramStart = 0;      // bytes
        u32             nibbles = 0;
        s32             link = -1;          // the other slot of a two-channel sample
        u32             flags = 0;
        u8              volume = 0;
        u8              pan = 64;
    };

    Slot* At(s32 handle);
    const Slot* At(s32 handle) const;
    void  Program(Slot& slot);
    void  Take(Slot& slot, const EDspAdpcmHeader& header, u32 aram, u8 pan, u32 volume, bool looped);
    static void OnVoiceDropped(AXVPB* voice);

    Slot mSlots[kSlots];
};
