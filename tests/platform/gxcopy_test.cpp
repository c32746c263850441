// The EFB's clears and copies: a clear waits until something uses the EFB's pixels, a copy of an area a
// waiting clear covers writes what a copy of the cleared pixels writes, and clears of one rectangle join as
// the update masks say.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sdk_gx.h"
#include "sdk_gxregs.h"
#include "sdk_test.h"

namespace gxcopy_test {

struct GxCopy : ::testing::Test {
    void SetUp() override
    {
        SubResetGx();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    }
    void TearDown() override { SubResetGx(); }

    // A pattern in every pixel of the EFB, so that a copy that read the wrong pixels would show it.
    static void Pattern()
    {
        for (u32 y = 0; y < 528; y += 4)
            for (u32 x = 0; x < 640; x += 8)
                SubGxFillEfb(x, y, 8, 4, 0x01000000u * ((x + y) % 251) | (x * 7 % 256) << 16 | (y * 3 % 256) << 8 | 0x5A);
    }

    std::vector<u8> fifo = std::vector<u8>(64 * 1024);
};

struct Copy {
    const char* name;
    bool        display;
    u16         src[4];
    f32         yScale;                 // display
    bool        filter;                 // display
    u16         width, height;          // texture
    GXTexFmt    format;                 // texture
    bool        mipmap;                 // texture
};

// The copy into a buffer of `bytes` filled with 0xAA first.
std::vector<u8> CopyInto(const Copy& c, size_t bytes)
{
    std::vector<u8> out(bytes, 0xAA);
    if (c.display) {
        const u8 taps[7] = {4, 4, 16, 16, 16, 4, 4};
        GXSetCopyFilter(GX_FALSE, nullptr, GXBool(c.filter), taps);
        GXSetDispCopySrc(c.src[0], c.src[1], c.src[2], c.src[3]);
        GXSetDispCopyDst(c.src[2], c.src[3]);
        GXSetDispCopyYScale(c.yScale);
        GXCopyDisp(out.data(), GX_FALSE);
    } else {
        GXSetTexCopySrc(c.src[0], c.src[1], c.src[2], c.src[3]);
        GXSetTexCopyDst(c.width, c.height, c.format, GXBool(c.mipmap));
        GXCopyTex(out.data(), GX_FALSE);
    }
    return out;
}

// A copy of an area that a waiting clear covers is the copy of the cleared pixels, byte for byte: copied once
// with the clear waiting, then again once a peek has written it into the EFB.
TEST_F(GxCopy, ACopyOfAWaitingClearIsTheCopyOfTheClearedPixels)
{
    const Copy copies[] = {
        {"display, filtered", true, {16, 8, 320, 240}, 1.0f, true, 0, 0, GX_TF_RGB565, false},
        {"display, unfiltered", true, {16, 8, 320, 240}, 1.0f, false, 0, 0, GX_TF_RGB565, false},
        {"display, scaled down", true, {0, 0, 640, 480}, 0.5f, true, 0, 0, GX_TF_RGB565, false},
        {"display past the EFB's edges", true, {600, 500, 80, 40}, 1.0f, true, 0, 0, GX_TF_RGB565, false},
        {"texture RGB565", false, {32, 16, 64, 64}, 1.0f, false, 64, 64, GX_TF_RGB565, false},
        {"texture RGB565 halved", false, {32, 16, 128, 128}, 1.0f, false, 64, 64, GX_TF_RGB565, true},
        {"texture RGBA8", false, {8, 4, 30, 18}, 1.0f, false, 30, 18, GX_TF_RGBA8, false},
        {"texture RGB565, part tiles", false, {100, 50, 22, 10}, 1.0f, false, 22, 10, GX_TF_RGB565, false},
        {"texture past the EFB's edge", false, {620, 520, 40, 16}, 1.0f, false, 40, 16, GX_TF_RGB565, false},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.name);
        const size_t bytes = c.display ? size_t(c.src[2]) * c.src[3] * 2
                                       : GXGetTexBufferSize(c.width, c.height, c.format, GX_FALSE, 0);
        Pattern();
        GXSetCopyClear({0x30, 0x90, 0xE0, 0x40}, 0x123456);
        // The clear: the copy's own area, through a display copy that clears it.
        GXSetDispCopySrc(c.src[0], c.src[1], c.display ? c.src[2] : u16(c.width * (c.mipmap ? 2 : 1)),
                         c.display ? c.src[3] : u16(c.height * (c.mipmap ? 2 : 1)));
        GXSetDispCopyDst(0, 0);
        GXSetDispCopyYScale(1.0f);
        std::vector<u8> scratch(size_t(640) * 528 * 2);
        GXCopyDisp(scratch.data(), GX_TRUE);
        const std::vector<u8> waiting = CopyInto(c, bytes);
        SubGxEfbColour(0, 0);   // writes the clear into the EFB
        const std::vector<u8> written = CopyInto(c, bytes);
        EXPECT_EQ(waiting, written);
        EXPECT_NE(waiting, std::vector<u8>(bytes, 0xAA)) << "the copy wrote";
    }
}

