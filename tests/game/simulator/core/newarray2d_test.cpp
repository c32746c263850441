// Two-dimensional arrays: storage, unique names, copies, the 'Arry' record with its run compression, and
// saving and loading as a resource (both stored forms, refused data).
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "../../support/memory_resfile.h"
#include "../../support/recon_bytes.h"
#include "byte_builders.h"
#include "heap_test_support.h"
#include "lot/arrayhooks.h"
#include "simulator/core/newarray2d.h"
#include "simulator/core/recon.h"

namespace newarray2d_test {

using recontest::Bytes;
using recontest::LE;
using recontest::MemoryResFile;

constexpr u32 kArry = MakeResType("Arry");
// Two u16 fields and four u32 fields, 4 + 16 = 20 bytes, as RecordHeader builds them. Runs skips
// this many bytes, so the two have to change together.
constexpr u32 kRecordHeaderBytes = 20;

// Storage functions that count their calls and can be told to fail; blocks come from the host.
struct CountingStorage {
    // The counters are static because SetStorageFunctions takes plain functions with no object to
    // hold them. They therefore carry over from one test to the next until Install clears them.
    static inline int  allocations = 0;
    static inline int  frees = 0;
    static inline bool fail = false;
    static void* Allocate(u32 size)
    {
        // Counted before the failure switch is looked at, so a refused request still counts as one
        // allocation. Tests with `fail` set rely on this to see that storage was asked for.
        ++allocations;
        return fail ? nullptr : std::malloc(size);
    }
    static void Free(void* block)
    {
        ++frees;
        std::free(block);
    }
    // Call this before making the arrays whose storage is to be counted. An array made earlier
    // took its block from other functions, and its release would upset the counts or reach the
    // wrong Free.
    static void Install()
    {
        allocations = frees = 0;
        fail = false;
        NewArray2D::SetStorageFunctions(Allocate, Free);
    }
};

Bytes DataOf(const NewArray2D& array)
{
    // An array without storage gives an empty vector, so a comparison with expected bytes also
    // works for arrays with zero or refused counts.
    return array.Data() ? Bytes(array.Data(), array.Data() + array.DataBytes()) : Bytes();
}

void SetData(NewArray2D& array, const Bytes& bytes)
{
    // A fatal assertion leaves only this helper, not the test that called it. On a size mismatch
    // the copy is skipped and the array keeps its old bytes while the test runs on.
    ASSERT_EQ(array.DataBytes(), bytes.size());
    std::memcpy(array.Data(), bytes.data(), bytes.size());
}

Bytes Save(NewArray2D& array, u32 compress)
{
    // Saving takes two passes through the same Stream call: the first only advances the position
    // to learn the size, the second writes into a buffer of exactly that size. Both must get the
    // same `compress` value, or the measured size would not fit the written record.
    Recon measure;
    measure.InitMeasure();
    array.Stream(measure, compress);
    // The filler is not zero, so a byte that the save leaves unwritten, such as the pad after a
    // run, differs from the expected record.
    Bytes bytes(measure.GetPosition(), 0xEE);
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kSave);
    EXPECT_TRUE(array.Stream(recon, compress));
    EXPECT_EQ(recon.GetError(), 0);
    EXPECT_EQ(recon.GetPosition(), bytes.size()) << "a save ends where its measure pass ended";
    return bytes;
}

// Loads the record; answers whether Stream accepted it, and the stream's error through `error`.
bool Load(NewArray2D& array, Bytes bytes, s32* error = nullptr)
{
    Recon recon;
    recon.Init(bytes.data(), u32(bytes.size()), Recon::kLoad);
    // The argument stays 0 even for compressed records. Loading goes by the flag stored in the
    // header, which is why records saved with 1 also come back through here.
    const bool loaded = array.Stream(recon, 0);
    if (error)
        *error = recon.GetError();
    return loaded;
}

// The order is rows, columns, element size, while the array's constructor takes the element size
// first. NewArray2D(2, 2, 3) therefore matches RecordHeader(2, 3, 2, 0): 2 rows, 3 columns, 2
// bytes each.
LE RecordHeader(s32 rows, s32 columns, s32 elementSize, u32 compressed)
{
    LE header;
    header.u16v(0).u16v(0).u32v(u32(rows)).u32v(u32(columns)).u32v(u32(elementSize)).u32v(compressed);
    return header;
}

