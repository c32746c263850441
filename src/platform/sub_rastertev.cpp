// The texture environment of the pixel pipeline: up to sixteen stages, each with its order (coordinate,
// map, colour channel), colour and alpha combiners d +/- ((1 - c) a + c b) with bias, scale and clamp (or the
// signed 11-bit range), outputs to the previous register or registers 0 to 2, konst colours and swap tables.
//
// The inputs a, b and c are 8-bit (a register beyond 0..255 is clamped into it when read as one of them);
// d and the registers keep the signed range -1024..1023. The pixel takes the last stage's result, clamped
// to 0..255.
#include "sub_rastertev.h"

#include <atomic>
#include <cstring>
#include <string>

#include "sdk_gxefb.h"
#include "sub_internal.h"

namespace {

constexpr u32 kChannelColour0 = 0, kChannelAlpha0 = 2, kChannelColourZero = 6;
constexpr u32 kOpSub = 1, kOpCompareFirst = 8;
constexpr u32 kBiasAddHalf = 1, kBiasSubHalf = 2;
constexpr u32 kScale4 = 2, kScaleHalf = 3;

// The fixed fractions of the konst selections 0..7: 1, 7/8, 3/4, 5/8, 1/2, 3/8, 1/4, 1/8.
constexpr s32 kFraction[8] = {255, 224, 192, 160, 128, 96, 64, 32};

s32 Clamp(s32 v, s32 lo, s32 hi) { return v < lo ? lo : v > hi ? hi : v; }
s32 Byte(s32 v) { return Clamp(v, 0, 255); }

s32 KonstChannel(const SubGxRegisterModel& r, u32 selection, int channel)
{
    if (selection < 8)
        return kFraction[selection];
    const auto component = [&](u32 k, int c) {
        const GXColor& colour = r.kColour[k & 3];
        const u8 v[4] = {colour.r, colour.g, colour.b, colour.a};
        return s32(v[c]);
    };
    if (selection >= 12 && selection <= 15)
        return component(selection - 12, channel);
    if (selection >= 16 && selection <= 31)
        return component(selection & 3, int((selection - 16) / 4));
    return 0;
}

// Where a colour input (for channel c) and an alpha input read the pixel's values (SubTevStage::kValues).
u8 ColourSource(u32 input, int c)
{
    switch (input) {
    case 0: case 2: case 4: case 6: return u8(input / 2 * 4 + u32(c));
    case 1: case 3: case 5: case 7: return u8(input / 2 * 4 + 3);
    case 8: return u8(SubTevStage::kTexel + c);
    case 9: return SubTevStage::kTexel + 3;
    case 10: return u8(SubTevStage::kRaster + c);
    case 11: return SubTevStage::kRaster + 3;
    case 12: return SubTevStage::kOne;
    case 13: return SubTevStage::kHalf;
    case 14: return u8(SubTevStage::kKonst + c);
    default: return SubTevStage::kZero;
    }
}

u8 AlphaSource(u32 input)
{
    switch (input) {
    case 0: case 1: case 2: case 3: return u8(input * 4 + 3);
    case 4: return SubTevStage::kTexel + 3;
    case 5: return SubTevStage::kRaster + 3;
    case 6: return SubTevStage::kKonst + 3;
    default: return SubTevStage::kZero;
    }
}

// The compare operations: a against b on one channel, on the green-red pair, the blue-green-red triple, or
// per channel (alpha alone in the alpha combiner); passing adds c to d.
bool Compare(u32 op, const s32* a, const s32* b, int c)
{
    const auto packed = [](const s32* v, int n) {
        u32 out = 0;
        for (int i = n - 1; i >= 0; --i)
            out = out << 8 | u32(Byte(v[i]));
        return out;
    };
    const bool equal = (op - kOpCompareFirst) % 2 == 1;
    u32 x = 0, y = 0;
    switch ((op - kOpCompareFirst) / 2) {
    case 0: x = u32(Byte(a[0])), y = u32(Byte(b[0])); break;
    case 1: x = packed(a, 2), y = packed(b, 2); break;
    case 2: x = packed(a, 3), y = packed(b, 3); break;
    default: x = u32(Byte(a[c])), y = u32(Byte(b[c])); break;
    }
    return equal ? x == y : x > y;
}

// One combiner for channel c (colour channels 0..2 share the colour combiner; alpha is 3).
s32 Combine(const u32* op, bool clamp, const s32* a, const s32* b, const s32* cc, const s32* d, int c)
{
    s32 v;
    if (op[0] >= kOpCompareFirst) {
        v = d[c] + (Compare(op[0], a, b, c) ? cc[c] : 0);
    } else {
        const s32 lerp = SubColourLerp(a[c], b[c], u32(cc[c]));
        v = op[0] == kOpSub ? d[c] - lerp : d[c] + lerp;
        v += op[1] == kBiasAddHalf ? 128 : op[1] == kBiasSubHalf ? -128 : 0;
        switch (op[2]) {
        case GX_CS_SCALE_2: v *= 2; break;
        case kScale4: v *= 4; break;
        case kScaleHalf: v = (v + (v >= 0 ? 1 : 0)) / 2; break;
        default: break;
        }
    }
    return clamp ? Byte(v) : Clamp(v, -1024, 1023);
}

// ---- The lane form ------------------------------------------------------------------------------------------

// The group and broadcast a colour input reads, as ColourSource's values.
void ColourGroup(u32 input, u8* group, bool* broadcast)
{
    *broadcast = false;
    switch (input) {
    case 0: case 2: case 4: case 6: *group = u8(input / 2); return;
    case 1: case 3: case 5: case 7: *group = u8(input / 2), *broadcast = true; return;
    case 8: *group = SubTevLaneStage::kTexel; return;
    case 9: *group = SubTevLaneStage::kTexel, *broadcast = true; return;
    case 10: *group = SubTevLaneStage::kRaster; return;
    case 11: *group = SubTevLaneStage::kRaster, *broadcast = true; return;
    case 12: *group = SubTevLaneStage::kOne; return;
    case 13: *group = SubTevLaneStage::kHalf; return;
    case 14: *group = SubTevLaneStage::kKonst; return;
    default: *group = SubTevLaneStage::kZero; return;
    }
}

// The group an alpha input reads, as AlphaSource's values.
u8 AlphaGroup(u32 input)
{
    switch (input) {
    case 0: case 1: case 2: case 3: return u8(input);
    case 4: return SubTevLaneStage::kTexel;
    case 5: return SubTevLaneStage::kRaster;
    case 6: return SubTevLaneStage::kKonst;
    default: return SubTevLaneStage::kZero;
    }
}

// One lane's operation, bias, scale and clamp, as Combine applies them.
void LaneOp(const u32* op, bool clamp, int lane, SubTevLaneStage* l)
{
    l->sign[lane] = op[0] == kOpSub ? -1 : 1;
    l->bias[lane] = s16(op[1] == kBiasAddHalf ? 128 : op[1] == kBiasSubHalf ? -128 : 0);
    l->scale[lane] = s16(op[2] == GX_CS_SCALE_2 ? 2 : op[2] == kScale4 ? 4 : 1);
    l->half[lane] = op[2] == kScaleHalf ? -1 : 0;
    l->low[lane] = s16(clamp ? 0 : -1024), l->high[lane] = s16(clamp ? 255 : 1023);
}

void SetUpLanes(SubTevProgram* p)
{
    SubTevLanes& lanes = p->lanes;
    lanes = SubTevLanes{};
    if (!SUB_RASTER_SSE2)
        return;
    for (int i = 0; i < 16; ++i) {
        // A register set beyond the signed 11-bit range could carry out of a 16-bit lane.
        if (p->registers[i] < -1024 || p->registers[i] > 1023)
            return;
        lanes.registers[i] = s16(p->registers[i]);
    }
    for (u32 s = 0; s < p->stages; ++s) {
        const SubGxTevStageRegs& t = p->r->tev[s];
        const SubTevStage&       st = p->stage[s];
        SubTevLaneStage&         l = lanes.stage[s];
        if (t.colourOp[0] >= kOpCompareFirst || t.alphaOp[0] >= kOpCompareFirst)
            return;
        for (int i = 0; i < 4; ++i) {
            ColourGroup(t.colourIn[i], &l.colourGroup[i], &l.colourBroadcast[i]);
            l.alphaGroup[i] = AlphaGroup(t.alphaIn[i]);
        }
        for (int c = 0; c < 4; ++c) {
            l.rasterIdentity = l.rasterIdentity && st.rasterSource[c] == c && st.rasterOn[c];
            l.texelIdentity = l.texelIdentity && st.texelSource[c] == c;
            l.konst[c] = s16(st.konst[c]);
        }
        for (int c = 0; c < 3; ++c)
            LaneOp(st.colourOp, st.colourClamp, c, &l);
        LaneOp(st.alphaOp, st.alphaClamp, 3, &l);
        for (s16* v : {l.konst, l.sign, l.bias, l.scale, l.half, l.low, l.high})
            for (int c = 0; c < 4; ++c)
                v[c + 4] = v[c];
        l.colourOut = u8(st.colourOp[3] & 3), l.alphaOut = u8(st.alphaOp[3] & 3);
        l.sample = st.map < GX_MAX_TEXMAP ? SubTexSamplerOf(p->maps[st.map]) : SubTexSample;
    }
    lanes.usable = true;
}

// The one-stage form of a program, when it has one (SubTevOneStage).
void SetUpOneStage(SubTevProgram* p)
{
    SubTevLanes& lanes = p->lanes;
    lanes.oneStage = false;
    lanes.one = SubTevOneStage{};
    const SubTevStage&     t = p->stage[0];
    const SubTevLaneStage& l = lanes.stage[0];
    if (!lanes.usable || p->stages != 1 || !l.rasterIdentity || (t.map < GX_MAX_TEXMAP && !p->maps[t.map].lanes))
        return;
    for (int c = 0; c < 4; ++c)
        if (t.texelSource[c] != c)
            return;
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 4; ++c) {
            const u8   group = c < 3 ? l.colourGroup[i] : l.alphaGroup[i];
            const bool broadcast = c < 3 && l.colourBroadcast[i];
            const int  channel = broadcast ? 3 : c;
            SubTevOneStage& one = lanes.one;
            const auto take = [&](SubTevOneStage::Source source) {
                one.mask[i][source][c] = one.mask[i][source][c + 4] = -1;
                one.sources[i] = u8(one.sources[i] | 1u << source);
            };
            s16 fixed = 0;
            switch (group) {
            case SubTevLaneStage::kTexel:
                // A stage that samples no map reads a texel of 0.
                if (t.map < GX_MAX_TEXMAP)
                    take(broadcast ? SubTevOneStage::kTexelAlpha : SubTevOneStage::kTexel);
                break;
            case SubTevLaneStage::kRaster:
                take(broadcast ? SubTevOneStage::kRasterAlpha : SubTevOneStage::kRaster);
                break;
            case SubTevLaneStage::kKonst: fixed = l.konst[channel]; break;
            case SubTevLaneStage::kOne: fixed = 255; break;
            case SubTevLaneStage::kHalf: fixed = 128; break;
            case SubTevLaneStage::kZero: break;
            default: fixed = lanes.registers[4 * group + channel]; break;
            }
            one.fixed[i][c] = one.fixed[i][c + 4] = fixed;
        }
    lanes.oneStage = true;
}

