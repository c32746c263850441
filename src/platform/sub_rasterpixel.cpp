// The pixel pipeline's back half: clipping in clip space, the viewport, triangle and line rasterisation under
// the conventions of sdk_raster.h, and the per-pixel work (the texture environment of sub_rastertev.h, alpha
// compare, depth test at its compare location, blending, update masks, destination alpha) into the EFB.
#include "sdk_raster.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <deque>
#include <iterator>
#include <utility>
#include <string>
#include <vector>

#include "sub_internal.h"
#include "sub_raster.h"
#include "sub_rastercounts.h"
#include "sub_rasterpixel.h"
#include "sub_rasterthreads.h"
#include "sub_rastertev.h"

namespace {

constexpr u32 kAlphaXor = 2, kAlphaXnor = 3;
constexpr u32 kBlendSubtract = 3;
constexpr u32 kSubPixel = 16;               // vertex positions snap to 1/16 pixel
constexpr f32 kMaxCoord = 1 << 20;          // screen positions are held inside this (clipping keeps them near)

// A vertex on screen: position in pixels, depth in 24-bit units, 1/w, colour/w and texture coordinates/w
// for perspective.
struct Screen {
    f32 x, y, depth, invW;
    f32 colour[4];       // already divided by w
    f32 tex[GX_MAX_TEXCOORD][3];
};

void Divide(const SubPixelState& s, const f32 (*stq)[3], SubCoords& out)
{
    for (u32 i = 0; i < GX_MAX_TEXCOORD; ++i)
        if (s.tev->usesCoord[i])
            SubDivideByQ(stq[i], out[i]);
}

} // namespace

bool SubAlphaPasses(const SubGxRegisterModel& r, u32 alpha)
{
    const bool a = SubGxCompare(r.alphaCompare[0], alpha, r.alphaCompare[1]);
    const bool b = SubGxCompare(r.alphaCompare[3], alpha, r.alphaCompare[4]);
    switch (r.alphaCompare[2]) {
    case GX_AOP_AND: return a && b;
    case GX_AOP_OR: return a || b;
    case kAlphaXor: return a != b;
    case kAlphaXnor: return a == b;
    default: return a && b;
    }
}

namespace {

// One side's blend factors, a byte a channel in the colour's own places (alpha in the top byte, then red,
// green, blue): found once a pixel, not once a channel.
u32 Factors(u32 factor, bool source, u32 src, u32 dst)
{
    const u32 other = source ? dst : src;   // the other side's colour
    switch (factor) {
    case GX_BL_ZERO: return 0;
    case GX_BL_ONE: return 0xFFFFFFFFu;
    case 2: return other;
    case 3: return ~other;
    case GX_BL_SRCALPHA: return (src >> 24) * 0x01010101u;
    case GX_BL_INVSRCALPHA: return (255 - (src >> 24)) * 0x01010101u;
    case GX_BL_DSTALPHA: return (dst >> 24) * 0x01010101u;
    case GX_BL_INVDSTALPHA: return (255 - (dst >> 24)) * 0x01010101u;
    default: return 0xFFFFFFFFu;
    }
}

u32 Logic(u32 op, u32 s, u32 d)
{
    switch (op) {
    case 0: return 0;
    case 1: return s & d;
    case 2: return s & ~d;
    case 3: return s;
    case 4: return ~s & d;
    case 5: return d;
    case 6: return s ^ d;
    case 7: return s | d;
    case 8: return ~(s | d);
    case 9: return ~(s ^ d);
    case 10: return ~d;
    case 11: return s | ~d;
    case 12: return ~s;
    case 13: return ~s | d;
    case 14: return ~(s & d);
    default: return 0xFFFFFFFFu;
    }
}

} // namespace

u32 SubBlend(const SubGxRegisterModel& r, u32 src, u32 dst)
{
    switch (r.blend[0]) {
    case GX_BM_BLEND: {
        const u32 fs = Factors(r.blend[1], true, src, dst), fd = Factors(r.blend[2], false, src, dst);
        u32 out = 0;
        for (u32 shift = 0; shift < 32; shift += 8) {
            const u32 v = (((src >> shift) & 0xFF) * ((fs >> shift) & 0xFF) +
                           ((dst >> shift) & 0xFF) * ((fd >> shift) & 0xFF) + 127) / 255;
            out |= (v > 255 ? 255 : v) << shift;
        }
        return out;
    }
    case GX_BM_LOGIC:
        return Logic(r.blend[3], src, dst);
    case kBlendSubtract: {
        u32 out = 0;
        for (u32 shift = 0; shift < 32; shift += 8) {
            const s32 v = s32((dst >> shift) & 0xFF) - s32((src >> shift) & 0xFF);
            out |= u32(v < 0 ? 0 : v) << shift;
        }
        return out;
    }
    default:
        return src;
    }
}

namespace {

} // namespace

// Whether the blend mode's result is the source colour itself: a blend of one times the source and zero times
// the destination gives (s * 255 + 127) / 255 = s in every channel.
bool SubKeepsSource(const SubGxRegisterModel& r)
{
    switch (r.blend[0]) {
    case GX_BM_BLEND: return r.blend[1] == GX_BL_ONE && r.blend[2] == GX_BL_ZERO;
    case GX_BM_LOGIC: return r.blend[3] == 3;
    case kBlendSubtract: return false;
    default: return true;
    }
}

bool SubOpaque(const SubPixelState& s) { return s.zUpdate && s.alphaAlways && SubKeepsSource(*s.r); }

// A draw whose writes change alpha alone while the destination alpha replaces it writes the same word at every
// pixel the depth test passes, whatever the fragment's colour: the colour need not be worked out. Its masked
// word in `*word`. A program that samples a colour table is left out: its samples may find an index outside it.
bool SubWritesConstant(const SubPixelState& s, u32* word)
{
    if (!s.r->dstAlphaEnable || (s.mask & 0x00FFFFFFu) != 0 || !s.alphaAlways)
        return false;
    if (!s.tev->passThrough)
        for (const SubTexMap& m : s.tev->maps)
            if (m.tlut)
                return false;
    // Quantising works channel by channel, so the alpha it leaves depends on the destination alpha alone.
    const u32 out = u32(s.r->dstAlpha) << 24;
    *word = (s.quantise ? SubGxQuantise(s.pixelFormat, out) : out) & s.mask;
    return true;
}

