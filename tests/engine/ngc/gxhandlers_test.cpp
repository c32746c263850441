// The GX device's command handlers, played from lists written unit by unit.
#include "gx_test_support.h"

#include <new>

#include "graphics/e_shaderpass.h"
#include "graphics/e_gxtexture.h"
#include "ngc/e_listplayer.h"

namespace gxhandlers_test {

using namespace ERenderCmd;

class GxHandlers : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        device.InstallHandlers(player);
        SubGxClearPrimitives();
        const f32 positions[12] = {0, 0, 0, 1, 1, 0, 0, 1, 0, 1, 0, 1};
        mPositions = ToAddr32(Copy(positions, sizeof positions));
    }

    void* Copy(const void* bytes, u32 size)
    {
        void* copy = EHeap::GetMainHeap()->AllocAligned(size, 32);
        EXPECT_NE(copy, nullptr);
        std::memcpy(copy, bytes, size);
        mBlocks.push_back(copy);
        return copy;
    }

    // A command of `units` units. The extra units of a command the device ignores begin with an end
    // opcode, so a player that read them as commands would stop there; a draw's begin with the high byte of
    // a console address, an opcode that does not exist.
    void Add(u8 op, u32 units, u8 b1 = 0, u32 word4 = 0, std::initializer_list<std::pair<u32, u32>> words = {},
             bool markExtraUnits = true)
    {
        const size_t at = mUnits.size();
        mUnits.resize(at + units * kUnitBytes, 0);
        mUnits[at] = op;
        mUnits[at + 1] = b1;
        EBE::Write32(&mUnits[at + 4], word4);
        for (u32 u = 1; u < units && markExtraUnits; ++u)
            mUnits[at + u * kUnitBytes] = kEnd;
        for (const auto& [offset, value] : words)
            EBE::Write32(&mUnits[at + offset], value);
    }
    void AddStrip(u32 count) { Add(kDrawStrip, 4, 0, count, {{8, mPositions}}, false); }
    void Play()
    {
        Add(kEnd, 1);
        player.Play(static_cast<const u8*>(Copy(mUnits.data(), u32(mUnits.size()))));
    }

    EListPlayer     player;
    std::vector<u8> mUnits;
    u32             mPositions = 0;
};

TEST_F(GxHandlers, CommandsWithoutEffectBetweenTwoDrawsAreSkippedWhole)
{
    struct Case {
        u8  op;
        u32 units;
    };
    const Case cases[] = {{kDrawStreamsInPlace, 4}, {kDrawStreams, 4}, {kSetFourWordOption, 3},
                          {kDrawSpriteBatch, 5}, {kSetRectOption, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(u32(c.op));
        EXPECT_EQ(UnitsOf(c.op), c.units);
        mUnits.clear();
        SubGxClearPrimitives();
        AddStrip(3);
        Add(c.op, c.units, 0, 0x1234);
        AddStrip(2);
        Play();
        const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
        ASSERT_EQ(drawn.size(), 2u);
        EXPECT_EQ(drawn[0].vertices.size(), 3u);
        EXPECT_EQ(drawn[1].vertices.size(), 2u);
        EXPECT_EQ(player.GetBadOpcodes(), 0u);
    }
}

TEST_F(GxHandlers, ADrawOfNoVerticesStillMovesThePlayPositionPastItsRecord)
{
    for (u8 op : {kDrawStrip, kDrawCompactStrip, kDrawQuadsConsole, kDrawTriangles, kDrawCompactTriangles,
                  kDrawPrecompiled, kDrawPrecompiledCompact}) {
        SCOPED_TRACE(u32(op));
        mUnits.clear();
        SubGxClearPrimitives();
        Add(op, 4, 0, 0, {{8, mPositions}}, false);
        AddStrip(3);
        Play();
        const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].vertices.size(), 3u);
    }
}

