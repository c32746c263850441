// Sub-model shader entries drawn through the console render device: recorded lists played by the GX device,
// the blocks that draw nothing, morph targets of another layout, lattice binding by colour and the lattice
// offsets, and the gradient weights.
#include "gx_test_support.h"

#include <cstring>

#include "graphics/e_morphlattice.h"
#include "graphics/e_renderer.h"
#include "graphics/e_renderlist.h"
#include "graphics/e_submodelshader.h"
#include "model_builders.h"
#include "ngc/e_ngcrenderdevice.h"
#include "ngc/e_ngcrenderer.h"

namespace submodeldraw_test {

using namespace modeltest;

// Turns hand-built byte payloads into ESubModelShader entries and checks them at two ends: the
// primitives the substitute GX reports after gGXDevice plays a recorded list, and the positions,
// bindings and weights the entry itself holds. Drawing runs from Read through BuildDisplayList,
// ApplyMorph or DrawBlock to an ERenderList, and nothing is compared until that list is played.
// The primitive record is shared by the cases, so the fixture clears it first. The morphing cases
// clear the sums, accumulate, and then apply, before they read a deformed position.
constexpr u8 kCompactStrip = 0x98 | 6;     // triangle strip, the compact vertex format

class SubModelDrawTest : public GxStateFixture {
protected:
    void SetUp() override
    {
        GxStateFixture::SetUp();
        // The cases cast devices from gRenderer to ENgcRenderDevice, which holds only while the
        // console renderer is the active one. A fatal failure here makes gtest skip the case's
        // body.
        ASSERT_EQ(gRenderer, static_cast<ERenderer*>(gNgcRenderer));
        // The cases check exact primitive counts, so anything drawn earlier has to be dropped
        // first.
        SubGxClearPrimitives();
    }

    // The reader must consume exactly the payload's size; bytes left over would mean that builder
    // and reader disagree on the layout. A failed ASSERT leaves only this helper, so the calling
    // case still runs on.
    static void Read(ESubModelShader& s, const Bytes& payload)
    {
        ASSERT_EQ(s.Read(payload.data(), u32(payload.size()), 58), payload.size());
    }

    // An uncompressed entry of one block of `xyz` (x, y, z a vertex), with colours when given.
    static Bytes Floats(const std::vector<f32>& xyz, const Bytes& colours = {})
    {
        BlockSpec b;
        // Integer division: 12 floats make 4 vertices, and one or two floats left over are
        // ignored.
        b.vertices = u32(xyz.size() / 3);
        // Positions take four floats a vertex, so a fourth component of 1 is added: 3, 1, 1
        // becomes 3, 1, 1, 1.
        for (u32 v = 0; v < b.vertices; ++v)
            b.positions.insert(b.positions.end(), { xyz[3 * v], xyz[3 * v + 1], xyz[3 * v + 2], 1.0f });
        b.colours = colours;
        // The same flags go to the entry and to its block record, so both agree on whether colours
        // are present.
        const u32 flags = colours.empty() ? 0 : kColours;
        return EntryPayload(flags, 0, 1, { BlockRecord(b, flags) });
    }
};

TEST_F(SubModelDrawTest, ARecordedEntryPlaysItsCompactedListThroughTheGxDevice)
{
    const u32 flags = kCompressed | kDisplay;
    BlockSpec b;
    b.vertices = 4;
    // Four vertices but only two distinct positions: the reader keeps (100, 200, 300) as entry 0
    // and (7, 8, 9) as entry 1, and the old indices 0, 1, 2, 3 turn into 0, 1, 0, 1.
    b.positions = { 100, 200, 300, 0, 7, 8, 9, 0, 100, 200, 300, 0, 7, 8, 9, 0 };
    // The rows run backwards so that an index left as it was would show: 3 and 2 do not exist
    // among the two kept positions.
    b.display = DisplayRows({ { 3 }, { 2 }, { 1 }, { 0 } }, kCompactStrip);
    b.indexCount = 4;
    b.displayOffset = 3;
    ESubModelShader s;
    Read(s, EntryPayload(flags, 0, 1, { BlockRecord(b, flags) }));
    ASSERT_EQ(s.GetBlock(0).positionCount, 2u);

    s.BuildDisplayList("entry", false, 0.0f, 0.0f);
    ERenderList* list = s.GetDisplayList();
    ASSERT_NE(list, nullptr);
    gGXDevice->PlayListRequest(list, 0);
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0].fromList);
    ASSERT_EQ(drawn[0].vertices.size(), 4u);
    // Rows 3, 2, 1, 0 name the positions (7, 8, 9), (100, 200, 300), ...: entries 1, 0, 1, 0 of the kept ones.
    const u32 expected[4] = { 1, 0, 1, 0 };
    const f32 x[4] = { 7, 100, 7, 100 };
    for (u32 v = 0; v < 4; ++v) {
        // The next line takes the first attribute write by index, so an empty vertex has to end
        // the case here.
        ASSERT_FALSE(drawn[0].vertices[v].empty());
        const SubGxAttributeWrite& w = drawn[0].vertices[v][0];
        EXPECT_EQ(w.attribute, u32(GX_VA_POS));
        EXPECT_EQ(w.kind, u32(GX_INDEX16));
        EXPECT_EQ(w.index, expected[v]) << v;
        s16 kept;
        // A kept position is four 16-bit values, 8 bytes in all, so index 1 reads x at byte 8 and
        // finds 7. Copying avoids reading an s16 through an untyped pointer.
        std::memcpy(&kept, static_cast<const u8*>(s.GetBlock(0).positions) + 8 * w.index, 2);
        EXPECT_EQ(kept, x[v]) << v;
    }
    EXPECT_TRUE(SubGxFindings().empty()) << Findings();

    // A second recording hands the first list to the renderer for later deletion.
    s.BuildDisplayList("again", false, 0.0f, 0.0f);
    EXPECT_NE(s.GetDisplayList(), nullptr);
}

