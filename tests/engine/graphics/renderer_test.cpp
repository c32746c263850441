// The renderer's platform-neutral operations, through the program's renderer (the plain renderer of test
// programs without the console layer): EFB probes, environment values, the viewport and texture-projection
// transforms, devices and their lists, resource creation and destruction with their counts, render
// targets, and the overlay texts.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "recording_render_device.h"
#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_rendertarget.h"
#include "graphics/e_texture.h"
#include "heap_test_support.h"
#include "stage_binding_device.h"

namespace renderer_test {

// The cases share the global gRenderer, which may already hold resources, so they compare its
// counts with numbers read earlier in the same case and not with fixed totals.
class RendererTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        // The base fixture goes first so that the main heap is there before a case creates
        // devices, lists or textures.
        heaptest::WithMainHeap::SetUp();
        // A fatal failure in SetUp keeps the case body from running, so the bodies use gRenderer
        // without checking it again.
        ASSERT_NE(gRenderer, nullptr);
    }
    void TearDown() override
    {
        // The program's one renderer outlives the case: its environment goes back to the start values.
        gRenderer->SetEnvironment(0.0f, 0.0f, 0.0f, 0.0f);
        gRenderer->SetEnvironmentOverride(0, nullptr);
    }
};

TEST_F(RendererTest, ASeventeenthEfbProbeIsIgnored)
{
    const u32 before = gRenderer->GetEfbProbeCount();
    const s32 first[3] = {1, 2, 3}, second[3] = {4, 5, 6};
    // The loop starts at the current count and runs through kMaxEfbProbes itself, which makes
    // exactly one call more than there are free places, even if probes were already queued. The
    // count must then stop at the limit.
    for (u32 i = before; i < ERenderer::kMaxEfbProbes + 1; ++i)
        gRenderer->QueueEfbProbe(first, second, s32(i));
    EXPECT_EQ(gRenderer->GetEfbProbeCount(), ERenderer::kMaxEfbProbes);
}

