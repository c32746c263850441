// The colour quantizer: palettes from the colour tree, the cache in front of it, alpha's weight, the two
// nearest-entry searches and the node memory it refuses.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "counted_node_memory.h"
#include "material/e_colorquantizer4.h"

namespace colorquantizer4_test {

// Red, green, blue, alpha in the order AddColour takes them. An array type lets whole colours be
// compared with ==.
typedef std::array<u8, 4> Rgba;

using namespace nodememory;

constexpr u32 kRoomyBytes = 256 * 512;   // the conversion's node memory for a 256-texel-wide texture

// Fixture around the quantizer's order of calls: Init gives state 1, AddColour collects pixels,
// Build gives state 2, and then MapColour and GetPaletteColour answer. Node memory comes from the
// counting allocators, whose global counter and failure switch are reset here so that one test
// cannot affect the next.
class Quantizer : public ::testing::Test {
protected:
    void SetUp() override
    {
        gLiveBlocks = 0;
        gFailAllocation = false;
    }
    int Init(EColorQuantizer4& q, u32 maxColours, s32 yuv, u32 bytes = kRoomyBytes)
    {
        return q.Init(maxColours, bytes, &CountedAlloc, &CountedFree, yuv);
    }
    // Repetition is the colour's weight: a merged entry is the mean of its pixels, not of its
    // distinct colours.
    static void Add(EColorQuantizer4& q, const Rgba& c, int times = 1)
    {
        for (int i = 0; i < times; ++i)
            q.AddColour(c[0], c[1], c[2], c[3]);
    }
    static u32 Map(EColorQuantizer4& q, const Rgba& c) { return q.MapColour(c[0], c[1], c[2], c[3]); }
    static Rgba Entry(const EColorQuantizer4& q, u32 index)
    {
        Rgba out{};
        q.GetPaletteColour(index, out.data());
        return out;
    }
};

// The tolerance is 0, so the entry must match exactly even after the trip through the YUV space
// and after alpha has been scaled down and up again.
TEST_F(Quantizer, OneColourGivesOneEntryEqualToItAndEveryPixelMapsToIndexZero)
{
    struct Case {
        s32  yuv;
        Rgba colour;
    } cases[] = {
        {0, {200, 100, 50, 255}},
        {0, {0, 0, 0, 0}},
        {1, {200, 100, 50, 255}},
        {1, {16, 32, 240, 128}},
    };
    for (const Case& c : cases) {
        EColorQuantizer4 q;
        ASSERT_EQ(Init(q, 255, c.yuv), 1);
        EXPECT_EQ(q.GetState(), 1);
        Add(q, c.colour, 100);
        q.Build();
        EXPECT_EQ(q.GetState(), 2);
        ASSERT_EQ(q.GetColourCount(), 1u) << "yuv " << c.yuv;
        Rgba back = Entry(q, 0);
        for (int k = 0; k < 4; ++k)
            EXPECT_NEAR(back[k], c.colour[k], 0) << "component " << k << ", yuv " << c.yuv;
        EXPECT_EQ(Map(q, c.colour), 0u);
        EXPECT_EQ(Map(q, {1, 2, 3, 4}), 0u) << "the only entry is the nearest";
    }
}

// The query differs from the opaque entry in alpha alone and from the other in red alone, so the
// two distances compare directly: 63.75 against 70 picks the opaque entry, against 60 the
// transparent one.
TEST_F(Quantizer, AlphaCountsAQuarterOfAColourComponent)
{
    // An opaque and a transparent pixel of one colour lie 255 / 4 = 63.75 apart, so a transparent pixel
    // goes to the opaque entry rather than to a transparent one 70 away in red, but not one 60 away.
    struct Case {
        u8   otherRed;
        bool opaqueIsNearest;
    } cases[] = {{170, true}, {160, false}};
    for (const Case& c : cases) {
        EColorQuantizer4 q;
        ASSERT_EQ(Init(q, 255, 0), 1);
        const Rgba opaque{100, 100, 100, 255};
        const Rgba transparent{c.otherRed, 100, 100, 0};
        Add(q, opaque, 10);
        Add(q, transparent, 10);
        q.Build();
        ASSERT_EQ(q.GetColourCount(), 2u);
        u32 opaqueIndex = Map(q, opaque);
        u32 transparentIndex = Map(q, transparent);
        ASSERT_NE(opaqueIndex, transparentIndex);
        EXPECT_EQ(Entry(q, opaqueIndex), opaque) << "alpha goes in at a quarter and comes back times four";
        EXPECT_EQ(Entry(q, transparentIndex), transparent);
        EXPECT_EQ(Map(q, {100, 100, 100, 0}), c.opaqueIsNearest ? opaqueIndex : transparentIndex)
            << "other red " << int(c.otherRed);
    }
}

// With 13 fillers there are 16 entries and the search finds 127, one step away. With 14 there are
// 17, and the answer is 160, 32 steps away but nearer than 200 within the cell. Code that needs
// the true nearest colour cannot rely on MapColour for larger palettes.
TEST_F(Quantizer, UpTo16EntriesTheSearchIsExhaustiveFromThe17thOnlyTheDescentsCell)
{
    // 128 falls just above the first split in red: its descent ends in the cell of 160 and 200, and
    // misses 127, the true nearest, which lies below the split.
    const Rgba query{128, 0, 0, 0};
    const Rgba nearest{127, 0, 0, 0};
    const Rgba inCell{160, 0, 0, 0};
    for (int fillers : {13, 14}) {
        EColorQuantizer4 q;
        ASSERT_EQ(Init(q, 255, 0), 1);
        Add(q, nearest);
        Add(q, inCell);
        Add(q, {200, 0, 0, 0});
        // The fillers differ from the query by 200 in green, so they raise the entry count without
        // ever being the nearest.
        for (int i = 0; i < fillers; ++i)
            Add(q, {0, 200, u8(10 * i), 0});
        q.Build();
        ASSERT_EQ(q.GetColourCount(), u32(3 + fillers));
        const Rgba& expected = q.GetColourCount() <= 16 ? nearest : inCell;
        EXPECT_EQ(Entry(q, Map(q, query)), expected) << q.GetColourCount() << " entries";
        EXPECT_EQ(Entry(q, Map(q, query)), expected) << "answered again from the cache";
    }
}

TEST_F(Quantizer, ASlotCollisionInsertsTheOlderColourWithItsCountSoFar)
{
    // 0 and 255 + (1 << 8) = 511 share cache slot 0.
    const Rgba a{0, 0, 0, 0};
    const Rgba b{255, 1, 0, 0};
    EColorQuantizer4 q;
    // A maximum of 1 forces everything into one entry, whose mean then shows the weights.
    ASSERT_EQ(Init(q, 1, 0), 1);
    Add(q, a, 3);
    EXPECT_EQ(q.GetNodeCount(), 1u) << "repeated pixels stay in the cache";
    Add(q, b);
    EXPECT_EQ(q.GetNodeCount(), 1u + EColorQuantizer4::kMaxDepth) << "the older colour went down to depth 10";
    // The third switch pushes b into the tree and leaves the last pixel of a in the cache, from
    // where Build has to fetch it.
    Add(q, a);
    EXPECT_GT(q.GetNodeCount(), 1u + EColorQuantizer4::kMaxDepth) << "and now the other one";
    q.Build();
    ASSERT_EQ(q.GetColourCount(), 1u);
    // One entry for four pixels of a and one of b: their weighted mean, so no count was lost.
    EXPECT_EQ(Entry(q, 0), (Rgba{51, 0, 0, 0}));
}

// The bytes wrap at 256, which scatters the colours, and the weights run from 1 to 5. Merging may
// remove several entries at a time, so the count can land below 255, and the test accepts a range.
TEST_F(Quantizer, MoreColoursThanAskedForAreMergedIntoAtMostTheMaximum)
{
    EColorQuantizer4 q;
    ASSERT_EQ(Init(q, 255, 1), 1);
    std::vector<Rgba> colours;
    for (int i = 0; i < 600; ++i)
        colours.push_back({u8(i * 37), u8(i * 11), u8(i / 3), u8(255 - i % 2)});
    for (size_t i = 0; i < colours.size(); ++i)
        Add(q, colours[i], 1 + int(i % 5));
    q.Build();
    EXPECT_LE(q.GetColourCount(), 255u);
    EXPECT_GT(q.GetColourCount(), 128u) << "passes stop once the count fits, not when a handful is left";
    for (const Rgba& c : colours)
        ASSERT_LT(Map(q, c), q.GetColourCount());
}

// Capacity is one node less than the bytes hold at 72 each: 12 * 72 gives 11 and is refused, 13 *
// 72 gives 12. An insertion can need the root and ten more nodes, 11 in all, and the node count
// must stay below the capacity.
TEST_F(Quantizer, NodeMemoryForElevenNodesOrLessIsRefused)
{
    struct Case {
        u32 bytes;
        int result;
    } cases[] = {
        {0, 0}, {71, 0}, {12 * 72, 0},        // capacities below 1 and 11: the folding would never end
        {13 * 72, 1},                           // capacity 12: the root and a path of ten
    };
    for (const Case& c : cases) {
        EColorQuantizer4 q;
        EXPECT_EQ(Init(q, 255, 0, c.bytes), c.result) << c.bytes << " bytes";
        // The result doubles as the expected block count. It also relies on the destructor having
        // returned the block of the case before.
        EXPECT_EQ(gLiveBlocks, c.result) << "memory is taken only when it is enough";
    }
}

// In the smallest pool accepted, a single full-depth path uses up the nodes, so further colours
// fit only after the deepest level is folded away. The lowered depth shows that this happened.
TEST_F(Quantizer, ShortNodeMemoryFoldsLevelsAndStillBuildsAPalette)
{
    EColorQuantizer4 q;
    ASSERT_EQ(Init(q, 255, 0, 13 * 72), 1);
    EXPECT_EQ(q.GetNodeCapacity(), 12u);
    for (int i = 0; i < 2000; ++i)
        q.AddColour(u8(i * 7), u8(i * 13), u8(i), 255);
    q.Build();
    EXPECT_LT(q.GetDepth(), EColorQuantizer4::kMaxDepth);
    EXPECT_LE(q.GetNodeCount(), q.GetNodeCapacity() - 1);
    EXPECT_GE(q.GetColourCount(), 1u);
    EXPECT_LT(Map(q, {1, 2, 3, 255}), q.GetColourCount());
}

// A maximum of 0 cannot be met, and reduction stops at the root instead of running on. Equal
// weights give the plain mean: (10 + 200) / 2 = 105 in red.
TEST_F(Quantizer, AskingForNoColoursEndsWithTheRootsOneEntry)
{
    EColorQuantizer4 q;
    ASSERT_EQ(Init(q, 0, 0), 1);
    Add(q, {10, 20, 30, 40}, 5);
    Add(q, {200, 20, 30, 40}, 5);
    q.Build();
    ASSERT_EQ(q.GetColourCount(), 1u);
    EXPECT_EQ(Entry(q, 0), (Rgba{105, 20, 30, 40}));
}

// The inner scope ends before the last count so that the destructor has run. Release may be
// repeated, and Init after Release takes a new block.
TEST_F(Quantizer, NodeMemoryGoesBackOnReleaseReinitAndDestruction)
{
    {
        EColorQuantizer4 q;
        ASSERT_EQ(Init(q, 255, 0), 1);
        ASSERT_EQ(Init(q, 255, 0), 1);
        EXPECT_EQ(gLiveBlocks, 1) << "a second Init gives the first block back";
        q.Release();
        EXPECT_EQ(gLiveBlocks, 0);
        q.Release();
        EXPECT_EQ(gLiveBlocks, 0);
        ASSERT_EQ(Init(q, 255, 0), 1);
    }
    EXPECT_EQ(gLiveBlocks, 0) << "the destructor releases";

    // With the allocator failing, Init must report 0 rather than go on without nodes. SetUp clears
    // the switch for the next test.
    gFailAllocation = true;
    EColorQuantizer4 q;
    EXPECT_EQ(Init(q, 255, 0), 0);
}

} // namespace colorquantizer4_test