bool IsPassThrough(const SubGxRegisterModel& r)
{
    const SubGxTevStageRegs& t = r.tev[0];
    const u32 identity[4] = {0, 1, 2, 3};
    const auto same = [](const u32* x, const u32* y, int n) {
        for (int i = 0; i < n; ++i)
            if (x[i] != y[i])
                return false;
        return true;
    };
    const u32 colourIn[4] = {15, 15, 15, 10}, alphaIn[4] = {7, 7, 7, 5}, op[4] = {0, 0, 0, 0};
    return r.tevStageCount == 1 && same(t.colourIn, colourIn, 4) && same(t.alphaIn, alphaIn, 4) &&
           same(t.colourOp, op, 3) && same(t.alphaOp, op, 3) && t.channel != kChannelColourZero &&
           t.channel != kChannelColour0 && t.channel != kChannelAlpha0 &&
           same(r.swapTable[t.swapRaster & 3], identity, 4);
}

} // namespace

void SubTevPrepare(const SubGxRegisterModel& r, SubTevProgram* p)
{
    *p = SubTevProgram{};
    p->r = &r;
    p->stages = r.tevStageCount < 1 ? 1 : r.tevStageCount > GX_MAX_TEVSTAGE ? GX_MAX_TEVSTAGE : r.tevStageCount;
    p->passThrough = IsPassThrough(r);
    if (p->passThrough)
        return;
    bool prepared[GX_MAX_TEXMAP] = {};
    for (u32 s = 0; s < p->stages; ++s) {
        const SubGxTevStageRegs& t = r.tev[s];
        if (t.map >= GX_MAX_TEXMAP)
            continue;
        if (t.coordinate < GX_MAX_TEXCOORD)
            p->usesCoord[t.coordinate] = true;
        if (prepared[t.map])
            continue;
        prepared[t.map] = true;
        // A map never loaded is the draw validator's finding already.
        const char* finding = SubTexPrepare(r, t.map, &p->maps[t.map]);
        if (*finding && r.mapLoaded[t.map])
            SubGxFind(finding, "stage " + std::to_string(s) + " samples map " + std::to_string(t.map) +
                                   ", which samples black");
    }
    // After the maps: the stages' lane form samples each map through its format's sampler.
    SubTevSetUpStages(p);
}