TEST_F(RendererTest, TheEnvironmentResultIsTheOverrideElseTheSetValuesElseTheDefaults)
{
    f32 result[4];
    // One nonzero value among the four is enough to count as set, and the zeros beside it are
    // returned as they are: result[1] stays 0.0 and does not become the default 0.25.
    gRenderer->SetEnvironment(1.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(gRenderer->IsEnvironmentSet(), 1u);
    gRenderer->GetEnvironmentResult(result);
    EXPECT_EQ(result[0], 1.0f);
    EXPECT_EQ(result[1], 0.0f);

    // Four zeros mean "not set", so the result falls back to the defaults 2, 0.25, 2 and 1/3. This
    // is also why TearDown writes zeros.
    gRenderer->SetEnvironment(0.0f, 0.0f, 0.0f, 0.0f);
    EXPECT_EQ(gRenderer->IsEnvironmentSet(), 0u);
    gRenderer->GetEnvironmentResult(result);
    EXPECT_FLOAT_EQ(result[0], 2.0f);
    EXPECT_FLOAT_EQ(result[1], 0.25f);
    EXPECT_FLOAT_EQ(result[2], 2.0f);
    EXPECT_FLOAT_EQ(result[3], 1.0f / 3.0f);

    const f32 overrides[4] = {7.0f, 8.0f, 9.0f, 10.0f};
    // The set values are nonzero and differ from the overrides, so a result of 7 and 10 can only
    // come from the override taking precedence.
    gRenderer->SetEnvironment(3.0f, 3.0f, 3.0f, 3.0f);
    gRenderer->SetEnvironmentOverride(1, overrides);
    gRenderer->GetEnvironmentResult(result);
    EXPECT_EQ(result[0], 7.0f);
    EXPECT_EQ(result[3], 10.0f);
    f32 a, b, c, d;
    gRenderer->GetEnvironment(&a, &b, &c, &d);
    EXPECT_EQ(a, 3.0f) << "the set values are kept beside the override";
    EXPECT_EQ(d, 3.0f);
}

TEST_F(RendererTest, TheViewportTransformMapsTheRectangleAndTheDepthRange)
{
    // The rectangle is given as two corners, not as a corner and a size. Entries 0 to 2 of the
    // result are scales and 4 to 6 are offsets: x scales by (300 - 100) / 2 = 100 around the
    // centre (100 + 300) / 2 = 200, and y by -100 around 150. So y = 1 lands on 50 and y = -1 on
    // 250. Depth scales by -0.5 around 0.5, which takes z = -1 to 1 and z = 1 to 0.
    const f32 rect[4] = {100.0f, 50.0f, 300.0f, 250.0f};
    f32 out[8];
    gRenderer->BuildViewportTransform(out, rect);
    const f32 expected[8] = {100.0f, -100.0f, -0.5f, 1.0f, 200.0f, 150.0f, 0.5f, 0.0f};
    for (u32 i = 0; i < 8; ++i)
        EXPECT_FLOAT_EQ(out[i], expected[i]) << i;
}

TEST_F(RendererTest, TheTextureProjectionTakesClipCornersToTextureCorners)
{
    // A copy, because BuildTextureProjection overwrites the matrix held by the shared renderer.
    const EMatrix4 saved = gRenderer->GetClipToTexture();
    gRenderer->BuildTextureProjection();
    const EMatrix4& m = gRenderer->GetClipToTexture();
    // Row vectors: (x, y, z, 1) x M.
    auto apply = [&](f32 x, f32 y, f32 z, u32 column) {
        // The matrix is a flat array with four entries to a row, so the translation row starts at
        // index 12. The function returns a single column of the product.
        return x * m.m[column] + y * m.m[4 + column] + z * m.m[8 + column] + m.m[12 + column];
    };
    EXPECT_FLOAT_EQ(apply(-1.0f, -1.0f, 0.3f, 0), 0.0f);
    EXPECT_FLOAT_EQ(apply(1.0f, 1.0f, 0.3f, 1), 1.0f);
    EXPECT_FLOAT_EQ(apply(0.0f, 0.0f, 0.3f, 2), 1.0f) << "z scales by 0 and moves to 1";
    // The checks above are EXPECTs and do not leave the function, so the old matrix is put back
    // even when one of them fails.
    gRenderer->SetClipToTexture(saved);
}

TEST_F(RendererTest, ARecordedDeviceGivesItsListToTheCallerAndTheFrameDeviceSubmitsIt)
{
    // The argument chooses the kind of device: 1 records a list that the caller gets on release, 0
    // opens a frame device whose list is played on release.
    ERenderDevice* recorded = gRenderer->GetDevice(1);
    ASSERT_NE(recorded, nullptr);
    EXPECT_EQ(gRenderer->GetCurrentDevice(), nullptr) << "only a frame device becomes current";
    recorded->SetIdentityMatrix();
    ERenderList* list = gRenderer->ReleaseDevice(recorded);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->mEnded, 1u);
    EXPECT_EQ(list->mPassesEnded, 1u) << "prepared on release";
    // After the release the list is the caller's to dispose of, and it is handed back to the
    // renderer for deletion.
    gRenderer->DeleteListLater(list);

    // The hook lambda captures nothing, so its counter has to be static. It is zeroed in a
    // separate statement because a static initialiser runs only once, even if the case is repeated
    // in the same process.
    static u32 played;
    played = 0;
    // Adding mEnded and not 1 makes the total 1 only if the list was already ended when it was
    // played.
    ERenderer::sPlayList = [](ERenderList* l) { played += l->mEnded; };
    ERenderDevice* frame = gRenderer->GetDevice(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(gRenderer->GetCurrentDevice(), frame);
    EXPECT_EQ(gRenderer->ReleaseDevice(frame), nullptr);
    // The hook belongs to the whole program and would otherwise stay in place for later cases.
    ERenderer::sPlayList = nullptr;
    EXPECT_EQ(played, 1u) << "the frame list was played";
    EXPECT_EQ(gRenderer->GetCurrentDevice(), nullptr);
    EXPECT_EQ(gRenderer->ReleaseDevice(nullptr), nullptr);
}

// The draw span a host measures: the frame's main list from its opening to its release (played inside the
// span), and the frame end whole. A recorded list or a second frame device opened inside the first adds no
// span, and the span ends with the device that began it.
TEST_F(RendererTest, TheDrawSpanCoversTheMainListAndTheFrameEnd)
{
    static std::string told;
    told.clear();
    // Both hooks append to one string, so its text shows the order of events as well as their
    // number: "(" opens a span, ")" closes it and "play" marks a list being played.
    ERenderer::sDrawSpan = [](bool begin) { told += begin ? "(" : ")"; };
    ERenderer::sPlayList = [](ERenderList*) { told += "play"; };

    ERenderDevice* recorded = gRenderer->GetDevice(1);
    ASSERT_NE(recorded, nullptr);
    gRenderer->DeleteListLater(gRenderer->ReleaseDevice(recorded));
    EXPECT_EQ(told, "") << "a recorded list is no frame drawing";

    ERenderDevice* frame = gRenderer->GetDevice(0);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(told, "(");
    // A second frame device is opened while the first is still held. Its list is played at its own
    // release, which gives "(play", but the bracket stays open until the first device is released.
    ERenderDevice* inner = gRenderer->GetDevice(0);
    ASSERT_NE(inner, nullptr);
    gRenderer->ReleaseDevice(inner);
    EXPECT_EQ(told, "(play") << "the inner device neither begins nor ends a span";
    gRenderer->ReleaseDevice(frame);
    EXPECT_EQ(told, "(playplay)") << "the list is played inside the span";

    gRenderer->EndFrame();
    EXPECT_EQ(told, "(playplay)(play)") << "the frame end's own list (its texture reset) is inside its one span";

    ERenderer::sDrawSpan = nullptr;
    ERenderer::sPlayList = nullptr;
    told.clear();
    gRenderer->ReleaseDevice(gRenderer->GetDevice(0));
    EXPECT_EQ(told, "") << "nothing is told without the hook";
}

TEST_F(RendererTest, DestroyingATextureBoundOnStageOneResetsBothStagesFirst)
{
    // This device is never passed to gRenderer, yet DestroyTexture changes its bindings, so it
    // must be alive while the textures are destroyed.
    StageBindingDevice graphics;
    ETextureDesc desc;
    ETexture* other = gRenderer->CreateTexture(&desc);
    ETexture* bound = gRenderer->CreateTexture(&desc);
    ASSERT_NE(other, nullptr);
    ASSERT_NE(bound, nullptr);
    // The texture that will be destroyed sits on stage 1 and a different one on stage 0, which
    // shows that a match on one stage clears both.
    graphics.SetStageTexture(other, 0);
    graphics.SetStageTexture(bound, 1);
    // The count is read with other and bound alive. Later kept adds one and three textures are
    // destroyed, which gives the final textures - 2; destroying null changes nothing.
    const u32 textures = gRenderer->GetTextureCount();
    gRenderer->DestroyTexture(bound);
    EXPECT_EQ(graphics.GetBoundTexture(0), nullptr) << "both stages were reset";
    EXPECT_EQ(graphics.GetBoundTexture(1), nullptr);
    EXPECT_EQ(gRenderer->GetTextureCount(), textures - 1);

    // A texture bound nowhere is deleted without touching the stages.
    ETexture* kept = gRenderer->CreateTexture(&desc);
    graphics.SetStageTexture(kept, 0);
    gRenderer->DestroyTexture(other);
    EXPECT_EQ(graphics.GetBoundTexture(0), kept);
    // Unbinding by hand first means kept is no longer on a stage when it is destroyed.
    graphics.SetStageTexture(nullptr, 0);
    gRenderer->DestroyTexture(kept);
    gRenderer->DestroyTexture(nullptr);
    EXPECT_EQ(gRenderer->GetTextureCount(), textures - 2);
}

TEST_F(RendererTest, ResourcesWhoseInitFailsAreDestroyedAndNotCounted)
{
    const u32 passes = gRenderer->GetPassCount();
    EXPECT_EQ(gRenderer->CreateShaderPass(nullptr), nullptr);
    EXPECT_EQ(gRenderer->GetPassCount(), passes);
    gRenderer->DestroyShaderPass(nullptr);
    EXPECT_EQ(gRenderer->GetPassCount(), passes) << "a null pass is not counted off";

    const u32 textures = gRenderer->GetTextureCount();
    ETextureDesc refused;
    // A format that texture creation refuses. The caller gets null, and the count must be the same
    // as before the attempt.
    refused.format = 77;
    EXPECT_EQ(gRenderer->CreateTexture(&refused), nullptr);
    EXPECT_EQ(gRenderer->GetTextureCount(), textures);

    const u32 targets = gRenderer->GetRenderTargetCount();
    EXPECT_EQ(gRenderer->CreateRenderTarget(nullptr), nullptr);
    EXPECT_EQ(gRenderer->GetRenderTargetCount(), targets);
}

TEST_F(RendererTest, ARenderTargetTakesItsDescriptionAndAnswersItsRectangle)
{
    f32 red = 0.25f;
    u32 redBits;
    // The description is an array of integer words, so the float goes in as its bit pattern. A
    // plain conversion of 0.25 to u32 would give 0.
    std::memcpy(&redBits, &red, sizeof redBits);
    const u32 description[8] = {64, 32, 2, redBits, 0, 0, 1, 1};
    ERenderTargetBase* target = gRenderer->CreateRenderTarget(description);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->GetWidth(), 64);
    EXPECT_EQ(target->GetHeight(), 32);
    EXPECT_EQ(target->GetFlags(), 2u);
    f32 rect[4];
    // The rectangle holds the first and last pixel, not the size: a width of 64 ends at 63 and a
    // height of 32 at 31.
    target->GetRect(rect, 0);
    EXPECT_EQ(rect[0], 0.0f);
    EXPECT_EQ(rect[1], 0.0f);
    EXPECT_EQ(rect[2], 63.0f);
    EXPECT_EQ(rect[3], 31.0f);
    gRenderer->DestroyRenderTarget(target);
}

