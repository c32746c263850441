// The console render device over the GX device: what acts at once, what a recording device records, the
// frame device's flushes, and the display lists compiled for recorded stream draws.
#include "gx_test_support.h"

#include <new>

#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_texture.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"
#include "gx_texture_probe.h"

// Reaches a texture's validity marker, which only the texture itself sets.
struct ETextureMarkerAccess {
    static void Set(ETexture& texture, u32 marker) { texture.mAliveMark = marker; }
};

namespace ngcrenderdevice_test {

using namespace ERenderCmd;

// One command of a list: its opcode and where it starts.
struct Command {
    u8        op;
    const u8* at;
};

// The commands of a list up to its end (jumps followed, calls not entered).
std::vector<Command> Commands(const ERenderList* list)
{
    std::vector<Command> out;
    const u8* at = list ? list->mFirstBlock : nullptr;
    while (at && out.size() < 1000) {
        const u8 op = at[0];
        if (op == kJump) {
            at = static_cast<const u8*>(FromAddr32(EBE::Read32(at + 4)));
            continue;
        }
        out.push_back({op, at});
        if (op == kEnd)
            break;
        at += UnitsOf(op) * kUnitBytes;
    }
    return out;
}

std::vector<u8> Opcodes(const ERenderList* list)
{
    std::vector<u8> ops;
    for (const Command& c : Commands(list))
        ops.push_back(c.op);
    return ops;
}

class NgcRenderDeviceTest : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        SubGxClearPrimitives();
    }
    void TearDown() override
    {
        ERenderer::sPlayList = nullptr;
        for (ERenderList* list : mLists)
            gRenderer->DeleteList(list);
        GxStateFixture::TearDown();
    }

    ENgcRenderDevice* Recording() { return static_cast<ENgcRenderDevice*>(gRenderer->GetDevice(1)); }
    ENgcRenderDevice* Frame() { return static_cast<ENgcRenderDevice*>(gRenderer->GetDevice(0)); }
    // Ends a recording device and keeps its list until the test ends.
    ERenderList* Release(ERenderDevice* device)
    {
        ERenderList* list = gRenderer->ReleaseDevice(device);
        mLists.push_back(list);
        return list;
    }
    ETexture* NewTexture()
    {
        ETextureDesc desc;
        desc.width = 8, desc.height = 8;
        ETexture* texture = new EGXTexture();
        EXPECT_EQ(texture->Create(&desc), 1);
        mTextures.emplace_back(texture);
        return texture;
    }
    ~NgcRenderDeviceTest() override
    {
        if (gGXDevice) {
            gGXDevice->SetTexture(nullptr, 0);
            gGXDevice->SetTexture(nullptr, 1);
        }
    }

    // Float streams of `count` vertices on a line: positions, colours and one coordinate set.
    struct FloatStreams {
        explicit FloatStreams(u32 count) : positions(4 * count), uvs(2 * count), colours(count, 0xFFFFFFFFu),
                                           weights(count, 0x00FF0000u)
        {
            for (u32 i = 0; i < count; ++i)
                positions[4 * i] = f32(i), positions[4 * i + 3] = 1.0f;
        }
        std::vector<f32> positions, uvs;
        std::vector<u32> colours, weights;
    };

    std::vector<ERenderList*>             mLists;
    std::vector<std::unique_ptr<ETexture>> mTextures;
};

