// The GX vertex path: checked vertex writes, display-list calls and their parser, the display-list builder.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "sdk_gd.h"
#include "sdk_gxregs.h"
#include "sdk_gxvertex.h"
#include "sdk_test.h"

namespace gxvertex_test {

// Fixture for the vertex tests. Start is separate from SetUp because the table test and the
// keeping test call it again in the middle of a test to get back to the same known state.
class GxVertex : public ::testing::Test {
protected:
    void SetUp() override { Start(); }

    // A fresh processor whose current matrix is loaded, with 16-bit positions in format 6.
    void Start()
    {
        SubResetGx();
        ASSERT_NE(GXInit(fifo.data(), u32(fifo.size())), nullptr);
        GXMtx34 identity = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};
        GXLoadPosMtxImm(identity, GX_PNMTX0);
        // The format is 16-bit with no fraction bits, so a float position written in format 6 is a
        // mismatch. The case for vtx-format depends on this line.
        GXSetVtxAttrFmt(GX_VTXFMT6, GX_VA_POS, GX_POS_XYZ, GX_S16, 0);
        SubGxClearFindings();
    }
    void TearDown() override { SubResetGx(); }

    // Returns the codes found since the last call and empties the list, so each expectation covers
    // only the calls made after the previous one. It draws nothing itself and leaves the kept
    // primitives alone.
    static std::vector<std::string> Codes()
    {
        std::vector<std::string> codes;
        for (const SubGxFinding& f : SubGxFindings())
            codes.push_back(f.code);
        SubGxClearFindings();
        return codes;
    }

    // A 32-byte aligned display list holding `bytes`, zero padded.
    struct alignas(32) List {
        u8 bytes[96] = {};
    };
    // The bytes are copied without a bounds check, so an initializer may hold at most the 96 bytes
    // of a List. What it leaves unset stays zero, which the parser takes as padding.
    static List MakeList(std::initializer_list<u8> bytes)
    {
        List l;
        u32 i = 0;
        for (u8 b : bytes)
            l.bytes[i++] = b;
        return l;
    }

    std::vector<u8> fifo = std::vector<u8>(64 * 1024);
    // At the stride of 16 bytes used below, these 16 floats make four elements, so a declared
    // count of up to 4 stays inside the storage.
    f32             positions[16] = {};
    u8              colours[16] = {};
};

using Codes_ = std::vector<std::string>;

TEST_F(GxVertex, WritesThatFollowTheDescriptorsInOrderDrawAPrimitive)
{
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX8);
    // The last two arguments are the stride in bytes and the number of elements. The count is what
    // an index is checked against: 4 allows 0 to 3.
    GXSetArray(GX_VA_CLR0, colours, 4, 4);
    GXBegin(GX_TRIANGLES, GX_VTXFMT2, 3);
    for (u8 i = 0; i < 3; ++i) {
        // Each vertex must write its attributes in descriptor order, position before colour. The
        // third vertex gets x = 2 and colour index 2, which the checks below read back.
        GXPosition3f32(f32(i), 2, 3);
        GXColor1x8(i);
    }
    GXEnd();
    EXPECT_EQ(Codes(), Codes_{});
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_EQ(drawn[0].type, u32(GX_TRIANGLES));
    ASSERT_EQ(drawn[0].vertices.size(), 3u);
    // The first subscript is the vertex and the second the attribute within it, in the order
    // written.
    EXPECT_EQ(drawn[0].vertices[2][0].attribute, GX_VA_POS);
    EXPECT_FLOAT_EQ(drawn[0].vertices[2][0].values[0], 2.0f);
    EXPECT_EQ(drawn[0].vertices[2][1].kind, GX_INDEX8);
    EXPECT_EQ(drawn[0].vertices[2][1].index, 2u);
}