void SubTevSetUpStages(SubTevProgram* p)
{
    const SubGxRegisterModel& r = *p->r;
    for (int i = 0; i < 4; ++i) {
        const GXColorS10& c = r.tevColourS10[i];
        p->registers[i * 4 + 0] = c.r, p->registers[i * 4 + 1] = c.g;
        p->registers[i * 4 + 2] = c.b, p->registers[i * 4 + 3] = c.a;
    }
    for (u32 s = 0; s < p->stages; ++s) {
        const SubGxTevStageRegs& t = r.tev[s];
        SubTevStage& st = p->stage[s];
        st = SubTevStage{};
        st.map = t.map, st.coordinate = t.coordinate;
        if (t.map < GX_MAX_TEXMAP)
            for (int c = 0; c < 4; ++c)
                st.texelSource[c] = u8(r.swapTable[t.swapTexture & 3][c] & 3);
        // The channel selection zeroes its raster inputs before the swap table moves them.
        const bool zero = t.channel == kChannelColourZero;
        bool keep[4];
        for (int c = 0; c < 4; ++c)
            keep[c] = !zero && !(t.channel == kChannelColour0 && c == 3) && !(t.channel == kChannelAlpha0 && c < 3);
        for (int c = 0; c < 4; ++c) {
            st.rasterSource[c] = u8(r.swapTable[t.swapRaster & 3][c] & 3);
            st.rasterOn[c] = keep[st.rasterSource[c]];
            st.konst[c] = KonstChannel(r, c < 3 ? t.kColourSel : t.kAlphaSel, c);
        }
        for (int i = 0; i < 4; ++i) {
            for (int c = 0; c < 3; ++c)
                st.colourIn[i][c] = ColourSource(t.colourIn[i], c);
            st.alphaIn[i] = AlphaSource(t.alphaIn[i]);
            st.colourOp[i] = t.colourOp[i], st.alphaOp[i] = t.alphaOp[i];
        }
        st.colourClamp = t.colourClamp != 0, st.alphaClamp = t.alphaClamp != 0;
    }
    SetUpLanes(p);
}

#if SUB_RASTER_SSE2
namespace {

// Whether stage `s` of the lane form multiplies the groups `first` and `second` and does nothing else
// (SubTevProduct), and if so its product form.
bool ProductOf(const SubTevLanes& lanes, u32 s, u8 first, u8 second, SubTevProduct* out)
{
    const SubTevLaneStage& l = lanes.stage[s];
    for (int c = 0; c < 4; ++c) {
        const bool colour = c < 3;
        const u8   a = colour ? l.colourGroup[0] : l.alphaGroup[0], b = colour ? l.colourGroup[1] : l.alphaGroup[1];
        const u8   cc = colour ? l.colourGroup[2] : l.alphaGroup[2], d = colour ? l.colourGroup[3] : l.alphaGroup[3];
        if (a != SubTevLaneStage::kZero || d != SubTevLaneStage::kZero || l.sign[c] != 1 || l.bias[c] != 0 ||
            l.half[c] != 0 || (colour && (l.colourBroadcast[1] || l.colourBroadcast[2])))
            return false;
        if (b == first && cc == second)
            out->firstIsB[c] = -1;
        else if (b == second && cc == first)
            out->firstIsB[c] = 0;
        else
            return false;
        out->scale[c] = l.scale[c];
        out->firstIsB[c + 4] = out->firstIsB[c], out->scale[c + 4] = out->scale[c];
    }
    return true;
}

__m128i OneStage4(const SubTevProgram& p, const __m128i (&raster)[2], const __m128i (*texels)[2])
{
    return SubTevRunOneStage4(p, raster, texels[0]);
}

// The compiled four-pixel form of a program that has one, else null.
SubTevRun4 CompiledRun4(SubTevProgram* p)
{
    SubTevLanes& lanes = p->lanes;
    const SubTevStage& first = p->stage[0];
    // Both start with a texel of decoded texels, unswapped, times the rasterised colour as it is.
    if (!lanes.usable || p->stages > 2 || first.map >= GX_MAX_TEXMAP || !p->maps[first.map].lanes ||
        !lanes.stage[0].rasterIdentity || !lanes.stage[0].texelIdentity ||
        !ProductOf(lanes, 0, SubTevLaneStage::kRaster, SubTevLaneStage::kTexel, &lanes.product[0]))
        return nullptr;
    if (p->stages == 1)
        return lanes.oneStage ? SubTevRunModulate4 : nullptr;
    // The second samples nothing and multiplies the first's result (both its halves in one register) by the
    // konst colour.
    const SubTevLaneStage& l = lanes.stage[0];
    if (!lanes.fourPixels || p->stage[1].map < GX_MAX_TEXMAP || l.colourOut != l.alphaOut ||
        !ProductOf(lanes, 1, l.colourOut, SubTevLaneStage::kKonst, &lanes.product[1]))
        return nullptr;
    return SubTevRunModulateKonst4;
}

} // namespace
#endif

