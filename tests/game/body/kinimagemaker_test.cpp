// The portrait maker: its defaults, the key colour, the portrait slots, the final picture at each depth, and
// pictures rendered through the console renderer (an off-screen target, the frame copied out): the halving
// of small pictures, the capture pictures handed to the asking slots, and what happens when a texture cannot
// be made.
#include "body/kinimagemaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "../../engine/material/image_texture_support.h"
#include "../../engine/model/model_test_support.h"
#include "bare_renderer.h"
#include "scene/e_istaticmodel.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "heap_test_support.h"
#include "ngc/e_gxdevice.h"
#include "sdk_raster.h"
#include "eyecapture_slots.h"
#include "material/e_rtexture.h"
#include "resource/e_resourcesets.h"

namespace kinimagemaker_test {

// Colours here are written red, green, blue, alpha from the top byte down, so this is full red and
// blue with no green, at alpha 255.
constexpr u32 kMagenta = 0xFF00FFFF;

// Pins every default that a portrait depends on, then disturbs several of them to separate the two
// ways back: SetDefaults restores the camera, size and rig but keeps the parts, while Reset drops
// the parts as well.
TEST(KinImageMakerDefaults, AreTheHeadAndShouldersRigAt32By32By8)
{
    KinImageMaker maker;
    EXPECT_EQ(maker.GetWidth(), 32u);
    EXPECT_EQ(maker.GetHeight(), 32u);
    EXPECT_EQ(maker.GetDepth(), 8u);
    EXPECT_EQ(maker.GetRigIndex(), 0u);
    // The camera looks mostly along negative y, from y = 1.6 to y = 0, with z up. The target
    // height of 1.67 matters again in the drawn-part test below, which puts the lower edge of its
    // square there.
    const f32 eye[3] = {-0.23f, 1.6f, 1.62f}, target[3] = {0.02f, 0.0f, 1.67f}, up[3] = {0, 0, 1};
    for (u32 i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(maker.GetEye()[i], eye[i]) << i;
        EXPECT_FLOAT_EQ(maker.GetTarget()[i], target[i]) << i;
        EXPECT_FLOAT_EQ(maker.GetUp()[i], up[i]) << i;
    }
    EXPECT_FLOAT_EQ(maker.GetFieldOfView(), 14.0f);
    EXPECT_EQ(maker.GetPose(), 0xFCCC90BEu);
    const KinLightSet& lights = maker.GetLights();
    EXPECT_EQ(lights.directionalCount, 3u);
    EXPECT_EQ(lights.pointCount, 0u);
    EXPECT_FLOAT_EQ(lights.ambient[0], 0.1f);
    const f32 directions[3][3] = {{-0.5581f, -0.5581f, -0.6140f}, {0.7071f, -0.7071f, 0.0f}, {0.6667f, 0.6667f, 0.3333f}};
    const f32 colours[3][3] = {{0.6f, 0.6f, 0.8f}, {0.9f, 0.9f, 0.8f}, {1.2f, 1.2f, 1.2f}};
    for (u32 l = 0; l < 3; ++l)
        for (u32 i = 0; i < 3; ++i) {
            // The expected directions are unit vectors rounded to four decimals (0.7071 for the
            // square root of one half), hence a tolerance where the colours are compared as exact
            // floats.
            EXPECT_NEAR(lights.directional[l].direction[i], directions[l][i], 1e-4f) << l << ", " << i;
            EXPECT_FLOAT_EQ(lights.directional[l].colour[i], colours[l][i]) << l << ", " << i;
        }
    for (u32 i = 0; i < 3; ++i) {
        // Only three lights count, yet the fourth entry must still be zeroed, not left with stale
        // values.
        EXPECT_EQ(lights.directional[3].colour[i], 0.0f) << "light 3 is black";
        EXPECT_EQ(lights.directional[3].direction[i], 0.0f);
    }

    // A changed maker goes back to all of it.
    const f32 other[3] = {1, 2, 3};
    maker.SetCamera(7, other, other, other, 40.0f);
    maker.SetImageSize(64, 64, 32);
    maker.SetRigIndex(1);
    // The maker's own address is just a handy non-null marker. This test compares the pointer and
    // makes no picture with it.
    maker.SetPart(3, reinterpret_cast<EIStaticModel*>(&maker));
    maker.SetDefaults();
    EXPECT_EQ(maker.GetPose(), 0xFCCC90BEu);
    EXPECT_EQ(maker.GetWidth(), 32u);
    EXPECT_EQ(maker.GetRigIndex(), 0u);
    EXPECT_NE(maker.GetPart(3), nullptr) << "the defaults keep the parts";
    maker.Reset();
    EXPECT_EQ(maker.GetPart(3), nullptr) << "a reset forgets them";
}

TEST(KinImageMakerDefaults, CaptureCamerasAreOneAPictureSlot)
{
    // The rows stand in slot order, because the loop compares row n with kCaptureCameras[n]. The
    // last row, slot 4, is the one the capture test further down expects to find left in the
    // maker.
    struct Case {
        u32 pose;
        f32 eye[3], target[3], fieldOfView;
    } cases[] = {
        {0xF656BBBF, {-0.821f, 0.24f, 1.724f}, {-0.188f, 0.081f, 1.441f}, 50.488f},
        {0x6F5FEA05, {1.143f, 0.336f, 1.461f}, {0.174f, 0.004f, 1.485f}, 32.528f},
        {0x1858DA93, {0.789f, -0.301f, 1.32f}, {0.037f, 0.023f, 1.525f}, 32.528f},
        {0x863C4F30, {0.293f, -1.291f, 0.48f}, {0.171f, -0.22f, 0.913f}, 17.352f},
        {0xF13B7FA6, {0.235f, -0.413f, -0.646f}, {-0.074f, -0.067f, 0.932f}, 43.807f},
    };
    for (u32 slot = 0; slot < 5; ++slot) {
        const KinImageMaker::CaptureCamera& c = KinImageMaker::kCaptureCameras[slot];
        EXPECT_EQ(c.pose, cases[slot].pose) << slot;
        EXPECT_FLOAT_EQ(c.fieldOfView, cases[slot].fieldOfView) << slot;
        for (u32 i = 0; i < 3; ++i) {
            EXPECT_FLOAT_EQ(c.eye[i], cases[slot].eye[i]) << slot;
            EXPECT_FLOAT_EQ(c.target[i], cases[slot].target[i]) << slot;
        }
    }
}

TEST(KinImageMakerKeyColour, IsMagentaWithinTheThresholds)
{
    // The cases sit on both sides of each limit. Red 162, green 2, blue 162 is key, whatever its
    // alpha; lowering red or blue to 161, or raising green to 3, makes it an ordinary colour.
    struct Case {
        u32  rgba;
        bool key;
    } cases32[] = {{0xA202A200, true}, {0xFF00FFFF, true}, {0xA102A2FF, false}, {0xA203A2FF, false},
                   {0xA202A1FF, false}, {0x000000FF, false}};
    for (const Case& c : cases32)
        EXPECT_EQ(KinImageMaker::IsKeyColour32(c.rgba), c.key) << std::hex << c.rgba;
    // Five bits a channel: 200 is 25 << 3, 8 is 1 << 3.
    auto pixel = [](u32 r, u32 g, u32 b) { return u16(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3)); };
    // Reduced to five bits these are 25, 1 and 25, which is the edge of the key range.
    EXPECT_TRUE(KinImageMaker::IsKeyColour16(pixel(200, 8, 200)));
    // Clearing the top bit turns 0xFC1F into 0x7C1F, so the test must look at the three colour
    // fields alone.
    EXPECT_TRUE(KinImageMaker::IsKeyColour16(u16(pixel(255, 0, 255) & 0x7FFF))) << "the top bit does not count";
    // Each refusal moves one channel by a single five-bit step: 192 gives 24 instead of 25, and 16
    // gives 2 instead of 1.
    EXPECT_FALSE(KinImageMaker::IsKeyColour16(pixel(192, 8, 200)));
    EXPECT_FALSE(KinImageMaker::IsKeyColour16(pixel(200, 16, 200)));
    EXPECT_FALSE(KinImageMaker::IsKeyColour16(pixel(200, 8, 192)));
}