namespace {

// ---- Draws that leave the EFB as it is ----------------------------------------------------------------------

// The values one alpha of the texture environment may take over all of a draw's fragments, both ends included.
struct AlphaRange {
    s32 lo, hi;
};

AlphaRange Exactly(s32 v) { return {v, v}; }
AlphaRange Bytes(AlphaRange v) { return {std::clamp(v.lo, 0, 255), std::clamp(v.hi, 0, 255)}; }

// The range of SubColourLerp over a, b and f in their ranges. The lerp is monotonic in each of the three (its
// weights are not negative, and f's widened weight grows with f), so its ends lie at the corners of the box.
AlphaRange LerpRange(AlphaRange a, AlphaRange b, AlphaRange f)
{
    AlphaRange out{INT32_MAX, INT32_MIN};
    for (const s32 x : {a.lo, a.hi})
        for (const s32 y : {b.lo, b.hi})
            for (const s32 z : {f.lo, f.hi}) {
                const s32 v = SubColourLerp(x, y, u32(z));
                out.lo = std::min(out.lo, v), out.hi = std::max(out.hi, v);
            }
    return out;
}

// The range of one alpha combiner's result (the texture environment's Combine for the alpha channel) from its
// inputs' ranges: a, b and c already read as bytes, d as the register holds it. Each step is monotonic.
AlphaRange CombineRange(const SubTevStage& t, AlphaRange a, AlphaRange b, AlphaRange c, AlphaRange d)
{
    constexpr u32 kOpSub = 1, kOpCompareFirst = 8, kBiasAddHalf = 1, kBiasSubHalf = 2, kScale4 = 2, kScaleHalf = 3;
    const u32* op = t.alphaOp;
    AlphaRange v;
    if (op[0] >= kOpCompareFirst) {
        // d, plus c where the compare passes, which may be any fragment's.
        v = {d.lo + std::min(0, c.lo), d.hi + std::max(0, c.hi)};
    } else {
        const AlphaRange lerp = LerpRange(a, b, c);
        v = op[0] == kOpSub ? AlphaRange{d.lo - lerp.hi, d.hi - lerp.lo} : AlphaRange{d.lo + lerp.lo, d.hi + lerp.hi};
        const s32 bias = op[1] == kBiasAddHalf ? 128 : op[1] == kBiasSubHalf ? -128 : 0;
        v.lo += bias, v.hi += bias;
        const auto scale = [&](s32 x) {
            return op[2] == GX_CS_SCALE_2 ? x * 2 : op[2] == kScale4 ? x * 4 : op[2] == kScaleHalf ? (x + (x >= 0 ? 1 : 0)) / 2 : x;
        };
        v = {scale(v.lo), scale(v.hi)};
    }
    return t.alphaClamp ? Bytes(v) : AlphaRange{std::clamp(v.lo, -1024, 1023), std::clamp(v.hi, -1024, 1023)};
}

// Whether every fragment of the draw leaves the texture environment with an alpha of 0. `rasterZero[c]`: the
// rasterised channel c is 0 at every fragment. The stages are followed as SubTevRun works them, with each alpha
// value held as the range it may take; the colour combiners write no alpha and the alpha inputs read no colour.
bool AlphaAlwaysZero(const SubTevProgram& tev, const bool* rasterZero)
{
    if (tev.passThrough)
        return rasterZero[3];
    AlphaRange v[SubTevStage::kValues];
    for (int i = 0; i < 16; ++i)
        v[i] = Exactly(tev.registers[i]);
    v[SubTevStage::kOne] = Exactly(255), v[SubTevStage::kHalf] = Exactly(128), v[SubTevStage::kZero] = Exactly(0);
    AlphaRange last = rasterZero[3] ? Exactly(0) : AlphaRange{0, 255};
    for (u32 s = 0; s < tev.stages; ++s) {
        const SubTevStage& t = tev.stage[s];
        // A stage without a map reads a texel of 0; a sample's alpha lane may hold any channel (swapped).
        v[SubTevStage::kTexel + 3] = t.map < GX_MAX_TEXMAP ? AlphaRange{0, 255} : Exactly(0);
        v[SubTevStage::kRaster + 3] =
            !t.rasterOn[3] || rasterZero[t.rasterSource[3]] ? Exactly(0) : AlphaRange{0, 255};
        v[SubTevStage::kKonst + 3] = Exactly(t.konst[3]);
        last = CombineRange(t, Bytes(v[t.alphaIn[0]]), Bytes(v[t.alphaIn[1]]), Bytes(v[t.alphaIn[2]]), v[t.alphaIn[3]]);
        v[(t.alphaOp[3] & 3) * 4 + 3] = last;
    }
    return Bytes(last).hi == 0;
}

// Whether drawing the primitives `vertices` under the registers `r` and the program `tev` would leave every byte
// of the EFB (colour and depth) as it is, whatever it holds and whichever pixels they cover: decided from the
// state and the vertices alone, before any set-up, so that such a draw can be skipped.
bool LeavesEfbAsItIs(const SubGxRegisterModel& r, const SubTevProgram& tev, const SubRasterVertex* vertices,
                     u32 count)
{
    // A depth test that passes nothing: no fragment goes further, and nothing else matters.
    if (r.zEnable && r.zFunction == GX_NEVER)
        return true;
    // A fragment sampling an index beyond a colour table is a finding of the draw's call, which drawing makes.
    if (!tev.passThrough)
        for (const SubTexMap& m : tev.maps)
            if (!SubTexIndicesInsideTable(m))
                return false;
    // A rasterised channel is 0 at every fragment when it is exactly 0 (or -0) at every vertex: the planes over
    // the screen are then 0 (or, with a w that overflows, NaN), times w, and the rounding takes both to 0.
    bool rasterZero[4] = {true, true, true, true};
    for (u32 i = 0; i < count; ++i)
        for (int c = 0; c < 4; ++c)
            rasterZero[c] = rasterZero[c] && vertices[i].colour[c] == 0.0f;
    const bool alphaZero = AlphaAlwaysZero(tev, rasterZero);
    // An alpha of 0 that the alpha compare rejects: no fragment writes a colour, and none writes a depth after
    // texturing.
    const bool rejected = alphaZero && !SubAlphaPasses(r, 0);
    // The depth: not written, or written only after an alpha compare that rejects every fragment. A depth
    // compared before texturing is written whatever the alpha compare says.
    const bool zUpdate = r.zEnable && r.zUpdate;
    if (zUpdate && !(rejected && !r.zBeforeTexture))
        return false;
    const u32 mask = (r.colourUpdate ? 0x00FFFFFFu : 0u) | (r.alphaUpdate ? 0xFF000000u : 0u);
    if (mask == 0 || rejected)
        return true;
    // The colour written is the destination's own bits: none are quantised (the write would round bits the
    // destination may hold unrounded), the destination alpha replaces no alpha that is written, and the blend
    // gives the destination back. Source alpha (or zero) over inverse source alpha (or one) does at an alpha of
    // 0 in every channel, alpha too: (s * 0 + d * 255 + 127) / 255 = d. The no-operation logic op does at any
    // alpha. Every other blend or logic operation may change the pixel.
    if (SubRasterQuantise() || (r.dstAlphaEnable && (mask & 0xFF000000u)))
        return false;
    constexpr u32 kLogicNoOp = 5;
    if (r.blend[0] == GX_BM_LOGIC)
        return r.blend[3] == kLogicNoOp;
    return r.blend[0] == GX_BM_BLEND && alphaZero && (r.blend[1] == GX_BL_ZERO || r.blend[1] == GX_BL_SRCALPHA) &&
           (r.blend[2] == GX_BL_ONE || r.blend[2] == GX_BL_INVSRCALPHA);
}

// One fragment at (x, y) inside the scissor: rasterised colour channels 0..255, texture coordinates (unused
// while the texture environment passes the rasterised colour through), depth in 24-bit units. The depth test
// comes first: a fragment it rejects leaves the EFB as it was, whichever the depth compare's location.
inline void Fragment(const SubPixelState& s, const SubGxEfb& efb, s32 x, s32 y, const f32* rasterised,
                     const SubCoords* coords, f32 depth)
{
    const size_t i = size_t(y) * efb.width + size_t(x);
    const u32 z = SubDepthOf(depth);
    if (s.zTest && !SubGxCompare(s.r->zFunction, z, efb.depth[i]))
        return;
    SubShade(s, efb, i, rasterised, coords, z);
}

template <bool kTextured, bool kAffine>
void DrawRows(const SubPixelState& s, const SubGxEfb& efb, const SubTriangle& t, s32 top, s32 bottom);

// Whether the alpha compare passes every alpha: tried for each, once for the compare registers of the draws in
// a row that share them (one draw at a time asks).
bool AlphaAlwaysPasses(const SubGxRegisterModel& r)
{
    static u32  known[5] = {~0u, ~0u, ~0u, ~0u, ~0u};
    static bool answer = true;
    if (!std::equal(std::begin(known), std::end(known), std::begin(r.alphaCompare))) {
        std::copy(std::begin(r.alphaCompare), std::end(r.alphaCompare), std::begin(known));
        answer = true;
        for (u32 a = 0; a < 256 && answer; ++a)
            answer = SubAlphaPasses(r, a);
    }
    return answer;
}

SubPixelState StateOf(const SubGxRegisterModel& r, const SubGxEfb& efb, const SubTevProgram* tev)
{
    SubPixelState s{};
    s.r = &r;
    s.tev = tev;
    const s64 left = r.scissor[0], top = r.scissor[1];
    s.clip[0] = s32(left < 0 ? 0 : left > efb.width ? efb.width : left);
    s.clip[1] = s32(top < 0 ? 0 : top > efb.height ? efb.height : top);
    const s64 right = left + r.scissor[2], bottom = top + r.scissor[3];
    s.clip[2] = s32(right > efb.width ? efb.width : right);
    s.clip[3] = s32(bottom > efb.height ? efb.height : bottom);
    // Depth is neither tested nor written while Z compare is off.
    s.zTest = r.zEnable != 0;
    s.zUpdate = r.zEnable && r.zUpdate;
    s.zEarly = r.zBeforeTexture != 0;
    s.quantise = SubRasterQuantise();
    s.mask = (r.colourUpdate ? 0x00FFFFFFu : 0u) | (r.alphaUpdate ? 0xFF000000u : 0u);
    s.alphaAlways = AlphaAlwaysPasses(r);
    s.replace = r.blend[0] == GX_BM_NONE && !r.dstAlphaEnable && !s.quantise && s.mask == 0xFFFFFFFFu;
    s.alphaBlend = r.blend[0] == GX_BM_BLEND && r.blend[1] == GX_BL_SRCALPHA && r.blend[2] == GX_BL_INVSRCALPHA;
    s.pixelFormat = efb.pixelFormat;
    s.opaque = SubOpaque(s);
    s.countRun = SubRasterOpaqueRun(s.opaque, s.mask);
    s.countMarks = s.countRun != 0 ? SubRasterCountRunMarks(size_t(efb.width) * efb.height) : nullptr;
    s.rows[0] = tev->passThrough ? DrawRows<false, false> : DrawRows<true, false>;
    s.rows[1] = tev->passThrough ? DrawRows<false, true> : DrawRows<true, true>;
    SubChooseRows(&s);
    return s;
}

// ---- Clipping and the viewport ----------------------------------------------------------------------------

f32 PlaneDistance(const SubRasterVertex& v, int plane)
{
    const f32 x = v.clip[0], y = v.clip[1], z = v.clip[2], w = v.clip[3];
    switch (plane) {
    case 0: return w - x;
    case 1: return w + x;
    case 2: return w - y;
    case 3: return w + y;
    case 4: return -z;           // far at z = 0
    default: return z + w;       // near at z = -w
    }
}

SubRasterVertex Lerp(const SubRasterVertex& a, const SubRasterVertex& b, f32 t)
{
    SubRasterVertex v;
    for (int i = 0; i < 4; ++i) {
        v.clip[i] = a.clip[i] + (b.clip[i] - a.clip[i]) * t;
        v.colour[i] = a.colour[i] + (b.colour[i] - a.colour[i]) * t;
    }
    for (u32 k = 0; k < GX_MAX_TEXCOORD; ++k)
        for (int i = 0; i < 3; ++i)
            v.tex[k][i] = a.tex[k][i] + (b.tex[k][i] - a.tex[k][i]) * t;
    return v;
}

// Clips a convex polygon against the six planes of the clip volume (Sutherland-Hodgman).
void ClipPolygon(std::vector<SubRasterVertex>& poly)
{
    // Kept from call to call (one draw at a time clips), so that clipping takes no host memory once grown.
    static std::vector<SubRasterVertex>& next = *SubHostNew<std::vector<SubRasterVertex>>();
    for (int plane = 0; plane < 6 && !poly.empty(); ++plane) {
        next.clear();
        for (size_t i = 0; i < poly.size(); ++i) {
            const SubRasterVertex& a = poly[i];
            const SubRasterVertex& b = poly[(i + 1) % poly.size()];
            const f32 da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
            if (da >= 0.0f)
                next.push_back(a);
            if ((da >= 0.0f) != (db >= 0.0f))
                next.push_back(Lerp(a, b, da / (da - db)));
        }
        poly.swap(next);
    }
}

bool Inside(const SubRasterVertex& v)
{
    for (int plane = 0; plane < 6; ++plane)
        if (PlaneDistance(v, plane) < 0.0f)
            return false;
    return v.clip[3] > 0.0f;
}

// A screen position held inside +/- kMaxCoord: fmax(-kMaxCoord, fmin(kMaxCoord, v)) without the library calls
// (a NaN is taken to kMaxCoord, as fmin takes it; neither bound is a zero, so no zero's sign is in question).
f32 HeldOnScreen(f32 v) { return !(v <= kMaxCoord) ? kMaxCoord : v < -kMaxCoord ? -kMaxCoord : v; }

// A vertex on screen, with the texture coordinate sets `coords` marks (null: all of them; the others are left
// as they are).
void ToScreen(const SubRasterVertex& v, const f32* viewport, const bool* coords, Screen* out)
{
    Screen& s = *out;
    const f32 invW = 1.0f / v.clip[3];
    const f32 x = viewport[0] + viewport[2] * 0.5f * (1.0f + v.clip[0] * invW);
    const f32 y = viewport[1] + viewport[3] * 0.5f * (1.0f - v.clip[1] * invW);
    s.x = HeldOnScreen(x);
    s.y = HeldOnScreen(y);
    s.depth = (viewport[4] + (viewport[5] - viewport[4]) * (1.0f + v.clip[2] * invW)) * kSubMaxDepth;
    s.invW = invW;
    for (int c = 0; c < 4; ++c)
        s.colour[c] = v.colour[c] * invW;
    for (u32 k = 0; k < GX_MAX_TEXCOORD; ++k)
        if (!coords || coords[k])
            for (int i = 0; i < 3; ++i)
                s.tex[k][i] = v.tex[k][i] * invW;
}

Screen ToScreen(const SubRasterVertex& v, const f32* viewport)
{
    Screen s;
    ToScreen(v, viewport, nullptr, &s);
    return s;
}

// ---- Triangles ---------------------------------------------------------------------------------------------

// A triangle's corners as its planes are worked out from: the first corner and the other two's offsets from it,
// and the area the planes divide by. The same for each attribute's plane, so found once a triangle.
struct Corners {
    f32 x0, y0, dx1, dy1, dx2, dy2, area;
};

Corners CornersOf(const Screen* const* v, f32 area)
{
    const f32 x0 = v[0]->x, y0 = v[0]->y;
    return {x0, y0, v[1]->x - x0, v[1]->y - y0, v[2]->x - x0, v[2]->y - y0, area};
}

SubPlane PlaneOf(const Corners& k, const f32* values)
{
    const f32 d1 = values[1] - values[0], d2 = values[2] - values[0];
    SubPlane p;
    p.a = (d1 * k.dy2 - d2 * k.dy1) / k.area;
    p.b = (d2 * k.dx1 - d1 * k.dx2) / k.area;
    p.c = values[0] - p.a * k.x0 - p.b * k.y0;
    return p;
}

// Sets a triangle up; false when it draws nothing (no area, culled, outside the scissor).
bool SetUp(const SubPixelState& s, const Screen& c0, const Screen& c1, const Screen& c2, SubTriangle* t)
{
    const Screen *v0 = &c0, *v1 = &c1, *v2 = &c2;
    // Snapped positions in sixteenths of a pixel.
    auto snap = [](f32 f) { return SubRoundHalfAway(f * f32(kSubPixel)); };
    s64 X[3] = {snap(v0->x), snap(v1->x), snap(v2->x)}, Y[3] = {snap(v0->y), snap(v1->y), snap(v2->y)};
    s64 area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
    if (area == 0)
        return false;
    // Front faces are clockwise on screen (positive area with y down).
    const u32 cull = s.r->cullMode;
    if (cull == GX_CULL_ALL || (cull == GX_CULL_BACK && area < 0) || (cull == GX_CULL_FRONT && area > 0))
        return false;
    if (area < 0) {
        std::swap(v1, v2), std::swap(X[1], X[2]), std::swap(Y[1], Y[2]);
        area = -area;
    }
    const Screen* const v[3] = {v0, v1, v2};
    s32 minX = s32(std::min({X[0], X[1], X[2]}) / kSubPixel) - 1, maxX = s32(std::max({X[0], X[1], X[2]}) / kSubPixel) + 1;
    s32 minY = s32(std::min({Y[0], Y[1], Y[2]}) / kSubPixel) - 1, maxY = s32(std::max({Y[0], Y[1], Y[2]}) / kSubPixel) + 1;
    minX = std::max(minX, s.clip[0]), minY = std::max(minY, s.clip[1]);
    maxX = std::min(maxX, s.clip[2] - 1), maxY = std::min(maxY, s.clip[3] - 1);
    if (minX > maxX || minY > maxY)
        return false;
    t->minX = minX, t->maxX = maxX, t->minY = minY, t->maxY = maxY;
    // Edge i runs from vertex i to vertex i + 1; inside is E >= 0. A pixel centre on an edge belongs to the
    // triangle only on a top edge (horizontal, running right) or a left edge (running up).
    const s64 cx = s64(minX) * kSubPixel + kSubPixel / 2, cy = s64(minY) * kSubPixel + kSubPixel / 2;
    for (int e = 0; e < 3; ++e) {
        const int a = e, b = (e + 1) % 3;
        const s64 dx = X[b] - X[a], dy = Y[b] - Y[a];
        const bool topLeft = dy < 0 || (dy == 0 && dx > 0);
        t->stepX[e] = -dy * kSubPixel;
        t->stepY[e] = dx * kSubPixel;
        t->rowStart[e] = dx * (cy - Y[a]) - dy * (cx - X[a]) - (topLeft ? 0 : 1);
    }
    const Corners corners = CornersOf(v, f32(area) / f32(kSubPixel * kSubPixel));
    auto plane = [&](auto get) {
        const f32 values[3] = {get(*v[0]), get(*v[1]), get(*v[2])};
        return PlaneOf(corners, values);
    };
    t->invW = plane([](const Screen& p) { return p.invW; });
    t->depth = plane([](const Screen& p) { return p.depth; });
    for (int c = 0; c < 4; ++c)
        t->colour[c] = plane([c](const Screen& p) { return p.colour[c]; });
    if (!s.tev->passThrough)
        for (u32 k = 0; k < GX_MAX_TEXCOORD; ++k)
            if (s.tev->usesCoord[k])
                for (int i = 0; i < 3; ++i)
                    t->tex[k][i] = plane([k, i](const Screen& p) { return p.tex[k][i]; });
    t->affine = t->invW.a == 0.0f && t->invW.b == 0.0f;
    t->constW = t->affine ? 1.0f / t->invW.c : 1.0f;
    return true;
}

} // namespace

