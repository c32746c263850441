// The catalogue's build records: each field read from its place in the record, big-endian; a table whose
// records run past the block counts only the whole ones; a name whose offset or end lies outside the block
// reads as none; a block shorter than the headers holds empty tables.
#include <gtest/gtest.h>

#include "buildbuy/catalogrecords.h"
#include "catalog_records_builder.h"

namespace catalogrecords_test {

using catalogtest::RecordsBlock;

RecordsBlock Sample()
{
    RecordsBlock block;
    block.floors = {{3, 0xF0F0F0F0, 1, u"base"}, {-8, 0xF1, 0, u"oak"}};
    block.wallpapers = {{6, 0xA0, 1, u"stripe"}};
    block.fences = {{0xC0, 15, 0x80000007, u"picket"}};
    return block;
}

TEST(CatalogRecords, FieldsAreReadFromTheirPlacesBigEndian)
{
    const std::vector<u8> bytes = Sample().Bytes();
    const CatalogRecordTables tables(bytes.data(), u32(bytes.size()));
    ASSERT_EQ(tables.Count(CatalogRecordTables::kFloors), 2u);
    ASSERT_EQ(tables.Count(CatalogRecordTables::kWallpapers), 1u);
    ASSERT_EQ(tables.Count(CatalogRecordTables::kFenceStyles), 1u);
    EXPECT_EQ(tables.Floor(0).GetPrice(), 3);
    EXPECT_EQ(tables.Floor(0).GetImageId(), 0xF0F0F0F0u);
    EXPECT_EQ(tables.Floor(0).GetAvailable(), 1u);
    EXPECT_EQ(tables.Floor(0).GetName().ToString(), u"base");
    EXPECT_EQ(tables.Floor(1).GetPrice(), -8);
    EXPECT_EQ(tables.Floor(1).GetAvailable(), 0u);
    EXPECT_EQ(tables.Wallpaper(0).GetPrice(), 6);
    EXPECT_EQ(tables.Wallpaper(0).GetImageId(), 0xA0u);
    EXPECT_EQ(tables.Wallpaper(0).GetAvailable(), 1u);
    EXPECT_EQ(tables.Wallpaper(0).GetName().ToString(), u"stripe");
    EXPECT_EQ(tables.FenceStyle(0).GetImageId(), 0xC0u);
    EXPECT_EQ(tables.FenceStyle(0).GetPrice(), 15);
    EXPECT_EQ(tables.FenceStyle(0).GetStyleId(), 0x80000007u);
    EXPECT_EQ(tables.FenceStyle(0).GetName().ToString(), u"picket");
    EXPECT_FALSE(tables.Floor(2).IsValid()) << "outside the table";
    EXPECT_EQ(tables.Floor(2).GetPrice(), 0);
    EXPECT_TRUE(tables.Floor(2).GetName().IsNull());
}

TEST(CatalogRecords, ShortOrCorruptBlocksReadOnlyWhatTheyHold)
{
    const std::vector<u8> whole = Sample().Bytes();
    // Cut inside the second floor record: one floor, and the other tables (further on) none.
    const u32 cut = CatalogRecordTables::kHeaderBytes + FloorRecordView::kBytes + 10;
    const CatalogRecordTables shortTables(whole.data(), cut);
    EXPECT_EQ(shortTables.Count(CatalogRecordTables::kFloors), 1u);
    EXPECT_EQ(shortTables.Count(CatalogRecordTables::kWallpapers), 0u);
    EXPECT_EQ(shortTables.Count(CatalogRecordTables::kFenceStyles), 0u);
    EXPECT_TRUE(shortTables.Floor(0).GetName().IsNull()) << "its name lies past the cut";

    const CatalogRecordTables tiny(whole.data(), CatalogRecordTables::kHeaderBytes - 1);
    for (u32 t = 0; t < CatalogRecordTables::kTables; ++t)
        EXPECT_EQ(tiny.Count(CatalogRecordTables::Table(t)), 0u);
    EXPECT_EQ(CatalogRecordTables(nullptr, 100).Count(CatalogRecordTables::kFloors), 0u);

    // A huge count and an offset past the end; a name without its terminator.
    std::vector<u8> bad = whole;
    RecordsBlock::BE32(bad, 0, 0xFFFFFFFF);
    RecordsBlock::BE32(bad, 8, 5);
    RecordsBlock::BE32(bad, 12, 0xFFFFFFF0);
    const CatalogRecordTables corrupt(bad.data(), u32(bad.size()));
    const u32 room = u32((bad.size() - CatalogRecordTables::kHeaderBytes) / FloorRecordView::kBytes);
    EXPECT_EQ(corrupt.Count(CatalogRecordTables::kFloors), room) << "only the records inside the block";
    for (u32 i = 0; i < room; ++i)
        corrupt.Floor(i).GetName().ToString();   // whatever the offsets, read inside the block
    EXPECT_EQ(corrupt.Count(CatalogRecordTables::kWallpapers), 0u);
    std::vector<u8> open = whole;
    open.resize(open.size() - 2);   // the last name loses its terminator
    const CatalogRecordTables unterminated(open.data(), u32(open.size()));
    EXPECT_TRUE(unterminated.FenceStyle(0).GetName().IsNull());
}

TEST(CatalogRecords, WithoutInstalledTablesEveryTableIsEmpty)
{
    CatalogRecordTables::Install(nullptr);
    for (u32 t = 0; t < CatalogRecordTables::kTables; ++t)
        EXPECT_EQ(CatalogRecordTables::Get()->Count(CatalogRecordTables::Table(t)), 0u);
}

} // namespace catalogrecords_test