// Operations that act at once on every device: on a recording device they take effect immediately and the
// recorded list holds nothing but its end.
TEST_F(NgcRenderDeviceTest, StateCallsAndQuadStreamsActAtOnceOnARecordingDeviceAndRecordNothing)
{
    ENgcRenderDevice* inner = Recording();
    FloatStreams strip(3);
    inner->DrawStrip(3, strip.positions.data(), strip.uvs.data(), strip.colours.data(), nullptr, nullptr, 0);
    ERenderList* called = Release(inner);
    ASSERT_EQ(Opcodes(called), (std::vector<u8>{kDrawStrip, kEnd}));

    EMatrix4 palette[3];
    palette[1].m[12] = 7.0f;
    ETexture* texture = NewTexture();
    const f32 viewport[8] = {100.0f, -50.0f, 0.5f, 1.0f, 120.0f, 60.0f, 0.5f, 0.0f};
    FloatStreams points(4);

    ENgcRenderDevice* device = Recording();
    SubGxClearPrimitives();
    device->DrawQuadStreams(4, points.positions.data(), points.uvs.data(), points.colours.data(), nullptr, nullptr);
    std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u) << "the quads were drawn at once";
    EXPECT_EQ(drawn[0].type, u32(GX_QUADS));
    EXPECT_EQ(drawn[0].vertices.size(), 8u) << "two rectangles from four points";

    device->SetMatrixPalette(palette, 3);
    EXPECT_EQ(device->mPaletteCount, 3);
    EXPECT_EQ(gGXDevice->mPaletteCount, 3u);
    EXPECT_EQ(gGXDevice->mPalette[1].m[12], 7.0f);

    device->SetTexture(texture, 0);
    EXPECT_EQ(gGXDevice->GetBoundTexture(0), texture);

    device->SetViewport(viewport);
    EXPECT_FLOAT_EQ(state.Viewport[0], 20.0f);    // offset x - scale x
    EXPECT_FLOAT_EQ(state.Viewport[2], 200.0f);   // twice the x scale

    SubGxClearPrimitives();
    device->CallList(called);
    drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u) << "the called list was played at once";
    EXPECT_EQ(drawn[0].vertices.size(), 3u);
    EXPECT_EQ(device->GetList()->mPrimitiveCount, 4u + 3u) << "the quad streams and the called list count";

    ERenderList* list = Release(device);
    EXPECT_EQ(Opcodes(list), (std::vector<u8>{kEnd})) << "no draw, state command or call was recorded";
    EXPECT_EQ(list->mPrimitiveCount, 7u);
}

TEST_F(NgcRenderDeviceTest, AListNeedingMoreMatricesThanThePaletteHoldsIsNotCalled)
{
    ENgcRenderDevice* inner = Recording();
    inner->SetMatrixIndex(0, 4);
    FloatStreams strip(3);
    inner->DrawStrip(3, strip.positions.data(), nullptr, nullptr, nullptr, nullptr, 0);
    ERenderList* called = Release(inner);
    ASSERT_EQ(called->mPaletteNeed, 5);
    EXPECT_EQ(Opcodes(called), (std::vector<u8>{kMatrixIndices, kDrawStrip, kEnd}))
        << "a recording device records the slot choice, not the palette";

    EMatrix4 palette[5];
    ENgcRenderDevice* device = Frame();
    device->SetMatrixPalette(palette, 4);
    SubGxClearPrimitives();
    device->CallList(called);
    EXPECT_TRUE(SubGxPrimitives().empty());
    device->SetMatrixPalette(palette, 5);
    device->CallList(called);
    EXPECT_EQ(SubGxPrimitives().size(), 1u);
    gRenderer->ReleaseDevice(device);
}

TEST_F(NgcRenderDeviceTest, TheAlphaReferenceIsClampedBeforeItIsScaled)
{
    struct Case {
        f32 reference;
        u8  expected;
    };
    const Case cases[] = {{1.5f, 255}, {0.5f, 127}, {-0.25f, 0}, {1.0f, 255}};
    ENgcRenderDevice* device = Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reference);
        device->SetAlphaTest(1, 5, 0, c.reference);
        EXPECT_EQ(state.AlphaRef0, c.expected) << "the recorder's unclamped 382 would have wrapped to 126";
        EXPECT_EQ(state.AlphaComp0, u32(GX_GEQUAL));
    }
    gRenderer->ReleaseDevice(device);
}

