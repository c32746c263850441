// The house object table: the type index by version, the creation list by version and its save indices, the
// existing discard list, the capacities, short and damaged chunks, and the 'DUMP' it writes.
#include "house_fixture.h"

namespace houseobjecttable_test {

using namespace housetest;

// Feeds hand-built chunks to HouseObjectTable and checks how Load joins them: the type index
// supplies the records, the creation list refers to those records by save index, and the discard
// list marks them by type id. SaveDump goes the other way and turns the marks into a chunk. Each
// test selects a house before it puts or loads anything, because chunks belong to the file's
// current house.
class HouseObjectTableTest : public HouseTest {};

TEST_F(HouseObjectTableTest, TypeIndexRecordsAreReadByVersionAndResolvedInTheDatabase)
{
    // Only 0x10 is registered. The second index entry, 0x11, is read all the same but keeps a null
    // type.
    AddType({.typeId = 0x10, .kind = 3});
    file.SetCurrentHouse(2);
    for (u32 version : {0u, 1u, 2u}) {
        SCOPED_TRACE(version);
        Put(file, kTypeIndexTypeId, 0,
            TypeIndex({{0x10, 4, 3, "chair", 0xA, 0xB}, {0x11, 5, 2, "", 0xC, 0xD}}, version));
        HouseObjectTable table;
        ASSERT_EQ(table.Load(file), 0);
        ASSERT_EQ(table.GetTypeCount(), 2u);
        const HouseTypeRecord& first = table.GetType(0);
        EXPECT_EQ(first.typeId, 0x10u);
        EXPECT_EQ(first.saveIndex, 4);
        // Version 1 adds the two tree checks and version 2 adds the kind. Older records get 0 for
        // the checks and -1 for the kind.
        EXPECT_EQ(first.kind, version >= 2 ? 3 : -1);
        EXPECT_EQ(first.treeCheckA, version >= 1 ? 0xAu : 0u);
        EXPECT_EQ(first.treeCheckB, version >= 1 ? 0xBu : 0u);
        EXPECT_STREQ(first.name.CStr(), "chair");
        EXPECT_EQ(first.type, database.FindTypeById(0x10));
        EXPECT_EQ(table.GetType(1).type, nullptr);   // not in the database
        EXPECT_EQ(table.FindByTypeId(0x11), 1);
        EXPECT_EQ(table.FindByTypeId(0x12), -1);
        // Searches by the save index stored in the entry, not by its position: 5 is found at
        // position 1.
        EXPECT_EQ(table.FindByTypeIndex(5), &table.GetType(1));
        EXPECT_EQ(table.FindByTypeIndex(6), nullptr);
        s16 kind = 0;
        u32 typeId = 0;
        // Judge gives kind 3 even for versions 0 and 1, where the record's own kind is -1, so the
        // kind comes from the database type. It fails for an entry without such a type and for a
        // position past the end.
        EXPECT_TRUE(table.Judge(0, kind, typeId));
        EXPECT_EQ(kind, 3);
        EXPECT_EQ(typeId, 0x10u);
        EXPECT_FALSE(table.Judge(1, kind, typeId));
        EXPECT_FALSE(table.Judge(2, kind, typeId));
    }
}

TEST_F(HouseObjectTableTest, CreationListsAreReadByTheObjectSavesVersion)
{
    file.SetCurrentHouse(2);
    // 0x20 and 0x30 share save index 2 on purpose, to show which of them a creation entry picks.
    Put(file, kTypeIndexTypeId, 0, TypeIndex({{0x10, 1, 3}, {0x20, 2, 3}, {0x30, 2, 3}}));
    struct Case {
        u32 version;
        u32 entries;
    };
    // Versions 97 down to 47 give the same three entries; 46 is too old and gives none.
    for (const Case& c : {Case{97, 3}, Case{84, 3}, Case{70, 3}, Case{66, 3}, Case{47, 3}, Case{46, 0}}) {
        SCOPED_TRACE(c.version);
        // Each pair is an object id and a save index. No record has index 7, so the third entry is
        // kept with record -1.
        Put(file, kObjectModuleTypeId, 1, CreationList({{5, 1}, {9, 2}, {12, 7}}, c.version));
        HouseObjectTable table;
        table.Load(file);
        ASSERT_EQ(table.GetCreationCount(), c.entries);
        if (c.entries == 0)
            continue;
        EXPECT_EQ(table.GetCreation(0).objectId, 5);
        EXPECT_EQ(table.GetCreation(0).record, 0);
        EXPECT_EQ(table.GetCreation(1).objectId, 9);
        EXPECT_EQ(table.GetCreation(1).record, 1);   // the first record with save index 2
        EXPECT_EQ(table.GetCreation(2).record, -1);
    }
}

TEST_F(HouseObjectTableTest, TheDiscardListMarksTheFirstRecordOfEachTypeAndIsWrittenBack)
{
    file.SetCurrentHouse(2);
    // 0x20 occurs twice, and only its first record gets the mark. The dump's 0x99 matches no
    // record and marks nothing.
    Put(file, kTypeIndexTypeId, 0, TypeIndex({{0x10, 1, 3}, {0x20, 2, 3}, {0x20, 3, 3}, {0x30, 4, 3}}));
    Bytes dump = Dump({0x30, 0x20, 0x99});
    dump.push_back(0xAB);   // a remainder is ignored
    Put(file, kDumpTypeId, 1, dump);
    HouseObjectTable table;
    table.Load(file);
    EXPECT_EQ(table.GetType(0).discard, 0u);
    EXPECT_EQ(table.GetType(1).discard, 1u);
    EXPECT_EQ(table.GetType(2).discard, 0u);
    EXPECT_EQ(table.GetType(3).discard, 1u);

    table.GetType(0).discard = 1;
    ASSERT_EQ(table.SaveDump(file), 0);
    // The ids come out in record order, not in the order they were read (0x30 before 0x20), and
    // the unmatched 0x99 is gone.
    EXPECT_EQ(DumpIds(ChunkBytes(file, kDumpTypeId, 1)), (std::vector<u32>{0x10, 0x20, 0x30}));

    // Nothing marked: the chunk goes.
    for (u32 i = 0; i < table.GetTypeCount(); ++i)
        table.GetType(i).discard = 0;
    table.SaveDump(file);
    EXPECT_EQ(file.FindResource(kDumpTypeId, 1, nullptr), nullptr);
}

TEST_F(HouseObjectTableTest, TheTableStopsAtItsCapacities)
{
    file.SetCurrentHouse(2);
    std::vector<TypeEntry> types;
    // Fifty entries more than fit; loading must stop at the limit and drop the rest.
    for (u32 i = 1; i <= HouseObjectTable::kMaxTypes + 50; ++i)
        types.push_back({i, s16(i), 3, ""});
    Put(file, kTypeIndexTypeId, 0, TypeIndex(types));
    std::vector<std::pair<s16, s16>> creations;
    for (s32 i = 1; i <= s32(HouseObjectTable::kMaxCreations) + 50; ++i)
        creations.emplace_back(s16(i), 1);
    Put(file, kObjectModuleTypeId, 1, CreationList(creations));
    HouseObjectTable table;
    table.Load(file);
    EXPECT_EQ(table.GetTypeCount(), HouseObjectTable::kMaxTypes);
    EXPECT_EQ(table.GetCreationCount(), HouseObjectTable::kMaxCreations);
}

TEST_F(HouseObjectTableTest, ShortAndMissingChunksKeepWhatWasReadBeforeTheEnd)
{
    file.SetCurrentHouse(2);
    HouseObjectTable empty;
    EXPECT_NE(empty.Load(file), 0);   // no 'objt'
    EXPECT_EQ(empty.GetTypeCount(), 0u);

    // Records of 20 and 22 bytes after the 12-byte header, then the ending 0.
    const Bytes types = TypeIndex({{0x10, 1, 3, "abc"}, {0x20, 2, 3, "defgh"}});
    const Bytes creations = CreationList({{5, 1}, {6, 2}});
    struct Case {
        size_t cut;
        u32    records;
    };
    // The first record fills bytes 12 to 31, so a cut at 32 keeps it whole. The second ends at
    // byte 54: a cut at 53 loses it, while 55 keeps it even though the ending is incomplete.
    for (const Case& c : {Case{0, 0}, Case{5, 0}, Case{12, 0}, Case{20, 0}, Case{32, 1}, Case{53, 1}, Case{55, 2}}) {
        SCOPED_TRACE(c.cut);
        Put(file, kTypeIndexTypeId, 0, Bytes(types.begin(), types.begin() + std::ptrdiff_t(c.cut)));
        // The object list is read whatever became of the type index, so its count is 1 for each
        // cut.
        Put(file, kObjectModuleTypeId, 1, Bytes(creations.begin(), creations.end() - 3));
        HouseObjectTable table;
        table.Load(file);
        EXPECT_EQ(table.GetTypeCount(), c.records);
        EXPECT_EQ(table.GetCreationCount(), 1u);   // the second pair's index runs short
    }
}

} // namespace houseobjecttable_test