TEST(KinImageMakerParts, TheBodysPortraitSlotsOnlyAndNoSlotPast25)
{
    KinImageMaker maker;
    auto* part = reinterpret_cast<EIStaticModel*>(&maker);
    // The loop runs one past the last slot on purpose, so that the write to slot 26 can be shown
    // to have no effect.
    for (u32 slot = 0; slot < 27; ++slot)
        maker.SetPart(slot, part);
    for (u32 slot = 0; slot < 26; ++slot)
        EXPECT_EQ(maker.GetPart(slot), part) << slot;
    EXPECT_EQ(maker.GetPart(26), nullptr) << "slot 26 is ignored";
    maker.SetPartsFromBody(nullptr);
    EXPECT_EQ(maker.GetPart(0), part) << "a null body changes nothing";
    // Slots 15 to 17 and 21 to 24 are left out. Comparing whole vectors pins the order of the list
    // as well as its contents.
    const std::vector<u32> portrait = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 18, 19, 20, 25};
    std::vector<u32> listed(std::begin(KinImageMaker::kPortraitSlots), std::end(KinImageMaker::kPortraitSlots));
    EXPECT_EQ(listed, portrait);
}

// ---- Pictures through the console renderer --------------------------------------------------------------

class KinImageMakerPictures : public testing::Test {
protected:
    // The order matters: the heaps are filled before the device starts, and the device starts
    // before the renderer is asked for anything. A failed ASSERT leaves SetUp at once, and
    // GoogleTest then skips the test body.
    void SetUp() override
    {
        heaptest::GiveMainHeap(16u << 20);
        heaptest::GiveHeap(EHeap::GetVMHeap(), 4u << 20);
        ASSERT_NE(gGXDevice, nullptr);
        u32 w = 0, h = 0;
        ASSERT_TRUE(gGXDevice->Init(&w, &h));
        SubRasterEnable(true);
        // The model shader is static, so it is shared by all makers. TearDown sets it back to null
        // to keep it from leaking into other tests.
        KinImageMaker::SetModelShader(&ApplyUnlit);
        // Counted before the shader set and the capture slots start, so whatever textures they add
        // must also be gone when TearDown compares.
        textures = gRenderer->GetTextureCount();
        ERShader::InstallReader();
        gShaderSet.Init("shaders");
        eyetest::StartWithSlotShaders();
        eyetest::ClearSlotModes();
        targets = gRenderer->GetRenderTargetCount();
    }
    // Everything that may hold a texture is released before the counts are compared. The
    // comparisons are EXPECTs, so a leak is reported and the shared shader and raster switch are
    // still put back.
    void TearDown() override
    {
        for (ETexture* t : made)
            gRenderer->DestroyTexture(t);
        eyetest::ClearSlotModes();
        EyeCapture::Shutdown();
        gShaderSet.PurgeAll();
        gShaderSet.Shutdown();
        EXPECT_EQ(gRenderer->GetTextureCount(), textures) << "every texture was handed back";
        EXPECT_EQ(gRenderer->GetRenderTargetCount(), targets);
        KinImageMaker::SetModelShader(nullptr);
        SubRasterEnable(false);
    }
    // The game's model shader, as the registry installs it: here an unlit pass of one stage that draws the
    // colours it is given at full strength.
    static void ApplyUnlit(ERenderDevice* device)
    {
        // Static, so the address given to the device stays valid after this function returns.
        // Setting the fields again on each call is harmless, as they come out the same.
        static EShaderPass pass;
        pass.TextureCount = 1;
        // Clears the lighting bit alone and leaves the pass's other default flags as they are.
        pass.MaterialFlags &= ~EMaterialState::kLit;
        pass.Stages[0].StateFlags = 0;
        device->SetPassState(&pass, 0);
    }
    // Hands a texture to the fixture, which destroys it in TearDown, so a test must not destroy it
    // itself. Null passes through unrecorded, which lets a test wrap a call first and assert on
    // the result afterwards.
    ETexture* Keep(ETexture* t)
    {
        if (t)
            made.push_back(t);
        return t;
    }
    // A rendered 32-bit picture of `w` x `h` texels.
    ETexture* Rendered(u32 w, u32 h, const std::vector<u32>& texels) { return Keep(imagetest::MakeTexture(w, h, 32, texels)); }

