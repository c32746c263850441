// The camera-capture back end: its settings, filters, slots and 'EyeR' chunks, without a camera (this
// console's case) and through a camera driver double.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base/e_endian.h"
#include "camera_picture_support.h"
#include "capture/eyecapture.h"
#include "eyecapture_backend.h"
#include "fake_camera_driver.h"
#include "graphics/e_gxtexture.h"
#include "graphics/e_renderer.h"
#include "heap_test_support.h"
#include "material/e_imagefilters.h"
#include "material/e_rshader.h"
#include "material/e_texturepixels.h"
#include "ngc/e_gxdevice.h"
#include "picture_compare.h"
#include "resource/e_resourcesets.h"
#include "sdk_picture.h"
#include "sdk_raster.h"

namespace eyecapture_test {

using Bytes = std::vector<u8>;

// Starts the back end before each test and stops it after. A test that creates a texture of its
// own must destroy it before it ends, because TearDown compares the renderer's texture count with
// the one StartBackEnd returned.
class EyeCaptureTest : public testing::Test {
protected:
    void SetUp() override { textures = eyetest::StartBackEnd(); }
    void TearDown() override
    {
        eyetest::StopBackEnd();
        EXPECT_EQ(gRenderer->GetTextureCount(), textures) << "every picture was released";
    }

    // Looks the step up anew on each call, so a check sees what the last setter or render left
    // there. A test that needs an earlier state must take a copy.
    static const EFilterStep& Stage(s32 index) { return GetFilterChain()[index]; }

    // Chunk tags differ in their last character: 0x45796531 ('Eye1') is the settings record, and
    // 'Eye2' to 'Eye6' are slots 0 to 4, so a slot's digit is its index plus 2.
    static NghUserDataInfo Write(u32 tag)
    {
        // The size 0xFFFF is a marker. An empty slot sets it to 0, while a tag the back end does
        // not know leaves it as it is, and the tests tell the two apart by it.
        NghUserDataInfo out{0xFFFF, nullptr};
        EyeCapture::WriteChunk(tag, out);
        return out;
    }
    // Taking the bytes by value gives a writable buffer and leaves the caller's record unchanged
    // for later comparison. The buffer is gone when this returns, and an empty record is passed as
    // size 0 with a null pointer.
    static void Read(u32 tag, Bytes bytes)
    {
        NghUserDataInfo in{u32(bytes.size()), bytes.empty() ? nullptr : bytes.data()};
        EyeCapture::ReadChunk(tag, in);
    }
    // Builds a settings record by hand, so that reading is tested apart from writing. Big-endian
    // layout: length at 0, five mode bytes at 4 to 8, three zero bytes, then value at 12, exposure
    // at 16, hue at 20 and saturation at 24.
    static Bytes SettingsRecord(const u8 (&modes)[5], f32 value, f32 exposure, f32 hue, f32 saturation)
    {
        Bytes b(28, 0);
        EBE::Write32(b.data(), 28);
        std::memcpy(b.data() + 4, modes, 5);
        EBE::WriteF32(b.data() + 12, value);
        EBE::WriteF32(b.data() + 16, exposure);
        EBE::WriteF32(b.data() + 20, hue);
        EBE::WriteF32(b.data() + 24, saturation);
        return b;
    }
    // A slot chunk whose pixels count up from `seed`, top bit clear.
    static Bytes SlotChunk(u16 seed)
    {
        // Two bytes a pixel, 128 x 128 pixels, 32768 bytes in all. The top bit stays clear so that
        // a test can see the back end set it: seed 3000 starts with 0x0BB8, which must come back
        // as 0x8BB8.
        Bytes b(EyeCapture::kPictureBytes);
        for (u32 i = 0; i < b.size() / 2; ++i)
            EBE::Write16(b.data() + i * 2, u16((seed + i) & 0x7FFF));
        return b;
    }

