// The GX device's textured draws through the substitute's pixel pipeline: the material stages over one- and
// two-map textures, the movie frame's colour conversion, the side projection of position-sourced texture
// coordinates and a render target read back (exact 8-bit EFB, 50 Hz mode of 640 x 512).
#include "gx_test_support.h"

#include <cmath>
#include <cstdlib>

#include "graphics/e_moviebase.h"
#include "graphics/e_rendercommand.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_texture.h"
#include "ngc/e_gxrendertarget.h"
#include "sdk_dvd.h"
#include "sdk_gxefb.h"
#include "sdk_raster.h"
#include "gx_texture_probe.h"

namespace gxtexture_test {

constexpr u32 kWidth = 640, kHeight = 512;

u32 Channel(u32 argb, u32 shift) { return argb >> shift & 0xFF; }

class GxTexture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
    }
    void TearDown() override
    {
        device.SetTexture(nullptr, 0);
        device.SetTexture(nullptr, 1);
        for (ETexture* t : mTextures)
            gRenderer->DestroyTexture(t);
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // A tiled texture of the renderer with its device image filled by `fill` (image bytes, size).
    ETexture* MakeTexture(ETextureDesc d)
    {
        d.flags |= ETextureDesc::kTiled;
        ETexture* t = gRenderer->CreateTexture(&d);
        EXPECT_NE(t, nullptr);
        if (t)
            mTextures.push_back(t);
        return t;
    }
    // An 8 x 8 32-bit texture of one value in every channel.
    ETexture* Uniform(u8 v)
    {
        ETextureDesc d;
        d.width = 8, d.height = 8, d.bitsPerTexel = 32, d.format = 1;
        ETexture* t = MakeTexture(d);
        if (t)
            std::memset(ProbeTexels(t), v, 8 * 8 * 4);
        return t;
    }
    // The material stages of an unlit one-stage pass over the bound textures, built as a draw builds them.
    void Material(u8 textureColourOnly = 0, u8 source = 0, u8 projection = 0)
    {
        EShaderPass pass;
        pass.MaterialFlags &= ~EMaterialState::kLit;     // the vertex colour is the rasterised colour
        pass.Stages[0].textureColourOnly = textureColourOnly;
        pass.Stages[0].TextureCoordinateSource = source;
        pass.Stages[0].Projection = projection;
        pass.Stages[0].UScale = pass.Stages[0].VScale = 1.0f;     // the stage matrix (the post matrix) is the identity
        device.ApplyPass(&pass, -1);
        device.FlushLighting();
    }

    // Bytes in console memory (freed by the fixture).
    template <typename T> const u8* Console(const std::vector<T>& values)
    {
        void* copy = EHeap::GetMainHeap()->AllocAligned(u32(values.size() * sizeof(T)) + 32, 32);
        EXPECT_NE(copy, nullptr);
        std::memcpy(copy, values.data(), values.size() * sizeof(T));
        mConsole.push_back(copy);
        return static_cast<const u8*>(copy);
    }
    ~GxTexture() override
    {
        for (void* b : mConsole)
            EHeap::GetMainHeap()->Free(b);
    }

    std::vector<ETexture*> mTextures;
    std::vector<void*>     mConsole;
};

// A white rectangle over a uniform texture: the rasterised colour is the halved white (127), the stage
// doubles rasterised times texture, so each channel is 2 x 127 x v / 255.
TEST_F(GxTexture, AWhiteRectOverAUniformTextureGivesTwiceHalfWhiteTimesTheTexel)
{
    const f32 white[4] = {1, 1, 1, 1};
    for (u32 v : {0u, 64u, 128u, 200u, 255u}) {
        device.SetTexture(Uniform(u8(v)), 0);
        Material();
        device.DrawRect(0.25f, 0.25f, 0.75f, 0.75f, 0, 0, 1, 1, white, 0.5f);
        const u32 argb = SubGxEfbColour(320, 256);
        const f64 expected = 2.0 * 127.0 * f64(v) / 255.0;
        for (u32 shift : {16u, 8u, 0u})
            EXPECT_NEAR(f64(Channel(argb, shift)), expected, 2.0) << "v " << v << " shift " << shift;
    }
    EXPECT_EQ(Channel(SubGxEfbColour(320, 256), 16), 254u) << "white";
    EXPECT_GE(SubGxRegisters().mapObject[0].bytes, 8u * 8u * 4u) << "the texture object names its image's buffer";
    EXPECT_EQ(SubGxEfbColour(100, 100), 0xFF000000u) << "outside the rectangle";
}

