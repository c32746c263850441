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
// - The host plays no sound: buffers are timed, not heard.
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

void AXInit();                // idempotent
void AXSetMode(u32 mode);
u32  AXGetMode();
void MIXInit();
void MIXSetSoundMode(u32 mode);
u32  MIXGetSoundMode();
