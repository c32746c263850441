// The stream layer: music streamed from the stream archive "data/audiostr.arc" through a ring buffer in ARAM,
// played by one looping DSP-ADPCM voice a slot.
//
// Two slots, each with its voice (priority 31) and mixer channel, an 82,304-byte ring in ARAM and a main-memory
// buffer of the same size, all made once by Create. A start reads the entry's first half (41,152 bytes) from
// the disc, copies it to the ring and runs the voice over the whole ring; the audio frame callback (Update)
// watches the voice and, each time it crosses the middle or wraps to the start, reads the next half into the
// half it has just left. At the end of the data the rest is zeros: a one-shot stream plays its buffered data
// out and frees its slot, a looping one starts the entry again after a silent half.
//
// A handle is a number unique among the live slots, never -1. The device opens entries and controls them by
// handle. Operations come from the Application thread and from the audio frame callback; the disc's
// read-done and ARAM's copy-done callbacks come from interrupts: every operation runs with interrupts off (a
// nesting guard). Nothing is allocated after Create.
#pragma once

#include "audio/e_dspadpcm.h"
#include "base/e_types.h"
#include "sdk_dvd.h"

class EStream;
struct AXVPB;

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
    static constexpr u32 kBufferBytes = 82304;
    static constexpr u32 kHalfBytes = kBufferBytes / 2;
    static constexpr u32 kBufferSamples = kBufferBytes / 8 * 14;
    static constexpr u32 kVoicePriority = 31;
    static constexpr u16 kLoopFlag = 0x8000;
    static constexpr const char* kArchive = "data/audiostr.arc";

    // Slot states.
    enum : u32 { kFree = 0, kTaken = 1, kLoading = 2, kLoadedWaiting = 3, kCopiedWaiting = 4, kPlaying = 5 };

    EAudioStreamLayer();
    ~EAudioStreamLayer();
    EAudioStreamLayer(const EAudioStreamLayer&) = delete;
    EAudioStreamLayer& operator=(const EAudioStreamLayer&) = delete;

    void Create();                       // again after a Create: starts over (the console was reset)
    void Destroy();
    // volume and pan 0..127; writes the handle into the record; -1 when no slot is free, the layer has no
    // buffers or the archive cannot be opened.
    s32  StartMono(EStreamRecord* record, u32 volume, u32 pan);
    // Two linked slots, the left panned full left and the right full right; both handles -1 when two slots
    // are not free. Nothing in the device opens stereo entries.
    void StartStereo(EStreamRecord* left, EStreamRecord* right, u32 volume, s32 handles[2]);
    void Pause(s32 handle);
    void Resume(s32 handle);
    bool Stop(s32 handle);               // whether the handle was found
    void SetVolume(s32 handle, u32 volume);
    void SetPan(s32 handle, u32 pan);
    bool IsBusy(s32 handle) const;
    bool AnyBusy() const;
    void Update();                       // once an audio frame

    // What a slot holds, for tests and the device.
    u32    State(s32 handle) const;      // kFree for a handle no slot has
    bool   IsPaused(s32 handle) const;
    u8     VolumeOf(s32 handle) const;
    u8     PanOf(s32 handle) const;
    AXVPB* Voice(s32 handle) const;
    u32    AramStart(u32 slot) const;
    u32    BytesRead(s32 handle) const;

private:
    struct Slot {
        u32             state = kFree;
        s32             handle = -1;
        s32             link = -1;           // the partner slot of a stereo pair
        EDspAdpcmHeader header;              // of the record it plays
        u32             dataOffset = 0;
        u32             sampleRate = 0;
        bool            loop = false;
        u8              volume = 127;
        u8              pan = 64;
        u32             aram = 0;            // the ring (0: none)
        u8*             buffer = nullptr;    // kBufferBytes, then the disc file's record
        DVDFileInfo*    file = nullptr;
        bool            fileOpen = false;
        AXVPB*          voice = nullptr;
        u32             last = 0;            // the voice's position at the last frame (nibbles)
        u32             bytesRead = 0;
        u32             total = 0;           // the channel's bytes
        u32             toggle = 0;          // 1: the next read fills the upper half
        bool            reading = false;
        bool            stopRequested = false;   // during a read: the read-done callback frees the slot
        bool            stopping = false;
        bool            paused = false;
        bool            endGrace = false;    // the data already buffered plays out once
    };

    Slot*  Find(s32 handle);
    const Slot* Find(s32 handle) const;
    Slot*  TakeSlot(Slot* except);
    bool   Begin(Slot& slot, const EStreamRecord& record, u32 volume, u32 pan, const char* archive);
    void   Program(Slot& slot);
    void   ReadNextHalf(Slot& slot);
    void   StopSlot(Slot& slot);
    void   FreeSlot(Slot& slot);
    void   ApplyVolume(Slot& slot);
    void   OnReadDone(Slot& slot, s32 result);
    void   OnFirstHalfCopied(Slot& slot);
    bool   LinkedAllIn(const Slot& slot, u32 state) const;
    u32    Token(const Slot& slot) const;

    static EAudioStreamLayer* LayerOf(u32 token, Slot** slot);
    static void ReadDone(s32 result, DVDFileInfo* file);
    static void CopyDone(u32 token);
    static void VoiceDropped(AXVPB* voice);

    Slot  mSlots[kSlots];
    u32   mId = 0;                       // this layer's number in the callbacks' tokens; 0 before Create
    s32   mNextHandle = 0;
};