// Rows y0..y1 of a triangle whose every write is the masked word `word` (WritesConstant): the depth test, the
// depth write and the word, with no attribute but the depth worked out.
void SubDrawConstantRows(const SubPixelState& s, const SubGxEfb& efb, const SubTriangle& t, s32 y0, s32 y1, u32 word)
{
    const bool zTest = s.zTest, zUpdate = s.zUpdate;
    const u32  zFunction = s.r->zFunction, keep = ~s.mask;
    for (s32 y = y0; y <= y1; ++y) {
        s64 first = 0, last = 0;
        if (!SubTriangleRow(t, y, &first, &last))
            continue;
        const size_t row = size_t(y) * efb.width;
        const s32    xFirst = t.minX + s32(first), xLast = t.minX + s32(last);
        if (!zTest) {
            for (s32 x = xFirst; x <= xLast; ++x)
                efb.colour[row + size_t(x)] = (efb.colour[row + size_t(x)] & keep) | word;
            continue;
        }
        const f32 depthB = t.depth.b * (f32(y) + 0.5f);
        for (s32 x = xFirst; x <= xLast; ++x) {
            const size_t i = row + size_t(x);
            const u32    z = SubDepthOf(t.depth.a * (f32(x) + 0.5f) + depthB + t.depth.c);
            if (!SubGxCompare(zFunction, z, efb.depth[i]))
                continue;
            if (zUpdate)
                efb.depth[i] = z;
            efb.colour[i] = (efb.colour[i] & keep) | word;
        }
    }
}