    u32                    textures = 0;
    u32                    targets = 0;
    std::vector<ETexture*> made;
};

TEST_F(KinImageMakerPictures, Depth32KeysToZeroAndMakesEveryOtherPixelOpaque)
{
    KinImageMaker maker;
    maker.SetImageSize(2, 2, 32);
    // The second texel loses its alpha of 0x40 and becomes 0x102030FF. The third is key at the
    // very limit and turns to 0, while the fourth, one step short in red, survives.
    ETexture* final = Keep(maker.ComposeFinalImage(Rendered(2, 2, {kMagenta, 0x10203040, 0xA202A200, 0xA102A2FF})));
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->GetDesc().format, 1);
    EXPECT_EQ(imagetest::ReadTexels(final), (std::vector<u32>{0, 0x102030FF, 0, 0xA102A2FF}));
}

TEST_F(KinImageMakerPictures, Depth16KeysToZeroAndCopiesTheRest)
{
    KinImageMaker maker;
    maker.SetImageSize(2, 1, 16);
    // The second texel has red 31, green 0 and blue 30 with its top bit clear. Blue 30 is above
    // the limit of 25, so it is keyed out too.
    ETexture* rendered = Keep(imagetest::MakeTexture(2, 1, 16, {0xFC1F, 0x7C1E}));   // magenta; red 248, blue 240
    ETexture* final = Keep(maker.ComposeFinalImage(rendered));
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->GetDesc().format, 130);
    EXPECT_EQ(imagetest::ReadTexels(final), (std::vector<u32>{0, 0}) ) << "both are key colour";
    // 0x8123 has no red, and 0x7FFF has green 31, so neither is key. The second also shows that
    // this depth does not force a kept pixel opaque: its clear top bit is copied as it is.
    ETexture* other = Keep(imagetest::MakeTexture(2, 1, 16, {0x8123, 0x7FFF}));
    final = Keep(maker.ComposeFinalImage(other));
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(imagetest::ReadTexels(final), (std::vector<u32>{0x8123, 0x7FFF}));
}

