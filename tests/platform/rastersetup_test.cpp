// The triangles' set-up from shared corners: a strip, a fan or a list of quads takes each vertex onto the screen
// once for all the triangles it is a corner of, and must draw what the same triangles draw listed one by one
// (each corner a vertex of its own): scenes crossing the clip volume, in perspective with corners behind the
// eye, tiny and degenerate triangles, and triangles whose edges and corners lie on the rows where the bands of
// the pixel threads meet, textured and lit, on one host thread and on four.
#include <gtest/gtest.h>

#include <vector>

#include "raster_textured_fixture.h"

namespace rastersetup_test {

constexpr u32 kWidth = RasterTexturedFixture::kWidth, kHeight = RasterTexturedFixture::kHeight;

struct Vertex {
    f32 x, y, z;
    u8  r, g, b, a;
    f32 s, t;
};

struct RasterSetUp : RasterTexturedFixture {
    // A checker of bright and dark bytes.
    u8 ImageByte(size_t i) const override { return u8((i / 3) % 2 ? 230 : 40 + i % 7); }

    void SetUp() override
    {
        RasterTexturedFixture::SetUp();
        // Map 0 times the rasterised colour, blended over what lies below.
        GXSetNumTevStages(1);
        GXSetTevOrder(0, 0, 0, GX_COLOR0A0);
        GXSetTevColorIn(0, GX_CC_ZERO, GX_CC_TEXC, GX_CC_RASC, GX_CC_ZERO);
        GXSetTevAlphaIn(0, GX_CA_ZERO, 4, 5, GX_CA_ZERO);
        GXSetTevColorOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        GXSetTevAlphaOp(0, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, 1, GX_TEVPREV);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
        // Colour channel 0 lit by one light and an ambient, from the vertex colour.
        GXLightObj light{};
        GXInitLightPos(&light, 300, 100, -400);
        GXInitLightColor(&light, GXColor{200, 180, 160, 255});
        GXLoadLightObjImm(&light, 1);
        GXSetChanAmbColor(GX_COLOR0A0, GXColor{60, 70, 80, 255});
        GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_VTX, 1, GX_DF_CLAMP, GX_AF_NONE);
    }

    static void Send(const Vertex& v)
    {
        GXPosition3f32(v.x, v.y, v.z);
        GXColor4u8(v.r, v.g, v.b, v.a);
        GXTexCoord2f32(v.s, v.t);
    }
    static void Draw(GXPrimitive type, const std::vector<Vertex>& vertices)
    {
        GXBegin(type, GX_VTXFMT0, u16(vertices.size()));
        for (const Vertex& v : vertices)
            Send(v);
        GXEnd();
    }
    // The triangles a primitive of `type` makes of `n` vertices, as corners in their drawing order and winding.
    static std::vector<u32> Corners(GXPrimitive type, u32 n)
    {
        std::vector<u32> out;
        auto tri = [&](u32 a, u32 b, u32 c) { out.insert(out.end(), {a, b, c}); };
        if (type == GX_QUADS)
            for (u32 i = 0; i + 3 < n; i += 4)
                tri(i, i + 1, i + 2), tri(i, i + 2, i + 3);
        else if (type == GX_TRIANGLESTRIP)
            for (u32 i = 0; i + 2 < n; ++i)
                i % 2 ? tri(i + 1, i, i + 2) : tri(i, i + 1, i + 2);
        else
            for (u32 i = 1; i + 1 < n; ++i)
                tri(0, i, i + 1);
        return out;
    }

    // A dark EFB at the farthest depth, under the scene's projection.
    static void Start(bool perspective)
    {
        const GXMtx44 p = {{2.0f / f32(kWidth), 0, -1, 0}, {0, -2.0f / f32(kHeight), 1, 0}, {0, 0, -0.5f, -0.5f},
                           {0, 0, 1, 0}};
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF203040);
        SubGxFillEfbDepth(0, 0, kWidth, 528, 0xFFFFFF);
        if (perspective)
            GXSetProjection(p, GX_PERSPECTIVE);
        else
            GxSetPixelSpace(kWidth, kHeight);
    }

    static std::vector<u32> Efb()
    {
        GXDrawDone();
        return EfbColourAndDepth(kWidth, kHeight);
    }
};

struct Scene {
    const char*         name;
    bool                perspective;
    std::vector<Vertex> vertices;
};

// A vertex from a seed: x, y and z within the ranges given, a colour and texture coordinates.
Vertex Made(u32& seed, f32 x0, f32 x1, f32 y0, f32 y1, f32 z0, f32 z1)
{
    auto next = [&seed](f32 lo, f32 hi) {
        seed = seed * 1103515245u + 12345u;
        return lo + (hi - lo) * f32((seed >> 8) % 10000) / 10000.0f;
    };
    const f32 x = next(x0, x1), y = next(y0, y1), z = next(z0, z1);
    return {x, y, z, u8(next(0, 255)), u8(next(0, 255)), u8(next(0, 255)), u8(next(100, 255)), next(-1, 2), next(-1, 2)};
}

