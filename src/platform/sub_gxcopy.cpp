// The EFB's display and texture copies as conversions over plain buffers (see sub_gxcopy.h). Each walks the
// destination a row at a time with the source rows found once a row; no call is made a pixel.
#include "sub_gxcopy.h"

#include <algorithm>
#include <cstring>

#include "sdk_gxefb.h"
#include "sub_yuv.h"

namespace {

u32 Channel(u32 argb, u32 shift) { return argb >> shift & 0xFF; }

// The vertical filter's weights: the line above, the line itself, the line below.
struct Weights {
    int above, here, below;
};

Weights WeightsOf(const SubDisplayCopy& c)
{
    return {c.taps[0] + c.taps[1], c.taps[2] + c.taps[3] + c.taps[4], c.taps[5] + c.taps[6]};
}

// One pixel's red, green and blue after the vertical filter (64 is unit gain; the sum rounds down).
template <bool kFilter>
inline void Filter(const Weights& w, u32 above, u32 here, u32 below, int rgb[3])
{
    for (int c = 0; c < 3; ++c) {
        const u32 shift = 16 - 8 * u32(c);
        if (!kFilter)
            rgb[c] = int(Channel(here, shift));
        else
            rgb[c] = SubClampByte((w.above * int(Channel(above, shift)) + w.here * int(Channel(here, shift)) +
                                   w.below * int(Channel(below, shift))) /
                                  64);
    }
}

// A pixel pair as the XFB stores it: the two lumas, and the chroma of the pair's mean colour.
inline void Pair(const int a[3], const int b[3], u8* out)
{
    const int r = (a[0] + b[0] + 1) / 2, g = (a[1] + b[1] + 1) / 2, bl = (a[2] + b[2] + 1) / 2;
    out[0] = SubRgbToY(a[0], a[1], a[2]);
    out[1] = SubRgbToCb(r, g, bl);
    out[2] = SubRgbToY(b[0], b[1], b[2]);
    out[3] = SubRgbToCr(r, g, bl);
}

// One XFB line from three EFB lines, for copies whose columns all lie inside the EFB: first every pixel's
// filtered colour into arrays of the pairs' even and odd pixels, then each pair's bytes, both in loops the
// compiler can turn into vector instructions. The arithmetic is Filter's and Pair's, step for step.
template <bool kFilter>
void DisplayLineInside(const Weights& w, const u32* above, const u32* here, const u32* below, u32 left, u32 pairs,
                       u8* out)
{
    constexpr u32 kMaxPairs = 1024;   // the EFB is 640 wide
    int r[2][kMaxPairs], g[2][kMaxPairs], b[2][kMaxPairs];
    for (u32 k = 0; k < 2; ++k) {
        const u32 *a = above + left + k, *h = here + left + k, *bl = below + left + k;
        for (u32 i = 0; i < pairs; ++i) {
            const u32 pa = a[2 * i], ph = h[2 * i], pb = bl[2 * i];
            if (kFilter) {
                r[k][i] = std::min((w.above * int(pa >> 16 & 0xFF) + w.here * int(ph >> 16 & 0xFF) +
                                    w.below * int(pb >> 16 & 0xFF)) >> 6, 255);
                g[k][i] = std::min((w.above * int(pa >> 8 & 0xFF) + w.here * int(ph >> 8 & 0xFF) +
                                    w.below * int(pb >> 8 & 0xFF)) >> 6, 255);
                b[k][i] = std::min((w.above * int(pa & 0xFF) + w.here * int(ph & 0xFF) + w.below * int(pb & 0xFF)) >> 6,
                                   255);
            } else {
                r[k][i] = int(ph >> 16 & 0xFF), g[k][i] = int(ph >> 8 & 0xFF), b[k][i] = int(ph & 0xFF);
            }
        }
    }
    u32 words[kMaxPairs];
    for (u32 i = 0; i < pairs; ++i) {
        const int r0 = r[0][i], g0 = g[0][i], b0 = b[0][i], r1 = r[1][i], g1 = g[1][i], b1 = b[1][i];
        const int mr = (r0 + r1 + 1) >> 1, mg = (g0 + g1 + 1) >> 1, mb = (b0 + b1 + 1) >> 1;
        const u32 y0 = SubRgbToY(r0, g0, b0), y1 = SubRgbToY(r1, g1, b1);
        const u32 cb = SubRgbToCb(mr, mg, mb), cr = SubRgbToCr(mr, mg, mb);
        words[i] = y0 | cb << 8 | y1 << 16 | cr << 24;
    }
    for (u32 i = 0; i < pairs; ++i) {
        out[4 * i] = u8(words[i]), out[4 * i + 1] = u8(words[i] >> 8), out[4 * i + 2] = u8(words[i] >> 16);
        out[4 * i + 3] = u8(words[i] >> 24);
    }
}

// One XFB line from three EFB lines, a pair at a time, reading the EFB's edge for columns beyond it.
template <bool kFilter>
void DisplayLineClamped(const Weights& w, const u32* above, const u32* here, const u32* below, u32 left,
                        u32 efbWidth, u32 pairs, u8* out)
{
    for (u32 i = 0; i < pairs; ++i, out += 4) {
        const u32 x0 = std::min(left + 2 * i, efbWidth - 1), x1 = std::min(left + 2 * i + 1, efbWidth - 1);
        int a[3], b[3];
        Filter<kFilter>(w, above[x0], here[x0], below[x0], a);
        Filter<kFilter>(w, above[x1], here[x1], below[x1], b);
        Pair(a, b, out);
    }
}

// The tiled byte offset of texel (x, y) in tiles of 4 x 4 texels of `tileBytes`, 2 bytes a texel within.
inline u32 TexelOffset(u32 x, u32 y, u32 tilesAcross, u32 tileBytes)
{
    return ((y / 4) * tilesAcross + x / 4) * tileBytes + ((y % 4) * 4 + x % 4) * 2;
}

u16 Rgb565(u32 r, u32 g, u32 b) { return u16((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3)); }

// A copy of one colour: every texel's bytes are the same, so each tile row (four texels, 8 bytes in each of the
// tile's 32-byte halves) is written whole, and the last tile column only as far as the copy's width reaches.
// `row[h]` is the tile row's 8 bytes in half h; a tile has `halves` halves.
void FillUniform(const SubTextureCopy& c, const u8 (&row)[2][8], u32 halves, u8* out)
{
    const u32 tileBytes = 32 * halves, tilesAcross = (u32(c.width) + 3) / 4;
    const u32 wholeTiles = u32(c.width) / 4, partBytes = (u32(c.width) % 4) * 2;
    for (u32 y = 0; y < c.height; ++y) {
        u8* t = out + size_t(y / 4) * tilesAcross * tileBytes + (y % 4) * 8;
        for (u32 x = 0; x < wholeTiles; ++x, t += tileBytes)
            for (u32 h = 0; h < halves; ++h)
                std::memcpy(t + 32 * h, row[h], 8);
        if (partBytes)
            for (u32 h = 0; h < halves; ++h)
                std::memcpy(t + 32 * h, row[h], partBytes);
    }
}

void CopyRgb565(const SubCopySource& s, const SubTextureCopy& c, u8* out)
{
    const u32 step = c.mipmap ? 2 : 1, n = step * step, tilesAcross = (u32(c.width) + 3) / 4;
    if (s.uniform) {
        const u16 texel = Rgb565(Channel(s.value, 16), Channel(s.value, 8), Channel(s.value, 0));
        u8 row[2][8];
        for (u32 i = 0; i < 8; i += 2)
            row[0][i] = u8(texel >> 8), row[0][i + 1] = u8(texel);
        FillUniform(c, row, 1, out);
        return;
    }
    for (u32 y = 0; y < c.height; ++y) {
        const u32* rows[2];
        for (u32 dy = 0; dy < step; ++dy)
            rows[dy] = s.colour + size_t(std::min(u32(c.src[1]) + y * step + dy, s.height - 1)) * s.width;
        for (u32 x = 0; x < c.width; ++x) {
            u32 sum[3] = {0, 0, 0};
            for (u32 dy = 0; dy < step; ++dy)
                for (u32 dx = 0; dx < step; ++dx) {
                    const u32 p = rows[dy][std::min(u32(c.src[0]) + x * step + dx, s.width - 1)];
                    sum[0] += Channel(p, 16), sum[1] += Channel(p, 8), sum[2] += Channel(p, 0);
                }
            const u16 texel = Rgb565((sum[0] + n / 2) / n, (sum[1] + n / 2) / n, (sum[2] + n / 2) / n);
            u8* t = out + TexelOffset(x, y, tilesAcross, 32);
            t[0] = u8(texel >> 8), t[1] = u8(texel);
        }
    }
}

void CopyRgba8(const SubCopySource& s, const SubTextureCopy& c, u8* out)
{
    if (s.uniform) {
        u8 row[2][8];
        for (u32 i = 0; i < 8; i += 2) {
            row[0][i] = u8(s.value >> 24), row[0][i + 1] = u8(s.value >> 16);
            row[1][i] = u8(s.value >> 8), row[1][i + 1] = u8(s.value);
        }
        FillUniform(c, row, 2, out);
        return;
    }
    const u32 tilesAcross = (u32(c.width) + 3) / 4;
    for (u32 y = 0; y < c.height; ++y) {
        const u32* row = s.colour + size_t(std::min(u32(c.src[1]) + y, s.height - 1)) * s.width;
        for (u32 x = 0; x < c.width; ++x) {
            const u32 p = row[std::min(u32(c.src[0]) + x, s.width - 1)];
            u8* t = out + TexelOffset(x, y, tilesAcross, 64);
            t[0] = u8(p >> 24), t[1] = u8(p >> 16), t[32] = u8(p >> 8), t[33] = u8(p);
        }
    }
}

} // namespace

