// CRC-32 folded by carry-less multiplication, on host CPUs that have it (x86-64 with PCLMULQDQ and SSE4.1,
// found at run time). A buffer's 16-byte blocks are folded four at a time: each 128-bit lane is multiplied
// (carry-less) by x^(4 * 128 + 32) and x^(4 * 128 - 32) modulo the polynomial and added to the block 64 bytes
// on; then the four lanes fold into one, the remaining whole blocks one at a time, and the 128 bits reduce to
// 32 by a last fold and a Barrett reduction. The constants below are those powers of x modulo the reflected
// polynomial 0xEDB88320, bit-reflected. The result is the table path's, bit for bit (a test compares the two on
// every length and start it folds); other CPUs (the console's among them) take the table path.
#include "text/e_crcfold.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define E_CRC_FOLD 1
#endif

#ifdef E_CRC_FOLD

namespace {

// (x^(4*128+32), x^(4*128-32)), (x^(128+32), x^(128-32)), x^64 modulo P, and (P, floor(x^64 / P)), reflected.
alignas(16) const unsigned long long kFold4[2] = {0x154442BD4ull, 0x1C6E41596ull};
alignas(16) const unsigned long long kFold1[2] = {0x1751997D0ull, 0x0CCAA009Eull};
alignas(16) const unsigned long long kFold64[2] = {0x163CD6124ull, 0};
alignas(16) const unsigned long long kBarrett[2] = {0x1DB710641ull, 0x1F7011641ull};

bool CpuHasFold()
{
    __builtin_cpu_init();
    return __builtin_cpu_supports("pclmul") && __builtin_cpu_supports("sse4.1");
}

// x folded one 128-bit step on by the constants k, with the next block added.
__attribute__((target("pclmul,sse4.1"))) inline __m128i FoldStep(__m128i x, __m128i k, __m128i next)
{
    const __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    return _mm_xor_si128(_mm_xor_si128(_mm_clmulepi64_si128(x, k, 0x11), next), low);
}

__attribute__((target("pclmul,sse4.1"))) u32 Fold(const u8* p, u32 length, u32 crc)
{
    __m128i x1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i x2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
    __m128i x3 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32));
    __m128i x4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
    x1 = _mm_xor_si128(x1, _mm_cvtsi32_si128(int(crc)));
    __m128i k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold4));
    p += 64, length -= 64;
    // Four lanes, 64 bytes a step.
    for (; length >= 64; p += 64, length -= 64) {
        const __m128i l1 = _mm_clmulepi64_si128(x1, k, 0x00), l2 = _mm_clmulepi64_si128(x2, k, 0x00);
        const __m128i l3 = _mm_clmulepi64_si128(x3, k, 0x00), l4 = _mm_clmulepi64_si128(x4, k, 0x00);
        x1 = _mm_clmulepi64_si128(x1, k, 0x11), x2 = _mm_clmulepi64_si128(x2, k, 0x11);
        x3 = _mm_clmulepi64_si128(x3, k, 0x11), x4 = _mm_clmulepi64_si128(x4, k, 0x11);
        x1 = _mm_xor_si128(_mm_xor_si128(x1, l1), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
        x2 = _mm_xor_si128(_mm_xor_si128(x2, l2), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
        x3 = _mm_xor_si128(_mm_xor_si128(x3, l3), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 32)));
        x4 = _mm_xor_si128(_mm_xor_si128(x4, l4), _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48)));
    }
    // The four lanes into one, then the whole blocks left, 16 bytes a step.
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kFold1));
    x1 = FoldStep(x1, k, x2);
    x1 = FoldStep(x1, k, x3);
    x1 = FoldStep(x1, k, x4);
    for (; length >= 16; p += 16, length -= 16)
        x1 = FoldStep(x1, k, _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
    // 128 bits to 64, then to 32 by Barrett's reduction.
    const __m128i low32 = _mm_setr_epi32(-1, 0, -1, 0);
    __m128i x = _mm_xor_si128(_mm_srli_si128(x1, 8), _mm_clmulepi64_si128(x1, k, 0x10));
    k = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(kFold64));
    x = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k, 0x00), _mm_srli_si128(x, 4));
    k = _mm_load_si128(reinterpret_cast<const __m128i*>(kBarrett));
    __m128i t = _mm_and_si128(_mm_clmulepi64_si128(_mm_and_si128(x, low32), k, 0x10), low32);
    t = _mm_clmulepi64_si128(t, k, 0x00);
    return u32(_mm_extract_epi32(_mm_xor_si128(x, t), 1));
}

} // namespace

bool ECrc32Fold::Available()
{
    static const bool available = CpuHasFold();
    return available;
}

u32 ECrc32Fold::Blocks(const void* bytes, u32 length, u32 crc)
{
    return Fold(static_cast<const u8*>(bytes), length, crc);
}

#else

bool ECrc32Fold::Available() { return false; }
u32  ECrc32Fold::Blocks(const void*, u32, u32 crc) { return crc; }

#endif
