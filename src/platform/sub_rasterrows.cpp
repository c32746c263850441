// Row drawers specialised for the pixel states drawn most, chosen once a draw: every one works each pixel out
// with the general drawer's operations in the general drawer's order (sub_rasterpixel.cpp), so that the EFB
// comes out the same byte for byte; what they leave out is the general drawer's per-pixel decisions. Where the
// host has SSE2 they work four neighbouring pixels of a row at once: the float work lane by lane is the same
// IEEE operations as one pixel's (each rounded to single precision: the build targets no fused multiply-add),
// and the rounding into integers is the same clamps; other hosts take the one-pixel form of the same steps.
#include <algorithm>

#include "sub_raster.h"
#include "sub_rastercounts.h"
#include "sub_rasterpixel.h"
#include "sub_rastersample.h"

namespace {

// How a fragment's colour reaches the EFB: as it is (no blend, or one that keeps the source, every bit written,
// no destination alpha or quantising); kept by the blend but through the destination alpha and the update masks
// (no quantising); blended as source alpha over its inverse (no quantising); or through SubOutput.
enum class RowWrite { kSource, kMasked, kAlphaBlend, kOutput };

// The word a fragment's colour `src` leaves over `dst`: SubOutput's, by the steps the write kind leaves.
template <RowWrite kWrite> inline u32 Written(const SubWriteState& write, u32 src, u32 dst)
{
    if constexpr (kWrite == RowWrite::kSource) {
        return src;
    } else if constexpr (kWrite == RowWrite::kMasked) {
        const u32 out = write.dstAlphaEnable ? (src & 0x00FFFFFFu) | write.dstAlpha << 24 : src;
        return (dst & ~write.mask) | (out & write.mask);
    } else {
        return SubOutput(write, src, dst);
    }
}

// One row's values that do not change along it: each plane's b y term, found once a row as the general drawer
// finds it.
struct RowTerms {
    f32 depthB, invWB, colourB[4];
};

inline RowTerms TermsOf(const SubTriangle& t, s32 y)
{
    const f32 py = f32(y) + 0.5f;
    RowTerms r;
    r.depthB = t.depth.b * py, r.invWB = t.invW.b * py;
    for (int c = 0; c < 4; ++c)
        r.colourB[c] = t.colour[c].b * py;
    return r;
}

// One pixel of an untextured row whose alpha compare passes every alpha: the general drawer's steps for it.
template <bool kAffine, bool kDepth, RowWrite kWrite>
inline void FlatPixel(const SubPixelState& s, const SubWriteState& write, const SubGxEfb& efb, const SubTriangle& t,
                      const RowTerms& row, size_t i, s32 x)
{
    const f32 px = f32(x) + 0.5f;
    u32 z = 0;
    if (kDepth) {
        z = SubDepthOf(t.depth.a * px + row.depthB + t.depth.c);
        if (!SubGxCompare(s.r->zFunction, z, efb.depth[i]))
            return;
    }
    const f32 w = kAffine ? t.constW : 1.0f / (t.invW.a * px + row.invWB + t.invW.c);
    u32 channel[4];
    for (int c = 0; c < 4; ++c)
        channel[c] = SubChannel((t.colour[c].a * px + row.colourB[c] + t.colour[c].c) * w);
    if (kDepth && s.zUpdate)
        efb.depth[i] = z;
    const u32 src = channel[3] << 24 | channel[0] << 16 | channel[1] << 8 | channel[2];
    efb.colour[i] = Written<kWrite>(write, src, efb.colour[i]);
}

#if SUB_RASTER_SSE2

// A compare function as three lane masks: the GX functions are bit sets of less (1), equal (2) and greater (4);
// a value beyond them passes everything, as SubGxCompare's.
struct Compare4 {
    __m128i less, equal, greater;

