// The console shader pass: binding and applying, the untextured form, and the set-up that turns a pass whose
// first stage leaves the frame unchanged into a one-stage pass.
#include <gtest/gtest.h>

#include <vector>

#include "graphics/e_renderer.h"
#include "graphics/e_texture.h"
#include "ngc/e_gxshaderpass.h"
#include "ngc/e_ngcrenderer.h"
#include "ngc_fixture.h"
#include "recording_render_device.h"

namespace gxshaderpass_test {

// Builds material records, hands them to a console shader pass through Assign, and checks either
// the fields that the set-up leaves or the calls that Apply makes on a recording device. Assign
// has to come first, because it copies the record and runs the set-up that may merge two stages
// into one. The recording device keeps opcodes, pointers and values in order, so the cases also
// fix the sequence of calls. The last case goes through the global renderer instead, to show that
// its factory produces the same kind of pass from the same kind of record.
void SetEquation(EShaderStage& stage, u8 a, u8 b, u8 c, u8 d)
{
    stage.BlendEquation[0] = a, stage.BlendEquation[1] = b, stage.BlendEquation[2] = c, stage.BlendEquation[3] = d;
}

// A two-stage record whose stages tell themselves apart by their alpha-test thresholds.
EMaterialState TwoStages(const u8 (&first)[4], bool firstBlends, const u8 (&second)[4])
{
    EMaterialState record;
    record.TextureCount = 2;
    SetEquation(record.Stages[0], first[0], first[1], first[2], first[3]);
    // The merge depends on this flag as well as on the selectors, so the caller chooses it.
    record.Stages[0].BlendFlags = firstBlends ? EShaderStage::kBlend : 0;
    record.Stages[0].AlphaTestThreshold = 0.25f;
    SetEquation(record.Stages[1], second[0], second[1], second[2], second[3]);
    record.Stages[1].BlendFlags = 8;
    record.Stages[1].AlphaTestThreshold = 0.75f;
    // A second mark besides the threshold: if it turns up in stage 0 after a merge, the stage was
    // moved as a whole and not just its blend fields.
    record.Stages[1].UScroll = 3.0f;
    return record;
}

// Each selector takes two bits, the first one lowest: (2, 2, 1, 1) is 2 + 2 * 4 + 1 * 16 + 1 * 64
// = 90, and (0, 1, 0, 1) is 4 + 64 = 68.
TEST(GXShaderPass, BlendPatternsPackTheFourSelectors)
{
    EShaderStage stage;
    SetEquation(stage, 2, 2, 1, 1);
    EXPECT_EQ(EGXShaderPass::BlendPattern(stage), 90u);
    SetEquation(stage, 0, 1, 0, 1);
    EXPECT_EQ(EGXShaderPass::BlendPattern(stage), 68u);
    SetEquation(stage, 0, 2, 2, 1);
    EXPECT_EQ(EGXShaderPass::BlendPattern(stage), 104u);
}

// A merge needs three things at once: a first stage of the form (2, 2, x, 1), its blend flag, and
// a second stage with one of the accepted patterns. Each refusing case breaks just one of them.
TEST(GXShaderPass, SetUpMergesOnlyAFirstStageThatLeavesTheFrameUnchanged)
{
    struct Case {
        const char* what;
        u8          first[4];
        bool        firstBlends;
        u8          second[4];
        bool        merges;
    };
    // The merging rows have 0, 1 and 2 as the first stage's third selector, so its value does not
    // matter while the first two are 2 and the last is 1. Of the refusals, (2, 2, 1, 0) differs
    // only in that last selector and (0, 2, 0, 2) fails on the second stage.
    const Case cases[] = {
        {"(2,2,1,1) with its blend, then (0,1,0,1)", {2, 2, 1, 1}, true, {0, 1, 0, 1}, true},
        {"the same without the blend flag", {2, 2, 1, 1}, false, {0, 1, 0, 1}, false},
        {"(2,2,0,1) then (0,2,0,1)", {2, 2, 0, 1}, true, {0, 2, 0, 1}, true},
        {"(2,2,2,1) then (0,1,2,1)", {2, 2, 2, 1}, true, {0, 1, 2, 1}, true},
        {"(2,2,1,1) then (0,2,2,1)", {2, 2, 1, 1}, true, {0, 2, 2, 1}, true},
        {"a first stage that writes", {0, 2, 1, 1}, true, {0, 1, 0, 1}, false},
        {"a second stage that replaces the frame", {2, 2, 1, 1}, true, {0, 2, 0, 2}, false},
        {"a first stage adding the source", {2, 2, 1, 0}, true, {0, 1, 0, 1}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const EMaterialState record = TwoStages(c.first, c.firstBlends, c.second);
        EGXShaderPass pass;
        // Returns 1 when a record was taken; by then the set-up has already run, so the stages can
        // be examined without applying the pass.
        ASSERT_EQ(pass.Assign(&record), 1);
        if (c.merges) {
            EXPECT_EQ(pass.TextureCount, 1u);
            EXPECT_FLOAT_EQ(pass.Stages[0].AlphaTestThreshold, 0.75f) << "stage 1's whole record";
            EXPECT_FLOAT_EQ(pass.Stages[0].UScroll, 3.0f);
            // Compared with the record and not with a constant, so it holds for each merging row.
            EXPECT_EQ(EGXShaderPass::BlendPattern(pass.Stages[0]), EGXShaderPass::BlendPattern(record.Stages[1]));
        } else {
            // Without a merge both stages must stay in place, each with its own threshold.
            EXPECT_EQ(pass.TextureCount, 2u);
            EXPECT_FLOAT_EQ(pass.Stages[0].AlphaTestThreshold, 0.25f);
            EXPECT_FLOAT_EQ(pass.Stages[1].AlphaTestThreshold, 0.75f);
        }
    }
}

// Stage 0 and stage 1 would qualify for a merge, but a count of one means that stage 1 is not in
// use and must not be pulled in.
TEST(GXShaderPass, SetUpClearsFlagBits0x1E0AndLeavesAOneStagePassAlone)
{
    EMaterialState record;
    record.TextureCount = 1;
    // Sets the low nine bits and one flag outside them. Clearing 0x1E0 removes bits 5 to 8, so
    // 0x1FF becomes 0x1F while the texture-matrix flag survives.
    record.PassFlags = 0x1FFu | EMaterialState::kTextureMatrix;
    SetEquation(record.Stages[0], 2, 2, 1, 1);
    record.Stages[0].BlendFlags = EShaderStage::kBlend;
    SetEquation(record.Stages[1], 0, 1, 0, 1);
    record.Stages[1].AlphaTestThreshold = 0.75f;
    EGXShaderPass pass;
    ASSERT_EQ(pass.Assign(&record), 1);
    EXPECT_EQ(pass.PassFlags, 0x1Fu | EMaterialState::kTextureMatrix);
    EXPECT_EQ(pass.TextureCount, 1u);
    EXPECT_FLOAT_EQ(pass.Stages[0].AlphaTestThreshold, record.Stages[0].AlphaTestThreshold);
    // A null record is reported by the return value 0 and is not dereferenced.
    EXPECT_EQ(pass.Assign(nullptr), 0) << "no record: no set-up";
}

// The textures must be bound in stage order before the pass state is set, with one call for each
// stage in use.
TEST(GXShaderPass, ApplyBindsEveryStageInUseThenAppliesThePass)
{
    EMaterialState record;
    record.TextureCount = 2;
    // Made-up addresses that serve only as identities for the recorder. They point to no object,
    // so nothing on this path may dereference them.
    ETexture* textures[2] = {reinterpret_cast<ETexture*>(uintptr_t(0x1000)), reinterpret_cast<ETexture*>(uintptr_t(0x2000))};
    record.Stages[0].Texture = textures[0];
    record.Stages[1].Texture = textures[1];
    EGXShaderPass pass;
    ASSERT_EQ(pass.Assign(&record), 1);
    RecordingRenderDevice device;
    pass.Apply(&device, 5);
    const auto& calls = device.GetCalls();
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].op, RecordedCall::kSetTexture);
    EXPECT_EQ(calls[0].object, textures[0]);
    EXPECT_EQ(calls[0].stage, 0u);
    EXPECT_EQ(calls[1].object, textures[1]);
    EXPECT_EQ(calls[1].stage, 1u);
    EXPECT_EQ(calls[2].op, RecordedCall::kSetPassState);
    // For the pass-state call the recorder's stage field holds the index given to Apply, here 5.
    EXPECT_EQ(calls[2].stage, 5u);
}

