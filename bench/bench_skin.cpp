// The skin compositor's pixel work: a game-detail page 1 (128 x 128) made of its base skin, a tattoo and three
// clothing layers, then the mask merged into the alpha, against the same arithmetic written as plain loops
// over 32-bit words on the host.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/e_endian.h"
#include "bench.h"
#include "body/skinblend.h"

namespace {

constexpr unsigned kEdge = 128;
constexpr unsigned kTexels = kEdge * kEdge;

// Layer colours: half of the texels transparent, the others of varying alpha, so that both branches run.
struct SkinInputs {
    uint8_t* base;
    uint8_t* layers[4];   // the tattoo, then three clothing layers; 128 x 128 each, bytes R, G, B, A
    SkinInputs()
    {
        bench::Random random(11);
        base = static_cast<uint8_t*>(std::malloc(kTexels * 4));
        for (unsigned i = 0; i < kTexels; ++i)
            EBE::Write32(base + i * 4, random.Next() | 0xFFu);
        for (uint8_t*& layer : layers) {
            layer = static_cast<uint8_t*>(std::malloc(kTexels * 4));
            for (unsigned i = 0; i < kTexels; ++i) {
                const uint32_t r = random.Next();
                EBE::Write32(layer + i * 4, (r & 0x100u) ? (r & 0xFFFFFF00u) | ((r >> 3) & 0xFFu) : 0u);
            }
        }
    }
};

const SkinInputs& Inputs()
{
    static SkinInputs inputs;
    return inputs;
}

void SkinEngine(benchmark::State& state)
{
    const SkinInputs& in = Inputs();
    uint8_t* pixels = static_cast<uint8_t*>(std::malloc(kTexels * 4));
    uint8_t* mask = static_cast<uint8_t*>(std::malloc(kTexels));
    for (auto _ : state) {
        std::memcpy(pixels, in.base, kTexels * 4);
        std::memset(mask, 0, kTexels);
        SkinPage page{ pixels, kEdge * 4, kEdge, mask };
        for (const uint8_t* layer : in.layers) {
            SkinTexels texels;
            texels.rows = layer;
            texels.pitch = kEdge * 4;
            texels.width = texels.height = kEdge;
            SkinBlendLayer(page, 0, 0, kEdge, kEdge, texels, nullptr, false);
        }
        SkinMergeMask(page);
        benchmark::DoNotOptimize(pixels);
        benchmark::ClobberMemory();
    }
    std::free(pixels);
    std::free(mask);
}

// The reference: the page as host words, each layer read as words, the same over blend and mask rule.
void SkinReference(benchmark::State& state)
{
    const SkinInputs& in = Inputs();
    uint32_t* page = static_cast<uint32_t*>(std::malloc(kTexels * 4));
    uint8_t*  mask = static_cast<uint8_t*>(std::malloc(kTexels));
    uint32_t* layers[4];
    for (unsigned l = 0; l < 4; ++l) {
        layers[l] = static_cast<uint32_t*>(std::malloc(kTexels * 4));
        for (unsigned i = 0; i < kTexels; ++i)
            layers[l][i] = EBE::Read32(in.layers[l] + i * 4);
    }
    uint32_t* base = static_cast<uint32_t*>(std::malloc(kTexels * 4));
    for (unsigned i = 0; i < kTexels; ++i)
        base[i] = EBE::Read32(in.base + i * 4);
    for (auto _ : state) {
        std::memcpy(page, base, kTexels * 4);
        std::memset(mask, 0, kTexels);
        for (const uint32_t* layer : layers)
            for (unsigned i = 0; i < kTexels; ++i) {
                const uint32_t s = layer[i], a = s & 0xFFu;
                if (a == 0)
                    continue;
                const uint32_t p = page[i];
                uint32_t out = s;
                if (a != 0xFFu) {
                    out = 0xFFu;
                    for (unsigned shift = 8; shift <= 24; shift += 8) {
                        const uint32_t c = (a * ((s >> shift) & 0xFFu) + (255u - a) * ((p >> shift) & 0xFFu)) / 255u;
                        out |= c << shift;
                    }
                }
                page[i] = out;
                mask[i] = uint8_t(a);
            }
        for (unsigned i = 0; i < kTexels; ++i)
            page[i] |= mask[i] & 0xE0u;
        benchmark::DoNotOptimize(page);
        benchmark::ClobberMemory();
    }
    for (uint32_t* layer : layers)
        std::free(layer);
    std::free(base);
    std::free(page);
    std::free(mask);
}

}   // namespace

BENCHMARK(SkinEngine)->Name("skinpage/engine")->Unit(benchmark::kMicrosecond);
BENCHMARK(SkinReference)->Name("skinpage/reference")->Unit(benchmark::kMicrosecond);