    explicit Compare4(u32 function)
    {
        const auto bit = [function](u32 b) { return _mm_set1_epi32(function > 7 || (function & b) ? -1 : 0); };
        less = bit(1), equal = bit(2), greater = bit(4);
    }
    // The lanes where `value` passes against `reference`, both taken as unsigned.
    __m128i Passes(__m128i value, __m128i reference) const
    {
        const __m128i bias = _mm_set1_epi32(s32(0x80000000u));
        const __m128i v = _mm_xor_si128(value, bias), r = _mm_xor_si128(reference, bias);
        return _mm_or_si128(_mm_or_si128(_mm_and_si128(_mm_cmplt_epi32(v, r), less),
                                         _mm_and_si128(_mm_cmpeq_epi32(v, r), equal)),
                            _mm_and_si128(_mm_cmpgt_epi32(v, r), greater));
    }
};

inline __m128i Select(__m128i mask, __m128i yes, __m128i no)
{
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}

inline __m128i Load4(const u32* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
inline void    Store4(u32* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// A plane's a and c in four lanes, taken once a drawer: the compiler may not tell the EFB's stores apart from the
// triangle's floats, and would read them again at every four pixels.
struct Plane4 {
    __m128 a = _mm_setzero_ps(), c = _mm_setzero_ps();

    Plane4() = default;
    explicit Plane4(const SubPlane& p) : a(_mm_set1_ps(p.a)), c(_mm_set1_ps(p.c)) {}
    // a x + b y + c at four pixel centres: (a px + by) + c, in the general drawer's order.
    __m128 At(__m128 px, f32 by) const { return _mm_add_ps(_mm_add_ps(_mm_mul_ps(a, px), _mm_set1_ps(by)), c); }
};

// The planes every drawer reads, as Plane4s.
struct Planes4 {
    Plane4 depth, invW, colour[4];

    explicit Planes4(const SubTriangle& t) : depth(t.depth), invW(t.invW)
    {
        for (int c = 0; c < 4; ++c)
            colour[c] = Plane4(t.colour[c]);
    }
};

// The first four pixel centres of a row from column x; the next four are 4 to the right (exact: whole numbers
// and halves far below 2^23).
inline __m128 CentresFrom(s32 x)
{
    return _mm_add_ps(_mm_cvtepi32_ps(_mm_setr_epi32(x, x + 1, x + 2, x + 3)), _mm_set1_ps(0.5f));
}

// The lanes of the group of four from column x that lie in a row's span up to xLast: all four but in its last
// group.
inline __m128i Inside4(s32 x, s32 xLast)
{
    return _mm_cmplt_epi32(_mm_setr_epi32(0, 1, 2, 3), _mm_set1_epi32(xLast - x + 1));
}

// The last column a group of four may start at in a row's span first..xLast: a group that passes the span's end
// is worked with its lanes beyond it left as they are (the same bytes as working its pixels one at a time), as
// long as it stays inside the EFB's row.
inline s32 LastGroup(s32 xLast, u32 width) { return std::max(xLast - 3, std::min(xLast, s32(width) - 4)); }

// The last steps of four fragments whose alpha compare passes every alpha, as Finish takes them one at a time:
// the depth written where the depth test passed (wherever the compare's location puts it), then the colour
// write. Set up once a row drawer.
class Writer4 {
public:
    explicit Writer4(const SubPixelState& s)
        : mWrite(SubWriteStateOf(s)), mZUpdate(s.zUpdate),
          // The masked write: the source's bits the destination alpha leaves, the bits it sets, and the update
          // masks.
          mKeptSource(_mm_set1_epi32(s32(mWrite.dstAlphaEnable ? 0x00FFFFFFu : 0xFFFFFFFFu))),
          mDestinationAlpha(_mm_set1_epi32(s32(mWrite.dstAlphaEnable ? mWrite.dstAlpha << 24 : 0u))),
          mWriteMask(_mm_set1_epi32(s32(mWrite.mask)))
    {
    }

    // Pixels i..i + 3: `pass` the lanes the depth test passed (all without one), `z` their depths and `oldDepth`
    // the depths the EFB held, `src` the fragments' colours.
    template <bool kDepth, RowWrite kWrite>
    void Store(const SubGxEfb& efb, size_t i, __m128i pass, __m128i z, __m128i oldDepth, __m128i src) const
    {
        if (kDepth && mZUpdate)
            Store4(efb.depth + i, Select(pass, z, oldDepth));
        if (kWrite == RowWrite::kSource) {
            Store4(efb.colour + i, kDepth ? Select(pass, src, Load4(efb.colour + i)) : src);
        } else if (kWrite == RowWrite::kMasked) {
            // The pixels the depth test rejects keep every bit.
            const __m128i out = _mm_or_si128(_mm_and_si128(src, mKeptSource), mDestinationAlpha);
            Store4(efb.colour + i, Select(_mm_and_si128(pass, mWriteMask), out, Load4(efb.colour + i)));
        } else if (kWrite == RowWrite::kAlphaBlend) {
            const __m128i dst = Load4(efb.colour + i);
            const __m128i out = _mm_or_si128(_mm_and_si128(AlphaBlended(src, dst), mKeptSource), mDestinationAlpha);
            Store4(efb.colour + i, Select(_mm_and_si128(pass, mWriteMask), out, dst));
        } else {
            alignas(16) u32 srcs[4], passes[4];
            _mm_store_si128(reinterpret_cast<__m128i*>(srcs), src);
            _mm_store_si128(reinterpret_cast<__m128i*>(passes), pass);
            for (int l = 0; l < 4; ++l)
                if (passes[l])
                    efb.colour[i + size_t(l)] = SubOutput(mWrite, srcs[l], efb.colour[i + size_t(l)]);
        }
    }

#if SUB_RASTER_AVX2
    // Store of eight pixels i..i + 7, each register's low half pixels i..i + 3: the same steps on both halves.
    template <bool kDepth, RowWrite kWrite>
    SUB_AVX2 void Store8(const SubGxEfb& efb, size_t i, __m256i pass, __m256i z, __m256i oldDepth, __m256i src) const
    {
        if constexpr (kWrite == RowWrite::kOutput) {
            Store<kDepth, kWrite>(efb, i, _mm256_castsi256_si128(pass), _mm256_castsi256_si128(z),
                                  _mm256_castsi256_si128(oldDepth), _mm256_castsi256_si128(src));
            Store<kDepth, kWrite>(efb, i + 4, _mm256_extracti128_si256(pass, 1), _mm256_extracti128_si256(z, 1),
                                  _mm256_extracti128_si256(oldDepth, 1), _mm256_extracti128_si256(src, 1));
            return;
        }
        __m256i* const colour = reinterpret_cast<__m256i*>(efb.colour + i);
        if (kDepth && mZUpdate)
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(efb.depth + i), _mm256_blendv_epi8(oldDepth, z, pass));
        if (kWrite == RowWrite::kSource) {
            _mm256_storeu_si256(colour, kDepth ? _mm256_blendv_epi8(_mm256_loadu_si256(colour), src, pass) : src);
            return;
        }
        const __m256i kept = _mm256_broadcastsi128_si256(mKeptSource);
        const __m256i destinationAlpha = _mm256_broadcastsi128_si256(mDestinationAlpha);
        const __m256i written = _mm256_and_si256(pass, _mm256_broadcastsi128_si256(mWriteMask));
        const __m256i dst = _mm256_loadu_si256(colour);
        const __m256i out = kWrite == RowWrite::kMasked ? src : AlphaBlended8(src, dst);
        // The write mask picks bits, not bytes.
        const __m256i mixed = _mm256_or_si256(_mm256_and_si256(out, kept), destinationAlpha);
        _mm256_storeu_si256(colour, _mm256_or_si256(_mm256_and_si256(written, mixed), _mm256_andnot_si256(written, dst)));
    }
#endif

private:
#if SUB_RASTER_AVX2
    // AlphaBlended of eight pixels.
    SUB_AVX2 static __m256i AlphaBlended8(__m256i src, __m256i dst)
    {
        const __m256i zero = _mm256_setzero_si256(), high = _mm256_set1_epi16(255);
        constexpr int kAlpha = 3 | 3 << 2 | 3 << 4 | 3 << 6;
        __m256i halves[2];
        for (int h = 0; h < 2; ++h) {
            const __m256i s = h ? _mm256_unpackhi_epi8(src, zero) : _mm256_unpacklo_epi8(src, zero);
            const __m256i d = h ? _mm256_unpackhi_epi8(dst, zero) : _mm256_unpacklo_epi8(dst, zero);
            const __m256i fs = _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(s, kAlpha), kAlpha);
            const __m256i x = _mm256_add_epi16(
                _mm256_add_epi16(_mm256_mullo_epi16(s, fs), _mm256_mullo_epi16(d, _mm256_sub_epi16(high, fs))),
                _mm256_set1_epi16(127));
            halves[h] = _mm256_srli_epi16(_mm256_add_epi16(_mm256_add_epi16(x, _mm256_set1_epi16(1)), _mm256_srli_epi16(x, 8)), 8);
        }
        return _mm256_packus_epi16(halves[0], halves[1]);
    }
#endif

    // SubOutput's source alpha over its inverse for four pixels, every channel (alpha too) in a 16-bit lane:
    // s fs + d (255 - fs) + 127 is at most 255 * 255 + 127, and its division by 255 is
    // (x + 1 + (x >> 8)) >> 8, which is exact for every x below 65535.
    static __m128i AlphaBlended(__m128i src, __m128i dst)
    {
        const __m128i zero = _mm_setzero_si128(), high = _mm_set1_epi16(255);
        const auto half = [&](__m128i s, __m128i d) {
            constexpr int kAlpha = 3 | 3 << 2 | 3 << 4 | 3 << 6;
            const __m128i fs = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, kAlpha), kAlpha);
            const __m128i x = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(s, fs),
                                                          _mm_mullo_epi16(d, _mm_sub_epi16(high, fs))),
                                            _mm_set1_epi16(127));
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, _mm_set1_epi16(1)), _mm_srli_epi16(x, 8)), 8);
        };
        return _mm_packus_epi16(half(_mm_unpacklo_epi8(src, zero), _mm_unpacklo_epi8(dst, zero)),
                                half(_mm_unpackhi_epi8(src, zero), _mm_unpackhi_epi8(dst, zero)));
    }

    SubWriteState mWrite;
    bool          mZUpdate;
    __m128i       mKeptSource, mDestinationAlpha, mWriteMask;
};

