// Sub-model shader entries read from their payload: stream sizes by flags and version, host order, colours,
// weights and bones, compaction of compressed streams, and the payloads that are refused.
#include <gtest/gtest.h>

#include <cstring>

#include "base/e_endian.h"
#include "graphics/e_submodelshader.h"
#include "heap_test_support.h"
#include "memory/e_heap.h"
#include "model_builders.h"

namespace submodelshader_read_test {

using namespace modeltest;

// Builds model payloads in memory, reads them back and compares the resulting entries with the
// values put in. The path is the same in most tests: a BlockSpec holds the streams, BlockRecord
// turns it into a tagged record, EntryPayload puts the entry's header in front, and Read parses
// the bytes. The flags given to BlockRecord and EntryPayload have to agree, since they decide
// which streams are present. Read answers the number of bytes it used, or 0 for a refusal. The
// fixture first gives the model heap 4 MiB, which the entries read here draw on.
class SubModelReadTest : public testing::Test {
protected:
    void SetUp() override { heaptest::GiveHeap(EHeap::GetModelHeap(), 4u << 20); }

    // Reads `payload`; EXPECTs the whole of it to be used unless `expect` says otherwise.
    u32 Read(ESubModelShader& s, const Bytes& payload, u32 version = 58)
    {
        return s.Read(payload.data(), u32(payload.size()), version);
    }
};

// Makes three vertices with four floats a position and adds the streams that flags ask for. The
// values differ from vertex to vertex, so a wrong stride or offset shows up in the comparison.
BlockSpec Triangle(u32 flags, bool version57 = false)
{
    BlockSpec b;
    b.vertices = 3;
    b.positions = { 1.5f, 2.0f, -3.0f, 1.0f, 4.0f, 5.0f, 6.0f, 1.0f, 7.0f, 8.0f, 9.0f, 1.0f };
    if (flags & kUvs)
        b.uvs = { 0.25f, 0.5f, 0.75f, 1.0f, 0.0f, 0.125f };
    if (flags & kColours)
        b.colours = { 10, 20, 30, 0, 40, 50, 60, 7, 70, 80, 90, 255 };
    // Version 57 stores three bytes a normal and later data four. The 9 in the fourth place is a
    // filler that differs from the 127 which widening writes.
    if (flags & kNormals)
        b.normals = version57 ? Bytes{ 1, 2, 3, 4, 5, 6, 0x81, 0x7F, 0 }
                              : Bytes{ 1, 2, 3, 9, 4, 5, 6, 9, 0x81, 0x7F, 0, 9 };
    return b;
}

TEST_F(SubModelReadTest, AnUncompressedBlockTakesItsStreamsInHostOrderAndVersion57NormalsAreWidened)
{
    const u32 flags = kUvs | kNormals;
    const Bytes block58 = BlockRecord(Triangle(flags), flags);
    // Three vertices: 3 x 16 = 48 bytes of positions, 3 x 8 = 24 of texture coordinates and 3 x 4
    // = 12 of normals.
    EXPECT_EQ(block58.size(), 1u + 4u + 48u + 24u + 12u) << "tag, count, positions, texture coordinates, normals";
    ESubModelShader s;
    const Bytes payload = EntryPayload(flags, 0x51, 1, { block58 }, 0.75f);
    ASSERT_EQ(Read(s, payload), payload.size());
    EXPECT_EQ(s.GetShaderId(), 0x51u);
    EXPECT_FLOAT_EQ(s.GetDrawParameter(), 0.75f);
    ASSERT_EQ(s.GetBlockCount(), 1u);
    const ESubModelBlock& b = s.GetBlock(0);
    EXPECT_EQ(b.vertexCount, 3u);
    EXPECT_EQ(b.indexCount, 3u) << "without display data every vertex is drawn";
    f32 position[4];
    // Byte 16 is the second vertex. Reading it as a host float gives 4.0 only if the stored
    // high-byte-first words were swapped.
    std::memcpy(position, static_cast<const u8*>(b.positions) + 16, sizeof position);
    EXPECT_EQ(position[0], 4.0f);
    EXPECT_EQ(position[2], 6.0f);
    f32 uv[2];
    std::memcpy(uv, static_cast<const u8*>(b.uvs) + 8, sizeof uv);
    EXPECT_EQ(uv[0], 0.75f);
    EXPECT_EQ(uv[1], 1.0f);
    // Normals are single bytes and need no swapping; byte 8 opens the third one.
    EXPECT_EQ(b.normals[8], 0x81);

    const Bytes block57 = BlockRecord(Triangle(flags, true), flags);
    EXPECT_EQ(block57.size(), 1u + 4u + 48u + 24u + 9u);
    ESubModelShader old;
    const Bytes payload57 = EntryPayload(flags, 0x51, 1, { block57 });
    ASSERT_EQ(Read(old, payload57, 57), payload57.size());
    const u8 widened[12] = { 1, 2, 3, 127, 4, 5, 6, 127, 0x81, 0x7F, 0, 127 };
    EXPECT_EQ(std::memcmp(old.GetBlock(0).normals, widened, 12), 0);
    EXPECT_EQ(Read(old, payload57, 58), 0u) << "read as version 58 the record runs 3 bytes short";
}

TEST_F(SubModelReadTest, ColoursComeOutOpaque)
{
    ESubModelShader s;
    // The stored alphas are 0, 7 and 255, so the check covers values that must change and one that
    // already fits.
    const Bytes payload = EntryPayload(kColours, 0, 1, { BlockRecord(Triangle(kColours), kColours) });
    ASSERT_EQ(Read(s, payload), payload.size());
    const u8* c = s.GetBlock(0).colours;
    for (u32 v = 0; v < 3; ++v)
        EXPECT_EQ(c[4 * v + 3], 255) << v;
    // The colour bytes beside alpha stay as stored: byte 4 is the first one of the second vertex.
    EXPECT_EQ(c[4], 40);
}

TEST_F(SubModelReadTest, ACompressedBlockKeepsItsDistinctPositionsAndRewritesTheRows)
{
    const u32 flags = kCompressed | kDisplay;
    BlockSpec b;
    b.vertices = 4;
    // Vertices 0 and 2 hold the same position, as do 1 and 3, so two distinct ones remain.
    b.positions = { 100, 200, 300, 4096, 7, 8, 9, 4096, 100, 200, 300, 4096, 7, 8, 9, 4096 };
    b.display = DisplayRows({ { 3 }, { 2 }, { 1 }, { 0 } });
    b.indexCount = 4;
    b.displayOffset = 3;
    ESubModelShader s;
    const Bytes payload = EntryPayload(flags, 0, 1, { BlockRecord(b, flags) });
    ASSERT_EQ(Read(s, payload), payload.size());
    const ESubModelBlock& block = s.GetBlock(0);
    EXPECT_EQ(block.vertexCount, 4u);
    // The vertex count stays at 4 while the position stream shrinks to 2. Code that walks the kept
    // positions has to use positionCount, or it reads past their end.
    EXPECT_EQ(block.positionCount, 2u);
    s16 kept[8];
    std::memcpy(kept, block.positions, sizeof kept);
    EXPECT_EQ(kept[0], 100);
    EXPECT_EQ(kept[4], 7);
    EXPECT_EQ(block.displayStart, block.display + 3);
    // Rows stay in the stored byte order after the rewrite, so they are read with the high byte
    // first. The old indices 3, 2, 1, 0 become 1, 0, 1, 0, because 3 and 1 share the second kept
    // position and 2 and 0 the first.
    const u16 rows[4] = { EBE::Read16(block.displayStart), EBE::Read16(block.displayStart + 2),
                          EBE::Read16(block.displayStart + 4), EBE::Read16(block.displayStart + 6) };
    EXPECT_EQ(rows[0], 1u);
    EXPECT_EQ(rows[1], 0u);
    EXPECT_EQ(rows[2], 1u);
    EXPECT_EQ(rows[3], 0u);
    EXPECT_EQ(block.display[0], 0x98) << "the list itself stays as stored";
}

TEST_F(SubModelReadTest, WeightedSlotsBecomeBonesAndASingleBlockWithoutModeRecordsIsMarked)
{
    BlockSpec b;
    b.vertices = 2;
    b.positions = { 0, 0, 0, 1, 1, 1, 1, 1 };
    // Four weight bytes a vertex: the first vertex uses slot 1 (0x80), the second slot 3 (0x40).
    // Slots 0 and 2 are zero in both, so they give no bone.
    b.weights = { 0x00, 0x80, 0x00, 0x00, 0x00, 0x00, 0x00, 0x40 };
    BlockSpec plain = b;
    plain.weights.clear();
    struct Case {
        const char*        name;
        std::vector<Bytes> records;
        u32                blocks;
        bool               single;
    } cases[] = {
        { "weights on with tag 4", { Tag(4), BlockRecord(b, 0) }, 1, true },
        { "weights on with tag 2", { Tag(2), BlockRecord(b, 0) }, 1, false },
        { "a bone record", { BoneRecord(0x0105, 2), BlockRecord(plain, 0) }, 1, false },
        { "two blocks", { BlockRecord(plain, 0), BlockRecord(plain, 0) }, 2, false },
    };
    // The mark needs one block and no mode or bone record in front of it: tag 2, a bone record or
    // a second block each leave it off, while tag 4 does not.
    for (const Case& c : cases) {
        ESubModelShader s;
        const Bytes payload = EntryPayload(0, 0, c.blocks, c.records);
        ASSERT_EQ(Read(s, payload), payload.size()) << c.name;
        EXPECT_EQ((s.GetFlags() & ESubModelShader::kSingleBlock) != 0, c.single) << c.name;
    }
    // The same object is read into twice, so the second read must also replace what the first one
    // left: the bone count falls from 2 to 1.
    ESubModelShader s;
    ASSERT_NE(Read(s, EntryPayload(0, 0, 1, { Tag(4), BlockRecord(b, 0) })), 0u);
    EXPECT_EQ(s.GetBlock(0).boneCount, 2u);
    // Weighted slots are packed from the front, so slots 1 and 3 land in places 0 and 1.
    EXPECT_EQ(s.GetBlock(0).matrixIndex[0], 1u);
    EXPECT_EQ(s.GetBlock(0).matrixIndex[1], 3u);
    ASSERT_NE(Read(s, EntryPayload(0, 0, 1, { BoneRecord(0x0105, 2), BlockRecord(plain, 0) })), 0u);
    // A bone record writes the place it names, here 2, instead of packing from the front; the
    // index is filled at 2 although the count is 1.
    EXPECT_EQ(s.GetBlock(0).matrixIndex[2], 5u) << "the low byte of the value";
    EXPECT_EQ(s.GetBlock(0).boneCount, 1u);
    EXPECT_EQ(s.GetBlock(0).hasBoneRecords, 1u);
}

TEST_F(SubModelReadTest, PayloadsThatBreakTheirBoundsAreRefusedAndLeaveTheEntryEmpty)
{
    const u32 flags = kCompressed | kDisplay;
    BlockSpec b;
    b.vertices = 3;
    b.positions = { 1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0 };
    b.display = DisplayRows({ { 0 }, { 1 }, { 2 } });
    b.indexCount = 3;
    b.displayOffset = 3;
    const Bytes good = EntryPayload(flags, 0, 1, { BlockRecord(b, flags) });
    {
        ESubModelShader s;
        // Shows that the base payload is accepted, so the refusals of the altered copies below
        // come from the alteration.
        ASSERT_EQ(Read(s, good), good.size());
    }
    BlockSpec badRow = b;
    // Three vertices allow the indices 0 to 2; the second row names 3.
    badRow.display = DisplayRows({ { 0 }, { 3 }, { 2 } });
    BlockSpec rowsPastData = b;
    rowsPastData.indexCount = 20;
    BlockSpec offsetPastData = b;
    offsetPastData.displayOffset = 1000;
    struct Case {
        const char* name;
        Bytes       payload;
    } cases[] = {
        { "no block", EntryPayload(0, 0, 0, {}) },
        { "a row index past the vertices", EntryPayload(flags, 0, 1, { BlockRecord(badRow, flags) }) },
        { "rows past the display data", EntryPayload(flags, 0, 1, { BlockRecord(rowsPastData, flags) }) },
        { "an offset past the display data", EntryPayload(flags, 0, 1, { BlockRecord(offsetPastData, flags) }) },
        { "a bone slot past the four", EntryPayload(0, 0, 1, { BoneRecord(1, 4), BlockRecord(b, 0) }) },
        { "more blocks than announced", EntryPayload(flags, 0, 1, { BlockRecord(b, flags), BlockRecord(b, flags) }) },
        { "a block count past the bytes", EntryPayload(0, 0, 1, { BlockRecord(b, 0) }) },
    };
    // Overwrites the block count at byte 8 of the last case, leaving the single block behind it.
    // The index 6 follows the order of the table, so a case inserted earlier means changing it
    // here.
    EBE::Write32(cases[6].payload.data() + 8, 0x7FFFFFFF);
    for (const Case& c : cases) {
        ESubModelShader s;
        EXPECT_EQ(Read(s, c.payload), 0u) << c.name;
        // A refused read must not leave a half-filled entry: blocks parsed before the fault are
        // dropped as well.
        EXPECT_EQ(s.GetBlockCount(), 0u) << c.name;
    }
    // Every shortened form of a good payload is refused.
    for (u32 n = 0; n < good.size(); ++n) {
        ESubModelShader s;
        EXPECT_EQ(s.Read(good.data(), n, 58), 0u) << n;
    }
}

TEST_F(SubModelReadTest, ARecordReadsItsEntriesInTurnAndNothingWhenOneIsRefused)
{
    BlockSpec b;
    b.vertices = 1;
    b.positions = { 1, 2, 3, 4 };
    const Bytes first = EntryPayload(0, 7, 1, { BlockRecord(b, 0) }, 0.5f);
    const Bytes second = EntryPayload(kCompressed, 8, 1, { BlockRecord(b, kCompressed) });
    // The record opens with the bone index and the entry count, a word each; the entries follow
    // without padding, so each one starts where the previous read stopped.
    const Bytes record = BE().u32v(u32(-3)).u32v(2).raw(first).raw(second).bytes;
    ESubModelShaderList list;
    ASSERT_EQ(list.Read(record.data(), u32(record.size()), 58, true), record.size());
    EXPECT_EQ(list.GetBoneIndex(), -3);
    ASSERT_EQ(list.GetGroupCount(), 2u);
    EXPECT_EQ(list.GetGroup(1).GetShaderId(), 8u);
    EXPECT_EQ(list.GetGroup(0).GetMorphMark(), 1u) << "the model has morph lattices";
    EXPECT_EQ(list.GetGroup(1).GetOwner(), &list);
    EVector3 p;
    ASSERT_TRUE(list.GetVertexPosition(1, p, 0, 0));
    // Compressed positions are 16-bit integers in steps of 1/4096, so a stored 2 comes out as
    // about 0.000488.
    EXPECT_FLOAT_EQ(p.y, 2.0f / 4096.0f);
    EXPECT_FALSE(list.GetVertexPosition(2, p, 0, 0));
    // The entries have one block of one vertex, so an index of 1 is already out of range.
    EXPECT_FALSE(list.GetVertexPosition(1, p, 0, 1));

    // A count of -1 means no entries: the two words are used up, 8 bytes, and the groups of the
    // previous read are gone.
    const Bytes none = BE().u32v(5).u32v(u32(-1)).bytes;
    EXPECT_EQ(list.Read(none.data(), u32(none.size()), 58, false), 8u);
    EXPECT_EQ(list.GetGroupCount(), 0u);
    // The first entry is complete here, yet it is not kept: one refused entry empties the list.
    EXPECT_EQ(list.Read(record.data(), u32(record.size() - 1), 58, false), 0u) << "the second entry runs short";
    EXPECT_EQ(list.GetGroupCount(), 0u);
    const Bytes many = BE().u32v(0).u32v(0x10000000).raw(first).bytes;
    EXPECT_EQ(list.Read(many.data(), u32(many.size()), 58, false), 0u) << "more entries than the bytes can hold";
}

// The entries of a record are made into an array sized for all of them first: the order table draws a fading
// model's entries, which share a distance and a priority, by their addresses, and an array grown as the entries
// come in frees its old storage under them for a later entry to take (the sample chair's 34th face was drawn
// after its 17th). Where each entry lands depends on the heap's holes, so the test checks the sizing itself.
TEST_F(SubModelReadTest, ARecordsArrayIsSizedForItsEntriesBeforeTheyAreRead)
{
    BlockSpec b;
    b.vertices = 1;
    b.positions = { 1, 2, 3, 4 };
    const Bytes entry = EntryPayload(0, 7, 1, { BlockRecord(b, 0) }, 0.5f);
    // The larger counts are not powers of two, so an array that grew by doubling would show spare
    // room, for example 32 places for 17 entries.
    for (u32 count : { 2u, 17u, 36u, 70u }) {
        SCOPED_TRACE(count);
        BE record;
        record.u32v(0).u32v(count);
        for (u32 i = 0; i < count; ++i)
            record.raw(entry);
        ESubModelShaderList list;
        ASSERT_NE(list.Read(record.bytes.data(), u32(record.bytes.size()), 58, false), 0u);
        ASSERT_EQ(list.GetGroupCount(), count);
        EXPECT_EQ(list.GetGroupRoom(), count) << "the array was sized for the record's entries before they were read";
    }
}

TEST(SubModelNormalTest, NormalComponentsAreLimitedBothWays)
{
    // 0.5 x 127 = 63.5 is cut to 63, and values beyond 1 stop at 127 either way.
    EXPECT_EQ(ESubModelShader::EncodeNormalComponent(0.5f), 63);
    EXPECT_EQ(ESubModelShader::EncodeNormalComponent(2.0f), 127);
    EXPECT_EQ(ESubModelShader::EncodeNormalComponent(-2.0f), -127);
    // -128 / 127 would be about -1.008, so decoding limits it to -1; encoding stops at -127, but
    // stored data can hold the byte.
    EXPECT_FLOAT_EQ(ESubModelShader::DecodeNormalComponent(-128), -1.0f);
    EXPECT_FLOAT_EQ(ESubModelShader::DecodeNormalComponent(127), 1.0f);
}

} // namespace submodelshader_read_test
