// Texture maps of the pixel pipeline: the GX texel layouts decoded from their big-endian bytes, colour
// tables, wrap modes and nearest or bilinear sampling of level 0.
//
// Every format is stored in tiles, tiles in row order across the image (padded to whole tiles), each tile
// 32 bytes with its texels row by row; RGBA8 tiles are 64 bytes (32 of alpha-red pairs, then 32 of
// green-blue pairs); CMPR tiles are 8 x 8 texels made of four 4 x 4 blocks (top left, top right, bottom
// left, bottom right), each two RGB565 colours and sixteen 2-bit indices, a byte a row, first texel in the
// top bits.
#include "sub_rastertev.h"

#include <cmath>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "sdk_gxefb.h"
#include "sdk_memory.h"
#include "sub_internal.h"
#include "sub_rastersample.h"

namespace {

constexpr u32 kI4 = 0, kI8 = 1, kIA4 = 2, kIA8 = 3, kRgb565 = 4, kRgb5a3 = 5, kRgba8 = 6, kC4 = 8, kC8 = 9,
              kC14x2 = 10, kCmpr = 14;
constexpr u32 kMirror = 2;

// A tile's size in texels, with the sizes' powers of two (every tile is 4 or 8 texels a side), and in bytes.
struct Layout {
    u32 tileWidth, tileHeight, tileBytes;
    u32 widthShift, heightShift;
};

// The tile layout of a texture format (all zero for a value that names no format).
constexpr Layout FixedLayout(u32 format)
{
    switch (format) {
    case kI4: case kC4: case kCmpr: return {8, 8, 32, 3, 3};
    case kI8: case kIA4: case kC8: return {8, 4, 32, 3, 2};
    case kIA8: case kRgb565: case kRgb5a3: case kC14x2: return {4, 4, 32, 2, 2};
    case kRgba8: return {4, 4, 64, 2, 2};
    default: return {0, 0, 0, 0, 0};
    }
}

bool LayoutOf(u32 format, Layout* out)
{
    *out = FixedLayout(format);
    return out->tileBytes != 0;
}

constexpr bool IsIndexedFormat(u32 format) { return format == kC4 || format == kC8 || format == kC14x2; }

// A field of `bits` bits widened to 8 by repeating its bits from the top (all ones stays all ones).
u8 Expand(u32 v, u32 bits)
{
    u32 out = 0;
    for (int shift = 8 - int(bits); shift > -int(bits); shift -= int(bits))
        out |= shift >= 0 ? v << shift : v >> -shift;
    return u8(out);
}

void FromRgb565(u32 v, u8 rgba[4])
{
    rgba[0] = Expand(v >> 11 & 0x1F, 5), rgba[1] = Expand(v >> 5 & 0x3F, 6), rgba[2] = Expand(v & 0x1F, 5);
    rgba[3] = 255;
}

void FromRgb5a3(u32 v, u8 rgba[4])
{
    if (v & 0x8000) {
        rgba[0] = Expand(v >> 10 & 0x1F, 5), rgba[1] = Expand(v >> 5 & 0x1F, 5), rgba[2] = Expand(v & 0x1F, 5);
        rgba[3] = 255;
    } else {
        rgba[0] = u8((v >> 8 & 0xF) * 17), rgba[1] = u8((v >> 4 & 0xF) * 17), rgba[2] = u8((v & 0xF) * 17);
        rgba[3] = Expand(v >> 12 & 0x7, 3);
    }
}

// An intensity-alpha pair as a 16-bit word: alpha in the high byte, intensity in the low.
void FromIa8(u32 v, u8 rgba[4])
{
    rgba[0] = rgba[1] = rgba[2] = u8(v);
    rgba[3] = u8(v >> 8);
}

// An index beyond the map's table (or a map without one) samples opaque black and marks the map.
inline bool OutsideTable(const SubTexMap& m, u32 index, u8 rgba[4])
{
    if (m.tlut && index < m.tlutEntries)
        return false;
    m.indexOutside = true;
    rgba[0] = rgba[1] = rgba[2] = 0, rgba[3] = 255;
    return true;
}

void FromTlut(const SubTexMap& m, u32 index, u8 rgba[4])
{
    if (OutsideTable(m, index, rgba))
        return;
    const u32 v = m.tlut[index];
    switch (m.tlutFormat) {
    case GX_TL_IA8: FromIa8(v, rgba); break;
    case GX_TL_RGB565: FromRgb565(v, rgba); break;
    default: FromRgb5a3(v, rgba); break;
    }
}

// FromTlut through the table's decoded colours (m.tlutColours set): the same colour, the same black and mark
// for an index beyond the table, without the entry's decoding.
inline void FromTlutColours(const SubTexMap& m, u32 index, u8 rgba[4])
{
    if (!OutsideTable(m, index, rgba))
        std::memcpy(rgba, m.tlutColours + index, 4);
}

u32 Be16(const u8* p) { return u32(p[0]) << 8 | p[1]; }

void CmprTexel(const u8* block, u32 x, u32 y, u8 rgba[4])
{
    const u32 c0 = Be16(block), c1 = Be16(block + 2);
    const u32 index = block[4 + y] >> (6 - 2 * x) & 3;
    u8 a[4], b[4];
    FromRgb565(c0, a);
    FromRgb565(c1, b);
    switch (index) {
    case 0: FromRgb565(c0, rgba); return;
    case 1: FromRgb565(c1, rgba); return;
    default: break;
    }
    if (c0 > c1) {
        // Two colours between: a third and two thirds of the way.
        const u32 wa = index == 2 ? 2 : 1, wb = 3 - wa;
        for (int c = 0; c < 3; ++c)
            rgba[c] = u8((wa * a[c] + wb * b[c]) / 3);
        rgba[3] = 255;
    } else if (index == 2) {
        for (int c = 0; c < 3; ++c)
            rgba[c] = u8((a[c] + b[c]) / 2);
        rgba[3] = 255;
    } else {
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = 0;
    }
}

u32 WrapOutside(s32 i, u32 size, u32 mode)
{
    const s32 n = s32(size);
    // A size that is a power of two (most maps) wraps by a mask: in two's complement, i's low bits are its
    // remainder for a negative i too. Others take the remainder's division.
    const bool powerOfTwo = (size & (size - 1)) == 0;
    switch (mode) {
    case GX_REPEAT: return powerOfTwo ? u32(i) & (size - 1) : u32(((i % n) + n) % n);
    case kMirror: {
        const s32 period = 2 * n;
        const s32 m = powerOfTwo ? s32(u32(i) & (2 * size - 1)) : ((i % period) + period) % period;
        return u32(m < n ? m : period - 1 - m);
    }
    default: return u32(i < 0 ? 0 : i >= n ? n - 1 : i);
    }
}

// fmax(-1e9, fmin(1e9, v)) without the library calls: a coordinate held inside the range a texel index
// takes (a NaN becomes 1e9, as fmin makes it).
inline f32 Bounded(f32 v)
{
    v = v <= 1e9f ? v : 1e9f;
    return v >= -1e9f ? v : -1e9f;
}

// A texel's four channels as four 16-bit lanes of one word, red in the lowest.
inline u64 Lanes(const u8* texel)
{
    return u64(texel[0]) | u64(texel[1]) << 16 | u64(texel[2]) << 32 | u64(texel[3]) << 48;
}

// SubColourLerp on the four lanes at once: each lane's sum stays below 65536 (255 * 256 + 128), so no lane
// carries into the next.
inline u64 LerpLanes(u64 a, u64 b, u32 f)
{
    const u64 w = f + (f >> 7);
    return ((a * (256 - w) + b * w + 0x0080008000800080ull) >> 8) & 0x00FF00FF00FF00FFull;
}

// A texel index under a wrap mode. Inside the map every mode keeps it (most samples): no division. Clamping
// (a bilinear sample's outer texels at a clamped map's edges) needs no call either. Built into each sampler.
[[gnu::always_inline]] inline u32 Wrap(s32 i, u32 size, u32 mode)
{
    if (u32(i) < size)
        return u32(i);
    if (mode != GX_REPEAT && mode != kMirror)
        return i < 0 ? 0 : size - 1;
    return WrapOutside(i, size, mode);
}

// floor(v) for a v that Bounded has held inside +/-1e9 (below 2^31), without the library call: truncated,
// then a step down for a negative v with a fraction.
inline f32 FloorBounded(f32 v)
{
    const f32 t = f32(s32(v));
    return t > v ? t - 1.0f : t;
}

} // namespace