#endif

#if SUB_RASTER_AVX2

// Plane4 over eight pixel centres.
struct Plane8 {
    __m256 a, c;

    SUB_AVX2 Plane8() : a(_mm256_setzero_ps()), c(_mm256_setzero_ps()) {}
    SUB_AVX2 explicit Plane8(const SubPlane& p) : a(_mm256_set1_ps(p.a)), c(_mm256_set1_ps(p.c)) {}
    SUB_AVX2 __m256 At(__m256 px, f32 by) const
    {
        return _mm256_add_ps(_mm256_add_ps(_mm256_mul_ps(a, px), _mm256_set1_ps(by)), c);
    }
};

// SubChannel4 and SubDepthOf4 of eight values: the same clamps.
SUB_AVX2 inline __m256i Channel8(__m256 v)
{
    return _mm256_cvttps_epi32(_mm256_min_ps(_mm256_max_ps(_mm256_add_ps(v, _mm256_set1_ps(0.5f)), _mm256_setzero_ps()),
                                             _mm256_set1_ps(255.0f)));
}

SUB_AVX2 inline __m256i DepthOf8(__m256 depth)
{
    return _mm256_cvttps_epi32(_mm256_min_ps(
        _mm256_max_ps(_mm256_add_ps(depth, _mm256_set1_ps(0.5f)), _mm256_setzero_ps()), _mm256_set1_ps(kSubMaxDepth)));
}

// Compare4 on eight depths.
struct Compare8 {
    __m256i less, equal, greater;

    SUB_AVX2 explicit Compare8(const Compare4& four)
        : less(_mm256_broadcastsi128_si256(four.less)), equal(_mm256_broadcastsi128_si256(four.equal)),
          greater(_mm256_broadcastsi128_si256(four.greater))
    {
    }
    SUB_AVX2 __m256i Passes(__m256i value, __m256i reference) const
    {
        const __m256i bias = _mm256_set1_epi32(s32(0x80000000u));
        const __m256i v = _mm256_xor_si256(value, bias), r = _mm256_xor_si256(reference, bias);
        return _mm256_or_si256(_mm256_or_si256(_mm256_and_si256(_mm256_cmpgt_epi32(r, v), less),
                                               _mm256_and_si256(_mm256_cmpeq_epi32(v, r), equal)),
                               _mm256_and_si256(_mm256_cmpgt_epi32(v, r), greater));
    }
};

// A row's planes over eight pixel centres, set up once a row (the compiler keeps few of them in registers).
struct WidePlanes {
    Plane8 depth, invW, colour[4];
    __m256 constW;

    SUB_AVX2 explicit WidePlanes(const SubTriangle& t)
        : depth(t.depth), invW(t.invW), colour{Plane8(t.colour[0]), Plane8(t.colour[1]), Plane8(t.colour[2]),
                                               Plane8(t.colour[3])},
          constW(_mm256_set1_ps(t.constW))
    {
    }
};

// What the first steps of a group of eight give: the lanes inside the span that pass the depth test, their depths
// and the depths the EFB held, the pixels' w and their rasterised colours' channels.
struct WideFragments {
    __m256i pass, z, oldDepth, channel[4];
    __m256  w;
};

// The first eight pixel centres of a row from column x.
SUB_AVX2 inline __m256 CentresFrom8(s32 x)
{
    return _mm256_add_ps(_mm256_cvtepi32_ps(_mm256_setr_epi32(x, x + 1, x + 2, x + 3, x + 4, x + 5, x + 6, x + 7)),
                         _mm256_set1_ps(0.5f));
}

// The last column a group of eight may start at in a row's span up to xLast: a row's last group, which may pass
// the span's end by up to seven pixels, is worked with its lanes beyond it left as they are, as the four-pixel
// loops' last group is (a group of eight costs less than one of four: no call a sample or a program). Only what
// would pass the EFB's right edge is left to the four-pixel loop.
inline s32 LastGroup8(s32 xLast, u32 width) { return std::min(xLast, s32(width) - 8); }

