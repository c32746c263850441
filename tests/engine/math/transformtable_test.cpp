/*
 * Checks ETransformTable's big-endian stored form by building the bytes by hand and comparing them
 * with what the table reads and writes. TableBytes assembles a header and its records, which then
 * go to ReadFromBuffer directly or through a memory stream, while Written runs the other way and
 * collects the bytes a table puts out. The cases for refused input start from a table prepared
 * with a name and one record, so that a partial change shows. The rest covers world matrices,
 * growth of the records, a full heap, names, construction in raw storage and the printing of
 * vectors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>
#include "base/e_endian.h"
#include "heap_test_support.h"
#include "io/e_storable.h"
#include "math/e_transformtable.h"

using namespace heaptest;

namespace transformtable_test {

// The stored form of a table, written field by field in big-endian order.
struct TableBytes {
    std::vector<u8> bytes;

    void U32(u32 v)
    {
        bytes.resize(bytes.size() + 4);
        // The address is taken after the resize, which may have moved the storage.
        EBE::Write32(&bytes[bytes.size() - 4], v);
    }
    void F32(f32 v)
    {
        bytes.resize(bytes.size() + 4);
        EBE::WriteF32(&bytes[bytes.size() - 4], v);
    }
    // Comes to 76 bytes: marker 4, name 64, tag 4, count 4. The marker is zero, since a reader
    // stops right after any other value.
    void Header(const char* name, u32 tag, s32 count)
    {
        U32(0);
        char field[64] = {};
        // Copies at most 63 characters into a zeroed field, so the name written here is terminated
        // and zero-padded, and all 64 bytes go out whatever its length.
        std::strncpy(field, name, sizeof field - 1);
        bytes.insert(bytes.end(), field, field + 64);
        U32(tag);
        // The cast keeps the bit pattern, so a case can store a negative count: -1 goes out as FF
        // FF FF FF.
        U32(u32(count));
    }
    // Comes to 80 bytes: id 4, vector 12, matrix 64. The matrix elements go out in the order they
    // lie in memory.
    void Record(u32 id, const EVector3& v, const EMatrix4& m)
    {
        U32(id);
        F32(v.x);
        F32(v.y);
        F32(v.z);
        for (f32 e : m.m) {
            F32(e);
        }
    }
};

EMatrix4 Translation(f32 x, f32 y, f32 z)
{
    EMatrix4 m;
    EMatrix4::SetTranslation(m, EVector3{ x, y, z });
    return m;
}

// Compares bits, not values: 0.0 and -0.0 count as different, so a matrix has to come through
// exactly.
bool SameMatrix(const EMatrix4& a, const EMatrix4& b)
{
    return std::memcmp(a.m, b.m, sizeof a.m) == 0;
}

class TransformTableTest : public testing::Test {
protected:
    void SetUp() override { GiveMainHeap(1u << 20); }

    static std::vector<u8> Written(const ETransformTable& t)
    {
        EMemoryStream stream;
        stream.WriteTransformTable(t);
        std::vector<u8> bytes(stream.GetSize());
        // Walks the stream through ByteAt, so the result is independent of how the stream keeps
        // its bytes.
        for (u32 i = 0; i < stream.GetSize(); ++i) {
            bytes[i] = stream.ByteAt(i);
        }
        return bytes;
    }

    // Reads `t` through a memory stream over `bytes`; answers how far the reader went.
    static u32 ReadThroughStream(ETransformTable& t, const std::vector<u8>& bytes)
    {
        EMemoryReadStream in(bytes.data(), u32(bytes.size()));
        in.ReadTransformTable(t);
        return in.Tell();
    }

    // A table with a name and one record, which a refused read must leave as it was.
    static void Prepare(ETransformTable& t, const char* name)
    {
        t.SetName(name);
        // Setting the count also creates the record: ExpectUnchanged then looks for one of each.
        t.SetCount(1);
    }
    static void ExpectUnchanged(const ETransformTable& t, const char* name, const char* label)
    {
        EXPECT_STREQ(t.GetName(), name) << label;
        EXPECT_EQ(t.GetCount(), 1) << label;
        EXPECT_EQ(t.GetRecordCount(), 1) << label;
    }
};


TEST_F(TransformTableTest, ReadsAnEmptyTableFromSeventySixBytes)
{
    TableBytes b;
    b.Header("bones", 0xA1B2C3D4u, 0);
    ASSERT_EQ(b.bytes.size(), 76u);
    ETransformTable t;
    // Setting record 1 leaves the table with two records, so the zero at the end proves that
    // reading drops old ones.
    t.SetRecord(1, ETransformRecord{});
    EXPECT_EQ(t.ReadFromBuffer(b.bytes.data(), u32(b.bytes.size())), 76u);
    EXPECT_STREQ(t.GetName(), "bones");
    EXPECT_EQ(t.GetTag(), 0xA1B2C3D4u);
    EXPECT_EQ(t.GetCount(), 0);
    EXPECT_EQ(t.GetRecordCount(), 0);
}

TEST_F(TransformTableTest, AnEmptyTableWritesSeventySixBytes)
{
    ETransformTable t;
    t.SetName("bones");
    t.SetTag(0xA1B2C3D4u);
    t.SetRecord(3, ETransformRecord{ 1, EVector3{}, Translation(1, 2, 3) });   // beyond the count: not written
    TableBytes expected;
    expected.Header("bones", 0xA1B2C3D4u, 0);
    EXPECT_EQ(Written(t), expected.bytes);

    ETransformTable back;
    // Gives the target two records that the empty table must replace.
    back.SetCount(2);
    EXPECT_EQ(ReadThroughStream(back, expected.bytes), 76u);
    EXPECT_STREQ(back.GetName(), "bones");
    EXPECT_EQ(back.GetCount(), 0);
    EXPECT_EQ(back.GetRecordCount(), 0);
}

TEST_F(TransformTableTest, StreamFormIsTheStoredForm)
{
    EMatrix4 rotation;
    // A rotation fills the matrix with fractions that a swapped or rounded element would not
    // survive.
    EMatrix4::SetRotationX(rotation, 1.25f);
    TableBytes expected;
    expected.Header("joints", 42, 2);
    expected.Record(7, EVector3{ 0.5f, -1, 2 }, rotation);
    expected.Record(8, EVector3{ 3, 4, 5 }, Translation(-1, -2, -3));

    ETransformTable t;
    t.SetName("joints");
    t.SetTag(42);
    t.SetCount(2);
    t.SetRecord(0, ETransformRecord{ 7, EVector3{ 0.5f, -1, 2 }, rotation });
    t.SetRecord(1, ETransformRecord{ 8, EVector3{ 3, 4, 5 }, Translation(-1, -2, -3) });
    // Checks the writer against the handmade bytes first; the reader below is then fed those same
    // bytes, so neither side is tested only against the other.
    ASSERT_EQ(Written(t), expected.bytes);

    ETransformTable back;
    EXPECT_EQ(ReadThroughStream(back, expected.bytes), u32(expected.bytes.size()));
    ASSERT_EQ(back.GetCount(), 2);
    ETransformRecord r;
    back.GetRecord(r, 0);
    EXPECT_EQ(r.id, 7u);
    EXPECT_EQ(r.vector.x, 0.5f);
    EXPECT_TRUE(SameMatrix(r.matrix, rotation));
    back.GetRecord(r, 1);
    EXPECT_EQ(r.vector.z, 5.0f);
    EXPECT_TRUE(SameMatrix(r.matrix, Translation(-1, -2, -3)));
}

TEST_F(TransformTableTest, StreamReaderRefusesWhatIsNotThere)
{
    TableBytes marker;
    marker.U32(1);
    marker.U32(0);
    TableBytes shortTable;
    // Declares two records but holds one: 160 bytes are due after the header and 80 are there.
    shortTable.Header("short", 1, 2);
    shortTable.Record(1, EVector3{}, Translation(0, 0, 0));
    TableBytes negative;
    negative.Header("negative", 1, -2);

    // The stream stays where the refusal happened: after the 4 marker bytes, or after the 76
    // header bytes with no record consumed. ReadFromBuffer answers 0 for the same short or
    // negative tables.
    struct Case { const char* name; const std::vector<u8>* bytes; u32 consumed; } cases[] = {
        { "non-zero marker", &marker.bytes, 4 },        // stands alone
        { "records missing", &shortTable.bytes, 76 },
        { "negative count", &negative.bytes, 76 },
    };
    for (const Case& c : cases) {
        ETransformTable t;
        Prepare(t, "before");
        EXPECT_EQ(ReadThroughStream(t, *c.bytes), c.consumed) << c.name;
        ExpectUnchanged(t, "before", c.name);
    }
}

TEST_F(TransformTableTest, ReadsRecordsInStoredOrder)
{
    EMatrix4 rotation;
    EMatrix4::SetRotationZ(rotation, 0.5f);
    rotation.At(3, 1) = -7.0f;
    TableBytes b;
    b.Header("rig", 3, 2);
    b.Record(0x1234, EVector3{ 1, 2, 3 }, Translation(4, 5, 6));
    b.Record(0xFFFFFFFEu, EVector3{ -1.5f, 0, 8 }, rotation);
    b.bytes.push_back(0xEE);        // whatever follows is not the table's
    ETransformTable t;
    // 236 of the 237 bytes given are consumed; the extra byte is not an error.
    ASSERT_EQ(t.ReadFromBuffer(b.bytes.data(), u32(b.bytes.size())), 76u + 160u);
    EXPECT_EQ(t.GetCount(), 2);
    ASSERT_EQ(t.GetRecordCount(), 2);

    ETransformRecord r;
    t.GetRecord(r, 1);
    EXPECT_EQ(r.id, 0xFFFFFFFEu);
    EXPECT_EQ(r.vector.x, -1.5f);
    EXPECT_EQ(r.vector.z, 8.0f);
    EXPECT_TRUE(SameMatrix(r.matrix, rotation));

    EMatrix4 identity, world;
    EMatrix4::SetIdentity(identity);
    t.GetWorldMatrix(1, identity, world);
    EXPECT_TRUE(SameMatrix(world, rotation));
    const EMatrix4 parent = Translation(10, 0, 0);
    t.GetWorldMatrix(0, parent, world);
    // The parent's offset adds to the record's own: 10 + 4 = 14 in x, with y and z left at 5 and
    // 6.
    EXPECT_TRUE(SameMatrix(world, Translation(14, 5, 6)));
    // Past the records the world matrix is the identity, whatever the parent.
    t.GetWorldMatrix(2, parent, world);
    EXPECT_TRUE(SameMatrix(world, identity));
    // A negative index must be caught as well as one past the end.
    t.GetWorldMatrix(-1, parent, world);
    EXPECT_TRUE(SameMatrix(world, identity));
}

TEST_F(TransformTableTest, NonZeroMarkerStandsAlone)
{
    ETransformTable t;
    Prepare(t, "kept");
    // The marker is 1 in big-endian order. The 0xFF bytes behind it must not be taken for a name,
    // and the answer is 4, not 0, so a caller can step over the marker.
    const u8 marker[8] = { 0, 0, 0, 1, 0xFF, 0xFF, 0xFF, 0xFF };
    EXPECT_EQ(t.ReadFromBuffer(marker, sizeof marker), 4u);
    ExpectUnchanged(t, "kept", "non-zero marker");
}

TEST_F(TransformTableTest, ShortOrCorruptBytesLeaveTheTableAlone)
{
    TableBytes two;
    two.Header("two", 9, 2);
    two.Record(1, EVector3{}, Translation(1, 1, 1));
    two.Record(2, EVector3{}, Translation(2, 2, 2));
    TableBytes negative;
    negative.Header("negative", 9, -1);
    TableBytes huge;
    // The largest s32 count: times 80, its low 32 bits are 0xFFFFFFB0, or -80 when signed, so a
    // size check done in signed 32-bit arithmetic would let it pass.
    huge.Header("huge", 9, 0x7FFFFFFF);

    // The available length is given apart from the vector, so a table can be cut one byte short:
    // 75 of the 76 header bytes, or 235 of the 236 bytes of the whole table.
    struct Case { const char* name; const std::vector<u8>* bytes; u32 available; } cases[] = {
        { "no marker", &two.bytes, 3 },
        { "header cut", &two.bytes, 75 },
        { "second record cut", &two.bytes, 76 + 80 + 79 },
        { "negative count", &negative.bytes, 76 },
        { "count past the end", &huge.bytes, 76 },
    };
    for (const Case& c : cases) {
        ETransformTable t;
        Prepare(t, "before");
        EXPECT_EQ(t.ReadFromBuffer(c.bytes->data(), c.available), 0u) << c.name;
        ExpectUnchanged(t, "before", c.name);
    }
}

TEST_F(TransformTableTest, RecordsThatCannotBeStoredAreSkipped)
{
    // More records (80 bytes each) than MainHeap holds: 20000 (1.6 MB) when it has its 1 MB.
    const s32 count = std::max<s32>(20000, s32(MainHeapGiven() / 80) + 1000);
    TableBytes b;
    b.Header("large", 0, count);
    // The records are left as zero bytes, since only their number matters here.
    b.bytes.resize(76 + size_t(count) * 80);
    ETransformTable t;
    // With 20000 records the answer is 76 + 1600000 = 1600076: the whole table counts as read, so
    // a caller finds what follows it even though no record was kept.
    EXPECT_EQ(t.ReadFromBuffer(b.bytes.data(), u32(b.bytes.size())), 76u + 80u * count);
    EXPECT_EQ(t.GetRecordCount(), 0);
    EXPECT_EQ(t.GetCount(), 0);        // never more than the records held
    EXPECT_STREQ(t.GetName(), "large");

    // The stream reader consumes every declared record even when it keeps none.
    ETransformTable fromStream;
    EXPECT_EQ(ReadThroughStream(fromStream, b.bytes), u32(b.bytes.size()));
    EXPECT_EQ(fromStream.GetCount(), 0);
    EXPECT_STREQ(fromStream.GetName(), "large");

    fromStream.SetCount(2);
    // Growth that fails keeps the two records already there, and the count stays with them.
    fromStream.SetCount(count);
    EXPECT_EQ(fromStream.GetRecordCount(), 2);
    EXPECT_EQ(fromStream.GetCount(), 2);
}

TEST_F(TransformTableTest, SetRecordGrowsTheVectorButNotTheCount)
{
    ETransformTable t;
    ETransformRecord r{ 77, EVector3{ 1, 2, 3 }, Translation(0, 1, 0) };
    // Index 3 in an empty table makes records 0 to 3, hence four, while the count stays 0.
    t.SetRecord(3, r);
    EXPECT_EQ(t.GetRecordCount(), 4);
    EXPECT_EQ(t.GetCount(), 0);
    ETransformRecord back{};
    t.GetRecord(back, 3);
    EXPECT_EQ(back.id, 77u);
    EXPECT_TRUE(SameMatrix(back.matrix, r.matrix));

    // SetCount moves both numbers: here it cuts the four records down to two.
    t.SetCount(2);
    EXPECT_EQ(t.GetCount(), 2);
    EXPECT_EQ(t.GetRecordCount(), 2);
}

TEST_F(TransformTableTest, NamesFillTheFieldWithoutATerminatorWhenLong)
{
    ETransformTable t;
    const std::string longName(70, 'n');
    t.SetName(longName.c_str());
    // All 64 bytes are name and no zero follows within the field, so the string is built with an
    // explicit length; reading it as a C string would run past the field.
    EXPECT_EQ(std::string(t.GetName(), 64), longName.substr(0, 64));
    t.SetName("ab");
    const char* name = t.GetName();
    EXPECT_STREQ(name, "ab");
    // The shorter name must clear the rest of the field, or the old letters would reach the stored
    // form.
    for (int i = 2; i < 64; ++i) {
        EXPECT_EQ(name[i], '\0') << i;
    }
}

TEST_F(TransformTableTest, ConstructsArraysInPlace)
{
    alignas(ETransformTable) u8 storage[3 * sizeof(ETransformTable)];
    // Fills the storage with a non-zero pattern, so a field the constructor leaves unset cannot
    // pass for zero.
    std::memset(storage, 0xCD, sizeof storage);
    ETransformTable* tables = reinterpret_cast<ETransformTable*>(storage);
    ETransformTable::ConstructArray(tables, 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(tables[i].GetName()[0], '\0');
        EXPECT_EQ(tables[i].GetTag(), 0u);
        EXPECT_EQ(tables[i].GetCount(), 0);
        EXPECT_EQ(tables[i].GetRecordCount(), 0);
        // The storage is a plain byte array, so nothing else runs the destructors of the tables
        // built in it.
        tables[i].~ETransformTable();
    }
}

TEST(VectorPrinting, WritesTheComponentsToTheLog)
{
    // The capture has to exist before the prints. Each vector gives one line with six decimals per
    // component.
    LogCapture log;
    EVector2::Print(EVector2{ 1.5f, -2.0f });
    EVector3::Print(EVector3{ 0.25f, 3.0f, -0.5f });
    EXPECT_EQ(log.Text(), "1.500000 -2.000000\n0.250000 3.000000 -0.500000\n");
}

} // namespace transformtable_test
