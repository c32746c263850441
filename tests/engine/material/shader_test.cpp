// Shader resources: the SHDR record and its load rules, frames and sequences, older layouts, and the
// textures a shader holds, releases, takes again and shares with its copies.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "material_test_support.h"

using namespace mattest;

namespace shader_test {

// Helpers for building shader files and looking at the state they load into. Most tests read a
// shader, compare the state of its pass and the reference counts of its textures, then release it.
class ShaderTest : public MaterialTest {
protected:
    // A missing pass fails the expectation but still returns a valid reference, to a default
    // state, so the test can go on. ASSERT_NE is not possible in a function that returns a value.
    static const EMaterialState& StateOf(const ERShader* shader)
    {
        EShaderPass* pass = shader->GetPass();
        EXPECT_NE(pass, nullptr);
        static EMaterialState none;
        return pass ? pass->GetState() : none;
    }

    // An older file: version, variant, two unused words, payload size, then a named payload.
    static Bytes OlderFile(u32 version, u32 variant, const Bytes& body, const char* name = "old shader")
    {
        // The name counts in the payload size. "old shader" with its terminator is 11 bytes, so a
        // 192-byte body gives a payload of 203.
        Bytes payload = Concat({BE().text(name).bytes, body});
        return Concat({BE().u32v(version).u32v(variant).u32v(7).u32v(7).u32v(u32(payload.size())).bytes, payload});
    }

    // A shader whose stage 0 samples texture `textureId`, entered in the shaders set under `shaderId`.
    static ERShader* SetShaderSampling(u32 shaderId, u32 textureId)
    {
        // The texture has to be loaded before this call if the shader is to hold it at once. The
        // set adds no reference of its own: one Release by the caller leaves the shader unused.
        RecordSpec r;
        r.Stages[0].Texture = textureId;
        ERShader* shader = ReadShader(ShaderFile(Record(r)));
        gShaderSet.AddResource(shader, shaderId);
        return shader;
    }

    // Each id is a 32-bit word, so three ids make 12 bytes.
    static Bytes FrameIds(std::initializer_list<u32> ids)
    {
        BE out;
        for (u32 id : ids)
            out.u32v(id);
        return out.bytes;
    }
};

TEST_F(ShaderTest, BlendingAndTheStageReferenceFollowTheLoadRules)
{
    // The loaded reference is the stored byte doubled and limited to 255: 100 gives 200 and 200
    // gives 255. With flag 64 and equation 0, 2, 2, 1 the byte is first cut to 127, so 200 gives
    // 254.
    struct Case {
        u32 flags1;
        u8  blend[4];
        u8  stored;
        u8  blendLoaded[4];
        u8  reference;
    } cases[] = {
        {8, {0, 1, 0, 1}, 100, {2, 2, 2, 0}, 200},          // blending off: 2, 2, 2, 0 whatever the file holds
        {8, {0, 1, 0, 1}, 127, {2, 2, 2, 0}, 254},
        {8, {0, 1, 0, 1}, 200, {2, 2, 2, 0}, 255},          // doubling saturates
        {8 | 64, {0, 2, 2, 1}, 200, {0, 2, 2, 1}, 254},     // limited to 127 first
        {8 | 64, {0, 2, 2, 1}, 100, {0, 2, 2, 1}, 200},
        {8 | 64, {1, 2, 2, 1}, 200, {1, 2, 2, 1}, 255},     // the limit is for 0, 2, 2, 1 only
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.stored));
        RecordSpec r;
        r.Stages[0].BlendFlags = c.flags1;
        std::copy(c.blend, c.blend + 4, r.Stages[0].BlendEquation);
        r.Stages[0].BlendFix = c.stored;
        // Stage 1 is not in use: only the doubling reaches it.
        r.Stages[1].BlendFix = 100;
        ERShader* shader = ReadShader(ShaderFile(Record(r)));
        const EMaterialState& state = StateOf(shader);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(state.Stages[0].BlendEquation[i], c.blendLoaded[i]) << i;
            // The equation of stage 1 must come through as stored; replacing it belongs to stages
            // in use.
            EXPECT_EQ(state.Stages[1].BlendEquation[i], r.Stages[1].BlendEquation[i]) << i;
        }
        EXPECT_EQ(state.Stages[0].BlendFix, c.reference);
        EXPECT_EQ(state.Stages[1].BlendFix, 200);
        shader->Release();
    }
}