// The four-pixel loops' first steps for the group of eight at column x (centres px, EFB index i), up to the
// rasterised colour. False when the depth test rejects every pixel.
template <bool kAffine, bool kDepth>
SUB_AVX2 inline bool WideGroup(const WidePlanes& p, const Compare8& compare, const SubGxEfb& efb, const RowTerms& row,
                               __m256 px, size_t i, s32 x, s32 xLast, WideFragments* f)
{
    f->pass = _mm256_cmpgt_epi32(_mm256_set1_epi32(xLast - x + 1), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    f->z = f->oldDepth = _mm256_setzero_si256();
    if (kDepth) {
        f->z = DepthOf8(p.depth.At(px, row.depthB));
        f->oldDepth = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(efb.depth + i));
        f->pass = _mm256_and_si256(compare.Passes(f->z, f->oldDepth), f->pass);
        if (_mm256_movemask_epi8(f->pass) == 0)
            return false;
    }
    f->w = kAffine ? p.constW : _mm256_div_ps(_mm256_set1_ps(1.0f), p.invW.At(px, row.invWB));
    for (int c = 0; c < 4; ++c)
        f->channel[c] = Channel8(_mm256_mul_ps(p.colour[c].At(px, row.colourB[c]), f->w));
    return true;
}

// The groups of eight of an untextured row from column x (FlatRows' four-pixel steps, eight pixels at once). Gives
// the column the four-pixel loop goes on from.
template <bool kAffine, bool kDepth, RowWrite kWrite>
SUB_AVX2 s32 WideFlatRow(const SubGxEfb& efb, const SubTriangle& t, const Compare4& compare4, const Writer4& writer,
                         const RowTerms& row, size_t rowStart, s32 x, s32 xLast)
{
    const WidePlanes planes(t);
    const Compare8   compare(compare4);
    const s32        lastGroup = LastGroup8(xLast, efb.width);
    for (__m256 px = CentresFrom8(x); x <= lastGroup; x += 8, px = _mm256_add_ps(px, _mm256_set1_ps(8.0f))) {
        const size_t  i = rowStart + size_t(x);
        WideFragments f;
        if (!WideGroup<kAffine, kDepth>(planes, compare, efb, row, px, i, x, xLast, &f))
            continue;
        const __m256i src = _mm256_or_si256(
            _mm256_or_si256(_mm256_slli_epi32(f.channel[3], 24), _mm256_slli_epi32(f.channel[0], 16)),
            _mm256_or_si256(_mm256_slli_epi32(f.channel[1], 8), f.channel[2]));
        x + 7 <= xLast ? writer.Store8<kDepth, kWrite>(efb, i, f.pass, f.z, f.oldDepth, src)
                       : writer.Store8<true, kWrite>(efb, i, f.pass, f.z, f.oldDepth, src);
    }
    return x;
}

#endif

// Rows of an untextured triangle (the texture environment passes the rasterised colour) whose alpha compare
// passes every alpha; with kWide, eight pixels at a time first (a CPU with AVX2).
template <bool kAffine, bool kDepth, RowWrite kWrite, bool kWide>
void FlatRows(const SubPixelState& s, const SubGxEfb& efb, const SubTriangle& t, s32 top, s32 bottom)
{
    const s32           y0 = std::max(t.minY, top), y1 = std::min(t.maxY, bottom);
    const SubWriteState write = SubWriteStateOf(s);
#if SUB_RASTER_SSE2
    const Compare4 compare(s.r->zFunction);
    const Writer4  writer(s);
    const Planes4  planes(t);
    const __m128   constW = _mm_set1_ps(t.constW);
#endif
    for (s32 y = y0; y <= y1; ++y) {
        s64 first = 0, last = 0;
        if (!SubTriangleRow(t, y, &first, &last))
            continue;
        const RowTerms row = TermsOf(t, y);
        const size_t   rowStart = size_t(y) * efb.width;
        const s32      xLast = t.minX + s32(last);
        s32            x = t.minX + s32(first);
#if SUB_RASTER_AVX2
        if constexpr (kWide)
            x = WideFlatRow<kAffine, kDepth, kWrite>(efb, t, compare, writer, row, rowStart, x, xLast);
#endif
#if SUB_RASTER_SSE2
        const s32 lastGroup = LastGroup(xLast, efb.width);
        for (__m128 px = CentresFrom(x); x <= lastGroup; x += 4, px = _mm_add_ps(px, _mm_set1_ps(4.0f))) {
            const size_t i = rowStart + size_t(x);
            const bool   whole = x + 3 <= xLast;
            __m128i pass = Inside4(x, xLast), z = _mm_setzero_si128(), oldDepth = _mm_setzero_si128();
            if (kDepth) {
                z = SubDepthOf4(planes.depth.At(px, row.depthB));
                oldDepth = Load4(efb.depth + i);
                pass = _mm_and_si128(compare.Passes(z, oldDepth), pass);
                if (_mm_movemask_epi8(pass) == 0)
                    continue;
            }
            const __m128 w = kAffine ? constW : _mm_div_ps(_mm_set1_ps(1.0f), planes.invW.At(px, row.invWB));
            __m128i channel[4];
            for (int c = 0; c < 4; ++c)
                channel[c] = SubChannel4(_mm_mul_ps(planes.colour[c].At(px, row.colourB[c]), w));
            const __m128i src =
                _mm_or_si128(_mm_or_si128(_mm_slli_epi32(channel[3], 24), _mm_slli_epi32(channel[0], 16)),
                             _mm_or_si128(_mm_slli_epi32(channel[1], 8), channel[2]));
            // A group past the span's end keeps its lanes beyond it, as a depth test that rejects them would.
            whole ? writer.Store<kDepth, kWrite>(efb, i, pass, z, oldDepth, src)
                  : writer.Store<true, kWrite>(efb, i, pass, z, oldDepth, src);
        }
#endif
        for (; x <= xLast; ++x)
            FlatPixel<kAffine, kDepth, kWrite>(s, write, efb, t, row, rowStart + size_t(x), x);
    }
}

// The texture coordinate sets a draw's stages read, and for each whether its q is level over the triangle under
// one w (its reciprocal found once, from the pixels' own expression, as the general drawer finds it).
struct CoordSets {
    u32  used[GX_MAX_TEXCOORD];
    u32  count = 0;
    bool levelQ[GX_MAX_TEXCOORD] = {};
    f32  invQ[GX_MAX_TEXCOORD] = {};
};