void SubTevSpecialise(SubTevProgram* p)
{
    for (SubTexMap& m : p->maps)
        m.lanes = SubTexDecodedLanes(m, nullptr, &m.kept);
    for (u32 s = 0; s < p->stages; ++s)
        if (p->stage[s].map < GX_MAX_TEXMAP)
            p->lanes.stage[s].sample = SubTexSamplerOf(p->maps[p->stage[s].map]);
    SetUpOneStage(p);
    // Four pixels at once: every stage's sample read from decoded texels at a coordinate set of its own.
    SubTevLanes& lanes = p->lanes;
    lanes.fourPixels = lanes.usable && !lanes.oneStage && p->stages > 1;
    for (u32 s = 0; s < p->stages && lanes.fourPixels; ++s) {
        const SubTevStage& t = p->stage[s];
        lanes.fourPixels = t.map >= GX_MAX_TEXMAP || (t.coordinate < GX_MAX_TEXCOORD && p->usesCoord[t.coordinate] &&
                                                      p->maps[t.map].image && p->maps[t.map].lanes);
    }
#if SUB_RASTER_SSE2
    lanes.run4 = lanes.oneStage ? OneStage4 : lanes.fourPixels ? SubTevRunLanes4 : nullptr;
    if (const SubTevRun4 compiled = CompiledRun4(p))
        lanes.run4 = compiled;
    lanes.wide = !SubRasterWide()                         ? SubTevLanes::Wide::kNone
                 : lanes.run4 == SubTevRunModulate4      ? SubTevLanes::Wide::kModulate
                 : lanes.run4 == SubTevRunModulateKonst4 ? SubTevLanes::Wide::kModulateKonst
                 : lanes.run4 == SubTevRunLanes4         ? SubTevLanes::Wide::kLanes
                                                         : SubTevLanes::Wide::kNone;
#endif
}

namespace {

// Read as each draw is set up, on whichever thread sets it up.
std::atomic<bool> gWide{true};

bool CpuHasWide()
{
#if SUB_RASTER_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

// Each test case starts with the eight-pixel forms on where the CPU has them, as a fresh process does.
void ResetWide() { gWide = true; }
const bool kResetWideAdded = SubAddCaseReset(&ResetWide);

} // namespace

bool SubRasterWideAvailable()
{
    static const bool available = CpuHasWide();
    return available;
}

void SubRasterSetWide(bool on) { gWide = on; }
bool SubRasterWide() { return gWide && SubRasterWideAvailable(); }

void SubTevRun(const SubTevProgram& p, const u8 raster[4], const f32 (*coords)[2], u8 out[4], SubTevMemo* memo)
{
    // The texels first: a stage's sample depends on its coordinate and map alone, not on the stages before.
    u8 texels[GX_MAX_TEVSTAGE][4];
    bool same = memo && memo->valid;
    for (u32 s = 0; s < p.stages; ++s) {
        const SubTevStage& t = p.stage[s];
        if (t.map < GX_MAX_TEXMAP) {
            const f32 zero[2] = {0, 0};
            const f32* st = t.coordinate < GX_MAX_TEXCOORD ? coords[t.coordinate] : zero;
            SubTexSample(p.maps[t.map], st[0], st[1], texels[s], memo ? &memo->fetched[s] : nullptr);
        } else {
            texels[s][0] = texels[s][1] = texels[s][2] = texels[s][3] = 0;
        }
        for (int c = 0; c < 4 && same; ++c)
            same = texels[s][c] == memo->texels[s][c];
    }
    for (int c = 0; c < 4 && same; ++c)
        same = raster[c] == memo->raster[c];
    if (same) {
        for (int c = 0; c < 4; ++c)
            out[c] = memo->out[c];
        return;
    }
    s32 v[SubTevStage::kValues];
    for (int i = 0; i < 16; ++i)
        v[i] = p.registers[i];
    v[SubTevStage::kOne] = 255, v[SubTevStage::kHalf] = 128, v[SubTevStage::kZero] = 0;
    s32 last[4] = {raster[0], raster[1], raster[2], raster[3]};
    for (u32 s = 0; s < p.stages; ++s) {
        const SubTevStage& t = p.stage[s];
        for (int c = 0; c < 4; ++c) {
            v[SubTevStage::kTexel + c] = texels[s][t.texelSource[c]];
            v[SubTevStage::kRaster + c] = t.rasterOn[c] ? s32(raster[t.rasterSource[c]]) : 0;
            v[SubTevStage::kKonst + c] = t.konst[c];
        }
        s32 a[4], b[4], cc[4], d[4];
        for (int c = 0; c < 3; ++c) {
            a[c] = Byte(v[t.colourIn[0][c]]);
            b[c] = Byte(v[t.colourIn[1][c]]);
            cc[c] = Byte(v[t.colourIn[2][c]]);
            d[c] = v[t.colourIn[3][c]];
        }
        a[3] = Byte(v[t.alphaIn[0]]);
        b[3] = Byte(v[t.alphaIn[1]]);
        cc[3] = Byte(v[t.alphaIn[2]]);
        d[3] = v[t.alphaIn[3]];
        // The alpha compare of the per-channel form reads alpha alone; the colour combiner's wide forms
        // read the colour channels.
        for (int c = 0; c < 3; ++c)
            last[c] = Combine(t.colourOp, t.colourClamp, a, b, cc, d, c);
        last[3] = Combine(t.alphaOp, t.alphaClamp, a, b, cc, d, 3);
        const u32 colourOut = t.colourOp[3] & 3, alphaOut = t.alphaOp[3] & 3;
        for (int c = 0; c < 3; ++c)
            v[colourOut * 4 + u32(c)] = last[c];
        v[alphaOut * 4 + 3] = last[3];
    }
    for (int c = 0; c < 4; ++c)
        out[c] = u8(Byte(last[c]));
    if (memo) {
        memo->valid = true;
        for (int c = 0; c < 4; ++c)
            memo->raster[c] = raster[c], memo->out[c] = out[c];
        for (u32 s = 0; s < p.stages; ++s)
            for (int c = 0; c < 4; ++c)
                memo->texels[s][c] = texels[s][c];
    }
}

#if SUB_RASTER_SSE2
namespace {

inline __m128i LoadLanes(const s16* v) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(v)); }