TEST_F(ShaderTest, TheRecordIsReadFieldByFieldWithColourThreeLimited)
{
    RecordSpec r;
    r.TextureCount = 2;
    r.MaterialFlags = 0x11223344u;
    // Each component of the third colour is limited to 0.4 by itself: 1.0 and 0.5 are cut, and 0.2
    // passes.
    r.ThirdColor[0] = 1.0f;
    r.ThirdColor[1] = 0.2f;
    r.ThirdColor[2] = 0.5f;
    r.Stages[1].AlphaTestThreshold = 0.75f;
    r.Stages[1].StateFlags = 0x55667788u;
    ERShader* shader = ReadShader(ShaderFile(Record(r)));
    const EMaterialState& state = StateOf(shader);
    EXPECT_FLOAT_EQ(state.ThirdColor[0], 0.4f);
    EXPECT_FLOAT_EQ(state.ThirdColor[1], 0.2f);
    EXPECT_FLOAT_EQ(state.ThirdColor[2], 0.4f);
    EXPECT_EQ(state.TextureCount, 2);
    EXPECT_EQ(state.MaterialFlags, 0x11223344u);
    // ColorParam, the index words 1 to 9 and VOffset are not set in this test; they are the values
    // RecordSpec gives a record by default.
    EXPECT_FLOAT_EQ(state.ColorParam, 10.0f);
    for (u32 i = 0; i < 9; ++i)
        EXPECT_EQ(state.IndexTable[i], i + 1);
    EXPECT_FLOAT_EQ(state.Stages[1].AlphaTestThreshold, 0.75f);
    EXPECT_EQ(state.Stages[1].StateFlags, 0x55667788u);
    EXPECT_FLOAT_EQ(state.Stages[1].VOffset, 0.75f);
    EXPECT_EQ(state.Stages[0].SequenceTextures, nullptr) << "stored addresses are never used";
    // The record is 64 bytes of its own fields, two stages of 64 bytes and nine index words: 64 +
    // 128 + 36 = 228.
    EXPECT_EQ(shader->GetSize(), 228u);
    shader->Release();
}

