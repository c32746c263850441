// Audio output: the AI's DMA timed on the console clock, and the mixer that keeps it fed.
#include "sdk_ai.h"
#include "sub_cpu.h"
#include "sub_internal.h"

using namespace sub;

namespace {

constexpr u32 kBytesPerMillisecond = 128;    // 32 kHz, two 16-bit channels
constexpr u32 kMixerFrameBytes     = 640;    // 5 ms

bool        gAiInitialised;
AIDCallback gCallback;
uintptr_t   gNextStart;
u32         gNextLength;
u64         gDmaEvent;     // the timed end of the buffer playing, 0 while DMA is stopped
bool        gAxStarted;
u32         gAxMode = AX_MODE_STEREO;
u32         gMixMode = MIX_SOUND_MODE_STEREO;
alignas(32) u8 gMixerFrame[kMixerFrameBytes];

OSTime PlayTime(u32 length)
{
    // At least a millisecond, so that an empty buffer cannot make the interrupt fire without the clock moving.
    u32 ms = length / kBytesPerMillisecond;
    return OSMillisecondsToTicks(ms ? ms : 1);
}

void ArmLocked(Lock& lk);

// Runs in interrupt context when a buffer has played: the next one starts before the callback asks for the
// one after, as the hardware does.
void OnBufferPlayed()
{
    AIDCallback callback;
    {
        Cpu& c = C();
        Lock lk(c.m);
        if (!gDmaEvent)
            return;
        ArmLocked(lk);
        callback = gCallback;
    }
    if (callback)
        callback();
}

void ArmLocked(Lock& lk)
{
    gDmaEvent = AddTimed(lk, Now(lk) + PlayTime(gNextLength), 0, OnBufferPlayed);
}

void OnMixerFrame()
{
    SubCountCall("AX frame");
    AIInitDMA(reinterpret_cast<uintptr_t>(gMixerFrame), kMixerFrameBytes);
}

// A fresh process's audio: the AI not initialised, DMA stopped, no callback, the mixer not started.
void ResetAudio()
{
    Cpu& c = C();
    Lock lk(c.m);
    gAiInitialised = false;
    if (gDmaEvent)
        RemoveTimed(lk, gDmaEvent);
    gDmaEvent = 0;
    gCallback = nullptr;
    gNextStart = 0;
    gNextLength = 0;
    gAxStarted = false;
    gAxMode = AX_MODE_STEREO;
    gMixMode = MIX_SOUND_MODE_STEREO;
}

const bool kResetAudioAdded = SubAddCaseReset(&ResetAudio);

} // namespace

void AIInit(u8*)
{
    SubCountCall("AIInit");
    gAiInitialised = true;
}

BOOL AICheckInit() { return gAiInitialised ? TRUE : FALSE; }

AIDCallback AIRegisterDMACallback(AIDCallback callback)
{
    Cpu& c = C();
    Lock lk(c.m);
    AIDCallback previous = gCallback;
    gCallback = callback;
    return previous;
}

void AIInitDMA(uintptr_t start, u32 length)
{
    if (start % 32 != 0 || length % 32 != 0)
        SubFatal("AIInitDMA: buffer 0x%lx and length %u must be multiples of 32", static_cast<unsigned long>(start),
                 length);
    Cpu& c = C();
    Lock lk(c.m);
    gNextStart = start;
    gNextLength = length;
}

void AIStartDMA()
{
    SubCountCall("AIStartDMA");
    Cpu& c = C();
    Lock lk(c.m);
    if (!gDmaEvent)
        ArmLocked(lk);
}

void AIStopDMA()
{
    Cpu& c = C();
    Lock lk(c.m);
    if (gDmaEvent)
        RemoveTimed(lk, gDmaEvent);
    gDmaEvent = 0;
}

void AXInit()
{
    SubCountCall("AXInit");
    if (gAxStarted)
        return;
    gAxStarted = true;
    AIRegisterDMACallback(OnMixerFrame);
    AIInitDMA(reinterpret_cast<uintptr_t>(gMixerFrame), kMixerFrameBytes);
    AIStartDMA();
}

void AXSetMode(u32 mode) { gAxMode = mode; }
u32  AXGetMode() { return gAxMode; }
void MIXInit() { SubCountCall("MIXInit"); }
void MIXSetSoundMode(u32 mode) { gMixMode = mode; }
u32  MIXGetSoundMode() { return gMixMode; }
