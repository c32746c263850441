// The compositor's pixel work: layers over a page, the accessory page's replacement, the mask values and the
// clamps to the layer, the mask and the page.
#include <gtest/gtest.h>

#include <vector>

#include "base/e_endian.h"
#include "body/skinblend.h"
#include "material/e_texturepixels.h"

namespace skinblend_test {

// A page of size x size colours, all `fill`, with its mask.
struct Page {
    // Colours are written big-endian, so 0xRRGGBBAA lies in memory as the bytes R, G, B, A on a
    // host of either byte order, and the expected values can be plain hex.
    explicit Page(u32 size, u32 fill = 0) : pixels(size * size * 4), mask(size * size, 0), size(size)
    {
        for (u32 i = 0; i < size * size; ++i)
            EBE::Write32(&pixels[i * 4], fill);
    }
    // The view borrows both vectors and gives its pitch in bytes, four to a texel, so it is valid
    // only while this Page lives.
    SkinPage View() { return SkinPage{ pixels.data(), size * 4, size, mask.data() }; }
    u32      At(u32 x, u32 y) const { return EBE::Read32(&pixels[(y * size + x) * 4]); }
    u8       MaskAt(u32 x, u32 y) const { return mask[y * size + x]; }

    std::vector<u8> pixels;
    std::vector<u8> mask;
    u32             size;
};

// A 32-bit layer of w x h texels, all `colour`.
struct Layer {
    // texels.rows points into bytes, so a layer is used where it was built: a copy would still
    // point at the first one's storage.
    Layer(u32 w, u32 h, u32 colour) : bytes(w * h * 4)
    {
        for (u32 i = 0; i < w * h; ++i)
            EBE::Write32(&bytes[i * 4], colour);
        texels.rows = bytes.data();
        texels.pitch = w * 4;
        texels.width = w;
        texels.height = h;
    }
    std::vector<u8> bytes;
    SkinTexels      texels;
};

TEST(SkinBlend, ALayerTexelGoesOverThePageOrReplacesIt)
{
    struct Case {
        u32  page;
        u32  texel;
        bool replace;
        // Over an opaque page a channel moves towards the texel by alpha / 255: red 0x30 under
        // 0x90 at alpha 0x40 gives 48 + 96 * 64 / 255 = 72, which is 0x48.
        u32  expected;
        // With no mask texture the texel's own alpha becomes the mask value, in both modes.
        u8   mask;
    } const cases[] = {
        { 0x3060A0FF, 0x90C0F040, false, 0x4878B4FF, 0x40 },   // over, alpha 255
        { 0x000000FF, 0x80402080, false, 0x402010FF, 0x80 },
        { 0x3060A0FF, 0x90C0F0FF, false, 0x90C0F0FF, 0xFF },   // opaque: replaced
        { 0x3060A0FF, 0x90C0F000, false, 0x3060A0FF, 0x00 },   // transparent: nothing
        { 0x000000FF, 0x80402080, true, 0x80402080, 0x80 },    // the accessory page takes the texel
        { 0x00000000, 0x11223344, true, 0x11223344, 0x44 },
        { 0x55555555, 0x11223300, true, 0x55555555, 0x00 },
    };
    for (const Case& c : cases) {
        Page  page(4, c.page);
        Layer layer(2, 2, c.texel);
        SkinPage view = page.View();
        // Two by two texels at (1, 1) leave a border one texel wide, so (0, 0) and (3, 3) show a
        // write outside the rectangle.
        SkinBlendLayer(view, 1, 1, 2, 2, layer.texels, nullptr, c.replace);
        EXPECT_EQ(page.At(1, 1), c.expected) << std::hex << c.texel;
        EXPECT_EQ(page.At(2, 2), c.expected) << std::hex << c.texel;
        EXPECT_EQ(page.MaskAt(2, 2), c.mask) << std::hex << c.texel;
        EXPECT_EQ(page.At(0, 0), c.page) << "outside the rectangle";
        EXPECT_EQ(page.At(3, 3), c.page) << "outside the rectangle";
    }
}

TEST(SkinBlend, TheMaskValueComesFromThePalettisedMaskOrTheThirtyTwoBitMasksAlpha)
{
    const u8  indexes[4] = { 1, 1, 1, 1 };
    // Entry 0 is all zero and entry 1 ends in 0xB7, so reading the wrong entry, or the index
    // itself, cannot give the expected mask value.
    const u8  palette[8] = { 0, 0, 0, 0, 0x12, 0x34, 0x56, 0xB7 };
    SkinTexels palettised;
    palettised.rows = indexes;
    palettised.pitch = 2;
    palettised.width = palettised.height = 2;
    palettised.bits = 8;
    palettised.palette = palette;
    palettised.paletteEntries = 2;
    Layer rgba(2, 2, 0xFFFFFFB7);

    for (const SkinTexels* mask : { &palettised, &rgba.texels }) {
        Page  page(2);
        Layer layer(2, 2, 0x11223344);
        SkinPage view = page.View();
        SkinBlendLayer(view, 0, 0, 2, 2, layer.texels, mask, true);
        EXPECT_EQ(page.MaskAt(1, 1), 0xB7);
        // The mask plane keeps the full 0xB7 until the merge, which ORs its top three bits into
        // the alpha: 0x44 | (0xB7 & 0xE0) = 0x44 | 0xA0 = 0xE4.
        SkinMergeMask(view);
        EXPECT_EQ(page.At(1, 1), 0x112233E4u) << "alpha 0x44 with the mask's top three bits 0xA0";
    }

    Page  page(2);
    Layer layer(2, 2, 0x11223344);
    SkinPage view = page.View();
    SkinBlendLayer(view, 0, 0, 2, 2, layer.texels, nullptr, true);
    SkinMergeMask(view);
    // The mask value is then 0x44 itself, and its top bits, 0x40, are already set in that alpha.
    EXPECT_EQ(page.At(0, 0), 0x11223344u) << "without a mask the alpha stays the layer's";
}

TEST(SkinBlend, TheBlendStaysInsideTheLayerTheMaskAndThePage)
{
    struct Case {
        u32 x0, y0, w, h;     // the rectangle asked for
        u32 layerW, layerH;
        u32 maskW, maskH;     // 0: no mask
        // The painted size is the smallest of rectangle, layer, mask and room left on the page:
        // from (6, 5) on an 8 x 8 page, 2 x 3 texels remain.
        u32 paintedW, paintedH;
    } const cases[] = {
        { 0, 0, 8, 8, 4, 4, 0, 0, 4, 4 },    // a small layer fills the top-left corner only
        { 6, 5, 8, 8, 8, 8, 0, 0, 2, 3 },    // cut at the page's edge
        { 0, 0, 8, 8, 8, 8, 3, 2, 3, 2 },    // cut by the mask
        { 8, 0, 8, 8, 8, 8, 0, 0, 0, 0 },    // starts past the page
    };
    for (const Case& c : cases) {
        Page  page(8);
        Layer layer(c.layerW, c.layerH, 0xFFFFFFFF);
        Layer mask(c.maskW ? c.maskW : 1, c.maskH ? c.maskH : 1, 0x000000E0);
        SkinPage view = page.View();
        SkinBlendLayer(view, c.x0, c.y0, c.w, c.h, layer.texels, c.maskW ? &mask.texels : nullptr, false);
        u32 painted = 0;
        for (u32 y = 0; y < 8; ++y)
            for (u32 x = 0; x < 8; ++x)
                if (page.At(x, y) != 0) {
                    ++painted;
                    // Position and count together prove an exact fill: nothing lies outside the
                    // expected rectangle and the number painted equals its area.
                    EXPECT_TRUE(x >= c.x0 && x < c.x0 + c.paintedW && y >= c.y0 && y < c.y0 + c.paintedH)
                        << x << "," << y;
                }
        EXPECT_EQ(painted, c.paintedW * c.paintedH) << c.x0 << "," << c.y0;
    }
}

TEST(SkinBlend, AnIndexPastThePaletteReadsAsTransparent)
{
    const u8  indexes[1] = { 5 };
    const u8  palette[4] = { 0xFF, 0xFF, 0xFF, 0xFF };
    SkinTexels layer;
    layer.rows = indexes;
    layer.pitch = 1;
    layer.width = layer.height = 1;
    layer.bits = 8;
    layer.palette = palette;
    layer.paletteEntries = 1;
    // Index 5 lies past the single entry; the zero returned has alpha 0, so the blend below leaves
    // the page's colour.
    EXPECT_EQ(layer.At(0, 0), 0u);
    Page page(1, 0x123456FF);
    SkinPage view = page.View();
    SkinBlendLayer(view, 0, 0, 1, 1, layer, nullptr, false);
    EXPECT_EQ(page.At(0, 0), 0x123456FFu);
}

// The blend keeps the arithmetic of the image tools' "over" blend for every alpha.
TEST(SkinBlend, TheOverBlendIsTheImageToolsOverEveryAlpha)
{
    u32 seed = 12345;
    for (u32 alpha = 0; alpha <= 255; ++alpha) {
        // Unsigned overflow wraps, so the fixed seed gives the same colours on each run.
        seed = seed * 1103515245u + 12345u;
        const u32 under = seed | 0xFFu;
        const u32 over = (seed * 2654435761u & 0xFFFFFF00u) | alpha;
        Page  page(1, under);
        Layer layer(1, 1, over);
        SkinPage view = page.View();
        SkinBlendLayer(view, 0, 0, 1, 1, layer.texels, nullptr, false);
        EXPECT_EQ(page.At(0, 0), BlendRgbaOver(under, over)) << "alpha " << alpha;
    }
}

}   // namespace skinblend_test