void SubCopyDisplay(const SubCopySource& s, const SubDisplayCopy& c, u8* xfb)
{
    const u32 width = c.src[2] & ~1u, height = c.src[3];
    const u32 stride = c.stride ? c.stride : width;
    const u32 lines = height ? u32(f32(height) * c.yScale) : 0;
    const u32 pairs = std::min(width / 2, stride / 2);   // a pair at x while x < width and x + 1 < stride
    if (!lines || !pairs || !s.height || !s.width)
        return;
    const Weights w = WeightsOf(c);
    if (s.uniform) {
        // Every pixel of the area and its neighbours is the one colour: one pair's bytes fill every line.
        int rgb[3];
        if (c.verticalFilter)
            Filter<true>(w, s.value, s.value, s.value, rgb);
        else
            Filter<false>(w, s.value, s.value, s.value, rgb);
        u8 pair[4];
        Pair(rgb, rgb, pair);
        for (u32 j = 0; j < lines; ++j) {
            u8* out = xfb + size_t(j) * stride * 2;
            for (u32 i = 0; i < pairs; ++i, out += 4)
                out[0] = pair[0], out[1] = pair[1], out[2] = pair[2], out[3] = pair[3];
        }
        return;
    }
    const s32 top = c.src[1], bottom = top + s32(height) - 1;
    // Line y of the EFB held inside the copied lines and the EFB.
    auto line = [&](s32 y) {
        y = std::clamp(y, top, bottom);
        y = std::clamp(y, 0, s32(s.height) - 1);
        return s.colour + size_t(y) * s.width;
    };
    const bool clamp = u32(c.src[0]) + 2 * pairs > s.width || pairs > 1024;
    for (u32 j = 0; j < lines; ++j) {
        const s32 y = top + s32(u64(j) * height / lines);
        const u32 *above = line(y - 1), *here = line(y), *below = line(y + 1);
        u8* out = xfb + size_t(j) * stride * 2;
        if (clamp)
            (c.verticalFilter ? DisplayLineClamped<true> : DisplayLineClamped<false>)(w, above, here, below, c.src[0],
                                                                                      s.width, pairs, out);
        else
            (c.verticalFilter ? DisplayLineInside<true> : DisplayLineInside<false>)(w, above, here, below, c.src[0],
                                                                                    pairs, out);
    }
}

void SubCopyTexture(const SubCopySource& s, const SubTextureCopy& c, u8* texels)
{
    if (!s.height || !s.width)
        return;
    if (c.format == GX_TF_RGB565)
        CopyRgb565(s, c, texels);
    else if (c.format == GX_TF_RGBA8)
        CopyRgba8(s, c, texels);
}
