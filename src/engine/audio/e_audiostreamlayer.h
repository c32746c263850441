// The stream layer: music streamed from the stream archive through a ring buffer in ARAM on a voice of its
// own. The device opens entries through it and controls them by handle (a number unique among the live
// slots, -1 none); the audio frame callback runs its per-frame work.
//
// A stand-in until the streaming work: it hands out handles for two slots, records every call it is sent
// (for tests) and plays nothing. A started stream stays busy until it is stopped.
#pragma once

#include <vector>

#include "audio/e_dspadpcm.h"
#include "base/e_types.h"

class EStream;

// An open stream as the device keeps it (64 of them; id -1 = free).
struct EStreamRecord {
    s32             id = -1;             // the stream resource's name id
    u32             dataOffset = 0;      // in the archive: the entry's start + 96
    u32             channelBytes = 0;    // a multiple of 32
    EStream*        file = nullptr;      // the archive
    EDspAdpcmHeader header;
    u32             sampleRate = 0;      // low 16 bits of the header's rate word
    u16             flags = 0;           // bit 15: loop
    s32             handle = -1;
};

class EAudioStreamLayer {
public:
    static constexpr u32 kSlots = 2;

    struct Call {
        const char* operation;           // "StartMono", "Pause", "Resume", "Stop", "SetVolume", "SetPan"
        s32         handle;
        s32         value;               // the volume, the pan, or 0
    };

    void Create();
    void Destroy();
    s32  StartMono(EStreamRecord* record, u32 volume, u32 pan);   // writes the handle into the record
    void Pause(s32 handle);
    void Resume(s32 handle);
    bool Stop(s32 handle);               // whether the handle was found
    void SetVolume(s32 handle, u32 volume);
    void SetPan(s32 handle, u32 pan);
    bool IsBusy(s32 handle) const;
    bool AnyBusy() const;
    void Update();                       // once an audio frame

    // For tests: what was sent, in order, and the stand-in's answers.
    const std::vector<Call>& Calls() const { return mCalls; }
    void ClearCalls() { mCalls.clear(); }
    void RefuseStarts(bool refuse) { mRefuseStarts = refuse; }
    void FinishStream(s32 handle);       // the stream ran out: the slot is free again
    bool IsPaused(s32 handle) const;

private:
    struct Slot {
        s32  handle = -1;
        bool busy = false;
        bool paused = false;
    };
    Slot* Find(s32 handle);
    const Slot* Find(s32 handle) const;
    void Note(const char* operation, s32 handle, s32 value);

    Slot              mSlots[kSlots];
    s32               mNextHandle = 0;
    bool              mRefuseStarts = false;
    std::vector<Call> mCalls;
};