void SubTexDecodeTlut(u32 format, const u16* entries, u32 count, u32* colours)
{
    SubTexMap table;
    table.tlut = entries, table.tlutEntries = count, table.tlutFormat = format;
    for (u32 i = 0; i < count; ++i) {
        u8 rgba[4];
        FromTlut(table, i, rgba);
        std::memcpy(colours + i, rgba, 4);
    }
}

bool SubTexIndicesInsideTable(const SubTexMap& m)
{
    if (!m.image || !m.tlut)
        return true;
    const u32    widest = m.format == kC4 ? 0xF : m.format == kC8 ? 0xFF : 0x3FFF;
    const size_t bytes = SubTexImageBytes(m.width, m.height, m.format);
    if (m.tlutEntries > widest)
        return true;
    u32 highest = 0;
    if (m.format == kC14x2) {
        for (size_t i = 0; i + 1 < bytes; i += 2)
            highest = std::max(highest, Be16(m.image + i) & 0x3FFF);
    } else if (m.format == kC8) {
        for (size_t i = 0; i < bytes; ++i)
            highest = std::max(highest, u32(m.image[i]));
    } else {
        for (size_t i = 0; i < bytes; ++i)
            highest = std::max({highest, u32(m.image[i] >> 4), u32(m.image[i] & 0xF)});
    }
    return highest < m.tlutEntries;
}