TEST_F(NgcRenderDeviceTest, ATextureWhoseMarkerDoesNotHoldLeavesTheBindingAlone)
{
    ENgcRenderDevice* device = Frame();
    ETexture* bound = NewTexture();
    device->SetTexture(bound, 0);
    ASSERT_EQ(gGXDevice->GetBoundTexture(0), bound);

    // A texture whose marker says destroyed, as a stale pointer's memory would read (calling into a
    // destroyed object itself would be undefined behaviour here).
    EGXTexture stale;
    ETextureMarkerAccess::Set(stale, ETexture::kDeadMark);
    EXPECT_FALSE(stale.IsAlive());
    device->SetTexture(&stale, 0);
    EXPECT_EQ(gGXDevice->GetBoundTexture(0), bound);
    ETextureMarkerAccess::Set(stale, ETexture::kAliveMark);
    device->SetTexture(nullptr, 0);
    EXPECT_EQ(gGXDevice->GetBoundTexture(0), nullptr) << "a null texture unbinds";
    gRenderer->ReleaseDevice(device);
}

// The frame device draws most geometry at once; an in-place strip is recorded instead and the recorded
// command is played at once by the flush that ends it.
TEST_F(NgcRenderDeviceTest, AnInPlaceStripOnTheFrameDeviceIsRecordedAloneAndPlayedByItsFlush)
{
    static std::vector<std::vector<u8>> submitted;
    submitted.clear();
    ERenderer::sPlayList = [](ERenderList* list) {
        submitted.push_back(Opcodes(list));
        gGXDevice->PlayListRequest(list, 0);
    };
    ENgcRenderDevice* device = Frame();
    FloatStreams strip(4);
    device->DrawStrip(4, strip.positions.data(), strip.uvs.data(), strip.colours.data(), nullptr, nullptr, 0);
    EXPECT_TRUE(submitted.empty()) << "a copied strip is drawn at once, not recorded";
    ASSERT_EQ(SubGxPrimitives().size(), 1u);

    SubGxClearPrimitives();
    device->DrawStripInPlace(4, strip.positions.data(), strip.uvs.data(), strip.colours.data(), nullptr, nullptr, 0);
    ASSERT_EQ(submitted.size(), 1u) << "the flush submitted the list";
    EXPECT_EQ(submitted[0], (std::vector<u8>{kDrawStrip, kEnd}));
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0].fromList) << "through the list compiled for it";
    EXPECT_EQ(drawn[0].vertices.size(), 4u);
    EXPECT_EQ(device->mEnded, 0u) << "a fresh frame list was begun";
    gRenderer->ReleaseDevice(device);
}