// The record must hold at least the 20 header bytes; a shorter one would give an iterator range
// that runs backwards.
Bytes Runs(const Bytes& record)
{
    return Bytes(record.begin() + kRecordHeaderBytes, record.end());
}

class NewArray2DTest : public heaptest::WithMainHeap {
protected:
    void SetUp() override
    {
        WithMainHeap::SetUp();
        InstallArrayAllocator();
    }
};

TEST_F(NewArray2DTest, ConstructionGivesZeroedContiguousRows)
{
    // 3 rows of 4 elements of 2 bytes make 24 bytes. A row takes 4 * 2 = 8 bytes, so element (2,
    // 3) lies at 2 * 8 + 3 * 2 = 22. The row and column just past the end, and row -1, answer
    // null.
    NewArray2D array(2, 3, 4, "tiles");
    EXPECT_EQ(array.GetRows(), 3);
    EXPECT_EQ(array.GetColumns(), 4);
    EXPECT_EQ(array.GetElementSize(), 2);
    EXPECT_EQ(array.GetName(), "tiles");
    ASSERT_NE(array.Data(), nullptr);
    EXPECT_EQ(array.DataBytes(), 24u);
    EXPECT_EQ(DataOf(array), Bytes(24, 0));
    for (s32 row = 0; row < 3; ++row)
        EXPECT_EQ(array.Row(row), array.Data() + row * 8) << "row " << row;
    EXPECT_EQ(array.Element(2, 3), array.Data() + 22);
    EXPECT_EQ(array.Row(3), nullptr);
    EXPECT_EQ(array.Row(-1), nullptr);
    EXPECT_EQ(array.Element(0, 4), nullptr);
}

TEST_F(NewArray2DTest, NamesAreUniqueAmongTheListedArrays)
{
    // The first array to ask for a name gets it unchanged; later ones get a number appended,
    // counting from 0. With an empty base only the number is left, so even the first unnamed array
    // is called "0".
    NewArray2D x1(1, 1, 1, "x");
    NewArray2D x2(1, 1, 1, "x");
    NewArray2D x3(1, 1, 1, "x");
    NewArray2D e1(1, 1, 1, "");
    NewArray2D e2(1, 1, 1, "");
    EXPECT_EQ(x1.GetName(), "x");
    EXPECT_EQ(x2.GetName(), "x0");
    EXPECT_EQ(x3.GetName(), "x1");
    EXPECT_EQ(e1.GetName(), "0");
    EXPECT_EQ(e2.GetName(), "1");

    EXPECT_EQ(NewArray2D::FindByName("x0"), &x2);
    EXPECT_EQ(NewArray2D::FindByName("1"), &e2);
    EXPECT_EQ(NewArray2D::FindByName("y"), nullptr);

    // Renaming keeps the array's own name free for itself, and a destroyed array frees its name.
    x2.SetName("x0");
    EXPECT_EQ(x2.GetName(), "x0");
    x2.SetName("x");
    EXPECT_EQ(x2.GetName(), "x0") << "the array left the list while it was named";
    // "x1" is held by x3, so the number is appended to the whole requested name: "x1" and "0" give
    // "x10". The old name "x0" then finds nothing.
    x2.SetName("x1");
    EXPECT_EQ(x2.GetName(), "x10");
    EXPECT_EQ(NewArray2D::FindByName("x0"), nullptr);
    {
        NewArray2D gone(1, 1, 1, "temp");
        EXPECT_EQ(NewArray2D::FindByName("temp"), &gone);
    }
    EXPECT_EQ(NewArray2D::FindByName("temp"), nullptr);
    NewArray2D again(1, 1, 1, "temp");
    EXPECT_EQ(again.GetName(), "temp");
}