TEST_F(ShaderTest, AScrollingStageGetsItsCoordinateKindAndFlags)
{
    // Scrolling turns coordinate kind 0 into 5 and 1 into 6, and leaves 2 alone. The matrix flag
    // follows the loaded kind, not the scrolling: 4, 5 and 6 have it, so a still stage of kind 4
    // gets it while a scrolling one of kind 2 does not.
    constexpr u32 kScrollFlags = EMaterialState::kScrolls;
    constexpr u32 kMatrixFlag = EMaterialState::kTextureMatrix;
    struct Case {
        f32  scrollU, scrollV;
        u8   kind;
        u8   loadedKind;
        bool scrolls;
        u32  passFlags;
    } cases[] = {
        {0.0f, 0.1f, 1, 6, true, kScrollFlags | kMatrixFlag},
        {0.5f, 0.0f, 0, 5, true, kScrollFlags | kMatrixFlag},
        {0.1f, 0.0f, 2, 2, true, kScrollFlags},
        {0.0f, 0.0f, 4, 4, false, kMatrixFlag},
        {0.0f, 0.0f, 1, 1, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        RecordSpec r;
        r.Stages[0].UScroll = c.scrollU;
        r.Stages[0].VScroll = c.scrollV;
        r.Stages[0].TextureCoordinateSource = c.kind;
        ERShader* shader = ReadShader(ShaderFile(Record(r)));
        const EMaterialState& state = StateOf(shader);
        EXPECT_EQ(state.Stages[0].TextureCoordinateSource, c.loadedKind);
        // The scroll mark exists twice, on the stage and on the pass; this is the one on the
        // stage.
        EXPECT_EQ((state.Stages[0].StateFlags & EShaderStage::kScrolls) != 0, c.scrolls);
        EXPECT_EQ(state.PassFlags, c.passFlags);
        shader->Release();
    }

    // A scrolling pass is updated every frame.
    RecordSpec r;
    r.Stages[0].VScroll = 0.1f;
    ERShader* shader = ReadShader(ShaderFile(Record(r)));
    // The offset is speed times elapsed time, 0.1 x 0.5 = 0.05, read from axis 1, which is V.
    EShaderPass::UpdateAll(0.5f);
    EXPECT_FLOAT_EQ(shader->GetPass()->GetScrollOffset(0, 1), 0.05f);
    shader->Release();
}

TEST_F(ShaderTest, AnAnimatedShaderReadsItsFrameIdsAndSequence)
{
    // AddTexture leaves one reference with the test, so any count above 1 below belongs to
    // shaders.
    ERTexture* first = AddTexture(0x10);
    ERTexture* third = AddTexture(0x12);
    RecordSpec r;
    r.PassFlags = EMaterialState::kAnimated;
    r.Stages[0].SequenceTextureCount = 3;

    // Three frames and no sequence: 12 bytes of ids follow the record, nothing else.
    Bytes      file = ShaderFile(Concat({Record(r), FrameIds({0x10, 0, 0x12})}));
    // The extra word behind the file catches a reader that takes too much: the position must stop
    // exactly at the end of the file.
    ByteStream stream(Concat({file, BE().u32v(0xFEEDFACEu).bytes}));
    ERShader*  shader = new ERShader();
    shader->ReadFromFile(stream);
    EXPECT_EQ(stream.Tell(), file.size());
    ASSERT_EQ(shader->GetFrameCount(), 3u);
    EXPECT_EQ(shader->GetFrameId(0), 0x10u);
    EXPECT_EQ(shader->GetFrameId(1), 0u);
    EXPECT_EQ(shader->GetFrameId(2), 0x12u);
    EXPECT_EQ(shader->GetFrameTexture(0), first);
    // Id 0 stands for a frame without texture. It keeps its place in the list, so frame 2 is still
    // frame 2.
    EXPECT_EQ(shader->GetFrameTexture(1), nullptr);
    EXPECT_EQ(first->GetRefCount(), 2);
    const EShaderStage& stage = StateOf(shader).Stages[0];
    ASSERT_NE(stage.SequenceTextures, nullptr);
    EXPECT_EQ(stage.SequenceTextures[0], first->GetPlatformTexture());
    EXPECT_EQ(stage.SequenceTextures[1], nullptr);
    EXPECT_EQ(stage.SequenceTextures[2], third->GetPlatformTexture());
    // Without a sequence there is no order array, and the pointer stays null.
    EXPECT_EQ(stage.SequenceOrder, nullptr);
    EXPECT_TRUE(shader->UsesTexture(0x12));
    EXPECT_FALSE(shader->UsesTexture(0x11));
    shader->Release();
    EXPECT_EQ(first->GetRefCount(), 1) << "the shader's references go with it";

    // With a sequence the pass cycles through it.
    r.Stages[0].SequenceCount = 2;
    r.Stages[0].FramesPerTexture = 1;
    ERShader* cycling = ReadShader(ShaderFile(Concat({Record(r), FrameIds({0x10, 0, 0x12}), BE().u8v(2).u8v(0).bytes})));
    const EShaderStage& cycled = StateOf(cycling).Stages[0];
    ASSERT_NE(cycled.SequenceOrder, nullptr);
    EXPECT_EQ(cycled.SequenceOrder[0], 2);
    EXPECT_EQ(cycled.SequenceOrder[1], 0);
    // Each of these updates moves one step on. The first reaches entry 1, which is frame 0, and
    // the second wraps round to entry 0, which is frame 2.
    EShaderPass::UpdateAll(0.02f);
    EXPECT_EQ(cycling->GetPass()->GetStageTexture(0), first->GetPlatformTexture());
    EShaderPass::UpdateAll(0.02f);
    EXPECT_EQ(cycling->GetPass()->GetStageTexture(0), third->GetPlatformTexture());
    cycling->Release();
}

TEST_F(ShaderTest, TheTextureSequenceModeIsTheModeByteOfAnAnimatedPassElseMinusOne)
{
    // Loaded so that the single frame id of the animated cases can be resolved.
    AddTexture(0x10);
    struct Case {
        const char* what;
        u32         passFlags;
        u8          mode;
        s32         expected;
    } cases[] = {
        {"a still pass ignores its mode byte", 0, 2, -1},
        {"an animated pass of mode 0", EMaterialState::kAnimated, 0, 0},
        {"an animated pass of mode 1", EMaterialState::kAnimated, 1, 1},
        {"an animated pass of mode 2", EMaterialState::kAnimated, 2, 2},
        {"a held sequence is still a sequence", EMaterialState::kAnimated | EMaterialState::kHeld, 2, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RecordSpec r;
        r.PassFlags = c.passFlags;
        r.SequenceMode = c.mode;
        r.Stages[0].SequenceTextureCount = 1;
        Bytes payload = Record(r);
        // Only an animated record is followed by frame ids; the still one ends with the record,
        // although its stage counts a sequence texture.
        if (c.passFlags & EMaterialState::kAnimated)
            payload = Concat({payload, FrameIds({0x10})});
        ERShader* shader = ReadShader(ShaderFile(payload));
        EXPECT_EQ(shader->GetTextureSequenceMode(), c.expected);
        shader->Release();
    }
    // A shader that has not read a file has no pass to ask, and the call must cope with that.
    ERShader* empty = new ERShader();
    EXPECT_EQ(empty->GetTextureSequenceMode(), -1) << "no pass";
    empty->Release();
}

TEST_F(ShaderTest, APayloadShorterThanItsFramesOrSequenceIsReadAsTheDefaultRecord)
{
    // This record needs 12 bytes of ids and 4 of sequence behind it. The cases supply 11, then 15,
    // and last a record of 227 bytes instead of 228, each a single byte short.
    RecordSpec r;
    r.PassFlags = EMaterialState::kAnimated;
    r.Stages[0].SequenceTextureCount = 3;
    r.Stages[0].SequenceCount = 4;
    struct Case {
        const char* what;
        Bytes       payload;
    } cases[] = {
        {"an id short", Concat({Record(r), Bytes(11, 0)})},
        {"a sequence byte short", Concat({Record(r), Bytes(12 + 3, 0)})},
        {"a record short", Bytes(227, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ERShader*             shader = ReadShader(ShaderFile(c.payload));
        const EMaterialState& state = StateOf(shader);
        // The record itself was complete in the first two cases, yet its animated flag is gone: a
        // short payload is dropped as a whole, not used up to the gap.
        EXPECT_EQ(state.PassFlags, 0u);
        EXPECT_EQ(state.TextureCount, 1);
        // The default index word differs from the 1 a RecordSpec would have stored, which proves
        // that the values are not from the file.
        EXPECT_EQ(state.IndexTable[0], 0xFFFFFFFFu);
        EXPECT_EQ(shader->GetFrameCount(), 0u);
        shader->Release();
    }
}

TEST_F(ShaderTest, OlderLayoutsAreReadByTheirVersion)
{
    ERTexture* texture = AddTexture(0x77);
    RecordSpec r;
    r.Stages[0].Texture = 0x77;
    r.Stages[0].BlendFix = 50;

    // Version 20: the first 64 bytes and the two stages; the selectable words keep their defaults.
    ERShader* v20 = ReadShader(OlderFile(20, 0, Record(r, true)));
    const EMaterialState& s20 = StateOf(v20);
    for (u32 word : s20.IndexTable)
        EXPECT_EQ(word, 0xFFFFFFFFu);
    // The load rules apply to old layouts too: 50 is doubled to 100, and the third colour is
    // limited to 0.4.
    EXPECT_EQ(s20.Stages[0].BlendFix, 100);
    EXPECT_FLOAT_EQ(s20.ThirdColor[0], 0.4f);
    EXPECT_EQ(v20->GetStageTexture(0), texture);
    EXPECT_EQ(s20.Stages[0].Texture, texture->GetPlatformTexture());
    // The size includes the name and its terminator: 11 + 192 = 203.
    EXPECT_EQ(v20->GetSize(), u32(std::strlen("old shader") + 1 + 192));
    v20->Release();

    // Version 21 stores the whole record.
    ERShader* v21 = ReadShader(OlderFile(21, 0, Record(r)));
    EXPECT_EQ(StateOf(v21).IndexTable[8], 9u);
    EXPECT_EQ(v21->GetStageTexture(0), texture);
    v21->Release();

    // Versions 18 and 19 store no record, older ones nothing at all: the defaults still get a pass.
    for (u32 version : {19u, 17u}) {
        // The file does carry a record, naming texture 0x77, but for these versions it must be
        // ignored: BlendFix is the default 255 and no texture is taken.
        ERShader* old = ReadShader(OlderFile(version, 0, Record(r)));
        EXPECT_EQ(StateOf(old).Stages[0].BlendFix, 255);
        EXPECT_EQ(old->GetStageTexture(0), nullptr);
        old->Release();
    }

    // Variant 1 is a switch shader: no pass of its own.
    ERShader* switching = ReadShader(OlderFile(20, ERShader::kSwitchVariant, Bytes(8, 0)));
    EXPECT_TRUE(switching->IsSwitch());
    EXPECT_EQ(switching->GetPass(), nullptr);
    switching->Release();
}

TEST_F(ShaderTest, DuplicateRefusesItsOwnIdZeroAnExistingIdAndAnUnusedShader)
{
    // The test's own reference and the one held by `shader` make 2; the copy raises that to 3
    // further down.
    ERTexture* texture = AddTexture(0x20);
    ERShader*  shader = SetShaderSampling(0x50, 0x20);
    ERShader* other = ReadShader(ShaderFile(Record(RecordSpec())));
    gShaderSet.AddResource(other, 0x51);

    // The id for a copy must be new: the shader's own, 0 and one already in the set are each
    // refused with null.
    EXPECT_EQ(shader->Duplicate(0x50), nullptr);
    EXPECT_EQ(shader->Duplicate(0), nullptr);
    EXPECT_EQ(shader->Duplicate(0x51), nullptr);

    ERShader* copy = shader->Duplicate(0x60);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetId(), 0x60u);
    EXPECT_EQ(copy->GetSize(), shader->GetSize());
    EXPECT_EQ(copy->GetSet(), nullptr) << "the caller enters the copy";
    EXPECT_FALSE(gShaderSet.IsLoaded(0x60));
    ASSERT_NE(copy->GetPass(), nullptr);
    // The copy has a pass of its own, so changing the state of one shader leaves the other alone,
    // while the texture is shared and counted.
    EXPECT_NE(copy->GetPass(), shader->GetPass());
    EXPECT_EQ(copy->GetStageTexture(0), texture);
    EXPECT_EQ(copy->GetStageTextureId(0), 0x20u);
    EXPECT_EQ(texture->GetRefCount(), 3);
    EXPECT_EQ(StateOf(copy).Stages[0].Texture, texture->GetPlatformTexture());
    copy->Release();
    EXPECT_EQ(texture->GetRefCount(), 2);

    // At count 0 the shader stays in the set but is no longer in use, and Duplicate refuses it
    // even for a free id.
    shader->Release();                        // unused, cached by the set
    ASSERT_TRUE(gShaderSet.IsLoaded(0x50));
    EXPECT_EQ(shader->Duplicate(0x61), nullptr);
}

TEST_F(ShaderTest, ACopyOfAnAnimatedShaderOwnsItsFrameArrays)
{
    ERTexture* frame = AddTexture(0x30);
    RecordSpec r;
    r.PassFlags = EMaterialState::kAnimated;
    r.Stages[0].SequenceTextureCount = 2;
    r.Stages[0].SequenceCount = 3;
    // Both frames name the same texture, and the file goes on with 8 bytes of ids and 3 of
    // sequence.
    ERShader* shader = ReadShader(ShaderFile(Concat({Record(r), FrameIds({0x30, 0x30}), BE().u8v(1).u8v(0).u8v(1).bytes})));
    ERShader* copy = shader->Duplicate(0x61);
    ASSERT_NE(copy, nullptr);
    // Each frame slot holds its own reference: one for the test, two for the shader and two for
    // the copy make 5.
    EXPECT_EQ(frame->GetRefCount(), 5);
    const EShaderStage& mine = StateOf(shader).Stages[0];
    const EShaderStage& its = StateOf(copy).Stages[0];
    EXPECT_NE(its.SequenceTextures, mine.SequenceTextures);
    EXPECT_NE(its.SequenceOrder, mine.SequenceOrder);
    EXPECT_EQ(its.SequenceTextures[1], frame->GetPlatformTexture());
    EXPECT_EQ(its.SequenceOrder[2], 1);
    EXPECT_EQ(copy->GetFrameId(1), 0x30u);
    // The original is in no set, so this destroys it and `mine` refers to freed state from here
    // on; only `its` may still be read.
    shader->Release();
    EXPECT_EQ(its.SequenceOrder[2], 1) << "the copy's arrays outlive the original";
    copy->Release();
    EXPECT_EQ(frame->GetRefCount(), 1);
}

TEST_F(ShaderTest, AnUnusedShaderGivesItsTexturesBackAndTakesThemAgain)
{
    ERTexture* texture = AddTexture(0x20);
    ERShader*  shader = SetShaderSampling(0x40, 0x20);
    ASSERT_EQ(texture->GetRefCount(), 2);

    // The id stays in the stage when the reference goes; it is what the texture is found by when
    // the shader is used again.
    shader->Release();                        // cached: the set releases its dependencies
    EXPECT_EQ(texture->GetRefCount(), 1);
    EXPECT_EQ(shader->GetStageTexture(0), nullptr);
    EXPECT_EQ(shader->GetStageTextureId(0), 0x20u);
    EXPECT_NE(StateOf(shader).Stages[0].Texture, nullptr) << "the pass keeps the mark of a textured stage";

    // Away from the loader thread the texture is taken only because it is loaded.
    EResource* again = nullptr;
    // The lookup adds a reference to the unused shader and makes it take its texture back, which
    // returns the count to 2.
    ASSERT_TRUE(gShaderSet.LookupAndRef(0x40, &again));
    EXPECT_EQ(again, shader);
    EXPECT_EQ(shader->GetStageTexture(0), texture);
    EXPECT_EQ(texture->GetRefCount(), 2);

    // Once the texture is gone the try fails and holds nothing.
    shader->Release();
    texture->Release();
    gTextureSet.PurgeAll();
    ASSERT_FALSE(gTextureSet.IsLoaded(0x20));
    EXPECT_FALSE(shader->TryAcquireDependencies());
    EXPECT_EQ(shader->GetStageTexture(0), nullptr);

    // A texture that cannot be had any more leaves the stage without texture instead of the old one.
    shader->AcquireDependencies();
    EXPECT_EQ(StateOf(shader).Stages[0].Texture, nullptr);
}

TEST_F(ShaderTest, AStageTextureWithoutIdStaysWithAShaderInASet)
{
    // With id 0 the texture could not be found again by a later lookup, so a shader in a set keeps
    // it when releasing its dependencies. Outside a set the shader gives it up.
    for (bool inSet : {true, false}) {
        SCOPED_TRACE(inSet);
        ERShader*  shader = ReadShader(ShaderFile(Record(RecordSpec())));
        ERTexture* unnamed = MakeTexture();   // id 0, in no set
        shader->SetTexture(unnamed, 0);
        EXPECT_EQ(unnamed->GetRefCount(), 2);
        if (inSet)
            gShaderSet.AddResource(shader, 0x90);
        shader->ReleaseDependencies();
        EXPECT_EQ(shader->GetStageTexture(0) != nullptr, inSet);
        EXPECT_EQ(unnamed->GetRefCount(), inSet ? 2 : 1);
        if (inSet)
            gShaderSet.RemoveFromTable(shader);
        shader->Release();
        EXPECT_EQ(unnamed->GetRefCount(), 1);
        unnamed->Release();
    }
}

TEST_F(ShaderTest, SetTextureRecordsTheIdAndKeepsTheTextureAliveWhenSetAgain)
{
    ERShader*  shader = ReadShader(ShaderFile(Record(RecordSpec())));
    ERTexture* named = AddTexture(0x21);
    shader->SetTexture(named, 1);
    EXPECT_EQ(named->GetRefCount(), 2);
    EXPECT_EQ(shader->GetStageTextureId(1), 0x21u);
    EXPECT_EQ(StateOf(shader).Stages[1].Texture, named->GetPlatformTexture());
    EXPECT_TRUE(shader->UsesTexture(0x21));

    // The shader holds the only reference to a set-less texture; setting it again must not destroy it.
    ERTexture* only = MakeTexture();
    // Hands the reference from MakeTexture over to the shader. Setting the same texture again has
    // to take the new reference before dropping the old one; the other way round the count would
    // reach 0 in between.
    shader->SetTextureNoRef(only, 0);
    shader->SetTexture(only, 0);
    EXPECT_EQ(only->GetRefCount(), 1);
    EXPECT_EQ(StateOf(shader).Stages[0].Texture, only->GetPlatformTexture());

    // Setting null releases the texture and also clears the recorded id, so the shader no longer
    // claims to use 0x21.
    shader->SetTexture(nullptr, 1);
    EXPECT_EQ(named->GetRefCount(), 1);
    EXPECT_FALSE(shader->UsesTexture(0x21));
    shader->Release();
}

TEST_F(ShaderTest, ACustomShaderIsOneStageAroundAPlatformTexture)
{
    // Custom texture ids are the program's: they count from 1 in a fresh run (a death test re-runs this case
    // alone, and its statement makes the run's first one), and on from where earlier cases left them here.
    EXPECT_EXIT(
        {
            ERShader*  first = ReadShader(ShaderFile(Record(RecordSpec())));
            ERTexture* made = first ? first->MakeCustom(nullptr) : nullptr;
            std::fprintf(stderr, "first custom texture id %u.\n", made ? unsigned(made->GetId()) : 0u);
            std::_Exit(0);
        },
        testing::ExitedWithCode(0), "first custom texture id 1\\.") << "custom texture ids count from 1";

    ERTexture* old = AddTexture(0x20);
    ERShader*  shader = SetShaderSampling(0x70, 0x20);
    // Taken after the shader has its pass, so an unchanged count later means that one pass was
    // destroyed for the one made.
    u32 passes = gRenderer->GetPassCount();

    ETextureDesc desc;
    desc.width = 8;
    desc.height = 4;
    ETexture*  platform = gRenderer->CreateTexture(&desc);
    ERTexture* custom = shader->MakeCustom(platform);
    ASSERT_NE(custom, nullptr);
    EXPECT_NE(custom->GetId(), 0u);
    // The size is counted as 4 bytes a texel: 4 x 8 x 4 = 128.
    EXPECT_EQ(custom->GetSize(), 4u * 8 * 4);
    EXPECT_EQ(custom->GetPlatformTexture(), platform);
    EXPECT_EQ(custom->GetSet(), nullptr);
    EXPECT_EQ(shader->GetStageTexture(0), custom);
    // The stage records id 0 although the custom texture has an id of its own.
    EXPECT_EQ(shader->GetStageTextureId(0), 0u);
    EXPECT_EQ(old->GetRefCount(), 1);
    // MakeCustom takes the shader out of its set, so a lookup of 0x70 no longer finds the altered
    // shader.
    EXPECT_EQ(shader->GetSet(), nullptr);
    EXPECT_FALSE(gShaderSet.IsLoaded(0x70));
    EXPECT_EQ(gRenderer->GetPassCount(), passes) << "the old pass is replaced, not kept";

    const EMaterialState& state = StateOf(shader);
    EXPECT_EQ(state.TextureCount, 1);
    EXPECT_EQ(state.PassFlags, 3u);
    EXPECT_EQ(state.MaterialFlags, 0u);
    EXPECT_EQ(state.Stages[0].Texture, platform);
    EXPECT_TRUE(state.Stages[0].BlendFlags & EShaderStage::kBlend);
    EXPECT_EQ(state.Stages[0].StateFlags, 0u);

    ERShader* second = ReadShader(ShaderFile(Record(RecordSpec())));
    // A null platform texture is accepted too, and still uses up the next id.
    ERTexture* next = second->MakeCustom(nullptr);
    EXPECT_EQ(next->GetId(), custom->GetId() + 1);
    second->Release();
    shader->Release();
}

TEST_F(ShaderTest, PassesAreReachedThroughTheShaderOrItsSwitchTarget)
{
    ERShader* plain = ReadShader(ShaderFile(Record(RecordSpec())));
    plain->ApplyPass(&device);
    plain->ApplyPassAlternate(&device);
    // Both ways of applying make three device calls together, checked in order below.
    ASSERT_EQ(device.GetCalls().size(), 3u);
    EXPECT_EQ(device.GetCalls()[0].op, RecordedCall::kSetTexture);
    EXPECT_EQ(device.GetCalls()[1].op, RecordedCall::kSetPassState);
    // The device gets the address of the pass's own state, not a copy.
    EXPECT_EQ(device.GetCalls()[1].object, &plain->GetPass()->GetState());
    EXPECT_EQ(device.GetCalls()[2].op, RecordedCall::kSetFixedState);

    // The return value tells whether the shader is a switch: false here with the flag stored, true
    // below with nothing stored.
    EXPECT_FALSE(plain->SetUserFlag(true));
    EXPECT_TRUE(plain->GetUserFlag());
    EXPECT_EQ(plain->GetSwitchTarget(), nullptr);
    EXPECT_EQ(plain->GetSwitchCaseCount(), 0u);

    // A switch shader without a target has no pass and keeps no flag of its own.
    ERShader* switching = ReadShader(ShaderFile(Bytes(6, 0), ERShader::kSwitchVariant));
    EXPECT_TRUE(switching->IsSwitch());
    EXPECT_EQ(switching->GetPass(), nullptr);
    EXPECT_TRUE(switching->SetUserFlag(true));
    EXPECT_FALSE(switching->GetUserFlag());
    switching->ApplyPass(&device);
    // Still the three calls of the plain shader: applying a switch without a target sends nothing
    // to the device.
    EXPECT_EQ(device.GetCalls().size(), 3u);

    // A switch copy joins the live switch shaders.
    ERShader* copy = switching->Duplicate(0x99);
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->IsSwitch());
    EXPECT_TRUE(copy->IsRegisteredSwitch());
    copy->Release();
    switching->Release();
    plain->Release();
}

// ---- Through the Resource Loader --------------------------------------------------------------------------

// A disc whose shader 0x1000 samples texture 0x2000, both in their sets' archives.
class ShaderLoadTest : public MaterialTest {
protected:
    // The order is needed: the heap comes first, the readers and the disc files are in place
    // before the loader starts, and the sets are opened last, under the names the index gives
    // their archives.
    void SetUp() override
    {
        heaptest::GiveMainHeap(16u << 20);
        ERShader::InstallReader();
        ERTexture::InstallReader();
        disctest::Archive textures;
        textures.Add(0x2000, TextureFile(Image(TextureSpec(), 256)));
        RecordSpec r;
        r.Stages[0].Texture = 0x2000;
        disctest::Archive shaders;
        shaders.Add(0x1000, ShaderFile(Record(r)));
        disc.Put("DATA/INDEX.IND", disctest::IndexFile({{"shaders", shaders.Table()}, {"textures", textures.Table()}}));
        disc.Put("DATA/SHADERS.ARC", shaders.bytes);
        disc.Put("DATA/TEXTURES.ARC", textures.bytes);
        ASSERT_TRUE(gResourceLoader->Start());
        gShaderSet.Init("shaders");
        gTextureSet.Init("textures");
    }

    streamtest::ScratchDisc disc;
};

TEST_F(ShaderLoadTest, AShaderLoadsItsTexturesAndGetsThemBackAfterAPurge)
{
    // Waits until the shader has been read, and its texture with it; the test asks only for the
    // shader.
    ERShader* shader = EStorableCast<ERShader>(gShaderSet.GetAndWait(0x1000));
    ASSERT_NE(shader, nullptr);
    ERTexture* texture = shader->GetStageTexture(0);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->GetId(), 0x2000u);
    // The shader holds the only reference, since the test took none for the texture.
    EXPECT_EQ(texture->GetRefCount(), 1);
    EXPECT_EQ(shader->GetPass()->GetState().Stages[0].Texture, texture->GetPlatformTexture());

    // Unused, the shader lets its texture go; the cached texture comes back without the loader.
    shader->Release();
    EXPECT_EQ(texture->GetRefCount(), 0);
    ASSERT_EQ(gShaderSet.GetAndWait(0x1000), shader);
    EXPECT_EQ(shader->GetStageTexture(0), texture);

    // Purged, the texture is read again from the archive when the shader is taken again.
    shader->Release();
    gTextureSet.PurgeAll();
    ASSERT_FALSE(gTextureSet.IsLoaded(0x2000));
    ASSERT_EQ(gShaderSet.GetAndWait(0x1000), shader);
    ERTexture* reloaded = shader->GetStageTexture(0);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->GetId(), 0x2000u);
    // The pass must point to the new platform texture; the address it kept from before the purge
    // is out of date.
    EXPECT_EQ(shader->GetPass()->GetState().Stages[0].Texture, reloaded->GetPlatformTexture());
    shader->Release();
}

} // namespace shader_test