template <bool kAffine> CoordSets CoordSetsOf(const SubPixelState& s, const SubTriangle& t)
{
    CoordSets sets;
    for (u32 k = 0; k < GX_MAX_TEXCOORD; ++k)
        if (s.tev->usesCoord[k])
            sets.used[sets.count++] = k;
    if (kAffine)
        for (u32 u = 0; u < sets.count; ++u) {
            const SubPlane& q = t.tex[sets.used[u]][2];
            if (q.a == 0.0f && q.b == 0.0f) {
                const f32 centre = 0.5f, value = (q.a * centre + q.b * centre + q.c) * t.constW;
                sets.levelQ[sets.used[u]] = true;
                sets.invQ[sets.used[u]] = value != 0.0f ? 1.0f / value : 0.0f;
            }
        }
    return sets;
}

// The texture environment of a draw's pixels on one thread: each stage's texel cache, and for a program that
// samples no map, the last rasterised colour and its result (neighbouring pixels of a flat colour meet the
// stages with the same colour; the result is the same either way).
class Shader {
public:
    explicit Shader(const SubTevProgram& program) : mProgram(program), mOneStage(program.lanes.oneStage)
    {
        for (u32 s = 0; s < program.stages; ++s)
            mSamples = mSamples || program.stage[s].map < GX_MAX_TEXMAP;
    }

    void Run(const u8 raster[4], const f32 (*coords)[2], u8 out[4])
    {
        if (mOneStage && mSamples) {
            SubTevRunOneStage(mProgram, raster, coords, out);
            return;
        }
        if (mSamples) {
            SubTevRunLanes(mProgram, raster, coords, out, mCaches);
            return;
        }
        const u32 key = u32(raster[0]) | u32(raster[1]) << 8 | u32(raster[2]) << 16 | u32(raster[3]) << 24;
        if (!mValid || key != mKey) {
            SubTevRunLanes(mProgram, raster, coords, mOut, mCaches);
            mValid = true, mKey = key;
        }
        for (int c = 0; c < 4; ++c)
            out[c] = mOut[c];
    }

private:
    const SubTevProgram& mProgram;
    bool                 mOneStage, mSamples = false, mValid = false;
    u32                  mKey = 0;
    u8                   mOut[4] = {};
    SubTexCache          mCaches[GX_MAX_TEVSTAGE];
};

// A shaded fragment's last steps, as SubShade takes them: the depth write where the depth compare's location
// puts it, the alpha compare and the colour write.
template <RowWrite kWrite>
inline void Finish(const SubPixelState& s, const SubWriteState& write, const SubGxEfb& efb, size_t i, u32 z, u32 src)
{
    if (s.zUpdate && s.zEarly)
        efb.depth[i] = z;
    if (!s.alphaAlways && !SubAlphaPasses(*s.r, src >> 24))
        return;
    if (s.zUpdate && !s.zEarly)
        efb.depth[i] = z;
    efb.colour[i] = Written<kWrite>(write, src, efb.colour[i]);
}

// A colour of the texture environment (red, green, blue, alpha) as the EFB's word.
inline u32 WordOf(const u8* colour)
{
    return u32(colour[3]) << 24 | u32(colour[0]) << 16 | u32(colour[1]) << 8 | colour[2];
}

// One pixel of a textured row whose program has its lane form: the general drawer's steps for it.
template <bool kAffine, bool kDepth, RowWrite kWrite>
inline void TexturedPixel(const SubPixelState& s, const SubWriteState& write, const SubGxEfb& efb,
                          const SubTriangle& t, const RowTerms& row, const CoordSets& sets,
                          const f32 (*texB)[3], Shader& shader, SubCoords& coords, size_t i, s32 x)
{
    const f32 px = f32(x) + 0.5f;
    const u32 z = SubDepthOf(t.depth.a * px + row.depthB + t.depth.c);
    if (kDepth && !SubGxCompare(s.r->zFunction, z, efb.depth[i]))
        return;
    const f32 w = kAffine ? t.constW : 1.0f / (t.invW.a * px + row.invWB + t.invW.c);
    u8 raster[4];
    for (int c = 0; c < 4; ++c)
        raster[c] = u8(SubChannel((t.colour[c].a * px + row.colourB[c] + t.colour[c].c) * w));
    for (u32 u = 0; u < sets.count; ++u) {
        const u32 tc = sets.used[u];
        if (kAffine && sets.levelQ[tc]) {
            for (int c = 0; c < 2; ++c)
                coords[tc][c] = (t.tex[tc][c].a * px + texB[tc][c] + t.tex[tc][c].c) * w * sets.invQ[tc];
            continue;
        }
        f32 stq[3];
        for (int c = 0; c < 3; ++c)
            stq[c] = (t.tex[tc][c].a * px + texB[tc][c] + t.tex[tc][c].c) * w;
        SubDivideByQ(stq, coords[tc]);
    }
    u8 colour[4];
    shader.Run(raster, coords, colour);
    Finish<kWrite>(s, write, efb, i, z, WordOf(colour));
}

#if SUB_RASTER_AVX2

// What the eight-pixel row of a textured draw reads that does not change along it.
struct WideRow {
    const SubPixelState& s;
    const SubWriteState& write;
    const SubGxEfb&      efb;
    const SubTriangle&   t;
    const CoordSets&     sets;
    const Compare4&      compare;
    const Writer4&       writer;
};

// A coordinate set's s and t at eight pixel centres under their w (tex the set's planes, texB their b y terms), as
// the four-pixel loop finds them: times the reciprocal of a level q, or divided by each pixel's q (a q of 0 gives
// 0, 0).
template <bool kAffine>
SUB_AVX2 inline void WideCoordinates(const Plane8 (&tex)[3], const f32 (&texB)[3], const CoordSets& sets, u32 set,
                                     __m256 px, __m256 w, __m256* s, __m256* t)
{
    __m256 sv = _mm256_mul_ps(tex[0].At(px, texB[0]), w);
    __m256 tv = _mm256_mul_ps(tex[1].At(px, texB[1]), w);
    if (kAffine && sets.levelQ[set]) {
        const __m256 invQ = _mm256_set1_ps(sets.invQ[set]);
        sv = _mm256_mul_ps(sv, invQ), tv = _mm256_mul_ps(tv, invQ);
    } else {
        const __m256 q = _mm256_mul_ps(tex[2].At(px, texB[2]), w);
        const __m256 inv =
            _mm256_and_ps(_mm256_div_ps(_mm256_set1_ps(1.0f), q), _mm256_cmp_ps(q, _mm256_setzero_ps(), _CMP_NEQ_UQ));
        sv = _mm256_mul_ps(sv, inv), tv = _mm256_mul_ps(tv, inv);
    }
    *s = sv, *t = tv;
}

