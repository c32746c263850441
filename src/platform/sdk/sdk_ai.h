// Audio output as the engine's movie player drives it: the audio interface (AI) that streams a buffer of
// main memory to the speakers, the DSP mixer (AX) and its mixer library (MIX).
//
// Contract a caller can rely on:
// - The AI plays 16-bit stereo at 32 kHz (128 bytes a millisecond). Once started, it plays the buffer given
//   to AIInitDMA; when a buffer has played it raises its DMA interrupt, whose callback (AIRegisterDMACallback)
//   gives the next buffer with AIInitDMA, and starts the buffer in force again. The callback runs in interrupt
//   context.
// - AXInit starts the mixer, which from then on drives the AI itself: it registers a DMA callback of its own
//   and keeps 5-millisecond frames playing. A caller that registers another callback gets the mixer's back
//   and is expected to call it from its own, or the mixer's frames stop.
// - AX keeps 64 voice records that play DSP-ADPCM from ARAM. Each 5 ms frame (160 stereo samples) it runs the
//   callback registered with AXRegisterCallback (in interrupt context), then decodes, rate-converts and mixes
//   every running voice through its MIX channel into the frame it hands the AI.
// - Voice setters take effect at the next frame; MIX setters only once MIXUpdateSettings has run.
// - The host plays no sound: buffers are timed, not heard. Every buffer played can be captured and written to
//   a WAV file (sdk_test.h).
#pragma once

#include "sdk_os.h"

typedef void (*AIDCallback)();

void        AIInit(u8* stack);                               // the stack is unused on the host
BOOL        AICheckInit();                                   // TRUE once AIInit has run
AIDCallback AIRegisterDMACallback(AIDCallback callback);     // returns the previous callback
// The next buffer to play: a main-memory address (a host pointer) and a length, both multiples of 32.
void        AIInitDMA(uintptr_t start, u32 length);
void        AIStartDMA();                                    // nothing while DMA already runs
void        AIStopDMA();

// Mixer output modes (AXSetMode) and mixer-library sound modes (MIXSetSoundMode).
constexpr u32 AX_MODE_STEREO         = 0;
constexpr u32 AX_MODE_DPL2           = 2;
constexpr u32 MIX_SOUND_MODE_MONO    = 0;
constexpr u32 MIX_SOUND_MODE_STEREO  = 1;
constexpr u32 MIX_SOUND_MODE_DPL2    = 3;

constexpr u32 AX_FRAME_SAMPLES = 160;       // stereo samples a 5 ms frame
constexpr u32 AX_MAX_VOICES    = 64;
constexpr u32 AX_PRIORITY_MAX  = 31;        // priorities 1 (lowest) to 31; a free record has 0

// Voice states (AXSetVoiceState): stopped, running, and silent but resumable where it stands.
constexpr u16 AX_PB_STATE_STOP   = 0;
constexpr u16 AX_PB_STATE_RUN    = 1;
constexpr u16 AX_PB_STATE_SILENT = 7;
// Voice types (AXSetVoiceType) and sample-rate converter types (AXSetVoiceSrcType).
constexpr u16 AX_PB_TYPE_NORMAL  = 0;
constexpr u16 AX_PB_TYPE_STREAM  = 1;
constexpr u32 AX_SRC_TYPE_NONE   = 0;
constexpr u32 AX_SRC_TYPE_LINEAR = 1;
constexpr u32 AX_SRC_TYPE_4TAP_8K = 2;
constexpr u32 AX_SRC_TYPE_4TAP_12K = 3;
constexpr u32 AX_SRC_TYPE_4TAP_16K = 4;

// Addresses count 4-bit nibbles of ARAM: byte address x 2. A nibble address that is a multiple of 16 is the
// header byte of an 8-byte frame (predictor in its high nibble, scale in its low one).
struct AXPBADDR {
    u16 loopFlag;           // 1: at the end go on from the loop address; 0: stop there
    u16 format;             // 0: DSP-ADPCM (the only one)
    u32 loopAddress;
    u32 endAddress;         // the last nibble played
    u32 currentAddress;
};

// The decoder's state: eight coefficient pairs, gain, the current predictor/scale byte and the history.
struct AXPBADPCM {
    s16 coefficients[16];
    u16 gain;
    u16 predScale;
    s16 history1;
    s16 history2;
};

// The rate converter: ratio as 16.16 (0x10000 plays at 32 kHz), the fraction of the position between two
// decoded samples, and the samples it interpolates between.
struct AXPBSRC {
    u16 ratioHi;
    u16 ratioLo;
    u16 currentAddressFrac;
    s16 lastSamples[4];
};

struct AXVPB;
typedef void (*AXVoiceCallback)(AXVPB* voice);   // a voice was taken away (runs where AXAcquireVoice runs)
typedef void (*AXUserCallback)();                // once a frame, in interrupt context, before the mix

// A voice record as a caller holds it; the rest is the library's.
struct AXVPB {
    u32   index;             // 0 .. AX_MAX_VOICES - 1
    u32   priority;          // 0 while free
    void* userContext;
};

void           AXInit();                                      // idempotent
void           AXQuit();                                      // frees every voice; frames mix nothing more
void           AXSetMode(u32 mode);
u32            AXGetMode();
AXUserCallback AXRegisterCallback(AXUserCallback callback);   // returns the previous one
// A free record, or the lowest-priority one of lower priority than asked (its drop callback runs first);
// null when every record has the priority asked or higher.
AXVPB*         AXAcquireVoice(u32 priority, AXVoiceCallback dropped, void* userContext);
void           AXFreeVoice(AXVPB* voice);
void           AXSetVoiceState(AXVPB* voice, u16 state);
void           AXSetVoiceType(AXVPB* voice, u16 type);
void           AXSetVoiceAddr(AXVPB* voice, const AXPBADDR* addr);
void           AXSetVoiceAdpcm(AXVPB* voice, const AXPBADPCM* adpcm);
void           AXSetVoiceSrcType(AXVPB* voice, u32 type);   // 1 and 4 interpolate linearly
void           AXSetVoiceSrc(AXVPB* voice, const AXPBSRC* src);
void           AXSetVoiceSrcRatio(AXVPB* voice, f32 ratio);
u32            AXGetVoiceCurrentAddr(const AXVPB* voice);   // where the voice stood after the last frame
u16            AXGetVoiceState(const AXVPB* voice);

// The mixer library: one channel a voice. Levels in tenths of a dB (-904 and below: silence), pan 0 (left)
// to 127 (right), span 0 (rear) to 127 (front). Auxiliary sends are kept, not mixed.
void MIXInit();
void MIXQuit();
void MIXSetSoundMode(u32 mode);
u32  MIXGetSoundMode();
void MIXInitChannel(AXVPB* voice, u32 mode, int input, int auxA, int auxB, int pan, int span, int fader);
void MIXReleaseChannel(AXVPB* voice);
void MIXSetInput(AXVPB* voice, int input);
void MIXSetPan(AXVPB* voice, int pan);
void MIXSetFader(AXVPB* voice, int fader);
void MIXMute(AXVPB* voice);
void MIXUnMute(AXVPB* voice);
void MIXUpdateSettings();          // the settings set since the last call take effect
