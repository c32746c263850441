// The GX device's geometry draws, read from what reached the substitute's vertex path.
#include "gx_test_support.h"

#include <cmath>

#include "graphics/e_renderdevice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"

namespace gxdraw_test {

// Checks what the GX device sends for its geometry draws by running a draw and reading back the
// primitives and registers that a substitute GX library recorded. The fixture starts each case
// with identity matrices and an empty primitive record; a case then builds vertex streams in heap
// memory, calls a draw and compares types, formats, values or indices. A derived fixture adds a
// separate recording render device, whose open list owns the display lists that cases compile,
// parse back or draw from. Primitives pile up across draws, so cases clear the record where they
// need a fresh count.
class GxDraw : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        SubGxClearPrimitives();
        // A plain view: identity view and model matrices, so view-space values are the sent ones.
        EGXStateBlock::Identity(state.ViewMatrix);
        EGXStateBlock::Identity(state.ModelMatrices[0]);
        // The matrices are written straight into the block's fields, so the change bits have to be
        // set by hand for the next draw to pick them up.
        state.Mark(EGXStateBlock::kViewMatrix | EGXStateBlock::kModelMatrices);
        // Both switches start at zero; a case that wants sphere mapping or a second coordinate set
        // turns it on itself.
        device.mEnvMapOnCpu = 0;
        device.mSecondUvSet = 0;
    }

    // Bytes in console memory (freed by the fixture).
    template <typename T> const u8* Console(const std::vector<T>& values)
    {
        // Values are copied as they lie, without byte swapping. The spare 32 bytes keep the
        // request above zero even for an empty vector. The block goes into mBlocks, so callers
        // must not free it.
        void* copy = EHeap::GetMainHeap()->AllocAligned(u32(values.size() * sizeof(T)) + 32, 32);
        EXPECT_NE(copy, nullptr);
        std::memcpy(copy, values.data(), values.size() * sizeof(T));
        mBlocks.push_back(copy);
        return static_cast<const u8*>(copy);
    }

    // Returns the first write of the attribute, or null if the vertex carries none. The result
    // points into the vertex passed in, so the primitive list must outlive it; cases keep that
    // list in a local for this reason.
    static const SubGxAttributeWrite* Find(const std::vector<SubGxAttributeWrite>& vertex, u32 attribute)
    {
        for (const SubGxAttributeWrite& w : vertex)
            if (w.attribute == attribute)
                return &w;
        return nullptr;
    }
};

constexpr u32 kTex1 = GX_VA_TEX0 + 1;

TEST_F(GxDraw, AVertexStripWithTheNoStripsBitSendsNothingButStillFlushesTheLighting)
{
    ERenderVertex v[3] = {};
    for (u32 i = 0; i < 3; ++i) {
        v[i].position[0] = f32(i);
        v[i].normal[2] = 127;
        v[i].colour[0] = v[i].colour[3] = 255;
    }
    state.States |= EGXStateBlock::kStateNoStrips;
    // Set by hand so that its return to zero proves the flush ran, although the draw itself is
    // dropped.
    device.mLightingDirty = 1;
    device.DrawVertexStrip(v, 3);
    EXPECT_EQ(device.mLightingDirty, 0u);
    EXPECT_TRUE(SubGxPrimitives().empty());

    // The same call with the bit cleared is the control: it shows that the bit, and not the vertex
    // data, kept the first draw empty.
    state.States &= ~EGXStateBlock::kStateNoStrips;
    device.DrawVertexStrip(v, 3);
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].type, u32(GX_TRIANGLESTRIP));
    EXPECT_EQ(drawn[0].format, 2u);
    ASSERT_EQ(drawn[0].vertices.size(), 3u);
    ASSERT_EQ(drawn[0].vertices[2].size(), 4u);   // position, normal, colour, coordinates
    // Components go out unscaled: vertex 2 has x = 2, its normal byte stays 127 and its alpha
    // stays 255.
    EXPECT_FLOAT_EQ(drawn[0].vertices[2][0].values[0], 2.0f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[2][1].values[2], 127.0f);
    EXPECT_FLOAT_EQ(drawn[0].vertices[2][2].values[3], 255.0f);
}