namespace {

// Counts one fragment of a row span (offset `x` of the span's last offset `last`), and the four-pixel groups the
// specialised drawers would work it in: from the span's first pixel while four remain. `groupPasses` carries the
// fragments of the group so far that pass the depth test.
inline void CountFragment(SubFragmentCounts& c, bool passes, s32 x, s32 last, u32* groupPasses)
{
    ++c.covered;
    passes ? ++c.shaded : ++c.depthRejected;
    const s32 groupStart = x & ~3;
    if (groupStart + 3 > last)
        return;
    *groupPasses += passes;
    if ((x & 3) != 3)
        return;
    ++c.groups;
    if (*groupPasses != 0 && *groupPasses != 4)
        ++c.groupsPartial, c.lanesWasted += 4 - *groupPasses;
    *groupPasses = 0;
}

// The general row drawer: rows top..bottom (inclusive) of a set-up triangle under any pixel state. Every
// attribute is evaluated at each pixel centre from its plane, as a x + b y + c with b y found once a row, so
// that a pixel's value does not depend on where its row or its band begins. The depth is tested before anything
// else is computed. The drawers of sub_rasterrows.cpp take the states drawn most and must leave what this one
// leaves.
template <bool kTextured, bool kAffine>
void DrawRows(const SubPixelState& s, const SubGxEfb& efb, const SubTriangle& t, s32 top, s32 bottom)
{
    const s32 y0 = std::max(t.minY, top), y1 = std::min(t.maxY, bottom);
    const u32* coordsUsed = nullptr;
    u32 used[GX_MAX_TEXCOORD], usedCount = 0;
    if (kTextured) {
        for (u32 k = 0; k < GX_MAX_TEXCOORD; ++k)
            if (s.tev->usesCoord[k])
                used[usedCount++] = k;
        coordsUsed = used;
    }
    // Under one w, a q that is level over the triangle (its plane's slopes exactly 0, as a 2 x 4 generator's
    // is) is the same at every pixel (pixel centres lie right of and below the origin, so even a zero's sign
    // does not change): its reciprocal is found here once, from the pixels' own expression.
    bool levelQ[GX_MAX_TEXCOORD] = {};
    f32  invQ[GX_MAX_TEXCOORD] = {};
    if (kTextured && kAffine)
        for (u32 u = 0; u < usedCount; ++u) {
            const SubPlane& q = t.tex[coordsUsed[u]][2];
            if (q.a == 0.0f && q.b == 0.0f) {
                const f32 centre = 0.5f, value = (q.a * centre + q.b * centre + q.c) * t.constW;
                levelQ[coordsUsed[u]] = true;
                invQ[coordsUsed[u]] = value != 0.0f ? 1.0f / value : 0.0f;
            }
        }
    f32    stq[GX_MAX_TEXCOORD][3] = {};
    SubCoords coords = {};
    SubTevMemo memo;     // this draw's rows on this thread
    const bool       zTest = s.zTest, zUpdate = s.zUpdate, zEarly = s.zEarly, alphaAlways = s.alphaAlways;
    const u32        zFunction = s.r->zFunction;
    const SubWriteState write = SubWriteStateOf(s);
    // The diagnostic count (sub_rastercounts.h), off but for a run that asks for it.
    const bool        counting = SubRasterCounting();
    SubFragmentCounts counts;
    // A draw whose every write is one word takes rows of its own, which count nothing: counted, it takes these.
    u32 constantWord = 0;
    if (!counting && SubWritesConstant(s, &constantWord)) {
        SubDrawConstantRows(s, efb, t, y0, y1, constantWord);
        return;
    }
    for (s32 y = y0; y <= y1; ++y) {
        const f32 py = f32(y) + 0.5f;
        const f32 depthB = t.depth.b * py, invWB = t.invW.b * py;
        f32 colourB[4], texB[GX_MAX_TEXCOORD][3];
        for (int c = 0; c < 4; ++c)
            colourB[c] = t.colour[c].b * py;
        if (kTextured)
            for (u32 u = 0; u < usedCount; ++u)
                for (int i = 0; i < 3; ++i)
                    texB[coordsUsed[u]][i] = t.tex[coordsUsed[u]][i].b * py;
        const size_t row = size_t(y) * efb.width;
        s64 first = 0, last = 0;
        if (!SubTriangleRow(t, y, &first, &last))
            continue;
        const s32 xFirst = t.minX + s32(first), xLast = t.minX + s32(last);
        u32       groupPasses = 0;
        for (s32 x = xFirst; x <= xLast; ++x) {
            const f32    px = f32(x) + 0.5f;
            const size_t i = row + size_t(x);
            const u32    z = SubDepthOf(t.depth.a * px + depthB + t.depth.c);
            const bool   passes = !zTest || SubGxCompare(zFunction, z, efb.depth[i]);
            if (counting)
                CountFragment(counts, passes, x - xFirst, xLast - xFirst, &groupPasses);
            if (passes && s.countRun != 0) {
                ++counts.runShaded;
                counts.runOverwritten += s.countMarks[i] == s.countRun;
                s.countMarks[i] = s.countRun;
            }
            if (passes) {
                const f32 w = kAffine ? t.constW : 1.0f / (t.invW.a * px + invWB + t.invW.c);
                f32 rgba[4];
                for (int c = 0; c < 4; ++c)
                    rgba[c] = (t.colour[c].a * px + colourB[c] + t.colour[c].c) * w;
                if (kTextured) {
                    // Only the coordinate sets the stages read.
                    for (u32 u = 0; u < usedCount; ++u) {
                        const u32 tc = coordsUsed[u];
                        if (kAffine && levelQ[tc]) {
                            for (int c = 0; c < 2; ++c)
                                coords[tc][c] = (t.tex[tc][c].a * px + texB[tc][c] + t.tex[tc][c].c) * w * invQ[tc];
                            continue;
                        }
                        for (int c = 0; c < 3; ++c)
                            stq[tc][c] = (t.tex[tc][c].a * px + texB[tc][c] + t.tex[tc][c].c) * w;
                        SubDivideByQ(stq[tc], coords[tc]);
                    }
                    if (!SubShade(s, efb, i, rgba, &coords, z, &memo) && counting)
                        ++counts.alphaRejected;
                } else {
                    // The rasterised colour alone: Shade's steps with its texture environment left out.
                    const u32 alpha = SubChannel(rgba[3]);
                    if (zUpdate && zEarly)
                        efb.depth[i] = z;
                    if (alphaAlways || SubAlphaPasses(*s.r, alpha)) {
                        if (zUpdate && !zEarly)
                            efb.depth[i] = z;
                        const u32 src =
                            alpha << 24 | SubChannel(rgba[0]) << 16 | SubChannel(rgba[1]) << 8 | SubChannel(rgba[2]);
                        efb.colour[i] = SubOutput(write, src, efb.colour[i]);
                    } else if (counting) {
                        ++counts.alphaRejected;
                    }
                }
            }
        }
    }
    if (counting)
        SubRasterCountRows(*s.tev, counts);
}

void DrawTriangleRows(const SubPixelState& s, const SubGxEfb& efb, const SubTriangle& t, s32 top, s32 bottom)
{
    s.rows[t.affine ? 1 : 0](s, efb, t, top, bottom);
}

// ---- Lines and points --------------------------------------------------------------------------------------

void Line(const SubPixelState& s, const SubGxEfb& efb, const Screen& a, const Screen& b)
{
    const f32 dx = b.x - a.x, dy = b.y - a.y;
    const bool alongX = std::fabs(dx) >= std::fabs(dy);
    const f32 from = alongX ? a.x : a.y, to = alongX ? b.x : b.y;
    // One pixel a column (or row) whose centre lies in [from, to): the last pixel is left to the next line.
    const s32 first = s32(std::ceil(std::fmin(from, to) - 0.5f)), last = s32(std::ceil(std::fmax(from, to) - 0.5f));
    const f32 span = to - from;
    if (span == 0.0f)
        return;
    for (s32 i = first; i < last; ++i) {
        const f32 t = (f32(i) + 0.5f - from) / span;
        const f32 other = alongX ? a.y + dy * t : a.x + dx * t;
        const s32 x = alongX ? i : s32(std::floor(other)), y = alongX ? s32(std::floor(other)) : i;
        if (x < s.clip[0] || x >= s.clip[2] || y < s.clip[1] || y >= s.clip[3])
            continue;
        const f32 w = 1.0f / (a.invW + (b.invW - a.invW) * t);
        f32 rgba[4], stq[GX_MAX_TEXCOORD][3];
        for (int c = 0; c < 4; ++c)
            rgba[c] = (a.colour[c] + (b.colour[c] - a.colour[c]) * t) * w;
        for (u32 k = 0; k < GX_MAX_TEXCOORD; ++k)
            for (int c = 0; c < 3; ++c)
                stq[k][c] = (a.tex[k][c] + (b.tex[k][c] - a.tex[k][c]) * t) * w;
        SubCoords coords = {};
        Divide(s, stq, coords);
        Fragment(s, efb, x, y, rgba, &coords, a.depth + (b.depth - a.depth) * t);
    }
}

void Point(const SubPixelState& s, const SubGxEfb& efb, const Screen& p)
{
    const s32 x = s32(std::floor(p.x)), y = s32(std::floor(p.y));
    if (x < s.clip[0] || x >= s.clip[2] || y < s.clip[1] || y >= s.clip[3])
        return;
    f32 rgba[4], stq[GX_MAX_TEXCOORD][3];
    for (int c = 0; c < 4; ++c)
        rgba[c] = p.colour[c] / p.invW;
    for (u32 k = 0; k < GX_MAX_TEXCOORD; ++k)
        for (int c = 0; c < 3; ++c)
            stq[k][c] = p.tex[k][c] / p.invW;
    SubCoords coords = {};
    Divide(s, stq, coords);
    Fragment(s, efb, x, y, rgba, &coords, p.depth);
}

struct Job {
    SubRasterShape            shape;
    const SubRasterVertex*    vertices;
    u32                       vertexCount;
    const u32*                indices;
    u32                       count;   // of indices
    const SubGxRegisterModel* regs;
    SubTevProgram*            tev;
};

// A draw's triangles share the pool's threads when they cover at least this many pixels (their bounds' sum):
// below it, handing the work out costs more than it saves.
constexpr u64 kParallelPixels = 16384;
// The rows a band task draws.
constexpr s32 kBandRows = 16;

// A draw's set-up triangles drawn in bands of rows, a band a task: each band draws every triangle's rows
// inside it in the draw's order, so that each pixel sees the same fragments in the same order as when one
// thread draws the triangles whole.
struct Bands {
    const SubPixelState*           state;
    const SubGxEfb*             efb;
    const SubTriangle*        triangles;
    size_t                      count;
    s32                         top;
    std::atomic<bool>           indexOutside[GX_MAX_TEXMAP];
};

void DrawBand(u32 band, void* context)
{
    Bands& b = *static_cast<Bands*>(context);
    // A copy of the texture environment of its own: sampling marks an index outside a colour table in it.
    SubTevProgram tev = *b.state->tev;
    SubPixelState    s = *b.state;
    s.tev = &tev;
    const s32 top = b.top + s32(band) * kBandRows, bottom = top + kBandRows - 1;
    for (size_t i = 0; i < b.count; ++i)
        DrawTriangleRows(s, *b.efb, b.triangles[i], top, bottom);
    for (u32 m = 0; m < GX_MAX_TEXMAP; ++m)
        if (tev.maps[m].indexOutside)
            b.indexOutside[m].store(true, std::memory_order_relaxed);
}

// ---- The queue of draws -----------------------------------------------------------------------------------

// What the per-pixel work reads of the register model, copied at the draw: the queue's draws are drawn later,
// under the registers they were drawn with.
void CopyPixelRegisters(const SubGxRegisterModel& from, SubGxRegisterModel* to)
{
    SubGxRegisterModel& t = *to;
    std::copy(std::begin(from.viewport), std::end(from.viewport), t.viewport);
    std::copy(std::begin(from.scissor), std::end(from.scissor), t.scissor);
    std::copy(std::begin(from.blend), std::end(from.blend), t.blend);
    std::copy(std::begin(from.alphaCompare), std::end(from.alphaCompare), t.alphaCompare);
    t.cullMode = from.cullMode;
    t.zEnable = from.zEnable, t.zFunction = from.zFunction, t.zUpdate = from.zUpdate;
    t.zBeforeTexture = from.zBeforeTexture;
    t.colourUpdate = from.colourUpdate, t.alphaUpdate = from.alphaUpdate;
    t.dstAlphaEnable = from.dstAlphaEnable, t.dstAlpha = from.dstAlpha;
    t.tevStageCount = from.tevStageCount;
    std::copy(std::begin(from.tev), std::end(from.tev), t.tev);
    std::copy(std::begin(from.kColour), std::end(from.kColour), t.kColour);
    std::copy(std::begin(from.tevColour), std::end(from.tevColour), t.tevColour);
    std::copy(std::begin(from.tevColourS10), std::end(from.tevColourS10), t.tevColourS10);
    for (int i = 0; i < 4; ++i)
        std::copy(std::begin(from.swapTable[i]), std::end(from.swapTable[i]), t.swapTable[i]);
}

template <typename T, size_t N> bool SameArray(const T (&a)[N], const T (&b)[N])
{
    return std::equal(std::begin(a), std::end(a), std::begin(b));
}

bool SameStage(const SubGxTevStageRegs& a, const SubGxTevStageRegs& b)
{
    return a.coordinate == b.coordinate && a.map == b.map && a.channel == b.channel &&
           SameArray(a.colourIn, b.colourIn) && SameArray(a.alphaIn, b.alphaIn) && SameArray(a.colourOp, b.colourOp) &&
           a.colourClamp == b.colourClamp && SameArray(a.alphaOp, b.alphaOp) && a.alphaClamp == b.alphaClamp &&
           a.swapRaster == b.swapRaster && a.swapTexture == b.swapTexture && a.kColourSel == b.kColourSel &&
           a.kAlphaSel == b.kAlphaSel;
}

bool SameColour(const GXColor& a, const GXColor& b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Whether two register models agree in everything CopyPixelRegisters copies.
bool SamePixelRegisters(const SubGxRegisterModel& a, const SubGxRegisterModel& b)
{
    if (!SameArray(a.viewport, b.viewport) || !SameArray(a.scissor, b.scissor) || !SameArray(a.blend, b.blend) ||
        !SameArray(a.alphaCompare, b.alphaCompare) || a.cullMode != b.cullMode || a.zEnable != b.zEnable ||
        a.zFunction != b.zFunction || a.zUpdate != b.zUpdate || a.zBeforeTexture != b.zBeforeTexture ||
        a.colourUpdate != b.colourUpdate || a.alphaUpdate != b.alphaUpdate || a.dstAlphaEnable != b.dstAlphaEnable ||
        a.dstAlpha != b.dstAlpha || a.tevStageCount != b.tevStageCount)
        return false;
    for (u32 i = 0; i < GX_MAX_TEVSTAGE; ++i)
        if (!SameStage(a.tev[i], b.tev[i]))
            return false;
    for (int i = 0; i < 4; ++i) {
        const GXColorS10 &x = a.tevColourS10[i], &y = b.tevColourS10[i];
        if (!SameColour(a.kColour[i], b.kColour[i]) || !SameColour(a.tevColour[i], b.tevColour[i]) || x.r != y.r ||
            x.g != y.g || x.b != y.b || x.a != y.a || !SameArray(a.swapTable[i], b.swapTable[i]))
            return false;
    }
    return true;
}

// One queued draw: its pixel state (pointing at its registers' copy and its texture environment), its
// triangles in the queue's list and the rows they cover.
struct QueuedDraw {
    SubPixelState    state;
    SubTevProgram tev;
    size_t        first = 0, count = 0;
    s32           top = 0, bottom = 0;
};

// The queue grows to these bounds at most before it is drawn: a frame's draws fit, and its memory stays small.
constexpr size_t kQueueDraws = 2048, kQueueRegisters = 256, kQueueTriangles = 1 << 16;
constexpr size_t kQueueTexelBytes = kSubRasterQueueTexelBytes;
// The queue's draws and triangles live in chunks of these many that never move once made, so that the pool's
// threads read them while the drawing thread adds more.
constexpr size_t kDrawChunk = 64, kTriangleChunk = 1024;
// The bands of rows of the tallest EFB, each a piece of the pool's work.
constexpr u32 kQueueBands = 64;
// The drawing thread hands its queued draws to the pool's threads each time this many pixels (the triangles'
// bounds) have joined the queue since the last time: waking them costs more than drawing a few small draws.
constexpr u64 kPublishPixels = 65536;

// A texture image as a queued draw samples it when the decodings keep no block of its bytes: a copy of them at
// the draw, since the caller may write or free its memory once the draw's call has returned.
struct QueuedImage {
    const u8*       source = nullptr;
    std::vector<u8> texels;
};

// A colour table as a queued draw samples it: a copy of its entries and their decoding at the draw, since the
// table's slot may be loaded again once the draw's call has returned.
struct QueuedTable {
    std::vector<u16> entries;
    std::vector<u32> colours;   // empty when the draw decoded the entries a sample
};

// A band of rows of the queue's EFB. A band draws the queue's draws in their order, each draw's rows inside it;
// the draws are numbered from the first one ever queued, so that a band's count only grows.
struct QueueBand {
    std::atomic<u64>  drawn{0};      // the draws before this one are drawn in the band
    std::atomic<bool> busy{false};   // a thread draws in it
};

// The queue of draws. The drawing thread alone adds to it; the pool's threads draw its published draws in bands
// beside it (TakeQueued), each band taken by one thread at a time. What a published draw reads stays where it is
// until every band has drawn it: the draws and triangles in chunks that never move, the copies of registers,
// images and tables in deques that keep their elements where they are as they grow, and the held blocks.
struct DrawQueue {
    std::array<std::array<QueuedDraw, kDrawChunk>*, kQueueDraws / kDrawChunk>          drawChunks{};
    std::array<std::array<SubTriangle, kTriangleChunk>*, kQueueTriangles / kTriangleChunk> triangleChunks{};
    size_t                         drawsUsed = 0, trianglesUsed = 0;
    std::deque<SubGxRegisterModel> registers;   // the pixel registers' copies, one a change of them
    size_t                         registersUsed = 0;
    std::deque<QueuedImage>        images;      // the images' copies; a draw that finds its own reuses it
    size_t                         imagesUsed = 0, texelBytes = 0;
    std::deque<QueuedTable>        tables;      // the colour tables' copies
    size_t                         tablesUsed = 0;
    std::vector<const SubTexBlock*> held;       // the decodings' blocks the draws sample, held until drawn
    u64                            batch = 1;   // the draws queued since the queue was last empty (a block's tag)
    u64                            pixels = 0, unpublished = 0;   // the draws' pixels, those not yet published
    s32                            top = 0, bottom = -1;
    // What the pool's threads read: the EFB the draws are for, the number of the queue's first draw (every band
    // has drawn the draws before it) and the draws published to them. The first two change only while nothing
    // is published that a band has not drawn.
    SubGxEfb                       efb{};
    std::atomic<u32>               bandCount{0};
    std::atomic<u64>               base{0}, published{0};
    std::atomic<bool>              abandon{false};   // the queue is being discarded: no band is begun
    std::atomic<u32>               nextBand{0};      // where a taker starts looking
    std::array<QueueBand, kQueueBands> bands;
};

DrawQueue& Queue()
{
    static DrawQueue* queue = SubHostNew<DrawQueue>();
    return *queue;
}

QueuedDraw& DrawAt(const DrawQueue& q, size_t i) { return (*q.drawChunks[i / kDrawChunk])[i % kDrawChunk]; }

SubTriangle& TriangleAt(const DrawQueue& q, size_t i)
{
    return (*q.triangleChunks[i / kTriangleChunk])[i % kTriangleChunk];
}

// Takes a band with published draws it has not drawn and draws them; false when none is free.
bool TakeQueued(void* context)
{
    DrawQueue& q = *static_cast<DrawQueue*>(context);
    const u64  published = q.published.load(std::memory_order_acquire);
    const u32  bands = q.bandCount.load(std::memory_order_relaxed);
    const u32  start = bands ? q.nextBand.fetch_add(1, std::memory_order_relaxed) % bands : 0;
    for (u32 k = 0; k < bands; ++k) {
        QueueBand& band = q.bands[(start + k) % bands];
        if (band.drawn.load(std::memory_order_relaxed) >= published || band.busy.load(std::memory_order_relaxed) ||
            band.busy.exchange(true, std::memory_order_seq_cst))
            continue;
        const u64 from = band.drawn.load(std::memory_order_relaxed);
        const u64 to = q.published.load(std::memory_order_acquire);
        // A discard sets `abandon` before it looks for busy bands: either it sees this one or this sees it.
        if (from >= to || q.abandon.load(std::memory_order_seq_cst)) {
            band.busy.store(false, std::memory_order_release);
            continue;
        }
        const u64 base = q.base.load(std::memory_order_relaxed);
        const s32 top = s32((start + k) % bands) * kBandRows, bottom = top + kBandRows - 1;
        for (u64 d = from; d < to; ++d) {
            const QueuedDraw& draw = DrawAt(q, size_t(d - base));
            if (draw.bottom < top || draw.top > bottom)
                continue;
            for (size_t i = draw.first; i < draw.first + draw.count; ++i)
                DrawTriangleRows(draw.state, q.efb, TriangleAt(q, i), top, bottom);
        }
        band.drawn.store(to, std::memory_order_release);
        band.busy.store(false, std::memory_order_release);
        return true;
    }
    return false;
}

// Whether every band has drawn every published draw.
bool AllDrawn(void* context)
{
    const DrawQueue& q = *static_cast<const DrawQueue*>(context);
    const u64        published = q.published.load(std::memory_order_acquire);
    for (u32 b = 0, n = q.bandCount.load(std::memory_order_relaxed); b < n; ++b)
        if (q.bands[b].drawn.load(std::memory_order_acquire) < published)
            return false;
    return true;
}

// Whether no thread is inside a band.
bool NoneBusy(void* context)
{
    const DrawQueue& q = *static_cast<const DrawQueue*>(context);
    for (const QueueBand& band : q.bands)
        if (band.busy.load(std::memory_order_seq_cst))
            return false;
    return true;
}

// Hands every queued draw to the pool's threads (waking them when `wake`).
void Publish(DrawQueue& q, bool wake)
{
    q.published.store(q.base.load(std::memory_order_relaxed) + q.drawsUsed, std::memory_order_release);
    q.unpublished = 0;
    if (wake)
        SubRasterOffer(&TakeQueued, &q);
}

// Empties the queue; no band may hold a draw it has not drawn (or the queue is being discarded).
void ClearQueue(DrawQueue& q)
{
    const u64 end = q.base.load(std::memory_order_relaxed) + q.drawsUsed;
    for (QueueBand& band : q.bands)
        band.drawn.store(end, std::memory_order_relaxed);
    q.base.store(end, std::memory_order_relaxed);
    q.published.store(end, std::memory_order_release);
    q.drawsUsed = 0, q.trianglesUsed = 0;
    q.registersUsed = 0;
    q.imagesUsed = 0, q.texelBytes = 0;
    q.tablesUsed = 0;
    for (const SubTexBlock* block : q.held)
        SubTexLetGo(block);
    q.held.clear();
    ++q.batch;
    q.pixels = 0, q.unpublished = 0;
    q.top = 0, q.bottom = -1;
}

size_t TexelBytes(const SubTevProgram& tev);

// Whether the draw may wait in the queue: no sample of its maps can find an index beyond a colour table (that
// is a finding of the draw's own call, and a mark its bands would share), and their images fit in the queue.
// An indexed map whose bytes the decodings hold needs no look: they hold no image with an index beyond its table.
bool Queueable(const SubTevProgram& tev)
{
    if (SubRasterThreads() <= 1 || TexelBytes(tev) > kQueueTexelBytes)
        return false;
    for (const SubTexMap& m : tev.maps)
        if (!m.kept.bytes && !SubTexIndicesInsideTable(m))
            return false;
    return true;
}

// The queue's copy of the image `map` samples, for a map whose bytes no block of the decodings holds: one taken
// earlier when the image still holds the same bytes, else a new one.
const QueuedImage& QueuedImageOf(DrawQueue& q, const SubTexMap& map)
{
    const size_t bytes = SubTexImageBytes(map.width, map.height, map.format);
    for (size_t i = 0; i < q.imagesUsed; ++i) {
        const QueuedImage& image = q.images[i];
        if (image.source == map.image && image.texels.size() == bytes &&
            std::equal(image.texels.begin(), image.texels.end(), map.image))
            return image;
    }
    if (q.imagesUsed == q.images.size())
        q.images.emplace_back();
    QueuedImage& image = q.images[q.imagesUsed++];
    image.source = map.image;
    image.texels.assign(map.image, map.image + bytes);
    q.texelBytes += bytes;
    return image;
}

// Holds a block of the decodings until the queue is drawn (once however many draws sample it), counting its
// bytes against the queue's bound: the decodings may let it go meanwhile, and then the queue alone keeps it.
void HoldBlock(DrawQueue& q, const SubTexBlock* block)
{
    if (!block || block->heldBy == q.batch)
        return;
    block->heldBy = q.batch;
    SubTexHold(block);
    q.held.push_back(block);
    q.texelBytes += SubTexBlockBytes(*block);
}

// The queue's copy of the colour table `map` samples: the last one taken when it holds the same entries and
// decoding, else a new one.
const QueuedTable& QueuedTableOf(DrawQueue& q, const SubTexMap& map)
{
    const u16* entries = map.tlut;
    const u32* colours = map.tlutColours;
    const size_t n = map.tlutEntries;
    if (q.tablesUsed > 0) {
        const QueuedTable& last = q.tables[q.tablesUsed - 1];
        if (last.entries.size() == n && std::equal(last.entries.begin(), last.entries.end(), entries) &&
            (colours ? last.colours.size() == n && std::equal(last.colours.begin(), last.colours.end(), colours)
                     : last.colours.empty()))
            return last;
    }
    if (q.tablesUsed == q.tables.size())
        q.tables.emplace_back();
    QueuedTable& table = q.tables[q.tablesUsed++];
    table.entries.assign(entries, entries + n);
    if (colours)
        table.colours.assign(colours, colours + n);
    else
        table.colours.clear();
    q.texelBytes += n * (sizeof(u16) + (colours ? sizeof(u32) : 0));
    return table;
}

// The most bytes a draw would add to the queue: its maps' images, their decoded texels and colour tables (a block
// the queue holds already adds nothing).
size_t TexelBytes(const SubTevProgram& tev)
{
    size_t bytes = 0;
    for (const SubTexMap& m : tev.maps)
        if (m.image)
            bytes += SubTexImageBytes(m.width, m.height, m.format) +
                     (m.lanes ? size_t(m.width) * m.height * sizeof(u64) : 0) +
                     (m.tlut ? size_t(m.tlutEntries) * (sizeof(u16) + sizeof(u32)) : 0);
    return bytes;
}

// Draws the queued draws in their order, and empties the queue. Once any is published the pool's threads and
// the caller draw what is left in bands; a queue that was never published and is small is drawn by the caller
// alone, whole triangles in the draws' order.
void DrawQueued(const SubGxEfb& efb)
{
    DrawQueue& q = Queue();
    if (q.drawsUsed == 0)
        return;
    const SubRasterClock clock;
    const bool published = q.published.load(std::memory_order_relaxed) != q.base.load(std::memory_order_relaxed);
    if (!published && (q.pixels < kParallelPixels || SubRasterThreads() <= 1)) {
        for (size_t d = 0; d < q.drawsUsed; ++d) {
            const QueuedDraw& draw = DrawAt(q, d);
            for (size_t i = draw.first; i < draw.first + draw.count; ++i) {
                const SubTriangle& t = TriangleAt(q, i);
                DrawTriangleRows(draw.state, efb, t, t.minY, t.maxY);
            }
        }
    } else {
        Publish(q, q.unpublished >= kParallelPixels);
        SubRasterFinishOffered(&TakeQueued, &AllDrawn, &q);
    }
    ClearQueue(q);
}

// Adds a draw's set-up triangles to the queue (drawing the queue first when it is full), and hands the queue to
// the pool's threads once enough has joined it.
void Enqueue(const SubGxEfb& efb, const SubPixelState& s, const SubTevProgram& tev,
             const std::vector<SubTriangle>& triangles, u64 pixels, s32 top, s32 bottom)
{
    DrawQueue& q = Queue();
    if (q.drawsUsed == kQueueDraws || q.trianglesUsed + triangles.size() > kQueueTriangles ||
        q.texelBytes + TexelBytes(tev) > kQueueTexelBytes || (q.drawsUsed && q.efb.colour != efb.colour))
        DrawQueued(efb);
    const SubGxRegisterModel& live = *s.r;
    if (q.registersUsed == 0 || !SamePixelRegisters(q.registers[q.registersUsed - 1], live)) {
        if (q.registersUsed == kQueueRegisters)
            DrawQueued(efb);
        if (q.registersUsed == q.registers.size())
            q.registers.emplace_back();
        CopyPixelRegisters(live, &q.registers[q.registersUsed++]);
    }
    if (q.drawsUsed == 0) {
        q.efb = efb;
        q.bandCount.store(std::min(kQueueBands, u32((efb.height + kBandRows - 1) / kBandRows)),
                          std::memory_order_relaxed);
    }
    const SubGxRegisterModel* copy = &q.registers[q.registersUsed - 1];
    auto& drawChunk = q.drawChunks[q.drawsUsed / kDrawChunk];
    if (!drawChunk)
        drawChunk = SubHostNew<std::array<QueuedDraw, kDrawChunk>>();
    QueuedDraw& d = DrawAt(q, q.drawsUsed++);
    d.tev = tev;
    d.tev.r = copy;
    for (SubTexMap& m : d.tev.maps) {
        if (!m.image)
            continue;
        // The decodings' blocks are the image's bytes and texels at this draw, and never change while held.
        if (m.kept.bytes) {
            HoldBlock(q, m.kept.bytes);
            HoldBlock(q, m.kept.words);
            m.image = m.kept.bytes->bytes.data();
        } else {
            m.image = QueuedImageOf(q, m).texels.data();
        }
        if (m.tlut) {
            const QueuedTable& table = QueuedTableOf(q, m);
            m.tlut = table.entries.data();
            m.tlutColours = table.colours.empty() ? nullptr : table.colours.data();
        }
    }
    d.state = s;
    d.state.r = copy;
    d.state.tev = &d.tev;
    d.first = q.trianglesUsed;
    d.count = triangles.size();
    d.top = top, d.bottom = bottom;
    for (const SubTriangle& t : triangles) {
        auto& chunk = q.triangleChunks[q.trianglesUsed / kTriangleChunk];
        if (!chunk)
            chunk = SubHostNew<std::array<SubTriangle, kTriangleChunk>>();
        TriangleAt(q, q.trianglesUsed++) = t;
    }
    if (q.drawsUsed == 1)
        q.top = top, q.bottom = bottom;
    q.top = std::min(q.top, top), q.bottom = std::max(q.bottom, bottom);
    q.pixels += pixels;
    q.unpublished += pixels;
    // While fragments are counted the queue waits for a flush: the counts' file, written at the first draw after
    // a retrace, then holds every draw before it, as on one thread.
    if (q.unpublished >= kPublishPixels && !SubRasterCounting())
        Publish(q, true);
}

// Sets up every triangle of the draw (cut at the clip volume first where a corner lies outside it), then
// queues them, or draws them at once.
void RunTriangles(const Job& job, const SubPixelState& s, const SubGxEfb& efb)
{
    const f32* viewport = job.regs->viewport;
    // The texture coordinate sets the planes are set up for.
    const bool* coords = s.tev->passThrough ? nullptr : s.tev->usesCoord;
    const bool  none[GX_MAX_TEXCOORD] = {};
    if (!coords)
        coords = none;
    // Kept from draw to draw, so that drawing takes no host memory once they have grown (one draw at a time
    // holds the EFB).
    static std::vector<SubTriangle>&     triangles = *SubHostNew<std::vector<SubTriangle>>();
    static std::vector<SubRasterVertex>& poly = *SubHostNew<std::vector<SubRasterVertex>>();
    static std::vector<Screen>&          screens = *SubHostNew<std::vector<Screen>>();
    static std::vector<Screen>&          polyScreens = *SubHostNew<std::vector<Screen>>();
    static std::vector<u8>&              inside = *SubHostNew<std::vector<u8>>();
    triangles.clear();
    u64 pixels = 0;
    s32 top = s.clip[3], bottom = s.clip[1] - 1;
    auto add = [&](const Screen& a, const Screen& b, const Screen& c) {
        SubTriangle& t = triangles.emplace_back();
        if (!SetUp(s, a, b, c, &t)) {
            triangles.pop_back();
            return;
        }
        pixels += u64(t.maxX - t.minX + 1) * u64(t.maxY - t.minY + 1);
        top = std::min(top, t.minY), bottom = std::max(bottom, t.maxY);
    };
    // Each vertex inside the clip volume is taken onto the screen once, for every triangle it is a corner of.
    if (screens.size() < job.vertexCount)
        screens.resize(job.vertexCount), inside.resize(job.vertexCount);
    for (u32 i = 0; i < job.vertexCount; ++i) {
        inside[i] = Inside(job.vertices[i]);
        if (inside[i])
            ToScreen(job.vertices[i], viewport, coords, &screens[i]);
    }
    for (u32 i = 0; i + 2 < job.count; i += 3) {
        const u32* t = job.indices + i;
        if (inside[t[0]] && inside[t[1]] && inside[t[2]]) {
            add(screens[t[0]], screens[t[1]], screens[t[2]]);
            continue;
        }
        poly.assign({job.vertices[t[0]], job.vertices[t[1]], job.vertices[t[2]]});
        ClipPolygon(poly);
        if (polyScreens.size() < poly.size())
            polyScreens.resize(poly.size());
        for (size_t k = 0; k < poly.size(); ++k)
            ToScreen(poly[k], viewport, coords, &polyScreens[k]);
        for (size_t k = 1; k + 1 < poly.size(); ++k)
            add(polyScreens[0], polyScreens[k], polyScreens[k + 1]);
    }
    if (triangles.empty())
        return;
    if (Queueable(*job.tev) && efb.height <= kQueueBands * kBandRows) {
        Enqueue(efb, s, *job.tev, triangles, pixels, top, bottom);
        return;
    }
    DrawQueued(efb);
    if (pixels < kParallelPixels || SubRasterThreads() <= 1) {
        for (const SubTriangle& t : triangles)
            DrawTriangleRows(s, efb, t, t.minY, t.maxY);
        return;
    }
    Bands bands{&s, &efb, triangles.data(), triangles.size(), top, {}};
    SubRasterParallel(u32((bottom - top) / kBandRows + 1), &DrawBand, &bands);
    for (u32 m = 0; m < GX_MAX_TEXMAP; ++m)
        if (bands.indexOutside[m].load(std::memory_order_relaxed))
            job.tev->maps[m].indexOutside = true;
}

void Run(const SubGxEfb& efb, void* context)
{
    const Job&        job = *static_cast<const Job*>(context);
    const SubPixelState  s = StateOf(*job.regs, efb, job.tev);
    const f32*        viewport = job.regs->viewport;
    if (s.clip[0] >= s.clip[2] || s.clip[1] >= s.clip[3])
        return;
    if (job.shape == SubRasterShape::kTriangles) {
        RunTriangles(job, s, efb);
    } else if (job.shape == SubRasterShape::kLines) {
        for (u32 i = 0; i + 1 < job.count; i += 2) {
            SubRasterVertex a = job.vertices[job.indices[i]], b = job.vertices[job.indices[i + 1]];
            bool keep = true;
            for (int plane = 0; plane < 6 && keep; ++plane) {
                const f32 da = PlaneDistance(a, plane), db = PlaneDistance(b, plane);
                if (da < 0.0f && db < 0.0f)
                    keep = false;
                else if (da < 0.0f)
                    a = Lerp(a, b, da / (da - db));
                else if (db < 0.0f)
                    b = Lerp(b, a, db / (db - da));
            }
            if (keep && a.clip[3] > 0.0f && b.clip[3] > 0.0f)
                Line(s, efb, ToScreen(a, viewport), ToScreen(b, viewport));
        }
    } else {
        for (u32 i = 0; i < job.count; ++i)
            if (Inside(job.vertices[job.indices[i]]))
                Point(s, efb, ToScreen(job.vertices[job.indices[i]], viewport));
    }
}

} // namespace

void SubRasterPixels(SubRasterShape shape, const SubRasterVertex* vertices, u32 vertexCount, const u32* indices,
                     u32 count, const SubGxRegisterModel& regs)
{
    SubRasterCountsAtDraw();
    // The maps are checked (and their findings recorded) before the EFB is taken.
    SubTevProgram tev;
    SubTevPrepare(regs, &tev);
    // Skipped before the maps are decoded and the EFB is taken: nothing of the draw would reach it.
    if (SubRasterSkipsUnchanged() && LeavesEfbAsItIs(regs, tev, vertices, vertexCount)) {
        SubRasterNoteSkipped();
        const u32 perPrimitive = shape == SubRasterShape::kTriangles ? 3 : shape == SubRasterShape::kLines ? 2 : 1;
        SubRasterCountSkipped(count / perPrimitive);
        return;
    }
    if (SubRasterSpecialised())
        SubTevSpecialise(&tev);
    Job job{shape, vertices, vertexCount, indices, count, &regs, &tev};
    // Triangles may join the queue of draws; lines and points are drawn after it.
    if (shape == SubRasterShape::kTriangles)
        SubGxWithEfbForDraw(&Run, &job);
    else
        SubGxWithEfb(&Run, &job);
    for (u32 m = 0; m < GX_MAX_TEXMAP; ++m)
        if (tev.maps[m].indexOutside)
            SubGxFind("tlut-range", "map " + std::to_string(m) + " holds an index beyond its colour table");
}

void SubRasterFlush(const SubGxEfb& efb)
{
    // Something other than a draw takes the EFB: what a run of opaque draws left there is seen.
    SubRasterCountRunEnd();
    DrawQueued(efb);
}

void SubRasterDiscard()
{
    DrawQueue& q = Queue();
    // The pool's threads leave the bands they draw in; what is left of the queue is dropped.
    q.abandon.store(true, std::memory_order_seq_cst);
    SubRasterFinishOffered(&TakeQueued, &NoneBusy, &q);
    ClearQueue(q);
    q.abandon.store(false, std::memory_order_release);
}

u32 SubRasterQueuedDraws() { return u32(Queue().drawsUsed); }

u64 SubRasterQueuedTexelBytes() { return Queue().texelBytes; }