TEST_F(NewArray2DTest, ZeroOrNegativeCountsGiveNullStorageAndResizeStillAnswersOne)
{
    // The array starts with storage, so the first case also shows that a resize to nothing drops
    // it. The requested counts are kept as given, negative ones included, but the byte size is 0
    // and the answer 1, since having no storage is not a failure here.
    NewArray2D array(1, 4, 4, "a");
    struct Case {
        s32 rows;
        s32 columns;
    } cases[] = {{0, 5}, {5, 0}, {-1, 3}, {0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(array.Resize(c.rows, c.columns), 1) << c.rows << " x " << c.columns;
        EXPECT_EQ(array.Data(), nullptr);
        EXPECT_EQ(array.GetRows(), c.rows);
        EXPECT_EQ(array.GetColumns(), c.columns);
        EXPECT_EQ(array.DataBytes(), 0u);
        array.Fill(0xAB);   // nothing to fill
    }
    NewArray2D empty(1, 0, 7, "b");
    EXPECT_EQ(empty.Data(), nullptr);
}

TEST_F(NewArray2DTest, ResizeKeepsStorageOfTheSameCountsAndOtherwiseMakesItAnew)
{
    CountingStorage::Install();
    NewArray2D array(1, 2, 2, "a");
    EXPECT_EQ(CountingStorage::allocations, 1);
    array.Fill(7);
    EXPECT_EQ(array.Resize(2, 2), 1);
    EXPECT_EQ(CountingStorage::allocations, 1);
    EXPECT_EQ(DataOf(array), Bytes(4, 7)) << "the same counts keep the contents";

    // 2 x 2 becomes 3 x 2: a second block of 6 bytes is taken, the first is given back, and the
    // bytes start at zero instead of keeping the 7s.
    EXPECT_EQ(array.Resize(3, 2), 1);
    EXPECT_EQ(CountingStorage::allocations, 2);
    EXPECT_EQ(CountingStorage::frees, 1);
    EXPECT_EQ(DataOf(array), Bytes(6, 0)) << "new storage does not keep the contents";
}

TEST_F(NewArray2DTest, AFailedAllocationAnswersZeroAndLeavesNoStorage)
{
    CountingStorage::Install();
    NewArray2D array(4, 2, 2, "a");
    // Set only after construction, so that the array owns a 16-byte block which the failing resize
    // has to give back. A failure leaves both counts at -1, whereas a resize to zero counts keeps
    // the numbers asked for.
    CountingStorage::fail = true;
    EXPECT_EQ(array.Resize(5, 5), 0);
    EXPECT_EQ(array.Data(), nullptr);
    EXPECT_EQ(array.GetRows(), -1);
    EXPECT_EQ(array.GetColumns(), -1);
    array.Fill(1);
    EXPECT_EQ(CountingStorage::frees, 1) << "the old storage was given back";

    // With no storage functions at all, construction ends in the same state as a failed
    // allocation: null data and counts of -1.
    NewArray2D::SetStorageFunctions(nullptr, nullptr);
    NewArray2D unserved(1, 3, 3, "b");
    EXPECT_EQ(unserved.Data(), nullptr);
    EXPECT_EQ(unserved.GetRows(), -1);
}

TEST_F(NewArray2DTest, DestructionGivesTheStorageBack)
{
    CountingStorage::Install();
    {
        NewArray2D array(1, 2, 3, "a");
        // This one has no columns and so takes no block. The single allocation and the single free
        // counted after the scope both belong to the first array.
        NewArray2D empty(1, 0, 3, "b");
    }
    EXPECT_EQ(CountingStorage::allocations, 1);
    EXPECT_EQ(CountingStorage::frees, 1);
}

TEST_F(NewArray2DTest, FillAndCopiesBetweenArraysOfOneShape)
{
    NewArray2D a(2, 2, 3, "a");
    NewArray2D b(2, 2, 3, "b");
    a.Fill(0x5C);
    EXPECT_EQ(DataOf(a), Bytes(12, 0x5C));
    b.CopyFrom(&a);
    EXPECT_EQ(DataOf(b), Bytes(12, 0x5C));
    b.Fill(1);
    b.CopyTo(&a);
    EXPECT_EQ(DataOf(a), Bytes(12, 1));

    struct Case {
        s32 elementSize;
        s32 rows;
        s32 columns;
    } others[] = {{1, 2, 3}, {2, 3, 2}, {2, 2, 4}};
    // The target has 12 bytes. {2, 3, 2} also has 12, so comparing byte sizes would not be enough:
    // element size, rows and columns must each match. {2, 2, 4} has 16 and would write past the
    // target if it were copied.
    for (const Case& c : others) {
        NewArray2D other(c.elementSize, c.rows, c.columns, "other");
        other.Fill(9);
        a.CopyFrom(&other);
        other.CopyTo(&a);
        EXPECT_EQ(DataOf(a), Bytes(12, 1)) << "a different shape copies nothing";
    }
    a.CopyFrom(nullptr);
    a.CopyTo(nullptr);
    EXPECT_EQ(DataOf(a), Bytes(12, 1));
}

TEST_F(NewArray2DTest, AnUncompressedRecordHoldsTheHeaderAndTheBytes)
{
    NewArray2D array(2, 2, 3, "a");
    SetData(array, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
    const Bytes expected = RecordHeader(2, 3, 2, 0).raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}).bytes;
    EXPECT_EQ(Save(array, 0), expected);

    NewArray2D loaded(1, 1, 1, "b");
    EXPECT_TRUE(Load(loaded, expected));
    EXPECT_EQ(loaded.GetRows(), 2);
    EXPECT_EQ(loaded.GetColumns(), 3);
    EXPECT_EQ(loaded.GetElementSize(), 2);
    EXPECT_EQ(DataOf(loaded), DataOf(array));
}

