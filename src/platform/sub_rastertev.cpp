// The texture environment of the pixel pipeline: up to sixteen stages, each with its order (coordinate,
// map, colour channel), colour and alpha combiners d +/- ((1 - c) a + c b) with bias, scale and clamp (or the
// signed 11-bit range), outputs to the previous register or registers 0 to 2, konst colours and swap tables.
//
// The inputs a, b and c are 8-bit (a register beyond 0..255 is clamped into it when read as one of them);
// d and the registers keep the signed range -1024..1023. The pixel takes the last stage's result, clamped
// to 0..255.
#include "sub_rastertev.h"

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
    SubTevSetUpStages(p);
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
}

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