u32 SubTexImageBytes(u32 width, u32 height, u32 format)
{
    Layout l;
    if (!LayoutOf(format, &l))
        return 0;
    const u32 across = (width + l.tileWidth - 1) / l.tileWidth, down = (height + l.tileHeight - 1) / l.tileHeight;
    return across * down * l.tileBytes;
}

const char* SubTexPrepare(const SubGxRegisterModel& r, u32 index, SubTexMap* map)
{
    *map = SubTexMap{};
    if (index >= GX_MAX_TEXMAP || !r.mapLoaded[index] || !r.mapObject[index].image)
        return "tex-unloaded";
    const GXTexObj& o = r.mapObject[index];
    const u32 bytes = SubTexImageBytes(o.width, o.height, o.format);
    if (bytes == 0 || o.width == 0 || o.height == 0)
        return "tex-format";
    // The image must lie inside the buffer its object named, or inside console memory when none was named.
    if (o.bytes ? bytes > o.bytes
                : SubIsConsoleMemory(o.image) && !SubIsConsoleMemory(static_cast<const u8*>(o.image) + bytes - 1))
        return "tex-size";
    if (IsIndexedFormat(o.format)) {
        if (o.tlut >= GX_MAX_TLUT || r.tlut[o.tlut].empty())
            return "tlut-unloaded";
        map->tlut = r.tlut[o.tlut].data();
        map->tlutEntries = u32(r.tlut[o.tlut].size());
        map->tlutFormat = r.tlutFormat[o.tlut];
        // Decoded at the table's load; a table whose decoding does not match it in length is decoded a sample.
        if (r.tlutColours[o.tlut].size() == r.tlut[o.tlut].size())
            map->tlutColours = r.tlutColours[o.tlut].data();
    }
    map->image = static_cast<const u8*>(o.image);
    map->width = o.width, map->height = o.height, map->format = o.format;
    map->wrapS = o.wrapS, map->wrapT = o.wrapT;
    map->bilinear = o.filter != GX_NEAR;
    return "";
}