TEST_F(GxHandlers, RecordedOpacityAndTextureProjectionChangeNothingOnPlayback)
{
    device.SetOpacity(0.25f);
    const u32 states = state.States;
    f32 half = 0.5f;
    u32 bits;
    std::memcpy(&bits, &half, 4);
    Add(kSetOpacity, 1, 0, bits);
    Add(kSetTextureProjection, 1, 1, 0xFFFF);
    Play();
    EXPECT_FLOAT_EQ(device.mOpacity, 0.25f);
    EXPECT_EQ(state.States, states);
}

TEST_F(GxHandlers, TextureCacheInvalidationAndPassApplicationReachTheDevice)
{
    void* memory = EHeap::GetMainHeap()->AllocAligned(sizeof(EShaderPass), 32);
    ASSERT_NE(memory, nullptr);
    EShaderPass* pass = new (memory) EShaderPass;   // lit with its own colours
    pass->DiffuseColor[0] = 0.5f;
    state.States &= ~EGXStateBlock::kStateLit;
    const u32 invalidations = SubGxRegisters().textureInvalidations;
    Add(kInvalidateTextureCache, 1);
    Add(kApplyPass, 1, 0, ToAddr32(pass));
    Play();
    EXPECT_EQ(SubGxRegisters().textureInvalidations, invalidations + 1);
    EXPECT_NE(state.States & EGXStateBlock::kStateLit, 0u);
    EXPECT_FLOAT_EQ(device.mMaterialBlock[0], 0.5f);
    pass->~EShaderPass();
    EHeap::GetMainHeap()->Free(memory);
}

u32 Bits(f32 value)
{
    u32 bits;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// A recorded solid rectangle: position, scales and colour are read, the depth at byte 40 is not, and the
// six units are passed whole.
TEST_F(GxHandlers, ARecordedSolidRectangleIgnoresItsDepth)
{
    EGXTexture texture;
    ETextureDesc desc;
    desc.width = 64, desc.height = 32, desc.bitsPerTexel = 32, desc.format = 1, desc.flags = ETextureDesc::kTiled;
    ASSERT_EQ(texture.Create(&desc), 1);
    device.SetTexture(&texture, 0);
    std::vector<SubGxPrimitive> drawn[2];
    const f32 depths[2] = {0.25f, 0.9f};
    for (u32 i = 0; i < 2; ++i) {
        mUnits.clear();
        SubGxClearPrimitives();
        Add(kDrawSolidRect, 6, 0, 0,
            {{8, Bits(0.25f)}, {12, Bits(0.5f)}, {16, Bits(-1.0f)}, {20, Bits(1.0f)}, {24, Bits(1.0f)},
             {28, Bits(1.0f)}, {32, Bits(1.0f)}, {36, Bits(1.0f)}, {40, Bits(depths[i])}},
            false);
        AddStrip(3);
        Play();
        drawn[i] = SubGxPrimitives();
    }
    device.SetTexture(nullptr, 0);
    ASSERT_EQ(drawn[0].size(), 2u);
    ASSERT_EQ(drawn[1].size(), 2u);
    ASSERT_EQ(drawn[0][0].vertices.size(), 4u);
    for (u32 v = 0; v < 4; ++v)
        for (u32 k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(drawn[0][0].vertices[v][0].values[k], drawn[1][0].vertices[v][0].values[k]);
    EXPECT_FLOAT_EQ(drawn[0][0].vertices[0][0].values[0], 0.25f + 0.1f);   // mirrored: the texture's width on
    EXPECT_FLOAT_EQ(drawn[0][0].vertices[0][0].values[1], 0.5f);           // the mode, right of the position
    EXPECT_EQ(drawn[0][1].vertices.size(), 3u);
}

// The console render device runs a command at once: the record lives in local memory for the call.
TEST_F(GxHandlers, ACommandRunAtOnceDrawsWithoutAList)
{
    u8 record[32] = {kDrawStrip};
    EBE::Write32(record + 4, 2);
    EBE::Write32(record + 8, mPositions);
    device.Execute(record);
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].vertices.size(), 2u);
}

} // namespace gxhandlers_test
