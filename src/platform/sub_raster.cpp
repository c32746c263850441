// The pixel pipeline's front half: its switches (sdk_raster.h), vertex fetch from the stream and the arrays,
// transform through matrix memory and the projection, lighting of colour channel 0, and primitive assembly
// into triangles, lines and points for sub_rasterpixel.cpp.
#include "sdk_raster.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "sub_drawskip.h"
#include "sub_internal.h"
#include "sub_raster.h"
#include "sub_rasterthreads.h"

namespace {
std::atomic<bool> gRasterOn{false};
std::atomic<bool> gQuantise{false};
std::atomic<bool> gSpecialised{true};
std::atomic<bool> gSkipUnchanged{true};
std::atomic<u64>  gSkippedDraws{0};

void ResetRasterSwitches()
{
    gRasterOn = false;
    gQuantise = false;
    gSpecialised = true;
    gSkipUnchanged = true;
    gSkippedDraws = 0;
}

// Colour component types of GXSetVtxAttrFmt for colour attributes.
constexpr u32 kColourRgb565 = 0, kColourRgb8 = 1, kColourRgbx8 = 2, kColourRgba4 = 3, kColourRgba6 = 4;

// One vertex as fetched: the attributes the lighting and transform read.
struct Fetched {
    u32 matrix = 0;
    f32 position[3] = {0, 0, 0};
    f32 normal[3] = {0, 0, 1};
    f32 colour[4] = {255, 255, 255, 255};
    f32 texCoord[GX_MAX_TEXCOORD][2] = {};
    bool hasNormal = false, hasColour = false;
};

template <typename T> T Load(const u8* p)
{
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Reads `n` numeric components of type `type` (host order) at `p` into `out`, as raw values.
bool ReadNumbers(const u8* p, u32 type, u32 n, f32* out)
{
    for (u32 i = 0; i < n; ++i) {
        switch (type) {
        case GX_U8:  out[i] = f32(p[i]); break;
        case GX_S8:  out[i] = f32(s8(p[i])); break;
        case GX_U16: out[i] = f32(Load<u16>(p + 2 * i)); break;
        case GX_S16: out[i] = f32(Load<s16>(p + 2 * i)); break;
        case GX_F32: out[i] = Load<f32>(p + 4 * i); break;
        default: return false;
        }
    }
    return true;
}

// Reads a colour of component type `type` at `p` as four channels 0..255.
void ReadColour(const u8* p, u32 type, f32* out)
{
    auto expand = [](u32 v, int bits) { return f32((v << (8 - bits)) | (v >> (2 * bits - 8 > 0 ? 2 * bits - 8 : 0))); };
    switch (type) {
    case kColourRgb565: {
        const u16 v = Load<u16>(p);
        out[0] = expand(v >> 11, 5), out[1] = expand(v >> 5 & 0x3F, 6), out[2] = expand(v & 0x1F, 5), out[3] = 255;
        break;
    }
    case kColourRgb8: case kColourRgbx8:
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255;
        break;
    case kColourRgba4: {
        const u16 v = Load<u16>(p);
        for (int c = 0; c < 4; ++c)
            out[c] = f32(((v >> (12 - 4 * c)) & 0xF) * 17);
        break;
    }
    case kColourRgba6: {
        const u32 v = u32(p[0]) << 16 | u32(p[1]) << 8 | p[2];
        for (int c = 0; c < 4; ++c)
            out[c] = expand((v >> (18 - 6 * c)) & 0x3F, 6);
        break;
    }
    default:
        out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = p[3];
        break;
    }
}

// How a draw reads one attribute: its component count and type, and the scale its values take, found once a
// draw from the attribute's format.
struct AttrPlan {
    const SubRasterAttrFormat* format = nullptr;
    u32  count = 0;
    bool isColour = false, isTex = false;
    // Integer positions and texture coordinates carry the format's fraction bits, integer normals fixed ones
    // (6 for bytes, 14 for 16-bit words); normals are taken as directions. The scale is an exact power of two
    // (times it, a value is what ldexp makes of it), or none; a fraction too deep for a normal float's power
    // of two takes ldexp itself.
    bool scaled = false, byLdexp = false;
    f32  scale = 1.0f;
    int  exponent = 0;
};

// 2^-n for 0 <= n <= 126, a normal float.
f32 PowerOfTwoBelowOne(int n)
{
    const u32 bits = u32(127 - n) << 23;
    f32 v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

AttrPlan PlanOf(u32 attribute, const SubRasterAttrFormat& f)
{
    AttrPlan plan;
    plan.format = &f;
    plan.isColour = attribute == GX_VA_CLR0 || attribute == GX_VA_CLR1;
    plan.isTex = attribute >= GX_VA_TEX0 && attribute < GX_VA_TEX0 + GX_MAX_TEXCOORD;
    plan.count = attribute == GX_VA_POS ? (f.count == 0 ? 2 : 3)
                 : plan.isColour        ? 4
                 : plan.isTex           ? (f.count == GX_TEX_ST ? 2 : 1)
                                        : 3;
    int exponent = 0;
    if ((attribute == GX_VA_POS || plan.isTex) && f.type != GX_F32 && f.fraction)
        exponent = int(f.fraction);
    else if (attribute == GX_VA_NRM && (f.type == GX_S8 || f.type == GX_S16))
        exponent = f.type == GX_S8 ? 6 : 14;
    plan.scaled = exponent != 0;
    plan.byLdexp = exponent > 126;
    plan.exponent = -exponent;
    if (plan.scaled && !plan.byLdexp)
        plan.scale = PowerOfTwoBelowOne(exponent);
    return plan;
}

// The plans of a draw's attributes, each found when a vertex first sends it.
struct AttrPlans {
    explicit AttrPlans(const SubRasterSource& from) : source(from) {}

    const SubRasterSource& source;
    u32                    known = 0;   // a bit an attribute
    AttrPlan               plan[GX_VA_COUNT];

    const AttrPlan& Of(u32 attribute)
    {
        if (!(known & (1u << attribute))) {
            known |= 1u << attribute;
            plan[attribute] = PlanOf(attribute, source.format[attribute]);
        }
        return plan[attribute];
    }
};
static_assert(GX_VA_COUNT <= 32, "a plan's bit an attribute");

// Fetches one vertex; false when an indexed attribute lies outside its known array or has none.
bool FetchVertex(const std::vector<SubGxAttributeWrite>& writes, AttrPlans& plans, u32 currentMtx, Fetched* out)
{
    out->matrix = currentMtx;
    for (const SubGxAttributeWrite& w : writes) {
        if (w.attribute >= GX_VA_COUNT)
            return false;
        const AttrPlan& plan = plans.Of(w.attribute);
        const SubRasterAttrFormat& f = *plan.format;
        f32 v[4] = {0, 0, 0, 0};
        if (w.kind == GX_DIRECT) {
            std::memcpy(v, w.values, sizeof v);
        } else {
            const SubRasterArray& a = plans.source.arrays[w.attribute];
            if (!a.base || (a.elements && w.index >= a.elements))
                return false;
            const u8* p = static_cast<const u8*>(a.base) + size_t(w.index) * a.stride;
            if (plan.isColour)
                ReadColour(p, f.type, v);
            else if (w.attribute != GX_VA_PNMTXIDX && !ReadNumbers(p, f.type, plan.count, v))
                return false;
        }
        if (plan.scaled)
            for (u32 i = 0; i < 3; ++i)
                v[i] = plan.byLdexp ? std::ldexp(v[i], plan.exponent) : v[i] * plan.scale;
        if (plan.isTex) {
            std::memcpy(out->texCoord[w.attribute - GX_VA_TEX0], v, 2 * sizeof(f32));
            continue;
        }
        switch (w.attribute) {
        case GX_VA_PNMTXIDX: out->matrix = u32(v[0]); break;
        case GX_VA_POS: std::memcpy(out->position, v, 3 * sizeof(f32)); break;
        case GX_VA_NRM: std::memcpy(out->normal, v, 3 * sizeof(f32)); out->hasNormal = true; break;
        case GX_VA_CLR0: std::memcpy(out->colour, v, 4 * sizeof(f32)); out->hasColour = true; break;
        default: break;
        }
    }
    return true;
}

f32 Dot3(const f32* a, const f32* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

void NormaliseVector(f32* v)
{
    const f32 length = std::sqrt(Dot3(v, v));
    if (length > 0.0f)
        for (int i = 0; i < 3; ++i)
            v[i] /= length;
}

// What the lighting reads of the registers that stays the same over a draw, worked out once a draw: each light's
// colour as a fraction (0..1 a component), and colour channel 0's material and ambient registers (the ambient
// as a fraction).
struct LightTerms {
    bool any = false;   // COLOR0 or ALPHA0 is lit
    f32  colour[GX_MAX_LIGHT][4] = {};
    f32  material[4] = {}, ambient[4] = {};
};

LightTerms LightTermsOf(const SubGxRegisterModel& r)
{
    LightTerms t;
    t.any = r.channels[0].enable || r.channels[2].enable;
    const GXColor& mr = r.material[0];
    const GXColor& ar = r.ambient[0];
    const u8       matReg[4] = {mr.r, mr.g, mr.b, mr.a};
    const u8       ambReg[4] = {ar.r, ar.g, ar.b, ar.a};
    for (int c = 0; c < 4; ++c)
        t.material[c] = f32(matReg[c]), t.ambient[c] = f32(ambReg[c]) / 255.0f;
    if (!t.any)
        return t;
    const u32 lit = (r.channels[0].enable ? r.channels[0].lightMask : 0) | (r.channels[2].enable ? r.channels[2].lightMask : 0);
    for (u32 l = 0; l < GX_MAX_LIGHT; ++l) {
        if (!(lit & (1u << l)))
            continue;
        const GXColor& lc = r.lights[l].colour;
        const u8       colour[4] = {lc.r, lc.g, lc.b, lc.a};
        for (int c = 0; c < 4; ++c)
            t.colour[l][c] = f32(colour[c]) / 255.0f;
    }
    return t;
}

// The light sums of one channel at a view-space point with a view-space unit normal (0..1 a component): of
// `components` components from `first` (colour channels 0..2, alpha 3), into sum[0..components - 1]. A light's
// direction, diffuse term and attenuation are worked out once for the components that share the channel's
// registers; each component's sum takes them in the same order as if it were worked out alone.
void LightSums(const SubGxRegisterModel& r, const LightTerms& terms, const SubGxChannelRegs& ch, const f32* pos,
               const f32* normal, int first, int components, f32* sum)
{
    for (int c = 0; c < components; ++c)
        sum[c] = 0.0f;
    for (u32 l = 0; l < GX_MAX_LIGHT; ++l) {
        if (!(ch.lightMask & (1u << l)))
            continue;
        const GXLightObj& light = r.lights[l];
        f32 toLight[3] = {light.pos[0] - pos[0], light.pos[1] - pos[1], light.pos[2] - pos[2]};
        const f32 distance = std::sqrt(Dot3(toLight, toLight));
        NormaliseVector(toLight);
        f32 diffuse = 1.0f;
        if (ch.diffuseFn == GX_DF_SIGN)
            diffuse = Dot3(normal, toLight);
        else if (ch.diffuseFn == GX_DF_CLAMP)
            diffuse = SubAtLeastZero(Dot3(normal, toLight));
        f32 attenuation = 1.0f;
        if (ch.attenuationFn == GX_AF_SPOT) {
            const f32 cosine = -Dot3(toLight, light.dir);
            const f32 angular = SubAtLeastZero(light.a[0] + light.a[1] * cosine + light.a[2] * cosine * cosine);
            const f32 dist = light.k[0] + light.k[1] * distance + light.k[2] * distance * distance;
            attenuation = dist > 0.0f ? angular / dist : 0.0f;
        }
        for (int c = 0; c < components; ++c)
            sum[c] += terms.colour[l][first + c] * diffuse * attenuation;
    }
}

// Colour channel 0 (COLOR0 for red, green, blue; ALPHA0 for alpha) of one vertex, 0..255 a channel.
void LightVertex(const SubGxRegisterModel& r, const LightTerms& terms, const Fetched& v, const f32* viewPos,
                 const f32* viewNormal, f32* out)
{
    f32 sums[4] = {};
    if (r.channels[0].enable)
        LightSums(r, terms, r.channels[0], viewPos, viewNormal, 0, 3, sums);
    if (r.channels[2].enable)
        LightSums(r, terms, r.channels[2], viewPos, viewNormal, 3, 1, sums + 3);
    for (int c = 0; c < 4; ++c) {
        const SubGxChannelRegs& ch = r.channels[c < 3 ? 0 : 2];
        const f32 material = ch.materialSource == GX_SRC_VTX ? v.colour[c] : terms.material[c];
        if (!ch.enable) {
            out[c] = material;
            continue;
        }
        const f32 ambient = ch.ambientSource == GX_SRC_VTX ? v.colour[c] / 255.0f : terms.ambient[c];
        const f32 sum = SubAtMostOne(SubAtLeastZero(ambient + sums[c]));
        out[c] = material * sum;
    }
}

// A matrix of matrix memory by id: a texture matrix (or the identity 60), or a position matrix.
const GXMtx34* TexGenMatrix(const SubGxRegisterModel& r, u32 id)
{
    if (id < 30)
        return &r.posMtx[id];
    if (id <= GX_IDENTITY)
        return &r.texMtx[id];
    return nullptr;
}

void Apply(const GXMtx34& m, const f32* in, f32* out, int rows)
{
    for (int i = 0; i < rows; ++i)
        out[i] = m[i][0] * in[0] + m[i][1] * in[1] + m[i][2] * in[2] + m[i][3] * in[3];
}

// Texture coordinate generation: each generator takes its source (position, normal or a coordinate set)
// through its matrix (2 x 4: s, t and q = 1; 3 x 4: s, t, q), normalises the result if asked, then takes it
// through its post matrix. The pixel divides s and t by q.
void GenerateTexCoords(const SubGxRegisterModel& r, const Fetched& v, SubRasterVertex* out)
{
    const u32 count = r.texGenCount < GX_MAX_TEXCOORD ? r.texGenCount : GX_MAX_TEXCOORD;
    for (u32 i = 0; i < count; ++i) {
        const SubGxTexGenRegs& g = r.texGens[i];
        f32 in[4] = {0, 0, 1, 1};
        if (g.source == GX_TG_POS)
            in[0] = v.position[0], in[1] = v.position[1], in[2] = v.position[2];
        else if (g.source == GX_TG_NRM)
            in[0] = v.normal[0], in[1] = v.normal[1], in[2] = v.normal[2];
        else if (g.source >= GX_TG_TEX0 && g.source < GX_TG_TEX0 + GX_MAX_TEXCOORD)
            in[0] = v.texCoord[g.source - GX_TG_TEX0][0], in[1] = v.texCoord[g.source - GX_TG_TEX0][1];
        f32 stq[4] = {in[0], in[1], 1, 1};
        const GXMtx34* m = TexGenMatrix(r, g.matrix);
        if (m && (g.function == GX_TG_MTX2x4 || g.function == GX_TG_MTX3x4))
            Apply(*m, in, stq, g.function == GX_TG_MTX3x4 ? 3 : 2);
        if (g.normalise)
            NormaliseVector(stq);
        f32* t = out->tex[i];
        if (g.postMatrix <= GX_PTIDENTITY && g.postMatrix >= GX_PTTEXMTX0)
            Apply(r.postMtx[g.postMatrix], stq, t, 3);
        else
            t[0] = stq[0], t[1] = stq[1], t[2] = stq[2];
        // Only a 3 x 4 generator is projective: a 2 x 4 one is divided by nothing.
        if (g.function != GX_TG_MTX3x4)
            t[2] = 1.0f;
    }
    for (u32 i = count; i < GX_MAX_TEXCOORD; ++i)
        out->tex[i][0] = out->tex[i][1] = 0, out->tex[i][2] = 1;
}

// Transforms and lights one fetched vertex; false when its matrix index names no position matrix.
bool TransformVertex(const SubGxRegisterModel& r, const LightTerms& terms, const Fetched& v, SubRasterVertex* out)
{
    if (v.matrix >= 30)
        return false;
    const GXMtx34& m = r.posMtx[v.matrix];
    const GXMtx34& n = r.nrmMtx[v.matrix];
    f32 view[3], normal[3] = {};
    for (int i = 0; i < 3; ++i)
        view[i] = m[i][0] * v.position[0] + m[i][1] * v.position[1] + m[i][2] * v.position[2] + m[i][3];
    // The view-space normal serves the lighting alone.
    if (terms.any) {
        for (int i = 0; i < 3; ++i)
            normal[i] = n[i][0] * v.normal[0] + n[i][1] * v.normal[1] + n[i][2] * v.normal[2];
        NormaliseVector(normal);
    }
    const GXMtx44& p = r.projection;
    for (int i = 0; i < 3; ++i)
        out->clip[i] = p[i][0] * view[0] + p[i][1] * view[1] + p[i][2] * view[2] + p[i][3];
    out->clip[3] = r.projectionType == GX_ORTHOGRAPHIC
                       ? 1.0f
                       : p[3][0] * view[0] + p[3][1] * view[1] + p[3][2] * view[2] + p[3][3];
    LightVertex(r, terms, v, view, normal, out->colour);
    GenerateTexCoords(r, v, out);
    return true;
}

// The primitive's triangles (three vertices each), lines (two) or points (one) as indices into its vertices.
void Assemble(u32 type, const std::vector<SubRasterVertex>& v, u32 n, const SubGxRegisterModel& r)
{
    // Kept from draw to draw (one draw at a time runs here), so that drawing takes no host memory once grown.
    static std::vector<u32>& out = *SubHostNew<std::vector<u32>>();
    out.clear();
    SubRasterShape shape = SubRasterShape::kTriangles;
    auto tri = [&](u32 a, u32 b, u32 c) { out.push_back(a), out.push_back(b), out.push_back(c); };
    switch (type) {
    case GX_QUADS:
        for (u32 i = 0; i + 3 < n; i += 4)
            tri(i, i + 1, i + 2), tri(i, i + 2, i + 3);
        break;
    case GX_TRIANGLES:
        for (u32 i = 0; i + 2 < n; i += 3)
            tri(i, i + 1, i + 2);
        break;
    case GX_TRIANGLESTRIP:
        // Every second triangle is turned round so that the whole strip keeps one winding.
        for (u32 i = 0; i + 2 < n; ++i)
            i % 2 ? tri(i + 1, i, i + 2) : tri(i, i + 1, i + 2);
        break;
    case GX_TRIANGLEFAN:
        for (u32 i = 1; i + 1 < n; ++i)
            tri(0, i, i + 1);
        break;
    case GX_LINES:
        shape = SubRasterShape::kLines;
        for (u32 i = 0; i + 1 < n; i += 2)
            out.push_back(i), out.push_back(i + 1);
        break;
    case GX_LINESTRIP:
        shape = SubRasterShape::kLines;
        for (u32 i = 0; i + 1 < n; ++i)
            out.push_back(i), out.push_back(i + 1);
        break;
    case GX_POINTS:
        shape = SubRasterShape::kPoints;
        for (u32 i = 0; i < n; ++i)
            out.push_back(i);
        break;
    default:
        return;
    }
    if (!out.empty())
        SubRasterPixels(shape, v.data(), n, out.data(), u32(out.size()), r);
}

} // namespace

namespace {
// Nanoseconds, added by the clocks of whichever thread draws.
std::atomic<u64> gRasterNanos{0};
thread_local u32 tClocksRunning = 0;
} // namespace

SubRasterClock::SubRasterClock() : mStart(tClocksRunning++ == 0 ? SubThreadCpuNanos() : 0) {}

SubRasterClock::~SubRasterClock()
{
    if (--tClocksRunning == 0)
        gRasterNanos.fetch_add(SubThreadCpuNanos() - mStart, std::memory_order_relaxed);
}

f64  SubRasterSeconds() { return f64(gRasterNanos.load(std::memory_order_relaxed) + SubRasterWaitNanos()) * 1e-9; }
f64  SubRasterWaitSeconds() { return f64(SubRasterWaitNanos()) * 1e-9; }
void SubRasterEnable(bool on) { gRasterOn = on; }
bool SubRasterEnabled() { return gRasterOn; }
void SubRasterSetQuantise(bool on) { gQuantise = on; }
bool SubRasterQuantise() { return gQuantise; }
void SubRasterSetSpecialised(bool on) { gSpecialised = on; }
bool SubRasterSpecialised() { return gSpecialised; }
void SubRasterSetSkipUnchanged(bool on) { gSkipUnchanged = on; }
bool SubRasterSkipsUnchanged() { return gSkipUnchanged; }
u64  SubRasterSkippedDraws() { return gSkippedDraws.load(std::memory_order_relaxed); }
void SubRasterNoteSkipped() { gSkippedDraws.fetch_add(1, std::memory_order_relaxed); }

void SubRasterDraw(const SubGxPrimitive& primitive, const SubRasterSource& source)
{
    if (!SubRasterEnabled() || !SubRasterTakesDraw())
        return;
    SubHostSection host;   // the pipeline's blocks come from the host allocator, never the console's heaps
    const SubGxRegisterModel&    r = SubGxRegisters();
    SubDrawSkipDrawn(r);
    // Kept from draw to draw at the most vertices a draw has had: each vertex is transformed in its place.
    static std::vector<SubRasterVertex>& vertices = *SubHostNew<std::vector<SubRasterVertex>>();
    if (vertices.size() < primitive.vertices.size())
        vertices.resize(primitive.vertices.size());
    size_t whole = 0;
    for (const auto& writes : primitive.vertices)
        whole = writes.size() > whole ? writes.size() : whole;
    // What stays the same over the draw's vertices, worked out once.
    AttrPlans        plans(source);
    const LightTerms terms = LightTermsOf(r);
    u32 count = 0;
    for (const auto& writes : primitive.vertices) {
        // A vertex the stream left short (a fault the validator counted) ends the primitive there.
        Fetched f;
        if (writes.size() < whole)
            break;
        if (!FetchVertex(writes, plans, r.currentMtx, &f) || !TransformVertex(r, terms, f, &vertices[count]))
            return;
        ++count;
    }
    Assemble(primitive.type, vertices, count, r);
}

// Each test case starts with the pipeline off, as a fresh process does.
namespace {
const bool kResetRasterSwitchesAdded = SubAddCaseReset(&ResetRasterSwitches);
} // namespace