// A run starts with a u16 count. With bit 0x8000 set, one byte follows to be repeated, plus a zero
// pad; without it, that many literal bytes follow, padded to an even length. Twenty equal bytes
// give 0x8000 + 20 = 0x8014, and nine literal bytes get one pad byte while six get none.
TEST_F(NewArray2DTest, CompressionWritesRepeatRunsOfEightOrMoreAndLiteralRunsOtherwise)
{
    const u8 A = 0x41, B = 0x42, C = 0x43, X = 0x58;
    struct Case {
        const char* what;
        Bytes       data;
        Bytes       runs;
    } cases[] = {
        {"twenty equal bytes", Bytes(20, 0x33), LE().u16v(0x8014).u8v(0x33).u8v(0).bytes},
        {"seven equal bytes stay in a literal run", {A, A, A, A, A, A, A, B, C},
         LE().u16v(9).raw({A, A, A, A, A, A, A, B, C}).u8v(0).bytes},
        {"eight equal bytes start a repeat run", {A, A, A, A, A, A, A, A, B, C},
         LE().u16v(0x8008).u8v(A).u8v(0).u16v(2).raw({B, C}).bytes},
        {"a literal run ends where eight equal bytes begin", {X, A, A, A, A, A, A, A, A},
         LE().u16v(1).u8v(X).u8v(0).u16v(0x8008).u8v(A).u8v(0).bytes},
        {"short runs of equal bytes stay literal", {A, A, B, B, B, C},
         LE().u16v(6).raw({A, A, B, B, B, C}).bytes},
    };
    for (const Case& c : cases) {
        NewArray2D array(1, 1, s32(c.data.size()), "a");
        SetData(array, c.data);
        const Bytes record = Save(array, 1);
        EXPECT_EQ(Bytes(record.begin(), record.begin() + kRecordHeaderBytes),
                  RecordHeader(1, s32(c.data.size()), 1, 1).bytes) << c.what;
        EXPECT_EQ(Runs(record), c.runs) << c.what;

        NewArray2D loaded(1, 0, 0, "b");
        EXPECT_TRUE(Load(loaded, record)) << c.what;
        EXPECT_EQ(DataOf(loaded), c.data) << c.what;
    }
}

TEST_F(NewArray2DTest, RunsLongerThan32767BytesAreSplit)
{
    NewArray2D equal(1, 1, 40000, "equal");
    equal.Fill(0x77);
    // The count has 15 bits beside the repeat flag, so 40000 bytes split into 32767 and 7233. The
    // first count with its flag is 0x8000 | 0x7FFF = 0xFFFF.
    EXPECT_EQ(Runs(Save(equal, 1)), LE().u16v(0xFFFF).u8v(0x77).u8v(0).u16v(0x8000 | 7233).u8v(0x77).u8v(0).bytes);

    // 40000 bytes without two equal neighbours: literal runs of 32767 and 7233, each padded to even.
    NewArray2D varied(1, 1, 40000, "varied");
    Bytes data(40000);
    for (u32 i = 0; i < data.size(); ++i)
        data[i] = u8(i % 251);
    SetData(varied, data);
    const Bytes record = Save(varied, 1);
    const Bytes runs = Runs(record);
    ASSERT_EQ(runs.size(), 2u + 32767 + 1 + 2 + 7233 + 1);
    EXPECT_EQ(runs[0] | (runs[1] << 8), 0x7FFF);
    EXPECT_EQ(Bytes(runs.begin() + 2, runs.begin() + 2 + 32767), Bytes(data.begin(), data.begin() + 32767));
    EXPECT_EQ(runs[2 + 32767], 0);
    // The second run begins after the first one's count, its 32767 bytes and its pad, at 32770.
    // Without the pad its count would be read one byte too early.
    const size_t second = 2 + 32767 + 1;
    EXPECT_EQ(runs[second] | (runs[second + 1] << 8), 7233);

    NewArray2D loaded(1, 0, 0, "loaded");
    EXPECT_TRUE(Load(loaded, record));
    EXPECT_EQ(DataOf(loaded), data);
}