namespace {

// The texel at (x, y) of a map of format kFormat (one with a layout); an indexed map's colour comes from its
// table's decoded colours when kDecodedTable is set (m.tlutColours must be), else from the table's entries.
template <u32 kFormat, bool kDecodedTable = false> inline void TexelAs(const SubTexMap& m, u32 x, u32 y, u8 rgba[4])
{
    constexpr auto lookUp = kDecodedTable ? FromTlutColours : FromTlut;
    constexpr Layout l = FixedLayout(kFormat);
    const u32 across = (m.width + l.tileWidth - 1) >> l.widthShift;
    const u8* tile = m.image + size_t((y >> l.heightShift) * across + (x >> l.widthShift)) * l.tileBytes;
    const u32 tx = x & (l.tileWidth - 1), ty = y & (l.tileHeight - 1), i = ty << l.widthShift | tx;
    if constexpr (kFormat == kI4) {
        const u32 v = tile[i / 2] >> (i % 2 ? 0 : 4) & 0xF;
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = u8(v * 17);
    } else if constexpr (kFormat == kI8) {
        rgba[0] = rgba[1] = rgba[2] = rgba[3] = tile[i];
    } else if constexpr (kFormat == kIA4) {
        rgba[0] = rgba[1] = rgba[2] = u8((tile[i] & 0xF) * 17);
        rgba[3] = u8((tile[i] >> 4) * 17);
    } else if constexpr (kFormat == kIA8) {
        FromIa8(Be16(tile + 2 * i), rgba);
    } else if constexpr (kFormat == kRgb565) {
        FromRgb565(Be16(tile + 2 * i), rgba);
    } else if constexpr (kFormat == kRgb5a3) {
        FromRgb5a3(Be16(tile + 2 * i), rgba);
    } else if constexpr (kFormat == kRgba8) {
        rgba[3] = tile[2 * i], rgba[0] = tile[2 * i + 1];
        rgba[1] = tile[32 + 2 * i], rgba[2] = tile[32 + 2 * i + 1];
    } else if constexpr (kFormat == kC4) {
        lookUp(m, tile[i / 2] >> (i % 2 ? 0 : 4) & 0xF, rgba);
    } else if constexpr (kFormat == kC8) {
        lookUp(m, tile[i], rgba);
    } else if constexpr (kFormat == kC14x2) {
        lookUp(m, Be16(tile + 2 * i) & 0x3FFF, rgba);
    } else {
        static_assert(kFormat == kCmpr);
        CmprTexel(tile + (ty / 4 * 2 + tx / 4) * 8, tx % 4, ty % 4, rgba);
    }
}

// Where a sample falls: the texel of a nearest sample (xa, ya), or the four texels around a bilinear one (xa
// and xb across, ya and yb down) with its weights in 1/256 steps.
struct SamplePoint {
    bool nearest;
    u32  xa, xb, ya, yb, fx, fy;
};

// Built into each sampler: a call of its own costs a sample more than its work.
[[gnu::always_inline]] inline SamplePoint PointOf(const SubTexMap& m, f32 s, f32 t)
{
    const f32 u = s * f32(m.width), v = t * f32(m.height);
    if (!m.bilinear || !std::isfinite(u) || !std::isfinite(v)) {
        // Bounded then floored is floored then bounded: the bounds are whole numbers.
        const s32 x = std::isfinite(u) ? s32(FloorBounded(Bounded(u))) : 0;
        const s32 y = std::isfinite(v) ? s32(FloorBounded(Bounded(v))) : 0;
        const u32 xa = Wrap(x, m.width, m.wrapS), ya = Wrap(y, m.height, m.wrapT);
        return {true, xa, xa, ya, ya, 0, 0};
    }
    // Four texels around the sample point, weighted by its distance from their centres.
    const f32 cu = Bounded(u - 0.5f), cv = Bounded(v - 0.5f);
    const f32 x0f = FloorBounded(cu), y0f = FloorBounded(cv);
    const u32 fx = u32((cu - x0f) * 255.0f + 0.5f), fy = u32((cv - y0f) * 255.0f + 0.5f);
    const s32 x0 = s32(x0f), y0 = s32(y0f);
    return {false, Wrap(x0, m.width, m.wrapS), Wrap(x0 + 1, m.width, m.wrapS), Wrap(y0, m.height, m.wrapT),
            Wrap(y0 + 1, m.height, m.wrapT), fx, fy};
}

// The bilinear mix of four texels' lanes (top left, top right, bottom left, bottom right).
inline u64 MixLanes(u64 topLeft, u64 topRight, u64 bottomLeft, u64 bottomRight, u32 fx, u32 fy)
{
    return LerpLanes(LerpLanes(topLeft, topRight, fx), LerpLanes(bottomLeft, bottomRight, fx), fy);
}

inline void BytesOf(u64 lanes, u8 rgba[4])
{
    for (int c = 0; c < 4; ++c)
        rgba[c] = u8(lanes >> (16 * c));
}

// Samples an image map (m.image set) at (s, t), reading its texels through `texel`.
template <typename Texel>
inline void SampleWith(const SubTexMap& m, f32 s, f32 t, u8 rgba[4], SubTexCache* cache, Texel texel)
{
    const SamplePoint p = PointOf(m, s, t);
    if (p.nearest)
        return texel(m, p.xa, p.ya, rgba);
    u8 own[4][4];
    u8 (*texels)[4] = own;
    if (cache && cache->valid && cache->xa == p.xa && cache->xb == p.xb && cache->ya == p.ya && cache->yb == p.yb) {
        texels = cache->texels;
    } else {
        if (cache) {
            *cache = {true, p.xa, p.xb, p.ya, p.yb, {}};
            texels = cache->texels;
        }
        texel(m, p.xa, p.ya, texels[0]);
        texel(m, p.xb, p.ya, texels[1]);
        texel(m, p.xa, p.yb, texels[2]);
        texel(m, p.xb, p.yb, texels[3]);
    }
    BytesOf(MixLanes(Lanes(texels[0]), Lanes(texels[1]), Lanes(texels[2]), Lanes(texels[3]), p.fx, p.fy), rgba);
}

// Samples a map through its decoded texels (m.lanes set): SampleWith's sample, each texel read as a word.
void SampleLanes(const SubTexMap& m, f32 s, f32 t, u8 rgba[4], SubTexCache*)
{
    BytesOf(SubTexSampleLanes(m, s, t), rgba);
}

inline void Black(u8 rgba[4]) { rgba[0] = rgba[1] = rgba[2] = 0, rgba[3] = 255; }

template <u32 kFormat> void SampleAs(const SubTexMap& m, f32 s, f32 t, u8 rgba[4], SubTexCache* cache)
{
    if (!m.image)
        return Black(rgba);
    // A texel reader of a type of its own, so that the sampler is built with the decoding inside it.
    if constexpr (IsIndexedFormat(kFormat)) {
        if (m.tlutColours) {
            const auto texel = [](const SubTexMap& map, u32 x, u32 y, u8 out[4]) {
                TexelAs<kFormat, true>(map, x, y, out);
            };
            return SampleWith(m, s, t, rgba, cache, texel);
        }
    }
    const auto texel = [](const SubTexMap& map, u32 x, u32 y, u8 out[4]) { TexelAs<kFormat>(map, x, y, out); };
    SampleWith(m, s, t, rgba, cache, texel);
}

} // namespace

void SubTexTexel(const SubTexMap& m, u32 x, u32 y, u8 rgba[4])
{
    if (!m.image)
        return Black(rgba);
    switch (m.format) {
    case kI4: return TexelAs<kI4>(m, x, y, rgba);
    case kI8: return TexelAs<kI8>(m, x, y, rgba);
    case kIA4: return TexelAs<kIA4>(m, x, y, rgba);
    case kIA8: return TexelAs<kIA8>(m, x, y, rgba);
    case kRgb565: return TexelAs<kRgb565>(m, x, y, rgba);
    case kRgb5a3: return TexelAs<kRgb5a3>(m, x, y, rgba);
    case kRgba8: return TexelAs<kRgba8>(m, x, y, rgba);
    case kC4: return TexelAs<kC4>(m, x, y, rgba);
    case kC8: return TexelAs<kC8>(m, x, y, rgba);
    case kC14x2: return TexelAs<kC14x2>(m, x, y, rgba);
    case kCmpr: return TexelAs<kCmpr>(m, x, y, rgba);
    default: return Black(rgba);
    }
}