// A target the graphics device has selected is left and the screen selected before the target is deleted,
// so that the device holds no pointer to a deleted target (and does not leave it later).
TEST_F(RendererTest, DestroyingTheSelectedRenderTargetSelectsTheScreenFirst)
{
    StageBindingDevice graphics;
    const u32 description[8] = {16, 16, 3, 0, 0, 0, 1, 1};
    ERenderTargetBase* selected = gRenderer->CreateRenderTarget(description);
    ERenderTargetBase* other = gRenderer->CreateRenderTarget(description);
    ASSERT_NE(selected, nullptr);
    ASSERT_NE(other, nullptr);
    const u32 targets = gRenderer->GetRenderTargetCount();
    graphics.SelectRenderTarget(selected);
    ASSERT_EQ(graphics.GetRenderTarget(), selected);

    // The unselected target is destroyed first, while the other is still selected, to show that
    // the selection is dropped only for the target being destroyed.
    gRenderer->DestroyRenderTarget(other);
    EXPECT_EQ(graphics.GetRenderTarget(), selected) << "another target leaves the selection alone";
    gRenderer->DestroyRenderTarget(selected);
    EXPECT_EQ(graphics.GetRenderTarget(), nullptr) << "the screen is selected";
    EXPECT_EQ(gRenderer->GetRenderTargetCount(), targets - 2);
    graphics.SelectRenderTarget(nullptr);   // leaving the screen touches no target
}