// Each case breaks one rule of the vertex path and names the finding it gives.
TEST_F(GxVertex, EachBrokenRuleGivesItsFinding)
{
    struct Case {
        const char*           name;
        std::function<void()> run;
        Codes_                codes;
    };
    // The expected codes are compared as a whole list, so a case must give its one finding and no
    // follow-up. In the colour-first case, for example, the misplaced colour must not also upset
    // the vertex count.
    const Case cases[] = {
        {"write outside a primitive", [] { GXPosition3f32(0, 0, 0); }, {"vtx-outside"}},
        {"end without begin", [] { GXEnd(); }, {"vtx-outside"}},
        {"begin inside a primitive",
         [] {
             GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
             GXBegin(GX_POINTS, GX_VTXFMT2, 1);
             GXPosition3f32(0, 0, 0);
             GXBegin(GX_POINTS, GX_VTXFMT2, 1);
             GXPosition3f32(0, 0, 0);
             GXEnd();
         },
         {"vtx-outside"}},
        {"fewer vertices than declared",
         [] {
             GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
             GXBegin(GX_QUADS, GX_VTXFMT2, 4);
             GXPosition3f32(0, 0, 0);
             // A shortfall can only be known here: one of the four declared vertices has been
             // written when the primitive ends.
             GXEnd();
         },
         {"vtx-count"}},
        {"more vertices than declared",
         [] {
             GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
             GXBegin(GX_POINTS, GX_VTXFMT2, 1);
             GXPosition3f32(0, 0, 0);
             GXPosition3f32(0, 0, 0);
             GXEnd();
         },
         {"vtx-count"}},
        {"colour before position",
         [] {
             GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
             GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
             GXBegin(GX_POINTS, GX_VTXFMT2, 1);
             GXColor4u8(0, 0, 0, 0);
             GXPosition3f32(0, 0, 0);
             GXColor4u8(0, 0, 0, 0);
             GXEnd();
         },
         {"vtx-order"}},
        {"an attribute not described",
         [] {
             GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
             GXBegin(GX_POINTS, GX_VTXFMT2, 1);
             GXPosition3f32(0, 0, 0);
             GXNormal3s8(0, 0, 1);
             GXEnd();
         },
         {"vtx-order"}},
        {"float position in a 16-bit format",
         [] {
             GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
             // Format 6 is the one that Start sets to 16-bit positions; the other cases use format
             // 2, where float positions are accepted.
             GXBegin(GX_POINTS, GX_VTXFMT6, 1);
             GXPosition3f32(0, 0, 0);
             GXEnd();
         },
         {"vtx-format"}},
        {"16-bit index where 8-bit is described",
         [] {
             // The array is static because the processor keeps its address after this lambda
             // returns, until the next reset.
             static const f32 array[4] = {};
             GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
             GXSetArray(GX_VA_POS, array, 16, 1);
             GXBegin(GX_POINTS, GX_VTXFMT2, 1);
             GXPosition1x16(0);
             GXEnd();
         },
         {"vtx-index-width"}},
        {"direct data where an index is described",
         [] {
             static const f32 array[4] = {};
             GXSetVtxDesc(GX_VA_POS, GX_INDEX16);
             GXSetArray(GX_VA_POS, array, 16, 1);
             GXBegin(GX_POINTS, GX_VTXFMT2, 1);
             GXPosition3f32(0, 0, 0);
             GXEnd();
         },
         {"vtx-index-width"}},
        {"index beyond the array",
         [] {
             static const f32 array[8] = {};
             GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
             GXSetArray(GX_VA_POS, array, 16, 2);
             GXBegin(GX_POINTS, GX_VTXFMT2, 1);
             // Two elements are declared, so 0 and 1 are in range and 2 is the first index beyond
             // the array.
             GXPosition1x8(2);
             GXEnd();
         },
         {"vtx-index-range"}},
        {"indexed attribute without an array",
         [] {
             GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
             GXBegin(GX_POINTS, GX_VTXFMT2, 1);
             GXPosition1x8(0);
             GXEnd();
         },
         {"array-missing"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this reset the arrays and descriptors of one case would carry over to the next.
        // The array-missing case needs it most, since the case before it sets a position array.
        Start();
        c.run();
        EXPECT_EQ(Codes(), c.codes);
    }
}

TEST_F(GxVertex, StrictModeStopsAtTheFirstBrokenRule)
{
    SubGxSetStrict(true);
    EXPECT_DEATH(GXEnd(), "vtx-outside");
    // TearDown of this fixture only resets the processor, so strict mode is switched off here
    // before another test runs.
    SubGxSetStrict(false);
}

// The display-list parser reads what the descriptors say a vertex holds and refuses any list that would
// make the processor read past its bytes or its arrays.
TEST_F(GxVertex, TheDisplayListParserRefusesEveryMalformedList)
{
    // Descriptors and element counts are passed in directly, so the parser is tested without the
    // processor's state. Zero entries mean the attribute is absent. A vertex here is three bytes:
    // one for the position index, then two for the colour index, high byte first.
    u32 desc[GX_VA_COUNT] = {};
    desc[GX_VA_POS] = GX_INDEX8;
    desc[GX_VA_CLR0] = GX_INDEX16;
    u32 elements[GX_VA_COUNT] = {};
    elements[GX_VA_POS] = 3;
    // Colour indices 0 to 299 are in range: 0x012B is 299, the last good one, and 0x012C is 300,
    // the first bad one.
    elements[GX_VA_CLR0] = 300;
    struct Case {
        const char* name;
        List        list;
        u32         bytes;
        const char* error;
    };
    // A command byte holds the primitive type in its upper five bits and the vertex format in its
    // lower three, so 0x98 | 7 is a triangle strip in format 7. A 16-bit count follows. Twenty
    // vertices would need 3 + 20 * 3 = 63 bytes, more than 32. Vertices are checked in order, so a
    // bad index ahead of the point where the bytes run out is the error reported.
    const Case cases[] = {
        {"two vertices", MakeList({0x98 | 7, 0, 2, 0, 0, 1, 2, 1, 0x2B}), 32, ""},
        {"padding only", MakeList({}), 64, ""},
        {"size not a multiple of 32", MakeList({0x98, 0, 1, 0, 0, 0}), 40, "dl-align"},
        {"not a primitive", MakeList({0x61, 0, 0}), 32, "dl-command"},
        {"count beyond the bytes", MakeList({0x98, 0, 20}), 32, "dl-truncated"},
        {"count cut off", [] { List l; l.bytes[31] = 0x98; return l; }(), 32, "dl-truncated"},
        {"position index beyond the array", MakeList({0x98, 0, 1, 3, 0, 0}), 32, "vtx-index-range"},
        {"colour index beyond the array", MakeList({0x98, 0, 1, 0, 0x01, 0x2C}), 32, "vtx-index-range"},
        {"the last vertex's index beyond the array", MakeList({0x98, 0, 2, 2, 0x01, 0x2B, 3, 0, 0}), 32,
         "vtx-index-range"},
        {"the second primitive's index beyond the array",
         MakeList({0x98, 0, 1, 2, 0x01, 0x2B, 0x98, 0, 1, 0, 0x01, 0x2C}), 32, "vtx-index-range"},
        {"an index beyond the array before the count runs short", MakeList({0x98, 0, 20, 3, 0, 0}), 32,
         "vtx-index-range"},
        {"the count runs short after indices inside", MakeList({0x98, 0, 20, 2, 0x01, 0x2B}), 32, "dl-truncated"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Checking alone finds what reading finds.
        EXPECT_EQ(SubGxParseDisplayList(c.list.bytes, c.bytes, desc, elements, nullptr), c.error);
        std::vector<SubGxPrimitive> out;
        EXPECT_EQ(SubGxParseDisplayList(c.list.bytes, c.bytes, desc, elements, &out), c.error);
        // An accepted list of padding alone starts with a zero byte and gives no primitive. It
        // goes to the other branch with the refused lists, whose output must be empty even when
        // their first primitive was well formed.
        if (std::string(c.error).empty() && c.list.bytes[0]) {
            ASSERT_EQ(out.size(), 1u);
            EXPECT_EQ(out[0].type, u32(GX_TRIANGLESTRIP));
            EXPECT_EQ(out[0].format, 7u);
            ASSERT_EQ(out[0].vertices.size(), 2u);
            EXPECT_EQ(out[0].vertices[1][0].index, 2u);
            EXPECT_EQ(out[0].vertices[1][1].index, 0x12Bu);
        } else {
            EXPECT_TRUE(out.empty());
        }
    }
    // A list at an address off the 32-byte grid, and one whose descriptors send data directly.
    List list = MakeList({0x98, 0, 1, 0, 0, 0});
    // List is aligned to 32 bytes, so one byte further on is sure to be off the grid. The size is
    // still a multiple of 32, which leaves the address as the only fault.
    EXPECT_EQ(SubGxParseDisplayList(list.bytes + 1, 32, desc, elements, nullptr), "dl-align");
    // This descriptor stays set, so the check for direct data has to come last. The list itself
    // parses under the indexed descriptors above.
    desc[GX_VA_NRM] = GX_DIRECT;
    EXPECT_EQ(SubGxParseDisplayList(list.bytes, 32, desc, elements, nullptr), "dl-direct");
}

TEST_F(GxVertex, ACalledListDrawsOnlyWhenItsArraysAreSetAndHoldItsIndices)
{
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    // Type 0x90 is triangles in format 0, with three vertices that are one index byte each: 0, 1
    // and 2. The same bytes are called four times, and only the array settings change between the
    // calls.
    List list = MakeList({0x90, 0, 3, 0, 1, 2});
    GXCallDisplayList(list.bytes, 32);
    EXPECT_EQ(Codes(), Codes_{"array-missing"});
    GXSetArray(GX_VA_POS, positions, 16);   // extent unknown: the list is refused as well
    GXCallDisplayList(list.bytes, 32);
    EXPECT_EQ(Codes(), Codes_{"array-missing"});
    // With two elements the third vertex's index 2 is out of range; the count of 3 further down is
    // the smallest that accepts the list.
    GXSetArray(GX_VA_POS, positions, 16, 2);
    GXCallDisplayList(list.bytes, 32);
    EXPECT_EQ(Codes(), Codes_{"vtx-index-range"});
    // Checked before the good call, so it shows that the three refused calls drew nothing.
    EXPECT_TRUE(SubGxPrimitives().empty());
    GXSetArray(GX_VA_POS, positions, 16, 3);
    GXCallDisplayList(list.bytes, 32);
    EXPECT_EQ(Codes(), Codes_{});
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    ASSERT_EQ(drawn.size(), 1u);
    EXPECT_TRUE(drawn[0].fromList);
    EXPECT_EQ(drawn[0].vertices.size(), 3u);
}

// Lists called one after another each give their own primitives, whatever the one before held: more or fewer
// primitives, longer or shorter vertices, a refused list between them.
TEST_F(GxVertex, SuccessiveCalledListsKeepExactlyTheirOwnPrimitives)
{
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetVtxDesc(GX_VA_CLR0, GX_INDEX16);
    GXSetArray(GX_VA_POS, positions, 16, 4);
    GXSetArray(GX_VA_CLR0, colours, 4, 300);
    // Three triangle vertices hold the pairs (0, 1), (1, 2) and (2, 3). Then 0x98 | 1 starts a
    // strip in format 1 with the single vertex (3, 0x12B). That is 18 bytes, and the rest of the
    // 32 is padding.
    const List two = MakeList({0x90, 0, 3, 0, 0, 1, 1, 0, 2, 2, 0, 3, 0x98 | 1, 0, 1, 3, 0x01, 0x2B});
    // Position index 9 is beyond the four declared elements, so this list must add a finding and
    // no primitive.
    const List broken = MakeList({0x90, 0, 1, 9, 0, 0});
    GXCallDisplayList(two.bytes, 32);
    GXCallDisplayList(broken.bytes, 32);
    // The descriptors are read when a list is called, so this must come after the two lists with
    // colours. From here a vertex is one byte, and the next list holds just the positions 3 and 2.
    GXSetVtxDesc(GX_VA_CLR0, GX_NONE);
    const List one = MakeList({0x80 | 2, 0, 2, 3, 2});
    GXCallDisplayList(one.bytes, 32);
    EXPECT_EQ(Codes(), Codes_{"vtx-index-range"});
    const std::vector<SubGxPrimitive> drawn = SubGxPrimitives();
    // Two primitives come from the first list, none from the refused one and one from the last.
    ASSERT_EQ(drawn.size(), 3u);
    EXPECT_EQ(drawn[0].type, u32(GX_TRIANGLES));
    ASSERT_EQ(drawn[0].vertices.size(), 3u);
    EXPECT_EQ(drawn[0].vertices[2][0].index, 2u);
    EXPECT_EQ(drawn[0].vertices[2][1].index, 3u);
    EXPECT_EQ(drawn[1].type, u32(GX_TRIANGLESTRIP));
    EXPECT_EQ(drawn[1].format, 1u);
    ASSERT_EQ(drawn[1].vertices.size(), 1u);
    EXPECT_EQ(drawn[1].vertices[0][1].index, 0x12Bu);
    EXPECT_EQ(drawn[2].type, u32(GX_QUADS));
    EXPECT_EQ(drawn[2].format, 2u);
    ASSERT_EQ(drawn[2].vertices.size(), 2u);
    ASSERT_EQ(drawn[2].vertices[0].size(), 1u) << "the position alone";
    EXPECT_EQ(drawn[2].vertices[0][0].index, 3u);
    EXPECT_EQ(drawn[2].vertices[1][0].index, 2u);
}

// ---- The display-list builder ---------------------------------------------------------------------------

// A host program keeps no drawn primitives: draws are still checked, GXInit and a reset of the processor do
// not turn keeping on again, and turning it off drops what was kept.
TEST_F(GxVertex, WithKeepingOffDrawsAreCheckedButNotKept)
{
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetArray(GX_VA_POS, positions, 16, 3);
    List list = MakeList({0x90, 0, 3, 0, 1, 2});
    GXCallDisplayList(list.bytes, 32);
    ASSERT_EQ(SubGxPrimitives().size(), 1u);

    SubGxKeepPrimitives(false);
    EXPECT_TRUE(SubGxPrimitives().empty()) << "what was kept is dropped";
    Start();   // GXInit, after a reset of the processor
    // Start cleared the descriptors and arrays, so they are set again; otherwise the called list
    // would give array-missing.
    GXSetVtxDesc(GX_VA_POS, GX_INDEX8);
    GXSetArray(GX_VA_POS, positions, 16, 3);
    GXCallDisplayList(list.bytes, 32);
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXBegin(GX_TRIANGLES, GX_VTXFMT0, 3);
    GXPosition3f32(0, 0, 0);
    GXEnd();   // two vertices short: still found
    // The single code comes from the short triangle. The called list was well formed and adds
    // nothing.
    EXPECT_EQ(Codes(), Codes_{"vtx-count"});
    EXPECT_TRUE(SubGxPrimitives().empty());

    // The setting outlives a reset, so it must be switched back on here or later tests would find
    // no primitives. The point drawn next shows that keeping works again.
    SubGxKeepPrimitives(true);
    GXBegin(GX_POINTS, GX_VTXFMT0, 1);
    GXPosition3f32(0, 0, 0);
    GXEnd();
    EXPECT_EQ(SubGxPrimitives().size(), 1u);
}

// The builder works on a current list and a callback that are global. TearDown clears both, since
// the list objects are locals of the test body and are already gone by then.
class GdBuilder : public ::testing::Test {
protected:
    void TearDown() override
    {
        GDSetCurrent(nullptr);
        GDSetOverflowCallback(nullptr);
    }
    // The overflow callback is a lambda without captures, so it reaches the spare list and the
    // counter through these statics. A test sets both before it installs the callback.
    static inline GDLObj* sSpare = nullptr;
    static inline u32     sOverflows = 0;
    alignas(32) u8 block[64] = {};
};

TEST_F(GdBuilder, WritesAreBigEndianAndPaddedWithZerosTo32Bytes)
{
    // The filler differs from zero, so the zeros found later must have been written by the
    // padding, and bytes beyond it can be seen to be untouched.
    std::memset(block, 0xEE, sizeof block);
    GDLObj dl;
    GDInitGDLObj(&dl, block, sizeof block);
    GDSetCurrent(&dl);
    GDWrite_u8(0x98);
    GDWrite_u16(0x0102);
    GDWrite_u32(0x0A0B0C0D);
    // One, two and four bytes make 7, so the padding has to add 25 to reach 32.
    EXPECT_EQ(GDGetCurrOffset(), 7u);
    GDPadCurr32();
    EXPECT_EQ(GDGetCurrOffset(), 32u);
    const u8 expected[7] = {0x98, 0x01, 0x02, 0x0A, 0x0B, 0x0C, 0x0D};
    EXPECT_EQ(std::memcmp(block, expected, 7), 0);
    for (u32 i = 7; i < 32; ++i)
        EXPECT_EQ(block[i], 0) << i;
    EXPECT_EQ(block[32], 0xEE);   // nothing past the padding
    EXPECT_FALSE(GDOverflowed());
}

TEST_F(GdBuilder, TheOverflowCallbackRunsBeforeAWritePastTheEndAndMayMoveOn)
{
    GDLObj first, second;
    // Only four bytes of the block belong to the first list. The second starts 32 bytes in, so a
    // value that spilled over the end of the first would show in block[3] or just after it.
    GDInitGDLObj(&first, block, 4);
    GDInitGDLObj(&second, block + 32, 32);
    sSpare = &second;
    sOverflows = 0;
    GDSetOverflowCallback([] {
        ++sOverflows;
        GDSetCurrent(sSpare);
    });
    GDSetCurrent(&first);
    GDWrite_u16(0x1122);
    GDWrite_u8(0x33);
    EXPECT_EQ(sOverflows, 0u);
    GDWrite_u16(0x4455);   // one byte left: the whole value goes to the next block
    EXPECT_EQ(sOverflows, 1u);
    // The byte left in the first list keeps its initial zero: the value was not split across the
    // two lists.
    EXPECT_EQ(block[3], 0);
    EXPECT_EQ(block[32], 0x44);
    EXPECT_EQ(block[33], 0x55);
}

TEST_F(GdBuilder, AWriteWithNoRoomAfterTheCallbackIsDropped)
{
    GDLObj dl;
    GDInitGDLObj(&dl, block, 2);
    GDSetCurrent(&dl);
    // No callback is installed, so nothing makes room for four bytes in a list of two. The value
    // is dropped whole: the offset stays 0 and neither byte is written.
    GDWrite_u32(0xFFFFFFFF);
    EXPECT_TRUE(GDOverflowed());
    EXPECT_EQ(GDGetCurrOffset(), 0u);
    EXPECT_EQ(block[0], 0);
    EXPECT_EQ(block[1], 0);
}

TEST_F(GdBuilder, ABuiltListParsesBackThroughTheDisplayListParser)
{
    GDLObj dl;
    GDInitGDLObj(&dl, block, sizeof block);
    GDSetCurrent(&dl);
    // Quads are 0x80, so with format 6 the command byte is 0x86. Command, count and four vertices
    // of three bytes take 15 bytes before padding.
    GDWrite_u8(u8(u32(GX_QUADS) | GX_VTXFMT6));
    GDWrite_u16(4);
    for (u16 i = 0; i < 4; ++i) {
        GDWrite_u16(u16(300 + i));   // position, 16-bit
        GDWrite_u8(u8(3 - i));       // colour, 8-bit
    }
    GDPadCurr32();
    u32 desc[GX_VA_COUNT] = {};
    desc[GX_VA_POS] = GX_INDEX16;
    desc[GX_VA_CLR0] = GX_INDEX8;
    u32 elements[GX_VA_COUNT] = {};
    // The positions written run from 300 to 303, so 304 elements is the smallest count that
    // accepts them.
    elements[GX_VA_POS] = 304;
    elements[GX_VA_CLR0] = 4;
    std::vector<SubGxPrimitive> out;
    // The padding is what makes the offset 32 and the size acceptable to the parser; the block's
    // own alignment takes care of the address.
    ASSERT_EQ(SubGxParseDisplayList(block, GDGetCurrOffset(), desc, elements, &out), "");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].type, u32(GX_QUADS));
    EXPECT_EQ(out[0].format, 6u);
    ASSERT_EQ(out[0].vertices.size(), 4u);
    EXPECT_EQ(out[0].vertices[3][0].index, 303u);
    EXPECT_EQ(out[0].vertices[3][1].index, 0u);
}

} // namespace gxvertex_test