    // The renderer's texture count as StartBackEnd returned it, the level TearDown expects to find
    // again.
    u32 textures = 0;
};

// ---- Settings ----------------------------------------------------------------------------------------

TEST_F(EyeCaptureTest, HueIsStoredAsAnAngleAndReadBackOnTheUIScale)
{
    // The expected angle is hue * 360 + 180, wrapped at 360: 0.75 gives 450, so 90, and 0.1 gives
    // 216. Hues 0 and 1 would both land on 180, so 0 is kept as 0.01 (183.6) and an angle of 180
    // reads back as 1.
    struct Case {
        f32 set, angle, read;
    } cases[] = {{0.75f, 90.0f, 0.75f}, {0.1f, 216.0f, 0.1f}, {0.0f, 183.6f, 0.01f}, {1.0f, 180.0f, 1.0f},
                 {0.5f, 0.0f, 0.5f}};
    for (const Case& c : cases) {
        EyeCapture::SetHue(c.set);
        EXPECT_NEAR(Stage(0).params.hueShift, c.angle, 1e-3) << c.set << ": written into stage 0 at once";
        EXPECT_NEAR(EyeCapture::GetHue(), c.read, 1e-5) << c.set;
    }
}

TEST_F(EyeCaptureTest, SaturationAndValueAreStoredAsTwiceTheirFactor)
{
    // The factor is twice the setting, so the middle of the scale, 0.5, gives a factor of 1 and
    // changes nothing, while 0.3 gives 0.6.
    EyeCapture::SetSaturation(0.3f);
    EXPECT_FLOAT_EQ(Stage(0).params.saturationScale, 0.6f);
    EXPECT_FLOAT_EQ(EyeCapture::GetSaturation(), 0.3f);
    EyeCapture::SetValue(0.8f);
    EXPECT_FLOAT_EQ(Stage(0).params.valueScale, 1.6f);
    EXPECT_FLOAT_EQ(EyeCapture::GetValue(), 0.8f);
    // Stage 0 holds the colour settings and carries the fun frame callback as well. Setting a
    // value must leave both the type and the callback in place.
    EXPECT_EQ(Stage(0).type, u32(kFilterHsv));
    EXPECT_EQ(Stage(0).callback, &EyeCapture::ApplyFunFrame);
}

TEST_F(EyeCaptureTest, ExposureWithoutADeviceIsRememberedAndPending)
{
    // With no device open, the value is kept and marked as pending, and the getter answers the
    // kept value.
    EyeCapture::SetExposure(0.6f);
    EXPECT_FLOAT_EQ(EyeCapture::GetExposure(), 0.6f);
    EXPECT_TRUE(EyeCapture::IsExposurePending());
    // The defaults are the neutral settings: hue 0.5 is an angle of 0, and 0.5 for saturation and
    // value is a factor of 1. Exposure goes back to -1, which means automatic.
    EyeCapture::RestoreDefaultSettings();
    EXPECT_FLOAT_EQ(EyeCapture::GetHue(), 0.5f);
    EXPECT_FLOAT_EQ(EyeCapture::GetSaturation(), 0.5f);
    EXPECT_FLOAT_EQ(EyeCapture::GetValue(), 0.5f);
    EXPECT_FLOAT_EQ(EyeCapture::GetExposure(), -1.0f);
}

TEST_F(EyeCaptureTest, ExposureGoesToTheDeviceHalvedAndCloseRemembersItForTheNextOpen)
{
    FakeCameraDriver driver;
    // Locals are destroyed in reverse order, so this guard ends before the driver it was given.
    // Keep the two declarations in this order.
    FakeCameraDriver::Installed installed(driver);
    ASSERT_TRUE(EyeCapture::Open());
    EyeCapture::SetExposure(0.8f);
    EXPECT_FLOAT_EQ(driver.parameter.value, 0.4f);
    EXPECT_FLOAT_EQ(EyeCapture::GetExposure(), 0.8f);
    // The value -1 is a marker and not an amount, so it must skip the halving: the device has to
    // get -1 and not -0.5.
    EyeCapture::SetExposure(-1.0f);
    EXPECT_FLOAT_EQ(driver.parameter.value, -1.0f) << "automatic stays -1";
    EXPECT_FLOAT_EQ(EyeCapture::GetExposure(), -1.0f);
    // Close turns the current exposure into a pending one, and the next Open sends it. A value
    // other than -1 is needed here, or the second Open could not be told from a device at its
    // default.
    EyeCapture::SetExposure(0.8f);
    EyeCapture::Close();
    EXPECT_TRUE(EyeCapture::IsExposurePending());
    driver.parameter.value = -1.0f;   // the device forgot it
    // Emptied so that the list below holds just what the second Open does: the device is opened
    // first and then given the exposure, halved from 0.8 to 0.4.
    driver.calls.clear();
    ASSERT_TRUE(EyeCapture::Open());
    EXPECT_EQ(driver.calls, (std::vector<std::string>{"Open 0", "SetParameter 8 0.4"}));
    EXPECT_FALSE(EyeCapture::IsExposurePending());
}

// ---- Filters -----------------------------------------------------------------------------------------

TEST_F(EyeCaptureTest, FilterStagesComeFromTheFilterNumber)
{
    // A copy and not a reference, since it is compared at the end of this block with the step as
    // it is after the rebuild.
    const EFilterStep before = Stage(0);
    EyeCapture::SetupFilterStages(4);
    EXPECT_EQ(Stage(1).type, 4u);
    EXPECT_EQ(Stage(1).params.bias[0], 15);
    EXPECT_EQ(Stage(1).params.bias[1], 15);
    EXPECT_EQ(Stage(1).params.bias[2], 15);
    EXPECT_EQ(Stage(2).type, 12u);
    EXPECT_EQ(Stage(2).params.value, 15);
    EXPECT_EQ(Stage(3).type, EFilterStep::kDisabled);
    EXPECT_EQ(Stage(4).type, EFilterStep::kDisabled);
    EXPECT_EQ(std::memcmp(&Stage(0), &before, sizeof before), 0) << "stage 0 untouched";

    // Filter 1 follows filter 4 on purpose: stage 1 still holds biases of 15, so a rebuild that
    // did not clear the parameters would show them here.
    EyeCapture::SetupFilterStages(1);
    EXPECT_EQ(Stage(1).type, 10u);
    EXPECT_EQ(Stage(1).params.value, 2);
    EXPECT_EQ(Stage(1).params.bias[0], 0) << "parameters zeroed first";
    EXPECT_EQ(Stage(2).type, 13u);
    EXPECT_EQ(Stage(2).params.hueShift, 0.0f);
    EXPECT_EQ(Stage(2).params.saturationScale, 0.0f);
    EXPECT_EQ(Stage(2).params.valueScale, 1.0f);

    EyeCapture::SetupFilterStages(3);
    EXPECT_EQ(Stage(1).type, 6u);
    EXPECT_EQ(Bytes(Stage(1).params.blendTerms, Stage(1).params.blendTerms + 4), (Bytes{1, 0, 2, 2}));
    EXPECT_EQ(Stage(1).params.blendFactor, 180.0f);
    EXPECT_EQ(Stage(2).type, 1u);

    // Filter -1 means none. Stages 1 to 4 are switched off, and stage 0 is left out of the loop
    // because it belongs to the colour settings.
    EyeCapture::SetupFilterStages(-1);
    for (s32 i = 1; i < 5; ++i)
        EXPECT_EQ(Stage(i).type, EFilterStep::kDisabled) << i;
}

TEST_F(EyeCaptureTest, TheSameFilterTwiceRebuildsTheStagesOnce)
{
    // Open returns false here but still creates the pictures, and without them RenderFrame would
    // do nothing.
    EyeCapture::Open();
    EyeCapture::SetFilter(4);
    // SetFilter only notes the number. The stages are built by the next RenderFrame, so each
    // change in this test needs a frame before it can be checked.
    EyeCapture::RenderFrame();
    ASSERT_EQ(Stage(1).type, 4u);
    // Stage 1 is blanked by hand. If the next frame rebuilt the chain for filter 4, the type would
    // be 4 again; if it stays disabled, no rebuild took place.
    SetFilterStep(1, EFilterStep());   // marks whether the next frame rebuilds
    EyeCapture::SetFilter(4);
    EyeCapture::RenderFrame();
    EXPECT_EQ(Stage(1).type, EFilterStep::kDisabled) << "not rebuilt";
    EyeCapture::SetFilter(0);
    EyeCapture::RenderFrame();
    EXPECT_EQ(Stage(1).type, 10u);
}

// ---- Open, slots and masks ---------------------------------------------------------------------------

TEST_F(EyeCaptureTest, OpenWithoutACameraCreatesBothPicturesOpaqueBlackOnce)
{
    EXPECT_FALSE(EyeCapture::IsCameraConnected());
    // The result tells whether a camera was opened, not whether the pictures exist: they are
    // created either way, and callers may use them after a false.
    EXPECT_FALSE(EyeCapture::Open());
    ETexture* shown = EyeCapture::GetCaptureTexture();
    ETexture* raw = EyeCapture::GetRawTexture();
    ASSERT_NE(shown, nullptr);
    ASSERT_NE(raw, nullptr);
    // 0x8000 is the opaque bit with all three colour fields at 0.
    EXPECT_EQ(eyetest::PicturePixels(shown), std::vector<u16>(128 * 128, 0x8000));
    EXPECT_EQ(eyetest::PicturePixels(raw), std::vector<u16>(128 * 128, 0x8000));
    const u32 count = gRenderer->GetTextureCount();
    // Open may be called again while the pictures exist: the count and the pointer both stay the
    // same, so a caller's texture pointer remains good until Close.
    EXPECT_FALSE(EyeCapture::Open());
    EXPECT_EQ(gRenderer->GetTextureCount(), count) << "a second Open creates nothing";
    EXPECT_EQ(EyeCapture::GetCaptureTexture(), shown);
    EXPECT_TRUE(EyeCapture::IsDeviceLost());
    EyeCapture::Close();
    EXPECT_EQ(EyeCapture::GetCaptureTexture(), nullptr);
    EXPECT_EQ(gRenderer->GetTextureCount(), count - 2);
}

TEST_F(EyeCaptureTest, MissingPicturesMakeRenderAndCopyDoNothing)
{
    // Open was not called, so there is no picture to filter or copy. CopyToSlot must then leave
    // the slot's mode alone too, or the slot would claim a picture it does not have.
    EyeCapture::RenderFrame();
    EyeCapture::CopyToSlot(2);
    EXPECT_EQ(EyeCapture::GetSlotMode(2), EyeCapture::kSlotEmpty);
    // Slots run from 0 to 4. Writing to slot 7 is dropped, and asking for its mode answers 0, the
    // same as for an empty slot.
    EyeCapture::SetSlotPicture(7, nullptr, 1);   // outside the slots: ignored
    EXPECT_EQ(EyeCapture::GetSlotMode(7), 0);
}

TEST_F(EyeCaptureTest, FunFramesNeverLoadWithoutADevice)
{
    const u32 id = EyeCapture::GetFunFrameShaderId(2);
    mattest::AddFlatShader(id);
    EResource* frame = gShaderSet.FindById(id);
    // Taken after FindById, so the count already includes the test's own reference, which is given
    // back at the end. Any rise above it comes from the back end.
    const u16 references = frame->GetRefCount();
    EyeCapture::Open();
    EyeCapture::SetFunFrame(2);
    // With a device, the first update requests the shader and the second finds it. Three updates
    // therefore give a load every chance to happen before the count is checked.
    for (int i = 0; i < 3; ++i)
        EyeCapture::UpdateFunFrame();
    EXPECT_EQ(frame->GetRefCount(), references);
    EyeCapture::SetFunFrame(12);
    EXPECT_EQ(EyeCapture::GetFunFrame(), -1) << "indexes outside 0..11 count as none";
    gShaderSet.Release(frame, false);
}

TEST_F(EyeCaptureTest, AFunFrameLoadsWithADeviceAndIsReleasedWhenSwapped)
{
    FakeCameraDriver driver;
    FakeCameraDriver::Installed installed(driver);
    const u32 id = EyeCapture::GetFunFrameShaderId(2);
    mattest::AddFlatShader(id);
    EResource* frame = gShaderSet.FindById(id);
    const u16 references = frame->GetRefCount();
    ASSERT_TRUE(EyeCapture::Open());
    EyeCapture::SetFunFrame(2);
    // SetFunFrame only records the choice, and UpdateFunFrame acts on it. This first call takes
    // the back end's reference, hence one more than before.
    EyeCapture::UpdateFunFrame();
    EXPECT_EQ(frame->GetRefCount(), references + 1) << "requested";
    EyeCapture::UpdateFunFrame();   // found: now the overlay
    EyeCapture::RenderFrame();
    // The render above has used the overlay. Choosing none does not release it at once; the next
    // UpdateFunFrame does.
    EyeCapture::SetFunFrame(-1);
    EyeCapture::UpdateFunFrame();
    EXPECT_EQ(frame->GetRefCount(), references) << "given back";
    gShaderSet.Release(frame, false);
}

TEST_F(EyeCaptureTest, CopyToSlotMakesTheSlotsShadersShowAnOpaqueCameraPicture)
{
    // No camera is present, so the picture copied is the opaque black one that Open creates. It
    // still counts as a camera picture for the slot.
    EyeCapture::Open();
    EyeCapture::CopyToSlot(3);
    EXPECT_TRUE(EyeCapture::SlotHoldsCameraPicture(3));
    EXPECT_FALSE(EyeCapture::SlotLacksCameraPicture(3));
    const NghUserDataInfo out = Write(0x45796535);   // 'Eye5'
    ASSERT_EQ(out.size, 32768u);
    ETexture* slotTexture = EyeCapture::GetSlotTexture(3);
    ASSERT_NE(slotTexture, nullptr);
    // Equal pointers show that the chunk is not a copy: what is written out is the slot texture's
    // memory as it stands at that moment.
    EXPECT_EQ(out.data, EGXTextureOf(slotTexture)->GetImage()->GetTexels()) << "the slot texture's own texels";
    for (u32 i = 0; i < out.size; i += 2)
        ASSERT_TRUE(EBE::Read16(out.data + i) & 0x8000) << i;
    // A slot has several shaders. Entry 0 is the reference, and the others must show the same
    // texture in stage 0, or some users of the slot would keep an old picture.
    ERShader* first = static_cast<ERShader*>(gShaderSet.FindById(EyeCapture::GetSlotShaderId(3, 0)));
    for (s32 entry = 1; entry < EyeCapture::GetSlotEntryCount(3); ++entry) {
        auto* shader = static_cast<ERShader*>(gShaderSet.FindById(EyeCapture::GetSlotShaderId(3, entry)));
        ASSERT_NE(shader, nullptr);
        EXPECT_EQ(shader->GetStageTexture(0), first->GetStageTexture(0)) << entry;
    }
}

TEST_F(EyeCaptureTest, EverySlotPixelIsOpaqueWhateverTheSource)
{
    // A 16-bit picture of the slot's size, filled below with pixels whose top bit is clear, so
    // that each opaque bit found in the slot was added by the copy.
    ETextureDesc desc;
    desc.width = desc.height = 128;
    desc.format = 130;
    desc.bitsPerTexel = 16;
    ETexture* picture = gRenderer->CreateTexture(&desc);
    {
        // The inner block ends this object, and with it the write access, before SetSlotPortrait
        // reads the picture.
        ETexturePixels pixels;
        ASSERT_TRUE(pixels.Begin(picture, ETexture::kAccessWrite));
        for (u32 y = 0; y < 128; ++y)
            for (u32 x = 0; x < 128; ++x)
                EBE::Write16(pixels.Row(y) + x * 2, u16(x * 3 + y) & 0x7FFF);
    }
    EyeCapture::SetSlotPortrait(1, picture);
    EXPECT_EQ(EyeCapture::GetSlotMode(1), EyeCapture::kSlotPortrait);
    const std::vector<u16> slot = eyetest::SlotPixels(1);
    ASSERT_EQ(slot.size(), 128u * 128u);
    // Index i is column i % 128 of row i / 128. Pixel 130 is column 2 of row 1, so 2 * 3 + 1 = 7
    // went in and 0x8007 must come out.
    for (u32 i = 0; i < slot.size(); ++i)
        ASSERT_EQ(slot[i], u16(((i % 128) * 3 + i / 128) & 0x7FFF) | 0x8000) << i;
    // The test owns this texture. Left alive, it would make the texture count in TearDown too
    // high.
    gRenderer->DestroyTexture(picture);
}

TEST_F(EyeCaptureTest, AnEmptySlotWritesAnEmptyChunkAndOtherTagsLeaveTheOutputAlone)
{
    // Slot 1 is empty: the output is written, with size 0 and no data, which differs from the
    // untouched 0xFFFF of the unknown tag below.
    NghUserDataInfo out = Write(0x45796533);   // 'Eye3'
    EXPECT_EQ(out.size, 0u);
    EXPECT_EQ(out.data, nullptr);
    out = Write(0x45796537);   // past 'Eye6'
    EXPECT_EQ(out.size, 0xFFFFu);
}

TEST_F(EyeCaptureTest, UnlockMasks)
{
    EXPECT_EQ(EyeCapture::GetUnlockedSlotMask(0), 0u) << "the family's unlock query answers 0";
    // The cases fit the run of set bits that starts at bit 0: one slot gives two frames, two give
    // four, three give six and all five give eleven. 0b01101 has a run of one, so 0x3, and 0b00110
    // has none, so 0.
    struct Case {
        u32 slots, frames;
    } cases[] = {{0b00011, 0xF}, {0b01101, 0x3}, {0b11111, 0x7FF}, {0b00111, 0x3F}, {0b00110, 0}, {0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(EyeCapture::GetUnlockedFunFrameMask(c.slots), c.frames) << c.slots;
    EXPECT_EQ(EyeCapture::GetUnlockedFunFrameMask(EyeCapture::GetUnlockedSlotMask(0)), 0u);
}

// ---- Chunks ------------------------------------------------------------------------------------------

TEST_F(EyeCaptureTest, TheSettingsChunkIsTwentyEightBigEndianBytes)
{
    // The modes and the four settings all have different values where they can, so that two fields
    // swapped in the record would show in the bytes.
    const s32 modes[5] = {0, 1, 0, 2, 0};
    for (s32 slot = 0; slot < 5; ++slot)
        EyeCapture::SetSlotMode(slot, modes[slot]);
    EyeCapture::SetValue(0.5f);
    EyeCapture::SetExposure(-1.0f);
    EyeCapture::SetHue(0.75f);
    EyeCapture::SetSaturation(0.25f);
    const NghUserDataInfo out = Write(0x45796531);
    ASSERT_EQ(out.size, 28u);
    // Length 0x1c is 28, and the mode bytes 0, 1, 0, 2, 0 and three zeros follow. The floats are
    // value 0.5 (3f000000), exposure -1 (bf800000), hue 0.75 (3f400000) and saturation 0.25
    // (3e800000). Hue is stored on the UI scale and not as its angle of 90.
    EXPECT_EQ(Bytes(out.data, out.data + 28),
              (Bytes{0x00, 0x00, 0x00, 0x1c, 0x00, 0x01, 0x00, 0x02, 0x00, 0x00, 0x00, 0x00, 0x3f, 0x00,
                     0x00, 0x00, 0xbf, 0x80, 0x00, 0x00, 0x3f, 0x40, 0x00, 0x00, 0x3e, 0x80, 0x00, 0x00}));
}

TEST_F(EyeCaptureTest, ReadingTheChunksAppliesTheSettingsAndFillsTheSlotsTheModesName)
{
    const u8 modes[5] = {2, 0, 0, 0, 1};
    const std::vector<u16> slot1Before = eyetest::SlotPixels(1);
    // The settings record must be read before the slot chunks: its mode bytes decide which of them
    // are accepted and what mode each slot then gets.
    Read(0x45796531, SettingsRecord(modes, 0.7f, 0.6f, 0.25f, 0.4f));
    EXPECT_FLOAT_EQ(EyeCapture::GetValue(), 0.7f);
    EXPECT_FLOAT_EQ(EyeCapture::GetExposure(), 0.6f);
    EXPECT_NEAR(EyeCapture::GetHue(), 0.25f, 1e-5);
    EXPECT_FLOAT_EQ(EyeCapture::GetSaturation(), 0.4f);
    const Bytes slot0 = SlotChunk(7), slot1 = SlotChunk(100), slot4 = SlotChunk(3000);
    Read(0x45796532, slot0);
    // Slot 1 gets a chunk of the right size although its mode byte is 0, so the mode alone must
    // keep the chunk out.
    Read(0x45796533, slot1);
    Read(0x45796536, slot4);
    EXPECT_EQ(EyeCapture::GetSlotMode(0), 2);
    EXPECT_TRUE(EyeCapture::SlotLacksCameraPicture(0));
    EXPECT_EQ(EyeCapture::GetSlotMode(4), 1);
    EXPECT_EQ(EyeCapture::GetSlotMode(1), 0) << "slot 1's mode byte is 0: left alone";
    EXPECT_EQ(eyetest::SlotPixels(1), slot1Before);
    // Written back: the same texels, each made opaque.
    for (auto [tag, chunk] : {std::pair{0x45796532u, &slot0}, std::pair{0x45796536u, &slot4}}) {
        const NghUserDataInfo out = Write(tag);
        ASSERT_EQ(out.size, 32768u);
        for (u32 i = 0; i < out.size; i += 2)
            ASSERT_EQ(EBE::Read16(out.data + i), EBE::Read16(chunk->data() + i) | 0x8000) << tag << " " << i;
    }
}

TEST_F(EyeCaptureTest, ABadSettingsChunkClearsTheModesAndTheSlotChunksAfterItAreIgnored)
{
    // All five modes are 1, so a record that was rejected but still had its modes used would let
    // the slot chunk below in.
    const u8 modes[5] = {1, 1, 1, 1, 1};
    Bytes shortRecord = SettingsRecord(modes, 0.7f, 0.6f, 0.25f, 0.4f);
    shortRecord.pop_back();
    Bytes wrongLength = SettingsRecord(modes, 0.7f, 0.6f, 0.25f, 0.4f);
    EBE::Write32(wrongLength.data(), 29);
    // Three ways to be wrong: 27 bytes with a length field of 28, 28 bytes with a length field of
    // 29, and no bytes at all.
    for (const Bytes& bad : {shortRecord, wrongLength, Bytes{}}) {
        Read(0x45796531, bad);
        EXPECT_FLOAT_EQ(EyeCapture::GetValue(), 0.5f) << "settings unchanged";
        Read(0x45796532, SlotChunk(1));
        EXPECT_EQ(EyeCapture::GetSlotMode(0), 0);
        const NghUserDataInfo out = Write(0x45796531);
        // Bytes 4 to 8 of the written record are the five modes. They must be 0, not the 1s of the
        // rejected record.
        EXPECT_EQ(Bytes(out.data + 4, out.data + 9), Bytes(5, 0));
    }
}

TEST_F(EyeCaptureTest, ASlotChunkOfAnyOtherSizeIsIgnored)
{
    const u8 modes[5] = {0, 0, 1, 0, 0};
    Read(0x45796531, SettingsRecord(modes, 0.5f, -1.0f, 0.5f, 0.5f));
    // Zero, a single pixel, one byte either side of the right size, and twice the right size. Just
    // 32768 may be accepted.
    for (u32 size : {0u, 2u, 32767u, 32769u, 65536u}) {
        Bytes chunk(size, 0x11);
        Read(0x45796534, chunk);
        EXPECT_EQ(EyeCapture::GetSlotMode(2), 0) << size;
    }
    // The rejected chunks did not use up the mode byte from the settings record, so a chunk of the
    // right size is still accepted after them.
    Read(0x45796534, SlotChunk(5));
    EXPECT_EQ(EyeCapture::GetSlotMode(2), 1);
}

// ---- Frames through a driver double ------------------------------------------------------------------

class EyeCaptureFrames : public EyeCaptureTest {
protected:
    void SetUp() override
    {
        // The base starts the back end first. The GX device must then be initialised before the
        // pixel pipeline is of any use to these tests.
        EyeCaptureTest::SetUp();
        ASSERT_NE(gGXDevice, nullptr);
        u32 w = 0, h = 0;
        ASSERT_TRUE(gGXDevice->Init(&w, &h));
        SubRasterEnable(true);
    }
    void TearDown() override
    {
        // The reverse of SetUp: the back end stops while the pixel pipeline is still on.
        EyeCaptureTest::TearDown();
        SubRasterEnable(false);
    }
};

TEST_F(EyeCaptureFrames, OneFrameWaitsAtATimeAndGoesBackAfterTheCopy)
{
    FakeCameraDriver driver;
    FakeCameraDriver::Installed installed(driver);
    ASSERT_TRUE(EyeCapture::Open());
    // Both buffers stay alive to the end of the test, because the driver double is handed bare
    // pointers into them.
    Bytes first = eyetest::TileFrame(), second = eyetest::TileFrame();
    driver.nextFrame = first.data();
    // A tick takes the frame from the driver and keeps it pending. While one is pending, the next
    // tick must not acquire another, and RenderFrame gives it back once it has been copied.
    CameraDevice::Tick(1.0f / 60.0f);
    driver.nextFrame = second.data();
    CameraDevice::Tick(1.0f / 60.0f);
    EXPECT_TRUE(EyeCapture::HasPendingFrame());
    EXPECT_EQ(std::count(driver.calls.begin(), driver.calls.end(), "AcquireFrame"), 1) << "the second is ignored";
    EyeCapture::RenderFrame();
    EXPECT_FALSE(EyeCapture::HasPendingFrame());
    EXPECT_EQ(driver.calls.back(), "ReleaseFrame");
}

TEST_F(EyeCaptureFrames, TheCentralTilesAreScaledIntoTheRawPictureUpsideDown)
{
    FakeCameraDriver driver;
    FakeCameraDriver::Installed installed(driver);
    ASSERT_TRUE(EyeCapture::Open());
    Bytes frame = eyetest::TileFrame();
    driver.nextFrame = frame.data();
    CameraDevice::Tick(1.0f / 60.0f);
    EyeCapture::RenderFrame();
    const std::vector<u16> raw = eyetest::PicturePixels(EyeCapture::GetRawTexture());
    ASSERT_EQ(raw.size(), 128u * 128u);
    // Picture column x shows tile column 2 + x / 8; the fifteen bands of picture rows (0 at the top) show the
    // frame's tile rows from the bottom one up.
    // Every tile's centre.
    for (u32 band = 0; band < 15; ++band)
        for (u32 x = 4; x < 128; x += 8) {
            // A band is 128 / 15 = 8.53 rows high, and this is its middle row: band 0 samples row
            // 4 and expects tile row 14, band 14 samples row 123 and expects tile row 0.
            const u32 y = u32((f32(band) + 0.5f) * 128.0f / 15.0f);
            // Sixteen columns of eight pixels fill the width: x = 4 lies in tile column 2 and x =
            // 124 in tile column 17.
            const u32 c = 2 + x / 8, r = 14 - band;
            ASSERT_EQ(raw[y * 128 + x], eyetest::TileColour(c, r)) << x << ", " << y;
        }
}

// A 16-bit picture as 8-bit colours: each 5-bit field widened (v << 3 | v >> 2). The top bit is left
// out: the filters write bare fields, and a copy into a slot makes every pixel opaque.
Picture FieldsPicture(ETexture* texture)
{
    // A read-back of any other size returns a default Picture, so the loop below never indexes
    // past the pixels.
    const std::vector<u16> pixels = eyetest::PicturePixels(texture);
    Picture picture;
    if (pixels.size() != EyeCapture::kPictureSize * EyeCapture::kPictureSize)
        return picture;
    picture = Picture::Solid(EyeCapture::kPictureSize, EyeCapture::kPictureSize, 0, 0, 0);
    for (u32 y = 0; y < picture.height; ++y)
        for (u32 x = 0; x < picture.width; ++x) {
            const u16 p = pixels[y * picture.width + x];
            const u32 fields[3] = {u32(p >> 10) & 31u, u32(p >> 5) & 31u, u32(p) & 31u};
            // Copying the high bits into the low ones stretches 0..31 over the full 0..255: 31
            // becomes 248 | 7 = 255, and 16 becomes 128 | 4 = 132.
            for (u32 k = 0; k < 3; ++k)
                picture.At(x, y)[k] = u8(fields[k] << 3 | fields[k] >> 2);
        }
    return picture;
}

TEST_F(EyeCaptureFrames, AFrameThroughTheRenderTargetAndFilterOneMatchesTheGeneratorsPictures)
{
    if (!SubPngAvailable())
        GTEST_SKIP() << "the reference pictures are PNG; built without libpng";
    FakeCameraDriver driver;
    FakeCameraDriver::Installed installed(driver);
    ASSERT_TRUE(EyeCapture::Open());
    EyeCapture::SetFilter(1);
    Bytes frame = eyetest::TileFrame();
    driver.nextFrame = frame.data();
    CameraDevice::Tick(1.0f / 60.0f);
    // Without a pending frame, RenderFrame would filter the black picture from Open, and both
    // comparisons would fail for a reason that has nothing to do with the filter.
    ASSERT_TRUE(EyeCapture::HasPendingFrame());
    EyeCapture::RenderFrame();
    // One RenderFrame fills both pictures: the raw one holds the scaled camera frame before the
    // filters, and the capture texture holds the result of the chain.
    EXPECT_TRUE(PicturesMatch(FieldsPicture(EyeCapture::GetRawTexture()), ReferencePicture("capture-raw-efb"),
                              "capture-raw"));
    EXPECT_TRUE(PicturesMatch(FieldsPicture(EyeCapture::GetCaptureTexture()),
                              ReferencePicture("capture-filter-1-efb"), "capture-filter-1"));
}

TEST_F(EyeCaptureFrames, TheFilterChainRunsEveryFrameWithOrWithoutACameraFrame)
{
    EXPECT_FALSE(EyeCapture::Open());
    // A value of 0 is a factor of 0, which gives a dark picture to compare with later.
    EyeCapture::SetValue(0.0f);   // everything black
    EyeCapture::RenderFrame();
    const std::vector<u16> dark = eyetest::PicturePixels(EyeCapture::GetCaptureTexture());
    // Back to the neutral state, with no filter stages and factors of 1, so that the white written
    // below should come through unchanged.
    EyeCapture::SetupFilterStages(-1);
    EyeCapture::SetFilter(-1);
    EyeCapture::SetHue(0.5f);
    EyeCapture::SetSaturation(0.5f);
    EyeCapture::SetValue(0.5f);
    {
        ETexturePixels pixels;
        // White is written straight into the raw picture. No camera frame is pending, so the next
        // RenderFrame does not overwrite it and only runs the chain.
        ASSERT_TRUE(pixels.Begin(EyeCapture::GetRawTexture(), ETexture::kAccessWrite));
        for (u32 y = 0; y < 128; ++y)
            for (u32 x = 0; x < 128; ++x)
                EBE::Write16(pixels.Row(y) + x * 2, 0xFFFF);
    }
    EyeCapture::RenderFrame();
    const std::vector<u16> shown = eyetest::PicturePixels(EyeCapture::GetCaptureTexture());
    ASSERT_EQ(shown.size(), 128u * 128u);
    EXPECT_NE(shown, dark) << "the new settings show without a camera frame";
    // The pixel in column 64 of row 64. The top bit is masked off because only the colour fields
    // matter here: 0x7FFF is all three at 31.
    EXPECT_EQ(shown[64 * 128 + 64] & 0x7FFF, 0x7FFF) << "white passes the neutral settings";
}

// The filters write bare colour fields; the shown picture is drawn as RGB5A3, where a clear top bit would
// make its fields read as four-bit colours under an alpha: every shown pixel is opaque, whatever the filter.
TEST_F(EyeCaptureFrames, TheShownPictureIsOpaqueWhateverTheFilter)
{
    FakeCameraDriver driver;
    FakeCameraDriver::Installed installed(driver);
    ASSERT_TRUE(EyeCapture::Open());
    for (s32 filter : {-1, 0, 1, 2, 3, 4}) {
        EyeCapture::SetFilter(filter);
        // The buffer lives for one round of the loop. RenderFrame must have given the frame back
        // by then, or the next tick would still see a pending frame.
        Bytes frame = eyetest::TileFrame();
        driver.nextFrame = frame.data();
        CameraDevice::Tick(1.0f / 60.0f);
        EyeCapture::RenderFrame();
        const std::vector<u16> shown = eyetest::PicturePixels(EyeCapture::GetCaptureTexture());
        ASSERT_EQ(shown.size(), 128u * 128u) << filter;
        EXPECT_TRUE(std::all_of(shown.begin(), shown.end(), [](u16 p) { return (p & 0x8000) != 0; })) << filter;
    }
}

} // namespace eyecapture_test