TEST_F(SubModelDrawTest, BlocksOfFewerThanThreeIndicesDrawNothing)
{
    ESubModelShader s;
    // The block has four vertices, so the zeros below come from the count passed to DrawBlock and
    // not from an empty block.
    Read(s, Floats({ 0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0 }));
    ENgcRenderDevice* device = static_cast<ENgcRenderDevice*>(gRenderer->GetDevice(1));
    EXPECT_EQ(s.DrawBlock(2, device, s.GetBlock(0)), 0);
    EXPECT_EQ(s.DrawBlock(0, device, s.GetBlock(0)), 0);
    // Releasing the device ends the recording and hands over its list, which the case plays and
    // then deletes itself.
    ERenderList* empty = gRenderer->ReleaseDevice(device);
    gGXDevice->PlayListRequest(empty, 0);
    EXPECT_TRUE(SubGxPrimitives().empty());
    gRenderer->DeleteList(empty);

    device = static_cast<ENgcRenderDevice*>(gRenderer->GetDevice(1));
    // DrawBlock returns triangles, and a strip of n indices gives n - 2 of them, here 4 - 2.
    EXPECT_EQ(s.DrawBlock(4, device, s.GetBlock(0)), 2) << "a strip of 4 vertices: 2 triangles";
    ERenderList* strip = gRenderer->ReleaseDevice(device);
    gGXDevice->PlayListRequest(strip, 0);
    EXPECT_EQ(SubGxPrimitives().size(), 1u);
    gRenderer->DeleteList(strip);
}

// A target must match the base in block count and in vertices. MakeMorphDelta then turns the
// accepted target from positions into differences from the base, (3, 1, 1) - (1, 1, 1) = (2, 0,
// 0), which is what AccumulateMorph scales.
TEST_F(SubModelDrawTest, ATargetOfAnotherLayoutIsRefusedAndTheSlotKept)
{
    ESubModelShader base, good, fewer, twoBlocks;
    Read(base, Floats({ 1, 1, 1, 2, 2, 2 }));
    Read(good, Floats({ 3, 1, 1, 2, 2, 2 }));
    Read(fewer, Floats({ 3, 1, 1 }));
    BlockSpec b;
    b.vertices = 1;
    b.positions = { 0, 0, 0, 1 };
    // Two blocks of one vertex hold as many vertices as the base's single block of two, so a check
    // of the total alone would let this target through.
    Read(twoBlocks, EntryPayload(0, 0, 2, { BlockRecord(b, 0), BlockRecord(b, 0) }));
    ASSERT_TRUE(base.SetMorphTarget(&good, 4));
    EXPECT_FALSE(base.SetMorphTarget(&fewer, 4));
    EXPECT_FALSE(base.SetMorphTarget(&twoBlocks, 4));
    // Slots run from 0 to 11, matching the twelve weights below, so 12 is the first index out of
    // range.
    EXPECT_FALSE(base.SetMorphTarget(&good, 12));
    EXPECT_EQ(base.GetMorphTarget(4), &good);

    // One target at weight 0.5 whose delta is (2, 0, 0) over the base (1, 1, 1).
    good.MakeMorphDelta(base);
    f32 weights[12] = {};
    weights[4] = 0.5f;
    // The sums must start from zero: x is then 1 + 0.5 * 2 = 2, while y and z keep the base's 1.
    base.ClearMorph();
    base.AccumulateMorph(weights);
    EXPECT_TRUE(base.ApplyMorph()) << "a list is recorded from the deform blocks";
    EVector3 p;
    ASSERT_TRUE(base.GetDeformPosition(0, 0, p));
    EXPECT_FLOAT_EQ(p.x, 2.0f);
    EXPECT_FLOAT_EQ(p.y, 1.0f);
    EXPECT_FLOAT_EQ(p.z, 1.0f);
    // Block 0 has vertices 0 and 1 and there is no block 1, so both calls ask for the first index
    // past the end.
    EXPECT_FALSE(base.GetDeformPosition(0, 2, p));
    EXPECT_FALSE(base.GetDeformPosition(1, 0, p));
    gGXDevice->PlayListRequest(base.GetDisplayList(), 0);
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 0u) << "two vertices draw nothing";
}