TEST_F(KinImageMakerPictures, Depth8SpendsEntryNOnTransparencyAndKeysTheTopRowAndRightColumn)
{
    KinImageMaker maker;
    maker.SetImageSize(3, 3, 8);
    const u32 red = 0xFF0000FF, blue = 0x0000FFFF;
    // Read by rows: red red red, blue magenta red, blue red blue. The top row and right column
    // hold ordinary colours, so their transparency can only come from their position.
    ETexture* final = Keep(maker.ComposeFinalImage(Rendered(3, 3, {red, red, red, blue, kMagenta, red, blue, red, blue})));
    ASSERT_NE(final, nullptr);
    EXPECT_EQ(final->GetDesc().format, 138);
    const std::vector<u32> palette = imagetest::ReadPalette(final);
    ASSERT_EQ(palette.size(), 256u);
    const std::vector<u32> indexes = imagetest::ReadTexels(final);
    // The transparent entry is found as the first palette value of 0. The entries before it are
    // opaque, as checked below, so none of them can be mistaken for it.
    u32 n = 0;
    while (n < palette.size() && palette[n] != 0)
        ++n;
    EXPECT_EQ(n, 3u) << "red, blue and magenta were quantised";
    for (u32 k = 0; k < n; ++k)
        EXPECT_EQ(palette[k] & 0xFF, 0xFFu) << k;
    // Row 0 and column 2 are background; so is the magenta pixel (1, 1).
    const std::vector<u32> key = {n, n, n, 0, n, n, 0, 0, n};
    // A 0 in the key table just means some entry below n. The test does not rely on the order in
    // which the quantiser lists its colours.
    for (u32 i = 0; i < 9; ++i) {
        if (key[i] == n)
            EXPECT_EQ(indexes[i], n) << i;
        else
            EXPECT_LT(indexes[i], n) << i;
    }
    // The surviving pixels are checked through the palette, since their raw indexes are not fixed.
    EXPECT_EQ(palette[indexes[3]], blue);
    EXPECT_EQ(palette[indexes[7]], red);
}