// With no stage in use, stage 0 is still bound to null; otherwise the texture of the previous pass
// would stay on it. The record's own pointer must not show up among the calls.
TEST(GXShaderPass, APassWithoutStagesUnbindsStageZeroThenAppliesThePass)
{
    EMaterialState record;
    record.TextureCount = 0;
    record.Stages[0].Texture = reinterpret_cast<ETexture*>(uintptr_t(0x1000));   // not a stage in use
    EGXShaderPass pass;
    ASSERT_EQ(pass.Assign(&record), 1);
    RecordingRenderDevice device;
    pass.Apply(&device, 3);
    const auto& calls = device.GetCalls();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].op, RecordedCall::kSetTexture);
    EXPECT_EQ(calls[0].object, nullptr);
    EXPECT_EQ(calls[0].stage, 0u);
    EXPECT_EQ(calls[1].op, RecordedCall::kSetPassState);
    EXPECT_EQ(calls[1].stage, 3u);
}

// The record has a texture, yet the untextured form binds null. Pass state comes second and the
// three fixed settings follow, so they have the final say over whatever the pass set.
TEST(GXShaderPass, ApplyUntexturedBindsNothingAndSetsTheFixedState)
{
    EMaterialState record;
    record.Stages[0].Texture = reinterpret_cast<ETexture*>(uintptr_t(0x1000));
    EGXShaderPass pass;
    ASSERT_EQ(pass.Assign(&record), 1);
    RecordingRenderDevice device;
    pass.ApplyUntextured(&device);
    const auto& calls = device.GetCalls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].op, RecordedCall::kSetTexture);
    EXPECT_EQ(calls[0].object, nullptr) << "no texture on stage 0";
    EXPECT_EQ(calls[0].stage, 0u);
    EXPECT_EQ(calls[1].op, RecordedCall::kSetPassState);
    EXPECT_EQ(calls[1].stage, 0u);
    EXPECT_EQ(calls[2].op, RecordedCall::kEnableStates);
    EXPECT_EQ(calls[2].value, 0x4000u);
    EXPECT_EQ(calls[3].op, RecordedCall::kEnableStates2);
    EXPECT_EQ(calls[3].value, 0x40u);
    EXPECT_EQ(calls[4].op, RecordedCall::kSetDepthState);
    // The compare code sits in the second byte. The zero bytes around it mean depth testing off
    // and depth writes left on.
    EXPECT_EQ(calls[4].value, 2u << 8) << "off, compare 2, writing";
}

using GXShaderPassFactory = NgcFixture;

// The record is one that the set-up merges, so a count of one on the result proves that the
// factory ran the console set-up and did not merely copy the record.
TEST_F(GXShaderPassFactory, TheConsoleRendererMakesConsolePassesSetUpFromTheirRecord)
{
    ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
    const EMaterialState record = TwoStages({2, 2, 1, 1}, true, {0, 1, 0, 1});
    EShaderPass* pass = gRenderer->CreateShaderPass(&record);
    ASSERT_NE(pass, nullptr);
    // The factory returns the base type; the cast confirms which class was really built.
    EXPECT_NE(dynamic_cast<EGXShaderPass*>(pass), nullptr);
    EXPECT_EQ(pass->TextureCount, 1u) << "the console set-up ran";
    EXPECT_TRUE(EShaderPass::GetHeap()->IsBlock(pass, 1)) << "from the shaders set's heap";
    // Goes back through the renderer that made it, because the object lives in the shader heap and
    // not in the global one.
    gRenderer->DestroyShaderPass(pass);
}

} // namespace gxshaderpass_test