void SubTexSample(const SubTexMap& m, f32 s, f32 t, u8 rgba[4], SubTexCache* cache)
{
    if (!m.image)
        return Black(rgba);
    SampleWith(m, s, t, rgba, cache, SubTexTexel);
}

SubTexSampler SubTexSamplerOf(u32 format)
{
    switch (format) {
    case kI4: return SampleAs<kI4>;
    case kI8: return SampleAs<kI8>;
    case kIA4: return SampleAs<kIA4>;
    case kIA8: return SampleAs<kIA8>;
    case kRgb565: return SampleAs<kRgb565>;
    case kRgb5a3: return SampleAs<kRgb5a3>;
    case kRgba8: return SampleAs<kRgba8>;
    case kC4: return SampleAs<kC4>;
    case kC8: return SampleAs<kC8>;
    case kC14x2: return SampleAs<kC14x2>;
    case kCmpr: return SampleAs<kCmpr>;
    default: return SubTexSample;
    }
}

u64 SubTexSampleLanes(const SubTexMap& m, f32 s, f32 t)
{
    const SamplePoint p = PointOf(m, s, t);
    const u64* top = m.lanes + size_t(p.ya) * m.width;
    if (p.nearest)
        return top[p.xa];
    const u64* bottom = m.lanes + size_t(p.yb) * m.width;
    return MixLanes(top[p.xa], top[p.xb], bottom[p.xa], bottom[p.xb], p.fx, p.fy);
}

#if SUB_RASTER_SSE2
namespace {

// LerpLanes on two pixels' lanes at once, each pixel's weight w (f + f / 128, 0..256) in its four lanes. The sum
// a (256 - w) + b w + 128 is below 65536, so the 16-bit lanes hold it taken as unsigned; worked as
// a 256 + (b - a) w + 128, it is the same sum modulo 65536 (the lanes wrap), so the same 16 bits, with one
// product fewer.
inline __m128i LerpPairs(__m128i a, __m128i b, __m128i w)
{
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(a, 8), _mm_mullo_epi16(_mm_sub_epi16(b, a), w)),
                                      _mm_set1_epi16(128));
    return _mm_srli_epi16(sum, 8);
}

inline __m128i PairOfLanes(u64 first, u64 second) { return _mm_set_epi64x(s64(second), s64(first)); }

// Four pixels' weights f (0..255 in 32-bit lanes) as LerpPairs takes them: pixels 0 and 1 in [0], 2 and 3 in [1].
inline void WeightPairs(__m128i f, __m128i (&pairs)[2])
{
    const __m128i w = _mm_add_epi32(f, _mm_srli_epi32(f, 7));
    const __m128i doubled = _mm_unpacklo_epi16(_mm_packs_epi32(w, w), _mm_packs_epi32(w, w));
    pairs[0] = _mm_unpacklo_epi32(doubled, doubled);
    pairs[1] = _mm_unpackhi_epi32(doubled, doubled);
}

// Wrap for four texel indices `first` (floored and bounded, as floats) and the indices after them, in 32-bit
// lanes: out[0] the first's, out[1] the next's. A clamped axis is a min and a max of the floats (the bounds are
// whole numbers: exact below 2^24, and beyond it both clamp to the same edge as the integers would); a repeated
// axis of a power-of-two size is a mask, as WrapOutside's; a mirrored one, or one repeated on another size,
// takes Wrap a lane at a time.
inline void WrapFour(__m128 first, u32 size, u32 mode, __m128i (&out)[2])
{
    if (mode != GX_REPEAT && mode != kMirror) {
        const __m128 zero = _mm_setzero_ps(), last = _mm_set1_ps(f32(size - 1));
        out[0] = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(first, zero), last));
        out[1] = _mm_cvttps_epi32(_mm_min_ps(_mm_max_ps(_mm_add_ps(first, _mm_set1_ps(1.0f)), zero), last));
        return;
    }
    const __m128i index = _mm_cvttps_epi32(first);
    if (mode == GX_REPEAT && (size & (size - 1)) == 0) {
        const __m128i mask = _mm_set1_epi32(s32(size - 1));
        out[0] = _mm_and_si128(index, mask);
        out[1] = _mm_and_si128(_mm_add_epi32(index, _mm_set1_epi32(1)), mask);
        return;
    }
    alignas(16) s32 i[4];
    _mm_store_si128(reinterpret_cast<__m128i*>(i), index);
    const auto wrapped = [&](s32 step) {
        return _mm_setr_epi32(s32(Wrap(i[0] + step, size, mode)), s32(Wrap(i[1] + step, size, mode)),
                              s32(Wrap(i[2] + step, size, mode)), s32(Wrap(i[3] + step, size, mode)));
    };
    out[0] = wrapped(0), out[1] = wrapped(1);
}