// Clears of one rectangle join: each sets the bits its update masks allow, the later over the earlier, and the
// depth of the last that sets it; pixels outside keep what they held.
TEST_F(GxCopy, ClearsOfOneRectangleSetWhatTheirMasksAllowInTurn)
{
    SubGxFillEfb(0, 0, 640, 528, 0x80112233u);
    SubGxFillEfbDepth(0, 0, 640, 528, 0x000001);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_LINEAR);
    GXSetDispCopySrc(10, 10, 20, 20);
    GXSetDispCopyDst(20, 20);
    std::vector<u8> xfb(20 * 20 * 2);
    // First the colour and the depth, not the alpha.
    GXSetCopyClear({0x82, 0x41, 0xC3, 0xFF}, 0x00ABCD);   // values RGBA6 keeps as they are
    GXSetAlphaUpdate(GX_FALSE);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    GXCopyDisp(xfb.data(), GX_TRUE);
    // Then the alpha alone, no depth.
    GXSetCopyClear({0x00, 0x00, 0x00, 0x41}, 0x999999);
    GXSetAlphaUpdate(GX_TRUE);
    GXSetColorUpdate(GX_FALSE);
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_FALSE);
    GXCopyDisp(xfb.data(), GX_TRUE);
    EXPECT_EQ(SubGxEfbColour(15, 15), 0x418241C3u) << "the first clear's colour, the second's alpha";
    EXPECT_EQ(SubGxEfbDepth(15, 15), 0x00ABCDu) << "the first clear's depth";
    EXPECT_EQ(SubGxEfbColour(9, 15), 0x80112233u) << "outside the rectangle";
    EXPECT_EQ(SubGxEfbDepth(30, 30), 0x000001u);
}

// A clear waits only until something uses the pixels: a poke after it lands on the cleared pixel, and a clear
// of another rectangle writes the first one first.
TEST_F(GxCopy, AClearIsWrittenBeforeAnyOtherUseOfTheEfb)
{
    SubGxFillEfb(0, 0, 640, 528, 0xFF000000u);
    GXSetCopyClear({0xFF, 0x00, 0x00, 0xFF}, 0xFFFFFF);
    GXSetDispCopySrc(0, 0, 64, 64);
    GXSetDispCopyDst(64, 64);
    std::vector<u8> xfb(64 * 64 * 2);
    GXCopyDisp(xfb.data(), GX_TRUE);
    GXPokeARGB(5, 5, 0xFF00FF00u);
    u32 poked = 0, cleared = 0;
    GXPeekARGB(5, 5, &poked);
    GXPeekARGB(6, 5, &cleared);
    EXPECT_EQ(poked, 0xFF00FF00u);
    EXPECT_EQ(cleared, 0xFFFF0000u);
    GXSetCopyClear({0x00, 0x00, 0xFF, 0xFF}, 0xFFFFFF);
    GXSetTexCopySrc(32, 32, 64, 64);
    GXSetTexCopyDst(64, 64, GX_TF_RGB565, GX_FALSE);
    std::vector<u8> texels(GXGetTexBufferSize(64, 64, GX_TF_RGB565, GX_FALSE, 0));
    GXCopyTex(texels.data(), GX_TRUE);
    EXPECT_EQ(SubGxEfbColour(10, 10), 0xFFFF0000u) << "the first clear, outside the second";
    EXPECT_EQ(SubGxEfbColour(40, 40), 0xFF0000FFu) << "the second";
    EXPECT_EQ(SubGxEfbColour(5, 5), 0xFF00FF00u) << "the poke, outside the second";
}

} // namespace gxcopy_test