// The whole groups of eight of a row whose program has its eight-pixel form (lanes.wide), from column x: the
// four-pixel loop's steps, eight pixels at once. Gives the column the four-pixel loop goes on from.
template <bool kAffine, bool kDepth, RowWrite kWrite>
SUB_AVX2 s32 WideTexturedRow(const WideRow& wide, const RowTerms& row, const f32 (*texB)[3], size_t rowStart, s32 x,
                             s32 xLast)
{
    const SubTriangle&      t = wide.t;
    const CoordSets&        sets = wide.sets;
    const SubTevProgram&    program = *wide.s.tev;
    const SubTevLanes::Wide form = program.lanes.wide;
    const WidePlanes        planes(t);
    Plane8                  tex[GX_MAX_TEXCOORD][3];
    for (u32 u = 0; u < sets.count; ++u)
        for (int c = 0; c < 3; ++c)
            tex[sets.used[u]][c] = Plane8(t.tex[sets.used[u]][c]);
    // The compiled forms read the first stage's sample alone: its set's coordinates are worked out in registers.
    const bool       oneMap = form != SubTevLanes::Wide::kLanes;
    const u32        firstSet = program.stage[0].coordinate;
    const SubTexMap& firstMap = program.maps[oneMap ? program.stage[0].map : 0];
    const Compare8   compare(wide.compare);
    const s32        lastGroup = LastGroup8(xLast, wide.efb.width);
    for (__m256 px = CentresFrom8(x); x <= lastGroup; x += 8, px = _mm256_add_ps(px, _mm256_set1_ps(8.0f))) {
        const size_t  i = rowStart + size_t(x);
        WideFragments f;
        if (!WideGroup<kAffine, kDepth>(planes, compare, wide.efb, row, px, i, x, xLast, &f))
            continue;
        __m256i raster[2];
        SubTevRasterQuads(f.channel, raster);
        __m256i src;
        if (oneMap) {
            __m256  s, tv;
            __m256i texels[2];
            WideCoordinates<kAffine>(tex[firstSet], texB[firstSet], sets, firstSet, px, f.w, &s, &tv);
            SubTexSampleLanes8(firstMap, s, tv, texels);
            src = form == SubTevLanes::Wide::kModulate ? SubTevRunModulate8(program, raster, texels)
                                                       : SubTevRunModulateKonst8(program, raster, texels);
        } else {
            __m256 st[GX_MAX_TEXCOORD][2];
            for (u32 u = 0; u < sets.count; ++u) {
                const u32 tc = sets.used[u];
                WideCoordinates<kAffine>(tex[tc], texB[tc], sets, tc, px, f.w, &st[tc][0], &st[tc][1]);
            }
            __m256i texels[GX_MAX_TEVSTAGE][2];   // a stage without a map reads none of its row
            for (u32 k = 0; k < program.stages; ++k) {
                const SubTevStage& stage = program.stage[k];
                if (stage.map < GX_MAX_TEXMAP)
                    SubTexSampleLanes8(program.maps[stage.map], st[stage.coordinate][0], st[stage.coordinate][1],
                                       texels[k]);
            }
            SubTevRunLanes8(program, raster, texels, src);
        }
        if (!wide.s.alphaAlways) {
            // The alpha compare may reject some: each fragment finished as the four-pixel loop finishes it.
            alignas(32) u32 srcs[8], zs[8], passes[8];
            _mm256_store_si256(reinterpret_cast<__m256i*>(srcs), src);
            _mm256_store_si256(reinterpret_cast<__m256i*>(zs), f.z);
            _mm256_store_si256(reinterpret_cast<__m256i*>(passes), f.pass);
            for (int l = 0; l < 8; ++l)
                if (passes[l])
                    Finish<kWrite>(wide.s, wide.write, wide.efb, i + size_t(l), zs[l], srcs[l]);
            continue;
        }
        x + 7 <= xLast ? wide.writer.Store8<kDepth, kWrite>(wide.efb, i, f.pass, f.z, f.oldDepth, src)
                       : wide.writer.Store8<true, kWrite>(wide.efb, i, f.pass, f.z, f.oldDepth, src);
    }
    return x;
}

#endif