// SubTexSampleLanes4, built into both of its forms.
[[gnu::always_inline]] inline void SampleFour(const SubTexMap& m, __m128 s, __m128 t, __m128i (&out)[2])
{
    const __m128 u = _mm_mul_ps(s, _mm_set1_ps(f32(m.width)));
    const __m128 v = _mm_mul_ps(t, _mm_set1_ps(f32(m.height)));
    // Finite: below infinity once the sign is cleared (a NaN compares false).
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF)), infinity = _mm_set1_ps(HUGE_VALF);
    const __m128 finite = _mm_and_ps(_mm_cmplt_ps(_mm_and_ps(u, magnitude), infinity),
                                     _mm_cmplt_ps(_mm_and_ps(v, magnitude), infinity));
    if (m.bilinear && _mm_movemask_ps(finite) == 0xF && size_t(m.width) * m.height <= kSubTexFloatAddressed) {
        // PointOf's bilinear steps lane by lane: Bounded is a min then a max (the values are finite),
        // FloorBounded a truncation stepped down where it rose.
        const __m128 half = _mm_set1_ps(0.5f), one = _mm_set1_ps(1.0f), high = _mm_set1_ps(1e9f),
                     low = _mm_set1_ps(-1e9f), steps = _mm_set1_ps(255.0f);
        const auto bounded = [&](__m128 x) { return _mm_max_ps(_mm_min_ps(x, high), low); };
        const auto floored = [&](__m128 x) {
            const __m128 truncated = _mm_cvtepi32_ps(_mm_cvttps_epi32(x));
            return _mm_sub_ps(truncated, _mm_and_ps(_mm_cmpgt_ps(truncated, x), one));
        };
        const __m128 cu = bounded(_mm_sub_ps(u, half)), cv = bounded(_mm_sub_ps(v, half));
        const __m128 x0f = floored(cu), y0f = floored(cv);
        __m128i fx[2], fy[2];
        WeightPairs(_mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(cu, x0f), steps), half)), fx);
        WeightPairs(_mm_cvttps_epi32(_mm_add_ps(_mm_mul_ps(_mm_sub_ps(cv, y0f), steps), half)), fy);
        // The four texels around each point, as places in the decoded words: the wrapped columns (left and
        // right) added to the wrapped rows' starts (top and bottom), each row's start a product exact in floats.
        __m128i across[2], down[2];
        WrapFour(x0f, m.width, m.wrapS, across);
        WrapFour(y0f, m.height, m.wrapT, down);
        const __m128  width = _mm_set1_ps(f32(m.width));
        const __m128i starts[2] = {_mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(down[0]), width)),
                                   _mm_cvttps_epi32(_mm_mul_ps(_mm_cvtepi32_ps(down[1]), width))};
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(across[1], _mm_add_epi32(across[0], _mm_set1_epi32(1)))) == 0xFFFF) {
            // Each point's right texel follows its left one in the row (most points): the two are one load, and
            // two points' loads give their left texels' pair and their right texels' pair.
            alignas(16) s32 at[2][4];   // top left, bottom left; a point a lane
            for (int row = 0; row < 2; ++row)
                _mm_store_si128(reinterpret_cast<__m128i*>(at[row]), _mm_add_epi32(starts[row], across[0]));
            for (int k = 0; k < 2; ++k) {
                __m128i left[2], right[2];
                for (int row = 0; row < 2; ++row) {
                    const __m128i first = _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.lanes + at[row][2 * k]));
                    const __m128i second =
                        _mm_loadu_si128(reinterpret_cast<const __m128i*>(m.lanes + at[row][2 * k + 1]));
                    left[row] = _mm_unpacklo_epi64(first, second), right[row] = _mm_unpackhi_epi64(first, second);
                }
                out[k] = LerpPairs(LerpPairs(left[0], right[0], fx[k]), LerpPairs(left[1], right[1], fx[k]), fy[k]);
            }
            return;
        }
        alignas(16) s32 at[4][4];   // top left, top right, bottom left, bottom right; a point a lane
        for (int row = 0; row < 2; ++row)
            for (int column = 0; column < 2; ++column)
                _mm_store_si128(reinterpret_cast<__m128i*>(at[2 * row + column]),
                                _mm_add_epi32(starts[row], across[column]));
        // MixLanes, two pixels at a time.
        for (int k = 0; k < 2; ++k) {
            const auto pair = [&](int corner) { return SubTexGatherPair(m.lanes, at[corner] + 2 * k); };
            out[k] = LerpPairs(LerpPairs(pair(0), pair(1), fx[k]), LerpPairs(pair(2), pair(3), fx[k]), fy[k]);
        }
        return;
    }
    alignas(16) f32 points[2][4];   // s, t
    _mm_store_ps(points[0], s);
    _mm_store_ps(points[1], t);
    u64 each[4];
    for (int l = 0; l < 4; ++l)
        each[l] = SubTexSampleLanes(m, points[0][l], points[1][l]);
    out[0] = PairOfLanes(each[0], each[1]), out[1] = PairOfLanes(each[2], each[3]);
}

} // namespace