TEST_F(RendererTest, OverlayTextsStayWithinTheirBuffers)
{
    char fps[8], cpu[8];
    // Filling the buffers with 'x' makes a missing terminator visible, because the string would
    // run on into the filler.
    std::memset(fps, 'x', sizeof fps);
    std::memset(cpu, 'x', sizeof cpu);
    // The one size applies to both buffers. The rate is written as a whole number and the load
    // with two decimals.
    ERenderer::FormatStats(60, 0.5f, fps, cpu, sizeof fps);
    EXPECT_STREQ(fps, "60");
    EXPECT_STREQ(cpu, "0.50");

    // The guard directly follows the text, as char arrays need no padding, so a write even one
    // byte too long would change it.
    struct Guarded {
        char text[4];
        char guard[4];
    } fpsOut{{'x', 'x', 'x', 'x'}, {'g', 'g', 'g', 'g'}}, cpuOut{{'x', 'x', 'x', 'x'}, {'g', 'g', 'g', 'g'}};
    // Four bytes leave room for three characters and the terminator, so "123456" and the longer
    // text of 12345.0 are both cut to "123".
    ERenderer::FormatStats(123456, 12345.0f, fpsOut.text, cpuOut.text, sizeof fpsOut.text);
    EXPECT_STREQ(fpsOut.text, "123") << "cut to the buffer, terminated";
    EXPECT_STREQ(cpuOut.text, "123");
    EXPECT_EQ(std::string(fpsOut.guard, 4), "gggg") << "nothing written past the buffer";
    EXPECT_EQ(std::string(cpuOut.guard, 4), "gggg");
}