// Rows of a textured triangle whose texture environment has its lane form.
template <bool kAffine, bool kDepth, RowWrite kWrite>
void TexturedRows(const SubPixelState& s, const SubGxEfb& efb, const SubTriangle& t, s32 top, s32 bottom)
{
    const s32           y0 = std::max(t.minY, top), y1 = std::min(t.maxY, bottom);
    const SubWriteState write = SubWriteStateOf(s);
    const CoordSets     sets = CoordSetsOf<kAffine>(s, t);
    Shader              shader(*s.tev);   // this draw's rows on this thread
    SubCoords           coords = {};      // the sets the stages read are written at each pixel
#if SUB_RASTER_SSE2
    const Compare4 compare(s.r->zFunction);
    const Writer4  writer(s);
    // A one-stage program sampling a map with decoded texels: each four pixels' sample points are worked out
    // at once (the same samples as the stage's own).
    const SubTevProgram& program = *s.tev;
    const SubTevStage&   only = program.stage[0];
    const bool           fourSamples = program.lanes.oneStage && only.map < GX_MAX_TEXMAP &&
                                       only.coordinate < GX_MAX_TEXCOORD && program.usesCoord[only.coordinate] &&
                                       program.maps[only.map].image && program.maps[only.map].lanes;
    // Four pixels shaded at once (by the program's compiled form where it has one), and written at once when no
    // alpha is rejected.
    const bool       fourShaded = fourSamples || program.lanes.fourPixels, alphaAlways = s.alphaAlways;
    const SubTevRun4 run4 = program.lanes.run4;
    const Planes4 planes(t);
    const __m128  constW = _mm_set1_ps(t.constW);
    Plane4        tex[GX_MAX_TEXCOORD][3];
    __m128        invQ[GX_MAX_TEXCOORD];
    for (u32 u = 0; u < sets.count; ++u) {
        const u32 tc = sets.used[u];
        for (int c = 0; c < 3; ++c)
            tex[tc][c] = Plane4(t.tex[tc][c]);
        invQ[tc] = _mm_set1_ps(sets.invQ[tc]);
    }
#endif
#if SUB_RASTER_AVX2
    // Eight pixels at once where the program has its eight-pixel form.
    const bool    wide = fourShaded && program.lanes.wide != SubTevLanes::Wide::kNone;
    const WideRow wideRow{s, write, efb, t, sets, compare, writer};
#endif
    for (s32 y = y0; y <= y1; ++y) {
        s64 first = 0, last = 0;
        if (!SubTriangleRow(t, y, &first, &last))
            continue;
        const RowTerms row = TermsOf(t, y);
        f32            texB[GX_MAX_TEXCOORD][3];
        for (u32 u = 0; u < sets.count; ++u)
            for (int c = 0; c < 3; ++c)
                texB[sets.used[u]][c] = t.tex[sets.used[u]][c].b * (f32(y) + 0.5f);
        const size_t rowStart = size_t(y) * efb.width;
        const s32    xLast = t.minX + s32(last);
        s32          x = t.minX + s32(first);
#if SUB_RASTER_AVX2
        if (wide)
            x = WideTexturedRow<kAffine, kDepth, kWrite>(wideRow, row, texB, rowStart, x, xLast);
#endif
#if SUB_RASTER_SSE2
        const s32 lastGroup = LastGroup(xLast, efb.width);
        for (__m128 px = CentresFrom(x); x <= lastGroup; x += 4, px = _mm_add_ps(px, _mm_set1_ps(4.0f))) {
            const size_t  i = rowStart + size_t(x);
            const bool    whole = x + 3 <= xLast;
            const __m128i z = SubDepthOf4(planes.depth.At(px, row.depthB));
            __m128i       pass = Inside4(x, xLast), oldDepth = _mm_setzero_si128();
            if (kDepth) {
                oldDepth = Load4(efb.depth + i);
                pass = _mm_and_si128(compare.Passes(z, oldDepth), pass);
                if (_mm_movemask_epi8(pass) == 0)
                    continue;
            }
            const __m128 w = kAffine ? constW : _mm_div_ps(_mm_set1_ps(1.0f), planes.invW.At(px, row.invWB));
            __m128i channel[4];
            for (int c = 0; c < 4; ++c)
                channel[c] = SubChannel4(_mm_mul_ps(planes.colour[c].At(px, row.colourB[c]), w));
            alignas(16) f32 st[GX_MAX_TEXCOORD][2][4];
            for (u32 u = 0; u < sets.count; ++u) {
                const u32 tc = sets.used[u];
                __m128    sv = _mm_mul_ps(tex[tc][0].At(px, texB[tc][0]), w);
                __m128    tv = _mm_mul_ps(tex[tc][1].At(px, texB[tc][1]), w);
                if (kAffine && sets.levelQ[tc]) {
                    sv = _mm_mul_ps(sv, invQ[tc]);
                    tv = _mm_mul_ps(tv, invQ[tc]);
                } else {
                    // SubDivideByQ: a q of 0 divides by nothing and gives 0, 0.
                    const __m128 q = _mm_mul_ps(tex[tc][2].At(px, texB[tc][2]), w);
                    const __m128 inv = _mm_and_ps(_mm_div_ps(_mm_set1_ps(1.0f), q), _mm_cmpneq_ps(q, _mm_setzero_ps()));
                    sv = _mm_mul_ps(sv, inv);
                    tv = _mm_mul_ps(tv, inv);
                }
                _mm_store_ps(st[tc][0], sv);
                _mm_store_ps(st[tc][1], tv);
            }
            alignas(16) u32 zs[4], passes[4];
            if (fourShaded) {
                // Each stage's four samples, then the stages on the four pixels.
                __m128i raster[2];
                SubTevRasterPairs(channel, raster);
                __m128i texels[GX_MAX_TEVSTAGE][2];   // a stage without a map reads none of its row
                for (u32 k = 0; k < program.stages; ++k) {
                    const SubTevStage& stage = program.stage[k];
                    if (stage.map < GX_MAX_TEXMAP)
                        SubTexSampleLanes4(program.maps[stage.map], st[stage.coordinate][0],
                                           st[stage.coordinate][1], texels[k]);
                }
                const __m128i src = run4(program, raster, texels);
                if (alphaAlways) {
                    // A group past the span's end keeps its lanes beyond it, as a depth test that rejects them would.
                    whole ? writer.Store<kDepth, kWrite>(efb, i, pass, z, oldDepth, src)
                          : writer.Store<true, kWrite>(efb, i, pass, z, oldDepth, src);
                    continue;
                }
                alignas(16) u32 srcs[4];
                _mm_store_si128(reinterpret_cast<__m128i*>(srcs), src);
                _mm_store_si128(reinterpret_cast<__m128i*>(zs), z);
                _mm_store_si128(reinterpret_cast<__m128i*>(passes), pass);
                for (int l = 0; l < 4; ++l)
                    if (passes[l])
                        Finish<kWrite>(s, write, efb, i + size_t(l), zs[l], srcs[l]);
                continue;
            }
            alignas(16) u32 channels[4][4];
            for (int c = 0; c < 4; ++c)
                _mm_store_si128(reinterpret_cast<__m128i*>(channels[c]), channel[c]);
            _mm_store_si128(reinterpret_cast<__m128i*>(zs), z);
            _mm_store_si128(reinterpret_cast<__m128i*>(passes), pass);
            for (int l = 0; l < 4; ++l) {
                if (!passes[l])
                    continue;
                const u8 raster[4] = {u8(channels[0][l]), u8(channels[1][l]), u8(channels[2][l]),
                                      u8(channels[3][l])};
                for (u32 u = 0; u < sets.count; ++u)
                    coords[sets.used[u]][0] = st[sets.used[u]][0][l], coords[sets.used[u]][1] = st[sets.used[u]][1][l];
                u8 colour[4];
                shader.Run(raster, coords, colour);
                Finish<kWrite>(s, write, efb, i + size_t(l), zs[l], WordOf(colour));
            }
        }
#endif
        for (; x <= xLast; ++x)
            TexturedPixel<kAffine, kDepth, kWrite>(s, write, efb, t, row, sets, texB, shader, coords,
                                                   rowStart + size_t(x), x);
    }
}

