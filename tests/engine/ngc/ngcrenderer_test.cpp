// The console renderer over the console graphics device: it is the program's renderer, opens the device and
// makes the default pass, hands the clear colour on, keeps one frame device, plays the queued EFB probes and
// resets the stage textures at the frame end.
#include <gtest/gtest.h>

#include "graphics/e_gxtexture.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_texture.h"
#include "memory/e_heap.h"
#include "ngc/e_gxdevice.h"
#include "ngc/e_gxrendertarget.h"
#include "ngc/e_gxshaderpass.h"
#include "ngc/e_ngcmovie.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "sdk_gxregs.h"
#include "sdk_test.h"
#include "ngc_fixture.h"

namespace ngcrenderer_test {

class NgcRendererTest : public NgcFixture {
protected:
    void SetUp() override
    {
        NgcFixture::SetUp();
        ASSERT_NE(gNgcRenderer, nullptr);
        ASSERT_NE(gGXDevice, nullptr);
    }
    ENgcRenderer& renderer = *gNgcRenderer;
};

TEST_F(NgcRendererTest, TheConsoleRendererIsTheProgramsRenderer)
{
    EXPECT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer)) << "the stand-in gave way";
}

TEST_F(NgcRendererTest, InitGraphicsOpensTheDeviceAndMakesTheDepthOnlyDefaultPass)
{
    ASSERT_EQ(renderer.InitGraphics(), 1);
    EXPECT_EQ(renderer.IsInitialised(), 1u);
    EXPECT_EQ(renderer.GetWidth(), 640);
    EXPECT_EQ(renderer.GetHeight(), 512);
    EXPECT_FLOAT_EQ(renderer.GetInvWidth(), 1.0f / 640.0f);
    f32 rect[4];
    renderer.GetScreenRect(rect);
    EXPECT_EQ(rect[2], 640.0f);
    EXPECT_EQ(rect[3], 512.0f);

    const EShaderPass* pass = renderer.GetDefaultPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(pass->TextureCount, 1);
    EXPECT_EQ(pass->MaterialFlags, 0u);
    EXPECT_EQ(pass->DiffuseColor[3], 1.0f);
    EXPECT_EQ(pass->ColorParam, 10.0f);
    const EShaderStage& first = pass->Stages[0];
    EXPECT_EQ(first.BlendFlags, 64u);
    EXPECT_EQ(first.StateFlags, 16u) << "depth write only";
    EXPECT_EQ(first.AlphaTestThreshold, 0.0f);
    EXPECT_EQ(first.BlendEquation[0], 2);
    EXPECT_EQ(first.BlendEquation[1], 2);
    EXPECT_EQ(first.BlendEquation[2], 2);
    EXPECT_EQ(first.BlendEquation[3], 1);
    EXPECT_EQ(first.BlendFix, 0);
    const EShaderStage& second = pass->Stages[1];
    EXPECT_EQ(second.BlendFlags, 8u);
    EXPECT_EQ(second.StateFlags, 24u);
    EXPECT_EQ(second.AlphaTestThreshold, 0.5f);
    EXPECT_EQ(second.BlendFix, 255);

    const u32 passes = renderer.GetPassCount();
    ASSERT_EQ(renderer.InitGraphics(), 1);
    EXPECT_EQ(renderer.GetPassCount(), passes) << "one default pass";
}

TEST_F(NgcRendererTest, TheClearColourGoesToTheDevice)
{
    const f32 orange[3] = {1.0f, 0.5f, 0.0f};
    renderer.SetClearColor(orange, 255, 0);
    EXPECT_EQ(gGXDevice->mClearColor.r, 255);
    EXPECT_EQ(gGXDevice->mClearColor.g, 127);
    EXPECT_EQ(gGXDevice->mClearColor.b, 0);
    EXPECT_EQ(gGXDevice->mClearFlag, 0u);
    const f32 black[3] = {0.0f, 0.0f, 0.0f};
    renderer.SetClearColor(black, 255, 1);
    EXPECT_EQ(gGXDevice->mClearColor.r, 0);
    EXPECT_EQ(gGXDevice->mClearFlag, 1u);
}

