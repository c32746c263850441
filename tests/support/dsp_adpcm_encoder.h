// The project's own DSP-ADPCM encoder and a reference decoder, for the sample disc's sounds, the audio tests
// and the fuzz seeds.
//
// A frame is 8 bytes: a header byte (predictor in the high nibble, scale in the low one) and 14 signed 4-bit
// nibbles, high first. A nibble n decodes as
//   s = clamp16((((n << scale) << 11) + c1 h1 + c2 h2 + 1024) >> 11)
// with the predictor's coefficient pair (c1, c2) and the two samples before it (h1, h2), which carry across
// frames. The encoder tries every predictor of its table with every scale on each frame and keeps the one
// whose decoding comes closest (least squared error), so its output decodes exactly as the console's voice
// does. The payload it writes is a 96-byte header (audio/e_dspadpcm.h) followed by the frames.
#pragma once

#include <cstdint>
#include <vector>

#include "audio/e_dspadpcm.h"

namespace dspadpcm {

// Our coefficient pairs, in 1/2048: no prediction, the last sample, and second-order predictors from a gentle
// to a steep curve.
constexpr s16 kCoefficients[16] = {0, 0, 2048, 0, 4096, -2048, 3584, -1536, 3072, -1024, 3840, -1920, 1536, 0,
                                   2560, -768};

constexpr u32 kSamplesPerFrame = 14;
constexpr u32 kBytesPerFrame = 8;

inline s16 Clamp16(int64_t v) { return s16(v < -32768 ? -32768 : (v > 32767 ? 32767 : v)); }

inline s16 DecodeNibble(s32 n, u32 scale, s32 c1, s32 c2, s16 h1, s16 h2)
{
    const int64_t scaled = int64_t(n) * (int64_t(1) << scale) * 2048;
    return Clamp16((scaled + int64_t(c1) * h1 + int64_t(c2) * h2 + 1024) >> 11);
}

// Decodes `count` samples of frames that start with a header byte, with the history given (0, 0 at the
// start of a sample).
inline std::vector<s16> Decode(const u8* frames, u32 count, const s16* coefficients = kCoefficients, s16 h1 = 0,
                               s16 h2 = 0)
{
    std::vector<s16> out;
    out.reserve(count);
    for (u32 frame = 0; out.size() < count; ++frame) {
        const u8* f = frames + frame * kBytesPerFrame;
        const u32 predictor = (f[0] >> 4) & 7, scale = f[0] & 15;
        for (u32 i = 0; i < kSamplesPerFrame && out.size() < count; ++i) {
            const u8 byte = f[1 + i / 2];
            s32 n = (i & 1) ? (byte & 15) : (byte >> 4);
            if (n >= 8)
                n -= 16;
            const s16 s = DecodeNibble(n, scale, coefficients[predictor * 2], coefficients[predictor * 2 + 1], h1, h2);
            h2 = h1;
            h1 = s;
            out.push_back(s);
        }
    }
    return out;
}

// One frame of up to 14 samples (the rest taken as silence), carrying the history.
inline void EncodeFrame(const s16* samples, u32 count, s16* h1, s16* h2, u8* out)
{
    int64_t bestError = -1;
    u8 best[kBytesPerFrame] = {};
    s16 bestH1 = 0, bestH2 = 0;
    for (u32 predictor = 0; predictor < 8; ++predictor) {
        const s32 c1 = kCoefficients[predictor * 2], c2 = kCoefficients[predictor * 2 + 1];
        for (u32 scale = 0; scale <= 12; ++scale) {
            u8 frame[kBytesPerFrame] = {u8(predictor << 4 | scale)};
            s16 a = *h1, b = *h2;
            int64_t error = 0;
            for (u32 i = 0; i < kSamplesPerFrame; ++i) {
                const s32 target = i < count ? samples[i] : 0;
                const int64_t predicted = (int64_t(c1) * a + int64_t(c2) * b + 1024) >> 11;
                const int64_t step = int64_t(1) << scale;
                int64_t n = (target - predicted + (target >= predicted ? step / 2 : -step / 2)) / step;
                n = n < -8 ? -8 : (n > 7 ? 7 : n);
                const s16 s = DecodeNibble(s32(n), scale, c1, c2, a, b);
                error += int64_t(s - target) * (s - target);
                b = a;
                a = s;
                frame[1 + i / 2] |= u8((n & 15) << ((i & 1) ? 0 : 4));
            }
            if (bestError < 0 || error < bestError) {
                bestError = error;
                for (u32 k = 0; k < kBytesPerFrame; ++k)
                    best[k] = frame[k];
                bestH1 = a;
                bestH2 = b;
            }
        }
    }
    for (u32 k = 0; k < kBytesPerFrame; ++k)
        out[k] = best[k];
    *h1 = bestH1;
    *h2 = bestH2;
}

// The frames of a whole sound.
inline std::vector<u8> EncodeFrames(const std::vector<s16>& samples)
{
    const u32 frames = u32((samples.size() + kSamplesPerFrame - 1) / kSamplesPerFrame);
    std::vector<u8> out(frames * kBytesPerFrame);
    s16 h1 = 0, h2 = 0;
    for (u32 f = 0; f < frames; ++f) {
        const u32 first = f * kSamplesPerFrame;
        const u32 count = u32(samples.size()) - first < kSamplesPerFrame ? u32(samples.size()) - first : kSamplesPerFrame;
        EncodeFrame(samples.data() + first, count, &h1, &h2, out.data() + f * kBytesPerFrame);
    }
    return out;
}

// The nibble count of `samples` samples: every frame's header and samples, the last frame only as far as its
// last sample.
inline u32 NibbleCount(u32 samples)
{
    if (samples == 0)
        return 0;
    const u32 frames = (samples + kSamplesPerFrame - 1) / kSamplesPerFrame;
    return (frames - 1) * 16 + 2 + (samples - (frames - 1) * kSamplesPerFrame);
}

// A whole sample payload: the header (nibble count, rate, our coefficients, the first frame's header byte,
// history 0, the loop word), then the frames.
inline std::vector<u8> EncodePayload(const std::vector<s16>& samples, u32 rate, bool loop)
{
    const std::vector<u8> frames = EncodeFrames(samples);
    EDspAdpcmHeader header;
    header.nibbleCount = NibbleCount(u32(samples.size()));
    header.sampleRate = rate;
    for (u32 i = 0; i < 16; ++i)
        header.coefficients[i] = kCoefficients[i];
    header.predScale = frames.empty() ? 0 : frames[0];
    header.loop = loop ? 1 : 0;
    std::vector<u8> out(EDspAdpcmHeader::kBytes);
    EWriteDspAdpcmHeader(header, out.data());
    out.insert(out.end(), frames.begin(), frames.end());
    return out;
}

} // namespace dspadpcm