// An 8-bit indexed texture with a 32-bit palette is held in two maps: entry red, green, blue, alpha becomes
// the intensity-alpha pairs (green, red) and (alpha, blue); the three split stages take red from map 0's
// intensity, green from map 0's alpha, blue and alpha from map 1 (its intensity and alpha). In direct mode
// the palette is given as those two halves.
TEST_F(GxTexture, ASplitPaletteTextureTakesItsChannelsFromBothMaps)
{
    ETextureDesc d;
    d.width = 8, d.height = 4, d.format = 0, d.bitsPerTexel = 8, d.paletteBits = 32, d.paletteEntries = 4;
    d.hasPalette = 1;
    ETexture* t = MakeTexture(d);
    ASSERT_NE(t, nullptr);
    ASSERT_EQ(EGXTextureOf(t)->GetMapCount(), 2u);
    ASSERT_EQ(t->BeginAccess(2), 1);
    std::memset(ProbeTexels(t), 2, 32);      // every texel index 2
    u8* palette = static_cast<u8*>(t->GetPalette());
    ASSERT_NE(palette, nullptr);
    const u8 entry[4] = {200, 90, 40, 170};     // red, green, blue, alpha
    for (u32 i = 0; i < 4; ++i) {
        static const u8 other[4] = {9, 9, 9, 9};
        const u8* e = i == 2 ? entry : other;
        palette[2 * i] = e[1], palette[2 * i + 1] = e[0];
        palette[8 + 2 * i] = e[3], palette[8 + 2 * i + 1] = e[2];
    }
    t->EndAccess();
    device.SetTexture(t, 0);
    Material(1);     // texture colour only: the third stage passes the maps' result
    const f32 white[4] = {1, 1, 1, 1};
    device.DrawRect(0.25f, 0.25f, 0.75f, 0.75f, 0, 0, 1, 1, white, 0.5f);
    const u32 argb = SubGxEfbColour(320, 256);
    // Map 0 holds (green 90, red 200) as (alpha, intensity), map 1 (alpha 170, blue 40): the entry comes
    // back whole.
    EXPECT_NEAR(f64(Channel(argb, 16)), 200, 2) << "red: map 0's intensity";
    EXPECT_NEAR(f64(Channel(argb, 8)), 90, 2) << "green: map 0's alpha";
    EXPECT_NEAR(f64(Channel(argb, 0)), 40, 2) << "blue: map 1's intensity";
    EXPECT_NEAR(f64(Channel(argb, 24)), 170, 2) << "alpha: map 1's alpha";
}