inline __m128i LanesOf(const u8* v)
{
    return _mm_setr_epi16(s16(v[0]), s16(v[1]), s16(v[2]), s16(v[3]), 0, 0, 0, 0);
}

// The stage's per-lane constants: `kPairs` false, the four lanes of one pixel; true, the same for two pixels.
template <bool kPairs> inline __m128i StageLanes(const s16* v)
{
    return kPairs ? _mm_loadu_si128(reinterpret_cast<const __m128i*>(v)) : LoadLanes(v);
}

// One stage's combiners on its inputs a, b, c and d, as Combine works each lane (of one pixel, or of two side
// by side).
template <bool kPairs = false> inline __m128i Combine4(__m128i (&in)[4], const SubTevLaneStage& l)
{
    const __m128i byteHigh = _mm_set1_epi16(255);
    // a, b and c read as bytes; d keeps the register's range.
    for (int i = 0; i < 3; ++i)
        in[i] = _mm_min_epi16(_mm_max_epi16(in[i], _mm_setzero_si128()), byteHigh);
    // SubColourLerp: each sum stays below 65536, so the 16-bit lanes hold it taken as unsigned.
    const __m128i w = _mm_add_epi16(in[2], _mm_srli_epi16(in[2], 7));
    const __m128i sum = _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(in[0], _mm_sub_epi16(_mm_set1_epi16(256), w)),
                                                    _mm_mullo_epi16(in[1], w)),
                                      _mm_set1_epi16(128));
    const __m128i lerp = _mm_srli_epi16(sum, 8);
    __m128i value = _mm_add_epi16(in[3], _mm_mullo_epi16(lerp, StageLanes<kPairs>(l.sign)));
    value = _mm_mullo_epi16(_mm_add_epi16(value, StageLanes<kPairs>(l.bias)), StageLanes<kPairs>(l.scale));
    // Halving rounds toward zero after adding 1 to a value at or above 0: (v + 1) >> 1 either way.
    const __m128i halved = _mm_srai_epi16(_mm_add_epi16(value, _mm_set1_epi16(1)), 1);
    const __m128i half = StageLanes<kPairs>(l.half);
    value = _mm_or_si128(_mm_and_si128(half, halved), _mm_andnot_si128(half, value));
    return _mm_min_epi16(_mm_max_epi16(value, StageLanes<kPairs>(l.low)), StageLanes<kPairs>(l.high));
}

} // namespace

