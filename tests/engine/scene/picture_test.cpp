// The scene as pictures, drawn through the substitute's pixel pipeline and compared with the reference
// pictures of the project's generator (tools/make_reference_pictures.py):
//   "scene-squares": three half-transparent squares queued out of order, drawn back to front by the order
//     table's sort;
//   "scene-floor-noon" and "scene-floor-night": a 4 x 4 grey floor lit by the level's outdoor lights after
//     the time-of-day lighting of a two-key table (bright noon, dark blue night) and the light grid's update.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gx_pixel_space.h"
#include "heap_test_support.h"
#include "picture_compare.h"
#include "scene/e_level.h"
#include "scene/e_timeofday.h"
#include "sdk_gx.h"
#include "sdk_gxefb.h"
#include "sdk_picture.h"
#include "sdk_raster.h"
#include "sdk_test.h"

namespace picture_test {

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

    static Picture Efb() { return EfbPicture(kWidth, kHeight); }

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

// The two keys of the floor pictures; the generator holds the same numbers.
ELightingKey FloorKey(f32 hour, const f32* sunLight, f32 sunIntensity, const f32* ambient, f32 ambientIntensity,
                      f32 pitch)
{
    ELightingKey key;
    std::memset(&key, 0, sizeof key);
    key.hour = hour;
    std::memcpy(key.fields.sunLightColour, sunLight, 3 * sizeof(f32));
    key.fields.sunLightIntensity = sunIntensity;
    std::memcpy(key.fields.ambientColour, ambient, 3 * sizeof(f32));
    key.fields.ambientIntensity = ambientIntensity;
    key.fields.sunPitch = pitch;
    return key;
}

u8 ToByte(f32 v) { return u8((v <= 0.0f ? 0.0f : v >= 1.0f ? 1.0f : v) * 255.0f + 0.5f); }

// The floor x 0..4, y 0..4 seen from above, 80 pixels a tile with its corner at pixel (160, 96), grey, lit
// by the outdoor light set: the ambient register and one light far along the set's direction.
void DrawLitFloor(const ELightSet& outdoors)
{
    const f32* a = outdoors.ambient;
    const f32* c = outdoors.directionalColour;
    const f32* d = outdoors.direction;
    constexpr f32 kFar = 100000.0f;
    GXLightObj light{};
    GXInitLightPos(&light, 320.0f - d[0] * kFar, 256.0f - d[1] * kFar, -d[2] * kFar);
    GXInitLightDir(&light, 0.0f, 0.0f, 0.0f);
    GXInitLightColor(&light, GXColor{ToByte(c[0]), ToByte(c[1]), ToByte(c[2]), 255});
    GXInitLightAttnA(&light, 1.0f, 0.0f, 0.0f);
    GXInitLightAttnK(&light, 1.0f, 0.0f, 0.0f);
    GXLoadLightObjImm(&light, 1);
    // Normals as given: the view is the pixel space itself.
    GXMtx34 identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXLoadNrmMtxImm(identity, GX_PNMTX0);
    GXSetChanCtrl(GX_COLOR0A0, GX_TRUE, GX_SRC_REG, GX_SRC_REG, 1, GX_DF_CLAMP, GX_AF_NONE);
    GXSetChanAmbColor(GX_COLOR0A0, GXColor{ToByte(a[0]), ToByte(a[1]), ToByte(a[2]), 255});
    GXSetChanMatColor(GX_COLOR0A0, GXColor{128, 128, 128, 255});
    GXSetBlendMode(GX_BM_NONE, GX_BL_ONE, GX_BL_ZERO, GX_LO_CLEAR);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_NRM, GX_DIRECT);
    const f32 corners[4][2] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}};
    GXBegin(GX_QUADS, GX_VTXFMT0, 4);
    for (const auto& p : corners) {
        GXPosition3f32(160.0f + 80.0f * p[0], 96.0f + 80.0f * p[1], 0.0f);
        GXNormal3s8(0, 0, 127);
    }
    GXEnd();
}

TEST_F(ScenePicture, AGreyFloorLitByTheOutdoorLightsAtNoonAndAtNight)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    const f32 noonSun[3] = {1.0f, 0.95f, 0.85f}, noonAmbient[3] = {0.3f, 0.3f, 0.35f};
    const f32 nightSun[3] = {0.2f, 0.25f, 0.5f}, nightAmbient[3] = {0.05f, 0.08f, 0.2f};
    const ELightingKey keys[2] = {FloorKey(0.0f, nightSun, 0.5f, nightAmbient, 1.0f, -60.0f),
                                  FloorKey(12.0f, noonSun, 0.6f, noonAmbient, 0.8f, -90.0f)};
    const ELevelLightSettings saved = gLevelLightSettings;
    gLevelLightSettings.override = 0;
    ERLevel level;
    level.SetRoomCount(1);
    level.lightKeys = keys;
    level.lightKeyCount = 2;
    const struct {
        f32         hour;
        const char* name;
    } cases[] = {{12.0f, "scene-floor-noon"}, {0.0f, "scene-floor-night"}};
    for (const auto& c : cases) {
        SubGxFillEfb(0, 0, kWidth, 528, 0xFF000000);
        ELightingDescription description;
        ApplyTimeOfDay(level, &description, c.hour);
        level.Update();
        DrawLitFloor(level.lightGrid.GetOutdoorLights());
        EXPECT_TRUE(PicturesMatch(Efb(), ReferencePicture(std::string(c.name) + "-efb"), c.name)) << c.name;
    }
    level.lightKeys = nullptr;
    gLevelLightSettings = saved;
}

} // namespace picture_test