void SubTexSampleLanes4(const SubTexMap& m, __m128 s, __m128 t, __m128i (&out)[2])
{
    SampleFour(m, s, t, out);
}

void SubTexSampleLanes4(const SubTexMap& m, const f32 s[4], const f32 t[4], __m128i (&out)[2])
{
    SampleFour(m, _mm_loadu_ps(s), _mm_loadu_ps(t), out);
}
#endif

void SubTexSampleLanes4(const SubTexMap& m, const f32 s[4], const f32 t[4], u64 out[4])
{
#if SUB_RASTER_SSE2
    __m128i pairs[2];
    SubTexSampleLanes4(m, s, t, pairs);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), pairs[0]);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2), pairs[1]);
#else
    for (int l = 0; l < 4; ++l)
        out[l] = SubTexSampleLanes(m, s[l], t[l]);
#endif
}

void SubTexWrapEach(const s32 (&first)[8], u32 size, u32 mode, s32 (&out)[2][8])
{
    for (int l = 0; l < 8; ++l)
        for (int step = 0; step < 2; ++step)
            out[step][l] = s32(Wrap(first[l] + step, size, mode));
}

SubTexSampler SubTexSamplerOf(const SubTexMap& map)
{
    return map.image && map.lanes ? SampleLanes : SubTexSamplerOf(map.format);
}

namespace {

// The largest image decoded at the first draw that samples it: 64 x 64 texels (32 KiB of words). A larger one,
// up to 256 x 256 texels (512 KiB of words), is decoded when a later draw samples the same bytes again: one
// sampled by a single small draw (a copy of the screen, a movie's frame) would cost more to decode than its
// samples, while the lot's larger maps are drawn again and again.
constexpr u32 kDecodedAtOnce = 64 * 64, kDecodedTexels = 256 * 256;

template <u32 kFormat> void DecodeAs(const SubTexMap& m, u64* lanes)
{
    for (u32 y = 0; y < m.height; ++y)
        for (u32 x = 0; x < m.width; ++x) {
            u8 rgba[4];
            TexelAs<kFormat>(m, x, y, rgba);
            *lanes++ = Lanes(rgba);
        }
}

// One image decoded: where and what it was, a copy of its bytes then (and of its colour table's entries), and
// its texels (none yet for a larger image sampled once). The bytes and the texels are blocks others may hold.
struct Decoding {
    const u8*        image = nullptr;
    u32              width = 0, height = 0, format = 0, tableFormat = 0;
    SubTexBlock*     bytes = nullptr;
    std::vector<u16> table;
    SubTexBlock*     lanes = nullptr;
    bool             decoded = false;
    u64              used = 0;   // when a map last took it
    u64              mark = 0;   // given anew whenever it takes other bytes (SubTexDecodedLanes' mark)
};

// A block the decodings may write: `block` itself when they are its only holder, else a new one (the holders
// keep the old one as it is).
SubTexBlock* Writable(SubTexBlock*& block)
{
    if (block && block->holders.load(std::memory_order_acquire) == 1)
        return block;
    SubTexLetGo(block);
    block = new SubTexBlock;
    return block;
}

// A small image of a format with a layout; an indexed one with its colour table.
bool SmallWithLayout(const SubTexMap& m)
{
    return m.image && FixedLayout(m.format).tileBytes != 0 && (!IsIndexedFormat(m.format) || m.tlut) &&
           m.width != 0 && m.height != 0 && m.width <= kDecodedTexels && m.height <= kDecodedTexels &&
           m.width * m.height <= kDecodedTexels;
}

// Whether `d` holds the decoding of map `m`'s image, `bytes` long: the same place, size, format, bytes and table.
bool Holds(const Decoding& d, const SubTexMap& m, size_t bytes)
{
    if (d.image != m.image || d.width != m.width || d.height != m.height || d.format != m.format || !d.bytes ||
        d.bytes->bytes.size() != bytes || std::memcmp(d.bytes->bytes.data(), m.image, bytes) != 0)
        return false;
    if (!IsIndexedFormat(m.format))
        return true;
    return d.tableFormat == m.tlutFormat && d.table.size() == m.tlutEntries &&
           std::equal(d.table.begin(), d.table.end(), m.tlut);
}

// The decodings kept from draw to draw (a frame of the lot samples more than a few dozen images, each again and
// again); the least recently taken makes way for a new one. Their words are held under a bound: past it, the
// least recently taken decodings give theirs up (keeping their bytes, so the next draw that samples them
// decodes them again), never one of the last eight taken, which the draw asking may be sampling. Words another
// holder keeps are that holder's to count.
struct Decodings {
    static constexpr size_t kKept = 64;
    static constexpr size_t kWords = size_t(2) << 20;   // 16 MiB of words: 32 images of 256 x 256 texels
    static constexpr u64    kInUse = 8;                 // the maps a draw samples, at most
    Decoding kept[kKept];
    u64      clock = 0;
    u64      marks = 0;   // the last mark given
    size_t   words = 0;   // the words the decodings hold (their blocks' capacities)