TEST_F(SubModelDrawTest, ColoursBindVerticesToTheLatticeWhoseIdIsTwiceTheColourByte)
{
    // Lattices of 5 points an axis over 0 .. 4; frame 1 moves every point by 1 in x. Ids 12 and 10.
    EMorphLattice lattices[3];
    // The third lattice repeats id 10 but has no cell, so it must add no binding of its own.
    for (u32 i = 0; i < 3; ++i) {
        const u32 n = i == 2 ? 3 : 5;      // the last one has no cell
        // Two frames are written; in frame 1 the point (2, 2, 2) lies at (3, 2, 2).
        const Bytes record = LatticeRecord(i == 0 ? 12 : 10, n, n, n, 2, [](u32 f, u32 x, u32 y, u32 z) {
            return EVector3{ f32(x) + f32(f), f32(y), f32(z) };
        });
        ASSERT_EQ(lattices[i].ReadFromMemory(record.data(), u32(record.size())), record.size());
    }
    ESubModelShader s;
    // Colours are four bytes a vertex and the first one selects the lattice: 5, 0 and 6 here, so
    // vertex 1 stays unbound.
    Read(s, Floats({ 1.5f, 2.0f, 2.5f, 2.0f, 2.0f, 2.0f, 2.5f, 1.5f, 1.5f }, { 5, 1, 1, 1, 0, 1, 1, 1, 6, 0, 0, 0 }));
    s.BindLattices(lattices, 3);
    // Bindings follow the order of the lattices, not of the vertices: the first holds vertex 2 and
    // the second vertex 0, as the tags below show.
    ASSERT_EQ(s.GetBindings().size(), 2u);
    EXPECT_EQ(s.GetBindings()[0].lattice, &lattices[0]) << "colour byte 6: id 12";
    ASSERT_EQ(s.GetBindings()[0].entries.size(), 1u);
    EXPECT_EQ(s.GetBindings()[0].entries[0].tag, 2u);
    EXPECT_EQ(s.GetBindings()[1].lattice, &lattices[1]) << "colour byte 5: id 10; colour 0 binds nothing";
    ASSERT_EQ(s.GetBindings()[1].entries.size(), 1u);
    EXPECT_EQ(s.GetBindings()[1].entries[0].tag, 0u);
    ASSERT_EQ(s.GetDeformBlockCount(), 1u);
    EXPECT_EQ(s.GetDeformBlock(0).colours, nullptr) << "the colours carry ids, not colours";

    // Half of frame 1 moves the bound vertices by 0.5 in x; the unbound one stays.
    lattices[1].SetChannel(0, 0.5f);
    // Update comes after SetChannel so that the new weight reaches the lattice before the entry
    // collects its offsets.
    lattices[1].Update();
    // No channel is set on this lattice, so vertex 2 is bound to it and still has to come out
    // unmoved.
    lattices[0].Update();
    // Clearing has to come before UpdateLattices, whose offsets ApplyMorph then adds to the base
    // positions; vertex 0 goes from x = 1.5 to 1.5 + 0.5 * 1 = 2.
    s.ClearMorph();
    s.UpdateLattices();
    ASSERT_TRUE(s.ApplyMorph());
    const f32 want[3][3] = { { 2.0f, 2.0f, 2.5f }, { 2.0f, 2.0f, 2.0f }, { 2.5f, 1.5f, 1.5f } };
    for (u32 v = 0; v < 3; ++v) {
        EVector3 p;
        ASSERT_TRUE(s.GetDeformPosition(0, v, p));
        EXPECT_NEAR(p.x, want[v][0], 1e-3f) << v;
        EXPECT_NEAR(p.y, want[v][1], 1e-3f) << v;
        EXPECT_NEAR(p.z, want[v][2], 1e-3f) << v;
    }
}

TEST_F(SubModelDrawTest, TheGradientRunsFromTheLowToTheHighFirstComponent)
{
    BlockSpec b;
    b.vertices = 4;
    b.positions = { 4096, 0, 0, 0, 0, 0, 0, 0, 5000, 0, 0, 0, 1024, 0, 0, 0 };
    ESubModelShader s;
    Read(s, EntryPayload(kCompressed, 0, 1, { BlockRecord(b, kCompressed) }));
    ASSERT_EQ(s.GetBlock(0).weights, nullptr);
    // The range is given in the units of the stored 16-bit positions, and asking for the gradient
    // is what creates the weights, which were null after reading.
    s.BuildDisplayList("gradient", true, 0.0f, 4096.0f);
    const u8* w = s.GetBlock(0).weights;
    ASSERT_NE(w, nullptr);
    // The first pair is 255 * (x - low) / (high - low), cut to a whole number, and the second is
    // 255 minus it: 1024 of 4096 gives 63.75, so 63 and 192. The 5000 lies above the range and is
    // held at 255.
    const u8 want[4][4] = { { 255, 255, 0, 0 }, { 0, 0, 255, 255 }, { 255, 255, 0, 0 }, { 63, 63, 192, 192 } };
    for (u32 v = 0; v < 4; ++v)
        EXPECT_EQ(std::memcmp(w + 4 * v, want[v], 4), 0) << v;
}

} // namespace submodeldraw_test
