// Model transform sets, their record lists and point records: stored forms, name clean-up and refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "heap_test_support.h"
#include "io/e_storable.h"
#include "model/e_modeltransformset.h"
#include "stream_test_support.h"

using streamtest::BE;
using streamtest::Bytes;

namespace modeltransformset_test {

// The bit pattern of a float as a word, so that floats can go through the same `u32v` writer as
// integers. The copy by `memcpy` avoids reading a float through a pointer of another type, which
// the language does not allow.
u32 Bits(f32 f)
{
    u32 b;
    std::memcpy(&b, &f, 4);
    return b;
}

// A stored transform record whose fields are all derived from `seed`.
void AddRecord(BE& b, u32 seed)
{
    // A record is 24 words: the id, three position floats, sixteen matrix floats and four plain
    // words, 96 bytes in all. The sizes expected in the tests below rest on this layout.
    b.u32v(0x1000 + seed);
    for (int i = 0; i < 3; ++i)
        b.u32v(Bits(f32(seed) + 0.25f * f32(i)));
    for (int e = 0; e < 16; ++e)
        b.u32v(Bits(f32(seed * 100 + e)));
    for (int w = 0; w < 4; ++w)
        b.u32v(0xA0000000u + seed * 16 + u32(w));
}

// Builds the stored form by hand: a presence word of 0, 64 name bytes, the value, the count and
// then the records, so the header takes 4 + 64 + 4 + 4 = 76 bytes. `recordsStored` lets the count
// disagree with the records that follow; a negative one stores as many as `count` says.
Bytes StoredSet(const char* name, s32 value, s32 count, s32 recordsStored = -1)
{
    BE b;
    b.u32v(0);
    char field[64] = {};
    // At most 64 bytes are copied over the zeroed field, so a shorter name is padded with zeros
    // and a name that fills the field has no terminator.
    std::memcpy(field, name, std::min<size_t>(std::strlen(name), 64));
    b.bytes.insert(b.bytes.end(), field, field + 64);
    b.u32v(u32(value)).u32v(u32(count));
    for (s32 i = 0; i < (recordsStored < 0 ? count : recordsStored); ++i)
        AddRecord(b, u32(i + 1));
    return b.bytes;
}

// Recomputes what `AddRecord` wrote for `seed`. StoredSet gives the record at index i the seed i +
// 1, so index 0 goes with seed 1: id 0x1001, position.x 1, position.z 1.5, matrix elements 100 to
// 115.
void ExpectRecord(const EModelTransformSet& set, s32 index, u32 seed)
{
    EModelTransformRecord r{};
    // A failed ASSERT leaves only this helper, so the calling test still runs on.
    ASSERT_TRUE(set.GetRecord(r, index));
    EXPECT_EQ(r.id, 0x1000 + seed);
    EXPECT_EQ(r.position.x, f32(seed));
    EXPECT_EQ(r.position.z, f32(seed) + 0.5f);
    EXPECT_EQ(r.transform.m[0], f32(seed * 100));
    EXPECT_EQ(r.transform.m[15], f32(seed * 100 + 15));
    EXPECT_EQ(r.words[0], 0xA0000000u + seed * 16);
    EXPECT_EQ(r.words[3], 0xA0000000u + seed * 16 + 3);
}

// A set already holding one record, so that a refused read can be seen to leave it alone.
void Fill(EModelTransformSet& set)
{
    set.SetName("before");
    set.SetValue(9);
    EXPECT_TRUE(set.SetCount(1));
}

// Has to match the values set in `Fill`. Both the count and the size of the record list are
// checked, since `SetRecord` can make them differ.
void ExpectUnchanged(const EModelTransformSet& set)
{
    EXPECT_STREQ(set.GetName(), "before");
    EXPECT_EQ(set.GetValue(), 9);
    EXPECT_EQ(set.GetCount(), 1);
    EXPECT_EQ(set.GetRecordCount(), 1);
}

using ModelTransformSetTest = heaptest::WithMainHeap;

TEST_F(ModelTransformSetTest, AnImageNameLosesItsSpacesAndTwoRecordsConsume76Plus192Bytes)
{
    Bytes image = StoredSet(" left  hand ", -3, 2);
    image.push_back(0xEE);   // the next field of the model, not the set's
    EModelTransformSet set;
    // The image is 269 bytes long, but the result is 268: it tells the caller where the set ends,
    // not how much it was given.
    EXPECT_EQ(set.ReadImage(image.data(), u32(image.size())), 76u + 192u);
    EXPECT_STREQ(set.GetName(), "lefthand");
    // Takes all 64 bytes, which the string comparison above cannot do: the places freed by the
    // removed spaces must hold zeros, not leftovers of the longer name.
    EXPECT_EQ(std::string(set.GetName(), 64), std::string("lefthand") + std::string(56, '\0'));
    EXPECT_EQ(set.GetValue(), -3);
    EXPECT_EQ(set.GetCount(), 2);
    ExpectRecord(set, 0, 1);
    ExpectRecord(set, 1, 2);
}

TEST_F(ModelTransformSetTest, APresenceWordOtherThanZeroConsumesFourBytesAndChangesNothing)
{
    EModelTransformSet set;
    Fill(set);
    // The second word is there to be left alone: a reader that went on past the presence word
    // would take it for the start of the name.
    const Bytes image = BE().u32v(1).u32v(0xDEADBEEF).bytes;
    EXPECT_EQ(set.ReadImage(image.data(), u32(image.size())), 4u);
    ExpectUnchanged(set);

    EMemoryReadStream stream(image.data(), u32(image.size()));
    EXPECT_TRUE(set.ReadStream(stream));
    EXPECT_EQ(stream.Tell(), 4u);
    ExpectUnchanged(set);
}

TEST_F(ModelTransformSetTest, CountsTheBytesCannotHoldAreRefusedWithTheSetUnchanged)
{
    struct Case {
        const char* what;
        Bytes       bytes;
    };
    // The whole image is 76 + 2 * 96 = 268 bytes, so the cut cases stop after 3, 75 and 267 bytes,
    // each one byte short of completing a part. In the last case the size of 0x7FFFFFFF records of
    // 96 bytes does not fit in 32 bits.
    const Bytes whole = StoredSet("x", 1, 2);
    const Case cases[] = {
        { "presence word cut", Bytes(whole.begin(), whole.begin() + 3) },
        { "header cut", Bytes(whole.begin(), whole.begin() + 75) },
        { "last record cut", Bytes(whole.begin(), whole.end() - 1) },
        { "negative count", StoredSet("x", 1, -1, 0) },
        { "count beyond the bytes", StoredSet("x", 1, 0x7FFFFFFF, 1) },
    };
    // Each case starts from a freshly filled set and tries both readers on it, so the stream read
    // also shows that the refused image read left nothing behind.
    for (const Case& c : cases) {
        EModelTransformSet set;
        Fill(set);
        EXPECT_EQ(set.ReadImage(c.bytes.data(), u32(c.bytes.size())), 0u) << c.what;
        ExpectUnchanged(set);

        EMemoryReadStream stream(c.bytes.data(), u32(c.bytes.size()));
        EXPECT_FALSE(set.ReadStream(stream)) << c.what;
        ExpectUnchanged(set);
    }
}

TEST_F(ModelTransformSetTest, ARecordListThatCannotGrowFailsTheRead)
{
    // More records (96 bytes each) than MainHeap can hold, all present in the bytes.
    const s32 count = s32((heaptest::MainHeapGiven() + (1u << 20)) / 96);
    // The records need about 1 MiB more than the heap was given, and every one of them is present,
    // so the length check passes and the refusal has to come from the failed growth of the list.
    // The old record must survive that failure.
    const Bytes image = StoredSet("big", 0, count);
    EModelTransformSet set;
    Fill(set);
    EXPECT_EQ(set.ReadImage(image.data(), u32(image.size())), 0u);
    ExpectUnchanged(set);

    EMemoryReadStream stream(image.data(), u32(image.size()));
    EXPECT_FALSE(set.ReadStream(stream));
    ExpectUnchanged(set);
}

TEST_F(ModelTransformSetTest, WrittenSetsReadBackFromAStreamAndAsAnImage)
{
    const Bytes stored = StoredSet("a b", 7, 2);
    EModelTransformSet original;
    ASSERT_EQ(original.ReadImage(stored.data(), u32(stored.size())), stored.size());

    EMemoryStream out;
    out << original;
    ASSERT_EQ(out.GetSize(), stored.size());
    Bytes written(out.GetSize());
    for (u32 i = 0; i < out.GetSize(); ++i)
        written[i] = out.ByteAt(i);
    // The name was written without its space; otherwise the bytes are the stored ones.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&written[4]), 3), std::string("ab\0", 3));
    // The comparison starts at 68, after the 4 bytes of the presence word and the 64 of the name,
    // because the name is the one part that differs from what was stored.
    EXPECT_TRUE(std::equal(written.begin() + 68, written.end(), stored.begin() + 68));

    EMemoryReadStream in(written.data(), u32(written.size()));
    EModelTransformSet copy;
    in >> copy;
    // Reading has to stop exactly at the end of what was written, or a field following the set in
    // a larger stream would be read from the wrong place.
    EXPECT_EQ(in.Tell(), written.size());
    EXPECT_STREQ(copy.GetName(), "ab");
    EXPECT_EQ(copy.GetValue(), 7);
    ExpectRecord(copy, 0, 1);
    ExpectRecord(copy, 1, 2);
}

TEST_F(ModelTransformSetTest, SetRecordGrowsTheListPastItsSizeAndLeavesTheCount)
{
    EModelTransformSet set;
    ASSERT_TRUE(set.SetCount(2));
    EModelTransformRecord r{};
    r.id = 77;
    // Index 2 is one past the two records made by `SetCount`, so the list grows to three while the
    // count stays at two.
    ASSERT_TRUE(set.SetRecord(2, r));
    EXPECT_EQ(set.GetRecordCount(), 3);
    EXPECT_EQ(set.GetCount(), 2);
    EModelTransformRecord back{};
    ASSERT_TRUE(set.GetRecord(back, 2));
    EXPECT_EQ(back.id, 77u);
    EXPECT_FALSE(set.GetRecord(back, 3));
    ASSERT_NE(set.FindRecord(2), nullptr) << "the record in place, not a copy";
    EXPECT_EQ(set.FindRecord(2)->id, 77u);
    EXPECT_EQ(set.FindRecord(3), nullptr);
    EXPECT_EQ(set.FindRecord(-1), nullptr);
    EXPECT_FALSE(set.SetRecord(-1, r));

    // Only the counted records are written.
    EMemoryStream out;
    set.WriteStream(out);
    // 76 + 192 = 268 bytes: the third record, with id 77, stays in memory and is not stored.
    EXPECT_EQ(out.GetSize(), 76u + 2 * 96u);
}

TEST_F(ModelTransformSetTest, ANameOf64BytesOrMoreLeavesNoTerminator)
{
    EModelTransformSet set;
    const std::string longName(70, 'n');
    set.SetName(longName.c_str());
    // The name is taken with an explicit length because 64 characters fill the field; reading it
    // as a C string would run past the end.
    EXPECT_EQ(std::string(set.GetName(), 64), longName.substr(0, 64));
    // A shorter name must clear the remaining 59 bytes, or the tail of the long one would still be
    // stored with the set.
    set.SetName("short");
    EXPECT_EQ(std::string(set.GetName(), 64), std::string("short") + std::string(59, '\0'));
}

TEST_F(ModelTransformSetTest, RecordListResizeKeepsRecordsAndZeroFillsNewOnes)
{
    EModelTransformRecordList list;
    ASSERT_TRUE(list.Resize(2));
    list[1].id = 5;
    // The second argument asks for room beyond the size: four records in use, space for eight.
    ASSERT_TRUE(list.Resize(4, 8));
    EXPECT_EQ(list.Capacity(), 8);
    EXPECT_EQ(list[1].id, 5u);
    EXPECT_EQ(list[3].id, 0u);
    ASSERT_TRUE(list.Resize(1, 0));
    ASSERT_TRUE(list.Resize(3, 0));
    EXPECT_EQ(list[2].id, 0u);      // not the record that stood there before the shrink
    // A refused resize leaves the list as it was, still with three records.
    EXPECT_FALSE(list.Resize(-1));
    EXPECT_EQ(list.Size(), 3);
    ASSERT_TRUE(list.Resize(0));
    EXPECT_EQ(list.Capacity(), 0);
}

TEST_F(ModelTransformSetTest, PointRecordsReadTheir28BytesInOrder)
{
    // Two 16-bit values, one word, three floats and two words: 4 + 4 + 12 + 8 = 28 bytes. 0xFFFE
    // and 0x80000000 have their top bit set, so a field read as signed would show up below.
    const Bytes stored = BE().u16v(0x0102).u16v(0xFFFE).u32v(0x11223344)
                             .u32v(Bits(1.5f)).u32v(Bits(-2.0f)).u32v(Bits(0.125f))
                             .u32v(7).u32v(0x80000000u).bytes;
    ASSERT_EQ(stored.size(), 28u);
    EModelPointRecord r{};
    EXPECT_EQ(EModelPointRecord::ReadImage(r, stored.data(), 28), 28u);
    EXPECT_EQ(r.values16[0], 0x0102);
    EXPECT_EQ(r.values16[1], 0xFFFE);
    EXPECT_EQ(r.value, 0x11223344u);
    EXPECT_EQ(r.point.x, 1.5f);
    EXPECT_EQ(r.point.y, -2.0f);
    EXPECT_EQ(r.point.z, 0.125f);
    EXPECT_EQ(r.values32[0], 7u);
    EXPECT_EQ(r.values32[1], 0x80000000u);

    EModelPointRecord s{};
    EMemoryReadStream stream(stored.data(), 28);
    EXPECT_TRUE(EModelPointRecord::ReadStream(stream, s));
    // Both readers must produce the same record byte for byte, which also covers the fields not
    // compared one by one for the stream.
    EXPECT_EQ(std::memcmp(&r, &s, sizeof r), 0);

    EModelPointRecord untouched{};
    // One byte short: the image reader returns 0 and the value it would have read from the
    // complete early bytes stays 0.
    EXPECT_EQ(EModelPointRecord::ReadImage(untouched, stored.data(), 27), 0u);
    EXPECT_EQ(untouched.value, 0u);
    EMemoryReadStream shortStream(stored.data(), 27);
    EXPECT_FALSE(EModelPointRecord::ReadStream(shortStream, s));
}

} // namespace modeltransformset_test
