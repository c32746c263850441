// The palette quantizer: one-colour palettes, the palette limit, the look-ups (exhaustive for small
// palettes), the cache, pruning, reduction and the node pools it refuses.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "counted_node_memory.h"
#include "heap_test_support.h"
#include "material/e_colorquantizer.h"

namespace colorquantizer_test {

// An array type so that colours compare with ==, while data() gives the byte pointer that AddPixel
// and MapColor take.
typedef std::array<u8, 3> Rgb;

using namespace nodememory;

// A node takes 56 bytes and one is set aside: 31744 / 56 is 566 whole nodes, less one.
constexpr u32 kPortraitPool = 31744;      // 565 nodes

// Fixture for the three-component quantizer: Init, AddPixel for the pixels, BuildPalette, then
// MapColor and GetPaletteColor. The main heap is there for the test that falls back to the default
// allocators; the others pass the counting pair, whose counter and failure switch are reset here.
class PaletteQuantizer : public ::testing::Test {
protected:
    void SetUp() override
    {
        heaptest::GiveMainHeap(16u << 20);
        gLiveBlocks = 0;
        gFailAllocation = false;
    }
    static int Init(EColorQuantizer& q, u32 maxColors, u32 yuv, u32 bytes = kPortraitPool)
    {
        return q.Init(maxColors, bytes, &CountedAlloc, &CountedFree, yuv);
    }
    // Starts from {1, 1, 1} so that black for an index past the palette must have been written by
    // the call and is not just the initial value.
    static Rgb Entry(const EColorQuantizer& q, u32 index)
    {
        Rgb out{1, 1, 1};
        q.GetPaletteColor(index, out.data());
        return out;
    }
    // Squared distance, which orders colours as the true distance does. The largest sum, 3 * 255 *
    // 255 = 195075, fits easily.
    static u32 Distance(const Rgb& a, const Rgb& b)
    {
        u32 sum = 0;
        for (int k = 0; k < 3; ++k)
            sum += u32((int(a[k]) - int(b[k])) * (int(a[k]) - int(b[k])));
        return sum;
    }
};

// Each YUV component may come back one lower but not higher, so 200 may read as 199 and not as
// 201. The subtraction is done in int, so a component of 0 gives -1 instead of wrapping.
TEST_F(PaletteQuantizer, OneColourGivesOneEntryAndEveryLookUpAnswersZero)
{
    // Through the YUV space and back each component is truncated; in RGB the entry is the colour itself.
    struct Case {
        u32 yuv;
        Rgb colour;
    } cases[] = {{0, {200, 100, 50}}, {0, {0, 0, 0}}, {1, {200, 100, 50}}, {1, {255, 255, 255}}};
    for (const Case& c : cases) {
        EColorQuantizer q;
        ASSERT_EQ(Init(q, 255, c.yuv), 1);
        for (int i = 0; i < 40; ++i)
            q.AddPixel(c.colour.data());
        q.BuildPalette();
        EXPECT_EQ(q.GetState(), 2u);
        ASSERT_EQ(q.GetPaletteSize(), 1u);
        const Rgb entry = Entry(q, 0);
        for (int k = 0; k < 3; ++k) {
            EXPECT_LE(entry[k], c.colour[k]) << "truncated toward zero";
            EXPECT_GE(int(entry[k]), int(c.colour[k]) - 1);
        }
        if (!c.yuv) {
            EXPECT_EQ(entry, c.colour);
        }
        const Rgb other = {1, 250, 3};
        EXPECT_EQ(q.MapColor(c.colour.data()), 0u);
        EXPECT_EQ(q.MapColor(other.data()), 0u);
    }
}

// Two colours under a clamped limit of 256 make a palette of 2. Index 2 is the first one past it,
// and the others check that the bound is the palette's size and that large values do not wrap.
TEST_F(PaletteQuantizer, ALimitAbove256IsClampedAndIndicesPastThePaletteGiveBlack)
{
    EColorQuantizer q;
    ASSERT_EQ(Init(q, 300, 0), 1);
    EXPECT_EQ(q.GetMaxColors(), 256u);
    const Rgb a = {10, 20, 30}, b = {200, 10, 90};
    q.AddPixel(a.data());
    q.AddPixel(b.data());
    q.BuildPalette();
    ASSERT_EQ(q.GetPaletteSize(), 2u);
    EXPECT_EQ(Entry(q, 2), (Rgb{0, 0, 0}));
    EXPECT_EQ(Entry(q, 255), (Rgb{0, 0, 0}));
    EXPECT_EQ(Entry(q, 0xFFFFFFFFu), (Rgb{0, 0, 0}));
    EXPECT_NE(Entry(q, 0), Entry(q, 1));
}

// Neighbouring colours differ by at least 80 in red or green, so none are merged. The reference
// search uses a strict "<" and so keeps the lower index on a tie; MapColor must break ties in the
// same way.
TEST_F(PaletteQuantizer, SmallPalettesAreSearchedExhaustivelyForTheNearestFirstEntry)
{
    // Sixteen colours well apart, in RGB: every entry is its colour, and any query maps to the nearest
    // entry (the first of equal distances).
    EColorQuantizer q;
    ASSERT_EQ(Init(q, 256, 0), 1);
    std::vector<Rgb> colours;
    for (u32 i = 0; i < 16; ++i)
        colours.push_back(Rgb{u8((i & 3) * 80), u8((i >> 2) * 80), u8(i * 15)});
    for (const Rgb& c : colours)
        for (int n = 0; n < 3; ++n)
            q.AddPixel(c.data());
    q.BuildPalette();
    ASSERT_EQ(q.GetPaletteSize(), 16u);
    // A fixed seed makes a failure repeatable with the same C library.
    std::srand(7);
    for (int n = 0; n < 400; ++n) {
        const Rgb query = {u8(std::rand()), u8(std::rand()), u8(std::rand())};
        u32 best = 0;
        for (u32 i = 1; i < 16; ++i)
            if (Distance(query, Entry(q, i)) < Distance(query, Entry(q, best)))
                best = i;
        ASSERT_EQ(q.MapColor(query.data()), best) << int(query[0]) << "," << int(query[1]) << "," << int(query[2]);
    }
}

// The components are 5, 69, 133 and 197, one in each quarter of the range, which keeps the 64
// colours in separate cubes. Only palette colours are queried: above the small sizes the search
// follows the colour's branch, so another colour need not get its nearest entry.
TEST_F(PaletteQuantizer, LargerPalettesAnswerAnEntryOfTheColoursBranch)
{
    // 64 colours, each alone in its cube: a colour that is in the palette maps to its own entry.
    EColorQuantizer q;
    // 200000 bytes give 3570 nodes against the usual 565, room for 64 separate branches without
    // pruning.
    ASSERT_EQ(Init(q, 256, 0, 200000), 1);
    std::vector<Rgb> colours;
    for (u32 i = 0; i < 64; ++i)
        colours.push_back(Rgb{u8((i & 3) * 64 + 5), u8(((i >> 2) & 3) * 64 + 5), u8((i >> 4) * 64 + 5)});
    for (const Rgb& c : colours)
        q.AddPixel(c.data());
    q.BuildPalette();
    ASSERT_EQ(q.GetPaletteSize(), 64u);
    for (const Rgb& c : colours) {
        const u32 index = q.MapColor(c.data());
        ASSERT_LT(index, 64u);
        EXPECT_EQ(Entry(q, index), c);
        EXPECT_EQ(q.MapColor(c.data()), index) << "the cached answer";
    }
}

// The colours alternate, so after the first pixel each one displaces the other from the slot. If a
// switch overwrote the slot without inserting what it held, one of the two entries would be
// missing or wrong.
TEST_F(PaletteQuantizer, ColoursSharingACacheSlotAreBothCounted)
{
    // Codes 0 and 511 (R 255, G 1) share slot 0; each switch inserts the colour the slot held.
    EColorQuantizer q;
    ASSERT_EQ(Init(q, 256, 0), 1);
    const Rgb a = {0, 0, 0}, b = {255, 1, 0};
    for (int i = 0; i < 5; ++i) {
        q.AddPixel(a.data());
        q.AddPixel(b.data());
    }
    q.BuildPalette();
    ASSERT_EQ(q.GetPaletteSize(), 2u);
    const u32 ia = q.MapColor(a.data()), ib = q.MapColor(b.data());
    EXPECT_NE(ia, ib);
    EXPECT_EQ(Entry(q, ia), a);
    EXPECT_EQ(Entry(q, ib), b);
}

// The cases press on the colour limit, the pool, or both: 13 * 56 bytes give just 12 nodes, and
// 4096 bytes give 72. The shifted terms keep the colours from repeating every 256 steps.
TEST_F(PaletteQuantizer, ManyColoursAreReducedToTheLimitWithinASmallPool)
{
    struct Case {
        u32 limit;
        u32 pool;
    } cases[] = {{255, kPortraitPool}, {16, kPortraitPool}, {255, 13 * 56}, {1, 4096}};
    for (const Case& c : cases) {
        EColorQuantizer q;
        ASSERT_EQ(Init(q, c.limit, 1, c.pool), 1);
        for (u32 i = 0; i < 3000; ++i) {
            const Rgb colour = {u8(i * 7), u8(i * 13 + (i >> 8)), u8(i * 29 + (i >> 5))};
            q.AddPixel(colour.data());
            // Checked after every pixel because pruning has to make room during collection, not at
            // the build. At least one node stays free throughout.
            ASSERT_LT(q.GetNodesInUse(), q.GetNodeCapacity());
        }
        q.BuildPalette();
        EXPECT_GE(q.GetPaletteSize(), 1u);
        EXPECT_LE(q.GetPaletteSize(), c.limit) << c.limit << " " << c.pool;
        if (c.pool < 1000) {
            EXPECT_LT(q.GetMaxDepth(), EColorQuantizer::kMaxDepth) << "a small pool prunes levels";
        }
        const Rgb query = {12, 200, 99};
        EXPECT_LT(q.MapColor(query.data()), q.GetPaletteSize());
    }
}

// The capacity is bytes / 56 rounded down, less one. One byte short of 13 * 56 therefore holds 12
// nodes and counts as 11, which is refused. 70000 * 56 would give 69999 and is clamped to 65535.
TEST_F(PaletteQuantizer, PoolsOfElevenNodesOrFewerAndFailedAllocationsAreRefused)
{
    struct Case {
        u32 bytes;
        int result;
        u32 capacity;
    } cases[] = {
        {12 * 56, 0, 0},             // 11 nodes: the first insertion would fold past the root
        {13 * 56 - 1, 0, 0},
        {13 * 56, 1, 12},
        {kPortraitPool, 1, 565},
        {70000u * 56, 1, 65535},     // 16-bit node indices
    };
    for (const Case& c : cases) {
        EColorQuantizer q;
        EXPECT_EQ(Init(q, 255, 1, c.bytes), c.result) << c.bytes;
        EXPECT_EQ(q.GetNodeCapacity(), c.capacity) << c.bytes;
        EXPECT_EQ(gLiveBlocks, c.result) << "a refused pool is not allocated";
        q.Release();
        EXPECT_EQ(gLiveBlocks, 0);
    }
    // A pool of good size whose allocation fails must leave the object in state 0, as if Init had
    // not been called.
    gFailAllocation = true;
    EColorQuantizer q;
    EXPECT_EQ(Init(q, 255, 1), 0);
    EXPECT_EQ(q.GetState(), 0u);
}

// Calls in the wrong state are ignored or answer 0 instead of failing. The look-up before the
// build must also leave the collected pixel alone, since a is still the single entry afterwards.
TEST_F(PaletteQuantizer, PixelsCountOnlyWhileCollectingAndLookUpsOnlyAfterTheBuild)
{
    EColorQuantizer q;
    const Rgb a = {9, 9, 9}, b = {250, 0, 0};
    q.AddPixel(a.data());
    EXPECT_EQ(q.MapColor(a.data()), 0u) << "no palette yet";
    ASSERT_EQ(Init(q, 4, 0), 1);
    q.AddPixel(a.data());
    EXPECT_EQ(q.MapColor(a.data()), 0u);
    q.BuildPalette();
    q.AddPixel(b.data());             // after the build the cache holds indices: ignored
    EXPECT_EQ(q.GetPaletteSize(), 1u);
    EXPECT_EQ(Entry(q, 0), a);
}

// The two functions are taken as a pair: with no free function the given allocator is ignored too,
// because memory must go back to the allocator it came from.
TEST_F(PaletteQuantizer, TheDefaultAllocatorsServeWhenEitherFunctionIsMissing)
{
    EColorQuantizer q;
    ASSERT_EQ(q.Init(255, kPortraitPool, &CountedAlloc, nullptr, 1), 1);
    EXPECT_EQ(gLiveBlocks, 0) << "the VMHeap pair, not the one function given";
    const Rgb a = {40, 80, 120};
    q.AddPixel(a.data());
    q.BuildPalette();
    EXPECT_EQ(q.GetPaletteSize(), 1u);
    // Release drops the palette with the nodes, so another Init is needed before the object
    // collects pixels again.
    q.Release();
    EXPECT_EQ(q.GetState(), 0u);
    EXPECT_EQ(q.GetPaletteSize(), 0u);
}

} // namespace colorquantizer_test
