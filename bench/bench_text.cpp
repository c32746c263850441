// Text: CRC-32 of a 64 KiB buffer (zlib's crc32 is the reference) and one formatted line (snprintf).
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>

#include "bench.h"
#include "text/e_crc.h"
#include "text/e_format.h"

namespace {

constexpr unsigned kCrcBytes = 64 * 1024;

const unsigned char* CrcInput()
{
    static unsigned char* bytes = [] {
        auto* b = static_cast<unsigned char*>(std::malloc(kCrcBytes));
        bench::Random random(99);
        for (unsigned i = 0; i < kCrcBytes; ++i)
            b[i] = static_cast<unsigned char>(random.Next());
        return b;
    }();
    return bytes;
}

void CrcEngine(benchmark::State& state)
{
    const unsigned char* bytes = CrcInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(ECrc32::OfBuffer(bytes, kCrcBytes));
    state.SetBytesProcessed(state.iterations() * kCrcBytes);
}

void CrcReference(benchmark::State& state)
{
    const unsigned char* bytes = CrcInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(crc32(0L, bytes, kCrcBytes));
    state.SetBytesProcessed(state.iterations() * kCrcBytes);
}

// The table path alone, as a CPU without carry-less multiplication takes it: not a pair, a figure beside them.
void CrcTables(benchmark::State& state)
{
    const unsigned char* bytes = CrcInput();
    for (auto _ : state)
        benchmark::DoNotOptimize(ECrc32::OfBufferByTables(bytes, kCrcBytes));
    state.SetBytesProcessed(state.iterations() * kCrcBytes);
}

BENCHMARK(CrcEngine)->Name("crc32/engine");
BENCHMARK(CrcReference)->Name("crc32/reference");
BENCHMARK(CrcTables)->Name("crc32/tables");

// The same conversions and values for both; the values go through volatile variables so that the
// compiler cannot fold the call.
volatile int         gNumber = -48213;
const char* volatile gName = "kitchen_counter";
volatile double      gValue = 273.15625;
volatile unsigned    gHex = 0x3F00BEEFu;

void FormatEngine(benchmark::State& state)
{
    char line[128];
    for (auto _ : state) {
        ESnprintf(line, sizeof line, "%d %s %08.3f %x", gNumber, gName, gValue, gHex);
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}

void FormatReference(benchmark::State& state)
{
    char line[128];
    for (auto _ : state) {
        std::snprintf(line, sizeof line, "%d %s %08.3f %x", gNumber, gName, gValue, gHex);
        benchmark::DoNotOptimize(line);
    }
    state.SetItemsProcessed(state.iterations());
}

BENCHMARK(FormatEngine)->Name("format/engine");
BENCHMARK(FormatReference)->Name("format/reference");

} // namespace