void SubTevRunLanes(const SubTevProgram& p, const u8 raster[4], const f32 (*coords)[2], u8 out[4],
                    SubTexCache* caches)
{
    const SubTevLanes& lanes = p.lanes;
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, 0, 0, 0, 0);
    const __m128i alphaLane = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, 0);
    const __m128i byteHigh = _mm_set1_epi16(255);
    __m128i v[SubTevLaneStage::kGroups];
    for (int g = 0; g < 4; ++g)
        v[g] = LoadLanes(lanes.registers + 4 * g);
    v[SubTevLaneStage::kOne] = byteHigh;
    v[SubTevLaneStage::kHalf] = _mm_set1_epi16(128);
    v[SubTevLaneStage::kZero] = _mm_setzero_si128();
    const __m128i rasterLanes = LanesOf(raster);
    __m128i last = rasterLanes;
    for (u32 s = 0; s < p.stages; ++s) {
        const SubTevStage&     t = p.stage[s];
        const SubTevLaneStage& l = lanes.stage[s];
        u8 texel[4] = {0, 0, 0, 0};
        if (t.map < GX_MAX_TEXMAP) {
            const f32  zero[2] = {0, 0};
            const f32* st = t.coordinate < GX_MAX_TEXCOORD ? coords[t.coordinate] : zero;
            u8         sampled[4];
            l.sample(p.maps[t.map], st[0], st[1], sampled, &caches[s]);
            for (int c = 0; c < 4; ++c)
                texel[c] = sampled[t.texelSource[c]];
        }
        v[SubTevLaneStage::kTexel] = LanesOf(texel);
        if (l.rasterIdentity) {
            v[SubTevLaneStage::kRaster] = rasterLanes;
        } else {
            u8 swapped[4];
            for (int c = 0; c < 4; ++c)
                swapped[c] = t.rasterOn[c] ? raster[t.rasterSource[c]] : 0;
            v[SubTevLaneStage::kRaster] = LanesOf(swapped);
        }
        v[SubTevLaneStage::kKonst] = LoadLanes(l.konst);
        __m128i in[4];
        for (int i = 0; i < 4; ++i) {
            __m128i colour = v[l.colourGroup[i]];
            if (l.colourBroadcast[i])
                colour = _mm_shufflelo_epi16(colour, 0xFF);
            in[i] = _mm_or_si128(_mm_and_si128(colour, colourLanes), _mm_and_si128(v[l.alphaGroup[i]], alphaLane));
        }
        last = Combine4(in, l);
        v[l.colourOut] = _mm_or_si128(_mm_and_si128(v[l.colourOut], alphaLane), _mm_and_si128(last, colourLanes));
        v[l.alphaOut] = _mm_or_si128(_mm_and_si128(v[l.alphaOut], colourLanes), _mm_and_si128(last, alphaLane));
    }
    const __m128i bytes = _mm_packus_epi16(last, last);
    const u32     word = u32(_mm_cvtsi128_si32(bytes));
    for (int c = 0; c < 4; ++c)
        out[c] = u8(word >> (8 * c));
}

namespace {

// A sample's lanes moved by the stage's texel swap (texel input c reads the sample's channel source[c]).
inline u64 SwappedTexel(u64 sampled, const u8* source)
{
    u64 out = 0;
    for (int c = 0; c < 4; ++c)
        out |= (sampled >> (16 * source[c]) & 0xFFFF) << (16 * c);
    return out;
}

// The rasterised colour a stage reads for one pixel, as four 16-bit lanes: swapped, its channels off zeroed.
inline u64 StageRaster(const SubTevStage& t, const u8 raster[4])
{
    u64 out = 0;
    for (int c = 0; c < 4; ++c)
        out |= u64(t.rasterOn[c] ? raster[t.rasterSource[c]] : 0) << (16 * c);
    return out;
}

inline __m128i PairOf(u64 first, u64 second) { return _mm_set_epi64x(s64(second), s64(first)); }

} // namespace

namespace {

// The rasterised colour lanes of two pixels side by side as a stage reads them: swapped, its channels off zeroed.
inline __m128i StageRasterPair(const SubTevStage& t, __m128i pair)
{
    alignas(16) s16 lanes[8];
    _mm_store_si128(reinterpret_cast<__m128i*>(lanes), pair);
    u8 first[4], second[4];
    for (int c = 0; c < 4; ++c)
        first[c] = u8(lanes[c]), second[c] = u8(lanes[4 + c]);
    return PairOf(StageRaster(t, first), StageRaster(t, second));
}

// SwappedTexel of both pixels of a pair.
inline __m128i SwappedTexelPair(__m128i pair, const u8* source)
{
    alignas(16) u64 sampled[2];
    _mm_store_si128(reinterpret_cast<__m128i*>(sampled), pair);
    return PairOf(SwappedTexel(sampled[0], source), SwappedTexel(sampled[1], source));
}

// Each pixel's alpha lane in all four of its lanes, for both pixels of a pair.
inline __m128i AlphaOfPair(__m128i pair) { return _mm_shufflehi_epi16(_mm_shufflelo_epi16(pair, 0xFF), 0xFF); }

// Two pairs of results as four EFB words: each clamped to 0..255, red and blue changed round, packed to bytes.
inline __m128i WordsOf(__m128i first, __m128i second)
{
    constexpr int kBlueGreenRedAlpha = 2 | 1 << 2 | 0 << 4 | 3 << 6;
    const auto swapped = [](__m128i v) {
        return _mm_shufflehi_epi16(_mm_shufflelo_epi16(v, kBlueGreenRedAlpha), kBlueGreenRedAlpha);
    };
    return _mm_packus_epi16(swapped(first), swapped(second));
}

} // namespace

__m128i SubTevRunLanes4(const SubTevProgram& p, const __m128i (&raster)[2], const __m128i (*texels)[2])
{
    const SubTevLanes& lanes = p.lanes;
    // SubTevRunLanes's steps, on pixels 0 and 1 in one register and 2 and 3 in another.
    const __m128i colourLanes = _mm_setr_epi16(-1, -1, -1, 0, -1, -1, -1, 0);
    const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, -1, 0, 0, 0, -1);
    __m128i v[2][SubTevLaneStage::kGroups];
    __m128i last[2];
    for (int k = 0; k < 2; ++k) {
        for (int g = 0; g < 4; ++g) {
            const __m128i one = LoadLanes(lanes.registers + 4 * g);
            v[k][g] = _mm_unpacklo_epi64(one, one);
        }
        v[k][SubTevLaneStage::kOne] = _mm_set1_epi16(255);
        v[k][SubTevLaneStage::kHalf] = _mm_set1_epi16(128);
        v[k][SubTevLaneStage::kZero] = _mm_setzero_si128();
        last[k] = raster[k];
    }
    for (u32 s = 0; s < p.stages; ++s) {
        const SubTevStage&     t = p.stage[s];
        const SubTevLaneStage& l = lanes.stage[s];
        const __m128i          konst = StageLanes<true>(l.konst);
        for (int k = 0; k < 2; ++k) {
            __m128i (&g)[SubTevLaneStage::kGroups] = v[k];
            g[SubTevLaneStage::kTexel] = t.map >= GX_MAX_TEXMAP ? _mm_setzero_si128()
                                         : l.texelIdentity      ? texels[s][k]
                                                                : SwappedTexelPair(texels[s][k], t.texelSource);
            g[SubTevLaneStage::kRaster] = l.rasterIdentity ? raster[k] : StageRasterPair(t, raster[k]);
            g[SubTevLaneStage::kKonst] = konst;
            __m128i in[4];
            for (int i = 0; i < 4; ++i) {
                __m128i colour = g[l.colourGroup[i]];
                if (l.colourBroadcast[i])
                    colour = AlphaOfPair(colour);
                in[i] = _mm_or_si128(_mm_and_si128(colour, colourLanes), _mm_and_si128(g[l.alphaGroup[i]], alphaLanes));
            }
            last[k] = Combine4<true>(in, l);
            // Both combiners to one register (most stages) replace all of it: no store read back to merge.
            if (l.colourOut == l.alphaOut) {
                g[l.colourOut] = last[k];
                continue;
            }
            g[l.colourOut] = _mm_or_si128(_mm_and_si128(g[l.colourOut], alphaLanes), _mm_and_si128(last[k], colourLanes));
            g[l.alphaOut] = _mm_or_si128(_mm_and_si128(g[l.alphaOut], colourLanes), _mm_and_si128(last[k], alphaLanes));
        }
    }
    return WordsOf(last[0], last[1]);
}