// Processor blending: p' = sum over slots of (w / 255) x M p; the vertices go out in world space, so model
// matrix 0 becomes the identity and the current matrix is the view alone.
TEST_F(GxDraw, WeightedPositionsAreBlendedOverTheSlotsAndAllZeroWeightsGiveTheOrigin)
{
    // Slot 0 moves x by 10 and slot 1 doubles all three axes, so the share of each slot can be
    // read from the result.
    GXMtx34 translate = {{1, 0, 0, 10}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    GXMtx34 scale = {{2, 0, 0, 0}, {0, 2, 0, 0}, {0, 0, 2, 0}};
    std::memcpy(device.mSkinMatrix[0], translate, sizeof translate);
    std::memcpy(device.mSkinMatrix[1], scale, sizeof scale);
    std::memcpy(state.ModelMatrices[0], translate, sizeof translate);
    const std::vector<f32> positions = {1, 2, 3, 1, 1, 2, 3, 1, 1, 2, 3, 1};
    // Four weights per vertex: the first is wholly slot 0, the second splits 128 + 127 = 255 over
    // slots 0 and 1, and the third has no weight at all.
    const std::vector<u8>  weights = {255, 0, 0, 0, 128, 127, 0, 0, 0, 0, 0, 0};
    EGXDevice::Streams s;
    s.count = 3;
    s.positions = Console(positions);
    s.weights = Console(weights);
    device.DrawStrip(s);

    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    ASSERT_EQ(drawn[0].vertices.size(), 3u);
    const f32 a = 128.0f / 255.0f, b = 127.0f / 255.0f;
    // The shared point is (1, 2, 3). Vertex 0 gives 1 + 10 = 11 in x. Vertex 1 gives about 0.502 x
    // 11 + 0.498 x 2 = 6.518. Vertex 2 is an empty sum, so it lands on the origin instead of
    // falling back to the unblended position.
    const f32 expected[3][3] = {{11, 2, 3}, {a * 11 + b * 2, a * 2 + b * 4, a * 3 + b * 6}, {0, 0, 0}};
    for (u32 v = 0; v < 3; ++v)
        for (u32 k = 0; k < 3; ++k)
            EXPECT_NEAR(drawn[0].vertices[v][0].values[k], expected[v][k], 1e-4f) << v << "," << k;
    const SubGxRegisterModel& r = SubGxRegisters();
    // The blended points already include the model transform. Had model matrix 0 kept its
    // translation, the x offset below would be 10 and the move would be applied twice.
    EXPECT_EQ(r.currentMtx, EGXStateBlock::kSceneMatrix);
    EXPECT_FLOAT_EQ(r.posMtx[EGXStateBlock::kSceneMatrix][0][3], 0.0f);   // model 0 is the identity now
}

TEST_F(GxDraw, BlendedNormalsAreNormalisedToLength127)
{
    GXMtx34 scale = {{3, 0, 0, 0}, {0, 3, 0, 0}, {0, 0, 3, 0}};
    std::memcpy(device.mSkinMatrix[0], scale, sizeof scale);
    const std::vector<f32> positions = {0, 0, 0, 1};
    const std::vector<u8>  normals = {0, 64, 0, 0};
    // Without normalising, y would be 64 x 3 x 200 / 255, about 150.6, which is beyond a signed
    // byte. Scaling to length 127 removes the effect of both the matrix scale and a weight sum
    // below 255.
    const std::vector<u8>  weights = {200, 0, 0, 0};
    EGXDevice::Streams s;
    s.count = 1;
    s.positions = Console(positions);
    s.normals = Console(normals);
    s.weights = Console(weights);
    device.DrawStrip(s);
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    const SubGxAttributeWrite* n = Find(drawn[0].vertices[0], GX_VA_NRM);
    ASSERT_NE(n, nullptr);
    EXPECT_FLOAT_EQ(n->values[0], 0.0f);
    EXPECT_FLOAT_EQ(n->values[1], 127.0f);
}

TEST_F(GxDraw, SphereMapCoordinatesOfCompactStreamsAreSentIn412FixedPoint)
{
    struct Case {
        f32 value;
        s16 fixed;
    };
    // One unit is 4096 steps, so 0.5 becomes 2048. Exactly half a step rounds away from zero on
    // both sides (1 and -1), while 0.4 of a step drops to 0.
    const Case cases[] = {{0.5f, 2048}, {-0.25f, -1024}, {0.0f, 0}, {1.0f, 4096},
                          {0.5f / 4096.0f, 1}, {-0.5f / 4096.0f, -1}, {0.4f / 4096.0f, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(EGXDevice::ToFixed412(c.value), c.fixed) << c.value;

    // At the origin of an identity view the sphere map gives (0.5, 0.5).
    device.mEnvMapOnCpu = 1;
    const std::vector<s16> positions = {0, 0, 0, 0};
    const std::vector<u8>  normals = {0, 0, 127, 0};
    const std::vector<s16> uvs = {100, 200};
    EGXDevice::Streams s;
    s.count = 1;
    s.positions = Console(positions);
    s.normals = Console(normals);
    s.uvs = Console(uvs);
    device.DrawCompactStrip(s);
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].format, 6u);
    const SubGxAttributeWrite* set0 = Find(drawn[0].vertices[0], GX_VA_TEX0);
    const SubGxAttributeWrite* set1 = Find(drawn[0].vertices[0], kTex1);
    ASSERT_NE(set0, nullptr);
    ASSERT_NE(set1, nullptr);
    // The stream's own coordinates pass through unconverted as set 0, while the computed pair goes
    // into set 1 as 0.5 x 4096 = 2048.
    EXPECT_FLOAT_EQ(set0->values[1], 200.0f);
    EXPECT_FLOAT_EQ(set1->values[0], 2048.0f);
    EXPECT_FLOAT_EQ(set1->values[1], 2048.0f);
}

TEST_F(GxDraw, ASecondCoordinateSetIsSentOnlyWhenTheRecordHasOne)
{
    const std::vector<f32> positions = {0, 0, 0, 1, 1, 0, 0, 1};
    const std::vector<f32> oneSet = {0.1f, 0.2f, 0.3f, 0.4f};
    // With two sets the pairs are interleaved, four floats to a vertex. Vertex 1 therefore starts
    // at 0.3 and its second pair at 0.9, the value checked below; a stride of two floats would
    // miss it.
    const std::vector<f32> twoSets = {0.1f, 0.2f, 0.7f, 0.8f, 0.3f, 0.4f, 0.9f, 1.0f};
    EGXDevice::Streams s;
    s.count = 2;
    s.positions = Console(positions);
    s.uvs = Console(twoSets);
    s.twoSets = 1;
    device.mSecondUvSet = 1;
    device.DrawStrip(s);
    std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    const SubGxAttributeWrite* set1 = Find(drawn[0].vertices[1], kTex1);
    ASSERT_NE(set1, nullptr);
    EXPECT_FLOAT_EQ(set1->values[0], 0.9f);
    EXPECT_EQ(device.mSecondUvSet, 1u);

    SubGxClearPrimitives();
    s.uvs = Console(oneSet);
    // The device still has its second set switched on from the first draw, so this draw has to
    // turn it off again.
    s.twoSets = 0;
    device.DrawStrip(s);
    drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(Find(drawn[0].vertices[0], kTex1), nullptr);
    // Position and one coordinate pair are left. The descriptor must agree with that count, or the
    // hardware would take the next vertex's data for the missing pair.
    EXPECT_EQ(drawn[0].vertices[0].size(), 2u);
    EXPECT_EQ(device.mSecondUvSet, 0u);
    EXPECT_EQ(SubGxRegisters().vtxDesc[kTex1], GX_NONE);
}

// ---- Precompiled display lists --------------------------------------------------------------------------------

class GxDisplayList : public GxDraw {
protected:
    void SetUp() override
    {
        GxDraw::SetUp();
        // Compiling needs an open list to own the block, so recording starts before any case body
        // runs.
        recorder.BeginList(1);
    }
    void TearDown() override
    {
        // Undoes SetUp in reverse: the recording is closed, then the list is taken from the
        // recorder and deleted while the base fixture still stands. TakeList may return null,
        // hence the test.
        recorder.EndList();
        if (ERenderList* list = recorder.TakeList())
            gRenderer->DeleteList(list);
        GxDraw::TearDown();
    }
    // Streams of `count` vertices: positions, colours and one coordinate set.
    EGXDevice::Streams Streams(u32 count)
    {
        // Positions take four floats, with the vertex number in x and zero elsewhere; normals and
        // the list stay unset. The returned pointers belong to the fixture, so the struct can be
        // copied freely.
        EGXDevice::Streams s;
        s.count = count;
        std::vector<f32> positions(4 * count), uvs(2 * count);
        for (u32 i = 0; i < count; ++i)
            positions[4 * i] = f32(i);
        s.positions = Console(positions);
        s.colours = Console(std::vector<u8>(4 * count, 255));
        s.uvs = Console(uvs);
        return s;
    }
    // Lists are compiled against this device, while the draws go through the fixture's own.
    ERenderDevice recorder;
};

TEST_F(GxDisplayList, TheListSizeIsTheHeaderAndIndicesRoundedUpTo32)
{
    struct Case {
        u32 attributes, width, indices, bytes;
    };
    // The header is 3 bytes: 3 + 3 x 1 x 254 = 765 rounds up to 768, and 3 + 1 x 2 x 1000 = 2003
    // to 2016. The pair 29 and 30 brackets a boundary: 32 bytes fit exactly, 33 need 64.
    const Case cases[] = {{3, 1, 254, 768}, {1, 2, 1000, 2016}, {1, 1, 29, 32}, {1, 1, 30, 64}, {5, 2, 1, 32}};
    for (const Case& c : cases)
        EXPECT_EQ(EGXDevice::PrecompiledSize(c.attributes, c.width, c.indices), c.bytes)
            << c.attributes << " x " << c.width << " x " << c.indices;
}

TEST_F(GxDisplayList, AStripListIndexesEveryAttributeInOrderAndParsesBack)
{
    // The two counts lie on either side of the change from one-byte to two-byte indices.
    for (u32 count : {254u, 255u}) {
        SCOPED_TRACE(count);
        const EGXDevice::Streams s = Streams(count);
        u32 bytes = 0;
        const u8* list = EGXDevice::CompileStrip(&recorder, GXPrimitive(GX_TRIANGLESTRIP), count, s.positions, s.uvs,
                                                 s.colours, nullptr, &bytes, 0);
        ASSERT_NE(list, nullptr);
        const u32 width = count > 254 ? 2 : 1;
        EXPECT_EQ(bytes, EGXDevice::PrecompiledSize(3, width, count));
        EXPECT_EQ(list[0], u32(GX_TRIANGLESTRIP) | GX_VTXFMT7);
        // The vertex count follows the opcode as a big-endian 16-bit number.
        EXPECT_EQ(u32(list[1]) << 8 | list[2], count);
        // Data ends at byte 765 of 768 for 254 vertices and at 1533 of 1536 for 255. The rest must
        // be zero, the no-operation opcode, because the command processor reads the whole length.
        for (u32 i = 3 + 3 * width * count; i < bytes; ++i)
            EXPECT_EQ(list[i], 0) << "padding at " << i;

        // A display list does not say how wide its indices are or which attributes it holds, so
        // the parser has to be given the same descriptors the hardware would have.
        u32 desc[GX_VA_COUNT] = {}, elements[GX_VA_COUNT] = {};
        for (u32 a : {GX_VA_POS, GX_VA_CLR0, GX_VA_TEX0}) {
            desc[a] = width == 2 ? GX_INDEX16 : GX_INDEX8;
            elements[a] = count;
        }
        std::vector<SubGxPrimitive> parsed;
        ASSERT_EQ(SubGxParseDisplayList(list, bytes, desc, elements, &parsed), "");
        ASSERT_EQ(parsed.size(), 1u);
        ASSERT_EQ(parsed[0].vertices.size(), count);
        // Checking the last vertex catches a wrong index width or attribute count, since such an
        // error shifts all that follows it.
        for (const SubGxAttributeWrite& w : parsed[0].vertices[count - 1])
            EXPECT_EQ(w.index, count - 1);
    }
}

TEST_F(GxDisplayList, AnIndexedListUsesTheIndexListAndRefusesIndicesBeyondTheStreams)
{
    const EGXDevice::Streams s = Streams(300);
    std::vector<u16> indices(1000);
    // As 7 and 300 share no factor, the first 300 entries visit each vertex once, out of order. A
    // list that merely counted upwards would fail the check of the last entry, which is 6993 % 300
    // = 93.
    for (u32 i = 0; i < 1000; ++i)
        indices[i] = u16((i * 7) % 300);
    u32 bytes = 0;
    const u8* list = EGXDevice::CompileIndexedStrip(&recorder, GXPrimitive(GX_TRIANGLESTRIP), 1000, indices.data(),
                                                    300, s.positions, nullptr, nullptr, nullptr, &bytes, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(bytes, 2016u);
    EXPECT_EQ(u32(list[1]) << 8 | list[2], 1000u);
    EXPECT_EQ(u32(list[3 + 2 * 999]) << 8 | list[4 + 2 * 999], indices[999]);

    // Valid indices end at 299, so 300 is the smallest bad one. The size is preset to 77 to show
    // that a refusal writes zero instead of leaving the old value.
    indices[500] = 300;
    bytes = 77;
    EXPECT_EQ(EGXDevice::CompileIndexedStrip(&recorder, GXPrimitive(GX_TRIANGLESTRIP), 1000, indices.data(), 300,
                                             s.positions, nullptr, nullptr, nullptr, &bytes, 0),
              nullptr);
    EXPECT_EQ(bytes, 0u);
}

TEST_F(GxDisplayList, AListBelongsToTheRenderListItWasCompiledFor)
{
    const EGXDevice::Streams s = Streams(8);
    u32 bytes = 0;
    u8* list = EGXDevice::CompileCompactStrip(&recorder, GX_QUADS, 8, s.positions, nullptr, nullptr, nullptr, &bytes, 0);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list[0], u32(GX_QUADS) | GX_VTXFMT6);
    // Ownership is checked by address: the block must be one of those in the recording list's
    // frame arena, and so lives no longer than that arena keeps it.
    const EArena& scratch = recorder.GetList()->mFrameArena;
    bool owned = false;
    for (u32 i = 0; i < scratch.GetBlockCount(); ++i)
        owned |= scratch.GetBlock(i) == list;
    EXPECT_TRUE(owned);

    ERenderDevice idle;   // no list to own a block: nothing is compiled
    EXPECT_EQ(EGXDevice::CompileStrip(&idle, GX_QUADS, 8, s.positions, nullptr, nullptr, nullptr, &bytes, 0), nullptr);
}

TEST_F(GxDisplayList, AStripWithAListCallsItOverIndexedArraysOfTheRightWidth)
{
    for (u32 count : {254u, 255u}) {
        SCOPED_TRACE(count);
        SubGxClearPrimitives();
        EGXDevice::Streams s = Streams(count);
        s.list = EGXDevice::CompileStrip(&recorder, GXPrimitive(GX_TRIANGLESTRIP), count, s.positions, s.uvs,
                                         s.colours, nullptr, &s.listBytes, 0);
        ASSERT_NE(s.list, nullptr);
        device.DrawStrip(s);
        // The descriptors must use the index width the list was compiled with, otherwise its bytes
        // would be split in the wrong places.
        const u32 kind = count > 254 ? GX_INDEX16 : GX_INDEX8;
        EXPECT_EQ(SubGxRegisters().vtxDesc[GX_VA_POS], kind);
        EXPECT_EQ(SubGxRegisters().vtxDesc[GX_VA_CLR0], kind);
        EXPECT_EQ(SubGxRegisters().vtxDesc[GX_VA_NRM], GX_NONE);
        const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_TRUE(drawn[0].fromList);
        EXPECT_EQ(drawn[0].vertices.size(), count);
    }
}

TEST_F(GxDisplayList, TheSphereMapPathReadsTheListAndSendsItsIndicesWithCoordinates)
{
    EGXDevice::Streams s = Streams(4);
    s.normals = Console(std::vector<u8>(16, 0));
    s.list = EGXDevice::CompileStrip(&recorder, GXPrimitive(GX_TRIANGLESTRIP), 4, s.positions, s.uvs, s.colours,
                                     s.normals, &s.listBytes, 0);
    ASSERT_NE(s.list, nullptr);
    // Coordinates computed per vertex cannot come from a precompiled list, so the device reads the
    // indices out of it and sends the vertices itself.
    device.mEnvMapOnCpu = 1;
    device.DrawStrip(s);
    std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_FALSE(drawn[0].fromList);
    ASSERT_EQ(drawn[0].vertices.size(), 4u);
    ASSERT_EQ(drawn[0].vertices[3].size(), 5u);   // four indices and the coordinate pair
    EXPECT_EQ(drawn[0].vertices[3][0].index, 3u);
    EXPECT_EQ(drawn[0].vertices[3][4].kind, GX_DIRECT);

    // A list naming a vertex beyond the streams draws nothing.
    SubGxClearPrimitives();
    u8* bad = const_cast<u8*>(s.list);
    // Byte 3 is the first after the header, the position index of vertex 0. With four vertices 9
    // is out of range, and the whole draw is dropped, not just that vertex.
    bad[3] = 9;
    device.DrawStrip(s);
    EXPECT_TRUE(SubGxPrimitives().empty());
}

} // namespace gxdraw_test