TEST_F(KinImageMakerPictures, AFinalTextureThatCannotBeMadeGivesNull)
{
    KinImageMaker maker;
    maker.SetImageSize(4, 4, 32);
    // The source picture is made while textures can still be had. The refusing renderer is a local
    // declared after it, so it is gone before TearDown runs.
    ETexture* rendered = Rendered(4, 4, std::vector<u32>(16, kMagenta));
    BareRenderer refusing;   // every texture is refused
    EXPECT_EQ(maker.ComposeFinalImage(rendered), nullptr);
    EXPECT_EQ(maker.MakeImage(), nullptr);
}

TEST_F(KinImageMakerPictures, ALargerPictureWithoutPartsIsAllBackground)
{
    KinImageMaker maker;
    maker.SetImageSize(16, 16, 32);
    ETexture* picture = Keep(maker.MakeImage());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetDesc().width, 16);
    EXPECT_EQ(picture->GetDesc().bitsPerTexel, 32);
    // With nothing drawn, all 16 x 16 = 256 pixels are still key colour, which composing at this
    // depth turns into 0.
    EXPECT_EQ(imagetest::ReadTexels(picture), std::vector<u32>(256, 0u));
}

TEST_F(KinImageMakerPictures, ASmallPictureIsRenderedTwiceAsLargeHalvedAndPalettised)
{
    KinImageMaker maker;
    // The maker keeps its defaults, 32 x 32 at depth 8. The count is taken around MakeImage so
    // that any working texture it fails to release shows up as a rise of more than one.
    const u32 before = gRenderer->GetTextureCount();
    ETexture* picture = Keep(maker.MakeImage());
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(gRenderer->GetTextureCount(), before + 1) << "only the final texture stays";
    EXPECT_EQ(picture->GetDesc().width, 32);
    EXPECT_EQ(picture->GetDesc().height, 32);
    EXPECT_EQ(picture->GetDesc().format, 138);
    const std::vector<u32> palette = imagetest::ReadPalette(picture);
    const std::vector<u32> indexes = imagetest::ReadTexels(picture);
    ASSERT_EQ(indexes.size(), 1024u);
    // Any pixel would do to find the transparent index, as the whole picture should be background.
    // The at() call below throws if that index lies outside the palette.
    const u32 n = indexes[0];
    EXPECT_EQ(palette.at(n), 0u) << "the transparent entry";
    EXPECT_EQ(indexes, std::vector<u32>(1024, n)) << "no parts: background everywhere";
    EXPECT_EQ(maker.GetWidth(), 32u) << "the size asked for stays";
    EXPECT_EQ(maker.GetDepth(), 8u);
}

TEST_F(KinImageMakerPictures, CapturePicturesGoToTheSlotsThatAskAt128By128)
{
    // Two slots are marked as holding camera pictures before the call, and the pixels of slot 1
    // are copied first, so that the comparison is with its state before the portraits were made.
    EyeCapture::SetSlotMode(1, EyeCapture::kSlotCamera);
    EyeCapture::SetSlotMode(3, EyeCapture::kSlotCamera);
    const std::vector<u16> cameraPicture = eyetest::SlotPixels(1);
    KinImageMaker maker;
    maker.MakeCapturePortraits();
    // Unlike MakeImage, which leaves the requested size alone, this call leaves the maker set to
    // its own 128 x 128 at depth 16.
    EXPECT_EQ(maker.GetWidth(), 128u);
    EXPECT_EQ(maker.GetDepth(), 16u);
    for (s32 slot = 0; slot < 5; ++slot) {
        const bool asked = slot != 1 && slot != 3;
        EXPECT_EQ(EyeCapture::GetSlotMode(slot), asked ? EyeCapture::kSlotPortrait : EyeCapture::kSlotCamera) << slot;
        EXPECT_EQ(eyetest::SlotPixels(slot).size(), 128u * 128u) << slot;
    }
    EXPECT_EQ(eyetest::SlotPixels(1), cameraPicture) << "a camera picture stays";
    EXPECT_EQ(eyetest::SlotPixels(4), std::vector<u16>(128 * 128, 0x8000)) << "no parts: the key colour, made opaque";
    // The last slot's camera is the one left set.
    EXPECT_EQ(maker.GetPose(), 0xF13B7FA6u);
    EXPECT_FLOAT_EQ(maker.GetFieldOfView(), 43.807f);
    EXPECT_FLOAT_EQ(maker.GetEye()[2], -0.646f);
}