#if SUB_RASTER_AVX2
namespace {

// Combine4<true> on both halves.
SUB_AVX2 inline __m256i Combine8(__m256i (&in)[4], const SubTevLaneStage& l)
{
    const __m256i byteHigh = _mm256_set1_epi16(255);
    for (int i = 0; i < 3; ++i)
        in[i] = _mm256_min_epi16(_mm256_max_epi16(in[i], _mm256_setzero_si256()), byteHigh);
    const __m256i w = _mm256_add_epi16(in[2], _mm256_srli_epi16(in[2], 7));
    const __m256i sum = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_mullo_epi16(in[0], _mm256_sub_epi16(_mm256_set1_epi16(256), w)), _mm256_mullo_epi16(in[1], w)),
        _mm256_set1_epi16(128));
    const __m256i lerp = _mm256_srli_epi16(sum, 8);
    __m256i value = _mm256_add_epi16(in[3], _mm256_mullo_epi16(lerp, SubTevStageQuads(l.sign)));
    value = _mm256_mullo_epi16(_mm256_add_epi16(value, SubTevStageQuads(l.bias)), SubTevStageQuads(l.scale));
    const __m256i halved = _mm256_srai_epi16(_mm256_add_epi16(value, _mm256_set1_epi16(1)), 1);
    const __m256i half = SubTevStageQuads(l.half);
    value = _mm256_or_si256(_mm256_and_si256(half, halved), _mm256_andnot_si256(half, value));
    return _mm256_min_epi16(_mm256_max_epi16(value, SubTevStageQuads(l.low)), SubTevStageQuads(l.high));
}

SUB_AVX2 inline __m256i AlphaOfQuad(__m256i v) { return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(v, 0xFF), 0xFF); }

} // namespace

void SubTevRunLanes8(const SubTevProgram& p, const __m256i (&raster)[2], const __m256i (*texels)[2], __m256i& words)
{
    const SubTevLanes& lanes = p.lanes;
    // SubTevRunLanes4's steps, each register holding the pairs of both halves.
    const __m256i colourLanes = _mm256_set1_epi64x(0x0000FFFFFFFFFFFFll);
    const __m256i alphaLanes = _mm256_set1_epi64x(s64(0xFFFF000000000000ull));
    __m256i v[2][SubTevLaneStage::kGroups];
    __m256i last[2];
    for (int k = 0; k < 2; ++k) {
        for (int g = 0; g < 4; ++g) {
            u64 one;
            std::memcpy(&one, lanes.registers + 4 * g, sizeof one);
            v[k][g] = _mm256_set1_epi64x(s64(one));
        }
        v[k][SubTevLaneStage::kOne] = _mm256_set1_epi16(255);
        v[k][SubTevLaneStage::kHalf] = _mm256_set1_epi16(128);
        v[k][SubTevLaneStage::kZero] = _mm256_setzero_si256();
        last[k] = raster[k];
    }
    for (u32 s = 0; s < p.stages; ++s) {
        const SubTevStage&     t = p.stage[s];
        const SubTevLaneStage& l = lanes.stage[s];
        const __m256i          konst = SubTevStageQuads(l.konst);
        for (int k = 0; k < 2; ++k) {
            __m256i (&g)[SubTevLaneStage::kGroups] = v[k];
            const __m256i colour = raster[k];
            if (t.map >= GX_MAX_TEXMAP)
                g[SubTevLaneStage::kTexel] = _mm256_setzero_si256();
            else if (l.texelIdentity)
                g[SubTevLaneStage::kTexel] = texels[s][k];
            else
                g[SubTevLaneStage::kTexel] = SubHalves(SwappedTexelPair(_mm256_castsi256_si128(texels[s][k]), t.texelSource),
                                                    SwappedTexelPair(_mm256_extracti128_si256(texels[s][k], 1), t.texelSource));
            g[SubTevLaneStage::kRaster] = l.rasterIdentity ? colour
                                                           : SubHalves(StageRasterPair(t, _mm256_castsi256_si128(colour)),
                                                                    StageRasterPair(t, _mm256_extracti128_si256(colour, 1)));
            g[SubTevLaneStage::kKonst] = konst;
            __m256i in[4];
            for (int i = 0; i < 4; ++i) {
                __m256i c = g[l.colourGroup[i]];
                if (l.colourBroadcast[i])
                    c = AlphaOfQuad(c);
                in[i] = _mm256_or_si256(_mm256_and_si256(c, colourLanes), _mm256_and_si256(g[l.alphaGroup[i]], alphaLanes));
            }
            last[k] = Combine8(in, l);
            if (l.colourOut == l.alphaOut) {
                g[l.colourOut] = last[k];
                continue;
            }
            g[l.colourOut] =
                _mm256_or_si256(_mm256_and_si256(g[l.colourOut], alphaLanes), _mm256_and_si256(last[k], colourLanes));
            g[l.alphaOut] =
                _mm256_or_si256(_mm256_and_si256(g[l.alphaOut], colourLanes), _mm256_and_si256(last[k], alphaLanes));
        }
    }
    words = SubTevWords8(last[0], last[1]);
}
#endif

