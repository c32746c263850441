// Shader passes: texture sequences, UV scrolling, the animated list, the validity marker and the flags.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "base/e_endian.h"
#include "recording_render_device.h"
#include "plain_renderer.h"
#include "graphics/e_renderer.h"
#include "graphics/e_shaderpass.h"
#include "heap_test_support.h"
#include "math/e_matrix.h"
#include "memory/e_heap.h"

namespace shaderpass_test {

// Passes and their animation records come from the shaders heap, which falls back on MainHeap: give it
// memory for every case of this program.
struct ShaderHeapMemory : ::testing::Environment {
    // Googletest runs this before the first test. MainHeap gets its memory first because the
    // shaders heap falls back on it; the shaders heap then receives 1 MiB (1 << 20) of its own.
    void SetUp() override
    {
        heaptest::GiveMainHeap();
        heaptest::GiveHeap(EShaderPass::GetHeap(), 1u << 20);
    }
};
::testing::Environment* const gShaderHeapMemory = ::testing::AddGlobalTestEnvironment(new ShaderHeapMemory);

// Whether the pass's animation record is on the animated list.
bool Listed(const EShaderPass& pass)
{
    // Walks the shared list by its next links and compares owners, so it also works for a pass
    // that has no animation record and simply finds nothing.
    for (const EShaderPass::AnimationRecord* r = EShaderPass::GetAnimatedHead(); r; r = r->next)
        if (r->owner == &pass)
            return true;
    return false;
}

// Counts the records of whatever passes are alive at the moment. A test should compare against a
// length taken earlier instead of a fixed number.
u32 ListLength()
{
    u32 n = 0;
    for (const EShaderPass::AnimationRecord* r = EShaderPass::GetAnimatedHead(); r; r = r->next)
        ++n;
    return n;
}

// Makes a distinct, 16-byte aligned address, such as 0x20 for n = 2. No texture lives there, so
// the result may be compared but must not be dereferenced.
ETexture* Fake(uintptr_t n) { return reinterpret_cast<ETexture*>(n * 16); }

TEST(ShaderPass, ASequenceShowsEachEntryForItsFramesInTheOrderGiven)
{
    ETexture* textures[3] = {Fake(1), Fake(2), Fake(3)};
    // Entries are indices into textures, so the sequence shows texture 0, then 2, then 1.
    u8        order[3] = {0, 2, 1};
    EMaterialState record;
    record.PassFlags = EMaterialState::kAnimated;
    record.Stages[0].SequenceTextures = textures;
    record.Stages[0].SequenceOrder = order;
    record.Stages[0].SequenceTextureCount = 3;
    record.Stages[0].FramesPerTexture = 2;
    record.Stages[0].SequenceCount = 3;
    EShaderPass pass;
    ASSERT_EQ(pass.Assign(&record), 1);
    std::vector<int> current;
    for (int i = 0; i < 8; ++i) {
        pass.Update(0.02f);
        current.push_back(pass.GetCurrentTexture());
    }
    // The pass shows entry 0 before the first update. With two frames an entry, update 1 brings
    // the counter to 1 and keeps texture 0; update 2 completes the entry, resets the counter and
    // moves on to texture 2. That is why the leading 0 appears once and the later values come in
    // pairs. Update 6 wraps back to entry 0, and update 8 leaves the counter at 0.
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
    record.PassFlags = EMaterialState::kAnimated;
    record.Stages[0].SequenceTextures = textures;
    record.Stages[0].SequenceOrder = order;
    record.Stages[0].SequenceTextureCount = 2;
    record.Stages[0].FramesPerTexture = 1;
    record.Stages[0].SequenceCount = 2;
    EShaderPass pass;
    pass.Assign(&record);
    // At one frame an entry, a single update reaches entry 1. The current texture keeps the raw
    // value 9 from the order table; the bound is applied when a stage texture is asked for, which
    // then answers null.
    pass.Update(1.0f);
    EXPECT_EQ(pass.GetCurrentTexture(), 9u);
    EXPECT_EQ(pass.GetStageTexture(0), nullptr);
    // Index 2 equals the texture count, so it is the first index out of range.
    pass.SetSequenceTexture(Fake(5), 2);         // past the array: ignored
    EXPECT_EQ(textures[1], Fake(2));

    // Here the count and the order still describe a sequence, but there is no array to index, so
    // the answer has to be null before any lookup.
    record.Stages[0].SequenceTextures = nullptr;
    EShaderPass none;
    none.Assign(&record);
    EXPECT_EQ(none.GetStageTexture(0), nullptr);
}

TEST(ShaderPass, ScrollOffsetsWrapIntoMinusOneToOne)
{
    EMaterialState record;
    record.PassFlags = EMaterialState::kScrolls;
    record.TextureCount = 2;
    record.Stages[0].StateFlags |= EShaderStage::kScrolls;
    record.Stages[0].UScroll = 0.75f;
    record.Stages[1].StateFlags |= EShaderStage::kScrolls;
    record.Stages[1].VScroll = -1.5f;
    EShaderPass pass;
    pass.Assign(&record);
    // UpdateAll takes no pass; it reaches this one because Assign put it on the animated list when
    // it saw the scroll flag.
    EShaderPass::UpdateAll(1.0f);
    // Stage 1, axis 1 is v: 0 - 1.5 x 1.0 = -1.5, and adding 1.0 brings it to -0.5.
    EXPECT_FLOAT_EQ(pass.GetScrollOffset(1, 1), -0.5f);
    EShaderPass::UpdateAll(1.0f);
    // Stage 0, axis 0 is u: 0.75 after the first second, 1.5 after the next, and 0.5 once 1.0 is
    // taken off.
    EXPECT_FLOAT_EQ(pass.GetScrollOffset(0, 0), 0.5f);

    // A speed that no step of 1.0 can bring back starts again at 0 instead of looping.
    pass.Stages[0].UScroll = 1e30f;
    // Neighbouring floats near 1e30 lie about 7.6e22 apart, so 1e30 - 1.0 is again 1e30 and
    // repeated subtraction would never end.
    pass.Update(1.0f);
    EXPECT_FLOAT_EQ(pass.GetScrollOffset(0, 0), 0.0f);
}

TEST(ShaderPass, OnlyAnimatedRecordsAreListedAndOnlyOnce)
{
    // The animated list is shared by the whole program, hence the length taken as a baseline.
    const u32 before = ListLength();
    EMaterialState still;
    EShaderPass    a;
    a.Assign(&still);
    EXPECT_FALSE(Listed(a));
    EXPECT_EQ(a.GetScrollState(), nullptr);

    EMaterialState scrolling;
    scrolling.PassFlags = EMaterialState::kScrolls;
    {
        // The inner block ends this pass's life before the last length check, so the destructor's
        // unlinking can be seen.
        EShaderPass b;
        b.Assign(&scrolling);
        const EShaderPass::AnimationRecord* first = b.GetScrollState();
        // Assigning again must reuse the record. A second one for the same pass would raise the
        // length by 2 and change the pointer read above.
        b.Assign(&scrolling);
        EXPECT_EQ(b.GetScrollState(), first) << "one animation record";
        EXPECT_EQ(ListLength(), before + 1);
    }
    EXPECT_EQ(ListLength(), before) << "the destructor unlinks it";
}

TEST(ShaderPass, TurningOneStagesScrollOffKeepsThePassWhileTheOtherScrolls)
{
    EMaterialState record;
    record.TextureCount = 2;
    EShaderPass pass;
    pass.Assign(&record);
    const f32 speeds[2] = {0.5f, 0.25f};
    pass.SetUVScroll(0, speeds, true);
    pass.SetUVScroll(1, speeds, true);
    // The coordinate source selects a generated set per stage, 5 for stage 0 and 6 for stage 1;
    // turning the scroll off puts it back to 0.
    EXPECT_EQ(pass.Stages[0].TextureCoordinateSource, 5u);
    EXPECT_EQ(pass.Stages[1].TextureCoordinateSource, 6u);
    EXPECT_TRUE(pass.TestFlags(EMaterialState::kScrolls));
    // The scroll flag and the list entry belong to the pass, not to a stage. They have to stay
    // while stage 1 still scrolls, since dropping them now would stop its movement too. Speeds may
    // be null when turning off.
    pass.SetUVScroll(0, nullptr, false);
    EXPECT_TRUE(Listed(pass));
    EXPECT_TRUE(pass.TestFlags(EMaterialState::kScrolls));
    EXPECT_EQ(pass.Stages[0].TextureCoordinateSource, 0u);
    pass.SetUVScroll(1, nullptr, false);
    EXPECT_FALSE(Listed(pass));
    EXPECT_FALSE(pass.TestFlags(EMaterialState::kScrolls));
}

// A pass whose marker a test can spoil, as a stale pointer to a destroyed pass would show it.
struct SpoiledPass : PlainShaderPass {
    // Writes the destroyed value into an object that still exists, so the stale case can be tried
    // without using freed memory.
    void Spoil() { mPassMagic = kDestroyedMagic; }
};

TEST(ShaderPass, ADestroyedPassIsMarkedAndAStalePassAppliesNothing)
{
    // The marker's place in the object: the bytes of the alive value in a live pass.
    alignas(PlainShaderPass) unsigned char storage[sizeof(PlainShaderPass)];
    // Placement new keeps the storage in the test's hands: after the explicit destructor call the
    // bytes are still there to be read, which would not hold after a delete.
    PlainShaderPass* pass = new (storage) PlainShaderPass();
    EXPECT_TRUE(pass->IsAlive());
    const u32 alive = EShaderPass::kAliveMagic;
    // The size itself means "not found", which the ASSERT_LT below catches. The loop bound i + 4
    // keeps the four-byte comparison inside the storage.
    size_t at = sizeof storage;
    for (size_t i = 0; i + 4 <= sizeof storage; ++i)
        if (std::memcmp(storage + i, &alive, 4) == 0)
            at = i;
    ASSERT_LT(at, sizeof storage);
    pass->~PlainShaderPass();
    u32 marker;
    std::memcpy(&marker, storage + at, 4);
    EXPECT_EQ(marker, EShaderPass::kDestroyedMagic);

    SpoiledPass stale;
    RecordingRenderDevice device;
    stale.Apply(&device, 0);
    ASSERT_EQ(device.GetCalls().size(), 2u) << "a live pass binds its stage texture, then hands itself over";
    EXPECT_EQ(device.GetCalls()[1].op, RecordedCall::kSetPassState);
    stale.Spoil();
    EXPECT_FALSE(stale.IsAlive());
    // Drops the two calls of the live pass, so the empty check covers just what the spoiled pass
    // does.
    device.ClearCalls();
    stale.Apply(&device, 0);
    stale.ApplyUntextured(&device);
    EXPECT_TRUE(device.GetCalls().empty());
}

TEST(ShaderPass, PassFlagsReadFromTheRecordNameTheirBits)
{
    // The first byte is the most significant one: 0x84 is 1000 0100 in binary, which gives
    // 0x84000000, bits 31 and 26.
    const u8 bytes[4] = {0x84, 0x00, 0x00, 0x00};
    EShaderPass pass;
    pass.PassFlags = EBE::Read32(bytes);
    EXPECT_TRUE(pass.TestFlags(1u << 31)) << "scrolling";
    EXPECT_TRUE(pass.TestFlags(EMaterialState::kAnimated)) << "bit 26";
    EXPECT_EQ(pass.GetFlags() & ~(EMaterialState::kScrolls | EMaterialState::kAnimated), 0u);
    pass.ClearFlags(EMaterialState::kScrolls);
    EXPECT_EQ(pass.GetFlags(), EMaterialState::kAnimated);
}

// A device that keeps the texture projections handed to it.
struct ProjectionDevice : ERenderDevice {
    struct Call {
        EMatrix4 m;
        u8       kind;
        u32      flag;
    };
    std::vector<Call> calls;
    // The matrix is copied because the pointer is not known to outlive the call. The two bools are
    // not kept, as the tests compare matrix, kind and stage flag.
    void SetTextureProjection(const EMatrix4* m, u8 kind, bool, bool, u32 flag) override
    {
        calls.push_back({*m, kind, flag});
    }
};

TEST(ShaderPass, TextureMatricesGoToTheDeviceByCoordinateSource)
{
    struct Case {
        const char* name;
        u8          source0, projection0, source1;
        u32         passFlags;
        std::vector<std::pair<u8, u32>> expected;   // (kind, stage flag)
    };
    // Source 5 asks for kind 2 and source 6 for kind 3, while source 4 with projection 1 asks for
    // kind 0. The second number of a pair is the stage. A stage with source 0 makes no call, so
    // the second case expects one entry although the pass has two stages.
    const Case cases[] = {
        {"first set through a matrix, second set through a matrix", 5, 0, 6, EMaterialState::kTextureMatrix,
         {{2, 0}, {3, 1}}},
        {"projected position and a plain set", 4, 1, 0, EMaterialState::kTextureMatrix, {{0, 0}}},
        {"no texture-matrix flag: nothing", 5, 0, 6, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EShaderPass pass;
        pass.TextureCount = 2;
        pass.PassFlags = c.passFlags;
        pass.Stages[0].TextureCoordinateSource = c.source0;
        pass.Stages[0].Projection = c.projection0;
        pass.Stages[1].TextureCoordinateSource = c.source1;
        ProjectionDevice device;
        pass.LoadTextureMatrices(&device);
        ASSERT_EQ(device.calls.size(), c.expected.size());
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_EQ(device.calls[i].kind, c.expected[i].first);
            EXPECT_EQ(device.calls[i].flag, c.expected[i].second);
        }
    }
}

TEST(ShaderPass, AStageMatrixScrollsMovesAlongItsAxesAndScales)
{
    EShaderPass pass;
    pass.PassFlags = EMaterialState::kScrolls | EMaterialState::kTextureMatrix;
    EShaderStage& s = pass.Stages[0];
    s.StateFlags |= EShaderStage::kScrolls;
    s.TextureCoordinateSource = 5;
    s.UScroll = 0.25f;
    s.UScale = 2.0f;
    s.VScale = 4.0f;
    s.UOffset = 0.5f;
    s.VOffset = 0.125f;
    // The fields were set by hand instead of through Assign, so the pass has to be registered here
    // to get the record that holds its scroll offset.
    pass.RegisterAnimated();
    pass.Update(1.0f);                               // u offset 0.25
    ProjectionDevice device;
    pass.LoadTextureMatrices(&device);
    ASSERT_EQ(device.calls.size(), 1u);
    const EMatrix4& m = device.calls[0].m;
    // Texture coordinate (u, v) maps to (2u + 0.75, 4v + 0.125): scale applies to the axes, not to the
    // translation moved along them.
    EXPECT_FLOAT_EQ(m.m[0], 2.0f);
    EXPECT_FLOAT_EQ(m.m[5], 4.0f);
    EXPECT_FLOAT_EQ(m.m[10], 1.0f);
    // Translation u is offset plus scroll, 0.5 + 0.25 = 0.75. Had the scale been applied to it as
    // well, it would be 1.5.
    EXPECT_FLOAT_EQ(m.m[12], 0.75f);
    EXPECT_FLOAT_EQ(m.m[13], 0.125f);
    EXPECT_FLOAT_EQ(m.m[14], 0.0f);

    // The side projection of a projected-position stage: u = 0.7071 (x + y) x UScale, v = z x VScale.
    EShaderPass side;
    side.PassFlags = EMaterialState::kTextureMatrix;
    side.Stages[0].TextureCoordinateSource = 4;
    side.Stages[0].Projection = 1;
    side.Stages[0].UScale = 2.0f;
    side.Stages[0].VScale = 3.0f;
    side.Stages[0].VOffset = 1.0f;
    ProjectionDevice sideDevice;
    side.LoadTextureMatrices(&sideDevice);
    ASSERT_EQ(sideDevice.calls.size(), 1u);
    const EMatrix4& p = sideDevice.calls[0].m;
    // Elements are indexed as 4 x input axis + output axis: m[0] and m[4] carry x and y into u,
    // m[9] carries z into v. With a scale of 2, u gets 1.4142 (x + y).
    EXPECT_FLOAT_EQ(p.m[0], 0.7071f * 2.0f);
    EXPECT_FLOAT_EQ(p.m[4], 0.7071f * 2.0f);
    EXPECT_FLOAT_EQ(p.m[9], 3.0f);
    // These are the weights that must vanish: x and y into v, z into u, and z into the third
    // output.
    EXPECT_FLOAT_EQ(p.m[1] + p.m[5] + p.m[8] + p.m[10], 0.0f);
    EXPECT_FLOAT_EQ(p.m[13], 1.0f) << "the v offset moves along the third axis, which carries v";
}

TEST(ShaderPass, PassesAndAnimationRecordsComeFromTheShadersHeap)
{
    EShaderPass* pass = new PlainShaderPass();
    ASSERT_NE(pass, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pass) % 8, 0u);
    // Asking the heap for the owner of the address shows that a plain new expression on the class
    // draws from the shaders heap, without the caller naming it.
    EXPECT_EQ(EShaderPass::GetHeap()->FindOwner(pass), EShaderPass::GetHeap());
    // Null speeds are accepted when turning on too, and the animation record is still made.
    pass->SetUVScroll(0, nullptr, true);
    ASSERT_NE(pass->GetScrollState(), nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(pass->GetScrollState()) % 8, 0u);
    delete pass;
    // Expects the whole list to be empty, so a pass left alive by an earlier test in the same run
    // would fail here as well.
    EXPECT_EQ(EShaderPass::GetAnimatedHead(), nullptr);
}

} // namespace shaderpass_test