struct OverlayText {
    std::string text;
    f32         x, y;
};
// At namespace scope because the font hooks are lambdas without captures and can only reach
// objects with static storage.
std::vector<OverlayText> gOverlay;
// Only its address is used, as a font handle that is not null.
int                      gOverlayFont;

TEST_F(RendererTest, TheStatsOverlayDrawsItsFourTextsOnlyWhenOnAndWithTheFont)
{
    gOverlay.clear();
    const f32 position[2] = {0.1f, 0.2f};
    gRenderer->SetStatsOverlay(0, position);
    gRenderer->DrawStatsOverlay();
    EXPECT_TRUE(gOverlay.empty()) << "off";

    // The hooks must be in place before the overlay is switched on, since switching on is what
    // loads the font.
    ERenderer::sFontHooks.load = [] { return static_cast<void*>(&gOverlayFont); };
    // Each character is 0.01 wide, so the six characters of "XXXX: " measure 0.06 and the values
    // start at x = 0.1 + 0.06 = 0.16.
    ERenderer::sFontHooks.measure = [](void*, const char* text) { return f32(std::strlen(text)) * 0.01f; };
    ERenderer::sFontHooks.draw = [](void*, ERenderDevice*, const char* text, f32 x, f32 y, const f32*) {
        gOverlay.push_back({text, x, y});
    };
    gRenderer->SetStatsOverlay(1, position);
    ASSERT_NE(gRenderer->GetSystemFont(), nullptr) << "switching on loads the font";
    gRenderer->DrawStatsOverlay();
    // Hooks and overlay are reset before the size assertion, which would leave the function if it
    // failed.
    ERenderer::sFontHooks = {};
    gRenderer->SetStatsOverlay(0, nullptr);
    // The texts come as label, value, label, value, so index 1 is the FPS value and index 2 the
    // label of the second line.
    ASSERT_EQ(gOverlay.size(), 4u);
    EXPECT_EQ(gOverlay[0].text, "FPS:");
    EXPECT_EQ(gOverlay[1].text, "0") << "no display: no frames a second";
    EXPECT_EQ(gOverlay[2].text, "CPU:");
    EXPECT_FLOAT_EQ(gOverlay[1].x, 0.1f + 0.06f) << "the value column: the width of \"XXXX: \"";
    EXPECT_FLOAT_EQ(gOverlay[2].y, 0.2f + 0.029166667f);
    EXPECT_EQ(gRenderer->GetCurrentDevice(), nullptr) << "the frame device was released";
}

TEST_F(RendererTest, FixedAnswers)
{
    EXPECT_EQ(gRenderer->GetDepthNear(), 0.0f);
    EXPECT_EQ(gRenderer->GetDepthFar(), 1.0f);
    EXPECT_FLOAT_EQ(gRenderer->GetAspectRatio(), 1.3333334f);
    EXPECT_EQ(gRenderer->GetMaxTextureWidth(), 1024);
    EXPECT_EQ(gRenderer->GetMaxTextureHeight(), 1024);
    EXPECT_EQ(gRenderer->GetActiveValue(), 1u);
    EXPECT_EQ(gRenderer->GetPendingValue(), 1u);
    const f32 in[4] = {1, 2, 3, 4};
    // The destination comes first in CopyRect. It starts as zeros, so a copy that did nothing
    // would fail the comparison.
    f32 out[4] = {};
    gRenderer->CopyRect(out, in);
    EXPECT_EQ(std::memcmp(in, out, sizeof in), 0);
}

} // namespace renderer_test