TEST_F(NgcRendererTest, ARecordedDeviceIsDeletedAndTheFrameDeviceKept)
{
    ERenderDevice* recorded = renderer.GetDevice(1);
    ASSERT_NE(recorded, nullptr);
    EXPECT_NE(recorded, static_cast<ERenderDevice*>(renderer.GetFrameDevice()));
    ERenderList* list = renderer.ReleaseDevice(recorded);
    ASSERT_NE(list, nullptr) << "the recorded list goes to the caller";
    EXPECT_EQ(list->mEnded, 1u);
    renderer.DeleteList(list);

    ERenderDevice* frame = renderer.GetDevice(0);
    EXPECT_EQ(frame, static_cast<ERenderDevice*>(renderer.GetFrameDevice()));
    EXPECT_EQ(renderer.ReleaseDevice(frame), nullptr);
    EXPECT_EQ(renderer.GetCurrentDevice(), nullptr);
    EXPECT_EQ(renderer.GetDevice(0), frame) << "the one frame device is used again";
    EXPECT_EQ(renderer.ReleaseDevice(frame), nullptr);
}

// Each probe becomes the device's EFB mosaic between the triples' points (whole numbers: screen corners),
// behind the second triple's third value: a probe at the top-left corner and one at the bottom-right corner
// each pixelate one block of 4 pixels, and -1 pixelates everything deeper than 0 at depth 0.
TEST_F(NgcRendererTest, FlushingEfbProbesMosaicsEachProbesRegionAndEmptiesTheQueue)
{
    ASSERT_EQ(renderer.InitGraphics(), 1);
    renderer.FlushEfbProbes(nullptr);   // whatever an earlier case left
    const u32 w = gGXDevice->mRenderMode.fbWidth, h = gGXDevice->mRenderMode.xfbHeight;
    SubGxFillEfbDepth(0, 0, w, h, 0xFFFFFF);
    const s32 topLeft[3] = {0, 0, 0}, topLeftEnd[3] = {0, 0, -1};
    const s32 bottomRight[3] = {1, 1, 0}, bottomRightEnd[3] = {1, 1, -1};
    const s32 untouched[3] = {0, 0, 0};
    renderer.QueueEfbProbe(topLeft, topLeftEnd, 100);
    renderer.QueueEfbProbe(bottomRight, bottomRightEnd, 200);
    renderer.FlushEfbProbes(renderer.GetFrameDevice());
    EXPECT_EQ(renderer.GetEfbProbeCount(), 0u);
    EXPECT_EQ(SubGxEfbDepth(3, 3), 0u);
    EXPECT_EQ(SubGxEfbDepth(4, 4), 0xFFFFFFu) << "outside the first probe's block";
    EXPECT_EQ(SubGxEfbDepth(w - 4, h - 4), 0u);
    EXPECT_EQ(SubGxEfbDepth(w - 5, h - 5), 0xFFFFFFu) << "outside the second probe's block";
    EXPECT_EQ(SubGxEfbDepth(w / 2, h / 2), 0xFFFFFFu);

    // A threshold of 0 changes nothing; the queue is empty after every flush.
    renderer.QueueEfbProbe(untouched, untouched, 0);
    SubGxFillEfbDepth(0, 0, 8, 8, 0xFFFFFF);
    renderer.FlushEfbProbes(renderer.GetFrameDevice());
    EXPECT_EQ(SubGxEfbDepth(3, 3), 0xFFFFFFu);
    EXPECT_EQ(renderer.GetEfbProbeCount(), 0u);
}

TEST_F(NgcRendererTest, TheFrameEndResetsBothStageTextures)
{
    ASSERT_EQ(renderer.InitGraphics(), 1);
    ETextureDesc desc;
    ETexture* texture = renderer.CreateTexture(&desc);
    ASSERT_NE(texture, nullptr);
    gGXDevice->SetStageTexture(texture, 0);
    gGXDevice->SetStageTexture(texture, 1);
    renderer.BeginFrame();
    EXPECT_EQ(renderer.IsInFrame(), 1u);
    renderer.EndFrame();
    EXPECT_EQ(renderer.IsInFrame(), 0u);
    EXPECT_EQ(gGXDevice->GetBoundTexture(0), nullptr);
    EXPECT_EQ(gGXDevice->GetBoundTexture(1), nullptr);
    renderer.DestroyTexture(texture);
}