namespace gxdraw_test {

// Pairs of points become view-aligned rectangles; an odd last point is left out, and the primitive declares
// only the vertices of whole pairs (the hardware would otherwise wait for the missing ones).
TEST_F(GxDraw, PointPairsSpanRectanglesAndAnOddLastPointIsLeftOut)
{
    // The view shifts x by 5, so the results show whether the processor applied it before sending.
    GXMtx34 view = {{1, 0, 0, 5}, {0, 1, 0, 0}, {0, 0, 1, 0}};
    std::memcpy(state.ViewMatrix, view, sizeof view);
    const std::vector<f32> positions = {0, 0, -1, 1, 1, 2, -1, 1, 3, 3, -1, 1, 4, 4, -1, 1, 9, 9, 9, 1};
    const std::vector<f32> uvs = {0, 0, 1, 1, 0, 0, 1, 1, 0.5f, 0.5f};
    const std::vector<u8>  colours = {10, 0, 0, 255, 20, 0, 0, 255, 30, 0, 0, 255, 40, 0, 0, 255, 50, 0, 0, 255};
    // Both counts hold two whole pairs, so both must give 2 x 4 = 8 vertices.
    for (u32 count : {4u, 5u}) {
        SCOPED_TRACE(count);
        SubGxClearPrimitives();
        EGXDevice::Streams s;
        s.count = count;
        s.positions = Console(positions);
        s.uvs = Console(uvs);
        s.colours = Console(colours);
        device.DrawQuadStreams(s);
        const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
        ASSERT_EQ(drawn.size(), 1u);
        EXPECT_EQ(drawn[0].type, u32(GX_QUADS));
        EXPECT_EQ(drawn[0].declared, 8u);
        ASSERT_EQ(drawn[0].vertices.size(), 8u);
        // Second corner of the first pair: (a.x, b.y, a.z) with the first point's colour and (s0, t1).
        const std::vector<SubGxAttributeWrite>& corner = drawn[0].vertices[1];
        // The first pair is (0, 0, -1) and (1, 2, -1): a.x + 5 = 5 and b.y = 2. Red is 10 from the
        // first point, not 20 from the second.
        EXPECT_FLOAT_EQ(corner[0].values[0], 5.0f);
        EXPECT_FLOAT_EQ(corner[0].values[1], 2.0f);
        EXPECT_FLOAT_EQ(corner[1].values[0], 10.0f);
        EXPECT_FLOAT_EQ(corner[2].values[1], 1.0f);
        // The corners are already in view space, so the hardware is switched to the screen matrix
        // to avoid applying the view again. The state block's own choice stays at the scene
        // matrix.
        EXPECT_EQ(SubGxRegisters().currentMtx, EGXStateBlock::kScreenMatrix);
        EXPECT_EQ(state.CurrentMatrix, EGXStateBlock::kSceneMatrix);
    }
}

} // namespace gxdraw_test
