// The GX device's geometry draws: vertex records, float and compact vertex streams sent vertex by vertex or
// through a display list indexing them, and the two jobs done on the processor where the hardware cannot:
// blending weighted vertices over the four matrix slots and sphere-map texture coordinates.
//
// Every draw first reruns the light and material-stage set-up when it is stale, then describes the vertex
// attributes it sends, applies the state shadow and sends its primitive. Stream arrays are host order. A
// display list read on the processor (for sphere-map coordinates) is checked whole first: it must hold its
// vertices and every index must lie inside the streams, or nothing is drawn. Application thread only.
#include "ngc/e_gxdevice.h"

#include <cmath>
#include <cstring>

#include "base/e_endian.h"

namespace {

constexpr u32 kTex1 = GX_VA_TEX0 + 1;
constexpr u32 kMaxVertices = 0xFFFF;   // a GX primitive's count is 16-bit

f32 FloatAt(const u8* p, u32 i)
{
    f32 v;
    std::memcpy(&v, p + 4 * i, 4);
    return v;
}

s16 Short(const u8* p, u32 i)
{
    s16 v;
    std::memcpy(&v, p + 2 * i, 2);
    return v;
}

u32 ColourWord(const u8* c) { return u32(c[0]) << 24 | u32(c[1]) << 16 | u32(c[2]) << 8 | c[3]; }

// The element layout of a stream draw.
struct Layout {
    bool compact;
    u32  positionStride, uvStride, pairBytes;
};

Layout LayoutOf(bool compact, u32 twoSets)
{
    const u32 pair = compact ? 4 : 8;
    return {compact, compact ? 8u : 16u, twoSets ? 2 * pair : pair, pair};
}

// The position of element i as floats.
void PositionOf(const Layout& l, const u8* positions, u32 i, f32 out[3])
{
    const u8* p = positions + i * l.positionStride;
    for (u32 k = 0; k < 3; ++k)
        out[k] = l.compact ? f32(Short(p, k)) : FloatAt(p, k);
}

void NormalOf(const u8* normals, u32 i, f32 out[3])
{
    for (u32 k = 0; k < 3; ++k)
        out[k] = f32(s8(normals[4 * i + k]));
}

// The descriptors of a stream draw: matrix index, position, normal, colour 0 and coordinate sets 0..5
// cleared, then position and every present stream given `kind`.
void DescribeStreams(EGXStateBlock& s, const EGXDevice::Streams& streams, u32 kind)
{
    s.VertexDesc[GX_VA_PNMTXIDX] = GX_NONE;
    s.VertexDesc[GX_VA_POS] = kind;
    s.VertexDesc[GX_VA_NRM] = streams.normals ? kind : GX_NONE;
    s.VertexDesc[GX_VA_CLR0] = streams.colours ? kind : GX_NONE;
    for (u32 t = 0; t < 6; ++t)
        s.VertexDesc[GX_VA_TEX0 + t] = GX_NONE;
    if (streams.uvs)
        s.VertexDesc[GX_VA_TEX0] = kind;
    s.Mark(EGXStateBlock::kVertexDesc);
}

void SetArrays(const EGXDevice::Streams& s, const Layout& l)
{
    GXSetArray(GX_VA_POS, s.positions, u8(l.positionStride), s.count);
    if (s.normals)
        GXSetArray(GX_VA_NRM, s.normals, 4, s.count);
    if (s.colours)
        GXSetArray(GX_VA_CLR0, s.colours, 4, s.count);
    if (s.uvs)
        GXSetArray(GX_VA_TEX0, s.uvs, u8(l.uvStride), s.count);
}

void SendPosition(const Layout& l, const u8* positions, u32 i)
{
    const u8* p = positions + i * l.positionStride;
    if (l.compact)
        GXPosition3s16(Short(p, 0), Short(p, 1), Short(p, 2));
    else
        GXPosition3f32(FloatAt(p, 0), FloatAt(p, 1), FloatAt(p, 2));
}

void SendNormal(const u8* normals, u32 i)
{
    const u8* n = normals + 4 * i;
    GXNormal3s8(s8(n[0]), s8(n[1]), s8(n[2]));
}

void SendColour(const Layout& l, const u8* colours, u32 i)
{
    const u8* c = colours + 4 * i;
    if (l.compact)
        GXColor1u32(ColourWord(c));
    else
        GXColor4u8(c[0], c[1], c[2], c[3]);
}

// Coordinate pair `set` (0 or 1) of element i.
void SendPair(const Layout& l, const u8* uvs, u32 i, u32 set)
{
    const u8* t = uvs + i * l.uvStride + set * l.pairBytes;
    if (l.compact)
        GXTexCoord2s16(Short(t, 0), Short(t, 1));
    else
        GXTexCoord2f32(FloatAt(t, 0), FloatAt(t, 1));
}

void SendIndex(u32 attribute, u32 width, u32 index)
{
    switch (attribute) {
    case GX_VA_POS: width == 2 ? GXPosition1x16(u16(index)) : GXPosition1x8(u8(index)); break;
    case GX_VA_NRM: width == 2 ? GXNormal1x16(u16(index)) : GXNormal1x8(u8(index)); break;
    case GX_VA_CLR0: width == 2 ? GXColor1x16(u16(index)) : GXColor1x8(u8(index)); break;
    default: width == 2 ? GXTexCoord1x16(u16(index)) : GXTexCoord1x8(u8(index)); break;
    }
}

u32 ReadIndex(const u8* p, u32 width) { return width == 2 ? u32(p[0]) << 8 | p[1] : p[0]; }

} // namespace

