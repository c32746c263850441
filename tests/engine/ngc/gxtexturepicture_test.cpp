// A picture test of the console texture classes: one texture of each class made by the renderer, a 16 x 16
// pattern written through its pixel access as the format stores it, bound to the GX device and drawn one
// texel a pixel through the substitute's pixel pipeline, against the picture the generator computes from
// the same patterns (tools/make_reference_pictures.py, scene "texture-classes").
//
// The textures filter bilinearly, so the rectangles map one texel onto one pixel: the whole texture (0..1)
// over a 16 x 16 pixel rectangle puts every pixel centre on a texel centre, where it samples that texel alone.
// A rectangle half a pixel off its corners would sample between texels and blend them.
#include "gx_test_support.h"

#include "graphics/e_gxtexture.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_texture.h"
#include "ngc/e_gxshaderpass.h"
#include "picture_compare.h"
#include "sdk_picture.h"
#include "sdk_raster.h"

namespace gxtexturepicture_test {

constexpr u32 kWidth = 640, kHeight = 512, kSide = 16;

// The patterns, as the generator defines them: the stored value of texel (x, y), or of palette entry i.
u16 Opaque555(u32 r, u32 g, u32 b) { return u16(0x8000 | r << 10 | g << 5 | b); }
u16 Rgb565(u32 r, u32 g, u32 b) { return u16(r << 11 | g << 5 | b); }

void Rgba8Texel(u32 x, u32 y, u8 out[4])
{
    out[0] = u8(16 * x + 8), out[1] = u8(16 * y + 4), out[2] = u8(255 - 8 * (x + y)), out[3] = 255;
}
u16 Rgb5a3Texel(u32 x, u32 y)
{
    return y < 8 ? Opaque555(2 * x + 1, 31 - 2 * y, x + y) : u16(7 << 12 | (15 - x) << 8 | y << 4 | (x * y) % 16);
}
u32 C4Index(u32 x, u32 y) { return (x + 5 * y) % 16; }
u16 C4Entry(u32 i) { return Opaque555(31 - 2 * i, 2 * i, 7 * i % 32); }
u32 C8Index(u32 x, u32 y) { return x + 16 * y; }
u16 C8Entry(u32 i) { return Opaque555(2 * (i % 16) + 1, 2 * (i / 16), 11 * i % 32); }
u32 SplitIndex(u32 x, u32 y) { return (3 * x + 7 * y) % 64; }
void SplitEntry(u32 i, u8 out[4])
{
    out[0] = u8(4 * i + 2), out[1] = u8(255 - 4 * i), out[2] = u8(37 * i % 256), out[3] = 255;
}

void PutBE16(u8* p, u16 v) { p[0] = u8(v >> 8), p[1] = u8(v); }

// Block (bx, by) of the block-compressed pattern: two RGB565 colours and a row of 2-bit indices a byte,
// the first texel in the top bits. Even blocks hold the larger colour first (four colours), odd ones the
// smaller first (three colours and transparent; the pattern uses the three colours only).
void CmprBlock(u32 bx, u32 by, u8 out[8])
{
    const u16  a = Rgb565(7 + 8 * bx, 15 + 16 * by, 31 - 4 * (bx + by)), b = Rgb565(2 + bx, 3 + 5 * by, 4 + 2 * bx);
    const bool four = (bx + by) % 2 == 0;
    PutBE16(out, four ? a : b);
    PutBE16(out + 2, four ? b : a);
    for (u32 y = 0; y < 4; ++y) {
        u8 row = 0;
        for (u32 x = 0; x < 4; ++x)
            row = u8(row | (four ? (x + 2 * y) % 4 : (x + y) % 3) << (6 - 2 * x));
        out[4 + y] = row;
    }
}

class GxTexturePicture : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        SubRasterEnable(true);
        SubGxFillEfb(0, 0, kWidth, kHeight, 0xFF000000);
        SubGxFillEfbDepth(0, 0, kWidth, kHeight, 0xFFFFFF);
        EGXTextureGlobals::Get().nextTlutSlot = 0;
    }
    void TearDown() override
    {
        device.SetTexture(nullptr, 0);
        for (ETexture* t : mTextures)
            gRenderer->DestroyTexture(t);
        SubRasterEnable(false);
        GxStateFixture::TearDown();
    }

    // A 16 x 16 texture of the renderer (clamped, one level), opened for writing: its level 0 comes back
    // in `pixels` with its row bytes; null when it cannot be made.
    ETexture* Open(u8 format, u8 bits, u8 paletteBits, u16 entries, u32 flags, u8** pixels, u32* rowBytes)
    {
        ETextureDesc d;
        d.width = d.height = kSide, d.format = format, d.bitsPerTexel = bits, d.flags = flags;
        d.paletteBits = paletteBits, d.paletteEntries = entries, d.hasPalette = entries != 0;
        ETexture* t = gRenderer->CreateTexture(&d);
        if (!t)
            return nullptr;
        mTextures.push_back(t);
        u32 rows = 0;
        EXPECT_EQ(t->BeginAccess(ETexture::kAccessWrite), 1);
        *pixels = static_cast<u8*>(t->GetLevelPixels(0, rowBytes, &rows));
        EXPECT_EQ(rows, kSide);
        return *pixels ? t : nullptr;
    }

    // The six textures, written as the generator's patterns, in the order the rectangles show them.
    void WriteTextures()
    {
        u8* p = nullptr;
        u32 row = 0;
        ETexture* rgba8 = Open(1, 32, 0, 0, 0, &p, &row);
        ASSERT_NE(rgba8, nullptr);
        for (u32 y = 0; y < kSide; ++y)
            for (u32 x = 0; x < kSide; ++x)
                Rgba8Texel(x, y, p + y * row + x * 4);
        rgba8->EndAccess();

        ETexture* rgb5a3 = Open(130, 16, 0, 0, 0, &p, &row);
        ASSERT_NE(rgb5a3, nullptr);
        for (u32 y = 0; y < kSide; ++y)
            for (u32 x = 0; x < kSide; ++x)
                PutBE16(p + y * row + x * 2, Rgb5a3Texel(x, y));
        rgb5a3->EndAccess();

        // Block-compressed texels have no linear form: pixel access hands out the stored blocks (the texture
        // is not direct), written as the 8 x 8 tiles they are stored in, each four blocks (top left, top
        // right, bottom left, bottom right).
        ETexture* cmpr = Open(129, 4, 0, 0, 0, &p, &row);
        ASSERT_NE(cmpr, nullptr);
        for (u32 ty = 0; ty < kSide / 8; ++ty)
            for (u32 tx = 0; tx < kSide / 8; ++tx)
                for (u32 b = 0; b < 4; ++b)
                    CmprBlock(tx * 2 + b % 2, ty * 2 + b / 2, p + ((ty * (kSide / 8) + tx) * 4 + b) * 8);
        cmpr->EndAccess();

        ETexture* c4 = Open(131, 4, 16, 16, 0, &p, &row);
        ASSERT_NE(c4, nullptr);
        for (u32 y = 0; y < kSide; ++y)
            for (u32 x = 0; x < kSide; x += 2)
                p[y * row + x / 2] = u8(C4Index(x, y) << 4 | C4Index(x + 1, y));
        WritePalette(c4, 16, [](u32 i, u8* e) { PutBE16(e, C4Entry(i)); });

        ETexture* c8 = Open(132, 8, 16, 256, 0, &p, &row);
        ASSERT_NE(c8, nullptr);
        for (u32 y = 0; y < kSide; ++y)
            for (u32 x = 0; x < kSide; ++x)
                p[y * row + x] = u8(C8Index(x, y));
        WritePalette(c8, 256, [](u32 i, u8* e) { PutBE16(e, C8Entry(i)); });

        ETexture* split = Open(138, 8, 32, 64, 0, &p, &row);
        ASSERT_NE(split, nullptr);
        ASSERT_EQ(EGXTextureOf(split)->GetMapCount(), 2u);
        for (u32 y = 0; y < kSide; ++y)
            for (u32 x = 0; x < kSide; ++x)
                p[y * row + x] = u8(SplitIndex(x, y));
        WritePalette(split, 64, [](u32 i, u8* e) { SplitEntry(i, e); });
    }

    // Fills an open texture's palette (`entry` writes entry i at its place) and ends the access.
    template <typename Entry> void WritePalette(ETexture* t, u32 entries, Entry entry)
    {
        u8* palette = static_cast<u8*>(t->GetPalette());
        ASSERT_NE(palette, nullptr);
        const u32 bytes = t->GetDesc().paletteBits / 8;
        for (u32 i = 0; i < entries; ++i)
            entry(i, palette + i * bytes);
        t->EndAccess();
    }

    // Rectangle k: 16 x 16 pixels from (64 + 96 k, 248), the whole texture over it, its colour alone.
    void Draw(ETexture* t, u32 k)
    {
        device.SetTexture(t, 0);
        EShaderPass pass;
        pass.MaterialFlags &= ~EMaterialState::kLit;
        pass.Stages[0].textureColourOnly = 1;
        pass.Stages[0].UScale = pass.Stages[0].VScale = 1.0f;
        device.ApplyPass(&pass, -1);
        device.FlushLighting();
        const f32 left = f32(64 + 96 * k), top = 248.0f, white[4] = {1, 1, 1, 1};
        device.DrawRect(left / kWidth, top / kHeight, (left + kSide) / kWidth, (top + kSide) / kHeight, 0.0f, 0.0f,
                        1.0f, 1.0f, white, 0.5f);
    }

    std::vector<ETexture*> mTextures;
};

