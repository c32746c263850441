// Audio: the substitute's mixer frame with 64 ADPCM voices playing (decode, rate conversion, pan, mix) beside
// a loop that only sums 64 prepared 16-bit buffers of the same frame.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>

#include "bench.h"
#include "dsp_adpcm_encoder.h"
#include "sdk_ai.h"
#include "sdk_ar.h"
#include "sdk_test.h"

namespace {

constexpr unsigned kVoices = 64;
// Two values for each sample of the frame, which sizes the output and each reference buffer alike.
constexpr unsigned kFrameValues = AX_FRAME_SAMPLES * 2;
constexpr u32 kSoundAram = 0x200000;

// 64 looped voices over one second of a chord, each at its own rate and pan, as a busy scene would have them.
void StartVoices()
{
    std::vector<s16> sound;
    // Two sawtooths repeating every 13 and 37 samples; their sum stays within ±12000, so the cast
    // to s16 cannot overflow.
    for (unsigned i = 0; i < 16000; ++i)
        sound.push_back(s16(8000.0 * (((i * 7) % 91) / 45.5 - 1.0) + 4000.0 * (((i * 3) % 37) / 18.5 - 1.0)));
    const std::vector<u8> frames = dspadpcm::EncodeFrames(sound);
    // Rounded up to a multiple of 32, as aligned_alloc is asked for 32-byte alignment: 9144 bytes
    // become 9152, and the tail is zeroed below.
    const u32 length = (u32(frames.size()) + 31) & ~31u;
    u8* staging = static_cast<u8*>(std::aligned_alloc(32, length));
    std::memset(staging, 0, length);
    std::memcpy(staging, frames.data(), frames.size());
    ARQRequest request;
    ARQPostRequest(&request, 0, ARQ_TYPE_MRAM_TO_ARAM, ARQ_PRIORITY_LOW, reinterpret_cast<uintptr_t>(staging),
                   kSoundAram, length, nullptr);
    std::free(staging);
    AXInit();
    MIXInit();
    MIXSetSoundMode(MIX_SOUND_MODE_DPL2);
    for (unsigned v = 0; v < kVoices; ++v) {
        AXVPB* voice = AXAcquireVoice(15, nullptr, nullptr);
        MIXInitChannel(voice, 0, -60, -904, -904, int(v * 2), 127, -30);
        // Voice addresses count nibbles, two a byte. An ADPCM frame is 16 nibbles, the first two
        // its header, so each start lands on a frame's first sample: voice 30 begins at frame 1110
        // % 800 = 310.
        const u32 start = kSoundAram * 2 + 2 + 16 * (v * 37 % 800);
        AXPBADDR addr = {1, 0, kSoundAram * 2 + 2, kSoundAram * 2 + dspadpcm::NibbleCount(16000) - 1, start};
        AXPBADPCM adpcm{};
        for (unsigned i = 0; i < 16; ++i)
            adpcm.coefficients[i] = dspadpcm::kCoefficients[i];
        adpcm.predScale = frames[0];
        // A 16.16 step through the source, split into whole and fraction words below: voice 0
        // steps 0.5, voice 63 0x13D00, about 1.24.
        const u32 ratio = 0x8000 + v * 0x300;   // 16 kHz to 44 kHz sounds
        AXPBSRC src = {u16(ratio >> 16), u16(ratio), 0, {0, 0, 0, 0}};
        AXSetVoiceType(voice, AX_PB_TYPE_NORMAL);
        AXSetVoiceAddr(voice, &addr);
        AXSetVoiceAdpcm(voice, &adpcm);
        AXSetVoiceSrcType(voice, AX_SRC_TYPE_LINEAR);
        AXSetVoiceSrc(voice, &src);
        AXSetVoiceState(voice, AX_PB_STATE_RUN);
    }
}

void MixEngine(benchmark::State& state)
{
    // The library may call this function several times while it settles the iteration count; the
    // static keeps the voices from being acquired again, and they play on between calls.
    static const bool started = (StartVoices(), true);
    (void)started;
    s16 out[kFrameValues];

    for (auto _ : state) {
        SubAxMixFrame(out);
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kVoices);
}

void MixReference(benchmark::State& state)
{
    // Filled once, before the timed loop, and kept for the life of the process.
    static s16* buffers = [] {
        auto* b = static_cast<s16*>(std::malloc(sizeof(s16) * kVoices * kFrameValues));
        bench::Random random(7);
        for (unsigned i = 0; i < kVoices * kFrameValues; ++i)
            b[i] = s16(random.Next());
        return b;
    }();
    s16 out[kFrameValues];
    for (auto _ : state) {
        // An int holds the worst sum, 64 * 32768 = 2097152, so clamping can wait until all voices
        // are added.
        int sums[kFrameValues] = {};
        for (unsigned v = 0; v < kVoices; ++v)
            for (unsigned i = 0; i < kFrameValues; ++i)
                sums[i] += buffers[v * kFrameValues + i];
        for (unsigned i = 0; i < kFrameValues; ++i)
            out[i] = s16(sums[i] < -32768 ? -32768 : (sums[i] > 32767 ? 32767 : sums[i]));
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * kVoices);
}

BENCHMARK(MixEngine)->Name("mix/engine");
BENCHMARK(MixReference)->Name("mix/reference");

} // namespace