TEST_F(NewArray2DTest, CompressedArraysOfWiderElementsLoadBack)
{
    NewArray2D array(4, 5, 7, "a");
    // 5 rows of 7 four-byte elements make 140 bytes. The 60 zeros end inside row 2, so a run may
    // cross rows and stop in the middle of a row. The groups of three 9s are too short for repeat
    // runs, which leaves one literal run of 80: the record takes 20 + 4 + 82 = 106 bytes against
    // 160 uncompressed.
    for (u32 i = 0; i < array.DataBytes(); ++i)
        array.Data()[i] = u8(i < 60 ? 0 : (i % 13 < 3 ? 9 : i));
    const Bytes record = Save(array, 1);
    EXPECT_LT(record.size(), kRecordHeaderBytes + array.DataBytes());
    NewArray2D loaded(4, 1, 1, "b");
    EXPECT_TRUE(Load(loaded, record));
    EXPECT_EQ(DataOf(loaded), DataOf(array));
    EXPECT_EQ(*loaded.Element(4, 6), array.Data()[4 * 28 + 6 * 4]);
}

TEST_F(NewArray2DTest, ALoadOfAnotherElementSizeMakesStorageOfThatSize)
{
    // The record has the array's own counts, 1 x 4, and Resize keeps storage when the counts are
    // equal. Only the element size tells that the present 4 bytes cannot take the 16 that are
    // stored.
    NewArray2D array(1, 1, 4, "a");
    const Bytes record = RecordHeader(1, 4, 4, 0).raw(Bytes(16, 0xC3)).bytes;
    EXPECT_TRUE(Load(array, record));
    EXPECT_EQ(array.GetElementSize(), 4);
    EXPECT_EQ(DataOf(array), Bytes(16, 0xC3));
}

TEST_F(NewArray2DTest, StoredCountsOfZeroOrLessLoadAsAnEmptyArray)
{
    struct Case {
        s32 rows;
        s32 columns;
    } cases[] = {{0, 39}, {39, 0}, {-1, -1}};
    for (const Case& c : cases) {
        NewArray2D array(1, 3, 3, "a");
        s32 error = 0;
        // The header alone is a complete record here although its compressed flag is set: with
        // nothing to fill, no run is read. A 1 x 10 record that ends after its header is refused
        // instead.
        EXPECT_TRUE(Load(array, RecordHeader(c.rows, c.columns, 1, 1).bytes, &error));
        EXPECT_EQ(error, 0);
        EXPECT_EQ(array.Data(), nullptr);
        EXPECT_EQ(array.GetRows(), c.rows);
    }
}

// Card data is untrusted: impossible counts are refused before any storage is allocated, and runs that
// would pass the end of the array stop the load. Each ends with the stream's error set.
TEST_F(NewArray2DTest, RefusedRecordsFailTheLoadWithoutAllocating)
{
    struct Case {
        const char* what;
        Bytes       record;
        // True where the header is acceptable and only the runs are wrong, so the array is resized
        // first. The overflow cases must be caught earlier: 0x10000 * 0x10000 * 0x100 is 2^40,
        // whose low 32 bits are 0, and would pass for an empty array if multiplied in 32 bits.
        bool        allocates;
    } cases[] = {
        {"negative element size", RecordHeader(2, 2, -1, 0).raw(Bytes(4, 0)).bytes, false},
        {"data over the cap", RecordHeader(2048, 1024, 1, 1).raw(LE().u16v(0x8001).u8v(0).u8v(0).bytes).bytes,
         false},
        {"product overflowing 32 bits", RecordHeader(0x10000, 0x10000, 0x100, 1).bytes, false},
        {"product wrapping 64 bits to 0", RecordHeader(0xC0000, 0x9000000, 0x2000000, 1).bytes, false},
        {"a row table over the cap", RecordHeader(0x1000000, 1, 0, 0).bytes, false},
        {"more data than bytes", RecordHeader(10, 10, 1, 0).raw(Bytes(50, 1)).bytes, false},
        {"a repeat run past the end", RecordHeader(1, 4, 1, 1).raw(LE().u16v(0x8005).u8v(1).u8v(0).bytes).bytes,
         true},
        {"a literal run past the end", RecordHeader(2, 2, 1, 1).raw(LE().u16v(3).raw({1, 2, 3}).u8v(0).u16v(2).raw({4, 5}).bytes).bytes,
         true},
        {"runs cut short", RecordHeader(1, 10, 1, 1).raw(LE().u16v(10).raw({1, 2, 3}).bytes).bytes, true},
        {"no runs", RecordHeader(1, 10, 1, 1).bytes, true},
        {"a short header", LE().u16v(0).u16v(0).u32v(1).bytes, false},
    };
    for (const Case& c : cases) {
        CountingStorage::Install();
        // Made without elements so that it takes no storage itself; the count checked below
        // belongs to the load alone.
        NewArray2D array(1, 0, 0, "a");
        s32 error = 0;
        EXPECT_FALSE(Load(array, c.record, &error)) << c.what;
        EXPECT_EQ(error, kReconErrorShort) << c.what;
        EXPECT_EQ(CountingStorage::allocations, c.allocates ? 1 : 0) << c.what;
    }
}

