// The disc index: finding a set's table in the two index files, looking ids up in it, refusing malformed
// files, and the archive names of the sets.
#include <gtest/gtest.h>

#include "resource_test_support.h"

using namespace restest;
using disctest::Entry;
using disctest::IndexFile;
using disctest::Table;

namespace resourceindex_test {

// The cases put their index files on the disc before the loader starts, because starting is when
// it reads them; a set then gets the table listed under its own name.
class IndexTest : public LoaderFixture {};

// Ids are compared as unsigned words. Taken as signed, 0x90000000 would be negative: a search that
// looks at 7 first would turn to the lower half and miss the entry at index 2.
TEST_F(IndexTest, IdsAreFoundByUnsignedBisection)
{
    // Each entry is id, offset and size, in ascending order of id as a bisection needs.
    disc.Put("DATA/INDEX.IND", IndexFile({{"things", Table({{3, 100, 10}, {7, 200, 20}, {0x90000000u, 300, 30}})},
                                          {"none", Table({})}}));
    StartLoader();
    RecordingSet things, none, unlisted;
    things.Init("things");
    none.Init("none");
    unlisted.Init("unlisted");

    struct Case {
        u32  id;
        bool found;
        u32  offset;
        u32  size;
    } cases[] = {
        {0x90000000u, true, 300, 30},   // index 2: above every signed value
        {3, true, 100, 10},             // index 0
        {7, true, 200, 20},
        {8, false, 0, 0},
        {0, false, 0, 0},
        {0xFFFFFFFFu, false, 0, 0},
    };
    for (const Case& c : cases) {
        // The odd starting values show that a hit writes both results. What a miss leaves in them
        // is not checked, so callers should go by the answer.
        u32 offset = 0xDEAD, size = 0xDEAD;
        EXPECT_EQ(things.FindIndexEntry(c.id, &offset, &size), c.found) << std::hex << c.id;
        if (c.found) {
            EXPECT_EQ(offset, c.offset) << std::hex << c.id;
            EXPECT_EQ(size, c.size) << std::hex << c.id;
        }
        // A missing id yields 0 here, but 0 is also the offset of an archive's first resource, so
        // the offset alone cannot tell a miss from a hit.
        EXPECT_EQ(things.GetArchiveOffset(c.id), c.offset) << std::hex << c.id;
        EXPECT_EQ(things.GetArchiveSize(c.id), c.size) << std::hex << c.id;
        EXPECT_EQ(things.Contains(c.id), c.found) << std::hex << c.id;
    }
    EXPECT_NE(none.GetIndexTable(), nullptr) << "an empty table is still a table";
    // Both result pointers may be null when only the answer matters.
    EXPECT_FALSE(none.FindIndexEntry(3, nullptr, nullptr)) << "M = 0 finds nothing";
    EXPECT_EQ(unlisted.GetIndexTable(), nullptr);
    EXPECT_FALSE(unlisted.FindIndexEntry(3, nullptr, nullptr));
}

// Two sets of the same name share one table. Stop only tells the sets still on the loader's list,
// so a set that leaves the list must drop its pointer itself, or it would dangle once the index is
// freed.
TEST_F(IndexTest, ASetShutDownLetsGoOfItsTableBeforeTheLoaderFreesIt)
{
    disc.Put("DATA/INDEX.IND", IndexFile({{"things", Table({{3, 100, 10}})}}));
    StartLoader();
    RecordingSet stays, leaves;
    stays.Init("things");
    leaves.Init("things");
    ASSERT_NE(leaves.GetIndexTable(), nullptr);
    leaves.Shutdown();
    EXPECT_EQ(leaves.GetIndexTable(), nullptr) << "off the loader's list, the table is no longer the set's";
    EXPECT_EQ(leaves.IndexCount(), 0u);
    EXPECT_FALSE(leaves.Contains(3));
    gResourceLoader->Stop();   // frees the index: the set still listed is told
    EXPECT_EQ(stays.GetIndexTable(), nullptr);
    EXPECT_EQ(leaves.IndexCount(), 0u);
}

// FindIndexEntry answers whether the id is listed, while Contains also wants a size other than 0.
// Id 3 is listed with size 0 and separates the two.
TEST_F(IndexTest, AnEntryOfSizeZeroIsNotContained)
{
    disc.Put("DATA/INDEX.IND", IndexFile({{"things", Table({{3, 100, 0}, {4, 100, 8}})}}));
    StartLoader();
    RecordingSet things;
    things.Init("things");
    EXPECT_TRUE(things.FindIndexEntry(3, nullptr, nullptr));
    EXPECT_FALSE(things.Contains(3));
    EXPECT_TRUE(things.Contains(4));
}

TEST_F(IndexTest, TheFirstFileWinsAndNamesAreComparedExactly)
{
    // The two tables for "both" carry different ids, 1 and 9, so the id that is found tells which
    // file it came from. "Cased" and "cased" are told apart the same way by 2 and 6.
    disc.Put("DATA/INDEX.IND", IndexFile({{"both", Table({{1, 0, 4}})}, {"Cased", Table({{2, 0, 4}})}}));
    disc.Put("DATA/INDEX1.IND", IndexFile({{"both", Table({{9, 0, 4}})}, {"second", Table({{5, 0, 4}})},
                                           {"cased", Table({{6, 0, 4}})}}));
    StartLoader();
    RecordingSet both, second, cased;
    both.Init("both");
    second.Init("second");
    cased.Init("cased");
    EXPECT_TRUE(both.Contains(1)) << "INDEX.IND's table";
    EXPECT_FALSE(both.Contains(9));
    EXPECT_TRUE(second.Contains(5)) << "a name only in INDEX1.IND";
    EXPECT_TRUE(cased.Contains(6)) << "\"Cased\" is another name";
}

// A set may be initialised before or after the loader starts: the start hands tables to the sets
// already registered, and Init fetches one when the index is there. Stop has to clear the
// pointers, since the tables lie in the blocks it frees.
TEST_F(IndexTest, SetsRegisteredBeforeStartGetTheirTablesAndStopTakesThemAway)
{
    disc.Put("DATA/INDEX.IND", IndexFile({{"early", Table({{1, 0, 4}})}}));
    RecordingSet early;
    early.Init("early");
    EXPECT_EQ(early.GetIndexTable(), nullptr);
    StartLoader();
    EXPECT_TRUE(early.Contains(1));
    gResourceLoader->Stop();
    EXPECT_EQ(early.GetIndexTable(), nullptr) << "the index blocks are freed";
    EXPECT_FALSE(early.Contains(1));
}

// A malformed INDEX.IND is passed over, or the pair naming "target" in it is: the good table of
// INDEX1.IND (id 77) is found instead.
TEST_F(IndexTest, MalformedFilesAndEntriesAreRejected)
{
    // The bytes are 16 of header (the count, two offsets, the size word), 8 for the name with its
    // end and padding, and 16 of table (a count and one entry of three words). That makes the 40
    // that the size word must hold.
    const Bytes good = IndexFile({{"target", Table({{3, 0, 4}})}});
    // Overwrites one big-endian word in a copy, so each case differs from the good file in a
    // single field. At 12 the value 41 is written as 0, 0, 0, 41.
    auto patched = [&](size_t at, u32 value) {
        Bytes b = good;
        for (int i = 0; i < 4; ++i)
            b[at + i] = u8(value >> (24 - 8 * i));
        return b;
    };
    // good: N = 2, pair {16, 24}, size 44; "target" at 16, table at 24 (M = 1).
    ASSERT_EQ(streamtest::ReadBE32At(good, 8), 24u);
    ASSERT_EQ(good.size(), 40u);
    Bytes countTooLarge = BE().u32v(63).bytes;
    // Makes room for 63 offsets and the size word after the count, 260 bytes in all, so the file
    // is not shorter than the header it claims.
    countTooLarge.resize(4 + 64 * 4, 0);
    Bytes truncated = good;
    // The size word still says 40 while only 39 bytes are left.
    truncated.pop_back();
    // The file ends right after the last letter, at 16 + 6 = 22, which its size word agrees with.
    Bytes unterminated = BE().u32v(2).u32v(16).u32v(20).u32v(22).text("target", false).bytes;

    // The patched values sit just past their limits: 41 is one more than the file's 40 bytes, 12
    // lies within the 16-byte header, and offset 40 is the first byte outside. A table count of 2
    // would need 4 + 2 x 12 = 28 bytes from 24 on, up to 52.
    struct Case {
        const char* what;
        Bytes       first;
    } cases[] = {
        {"count word above 62", countTooLarge},
        {"size word beyond the file", patched(12, 41)},
        {"size word inside the header", patched(12, 12)},
        {"file shorter than its size word", truncated},
        {"nothing but a count", BE().u32v(2).bytes},
        {"empty file", Bytes{}},
        {"name offset outside the file", patched(4, 40)},
        {"table offset outside the file", patched(8, 40)},
        {"table count too large for the file", patched(24, 2)},
        {"name without its end", unterminated},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        disc.Put("DATA/INDEX.IND", c.first);
        disc.Put("DATA/INDEX1.IND", IndexFile({{"target", Table({{77, 0, 4}})}}));
        // Called directly, without starting the loader, so one loop can read a new pair of files
        // for each case.
        gResourceLoader->ReadIndexFiles();
        const u8* table = gResourceLoader->FindSetIndexTable("target");
        ASSERT_NE(table, nullptr);
        // The table opens with its count, so the first entry's id is the word at 4.
        EXPECT_EQ(streamtest::ReadBE32At(Bytes(table, table + 8), 4), 77u);
    }
    // INDEX1.IND still offers id 77, so finding 3 shows that the earlier rows fell through because
    // of their damage and not because the second file is preferred.
    disc.Put("DATA/INDEX.IND", good);
    gResourceLoader->ReadIndexFiles();
    const u8* table = gResourceLoader->FindSetIndexTable("target");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(streamtest::ReadBE32At(Bytes(table, table + 8), 4), 3u) << "the well-formed file is read";
    gResourceLoader->FreeIndexFiles();
}

// Only eight characters count, so names that agree in them would share an archive.
// "effectsSequencers" and "effectsAttachments" differ just in the eighth, giving EFFECTSS and
// EFFECTSA. Digits and the dash pass through unchanged.
TEST(ArchivePaths, TheFirstEightCharactersOfTheNameInUpperCase)
{
    heaptest::GiveMainHeap();
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"shaders", "DATA/SHADERS.ARC"},           {"animations", "DATA/ANIMATIO.ARC"},
        {"fonts", "DATA/FONTS.ARC"},               {"effectsSequencers", "DATA/EFFECTSS.ARC"},
        {"effectsAttachments", "DATA/EFFECTSA.ARC"}, {"quilltreesets", "DATA/QUILLTRE.ARC"},
        {"a1-b", "DATA/A1-B.ARC"},
    };
    for (const Case& c : cases) {
        RecordingSet set;
        set.Init(c.name);
        EXPECT_STREQ(set.GetArchivePath().CStr(), c.path);
        set.Shutdown();
        EXPECT_STREQ(set.GetArchivePath().CStr(), "") << "cleared at shutdown";
    }
}

} // namespace resourceindex_test
