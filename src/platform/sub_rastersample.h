// The bilinear sample of a map with decoded texels at eight points, for a CPU with AVX2, built into the row
// drawers that call it (sub_rasterrows.cpp): its points' coordinates, weights and texel places stay in
// registers from the row's plane arithmetic to the texels' mix. The steps are SubTexSampleLanes4's
// (sub_rastertex.cpp) on both halves at once, lane for lane the same float operations in the same order.
#pragma once

#include <cmath>
#include <cstddef>

#include "sdk_gxefb.h"
#include "sub_rastertev.h"

// The largest map whose texels' places are worked out as float products: every row's start below 2^24 is exact.
constexpr size_t kSubTexFloatAddressed = size_t(1) << 24;

// A texel index under a mirrored wrap, or a repeated one of a size that is not a power of two, for the indices
// first[l] and first[l] + 1 of eight points (out[0] and out[1]): the same indices as a sample of one point.
void SubTexWrapEach(const s32 (&first)[8], u32 size, u32 mode, s32 (&out)[2][8]);

#if SUB_RASTER_SSE2
// Two pixels' texels as a pair of lanes: the words at lanes[at[0]] and lanes[at[1]].
inline __m128i SubTexGatherPair(const u64* lanes, const s32* at)
{
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(lanes + at[0])),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(lanes + at[1])));
}
#endif

#if SUB_RASTER_AVX2

// LerpLanes on four pixels' lanes (two pairs, one a half), each pixel's weight w (f + f / 128, 0..256) in its
// four lanes. The sum a (256 - w) + b w + 128 is below 65536, so the 16-bit lanes hold it taken as unsigned;
// worked as a 256 + (b - a) w + 128, it is the same sum modulo 65536 (the lanes wrap), so the same 16 bits, with
// one product fewer.
SUB_AVX2 inline __m256i SubTexLerpQuads(__m256i a, __m256i b, __m256i w)
{
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_slli_epi16(a, 8), _mm256_mullo_epi16(_mm256_sub_epi16(b, a), w)),
        _mm256_set1_epi16(128));
    return _mm256_srli_epi16(sum, 8);
}

// Eight pixels' weights f (0..255 in 32-bit lanes, pixels 0..3 in the low half) as SubTexLerpQuads takes them,
// pixels 0, 1 | 4, 5 in [0] and 2, 3 | 6, 7 in [1].
SUB_AVX2 inline void SubTexWeightQuads(__m256i f, __m256i (&quads)[2])
{
    const __m256i w = _mm256_add_epi32(f, _mm256_srli_epi32(f, 7));
    const __m256i packed = _mm256_packs_epi32(w, w);
    const __m256i doubled = _mm256_unpacklo_epi16(packed, packed);
    quads[0] = _mm256_unpacklo_epi32(doubled, doubled);
    quads[1] = _mm256_unpackhi_epi32(doubled, doubled);
}

// The wrap of eight texel indices `first` (floored and bounded, as floats) and the indices after them, in 32-bit
// lanes: out[0] the first's, out[1] the next's. A clamped axis is a min and a max of the floats (the bounds are
// whole numbers: exact below 2^24, and beyond it both clamp to the same edge as the integers would); a repeated
// axis of a power-of-two size is a mask (in two's complement, an index's low bits are its remainder for a
// negative index too); a mirrored one, or one repeated on another size, takes SubTexWrapEach.
[[gnu::always_inline]] SUB_AVX2 inline void SubTexWrapEight(__m256 first, u32 size, u32 mode, __m256i (&out)[2])
{
    if (mode != GX_REPEAT && mode != GX_MIRROR) {
        const __m256 zero = _mm256_setzero_ps(), last = _mm256_set1_ps(f32(size - 1));
        out[0] = _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(first, zero), last));
        out[1] = _mm256_cvttps_epi32(
            _mm256_min_ps(_mm256_max_ps(_mm256_add_ps(first, _mm256_set1_ps(1.0f)), zero), last));
        return;
    }
    const __m256i index = _mm256_cvttps_epi32(first);
    if (mode == GX_REPEAT && (size & (size - 1)) == 0) {
        const __m256i mask = _mm256_set1_epi32(s32(size - 1));
        out[0] = _mm256_and_si256(index, mask);
        out[1] = _mm256_and_si256(_mm256_add_epi32(index, _mm256_set1_epi32(1)), mask);
        return;
    }
    alignas(32) s32 i[8], wrapped[2][8];
    _mm256_store_si256(reinterpret_cast<__m256i*>(i), index);
    SubTexWrapEach(i, size, mode, wrapped);
    for (int step = 0; step < 2; ++step)
        out[step] = _mm256_load_si256(reinterpret_cast<const __m256i*>(wrapped[step]));
}

