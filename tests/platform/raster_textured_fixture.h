// What the pixel pipeline's tests of whole draws start from: a fresh pipeline drawing in EFB pixels (no face
// culled), positions, colours and one set of texture coordinates given directly (set 0 generated from them
// as they are), and map 0 an 8 x 8 RGBA8 image of the bytes the test names. Each case must leave no finding.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "gx_pixel_space.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_gxregs.h"
#include "sdk_raster.h"
#include "sdk_test.h"

// The EFB of `width` x `height` pixels, colour and depth, pixel by pixel.
inline std::vector<u32> EfbColourAndDepth(u32 width, u32 height)
{
    std::vector<u32> out;
    out.reserve(size_t(width) * height * 2);
    for (u32 y = 0; y < height; ++y)
        for (u32 x = 0; x < width; ++x)
            out.push_back(SubGxEfbColour(x, y)), out.push_back(SubGxEfbDepth(x, y));
    return out;
}

// The first pixel where two planes of `width` pixels a row differ, as text naming the plane and each side's value
// under its name (`first`, `second`); "" when none does.
inline std::string FirstPlaneDifference(const std::vector<u32>& a, const std::vector<u32>& b, u32 width,
                                        const char* plane, const char* first, const char* second)
{
    if (a.size() != b.size())
        return std::string(plane) + " sizes differ";
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i]) {
            char text[160];
            std::snprintf(text, sizeof text, "%s at (%zu, %zu): %s %08X, %s %08X", plane, i % width, i / width,
                          first, a[i], second, b[i]);
            return text;
        }
    return "";
}

// Puts the pipeline's host threads back to the default at the end of a case that set them.
struct RasterThreadsBack {
    ~RasterThreadsBack() { SubRasterSetThreads(0); }
};

struct RasterTexturedFixture : ::testing::Test {
    static constexpr u32 kWidth = 640, kHeight = 512;

    void SetUp() override
    {
        SubResetGx();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        SubRasterEnable(true);
        GxSetPixelSpace(kWidth, kHeight);
        GxSetDirectTexturedVertices();
        image.assign(4 * 64, 0);
        for (size_t i = 0; i < image.size(); ++i)
            image[i] = ImageByte(i);
        GXInitTexObj(&obj, image.data(), 8, 8, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE, u32(image.size()));
        GXLoadTexObj(&obj, 0);
    }
    void TearDown() override
    {
        EXPECT_TRUE(SubGxFindings().empty()) << SubGxFindings().front().code;
        SubResetGx();
        SubRasterEnable(false);
    }

    // Byte i of map 0's image.
    virtual u8 ImageByte(size_t i) const = 0;

    std::vector<u8> fifo = std::vector<u8>(64 * 1024);
    std::vector<u8> image;
    GXTexObj        obj{};
};
