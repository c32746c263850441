// The order table as a picture: three half-transparent squares queued out of order, drawn back to front by
// the order table's sort through the substitute's pixel pipeline, and compared with the reference picture of
// the project's generator (tools/make_reference_pictures.py, scene "scene-squares").
#include <gtest/gtest.h>

#include <vector>

#include "gx_pixel_space.h"
#include "heap_test_support.h"
#include "picture_compare.h"
#include "scene/e_level.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace {

constexpr u32 kWidth = 640, kHeight = 512;

// One square of the picture: its pixel rectangle and colour; its view alpha comes from its instance.
struct Square {
    f32 left, top, right, bottom;
    u8  r, g, b;
};

// Draws the record's square (words[0] indexes `gSquares`) with the alpha of the instance the level
// drew it for.
const Square* gSquares = nullptr;

void DrawSquare(ERenderContext*, EOrderRecord* record)
{
    const Square& s = gSquares[record->words[0]];
    const u8 a = u8(record->instance->GetViewAlpha() * 255.0f + 0.5f);
    const f32 corners[4][2] = {{s.left, s.top}, {s.right, s.top}, {s.right, s.bottom}, {s.left, s.bottom}};
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (const auto& c : corners) {
        GXPosition3f32(c[0], c[1], 0.5f);
        GXColor4u8(s.r, s.g, s.b, a);
    }
    GXEnd();
}

class ScenePicture : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        heaptest::WithMainHeap::SetUp();
        SubResetGx();
        ASSERT_NE(GXInit(mFifo.data(), u32(mFifo.size())), nullptr);
        SubRasterEnable(true);
        GxSetPixelSpace(kWidth, kHeight);
        GXClearVtxDesc();
        GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
        GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
    }
    void TearDown() override
    {
        SubResetGx();
        SubRasterEnable(false);
        gSquares = nullptr;
    }

    static Picture Efb()
    {
        Picture picture = Picture::Solid(kWidth, kHeight, 0, 0, 0);
        for (u32 y = 0; y < kHeight; ++y)
            for (u32 x = 0; x < kWidth; ++x) {
                const u32 argb = SubGxEfbColour(x, y);
                u8* p = picture.At(x, y);
                p[0] = u8(argb >> 16);
                p[1] = u8(argb >> 8);
                p[2] = u8(argb);
            }
        return picture;
    }

    std::vector<u8> mFifo = std::vector<u8>(64 * 1024);
};

TEST_F(ScenePicture, ThreeHalfTransparentSquaresAreDrawnFarToNearThroughTheOrderTable)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    // Red farthest, then green, then blue; queued near first so that only the sort puts them in order.
    static const Square squares[3] = {{120, 96, 360, 336, 255, 0, 0},
                                      {200, 160, 440, 400, 0, 255, 0},
                                      {280, 224, 520, 464, 0, 0, 255}};
    gSquares = squares;
    const f32 points[3][3] = {{0.0f, 30.0f, 0.0f}, {0.0f, 20.0f, 0.0f}, {0.0f, 10.0f, 0.0f}};
    ERLevel level;
    EIGameInstance instances[3];
    for (u32 i : {2u, 0u, 1u}) {
        instances[i].viewAlpha[0] = 0.5f;
        EOrderRecord record;
        record.callback = DrawSquare;
        record.words[0] = i;
        record.point = points[i];
        record.instance = &instances[i];
        record.object = &instances[i];
        level.QueueOrderTableInstance(record);
    }
    level.FlushOrderTable();
    EXPECT_TRUE(PicturesMatch(Efb(), ReferencePicture("scene-squares-efb"), "scene-squares"));
}

} // namespace