std::vector<Scene> Scenes()
{
    std::vector<Scene> scenes;
    u32 seed = 23;
    Scene crossing{"crossing every plane of the clip volume", false, {}};
    for (int i = 0; i < 24; ++i)
        crossing.vertices.push_back(Made(seed, -400, 1000, -300, 800, -0.6f, 1.6f));
    scenes.push_back(crossing);
    // In perspective (w = z, the near plane at z = 1) corners before the near plane and behind the eye.
    Scene perspective{"in perspective through the near plane and behind the eye", true, {}};
    for (int i = 0; i < 24; ++i) {
        Vertex v = Made(seed, -200, 840, -200, 700, -0.5f, 4);
        v.x *= v.z, v.y *= v.z;
        perspective.vertices.push_back(v);
    }
    scenes.push_back(perspective);
    Scene inside{"inside the viewport, large and overlapping", false, {}};
    for (int i = 0; i < 24; ++i)
        inside.vertices.push_back(Made(seed, 0, 640, 0, 512, 0, 1));
    scenes.push_back(inside);
    // Within a pixel or two of (100, 100), corners repeated and in a line.
    Scene tiny{"tiny and degenerate", false, {}};
    for (int i = 0; i < 24; ++i) {
        Vertex v = Made(seed, 99.7f, 101.4f, 99.9f, 100.8f, 0.2f, 0.3f);
        if (i % 5 == 3)
            v = tiny.vertices[size_t(i - 1)];
        if (i % 7 == 6)
            v.x = tiny.vertices[size_t(i - 1)].x, v.y = tiny.vertices[size_t(i - 2)].y;
        tiny.vertices.push_back(v);
    }
    scenes.push_back(tiny);
    // Corners on the rows where bands of 16 rows meet (and half a pixel off them), edges along them.
    Scene bands{"on the bands' edges", false, {}};
    const f32 rows[] = {16, 32, 32, 48, 15.5f, 64, 64, 47.5f, 80, 16, 96, 31.5f};
    for (int i = 0; i < 24; ++i) {
        Vertex v = Made(seed, 20, 620, 0, 1, 0.1f, 0.9f);
        v.y = rows[i % 12] + (i >= 12 ? 96 : 0);
        bands.vertices.push_back(v);
    }
    scenes.push_back(bands);
    return scenes;
}

TEST_F(RasterSetUp, StripsFansAndQuadsDrawAsTheirTrianglesListedOneByOne)
{
    RasterThreadsBack back;
    for (const Scene& scene : Scenes())
        for (const GXPrimitive type : {GX_TRIANGLESTRIP, GX_TRIANGLEFAN, GX_QUADS})
            for (const u32 threads : {1u, 4u}) {
                SubRasterSetThreads(threads);
                std::vector<u32> efb[2];
                for (int listed = 0; listed < 2; ++listed) {
                    Start(scene.perspective);
                    // Twice over, the second time with the faces of one winding culled.
                    for (const GXCullMode cull : {GX_CULL_NONE, GX_CULL_BACK}) {
                        GXSetCullMode(cull);
                        if (!listed) {
                            Draw(type, scene.vertices);
                            continue;
                        }
                        std::vector<Vertex> corners;
                        for (const u32 i : Corners(type, u32(scene.vertices.size())))
                            corners.push_back(scene.vertices[i]);
                        Draw(GX_TRIANGLES, corners);
                    }
                    efb[listed] = Efb();
                }
                const char* name = type == GX_TRIANGLESTRIP ? "strip" : type == GX_TRIANGLEFAN ? "fan" : "quads";
                EXPECT_EQ(efb[0], efb[1]) << scene.name << ", " << name << ", on " << threads;
                size_t drawn = 0;
                for (size_t k = 0; k < efb[0].size(); k += 2)
                    drawn += efb[0][k] != 0xFF203040u;
                EXPECT_GT(drawn, 0u) << scene.name << ", " << name << ": the scene draws";
            }
}

// The same scenes on one host thread and on four: the bands draw what one thread draws.
TEST_F(RasterSetUp, OneThreadAndFourDrawTheScenesAlike)
{
    RasterThreadsBack back;
    for (const Scene& scene : Scenes()) {
        std::vector<u32> efb[2];
        for (int run = 0; run < 2; ++run) {
            SubRasterSetThreads(run == 0 ? 1 : 4);
            Start(scene.perspective);
            for (const GXPrimitive type : {GX_TRIANGLESTRIP, GX_TRIANGLEFAN, GX_QUADS, GX_TRIANGLES})
                Draw(type, scene.vertices);
            efb[run] = Efb();
        }
        EXPECT_EQ(efb[0], efb[1]) << scene.name;
    }
}

} // namespace rastersetup_test