TEST_F(NewArray2DTest, AFailedResizeEndsTheLoad)
{
    CountingStorage::Install();
    NewArray2D array(1, 0, 0, "a");
    CountingStorage::fail = true;
    s32 error = 0;
    // The extra word stands for whatever the owner would read next from the same stream. Since no
    // data was taken, the position is still at the array's bytes, and the error has to stop
    // further reading.
    EXPECT_FALSE(Load(array, RecordHeader(2, 2, 1, 0).raw({1, 2, 3, 4}).u32v(0xDEAD).bytes, &error));
    EXPECT_NE(error, 0) << "the rest of the stream is not read as the owner's next fields";
    EXPECT_EQ(array.Data(), nullptr);
}

TEST_F(NewArray2DTest, SaveAsResourceAddsTheRecordNamedAfterTheArray)
{
    NewArray2D array(1, 2, 10, "floor");
    array.Fill(4);
    MemoryResFile file;
    EXPECT_EQ(array.SaveAsResource(file, kArry, 11, 1), kResFileOk);
    ASSERT_EQ(file.entries.size(), 1u);
    // Refers into the file's list, which the load below empties, so everything about the entry has
    // to be checked before that.
    const MemoryResFile::Entry& entry = file.entries[0];
    EXPECT_EQ(entry.type, kArry);
    EXPECT_EQ(entry.id, 11);
    EXPECT_EQ(entry.name, "floor");
    EXPECT_EQ(Bytes(entry.blob->data, entry.blob->data + entry.blob->size), Save(array, 1));

    NewArray2D loaded(1, 0, 0, "loaded");
    EXPECT_EQ(loaded.LoadFromResource(file, kArry, 11), kResFileOk);
    EXPECT_EQ(loaded.GetRows(), 2);
    EXPECT_EQ(DataOf(loaded), Bytes(20, 4));
    EXPECT_TRUE(file.entries.empty()) << "the resource data was released";
}

TEST_F(NewArray2DTest, SaveAsResourceReportsTheFilesErrorAndFreesItsBlock)
{
    NewArray2D array(1, 3, 3, "a");
    MemoryResFile file;
    file.refuseAdd = kResFileNotWritable;
    // The census is taken around the call alone: the test framework's own blocks come from MainHeap too.
    EHeap::GetMainHeap()->Consolidate();
    const u32 before = heaptest::TakeCensus(EHeap::GetMainHeap()).inUse;
    // The results are kept in plain variables and checked after the second census, because an
    // EXPECT between the two could itself take blocks from MainHeap.
    const s32 uncompressed = array.SaveAsResource(file, kArry, 8, 0);
    const s32 compressed = array.SaveAsResource(file, kArry, 8, 1);
    EHeap::GetMainHeap()->Consolidate();
    const u32 after = heaptest::TakeCensus(EHeap::GetMainHeap()).inUse;
    EXPECT_EQ(uncompressed, kResFileNotWritable);
    EXPECT_EQ(compressed, kResFileNotWritable);
    EXPECT_TRUE(file.entries.empty());
    EXPECT_EQ(after, before);
}