// The texture-cache invalidation and the counter sample are recorded without the flush: they wait for the
// next one.
TEST_F(NgcRenderDeviceTest, AnInvalidationOnTheFrameDeviceWaitsForTheNextFlush)
{
    ENgcRenderDevice* device = Frame();
    const u32 before = SubGxRegisters().textureInvalidations;
    device->InvalidateTextureCache();
    device->SampleCounters();
    EXPECT_EQ(SubGxRegisters().textureInvalidations, before);
    FloatStreams strip(3);
    device->DrawStripInPlace(3, strip.positions.data(), nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(SubGxRegisters().textureInvalidations, before + 1);
    EXPECT_EQ(SubGxPrimitives().size(), 1u);
    gRenderer->ReleaseDevice(device);
}

// Recorded stream draws carry a display list compiled for them, of the draw's primitive kind, unless the
// draw has weights: weighted vertices are blended on the processor when the list is played.
TEST_F(NgcRenderDeviceTest, NoListIsPrecompiledForADrawWithWeights)
{
    FloatStreams s(6);
    const std::vector<s16> compact(4 * 6, 0);
    const std::vector<s16> compactUvs(2 * 6, 0);
    ENgcRenderDevice* device = Recording();
    device->DrawStrip(6, s.positions.data(), s.uvs.data(), s.colours.data(), nullptr, nullptr, 0);
    device->DrawStrip(6, s.positions.data(), s.uvs.data(), s.colours.data(), nullptr, s.weights.data(), 0);
    device->DrawCompactStrip(6, compact.data(), compactUvs.data(), nullptr, nullptr, nullptr, 0);
    device->DrawCompactStrip(6, compact.data(), compactUvs.data(), nullptr, nullptr, s.weights.data(), 0);
    device->DrawQuads(4, s.positions.data(), nullptr, s.colours.data(), nullptr, 0);
    device->DrawCompactTriangles(6, compact.data(), nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(SubGxPrimitives().empty()) << "a recording device draws nothing itself";
    ERenderList* list = Release(device);
    const std::vector<Command> commands = Commands(list);
    ASSERT_EQ(Opcodes(list), (std::vector<u8>{kDrawStrip, kDrawStrip, kDrawCompactStrip, kDrawCompactStrip,
                                              kDrawQuadsConsole, kDrawCompactTriangles, kEnd}));
    struct Expected {
        bool precompiled;
        u8   primitive;
        u32  sizeAt;       // where the record keeps the list's size
        u32  attributes;   // indexed attributes a vertex
        u32  vertices;
    };
    const Expected expected[6] = {{true, GX_TRIANGLESTRIP, 24, 3, 6}, {false, 0, 0, 0, 0},
                                  {true, GX_TRIANGLESTRIP, 4, 2, 6},  {false, 0, 0, 0, 0},
                                  {true, GX_QUADS, 24, 2, 4},         {true, GX_TRIANGLES, 4, 1, 6}};
    for (u32 i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        const Expected& e = expected[i];
        const u8* c = commands[i].at;
        const u8* compiled = static_cast<const u8*>(FromAddr32(EBE::Read32(c + 28)));
        EXPECT_EQ(compiled != nullptr, e.precompiled);
        if (!compiled)
            continue;
        EXPECT_EQ(compiled[0] & 0xF8, e.primitive);
        EXPECT_EQ(EBE::Read32(c + e.sizeAt), EGXDevice::PrecompiledSize(e.attributes, 1, e.vertices));
    }
    // Positions (96 bytes), coordinates (48, rounded to 64) and colours (24, rounded to 32), then weights.
    EXPECT_EQ(EBE::Read32(commands[1].at + 24), EBE::Read32(commands[1].at + 8) + 192)
        << "the weights follow the other streams in the one scratch block, each 32-byte aligned";
    EXPECT_EQ(commands[3].at[1], 2) << "weights present, one coordinate set";
    EXPECT_EQ(list->mPrimitiveCount, 6u * 5 + 4);

    // Played, every draw reaches the hardware: the lists over their arrays, the weighted ones blended.
    gGXDevice->PlayListRequest(list, 0);
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 6u);
    for (u32 i = 0; i < 6; ++i)
        EXPECT_EQ(drawn[i].fromList, expected[i].precompiled) << i;
}

// An indexed strip reaches the hardware only through its list; a weighted one is gathered by index into
// streams of its own.
TEST_F(NgcRenderDeviceTest, IndexedStripsDrawTheirIndicesWithOrWithoutWeights)
{
    FloatStreams s(3);
    const u16 indices[5] = {0, 1, 2, 1, 0};
    const u16 beyond[2] = {0, 3};
    ENgcRenderDevice* device = Recording();
    device->DrawIndexedStrip(5, 3, indices, s.positions.data(), nullptr, nullptr, s.colours.data(), nullptr);
    device->DrawIndexedStrip(5, 3, indices, s.positions.data(), nullptr, nullptr, s.colours.data(),
                             s.weights.data());
    device->DrawIndexedStrip(2, 3, beyond, s.positions.data(), nullptr, nullptr, nullptr, s.weights.data());
    device->DrawIndexedStrip(-1, 3, indices, s.positions.data(), nullptr, nullptr, nullptr, nullptr);
    device->DrawIndexedStrip(5, -3, indices, s.positions.data(), nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ(device->GetDroppedCommands(), 1u) << "the index past the streams";
    ERenderList* list = Release(device);
    const std::vector<Command> commands = Commands(list);
    ASSERT_EQ(Opcodes(list), (std::vector<u8>{kDrawStrip, kDrawStrip, kEnd}));
    EXPECT_EQ(EBE::Read32(commands[0].at + 4), 3u) << "the streams' vertex count with the list";
    EXPECT_NE(EBE::Read32(commands[0].at + 28), 0u);
    EXPECT_EQ(EBE::Read32(commands[1].at + 4), 5u) << "one gathered vertex an index";
    EXPECT_EQ(EBE::Read32(commands[1].at + 28), 0u);
    const f32* gathered = static_cast<const f32*>(FromAddr32(EBE::Read32(commands[1].at + 8)));
    EXPECT_EQ(gathered[4 * 2], 2.0f);
    EXPECT_EQ(gathered[4 * 4], 0.0f);

    gGXDevice->PlayListRequest(list, 0);
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 2u);
    EXPECT_EQ(drawn[0].vertices.size(), 5u);
    EXPECT_EQ(drawn[1].vertices.size(), 5u);
}

// A caller-built list over the caller's streams: recorded as opcode 68 (67 for compact streams) and played
// as one list call.
TEST_F(NgcRenderDeviceTest, APrecompiledDrawRecordsTheCallersListAndPlaysIt)
{
    // Caller-built lists index every stream with 16 bits: a list over more than 254 vertices.
    constexpr u32 kVertices = 300;
    FloatStreams s(kVertices);
    ENgcRenderDevice* builder = Recording();
    u32 bytes = 0;
    const u8* compiled = EGXDevice::CompileStrip(builder, GXPrimitive(GX_TRIANGLESTRIP), kVertices,
                                                 s.positions.data(), nullptr, nullptr, nullptr, &bytes, 0);
    ASSERT_NE(compiled, nullptr);

    ENgcRenderDevice* device = Recording();
    device->DrawPrecompiled(compiled, s32(bytes), kVertices, s.positions.data(), nullptr, nullptr, nullptr);
    device->DrawPrecompiled(compiled, -32, kVertices, s.positions.data(), nullptr, nullptr, nullptr);
    device->DrawPrecompiled(compiled, s32(bytes), -4, s.positions.data(), nullptr, nullptr, nullptr);
    ERenderList* list = Release(device);
    const std::vector<Command> commands = Commands(list);
    ASSERT_EQ(Opcodes(list), (std::vector<u8>{kDrawPrecompiled, kEnd})) << "a negative size or count does nothing";
    EXPECT_EQ(EBE::Read32(commands[0].at + 24), bytes);
    EXPECT_EQ(FromAddr32(EBE::Read32(commands[0].at + 28)), compiled) << "the caller's list, in console memory";

    gGXDevice->PlayListRequest(list, 0);
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0].fromList);
    EXPECT_EQ(drawn[0].vertices.size(), kVertices);
    Release(builder);
}

