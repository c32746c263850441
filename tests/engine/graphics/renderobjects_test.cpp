// The plain renderer's device objects: console textures in the device's tiled layout, shader passes and
// their per-frame update, and textures unbound before they are destroyed.
#include <gtest/gtest.h>

#include <vector>

#include "recording_render_device.h"
#include "stage_binding_device.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "graphics/e_gxtexture.h"
#include "gx_texture_probe.h"
#include "heap_test_support.h"

namespace renderobjects_test {

// Adds nothing to the heap fixture; the cases need the main heap for the textures and passes they
// create.
class RenderObjectsTest : public heaptest::WithMainHeap {};

// Fills level 0 of a texture with plain rows whose texel (x, y) is `Texel(x, y)` at the descriptor's bits.
u32 Texel(u32 x, u32 y, u32 bits)
{
    // The value depends on both coordinates, so a texel that ends up in the wrong place is very
    // likely to read back wrong.
    u32 v = (x * 0x9E3779B1u) ^ (y * 0x85EBCA77u) ^ 0x5A5A5A5Au;
    // Shifting a 32-bit value by 32 is undefined, so full-width texels return before the mask is
    // built. With 4 bits the mask is 15.
    return bits >= 32 ? v : v & ((1u << bits) - 1);
}

// Packs a texel with its highest bit first and the leftmost texel in the high bits of a byte. With
// 4 bits, x = 1 and value 0xA it sets masks 0x08 and 0x02 of byte 0, giving 0x0A. It only sets
// bits and never clears them, so the row must start as zeros.
void WriteTexel(u8* row, u32 x, u32 bits, u32 value)
{
    for (u32 i = 0; i < bits; ++i) {
        u32 bit = x * bits + i;
        u8  mask = u8(0x80u >> (bit % 8));
        if ((value >> (bits - 1 - i)) & 1u)
            row[bit / 8] |= mask;
    }
}

TEST_F(RenderObjectsTest, LinearRowsComeBackTexelForTexelFromTheTiledTexels)
{
    // Most sizes do not fill whole tiles, so the padding is tested too: 6 x 5 at 32 bits pads to 8
    // x 8 and takes 256 bytes, and 9 x 4 at 8 bits pads to 16 x 4 and takes 64.
    struct Case {
        u8  format;
        u8  bits;
        u8  paletteBits;
        u16 width, height;
        u32 texelBytes;        // level 0 padded to whole tiles, rounded up to 32
    } cases[] = {
        {1, 32, 0, 6, 5, 8 * 8 * 4},        // 4 x 4 tiles of 64 bytes
        {130, 16, 0, 5, 4, 8 * 4 * 2},
        {0, 8, 32, 9, 4, 16 * 4},           // 8 x 4 tiles
        {0, 4, 32, 8, 9, 8 * 16 / 2},       // 8 x 8 tiles
        {131, 4, 16, 16, 8, 16 * 8 / 2},
        {132, 8, 16, 3, 3, 32},
    };
    for (const Case& c : cases) {
        // Puts format and depth into one number for the failure message: format 130 with 16 bits
        // shows as 13016.
        SCOPED_TRACE(int(c.format) * 100 + c.bits);
        ETextureDesc desc;
        desc.format = c.format;
        desc.bitsPerTexel = c.bits;
        desc.paletteBits = c.paletteBits;
        desc.width = c.width;
        desc.height = c.height;
        ETexture* texture = gRenderer->CreateTexture(&desc);
        ASSERT_NE(texture, nullptr);
        const EGXTextureImage* image = EGXTextureOf(texture)->GetImage();
        EXPECT_EQ(image->GetTexelBytes(), c.texelBytes);
        // Write access has to be open while the linear rows are filled, and EndAccess then turns
        // them into tiles. The probe afterwards therefore reads the converted texels, not the rows
        // written here.
        texture->BeginAccess(ETexture::kAccessWrite);
        u32 pitch = 0, rows = 0;
        u8* level = static_cast<u8*>(texture->GetLevelPixels(0, &pitch, &rows));
        ASSERT_NE(level, nullptr);
        // Rows are stepped by the returned pitch, since a row may take more bytes than its visible
        // texels.
        for (u32 y = 0; y < c.height; ++y)
            for (u32 x = 0; x < c.width; ++x)
                WriteTexel(level + y * pitch, x, c.bits, Texel(x, y, c.bits));
        texture->EndAccess();
        EXPECT_EQ(image->GetLinear(), nullptr) << "the linear copy goes once tiled";
        for (u32 y = 0; y < c.height; ++y)
            for (u32 x = 0; x < c.width; ++x)
                ASSERT_EQ(ProbeTexel(texture, 0, x, y), Texel(x, y, c.bits)) << x << "," << y;
        gRenderer->DestroyTexture(texture);
    }
}

TEST_F(RenderObjectsTest, UnsupportedFormatsMakeNoTexture)
{
    u32 before = gRenderer->GetTextureCount();
    struct Case {
        u8 format, bits, paletteBits;
    } cases[] = {{0, 8, 16}, {0, 16, 32}, {2, 32, 0}, {128, 32, 0}, {134, 32, 0}, {1, 0, 0}, {131, 0, 16}};
    for (const Case& c : cases) {
        ETextureDesc desc;
        desc.format = c.format;
        desc.bitsPerTexel = c.bits;
        desc.paletteBits = c.paletteBits;
        // The cast makes the format print as a number; a u8 would be streamed as a character.
        EXPECT_EQ(gRenderer->CreateTexture(&desc), nullptr) << int(c.format);
    }
    EXPECT_EQ(gRenderer->GetTextureCount(), before);
}

TEST_F(RenderObjectsTest, ATextureBoundOnSlotZeroOrOneIsUnboundBeforeItIsDestroyed)
{
    StageBindingDevice graphics;
    RecordingRenderDevice   device;
    ETextureDesc desc;
    ETexture*    bound = gRenderer->CreateTexture(&desc);
    ETexture*    other = gRenderer->CreateTexture(&desc);
    device.SetTexture(other, 0);
    device.SetTexture(bound, 1);
    ASSERT_EQ(graphics.GetBoundTexture(1), bound) << "the render device binds on the graphics device";
    gRenderer->DestroyTexture(bound);
    EXPECT_EQ(graphics.GetBoundTexture(0), nullptr);
    EXPECT_EQ(graphics.GetBoundTexture(1), nullptr);

    ETexture* kept = gRenderer->CreateTexture(&desc);
    device.SetTexture(kept, 0);
    // Slot 0 holds kept at this point, so it would lose its texture if slot 2 counted as a match.
    device.SetTexture(other, 2);
    gRenderer->DestroyTexture(other);
    EXPECT_EQ(graphics.GetBoundTexture(0), kept) << "slot 2 is not watched: nothing is unbound";
    device.SetTexture(nullptr, 0);
    gRenderer->DestroyTexture(kept);
}

TEST_F(RenderObjectsTest, PassesAnimateThroughTheirSequenceAndScrollWithinOneUnit)
{
    ETextureDesc desc;
    // Three separate textures, so the pointer alone tells which frame was applied. The state
    // refers to them through pointers, so they are destroyed only after the passes.
    ETexture*    frames[3] = {gRenderer->CreateTexture(&desc), gRenderer->CreateTexture(&desc),
                              gRenderer->CreateTexture(&desc)};
    u8           sequence[4] = {2, 0, 1, 7};     // 7 is past the frames: nothing is bound for it

    EMaterialState state;
    state.PassFlags = EMaterialState::kAnimated | EMaterialState::kScrolls;
    state.Stages[0].SequenceTextures = frames;
    state.Stages[0].SequenceOrder = sequence;
    state.Stages[0].SequenceTextureCount = 3;
    state.Stages[0].FramesPerTexture = 2;
    state.Stages[0].SequenceCount = 4;
    state.Stages[0].StateFlags |= EShaderStage::kScrolls;
    // Each update adds 0.75 and takes off whole units only while the offset is above 1, so an
    // offset of exactly 1.0 stays 1.0 and does not become 0.
    state.Stages[0].UScroll = 0.75f;
    EShaderPass* pass = gRenderer->CreateShaderPass(&state);
    ASSERT_NE(pass, nullptr);
    // Fatal, because the scroll offset is read from this pass further down.
    ASSERT_NE(pass->GetScrollState(), nullptr);

    std::vector<ETexture*> applied;
    // Four sequence entries of two updates each make a round of eight, so the eighth update shows
    // the return to the first entry.
    for (int frame = 0; frame < 8; ++frame) {
        EShaderPass::UpdateAll(1.0f);
        applied.push_back(pass->GetStageTexture(0));
    }
    // The first entry shows for one update only, as the position moves on at updates 2, 4, 6 and
    // 8. The order 2, 0, 1, 7 thus gives frame 2 once, frames 0 and 1 twice, nothing twice, and
    // then frame 2 again.
    std::vector<ETexture*> expected = {frames[2], frames[0], frames[0], frames[1], frames[1], nullptr, nullptr,
                                       frames[2]};
    EXPECT_EQ(applied, expected);
    // 8 x 0.75 = 6.0, brought back by whole steps: 0.75, 0.5, 0.25, 1.0, 0.75, ...
    EXPECT_FLOAT_EQ(pass->GetScrollOffset(0, 0), 1.0f);

    // A held animation stays where it is; a time step of 0 counts nothing.
    pass->GetState().PassFlags |= EMaterialState::kHeld;
    EShaderPass::UpdateAll(1.0f);
    EXPECT_EQ(pass->GetStageTexture(0), frames[2]);

    // The copy takes over the sequence position and the current texture, so it shows frame 2
    // without an update of its own.
    EShaderPass* copy = pass->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetSequencePosition(), pass->GetSequencePosition());
    EXPECT_EQ(copy->GetStageTexture(0), frames[2]);
    // Read after the clone, so the count includes both passes and must fall by two.
    u32 passes = gRenderer->GetPassCount();
    gRenderer->DestroyShaderPass(copy);
    gRenderer->DestroyShaderPass(pass);
    EXPECT_EQ(gRenderer->GetPassCount(), passes - 2);
    for (ETexture* f : frames)
        gRenderer->DestroyTexture(f);
}

} // namespace renderobjects_test