// A part: a square of one colour in the plane y = 0, from the camera's target height up to well above the
// view, across its whole width. Seen from the default camera it fills the upper half of the picture.
TEST_F(KinImageMakerPictures, ADrawnPartShowsUprightOverTheTransparentBackground)
{
    ERModel::InstallReader();   // the shaders set is the fixture's
    // Only this test needs the models set, so it is opened here and shut down at the end of the
    // body.
    gModelSet.Init("models");
    constexpr u32 kShader = 0x6100, kModel = 0x7100;
    // No textures and no material flags, so the vertex colours alone decide what is seen.
    mattest::RecordSpec pass;
    pass.TextureCount = 0;
    pass.MaterialFlags = 0;
    pass.Stages[0].StateFlags = 0;
    ERShader* shader = new ERShader();
    ByteStream shaderFile(mattest::ShaderFile(mattest::Record(pass)));
    shader->ReadFromFile(shaderFile);
    gShaderSet.AddResource(shader, kShader);
    modeltest::BlockSpec block;
    block.vertices = 4;
    // The lower edge is at the camera's target height. At a distance of about 1.6 and a field of
    // 14 degrees the view reaches roughly 0.2 either side of the target, so the square overruns
    // the top and both sides.
    const f32 corners[4][3] = {{-1.0f, 0.0f, 1.67f}, {1.0f, 0.0f, 1.67f}, {-1.0f, 0.0f, 3.0f}, {1.0f, 0.0f, 3.0f}};
    for (const auto& c : corners) {
        block.positions.insert(block.positions.end(), {c[0], c[1], c[2], 1.0f});
        // Green 200 is 0xC8, which gives the 0x00C800FF expected below.
        block.colours.insert(block.colours.end(), {0, 200, 0, 255});
    }
    modeltest::ModelSpec spec;
    spec.bones = {-1};
    spec.optionBits = 1;   // vertex colours
    spec.entries.push_back({modeltest::EntryPayload(modeltest::kColours, kShader, 1,
                                                    {modeltest::BlockRecord(block, modeltest::kColours)})});
    ERModel* model = modeltest::ReadModel(spec);
    ASSERT_NE(model, nullptr);
    // The model must be in the set before SetModel can bind it by id.
    gModelSet.AddResource(model, kModel);
    {
        // The inner scope ends the part and the maker before the models set is shut down.
        EIStaticModel part;
        part.SetModel(kModel, nullptr, 1, nullptr);
        KinImageMaker maker;
        maker.SetPart(1, &part);
        maker.SetImageSize(16, 16, 32);
        ETexture* picture = Keep(maker.MakeImage());
        ASSERT_NE(picture, nullptr);
        const std::vector<u32> texels = imagetest::ReadTexels(picture);
        ASSERT_EQ(texels.size(), 256u);
        // Only column 8 is sampled. The part's edge falls at the middle of the picture, between
        // rows 7 and 8, so those two are not judged. Green in the low row numbers proves the
        // picture is upright.
        for (u32 y = 0; y < 16; ++y) {
            const u32 middle = texels[y * 16 + 8];
            if (y < 7) {
                EXPECT_EQ(middle, 0x00C800FFu) << "row " << y << ": the part, green and opaque";
            } else if (y > 8) {
                EXPECT_EQ(middle, 0u) << "row " << y << ": below the part, background";
            }
        }
    }
    modeltest::ShutDownSets({&gModelSet});
}

} // namespace kinimagemaker_test