// A movie that shows a luminance map of Y in map 0 and neutral chroma maps (128) in maps 1 and 2 over the
// whole screen, drawn in the projection the movie frame sets.
class GreyMovie : public EMovieBase {
public:
    explicit GreyMovie(u8 y)
    {
        for (u32 m = 0; m < 3; ++m) {
            std::memset(image[m], m == 0 ? y : 128, sizeof image[m]);
            GXInitTexObj(&obj[m], image[m], 4, 4, GX_TF_RGBA8, GX_CLAMP, GX_CLAMP, GX_FALSE, sizeof image[m]);
        }
    }
    int  Open(u32, u32) override { return 1; }
    void Start(u32, u32) override {}
    void Stop() override {}
    bool IsDone() override { return false; }
    bool Draw() override
    {
        for (u32 m = 0; m < 3; ++m)
            GXLoadTexObj(&obj[m], m);
        // Corners at clip-space -1 and 1 through the orthographic projection in force.
        const SubGxRegisterModel& r = SubGxRegisters();
        const auto inverse = [&](u32 row, f32 clip) { return (clip - r.projection[row][3]) / r.projection[row][row]; };
        const f32 z = inverse(2, -0.5f);
        const f32 corners[4][4] = {{-1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 1, 1}, {-1, -1, 0, 1}};
        GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
        GXSetVtxAttrFmt(GX_VTXFMT7, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
        GXBegin(GX_QUADS, GX_VTXFMT7, 4);
        for (const auto& c : corners) {
            GXPosition3f32(inverse(0, c[0]), inverse(1, c[1]), z);
            GXTexCoord2f32(c[2], c[3]);
        }
        GXEnd();
        ++draws;
        return true;
    }
    alignas(32) u8 image[3][64];
    GXTexObj obj[3];
    u32      draws = 0;
};

TEST_F(GxTexture, TheMovieFrameTurnsNeutralChromaIntoGrey)
{
    SubDvdSetDriveStatus(DVD_STATE_END);
    for (u32 y : {16u, 100u, 180u, 235u}) {
        GreyMovie movie{u8(y)};
        device.DrawMovieFrame(&movie);
        ASSERT_EQ(movie.draws, 1u);
        const u32 argb = SubGxEfbColour(320, 256);
        for (u32 shift : {16u, 8u, 0u})
            EXPECT_NEAR(f64(Channel(argb, shift)), f64(y), 2.0) << "Y " << y << " shift " << shift;
    }
}

// A position-sourced generator with the side projection samples at u = 0.7071 (x + y), v = z of the model
// position: a texture of four columns shows, at each pixel, the (bilinear) value at its u.
TEST_F(GxTexture, ASideProjectedPositionGeneratorSamplesAtTheDiagonalAndDepth)
{
    ETextureDesc d;
    d.width = 4, d.height = 4, d.bitsPerTexel = 32, d.format = 1;
    ETexture* t = MakeTexture(d);
    ASSERT_NE(t, nullptr);
    // Column x holds 60 (x + 1) in every channel: alpha-red pairs, then green-blue pairs, per texel.
    u8* image = static_cast<u8*>(ProbeTexels(t));
    for (u32 i = 0; i < 16; ++i) {
        const u8 v = u8(60 * (i % 4 + 1));
        image[2 * i] = 255, image[2 * i + 1] = v, image[32 + 2 * i] = v, image[32 + 2 * i + 1] = v;
    }
    device.SetTexture(t, 0);
    Material(1, 4, 1);
    // A screen-filling strip in clip space (identity view, model and camera projection), z = -0.5.
    std::vector<ERenderVertex> v(4);
    const f32 corners[4][2] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
    for (u32 i = 0; i < 4; ++i) {
        v[i] = ERenderVertex{};
        v[i].position[0] = corners[i][0], v[i].position[1] = corners[i][1], v[i].position[2] = -0.5f;
        v[i].position[3] = 1;
        v[i].normal[2] = 127;
        for (u32 c = 0; c < 4; ++c)
            v[i].colour[c] = 255;
    }
    device.DrawVertexStrip(v.data(), 4);
    // Bilinear between column centres (u + 0.5 texels), clamped at the edges: 60 (1 + clamp(u - 0.5, 0, 3)).
    u32 checked = 0;
    for (u32 py = 8; py < kHeight; py += 24)
        for (u32 px = 8; px < kWidth; px += 24) {
            const f32 x = (f32(px) + 0.5f) / 320.0f - 1.0f, y = 1.0f - (f32(py) + 0.5f) / 256.0f;
            const f32 u = 0.7071f * (x + y) * 4.0f;
            const f32 expected = 60.0f * (1.0f + std::fmax(0.0f, std::fmin(3.0f, u - 0.5f)));
            ++checked;
            EXPECT_NEAR(f64(Channel(SubGxEfbColour(px, py), 16)), f64(expected), 2.0) << px << ", " << py;
        }
    EXPECT_GT(checked, 50u);
}

// A strip compiled into a display list and the same strip sent vertex by vertex give the same picture.
TEST_F(GxTexture, APrecompiledStripAndTheSameStripSentDirectlyDrawTheSamePicture)
{
    ETextureDesc d;
    d.width = 8, d.height = 8, d.bitsPerTexel = 32, d.format = 1;
    ETexture* t = MakeTexture(d);
    ASSERT_NE(t, nullptr);
    u8* image = static_cast<u8*>(ProbeTexels(t));
    for (u32 i = 0; i < 256; ++i)
        image[i] = u8(i * 37 + 11);
    device.SetTexture(t, 0);
    Material();
    EGXStateBlock::Identity(state.ViewMatrix);
    EGXStateBlock::Identity(state.ModelMatrices[0]);
    state.Mark(EGXStateBlock::kViewMatrix | EGXStateBlock::kModelMatrices);
    // A zigzag strip of twelve vertices over the middle of the screen, colours and coordinates varying.
    constexpr u32 kCount = 12;
    std::vector<f32> positions(4 * kCount), uvs(2 * kCount);
    std::vector<u8>  colours(4 * kCount);
    for (u32 i = 0; i < kCount; ++i) {
        positions[4 * i] = -0.8f + 0.15f * f32(i);
        positions[4 * i + 1] = i % 2 ? -0.5f : 0.4f + 0.02f * f32(i);
        positions[4 * i + 2] = -0.5f;
        positions[4 * i + 3] = 1;
        uvs[2 * i] = 0.3f * f32(i), uvs[2 * i + 1] = i % 2 ? 1.2f : -0.1f;
        colours[4 * i] = u8(255 - 20 * i), colours[4 * i + 1] = u8(40 + 15 * i), colours[4 * i + 2] = 200;
        colours[4 * i + 3] = 255;
    }
    EGXDevice::Streams s;
    s.count = kCount;
    s.positions = Console(positions);
    s.uvs = Console(uvs);
    s.colours = Console(colours);
    const auto picture = [] {
        std::vector<u32> p;
        for (u32 y = 0; y < kHeight; y += 2)
            for (u32 x = 0; x < kWidth; x += 2)
                p.push_back(SubGxEfbColour(x, y));
        return p;
    };
    device.DrawStrip(s);
    const std::vector<u32> direct = picture();
    EXPECT_NE(SubGxEfbColour(320, 256), 0xFF000000u) << "the strip drew";

    ERenderDevice recorder;
    recorder.BeginList(1);
    u32 bytes = 0;
    const u8* list = EGXDevice::CompileStrip(&recorder, GXPrimitive(GX_TRIANGLESTRIP), kCount, s.positions, s.uvs,
                                             s.colours, nullptr, &bytes, 0);
    ASSERT_NE(list, nullptr);
    SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
    SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
    s.list = list;
    s.listBytes = bytes;
    device.DrawStrip(s);
    EXPECT_TRUE(picture() == direct) << "the listed strip's picture differs";
    recorder.EndList();
    if (ERenderList* l = recorder.TakeList())
        gRenderer->DeleteList(l);
}

// A render target drawn with a textured rectangle and read back gives the drawn picture.
TEST_F(GxTexture, ARenderTargetDrawnWithATexturedRectReadsBackThePicture)
{
    u32 desc[8] = {64, 32, 3, 0, 0, 0, 1, 1};
    ERenderTargetBase* base = gRenderer->CreateRenderTarget(desc);
    ASSERT_NE(base, nullptr);
    auto* target = static_cast<ERenderTarget*>(base);
    ETextureDesc d;
    d.width = 8, d.height = 8, d.bitsPerTexel = 32, d.format = 1;
    ETexture* t = MakeTexture(d);
    ASSERT_NE(t, nullptr);
    // Left half of the texture (columns 0..3, the first tile column) red, right half blue, opaque.
    u8* image = static_cast<u8*>(ProbeTexels(t));
    for (u32 tile = 0; tile < 4; ++tile)
        for (u32 i = 0; i < 16; ++i) {
            const bool left = tile % 2 == 0;
            u8* p = image + tile * 64;
            p[2 * i] = 255, p[2 * i + 1] = left ? 200 : 0, p[32 + 2 * i] = 0, p[32 + 2 * i + 1] = left ? 0 : 200;
        }
    device.SelectRenderTarget(target);
    device.SetTexture(t, 0);
    Material(1);
    const f32 white[4] = {1, 1, 1, 1};
    // The target's 64 x 32 pixels at the EFB's top left, in screen fractions.
    device.DrawRect(0, 0, 64.0f / kWidth, 32.0f / kHeight, 0, 0, 1, 1, white, 0.5f);
    device.SelectRenderTarget(nullptr);
    std::vector<u8> out(64 * 32 * 4, 0);
    target->ReadPixels(out.data());
    const auto at = [&](u32 x, u32 y) { return &out[(y * 64 + x) * 4]; };
    EXPECT_NEAR(f64(at(10, 16)[0]), 200, 2) << "left half red";
    EXPECT_NEAR(f64(at(10, 16)[2]), 0, 2);
    EXPECT_NEAR(f64(at(50, 16)[2]), 200, 2) << "right half blue";
    EXPECT_NEAR(f64(at(50, 16)[0]), 0, 2);
    gRenderer->DestroyRenderTarget(base);
}

} // namespace gxtexture_test