// The factories make the console's objects: textures from the texture heap (here without memory of its own:
// its fallbacks), console passes from the shaders' heap, render targets that own a 32-bit texture of their size, and the console movie player; each is
// counted while it lives.
TEST_F(NgcRendererTest, TheFactoriesMakeTheConsolesObjects)
{
    ASSERT_EQ(renderer.InitGraphics(), 1);
    const u32 textures = renderer.GetTextureCount(), passes = renderer.GetPassCount();
    const u32 targets = renderer.GetRenderTargetCount();

    ETextureDesc desc;
    desc.width = 8, desc.height = 8, desc.bitsPerTexel = 32;
    ETexture* texture = renderer.CreateTexture(&desc);
    ASSERT_NE(texture, nullptr);
    EXPECT_NE(dynamic_cast<EGXTexture*>(texture), nullptr);
    EXPECT_NE(EHeap::GetTextureHeap()->FindOwner(texture), nullptr) << "the texture heap (or its fallbacks)";
    EXPECT_EQ(renderer.GetTextureCount(), textures + 1);

    EMaterialState description;
    ENgcRenderer::DefaultPassDescription(&description);
    EShaderPass* pass = renderer.CreateShaderPass(&description);
    ASSERT_NE(pass, nullptr);
    EXPECT_NE(dynamic_cast<EGXShaderPass*>(pass), nullptr);
    EXPECT_EQ(EShaderPass::GetHeap()->FindOwner(pass), EShaderPass::GetHeap());
    EXPECT_EQ(renderer.GetPassCount(), passes + 1);

    const u32 target[8] = {64, 32, 3, 0, 0, 0, 1, 1};
    ERenderTargetBase* made = renderer.CreateRenderTarget(target);
    ASSERT_NE(made, nullptr);
    EXPECT_NE(dynamic_cast<ERenderTarget*>(made), nullptr);
    ASSERT_NE(made->GetTexture(), nullptr) << "the target's copies go into its own texture";
    EXPECT_EQ(made->GetTexture()->GetDesc().width, 64);
    EXPECT_EQ(made->GetTexture()->GetDesc().height, 32);
    EXPECT_EQ(made->GetTexture()->GetDesc().bitsPerTexel, 32);
    EXPECT_EQ(renderer.GetRenderTargetCount(), targets + 1);
    EXPECT_EQ(renderer.GetTextureCount(), textures + 2) << "the target's texture is counted";

    EMovieBase* movie = renderer.CreateMovie(nullptr, 0, 0, 0);
    ASSERT_NE(movie, nullptr);
    EXPECT_NE(dynamic_cast<ENgcMovie*>(movie), nullptr);
    renderer.DestroyMovie(movie);

    renderer.DestroyRenderTarget(made);
    renderer.DestroyShaderPass(pass);
    renderer.DestroyTexture(texture);
    EXPECT_EQ(renderer.GetTextureCount(), textures) << "the target's texture went with it";
    EXPECT_EQ(renderer.GetPassCount(), passes);
    EXPECT_EQ(renderer.GetRenderTargetCount(), targets);
}

} // namespace ngcrenderer_test

namespace ngcrenderer_test {

// The console layer gives the renderer its system font; a disc whose fonts set does not hold "systemfont"
// leaves the overlays without one (and they draw nothing).
TEST_F(NgcRendererTest, TheConsoleLayerInstallsTheSystemFontHooks)
{
    const ERenderer::FontHooks& hooks = ERenderer::sFontHooks;
    ASSERT_NE(hooks.load, nullptr);
    EXPECT_NE(hooks.prepare, nullptr);
    EXPECT_NE(hooks.measure, nullptr);
    EXPECT_NE(hooks.lineHeight, nullptr);
    EXPECT_NE(hooks.draw, nullptr);
    EXPECT_EQ(hooks.load(), nullptr) << "no fonts set index is loaded: no system font";
    const f32 position[2] = {0.05f, 0.05f};
    renderer.SetStatsOverlay(1, position);
    EXPECT_EQ(renderer.GetSystemFont(), nullptr);
    renderer.DrawStatsOverlay();
    EXPECT_EQ(renderer.GetCurrentDevice(), nullptr) << "nothing drawn, no frame device taken";
    renderer.SetStatsOverlay(0, nullptr);
}

} // namespace ngcrenderer_test