    static size_t WordsOf(const Decoding& d) { return d.lanes ? d.lanes->words.capacity() : 0; }

    // Decodes `m` into `d`, first making room for its words.
    const u64* Decode(Decoding& d, const SubTexMap& m)
    {
        const size_t need = size_t(m.width) * m.height;
        while (words - WordsOf(d) + need > kWords) {
            Decoding* dropped = nullptr;
            for (Decoding& o : kept)
                if (&o != &d && o.lanes && o.used + kInUse <= clock && (!dropped || o.used < dropped->used))
                    dropped = &o;
            if (!dropped)
                break;
            words -= WordsOf(*dropped);
            SubTexLetGo(dropped->lanes);
            dropped->lanes = nullptr;
            dropped->decoded = false;
        }
        words -= WordsOf(d);
        SubTexBlock& block = *Writable(d.lanes);
        block.words.resize(need);
        words += WordsOf(d);
        SubTexDecodeLanes(m, block.words.data());
        d.decoded = true;
        return block.words.data();
    }
};

} // namespace

bool SubTexDecodable(const SubTexMap& m)
{
    return SmallWithLayout(m) && (!IsIndexedFormat(m.format) || SubTexIndicesInsideTable(m));
}

void SubTexDecodeLanes(const SubTexMap& m, u64* lanes)
{
    switch (m.format) {
    case kI4: return DecodeAs<kI4>(m, lanes);
    case kI8: return DecodeAs<kI8>(m, lanes);
    case kIA4: return DecodeAs<kIA4>(m, lanes);
    case kIA8: return DecodeAs<kIA8>(m, lanes);
    case kRgb565: return DecodeAs<kRgb565>(m, lanes);
    case kRgb5a3: return DecodeAs<kRgb5a3>(m, lanes);
    case kRgba8: return DecodeAs<kRgba8>(m, lanes);
    case kC4: return DecodeAs<kC4>(m, lanes);
    case kC8: return DecodeAs<kC8>(m, lanes);
    case kC14x2: return DecodeAs<kC14x2>(m, lanes);
    case kCmpr: return DecodeAs<kCmpr>(m, lanes);
    default: return;
    }
}

const u64* SubTexDecodedLanes(const SubTexMap& m, u64* mark, SubTexKept* kept)
{
    if (mark)
        *mark = 0;
    if (kept)
        *kept = SubTexKept{};
    if (!SmallWithLayout(m))
        return nullptr;
    SubHostSection host;   // the decodings' blocks come from the host allocator, never the console's heaps
    static Decodings& decodings = *SubHostNew<Decodings>();
    const size_t bytes = SubTexImageBytes(m.width, m.height, m.format);
    // What the caller is given of decoding `d` now, its words `words` (null: none).
    const auto give = [&](const Decoding& d, const u64* words) {
        if (mark)
            *mark = d.mark;
        if (kept)
            *kept = SubTexKept{d.bytes, words ? d.lanes : nullptr};
        return words;
    };
    Decoding* oldest = &decodings.kept[0];
    for (Decoding& d : decodings.kept) {
        if (Holds(d, m, bytes)) {
            d.used = ++decodings.clock;
            return give(d, d.decoded ? d.lanes->words.data() : decodings.Decode(d, m));
        }
        if (d.used < oldest->used)
            oldest = &d;
    }
    // An index beyond the table is the finding of the sample that reads it: such a map is sampled as it is.
    if (IsIndexedFormat(m.format) && !SubTexIndicesInsideTable(m))
        return nullptr;
    Decoding& d = *oldest;
    d.image = m.image, d.width = m.width, d.height = m.height, d.format = m.format;
    SubTexBlock& copy = *Writable(d.bytes);
    copy.bytes.assign(m.image, m.image + bytes);
    d.tableFormat = m.tlutFormat;
    if (IsIndexedFormat(m.format))
        d.table.assign(m.tlut, m.tlut + m.tlutEntries);
    else
        d.table.clear();
    d.used = ++decodings.clock;
    d.decoded = false;
    d.mark = ++decodings.marks;
    if (m.width * m.height > kDecodedAtOnce)
        return give(d, nullptr);   // its bytes are kept: the next draw that samples them decodes them
    return give(d, decodings.Decode(d, m));
}

void SubTexHold(const SubTexBlock* block)
{
    if (block)
        block->holders.fetch_add(1, std::memory_order_relaxed);
}

void SubTexLetGo(const SubTexBlock* block)
{
    // The last holder's reads of the texels come before the block goes.
    if (!block || block->holders.fetch_sub(1, std::memory_order_acq_rel) != 1)
        return;
    SubHostSection host;
    delete block;
}

size_t SubTexBlockBytes(const SubTexBlock& block)
{
    return block.bytes.size() + block.words.size() * sizeof(u64);
}
