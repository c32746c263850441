// Audio output: the AI's DMA timed on the console clock, the mixer frames that keep it fed, and what is
// done with the buffers played (the tests' capture, the WAV file of --wav).
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "sdk_ai.h"
#include "sdk_test.h"
#include "sub_audio_internal.h"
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
// The mixer's two frames: one plays while the next is mixed into the other. Console byte order (big-endian
// 16-bit samples, left first), as the AI reads main memory.
alignas(32) u8 gMixerFrames[2][kMixerFrameBytes];
u32         gMixerHalf;
std::vector<s16>* gCapture;   // the buffers played while recording is on

struct AudioWavFile {
    int fd = -1;
    u32 dataBytes = 0;
    bool failed = false;
};
AudioWavFile gWav;

u8* AudioMixerFrame(u32 half) { return gMixerFrames[half]; }

void AudioPutLE32(u8* p, u32 v)
{
    p[0] = u8(v);
    p[1] = u8(v >> 8);
    p[2] = u8(v >> 16);
    p[3] = u8(v >> 24);
}

void AudioPutLE16(u8* p, u16 v)
{
    p[0] = u8(v);
    p[1] = u8(v >> 8);
}

// The 44-byte header of a 16-bit stereo 32 kHz PCM file holding `dataBytes` of samples.
void AudioWavHeader(u8* h, u32 dataBytes)
{
    std::memcpy(h, "RIFF", 4);
    AudioPutLE32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    AudioPutLE32(h + 16, 16);
    AudioPutLE16(h + 20, 1);                           // PCM
    AudioPutLE16(h + 22, 2);                           // channels
    AudioPutLE32(h + 24, 32000);                       // samples a second
    AudioPutLE32(h + 28, 32000 * 4);                   // bytes a second
    AudioPutLE16(h + 32, 4);                           // bytes a sample pair
    AudioPutLE16(h + 34, 16);                          // bits a sample
    std::memcpy(h + 36, "data", 4);
    AudioPutLE32(h + 40, dataBytes);
}

bool AudioWriteAt(int fd, const u8* p, size_t n, off_t at)
{
    while (n) {
        const ssize_t done = pwrite(fd, p, n, at);
        if (done < 0 && errno == EINTR)
            continue;
        if (done <= 0)
            return false;
        p += done;
        n -= size_t(done);
        at += done;
    }
    return true;
}

// A buffer starts playing: the capture and the WAV file get its samples. The buffer is console memory in
// console byte order.
void AudioNotePlayed(uintptr_t start, u32 length)
{
    const bool capture = SubRecordingCalls();
    if ((!capture && gWav.fd < 0) || !start || length < 4)
        return;
    const u8* bytes = reinterpret_cast<const u8*>(start);
    const u32 samples = length / 2;
    SubHostSection host;
    if (capture) {
        if (!gCapture)
            gCapture = new std::vector<s16>();
        for (u32 i = 0; i < samples; ++i)
            gCapture->push_back(s16(u16((u16(bytes[i * 2]) << 8) | bytes[i * 2 + 1])));
    }
    if (gWav.fd >= 0 && !gWav.failed) {
        std::vector<u8> le(samples * 2);
        for (u32 i = 0; i < samples; ++i) {
            le[i * 2] = bytes[i * 2 + 1];
            le[i * 2 + 1] = bytes[i * 2];
        }
        u8 header[44];
        AudioWavHeader(header, gWav.dataBytes + samples * 2);
        if (!AudioWriteAt(gWav.fd, le.data(), le.size(), off_t(44 + gWav.dataBytes)) || !AudioWriteAt(gWav.fd, header, 44, 0)) {
            gWav.failed = true;
            std::fprintf(stderr, "--wav: the sound file could not be written (%s); the run goes on without it\n",
                     std::strerror(errno));
            return;
        }
        gWav.dataBytes += samples * 2;
    }
}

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
    AudioNotePlayed(gNextStart, gNextLength);
}

// The mixer's DMA callback: the next frame is mixed into the half that is not playing and queued.
void OnMixerFrame()
{
    SubCountCall("AX frame");
    s16 mixed[AX_FRAME_SAMPLES * 2];
    SubAxRunFrame(mixed);
    u8* frame = AudioMixerFrame(gMixerHalf);
    for (u32 i = 0; i < AX_FRAME_SAMPLES * 2; ++i) {
        frame[i * 2] = u8(u16(mixed[i]) >> 8);
        frame[i * 2 + 1] = u8(u16(mixed[i]));
    }
    AIInitDMA(reinterpret_cast<uintptr_t>(frame), kMixerFrameBytes);
    gMixerHalf ^= 1;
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
    std::memset(gMixerFrames, 0, sizeof gMixerFrames);
    gMixerHalf = 0;
    if (gCapture) {
        SubHostSection host;
        gCapture->clear();
    }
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
    SubAxStart();
    if (gAxStarted)
        return;
    gAxStarted = true;
    std::memset(gMixerFrames, 0, sizeof gMixerFrames);
    AIRegisterDMACallback(OnMixerFrame);
    AIInitDMA(reinterpret_cast<uintptr_t>(AudioMixerFrame(0)), kMixerFrameBytes);
    gMixerHalf = 1;
    AIStartDMA();
}

std::vector<s16> SubAudioCaptured()
{
    SubHostSection host;
    return gCapture ? *gCapture : std::vector<s16>();
}

void SubAudioClearCapture()
{
    SubHostSection host;
    if (gCapture)
        gCapture->clear();
}

std::string SubAudioStartWav(const std::string& path)
{
    if (path.empty())
        return "an empty path names no file";
    // Never through a final symbolic link, never blocking on a pipe, and emptied only once it is known to be
    // a regular file.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0644);
    if (fd < 0)
        return errno == ELOOP ? "a symbolic link (give the file itself)"
                              : std::string("cannot be opened for writing (") + std::strerror(errno) + ")";
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        close(fd);
        return "not a regular file";
    }
    u8 header[44];
    AudioWavHeader(header, 0);
    if (ftruncate(fd, 0) != 0 || !AudioWriteAt(fd, header, sizeof header, 0)) {
        const int error = errno;
        close(fd);
        return std::string("cannot be written (") + std::strerror(error) + ")";
    }
    if (gWav.fd >= 0)
        close(gWav.fd);
    gWav = AudioWavFile{fd, 0, false};
    return "";
}

void SubAudioEndWav()
{
    if (gWav.fd < 0)
        return;
    u8 header[44];
    AudioWavHeader(header, gWav.dataBytes);
    if (!gWav.failed)
        AudioWriteAt(gWav.fd, header, sizeof header, 0);
    close(gWav.fd);
    gWav = AudioWavFile{};
}