TEST_F(GxTexturePicture, EveryTextureClassDrawsItsWrittenPatternAsTheGeneratorsPicture)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    WriteTextures();
    ASSERT_EQ(mTextures.size(), 6u);
    const u32 formats[6] = {GX_TF_RGBA8, GX_TF_RGB5A3, GX_TF_CMPR, GX_TF_C4, GX_TF_C8, GX_TF_C8};
    for (u32 k = 0; k < 6; ++k) {
        EXPECT_EQ(EGXTextureOf(mTextures[k])->GetGxFormat(), formats[k]) << k;
        Draw(mTextures[k], k);
    }
    EXPECT_EQ(Findings(), "");
    EXPECT_TRUE(PicturesMatch(EfbPicture(kWidth, kHeight), ReferencePicture("texture-classes-efb"),
                              "texture-classes"));
}

// Passes applied through the frame device as the level's draws apply them: a textured pass, then a pass of no
// stages (the sample disc's walls and caps are such passes). The second rectangle shows its own colour, not the
// texture the first pass left on stage 0. (Without a texture the stage passes the rasterised colour through, the
// drawn colour's half, which a texture stage doubles.)
TEST_F(GxTexturePicture, APassWithoutStagesAfterATexturedPassDrawsItsColourUntextured)
{
    u8* p = nullptr;
    u32 row = 0;
    ETexture* red = Open(1, 32, 0, 0, 0, &p, &row);
    ASSERT_NE(red, nullptr);
    for (u32 y = 0; y < kSide; ++y)
        for (u32 x = 0; x < kSide; ++x) {
            u8* texel = p + y * row + x * 4;
            texel[0] = 255, texel[1] = 0, texel[2] = 0, texel[3] = 255;
        }
    red->EndAccess();
    ERenderDevice* frame = gRenderer->GetDevice(0);
    ASSERT_NE(frame, nullptr);

    struct Case {
        const char* what;
        u8          stages;
        ETexture*   texture;
        f32         colour[4];
        u8          expected[3];
    };
    const Case cases[] = {
        {"the textured pass: its texture's colour", 1, red, {1, 1, 1, 1}, {255, 0, 0}},
        {"a pass of no stages after it: the vertex colour", 0, nullptr, {0, 1, 0, 1}, {0, 127, 0}},
        {"a stage without a texture: the vertex colour", 1, nullptr, {0, 0, 1, 1}, {0, 0, 127}},
    };
    for (u32 k = 0; k < 3; ++k) {
        const Case& c = cases[k];
        EMaterialState record;
        record.TextureCount = c.stages;
        record.MaterialFlags &= ~EMaterialState::kLit;
        record.Stages[0].Texture = c.texture;
        record.Stages[0].textureColourOnly = 1;
        record.Stages[0].UScale = record.Stages[0].VScale = 1.0f;
        EGXShaderPass pass;
        ASSERT_EQ(pass.Assign(&record), 1);
        if (k == 2)   // the texture bound again, as a draw before may leave it: the stage's null replaces it
            frame->SetTexture(red, 0);
        pass.Apply(frame, 0);
        device.FlushLighting();
        const f32 left = f32(64 + 96 * k), top = 248.0f;
        device.DrawRect(left / kWidth, top / kHeight, (left + kSide) / kWidth, (top + kSide) / kHeight, 0.0f, 0.0f,
                        1.0f, 1.0f, c.colour, 0.5f);
    }
    EXPECT_EQ(Findings(), "");
    const Picture efb = EfbPicture(kWidth, kHeight);
    for (u32 k = 0; k < 3; ++k) {
        SCOPED_TRACE(cases[k].what);
        const u8* pixel = efb.At(64 + 96 * k + kSide / 2, 248 + kSide / 2);
        for (u32 ch = 0; ch < 3; ++ch)
            EXPECT_NEAR(pixel[ch], cases[k].expected[ch], 2) << "channel " << ch;
    }
}

} // namespace gxtexturepicture_test