s16 EGXDevice::ToFixed412(f32 value)
{
    f32 scaled = value * 4096.0f;
    scaled += scaled < 0.0f ? -0.5f : 0.5f;
    return s16(s32(scaled));
}

void EGXDevice::SetupVertexFormats()
{
    // 2: immediate records (float coordinates); 7: float streams; 6: compact streams (16-bit positions
    // without fraction, 4.12 coordinates); 3: compact streams blended on the processor (float positions).
    struct Format {
        u32 format, positionType, positionFraction, uvType, uvFraction;
    };
    constexpr Format kFormats[4] = {
        {GX_VTXFMT2, GX_F32, 0, GX_F32, 0},
        {GX_VTXFMT7, GX_F32, 0, GX_F32, 0},
        {GX_VTXFMT6, GX_S16, 0, GX_S16, 12},
        {GX_VTXFMT3, GX_F32, 0, GX_S16, 12},
    };
    for (const Format& f : kFormats) {
        GXSetVtxAttrFmt(f.format, GX_VA_POS, GX_POS_XYZ, f.positionType, u8(f.positionFraction));
        GXSetVtxAttrFmt(f.format, GX_VA_NRM, GX_NRM_XYZ, GX_S8, 6);
        GXSetVtxAttrFmt(f.format, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
        GXSetVtxAttrFmt(f.format, GX_VA_TEX0, GX_TEX_ST, f.uvType, u8(f.uvFraction));
        GXSetVtxAttrFmt(f.format, kTex1, GX_TEX_ST, f.uvType, u8(f.uvFraction));
    }
}

// ---- Vertex records -----------------------------------------------------------------------------------------

void EGXDevice::DrawVertexStrip(const void* vertices, u32 count)
{
    if (mLightingDirty)
        FlushLighting();
    EGXStateBlock& s = *mState;
    if ((s.States & EGXStateBlock::kStateNoStrips) || !vertices || count == 0 || count > kMaxVertices)
        return;
    for (u32 t = 0; t < 6; ++t)
        s.VertexDesc[GX_VA_TEX0 + t] = GX_NONE;
    s.VertexDesc[GX_VA_PNMTXIDX] = GX_NONE;
    s.VertexDesc[GX_VA_POS] = s.VertexDesc[GX_VA_NRM] = s.VertexDesc[GX_VA_CLR0] = s.VertexDesc[GX_VA_TEX0] = GX_DIRECT;
    const bool sphere = mEnvMapOnCpu != 0;
    if (sphere)
        s.VertexDesc[kTex1] = GX_DIRECT;
    s.Mark(EGXStateBlock::kVertexDesc);
    EGXStateBlock::Apply(s, 0);
    GXBegin(GXPrimitive(GX_TRIANGLESTRIP), GX_VTXFMT2, u16(count));
    const u8* record = static_cast<const u8*>(vertices);
    for (u32 i = 0; i < count; ++i, record += sizeof(ERenderVertex)) {
        ERenderVertex v;
        std::memcpy(&v, record, sizeof v);
        GXPosition3f32(v.position[0], v.position[1], v.position[2]);
        GXNormal3s8(s8(v.normal[0] & 0xFF), s8(v.normal[1] & 0xFF), s8(v.normal[2] & 0xFF));
        GXColor4u8(u8(v.colour[0]), u8(v.colour[1]), u8(v.colour[2]), u8(v.colour[3]));
        GXTexCoord2f32(v.uv[0], v.uv[1]);
        if (sphere) {
            const f32 normal[3] = {f32(s8(v.normal[0] & 0xFF)), f32(s8(v.normal[1] & 0xFF)), f32(s8(v.normal[2] & 0xFF))};
            f32 uv[3];
            ComputeSphereMapUV(v.position, normal, s.ModelViewMatrix, s.NormalMatrix, uv);
            GXTexCoord2f32(uv[0], uv[1]);
        }
    }
    GXEnd();
}

void EGXDevice::DrawVertexLines(const void* vertices, u32 count)
{
    if (mLightingDirty)
        FlushLighting();
    if (!vertices || count == 0 || count > kMaxVertices)
        return;
    EGXStateBlock& s = *mState;
    for (u32& d : s.VertexDesc)
        d = GX_NONE;
    s.VertexDesc[GX_VA_POS] = s.VertexDesc[GX_VA_CLR0] = GX_DIRECT;
    s.Mark(EGXStateBlock::kVertexDesc);
    EGXStateBlock::Apply(s, 0);
    GXBegin(GXPrimitive(GX_LINES), GX_VTXFMT2, u16(count));
    const u8* record = static_cast<const u8*>(vertices);
    for (u32 i = 0; i < count; ++i, record += sizeof(ERenderVertex)) {
        ERenderVertex v;
        std::memcpy(&v, record, sizeof v);
        GXPosition3f32(v.position[0], v.position[1], v.position[2]);
        GXColor4u8(u8(v.colour[0]), u8(v.colour[1]), u8(v.colour[2]), u8(v.colour[3]));
    }
    GXEnd();
}

// ---- Streams --------------------------------------------------------------------------------------------------

namespace {

// What a stream draw may do besides sending its vertices.
struct StreamOptions {
    bool blend;     // weights blended on the processor (no list)
    bool sphere;    // sphere-map coordinates on the processor
};

} // namespace

// Sends a display list's vertices on the processor with sphere-map coordinates as set 1: the list's command
// byte and count skipped, then per vertex the position and normal indices, the colour and set-0 indices
// when present (a two-set list's set-1 index passed over), re-sent as read, each followed by the coordinate
// pair of the indexed position and normal. The whole list is checked first; nothing is sent when it is
// shorter than its vertices or an index lies outside the streams.
static void WalkListWithSphereMap(EGXDevice& d, GXPrimitive primitive, GXVtxFmt format, const EGXDevice::Streams& s,
                                  const Layout& l, u32 vertices, u32 width)
{
    const u32 fields = 2 + (s.colours ? 1 : 0) + 1 + (s.twoSets ? 1 : 0);
    if (!s.list || vertices == 0 || s.listBytes < 3 || (s.listBytes - 3) / (fields * width) < vertices)
        return;
    const u8* at = s.list + 3;
    for (u32 i = 0; i < vertices * fields; ++i)
        if (ReadIndex(at + i * width, width) >= s.count)
            return;
    const EGXStateBlock& state = *d.mState;
    GXBegin(primitive, format, u16(vertices));
    for (u32 v = 0; v < vertices; ++v) {
        const u32 position = ReadIndex(at, width), normal = ReadIndex(at + width, width);
        SendIndex(GX_VA_POS, width, position);
        SendIndex(GX_VA_NRM, width, normal);
        at += 2 * width;
        if (s.colours) {
            SendIndex(GX_VA_CLR0, width, ReadIndex(at, width));
            at += width;
        }
        SendIndex(GX_VA_TEX0, width, ReadIndex(at, width));
        at += width * (s.twoSets ? 2 : 1);
        f32 p[3], n[3], uv[3];
        PositionOf(l, s.positions, position, p);
        NormalOf(s.normals, normal, n);
        EGXDevice::ComputeSphereMapUV(p, n, state.ModelViewMatrix, state.NormalMatrix, uv);
        if (l.compact)
            GXTexCoord2s16(EGXDevice::ToFixed412(uv[0]), EGXDevice::ToFixed412(uv[1]));
        else
            GXTexCoord2f32(uv[0], uv[1]);
    }
    GXEnd();
}

static void DrawStreams(EGXDevice& d, GXPrimitive primitive, const EGXDevice::Streams& s, bool compact,
                        StreamOptions options)
{
    if (d.mLightingDirty)
        d.FlushLighting();
    if (s.count == 0 || s.count > kMaxVertices || !s.positions)
        return;
    EGXStateBlock& st = *d.mState;
    const Layout   l = LayoutOf(compact, s.twoSets);
    const GXVtxFmt format = compact ? GX_VTXFMT6 : GX_VTXFMT7;
    const u32      kind = s.list ? (s.count > 254 ? GX_INDEX16 : GX_INDEX8) : GX_DIRECT;
    DescribeStreams(st, s, kind);
    bool second = false;
    if (s.uvs && d.mSecondUvSet) {
        if (s.twoSets)
            second = true;
        else
            d.mSecondUvSet = 0;   // the record has no second pair to send
    }
    if (!s.list && s.weights && options.blend) {
        if (compact)
            d.DrawBlendedCompact(primitive, s);
        else
            d.DrawBlendedStrip(primitive, s);
        return;
    }
    const bool sphere = options.sphere && d.mEnvMapOnCpu && s.normals && s.uvs;
    if (!s.list) {
        if (sphere || second)
            st.VertexDesc[kTex1] = GX_DIRECT;
        EGXStateBlock::Apply(st, 0);
        GXBegin(primitive, format, u16(s.count));
        for (u32 i = 0; i < s.count; ++i) {
            SendPosition(l, s.positions, i);
            if (s.normals)
                SendNormal(s.normals, i);
            if (s.colours)
                SendColour(l, s.colours, i);
            if (s.uvs)
                SendPair(l, s.uvs, i, 0);
            if (sphere) {
                f32 p[3], n[3], uv[3];
                PositionOf(l, s.positions, i, p);
                NormalOf(s.normals, i, n);
                EGXDevice::ComputeSphereMapUV(p, n, st.ModelViewMatrix, st.NormalMatrix, uv);
                if (compact)
                    GXTexCoord2s16(EGXDevice::ToFixed412(uv[0]), EGXDevice::ToFixed412(uv[1]));
                else
                    GXTexCoord2f32(uv[0], uv[1]);
            } else if (second) {
                SendPair(l, s.uvs, i, 1);
            }
        }
        GXEnd();
        return;
    }
    SetArrays(s, l);
    if (sphere) {
        st.VertexDesc[kTex1] = GX_DIRECT;
        EGXStateBlock::Apply(st, 0);
        WalkListWithSphereMap(d, primitive, format, s, l, s.count, kind == GX_INDEX16 ? 2 : 1);
        return;
    }
    if (s.twoSets && s.uvs) {
        GXSetArray(kTex1, s.uvs + l.pairBytes, u8(l.uvStride), s.count);
        st.VertexDesc[kTex1] = kind;
    }
    EGXStateBlock::Apply(st, 0);
    GXCallDisplayList(s.list, s.listBytes);
}

void EGXDevice::DrawStrip(const Streams& s)
{
    DrawStreams(*this, GXPrimitive(GX_TRIANGLESTRIP), s, false, {true, true});
}

void EGXDevice::DrawQuads(const Streams& s) { DrawStreams(*this, GX_QUADS, s, false, {false, true}); }

void EGXDevice::DrawTriangles(const Streams& s)
{
    DrawStreams(*this, GXPrimitive(GX_TRIANGLES), s, false, {true, false});
}

// A weighted compact strip is blended on the processor whether or not it carries a list: lists are never
// precompiled for weighted draws, and one a caller built would need matrix indices sent with each vertex.
void EGXDevice::DrawCompactStrip(const Streams& s)
{
    if (s.weights && s.list) {
        Streams direct = s;
        direct.list = nullptr;
        direct.listBytes = 0;
        DrawStreams(*this, GXPrimitive(GX_TRIANGLESTRIP), direct, true, {true, true});
        return;
    }
    DrawStreams(*this, GXPrimitive(GX_TRIANGLESTRIP), s, true, {true, true});
}

void EGXDevice::DrawCompactTriangles(const Streams& s)
{
    DrawStreams(*this, GXPrimitive(GX_TRIANGLES), s, true, {true, false});
}

// ---- Caller-built display lists -------------------------------------------------------------------------------

static void DrawListOverStreams(EGXDevice& d, const EGXDevice::Streams& s, bool compact)
{
    if (d.mLightingDirty)
        d.FlushLighting();
    if (!s.list || s.listBytes < 3 || !s.positions || s.count == 0 || s.count > kMaxVertices)
        return;
    EGXStateBlock& st = *d.mState;
    const Layout   l = LayoutOf(compact, s.twoSets);
    DescribeStreams(st, s, GX_INDEX16);
    if (d.mSecondUvSet && !s.twoSets)
        d.mSecondUvSet = 0;
    SetArrays(s, l);
    if (d.mEnvMapOnCpu && s.normals && s.uvs) {
        st.VertexDesc[kTex1] = GX_DIRECT;
        EGXStateBlock::Apply(st, 0);
        const u32 vertices = u32(s.list[1]) << 8 | s.list[2];
        WalkListWithSphereMap(d, GXPrimitive(GX_TRIANGLESTRIP), compact ? GX_VTXFMT6 : GX_VTXFMT2, s, l, vertices, 2);
        return;
    }
    if (s.twoSets && s.uvs) {
        GXSetArray(kTex1, s.uvs + l.pairBytes, u8(l.uvStride), s.count);
        st.VertexDesc[kTex1] = GX_INDEX16;
    }
    EGXStateBlock::Apply(st, 0);
    GXCallDisplayList(s.list, s.listBytes);
}

void EGXDevice::DrawPrecompiled(const Streams& s) { DrawListOverStreams(*this, s, false); }

void EGXDevice::DrawPrecompiledCompact(const Streams& s) { DrawListOverStreams(*this, s, true); }

// ---- Blending on the processor --------------------------------------------------------------------------------

namespace {

// M · p (with the translation) and R · n (the rotation part) of a GX matrix.
void Transform(const GXMtx34 m, const f32 p[3], f32 out[3], bool translate)
{
    for (u32 r = 0; r < 3; ++r)
        out[r] = m[r][0] * p[0] + m[r][1] * p[1] + m[r][2] * p[2] + (translate ? m[r][3] : 0.0f);
}

// A normal scaled to length 127 and truncated toward zero; a zero normal stays zero.
void SendScaledNormal(f32 n[3])
{
    const f32 length = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    if (length != 0.0f)
        for (u32 k = 0; k < 3; ++k)
            n[k] = n[k] / length * 127.0f;
    GXNormal3s8(s8(n[0]), s8(n[1]), s8(n[2]));
}

// Blended vertices are in world space: model matrix 0 becomes the identity and the shadow is applied
// unskinned, so the current matrix takes them to view space.
void PrepareBlended(EGXDevice& d, const EGXDevice::Streams& s, bool second)
{
    EGXStateBlock& st = *d.mState;
    DescribeStreams(st, s, GX_DIRECT);
    if (second)
        st.VertexDesc[kTex1] = GX_DIRECT;
    EGXStateBlock::Identity(st.ModelMatrices[0]);
    st.Mark(EGXStateBlock::kModelMatrices);
    EGXStateBlock::Apply(st, 0);
}

} // namespace

void EGXDevice::DrawBlendedStrip(GXPrimitive primitive, const Streams& s)
{
    if (!s.positions || !s.weights || s.count == 0 || s.count > kMaxVertices)
        return;
    const Layout l = LayoutOf(false, s.twoSets);
    const bool   second = s.uvs && s.twoSets && mSecondUvSet;
    PrepareBlended(*this, s, second);
    GXBegin(primitive, GX_VTXFMT7, u16(s.count));
    for (u32 i = 0; i < s.count; ++i) {
        const u8* w = s.weights + 4 * i;
        f32 p[3], n[3] = {0, 0, 0}, blended[3] = {0, 0, 0}, normal[3] = {0, 0, 0};
        PositionOf(l, s.positions, i, p);
        if (s.normals)
            NormalOf(s.normals, i, n);
        for (u32 j = 0; j < 4; ++j) {
            if (w[j] == 0)
                continue;
            const f32 f = f32(w[j]) / 255.0f;
            f32 t[3];
            Transform(mSkinMatrix[j], p, t, true);
            for (u32 k = 0; k < 3; ++k)
                blended[k] += f * t[k];
            Transform(mSkinMatrix[j], n, t, false);
            for (u32 k = 0; k < 3; ++k)
                normal[k] += f * t[k];
        }
        GXPosition3f32(blended[0], blended[1], blended[2]);
        if (s.normals)
            SendScaledNormal(normal);
        if (s.colours)
            SendColour(l, s.colours, i);
        if (s.uvs)
            SendPair(l, s.uvs, i, 0);
        if (second)
            SendPair(l, s.uvs, i, 1);
    }
    GXEnd();
}

void EGXDevice::DrawBlendedCompact(GXPrimitive primitive, const Streams& s)
{
    if (!s.positions || !s.weights || s.count == 0 || s.count > kMaxVertices)
        return;
    const Layout l = LayoutOf(true, s.twoSets);
    const bool   second = s.uvs && s.twoSets;
    PrepareBlended(*this, s, second);
    GXBegin(primitive, GX_VTXFMT3, u16(s.count));
    for (u32 i = 0; i < s.count; ++i) {
        const u8* w = s.weights + 4 * i;
        f32 p[3], blended[3] = {0, 0, 0};
        PositionOf(l, s.positions, i, p);
        u32 heaviest = 0;
        for (u32 j = 0; j < 4; ++j) {
            if (w[j] > w[heaviest])
                heaviest = j;
            if (w[j] == 0)
                continue;
            f32 t[3];
            Transform(mSkinMatrix[j], p, t, true);
            for (u32 k = 0; k < 3; ++k)
                blended[k] += f32(w[j]) / 255.0f * t[k];
        }
        GXPosition3f32(blended[0], blended[1], blended[2]);
        if (s.normals) {
            f32 n[3], t[3];
            NormalOf(s.normals, i, n);
            Transform(mSkinMatrix[heaviest], n, t, false);
            SendScaledNormal(t);
        }
        if (s.colours)
            GXColor1u32(ColourWord(s.colours + 4 * i));
        if (s.uvs)
            SendPair(l, s.uvs, i, 0);
        if (second)
            SendPair(l, s.uvs, i, 1);
    }
    GXEnd();
}

// ---- Point pairs ----------------------------------------------------------------------------------------------

// Each pair of points spans a view-aligned rectangle between their view-space positions, drawn with the
// screen matrix (the view transform done here). An odd count leaves its last point out: the primitive
// declares only the vertices of whole pairs.
void EGXDevice::DrawQuadStreams(const Streams& s)
{
    const u32 pairs = s.count / 2;
    if (!s.positions || pairs == 0 || 4 * pairs > kMaxVertices)
        return;
    EGXStateBlock& st = *mState;
    EGXDevice::Streams described = s;
    described.normals = nullptr;
    DescribeStreams(st, described, GX_DIRECT);
    st.CurrentMatrix = EGXStateBlock::kScreenMatrix;
    EGXStateBlock::Apply(st, 0);
    const Layout l = LayoutOf(false, 0);
    GXBegin(GX_QUADS, GX_VTXFMT7, u16(4 * pairs));
    for (u32 pair = 0; pair < pairs; ++pair) {
        const u32 i0 = 2 * pair, i1 = i0 + 1;
        f32 p0[3], p1[3], a[3], b[3];
        PositionOf(l, s.positions, i0, p0);
        PositionOf(l, s.positions, i1, p1);
        Transform(st.ViewMatrix, p0, a, true);
        Transform(st.ViewMatrix, p1, b, true);
        f32 uv0[2] = {0, 0}, uv1[2] = {0, 0};
        if (s.uvs)
            for (u32 k = 0; k < 2; ++k)
                uv0[k] = FloatAt(s.uvs + 8 * i0, k), uv1[k] = FloatAt(s.uvs + 8 * i1, k);
        const struct {
            f32 x, y, z;
            u32 point;
            f32 u, v;
        } corners[4] = {{a[0], a[1], a[2], i0, uv0[0], uv0[1]},
                        {a[0], b[1], a[2], i0, uv0[0], uv1[1]},
                        {b[0], b[1], b[2], i1, uv1[0], uv1[1]},
                        {b[0], a[1], b[2], i1, uv1[0], uv0[1]}};
        for (const auto& c : corners) {
            GXPosition3f32(c.x, c.y, c.z);
            if (s.colours)
                SendColour(l, s.colours, c.point);
            if (s.uvs)
                GXTexCoord2f32(c.u, c.v);
        }
    }
    GXEnd();
    st.CurrentMatrix = EGXStateBlock::kSceneMatrix;
}