// The two texels from lanes[at] on.
SUB_AVX2 inline __m128i SubTexTexels2(const u64* lanes, s32 at)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(lanes + at));
}

// Four pixels' texels as SubTexLerpQuads takes them: the words at lanes[at[0]], lanes[at[1]] in the low half and
// at lanes[at[4]], lanes[at[5]] in the high one.
SUB_AVX2 inline __m256i SubTexGatherQuad(const u64* lanes, const s32* at)
{
    return SubHalves(SubTexGatherPair(lanes, at), SubTexGatherPair(lanes, at + 4));
}

// SubTexSampleLanes4 at eight points: points 0..3 in the low halves of s and t, 4..7 in the high ones. Each half
// of an output register is the pair SubTexSampleLanes4 gives of the four points in that half: pixels 0, 1 and
// 4, 5 in out[0], 2, 3 and 6, 7 in out[1]. The same eight samples.
[[gnu::always_inline]] SUB_AVX2 inline void SubTexSampleLanes8(const SubTexMap& m, __m256 s, __m256 t,
                                                              __m256i (&out)[2])
{
    const __m256 u = _mm256_mul_ps(s, _mm256_set1_ps(f32(m.width)));
    const __m256 v = _mm256_mul_ps(t, _mm256_set1_ps(f32(m.height)));
    // Finite: below infinity once the sign is cleared (a NaN compares false).
    const __m256 magnitude = _mm256_castsi256_ps(_mm256_set1_epi32(0x7FFFFFFF)), infinity = _mm256_set1_ps(HUGE_VALF);
    const __m256 finite = _mm256_and_ps(_mm256_cmp_ps(_mm256_and_ps(u, magnitude), infinity, _CMP_LT_OQ),
                                        _mm256_cmp_ps(_mm256_and_ps(v, magnitude), infinity, _CMP_LT_OQ));
    if (!m.bilinear || _mm256_movemask_ps(finite) != 0xFF || size_t(m.width) * m.height > kSubTexFloatAddressed) {
        // A point not finite, a nearest filter or a map too large: each half as SubTexSampleLanes4 takes it.
        __m128i low[2], high[2];
        SubTexSampleLanes4(m, _mm256_castps256_ps128(s), _mm256_castps256_ps128(t), low);
        SubTexSampleLanes4(m, _mm256_extractf128_ps(s, 1), _mm256_extractf128_ps(t, 1), high);
        out[0] = SubHalves(low[0], high[0]), out[1] = SubHalves(low[1], high[1]);
        return;
    }
    // The bilinear steps lane by lane: the coordinate held inside +/-1e9 is a min then a max (the values are
    // finite), its floor a truncation stepped down where it rose.
    const __m256 half = _mm256_set1_ps(0.5f), one = _mm256_set1_ps(1.0f), high = _mm256_set1_ps(1e9f),
                 low = _mm256_set1_ps(-1e9f), steps = _mm256_set1_ps(255.0f);
    const __m256 cu = _mm256_max_ps(_mm256_min_ps(_mm256_sub_ps(u, half), high), low);
    const __m256 cv = _mm256_max_ps(_mm256_min_ps(_mm256_sub_ps(v, half), high), low);
    const __m256 truncatedU = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(cu));
    const __m256 truncatedV = _mm256_cvtepi32_ps(_mm256_cvttps_epi32(cv));
    const __m256 x0f = _mm256_sub_ps(truncatedU, _mm256_and_ps(_mm256_cmp_ps(truncatedU, cu, _CMP_GT_OQ), one));
    const __m256 y0f = _mm256_sub_ps(truncatedV, _mm256_and_ps(_mm256_cmp_ps(truncatedV, cv, _CMP_GT_OQ), one));
    __m256i fx[2], fy[2];
    SubTexWeightQuads(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(cu, x0f), steps), half)), fx);
    SubTexWeightQuads(_mm256_cvttps_epi32(_mm256_add_ps(_mm256_mul_ps(_mm256_sub_ps(cv, y0f), steps), half)), fy);
    // The four texels around each point, as places in the decoded words: the wrapped columns (left and right)
    // added to the wrapped rows' starts (top and bottom), each row's start a product exact in floats.
    __m256i across[2], down[2];
    SubTexWrapEight(x0f, m.width, m.wrapS, across);
    SubTexWrapEight(y0f, m.height, m.wrapT, down);
    const __m256  width = _mm256_set1_ps(f32(m.width));
    const __m256i starts[2] = {_mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(down[0]), width)),
                               _mm256_cvttps_epi32(_mm256_mul_ps(_mm256_cvtepi32_ps(down[1]), width))};
    const __m256i next = _mm256_add_epi32(across[0], _mm256_set1_epi32(1));
    if (_mm256_movemask_epi8(_mm256_cmpeq_epi32(across[1], next)) == -1) {
        // Each point's right texel follows its left one: one load of 16 bytes gives both.
        alignas(32) s32 at[2][8];   // top left, bottom left; a point a lane
        for (int row = 0; row < 2; ++row)
            _mm256_store_si256(reinterpret_cast<__m256i*>(at[row]), _mm256_add_epi32(starts[row], across[0]));
        for (int k = 0; k < 2; ++k) {
            __m256i left[2], right[2];
            for (int row = 0; row < 2; ++row) {
                const s32*    point = at[row] + 2 * k;
                const __m256i first = SubHalves(SubTexTexels2(m.lanes, point[0]), SubTexTexels2(m.lanes, point[4]));
                const __m256i second = SubHalves(SubTexTexels2(m.lanes, point[1]), SubTexTexels2(m.lanes, point[5]));
                left[row] = _mm256_unpacklo_epi64(first, second), right[row] = _mm256_unpackhi_epi64(first, second);
            }
            out[k] = SubTexLerpQuads(SubTexLerpQuads(left[0], right[0], fx[k]),
                                     SubTexLerpQuads(left[1], right[1], fx[k]), fy[k]);
        }
        return;
    }
    alignas(32) s32 at[4][8];   // top left, top right, bottom left, bottom right; a point a lane
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 2; ++column)
            _mm256_store_si256(reinterpret_cast<__m256i*>(at[2 * row + column]),
                               _mm256_add_epi32(starts[row], across[column]));
    for (int k = 0; k < 2; ++k) {
        const __m256i corner[4] = {SubTexGatherQuad(m.lanes, at[0] + 2 * k), SubTexGatherQuad(m.lanes, at[1] + 2 * k),
                                   SubTexGatherQuad(m.lanes, at[2] + 2 * k), SubTexGatherQuad(m.lanes, at[3] + 2 * k)};
        out[k] = SubTexLerpQuads(SubTexLerpQuads(corner[0], corner[1], fx[k]),
                                 SubTexLerpQuads(corner[2], corner[3], fx[k]), fy[k]);
    }
}

#endif