// What the recorder writes for operations this console ignores is passed over whole, and recorded opacity,
// texture projections and solid-rectangle depths change nothing when the list is played.
TEST_F(NgcRenderDeviceTest, ARecordedListPlaysOnlyWhatTheConsoleDraws)
{
    ETexture* texture = NewTexture();
    gGXDevice->SetTexture(texture, 0);
    gGXDevice->SetOpacity(0.25f);
    const u32 states = state.States;
    std::vector<SubGxPrimitive> drawn[2];
    const f32 depths[2] = {0.25f, 0.9f};
    for (u32 i = 0; i < 2; ++i) {
        ERenderDevice recorder;
        recorder.BeginList(1);
        ERenderVertex vertices[3] = {};
        const u32 words[4] = {1, 2, 3, 4};
        const f32 floats[4] = {1, 2, 3, 4}, two[2] = {5, 6};
        const f32 position[2] = {0.25f, 0.5f}, scales[2] = {-1.0f, 1.0f}, white[4] = {1, 1, 1, 1};
        EMatrix4 projection;
        recorder.DrawVertexStrip(vertices, 3);
        recorder.DrawStreamsInPlace(2, 7, nullptr, nullptr, nullptr, nullptr, nullptr);
        recorder.DrawStreams(2, nullptr, nullptr, nullptr, nullptr, nullptr);
        recorder.SetFourWordOption(1, 2, 3, 4);
        recorder.DrawSpriteBatch(2, words, floats, nullptr);
        recorder.SetRectOption(2, floats, two);
        recorder.SetOpacity(0.5f);
        recorder.SetTextureProjection(&projection, 1, true, true, 1);
        recorder.DrawSolidRect(position, scales, white, depths[i]);
        recorder.DrawVertexStrip(vertices, 2);
        recorder.EndList();
        ERenderList* list = recorder.TakeList();
        mLists.push_back(list);
        SubGxClearPrimitives();
        gGXDevice->PlayListRequest(list, 0);
        drawn[i] = SubGxPrimitives();
    }
    EXPECT_FLOAT_EQ(gGXDevice->mOpacity, 0.25f);
    EXPECT_EQ(state.States, states);
    ASSERT_EQ(drawn[0].size(), 3u);
    EXPECT_EQ(drawn[0][0].vertices.size(), 3u);
    EXPECT_EQ(drawn[0][1].vertices.size(), 4u) << "the solid rectangle";
    EXPECT_EQ(drawn[0][2].vertices.size(), 2u);
    ASSERT_EQ(drawn[1].size(), 3u);
    for (u32 v = 0; v < 4; ++v)
        for (u32 k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(drawn[0][1].vertices[v][0].values[k], drawn[1][1].vertices[v][0].values[k])
                << "the depth is not read";
}

TEST_F(NgcRenderDeviceTest, FillDepthRectKeepsTheDestinationColourAndUnbindsBothStages)
{
    ENgcRenderDevice* device = Frame();
    device->SetTexture(NewTexture(), 0);
    device->SetTexture(NewTexture(), 1);
    SubGxClearPrimitives();
    device->FillDepthRect(0.0f, 0.0f, 0.5f, 0.5f, 0.75f);
    EXPECT_EQ(gGXDevice->GetBoundTexture(0), nullptr);
    EXPECT_EQ(gGXDevice->GetBoundTexture(1), nullptr);
    ASSERT_EQ(SubGxPrimitives().size(), 1u) << "one rectangle";
    EXPECT_EQ(gGXDevice->mStages[0].BlendEquation[0], 2) << "(dest - dest) x dest + dest";
    EXPECT_EQ(gGXDevice->mStages[0].BlendEquation[3], 1);
    EXPECT_EQ(state.AlphaComp0, u32(GX_GEQUAL)) << "the default alpha test is back";
    EXPECT_EQ(state.DepthFunc, u32(GX_LEQUAL));
    gRenderer->ReleaseDevice(device);
}


TEST_F(NgcRenderDeviceTest, ANullTextureProjectionSwitchesOffTheStateItsKindSelects)
{
    ENgcRenderDevice* device = Frame();
    // Kind 0 is the first projection state; every other kind the second, as switching it off with the flag does.
    const struct {
        u32 kind;
        u32 cleared;
    } cases[] = {{0, 128}, {1, 256}, {2, 256}, {3, 256}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        device->EnableStates(128 | 256);
        ASSERT_EQ(state.States & 384u, 384u);
        device->SetTextureProjection(nullptr, 0, false, false, c.kind);
        EXPECT_EQ(state.States & 384u, 384u & ~c.cleared);
    }
    gRenderer->ReleaseDevice(device);
}

} // namespace ngcrenderdevice_test