TEST_F(NewArray2DTest, SaveAsResourceAnswersNoMemoryWhenTheBlockCannotBeHad)
{
    // The array's storage comes from the host; its record is a megabyte more than MainHeap and its fallback
    // have been given in this process (other cases may have given MainHeap more than this fixture does).
    CountingStorage::Install();
    const u32 given = heaptest::MainHeapGiven() + heaptest::HeapGivenBytes(EHeap::GetRootHeap());
    // Rows of 4096 bytes: the division rounds down by less than one row, and 256 more rows add a
    // megabyte. For 10,000,000 bytes given, that is 2441 + 256 = 2697 rows, or 11,046,912 bytes.
    NewArray2D array(1, s32(given / 4096 + 256), 4096, "big");
    ASSERT_NE(array.Data(), nullptr);
    MemoryResFile file;
    EXPECT_EQ(array.SaveAsResource(file, kArry, 8, 0), kResFileNoMemory);
    EXPECT_TRUE(file.entries.empty());
}

TEST_F(NewArray2DTest, TheRawResourceFormIsBigEndianWithOneIgnoredWordPerRow)
{
    MemoryResFile file;
    streamtest::BE raw;
    // Element size, rows, columns and a zero word, then one u32 for each of the 2 rows, then 2 * 3
    // * 2 = 12 data bytes. The row words hold values that would show up in the data if they were
    // not skipped.
    raw.u16v(2).u16v(2).u16v(3).u16v(0).u32v(0x11111111).u32v(0x22222222);
    for (u8 b = 1; b <= 12; ++b)
        raw.u8v(b);
    file.Put(kArry, 12, raw.bytes);

    NewArray2D array(1, 0, 0, "a");
    EXPECT_EQ(array.LoadFromResource(file, kArry, 12), kResFileOk);
    EXPECT_EQ(array.GetElementSize(), 2);
    EXPECT_EQ(array.GetRows(), 2);
    EXPECT_EQ(array.GetColumns(), 3);
    EXPECT_EQ(DataOf(array), (Bytes{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    EXPECT_EQ(array.Row(1)[0], 7);
    EXPECT_TRUE(file.entries.empty());
}

TEST_F(NewArray2DTest, LoadFromResourceAnswersTheFilesCodeOrMinusOneAndReleasesTheData)
{
    NewArray2D array(1, 0, 0, "a");
    MemoryResFile file;
    EXPECT_EQ(array.LoadFromResource(file, kArry, 8), kResFileNoSuchResource);

    struct Case {
        const char* what;
        Bytes       data;
    } cases[] = {
        {"one byte", {1}},
        {"raw header cut short", streamtest::BE().u16v(1).u16v(1).bytes},
        {"raw negative element size", streamtest::BE().u16v(0xFFFF).u16v(1).u16v(1).u16v(0).u32v(0).u8v(0).bytes},
        {"raw data cut short", streamtest::BE().u16v(1).u16v(2).u16v(2).u16v(0).u32v(0).u32v(0).u8v(1).u8v(2).bytes},
        {"raw rows without their words", streamtest::BE().u16v(1).u16v(4).u16v(1).u16v(0).u32v(0).bytes},
        {"record with a run past the end", RecordHeader(1, 2, 1, 1).u16v(0x8009).u8v(1).u8v(0).bytes},
    };
    // Each round puts its data under the same type and id, so it depends on the round before
    // having released its resource, even though that load failed.
    for (const Case& c : cases) {
        file.Put(kArry, 8, c.data);
        EXPECT_EQ(array.LoadFromResource(file, kArry, 8), kResFileBadChunk) << c.what;
        EXPECT_TRUE(file.entries.empty()) << c.what << ": the resource data was released";
    }
}

TEST_F(NewArray2DTest, AResizeThatCannotAllocateStopsTheResourcePath)
{
    CountingStorage::Install();
    MemoryResFile file;
    NewArray2D unserved(1, 0, 0, "unserved");
    CountingStorage::fail = true;
    file.Put(kArry, 8, RecordHeader(1, 2, 1, 0).raw({5, 6}).bytes);
    // The lack of storage is reported as a bad chunk, not as kResFileNoMemory, because the failure
    // comes out of the record's load. The single counted allocation is the refused attempt.
    EXPECT_EQ(unserved.LoadFromResource(file, kArry, 8), kResFileBadChunk);
    EXPECT_EQ(CountingStorage::allocations, 1);
    EXPECT_TRUE(file.entries.empty());
}

} // namespace newarray2d_test