namespace {

// SubTevRunOneStage's last steps for one pixel (kPairs false, the low four lanes) or two (true): each input
// gathered from the sources it reads (the texel, its alpha, the rasterised colour, its alpha) over the lanes
// the draw fixes, then the stage's combiners.
template <bool kPairs> inline __m128i OneStageLanes(const SubTevProgram& p, __m128i texel, __m128i colour)
{
    const SubTevOneStage& one = p.lanes.one;
    const __m128i sources[SubTevOneStage::kSources] = {texel, AlphaOfPair(texel), colour, AlphaOfPair(colour)};
    __m128i in[4];
    for (int i = 0; i < 4; ++i) {
        __m128i value = StageLanes<kPairs>(one.fixed[i]);
        for (int k = 0; k < SubTevOneStage::kSources; ++k)
            if (one.sources[i] & 1u << k)
                value = _mm_or_si128(value, _mm_and_si128(sources[k], StageLanes<kPairs>(one.mask[i][k])));
        in[i] = value;
    }
    return Combine4<kPairs>(in, p.lanes.stage[0]);
}

void OneStageSampled(const SubTevProgram& p, const u8 raster[4], u64 sampled, u8 out[4])
{
    const __m128i last = OneStageLanes<false>(p, _mm_cvtsi64_si128(s64(sampled)), LanesOf(raster));
    const u32     word = u32(_mm_cvtsi128_si32(_mm_packus_epi16(last, last)));
    for (int c = 0; c < 4; ++c)
        out[c] = u8(word >> (8 * c));
}

} // namespace

namespace {

// b (c + c / 128) / 256, rounded: SubColourLerp of 0 and b by the factor c, for b and c of 0..255 (each sum
// below 65536, so the 16-bit lanes hold it taken as unsigned).
inline __m128i Times(__m128i b, __m128i c)
{
    const __m128i w = _mm_add_epi16(c, _mm_srli_epi16(c, 7));
    return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(b, w), _mm_set1_epi16(128)), 8);
}

// A product stage on two pixels' lanes (SubTevProduct): each lane's b and c taken from the two operands, their
// product scaled. At most 1020, never below 0: the stage's clamp, if any, is left to the reader.
inline __m128i Product(const SubTevProduct& f, __m128i first, __m128i second)
{
    const __m128i firstIsB = StageLanes<true>(f.firstIsB);
    const __m128i b = _mm_or_si128(_mm_and_si128(firstIsB, first), _mm_andnot_si128(firstIsB, second));
    const __m128i c = _mm_xor_si128(_mm_xor_si128(first, second), b);   // the operand b is not
    return _mm_mullo_epi16(Times(b, c), StageLanes<true>(f.scale));
}

} // namespace

// The last stage's result is clamped to 0..255 as it is packed (SubTevRun's final clamp, whatever the stage's).
__m128i SubTevRunModulate4(const SubTevProgram& p, const __m128i (&raster)[2], const __m128i (*texels)[2])
{
    const SubTevProduct& f = p.lanes.product[0];
    return WordsOf(Product(f, raster[0], texels[0][0]), Product(f, raster[1], texels[0][1]));
}

// The first stage's result as the second reads it, an input of 0..255 whatever the first stage's clamp.
__m128i SubTevRunModulateKonst4(const SubTevProgram& p, const __m128i (&raster)[2], const __m128i (*texels)[2])
{
    const SubTevProduct &first = p.lanes.product[0], &second = p.lanes.product[1];
    const __m128i        konst = StageLanes<true>(p.lanes.stage[1].konst), byteHigh = _mm_set1_epi16(255);
    __m128i              out[2];
    for (int k = 0; k < 2; ++k)
        out[k] = Product(second, _mm_min_epi16(Product(first, raster[k], texels[0][k]), byteHigh), konst);
    return WordsOf(out[0], out[1]);
}

__m128i SubTevRunOneStage4(const SubTevProgram& p, const __m128i (&raster)[2], const __m128i (&texels)[2])
{
    return WordsOf(OneStageLanes<true>(p, texels[0], raster[0]), OneStageLanes<true>(p, texels[1], raster[1]));
}

void SubTevRunOneStage(const SubTevProgram& p, const u8 raster[4], const f32 (*coords)[2], u8 out[4])
{
    const SubTevStage& t = p.stage[0];
    u64                texel = 0;
    if (t.map < GX_MAX_TEXMAP) {
        const f32  zero[2] = {0, 0};
        const f32* st = t.coordinate < GX_MAX_TEXCOORD ? coords[t.coordinate] : zero;
        texel = SubTexSampleLanes(p.maps[t.map], st[0], st[1]);
    }
    OneStageSampled(p, raster, texel, out);
}
#else
void SubTevRunLanes(const SubTevProgram& p, const u8 raster[4], const f32 (*coords)[2], u8 out[4], SubTexCache*)
{
    SubTevRun(p, raster, coords, out);
}

void SubTevRunOneStage(const SubTevProgram& p, const u8 raster[4], const f32 (*coords)[2], u8 out[4])
{
    SubTevRun(p, raster, coords, out);
}
#endif