// Rows of a triangle whose every write is one masked word.
void ConstantRows(const SubPixelState& s, const SubGxEfb& efb, const SubTriangle& t, s32 top, s32 bottom)
{
    u32 word = 0;
    SubWritesConstant(s, &word);
    SubDrawConstantRows(s, efb, t, std::max(t.minY, top), std::min(t.maxY, bottom), word);
}

#if SUB_RASTER_AVX2

// ConstantRows eight pixels at a time (a CPU with AVX2): SubDrawConstantRows' steps on each group of eight of a
// row, its depths worked out as the four-pixel drawers work them (the same depths), a row's last group masked
// so that no pixel beyond its span is read or written.
template <bool kDepth>
SUB_AVX2 void WideConstantRows(const SubPixelState& s, const SubGxEfb& efb, const SubTriangle& t, s32 top, s32 bottom)
{
    u32 word = 0;
    SubWritesConstant(s, &word);
    const s32      y0 = std::max(t.minY, top), y1 = std::min(t.maxY, bottom);
    const bool     zUpdate = s.zUpdate;
    const Compare8 compare{Compare4(s.r->zFunction)};
    const Plane8   depth(t.depth);
    const __m256i  keep = _mm256_set1_epi32(s32(~s.mask)), written = _mm256_set1_epi32(s32(word));
    const __m256i  lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    for (s32 y = y0; y <= y1; ++y) {
        s64 first = 0, last = 0;
        if (!SubTriangleRow(t, y, &first, &last))
            continue;
        const size_t rowStart = size_t(y) * efb.width;
        const s32    xLast = t.minX + s32(last);
        const f32    depthB = t.depth.b * (f32(y) + 0.5f);
        s32          x = t.minX + s32(first);
        for (__m256 px = CentresFrom8(x); x <= xLast; x += 8, px = _mm256_add_ps(px, _mm256_set1_ps(8.0f))) {
            __m256i* const colour = reinterpret_cast<__m256i*>(efb.colour + rowStart + size_t(x));
            __m256i* const depths = reinterpret_cast<__m256i*>(efb.depth + rowStart + size_t(x));
            if (x + 7 <= xLast) {
                __m256i pass = _mm256_set1_epi32(-1);
                if (kDepth) {
                    const __m256i z = DepthOf8(depth.At(px, depthB)), old = _mm256_loadu_si256(depths);
                    pass = compare.Passes(z, old);
                    if (_mm256_testz_si256(pass, pass))
                        continue;
                    if (zUpdate)
                        _mm256_storeu_si256(depths, _mm256_blendv_epi8(old, z, pass));
                }
                const __m256i dst = _mm256_loadu_si256(colour);
                const __m256i out = _mm256_or_si256(_mm256_and_si256(dst, keep), written);
                _mm256_storeu_si256(colour, kDepth ? _mm256_blendv_epi8(dst, out, pass) : out);
                continue;
            }
            // The row's last group: no pixel beyond the span is read or written.
            __m256i pass = _mm256_cmpgt_epi32(_mm256_set1_epi32(xLast - x + 1), lanes);
            if (kDepth) {
                const __m256i z = DepthOf8(depth.At(px, depthB));
                const __m256i old = _mm256_maskload_epi32(reinterpret_cast<const int*>(depths), pass);
                pass = _mm256_and_si256(compare.Passes(z, old), pass);
                if (zUpdate)
                    _mm256_maskstore_epi32(reinterpret_cast<int*>(depths), pass, z);
            }
            const __m256i dst = _mm256_maskload_epi32(reinterpret_cast<const int*>(colour), pass);
            _mm256_maskstore_epi32(reinterpret_cast<int*>(colour), pass,
                                   _mm256_or_si256(_mm256_and_si256(dst, keep), written));
        }
    }
}

#endif

template <bool kDepth, RowWrite kWrite> void Choose(SubPixelState* s, bool textured)
{
    // A textured draw's program says whether it has its eight-pixel form (SubTevSpecialise asks SubRasterWide).
    const bool wide = SUB_RASTER_AVX2 && SubRasterWide();
    s->rows[0] = textured ? TexturedRows<false, kDepth, kWrite>
                 : wide   ? FlatRows<false, kDepth, kWrite, true>
                          : FlatRows<false, kDepth, kWrite, false>;
    s->rows[1] = textured ? TexturedRows<true, kDepth, kWrite>
                 : wide   ? FlatRows<true, kDepth, kWrite, true>
                          : FlatRows<true, kDepth, kWrite, false>;
}

template <bool kDepth> void Choose(SubPixelState* s, bool textured, RowWrite kind)
{
    switch (kind) {
    case RowWrite::kSource: return Choose<kDepth, RowWrite::kSource>(s, textured);
    case RowWrite::kMasked: return Choose<kDepth, RowWrite::kMasked>(s, textured);
    case RowWrite::kAlphaBlend: return Choose<kDepth, RowWrite::kAlphaBlend>(s, textured);
    default: return Choose<kDepth, RowWrite::kOutput>(s, textured);
    }
}

} // namespace

void SubChooseRows(SubPixelState* s)
{
    // The fragment count takes the general drawer, which counts.
    if (!SubRasterSpecialised() || SubRasterCounting())
        return;
    u32 word = 0;
    if (SubWritesConstant(*s, &word)) {
        s->rows[0] = s->rows[1] = ConstantRows;
#if SUB_RASTER_AVX2
        if (SubRasterWide())
            s->rows[0] = s->rows[1] = s->zTest ? WideConstantRows<true> : WideConstantRows<false>;
#endif
        return;
    }
    // The rasterised colour alone with an alpha compare that rejects some alpha is left to the general drawer.
    const bool textured = !s->tev->passThrough;
    if (textured ? !s->tev->lanes.usable : !s->alphaAlways)
        return;
    const SubWriteState write = SubWriteStateOf(*s);
    const bool     kept = write.keepsSource && !write.alphaBlend && !write.quantise;
    const RowWrite kind = write.replace || (kept && !write.dstAlphaEnable && write.mask == 0xFFFFFFFFu)
                              ? RowWrite::kSource
                          : kept                                   ? RowWrite::kMasked
                          : write.alphaBlend && !write.quantise ? RowWrite::kAlphaBlend
                                                                   : RowWrite::kOutput;
    s->zTest ? Choose<true>(s, textured, kind) : Choose<false>(s, textured, kind);
}
