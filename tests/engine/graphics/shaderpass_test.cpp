// Shader passes: texture sequences, UV scrolling, the animated list, the validity marker and the flags.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "base/e_endian.h"
#include "graphics/e_ngcrenderdevice.h"
#include "graphics/e_ngcshaderpass.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"

namespace {

// Whether the pass's animation record is on the animated list.
bool Listed(const EShaderPass& pass)
{
    for (const EShaderPass::AnimationRecord* r = EShaderPass::GetAnimatedHead(); r; r = r->next)
        if (r->owner == &pass)
            return true;
    return false;
}

u32 ListLength()
{
    u32 n = 0;
    for (const EShaderPass::AnimationRecord* r = EShaderPass::GetAnimatedHead(); r; r = r->next)
        ++n;
    return n;
}

ETexture* Fake(uintptr_t n) { return reinterpret_cast<ETexture*>(n * 16); }

TEST(ShaderPass, ASequenceShowsEachEntryForItsFramesInTheOrderGiven)
{
    ETexture* textures[3] = {Fake(1), Fake(2), Fake(3)};
    u8        order[3] = {0, 2, 1};
    EMaterialState record;
    record.passFlags = EMaterialState::kAnimated;
    record.stages[0].frameTextures = textures;
    record.stages[0].frameSequence = order;
    record.stages[0].frameCount = 3;
    record.stages[0].framesPerTexture = 2;
    record.stages[0].sequenceLength = 3;
    EShaderPass pass;
    ASSERT_EQ(pass.Assign(&record), 1);
    std::vector<int> current;
    for (int i = 0; i < 8; ++i) {
        pass.Update(0.02f);
        current.push_back(pass.GetCurrentTexture());
    }
    EXPECT_EQ(current, (std::vector<int>{0, 2, 2, 1, 1, 0, 0, 2}));
    ASSERT_EQ(pass.GetFrameCounter(), 0u);
    pass.Update(0.0f);
    EXPECT_EQ(pass.GetFrameCounter(), 0u) << "a zero step does not count the frame";
    EXPECT_EQ(pass.GetCurrentTexture(), 2u);
    EXPECT_EQ(pass.GetStageTexture(1), textures[2]) << "every stage answers the sequence texture";

    pass.SetFlags(EMaterialState::kHeld);
    pass.Update(1.0f);
    EXPECT_EQ(pass.GetCurrentTexture(), 2u) << "held";
}

TEST(ShaderPass, ASequenceEntryPastTheTexturesAnswersNoTexture)
{
    ETexture* textures[2] = {Fake(1), Fake(2)};
    u8        order[2] = {1, 9};                 // 9: past the two textures
    EMaterialState record;
    record.passFlags = EMaterialState::kAnimated;
    record.stages[0].frameTextures = textures;
    record.stages[0].frameSequence = order;
    record.stages[0].frameCount = 2;
    record.stages[0].framesPerTexture = 1;
    record.stages[0].sequenceLength = 2;
    EShaderPass pass;
    pass.Assign(&record);
    pass.Update(1.0f);
    EXPECT_EQ(pass.GetCurrentTexture(), 9u);
    EXPECT_EQ(pass.GetStageTexture(0), nullptr);
    pass.SetSequenceTexture(Fake(5), 2);         // past the array: ignored
    EXPECT_EQ(textures[1], Fake(2));

    record.stages[0].frameTextures = nullptr;
    EShaderPass none;
    none.Assign(&record);
    EXPECT_EQ(none.GetStageTexture(0), nullptr);
}

TEST(ShaderPass, ScrollOffsetsWrapIntoMinusOneToOne)
{
    EMaterialState record;
    record.passFlags = EMaterialState::kScrolls;
    record.stageCount = 2;
    record.stages[0].flags2 |= EMaterialStage::kScrolls;
    record.stages[0].scrollU = 0.75f;
    record.stages[1].flags2 |= EMaterialStage::kScrolls;
    record.stages[1].scrollV = -1.5f;
    EShaderPass pass;
    pass.Assign(&record);
    EShaderPass::UpdateAll(1.0f);
    EXPECT_FLOAT_EQ(pass.GetScrollOffset(1, 1), -0.5f);
    EShaderPass::UpdateAll(1.0f);
    EXPECT_FLOAT_EQ(pass.GetScrollOffset(0, 0), 0.5f);

    // A speed that no step of 1.0 can bring back starts again at 0 instead of looping.
    pass.stages[0].scrollU = 1e30f;
    pass.Update(1.0f);
    EXPECT_FLOAT_EQ(pass.GetScrollOffset(0, 0), 0.0f);
}

TEST(ShaderPass, OnlyAnimatedRecordsAreListedAndOnlyOnce)
{
    const u32 before = ListLength();
    EMaterialState still;
    EShaderPass    a;
    a.Assign(&still);
    EXPECT_FALSE(Listed(a));
    EXPECT_EQ(a.GetScrollState(), nullptr);

    EMaterialState scrolling;
    scrolling.passFlags = EMaterialState::kScrolls;
    {
        EShaderPass b;
        b.Assign(&scrolling);
        const EShaderPass::AnimationRecord* first = b.GetScrollState();
        b.Assign(&scrolling);
        EXPECT_EQ(b.GetScrollState(), first) << "one animation record";
        EXPECT_EQ(ListLength(), before + 1);
    }
    EXPECT_EQ(ListLength(), before) << "the destructor unlinks it";
}

TEST(ShaderPass, TurningOneStagesScrollOffKeepsThePassWhileTheOtherScrolls)
{
    EMaterialState record;
    record.stageCount = 2;
    EShaderPass pass;
    pass.Assign(&record);
    const f32 speeds[2] = {0.5f, 0.25f};
    pass.SetUVScroll(0, speeds, true);
    pass.SetUVScroll(1, speeds, true);
    EXPECT_EQ(pass.stages[0].coordKind, 5u);
    EXPECT_EQ(pass.stages[1].coordKind, 6u);
    EXPECT_TRUE(pass.TestFlags(EMaterialState::kScrolls));
    pass.SetUVScroll(0, nullptr, false);
    EXPECT_TRUE(Listed(pass));
    EXPECT_TRUE(pass.TestFlags(EMaterialState::kScrolls));
    EXPECT_EQ(pass.stages[0].coordKind, 0u);
    pass.SetUVScroll(1, nullptr, false);
    EXPECT_FALSE(Listed(pass));
    EXPECT_FALSE(pass.TestFlags(EMaterialState::kScrolls));
}

// A console pass whose marker a test can spoil, as a stale pointer to a destroyed pass would show it.
struct SpoiledPass : ENgcShaderPass {
    void Spoil() { mPassMagic = kDestroyedMagic; }
};

TEST(ShaderPass, ADestroyedPassIsMarkedAndAStalePassAppliesNothing)
{
    // The marker's place in the object: the bytes of the alive value in a live pass.
    alignas(ENgcShaderPass) unsigned char storage[sizeof(ENgcShaderPass)];
    ENgcShaderPass* pass = new (storage) ENgcShaderPass();
    EXPECT_TRUE(pass->IsAlive());
    const u32 alive = EShaderPass::kAliveMagic;
    size_t at = sizeof storage;
    for (size_t i = 0; i + 4 <= sizeof storage; ++i)
        if (std::memcmp(storage + i, &alive, 4) == 0)
            at = i;
    ASSERT_LT(at, sizeof storage);
    pass->~ENgcShaderPass();
    u32 marker;
    std::memcpy(&marker, storage + at, 4);
    EXPECT_EQ(marker, EShaderPass::kDestroyedMagic);

    SpoiledPass stale;
    ENgcRenderDevice device;
    stale.Apply(&device, 0);
    ASSERT_EQ(device.GetCalls().size(), 2u) << "a live pass binds its stage texture, then hands itself over";
    EXPECT_EQ(device.GetCalls()[1].op, ERenderDeviceCall::kSetPassState);
    stale.Spoil();
    EXPECT_FALSE(stale.IsAlive());
    device.ClearCalls();
    stale.Apply(&device, 0);
    stale.ApplyAlternate(&device);
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST(ShaderPass, PassFlagsReadFromTheRecordNameTheirBits)
{
    const u8 bytes[4] = {0x84, 0x00, 0x00, 0x00};
    EShaderPass pass;
    pass.passFlags = EBE::Read32(bytes);
    EXPECT_TRUE(pass.TestFlags(1u << 31)) << "scrolling";
    EXPECT_TRUE(pass.TestFlags(EMaterialState::kAnimated)) << "bit 26";
    EXPECT_EQ(pass.GetFlags() & ~(EMaterialState::kScrolls | EMaterialState::kAnimated), 0u);
    pass.ClearFlags(EMaterialState::kScrolls);
    EXPECT_EQ(pass.GetFlags(), EMaterialState::kAnimated);
}

} // namespace
